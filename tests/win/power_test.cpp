// Sleep under Wine: SetSuspendState from powrprof.dll is asked for sleep (not hibernation) with
// the shutdown privilege enabled. The computer must never really sleep under a test: the call
// is recorded in place of the system's, and the system's own runs only under Wine, whose
// SetSuspendState does nothing and reports success.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "platform/platform.h"
#include "platform/win32/win32_internal.h"

namespace {

struct SuspendCall {
  BOOLEAN hibernate, force, noWakeEvents;
  bool shutdownPrivilegeEnabled;
};
std::vector<SuspendCall> g_calls;
BOOLEAN g_result = TRUE;

bool shutdownPrivilegeEnabled() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  PRIVILEGE_SET privileges{};
  privileges.PrivilegeCount = 1;
  LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &privileges.Privilege[0].Luid);
  BOOL enabled = FALSE;
  PrivilegeCheck(token, &privileges, &enabled);
  CloseHandle(token);
  return enabled != FALSE;
}

void setShutdownPrivilege(bool enabled) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, &token)) return;
  TOKEN_PRIVILEGES privileges{};
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = enabled ? SE_PRIVILEGE_ENABLED : 0;
  LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &privileges.Privileges[0].Luid);
  AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
  CloseHandle(token);
}

BOOLEAN WINAPI recordSuspend(BOOLEAN hibernate, BOOLEAN force, BOOLEAN noWakeEvents) {
  g_calls.push_back({hibernate, force, noWakeEvents, shutdownPrivilegeEnabled()});
  return g_result;
}

bool underWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

class SleepComputer : public testing::Test {
 protected:
  void SetUp() override {
    g_calls.clear();
    g_result = TRUE;
    setShutdownPrivilege(false);
  }
  void TearDown() override { systemCallHooks().setSuspendState = nullptr; }
};

TEST_F(SleepComputer, AsksForSleepWithTheShutdownPrivilegeEnabled) {
  systemCallHooks().setSuspendState = recordSuspend;
  EXPECT_TRUE(platform::sleepComputer());
  g_result = FALSE;
  EXPECT_FALSE(platform::sleepComputer());  // a refusal reaches the caller, which falls back
  ASSERT_EQ(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[0].hibernate, FALSE);
  EXPECT_EQ(g_calls[0].force, FALSE);
  EXPECT_EQ(g_calls[0].noWakeEvents, FALSE);
  EXPECT_TRUE(g_calls[0].shutdownPrivilegeEnabled);
}

TEST_F(SleepComputer, TheBoundSystemCallRunsUnderWine) {
  if (!underWine()) GTEST_SKIP() << "would really put this computer to sleep";
  EXPECT_NE(findProc("powrprof.dll", "SetSuspendState"), nullptr);
  EXPECT_TRUE(platform::sleepComputer());
}

}  // namespace
