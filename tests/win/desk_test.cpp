// The main window and the desk under Wine: a wake from sleep posted as WM_POWERBROADCAST starts
// the miss count again, the window asks for its session's and its suspend and resume
// notifications, and the messages other processes send it are let through the filter of an
// elevated process.
#include <windows.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "monitor/desk.h"
#include "monitor/probe.h"
#include "platform/platform.h"
#include "platform/win32/win32_internal.h"
#include "ui/main_window.h"

namespace {

std::vector<std::pair<HWND, UINT>> g_allowed;  // ChangeWindowMessageFilterEx(MSGFLT_ALLOW)
std::vector<std::pair<HWND, DWORD>> g_sessionRegistrations;
std::vector<std::pair<HANDLE, DWORD>> g_suspendResumeRegistrations;
std::vector<void*> g_suspendResumeUnregistrations;
char g_registration;  // its address stands for the registration's handle

BOOL WINAPI recordFilterChange(HWND window, UINT message, DWORD action, void*) {
  if (action == 1) g_allowed.emplace_back(window, message);
  return TRUE;
}

BOOL WINAPI recordSessionRegistration(HWND window, DWORD flags) {
  g_sessionRegistrations.emplace_back(window, flags);
  return TRUE;
}

void* WINAPI recordSuspendResumeRegistration(HANDLE recipient, DWORD flags) {
  g_suspendResumeRegistrations.emplace_back(recipient, flags);
  return &g_registration;
}

BOOL WINAPI recordSuspendResumeUnregistration(void* registration) {
  g_suspendResumeUnregistrations.push_back(registration);
  return TRUE;
}

class Desk : public testing::Test {
 protected:
  void SetUp() override {
    g_allowed.clear();
    g_sessionRegistrations.clear();
    g_suspendResumeRegistrations.clear();
    g_suspendResumeUnregistrations.clear();
    resetSessionState();
    systemCallHooks().changeWindowMessageFilterEx = recordFilterChange;
    systemCallHooks().wtsRegisterSessionNotification = recordSessionRegistration;
    systemCallHooks().registerSuspendResumeNotification = recordSuspendResumeRegistration;
    systemCallHooks().unregisterSuspendResumeNotification = recordSuspendResumeUnregistration;
    platform::createMainWindow();
    ASSERT_NE(mainWindowHandle(), nullptr);
  }
  void TearDown() override {
    if (HWND window = mainWindowHandle()) DestroyWindow(window);
    platform::dispatchPendingMessages();
    systemCallHooks() = SystemCallHooks{};
    missCount = 0;
  }
};

struct PowerCase {
  const char* name;
  WPARAM event;
  std::int32_t countAfter;  // the count was 3
};

void PrintTo(const PowerCase& c, std::ostream* out) { *out << c.name; }

class PowerBroadcast : public Desk, public testing::WithParamInterface<PowerCase> {};

TEST_P(PowerBroadcast, AWakeStartsTheCountAgain) {
  missCount = 3;
  ASSERT_TRUE(PostMessageW(mainWindowHandle(), WM_POWERBROADCAST, GetParam().event, 0));
  platform::dispatchPendingMessages();
  EXPECT_EQ(missCount, GetParam().countAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Events, PowerBroadcast,
    testing::Values(PowerCase{"ResumeAutomatic", PBT_APMRESUMEAUTOMATIC, 0},
                    PowerCase{"ResumeSuspend", PBT_APMRESUMESUSPEND, 0},
                    PowerCase{"Suspend", PBT_APMSUSPEND, 3},
                    PowerCase{"PowerStatusChange", PBT_APMPOWERSTATUSCHANGE, 3}),
    [](const testing::TestParamInfo<PowerCase>& info) { return std::string(info.param.name); });

// The window asks for its own session's changes (NOTIFY_FOR_THIS_SESSION).
TEST_F(Desk, MainWindowRegistersForItsSessionsChanges) {
  ASSERT_EQ(g_sessionRegistrations.size(), 1u);
  EXPECT_EQ(g_sessionRegistrations[0].first, mainWindowHandle());
  EXPECT_EQ(g_sessionRegistrations[0].second, 0u);
}

// A Modern Standby PC tells only registered windows that it sleeps and wakes
// (DEVICE_NOTIFY_WINDOW_HANDLE); the registration goes with the window. Wine's own functions do
// nothing, so the hooks stand in for them.
TEST_F(Desk, MainWindowRegistersForSuspendAndResumeWhileItLasts) {
  ASSERT_EQ(g_suspendResumeRegistrations.size(), 1u);
  EXPECT_EQ(g_suspendResumeRegistrations[0].first, mainWindowHandle());
  EXPECT_EQ(g_suspendResumeRegistrations[0].second, 0u);
  EXPECT_TRUE(g_suspendResumeUnregistrations.empty());
  DestroyWindow(mainWindowHandle());
  EXPECT_EQ(g_suspendResumeUnregistrations, std::vector<void*>{&g_registration});
}

// Started elevated, the program still hears explorer's TaskbarCreated, the tray's callback and
// a second start's show request.
TEST_F(Desk, TrayAndShowRequestMessagesPassAnElevatedProcessesFilter) {
  platform::addTrayIcon(kTrayIconId, kTrayCallback, kTrayTip);
  std::vector<UINT> allowed;
  for (const auto& [window, message] : g_allowed) {
    EXPECT_EQ(window, mainWindowHandle());
    allowed.push_back(message);
  }
  const UINT taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
  const UINT showRequest = instanceShowMessage(platform::executableDirectory());
  EXPECT_EQ(allowed, (std::vector<UINT>{taskbarCreated, showRequest, kTrayCallback}));
}

}  // namespace
