/*
 * Produces repeatable pseudo-random numbers from a 55-word table, where a step replaces one word
 * by its difference from another. Seeding fills and mixes the table, a step gives a raw value, and
 * a draw scales one step into the caller's range. Ten numbered generators and a master are
 * process-wide state. The SharedRandGen functions reach the numbered ones under one mutex, while
 * the RandGen functions work on whatever state they are handed, without locking.
 */
#include "core/random.h"

#include <bit>
#include <cstring>
#include <ctime>
#include <mutex>

namespace core {

namespace {

RandGenState g_generators[kRandGenCount];
RandGenState g_master;
std::mutex g_sharedLock;

void PutBE32(uint8_t* p, int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  p[0] = static_cast<uint8_t>(u >> 24);
  p[1] = static_cast<uint8_t>(u >> 16);
  p[2] = static_cast<uint8_t>(u >> 8);
  p[3] = static_cast<uint8_t>(u);
}

int32_t GetBE32(const uint8_t* p) {
  return static_cast<int32_t>((static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
                              (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]));
}

// A word in big-endian memory order, and back.
constexpr uint32_t BigEndian(uint32_t v) {
  if constexpr (std::endian::native == std::endian::little) {
    return __builtin_bswap32(v);
  } else {
    return v;
  }
}

// 32-bit two's-complement arithmetic without signed overflow.
int32_t Sub32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

}  // namespace

void RandGen_Seed(RandGenState* gen, int32_t seed) {
  // |INT32_MIN| stays INT32_MIN, as the 32-bit negation leaves it.
  int32_t a = seed < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(seed)) : seed;
  int32_t mj = Sub32(kRandMSeed, a);
  gen->table[0] = 0;
  gen->table[55] = mj;
  int32_t mk = 1;
  // The step of 21 shares no factor with 55, so i = 1..54 lands once on each of the words 1..54:
  // 21, 42, 8, 29 and so on. Word 55 already holds the starting value.
  for (int i = 1; i <= 54; ++i) {
    int ii = (21 * i) % 55;
    gen->table[ii] = mk;
    int32_t t = Sub32(mj, mk);
    if (t < 0) t = Sub32(t, -kRandMBig);
    mj = mk;
    mk = t;
  }
  for (int round = 0; round < 4; ++round) {
    for (int i = 1; i <= 55; ++i) {
      int32_t v = Sub32(gen->table[i], gen->table[1 + (i + 30) % 55]);
      if (v < 0) v = Sub32(v, -kRandMBig);
      gen->table[i] = v;
    }
  }
  gen->index = 0;
  gen->stepCount = 0;
}

int32_t RandGen_Step(RandGenState* gen) {
  // A loaded image may hold any index; one out of range starts over at 1
  // without the overflow of adding to it first.
  const int32_t index = gen->index >= 0 && gen->index < 55 ? gen->index + 1 : 1;
  gen->index = index;
  // The partner word lies 21 places ahead, wrapping from 55 to 1: index 34 pairs with 55, index 35
  // with 1 and index 55 with 21.
  int32_t j = index <= 34 ? index + 21 : index - 34;
  int32_t v = Sub32(gen->table[index], gen->table[j]);
  if (v < 0) v = Sub32(v, -kRandMBig);
  gen->table[index] = v;
  gen->stepCount = static_cast<int32_t>(static_cast<uint32_t>(gen->stepCount) + 1u);
  return v;
}

int32_t RandGen_Draw(RandGenState* gen, int32_t n) {
  // The product is taken in 64 bits because n times a raw value can exceed 32. With n = 6, a raw
  // value of 1073741823 gives 2 and 1073741824 gives 3.
  int64_t v = RandGen_Step(gen);
  int64_t r = (static_cast<int64_t>(n) * v) / kRandMBig;
  return static_cast<int32_t>(r % kRandMBig);
}

// The table goes through a swap and a copy per word in a loop of its own,
// which the compiler turns into whole-vector shuffles (every battle image
// and snapshot carries a generator).
int RandGen_SaveState(const RandGenState* gen, uint8_t* out) {
  PutBE32(out, gen->index);
  for (int i = 0; i < 56; ++i) {
    const uint32_t word = BigEndian(static_cast<uint32_t>(gen->table[i]));
    std::memcpy(out + 4 + 4 * i, &word, 4);
  }
  PutBE32(out + 228, gen->stepCount);
  return kRandGenStateImageSize;
}

int RandGen_LoadState(RandGenState* gen, const uint8_t* in) {
  gen->index = GetBE32(in);
  for (int i = 0; i < 56; ++i) {
    uint32_t word;
    std::memcpy(&word, in + 4 + 4 * i, 4);
    gen->table[i] = static_cast<int32_t>(BigEndian(word));
  }
  gen->stepCount = GetBE32(in + 228);
  return kRandGenStateImageSize;
}

RandGenState* GetRandGen(int k) {
  if (k < 0 || k >= kRandGenCount) return nullptr;
  return &g_generators[k];
}

RandGenState* GetMasterRandGen() { return &g_master; }

int32_t SharedRandGen_Step(int k) {
  RandGenState* gen = GetRandGen(k);
  // An index outside the range yields 0, which a caller cannot tell from a real 0.
  if (!gen) return 0;
  std::lock_guard<std::mutex> guard(g_sharedLock);
  return RandGen_Step(gen);
}

int32_t SharedRandGen_Draw(int k, int32_t n) {
  RandGenState* gen = GetRandGen(k);
  if (!gen) return 0;
  std::lock_guard<std::mutex> guard(g_sharedLock);
  return RandGen_Draw(gen, n);
}

void SharedRandGen_Seed(int k, int32_t seed) {
  RandGenState* gen = GetRandGen(k);
  if (!gen) return;
  std::lock_guard<std::mutex> guard(g_sharedLock);
  RandGen_Seed(gen, seed);
}

void InitRandomGenerators(int32_t calendarTime) {
  // Held across the whole seeding, so the plain RandGen_Seed is used below: std::mutex is not
  // recursive, and SharedRandGen_Seed would lock it a second time.
  std::lock_guard<std::mutex> guard(g_sharedLock);
  RandGen_Seed(&g_master, calendarTime);
  for (int k = 0; k < kRandGenCount; ++k) RandGen_Seed(&g_generators[k], RandGen_Step(&g_master));
  // Seeding the numbered generators advanced the master ten steps; this puts it back at the start
  // of its sequence.
  RandGen_Seed(&g_master, calendarTime);
}

void InitRandomGenerators() {
  InitRandomGenerators(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(std::time(nullptr)))));
}

}  // namespace core
