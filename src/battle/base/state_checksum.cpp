#include "battle/base/state_checksum.h"

#include <xxhash.h>
#if defined(__x86_64__)
// The library's own runtime choice of the widest vector unit the processor
// has: the plain entry point is built for the base instruction set, which
// hashes a full effect pool's 3 MB image at half the speed. XXH3's result
// is the same on every path.
#include <xxh_x86dispatch.h>
#endif

#include <cinttypes>
#include <cstdio>

namespace battle {

uint64_t StateImageChecksum(const uint8_t* bytes, size_t size) {
  // An empty input may be null: XXH3 reads nothing then.
  return XXH3_64bits(bytes, bytes != nullptr ? size : 0);
}

std::string FormatChecksum(uint64_t checksum) {
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIx64, checksum);
  return text;
}

}  // namespace battle
