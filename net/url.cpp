// Splitting an address into host, path and port for the page fetch worker. Only a lower-case
// "http://" is known; everything else yields a host, a path and a port by the same steps.
#include "net/url.h"

#include <cmath>
#include <limits>

namespace {
constexpr int kSchemeLength = 7;  // "http://"
constexpr std::int32_t kDefaultPort = 80;
constexpr std::int32_t kDefaultSecurePort = 443;
const char kHttp[] = "http://";
const char kHttps[] = "https://";

bool beginsWithIgnoringCase(const Text& text, const Text& prefix) {
  return lowerText(leftText(text, static_cast<int>(prefix.size()))) == prefix;
}
}  // namespace

Text hostOf(const Text& url, bool keepPort) {
  const int s = findText(url, "http://");
  const int start = s == -1 ? 1 : s + kSchemeLength;
  const int e = findText(url, "/", start);
  const int count = e == -1 ? static_cast<int>(url.size()) : e - start;
  Text host = midText(url, start, count);
  if (!keepPort) {
    const int c = findText(host, ":");
    if (c != -1) host = leftText(host, c - 1);
  }
  return lowerText(host);
}

Text pathOf(const Text& url) {
  const Text host = hostOf(url);
  // The host is searched from the very start, so a host that also occurs inside the scheme is
  // found there; the path then starts at the first "/" from that point.
  const int a = findText(url, host, 1, true);
  const int b = findText(url, "/", a, true);
  if (b == -1) return "/";
  return rightText(url, static_cast<int>(url.size()) - b + 1);
}

std::int32_t portOf(const Text& url) {
  const Text hostPort = hostOf(url, true);
  const int c = findText(hostPort, ":");
  if (c == -1) return kDefaultPort;
  const double number = textToNumber(rightText(hostPort, static_cast<int>(hostPort.size()) - c));
  // A number beyond 32 bits saturates at the nearest limit instead of being undefined.
  constexpr double kMax = static_cast<double>(std::numeric_limits<std::int32_t>::max());
  constexpr double kMin = static_cast<double>(std::numeric_limits<std::int32_t>::min());
  if (std::isnan(number)) return 0;
  if (number >= kMax) return std::numeric_limits<std::int32_t>::max();
  if (number <= kMin) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(number);  // truncates toward zero
}

FetchTarget fetchTargetOf(const Text& url) {
  if (!beginsWithIgnoringCase(url, kHttps)) {
    // hostOf knows only the lower-case scheme: "HTTP://host/x" would be split into the host
    // "http" and the path "//host/x", and the request would go to whatever answers that name.
    const Text plain = beginsWithIgnoringCase(url, kHttp)
                           ? kHttp + rightText(url, static_cast<int>(url.size()) - kSchemeLength)
                           : url;
    return FetchTarget{hostOf(plain), pathOf(plain), portOf(plain), false};
  }
  const Text plain = kHttp + rightText(url, static_cast<int>(url.size()) - 8);
  const bool namesPort = findText(hostOf(plain, true), ":") != -1;
  return FetchTarget{hostOf(plain), pathOf(plain), namesPort ? portOf(plain) : kDefaultSecurePort,
                     true};
}

bool isSafeWebAddress(const Text& address) {
  if (!beginsWithIgnoringCase(address, kHttp) && !beginsWithIgnoringCase(address, kHttps))
    return false;
  for (const char c : address) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x21 || byte == '"' || byte == 0x7F) return false;
  }
  return true;
}
