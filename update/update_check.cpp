// The update check: the first page names the second, the second names the published version
// and its download address. A different version is announced, its download page opened and the
// program ended before any other part of start-up has run.
#include "update/update_check.h"

#include <algorithm>

#include "net/fetch.h"
#include "net/url.h"
#include "platform/platform.h"

const char* const kUpdateUrl = VANTREL_UPDATE_URL;

namespace {

const char kSecondPageMarker[] = "vtrq1.0[";
const char kVersionMarker[] = "vantrelver[";
const char kDownloadMarker[] = "vantreldl[";
const char kCloseMarker[] = "]";
// "软件版本已更新" in code page 936.
const char kNewVersionText[] = "\xC8\xED\xBC\xFE\xB0\xE6\xB1\xBE\xD2\xD1\xB8\xFC\xD0\xC2";
// "信息：" in code page 936.
const char kMessageCaption[] = "\xD0\xC5\xCF\xA2\xA3\xBA";

constexpr std::size_t kMaxVersionBytes = 15;

Text fetchPageText(const Text& address, const FetchDeadline& deadline) {
  return toAnsiText(textFromBytes(
      fetchPage(address, Text(), Text(), Text(), Text(), Text(), Text(), 0, nullptr, &deadline)));
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The value after openMarker, or false when the marker is not on the page: a page that is not
// ours (a captive portal's login page, say) must never pass for an update.
bool markedValue(const Text& page, const Text& openMarker, Text& value) {
  if (findText(page, openMarker) == -1) return false;
  value = extractBetween(page, openMarker, kCloseMarker);
  return true;
}

enum class Attempt { Failed, SameVersion };

Attempt attemptCheck(const Text& firstPageUrl, const Text& currentVersion,
                     const FetchDeadline& deadline) {
  const Text firstPage = fetchPageText(firstPageUrl, deadline);
  Text secondAddress;
  if (!markedValue(firstPage, kSecondPageMarker, secondAddress)) return Attempt::Failed;
  // The first page may come from anyone on the network path: it must not send us to another
  // scheme or smuggle line breaks into the request.
  if (!isSafeWebAddress(secondAddress)) return Attempt::Failed;

  const Text secondPage = fetchPageText(secondAddress, deadline);
  Text published;
  if (!markedValue(secondPage, kVersionMarker, published)) return Attempt::Failed;
  const Text downloadAddress = extractBetween(secondPage, kDownloadMarker, kCloseMarker);
  const Text version = wellFormedVersion(published);
  if (version.empty()) return Attempt::Failed;
  if (version == currentVersion) return Attempt::SameVersion;

  platform::showMessageBox(kNewVersionText, kMessageCaption,
                           platform::kMbOk | platform::kMbTaskModal | platform::kMbSetForeground);
  // The address comes from an unauthenticated page and the shell's "open" also starts
  // programs, opens file shares and passes blanks and quotes on to the browser's command line,
  // so only a plain web address goes to it.
  if (isSafeWebAddress(downloadAddress)) platform::shellOpen(downloadAddress);
  platform::terminateSelf();
}

// Dispatches window messages for ms milliseconds; the elapsed time survives the tick wrap.
void pauseDispatching(std::uint32_t ms) {
  const std::uint32_t start = platform::tickCount();
  for (;;) {
    platform::dispatchPendingMessages();
    const std::uint32_t elapsed = platform::tickCount() - start;
    if (elapsed >= ms) return;
    platform::waitForMessages(ms - elapsed);
  }
}

}  // namespace

void checkForUpdate(const Text& currentVersion) { checkForUpdate(kUpdateUrl, currentVersion); }

void checkForUpdate(const Text& firstPageUrl, const Text& currentVersion) {
  // Without a network, or behind a server that is not ours, start-up must still go on: a few
  // attempts, none of whose waits goes past one deadline, then the check gives up.
  const FetchDeadline deadline{platform::tickCount(), kUpdateCheckBudgetMs};
  for (int attempt = 1;; ++attempt) {
    if (attemptCheck(firstPageUrl, currentVersion, deadline) == Attempt::SameVersion) return;
    if (attempt >= kMaxUpdateAttempts) return;
    const std::uint32_t left = timeLeft(deadline, platform::tickCount());
    if (left == 0) return;
    pauseDispatching(std::min(kUpdateRetryPauseMs, left));
    if (timeLeft(deadline, platform::tickCount()) == 0) return;
  }
}

Text wellFormedVersion(const Text& value) {
  const Text version = trimText(value);
  if (version.empty() || version.size() > kMaxVersionBytes) return Text();
  if (!isDigit(version.front()) || !isDigit(version.back())) return Text();
  for (const char c : version)
    if (!isDigit(c) && c != '.') return Text();
  return version;
}

Text extractBetween(const Text& text, const Text& openMarker, const Text& closeMarker) {
  const int p = findText(text, openMarker);
  const Text rest = midText(text, p + static_cast<int>(openMarker.size()),
                            static_cast<int>(text.size()));
  const int q = findText(rest, closeMarker);
  return midText(rest, 1, q - 1);
}

Text toAnsiText(const Text& utf8) {
  if (utf8.empty()) return Text();
  return platform::utf8ToAnsi(utf8);
}
