// One instance per session and program directory: a named mutex claims the directory, and a
// second start asks the first, through a message registered under the same name, to show its
// main window.
#include <cstdint>

#include "platform/platform.h"
#include "platform/win32/win32_internal.h"

namespace {

// "Vantrel-" and a hash of the directory, lower-cased (paths are case-insensitive): the same
// for every start from that directory, different for a copy in another one.
std::wstring instanceName(const Text& directory) {
  std::wstring wide = widePath(directory);
  if (!wide.empty()) CharLowerBuffW(wide.data(), static_cast<DWORD>(wide.size()));
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (wchar_t c : wide) {
    hash ^= static_cast<std::uint16_t>(c);
    hash *= 1099511628211ull;
  }
  std::wstring name = L"Vantrel-";
  for (int shift = 60; shift >= 0; shift -= 4) name += L"0123456789abcdef"[(hash >> shift) & 0xF];
  return name;
}

struct ShowRequest {
  UINT message;
};

BOOL CALLBACK askToShow(HWND window, LPARAM param) {
  wchar_t className[64] = {};
  GetClassNameW(window, className, 64);
  if (lstrcmpW(className, mainWindowClassName()) != 0) return TRUE;
  // Only the instance of the same directory knows the message; the others ignore it. The
  // started program holds the right to the foreground and hands it on, so the first one may
  // come to the front.
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  AllowSetForegroundWindow(process);
  PostMessageW(window, reinterpret_cast<ShowRequest*>(param)->message, 0, 0);
  return TRUE;
}

}  // namespace

UINT instanceShowMessage(const Text& directory) {
  return RegisterWindowMessageW((instanceName(directory) + L"-show").c_str());
}

namespace platform {

bool claimProgramDirectory(const Text& directory) {
  // Local\: the user's own session; other users' sessions run instances of their own.
  const std::wstring name = L"Local\\" + instanceName(directory);
  HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
  const DWORD error = GetLastError();
  if (!mutex) return error != ERROR_ACCESS_DENIED;  // denied: it exists, held by another
  if (error == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return false;
  }
  return true;  // kept open for the life of the process: that is the claim
}

void showFirstInstance(const Text& directory) {
  ShowRequest request{instanceShowMessage(directory)};
  if (request.message != 0) EnumWindows(askToShow, reinterpret_cast<LPARAM>(&request));
}

}  // namespace platform
