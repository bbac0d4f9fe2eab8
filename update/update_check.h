// The update check at the head of start-up: two pages, their markers, and what follows.
#pragma once

#include <cstdint>

#include "text/text.h"

extern const char* const kUpdateUrl;

// Attempts of one check, the deadline from its start past which no wait goes and no attempt
// starts, and the pause between attempts.
constexpr int kMaxUpdateAttempts = 3;
constexpr std::uint32_t kUpdateCheckBudgetMs = 60000;
constexpr std::uint32_t kUpdateRetryPauseMs = 1000;

// Returns when the published version equals currentVersion or no version could be found;
// ends the process when a different version is published. No fetch waits past
// kUpdateCheckBudgetMs from the start of the check, and no attempt starts after it.
void checkForUpdate(const Text& currentVersion);
// The same check with its first page at firstPageUrl instead of kUpdateUrl.
void checkForUpdate(const Text& firstPageUrl, const Text& currentVersion);
// The version a page names between its markers: the value without leading and trailing blanks
// when that is 1 to 15 bytes of digits and dots beginning and ending with a digit; empty
// otherwise (the page does not count as naming a version).
Text wellFormedVersion(const Text& value);
// What lies between the first openMarker and the next closeMarker. A missing openMarker
// counts as found at position -1, so the rest starts at byte (length of openMarker - 1).
Text extractBetween(const Text& text, const Text& openMarker, const Text& closeMarker);
// UTF-8 to code page 936 (ill-formed bytes do not stop it; ASCII comes through unchanged).
Text toAnsiText(const Text& utf8);
