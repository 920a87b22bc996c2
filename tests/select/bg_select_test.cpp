// The stage and music select: its lists, its time limit, its decisions and
// the ignore marks.
#include <gtest/gtest.h>

#include "battle/chara_table.h"
#include "battle/stage_list.h"
#include "core/random.h"
#include "select/bg_select.h"

using namespace selection;

namespace {

constexpr const char* kMusicList =
    "[00]\r\nname=First\r\nnum=5\r\n"
    "[02]\r\nname=Second\r\n"  // no "num": music 1
    "[07]\r\nname=Third\r\nnum=12\r\nDLC=3\r\n";

class BgSelectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    battle::BtlBg_FreeList();
    battle::BgList_LoadText("BgList <- { Bg_001 = {}, Bg_002 = {}, Bg_003 = { SelectDisable = 1 },"
                            " BgSelectList = [2, 3, 1, 2] };");
    BgSelect_LoadBgmTableFromText(kMusicList);
    BgSelect_ResetMarks();
    BgSelect_SetLastDecidedBgm(-1);
    battle::g_BtlCharaTable = battle::CBtlCharaTable{};
    battle::CBtlCharaTable::Entry e;
    e.in_use = e.valid = 1;
    e.bgm = 44;
    battle::g_BtlCharaTable.entries.push_back(e);
    panel_ = CBgSelect{};
    panel_.theme_chara = 0;
  }
  void TearDown() override {
    battle::BtlBg_FreeList();
    BgSelect_FreeBgmTable();
    BgSelect_ResetMarks();
    battle::g_BtlCharaTable = battle::CBtlCharaTable{};
  }
  // Opened and faded in, fed from outside.
  void OpenActive(bool free_mode) {
    panel_.Setup(free_mode, false);
    panel_.external_input = true;
    panel_.Open();
    for (int i = 0; i < CBgSelect::kFadeFrames; ++i) panel_.Update();
    ASSERT_EQ(panel_.state, CBgSelect::kActive);
  }
  void Step(int32_t direction, bool decide = false, bool cancel = false) {
    panel_.external_direction = direction;
    panel_.external_decide = decide;
    panel_.external_cancel = cancel;
    panel_.Update();
    panel_.external_direction = 0;
    panel_.external_decide = panel_.external_cancel = false;
  }
  // Steps until the panel closes (at most a few frames after a decision).
  void RunOut() {
    for (int i = 0; i < 20 && panel_.result == CBgSelect::kRunning; ++i) panel_.Update();
  }
  CBgSelect panel_;
};

TEST_F(BgSelectTest, ListsHoldTheRandomStageAndTheFixedMusicFirst) {
  panel_.Setup(false, false);
  // The random entry, then the select list's stages in order, each once;
  // stage 3 is not offered.
  ASSERT_EQ(panel_.stages.size(), 3u);
  EXPECT_EQ(panel_.stages[0].number, 0);
  EXPECT_EQ(panel_.stages[1].number, 2);
  EXPECT_EQ(panel_.stages[2].number, 1);
  ASSERT_EQ(panel_.music.size(), 6u);
  const int32_t numbers[6] = {-1, 0, -2, 5, 1, 12};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(panel_.music[i].number, numbers[i]) << i;
  EXPECT_EQ(panel_.music[5].content, 3);
  EXPECT_EQ(panel_.timer, CBgSelect::kTimerFrames);
  // Without a list file only the fixed entries are offered.
  BgSelect_LoadBgmTableFromText(nullptr);
  panel_.Setup(false, false);
  EXPECT_EQ(panel_.music.size(), 3u);
}

TEST_F(BgSelectTest, MovesWrapAndADecisionGivesTheStageAndMusic) {
  OpenActive(false);
  Step(4);  // left from the random entry wraps to the last stage
  EXPECT_EQ(panel_.stage_cursor, 2);
  Step(6);
  EXPECT_EQ(panel_.stage_cursor, 0);
  Step(6);
  Step(8);  // up from the theme entry wraps to the last track
  EXPECT_EQ(panel_.music_cursor, 5);
  Step(0, true);
  RunOut();
  EXPECT_EQ(panel_.result, CBgSelect::kDecided);
  EXPECT_EQ(panel_.decided_stage, 2);
  EXPECT_EQ(panel_.decided_music, 12);
  EXPECT_EQ(BgSelect_LastDecidedBgm(), 12);
  EXPECT_FALSE(BgSelect_LastDecidedTheme());
}

