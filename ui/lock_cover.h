// How the cover holds the screen, apart from the windowing system: which part of the window
// shows the picture for which monitor, what each 10 ms tick does, how the cover takes the
// keyboard, and its pause while nobody can see it. The backends ask the system and apply the
// answer.
#pragma once

#include <cstdint>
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

// The shortest time between two attempts to join input with the foreground window's thread.
constexpr std::uint32_t kJoinIntervalMs = 500;
// Whether a join may be attempted at now (tick count, wrapping), given the last attempt (if
// any was made).
bool joinAttemptDue(std::uint32_t now, bool attemptedBefore, std::uint32_t lastAttempt);

// Each 10 ms tick of the open cover. One that finds the cover the top visible window of the
// desktop and the foreground with the keyboard does no more than that check (the cover may stay
// up for hours on a laptop's battery); otherwise the cover goes back to the top of the topmost
// windows and takes the keyboard again.
void onCoverTick();

// While the session is locked or disconnected nobody can see or reach the cover: its 10 ms
// timer and its hold on the keyboard pause. The desk sets this as the session changes; a cover
// opened meanwhile starts paused, and one that resumes takes the keyboard again at once.
void setCoverPaused(bool paused);
bool coverIsPaused();

// Gives the open lock window the foreground and the keyboard focus unless it has both. A
// program in the background is usually refused the plain request, so after a refusal it joins
// its input to the foreground window's thread for the request, as the system's documentation
// shows, and parts them again at once. The join is attempted at most every kJoinIntervalMs and
// never with a hung thread, whose activation messages this thread would wait for. Nothing is
// done while the session is locked or disconnected.
void takeKeyboardForCover();
// Forgets the last join attempt and any pause (for tests).
void resetCoverKeyboard();
