// The page fetch worker over the real WinINet, against a loopback HTTP server running on a
// thread of this test program that records every request it receives.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/fetch.h"
#include "platform/platform.h"
#include "tests/win/loopback_server.h"

namespace {

using namespace std::chrono_literals;
using loopback::LoopbackServer;
using loopback::Request;
using loopback::response;

// Each char of the string becomes one byte, so a fetched body compares byte for byte with the text
// the server was scripted to send.
Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

// The User-Agent the fetch is expected to send; the test checks it arrives as the second header
// line, right after Host.
const std::string kAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)";
// Kept as one whole line, because the header checks below compare complete lines in their exact
// order.
const std::string kAccept =
    "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
    "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*";

// With an empty method and empty extras the fetch is expected to send GET, and the page's own url
// comes back as its Referer.
TEST(FetchOverWinInet, PlainGetSendsTheRequestLineAndTheThreeDefaultHeaders) {
  LoopbackServer server({response("200 OK", "hello")});
  const std::string url = server.url("/dir/page.html?q=1");
  Text responseHeaders;
  EXPECT_EQ(fetchPage(url, "", "", "", "", "", "", 10, &responseHeaders), bytesOf("hello"));
  // rfind with position 0 returns 0 only when the headers start with the status line, not when
  // they merely contain it.
  EXPECT_EQ(responseHeaders.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << responseHeaders;

  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  const Request& r = requests[0];
  EXPECT_EQ(r.requestLine, "GET /dir/page.html?q=1 HTTP/1.1");
  // WinINet puts Host and User-Agent first; our lines follow exactly as composed.
  EXPECT_EQ(r.headerLines, (std::vector<std::string>{
                               "Host: " + server.host(), "User-Agent: " + kAgent, kAccept,
                               "Referer: " + url, "Accept-Language: zh-cn"}));
  EXPECT_TRUE(r.body.empty());
}

// The method text "post" appears unchanged in the request line. The extra header lands right after
// User-Agent, before Accept. Content-Length 7 is the byte count of "a=1&b=2".
TEST(FetchOverWinInet, PostSendsItsDataWithTypeAndLength) {
  LoopbackServer server({response("200 OK", "posted")});
  EXPECT_EQ(fetchPage(server.url("/form"), "post", "", "", "", "X-Test: 1\r\n", "a=1&b=2", 10),
            bytesOf("posted"));
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  const Request& r = requests[0];
  EXPECT_EQ(r.requestLine, "post /form HTTP/1.1");
  EXPECT_EQ(r.headerLines, (std::vector<std::string>{
                               "Host: " + server.host(), "User-Agent: " + kAgent, "X-Test: 1",
                               kAccept, "Referer: " + server.url("/form"),
                               "Accept-Language: zh-cn",
                               "Content-Type: application/x-www-form-urlencoded",
                               "Content-Length: 7"}));
  EXPECT_EQ(r.body, "a=1&b=2");
}

// Both fetches go to one server, so both requests are recorded in order. The first request must
// carry no vtid cookie, and the second must carry the vtid=42 set by the first reply.
TEST(FetchOverWinInet, CookiesSetByOneResponseGoBackWithTheNext) {
  LoopbackServer server({response("200 OK", "one", "Set-Cookie: vtid=42; path=/\r\n"),
                         response("200 OK", "two")});
  EXPECT_EQ(fetchPage(server.url("/a"), "", "", "", "", "", "", 10), bytesOf("one"));
  EXPECT_EQ(fetchPage(server.url("/b"), "", "", "", "", "", "", 10), bytesOf("two"));
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].header("Cookie").find("vtid="), std::string::npos);
  EXPECT_NE(requests[1].header("Cookie").find("vtid=42"), std::string::npos)
      << requests[1].header("Cookie");
}

TEST(FetchOverWinInet, BodiesOfExactly512BytesAndErrorPagesComeBackWhole) {
  std::string body512(512, 'x');
  // Cycling a to z makes a dropped, repeated or shifted chunk show as a mismatch, where identical
  // bytes would hide it.
  for (std::size_t i = 0; i < body512.size(); ++i) body512[i] = static_cast<char>('a' + i % 26);
  LoopbackServer server({response("200 OK", body512), response("404 Not Found", "<h1>gone</h1>"),
                         response("200 OK", "")});
  EXPECT_EQ(fetchPage(server.url("/512"), "", "", "", "", "", "", 10), bytesOf(body512));
  Text responseHeaders;
  EXPECT_EQ(fetchPage(server.url("/missing"), "", "", "", "", "", "", 10, &responseHeaders),
            bytesOf("<h1>gone</h1>"));
  EXPECT_EQ(responseHeaders.rfind("HTTP/1.1 404", 0), 0u) << responseHeaders;
  // The third reply says Content-Length 0, so the fetch must come back empty rather than hang.
  EXPECT_TRUE(fetchPage(server.url("/empty"), "", "", "", "", "", "", 10).empty());
}

// An empty reply makes the server record the request and hold the connection. The timeout of 2
// must end the fetch after at least 1900 ms. The headers, preset to "old", must be cleared.
TEST(FetchOverWinInet, ServerThatNeverAnswersGivesAnEmptyBodyAfterTheTimeout) {
  LoopbackServer server({std::string()});
  Text responseHeaders = "old";
  const auto started = std::chrono::steady_clock::now();
  EXPECT_TRUE(fetchPage(server.url("/silent"), "", "", "", "", "", "", 2, &responseHeaders).empty());
  const auto waited = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(responseHeaders, "");
  EXPECT_GE(waited, 1900ms);
  EXPECT_EQ(server.requests().size(), 1u);
}

TEST(FetchOverWinInet, NoServerGivesAnEmptyBody) {
  // A port nobody listens on: one the system handed out and took back.
  std::string url;
  {
    // Leaving the block destroys the server and closes its listener, so the port it was given no
    // longer answers.
    LoopbackServer gone({});
    url = gone.url("/x");
  }
  EXPECT_TRUE(fetchPage(url, "", "", "", "", "", "", 10).empty());
}

TEST(CodePages, Utf8ToAnsiUsesCodePage936) {
  // 软件版本已更新 and 信息： in UTF-8 become their code page 936 bytes.
  EXPECT_EQ(platform::utf8ToAnsi("\xE8\xBD\xAF\xE4\xBB\xB6\xE7\x89\x88\xE6\x9C\xAC\xE5\xB7\xB2"
                                 "\xE6\x9B\xB4\xE6\x96\xB0"),
            "\xC8\xED\xBC\xFE\xB0\xE6\xB1\xBE\xD2\xD1\xB8\xFC\xD0\xC2");
  EXPECT_EQ(platform::utf8ToAnsi("vantrelver[1.0] \xE4\xBF\xA1\xE6\x81\xAF\xEF\xBC\x9A"),
            "vantrelver[1.0] \xD0\xC5\xCF\xA2\xA3\xBA");
  EXPECT_EQ(platform::utf8ToAnsi(""), "");
  // Ill-formed bytes do not stop the conversion; the ASCII around them comes through.
  const Text converted = platform::utf8ToAnsi("a\xFF" "b\xD0\xC2" "c");
  // Only the surrounding ASCII is checked, because the bytes the ill-formed input turns into are
  // left open.
  EXPECT_EQ(converted.front(), 'a');
  EXPECT_NE(converted.find('b'), Text::npos);
  EXPECT_EQ(converted.back(), 'c');
}

}  // namespace
