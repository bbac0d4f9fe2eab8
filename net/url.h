// Splitting an address into host, path and port for the page fetch worker.
#pragma once

#include "text/text.h"

Text hostOf(const Text& url, bool keepPort = false);
Text pathOf(const Text& url);
std::int32_t portOf(const Text& url);

// Where the fetch worker connects and what it asks for.
struct FetchTarget {
  Text host;  // lower-cased, without the port
  Text path;
  std::int32_t port;
  bool secure;  // over TLS
};
// An address that begins with "http://" in any case is split by hostOf, pathOf and portOf with
// its scheme in lower case; one that begins with "https://" (any case) likewise with "http://"
// instead, and goes over TLS, to port 443 unless it names a port. Every other address is split
// by hostOf, pathOf and portOf as it stands.
FetchTarget fetchTargetOf(const Text& url);

// True for an address that may leave the program, as a page to fetch or as an address for the
// shell: "http://" or "https://" in either case, and no byte below 0x21, no double quote and no
// 0x7F anywhere (so no blank, line break or quote can smuggle in a header or a command-line
// argument).
bool isSafeWebAddress(const Text& address);
