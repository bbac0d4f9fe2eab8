// The device probe: one ICMP echo to the device, and the program-wide presence state.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "text/text.h"

extern std::int32_t missCount;
extern Text deviceAddress;

struct ProbeResult {
  bool answered = false;            // a reply with a success status came back from the device
  std::int32_t roundTripTime = 0;   // milliseconds; 0 also for an answer under 1 ms
};

// The four numbers of dotted decimal text "a.b.c.d", each 0 to 255 in at most three digits;
// false for any other text.
bool dottedParts(const Text& text, int (&parts)[4]);
// Dotted IPv4 text of an address, or empty when it is blank, too long or cannot be resolved.
Text resolveAddress(const Text& address);
// False for a resolved address no echo may go to: 0.0.0.0/8 ("this network": Windows refuses
// it, Linux answers it from this very computer) and the broadcast address 255.255.255.255, or
// text that is not four dotted decimal numbers up to 255.
bool mayBeProbed(const Text& dotted);
// The device answered when a reply came back with a success status from the very address
// probed: a multicast or broadcast address is answered by other hosts, from their own
// addresses, and an error report comes from a router.
bool isDevicesAnswer(const platform::EchoReply& reply, const Text& destination);
ProbeResult probeDevice();
