// Loading libraries from the system directory only, binding platform functions by name on first
// call, the hooks the Windows tests put in place of a few system calls, and code page 936
// conversion.
#include "platform/win32/win32_internal.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace {

using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
constexpr DWORD kSearchSystem32 = 0x00000800;  // LOAD_LIBRARY_SEARCH_SYSTEM32

}  // namespace

void restrictLibrarySearch() {
  // Looked up by name: a system without it (before Windows 8 without its update) keeps the
  // usual search for the libraries Windows loads on the program's behalf.
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  auto setDefaultDllDirectories = reinterpret_cast<SetDefaultDllDirectoriesFn>(
      reinterpret_cast<void*>(kernel ? GetProcAddress(kernel, "SetDefaultDllDirectories")
                                     : nullptr));
  if (setDefaultDllDirectories) setDefaultDllDirectories(kSearchSystem32);
}

std::string systemDirectoryPath(const char* name) {
  char directory[MAX_PATH];
  UINT length = GetSystemDirectoryA(directory, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return std::string();
  return std::string(directory, length) + "\\" + name;
}

HMODULE loadSystemLibrary(const char* name) {
  // By full path: a bare name is searched for in the program's own directory first, where a
  // web page may have saved a library of that name beside a downloaded program.
  const std::string path = systemDirectoryPath(name);
  return path.empty() ? nullptr : LoadLibraryA(path.c_str());
}

FARPROC findProc(const char* library, const char* name) {
  // The fetch worker binds its functions on its own thread while the user-interface thread may
  // bind others, so the table is guarded.
  static std::mutex lock;
  static std::map<std::pair<std::string, std::string>, FARPROC> bound;

  std::lock_guard<std::mutex> guard(lock);
  auto key = std::make_pair(std::string(library), std::string(name));
  auto found = bound.find(key);
  if (found != bound.end()) return found->second;
  HMODULE module = loadSystemLibrary(library);
  FARPROC proc = module ? GetProcAddress(module, name) : nullptr;
  if (proc) bound[key] = proc;
  return proc;
}

FARPROC bindProc(const char* library, const char* name) {
  FARPROC proc = findProc(library, name);
  if (!proc) {
    std::wstring message = L"在 " + wideFromAnsi(library) + L" 中找不到 " + wideFromAnsi(name) +
                           L"，程序无法运行。";
    // The caption of every other message of the program.
    MessageBoxW(nullptr, message.c_str(), L"信息：",
                MB_OK | MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND);
    ExitProcess(1);
  }
  return proc;
}

SystemCallHooks& systemCallHooks() {
  static SystemCallHooks hooks;
  return hooks;
}

std::wstring wideFromAnsi(const Text& text) {
  if (text.empty()) return std::wstring();
  int size = MultiByteToWideChar(936, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(size > 0 ? size : 0, L'\0');
  if (size > 0)
    MultiByteToWideChar(936, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

Text ansiFromWide(const std::wstring& text, DWORD flags) {
  if (text.empty()) return Text();
  int size = WideCharToMultiByte(936, flags, text.data(), static_cast<int>(text.size()), nullptr,
                                 0, nullptr, nullptr);
  Text ansi(size > 0 ? size : 0, '\0');
  if (size > 0)
    WideCharToMultiByte(936, flags, text.data(), static_cast<int>(text.size()), ansi.data(), size,
                        nullptr, nullptr);
  return textFromBytes(ansi.data(), ansi.size());
}
