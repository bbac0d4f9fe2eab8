// The main window: its class and creation, its one window procedure, which dispatches the
// messages to named handlers (the controls' notifications arrive through the group boxes), and
// its visibility. Its design, the controls' access, the tray icon, the group boxes and the setup
// panel, and the setup box's keys each have a file of their own (see main_window_state.h).
#include "platform/win32/main_window_parts.h"

#include <commctrl.h>

#include <string>

#include "monitor/desk.h"
#include "monitor/monitor.h"
#include "platform/platform.h"
#include "platform/win32/main_window_state.h"
#include "platform/win32/win32_internal.h"
#include "ui/main_window.h"

namespace {

// The one main window; WM_NCCREATE sets it and WM_NCDESTROY clears it, so it is null before
// creation and after destruction, and every function below tests it before use.
HWND g_mainWindow = nullptr;
// The state between CreateWindowExW and WM_NCCREATE, which hands it to the window; the window
// releases it at WM_NCDESTROY.
MainWindow* g_pendingState = nullptr;

// Until WM_NCCREATE, and again once WM_NCDESTROY clears GWLP_USERDATA, the window has no state and
// messages go straight to DefWindowProcW. Messages the switch does not consume are offered to the
// tray handler, then the registered show request, then the default.
LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    // lpCreateParams is the MainWindow that createMainWindow passes as the last argument of
    // CreateWindowExW.
    auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->window = window;
    // From here the window owns the state; clearing the pending pointer stops createMainWindow
    // from deleting it once CreateWindowExW returns.
    g_pendingState = nullptr;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    g_mainWindow = window;
    return DefWindowProcW(window, message, wParam, lParam);
  }
  auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!self) return DefWindowProcW(window, message, wParam, lParam);

  switch (message) {
    case WM_CREATE:
      // Returning -1 makes CreateWindowExW fail and destroy the window, so WM_NCDESTROY still
      // frees the state.
      return self->onCreate() ? 0 : -1;
    case WM_COMMAND:
      self->onCommand(HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      return 0;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      // Black text on white with the stock white brush matches the class background; a stock brush
      // needs no DeleteObject.
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetTextColor(dc, kBlack);
      SetBkColor(dc, kWhite);
      return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
    }
    case WM_TIMER:
      // Only the monitor timer reaches the core; any other timer id is consumed and nothing is
      // done.
      if (wParam == kMonitorTimerId) mainWindowEvents().timerTick();
      return 0;
    case WM_CLOSE:
      // The core may refuse the close; otherwise break lets DefWindowProcW destroy the window.
      if (!mainWindowEvents().closeRequest()) return 0;
      break;
    case WM_POWERBROADCAST:
      onPowerEvent(static_cast<std::uint32_t>(wParam));
      return TRUE;
    case WM_WTSSESSION_CHANGE:
      onSessionChange(static_cast<std::uint32_t>(wParam));
      return 0;
    case WM_DESTROY:
      self->onDestroy();
      return 0;
    case WM_NCDESTROY:
      // Cleared first, so any message arriving during the teardown finds no state and goes to
      // DefWindowProcW.
      SetWindowLongPtrW(window, GWLP_USERDATA, 0);
      // The large font made by createMainControls is owned here, and the controls that used it are
      // already gone.
      if (self->largeFont) DeleteObject(self->largeFont);
      if (g_mainWindow == window) g_mainWindow = nullptr;
      delete self;
      return DefWindowProcW(window, message, wParam, lParam);
    default:
      break;
  }
  if (handleTrayMessage(*self, message, lParam)) return 0;
  // showRequestMessage stays 0 until onCreate registers it, and 0 is WM_NULL, so this check keeps
  // WM_NULL from counting as a show request.
  if (self->showRequestMessage != 0 && message == self->showRequestMessage) {
    mainWindowEvents().showRequest();
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

bool registerMainWindowClass() {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = mainWindowProc;
  windowClass.hInstance = appInstance();
  windowClass.hIcon = programIcon(GetSystemMetrics(SM_CXICON));
  windowClass.hIconSm = programIcon(GetSystemMetrics(SM_CXSMICON));
  windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  windowClass.lpszClassName = kMainWindowClass;
  // A class that is already registered counts as success, so creating the window again after it
  // was destroyed still works.
  return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

}  // namespace

// The state is read back from the window's user data instead of keeping a second pointer to it.
MainWindow* mainWindowState() {
  return g_mainWindow
             ? reinterpret_cast<MainWindow*>(GetWindowLongPtrW(g_mainWindow, GWLP_USERDATA))
             : nullptr;
}

bool MainWindow::onCreate() {
  if (!createMainControls(*this)) return false;
  // Explorer broadcasts TaskbarCreated when the taskbar restarts, and the tray handler puts the
  // icon back on it.
  taskbarCreatedMessage = RegisterWindowMessageW(L"TaskbarCreated");
  showRequestMessage = instanceShowMessage(platform::executableDirectory());
  allowMessageFromLowerIntegrity(window, taskbarCreatedMessage);
  allowMessageFromLowerIntegrity(window, showRequestMessage);
  registerSessionNotifications(window);
  registerSuspendResumeNotifications(window);
  return true;
}

void MainWindow::onDestroy() {
  // Runs at WM_DESTROY while the window still exists, so the timer and the tray icon tied to it
  // can still be removed.
  unregisterSessionNotifications(window);
  unregisterSuspendResumeNotifications();
  KillTimer(window, kMonitorTimerId);
  removeTrayIcon(*this);
}

void MainWindow::onCommand(WORD notification, HWND source) {
  // programTextChanges is non-zero inside setControlText, which raises the event itself; dropping
  // the EN_CHANGE it causes keeps the event to exactly one.
  if (notification == EN_CHANGE && programTextChanges == 0) {
    if (source == control(MainControl::编辑框2)) mainWindowEvents().periodTextChanged();
    if (source == control(MainControl::编辑框3)) mainWindowEvents().thresholdTextChanged();
  } else if (notification == BN_CLICKED && source == control(MainControl::按钮1)) {
    mainWindowEvents().confirmClicked();
  }
}

HWND mainWindowHandle() { return g_mainWindow; }

const wchar_t* mainWindowClassName() { return kMainWindowClass; }

HWND mainControlWindow(MainControl control) {
  MainWindow* self = mainWindowState();
  return self ? self->control(control) : nullptr;
}

MainWindowEvents& mainWindowEvents() {
  // A function-local static is built on first use and is the same object on every call. A test
  // that swaps an entry therefore sees it used in every later dispatch.
  static MainWindowEvents events = {onCloseRequest,       onTrayEvent,
                                    onPeriodTextChanged,  onThresholdTextChanged,
                                    onSetupAddressKeyDown, confirmDeviceAddress,
                                    monitorTick,          onShowRequest};
  return events;
}

namespace platform {

bool createMainWindow() {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  // There is only one main window, so a second call succeeds without creating another.
  if (g_mainWindow) return true;
  if (!registerMainWindowClass()) return false;

  // The window is centred on the primary screen: on a 1920-pixel screen x = (1920 - 367) / 2 =
  // 776; a screen narrower than the window gives a negative x.
  int x = (GetSystemMetrics(SM_CXSCREEN) - kWindowWidth) / 2;
  int y = (GetSystemMetrics(SM_CYSCREEN) - kWindowHeight) / 2;
  auto* state = new MainWindow;
  // The state is held here so it can be freed if CreateWindowExW fails before WM_NCCREATE takes
  // it.
  g_pendingState = state;
  state->smallIcon = programIcon(GetSystemMetrics(SM_CXSMICON));
  std::wstring title = wideFromAnsi(kWindowTitle);
  CreateWindowExW(0, kMainWindowClass, title.c_str(), kWindowStyle, x, y, kWindowWidth,
                  kWindowHeight, nullptr, nullptr, appInstance(), state);
  // A creation that failed before WM_NCCREATE never took the state over.
  delete g_pendingState;
  g_pendingState = nullptr;
  // Success is judged by g_mainWindow, so a window destroyed during creation, for example when
  // onCreate fails, reports false.
  return g_mainWindow != nullptr;
}

void setMainWindowVisible(bool visible) {
  if (g_mainWindow) ShowWindow(g_mainWindow, visible ? SW_SHOW : SW_HIDE);
}

bool mainWindowVisible() { return g_mainWindow && IsWindowVisible(g_mainWindow); }

void showMainWindowInFront() {
  if (!g_mainWindow) return;
  // SW_RESTORE also shows a hidden window; a minimised one comes back to its normal place.
  ShowWindow(g_mainWindow, IsIconic(g_mainWindow) ? SW_RESTORE : SW_SHOW);
  SetForegroundWindow(g_mainWindow);
}

}  // namespace platform
