// Keeping the program's windows its own while its thread is busy: no ghost windows, and the
// messages that other (non-elevated) processes send it let through when it runs elevated.
#include "platform/win32/win32_internal.h"

namespace {

using DisableProcessWindowsGhostingFn = void(WINAPI*)();
using ChangeWindowMessageFilterExFn = BOOL(WINAPI*)(HWND, UINT, DWORD, void*);
constexpr DWORD kMessageFilterAllow = 1;  // MSGFLT_ALLOW

}  // namespace

void disableWindowGhosting() {
  // A window whose thread has not taken a message for 5 s is replaced on screen by a ghost that
  // can be moved, minimised and closed (DisableProcessWindowsGhosting remarks). The probe's
  // look-up may hold the thread that long, and the cover must never turn into such a ghost.
  const auto disable = hookOrProc<DisableProcessWindowsGhostingFn>(
      nullptr, "user32.dll", "DisableProcessWindowsGhosting");
  if (disable) disable();
}

void allowMessageFromLowerIntegrity(HWND window, UINT message) {
  if (!window || message == 0) return;
  // User Interface Privilege Isolation drops messages from processes of lower integrity, and
  // registered messages too, unless the window lets them through (ChangeWindowMessageFilterEx,
  // Windows 7 and later; bound by name, and left out where it is missing).
  const auto change = hookOrProc<ChangeWindowMessageFilterExFn>(
      systemCallHooks().changeWindowMessageFilterEx, "user32.dll", "ChangeWindowMessageFilterEx");
  if (change) change(window, message, kMessageFilterAllow, nullptr);
}
