// A character's use is counted once a match: an arcade start through the
// light select counts it at the start, and the preparation of the first
// match leaves it out; every later match of the run counts it.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "battle/battle_setup.h"
#include "battle/battle_state.h"
#include "battle/view.h"
#include "core/battle_setting.h"
#include "core/mode_words.h"
#include "input/pad_input.h"
#include "save/sys_save_data.h"
#include "scene/scene_control.h"
#include "select/battle_slot_list.h"
#include "select/chara_select.h"
#include "select/light_select.h"
#include "vs_screen/battle_prep.h"

using namespace selection;

namespace {

void ResetAll() {
  scene::ResetSceneGlobals();
  save::sysdata::Reset();
  input::ResetPadInputState();
  core::g_BtlSetting = core::CBtlSetting{};
  core::g_BtlSceneWords = core::BtlSceneWords{};
  for (int32_t s = 0; s < kSelectSlotCount; ++s) CharaSelectSlot_Reset(s);
  LightSelect_TakeCountedSide();
}

TEST(CharaUseCount, AnArcadeStartAndEachOfItsMatchesCountOneUseEach) {
  ResetAll();
  scene::SingleMenuSession single;
  LightSelectScene light{single, battle::BattleView(battle::BtlState()), battle::BtlState()};
  CCharaSelectLite& r = light.NewRequest();
  r.SetLocalSide(1);
  CharaSelectLiteEntry e;
  e.chara = 1;
  e.color = 2;
  r.SetEntry(1, e);
  r.SetPad(1, 0);
  r.SetMode(0);  // arcade
  light.Enter();
  int32_t result = -1;
  for (int32_t n = 0; n < 5000 && result < 0; ++n) {
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    result = light.Update();
  }
  ASSERT_GE(result, 0);
  light.Release();
  ASSERT_NE(save::sysdata::Chara(1), nullptr);
  EXPECT_EQ(save::sysdata::Chara(1)->use_count, 1u) << "the start";
  ASSERT_EQ(CharaSelectSlot_GetKind(1), 0);
  BattlePrep_CountPlayersCharaUse(battle::BattleView(battle::BtlState()));
  EXPECT_EQ(save::sysdata::Chara(1)->use_count, 1u) << "the first match was counted at the start";
  BattlePrep_CountPlayersCharaUse(battle::BattleView(battle::BtlState()));
  EXPECT_EQ(save::sysdata::Chara(1)->use_count, 2u) << "the second match";
  ResetAll();
}

}  // namespace
