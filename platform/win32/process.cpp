// The process around the windows: the program's directory, the current directory, the hidden
// tool window that owns windows without a taskbar button, and starting other programs.
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/win32/win32_internal.h"

namespace {

constexpr wchar_t kOwnerWindowClass[] = L"VantrelOwner";

HWND g_ownerToolWindow = nullptr;

// The program a command line names, as a file of the system directory: its first word (in
// quotes, or up to the first blank), with ".exe" added when it has no extension. Empty when
// the word names a path of its own or nothing.
std::string systemProgramPath(const Text& commandLine) {
  std::size_t start = 0;
  std::size_t end;
  if (!commandLine.empty() && commandLine[0] == '"') {
    start = 1;
    end = commandLine.find('"', start);
  } else {
    end = commandLine.find_first_of(" \t", start);
  }
  std::string name =
      commandLine.substr(start, end == Text::npos ? Text::npos : end - start);
  if (name.empty() || name.find_first_of("\\/:") != std::string::npos) return std::string();
  if (name.find('.') == std::string::npos) name += ".exe";
  return systemDirectoryPath(name.c_str());
}

// The module's full path; the buffer grows until the path fits.
std::wstring moduleFileName() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return std::wstring();
    if (length < path.size()) {
      path.resize(length);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace

HINSTANCE appInstance() { return GetModuleHandleW(nullptr); }

HWND ownerToolWindow() { return g_ownerToolWindow; }

namespace platform {

// The core gets the folder as a code page 936 text; the backend keeps it in UTF-16 and turns
// the paths the core builds from that text back into it (program_folder.cpp).
Text executableDirectory() {
  std::wstring path = moduleFileName();
  std::size_t lastBackslash = path.rfind(L'\\');
  return rememberProgramFolder(lastBackslash == std::wstring::npos ? std::wstring()
                                                                   : path.substr(0, lastBackslash));
}

void setCurrentDirectory(const Text& directory) {
  std::wstring wide = widePath(directory);
  SetCurrentDirectoryW(wide.c_str());
}

void createOwnerToolWindow() {
  if (g_ownerToolWindow) return;
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = DefWindowProcW;
  windowClass.hInstance = appInstance();
  windowClass.lpszClassName = kOwnerWindowClass;
  if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return;
  // Top-level, never shown: windows it owns get no taskbar button.
  g_ownerToolWindow = CreateWindowExW(WS_EX_TOOLWINDOW, kOwnerWindowClass, L"", WS_POPUP, 0, 0, 0,
                                      0, nullptr, nullptr, appInstance(), nullptr);
}

bool startProgram(const Text& commandLine) {
  // The program comes from the system directory only: left to the usual search, a bare
  // "rundll32" would be looked for in the program's own directory first. The command line
  // itself goes to the program unchanged.
  const std::string program = systemProgramPath(commandLine);
  if (program.empty()) return false;
  // CreateProcessA may write into the command line, so it gets a copy of its own.
  std::vector<char> mutableCommandLine(commandLine.begin(), commandLine.end());
  mutableCommandLine.push_back('\0');
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process{};
  const auto createProcess = hookOr(systemCallHooks().createProcess, CreateProcessA);
  if (!createProcess(program.c_str(), mutableCommandLine.data(), nullptr, nullptr, FALSE, 0,
                     nullptr, nullptr, &startup, &process))
    return false;
  WaitForInputIdle(process.hProcess, 1000);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

}  // namespace platform
