// The core's access to the main window's controls: their texts (code page 936 in the core,
// UTF-16 on the screen), checks and visibility, the status bar's panes, the monitor timer
// 时钟1 and the message boxes.
#include "platform/win32/main_window_state.h"

#include <commctrl.h>

#include <string>

#include "platform/win32/win32_internal.h"

HWND controlWindow(platform::Control control) {
  MainWindow* self = mainWindowState();
  return self ? self->control(mainControlOf(control)) : nullptr;
}

namespace platform {

Text controlText(Control control) {
  HWND window = controlWindow(control);
  if (!window) return Text();
  int length = GetWindowTextLengthW(window);
  if (length <= 0) return Text();
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  int copied = GetWindowTextW(window, text.data(), length + 1);
  text.resize(copied > 0 ? static_cast<std::size_t>(copied) : 0);
  return ansiFromWide(text);
}

void setControlText(Control control, const Text& text) {
  MainWindow* self = mainWindowState();
  HWND window = controlWindow(control);
  if (!self || !window) return;
  std::wstring wide = wideFromAnsi(text);
  ++self->programTextChanges;
  SetWindowTextW(window, wide.c_str());
  --self->programTextChanges;
  // Exactly one text-changed event, whether or not the text differed.
  if (control == Control::编辑框2) mainWindowEvents().periodTextChanged();
  if (control == Control::编辑框3) mainWindowEvents().thresholdTextChanged();
}

bool controlChecked(Control control) {
  HWND window = controlWindow(control);
  return window && SendMessageW(window, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void setControlVisible(Control control, bool visible) {
  HWND window = controlWindow(control);
  if (!window) return;
  if (visible && control == Control::分组框5)
    SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (control == Control::分组框5) coverSettingsInTabOrder(visible);
  // A hidden control keeps the keyboard focus it had; give it to the window instead, so the
  // keyboard still works after the setup panel goes.
  if (!visible && IsChild(window, GetFocus())) SetFocus(mainWindowHandle());
  ShowWindow(window, visible ? SW_SHOW : SW_HIDE);
}

bool controlVisible(Control control) {
  // The control's own state: a control of the hidden main window still counts as visible.
  HWND window = controlWindow(control);
  return window && (GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE) != 0;
}

void setStatusPaneText(int pane, const Text& text) {
  HWND statusBar = mainControlWindow(MainControl::状态条1);
  if (!statusBar || pane < 0 || pane >= kStatusPaneCount) return;
  std::wstring wide = wideFromAnsi(text);
  SendMessageW(statusBar, SB_SETTEXTW, static_cast<WPARAM>(pane),
               reinterpret_cast<LPARAM>(wide.c_str()));
}

void startMonitorTimer(std::uint32_t periodMs) {
  if (HWND window = mainWindowHandle()) SetTimer(window, kMonitorTimerId, periodMs, nullptr);
}

void stopMonitorTimer() {
  if (HWND window = mainWindowHandle()) KillTimer(window, kMonitorTimerId);
}

void showMessageBox(const Text& text, const Text& caption, std::uint32_t style) {
  std::wstring wideText = wideFromAnsi(text);
  std::wstring wideCaption = wideFromAnsi(caption);
  MessageBoxW(nullptr, wideText.c_str(), wideCaption.c_str(), style);
}

}  // namespace platform
