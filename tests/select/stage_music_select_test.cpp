// The select's stage and music select: the panel opens on the music entry
// the mode group chose last, and its decision gives the battle's stage and
// the scripts' selected music.
#include <gtest/gtest.h>

#include <memory>

#include "battle/battle_choices.h"
#include "battle/data/stage_list.h"
#include "core/battle_setting.h"
#include "save/sys_save_data.h"
#include "select/bg_select.h"
#include "select/stage_music_select.h"
#include "battle/battle_state.h"

using namespace selection;

namespace {

class StageMusicSelectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    battle::BtlBg_FreeList();
    battle::BgList_LoadText("BgList <- { Bg_001 = {}, Bg_002 = {}, BgSelectList = [1, 2] };");
    BgSelect_LoadBgmTableFromText("[00]\r\nname=Track\r\nnum=7\r\n[01]\r\nname=Other\r\nnum=8\r\n");
    core::g_BtlSetting = core::CBtlSetting{};
    host_.Reset();
  }
  void TearDown() override {
    BgSelect().Release();
    BgSelect_FreeBgmTable();
    battle::BtlBg_FreeList();
    core::g_BtlSetting = core::CBtlSetting{};
    battle::BtlState().BtlChoices = battle::BtlChoices{};
  }
  // Opens the panel, moves the stage right and the music down `downs`
  // times, decides; the stage the select receives.
  int32_t Choose(int32_t downs) {
    host_.Start(0);
    int32_t stage = -1;
    int32_t r = 0;
    for (int i = 0; i < CBgSelect::kFadeFrames; ++i) r = host_.Step(0, false, false, &stage);
    r = host_.Step(6, false, false, &stage);
    for (int i = 0; i < downs; ++i) r = host_.Step(2, false, false, &stage);
    r = host_.Step(0, true, false, &stage);
    for (int i = 0; i < 20 && r == 0; ++i) r = host_.Step(0, false, false, &stage);
    EXPECT_EQ(r, 1);
    return stage;
  }
  std::unique_ptr<save::sysdata::SysSaveData> record_ = save::sysdata::NewRecord();
  StageMusicSelect host_{battle::BtlState(), *record_};
};

TEST_F(StageMusicSelectTest, TheDecisionGivesStageAndMusicAndEachModeGroupKeepsItsEntry) {
  core::g_BtlSetting.SetGameMode(1);
  // From the theme entry down past random and no music to the first track.
  EXPECT_EQ(Choose(3), 1);
  EXPECT_EQ(battle::BtlState().BtlChoices.select_bgm, 7);
  EXPECT_EQ(host_.RememberedMusicEntry(2), 7);
  // The next versus opens on that track; one down is the next one.
  EXPECT_EQ(Choose(1), 1);
  EXPECT_EQ(battle::BtlState().BtlChoices.select_bgm, 8);
  // Training keeps its own entry: it still opens on the theme, whose choice
  // leaves the scripts' selected music at -1.
  core::g_BtlSetting.SetGameMode(3);
  EXPECT_EQ(host_.RememberedMusicEntry(0), -1);
  EXPECT_EQ(Choose(0), 1);
  EXPECT_EQ(battle::BtlState().BtlChoices.select_bgm, -1);
  EXPECT_EQ(host_.RememberedMusicEntry(0), -1);
  EXPECT_EQ(host_.RememberedMusicEntry(2), 8);
}

}  // namespace
