// Splitting addresses into host, host with port, path and port.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "net/url.h"

namespace {

struct UrlCase {
  const char* url;
  const char* host;
  const char* hostWithPort;
  const char* path;
  std::int32_t port;
};

void PrintTo(const UrlCase& c, std::ostream* os) { *os << '"' << c.url << '"'; }

class UrlSplit : public ::testing::TestWithParam<UrlCase> {};

TEST_P(UrlSplit, SplitsHostPathAndPort) {
  const UrlCase& c = GetParam();
  EXPECT_EQ(hostOf(c.url), c.host);
  EXPECT_EQ(hostOf(c.url, true), c.hostWithPort);
  EXPECT_EQ(pathOf(c.url), c.path);
  EXPECT_EQ(portOf(c.url), c.port);
}

// The worked examples, as they stand.
INSTANTIATE_TEST_SUITE_P(WorkedExamples, UrlSplit, ::testing::Values(
    UrlCase{"http://Example.com:8080/a/b", "example.com", "example.com:8080", "/a/b", 8080},
    UrlCase{"http://example.com", "example.com", "example.com", "/", 80},
    UrlCase{"http://example.com:8080", "example.com", "example.com:8080", "/", 8080},
    UrlCase{"http://www.example.org/dir/page.html?q=1", "www.example.org", "www.example.org",
            "/dir/page.html?q=1", 80},
    UrlCase{"example.com/x?y=1", "example.com", "example.com", "/x?y=1", 80},
    UrlCase{"http://example.com:/p", "example.com", "example.com:", "/p", 0},
    UrlCase{"http://example.com:80abc/x", "example.com", "example.com:80abc", "/x", 80},
    UrlCase{"http://example.com:8080.9/", "example.com", "example.com:8080.9", "/", 8080},
    UrlCase{"http://example.com:-1/", "example.com", "example.com:-1", "/", -1},
    UrlCase{"HTTP://EXAMPLE.COM/Index.html", "http", "http:", "//EXAMPLE.COM/Index.html", 0},
    UrlCase{"https://example.com/a", "https", "https:", "//example.com/a", 0},
    UrlCase{"http://ht/x", "ht", "ht", "//ht/x", 80},
    UrlCase{"http://a.example.net/r?u=http://b.example.net/c", "a.example.net", "a.example.net",
            "/r?u=http://b.example.net/c", 80},
    UrlCase{"xhttp://example.com/", "example.com", "example.com", "/", 80},
    UrlCase{"http:///x", "", "", "///x", 80},
    UrlCase{"/only/path", "", "", "/only/path", 80},
    UrlCase{"", "", "", "/", 80}));

// Further addresses: credentials, ports outside 16 and 32 bits, full-width digits, a host that
// holds a two-byte character whose second byte is an ASCII capital.
INSTANTIATE_TEST_SUITE_P(FurtherCases, UrlSplit, ::testing::Values(
    UrlCase{"http://user:pw@example.com/x", "user", "user:pw@example.com", "/x", 0},
    UrlCase{"http://user:8pw@example.com/x", "user", "user:8pw@example.com", "/x", 8},
    UrlCase{"http://example.com:70000/", "example.com", "example.com:70000", "/", 70000},
    UrlCase{"http://example.com:99999999999/", "example.com", "example.com:99999999999", "/",
            std::numeric_limits<std::int32_t>::max()},
    UrlCase{"http://example.com:-99999999999/", "example.com", "example.com:-99999999999", "/",
            std::numeric_limits<std::int32_t>::min()},
    UrlCase{"http://example.com:1e999/", "example.com", "example.com:1e999", "/",
            std::numeric_limits<std::int32_t>::max()},
    UrlCase{"http://example.com:\xA3\xB8\xA3\xB0/", "example.com", "example.com:\xA3\xB8\xA3\xB0",
            "/", 80},
    UrlCase{"http://\xB0\x41Host/p", "\xB0\x41host", "\xB0\x41host", "/p", 80},
    UrlCase{"http://example.com?q=a/b", "example.com?q=a", "example.com?q=a", "/b", 80}));

}  // namespace
