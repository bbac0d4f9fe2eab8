// The probe's platform side under Wine: Winsock 1.1 look-ups and ICMP echoes to loopback. The
// echo to a namespace test host runs only when an end-to-end fixture names the host.
#include <winsock2.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "monitor/probe.h"
#include "platform/platform.h"
#include "platform/win32/win32_internal.h"

namespace {

struct LookUpCase {
  const char* name;
  Text host;
  bool found;
  Text dotted;
};

class LookUpHostTest : public testing::TestWithParam<LookUpCase> {};

TEST_P(LookUpHostTest, ResolvesToDottedText) {
  const LookUpCase& c = GetParam();
  Text dotted = "unchanged";
  EXPECT_EQ(platform::lookUpHost(c.host, dotted), c.found);
  EXPECT_EQ(dotted, c.found ? c.dotted : Text("unchanged"));
}

INSTANTIATE_TEST_SUITE_P(
    Names, LookUpHostTest,
    testing::Values(LookUpCase{"DottedLiteral", "127.0.0.1", true, "127.0.0.1"},
                    LookUpCase{"OtherLoopback", "127.1.2.3", true, "127.1.2.3"},
                    LookUpCase{"Localhost", "localhost", true, "127.0.0.1"},
                    LookUpCase{"Unresolvable", "no-such-device.invalid", false, ""},
                    // 100 bytes do not fit the look-up buffer with its zero: refused, not cut.
                    LookUpCase{"TooLong", "127.0.0.1" + Text(91, ' '), false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// How many starts Winsock is holding in this process, left as it was: each WSACleanup undoes
// one start until none is left, then the same number of starts puts them back.
int winsockStarts() {
  int starts = 0;
  while (WSACleanup() == 0) ++starts;
  WSADATA data;
  for (int i = 0; i < starts; ++i) WSAStartup(MAKEWORD(1, 1), &data);
  return starts;
}

// Winsock is cleaned up after every look-up, found or not: many look-ups leave as many starts
// as there were before (whoever else in this process holds one).
TEST(LookUpHost, LeavesWinsockStopped) {
  const int before = winsockStarts();
  Text dotted;
  for (int i = 0; i < 20; ++i) {
    platform::lookUpHost("127.0.0.1", dotted);
    platform::lookUpHost("no-such-device.invalid", dotted);
  }
  EXPECT_EQ(winsockStarts(), before);
}

TEST(SendEcho, LoopbackAnswersWithSuccess) {
  platform::EchoReply reply = platform::sendEcho("127.0.0.1");
  EXPECT_GE(reply.replies, 1u);
  EXPECT_EQ(reply.status, 0u);
  EXPECT_LT(reply.roundTripTime, 1000u);
  EXPECT_EQ(reply.from, "127.0.0.1");
  // Another loopback address answers from itself too: the reply's address is read, not assumed.
  EXPECT_EQ(platform::sendEcho("127.0.0.9").from, "127.0.0.9");
}

// Every echo the backend hands to the system, counted on its way to the real IcmpSendEcho.
int g_echoesSent = 0;
DWORD WINAPI countingIcmpSendEcho(HANDLE echo, ULONG destination, LPVOID data, WORD size,
                                  LPVOID options, LPVOID reply, DWORD replySize, DWORD timeout) {
  ++g_echoesSent;
  using Fn = decltype(&countingIcmpSendEcho);
  auto real = reinterpret_cast<Fn>(reinterpret_cast<void*>(bindProc("ICMP.DLL", "IcmpSendEcho")));
  return real(echo, destination, data, size, options, reply, replySize, timeout);
}

// A reply as the system leaves it, with a round-trip time set in it: on loopback the time is 0,
// like the status, so only a time of its own shows that each field is read from its place.
DWORD WINAPI slowReplyIcmpSendEcho(HANDLE echo, ULONG destination, LPVOID data, WORD size,
                                   LPVOID options, LPVOID reply, DWORD replySize, DWORD timeout) {
  const DWORD replies = countingIcmpSendEcho(echo, destination, data, size, options, reply,
                                             replySize, timeout);
  // Address, Status and RoundTripTime lead the reply on both architectures.
  if (replies > 0) static_cast<ULONG*>(reply)[2] = 37;
  return replies;
}

TEST(SendEcho, ReadsStatusAndRoundTripTimeFromTheirFields) {
  systemCallHooks().icmpSendEcho = slowReplyIcmpSendEcho;
  const platform::EchoReply reply = platform::sendEcho("127.0.0.1");
  systemCallHooks().icmpSendEcho = nullptr;
  ASSERT_GE(reply.replies, 1u);
  EXPECT_EQ(reply.status, 0u);
  EXPECT_EQ(reply.roundTripTime, 37u);
}

// Text whose inet_addr is INADDR_NONE, the broadcast address 255.255.255.255 among it, is never
// sent: a broadcast echo would be answered by any host that answers broadcasts. Counted as
// echoes sent, not replies, since nothing may answer here.
TEST(SendEcho, NoAddressAndTheBroadcastAddressAreNeverSent) {
  systemCallHooks().icmpSendEcho = countingIcmpSendEcho;
  g_echoesSent = 0;
  for (const char* address : {"255.255.255.255", "", "999.1.1.1", "not an address"}) {
    platform::EchoReply reply = platform::sendEcho(address);
    EXPECT_EQ(reply.replies, 0u) << address;
  }
  EXPECT_EQ(g_echoesSent, 0);
  // The count does see an echo that goes out.
  EXPECT_GE(platform::sendEcho("127.0.0.1").replies, 1u);
  EXPECT_EQ(g_echoesSent, 1);
  systemCallHooks().icmpSendEcho = nullptr;
}

// Run only by tests/e2e/spine_probe.sh (--gtest_also_run_disabled_tests), with
// VANTREL_TEST_HOST the address of a namespace test host it made and VANTREL_TEST_HOST_EXPECT
// what it made the host do: "answer", "silent", "refuse" (the host answers the echo with
// ICMP "host unreachable", which Wine passes on as a reply with an error status), or "other"
// (VANTREL_TEST_HOST is a group or broadcast address the host answers from its own address).
TEST(SendEcho, DISABLED_NamespaceTestHost) {
  const char* host = std::getenv("VANTREL_TEST_HOST");
  const char* expect = std::getenv("VANTREL_TEST_HOST_EXPECT");
  ASSERT_TRUE(host && expect) << "VANTREL_TEST_HOST and VANTREL_TEST_HOST_EXPECT are not set";
  platform::EchoReply reply = platform::sendEcho(host);
  deviceAddress = host;
  const ProbeResult probed = probeDevice();
  deviceAddress.clear();
  const std::string expected = expect;
  if (expected == "answer") {
    EXPECT_EQ(reply.replies, 1u);
    EXPECT_EQ(reply.status, 0u);
    EXPECT_TRUE(probed.answered);
  } else if (expected == "other") {
    // A successful reply, but from another address: not the device.
    EXPECT_EQ(reply.replies, 1u);
    EXPECT_EQ(reply.status, 0u);
    EXPECT_NE(reply.from, Text(host));
    EXPECT_FALSE(probed.answered);
  } else if (expected == "refuse") {
    // The reply came back, with an error status: the probe counts it as no answer.
    EXPECT_EQ(reply.replies, 1u);
    EXPECT_NE(reply.status, 0u);
    EXPECT_FALSE(probed.answered);
  } else {
    EXPECT_TRUE(reply.replies == 0 || reply.status != 0)
        << "replies " << reply.replies << ", status " << reply.status;
    EXPECT_FALSE(probed.answered);
  }
  std::printf("echo to %s: replies %u, status %u, from %s\n", host,
              static_cast<unsigned>(reply.replies), static_cast<unsigned>(reply.status),
              reply.from.c_str());
}

}  // namespace
