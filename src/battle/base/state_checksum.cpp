#include "battle/base/state_checksum.h"

#include "battle/base/state_checksum_wide.h"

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

static_assert(StateChecksumStream::kStateBytes == checksum_wide::kStateBytes);

// The built-in hash keeps a state of its own making, so it runs whatever
// library is loaded.
StateChecksumStream::StateChecksumStream()
    : wide_(checksum_wide::Available()), ok_(wide_ || XXH_versionNumber() == XXH_VERSION_NUMBER) {
  Reset();
}

void StateChecksumStream::Reset() {
  if (wide_) {
    checksum_wide::Reset(state_);
  } else if (ok_) {
    XXH3_64bits_reset(StateOf(state_));
  }
}

void StateChecksumStream::Update(const uint8_t* bytes, size_t size) {
  if (!ok_ || bytes == nullptr || size == 0) return;
  if (wide_) {
    checksum_wide::Update(state_, bytes, size);
  } else {
    XXH3_64bits_update(StateOf(state_), bytes, size);
  }
}

uint64_t StateChecksumStream::Digest() const {
  if (wide_) return checksum_wide::Digest(state_);
  return ok_ ? XXH3_64bits_digest(StateOf(state_)) : 0;
}

}  // namespace battle
