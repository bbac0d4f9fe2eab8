// The group boxes and the setup panel: each group box hands its children's notifications and
// colour requests on to the main window and paints its own interior white; the setup panel
// also takes the clicks on its blank parts, and while it is up the settings beneath it leave
// the tab order.
#include "platform/win32/main_window_state.h"

#include <commctrl.h>

namespace {

// SetWindowSubclass keys a subclass by procedure and identifier.
constexpr UINT_PTR kForwardingSubclass = 1;
// The forwarding subclass's reference data: 1 for the setup panel.
constexpr DWORD_PTR kIsSetupPanel = 1;

// Group boxes parent controls, so their notifications and colour requests go to the group box;
// they are handed on to the main window. The box also fills its own interior, which a group box
// normally leaves unpainted, so that the setup panel really covers what lies beneath it.
LRESULT CALLBACK groupBoxSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR, DWORD_PTR refData) {
  switch (message) {
    case WM_NCHITTEST:
      // A group box answers HTTRANSPARENT, so a click on a blank part of it reaches the window
      // beneath: for the setup panel, the hidden settings it covers. The panel takes it.
      if (refData == kIsSetupPanel) return HTCLIENT;
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // ... and does nothing with it: the focus stays where it was.
      if (refData == kIsSetupPanel) return 0;
      break;
    case WM_COMMAND:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      return SendMessageW(GetParent(window), message, wParam, lParam);
    case WM_ERASEBKGND: {
      RECT client;
      GetClientRect(window, &client);
      FillRect(reinterpret_cast<HDC>(wParam), &client,
               static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      return 1;
    }
    case WM_NCDESTROY:
      RemoveWindowSubclass(window, groupBoxSubclassProc, kForwardingSubclass);
      break;
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace

void subclassGroupBox(HWND box, bool isSetupPanel) {
  SetWindowSubclass(box, groupBoxSubclassProc, kForwardingSubclass,
                    isSetupPanel ? kIsSetupPanel : 0);
}

// While the setup panel covers the settings, Tab must not reach the boxes it hides: the group
// boxes beneath stop being control parents, so the dialog manager does not look inside them.
void coverSettingsInTabOrder(bool covered) {
  MainWindow* self = mainWindowState();
  if (!self) return;
  for (MainControl box :
       {MainControl::分组框1, MainControl::分组框2, MainControl::分组框3, MainControl::分组框4}) {
    HWND window = self->control(box);
    const LONG_PTR exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
    SetWindowLongPtrW(window, GWL_EXSTYLE,
                      covered ? exStyle & ~WS_EX_CONTROLPARENT : exStyle | WS_EX_CONTROLPARENT);
  }
}
