// The lock window for real under Wine: opened modally, driven from a thread timer inside its
// nested message loop, observed through its handle, its styles and the pixels it paints.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/program.h"
#include "monitor/desk.h"
#include "platform/platform.h"
#include "platform/win32/lock_window.h"
#include "platform/win32/win32_internal.h"
#include "tests/native/picture_fixtures.h"
#include "ui/lock_cover.h"

using picture_test::Kind;
using picture_test::encodeJpeg;

namespace {

constexpr UINT kStepMs = 20;
constexpr int kGiveUpStep = 250;  // 5 s: the test failed to close the window itself

// Each step is called every kStepMs inside openLockWindowModal's loop with its number (from 1)
// and the lock window; returning false requests the close.
using Step = std::function<bool(int step, HWND lock)>;

struct Drive {
  Step step;
  int count = 0;
  bool closeRequested = false;
};
Drive* drive = nullptr;

void CALLBACK onStepTimer(HWND, UINT, UINT_PTR, DWORD) {
  if (!drive || drive->closeRequested) return;
  ++drive->count;
  if (drive->count >= kGiveUpStep) {
    ADD_FAILURE() << "lock window still open after " << kGiveUpStep << " steps";
    drive->closeRequested = true;
    platform::requestLockWindowClose();
    return;
  }
  if (!drive->step(drive->count, lockWindowHandle())) {
    drive->closeRequested = true;
    platform::requestLockWindowClose();
  }
}

// Opens the lock window and returns once it has gone.
void openDriven(const Step& step) {
  Drive state{step};
  drive = &state;
  const UINT_PTR timer = SetTimer(nullptr, 0, kStepMs, onStepTimer);
  platform::openLockWindowModal();
  KillTimer(nullptr, timer);
  drive = nullptr;
}

COLORREF pixelAt(HWND window, int x, int y) {
  HDC dc = GetDC(window);
  const COLORREF colour = GetPixel(dc, x, y);
  ReleaseDC(window, dc);
  return colour;
}

::testing::AssertionResult looksLike(COLORREF actual, int r, int g, int b) {
  if (std::abs(GetRValue(actual) - r) <= 24 && std::abs(GetGValue(actual) - g) <= 24 &&
      std::abs(GetBValue(actual) - b) <= 24)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "pixel " << int(GetRValue(actual)) << "," << int(GetGValue(actual)) << ","
         << int(GetBValue(actual)) << " instead of " << r << "," << g << "," << b;
}

class LockWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ownerToolWindow()) platform::createOwnerToolWindow();
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    directory_ = std::string(temp) + "vantrel-lock-" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(directory_.c_str(), nullptr);
    savedDirectory_ = programDirectory;
    programDirectory = directory_;
    screenWidth_ = GetSystemMetrics(SM_CXSCREEN);
    screenHeight_ = GetSystemMetrics(SM_CYSCREEN);
  }
  void TearDown() override {
    DeleteFileA(picturePath().c_str());
    RemoveDirectoryA(directory_.c_str());
    programDirectory = savedDirectory_;
  }
  std::string picturePath() const { return directory_ + "\\SG.jpg"; }
  void writePicture(const Bytes& bytes) const {
    std::ofstream(picturePath(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // The picture painted at the left and at the right edge of the screen, mid-height.
  COLORREF left(HWND lock) const { return pixelAt(lockPictureBox(lock), 2, screenHeight_ / 2); }
  COLORREF right(HWND lock) const {
    return pixelAt(lockPictureBox(lock), screenWidth_ - 3, screenHeight_ / 2);
  }

  std::string directory_, savedDirectory_;
  int screenWidth_ = 0, screenHeight_ = 0;
};

TEST_F(LockWindow, CoversScreenWithoutCaptionOrTaskbarButton) {
  // A wide picture on a 5:4 screen: stretched, so both halves reach the screen's edges.
  writePicture(encodeJpeg(320, 80, Kind::Rgb, false));
  HWND seen = nullptr;
  bool openInside = false, topmost = false;
  RECT windowRect{}, boxRect{};
  LONG_PTR style = 0, exStyle = 0, proc = 0;
  HWND owner = nullptr;
  COLORREF corners[4] = {};
  openDriven([&](int step, HWND lock) {
    if (step == 1) {
      seen = lock;
      openInside = platform::lockWindowOpen();
      GetWindowRect(lock, &windowRect);
      GetWindowRect(lockPictureBox(lock), &boxRect);
      style = GetWindowLongPtrW(lock, GWL_STYLE);
      owner = GetWindow(lock, GW_OWNER);
      proc = GetWindowLongPtrA(lock, GWLP_WNDPROC);
      HWND box = lockPictureBox(lock);
      corners[0] = pixelAt(box, 0, 0);
      corners[1] = pixelAt(box, screenWidth_ - 1, 0);
      corners[2] = pixelAt(box, 0, screenHeight_ - 1);
      corners[3] = pixelAt(box, screenWidth_ - 1, screenHeight_ - 1);
      // Already open: a second opening does nothing and returns at once.
      platform::openLockWindowModal();
      EXPECT_EQ(lockWindowHandle(), lock);
    }
    exStyle = GetWindowLongPtrW(lock, GWL_EXSTYLE);
    topmost = (exStyle & WS_EX_TOPMOST) != 0;
    return step < 5;
  });

  ASSERT_NE(seen, nullptr);
  EXPECT_TRUE(openInside);
  EXPECT_FALSE(platform::lockWindowOpen());
  EXPECT_FALSE(IsWindow(seen));
  EXPECT_EQ(lockWindowHandle(), nullptr);

  // The window spans every monitor (with one, the primary screen); 图片框1 is the primary's.
  const RECT screen{0, 0, screenWidth_, screenHeight_};
  const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  const RECT desktop{left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                     top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
  EXPECT_TRUE(EqualRect(&windowRect, &desktop));
  EXPECT_TRUE(EqualRect(&boxRect, &screen));
  EXPECT_TRUE(style & WS_POPUP);
  EXPECT_FALSE(style & (WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_BORDER | WS_DLGFRAME));
  EXPECT_TRUE(owner != nullptr || (exStyle & WS_EX_TOOLWINDOW)) << "would get a taskbar button";
  if (ownerToolWindow()) {
    EXPECT_EQ(owner, ownerToolWindow());
  }
  EXPECT_EQ(proc, reinterpret_cast<LONG_PTR>(lockWindowProc));
  EXPECT_NE(savedLockWindowProc, nullptr);
  EXPECT_TRUE(topmost) << "the 10 ms timer makes it topmost";
  EXPECT_TRUE(looksLike(corners[0], 255, 0, 0));
  EXPECT_TRUE(looksLike(corners[1], 0, 0, 255));
  EXPECT_TRUE(looksLike(corners[2], 255, 0, 0));
  EXPECT_TRUE(looksLike(corners[3], 0, 0, 255));
}

// The extended style each window of this thread is created with, as the CBT hook sees it.
std::map<HWND, DWORD> createdExStyles;

LRESULT CALLBACK recordCreation(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND) {
    const auto* create = reinterpret_cast<CBT_CREATEWNDW*>(lParam);
    createdExStyles[reinterpret_cast<HWND>(wParam)] = create->lpcs->dwExStyle;
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Until its first 10 ms tick only the style the cover was created with keeps the taskbar and
// always-on-top windows from painting over it.
TEST_F(LockWindow, IsTopmostFromItsCreation) {
  createdExStyles.clear();
  HHOOK hook = SetWindowsHookExW(WH_CBT, recordCreation, nullptr, GetCurrentThreadId());
  ASSERT_NE(hook, nullptr);
  HWND seen = nullptr;
  openDriven([&](int, HWND lock) {
    seen = lock;
    return false;
  });
  UnhookWindowsHookEx(hook);
  ASSERT_EQ(createdExStyles.count(seen), 1u);
  EXPECT_TRUE(createdExStyles[seen] & WS_EX_TOPMOST);
}

// ---- What the picture box shows for each kind of file ---------------------------------------

struct PictureFile {
  const char* name;
  std::function<Bytes()> make;  // null: no file at all
  int left[3], right[3];
};

class LockWindowPicture : public LockWindow, public ::testing::WithParamInterface<PictureFile> {};

TEST_P(LockWindowPicture, ShownStretchedOrBlack) {
  const PictureFile& file = GetParam();
  if (file.make) writePicture(file.make());
  COLORREF shownLeft = 0, shownRight = 0;
  openDriven([&](int, HWND lock) {
    shownLeft = left(lock);
    shownRight = right(lock);
    return false;
  });
  EXPECT_TRUE(looksLike(shownLeft, file.left[0], file.left[1], file.left[2]));
  EXPECT_TRUE(looksLike(shownRight, file.right[0], file.right[1], file.right[2]));
}

Bytes textBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

INSTANTIATE_TEST_SUITE_P(
    Files, LockWindowPicture,
    ::testing::Values(
        PictureFile{"Baseline", [] { return encodeJpeg(200, 150, Kind::Rgb, false); }, {255, 0, 0}, {0, 0, 255}},
        PictureFile{"Progressive", [] { return encodeJpeg(200, 150, Kind::Rgb, true); }, {255, 0, 0}, {0, 0, 255}},
        PictureFile{"Greyscale", [] { return encodeJpeg(200, 150, Kind::Greyscale, false); }, {64, 64, 64}, {192, 192, 192}},
        PictureFile{"Missing", nullptr, {0, 0, 0}, {0, 0, 0}},
        PictureFile{"Empty", [] { return Bytes(); }, {0, 0, 0}, {0, 0, 0}},
        PictureFile{"NotAPicture", [] { return textBytes("GIF89a this is no JPEG"); }, {0, 0, 0}, {0, 0, 0}},
        PictureFile{"Truncated",
                    [] { return picture_test::cutInScan(encodeJpeg(200, 150, Kind::Rgb, false)); },
                    {0, 0, 0}, {0, 0, 0}}),
    [](const ::testing::TestParamInfo<PictureFile>& info) { return std::string(info.param.name); });

// ---- Close commands: only the keyboard's Alt+F4 is ignored ----------------------------------

struct CloseCommand {
  const char* name;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool closes;
  friend void PrintTo(const CloseCommand& c, std::ostream* os) { *os << c.name; }
};

class LockWindowClose : public LockWindow, public ::testing::WithParamInterface<CloseCommand> {};

TEST_P(LockWindowClose, OnlyKeyboardCloseIgnored) {
  const CloseCommand& command = GetParam();
  HWND seen = nullptr;
  int lastStep = 0;  // steps run only while the window is there
  openDriven([&](int step, HWND lock) {
    lastStep = step;
    if (step == 1) {
      seen = lock;
      PostMessageW(lock, command.message, command.wParam, command.lParam);
    }
    return step < 4;
  });
  EXPECT_FALSE(IsWindow(seen));
  // A command that closes does so at once; an ignored one leaves the window up to the end, not
  // just for a step or two.
  EXPECT_EQ(lastStep, command.closes ? 1 : 4);
}

// Alt held (context bit 29) with F4: DefWindowProc turns it into WM_SYSCOMMAND SC_CLOSE, 0.
constexpr LPARAM kAltF4KeyData = 0x203E0001;

INSTANTIATE_TEST_SUITE_P(
    Commands, LockWindowClose,
    ::testing::Values(CloseCommand{"AltF4Keystroke", WM_SYSKEYDOWN, VK_F4, kAltF4KeyData, false},
                      CloseCommand{"SysCommandClose", WM_SYSCOMMAND, SC_CLOSE, 0, false},
                      CloseCommand{"SysCommandCloseFromMouse", WM_SYSCOMMAND, SC_CLOSE, MAKELPARAM(20, 20), true},
                      CloseCommand{"SysCommandCloseLowBitsSet", WM_SYSCOMMAND, SC_CLOSE | 2, 0, true},
                      CloseCommand{"Close", WM_CLOSE, 0, 0, true}),
    [](const ::testing::TestParamInfo<CloseCommand>& info) { return std::string(info.param.name); });

// ---- Modality, freshness, topmost, quit -----------------------------------------------------

HWND makeTopLevel(DWORD exStyle = 0) {
  return CreateWindowExW(exStyle, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 10, 10, 100, 100,
                         nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

// A topmost window put above every other, without taking the foreground: only the z-order
// changes (no activation whose focus events could still be on their way when a test looks).
HWND putTopmostAboveAll() {
  HWND window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, L"STATIC", L"above", WS_POPUP,
                                10, 10, 100, 100, nullptr, nullptr, nullptr, nullptr);
  SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  return window;
}

TEST_F(LockWindow, OtherTopLevelWindowsDisabledWhileOpenThenRestored) {
  HWND enabled = makeTopLevel();
  HWND disabled = makeTopLevel();
  EnableWindow(disabled, FALSE);
  bool enabledInside = true, disabledInside = true, lockEnabled = false;
  openDriven([&](int, HWND lock) {
    enabledInside = IsWindowEnabled(enabled);
    disabledInside = IsWindowEnabled(disabled);
    lockEnabled = IsWindowEnabled(lock);
    return false;
  });
  EXPECT_FALSE(enabledInside);
  EXPECT_FALSE(disabledInside);
  EXPECT_TRUE(lockEnabled);
  EXPECT_TRUE(IsWindowEnabled(enabled));
  EXPECT_FALSE(IsWindowEnabled(disabled));
  DestroyWindow(enabled);
  DestroyWindow(disabled);
}

// The picture file is read at each opening, and only then.
TEST_F(LockWindow, EachOpeningIsFreshWindowReadingPictureAgain) {
  writePicture(encodeJpeg(64, 64, Kind::Rgb, false));  // red | blue
  COLORREF beforeReplace = 0, afterReplace = 0;
  WNDPROC firstSaved = nullptr;
  openDriven([&](int step, HWND lock) {
    if (step == 1) {
      beforeReplace = left(lock);
      firstSaved = savedLockWindowProc;
      writePicture(encodeJpeg(64, 64, Kind::Greyscale, false));  // grey 64 | grey 192
      RedrawWindow(lockPictureBox(lock), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      return true;
    }
    afterReplace = left(lock);
    return false;
  });
  EXPECT_TRUE(looksLike(beforeReplace, 255, 0, 0));
  EXPECT_TRUE(looksLike(afterReplace, 255, 0, 0));

  COLORREF second = 0;
  WNDPROC secondSaved = nullptr;
  openDriven([&](int, HWND lock) {
    second = left(lock);
    secondSaved = savedLockWindowProc;
    return false;
  });
  EXPECT_TRUE(looksLike(second, 64, 64, 64));
  // Both times the replaced procedure is the class's own, never lockWindowProc itself.
  EXPECT_NE(firstSaved, nullptr);
  EXPECT_NE(secondSaved, reinterpret_cast<WNDPROC>(lockWindowProc));
}

TEST_F(LockWindow, TimerPutsItBackAboveAnotherTopmostWindow) {
  HWND intruder = nullptr;
  bool intruderFirst = false, lockFirstAgain = false;
  auto lockAbove = [&](HWND lock) {
    for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
      if (w == lock) return true;
      if (w == intruder) return false;
    }
    return false;
  };
  openDriven([&](int step, HWND lock) {
    if (step == 2) {
      intruder = makeTopLevel(WS_EX_TOPMOST);
      SetWindowPos(intruder, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
      intruderFirst = !lockAbove(lock);
      return true;
    }
    if (step == 4) lockFirstAgain = lockAbove(lock);
    return step < 4;
  });
  DestroyWindow(intruder);
  EXPECT_TRUE(intruderFirst);
  EXPECT_TRUE(lockFirstAgain);
}

// Each tick also activates the cover: a window of the program's own that takes the front is
// covered again at the next tick, also between two attempts to join input (at most one every
// 500 ms), while every plain foreground request is refused.
BOOL WINAPI refuseEveryForegroundRequest(HWND) { return FALSE; }

TEST_F(LockWindow, EachTickActivatesTheCoverAgain) {
  resetCoverKeyboard();
  systemCallHooks().setForegroundWindow = refuseEveryForegroundRequest;
  HWND other = nullptr;
  bool otherInFront = false, coverInFrontAgain = false, otherInFrontAgain = false,
       coverInFrontOnceMore = false;
  openDriven([&](int step, HWND lock) {
    if (step == 2) {
      other = makeTopLevel();
      SetActiveWindow(other);
      otherInFront = GetForegroundWindow() == other;
    }
    if (step == 5) {
      coverInFrontAgain = GetForegroundWindow() == lock;
      SetActiveWindow(other);  // 60 ms after the first: no join attempt is due
      otherInFrontAgain = GetForegroundWindow() == other;
    }
    if (step == 8) coverInFrontOnceMore = GetForegroundWindow() == lock;
    return step < 8;
  });
  systemCallHooks().setForegroundWindow = nullptr;
  DestroyWindow(other);
  EXPECT_TRUE(otherInFront);
  EXPECT_TRUE(coverInFrontAgain);
  EXPECT_TRUE(otherInFrontAgain);
  EXPECT_TRUE(coverInFrontOnceMore) << "the cover's tick did not activate it";
}

TEST_F(LockWindow, QuitMessageEndsLoopAndStaysQueued) {
  HWND seen = nullptr;
  openDriven([&](int, HWND lock) {
    seen = lock;
    PostQuitMessage(7);
    return true;
  });
  EXPECT_FALSE(IsWindow(seen));
  EXPECT_FALSE(platform::lockWindowOpen());
  MSG message;
  ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(message.wParam, 7u);
}

// ---- The click, the background, display changes ---------------------------------------------

std::string lowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

void clickAt(POINT screen) {
  SetCursorPos(screen.x, screen.y);
  INPUT input[2] = {};
  input[0].type = input[1].type = INPUT_MOUSE;
  input[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  input[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, input, sizeof(INPUT));
}

std::vector<HWND> pictureBoxes(HWND lock) {
  std::vector<HWND> boxes;
  for (HWND child = GetWindow(lock, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    boxes.push_back(child);
  return boxes;
}

// Every program start the lock window asks for, recorded instead of run (the session of the
// test must not lock).
std::vector<std::pair<std::string, std::string>> startedPrograms;  // application, command line
BOOL WINAPI recordProgramStart(LPCSTR application, LPSTR commandLine, LPSECURITY_ATTRIBUTES,
                               LPSECURITY_ATTRIBUTES, BOOL, DWORD, LPVOID, LPCSTR,
                               LPSTARTUPINFOA, LPPROCESS_INFORMATION process) {
  startedPrograms.emplace_back(application ? application : "", commandLine ? commandLine : "");
  // A finished process of our own stands in, so the caller's wait and clean-up have real
  // handles to work on.
  process->hProcess = OpenProcess(PROCESS_ALL_ACCESS, FALSE, GetCurrentProcessId());
  process->hThread = OpenThread(THREAD_ALL_ACCESS, FALSE, GetCurrentThreadId());
  return TRUE;
}

// A real left click on every monitor's picture starts the lock command once per click (the
// system directory's rundll32), and the cover stays.
TEST_F(LockWindow, ClickOnAnyPictureStartsLockCommandAndCoverStays) {
  startedPrograms.clear();
  systemCallHooks().createProcess = recordProgramStart;
  HWND seen = nullptr;
  std::size_t clicks = 0;
  bool openAfterClicks = false;
  openDriven([&](int step, HWND lock) {
    if (step == 1) {
      seen = lock;
      for (HWND box : pictureBoxes(lock)) {
        RECT r;
        GetWindowRect(box, &r);
        clickAt(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
        ++clicks;
      }
      return true;
    }
    if (startedPrograms.size() < clicks && step < 150) return true;
    openAfterClicks = IsWindow(seen) && lockWindowHandle() == seen;
    return false;
  });
  systemCallHooks().createProcess = nullptr;

  char system[MAX_PATH];
  GetSystemDirectoryA(system, MAX_PATH);
  // One picture per monitor: on a desk of two, the second monitor's picture was clicked too.
  EXPECT_EQ(clicks, static_cast<std::size_t>(GetSystemMetrics(SM_CMONITORS)));
  EXPECT_EQ(startedPrograms.size(), clicks);
  for (const auto& [application, commandLine] : startedPrograms) {
    EXPECT_EQ(commandLine, "rundll32 user32.dll,LockWorkStation");
    EXPECT_EQ(lowerAscii(application), lowerAscii(std::string(system) + "\\rundll32.exe"));
  }
  EXPECT_TRUE(openAfterClicks) << "the click closed the cover";
}

// Whatever the cover paints before (or around) the picture is black: showing the window
// erases it with its class background before the picture boxes first paint.
TEST_F(LockWindow, OwnBackgroundIsBlack) {
  COLORREF erased = 0;
  openDriven([&](int, HWND lock) {
    HDC screen = GetDC(lock);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 8, 8);
    HGDIOBJ old = SelectObject(memory, bitmap);
    const RECT all{0, 0, 8, 8};
    HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
    FillRect(memory, &all, magenta);
    SendMessageW(lock, WM_ERASEBKGND, reinterpret_cast<WPARAM>(memory), 0);
    erased = GetPixel(memory, 4, 4);
    SelectObject(memory, old);
    DeleteObject(magenta);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(lock, screen);
    return false;
  });
  EXPECT_TRUE(looksLike(erased, 0, 0, 0));
}

// The picture is painted before the window's loop first waits, so the first frame the system
// shows is the picture, not the black the window was erased with: when the loop takes its
// first message (a posted one comes before any paint), no part of the picture box is still
// waiting to be painted, and its pixels are the picture's.
bool g_paintPendingAtFirstMessage = true;
COLORREF g_firstMessagePixel = 0;

TEST_F(LockWindow, PictureIsPaintedBeforeTheLoopFirstWaits) {
  writePicture(encodeJpeg(64, 64, Kind::Rgb, false));  // red | blue
  g_paintPendingAtFirstMessage = true;
  platform::postCall([] {
    HWND box = lockPictureBox(lockWindowHandle());
    g_paintPendingAtFirstMessage = GetUpdateRect(box, nullptr, FALSE) != FALSE;
    g_firstMessagePixel = pixelAt(box, 2, GetSystemMetrics(SM_CYSCREEN) / 2);
    platform::requestLockWindowClose();
  });
  platform::openLockWindowModal();
  EXPECT_FALSE(g_paintPendingAtFirstMessage) << "the picture box was still waiting for its paint";
  EXPECT_TRUE(looksLike(g_firstMessagePixel, 255, 0, 0)) << "not the picture at the first message";
}

// After a display change the cover is over the whole screen again, with its picture box on
// the primary screen: here the window is first knocked out of place, then told of the change.
TEST_F(LockWindow, DisplayChangePlacesCoverAgain) {
  writePicture(encodeJpeg(64, 64, Kind::Rgb, false));
  RECT windowRect{}, boxRect{};
  COLORREF rightEdge = 0;
  // The box of a monitor that has gone since the cover was placed (one more than there are).
  const int goneMonitorBox = GetSystemMetrics(SM_CMONITORS) + 1;
  HWND goneBox = nullptr;
  bool goneBoxStayed = true;
  openDriven([&](int step, HWND lock) {
    if (step == 1) {
      SetWindowPos(lock, nullptr, 40, 40, 200, 100, SWP_NOZORDER | SWP_NOACTIVATE);
      SetWindowPos(lockPictureBox(lock), nullptr, 0, 0, 50, 50, SWP_NOZORDER | SWP_NOACTIVATE);
      goneBox = CreateWindowExW(0, L"VantrelPictureBox", L"", WS_CHILD | WS_VISIBLE, 60, 0, 50,
                                50, lock,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(goneMonitorBox)),
                                GetModuleHandleW(nullptr), nullptr);
      SendMessageW(lock, WM_DISPLAYCHANGE, 24, MAKELPARAM(screenWidth_, screenHeight_));
      return true;
    }
    GetWindowRect(lock, &windowRect);
    GetWindowRect(lockPictureBox(lock), &boxRect);
    rightEdge = right(lock);
    goneBoxStayed = IsWindow(goneBox) != FALSE;
    return false;
  });
  const RECT screen{0, 0, screenWidth_, screenHeight_};
  EXPECT_TRUE(EqualRect(&boxRect, &screen));
  EXPECT_LE(windowRect.left, 0);
  EXPECT_LE(windowRect.top, 0);
  EXPECT_GE(windowRect.right, screenWidth_);
  EXPECT_GE(windowRect.bottom, screenHeight_);
  EXPECT_TRUE(looksLike(rightEdge, 0, 0, 255));
  EXPECT_NE(goneBox, nullptr);
  EXPECT_FALSE(goneBoxStayed) << "the box of a monitor that went stayed";
}

bool setResolution(int width, int height) {
  DEVMODEW mode{};
  mode.dmSize = sizeof mode;
  mode.dmPelsWidth = static_cast<DWORD>(width);
  mode.dmPelsHeight = static_cast<DWORD>(height);
  mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
  return ChangeDisplaySettingsW(&mode, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL;
}

// The resolution goes up while the cover is up (where the desktop allows it: a Wine virtual
// desktop, a real PC): the cover grows with the screen, leaving no part of it bare.
// Disabled in the plain runs: only a Wine virtual desktop can change its resolution, so the
// test command runs it there alone (win_resolution_change).
TEST_F(LockWindow, DISABLED_FollowsResolutionChange) {
  if (!setResolution(800, 600)) GTEST_SKIP() << "this desktop cannot change its resolution";
  writePicture(encodeJpeg(64, 64, Kind::Rgb, false));  // red | blue
  bool changed = false;
  RECT windowRect{}, boxRect{};
  COLORREF rightEdge = 0;
  openDriven([&](int step, HWND lock) {
    if (step == 1) {
      changed = setResolution(1024, 768);
      return changed;
    }
    if (step < 5) return true;
    GetWindowRect(lock, &windowRect);
    GetWindowRect(lockPictureBox(lock), &boxRect);
    rightEdge = pixelAt(lockPictureBox(lock), 1020, 384);
    return false;
  });
  ChangeDisplaySettingsW(nullptr, 0);
  ASSERT_TRUE(changed);
  const RECT screen{0, 0, 1024, 768};
  EXPECT_TRUE(EqualRect(&windowRect, &screen));
  EXPECT_TRUE(EqualRect(&boxRect, &screen)) << "part of the new screen is bare";
  EXPECT_TRUE(looksLike(rightEdge, 0, 0, 255));
}

// ---- The system menu -------------------------------------------------------------------------

std::vector<UINT> menuIds(HMENU menu) {
  std::vector<UINT> ids;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) ids.push_back(GetMenuItemID(menu, i));
  return ids;
}

TEST(LockSystemMenu, LastTwoItemsDeleted) {
  HWND window = CreateWindowExW(0, L"STATIC", L"menu", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr);
  std::vector<UINT> expected = menuIds(GetSystemMenu(window, FALSE));
  ASSERT_GE(expected.size(), 3u);
  expected.resize(expected.size() - 2);
  trimSystemMenu(window);
  EXPECT_EQ(menuIds(GetSystemMenu(window, FALSE)), expected);
  DestroyWindow(window);
}

// Without a menu (a window without WS_SYSMENU may have none) the calls simply fail.
TEST(LockSystemMenu, WindowWithoutMenuUnharmed) {
  HWND window = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  trimSystemMenu(window);
  EXPECT_TRUE(IsWindow(window));
  DestroyWindow(window);
}

// ---- Per-monitor DPI awareness ----------------------------------------------------------------

using DpiContextFn = HANDLE(WINAPI*)(HANDLE);
using WindowDpiContextFn = HANDLE(WINAPI*)(HWND);
using AwarenessFn = int(WINAPI*)(HANDLE);

template <typename Fn>
Fn user32Proc(const char* name) {
  return reinterpret_cast<Fn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

constexpr INT_PTR kUnaware = -1, kPerMonitor = -3, kPerMonitorV2 = -4;

// The awareness (0 unaware, 1 system, 2 per monitor) the window got at its creation.
int awarenessOf(HWND window) {
  const auto windowContext = user32Proc<WindowDpiContextFn>("GetWindowDpiAwarenessContext");
  const auto awareness = user32Proc<AwarenessFn>("GetAwarenessFromDpiAwarenessContext");
  return windowContext && awareness ? awareness(windowContext(window)) : -1;
}

// The thread's awareness context as the hook keeps it. The system's own call runs too, so the
// window gets the awareness the program asked for; a row may refuse V2 as a system older than
// Windows 10 1703 does (Wine 8 refuses it as well).
INT_PTR g_threadContext = kUnaware;
bool g_refuseV2 = false;
std::vector<INT_PTR> g_contextCalls;
HANDLE WINAPI fakeThreadContext(HANDLE context) {
  const INT_PTR asked = reinterpret_cast<INT_PTR>(context);
  g_contextCalls.push_back(asked);
  if (asked == kPerMonitorV2 && g_refuseV2) return nullptr;
  const auto real = user32Proc<DpiContextFn>("SetThreadDpiAwarenessContext");
  if (!real(context)) return nullptr;
  const INT_PTR previous = g_threadContext;
  g_threadContext = asked;
  return reinterpret_cast<HANDLE>(previous);
}

struct DpiCase {
  const char* name;
  bool refuseV2;
};

void PrintTo(const DpiCase& c, std::ostream* out) { *out << c.name; }

class LockWindowDpi : public LockWindow, public ::testing::WithParamInterface<DpiCase> {
 protected:
  void TearDown() override {
    systemCallHooks().setThreadDpiAwarenessContext = nullptr;
    if (const auto real = user32Proc<DpiContextFn>("SetThreadDpiAwarenessContext"))
      real(reinterpret_cast<HANDLE>(kUnaware));
    LockWindow::TearDown();
  }
};

// The cover is made and placed per-monitor aware (V2 where the system takes it), and the
// thread is unaware again between its handlers; the main window is made unaware.
TEST_P(LockWindowDpi, CoverPerMonitorAwareMainWindowNot) {
  const auto real = user32Proc<DpiContextFn>("SetThreadDpiAwarenessContext");
  if (!real) GTEST_SKIP() << "no SetThreadDpiAwarenessContext on this system";
  real(reinterpret_cast<HANDLE>(kUnaware));
  g_threadContext = kUnaware;
  g_refuseV2 = GetParam().refuseV2;
  g_contextCalls.clear();
  systemCallHooks().setThreadDpiAwarenessContext = fakeThreadContext;

  if (!mainWindowHandle()) platform::createMainWindow();
  ASSERT_NE(mainWindowHandle(), nullptr);
  const int mainAwareness = awarenessOf(mainWindowHandle());
  const std::size_t callsForMainWindow = g_contextCalls.size();

  int coverAwareness = -1, boxAwareness = -1;
  INT_PTR contextBetweenHandlers = 0;
  openDriven([&](int, HWND lock) {
    coverAwareness = awarenessOf(lock);
    boxAwareness = awarenessOf(lockPictureBox(lock));
    contextBetweenHandlers = g_threadContext;
    return false;
  });
  DestroyWindow(mainWindowHandle());

  EXPECT_EQ(callsForMainWindow, 0u);
  EXPECT_EQ(mainAwareness, 0) << "the main window keeps its fixed pixel layout";
  ASSERT_FALSE(g_contextCalls.empty());
  EXPECT_EQ(g_contextCalls[0], kPerMonitorV2);
  for (INT_PTR context : g_contextCalls)
    EXPECT_TRUE(context == kPerMonitorV2 || context == kPerMonitor || context == kUnaware)
        << "asked for context " << context;
  EXPECT_EQ(coverAwareness, 2);
  EXPECT_EQ(boxAwareness, 2);
  EXPECT_EQ(contextBetweenHandlers, kUnaware);
  EXPECT_EQ(g_threadContext, kUnaware);
}

INSTANTIATE_TEST_SUITE_P(
    Systems, LockWindowDpi,
    ::testing::Values(DpiCase{"AsTheSystemAnswers", false},
                      // Windows 10 1607: per-monitor awareness without V2.
                      DpiCase{"PerMonitorV1Only", true}),
    [](const ::testing::TestParamInfo<DpiCase>& info) { return std::string(info.param.name); });

// ---- Locked sessions and a program in front that stops answering ----------------------------

// True when the lock window is above the other window in the z-order.
bool lockAbove(HWND lock, HWND other) {
  for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
    if (w == lock) return true;
    if (w == other) return false;
  }
  return false;
}

int g_topmostRaises = 0;

// Counts the raises of the open cover to the top of the topmost windows, and makes them.
BOOL WINAPI countTopmostRaises(HWND window, HWND after, int x, int y, int cx, int cy, UINT flags) {
  if (window == lockWindowHandle() && after == HWND_TOPMOST && !(flags & SWP_NOZORDER))
    ++g_topmostRaises;
  return SetWindowPos(window, after, x, y, cx, cy, flags);
}

// With nothing above it and the keyboard its own, the cover's ticks only look (a cover may stay
// up for hours on a laptop's battery); a topmost window put above it, or another window given
// the foreground, is covered again by the first tick that sees it, and the ticks are quiet again
// after.
TEST_F(LockWindow, QuietTicksOnlyLookAndAnIntruderIsCoveredAtTheNextTick) {
  systemCallHooks().setWindowPos = countTopmostRaises;
  HWND intruder = nullptr;
  enum class Phase { Quiet, Above, Foreground, QuietAgain } phase = Phase::Quiet;
  int phaseStart = 1;
  bool quietOnTop = false, aboveWithoutKeyboard = false, coveredAgain = false,
       keyboardAgain = false, quietAgain = false;
  int quietRaises = -1;
  // Under load the steps and the cover's ticks may come in any order: each phase waits for the
  // cover's first raise since it began (the tick that saw the intruder has then run whole).
  openDriven([&](int step, HWND lock) {
    switch (phase) {
      case Phase::Quiet:
        if (step == 1) g_topmostRaises = 0;
        if (step < 4) return true;  // 60 ms: six ticks with nothing above
        quietRaises = g_topmostRaises;
        quietOnTop = platform::lockWindowOnTop() && platform::lockWindowHasKeyboard();
        intruder = putTopmostAboveAll();  // only the z-order tells
        aboveWithoutKeyboard = !lockAbove(lock, intruder) && platform::lockWindowHasKeyboard();
        break;
      case Phase::Above:
        if (g_topmostRaises == 0) return step - phaseStart < 50;
        coveredAgain = lockAbove(lock, intruder);
        SetForegroundWindow(intruder);
        break;
      case Phase::Foreground:
        // The first tick that sees the foreground elsewhere raises the cover and asks for the
        // keyboard; Wine hands the X input focus over asynchronously, so its answer may take a
        // few more ticks under load.
        if (g_topmostRaises == 0) return step - phaseStart < 50;
        keyboardAgain = platform::lockWindowHasKeyboard() && lockAbove(lock, intruder);
        if (!keyboardAgain && step - phaseStart < 50) return true;
        break;
      case Phase::QuietAgain:
        // The system may take a tick to report the foreground back: quiet from then on.
        if (step - phaseStart == 2) g_topmostRaises = 0;
        if (step - phaseStart < 6) return true;
        quietAgain = g_topmostRaises == 0;
        return false;
    }
    phase = static_cast<Phase>(static_cast<int>(phase) + 1);
    phaseStart = step;
    g_topmostRaises = 0;
    return true;
  });
  DestroyWindow(intruder);
  systemCallHooks().setWindowPos = nullptr;
  EXPECT_TRUE(quietOnTop);
  EXPECT_EQ(quietRaises, 0);
  ASSERT_TRUE(aboveWithoutKeyboard) << "the window put above also took the keyboard";
  EXPECT_TRUE(coveredAgain);
  EXPECT_TRUE(keyboardAgain);
  EXPECT_TRUE(quietAgain);
}

struct SessionPair {
  const char* name;
  WPARAM pause, resume;
  bool beforeOpening;  // the session was paused before the cover came up
};

void PrintTo(const SessionPair& c, std::ostream* out) { *out << c.name; }

class LockWindowSession : public LockWindow, public ::testing::WithParamInterface<SessionPair> {
 protected:
  void TearDown() override {
    resetSessionState();
    LockWindow::TearDown();
  }
};

// While the session is locked or disconnected the cover's 10 ms timer stands still, also when
// the cover came up in such a session: it never raises itself over a topmost window put above
// it. The session's return raises it at once, and its timer, going again, covers a window put
// above it after the return. (The raises are counted where the cover makes them: under load a
// z-order read under Wine was seen to lag behind them.)
TEST_P(LockWindowSession, TimerPausesAndResumesWithTheSession) {
  const SessionPair& c = GetParam();
  if (!mainWindowHandle()) platform::createMainWindow();
  HWND main = mainWindowHandle();
  ASSERT_NE(main, nullptr);
  auto sessionChange = [main](WPARAM event) {
    PostMessageW(main, WM_WTSSESSION_CHANGE, event, 0);
    platform::dispatchPendingMessages();
  };
  if (c.beforeOpening) sessionChange(c.pause);
  systemCallHooks().setWindowPos = countTopmostRaises;
  HWND intruder = nullptr, later = nullptr;
  bool aboveBeforePause = true;
  int raisesWhilePaused = -1, raisesAtResume = -1, resumedAt = 0;
  bool raisedAfterResume = false;
  openDriven([&](int step, HWND lock) {
    if (step == 1) {
      if (!c.beforeOpening) sessionChange(c.pause);
      intruder = putTopmostAboveAll();
      aboveBeforePause = lockAbove(lock, intruder);
      g_topmostRaises = 0;
      // KillTimer leaves a WM_TIMER already posted in the queue: one that comes after the
      // pause is not a tick either.
      PostMessageW(lock, WM_TIMER, kLockTimerId, 0);
      return true;
    }
    if (step < 6) return true;  // 100 ms: ten ticks of the timer, had it been running
    if (step == 6) {
      raisesWhilePaused = g_topmostRaises;
      sessionChange(c.resume);
      raisesAtResume = g_topmostRaises - raisesWhilePaused;
      later = putTopmostAboveAll();  // and another, after the return
      g_topmostRaises = 0;
      resumedAt = step;
      return true;
    }
    // Under load the steps and the cover's ticks may come in any order: wait for its raise.
    raisedAfterResume = g_topmostRaises > 0;
    return !raisedAfterResume && step - resumedAt < 50;
  });
  systemCallHooks().setWindowPos = nullptr;
  DestroyWindow(intruder);
  DestroyWindow(later);
  DestroyWindow(main);
  EXPECT_FALSE(aboveBeforePause);
  EXPECT_EQ(raisesWhilePaused, 0) << "the cover's timer went on in a locked session";
  EXPECT_GE(raisesAtResume, 1) << "the cover waited for its next tick";
  EXPECT_TRUE(raisedAfterResume) << "the cover's timer did not start again";
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, LockWindowSession,
    ::testing::Values(SessionPair{"LockUnlock", WTS_SESSION_LOCK, WTS_SESSION_UNLOCK, false},
                      SessionPair{"RemoteDisconnectConnect", WTS_REMOTE_DISCONNECT,
                                  WTS_REMOTE_CONNECT, false},
                      SessionPair{"OpenedWhileLocked", WTS_SESSION_LOCK, WTS_SESSION_UNLOCK,
                                  true}),
    [](const ::testing::TestParamInfo<SessionPair>& info) { return std::string(info.param.name); });

// A program whose window comes to the front over the cover when told, on a thread of its own;
// a hung one then stops handling messages (it waits on an event), an answering one goes on.
struct ProgramInFront {
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE takeFront = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE inFront = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE thread = nullptr;
  HWND window = nullptr;
  bool hangs;

  static void pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
  }
  static DWORD WINAPI run(void* self) {
    auto* program = static_cast<ProgramInFront*>(self);
    program->window = CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"program in front",
                                      WS_POPUP | WS_VISIBLE, 20, 20, 200, 100, nullptr, nullptr,
                                      nullptr, nullptr);
    SetEvent(program->ready);
    WaitForSingleObject(program->takeFront, INFINITE);
    SetForegroundWindow(program->window);
    SetFocus(program->window);
    const DWORD start = GetTickCount();
    while (GetForegroundWindow() != program->window && GetTickCount() - start < 1000) {
      pump();
      Sleep(5);
    }
    SetEvent(program->inFront);
    if (program->hangs) {
      WaitForSingleObject(program->release, INFINITE);  // hung: no message is handled
    } else {
      while (MsgWaitForMultipleObjects(1, &program->release, FALSE, INFINITE, QS_ALLINPUT) ==
             WAIT_OBJECT_0 + 1)
        pump();
    }
    DestroyWindow(program->window);
    pump();
    return 0;
  }
  explicit ProgramInFront(bool hangs) : hangs(hangs) {
    thread = CreateThread(nullptr, 0, run, this, 0, nullptr);
    WaitForSingleObject(ready, 5000);
  }
  ~ProgramInFront() {
    SetEvent(takeFront);
    SetEvent(release);
    WaitForSingleObject(thread, 5000);
    CloseHandle(thread);
    CloseHandle(ready);
    CloseHandle(takeFront);
    CloseHandle(inFront);
    CloseHandle(release);
  }
  // Tells the program to take the front and returns once it has, while this thread handles
  // only what is sent to it (the cover's timer must not win the front back in between). True
  // when the program is in front.
  bool bringToFront() {
    SetEvent(takeFront);
    while (MsgWaitForMultipleObjects(1, &inFront, FALSE, 3000, QS_SENDMESSAGE) ==
           WAIT_OBJECT_0 + 1) {
      MSG sent;
      PeekMessageW(&sent, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
    return GetForegroundWindow() == window;
  }
};

// Watches from a thread of its own when the cover is hidden (the first step of its
// destruction): Wine without a window manager then spends up to 2 s more before DestroyWindow
// returns, waiting for the X server to withdraw the window.
class CoverWatch {
 public:
  void start(HWND lock) {
    lock_ = lock;
    thread_ = CreateThread(nullptr, 0, watch, this, 0, nullptr);
  }
  DWORD goneAt() {
    if (thread_) {
      WaitForSingleObject(thread_, 10000);
      CloseHandle(thread_);
      thread_ = nullptr;
    }
    return goneAt_;
  }

 private:
  static DWORD WINAPI watch(void* self) {
    auto* w = static_cast<CoverWatch*>(self);
    const DWORD start = GetTickCount();
    while (IsWindowVisible(w->lock_) && GetTickCount() - start < 9000) Sleep(5);
    w->goneAt_ = GetTickCount();
    return 0;
  }
  HWND lock_ = nullptr;
  HANDLE thread_ = nullptr;
  DWORD goneAt_ = 0;
};

// Windows refuses a background program the foreground unless its input is joined with the
// foreground thread's (SetForegroundWindow remarks); Wine never refuses, so the rule is applied
// here and the cover goes on to the join.
// The refusal asks the input state itself, not the cover's own bookkeeping: only while this
// thread's input is really joined with the foreground thread's is its active window one of
// that thread's windows.
BOOL WINAPI refuseForeground(HWND window) {
  HWND active = GetActiveWindow();
  const bool joined = active && GetWindowThreadProcessId(active, nullptr) != GetCurrentThreadId();
  return (joined || GetForegroundWindow() == window) && SetForegroundWindow(window);
}

// Ends the hang after a while, so that a cover that waits for the hung thread still lets the
// test finish (and fail).
DWORD WINAPI releaseLater(void* program) {
  HANDLE release = static_cast<ProgramInFront*>(program)->release;
  WaitForSingleObject(release, 6000);
  SetEvent(release);
  return 0;
}

// The cover never joins its input with the hung thread, which under Wine too would make this
// thread wait in SetActiveWindow until the program answers again (seen: 8 s, until the
// watchdog). Its ticks go on, and the device's answer still takes the cover away within a
// monitor period (2 s). Wine lets each tick's SetWindowPos activate the cover, which Windows
// refuses a background program, so the cover would never find the hung program in front: the
// test runs the tick's keyboard step itself at the moment it is.
TEST_F(LockWindow, HungProgramInFrontNeverHoldsTheCover) {
  ProgramInFront program(true);
  ASSERT_NE(program.window, nullptr);
  resetCoverKeyboard();
  HANDLE watchdog = CreateThread(nullptr, 0, releaseLater, &program, 0, nullptr);
  systemCallHooks().setForegroundWindow = refuseForeground;

  DWORD lastStep = 0, longestGap = 0, closeAskedAt = 0, keyboardStepTook = 0;
  int steps = 0;
  bool programInFront = false;
  CoverWatch watch;
  openDriven([&](int step, HWND lock) {
    if (step == 1) {
      programInFront = program.bringToFront();  // and then it hangs
      const DWORD before = GetTickCount();
      takeKeyboardForCover();
      keyboardStepTook = GetTickCount() - before;
    }
    const DWORD now = GetTickCount();
    if (step > 1 && now - lastStep > longestGap) longestGap = now - lastStep;
    lastStep = now;
    steps = step;
    if (step < 60) return true;  // 1.2 s more of the cover's ticks
    watch.start(lock);
    closeAskedAt = now;  // the device answers
    return false;
  });
  const DWORD closedAfter = watch.goneAt() - closeAskedAt;
  systemCallHooks().setForegroundWindow = nullptr;
  SetEvent(program.release);
  WaitForSingleObject(watchdog, 10000);
  CloseHandle(watchdog);

  EXPECT_TRUE(programInFront) << "the scenario never put the hung program in front";
  EXPECT_LT(keyboardStepTook, 500u) << "the cover's thread waited for the hung program";
  EXPECT_EQ(steps, 60);
  EXPECT_LT(longestGap, 1000u);
  EXPECT_LT(closedAfter, 2000u) << "the answer's close waited for the hung program";
}

// The same scene with a program that answers: the plain request is refused (as Windows refuses
// a background program), and the cover gets the foreground and the keyboard by joining its
// input with the program's thread for a moment, then parts again.
TEST_F(LockWindow, RefusedCoverTakesTheKeyboardThroughTheJoin) {
  ProgramInFront program(false);
  ASSERT_NE(program.window, nullptr);
  resetCoverKeyboard();
  systemCallHooks().setForegroundWindow = refuseForeground;
  bool programInFront = false, coverHasKeyboard = false, sharesInputAfter = true;
  openDriven([&](int, HWND lock) {
    programInFront = program.bringToFront();
    takeKeyboardForCover();
    coverHasKeyboard = platform::lockWindowHasKeyboard();
    // Parted again: the program's thread no longer sees the cover's focus as its own.
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    sharesInputAfter = GetGUIThreadInfo(GetWindowThreadProcessId(program.window, nullptr),
                                        &info) &&
                       info.hwndFocus == lock;
    return false;
  });
  systemCallHooks().setForegroundWindow = nullptr;
  EXPECT_TRUE(programInFront) << "the scenario never put the program in front";
  EXPECT_TRUE(coverHasKeyboard);
  EXPECT_FALSE(sharesInputAfter);
}

}  // namespace
