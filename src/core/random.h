// Public header of src/core (namespace core).
// Random generators: Knuth's subtractive lagged generator (55 words, lag 21,
// modulus 2^31 - 1) in 32-bit integer arithmetic, so two machines that seed
// alike draw alike.
//
// The process keeps eleven records: generators 0 to 9 and the master, which
// the battle draws from and which travels in the battle state image. Objects
// that need a private sequence embed a RandGenState of their own.
#pragma once

#include <cstdint>

namespace core {

struct RandGenState {
  int32_t index = 0;       // 0 after seeding, 1..55 after the first step
  int32_t table[56] = {};  // word 0 unused; words 1..55 in 0 .. 2147483646
  int32_t stepCount = 0;   // steps since seeding, draws included
};

inline constexpr int32_t kRandMBig = 0x7fffffff;
inline constexpr int32_t kRandMSeed = 161803398;
// Size of a generator's state image: 58 big-endian 32-bit words.
inline constexpr int kRandGenStateImageSize = 232;

void RandGen_Seed(RandGenState* gen, int32_t seed);
// The next raw value, 0 .. 2147483646.
int32_t RandGen_Step(RandGenState* gen);
// A value in 0 .. n-1 for 0 < n < 2^31 - 1; 0 for n = 0.
int32_t RandGen_Draw(RandGenState* gen, int32_t n);
// Writes index, table words 0..55 and the step count big-endian; returns 232.
int RandGen_SaveState(const RandGenState* gen, uint8_t* out);
// Reads the image written by RandGen_SaveState; returns 232.
int RandGen_LoadState(RandGenState* gen, const uint8_t* in);

// The process-wide records: numbered generators 0..9 and the master.
inline constexpr int kRandGenCount = 10;
RandGenState* GetRandGen(int k);  // null outside 0..9
RandGenState* GetMasterRandGen();

// Generator 9 is stepped by the window thread once per message-loop pass
// while the game thread may draw from it; these two take a lock so neither
// sees the other's half-written table. Every other record belongs to the game
// thread alone.
int32_t SharedRandGen_Step(int k);
int32_t SharedRandGen_Draw(int k, int32_t n);
void SharedRandGen_Seed(int k, int32_t seed);

// Seeds everything at start-up from the calendar time: the master with the
// time, generators 0..9 from successive master steps, then the master again
// with the time.
void InitRandomGenerators(int32_t calendarTime);
// The same with the current calendar time (seconds, low 32 bits).
void InitRandomGenerators();

}  // namespace core
