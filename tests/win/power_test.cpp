// Sleep under Wine: SetSuspendState from powrprof.dll is asked for sleep (not hibernation) with
// the shutdown privilege enabled, on a PC that has a sleep state; a Modern Standby PC, or one
// whose call fails, is locked and its displays turned off instead, and only from the console's
// session. The computer must never really sleep under a test: the calls are recorded in place of
// the system's, and the system's own runs only under Wine, whose SetSuspendState does nothing
// and reports success.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program.h"
#include "monitor/desk.h"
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

// ---- "睡眠" on each kind of PC, through the system calls -----------------------------------

struct PcCase {
  const char* name;
  bool s3, aoac;
  DWORD ownSession, consoleSession;
  BOOLEAN suspendResult;
  std::size_t suspendCalls;
  bool locked;        // the session lock command
  bool lockReported;  // the session then reports the lock (else the wait runs out)
  bool darkened;      // the displays turned off
};

void PrintTo(const PcCase& c, std::ostream* out) { *out << c.name; }

const PcCase* g_pc = nullptr;
std::vector<std::string> g_commandLines;
std::vector<std::pair<UINT, LPARAM>> g_monitorPower;  // WM_SYSCOMMAND SC_MONITORPOWER calls

BOOLEAN WINAPI reportPc(SYSTEM_POWER_CAPABILITIES* capabilities) {
  *capabilities = SYSTEM_POWER_CAPABILITIES{};
  capabilities->SystemS3 = g_pc->s3;
  capabilities->SystemS4 = TRUE;  // hibernation on: what the rundll32 command would have done
  capabilities->HiberFilePresent = TRUE;
  capabilities->spare2[2] = g_pc->aoac;  // AoAc in the Windows 8 SDK
  return TRUE;
}

BOOLEAN WINAPI suspendAsTheCaseSays(BOOLEAN hibernate, BOOLEAN force, BOOLEAN noWakeEvents) {
  recordSuspend(hibernate, force, noWakeEvents);
  return g_pc->suspendResult;
}

BOOL WINAPI sessionOfProcess(DWORD, DWORD* session) {
  *session = g_pc->ownSession;
  return TRUE;
}
DWORD WINAPI consoleSessionId() { return g_pc->consoleSession; }

BOOL WINAPI recordCommand(LPCSTR, LPSTR commandLine, LPSECURITY_ATTRIBUTES,
                          LPSECURITY_ATTRIBUTES, BOOL, DWORD, LPVOID, LPCSTR, LPSTARTUPINFOA,
                          LPPROCESS_INFORMATION process) {
  g_commandLines.emplace_back(commandLine ? commandLine : "");
  // A process of our own stands in, so the caller's wait and clean-up have real handles.
  process->hProcess = OpenProcess(PROCESS_ALL_ACCESS, FALSE, GetCurrentProcessId());
  process->hThread = OpenThread(THREAD_ALL_ACCESS, FALSE, GetCurrentThreadId());
  return TRUE;
}

LRESULT WINAPI recordDefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_MONITORPOWER) {
    g_monitorPower.emplace_back(message, lParam);
    return 0;  // the test's displays stay on
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

class SleepOnEachPc : public SleepComputer, public testing::WithParamInterface<PcCase> {
 protected:
  void SetUp() override {
    SleepComputer::SetUp();
    if (!ownerToolWindow()) platform::createOwnerToolWindow();
    g_pc = &GetParam();
    g_commandLines.clear();
    g_monitorPower.clear();
    SystemCallHooks& hooks = systemCallHooks();
    hooks.getPwrCapabilities = reportPc;
    hooks.setSuspendState = suspendAsTheCaseSays;
    hooks.processIdToSessionId = sessionOfProcess;
    hooks.wtsGetActiveConsoleSessionId = consoleSessionId;
    hooks.createProcess = recordCommand;
    hooks.defWindowProc = recordDefWindowProc;
  }
  void TearDown() override {
    resetSessionState();
    systemCallHooks() = SystemCallHooks{};
    g_pc = nullptr;
  }
};

TEST_P(SleepOnEachPc, PowerCallsMadeForThisPc) {
  const PcCase& c = GetParam();
  putComputerToSleep();
  EXPECT_EQ(g_calls.size(), c.suspendCalls);
  for (const SuspendCall& call : g_calls) {
    EXPECT_EQ(call.hibernate, FALSE);
    EXPECT_EQ(call.noWakeEvents, FALSE);
  }
  for (const std::string& commandLine : g_commandLines)
    EXPECT_EQ(commandLine.find("powrprof"), std::string::npos) << commandLine << ": hibernates";
  if (c.locked) {
    EXPECT_EQ(g_commandLines, std::vector<std::string>{"rundll32 user32.dll,LockWorkStation"});
  } else {
    EXPECT_TRUE(g_commandLines.empty());
  }
  // The displays wait for the session to report the lock, or for the limit of that wait (a
  // real timer of the user-interface thread).
  EXPECT_TRUE(g_monitorPower.empty()) << "dark before the lock has taken";
  if (c.lockReported) {
    onSessionChange(kSessionLock);
  } else {
    waitDispatching(kDarkAfterLockLimitMs + 300);
  }
  if (c.darkened) {
    ASSERT_EQ(g_monitorPower.size(), 1u);
    EXPECT_EQ(g_monitorPower[0].second, 2) << "2 turns the displays off";
  } else {
    EXPECT_TRUE(g_monitorPower.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pcs, SleepOnEachPc,
    testing::Values(PcCase{"S3Desktop", true, false, 1, 1, TRUE, 1, false, true, false},
                    PcCase{"ModernStandbyLaptop", false, true, 1, 1, TRUE, 0, true, true, true},
                    PcCase{"S3ButTheCallFails", true, false, 1, 1, FALSE, 1, true, false, true},
                    // A remote session (2) while somebody else's (1) is on the console: only
                    // this session is locked.
                    PcCase{"RemoteSession", true, false, 2, 1, TRUE, 0, true, true, false},
                    PcCase{"NoSessionOnTheConsole", false, true, 1, 0xFFFFFFFF, TRUE, 0, true,
                           true, false}),
    [](const testing::TestParamInfo<PcCase>& info) { return std::string(info.param.name); });

// Under Wine the real calls answer: the test's process runs in the console's session.
TEST(ConsoleSession, TheTestRunsInTheConsoleSession) {
  EXPECT_TRUE(platform::inConsoleSession());
}

}  // namespace
