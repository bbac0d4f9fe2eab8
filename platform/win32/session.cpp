// The session the program runs in: whether the console shows it, and its lock, unlock,
// disconnect and reconnect notifications.
#include "platform/platform.h"
#include "platform/win32/win32_internal.h"

namespace {

using ProcessIdToSessionIdFn = BOOL(WINAPI*)(DWORD, DWORD*);
using WTSGetActiveConsoleSessionIdFn = DWORD(WINAPI*)();
using WTSRegisterSessionNotificationFn = BOOL(WINAPI*)(HWND, DWORD);
using WTSUnRegisterSessionNotificationFn = BOOL(WINAPI*)(HWND);

constexpr DWORD kNotifyForThisSession = 0;  // NOTIFY_FOR_THIS_SESSION
constexpr DWORD kNoConsoleSession = 0xFFFFFFFF;

}  // namespace

void registerSessionNotifications(HWND window) {
  const auto registerWindow = hookOrProc<WTSRegisterSessionNotificationFn>(
      systemCallHooks().wtsRegisterSessionNotification, "wtsapi32.dll",
      "WTSRegisterSessionNotification");
  if (window && registerWindow) registerWindow(window, kNotifyForThisSession);
}

void unregisterSessionNotifications(HWND window) {
  if (systemCallHooks().wtsRegisterSessionNotification) return;  // the test's, not the system's
  const auto unregisterWindow = reinterpret_cast<WTSUnRegisterSessionNotificationFn>(
      reinterpret_cast<void*>(findProc("wtsapi32.dll", "WTSUnRegisterSessionNotification")));
  if (window && unregisterWindow) unregisterWindow(window);
}

namespace platform {

bool inConsoleSession() {
  const auto sessionOf = hookOrProc<ProcessIdToSessionIdFn>(
      systemCallHooks().processIdToSessionId, "kernel32.dll", "ProcessIdToSessionId");
  const auto consoleSession = hookOrProc<WTSGetActiveConsoleSessionIdFn>(
      systemCallHooks().wtsGetActiveConsoleSessionId, "kernel32.dll",
      "WTSGetActiveConsoleSessionId");
  // Without the means to tell, the program behaves as it always did on a desk of its own.
  if (!sessionOf || !consoleSession) return true;
  DWORD own = 0;
  if (!sessionOf(GetCurrentProcessId(), &own)) return true;
  // No session attached to the console (0xFFFFFFFF: it is being switched) is not ours either.
  const DWORD console = consoleSession();
  return console != kNoConsoleSession && console == own;
}

}  // namespace platform
