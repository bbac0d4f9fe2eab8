// The update check and the fetch wait against loopback servers that behave as a hostile or
// broken network would: a page that smuggles a header into the second address, servers that
// answer slowly or a byte at a time, and messages sent to the program while it waits.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "net/fetch.h"
#include "tests/win/loopback_server.h"
#include "update/update_check.h"

namespace {

using loopback::LoopbackServer;
using loopback::Reply;
using loopback::response;

TEST(UpdateOverWinInet, ALineBreakInTheSecondAddressNeverReachesItsServer) {
  LoopbackServer second({response("200 OK", "vantrelver[1.0]"), response("200 OK", "vantrelver[1.0]"),
                         response("200 OK", "vantrelver[1.0]")});
  const std::string hostile =
      "vtrq1.0[" + second.url("/v.txt\r\nX-Injected: 1\r\nX-Other: 2") + "]";
  LoopbackServer first({response("200 OK", hostile), response("200 OK", hostile),
                        response("200 OK", hostile)});
  checkForUpdate(first.url("/vtrq.txt"), "1.0");

  for (const auto& request : second.requests()) {
    EXPECT_EQ(request.header("X-Injected"), "") << request.requestLine;
    for (const auto& line : request.headerLines)
      EXPECT_NE(line.rfind("X-Injected", 0), 0u) << line;
  }
  // The address is refused: the attempt fails without a request to it, and so do the others.
  EXPECT_EQ(second.requests().size(), 0u);
  EXPECT_EQ(first.requests().size(), static_cast<std::size_t>(kMaxUpdateAttempts));
}

// One update check on a thread of its own, with a thread timer that posts a message every
// 500 ms all the while: messages must not stretch the check.
struct CheckRun {
  std::string firstPageUrl;
  std::atomic<long long> elapsedMs{-1};
};

DWORD WINAPI runCheck(LPVOID param) {
  auto* run = static_cast<CheckRun*>(param);
  const UINT_PTR timer = SetTimer(nullptr, 0, 500, nullptr);
  const auto started = std::chrono::steady_clock::now();
  checkForUpdate(run->firstPageUrl, "1.0");
  run->elapsedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now() - started)
                       .count();
  KillTimer(nullptr, timer);
  return 0;
}

TEST(UpdateOverWinInet, SlowAndTricklingServersEndTheCheckWithinSixtySeconds) {
  // A first page that comes after 20 s and names a second page that never comes.
  LoopbackServer silent({Reply()});
  LoopbackServer slowFirst(
      {Reply(response("200 OK", "vtrq1.0[" + silent.url("/v.txt") + "]"), 20000, 0)});
  // A server that sends its whole reply one byte a second.
  LoopbackServer trickle(
      {Reply(response("200 OK", "vtrq1.0[http://127.0.0.1:9/]" + std::string(200, ' ')), 0,
             1000)});

  // Heap objects: a run that outlives its wait must not find its record gone.
  auto* slowRun = new CheckRun{slowFirst.url("/vtrq.txt")};
  auto* trickleRun = new CheckRun{trickle.url("/vtrq.txt")};
  HANDLE threads[2] = {CreateThread(nullptr, 0, runCheck, slowRun, 0, nullptr),
                       CreateThread(nullptr, 0, runCheck, trickleRun, 0, nullptr)};
  ASSERT_TRUE(threads[0] && threads[1]);
  const DWORD waited = WaitForMultipleObjects(2, threads, TRUE, 75000);
  CloseHandle(threads[0]);
  CloseHandle(threads[1]);
  ASSERT_EQ(waited, WAIT_OBJECT_0) << "a check still ran after 75 s";

  for (const CheckRun* run : {slowRun, trickleRun}) {
    EXPECT_GE(run->elapsedMs, 59000) << run->firstPageUrl;
    EXPECT_LE(run->elapsedMs, 61000) << run->firstPageUrl;
  }
  // The silent second page lets its fetch go after the 30-s receive time-out (at about 50 s),
  // and the second attempt asks the slow first page again; the deadline ends that one. This is
  // also the check that the receive time-out is set where Wine keeps it (on the request): set
  // anywhere else, the silent page holds its fetch until the deadline.
  EXPECT_EQ(slowFirst.requests().size(), 2u);
  EXPECT_EQ(silent.requests().size(), 1u);
  EXPECT_EQ(trickle.requests().size(), 1u);
  delete slowRun;
  delete trickleRun;
}

// A message-only window of the test thread that counts what another thread sends it.
constexpr UINT kPing = WM_APP + 7;
std::atomic<int> pings{0};

LRESULT CALLBACK pingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kPing) {
    ++pings;
    return 42;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

TEST(FetchWait, AMessageSentByAnotherThreadIsAnsweredWhileAFetchWaits) {
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = pingWindowProc;
  windowClass.hInstance = GetModuleHandleW(nullptr);
  windowClass.lpszClassName = L"VantrelPingTest";
  RegisterClassW(&windowClass);
  HWND window = CreateWindowW(L"VantrelPingTest", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              windowClass.hInstance, nullptr);
  ASSERT_TRUE(window);

  LoopbackServer silent({Reply()});
  std::atomic<long long> answeredAfterMs{-1};
  std::thread sender([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto sent = std::chrono::steady_clock::now();
    DWORD_PTR result = 0;
    if (SendMessageTimeoutW(window, kPing, 0, 0, SMTO_NORMAL, 10000, &result) && result == 42)
      answeredAfterMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - sent)
                            .count();
  });
  // The server never answers: the fetch waits its whole 4 s.
  EXPECT_TRUE(fetchPage(silent.url("/x"), "", "", "", "", "", "", 4).empty());
  sender.join();
  DestroyWindow(window);
  EXPECT_EQ(pings, 1);
  EXPECT_GE(answeredAfterMs, 0);
  EXPECT_LT(answeredAfterMs, 1000) << "answered only when the fetch ended";
}

}  // namespace
