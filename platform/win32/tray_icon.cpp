// The tray icon: put up with the program's icon and tip (retried while the taskbar is still
// starting), put back when explorer restarts (TaskbarCreated), its mouse notifications turned
// into the core's tray events, and taken down with the window.
#include "platform/win32/main_window_state.h"

#include <string>

#include "platform/win32/win32_internal.h"
#include "ui/main_window.h"

namespace {

// Shell_NotifyIcon can fail while the taskbar is still starting; a few tries bridge that.
constexpr int kTrayAddAttempts = 5;
constexpr DWORD kTrayRetryDelayMs = 200;
constexpr std::size_t kTrayTipBytes = 62;

// The first kTrayTipBytes bytes of a code page 936 text, never splitting a double-byte
// character.
Text cutTip(const Text& tip) {
  std::size_t end = 0;
  while (end < tip.size()) {
    std::size_t length = static_cast<unsigned char>(tip[end]) >= 0x81 ? 2 : 1;
    if (end + length > kTrayTipBytes || end + length > tip.size()) break;
    end += length;
  }
  return tip.substr(0, end);
}

void onTrayNotification(UINT mouseMessage) {
  switch (mouseMessage) {
    case WM_LBUTTONUP: mainWindowEvents().trayEvent(kTrayLeftButtonUp); break;
    case WM_LBUTTONDBLCLK: mainWindowEvents().trayEvent(kTrayLeftDoubleClick); break;
    case WM_RBUTTONUP:
    case WM_CONTEXTMENU: mainWindowEvents().trayEvent(kTrayRightButtonUp); break;
    default: break;
  }
}

}  // namespace

bool putUpTrayIcon(MainWindow& self) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = self.window;
  data.uID = self.tray.id;
  data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data.uCallbackMessage = self.tray.callbackMessage;
  data.hIcon = self.smallIcon;
  self.tray.tip.copy(data.szTip, std::size(data.szTip) - 1);
  const auto notifyIcon = hookOr(systemCallHooks().shellNotifyIcon, Shell_NotifyIconW);
  for (int attempt = 1; attempt <= kTrayAddAttempts; ++attempt) {
    if (notifyIcon(NIM_ADD, &data)) return true;
    // An icon already up under this id (the taskbar kept it) only needs its data renewed.
    if (notifyIcon(NIM_MODIFY, &data)) return true;
    if (attempt < kTrayAddAttempts) Sleep(kTrayRetryDelayMs);
  }
  return false;
}

void removeTrayIcon(MainWindow& self) {
  if (!self.tray.added) return;
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof data;
  data.hWnd = self.window;
  data.uID = self.tray.id;
  Shell_NotifyIconW(NIM_DELETE, &data);
  self.tray.added = false;
}

bool handleTrayMessage(MainWindow& self, UINT message, LPARAM lParam) {
  if (self.tray.callbackMessage != 0 && message == self.tray.callbackMessage) {
    onTrayNotification(LOWORD(lParam));
    return true;
  }
  if (self.taskbarCreatedMessage != 0 && message == self.taskbarCreatedMessage) {
    if (self.tray.wanted) self.tray.added = putUpTrayIcon(self);
    return true;
  }
  return false;
}

namespace platform {

bool addTrayIcon(std::uint32_t id, std::uint32_t callbackMessage, const Text& tip) {
  MainWindow* self = mainWindowState();
  if (!self) return false;
  self->tray.id = id;
  self->tray.callbackMessage = callbackMessage;
  self->tray.tip = wideFromAnsi(cutTip(tip));
  self->tray.wanted = true;
  allowMessageFromLowerIntegrity(self->window, callbackMessage);
  self->tray.added = putUpTrayIcon(*self);
  return self->tray.added;
}

}  // namespace platform
