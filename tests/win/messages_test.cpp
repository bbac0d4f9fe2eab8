// The user-interface thread's queue under Wine: posted calls, the quit message left queued,
// waits that sleep instead of spinning, and the message loop.
#include <gtest/gtest.h>

#include <windows.h>

#include <thread>
#include <vector>

#include "platform/platform.h"

namespace {

std::vector<int> g_calls;

void firstCall() { g_calls.push_back(1); }
void secondCall() { g_calls.push_back(2); }
void quitCall() {
  g_calls.push_back(3);
  platform::postQuit();
}

class MessagesTest : public testing::Test {
 protected:
  void SetUp() override { g_calls.clear(); }
  void TearDown() override {
    // Leave no quit message behind for the next test.
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
};

TEST_F(MessagesTest, PostedCallsRunInOrderWhenDispatched) {
  platform::postCall(firstCall);
  platform::postCall(secondCall);
  EXPECT_TRUE(g_calls.empty());
  platform::dispatchPendingMessages();
  EXPECT_EQ(g_calls, (std::vector<int>{1, 2}));
}

TEST_F(MessagesTest, DispatchStopsBeforeTheQuitMessageAndLeavesItQueued) {
  platform::postCall(firstCall);
  platform::postQuit();
  platform::dispatchPendingMessages();
  EXPECT_EQ(g_calls, (std::vector<int>{1}));
  MSG message;
  ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
}

TEST_F(MessagesTest, MessageLoopRunsUntilQuit) {
  platform::postCall(firstCall);
  platform::postCall(quitCall);
  platform::runMessageLoop();
  EXPECT_EQ(g_calls, (std::vector<int>{1, 3}));
}

// CPU time (user and kernel) this thread has used so far, in milliseconds.
ULONGLONG threadCpuMs() {
  FILETIME created, exited, kernel, user;
  if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user)) return 0;
  auto ticks = [](const FILETIME& t) {
    return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  return (ticks(kernel) + ticks(user)) / 10000;
}

// A wait without messages sleeps for its whole time, using next to no CPU time (a spin would
// use all of it); a message ends it when it arrives, not at the wait's next look at the queue.
// The bounds tell a wait from a spin, a poll or a hang, not how fast the system is.
TEST_F(MessagesTest, WaitEndsOnAMessageOrTheTimeout) {
  DWORD start = GetTickCount();
  ULONGLONG cpuBefore = threadCpuMs();
  platform::waitForMessages(300);
  EXPECT_GE(GetTickCount() - start, 250u);
  EXPECT_LT(threadCpuMs() - cpuBefore, 100u) << "the wait spun instead of sleeping";

  DWORD thread = GetCurrentThreadId();
  std::thread poster([thread] {
    Sleep(100);
    PostThreadMessageW(thread, WM_APP + 7, 0, 0);
  });
  start = GetTickCount();
  platform::waitForMessages(20000);
  DWORD waited = GetTickCount() - start;
  poster.join();
  EXPECT_LT(waited, 1000u) << "a message posted after 100 ms ended the wait only after " << waited
                           << " ms";
  MSG message;
  EXPECT_TRUE(PeekMessageW(&message, nullptr, WM_APP + 7, WM_APP + 7, PM_REMOVE));
}

}  // namespace
