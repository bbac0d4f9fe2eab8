// The state of the one main window, shared by the files of its concerns: the window itself
// (main_window.cpp), its design (main_window_design.cpp), the core's access to its controls
// (main_window_controls.cpp), the tray icon (tray_icon.cpp), the group boxes and the setup panel
// (setup_panel.cpp) and the setup box's keys (setup_keys.cpp).
#pragma once

#include <windows.h>

#include <array>
#include <string>

#include "platform/platform.h"
#include "platform/win32/main_window_parts.h"
#include "text/text.h"

// The tray icon as last asked for, so it can be put back when the taskbar is recreated (also
// when the taskbar was not there to take it the first time).
struct TrayIcon {
  bool wanted = false;
  bool added = false;
  UINT id = 0;
  UINT callbackMessage = 0;
  std::wstring tip;
};

// The state of the one main window, reached through GWLP_USERDATA.
struct MainWindow {
  HWND window = nullptr;
  std::array<HWND, static_cast<std::size_t>(MainControl::count)> controls{};
  HFONT largeFont = nullptr;
  HICON smallIcon = nullptr;
  UINT taskbarCreatedMessage = 0;
  UINT showRequestMessage = 0;
  TrayIcon tray;
  // Non-zero while the program itself sets an edit box's text: the box's own change
  // notification is not the event then, setControlText raises it once itself.
  int programTextChanges = 0;

  HWND control(MainControl which) const {
    return which == MainControl::count ? nullptr : controls[static_cast<std::size_t>(which)];
  }
  bool onCreate();
  void onDestroy();
  void onCommand(WORD notification, HWND source);
};

// The main window's state, or null while it does not exist.
MainWindow* mainWindowState();
// The window of one of the core's controls, or null.
HWND controlWindow(platform::Control control);

// main_window_design.cpp: the window's frame and controls as designed.
extern const wchar_t kMainWindowClass[];
constexpr int kWindowWidth = 367;
constexpr int kWindowHeight = 190;
constexpr DWORD kWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
extern const char* const kWindowTitle;
constexpr UINT_PTR kMonitorTimerId = 1000;
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr int kStatusPaneCount = 4;
// Creates every control of the window as designed, with its font, text and initial state;
// false when one could not be made.
bool createMainControls(MainWindow& self);
MainControl mainControlOf(platform::Control control);

// tray_icon.cpp: puts the icon up (retrying while the taskbar starts) and takes it down.
bool putUpTrayIcon(MainWindow& self);
void removeTrayIcon(MainWindow& self);
// The tray's callback and explorer's TaskbarCreated; false for any other message.
bool handleTrayMessage(MainWindow& self, UINT message, LPARAM lParam);

// setup_panel.cpp: the group boxes' subclass (the setup panel's among them), and the settings
// beneath the panel taken out of the tab order while it covers them.
void subclassGroupBox(HWND box, bool isSetupPanel);
void coverSettingsInTabOrder(bool covered);

// setup_keys.cpp: 编辑框4 reports its key presses, Enter among them.
void reportSetupBoxKeys(HWND box);
