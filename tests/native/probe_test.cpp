// The device probe: what counts as an answer, what an answer does, and which addresses are
// looked up and sent to.
#include <string>

#include "sim_fixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class Probe : public SimTest {
 protected:
  void SetUp() override {
    SimTest::SetUp();
    createWindow();
  }

  // Runs probe() while a lock window is open, then lets the window's loop end.
  template <typename Fn>
  static void withLockWindowOpen(Fn probe) {
    sim::after(0, [&] {
      probe();
      sim::forceLockWindowClose();
    });
    platform::openLockWindowModal();
  }
};

}  // namespace

struct ReplyCase {
  const char* name;
  sim::Device device;
  bool answered;
  std::int32_t roundTripTime;
  std::uint64_t costMs;  // virtual time the echo takes
  friend void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.name; }
};

class ProbeReplies : public Probe, public ::testing::WithParamInterface<ReplyCase> {};

TEST_P(ProbeReplies, OnlyASuccessfulReplyIsAnAnswer) {
  const ReplyCase& c = GetParam();
  sim::setDevice(kPhone, c.device);
  deviceAddress = kPhone;
  missCount = 7;
  platform::setStatusPaneText(1, "33");
  ProbeResult result;
  withLockWindowOpen([&] { result = probeDevice(); });

  EXPECT_EQ(result.answered, c.answered);
  EXPECT_EQ(result.roundTripTime, c.roundTripTime);
  EXPECT_EQ(sim::elapsed(), c.costMs);
  EXPECT_EQ(missCount, c.answered ? 0 : 7);
  EXPECT_EQ(sim::paneText(1), c.answered ? std::to_string(c.roundTripTime) : "33");
  EXPECT_EQ(sim::lockCloseRequests(), c.answered ? 1 : 0);
  EXPECT_THAT(sim::lockSpans(), ::testing::SizeIs(1));
  ASSERT_EQ(sim::echoes().size(), 1u);
  EXPECT_EQ(sim::echoes()[0].destination, kPhone);
}

