// A small Windows program the tests use to see what reaches other programs.
//
//   recorder.exe --keys     a window titled "Vantrel key recorder" that appends every character
//                           it receives to keys.txt beside itself, and "+" or "-" to focus.txt
//                           each time it gets or loses the keyboard focus: the user's program in
//                           the keyboard scenarios.
//   recorder.exe <anything> appends its whole command line to commands.txt beside itself and
//                           ends: copied in as rundll32.exe it shows which command a program
//                           started instead of running it.
#include <windows.h>

#include <string>

namespace {

std::wstring besideSelf(const wchar_t* name) {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring full(path, length);
  return full.substr(0, full.rfind(L'\\') + 1) + name;
}

void append(const std::wstring& file, const std::string& bytes) {
  HANDLE h = CreateFileW(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(h);
}

LRESULT CALLBACK recorderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CHAR: {
      char utf8[8];
      const wchar_t c = static_cast<wchar_t>(wParam);
      const int n = WideCharToMultiByte(CP_UTF8, 0, &c, 1, utf8, sizeof utf8, nullptr, nullptr);
      append(besideSelf(L"keys.txt"), std::string(utf8, n > 0 ? n : 0));
      return 0;
    }
    case WM_SETFOCUS:
      append(besideSelf(L"focus.txt"), "+");
      return 0;
    case WM_KILLFOCUS:
      append(besideSelf(L"focus.txt"), "-");
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

int recordKeys(HINSTANCE instance) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = recorderProc;
  windowClass.hInstance = instance;
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  windowClass.lpszClassName = L"VantrelKeyRecorder";
  RegisterClassW(&windowClass);
  HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"Vantrel key recorder",
                                WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 400, 300, nullptr,
                                nullptr, instance, nullptr);
  if (!window) return 1;
  SetForegroundWindow(window);
  SetFocus(window);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR arguments, int) {
  if (std::wstring(arguments) == L"--keys") return recordKeys(instance);
  append(besideSelf(L"commands.txt"), std::string(GetCommandLineA()) + "\n");
  return 0;
}
