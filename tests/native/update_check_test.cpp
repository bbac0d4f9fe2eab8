// The update check on the simulated platform: the two pages, their markers, the notice, the
// shell, the ending, and the bounded retries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/url.h"
#include "platform/sim/sim.h"
#include "platform/sim/sim_net.h"
#include "update/update_check.h"

namespace {

const Text kNewVersionText = "\xC8\xED\xBC\xFE\xB0\xE6\xB1\xBE\xD2\xD1\xB8\xFC\xD0\xC2";  // 软件版本已更新
const Text kCaption = "\xD0\xC5\xCF\xA2\xA3\xBA";                                  // 信息：
const Text kSecondUrl = "http://pages.example.test/ver.html";

// The key under which the simulated network serves an address.
Text served(const Text& url) {
  const std::int32_t port = portOf(url);
  return "http://" + hostOf(url) + (port == 80 ? "" : ":" + std::to_string(port)) + pathOf(url);
}

Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

void servePage(const Text& url, const std::string& body) {
  sim::net::Page page;
  page.body.assign(body.begin(), body.end());
  sim::net::setPage(served(url), page);
}

struct Outcome {
  bool terminated = false;
  std::vector<Text> opened;
  int boxes = 0;
  int requests = 0;
};

class UpdateCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::reset();
    sim::net::reset();
  }
  void TearDown() override { sim::net::reset(); }

  static void servePages(const std::string& first, const std::string& second) {
    servePage(kUpdateUrl, first);
    servePage(kSecondUrl, second);
  }
  static Outcome run(const Text& version = "1.0") {
    Outcome outcome;
    try {
      checkForUpdate(version);
    } catch (const sim::net::ProcessTerminated&) {
      outcome.terminated = true;
    }
    outcome.opened = sim::net::shellOpens();
    outcome.boxes = static_cast<int>(sim::messageBoxes().size());
    outcome.requests = sim::net::requestsSent();
    return outcome;
  }
};

const std::string kFirst = "<p>vtrq1.0[" + kSecondUrl + "]</p>";

TEST_F(UpdateCheck, DifferentVersionIsAnnouncedOpenedAndEndsTheProgram) {
  servePages(kFirst, "vantrelver[0.9]<a>vantreldl[http://dl.example.test/v.exe]</a>");
  const Outcome o = run();
  EXPECT_TRUE(o.terminated);
  EXPECT_EQ(sim::net::terminations(), 1);
  ASSERT_EQ(o.boxes, 1);
  EXPECT_EQ(sim::messageBoxes()[0].text, kNewVersionText);
  EXPECT_EQ(sim::messageBoxes()[0].caption, kCaption);
  EXPECT_EQ(sim::messageBoxes()[0].style, 0x2000u | 0x10000u);  // task-modal, to the front
  EXPECT_EQ(o.opened, (std::vector<Text>{"http://dl.example.test/v.exe"}));
}

struct PageCase {
  const char* name;
  std::string first;
  std::string second;
  bool terminated;
  std::vector<Text> opened;
  int requests;  // over all attempts
};

class UpdatePages : public UpdateCheck, public ::testing::WithParamInterface<PageCase> {};

TEST_P(UpdatePages, Outcome) {
  const PageCase& c = GetParam();
  servePages(c.first, c.second);
  const Outcome o = run();
  EXPECT_EQ(o.terminated, c.terminated);
  EXPECT_EQ(o.boxes, c.terminated ? 1 : 0);
  EXPECT_EQ(o.opened, c.opened);
  EXPECT_EQ(o.requests, c.requests);
}

const Text kDl = "http://dl.example.test/v.exe";

