// The setup box's keys: 编辑框4 reports every key press to the core (Enter confirms the
// address), and keeps Enter from the dialog manager, which would take it for a default button.
#include "platform/win32/main_window_state.h"

#include <commctrl.h>

namespace {

constexpr UINT_PTR kKeyDownSubclass = 2;

// 编辑框4 reports every key press; the key then goes on to the edit box as usual.
LRESULT CALLBACK setupAddressSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                          UINT_PTR, DWORD_PTR) {
  if (message == WM_GETDLGCODE) {
    // IsDialogMessage takes Enter for the default button unless the control asks for it
    // (WM_GETDLGCODE: lParam is the message, or null for a mere query).
    const auto* keyMessage = reinterpret_cast<const MSG*>(lParam);
    LRESULT code = DefSubclassProc(window, message, wParam, lParam);
    if (keyMessage && keyMessage->message == WM_KEYDOWN && keyMessage->wParam == VK_RETURN)
      code |= DLGC_WANTMESSAGE;
    return code;
  }
  if (message == WM_KEYDOWN) {
    mainWindowEvents().setupAddressKeyDown(static_cast<int>(wParam));
  } else if (message == WM_NCDESTROY) {
    RemoveWindowSubclass(window, setupAddressSubclassProc, kKeyDownSubclass);
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace

void reportSetupBoxKeys(HWND box) {
  SetWindowSubclass(box, setupAddressSubclassProc, kKeyDownSubclass, 0);
}
