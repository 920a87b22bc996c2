// The score-attack result as a player sees it once the reveal is over: a
// cleared three-stage run of demo_a with its stage scores, total, best,
// grade and the new-record mark, drawn with the demo data set's font and
// words, must match the reference picture kept beside this test (quarter
// size). After a meant change, rewrite it and look at it before committing:
//   GFX_WRITE_REFERENCE=1 build/test/tests/menus/menus_tests --gtest_filter='AcResultPicture*'
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/gfx_fixture.h"
#include "support/reference_image.h"
#include "battle/battle_setup.h"
#include "battle/battle_state.h"
#include "battle/view.h"
#include "gfx/bmfont.h"
#include "gfx/font_texture.h"
#include "menus/arcade.h"
#include "menus/framework_scenes.h"
#include "save/player_result.h"
#include "scene/scene_control.h"
#include "scene/system_strings.h"
#include "support/scene_context_fixture.h"

namespace {

using namespace menus;

class AcResultPicture : public gfx::GfxDeviceTest {};

TEST_F(AcResultPicture, ACleanedScoreRunShowsItsStagesTotalBestAndGrade) {
  gfx::DemoDataRoot demo;
  gfx::CreateTextDrawList();
  scene::LoadSystemStringTable();
  ASSERT_EQ(gfx::LoadBMFont("./grpdat/Font/NewCezanne-B_18.fnt", 0, 0, 0), 1);
  save::ResetProfileSlots();
  battle::CBtlPcInfo& info = battle::BtlState().BtlPcInfo[0];
  info.Reset(1);
  info.chara_no = 0;
  info.stage_route.loaded = 1;
  info.stage_route.count = 3;
  info.route_index = 3;
  info.time_attack_cleared = 1;
  info.stage_scores[0] = 123456;
  info.stage_scores[1] = 234567;
  info.stage_scores[2] = 345678;
  info.total_score = 703701;
  save::GetProfileSlot(0).profile.UpdateBestScore(0, 50000000);
  ResetFrameworkSceneState();
  scene::g_SceneControl.ChangeTo(8);
  for (int i = 0; i < 340; ++i) {
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
    SceneProc_ArcadeResult(test_support::UnbrokenSession(), battle::BattleView(battle::BtlState()), 0);
  }
  ASSERT_EQ(AcResultScene_State(), 4);
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  SceneProc_ArcadeResult(test_support::UnbrokenSession(), battle::BattleView(battle::BtlState()), 0);
  const std::vector<uint32_t> screen = RenderScreen();
  EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(screen),
                                      std::string(GAME_SOURCE_DIR) + "/tests/menus/data/ac_result_score.png"),
            0);
  ReleaseAllSceneResources(test_support::CountingSystemScreens());
  ResetFrameworkSceneState();
  info.Reset(1);
  save::ResetProfileSlots();
  scene::SystemStringTable_FreeAll();
  gfx::UnloadAllBMFonts();
  gfx::ReleaseTextDrawList();
  scene::ResetSceneGlobals();
}

}  // namespace
