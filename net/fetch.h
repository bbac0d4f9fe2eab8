// The page fetch worker: one HTTP exchange on a worker thread while the caller keeps
// dispatching window messages.
#pragma once

#include <cstddef>
#include <cstdint>

#include "net/exchange_stream.h"
#include "text/text.h"

// A time-out of 0 (or below) means this many seconds.
constexpr std::int32_t kDefaultFetchTimeoutSeconds = 90;
// A longer response body counts as a failed fetch, so a hostile server cannot exhaust memory.
constexpr std::size_t kMaxBodyBytes = 16u * 1024u * 1024u;

// A moment by which every wait must end, whatever messages arrive: the tick count when it was
// set and the milliseconds from there.
struct FetchDeadline {
  std::uint32_t began;
  std::uint32_t budgetMs;
};
// Milliseconds left before the deadline at tick count now, 0 once it has passed; the elapsed
// time survives the tick count's wrap.
std::uint32_t timeLeft(const FetchDeadline& deadline, std::uint32_t now);
// How long the next wait of a fetch may last: the quiet time-out, cut to what is left before
// the deadline when there is one.
std::uint32_t waitAllowance(std::uint32_t quietTimeoutMs, const FetchDeadline* deadline,
                            std::uint32_t now);

// Returns the response body, or an empty byte array when the exchange failed or the worker was
// abandoned after a quiet time-out. responseHeaders, when given, receives the reply's raw header
// text (empty when there is no reply). With a deadline, no wait goes past it: the worker is
// abandoned there, and none is started once it has passed.
Bytes fetchPage(const Text& url, const Text& verb = Text(), const Text& proxy = Text(),
                const Text& userName = Text(), const Text& password = Text(),
                const Text& headers = Text(), const Text& postData = Text(),
                std::int32_t timeoutSeconds = 0, Text* responseHeaders = nullptr,
                const FetchDeadline* deadline = nullptr);

// The worker's thread procedure. Its parameter comes from handOverExchangeStream: the worker
// takes over that reference to the stream and drops it when it ends.
void fetchWorker(void* exchangeStream);
void* handOverExchangeStream(const SharedExchangeStream& stream);
