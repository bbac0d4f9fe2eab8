// Looks at windows and files from inside the Wine session, where the end-to-end scenarios
// cannot see from outside. Prints its findings as UTF-8 on standard output.
//
//   vantrel_e2e_tool text TITLE         the text of the message box titled TITLE
//   vantrel_e2e_tool state TITLE        "visible iconic foreground" of the top-level window
//                                       titled TITLE, each 0 or 1
//   vantrel_e2e_tool minimize TITLE     minimises that window as its minimise button would
//   vantrel_e2e_tool checked TITLE      the control ids of the checked buttons inside that
//                                       window, one a line
//   vantrel_e2e_tool hold PATH SECONDS  keeps PATH open with a sharing mode that refuses others
//                                       reading it; prints "held" once it is
//
// Exit code 0 on success, 1 when the window or file is not found.
#include <windows.h>
#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void printUtf8(const std::wstring& text) {
  int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr,
                              0, nullptr, nullptr);
  std::string out(n, '\0');
  if (n > 0)
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], n,
                        nullptr, nullptr);
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fflush(stdout);
}

// A visible top-level window titled exactly TITLE (of any process), else any such window.
struct Search {
  const wchar_t* title;
  const wchar_t* className;
  HWND visible = nullptr;
  HWND any = nullptr;
};

BOOL CALLBACK visit(HWND window, LPARAM data) {
  Search& search = *reinterpret_cast<Search*>(data);
  wchar_t text[512];
  if (GetWindowTextW(window, text, 512) < 0 || lstrcmpW(search.title, text) != 0) return TRUE;
  if (search.className) {
    wchar_t name[64];
    GetClassNameW(window, name, 64);
    if (lstrcmpW(name, search.className) != 0) return TRUE;
  }
  if (!search.any) search.any = window;
  if (IsWindowVisible(window)) {
    search.visible = window;
    return FALSE;
  }
  return TRUE;
}

HWND findWindow(const wchar_t* title, const wchar_t* className = nullptr) {
  Search search;
  search.title = title;
  search.className = className;
  EnumWindows(visit, reinterpret_cast<LPARAM>(&search));
  return search.visible ? search.visible : search.any;
}

BOOL CALLBACK printIfChecked(HWND child, LPARAM) {
  wchar_t name[16];
  GetClassNameW(child, name, 16);
  DWORD_PTR state = 0;
  if (lstrcmpiW(name, L"Button") == 0 &&
      SendMessageTimeoutW(child, BM_GETCHECK, 0, 0, SMTO_ABORTIFHUNG, 5000, &state) &&
      state == BST_CHECKED)
    std::printf("%d\n", GetDlgCtrlID(child));
  return TRUE;
}

int usage() {
  std::fputs("usage: vantrel_e2e_tool text|state|minimize|checked TITLE, or hold PATH SECONDS\n", stderr);
  return 2;
}

}  // namespace

int main() {
  // The wide command line: titles and paths are Chinese, which the ANSI one cannot carry.
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv || argc < 3) return usage();
  _setmode(_fileno(stdout), _O_BINARY);  // the text as it is, CR LF included
  const std::wstring command = argv[1];
  if (command == L"hold") {
    if (argc != 4) return usage();
    HANDLE file = CreateFileW(argv[2], GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
      std::fprintf(stderr, "cannot open the file: error %lu\n", GetLastError());
      return 1;
    }
    std::puts("held");
    std::fflush(stdout);
    Sleep(static_cast<DWORD>(_wtoi(argv[3])) * 1000);
    CloseHandle(file);
    return 0;
  }
  if (argc != 3) return usage();
  if (command == L"text") {
    // A message box is a dialog (class #32770) whose text is the static control 0xFFFF.
    HWND box = findWindow(argv[2], L"#32770");
    if (!box) return 1;
    HWND label = GetDlgItem(box, 0xFFFF);
    if (!label) return 1;
    wchar_t text[4096];
    int n = GetWindowTextW(label, text, 4096);
    printUtf8(std::wstring(text, n > 0 ? n : 0));
    return 0;
  }
  HWND window = findWindow(argv[2]);
  if (!window) return 1;
  if (command == L"state") {
    std::printf("%d %d %d\n", IsWindowVisible(window) ? 1 : 0, IsIconic(window) ? 1 : 0,
                GetForegroundWindow() == window ? 1 : 0);
    return 0;
  }
  if (command == L"checked") {
    EnumChildWindows(window, printIfChecked, 0);
    return 0;
  }
  if (command == L"minimize") {
    // What the minimise button sends; processed by the window's own thread.
    return SendMessageTimeoutW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0, SMTO_ABORTIFHUNG, 5000,
                               nullptr)
               ? 0
               : 1;
  }
  return usage();
}
