// Sleep: the system's SetSuspendState, asked for sleep and never hibernation, with the shutdown
// privilege the call needs.
#include "platform/platform.h"
#include "platform/win32/win32_internal.h"

namespace {

using SetSuspendStateFn = BOOLEAN(WINAPI*)(BOOLEAN hibernate, BOOLEAN force,
                                           BOOLEAN noWakeEvents);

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

namespace platform {

bool sleepComputer() {
  auto setSuspendState = systemCallHooks().setSuspendState;
  if (!setSuspendState) {
    // Bound by name and not fatal when missing: the caller then falls back to the command.
    setSuspendState = reinterpret_cast<SetSuspendStateFn>(
        reinterpret_cast<void*>(findProc("powrprof.dll", "SetSuspendState")));
  }
  if (!setSuspendState) return false;
  enableShutdownPrivilege();
  // Sleep, not hibernation, whatever the power settings; wake events stay allowed. The call
  // returns once the computer has woken up again.
  return setSuspendState(FALSE, FALSE, FALSE) != FALSE;
}

}  // namespace platform
