// Program entry, the start-up sequence and the exit clean-up.
#pragma once

#include <cstdint>

#include "text/text.h"
#include "ui/settings_files.h"

// The project's version ("1.0"), from vantrel_version.h.
extern const char* const kProgramVersion;

int programMain();
void onMainWindowCreated();
void hideMainWindow();
void exitCleanUp();
// Waits timeoutMs while dispatching window messages; elapsed time survives the tick wrap.
void waitDispatching(std::uint32_t timeoutMs);
