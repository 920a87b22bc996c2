// The side profiles' result panel after a versus match: where each side's
// panel slides from and rests, which sides show one (a guest's does not,
// nor a side out of the battle or without a character), and when the win
// demo shows the panels at all.
#include <gtest/gtest.h>

#include "battle/battle_state.h"
#include "battle/view.h"
#include "cards/result_panel.h"
#include "menus/win_demo.h"
#include "save/player_result.h"

using namespace cards;

namespace {

TEST(ResultPanel, TheSidesSlideInFromTheEdgesOverThirtyFrames) {
  EXPECT_EQ(ResultPanel_SideX(0, 0), -484);
  EXPECT_EQ(ResultPanel_SideX(1, 0), 1334);
  EXPECT_EQ(ResultPanel_SideX(0, 15), 16 - 125);
  EXPECT_EQ(ResultPanel_SideX(1, 15), 834 + 125);
  for (int32_t frame : {30, 31, 500}) {
    EXPECT_EQ(ResultPanel_SideX(0, frame), 16) << frame;
    EXPECT_EQ(ResultPanel_SideX(1, frame), 834) << frame;
  }
}

TEST(ResultPanel, OnlyASavedProfileInTheBattleWithACharacterShowsOne) {
  save::ResetProfileSlots();
  battle::BtlState().PlayerData[0].exist = 1;
  battle::BtlState().PlayerData[1].exist = 1;
  ResultPanel panel;
  panel.side = 0;
  panel.chara[0] = 0;
  panel.chara[1] = 1;
  panel.state = 1;
  EXPECT_FALSE(ResultPanel_SideShown(battle::BattleView(battle::BtlState()), panel, 0)) << "a fresh profile is a guest's";
  save::GetProfileSlot(0).profile.fresh = 0;
  save::GetProfileSlot(1).profile.fresh = 0;
  EXPECT_TRUE(ResultPanel_SideShown(battle::BattleView(battle::BtlState()), panel, 0));
  EXPECT_TRUE(ResultPanel_SideShown(battle::BattleView(battle::BtlState()), panel, 1));
  panel.chara[1] = -1;
  EXPECT_FALSE(ResultPanel_SideShown(battle::BattleView(battle::BtlState()), panel, 1)) << "no character";
  panel.chara[1] = 1;
  battle::BtlState().PlayerData[1].exist = 0;
  EXPECT_FALSE(ResultPanel_SideShown(battle::BattleView(battle::BtlState()), panel, 1)) << "not in the battle";
  EXPECT_FALSE(ResultPanel_SideShown(battle::BattleView(battle::BtlState()), panel, 2));
  // Drawn without pictures or fonts: nothing to show, nothing breaks.
  EXPECT_TRUE(SinglePlayResult_Update(battle::BattleView(battle::BtlState()), panel));
  SinglePlayResult_Reset(&panel);
  EXPECT_EQ(panel.side, -1);
  EXPECT_FALSE(SinglePlayResult_Update(battle::BattleView(battle::BtlState()), panel));
  save::ResetProfileSlots();
  battle::BtlState().PlayerData[0].exist = 0;
}

TEST(ResultPanel, TheWinDemoShowsItAfterAnOfflineVersusMatchOnly) {
  struct Case {
    int32_t player, mode, stage;
    bool playing_back, shown;
  };
  const Case cases[] = {
      {0, menus::kNetworkBattleOffline, -1, false, true},
      {1, menus::kNetworkBattleOffline, -1, false, true},
      {-1, menus::kNetworkBattleOffline, -1, false, false},  // nobody won
      {0, menus::kNetworkBattleOffline, 3, false, false},   // a single-play route stage
      {0, menus::kNetworkBattleOffline, -1, true, false},   // a replay
      {0, menus::kNetworkBattleRank, -1, false, false},
      {0, menus::kNetworkBattlePlayer, -1, false, false},
  };
  for (const Case& c : cases) {
    menus::CSceneWinDemo_St st;
    st.Player = c.player;
    st.NetworkBattleMode = c.mode;
    st.Stage = c.stage;
    EXPECT_EQ(menus::WinDemo_ShowsResultPanel(st, c.playing_back), c.shown)
        << c.player << " " << c.mode << " " << c.stage << " " << c.playing_back;
  }
}

}  // namespace
