// The page fetch worker on the simulated platform: the WinINet calls with their values, the
// request headers, the reply and its failures, and the wait with its time-out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "net/fetch.h"
#include "platform/sim/sim.h"
#include "platform/sim/sim_net.h"

namespace {

const Text kAcceptLine =
    "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
    "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*\r\n";
const Text kAgent = "\"Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)\"";
const Text kUrl = "http://Example.com/dir/page?q=1";
const Text kOkHeaders = "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n";

Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Every call, the session's time-outs included.
std::vector<std::string> callStrings() {
  std::vector<std::string> out;
  for (const auto& call : sim::net::calls()) out.push_back(call.toString());
  return out;
}

// The calls of the exchange itself, without the time-outs set on the session.
std::vector<sim::net::Call> exchangeCalls() {
  std::vector<sim::net::Call> out;
  for (const auto& call : sim::net::calls())
    if (call.function != "InternetSetOptionA") out.push_back(call);
  return out;
}

std::vector<std::string> exchangeCallNames() {
  std::vector<std::string> names;
  for (const auto& call : exchangeCalls()) names.push_back(call.function);
  return names;
}

int countCalls(const std::string& function) {
  int n = 0;
  for (const auto& name : exchangeCallNames()) n += name == function;
  return n;
}

class FetchPage : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::reset();
    sim::net::reset();
  }
  void TearDown() override { sim::net::reset(); }

  static void serve(const Text& address, const std::string& body,
                    const Text& rawHeaders = kOkHeaders) {
    sim::net::Page page;
    page.body = bytesOf(body);
    page.rawHeaders = rawHeaders;
    sim::net::setPage(address, page);
  }
};

TEST_F(FetchPage, GetWithOnlyTheAddressMakesTheCallsInOrderWithTheirValues) {
  serve("http://example.com/dir/page?q=1", "hello");
  Text responseHeaders = "old";
  const Bytes body = fetchPage(kUrl, "", "", "", "", "", "", 0, &responseHeaders);

  EXPECT_EQ(body, bytesOf("hello"));
  EXPECT_EQ(responseHeaders, kOkHeaders);
  const Text headers = kAcceptLine + "Referer: " + kUrl + "\r\nAccept-Language: zh-cn\r\n";
  const std::vector<std::string> expected = {
      "InternetOpenA(" + kAgent + ", 1, null, null, 0) -> internet",
      // Connect, send and receive time-outs of 30 s: a server that sends nothing lets go.
      "InternetSetOptionA(internet, 2, 30000) -> true",
      "InternetConnectA(internet, \"example.com\", 80, null, null, 3, 0, 0) -> connection",
      // INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_AUTH | INTERNET_FLAG_NO_UI
      "HttpOpenRequestA(connection, null, \"/dir/page?q=1\", \"HTTP/1.1\", null, null, "
      "2147746304, 0) -> request",
      "InternetSetOptionA(request, 5, 30000) -> true",
      "InternetSetOptionA(request, 6, 30000) -> true",
      "HttpSendRequestA(request, \"" + headers + "\", " + std::to_string(headers.size()) +
          ", null, 0) -> true",
      // Each read asks for what has arrived, at most 512 bytes.
      "InternetQueryDataAvailable(request) -> true 5",
      "InternetReadFile(request, 5) -> true 5",
      "InternetQueryDataAvailable(request) -> true 0",
      "InternetReadFile(request, 512) -> true 0",
      "HttpQueryInfoA(request, 22, 1024, null) -> true",
      "InternetCloseHandle(request) -> true",
      "InternetCloseHandle(connection) -> true",
      "InternetCloseHandle(internet) -> true",
  };
  EXPECT_EQ(callStrings(), expected);
  EXPECT_EQ(sim::net::openHandles(), 0);
}

struct HeaderCase {
  const char* name;
  Text callerHeaders;
  Text expected;
};

