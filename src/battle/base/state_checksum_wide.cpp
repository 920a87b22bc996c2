// The checksum stream's hashing on the processors with AVX-512: XXH3 built
// in here from the library's header (its vector path chosen at build time),
// in a unit of its own outside the folder's unity batch, while the rest of
// the folder calls the library.
//
// The library's streaming update hashes a stretch 256 bytes at a time
// through its internal buffer, at two thirds of the speed of its one-shot
// hash. This stream takes whole 1,024-byte blocks (16 stripes and a
// scramble, XXH3's block with its default secret) straight from the bytes
// fed, keeping only an unfinished block and the last stripe before it: the
// same steps as the one-shot long hash, so the same value.
#include "battle/base/state_checksum_wide.h"

#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512bw"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512bw")
// GCC 12's AVX-512 headers leave a vector undefined on purpose.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif

#define XXH_INLINE_ALL
#define XXH_STATIC_LINKING_ONLY
#define XXH_VECTOR XXH_AVX512
#include <xxhash.h>

namespace battle::checksum_wide {

namespace {

constexpr size_t kStripe = XXH_STRIPE_LEN;
constexpr size_t kSecretSize = sizeof(XXH3_kSecret);
constexpr size_t kStripesPerBlock = (kSecretSize - kStripe) / XXH_SECRET_CONSUME_RATE;
constexpr size_t kBlock = kStripe * kStripesPerBlock;

struct State {
  alignas(64) xxh_u64 acc[XXH_ACC_NB];
  // The unfinished block: never empty once a byte came, so that the last
  // block is always the digest's (a whole last block takes the last-block
  // steps too, as in the one-shot hash).
  alignas(64) unsigned char block[kBlock];
  // The last stripe of the blocks done, for a last stripe that reaches
  // back before the unfinished block.
  unsigned char last[kStripe];
  uint64_t total;
  size_t buffered;
};
static_assert(sizeof(State) <= kStateBytes);
static_assert(alignof(State) <= 64);
static_assert(kBlock == 1024);

State* StateOf(unsigned char* bytes) { return reinterpret_cast<State*>(bytes); }
const State* StateOf(const unsigned char* bytes) { return reinterpret_cast<const State*>(bytes); }

void Accumulate(xxh_u64* acc, const unsigned char* input, size_t stripes) {
  for (size_t n = 0; n < stripes; ++n) {
    XXH3_accumulate_512(acc, input + n * kStripe, XXH3_kSecret + n * XXH_SECRET_CONSUME_RATE);
  }
}

void HashBlock(State& s, const unsigned char* block) {
  Accumulate(s.acc, block, kStripesPerBlock);
  XXH3_scrambleAcc(s.acc, XXH3_kSecret + kSecretSize - kStripe);
  std::memcpy(s.last, block + kBlock - kStripe, kStripe);
}

}  // namespace

bool Available() { return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw"); }

void Reset(unsigned char* state) {
  State& s = *StateOf(state);
  const xxh_u64 init[XXH_ACC_NB] = XXH3_INIT_ACC;
  std::memcpy(s.acc, init, sizeof init);
  s.total = 0;
  s.buffered = 0;
}

void Update(unsigned char* state, const uint8_t* bytes, size_t size) {
  State& s = *StateOf(state);
  s.total += size;
  if (size <= kBlock - s.buffered) {
    std::memcpy(s.block + s.buffered, bytes, size);
    s.buffered += size;
    return;
  }
  // More than the unfinished block holds: the block is whole and a byte
  // follows it.
  if (s.buffered > 0) {
    const size_t fill = kBlock - s.buffered;
    std::memcpy(s.block + s.buffered, bytes, fill);
    HashBlock(s, s.block);
    bytes += fill;
    size -= fill;
  }
  // Whole blocks with a byte after them, straight from the bytes fed.
  while (size > kBlock) {
    Accumulate(s.acc, bytes, kStripesPerBlock);
    XXH3_scrambleAcc(s.acc, XXH3_kSecret + kSecretSize - kStripe);
    bytes += kBlock;
    size -= kBlock;
    if (size <= kBlock) std::memcpy(s.last, bytes - kStripe, kStripe);
  }
  std::memcpy(s.block, bytes, size);
  s.buffered = size;
}

uint64_t Digest(const unsigned char* state) {
  const State& s = *StateOf(state);
  // Short inputs take XXH3's own short paths; they never left the block.
  if (s.total <= XXH3_MIDSIZE_MAX) return XXH3_64bits(s.block, static_cast<size_t>(s.total));
  alignas(64) xxh_u64 acc[XXH_ACC_NB];
  std::memcpy(acc, s.acc, sizeof acc);
  Accumulate(acc, s.block, (s.buffered - 1) / kStripe);
  // The last stripe: the input's last 64 bytes, from before the unfinished
  // block where it is shorter.
  unsigned char tail[kStripe];
  const unsigned char* last = s.block + s.buffered - kStripe;
  if (s.buffered < kStripe) {
    const size_t before = kStripe - s.buffered;
    std::memcpy(tail, s.last + kStripe - before, before);
    std::memcpy(tail + before, s.block, s.buffered);
    last = tail;
  }
  XXH3_accumulate_512(acc, last, XXH3_kSecret + kSecretSize - kStripe - XXH_SECRET_LASTACC_START);
  return XXH3_mergeAccs(acc, XXH3_kSecret + XXH_SECRET_MERGEACCS_START, s.total * XXH_PRIME64_1);
}

}  // namespace battle::checksum_wide

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC diagnostic pop
#pragma GCC pop_options
#endif

#else

namespace battle::checksum_wide {
bool Available() { return false; }
void Reset(unsigned char*) {}
void Update(unsigned char*, const uint8_t*, size_t) {}
uint64_t Digest(const unsigned char*) { return 0; }
}  // namespace battle::checksum_wide

#endif
