// The cover's geometry and its hold on the keyboard; see lock_cover.h.
#include "ui/lock_cover.h"

#include <algorithm>

namespace {

bool isEmpty(const platform::ScreenRect& r) { return r.right <= r.left || r.bottom <= r.top; }

// The last attempt to join input, over every opening of the cover.
bool joinAttempted = false;
bool paused = false;
std::uint32_t lastJoinAttempt = 0;

bool sameRect(const platform::ScreenRect& a, const platform::ScreenRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

CoverLayout coverLayout(int primaryWidth, int primaryHeight,
                        const std::vector<platform::ScreenRect>& monitors) {
  const platform::ScreenRect primary{0, 0, std::max(primaryWidth, 0), std::max(primaryHeight, 0)};
  std::vector<platform::ScreenRect> areas{primary};
  for (const platform::ScreenRect& monitor : monitors) {
    if (isEmpty(monitor)) continue;
    if (std::any_of(areas.begin(), areas.end(),
                    [&](const platform::ScreenRect& seen) { return sameRect(seen, monitor); }))
      continue;
    areas.push_back(monitor);
  }
  CoverLayout layout{primary, {}};
  for (const platform::ScreenRect& area : areas) {
    if (isEmpty(area)) continue;
    layout.window.left = std::min(layout.window.left, area.left);
    layout.window.top = std::min(layout.window.top, area.top);
    layout.window.right = std::max(layout.window.right, area.right);
    layout.window.bottom = std::max(layout.window.bottom, area.bottom);
  }
  for (const platform::ScreenRect& area : areas) {
    layout.pictures.push_back({area.left - layout.window.left, area.top - layout.window.top,
                               area.right - layout.window.left, area.bottom - layout.window.top});
  }
  return layout;
}

CoverLayout currentCoverLayout() {
  const platform::ScreenRect primary = platform::primaryScreenSize();
  return coverLayout(primary.right, primary.bottom, platform::monitorRects());
}

bool joinAttemptDue(std::uint32_t now, bool attemptedBefore, std::uint32_t lastAttempt) {
  // Unsigned difference: right across the wrap of the tick count.
  return !attemptedBefore || now - lastAttempt >= kJoinIntervalMs;
}

void onCoverTick() {
  // A tick already in the queue when the cover paused (stopping a timer leaves the messages it
  // posted, KillTimer documentation) is no tick.
  if (paused) return;
  if (platform::lockWindowOnTop() && platform::lockWindowHasKeyboard()) return;
  platform::raiseLockWindow();
  takeKeyboardForCover();
}

void setCoverPaused(bool pause) {
  if (pause == paused) return;
  paused = pause;
  if (!platform::lockWindowOpen()) return;
  platform::pauseLockWindow(paused);
  if (!paused) takeKeyboardForCover();
}

bool coverIsPaused() { return paused; }

void takeKeyboardForCover() {
  if (!platform::lockWindowOpen() || paused ||
      platform::lockWindowHasKeyboard())
    return;
  if (platform::bringLockWindowToForeground() && platform::lockWindowHasKeyboard()) return;
  const std::uint32_t now = platform::tickCount();
  if (!joinAttemptDue(now, joinAttempted, lastJoinAttempt)) return;
  joinAttempted = true;
  lastJoinAttempt = now;
  if (platform::foregroundWindowHung()) return;
  // Refused: with its input joined to the foreground thread's, this thread shares the
  // foreground's input state, and the request and the focus go through.
  const bool joined = platform::joinForegroundInput(true);
  platform::bringLockWindowToForeground();
  platform::focusLockWindow();
  if (joined) platform::joinForegroundInput(false);
}

void resetCoverKeyboard() {
  joinAttempted = false;
  paused = false;
}
