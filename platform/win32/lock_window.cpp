// The lock window: one borderless window over every monitor, showing the picture "SG.jpg"
// stretched to each of them (图片框1 on the primary screen, one more picture box per other
// monitor), keeping itself topmost and holding the keyboard every 10 ms, following display
// changes and ignoring Alt+F4. The monitor tick opens it modally; the probe closes it with a
// posted WM_CLOSE when the device answers again, which takes the whole cover away.
#include "platform/win32/lock_window.h"

#include <memory>
#include <utility>
#include <vector>

#include "ui/settings_files.h"
#include "monitor/desk.h"
#include "platform/platform.h"
#include "ui/lock_cover.h"
#include "ui/picture.h"

WNDPROC savedLockWindowProc = nullptr;

namespace {

constexpr wchar_t kLockWindowClass[] = L"VantrelLockWindow";
constexpr wchar_t kPictureBoxClass[] = L"VantrelPictureBox";
// 图片框1, on the primary screen; the boxes of the other monitors follow it.
constexpr int kPictureBoxId = 1;

// Design place of the window and of 图片框1; the creation handler replaces both with the screen.
constexpr RECT kDesignWindow = {50, 50, 50 + 301, 50 + 191};
constexpr RECT kDesignPictureBox = {32, 32, 32 + 248, 32 + 144};

// Set at WM_NCCREATE and cleared once WM_NCDESTROY has been handled: "open" covers the whole
// life of the window, so a tick nested in the modal loop never opens a second one.
HWND openLockWindow = nullptr;

// The foreground window's thread while this thread's input is joined to it.
DWORD joinedThread = 0;

// ---- Functions bound by name on first use ---------------------------------------------------

using SetWindowPosFn = BOOL(WINAPI*)(HWND, HWND, int, int, int, int, UINT);
using GetSystemMenuFn = HMENU(WINAPI*)(HWND, BOOL);
using GetMenuItemCountFn = int(WINAPI*)(HMENU);
using DeleteMenuFn = BOOL(WINAPI*)(HMENU, UINT, UINT);
using SetWindowLongFn = LONG_PTR(WINAPI*)(HWND, int, LONG_PTR);
using CallWindowProcFn = LRESULT(WINAPI*)(WNDPROC, HWND, UINT, WPARAM, LPARAM);

BOOL setWindowPos(HWND window, HWND after, int x, int y, int cx, int cy, UINT flags) {
  static const auto fn = boundProc<SetWindowPosFn>("user32.dll", "SetWindowPos");
  return hookOr(systemCallHooks().setWindowPos, fn)(window, after, x, y, cx, cy, flags);
}

LONG_PTR replaceWindowProc(HWND window, WNDPROC proc) {
  // 32-bit user32 has no SetWindowLongPtrA export: there the pointer-sized call is SetWindowLongA.
#ifdef _WIN64
  static const auto fn = boundProc<SetWindowLongFn>("User32.dll", "SetWindowLongPtrA");
#else
  static const auto fn = boundProc<SetWindowLongFn>("User32.dll", "SetWindowLongA");
#endif
  return fn(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
}

// ---- 图片框1: the picture box ----------------------------------------------------------------

// Every box of one cover shows the same decoded picture.
using SharedPicture = std::shared_ptr<const Picture>;

SharedPicture* heldPicture(HWND box) {
  return reinterpret_cast<SharedPicture*>(GetWindowLongPtrW(box, GWLP_USERDATA));
}

const Picture* pictureOf(HWND box) {
  SharedPicture* held = heldPicture(box);
  return held ? held->get() : nullptr;
}

void setPicture(HWND box, SharedPicture picture) {
  SharedPicture* held = heldPicture(box);
  if (held) *held = std::move(picture);
  InvalidateRect(box, nullptr, FALSE);
}

// The picture stretched over the whole client area, aspect ratio not kept; black without one.
void paintPictureBox(HWND box) {
  const PerMonitorDpiScope physicalPixels;
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(box, &paint);
  RECT client;
  GetClientRect(box, &client);
  const Picture* picture = pictureOf(box);
  if (!picture || picture->empty()) {
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  } else {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = picture->width;
    info.bmiHeader.biHeight = -picture->height;  // negative: rows run top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetStretchBltMode(dc, HALFTONE);
    SetBrushOrgEx(dc, 0, 0, nullptr);  // required after choosing HALFTONE
    StretchDIBits(dc, 0, 0, client.right, client.bottom, 0, 0, picture->width, picture->height,
                  picture->pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY);
  }
  EndPaint(box, &paint);
}

LRESULT CALLBACK pictureBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCREATE:
      SetWindowLongPtrW(box, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new SharedPicture()));
      break;
    case WM_NCDESTROY:
      delete heldPicture(box);
      SetWindowLongPtrW(box, GWLP_USERDATA, 0);
      break;
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT covers every pixel
    case WM_PAINT:
      paintPictureBox(box);
      return 0;
    case WM_LBUTTONDOWN:
      // On any monitor's picture: locks the session; the window stays open behind the lock.
      lockSession();
      return 0;
  }
  return DefWindowProcW(box, message, wParam, lParam);
}

