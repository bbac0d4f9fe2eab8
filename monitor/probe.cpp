// The device probe: one ICMP echo to the device, and what an answer does to the presence state.
#include "monitor/probe.h"

#include "platform/platform.h"

std::int32_t missCount = 0;
Text deviceAddress;

namespace {

// The look-up's name buffer holds 99 bytes and a terminating zero.
constexpr std::size_t kNameBufferSize = 100;

constexpr int kRoundTripPane = 1;

}  // namespace

bool dottedParts(const Text& text, int (&parts)[4]) {
  std::size_t i = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (i >= text.size() || text[i] != '.') return false;
      ++i;
    }
    int value = 0, digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && digits < 3; ++i, ++digits)
      value = value * 10 + (text[i] - '0');
    if (digits == 0 || value > 255) return false;
    parts[part] = value;
  }
  return i == text.size();
}

Text resolveAddress(const Text& address) {
  // A blank address names no device: looking up an empty name would give this computer's own
  // address, and the program would then watch itself and never act.
  if (isBlank(address)) return Text();
  // Refused rather than cut: a shortened name could name another host.
  if (address.size() >= kNameBufferSize) return Text();
  Text dotted;
  if (!platform::lookUpHost(address, dotted)) return Text();
  return dotted;
}

bool mayBeProbed(const Text& dotted) {
  int parts[4];
  if (!dottedParts(dotted, parts)) return false;
  if (parts[0] == 0) return false;
  return !(parts[0] == 255 && parts[1] == 255 && parts[2] == 255 && parts[3] == 255);
}

bool isDevicesAnswer(const platform::EchoReply& reply, const Text& destination) {
  return reply.replies != 0 && reply.status == 0 && !destination.empty() &&
         reply.from == destination;
}

ProbeResult probeDevice() {
  ProbeResult result;
  const Text resolved = resolveAddress(deviceAddress);
  // Nothing to send to, or an address no echo may go to: unanswered at once.
  if (resolved.empty() || !mayBeProbed(resolved)) return result;

  const platform::EchoReply reply = platform::sendEcho(resolved);
  result.roundTripTime = static_cast<std::int32_t>(reply.roundTripTime);
  result.answered = isDevicesAnswer(reply, resolved);
  if (result.answered) {
    missCount = 0;
    if (platform::lockWindowOpen()) platform::requestLockWindowClose();
    platform::setStatusPaneText(kRoundTripPane, numberToText(result.roundTripTime));
  }
  return result;
}