TEST_F(BgSelectTest, TheTimeLimitDecidesAndOnlyFreeModeCancels) {
  OpenActive(false);
  Step(0, false, true);  // cancel is not offered with a time limit
  EXPECT_EQ(panel_.state, CBgSelect::kActive);
  for (int i = 0; i < CBgSelect::kTimerFrames && panel_.state == CBgSelect::kActive; ++i) panel_.Update();
  EXPECT_EQ(panel_.state, CBgSelect::kClosingDecided);
  RunOut();
  EXPECT_EQ(panel_.result, CBgSelect::kDecided);

  OpenActive(true);
  EXPECT_EQ(panel_.timer, -1);
  for (int i = 0; i < CBgSelect::kTimerFrames + 10; ++i) panel_.Update();
  EXPECT_EQ(panel_.state, CBgSelect::kActive);
  Step(0, false, true);
  RunOut();
  EXPECT_EQ(panel_.result, CBgSelect::kCancelled);
}

TEST_F(BgSelectTest, TheThemeEntryAndTheRandomEntryResolveTheirMusic) {
  panel_.Setup(false, false);
  panel_.SelectBgm(-1, true);
  EXPECT_TRUE(panel_.theme_flag);
  EXPECT_EQ(panel_.decided_music, 44);
  panel_.context.online_match = true;
  panel_.DecideBgm();
  EXPECT_EQ(panel_.decided_music, -1);
  panel_.SelectBgm(0, true);
  EXPECT_TRUE(panel_.random_flag);
  EXPECT_EQ(panel_.decided_music, 0);
  panel_.context.online_match = false;
  // Offline the random entry draws one of the tracks not marked ignored.
  ASSERT_TRUE(BgSelect_ToggleBgmMark(panel_, 5));
  for (int32_t seed = 1; seed < 40; ++seed) {
    core::RandGen_Seed(core::GetMasterRandGen(), seed);
    panel_.DecideBgm();
    EXPECT_TRUE(panel_.decided_music == 1 || panel_.decided_music == 12) << panel_.decided_music;
  }
  // Nothing to draw from gives music 1.
  BgSelect_LoadBgmTableFromText(nullptr);
  panel_.Setup(false, false);
  EXPECT_EQ(panel_.PickRandomBgm(10), 1);
  // An absent number puts the cursor on the first entry.
  panel_.SelectBgm(77, false);
  EXPECT_EQ(panel_.music_cursor, 0);
}

TEST_F(BgSelectTest, MarksKeepEnoughEntriesUnmarked) {
  panel_.Setup(false, false);
  // Stage 90 starts marked; three stages in the list allow one mark in all.
  EXPECT_TRUE(BgSelect_IsStageIgnored(90));
  EXPECT_FALSE(BgSelect_ToggleStageMark(panel_, 2));
  EXPECT_TRUE(BgSelect_ToggleStageMark(panel_, 90));
  EXPECT_TRUE(BgSelect_ToggleStageMark(panel_, 2));
  EXPECT_FALSE(BgSelect_ToggleStageMark(panel_, 1));
  EXPECT_FALSE(BgSelect_ToggleStageMark(panel_, 0));
  EXPECT_FALSE(BgSelect_ToggleStageMark(panel_, 128));
  // Six music entries allow two marks; negative numbers are never marked.
  EXPECT_TRUE(BgSelect_ToggleBgmMark(panel_, 5));
  EXPECT_TRUE(BgSelect_ToggleBgmMark(panel_, 12));
  EXPECT_FALSE(BgSelect_ToggleBgmMark(panel_, 1));
  EXPECT_FALSE(BgSelect_ToggleBgmMark(panel_, -2));
  EXPECT_TRUE(BgSelect_ToggleBgmMark(panel_, 12));
  EXPECT_FALSE(BgSelect_IsBgmIgnored(12));
}

}  // namespace