// The picture of the cover that is open, shared with every box that shows it.
SharedPicture coverPicture;

HWND createPictureBox(HWND window, int id);
void placeCover(HWND window);

// ---- The lock window's own procedure (the one lockWindowProc replaces) ----------------------

// WM_DPICHANGED, sent to a per-monitor aware window when its monitor's scale changes.
constexpr UINT kDpiChanged = 0x02E0;

LRESULT CALLBACK lockWindowClassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Windows switches to the window's awareness for its messages; said here as well, for the
  // calls the handlers make and for systems that do not.
  const PerMonitorDpiScope physicalPixels;
  switch (message) {
    case WM_NCCREATE:
      openLockWindow = window;
      break;
    case WM_CREATE:
      createPictureBox(window, kPictureBoxId);
      // A cover opened in a locked or disconnected session waits for its return to tick.
      if (!coverIsPaused()) SetTimer(window, kLockTimerId, kLockTimerMs, nullptr);
      return 0;
    case WM_TIMER:
      if (wParam != kLockTimerId) break;
      onCoverTick();
      return 0;
    case WM_DISPLAYCHANGE:
    case kDpiChanged:
      // A monitor plugged in or removed, a resolution or scale change, a docking, a remote
      // session reconnecting: cover the new layout. (The rectangle WM_DPICHANGED suggests is
      // for one monitor; the cover spans them all.)
      placeCover(window);
      if (message == kDpiChanged) return 0;
      break;
    case WM_DESTROY:
      KillTimer(window, kLockTimerId);
      break;
    case WM_NCDESTROY: {
      LRESULT result = DefWindowProcW(window, message, wParam, lParam);
      if (openLockWindow == window) {
        openLockWindow = nullptr;
        coverPicture.reset();
      }
      return result;
    }
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

bool registerClasses() {
  static bool registered = false;
  if (registered) return true;
  WNDCLASSEXW box{};
  box.cbSize = sizeof(box);
  box.style = CS_HREDRAW | CS_VREDRAW;  // a stretched picture changes everywhere on resize
  box.lpfnWndProc = pictureBoxProc;
  box.hInstance = appInstance();
  box.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  box.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  box.lpszClassName = kPictureBoxClass;
  WNDCLASSEXW lock{};
  lock.cbSize = sizeof(lock);
  lock.lpfnWndProc = lockWindowClassProc;
  lock.hInstance = appInstance();
  lock.hCursor = box.hCursor;
  // Black, not the design's button face: showing the window erases it before the picture boxes
  // first paint, and a slow first stretch (the 32-bit build) left that erase on screen for a
  // tenth of a second. Only gaps between monitors of different sizes ever show this colour.
  lock.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  lock.lpszClassName = kLockWindowClass;
  registered = RegisterClassExW(&box) != 0 && RegisterClassExW(&lock) != 0;
  return registered;
}

HWND createPictureBox(HWND window, int id) {
  return CreateWindowExW(0, kPictureBoxClass, L"", WS_CHILD | WS_VISIBLE, kDesignPictureBox.left,
                         kDesignPictureBox.top, kDesignPictureBox.right - kDesignPictureBox.left,
                         kDesignPictureBox.bottom - kDesignPictureBox.top, window,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), appInstance(),
                         nullptr);
}

