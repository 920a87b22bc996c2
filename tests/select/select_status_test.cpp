// The select's fighters and voices: the idle and decide lines, the slot's
// change flags and fades, the select camera, and the status loader that
// brings a fighter in behind the screen without holding up a frame.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "battle/battle_setup.h"
#include "battle/data/chara_table.h"
#include "select/select_resources.h"
#include "select/select_sprites.h"
#include "select/select_status.h"

using namespace selection;

namespace {

// ---- voices ----

// Every line loads, except the ones whose path holds "missing".
bool VoiceLinesThere(const std::string& path, CharaSelVoiceLine*) { return path.find("missing") == std::string::npos; }

struct VoiceFixture : ::testing::Test {
  void SetUp() override { CharaSelVoice_SetLoader(VoiceLinesThere); }
  void TearDown() override { CharaSelVoice_SetLoader(nullptr); }
  // Status on character c's voice set, its fighter animated once.
  void ShowChara(CharaSelStatus* st, int32_t c, const std::string& name) {
    CharaSelStatus_SetSlot(st, 0);
    st->voiceChara = c;
    ASSERT_TRUE(CharaSelVoice_LoadSet(&st->voice, c, name));
    CharaSelVoice_Select(&st->voice, c);
    st->slot.flaggedFrames = 1;
  }
  // Steps until `frames` have passed; the frame numbers (from 1) on which a
  // line played, with the line.
  static std::vector<std::pair<int32_t, int32_t>> Run(CharaSelStatus* st, const CharaSelVoicePick& pick, int32_t frames) {
    std::vector<std::pair<int32_t, int32_t>> plays;
    size_t seen = st->voice.played.size();
    for (int32_t f = 1; f <= frames; ++f) {
      CharaSelStatus_UpdateVoice(st, pick);
      if (st->voice.played.size() != seen) {
        plays.emplace_back(f, st->voice.played.back() % 10);
        seen = st->voice.played.size();
      }
    }
    return plays;
  }
};

TEST_F(VoiceFixture, RestingOnAFighterPlaysTheFirstIdleLineAfter301FramesAndTheSecond600Later) {
  CharaSelStatus st;
  ShowChara(&st, 5, "five");
  CharaSelVoicePick pick{true, 5, true};
  // Frame 1 starts the first wait; the lines follow, then no third.
  const auto plays = Run(&st, pick, 3000);
  ASSERT_EQ(plays.size(), 2u);
  EXPECT_EQ(plays[0], std::make_pair(1 + 301, kSelVoiceIdle1));
  EXPECT_EQ(plays[1], std::make_pair(1 + 301 + 600, kSelVoiceIdle2));
}

TEST_F(VoiceFixture, OnTheRandomCellNoIdleLineIsPended) {
  CharaSelStatus st;
  ShowChara(&st, 5, "five");
  EXPECT_TRUE(Run(&st, CharaSelVoicePick{true, 99, true}, 1000).empty());
}

TEST_F(VoiceFixture, TheDecideLineWaitsForTheDecidedFightersVoices) {
  CharaSelStatus st;
  ShowChara(&st, 5, "five");
  ASSERT_TRUE(CharaSelVoice_LoadSet(&st.voice, 6, "six"));
  // Decided on 6 while 5's voices are selected: nothing.
  CharaSelStatus_Decide(&st, 6);
  const CharaSelVoicePick decided{false, 6, true};
  EXPECT_TRUE(Run(&st, decided, 50).empty());
  EXPECT_TRUE(st.decidePending);
  // Once 6's set is the selected one, its decide line plays the next frame.
  CharaSelVoice_Select(&st.voice, 6);
  const auto plays = Run(&st, decided, 2);
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(plays[0], std::make_pair(2, kSelVoiceDecide));
  EXPECT_EQ(st.voice.played.back(), 6 * 10 + kSelVoiceDecide);
  EXPECT_FALSE(st.decidePending);
}

TEST_F(VoiceFixture, AMissingLineStaysSilentAndTheOthersPlay) {
  CharaSelStatus st;
  // The first idle line's file is missing: the second still comes.
  CharaSelStatus_SetSlot(&st, 0);
  st.voiceChara = 5;
  ASSERT_TRUE(CharaSelVoice_LoadSet(&st.voice, 5, "five"));
  (*st.voice.table)[105]->lines[kSelVoiceIdle1].present = false;
  CharaSelVoice_Select(&st.voice, 5);
  st.slot.flaggedFrames = 1;
  const auto plays = Run(&st, CharaSelVoicePick{true, 5, true}, 1000);
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(plays[0].second, kSelVoiceIdle2);
}

TEST(SelectVoicePaths, NameTheLineFileAndRefuseWhatCannotBeNamed) {
  std::string path;
  ASSERT_TRUE(CharaSelVoice_MakePath(2, "demo_a", &path));
  EXPECT_EQ(path, "./se/charaselect_se/demo_a/demo_a_00_4002");
  EXPECT_FALSE(CharaSelVoice_MakePath(3, "demo_a", &path));
  EXPECT_FALSE(CharaSelVoice_MakePath(0, "", &path));
  CharaSelVoicePlayer player;
  CharaSelVoice_ResetPlayer(&player);
  // The table holds characters 0-99 only.
  EXPECT_FALSE(CharaSelVoice_LoadSet(&player, 100, "x"));
  EXPECT_FALSE(CharaSelVoice_LoadSet(&player, -1, "x"));
}

// ---- the slot ----

TEST(SelectSlot, ChangeFlagsFromNoneAndBetweenFighters) {
  CharaSelSlot slot;
  CharaSelSlot_Reset(&slot, 0);
  EXPECT_EQ(CharaSelSlot_SetChara(&slot, 3, -1) & ~kSelSlotColorChanged, 0x10002);
  EXPECT_EQ(CharaSelSlot_TakeFlags(&slot), 0x10002);
  EXPECT_EQ(CharaSelSlot_SetChara(&slot, 4, -1), 0x2);
  EXPECT_EQ(CharaSelSlot_TakeFlags(&slot), 0x2);
  EXPECT_EQ(CharaSelSlot_SetChara(&slot, 4, 7), kSelSlotColorChanged);
}

TEST(SelectSlot, ABusySlotNeitherAnimatesDrawsNorGivesFlagsButCountsOn) {
  CharaSelSlot slot;
  CharaSelSlot_Reset(&slot, 0);
  CharaSelSlot_SetChara(&slot, 3, 0);
  slot.activeFrames = 1;
  slot.flash = 4;
  slot.state = 1;
  EXPECT_EQ(CharaSelSlot_TakeFlags(&slot), 0);
  EXPECT_EQ(CharaSelSlot_Animate(&slot, true), 0);
  EXPECT_EQ(CharaSelSlot_Draw(&slot, false, 100), 0);
  EXPECT_EQ(slot.totalFrames, 1);
  EXPECT_EQ(slot.flash, 3);
  EXPECT_EQ(slot.framesSinceChange, 0);
  slot.state = kSelSlotReady;
  EXPECT_NE(CharaSelSlot_TakeFlags(&slot), 0);
}

TEST(SelectSlot, AnIdleFrameKeepsTheSlotRunning) {
  CharaSelSlot slot;
  CharaSelSlot_Reset(&slot, 0);
  slot.activeFrames = 1;
  for (int32_t i = 0; i < 5; ++i) {
    EXPECT_EQ(CharaSelSlot_TakeFlags(&slot), 0);
    EXPECT_EQ(CharaSelSlot_Animate(&slot, true), 1);
  }
  EXPECT_EQ(slot.framesSinceChange, 5);
  EXPECT_EQ(slot.flaggedFrames, 5);
}

struct FadeCase {
  int32_t color;
  int32_t frames;
  int32_t alpha;
};
class SelectSlotFade : public ::testing::TestWithParam<FadeCase> {};
TEST_P(SelectSlotFade, FadesInBySilhouetteOrColour) {
  const FadeCase& c = GetParam();
  CharaSelSlot slot;
  slot.color = c.color;
  slot.framesSinceChange = c.frames;
  const CharaSelSlotLook look = CharaSelSlot_Look(slot, false, 0);
  EXPECT_EQ(look.alpha, c.alpha) << "colour " << c.color << " frame " << c.frames;
  EXPECT_EQ(look.silhouette, c.color == -1);
}
INSTANTIATE_TEST_SUITE_P(Cases, SelectSlotFade,
                         ::testing::Values(FadeCase{-1, 0, 0}, FadeCase{-1, 14, 112}, FadeCase{-1, 15, 120},
                                           FadeCase{-1, 16, 255}, FadeCase{0, 0, 0}, FadeCase{0, 7, 223},
                                           FadeCase{0, 8, 255}));

TEST(SelectSlot, AFlashLiftsTheColourAndATwoBodyPairStandsItsSpacingApart) {
  CharaSelSlot slot;
  slot.color = 2;
  slot.framesSinceChange = 20;
  slot.flash = 8;
  slot.flashLength = 16;
  EXPECT_EQ(CharaSelSlot_Look(slot, false, 0).rgb, 0x7F7F7Fu);
  const int32_t spacing = CharaSelSlot_GetSpacing();
  CharaSelSlot_SetSpacing(kDefaultPairSpacing);
  slot.twoBody = true;
  const CharaSelSlotLook left = CharaSelSlot_Look(slot, false, 400);
  EXPECT_EQ(left.bodies, 2);
  EXPECT_EQ(left.x[0], 450);
  EXPECT_EQ(left.x[1], 350);
  const CharaSelSlotLook right = CharaSelSlot_Look(slot, true, 400);
  EXPECT_EQ(right.x[0], 350);
  EXPECT_EQ(right.x[1], 450);
  CharaSelSlot_SetSpacing(spacing);
}

TEST(SelectCamera, PutsTheSpritesPixelsOneToOneAtItsPlaceAndMirrorsForFacing) {
  float x = 0, y = 0;
  const CharaSelCamera c = CharaSel_MakeCamera(250, 690, false);
  CharaSel_ProjectPoint(c, 0, 0, 0, &x, &y);
  EXPECT_NEAR(x, 250.0f, 0.01f);
  EXPECT_NEAR(y, 690.0f, 0.01f);
  CharaSel_ProjectPoint(c, 40, -100, 0, &x, &y);
  EXPECT_NEAR(x, 290.0f, 0.01f);
  EXPECT_NEAR(y, 590.0f, 0.01f);
  const CharaSelCamera m = CharaSel_MakeCamera(1030, 690, true);
  CharaSel_ProjectPoint(m, 40, 0, 0, &x, &y);
  EXPECT_NEAR(x, 990.0f, 0.01f);
  // Depth is perspective: a layer pushed back draws towards the centre.
  CharaSel_ProjectPoint(c, 40, 0, 0.5f, &x, &y);
  EXPECT_GT(x, 290.0f);
  EXPECT_LT(x, 640.0f);
}

// ---- the loader ----

// A body loader whose files take as long as the test says: it waits at a
// gate the test opens, and notes each fighter it was asked for.
struct Gate {
  std::mutex m;
  std::condition_variable cv;
  bool open = true;
  std::vector<int32_t> asked;
};
Gate g_gate;

bool GatedLoader(CharaSelSprite* sprite, const CharaSelBodyRequest& body, std::string*) {
  std::unique_lock<std::mutex> hold(g_gate.m);
  g_gate.asked.push_back(body.chara);
  g_gate.cv.wait(hold, [] { return g_gate.open; });
  sprite->chara = body.chara;
  return true;
}

struct LoaderFixture : ::testing::Test {
  void SetUp() override {
    battle::BtlCharaTable() = battle::CBtlCharaTable{};
    for (int32_t i = 0; i < 6; ++i) {
      battle::CBtlCharaTable::Entry e;
      e.in_use = 1;
      e.valid = 1;
      e.chara_no = i;
      e.name_short = "chara" + std::to_string(i);
      battle::BtlCharaTable().entries.push_back(e);
    }
    CharaSelVoice_SetLoader(VoiceLinesThere);
    CharaSelect_SetBodyLoader(GatedLoader);
    g_gate.asked.clear();
    SetGate(true);
  }
  void TearDown() override {
    SetGate(true);
    CharaSelect_StopStatusLoader();
    CharaSelect_SetBodyLoader(nullptr);
    CharaSelVoice_SetLoader(nullptr);
    battle::BtlCharaTable() = battle::CBtlCharaTable{};
  }
  static void SetGate(bool open) {
    {
      std::lock_guard<std::mutex> hold(g_gate.m);
      g_gate.open = open;
    }
    g_gate.cv.notify_all();
  }
  static std::vector<int32_t> Asked() {
    std::lock_guard<std::mutex> hold(g_gate.m);
    return g_gate.asked;
  }
  // Both sides: side 0 on `chara`, side 1 absent.
  static void Step(int32_t chara, int32_t color = 0) {
    CharaSelStatusInput in[2];
    in[0].hasController = true;
    in[0].choosing = true;
    in[0].chara = chara;
    in[0].color = color;
    in[0].cursorChara = chara;
    in[1].chara = -1;
    CharaSelect_StepStatuses(in, true);
  }
  // Steps frames on another thread; false when they did not finish in five
  // seconds (a frame waited for the loader).
  static bool StepsFinish(int32_t frames, int32_t chara) {
    auto done = std::async(std::launch::async, [frames, chara] {
      for (int32_t i = 0; i < frames; ++i) Step(chara);
    });
    if (done.wait_for(std::chrono::seconds(5)) == std::future_status::ready) return true;
    // The frames are held up by the loader: let it go so the test ends.
    SetGate(true);
    done.wait();
    return false;
  }
  // Steps until side 0 shows, at most five seconds.
  static bool StepUntilShown(int32_t chara) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until) {
      Step(chara);
      if (CharaSelect_GetStatus(0)->shown != 0 && CharaSelect_GetStatus(0)->loadState == kSelLoadIdle) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
};

TEST_F(LoaderFixture, ASlowFileDelaysTheFighterNotTheFrame) {
  CharaSelect_StartStatusLoader();
  SetGate(false);
  // Asks for fighter 2: the loader goes to its files.
  ASSERT_TRUE(StepsFinish(1, 2)) << "the frame that asked waited for the loader's file";
  while (Asked().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The loader is held at its file; the frames go on without it.
  const bool finished = StepsFinish(100, 2);
  EXPECT_TRUE(finished) << "a frame waited for the loader's file";
  EXPECT_EQ(CharaSelect_GetStatus(0)->shown, 0) << "shown before it loaded";
  SetGate(true);
  ASSERT_TRUE(StepUntilShown(2));
  EXPECT_EQ(CharaSelect_GetStatus(0)->slot.sprite[0].chara, 2);
}

TEST_F(LoaderFixture, AQuickCursorLoadsOnlyTheFighterItRestsOn) {
  CharaSelect_StartStatusLoader();
  SetGate(false);
  Step(1);
  while (Asked().empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // While 1 loads the cursor passes 2, 3 and 4 and rests on 5.
  for (int32_t c : {2, 3, 4, 5}) ASSERT_TRUE(StepsFinish(3, c));
  SetGate(true);
  ASSERT_TRUE(StepUntilShown(5));
  EXPECT_EQ(Asked(), (std::vector<int32_t>{1, 5}));
  EXPECT_EQ(CharaSelect_GetStatus(0)->slot.sprite[0].chara, 5);
  // Each change started the fade again.
  EXPECT_LT(CharaSelect_GetStatus(0)->fadeA, 1.0f);
}

TEST_F(LoaderFixture, AColourChangeReappliesWithoutLoadingAgain) {
  CharaSelect_StartStatusLoader(false);
  CharaSelect_SetSynchronousLoads(true);
  Step(3, 0);
  Step(3, 0);  // the load is taken: shown
  ASSERT_EQ(Asked(), std::vector<int32_t>{3});
  ASSERT_NE(CharaSelect_GetStatus(0)->shown, 0);
  for (int32_t colour = 1; colour < 4; ++colour) Step(3, colour);
  EXPECT_EQ(Asked(), std::vector<int32_t>{3});
  EXPECT_EQ(CharaSelect_GetStatus(0)->slot.color, 3);
  EXPECT_NE(CharaSelect_GetStatus(0)->shown, 0);
  CharaSelect_SetSynchronousLoads(false);
}

}  // namespace
