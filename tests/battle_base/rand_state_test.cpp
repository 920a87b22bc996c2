// Random helpers and the generator image.
#include "battle/records/battle_random.h"
#include "battle/objects/objects_state.h"
#include "records_part.h"
#include "battle/records/records_state.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace core;
using namespace battle;

namespace {

// The part the binary runs its records in.
BtlRecordsState& R() { return BinaryPart(); }

// Mixes raw steps with bounded draws so a repeat check covers both kinds. Draws 0, 3, 6 and so on
// are raw steps; draw 1 asks for bound 1001, draw 2 for 1002. The index starts at 0 on each call,
// so two calls with the same n ask the same questions and differ only by the state the master
// generator was left in.
std::vector<int32_t> DrawMaster(int n) {
  std::vector<int32_t> v;
  for (int i = 0; i < n; ++i) v.push_back(i % 3 == 0 ? MasterRandStep(R()) : MasterRandDraw(R(), 1000 + i));
  return v;
}

// The image is the index, then 56 table words, then the step count, four bytes each: 4 + 56 x 4 +
// 4 = 232. Entry i therefore starts at 4 + 4i and the step count at 228.
TEST(RandStateTest, ImageIsBigEndianWordByWord) {
  RandGenState g;
  g.index = 0x01020304;
  for (int i = 0; i < 56; ++i) g.table[i] = 0x10000000 + i;
  // A negative count shows that the sign survives: -2 goes out as FF FF FF FE and must come back
  // as -2.
  g.stepCount = -2;
  uint8_t image[kRandStateImageSize + 4];
  std::memset(image, 0xAA, sizeof image);
  ASSERT_EQ(SaveRandState(&g, image, sizeof image), 232);
  const uint8_t head[4] = {1, 2, 3, 4};
  EXPECT_EQ(std::memcmp(image, head, 4), 0);
  // Table entry 0 is written too, though no step touches it.
  const uint8_t entry0[4] = {0x10, 0, 0, 0};
  EXPECT_EQ(std::memcmp(image + 4, entry0, 4), 0);
  const uint8_t entry55[4] = {0x10, 0, 0, 55};
  EXPECT_EQ(std::memcmp(image + 4 + 55 * 4, entry55, 4), 0);
  const uint8_t tail[4] = {0xFF, 0xFF, 0xFF, 0xFE};
  EXPECT_EQ(std::memcmp(image + 228, tail, 4), 0);
  EXPECT_EQ(image[232], 0xAA);  // nothing past the image

  RandGenState back;
  // The load is handed exactly 232 bytes here, the smallest size it accepts.
  ASSERT_EQ(LoadRandState(&back, image, kRandStateImageSize), 232);
  EXPECT_EQ(back.index, g.index);
  EXPECT_EQ(back.stepCount, g.stepCount);
  EXPECT_EQ(std::memcmp(back.table, g.table, sizeof g.table), 0);
}

TEST(RandStateTest, ShortBuffersAreRefusedUntouched) {
  RandGenState g;
  RandGen_Seed(&g, 5);
  const RandGenState before = g;
  uint8_t image[kRandStateImageSize];
  std::memset(image, 0x5A, sizeof image);
  // 231 is one byte short of a whole image, so the size check has to be exact. Neither direction
  // may do part of the work: the generator and the buffer both stay as they were.
  for (size_t size : {size_t{0}, size_t{4}, size_t{231}}) {
    EXPECT_EQ(SaveRandState(&g, image, size), 0);
    EXPECT_EQ(LoadRandState(&g, image, size), 0);
    EXPECT_EQ(g.index, before.index);
    EXPECT_EQ(std::memcmp(g.table, before.table, sizeof g.table), 0);
  }
  EXPECT_EQ(image[0], 0x5A);
  // A null image is refused even when the size given with it would be enough.
  EXPECT_EQ(LoadRandState(&g, nullptr, 232), 0);
}

TEST(RandStateTest, ImagesWithImpossibleTableWordsAreRefused) {
  RandGenState good;
  RandGen_Seed(&good, 42);
  struct Case { int word; int32_t value; bool accepted; };
  // The words a step uses must lie from 0 to 0x7FFFFFFE. Both edges are tried, at entry 1 and at
  // entry 55, the first and last of them.
  const Case cases[] = {{1, 0x7FFFFFFE, true}, {1, 0x7FFFFFFF, false}, {55, -1, false},
                        {0, -1, true},  // entry 0 is never used by a step
                        {30, 0, true}};
  for (const Case& c : cases) {
    RandGenState bad = good;
    bad.table[c.word] = c.value;
    uint8_t image[kRandStateImageSize];
    SaveRandState(&bad, image, sizeof image);
    RandGenState target = good;
    // The 9 is a marker: it stays after a refused load and gives way to the good index after an
    // accepted one.
    target.index = 9;
    EXPECT_EQ(LoadRandState(&target, image, sizeof image), c.accepted ? 232 : 0) << c.word;
    EXPECT_EQ(target.index, c.accepted ? good.index : 9) << c.word;
  }
}

TEST(RandStateTest, SaveDrawLoadDrawRepeatsTheDraws) {
  // The 37 draws move the generator away from its freshly seeded state, so the image has to carry
  // the position as well as the table.
  MasterRandSeed(R(), 20261214);
  DrawMaster(37);
  uint8_t image[kRandStateImageSize];
  ASSERT_EQ(SaveMasterRandState(R(), image, sizeof image), 232);
  const std::vector<int32_t> first = DrawMaster(100);
  ASSERT_EQ(LoadMasterRandState(R(), image, sizeof image), 232);
  EXPECT_EQ(DrawMaster(100), first);
  // The image of the restored generator equals the saved one after the same draws.
  uint8_t again[kRandStateImageSize];
  // The 100 draws above moved the generator on, so it is loaded once more; a save straight after a
  // load must give back the same bytes.
  ASSERT_EQ(LoadMasterRandState(R(), image, sizeof image), 232);
  SaveMasterRandState(R(), again, sizeof again);
  EXPECT_EQ(std::memcmp(image, again, sizeof image), 0);
}

TEST(RandStateTest, TwoRunsGiveByteIdenticalImages) {
  // Each run seeds both generators itself, so the second does not start from what the first left.
  // The master's image fills the first 232 bytes and generator 3's the next 232.
  auto run = [] {
    MasterRandSeed(R(), 777);
    RandSeed(R(), 3, 12345);
    for (int i = 0; i < 500; ++i) {
      MasterRandDraw(R(), 100);
      MasterRandFloat(R());
      RandDraw(R(), 3, 7);
    }
    std::vector<uint8_t> image(2 * kRandStateImageSize);
    SaveMasterRandState(R(), image.data(), kRandStateImageSize);
    SaveRandState(BtlRandGen(R(), 3), image.data() + kRandStateImageSize, kRandStateImageSize);
    return image;
  };
  EXPECT_EQ(run(), run());
}

TEST(RandStateTest, MasterFloatStaysBelowOne) {
  // This points into the part that lives for the whole run, so the state is copied first and put
  // back at the end.
  RandGenState* m = BtlMasterGen(R());
  const RandGenState saved = *m;
  // Arrange for the next raw value to be the largest, 0x7FFFFFFE.
  m->index = 0;
  m->table[1] = 0x7FFFFFFE;
  m->table[22] = 0;
  EXPECT_EQ(MasterRandFloat(R()), 0.9999999994877726);
  // The step moved the index on, so it is set back to 0 to make the next one read entries 1 and 22
  // again. With both at zero the raw value is 0, the lower end of the range.
  m->index = 0;
  m->table[1] = 0;
  m->table[22] = 0;
  EXPECT_EQ(MasterRandFloat(R()), 0.0);
  *m = saved;
}

TEST(RandStateTest, IndexedGenerators) {
  struct Case { int32_t k; bool valid; };
  // Indices 0 to 9 are valid. Just outside them, at -1 and 10, seeding does nothing visible and
  // both the step and the draw answer 0.
  for (const Case& c : {Case{0, true}, Case{9, true}, Case{-1, false}, Case{10, false}}) {
    RandSeed(R(), c.k, 99);
    if (!c.valid) {
      EXPECT_EQ(RandStep(R(), c.k), 0);
      EXPECT_EQ(RandDraw(R(), c.k, 50), 0);
      continue;
    }
    // A loose generator with the same seed gives the expected values; one step and one draw each
    // count once, which makes 2.
    RandGenState ref;
    RandGen_Seed(&ref, 99);
    EXPECT_EQ(RandStep(R(), c.k), RandGen_Step(&ref));
    EXPECT_EQ(RandDraw(R(), c.k, 50), RandGen_Draw(&ref, 50));
    EXPECT_EQ(BtlRandGen(R(), c.k)->stepCount, 2);
  }
  // The indexed generators and the master are independent.
  MasterRandSeed(R(), 1);
  RandSeed(R(), 4, 1);
  const int32_t a = MasterRandStep(R());
  const int32_t b = RandStep(R(), 4);
  EXPECT_EQ(a, b);
  // The master steps once more on its own, and generator 4 must still count only its one step.
  MasterRandStep(R());
  EXPECT_EQ(BtlRandGen(R(), 4)->stepCount, 1);
}

}  // namespace
