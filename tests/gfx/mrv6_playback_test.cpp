#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "chardata/mrv6_playback.h"
#include "support/mrv6_fixture.h"

using namespace chardata;

using mrv6test::AddPattern;

namespace {

struct Step {
  int32_t pattern, frame;
  float blend;
};

class Playback : public ::testing::Test {
 protected:
  void SetUp() override { list = Mrv6DataList_New(); }
  void TearDown() override { FreeMrv6Data(list); }
  CMrv6AnimState Start(int32_t pattern, int32_t speed = 128) {
    CMrv6AnimState s;
    s.Init();
    s.patterns = list;
    s.pattern = pattern;
    s.speed = speed;
    s.EnterFrame();
    return s;
  }
  static int32_t Advance(CMrv6AnimState& s, int32_t mode = 0, Mrv6AdvanceInfo* out = nullptr) {
    Mrv6AdvanceInfo info;
    info.mode = mode;
    const int32_t r = s.Advance(&info);
    if (out != nullptr) *out = info;
    return r;
  }
  Mrv6DataList* list = nullptr;
};

}  // namespace

TEST_F(Playback, FrameOfDurationThreeLastsFourStepsWithItsBlendFactors) {
  AddPattern(list, 1, {{1, 1}, {3, 1}, {5, 3}});
  CMrv6AnimState s = Start(1);
  // Leave frame 0 (duration 1) by its next-frame end action.
  Advance(s);
  Advance(s);
  ASSERT_EQ(s.frame, 1);
  EXPECT_FLOAT_EQ(s.blendFactor, 0.0f);
  const float want[] = {0.0f, 1.0f / 3, 2.0f / 3};
  for (float w : want) {
    Advance(s);
    ASSERT_EQ(s.frame, 1);
    EXPECT_FLOAT_EQ(s.blendFactor, w);
    EXPECT_EQ(s.duration, 3);
    EXPECT_EQ(s.nextFrame, 2);
  }
  Mrv6AdvanceInfo info;
  EXPECT_EQ(Advance(s, 0, &info), 1);
  EXPECT_EQ(s.frame, 2);
  EXPECT_EQ(info.frameChanged, 1);
  EXPECT_EQ(info.frameCounted, 1);
}

TEST_F(Playback, SpeedDecidesWhenAFrameIsLeft) {
  AddPattern(list, 0, {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}});
  struct Case {
    int32_t speed;
    std::vector<int32_t> frames;  // frame after each step
  };
  const Case cases[] = {
      {128, {0, 1, 1, 2, 2, 3}},
      {64, {0, 0, 1, 1, 1, 2}},  // ticks 64, then elapsed 1, then 64 with the partial frame counted
      {256, {0, 1, 1, 2, 2, 3}},  // one whole frame per step, never two
  };
  for (const Case& c : cases) {
    CMrv6AnimState s = Start(0, c.speed);
    for (size_t i = 0; i < c.frames.size(); ++i) {
      Advance(s);
      EXPECT_EQ(s.frame, c.frames[i]) << "speed " << c.speed << " step " << i;
    }
  }
}

TEST_F(Playback, RequestsAndTheirOrder) {
  AddPattern(list, 0, {{9, 1}, {9, 1}, {9, 1}});
  AddPattern(list, 4, {{9, 1}, {9, 1}});
  CMrv6AnimState s = Start(0);
  s.patternRequest = 4;
  s.frameRequest = 2;
  Mrv6AdvanceInfo info;
  EXPECT_EQ(Advance(s, 0, &info), 1);
  EXPECT_EQ(s.pattern, 4);
  EXPECT_EQ(s.frame, 0);
  EXPECT_EQ(s.frameRequest, -1);
  EXPECT_EQ(info.patternChanged, 1);
  EXPECT_EQ(s.elapsed, 1);  // the entering step counts its first tick
  s.frameRequest = 1;
  Advance(s, 0, &info);
  EXPECT_EQ(s.frame, 1);
  // A request to a missing pattern freezes the state there.
  s.patternRequest = 77;
  Advance(s);
  EXPECT_EQ(s.pattern, 77);
  CMrv6AnimState frozen = s;
  EXPECT_EQ(Advance(s), 0);
  EXPECT_EQ(std::memcmp(&frozen, &s, sizeof s), 0);
}