class RequestHeaders : public FetchPage, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(RequestHeaders, AddsEachDefaultLineOnlyWhenItsNameIsAbsent) {
  fetchPage("http://site.test/x", "", "", "", "", GetParam().callerHeaders);
  EXPECT_EQ(sim::net::sentHeaders(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Fetch, RequestHeaders,
    ::testing::Values(
        HeaderCase{"LowerCaseAccept", "accept: text/html\r\n",
                   "accept: text/html\r\nReferer: http://site.test/x\r\nAccept-Language: zh-cn\r\n"},
        HeaderCase{"NoFinalCrLf", "X-A: 1",
                   "X-A: 1" + kAcceptLine + "Referer: http://site.test/x\r\nAccept-Language: zh-cn\r\n"},
        HeaderCase{"AllGiven", "REFERER: r\r\nAccept-language: en\r\nAccept: */*\r\n",
                   "REFERER: r\r\nAccept-language: en\r\nAccept: */*\r\n"},
        // The name is searched anywhere, even inside another header's value.
        HeaderCase{"NameInsideAValue", "X-Note: Referer: none\r\n",
                   "X-Note: Referer: none\r\n" + kAcceptLine + "Accept-Language: zh-cn\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

struct SendCase {
  const char* name;
  Text verb;
  Text postData;
  Text callerHeaders;
  Text addedAfterDefaults;  // lines appended after the three default lines
  bool sendsBody;
};

class SendVerbs : public FetchPage, public ::testing::WithParamInterface<SendCase> {};

TEST_P(SendVerbs, SendsTheBodyOnlyForPostWithData) {
  const SendCase& c = GetParam();
  fetchPage("http://site.test/x", c.verb, "", "", "", c.callerHeaders, c.postData);
  const Text defaults = kAcceptLine + "Referer: http://site.test/x\r\nAccept-Language: zh-cn\r\n";
  EXPECT_EQ(sim::net::sentHeaders(), c.callerHeaders + defaults + c.addedAfterDefaults);
  const auto body = sim::net::sentBody();
  if (c.sendsBody) {
    ASSERT_TRUE(body.has_value());
    EXPECT_EQ(*body, bytesOf(c.postData));
  } else {
    EXPECT_FALSE(body.has_value());
  }
  // The verb goes to WinINet as the caller wrote it.
  const auto calls = exchangeCalls();
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[2].args[1], c.verb.empty() ? "null" : "\"" + c.verb + "\"");
}

INSTANTIATE_TEST_SUITE_P(
    Fetch, SendVerbs,
    ::testing::Values(
        SendCase{"LowerCasePost", "post", "a=1&b=2", "",
                 "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 7\r\n", true},
        SendCase{"PostWithoutData", "POST", "", "", "", false},
        SendCase{"PostWithOwnContentType", "Post", "abc", "content-type: text/plain\r\n",
                 "Content-Length: 3\r\n", true},
        // A caller's Content-Length is not looked for.
        SendCase{"PostWithOwnLength", "POST", "abc", "Content-Length: 3\r\n",
                 "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 3\r\n", true},
        SendCase{"GetIgnoresData", "GET", "a=1", "", "", false},
        SendCase{"EmptyVerbIgnoresData", "", "a=1", "", "", false},
        SendCase{"LowerCaseGet", "get", "", "", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Bodies at the read chunk's edges and bodies that arrive in short reads come whole: the worker
// reads on until a read reports nothing.
TEST_F(FetchPage, BodiesComeWholeWhateverTheirSizeAndReads) {
  struct Case {
    std::size_t size;
    std::uint32_t chunk;  // the most bytes one read delivers
  };
  for (const Case& c : {Case{512, 512}, Case{0, 512}, Case{1025, 512}, Case{1000, 300}}) {
    sim::net::reset();
    sim::net::Page page;
    for (std::size_t i = 0; i < c.size; ++i) page.body.push_back(static_cast<std::uint8_t>(i * 7));
    page.chunk = c.chunk;
    sim::net::setPage("http://site.test/x", page);
    EXPECT_EQ(fetchPage("http://site.test/x"), page.body) << c.size << " in reads of " << c.chunk;
  }
}

TEST_F(FetchPage, HeadersThatDoNotFitGiveSpacesAndStoreNoCookie) {
  // The buffer holds 1024 bytes including the terminating zero.
  Text fits = "HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\nX: ";
  fits.resize(1023, 'y');
  for (const Text& raw : {fits, fits + "y"}) {
    sim::net::reset();
    serve("http://site.test/x", "body", raw);
    Text responseHeaders;
    EXPECT_EQ(fetchPage("http://site.test/x", "", "", "", "", "", "", 0, &responseHeaders),
              bytesOf("body"));
    const bool fitted = raw.size() < 1024;
    EXPECT_EQ(responseHeaders, fitted ? raw : Text(1024, ' '));
    EXPECT_EQ(countCalls("InternetSetCookieA"), fitted ? 1 : 0);
  }
}

TEST_F(FetchPage, StoresEachSetCookieLineForTheHostAfterClosingTheHandles) {
  serve("http://example.com:8080/p",
        "",
        "HTTP/1.1 200 OK\r\nSet-Cookie: id=42; path=/\r\nset-cookie: flag\r\n"
        "X-Other: 1\nSet-Cookie: last=1");
  fetchPage("http://Example.com:8080/p");
  const auto calls = exchangeCalls();
  std::vector<std::string> cookies;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].function != "InternetSetCookieA") continue;
    if (cookies.empty()) {
      EXPECT_EQ(calls[i - 1].toString(), "InternetCloseHandle(internet) -> true");
    }
    cookies.push_back(calls[i].toString());
  }
  EXPECT_EQ(cookies, (std::vector<std::string>{
                         "InternetSetCookieA(\"http://example.com\", \"id\", \"42; path=/\") -> true",
                         "InternetSetCookieA(\"http://example.com\", null, \"flag\") -> true",
                         "InternetSetCookieA(\"http://example.com\", \"last\", \"1\") -> true"}));
  EXPECT_EQ(calls[1].args[1], "\"example.com\"");
  EXPECT_EQ(calls[1].args[2], "8080");
}

TEST_F(FetchPage, ProxyAndCredentialsArePassedOnlyWhenNotBlank) {
  struct Case {
    Text proxy, user, password;
    std::string openArgs, credentialArgs;
  };
  for (const Case& c :
       {Case{"   ", " ", "\xA1\xA1", "1, null", "null, null"},
        Case{"cache.example.net:3128", " me ", "pw", "3, \"http=cache.example.net:3128\"",
             "\" me \", \"pw\""},
        Case{"\t", "", "\t", "3, \"http=\t\"", "null, \"\t\""}}) {
    sim::net::reset();
    fetchPage("http://site.test/x", "", c.proxy, c.user, c.password);
    const auto calls = exchangeCalls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[0].args[1] + ", " + calls[0].args[2], c.openArgs) << c.proxy;
    EXPECT_EQ(calls[1].args[3] + ", " + calls[1].args[4], c.credentialArgs) << c.user;
  }
}

struct TargetCase {
  const char* name;
  Text url, user;
  std::string host;   // as InternetConnectA got it
  std::string port;
  std::uint32_t flags;  // of HttpOpenRequestA
  std::string path;
};

void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.name; }

class FetchTargets : public FetchPage, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(FetchTargets, ConnectAndRequestValues) {
  const TargetCase& c = GetParam();
  fetchPage(c.url, "", "", c.user);
  const auto calls = exchangeCalls();
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[1].args[1], c.host);
  EXPECT_EQ(calls[1].args[2], c.port);
  EXPECT_EQ(calls[2].args[2], "\"" + c.path + "\"");
  EXPECT_EQ(calls[2].args[6], std::to_string(c.flags));
}

constexpr std::uint32_t kReload = 0x80000000u, kNoAuth = 0x40000u, kNoUi = 0x200u,
                        kSecure = 0x800000u;

INSTANTIATE_TEST_SUITE_P(
    Fetch, FetchTargets,
    ::testing::Values(
        TargetCase{"Plain", "http://site.test/x", "", "\"site.test\"", "80",
                   kReload | kNoAuth | kNoUi, "/x"},
        // Credentials the caller gives may be used: no NO_AUTH then.
        TargetCase{"WithCredentials", "http://site.test/x", "me", "\"site.test\"", "80",
                   kReload | kNoUi, "/x"},
        TargetCase{"Https", "https://Site.test/x?y", "", "\"site.test\"", "443",
                   kReload | kNoAuth | kNoUi | kSecure, "/x?y"},
        // The scheme in any case is the scheme, never the host.
        TargetCase{"HttpUpperCase", "HTTP://Host:8080/x", "", "\"host\"", "8080",
                   kReload | kNoAuth | kNoUi, "/x"},
        TargetCase{"HttpMixedCase", "Http://site.test/Page?r=http://other.test/", "",
                   "\"site.test\"", "80", kReload | kNoAuth | kNoUi,
                   "/Page?r=http://other.test/"},
        TargetCase{"HttpsAnyCaseWithPort", "HTTPS://site.test:8443", "", "\"site.test\"", "8443",
                   kReload | kNoAuth | kNoUi | kSecure, "/"},
        // An empty host goes to WinINet as a null pointer, not as an empty text.
        TargetCase{"EmptyHost", "http:///x", "", "null", "80", kReload | kNoAuth | kNoUi,
                   "///x"},
        TargetCase{"HttpsEmptyHost", "https:///x", "", "null", "443",
                   kReload | kNoAuth | kNoUi | kSecure, "///x"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FetchPage, HttpsPagesAreServedOnlyOverTheSecureRequest) {
  serve("https://site.test/x", "secret");
  serve("http://site.test:443/x", "plain");
  EXPECT_EQ(fetchPage("https://site.test/x"), bytesOf("secret"));
}

// Every way a fetch ends early, a failed call or a request that is never made: the body is
// empty and every handle opened is closed, the last opened
// first.
TEST_F(FetchPage, EachFailureClosesWhatWasOpenedAndGivesAnEmptyBody) {
  struct Case {
    const char* name;
    void (*script)();
    std::vector<std::string> calls;
    Text responseHeaders;
    std::vector<std::string> closed;  // the kinds of the handles closed, in order
    Text url = "http://site.test/x";
    Text verb = "";
  };
  const auto serveBody = [] { sim::net::setPage("http://site.test/x", sim::net::Page{bytesOf("body")}); };
  const Case cases[] = {
      {"open", [] { sim::net::failInternetOpen(true); }, {"InternetOpenA"}, "", {}},
      {"connect", [] { sim::net::failConnect(true); },
       {"InternetOpenA", "InternetConnectA", "InternetCloseHandle"}, "", {"internet"}},
      {"request",
       [] {
         sim::net::Page page;
         page.failOpenRequest = true;
         sim::net::setPage("http://site.test/x", page);
       },
       {"InternetOpenA", "InternetConnectA", "HttpOpenRequestA", "InternetCloseHandle",
        "InternetCloseHandle"},
       "", {"connection", "internet"}},
      // The default page is a name that does not resolve: the send fails unnoticed.
      {"send", [] {},
       {"InternetOpenA", "InternetConnectA", "HttpOpenRequestA", "HttpSendRequestA",
        "InternetQueryDataAvailable", "InternetReadFile", "HttpQueryInfoA",
        "InternetCloseHandle", "InternetCloseHandle", "InternetCloseHandle"},
       Text(1024, ' '), {"request", "connection", "internet"}},
      // Only GET and POST are spoken: other verbs send nothing.
      {"PUT", serveBody,
       {"InternetOpenA", "InternetConnectA", "HttpOpenRequestA", "InternetCloseHandle",
        "InternetCloseHandle", "InternetCloseHandle"},
       "", {"request", "connection", "internet"}, "http://site.test/x", "PUT"},
      {"HEAD", serveBody,
       {"InternetOpenA", "InternetConnectA", "HttpOpenRequestA", "InternetCloseHandle",
        "InternetCloseHandle", "InternetCloseHandle"},
       "", {"request", "connection", "internet"}, "http://site.test/x", "HEAD"},
      // A port outside 16 bits gets no connection.
      {"port", serveBody, {"InternetOpenA", "InternetCloseHandle"}, "", {"internet"},
       "http://site.test:70000/x"},
  };
  for (const Case& c : cases) {
    sim::net::reset();
    c.script();
    Text responseHeaders = "old";
    EXPECT_TRUE(fetchPage(c.url, c.verb, "", "", "", "", "", 0, &responseHeaders).empty())
        << c.name;
    EXPECT_EQ(exchangeCallNames(), c.calls) << c.name;
    EXPECT_EQ(responseHeaders, c.responseHeaders) << c.name;
    // No request leaves without a send call of its own.
    EXPECT_EQ(sim::net::requestsSent(),
              std::count(c.calls.begin(), c.calls.end(), "HttpSendRequestA"))
        << c.name;
    std::vector<std::string> closed;
    for (const auto& call : exchangeCalls())
      if (call.function == "InternetCloseHandle") closed.push_back(call.args[0]);
    EXPECT_EQ(closed, c.closed) << c.name;
    EXPECT_EQ(sim::net::openHandles(), 0) << c.name;
  }
}

TEST_F(FetchPage, ErrorStatusBodyIsReturnedLikeAnyOther) {
  serve("http://site.test/missing", "<h1>not here</h1>", "HTTP/1.1 404 Not Found\r\n\r\n");
  EXPECT_EQ(fetchPage("http://site.test/missing"), bytesOf("<h1>not here</h1>"));
}

TEST_F(FetchPage, BodyLongerThanTheCapIsAFailedFetch) {
  for (std::size_t size : {kMaxBodyBytes, kMaxBodyBytes + 1}) {
    sim::net::reset();
    sim::net::Page page;
    page.body.assign(size, 'b');
    page.chunk = 512;
    sim::net::setPage("http://site.test/big", page);
    Text responseHeaders;
    const Bytes body = fetchPage("http://site.test/big", "", "", "", "", "", "", 0, &responseHeaders);
    EXPECT_EQ(body.size(), size == kMaxBodyBytes ? size : 0u);
    EXPECT_EQ(responseHeaders, page.rawHeaders);
  }
}

TEST_F(FetchPage, WorkerLeavesAStreamWithoutTheRequestTagUntouched) {
  auto stream = std::make_shared<ExchangeStream>();
  stream->writeText("Quillot_X");
  stream->writeText("http://site.test/x");
  const Bytes before = stream->contents();
  fetchWorker(handOverExchangeStream(stream));
  EXPECT_EQ(stream->contents(), before);
  EXPECT_TRUE(exchangeCalls().empty());
}

// ---- Waiting ---------------------------------------------------------------------------------

sim::net::Page stalledPage(sim::net::Step step, std::uint32_t ms) {
  sim::net::Page page;
  page.body = bytesOf("late");
  page.stallAt = step;
  page.stallMs = ms;
  return page;
}

TEST_F(FetchPage, QuietWorkerIsAbandonedAfterTheTimeout) {
  struct Case {
    std::int32_t seconds;
    std::uint64_t waitedMs;
  };
  for (const Case& c : {Case{0, 90000}, Case{-5, 90000}, Case{5, 5000}}) {
    sim::reset();
    sim::net::reset();
    sim::net::setPage("http://site.test/x", stalledPage(sim::net::Step::Read, sim::net::kForever));
    Text responseHeaders = "old";
    EXPECT_TRUE(
        fetchPage("http://site.test/x", "", "", "", "", "", "", c.seconds, &responseHeaders).empty());
    EXPECT_EQ(sim::elapsed(), c.waitedMs) << c.seconds;
    EXPECT_EQ(responseHeaders, "");
    EXPECT_EQ(sim::net::workersAbandoned(), 1);
  }
}

TEST_F(FetchPage, MessagesKeepItWaitingAndAreDispatched) {
  // The worker needs 100 s; a message at 60 s starts the 90 s wait afresh.
  sim::net::setPage("http://site.test/x", stalledPage(sim::net::Step::Send, 100000));
  std::vector<std::uint64_t> ran;
  sim::after(60000, [&] { ran.push_back(sim::elapsed()); });
  EXPECT_EQ(fetchPage("http://site.test/x"), bytesOf("late"));
  EXPECT_EQ(ran, (std::vector<std::uint64_t>{60000}));
  EXPECT_EQ(sim::elapsed(), 100000u);
  EXPECT_EQ(sim::net::workersAbandoned(), 0);
}

TEST_F(FetchPage, EveryMessageStartsTheFullTimeoutAgain) {
  sim::net::setPage("http://site.test/x", stalledPage(sim::net::Step::Read, sim::net::kForever));
  for (std::uint32_t t : {30000u, 100000u, 150000u}) sim::after(t, [] {});
  EXPECT_TRUE(fetchPage("http://site.test/x").empty());
  EXPECT_EQ(sim::elapsed(), 150000u + 90000u);
}

struct AllowanceCase {
  std::uint32_t quiet;
  bool withDeadline;
  std::uint32_t began, budget, now;
  std::uint32_t allowance;
};

TEST(FetchDeadline, EachWaitIsCutToTheTimeLeft) {
  const AllowanceCase cases[] = {
      {90000, false, 0, 0, 123456, 90000},
      {90000, true, 1000, 60000, 1000, 60000},
      {90000, true, 1000, 60000, 31000, 30000},
      {5000, true, 1000, 60000, 31000, 5000},
      {90000, true, 1000, 60000, 61000, 0},
      {90000, true, 1000, 60000, 900000, 0},
      // Across the tick count's wrap.
      {90000, true, 0xFFFFF000u, 60000, 0x00001000u, 60000 - 0x2000},
      {90000, true, 0xFFFFF000u, 60000, 0xFFFFF000u + 60000u, 0},
      // A clock that reads before the start counts as far past it, never as time in hand.
      {90000, true, 5000, 60000, 4999, 0},
  };
  for (const AllowanceCase& c : cases) {
    const FetchDeadline deadline{c.began, c.budget};
    EXPECT_EQ(waitAllowance(c.quiet, c.withDeadline ? &deadline : nullptr, c.now), c.allowance)
        << c.began << " " << c.now;
  }
}

TEST_F(FetchPage, NoWaitGoesPastTheDeadlineWhateverMessagesArrive) {
  sim::net::setPage("http://site.test/x", stalledPage(sim::net::Step::Read, sim::net::kForever));
  for (std::uint32_t t = 5000; t <= 300000; t += 5000) sim::after(t, [] {});
  const FetchDeadline deadline{sim::now(), 60000};
  Text responseHeaders = "old";
  EXPECT_TRUE(fetchPage("http://site.test/x", "", "", "", "", "", "", 0, &responseHeaders,
                        &deadline)
                  .empty());
  EXPECT_EQ(sim::elapsed(), 60000u);
  EXPECT_EQ(responseHeaders, "");
  EXPECT_EQ(sim::net::workersAbandoned(), 1);
}

TEST_F(FetchPage, NoFetchStartsOnceTheDeadlineHasPassed) {
  serve("http://site.test/x", "late");
  const FetchDeadline deadline{sim::now(), 0};
  EXPECT_TRUE(fetchPage("http://site.test/x", "", "", "", "", "", "", 0, nullptr, &deadline).empty());
  EXPECT_EQ(sim::net::workersStarted(), 0);
  EXPECT_TRUE(exchangeCalls().empty());
}

TEST_F(FetchPage, NothingAnAbandonedWorkerDoesReachesTheCaller) {
  // Abandoned after its reads, while it asks for the headers: its cookie is never stored.
  sim::net::Page page = stalledPage(sim::net::Step::QueryInfo, 100000);
  page.rawHeaders = "HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\n\r\n";
  sim::net::setPage("http://site.test/x", page);
  Text responseHeaders = "old";
  const Bytes body = fetchPage("http://site.test/x", "", "", "", "", "", "", 0, &responseHeaders);
  EXPECT_TRUE(body.empty());
  EXPECT_EQ(responseHeaders, "");
  // The worker goes on: it writes its reply into its own stream and closes its handles.
  sim::net::finishAbandonedWorkers();
  EXPECT_EQ(countCalls("HttpQueryInfoA"), 1);  // it did get the headers with the cookie
  EXPECT_EQ(countCalls("InternetSetCookieA"), 0);
  EXPECT_EQ(countCalls("InternetCloseHandle"), 3);
  EXPECT_EQ(responseHeaders, "");
}

// Abandoned while it connects or opens its request: once that call returns, the worker makes
// no further call towards the server, and lets go of what it holds.
TEST_F(FetchPage, AWorkerAbandonedBeforeItsRequestIsMadeSendsNothing) {
  const struct {
    sim::net::Step stall;
    const char* address;  // where the stall is set (a connection's is the host's root)
    const char* notCalled;
  } cases[] = {
      {sim::net::Step::Connect, "http://site.test/", "HttpOpenRequestA"},
      {sim::net::Step::OpenRequest, "http://site.test/x", "HttpSendRequestA"},
  };
  for (const auto& c : cases) {
    sim::reset();
    sim::net::reset();
    serve("http://site.test/x", "page");
    sim::net::setPage(c.address, stalledPage(c.stall, 100000));  // ends, and succeeds, after 5 s
    EXPECT_TRUE(fetchPage("http://site.test/x", "", "", "", "", "", "", 5).empty());
    EXPECT_EQ(sim::net::workersAbandoned(), 1) << c.notCalled;
    sim::net::finishAbandonedWorkers();
    EXPECT_EQ(countCalls(c.notCalled), 0);
    EXPECT_EQ(countCalls("HttpSendRequestA"), 0);
    EXPECT_EQ(sim::net::openHandles(), 0) << c.notCalled;
  }
}

// A worker abandoned in the middle of a body stops reading once its current read returns and
// closes its handles, so a server trickling bytes cannot hold the thread and the connection.
TEST_F(FetchPage, AnAbandonedWorkerReadsNoMoreAndClosesItsHandles) {
  sim::net::Page page = stalledPage(sim::net::Step::Read, sim::net::kForever);
  page.body = bytesOf(std::string(2000, 't'));
  page.rawHeaders = "HTTP/1.1 200 OK\r\nSet-Cookie: a=1\r\n\r\n";
  sim::net::setPage("http://site.test/x", page);
  const FetchDeadline deadline{sim::now(), 60000};
  EXPECT_TRUE(
      fetchPage("http://site.test/x", "", "", "", "", "", "", 0, nullptr, &deadline).empty());
  EXPECT_EQ(sim::net::workersAbandoned(), 1);
  sim::net::finishAbandonedWorkers();
  // The read it was in when abandoned, and no other; no header query, no cookie.
  EXPECT_EQ(countCalls("InternetReadFile"), 1);
  EXPECT_EQ(countCalls("HttpQueryInfoA"), 0);
  EXPECT_EQ(countCalls("InternetSetCookieA"), 0);
  EXPECT_EQ(countCalls("InternetCloseHandle"), 3);
  EXPECT_EQ(sim::net::openHandles(), 0);
}

// Abandoned while the request is on its way: the worker goes no further than that call.
TEST_F(FetchPage, AWorkerAbandonedWhileSendingNeverReads) {
  sim::net::setPage("http://site.test/x", stalledPage(sim::net::Step::Send, sim::net::kForever));
  EXPECT_TRUE(fetchPage("http://site.test/x", "", "", "", "", "", "", 5).empty());
  sim::net::finishAbandonedWorkers();
  EXPECT_EQ(countCalls("InternetReadFile"), 0);
  EXPECT_EQ(countCalls("InternetCloseHandle"), 3);
  EXPECT_EQ(sim::net::openHandles(), 0);
}

TEST_F(FetchPage, WorkerThatCannotStartOrAWaitThatFailsEndsAtOnceWithNothing) {
  for (bool failStart : {true, false}) {
    sim::reset();
    sim::net::reset();
    sim::net::setPage("http://site.test/x", stalledPage(sim::net::Step::Read, sim::net::kForever));
    if (failStart)
      sim::net::failWorkerStarts(true);
    else
      sim::net::failWaits(true);
    Text responseHeaders = "old";
    EXPECT_TRUE(fetchPage("http://site.test/x", "", "", "", "", "", "", 0, &responseHeaders).empty());
    EXPECT_EQ(responseHeaders, "");
    EXPECT_EQ(sim::elapsed(), 0u);
  }
}

}  // namespace
