// The light character select (scene 42): the request a menu leaves, the
// visit's steps with its loader thread, the mode table, and what the two
// sides end with in the selection records, the battle information and the
// player pads.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "battle/battle_setup.h"
#include "battle/battle_state.h"
#include "battle/view.h"
#include "core/battle_setting.h"
#include "core/mode_words.h"
#include "input/pad_input.h"
#include "scene/game_session.h"
#include "save/sys_save_data.h"
#include "scene/scene_control.h"
#include "scene/scene_loader.h"
#include "select/battle_slot_list.h"
#include "select/chara_select.h"
#include "select/light_select.h"

using namespace selection;

namespace {

class LightSelectTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetAll(); }
  void TearDown() override {
    light_.Release();
    scene::SceneLoader_SetFailThreadCreation(false);
    ResetAll();
  }
  void ResetAll() {
    scene::ResetSceneGlobals();
    save::sysdata::Reset();
    input::ResetPadInputState();
    core::g_BtlSetting = core::CBtlSetting{};
    core::g_BtlSceneWords = core::BtlSceneWords{};
    for (int32_t s = 0; s < kSelectSlotCount; ++s) CharaSelectSlot_Reset(s);
    for (int32_t s = 0; s < 2; ++s) {
      battle::BtlState().BtlPcInfo[s] = battle::CBtlPcInfo{};
      battle::BtlState().BtlPlayerSettings[s] = battle::BtlPlayerSettings{};
      g_CharaSelectPlayer[s] = CharaSelectPlayer{};
    }
    single_.light_select = scene::SingleMenuLightSelectRequest{};
    light_.Release();
  }
  // A request of side `local` playing `chara` in `colour` with pad `pad`.
  void Request(int32_t mode, int32_t local = 0, int32_t chara = 1, int32_t colour = 5, int32_t pad = 0) {
    CCharaSelectLite& r = light_.NewRequest();
    r.SetLocalSide(local);
    CharaSelectLiteEntry e;
    e.chara = chara;
    e.color = colour;
    e.input = 0x21;
    r.SetEntry(local, e);
    r.SetPad(local, pad);
    r.SetMode(mode);
    request_ = &r;
  }
  // One frame: the thread gets a moment while the visit waits for it.
  int32_t Step() {
    if (light_.Progress().state == kLightStateLoading) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return light_.Update();
  }
  // Steps the visit until done (at most `limit` steps); the steps taken.
  int32_t RunVisit(int32_t limit = 5000) {
    light_.Enter();
    for (int32_t n = 1; n <= limit; ++n) {
      if (Step() >= 0) return n;
    }
    return -1;
  }

  // The session's words the single-player menu leaves its request in.
  scene::SingleMenuSession single_;
  LightSelectScene light_{single_, battle::BattleView(battle::BtlState()), battle::BtlState()};
  CCharaSelectLite* request_ = nullptr;
};

