// The monitor tick: when to act. How each leave action is taken on this PC is the desk's
// (monitor/desk.h), how the cover holds the screen the cover's (ui/lock_cover.h).
#pragma once

#include "monitor/desk.h"

void monitorTick();
void checkPresence();
