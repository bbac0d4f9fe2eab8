// The rules of the lock window's cover that do not depend on the windowing system: which part
// of the window shows the picture for which monitor, and how the cover takes the keyboard.
// The backends ask the system for the monitors and apply the answer.
#pragma once

#include <vector>

#include "platform/platform.h"

// Where the cover goes: one window over the bounding box of every monitor, in screen
// coordinates, and one picture per monitor in window coordinates. pictures[0] is the primary
// screen's (图片框1), at the screen's top-left corner and of the primary screen's size, as on a
// desk with one monitor; every other monitor gets the picture stretched to its own rectangle.
struct CoverLayout {
  platform::ScreenRect window;
  std::vector<platform::ScreenRect> pictures;
};

// primary: the primary screen's size (its origin is always 0, 0); monitors: every monitor's
// rectangle as the system lists them (the primary among them, or none when the list could not
// be had). Empty rectangles, a second copy of a rectangle (mirrored monitors) and the primary
// screen's own rectangle add no picture.
CoverLayout coverLayout(int primaryWidth, int primaryHeight,
                        const std::vector<platform::ScreenRect>& monitors);

// The cover's layout for the monitors as the system reports them now.
CoverLayout currentCoverLayout();

// Gives the open lock window the foreground and the keyboard focus unless it has both. A
// program in the background is usually refused the plain request, so after a refusal it joins
// its input to the foreground window's thread for the request, as the system's documentation
// shows, and parts them again at once.
void takeKeyboardForCover();