TEST_F(LightSelectTest, TheModesSetUpTheirGameAndLeadToTheirScene) {
  struct Case {
    int32_t mode;
    int32_t game_mode;
    int32_t kind;
    int32_t code;  // 4: the battle preparation, others: the arcade menu
  };
  const Case cases[] = {
      {0, 0, core::kSinglePlayNormal, 0},      {1, 0, core::kSinglePlayScoreAttack, 1},
      {2, 0, core::kSinglePlayTimeAttack, 2},  {3, 0, core::kSinglePlaySurvival, 3},
      {4, 5, core::kSinglePlayCpuBattle, 4},   {5, 0, 6, 5},
      {6, 0, 7, 6},
      // A mode nobody knows still leaves the black screen, for the arcade
      // menu, with no kind it acts on.
      {7, 0, 8, 0},                            {-1, 0, 8, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    ResetAll();
    Request(c.mode);
    EXPECT_EQ(LightSelect_ModeSetup(c.mode).gameMode, c.game_mode);
    EXPECT_EQ(LightSelect_ModeSetup(c.mode).kind, c.kind);
    ASSERT_GT(RunVisit(), 0);
    EXPECT_EQ(LightSelect_ResultCode(c.mode), c.code);
    EXPECT_EQ(core::g_BtlSetting.GetGameMode(), c.game_mode);
    // Game mode 0 leaves the kind pending for the arcade menu to take up.
    if (c.game_mode == 0) {
      EXPECT_EQ(core::g_BtlSetting.GetPendingKind(), c.kind);
    }
    EXPECT_EQ(scene::g_SceneWords.lite_select_done, 1);
  }
}

TEST_F(LightSelectTest, TheVisitWaitsForItsLoaderThenAppliesThePicksAndEnds) {
  Request(0);
  EXPECT_TRUE(light_.Pending());
  light_.Enter();
  EXPECT_EQ(light_.Update(), -1);
  EXPECT_EQ(light_.Progress().state, kLightStateLoading);
  // Nothing is applied while the loader may run.
  EXPECT_EQ(CharaSelectSlot_GetChara(0), 0);
  int32_t steps = 1;
  int32_t code = -1;
  while (code < 0 && steps < 5000) {
    code = Step();
    ++steps;
  }
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(light_.Pending());
  EXPECT_TRUE(light_.Progress().done);
  EXPECT_EQ(light_.Progress().state, kLightStateIdle);
  EXPECT_EQ(light_.Progress().totalFrames, steps);
  // The dispatcher joins again once done: harmless, as a second release is.
  light_.Loader()->Join();
  light_.Release();
}

TEST_F(LightSelectTest, WithoutAThreadTheVisitStillEnds) {
  scene::SceneLoader_SetFailThreadCreation(true);
  Request(0);
  EXPECT_EQ(RunVisit(), 4);
  EXPECT_FALSE(light_.Pending());
  EXPECT_EQ(CharaSelectSlot_GetChara(0), 1);
}

TEST_F(LightSelectTest, OnlyTheLocalSideGetsItsCharacterInTheBattleInformation) {
  for (int32_t local = 0; local < 2; ++local) {
    SCOPED_TRACE(local);
    ResetAll();
    // A match of the computer's left both records to the computer.
    CharaSelectSlot_SetKind(0, 1);
    CharaSelectSlot_SetKind(1, 1);
    battle::BtlState().BtlPcInfo[local].win_count = 3;
    Request(0, local, 1, 5, 2);
    ASSERT_GT(RunVisit(), 0);
    const int32_t other = local ^ 1;
    // The selection records hold both entries: the local pick and the other
    // side's cleared entry.
    EXPECT_EQ(CharaSelectSlot_GetChara(local), 1);
    EXPECT_EQ(CharaSelectSlot_GetColor(local), 5);
    EXPECT_EQ(CharaSelectSlot_GetInput(local), 0x21);
    EXPECT_EQ(CharaSelectSlot_GetTeam(local), local);
    EXPECT_EQ(CharaSelectSlot_GetKind(local), 0);
    EXPECT_EQ(CharaSelectSlot_GetChara(other), 0);
    EXPECT_EQ(CharaSelectSlot_GetTeam(other), other);
    EXPECT_EQ(CharaSelectSlot_GetKind(other), 1);
    EXPECT_EQ(g_CharaSelectPlayer[local].chara, 1);
    EXPECT_EQ(g_CharaSelectPlayer[local].color, 5);
    EXPECT_EQ(g_CharaSelectPlayer[local].option, 0x21);
    // The player's pick is decided, so that the opponent's colour is
    // chosen around it.
    EXPECT_EQ(g_CharaSelectPlayer[local].locked, 1);
    EXPECT_EQ(g_CharaSelectPlayer[other].locked, 0);
    // The battle information: the route gives the other side its opponent.
    EXPECT_EQ(battle::BtlState().BtlPcInfo[local].chara_no, 1);
    EXPECT_EQ(battle::BtlState().BtlPcInfo[local].colour, 5);
    EXPECT_EQ(battle::BtlState().BtlPcInfo[local].win_count, 0);
    EXPECT_EQ(battle::BtlState().BtlPcInfo[other].chara_no, -1);
    EXPECT_EQ(battle::BtlState().BtlPlayerSettings[local].input, 0x21);
    // The pads: the local side's device, the other side none.
    EXPECT_EQ(input::GetPlayerPad(local), 2);
    EXPECT_EQ(input::GetPlayerPad(other), -1);
    EXPECT_EQ(core::g_BtlSceneWords.active_player, local);
    // One use of the character counted.
    ASSERT_NE(save::sysdata::Chara(1), nullptr);
    EXPECT_EQ(save::sysdata::Chara(1)->use_count, 1u);
  }
}

TEST_F(LightSelectTest, OnlyAModeBeyondTheTableGivesBothSidesTheirCharacter) {
  const int32_t modes[] = {kLightModeLessons, kLightModeLast + 1};
  for (int32_t mode : modes) {
    SCOPED_TRACE(mode);
    ResetAll();
    Request(mode, 0, 1, 2);
    CharaSelectLiteEntry other;
    other.chara = 1;
    request_->SetEntry(1, other);
    ASSERT_GT(RunVisit(), 0);
    EXPECT_EQ(battle::BtlState().BtlPcInfo[0].chara_no, 1);
    EXPECT_EQ(battle::BtlState().BtlPcInfo[1].chara_no, mode == kLightModeLessons ? -1 : 1);
    EXPECT_EQ(CharaSelectSlot_GetChara(1), 1);
  }
}

TEST_F(LightSelectTest, TheSingleMenusRequestIsTakenOverOnce) {
  scene::SingleMenuLightSelectRequest& m = single_.light_select;
  m.pending = 1;
  m.side = 1;
  m.chara = 1;
  m.colour = 7;
  m.controller = 3;
  m.kind = 2;
  EXPECT_TRUE(light_.TakeSingleMenuRequest());
  EXPECT_FALSE(light_.TakeSingleMenuRequest());
  const CCharaSelectLite& r = light_.Request();
  EXPECT_EQ(r.localSide, 1);
  EXPECT_EQ(r.side[1].chara, 1);
  EXPECT_EQ(r.side[1].color, 7);
  EXPECT_EQ(r.side[0].chara, 0);
  EXPECT_EQ(r.pad[1], 3);
  EXPECT_EQ(r.pad[0], -1);
  EXPECT_EQ(r.mode, 2);
  EXPECT_TRUE(light_.Pending());
}

}  // namespace