INSTANTIATE_TEST_SUITE_P(
    , ProbeReplies,
    ::testing::Values(ReplyCase{"Answer", answering(12), true, 12, 12},
                      ReplyCase{"AnswerUnderOneMillisecond", answering(0), true, 0, 0},
                      ReplyCase{"UnreachableReport", unreachableReport(), false, 2, 2},
                      // A multicast or broadcast address typed as the phone is answered by
                      // other hosts, each from its own address.
                      ReplyCase{"SuccessFromAnotherAddress",
                                sim::Device{sim::Reply::Answer, 4, 0, kOtherPhone}, false, 4, 4},
                      ReplyCase{"Silent", silent(), false, 0, 1000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Probe, AnAnswerWithNoLockWindowOpenRequestsNoClose) {
  sim::setDevice(kPhone, answering(3));
  deviceAddress = kPhone;
  EXPECT_TRUE(probeDevice().answered);
  EXPECT_EQ(sim::lockCloseRequests(), 0);
  EXPECT_EQ(sim::paneText(1), "3");
}

TEST_F(Probe, TheCloseRequestedByAnAnswerTakesEffectWhenMessagesAreNextHandled) {
  sim::setDevice(kPhone, answering());
  deviceAddress = kPhone;
  bool openAfterProbe = false;
  sim::after(0, [&] {
    probeDevice();
    openAfterProbe = sim::lockWindowOpen();
  });
  platform::openLockWindowModal();  // returns once the posted close has been handled
  EXPECT_TRUE(openAfterProbe);
  EXPECT_FALSE(sim::lockWindowOpen());
  EXPECT_EQ(sim::lockCloseRequests(), 1);
}

TEST_F(Probe, AHostNameIsSentItsDottedAddressAsPayload) {
  sim::setHostName("phone.example", kPhone);
  sim::setDevice(kPhone, answering());
  deviceAddress = "phone.example";
  EXPECT_TRUE(probeDevice().answered);
  ASSERT_EQ(sim::echoes().size(), 1u);
  EXPECT_EQ(sim::echoes()[0].destination, kPhone);
  EXPECT_EQ(sim::echoes()[0].payload, bytesFromText(kPhone));
}

// resolveAddress: blank addresses name nothing, 100 bytes or more are refused (never cut), and
// anything else goes to the look-up.
struct ResolveCase {
  const char* name;
  Text address;
  Text resolved;
  bool lookedUp;
  friend void PrintTo(const ResolveCase& c, std::ostream* os) { *os << c.name; }
};

class Resolve : public Probe, public ::testing::WithParamInterface<ResolveCase> {};

TEST_P(Resolve, ResolvesOnlyWhatCanNameADevice) {
  const ResolveCase& c = GetParam();
  sim::setHostName(std::string(99, 'p'), kPhone);
  sim::setHostName(std::string(100, 'p'), kOtherPhone);
  sim::setHostName("phone.example", kPhone);
  EXPECT_EQ(resolveAddress(c.address), c.resolved);
  EXPECT_EQ(sim::lookUps().size(), c.lookedUp ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    , Resolve,
    ::testing::Values(ResolveCase{"DottedLiteral", kPhone, kPhone, true},
                      ResolveCase{"HostName", "phone.example", kPhone, true},
                      ResolveCase{"UnknownName", "nowhere.example", "", true},
                      ResolveCase{"Empty", "", "", false},
                      ResolveCase{"Blanks", "   ", "", false},
                      ResolveCase{"FullWidthBlanks", "\xA1\xA1\xA1\xA1", "", false},
                      ResolveCase{"NinetyNineBytes", std::string(99, 'p'), kPhone, true},
                      ResolveCase{"HundredBytesRefused", std::string(100, 'p'), "", false},
                      ResolveCase{"LongerRefused", std::string(100, 'p') + "xyz", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Addresses that name no device, or only one no echo may go to: nothing is sent, no time
// passes, and the count and the round-trip pane stay as they were. A blank address is never
// looked up (the look-up of an empty name gives this computer's own address, and the program
// would watch itself); a name is looked up once.
struct NotSentCase {
  const char* name;
  Text address;
  std::vector<std::pair<Text, Text>> hosts;  // name -> dotted address the look-up gives
  std::vector<Text> lookUps;
  friend void PrintTo(const NotSentCase& c, std::ostream* os) { *os << c.name; }
};

class NothingSent : public Probe, public ::testing::WithParamInterface<NotSentCase> {};

TEST_P(NothingSent, NoEchoAndNothingChanges) {
  const NotSentCase& c = GetParam();
  for (const auto& [name, dotted] : c.hosts) sim::setHostName(name, dotted);
  sim::setDevice("0.0.0.0", answering());
  sim::setOwnAddress(kPhone);
  sim::setDevice(kPhone, answering());
  deviceAddress = c.address;
  missCount = 3;
  EXPECT_FALSE(probeDevice().answered);
  EXPECT_THAT(sim::echoes(), IsEmpty());
  EXPECT_EQ(sim::lookUps(), c.lookUps);
  EXPECT_EQ(missCount, 3);
  EXPECT_EQ(sim::paneText(1), "");
  EXPECT_EQ(sim::elapsed(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    , NothingSent,
    ::testing::Values(NotSentCase{"BlankAddress", "", {}, {}},
                      NotSentCase{"UnresolvableName", "nowhere.example", {}, {"nowhere.example"}},
                      // A hosts file that blocks a name with 0.0.0.0, say.
                      NotSentCase{"NameResolvingToThisNetwork", "blocked.example",
                                  {{"blocked.example", "0.0.0.0"}}, {"blocked.example"}}),
    [](const auto& info) { return std::string(info.param.name); });

// 0.0.0.0/8 and 255.255.255.255 never go out, on any backend: Windows refuses the first and
// Linux answers it from this computer; any host answering broadcasts answers the second.
struct SendCase {
  const char* name;
  Text dotted;
  bool sent;
  friend void PrintTo(const SendCase& c, std::ostream* os) { *os << c.name; }
};

class NeverSent : public Probe, public ::testing::WithParamInterface<SendCase> {};

TEST_P(NeverSent, OnlyAddressesThatNameOneHostAreProbed) {
  const SendCase& c = GetParam();
  EXPECT_EQ(mayBeProbed(c.dotted), c.sent);
  // Through the probe, with a host at that address that would answer: nothing goes out and
  // no time passes when the address may not be probed.
  sim::setDevice(c.dotted, answering(3));
  deviceAddress = c.dotted;
  missCount = 2;
  const ProbeResult result = probeDevice();
  EXPECT_EQ(sim::echoes().size(), c.sent ? 1u : 0u);
  EXPECT_EQ(result.answered, c.sent);
  EXPECT_EQ(missCount, c.sent ? 0 : 2);
  if (!c.sent) EXPECT_EQ(sim::elapsed(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    , NeverSent,
    ::testing::Values(SendCase{"ThisNetwork", "0.0.0.0", false},
                      SendCase{"ThisNetworkHost", "0.1.2.3", false},
                      SendCase{"ThisNetworkTop", "0.255.255.255", false},
                      SendCase{"Broadcast", "255.255.255.255", false},
                      SendCase{"FirstAfterThisNetwork", "1.0.0.0", true},
                      SendCase{"BelowBroadcast", "255.255.255.254", true},
                      SendCase{"Device", kPhone, true},
                      SendCase{"Loopback", "127.0.0.1", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MayBeProbed, TextThatIsNoDottedAddressIsRefused) {
  for (const Text& text : {"", "1.2.3", "1.2.3.4.5", "1.2.3.256", "1..2.3", "1.2.3.4 ", "a.b.c.d",
                           "1.2.3.1234", "-1.2.3.4"})
    EXPECT_FALSE(mayBeProbed(text)) << text;
}