INSTANTIATE_TEST_SUITE_P(
    Update, UpdatePages,
    ::testing::Values(
        // Blanks around the version are not part of it.
        PageCase{"BlankBeforeVersion", kFirst, "vantrelver[ 1.0]vantreldl[" + kDl + "]", false,
                 {}, 2},
        PageCase{"ReverseOrder", kFirst, "vantreldl[" + kDl + "] vantrelver[0.9]", true, {kDl}, 2},
        // Without the download marker the address is cut from the page's 9th byte.
        PageCase{"NoDownloadMarker", kFirst, "12345678" + kDl + "]vantrelver[0.9]", true, {kDl},
                 2},
        PageCase{"NoDownloadMarkerNoWebAddress", kFirst, "vantrelver[0.9]", true, {}, 2},
        // No "]" at all: no version; every attempt fails.
        PageCase{"NoClosingBracket", kFirst, "vantrelver[0.9 vantreldl[x", false, {}, 6},
        PageCase{"EmptyVersion", kFirst, "vantrelver[]", false, {}, 6},
        // Everything after a zero byte is ignored.
        PageCase{"ZeroByteInPage", kFirst,
                 std::string("vantrelver[1.0", 14) + std::string(1, '\0') + "]vantrelver[0.9]",
                 false, {}, 6},
        // Code page 936 bytes (新 = D0 C2) around ASCII markers.
        PageCase{"PageInCodePage936", "\xD0\xC2vtrq1.0[" + kSecondUrl + "]\xD0\xC2",
                 "\xD0\xC2vantrelver[1.0]\xD0\xC2", false, {}, 2},
        PageCase{"MarkerTwiceFirstWins",
                 kFirst + "vtrq1.0[http://other.example.test/ver.html]", "vantrelver[1.0]", false,
                 {}, 2},
        // A page that is not ours carries no marker: no update, whatever it holds.
        PageCase{"SecondPageWithoutVersionMarker", kFirst,
                 "<html><a href=\"x\">[login]</a></html>", false, {}, 6},
        PageCase{"FirstPageWithoutMarker", "<html>[portal] login</html>", "vantrelver[0.9]",
                 false, {}, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdateCheck, MarkerTwiceOnTheFirstPageFetchesTheFirstAddress) {
  servePage(kUpdateUrl, kFirst + "vtrq1.0[http://other.example.test/ver.html]");
  servePage(kSecondUrl, "vantrelver[1.0]");
  run();
  const auto calls = sim::net::calls();
  std::vector<std::string> hosts;
  for (const auto& call : calls)
    if (call.function == "InternetConnectA") hosts.push_back(call.args[1]);
  EXPECT_EQ(hosts, (std::vector<std::string>{"\"" + hostOf(kUpdateUrl) + "\"",
                                             "\"pages.example.test\""}));
}

// What the check makes of the text between "vantrelver[" and "]".
struct VersionCase {
  std::string value;
  bool terminated;
  int requests;  // over all attempts: 2 when the first attempt settles it
};

void PrintTo(const VersionCase& c, std::ostream* os) { *os << '"' << c.value << '"'; }

class PublishedVersions : public UpdateCheck, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(PublishedVersions, OnlyAWellFormedVersionCounts) {
  const VersionCase& c = GetParam();
  servePages(kFirst, "vantrelver[" + c.value + "]vantreldl[" + kDl + "]");
  const Outcome o = run();
  EXPECT_EQ(o.terminated, c.terminated);
  EXPECT_EQ(o.boxes, c.terminated ? 1 : 0);
  EXPECT_EQ(o.opened, c.terminated ? std::vector<Text>{kDl} : std::vector<Text>{});
  EXPECT_EQ(o.requests, c.requests);
}

INSTANTIATE_TEST_SUITE_P(
    Update, PublishedVersions,
    ::testing::Values(
        VersionCase{"1.0", false, 2}, VersionCase{"1.0 ", false, 2},
        VersionCase{"\xE3\x80\x80" "1.0  ", false, 2},  // full-width blank, UTF-8
        VersionCase{"0.9", true, 2}, VersionCase{"2", true, 2}, VersionCase{"1..0", true, 2},
        VersionCase{"123456789012345", true, 2}, VersionCase{" 10.0.19045.3803 ", true, 2},
        // Anything else is no version: every attempt fails and start-up goes on.
        VersionCase{"1.0\r\n", false, 6}, VersionCase{"\r\n1.0", false, 6},
        VersionCase{"1.0\t", false, 6}, VersionCase{"1234567890123456", false, 6},
        VersionCase{"v2", false, 6}, VersionCase{"2.", false, 6}, VersionCase{".2", false, 6},
        VersionCase{"1,0", false, 6}, VersionCase{"   ", false, 6}, VersionCase{"", false, 6},
        VersionCase{"<html>garbage", false, 6}, VersionCase{"\xA3\xB1.0", false, 6},
        VersionCase{"1.0\"", false, 6}));

// What the check does with the second page's address and with the download address.
struct AddressCase {
  const char* name;
  Text address;
  bool fetched;  // as the second page
  bool opened;   // as the download address (the notice and the ending stay)
};

void PrintTo(const AddressCase& c, std::ostream* os) { *os << c.name; }

class PageAddresses : public UpdateCheck, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(PageAddresses, OnlyPlainWebAddressesLeaveTheProgram) {
  const AddressCase& c = GetParam();
  // As the second page: the page there would announce a version.
  sim::net::setDefaultPage([] {
    sim::net::Page page;
    page.body = bytesOf("vantrelver[0.9]vantreldl[" + kDl + "]");
    return page;
  }());
  servePage(kUpdateUrl, "vtrq1.0[" + c.address + "]");
  Outcome o = run();
  EXPECT_EQ(o.terminated, c.fetched);
  EXPECT_EQ(o.requests, c.fetched ? 2 : 3);
  EXPECT_EQ(sim::net::workersStarted(), c.fetched ? 2 : 3);
  if (c.fetched) {
    // The default page answers any address: the host connected to shows where it went.
    std::vector<std::string> hosts;
    for (const auto& call : sim::net::calls())
      if (call.function == "InternetConnectA") hosts.push_back(call.args[1]);
    ASSERT_EQ(hosts.size(), 2u);
    EXPECT_EQ(hosts[1], "\"pages.example.test\"");
  }

  // As the download address.
  sim::reset();
  sim::net::reset();
  servePages(kFirst, "vantrelver[0.9]vantreldl[" + c.address + "]");
  o = run();
  EXPECT_TRUE(o.terminated);
  EXPECT_EQ(o.boxes, 1);
  EXPECT_EQ(o.opened, c.opened ? std::vector<Text>{c.address} : std::vector<Text>{});
}

INSTANTIATE_TEST_SUITE_P(
    Update, PageAddresses,
    ::testing::Values(
        AddressCase{"Http", "http://pages.example.test/v.html", true, true},
        AddressCase{"HttpsAnyCase", "HTTPS://pages.example.test/v.html", true, true},
        AddressCase{"HttpUpperCase", "HTTP://pages.example.test/", true, true},
        AddressCase{"Space", "http://pages.example.test/a b", false, false},
        AddressCase{"Quote", "http://pages.example.test/\" --flag", false, false},
        AddressCase{"CrLf", "http://pages.example.test/x\r\nX-Injected: 1", false, false},
        AddressCase{"Tab", "http://pages.example.test/\tx", false, false},
        AddressCase{"Delete", "http://pages.example.test/\x7F", false, false},
        AddressCase{"LeadingBlank", " http://pages.example.test/", false, false},
        AddressCase{"File", "file:///C:/Windows/System32/calc.exe", false, false},
        AddressCase{"Share", "\\\\host\\share\\setup.exe", false, false},
        AddressCase{"Path", "C:\\Windows\\notepad.exe", false, false},
        AddressCase{"BareHost", "pages.example.test", false, false},
        AddressCase{"OneSlash", "http:/x", false, false},
        AddressCase{"Empty", "", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UpdateCheck, WithoutANetworkThreeAttemptsOneSecondApartThenStartUpGoesOn) {
  std::vector<std::uint64_t> dispatched;
  sim::after(500, [&] { dispatched.push_back(sim::elapsed()); });
  sim::after(1500, [&] { dispatched.push_back(sim::elapsed()); });
  const Outcome o = run();
  EXPECT_FALSE(o.terminated);
  EXPECT_EQ(o.requests, 3);
  EXPECT_EQ(sim::elapsed(), 2000u);
  // The pauses keep dispatching messages.
  EXPECT_EQ(dispatched, (std::vector<std::uint64_t>{500, 1500}));
}

TEST_F(UpdateCheck, NoNewAttemptOnceSixtySecondsHavePassedEvenAcrossTheTickWrap) {
  for (std::uint32_t start : {0x10000u, 0xFFFFFFFFu - 30000u}) {
    sim::reset(start);
    sim::net::reset();
    // Each first page takes 40 s and is not ours.
    sim::net::Page slow;
    slow.body = Bytes{'n', 'o'};
    slow.stallAt = sim::net::Step::Read;
    slow.stallMs = 40000;
    sim::net::setPage(served(kUpdateUrl), slow);
    const Outcome o = run();
    EXPECT_FALSE(o.terminated);
    EXPECT_EQ(o.requests, 2) << start;
    // The second attempt's fetch is abandoned when the sixty seconds are up.
    EXPECT_EQ(sim::elapsed(), 60000u) << start;
  }
}

TEST_F(UpdateCheck, SlowPagesAndSteadyMessagesStillEndTheCheckAtSixtySeconds) {
  // The first page takes 30 s, the second never comes; a message arrives every 5 s.
  sim::net::Page slow;
  slow.body = bytesOf(kFirst);
  slow.stallAt = sim::net::Step::Read;
  slow.stallMs = 30000;
  sim::net::setPage(served(kUpdateUrl), slow);
  sim::net::Page never;
  never.stallAt = sim::net::Step::Send;
  sim::net::setPage(served(kSecondUrl), never);
  int messages = 0;
  for (std::uint32_t t = 5000; t <= 400000; t += 5000) sim::after(t, [&] { ++messages; });
  const Outcome o = run();
  EXPECT_FALSE(o.terminated);
  EXPECT_EQ(sim::elapsed(), 60000u);
  EXPECT_EQ(messages, 12);
  EXPECT_EQ(sim::net::workersStarted(), 2);
}

TEST_F(UpdateCheck, UpdateFoundOnALaterAttemptStillEndsTheProgram) {
  servePages(kFirst, "vantrelver[0.9]vantreldl[" + kDl + "]");
  sim::net::Page down;
  down.failSend = true;
  sim::net::setPage(served(kSecondUrl), down);
  // The second page comes back during the pause after the first attempt.
  sim::after(500, [] { servePage(kSecondUrl, "vantrelver[0.9]vantreldl[" + kDl + "]"); });
  const Outcome o = run();
  EXPECT_TRUE(o.terminated);
  EXPECT_EQ(o.requests, 4);
  EXPECT_EQ(o.opened, (std::vector<Text>{kDl}));
}

struct BetweenCase {
  Text text, open, close, expected;
};

void PrintTo(const BetweenCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class ExtractBetween : public ::testing::TestWithParam<BetweenCase> {};

TEST_P(ExtractBetween, FollowsTheFindAndCutRules) {
  const BetweenCase& c = GetParam();
  EXPECT_EQ(extractBetween(c.text, c.open, c.close), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Update, ExtractBetween,
    ::testing::Values(
        BetweenCase{"a vantrelver[1.0] b", "vantrelver[", "]", "1.0"},
        BetweenCase{"vantrelver[1.0", "vantrelver[", "]", ""},
        BetweenCase{"x]vantrelver[1.0]", "vantrelver[", "]", "1.0"},
        BetweenCase{"vantrelver[", "vantrelver[", "]", ""},
        BetweenCase{"vantrelver[]1]", "vantrelver[", "]", ""},
        BetweenCase{"vantrelver[a]b]", "vantrelver[", "]", "a"},
        // A missing open marker: the rest starts at byte (marker length - 1).
        BetweenCase{"123456789012]", "vantrelver[", "]", "012"},
        BetweenCase{"12345678abc]", "vantreldl[", "]", "abc"},
        BetweenCase{"123456http://x/]", "vtrq1.0[", "]", "http://x/"},
        BetweenCase{"12345", "vtrq1.0[", "]", ""},
        BetweenCase{"12345678]", "vantrelver[", "]", ""},
        // The first marker wins; values keep their bytes, two-byte characters included.
        BetweenCase{"vtrq1.0[\xD0\xC2 A]vtrq1.0[b]", "vtrq1.0[", "]", "\xD0\xC2 A"},
        BetweenCase{"", "vantrelver[", "]", ""}));

}  // namespace