TEST_F(Playback, LoopJumpsTwiceThenExits) {
  // The loop frame has no count of its own: the count set by frame 0 runs down.
  AddPattern(list, 0, {{1, 1, 0, 0, 0, 3}, {1, 2, _FrameFlagEx_LoopCheck, 1, 0, 0, 3}, {1, 1}, {4, 3}});
  CMrv6AnimState s = Start(0);
  ASSERT_EQ(s.loopsLeft, 3);
  std::vector<std::pair<int32_t, int32_t>> path;  // (frame, nextFrame) after each step
  for (int i = 0; i < 9; ++i) {
    Advance(s);
    path.emplace_back(s.frame, s.nextFrame);
  }
  const std::vector<std::pair<int32_t, int32_t>> want = {
      {0, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 3}, {1, 3}, {3, 3}, {3, 3}};
  EXPECT_EQ(path, want);
  // Each visit lasts two steps; the jump is taken with loopsLeft 2 and 1,
  // the exit with 0, and the prediction names the exit once loopsLeft is 1.
  EXPECT_EQ(s.loopsLeft, 0);

  // With loopsLeft 0 and no count, the exit is taken at once.
  AddPattern(list, 1, {{1, 2, _FrameFlagEx_LoopCheck, 0, 0, 0, 1}, {5, 3}});
  CMrv6AnimState t = Start(1);
  t.loopsLeft = 0;
  Advance(t);
  Advance(t);
  EXPECT_EQ(t.frame, 1);
}

TEST_F(Playback, RelativeJumpsAndGoToPattern) {
  AddPattern(list, 0, {{1, 1}, {1, 2, _FrameFlagEx_JumpRel, -1}});
  AddPattern(list, 2, {{1, 0, _FrameFlagEx_JumpRel, 3}});
  AddPattern(list, 5, {{9, 3}});
  CMrv6AnimState s = Start(0);
  for (int i = 0; i < 4; ++i) Advance(s);
  EXPECT_EQ(s.frame, 0);  // 1 + (-1)
  CMrv6AnimState t = Start(2);
  Advance(t);
  Mrv6AdvanceInfo info;
  Advance(t, 0, &info);
  EXPECT_EQ(t.pattern, 5);
  EXPECT_EQ(info.patternEnded, 1);
  EXPECT_EQ(info.patternChanged, 1);
}

TEST_F(Playback, StopIgnoresTimeAndRequestsButNotLanding) {
  AddPattern(list, 0, {{1, 3, 0, 0, 2}, {1, 1}, {1, 1}});
  AddPattern(list, 6, {{1, 1}});
  CMrv6AnimState s = Start(0);
  Advance(s);
  Mrv6AdvanceInfo info;
  Advance(s, 0, &info);
  EXPECT_EQ(info.stopped, 1);
  EXPECT_EQ(s.elapsed, -1);
  s.patternRequest = 6;
  s.speed = 999;
  EXPECT_EQ(Advance(s), 0);
  EXPECT_EQ(s.pattern, 0);
  EXPECT_EQ(s.GetFrameEndAction(), 3);
  EXPECT_EQ(Advance(s, 1, &info), 1);  // landing step: frame = landing target 2
  EXPECT_EQ(s.frame, 2);
  EXPECT_EQ(s.elapsed, -1);
  Mrv6AdvanceInfo req;
  EXPECT_EQ(s.ApplyRequests(&req), 1);
  EXPECT_EQ(s.pattern, 6);
  EXPECT_EQ(s.elapsed, 0);
}

