// The shell's "open" of an address, for the download page of a new version.
#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include "platform/platform.h"
#include "platform/win32/win32_internal.h"

namespace platform {

void shellOpen(const Text& address) {
  // Some handlers of the shell are COM objects; the user-interface thread joins a
  // single-threaded apartment once and stays in it (the process ends soon after).
  static const HRESULT com =
      CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  (void)com;
  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;
  // The program ends right after this call: the shell must have handed the address on before
  // it returns (NOASYNC), and shows no error box of its own to a program that is going.
  info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.hwnd = FindWindowExA(nullptr, nullptr, nullptr, "Microsoft Internet Explorer");
  info.lpVerb = "open";
  info.lpFile = address.empty() ? nullptr : address.c_str();
  info.nShow = SW_SHOWNORMAL;
  auto shellExecuteEx = systemCallHooks().shellExecuteEx;
  if (!shellExecuteEx) shellExecuteEx = ShellExecuteExA;
  shellExecuteEx(&info);  // the result is ignored
}

}  // namespace platform
