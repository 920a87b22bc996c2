#include "battle/base/state_checksum.h"

// The hashing state's layout, so that a stream keeps it in place.
#define XXH_STATIC_LINKING_ONLY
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

namespace {

static_assert(sizeof(XXH3_state_t) <= StateChecksumStream::kStateBytes);
static_assert(alignof(XXH3_state_t) <= 64);

XXH3_state_t* StateOf(unsigned char* bytes) { return reinterpret_cast<XXH3_state_t*>(bytes); }
const XXH3_state_t* StateOf(const unsigned char* bytes) { return reinterpret_cast<const XXH3_state_t*>(bytes); }

}  // namespace

StateChecksumStream::StateChecksumStream() : ok_(XXH_versionNumber() == XXH_VERSION_NUMBER) { Reset(); }

void StateChecksumStream::Reset() {
  if (ok_) XXH3_64bits_reset(StateOf(state_));
}

void StateChecksumStream::Update(const uint8_t* bytes, size_t size) {
  if (!ok_ || bytes == nullptr || size == 0) return;
  XXH3_64bits_update(StateOf(state_), bytes, size);
}

uint64_t StateChecksumStream::Digest() const { return ok_ ? XXH3_64bits_digest(StateOf(state_)) : 0; }

}  // namespace battle
