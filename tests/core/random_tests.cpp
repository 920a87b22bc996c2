/*
 * Checks the game's random generator against a second implementation of the same subtractive
 * method, then against pinned values, its own table words and its saved image. Most tests seed two
 * or more states alike and step them in parallel, so a difference shows at the first step where
 * they part. The last test covers the shared set: a master generator seeded from the time, whose
 * successive steps seed the numbered generators.
 */
#include "core/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

using namespace core;

namespace {

// The subtractive generator in its textbook two-pointer form, written
// independently of the game's code so the two can be compared. Like the
// published C code it works in 32-bit ints, which wrap for seeds above the
// seed constant.
class TextbookSubtractive {
 public:
  // Fills slots 1 to 55 in strides of 21, each value being the difference of the two before it,
  // then mixes them in four passes. For seed 0, slot 55 gets 161803398, slot 21 gets 1 and slot 42
  // gets 161803397. Slot 0 stays unused.
  explicit TextbookSubtractive(int32_t seed) {
    const int32_t mbig = 2147483647, mseed = 161803398;
    // The magnitude is taken in 64 bits because INT_MIN has no positive 32-bit counterpart.
    int32_t mj = Wrap(int64_t{mseed} - (seed < 0 ? -int64_t{seed} : int64_t{seed}));
    ma_[55] = mj;
    int32_t mk = 1;
    for (int i = 1; i < 55; ++i) {
      int ii = (21 * i) % 55;
      ma_[ii] = mk;
      mk = Wrap(int64_t{mj} - mk);
      if (mk < 0) mk = Wrap(int64_t{mk} + mbig);
      mj = ma_[ii];
    }
    for (int k = 1; k <= 4; ++k) {
      for (int i = 1; i < 56; ++i) {
        // Subtracts the slot 31 places ahead, wrapping from 55 to 1: slot 1 uses 32, slot 25 uses
        // 1. The update is in place, so slot 25 already sees the new slot 1.
        ma_[i] = Wrap(int64_t{ma_[i]} - ma_[1 + (i + 30) % 55]);
        if (ma_[i] < 0) ma_[i] = Wrap(int64_t{ma_[i]} + mbig);
      }
    }
  }
  // Both indexes run from 1 to 55 and stay 21 apart, so the first call takes slot 1 minus slot 22.
  // The result replaces the slot at inext_ and feeds later calls.
  int32_t Next() {
    if (++inext_ >= 56) inext_ = 1;
    if (++inextp_ >= 56) inextp_ = 1;
    int32_t v = Wrap(int64_t{ma_[inext_]} - ma_[inextp_]);
    if (v < 0) v = Wrap(int64_t{v} + 2147483647);
    ma_[inext_] = v;
    return v;
  }

 private:
  // Keeps the low 32 bits. Callers subtract in 64 bits first, which avoids signed overflow.
  static int32_t Wrap(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); }
  int32_t ma_[56] = {};
  int inext_ = 0;
  int inextp_ = 21;
};

TEST(RandomGenerator, MatchesTheTextbookGenerator) {
  for (int32_t seed : {0, 1, 42, -42, 12345678, 161803398, INT_MAX, -INT_MAX, 1700000000}) {
    RandGenState gen;
    RandGen_Seed(&gen, seed);
    TextbookSubtractive ref(seed);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(RandGen_Step(&gen), ref.Next()) << "seed " << seed << " step " << i;
    EXPECT_EQ(gen.stepCount, 1000);
  }
}

TEST(RandomGenerator, KnownFirstValues) {
  // Pinned from the textbook generator, so a change to either shows here.
  RandGenState gen;
  RandGen_Seed(&gen, 0);
  EXPECT_EQ(RandGen_Step(&gen), 1559595546);
  EXPECT_EQ(RandGen_Step(&gen), 1755192844);
  EXPECT_EQ(RandGen_Step(&gen), 1649316166);
}

TEST(RandomGenerator, NegatedSeedGivesTheSameSequence) {
  for (int32_t seed : {1, 99, 2000000000}) {
    RandGenState a, b, c;
    RandGen_Seed(&a, seed);
    RandGen_Seed(&b, -seed);
    // A third state, stepped in turn with the others, would drift if the states shared any data.
    RandGen_Seed(&c, seed);
    for (int i = 0; i < 200; ++i) {
      int32_t v = RandGen_Step(&a);
      EXPECT_EQ(v, RandGen_Step(&b));
      EXPECT_EQ(v, RandGen_Step(&c));
    }
  }
}

TEST(RandomGenerator, MostNegativeSeedStaysInRange) {
  RandGenState gen;
  RandGen_Seed(&gen, INT_MIN);
  for (int i = 0; i < 500; ++i) {
    int32_t v = RandGen_Step(&gen);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, kRandMBig);
  }
}

TEST(RandomGenerator, StepWordsFollowTheLag) {
  RandGenState gen;
  RandGen_Seed(&gen, 7);
  EXPECT_EQ(gen.index, 0);
  EXPECT_EQ(gen.stepCount, 0);
  RandGenState before = gen;
  int32_t expected = before.table[1] - before.table[22];
  if (expected < 0) expected += kRandMBig;
  EXPECT_EQ(RandGen_Step(&gen), expected);
  EXPECT_EQ(gen.index, 1);
  // With the step above this makes 34, so the next uses slot 35, whose partner 35 + 21 = 56 wraps
  // to 1.
  for (int i = 0; i < 33; ++i) RandGen_Step(&gen);
  before = gen;  // the next step has index 35
  expected = before.table[35] - before.table[1];
  if (expected < 0) expected += kRandMBig;
  EXPECT_EQ(RandGen_Step(&gen), expected);
  for (int i = 0; i < 20; ++i) RandGen_Step(&gen);
  EXPECT_EQ(gen.index, 55);
  RandGen_Step(&gen);
  EXPECT_EQ(gen.index, 1);
}