// Puts the window over every monitor and one picture box on each, making or removing the
// other monitors' boxes as the layout needs.
void placeCover(HWND window) {
  const CoverLayout layout = currentCoverLayout();
  const platform::ScreenRect& w = layout.window;
  setWindowPos(window, nullptr, w.left, w.top, w.right - w.left, w.bottom - w.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  int id = kPictureBoxId;
  for (const platform::ScreenRect& picture : layout.pictures) {
    HWND box = GetDlgItem(window, id);
    if (!box && (box = createPictureBox(window, id)) != nullptr) setPicture(box, coverPicture);
    if (box) {
      setWindowPos(box, nullptr, picture.left, picture.top, picture.right - picture.left,
                   picture.bottom - picture.top, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    ++id;
  }
  for (HWND extra; (extra = GetDlgItem(window, id)) != nullptr; ++id) DestroyWindow(extra);
}

// The widest and the tallest monitor's sizes: the picture is decoded once, at a scale that
// still covers every monitor.
void largestMonitor(int& width, int& height) {
  width = GetSystemMetrics(SM_CXSCREEN);
  height = GetSystemMetrics(SM_CYSCREEN);
  for (const platform::ScreenRect& m : platform::monitorRects()) {
    if (m.right - m.left > width) width = m.right - m.left;
    if (m.bottom - m.top > height) height = m.bottom - m.top;
  }
}

// The creation handler, run once the window and its controls exist and before it is shown.
void onLockWindowCreated(HWND window) {
  Bytes bytes;
  if (!platform::readWholeFile(programDirectory + "\\SG.jpg", bytes)) bytes.clear();
  int width = 0, height = 0;
  largestMonitor(width, height);
  coverPicture = std::make_shared<const Picture>(decodePicture(bytes, width, height));
  HWND box = lockPictureBox(window);
  if (box) setPicture(box, coverPicture);

  placeCover(window);
  trimSystemMenu(window);
  savedLockWindowProc = reinterpret_cast<WNDPROC>(replaceWindowProc(window, lockWindowProc));
}

HWND createLockWindow() {
  if (!registerClasses()) return nullptr;
  // Owned by the hidden tool window, so it gets no taskbar button; without an owner (before
  // the tool window exists) WS_EX_TOOLWINDOW does the same.
  HWND owner = ownerToolWindow();
  // Topmost from its first frame, above the taskbar and every always-on-top window; the 10 ms
  // timer then keeps it at the top of that group.
  const DWORD exStyle = WS_EX_TOPMOST | (owner ? 0 : WS_EX_TOOLWINDOW);
  HWND window = CreateWindowExW(exStyle, kLockWindowClass, L"", WS_POPUP, kDesignWindow.left,
                                kDesignWindow.top, kDesignWindow.right - kDesignWindow.left,
                                kDesignWindow.bottom - kDesignWindow.top, owner, nullptr,
                                appInstance(), nullptr);
  if (window) onLockWindowCreated(window);
  return window;
}

struct WindowState {
  HWND window;
  bool enabled;
};

BOOL CALLBACK collectWindow(HWND window, LPARAM windows) {
  reinterpret_cast<std::vector<WindowState>*>(windows)->push_back(
      {window, IsWindowEnabled(window) != FALSE});
  return TRUE;
}

// Runs until the lock window is gone. A quit message ends the loop early: it is put back for
// the outer loop, and the window goes too, so the caller never returns with it still open.
void runModalLoop() {
  MSG message;
  while (openLockWindow) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == -1) break;
    if (got == 0) {
      PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  if (openLockWindow) DestroyWindow(openLockWindow);
}

}  // namespace

LRESULT CALLBACK lockWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // SC_CLOSE is compared as it stands, low four bits included, and only with lParam 0: the
  // keyboard's Alt+F4.
  if (message == WM_SYSCOMMAND && wParam == SC_CLOSE && lParam == 0) return 1;
  static const auto callWindowProc = boundProc<CallWindowProcFn>("User32.dll", "CallWindowProcA");
  return callWindowProc(savedLockWindowProc, window, message, wParam, lParam);
}

HWND lockWindowHandle() { return openLockWindow; }

DWORD joinedInputThread() { return joinedThread; }

HWND lockPictureBox(HWND lockWindow) { return GetDlgItem(lockWindow, kPictureBoxId); }

void trimSystemMenu(HWND window) {
  static const auto getSystemMenu = boundProc<GetSystemMenuFn>("user32", "GetSystemMenu");
  static const auto getMenuItemCount = boundProc<GetMenuItemCountFn>("user32", "GetMenuItemCount");
  static const auto deleteMenu = boundProc<DeleteMenuFn>("user32", "DeleteMenu");
  HMENU menu = getSystemMenu(window, FALSE);
  const int count = getMenuItemCount(menu);
  deleteMenu(menu, static_cast<UINT>(count - 1), MF_BYPOSITION);
  deleteMenu(menu, static_cast<UINT>(count - 2), MF_BYPOSITION);
}

namespace platform {

bool lockWindowOpen() { return openLockWindow != nullptr; }

void openLockWindowModal() {
  if (openLockWindow) return;
  std::vector<WindowState> others;
  EnumThreadWindows(GetCurrentThreadId(), collectWindow, reinterpret_cast<LPARAM>(&others));
  for (const WindowState& other : others) EnableWindow(other.window, FALSE);

  HWND window = nullptr;
  {
    // The window and its boxes are made per-monitor aware, and placed in physical pixels.
    const PerMonitorDpiScope physicalPixels;
    window = createLockWindow();
    if (window) {
      ShowWindow(window, SW_SHOW);
      // Paint every box now, before the loop waits and the system shows what was drawn so far.
      RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
      takeKeyboardForCover();
    }
  }
  if (window) runModalLoop();

  for (const WindowState& other : others)
    if (IsWindow(other.window)) EnableWindow(other.window, other.enabled);
}

void pauseLockWindow(bool paused) {
  if (!openLockWindow) return;
  if (paused) {
    KillTimer(openLockWindow, kLockTimerId);
    return;
  }
  raiseLockWindow();  // back on top at once, not only at the next tick
  SetTimer(openLockWindow, kLockTimerId, kLockTimerMs, nullptr);
}

bool lockWindowOnTop() {
  if (!openLockWindow) return false;
  // The first visible window from the top of the z-order: hidden ones cover nothing.
  for (HWND window = GetTopWindow(nullptr); window; window = GetWindow(window, GW_HWNDNEXT)) {
    if (window == openLockWindow) return true;
    if (IsWindowVisible(window)) return false;
  }
  return false;
}

void raiseLockWindow() {
  if (!openLockWindow) return;
  const PerMonitorDpiScope physicalPixels;
  // Without SWP_NOACTIVATE: this also activates the window, so another window brought to the
  // front is covered again within a tick.
  setWindowPos(openLockWindow, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void requestLockWindowClose() {
  if (openLockWindow) PostMessageW(openLockWindow, WM_CLOSE, 0, 0);
}

ScreenRect primaryScreenSize() {
  const PerMonitorDpiScope physicalPixels;
  return ScreenRect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

namespace {
BOOL CALLBACK collectMonitor(HMONITOR, HDC, LPRECT area, LPARAM monitors) {
  reinterpret_cast<std::vector<ScreenRect>*>(monitors)->push_back(
      ScreenRect{area->left, area->top, area->right, area->bottom});
  return TRUE;
}
}  // namespace

std::vector<ScreenRect> monitorRects() {
  const PerMonitorDpiScope physicalPixels;
  std::vector<ScreenRect> monitors;
  if (!EnumDisplayMonitors(nullptr, nullptr, collectMonitor, reinterpret_cast<LPARAM>(&monitors)))
    monitors.clear();
  return monitors;
}

bool lockWindowHasKeyboard() {
  if (!openLockWindow || GetForegroundWindow() != openLockWindow) return false;
  HWND focus = GetFocus();
  return focus == openLockWindow || IsChild(openLockWindow, focus);
}

bool bringLockWindowToForeground() {
  const auto setForeground = hookOr(systemCallHooks().setForegroundWindow, SetForegroundWindow);
  return openLockWindow && setForeground(openLockWindow) != FALSE;
}

// How long the foreground thread may take to answer before it counts as hung: long enough for
// a busy program, short enough that the cover's 10 ms ticks hardly notice.
constexpr UINT kHungAnswerMs = 50;

bool foregroundWindowHung() {
  HWND foreground = GetForegroundWindow();
  if (!foreground || GetWindowThreadProcessId(foreground, nullptr) == GetCurrentThreadId())
    return false;
  // A window whose thread has not taken a message for 5 s is hung (IsHungAppWindow); one that
  // does not answer a WM_NULL within a moment is as good as hung for a join, which would make
  // this thread wait for it (SendMessageTimeout with SMTO_ABORTIFHUNG returns at once for a
  // hung one).
  if (IsHungAppWindow(foreground)) return true;
  const auto sendTimeout = hookOr(systemCallHooks().sendMessageTimeout, SendMessageTimeoutW);
  DWORD_PTR ignored = 0;
  return sendTimeout(foreground, WM_NULL, 0, 0, SMTO_ABORTIFHUNG | SMTO_NORMAL, kHungAnswerMs,
                     &ignored) == 0;
}

bool joinForegroundInput(bool join) {
  const DWORD self = GetCurrentThreadId();
  if (!join) {
    if (!joinedThread) return false;
    const bool parted = AttachThreadInput(joinedThread, self, FALSE) != FALSE;
    joinedThread = 0;
    return parted;
  }
  if (!openLockWindow || joinedThread) return false;
  HWND foreground = GetForegroundWindow();
  if (!foreground) return false;
  const DWORD thread = GetWindowThreadProcessId(foreground, nullptr);
  if (thread == 0 || thread == self) return false;
  if (!AttachThreadInput(thread, self, TRUE)) return false;
  joinedThread = thread;
  return true;
}

void focusLockWindow() {
  if (!openLockWindow) return;
  SetActiveWindow(openLockWindow);
  SetFocus(openLockWindow);
}

}  // namespace platform