TEST_F(Playback, LandingWithAndWithoutPatternFlag) {
  AddPattern(list, 0, {{9, 1, _FrameFlagEx_ChakutiEnd, 0, 3}});
  AddPattern(list, 1, {{9, 1, 0, 0, 2}, {9, 1}, {9, 1}});
  AddPattern(list, 3, {{9, 1}, {9, 1}});
  CMrv6AnimState a = Start(0);
  a.frame = 0;
  Mrv6AdvanceInfo info;
  Advance(a, 1, &info);
  EXPECT_EQ(a.pattern, 3);
  EXPECT_EQ(a.frame, 0);
  EXPECT_EQ(info.patternChanged, 1);
  CMrv6AnimState b = Start(1);
  Advance(b, 1, &info);
  EXPECT_EQ(b.pattern, 1);
  EXPECT_EQ(b.frame, 2);
  EXPECT_EQ(b.elapsed, 0);  // a landing step counts no time
}

TEST_F(Playback, StateImageRoundTripsAndStepsAlike) {
  AddPattern(list, 0, {{3, 1}, {2, 2, _FrameFlagEx_LoopCheck, 0, 0, 2, 0}});
  CMrv6AnimState s = Start(0, 96);
  s.stamp = -12345;
  for (int i = 0; i < 3; ++i) Advance(s);
  uint8_t image[65], again[65];
  ASSERT_EQ(s.SaveState(image), 65);
  CMrv6AnimState t;
  t.Init();
  ASSERT_EQ(t.LoadState(image), 65);
  ASSERT_EQ(t.SaveState(again), 65);
  EXPECT_EQ(std::memcmp(image, again, 65), 0);
  EXPECT_EQ(t.patterns, list);
  for (int i = 0; i < 20; ++i) {
    Advance(s);
    Advance(t);
    s.SaveState(image);
    t.SaveState(again);
    ASSERT_EQ(std::memcmp(image, again, 65), 0) << i;
  }
  // Words are big-endian; the blend factor's bytes are little-endian.
  s.pattern = 0x01020304;
  s.blendFactor = 0.5f;  // 0x3F000000
  s.stepped = 1;
  s.SaveState(image);
  EXPECT_EQ(image[0], 1);
  EXPECT_EQ(image[3], 4);
  EXPECT_EQ(image[44], 0x00);
  EXPECT_EQ(image[47], 0x3F);
  EXPECT_EQ(image[56], 1);
  image[56] = 7;
  t.LoadState(image);
  EXPECT_EQ(t.stepped, 1);
}

TEST_F(Playback, ImageOfAReleasedTableKeepsTheCurrentBinding) {
  AddPattern(list, 0, {{3, 1}});
  Mrv6DataList* other = Mrv6DataList_New();
  CMrv6AnimState s = Start(0);
  s.patterns = other;
  uint8_t image[65];
  s.SaveState(image);
  FreeMrv6Data(other);  // the handle in the image now names nothing
  CMrv6AnimState t = Start(0);
  t.LoadState(image);
  EXPECT_EQ(t.patterns, list);
  s.patterns = nullptr;
  s.SaveState(image);
  t.LoadState(image);
  EXPECT_EQ(t.patterns, nullptr);
}

// The registry answers repeated questions from memory; a table that
// leaves must not be answered for afterwards, and an address registered
// again (a new table where a freed one was) takes a new handle.
TEST_F(Playback, RegistryForgetsALeavingTableEvenRightAfterAnAnswer) {
  const uint32_t handle = Mrv6_TableHandle(list);
  ASSERT_NE(handle, 0u);
  bool known = false;
  EXPECT_EQ(Mrv6_TableFromHandle(handle, &known), list);
  EXPECT_TRUE(known);
  EXPECT_EQ(Mrv6_TableHandle(list), handle);
  Mrv6_ForgetTable(list);
  EXPECT_EQ(Mrv6_TableFromHandle(handle, &known), nullptr);
  EXPECT_FALSE(known);
  const uint32_t again = Mrv6_TableHandle(list);
  EXPECT_NE(again, handle);
  EXPECT_EQ(Mrv6_TableFromHandle(again, &known), list);
  EXPECT_TRUE(known);
  EXPECT_EQ(Mrv6_TableFromHandle(0, &known), nullptr);
  EXPECT_TRUE(known);
}