TEST(RandomGenerator, DrawTable) {
  struct Case {
    int32_t n;
  } cases[] = {{1}, {2}, {6}, {100}, {1000000}, {kRandMBig - 1}};
  for (const Case& c : cases) {
    RandGenState gen, raw;
    RandGen_Seed(&gen, 31337);
    RandGen_Seed(&raw, 31337);
    for (int i = 0; i < 300; ++i) {
      int64_t v = RandGen_Step(&raw);
      int32_t d = RandGen_Draw(&gen, c.n);
      // Scales a step v in [0, kRandMBig) down to [0, n). With n = 6 and v = 1559595546 the
      // quotient is 4. The product needs 64 bits.
      ASSERT_EQ(d, static_cast<int32_t>((static_cast<int64_t>(c.n) * v / kRandMBig) % kRandMBig));
      ASSERT_GE(d, 0);
      ASSERT_LT(d, c.n);
    }
    EXPECT_EQ(gen.stepCount, 300);
  }
  RandGenState gen;
  RandGen_Seed(&gen, 5);
  EXPECT_EQ(RandGen_Draw(&gen, 0), 0);
}

TEST(RandomGenerator, StateImageRoundTripsAndRepeatsTheNextDraws) {
  RandGenState gen;
  RandGen_Seed(&gen, 2024);
  for (int i = 0; i < 77; ++i) RandGen_Step(&gen);
  uint8_t image[kRandGenStateImageSize];
  // 58 words of 4 bytes: the index, 56 table words and the step count. After 77 steps the index is
  // 77 - 55 = 22.
  ASSERT_EQ(RandGen_SaveState(&gen, image), 232);
  // Big-endian words: index first, then table words 0..55, then the count.
  EXPECT_EQ(image[0], 0);
  EXPECT_EQ(image[3], static_cast<uint8_t>(gen.index));
  EXPECT_EQ(image[231], 77);
  std::vector<int32_t> first;
  for (int i = 0; i < 100; ++i) first.push_back(RandGen_Draw(&gen, 1000));
  RandGenState restored;
  ASSERT_EQ(RandGen_LoadState(&restored, image), 232);
  uint8_t again[kRandGenStateImageSize];
  RandGen_SaveState(&restored, again);
  EXPECT_EQ(0, std::memcmp(image, again, sizeof(image)));
  for (int i = 0; i < 100; ++i) EXPECT_EQ(RandGen_Draw(&restored, 1000), first[i]) << i;
  // The count is part of the image: 77 steps before the save plus 100 draws.
  EXPECT_EQ(restored.stepCount, 177);
  uint8_t afterA[kRandGenStateImageSize], afterB[kRandGenStateImageSize];
  RandGen_SaveState(&gen, afterA);
  RandGen_SaveState(&restored, afterB);
  EXPECT_EQ(0, std::memcmp(afterA, afterB, sizeof(afterA)));
}

TEST(RandomGenerator, ForeignImageWithBadIndexStaysInBounds) {
  uint8_t image[kRandGenStateImageSize] = {};
  image[0] = 0x7f;  // index far outside 0..55
  RandGenState gen;
  RandGen_LoadState(&gen, image);
  RandGen_Step(&gen);  // the sanitizer would catch a wild table access
  EXPECT_EQ(gen.index, 1);
}

TEST(RandomGenerator, StartUpSeedsMasterAndTenGenerators) {
  const int32_t now = 1765700000;
  InitRandomGenerators(now);
  RandGenState master;
  RandGen_Seed(&master, now);
  for (int k = 0; k < kRandGenCount; ++k) {
    RandGenState expected;
    // The master is stepped once per generator, so the order of this loop decides which seed each
    // one gets.
    RandGen_Seed(&expected, RandGen_Step(&master));
    uint8_t a[kRandGenStateImageSize], b[kRandGenStateImageSize];
    RandGen_SaveState(&expected, a);
    RandGen_SaveState(GetRandGen(k), b);
    EXPECT_EQ(0, std::memcmp(a, b, sizeof(a))) << "generator " << k;
  }
  // After handing out the seeds the master is expected back in its freshly seeded state, not ten
  // steps further on.
  RandGenState reseeded;
  RandGen_Seed(&reseeded, now);
  uint8_t a[kRandGenStateImageSize], b[kRandGenStateImageSize];
  RandGen_SaveState(&reseeded, a);
  RandGen_SaveState(GetMasterRandGen(), b);
  EXPECT_EQ(0, std::memcmp(a, b, sizeof(a)));
  EXPECT_EQ(GetRandGen(10), nullptr);
  EXPECT_EQ(GetRandGen(-1), nullptr);

  // Same time, same state: the whole set is reproducible.
  uint8_t all1[11][kRandGenStateImageSize];
  for (int k = 0; k < 10; ++k) RandGen_SaveState(GetRandGen(k), all1[k]);
  RandGen_SaveState(GetMasterRandGen(), all1[10]);
  // Disturbs two generators so that the second initialisation has something to undo.
  SharedRandGen_Step(9);
  SharedRandGen_Seed(3, 99);
  InitRandomGenerators(now);
  for (int k = 0; k < 10; ++k) {
    RandGen_SaveState(GetRandGen(k), a);
    EXPECT_EQ(0, std::memcmp(a, all1[k], sizeof(a))) << k;
  }
}

}  // namespace
