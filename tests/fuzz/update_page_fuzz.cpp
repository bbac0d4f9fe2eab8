// Fuzzes what the update check does with a page once it is code page 936 text: the marker cuts
// and the checks of what they cut out. (The conversion from UTF-8 is the system's; the Windows
// tests check it.)
#include <cstddef>
#include <cstdint>

#include "net/url.h"
#include "update/update_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Text page = textFromBytes(reinterpret_cast<const char*>(data), size);
  for (const char* marker : {"vtrq1.0[", "vantrelver[", "vantreldl["}) {
    Text value = extractBetween(page, marker, "]");
    if (value.size() > page.size()) __builtin_trap();
    (void)isSafeWebAddress(value);
    if (wellFormedVersion(value).size() > 15) __builtin_trap();
  }
  return 0;
}
