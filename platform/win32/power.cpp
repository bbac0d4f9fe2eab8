// Sleep: what kind of PC this is (GetPwrCapabilities), the system's SetSuspendState asked for
// sleep and never hibernation with the shutdown privilege the call needs, and the displays
// turned off, which is how a desktop program lets a Modern Standby PC enter its standby; and the
// main window's registration for suspend and resume notifications.
#include "platform/platform.h"
#include "platform/win32/win32_internal.h"

namespace {

using SetSuspendStateFn = BOOLEAN(WINAPI*)(BOOLEAN hibernate, BOOLEAN force,
                                           BOOLEAN noWakeEvents);
using GetPwrCapabilitiesFn = BOOLEAN(WINAPI*)(SYSTEM_POWER_CAPABILITIES* capabilities);
using DefWindowProcFn = LRESULT(WINAPI*)(HWND, UINT, WPARAM, LPARAM);
using RegisterSuspendResumeNotificationFn = void*(WINAPI*)(HANDLE recipient, DWORD flags);
using UnregisterSuspendResumeNotificationFn = BOOL(WINAPI*)(void* registration);

constexpr DWORD kDeviceNotifyWindowHandle = 0;  // DEVICE_NOTIFY_WINDOW_HANDLE

// The registration of the main window, while it lasts.
void* suspendResumeRegistration = nullptr;

constexpr LPARAM kMonitorPowerOff = 2;  // SC_MONITORPOWER: 2 turns the displays off

// A process holds the shutdown privilege disabled; SetSuspendState fails unless it is enabled.
void enableShutdownPrivilege() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token))
    return;
  TOKEN_PRIVILEGES privileges{};
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  if (LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &privileges.Privileges[0].Luid))
    AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
  CloseHandle(token);
}

}  // namespace

void registerSuspendResumeNotifications(HWND window) {
  // A window registered with DEVICE_NOTIFY_WINDOW_HANDLE gets PBT_APMSUSPEND and
  // PBT_APMRESUME* as WM_POWERBROADCAST (RegisterSuspendResumeNotification, user32, Windows 8
  // and later; bound by name); on a Modern Standby PC an ordinary top-level window is not told.
  const auto registerWindow = hookOrProc<RegisterSuspendResumeNotificationFn>(
      systemCallHooks().registerSuspendResumeNotification, "user32.dll",
      "RegisterSuspendResumeNotification");
  if (!window || !registerWindow || suspendResumeRegistration) return;
  suspendResumeRegistration = registerWindow(window, kDeviceNotifyWindowHandle);
}

void unregisterSuspendResumeNotifications() {
  if (!suspendResumeRegistration) return;
  const auto unregisterWindow = hookOrProc<UnregisterSuspendResumeNotificationFn>(
      systemCallHooks().unregisterSuspendResumeNotification, "user32.dll",
      "UnregisterSuspendResumeNotification");
  if (unregisterWindow) unregisterWindow(suspendResumeRegistration);
  suspendResumeRegistration = nullptr;
}

namespace platform {

PowerCapabilities powerCapabilities() {
  const auto getCapabilities = hookOrProc<GetPwrCapabilitiesFn>(
      systemCallHooks().getPwrCapabilities, "powrprof.dll", "GetPwrCapabilities");
  SYSTEM_POWER_CAPABILITIES capabilities{};
  if (!getCapabilities || !getCapabilities(&capabilities)) return PowerCapabilities{};
  // SetSuspendState needs S1-S3; a Modern Standby PC has none and sets AoAc (SetSuspendState
  // remarks; SYSTEM_POWER_CAPABILITIES). S1 and S2 count as sleep too.
  const bool sleepState = capabilities.SystemS1 || capabilities.SystemS2 || capabilities.SystemS3;
  // The Windows 8 SDK names the three bytes after FastSystemS4 Hiberboot, WakeAlarmPresent and
  // AoAc; this compiler's header still calls them spare2.
  const BOOLEAN alwaysOnAlwaysConnected = capabilities.spare2[2];
  return PowerCapabilities{true, sleepState != FALSE, alwaysOnAlwaysConnected != FALSE};
}

bool sleepComputer() {
  // Bound by name and not fatal when missing: the caller then locks and darkens instead.
  const auto setSuspendState = hookOrProc<SetSuspendStateFn>(
      systemCallHooks().setSuspendState, "powrprof.dll", "SetSuspendState");
  if (!setSuspendState) return false;
  enableShutdownPrivilege();
  // Sleep, not hibernation, whatever the power settings; wake events stay allowed. The call
  // returns once the computer has woken up again.
  return setSuspendState(FALSE, FALSE, FALSE) != FALSE;
}

void turnDisplaysOff() {
  // Through our own window's default procedure, which acts on WM_SYSCOMMAND SC_MONITORPOWER;
  // broadcasting it would wait on every other program's windows.
  HWND window = mainWindowHandle() ? mainWindowHandle() : ownerToolWindow();
  if (!window) return;
  const DefWindowProcFn defWindowProc = hookOr(systemCallHooks().defWindowProc, DefWindowProcW);
  defWindowProc(window, WM_SYSCOMMAND, SC_MONITORPOWER, kMonitorPowerOff);
}

}  // namespace platform
