// The main window's design: its frame, every control with its place, text, style and font,
// the status bar's panes, and the creation of the controls in that order.
#include "platform/win32/main_window_state.h"

#include <commctrl.h>

#include <array>
#include <string>
#include <string_view>

#include "platform/win32/win32_internal.h"

const wchar_t kMainWindowClass[] = L"VantrelMainWindow";
const char* const kWindowTitle = "  Vantrel";

namespace {

constexpr int kFirstControlId = 100;

constexpr std::array<int, kStatusPaneCount> kStatusPaneRightEdges = {40, 70, 85, 352};
// " Run", "", "", "  电脑配对设备 Windows可以知道你何时离开"
constexpr std::array<const char*, kStatusPaneCount> kStatusPaneTexts = {
    " Run", "", "",
    "  \xB5\xE7\xC4\xD4\xC5\xE4\xB6\xD4\xC9\xE8\xB1\xB8 Windows\xBF\xC9\xD2\xD4\xD6\xAA\xB5\xC0"
    "\xC4\xE3\xBA\xCE\xCA\xB1\xC0\xEB\xBF\xAA"};

enum class FontKind { Gui, Large };

constexpr DWORD kGroupBoxStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | BS_GROUPBOX;
// The dialog manager (IsDialogMessage, GetNextDlgTabItem) looks for tab stops among the
// children of a window only when it is a control parent; the boxes sit inside group boxes.
constexpr DWORD kGroupBoxExStyle = WS_EX_CONTROLPARENT;
constexpr DWORD kEditStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_CENTER | ES_AUTOHSCROLL;
constexpr DWORD kLabelStyle = WS_CHILD | WS_VISIBLE | SS_LEFT;
constexpr DWORD kRadioStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON | BS_VCENTER;

struct ControlSpec {
  MainControl control;
  MainControl parent;  // MainControl::count: the main window itself
  const wchar_t* className;
  const char* text;  // code page 936
  int x, y, width, height;
  DWORD style;
  DWORD exStyle;
  FontKind font;
};

constexpr MainControl kWindow = MainControl::count;

// The design of the window. Places are relative to the parent; the order is the creation
// order, so 分组框5 comes after the controls it covers.
const ControlSpec kControls[] = {
    // "设备IP"
    {MainControl::分组框1, kWindow, L"Button", "\xC9\xE8\xB1\xB8IP", 8, 8, 152, 56,
     kGroupBoxStyle, kGroupBoxExStyle, FontKind::Gui},
    {MainControl::编辑框1, MainControl::分组框1, L"Edit", "", 8, 16, 136, 32, kEditStyle,
     WS_EX_CLIENTEDGE, FontKind::Large},
    // "刷新周期"
    {MainControl::分组框2, kWindow, L"Button", "\xCB\xA2\xD0\xC2\xD6\xDC\xC6\xDA", 168, 8, 88, 56,
     kGroupBoxStyle, kGroupBoxExStyle, FontKind::Gui},
    {MainControl::编辑框2, MainControl::分组框2, L"Edit", "", 8, 16, 32, 32, kEditStyle,
     WS_EX_CLIENTEDGE, FontKind::Large},
    // "秒"
    {MainControl::标签1, MainControl::分组框2, L"Static", "\xC3\xEB", 53, 16, 24, 32, kLabelStyle,
     0, FontKind::Large},
    // "刷新次数"
    {MainControl::分组框3, kWindow, L"Button", "\xCB\xA2\xD0\xC2\xB4\xCE\xCA\xFD", 264, 8, 88, 56,
     kGroupBoxStyle, kGroupBoxExStyle, FontKind::Gui},
    {MainControl::编辑框3, MainControl::分组框3, L"Edit", "", 8, 16, 32, 32, kEditStyle,
     WS_EX_CLIENTEDGE, FontKind::Large},
    // "次"
    {MainControl::标签2, MainControl::分组框3, L"Static", "\xB4\xCE", 53, 16, 24, 32, kLabelStyle,
     0, FontKind::Large},
    // "设备离开后"
    {MainControl::分组框4, kWindow, L"Button", "\xC9\xE8\xB1\xB8\xC0\xEB\xBF\xAA\xBA\xF3", 8, 72,
     344, 64, kGroupBoxStyle, kGroupBoxExStyle, FontKind::Gui},
    // "锁屏软件"; the first radio starts the group of three.
    {MainControl::单选框1, MainControl::分组框4, L"Button", "\xCB\xF8\xC6\xC1\xC8\xED\xBC\xFE", 16,
     24, 72, 24, kRadioStyle | WS_GROUP, 0, FontKind::Gui},
    // "Windows 锁定"
    {MainControl::单选框6, MainControl::分组框4, L"Button", "Windows \xCB\xF8\xB6\xA8", 130, 24,
     102, 24, kRadioStyle, 0, FontKind::Gui},
    // "睡眠"
    {MainControl::单选框3, MainControl::分组框4, L"Button", "\xCB\xAF\xC3\xDF", 271, 24, 56, 24,
     kRadioStyle, 0, FontKind::Gui},
    // The setup panel: hidden, no title, covering the client area above the status bar.
    {MainControl::分组框5, kWindow, L"Button", "", 0, -8, 368, 152,
     kGroupBoxStyle & ~WS_VISIBLE, kGroupBoxExStyle, FontKind::Gui},
    // "请输入设备IP"
    {MainControl::标签3, MainControl::分组框5, L"Static",
     "\xC7\xEB\xCA\xE4\xC8\xEB\xC9\xE8\xB1\xB8IP", 80, 40, 80, 24, kLabelStyle, 0, FontKind::Gui},
    {MainControl::编辑框4, MainControl::分组框5, L"Edit", "", 80, 72, 136, 24, kEditStyle,
     WS_EX_CLIENTEDGE, FontKind::Large},
    // "确定"
    {MainControl::按钮1, MainControl::分组框5, L"Button", "\xC8\xB7\xB6\xA8", 224, 48, 56, 48,
     WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | BS_CENTER, 0, FontKind::Gui},
    // Docked at the bottom by the control itself; no size grip.
    {MainControl::状态条1, kWindow, STATUSCLASSNAMEW, "", 0, 0, 0, 0,
     WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, FontKind::Gui},
};
static_assert(std::size(kControls) == static_cast<std::size_t>(MainControl::count));

int controlId(MainControl control) { return kFirstControlId + static_cast<int>(control); }

HFONT createLargeFont() {
  // 16-pixel character height, normal weight, GB2312 character set and no face name, so the
  // system picks a face that has the Chinese characters.
  LOGFONTW font{};
  font.lfHeight = -16;
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = GB2312_CHARSET;
  return CreateFontIndirectW(&font);
}

}  // namespace

