#include "battle/base/state_checksum.h"

#include <xxhash.h>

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