// Two machines that saved other tables before (one ran a select, or kept
// a fighter loaded from an earlier battle) name the same battle's tables
// alike once both renumber: from 1, in the order the next image meets them.
TEST(Mrv6Registry, RenumberedTablesTakeHandlesInTheOrderTheNextImageMeetsThem) {
  Mrv6DataList a, b, earlier;
  Mrv6_RenumberTables();
  const uint32_t first_earlier = Mrv6_TableHandle(&earlier);
  const uint32_t first_b = Mrv6_TableHandle(&b);
  EXPECT_NE(first_earlier, first_b);
  // This machine's history put b second; the battle meets a, then b.
  Mrv6_RenumberTables();
  bool known = true;
  EXPECT_EQ(Mrv6_TableFromHandle(first_b, &known), nullptr) << "an old handle names nothing";
  EXPECT_FALSE(known);
  EXPECT_EQ(Mrv6_TableHandle(&a), 1u);
  EXPECT_EQ(Mrv6_TableHandle(&b), 2u);
  EXPECT_EQ(Mrv6_TableFromHandle(2, &known), &b);
  EXPECT_TRUE(known);
  EXPECT_EQ(Mrv6_TableHandle(&a), 1u) << "asked again, the same";
  Mrv6_ForgetTable(&a);
  Mrv6_ForgetTable(&b);
  Mrv6_ForgetTable(&earlier);
}

TEST(AttackBlockImage, RoundTripAndByteOrder) {
  std::mt19937 rng(7);
  for (int round = 0; round < 50; ++round) {
    Mrv6AttackBlock a;
    uint8_t* raw[] = {&a.atkk, &a.atng, &a.ats, &a.atsa, &a.aths, &a.atht, &a.atsh, &a.atrf, &a.athh, &a.atbg,
                      &a.atc0[0], &a.atc0[1], &a.atc0[2]};
    for (uint8_t* b : raw) *b = static_cast<uint8_t>(rng());
    int16_t* words[] = {&a.athe[0], &a.athe[1], &a.atge[0], &a.atge[1], &a.atsn, &a.atsu, &a.atgn,
                        &a.atbc,    &a.atat,    &a.atam,    &a.atca,    &a.atab, &a.atvd};
    for (int16_t* w : words) *w = static_cast<int16_t>(rng());
    for (auto& row : a.vectors)
      for (auto& pair : row)
        for (int16_t& v : pair) v = static_cast<int16_t>(rng());
    a.atgd = static_cast<int32_t>(rng());
    a.atf1 = static_cast<int32_t>(rng());
    uint8_t image[71];
    ASSERT_EQ(Mrv6AttackBlock::SaveState(image, &a), 71);
    Mrv6AttackBlock b;
    ASSERT_EQ(Mrv6AttackBlock::LoadState(&b, image), 71);
    EXPECT_TRUE(a == b);
  }
  Mrv6AttackBlock a;
  a.atgd = 258;
  a.vectors[0][0][0] = -2;
  a.atc0[0] = 1;
  a.atc0[1] = 3;
  a.atc0[2] = 2;
  a.atvd = 0x1234;
  a.atbg = 0x77;
  uint8_t image[71];
  Mrv6AttackBlock::SaveState(image, &a);
  const std::pair<int, uint8_t> bytes[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {47, 0xFF}, {48, 0xFE},
                                           {41, 0x12}, {42, 0x34}, {43, 0x77}, {44, 1}, {45, 3}, {46, 2}};
  for (auto [at, v] : bytes) EXPECT_EQ(image[at], v) << at;
}