MainControl mainControlOf(platform::Control control) {
  switch (control) {
    case platform::Control::编辑框1: return MainControl::编辑框1;
    case platform::Control::编辑框2: return MainControl::编辑框2;
    case platform::Control::编辑框3: return MainControl::编辑框3;
    case platform::Control::编辑框4: return MainControl::编辑框4;
    case platform::Control::单选框1: return MainControl::单选框1;
    case platform::Control::单选框6: return MainControl::单选框6;
    case platform::Control::单选框3: return MainControl::单选框3;
    case platform::Control::分组框5: return MainControl::分组框5;
  }
  return MainControl::count;
}

bool createMainControls(MainWindow& self) {
  self.largeFont = createLargeFont();
  HFONT guiFont = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  SendMessageW(self.window, WM_SETFONT, reinterpret_cast<WPARAM>(guiFont), FALSE);

  for (const ControlSpec& spec : kControls) {
    HWND parent = spec.parent == kWindow ? self.window : self.control(spec.parent);
    std::wstring text = wideFromAnsi(spec.text);
    HWND created = CreateWindowExW(
        spec.exStyle, spec.className, text.c_str(), spec.style, spec.x, spec.y, spec.width,
        spec.height, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId(spec.control))), appInstance(),
        nullptr);
    if (!created) return false;
    self.controls[static_cast<std::size_t>(spec.control)] = created;
    HFONT font = spec.font == FontKind::Large && self.largeFont ? self.largeFont : guiFont;
    SendMessageW(created, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    std::wstring_view className = spec.className;
    if (className == L"Button" && (spec.style & BS_TYPEMASK) == BS_GROUPBOX)
      subclassGroupBox(created, spec.control == MainControl::分组框5);
    if (className == L"Edit")
      SendMessageW(created, EM_SETLIMITTEXT, 0, 0);  // 0: as long as the control allows
  }

  reportSetupBoxKeys(self.control(MainControl::编辑框4));
  SendMessageW(self.control(MainControl::单选框1), BM_SETCHECK, BST_CHECKED, 0);
  // The panel lies over the other settings controls: top of the siblings' order, and every
  // sibling clips it away (WS_CLIPSIBLINGS) so nothing beneath paints over it.
  SetWindowPos(self.control(MainControl::分组框5), HWND_TOP, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

  HWND statusBar = self.control(MainControl::状态条1);
  SendMessageW(statusBar, SB_SETPARTS, kStatusPaneCount,
               reinterpret_cast<LPARAM>(kStatusPaneRightEdges.data()));
  SendMessageW(statusBar, SB_SETBKCOLOR, 0, static_cast<LPARAM>(kWhite));
  for (int pane = 0; pane < kStatusPaneCount; ++pane) {
    std::wstring text = wideFromAnsi(kStatusPaneTexts[pane]);
    SendMessageW(statusBar, SB_SETTEXTW, pane, reinterpret_cast<LPARAM>(text.c_str()));
  }
  return true;
}
