// What a player sees after losing an arcade stage: the continue countdown
// over the win demo's backdrop, and the game over once the count has run
// out, drawn with the demo data set's font and words, must match the
// reference pictures kept beside this test (quarter size). After a meant
// change, rewrite them and look at them before committing:
//   GFX_WRITE_REFERENCE=1 build/test/tests/menus/menus_tests --gtest_filter='WinDemoPicture*'
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/gfx_fixture.h"
#include "support/reference_image.h"
#include "battle/battle_result.h"
#include "battle/battle_setup.h"
#include "core/battle_setting.h"
#include "core/main_script_vm.h"
#include "core/mode_words.h"
#include "gfx/bmfont.h"
#include "gfx/font_texture.h"
#include "menus/framework_scenes.h"
#include "menus/win_demo.h"
#include "menus/win_demo_scene.h"
#include "scene/credit_service.h"
#include "scene/pani_script.h"
#include "scene/scene_control.h"
#include "scene/system_strings.h"
#include "menus_null_hosts.h"
#include "support/scene_context_fixture.h"

namespace {

using namespace menus;

class WinDemoPicture : public gfx::GfxDeviceTest {};

TEST_F(WinDemoPicture, TheContinueCountdownAndTheGameOverMatchTheReferences) {
  gfx::DemoDataRoot demo;
  gfx::CreateTextDrawList();
  scene::LoadSystemStringTable();
  ASSERT_EQ(gfx::LoadBMFont("./grpdat/Font/NewCezanne-B_18.fnt", 0, 0, 0), 1);
  core::BattleScript_CreateVM();
  // The scripts' tables, as the game's start-up binds them.
  scene::RegisterScriptPAni(core::BattleScript_GetVM()->GetVM());
  RegisterScriptSceneWinDemo(core::BattleScript_GetVM()->GetVM());
  ResetFrameworkSceneState();
  ResetWinDemoScene();
  scene::ResetAppCreditState();
  core::g_BtlSetting.SetMode(0, core::kSinglePlayNormal);
  battle::BtlResultRecord& r = battle::BtlResult_Get();
  r = battle::BtlResultRecord{};
  r.winner = 1;
  r.result_code = battle::kResultMainLost;
  r.side_flag[1] = 1;
  scene::g_SceneControl.scene_no = 12;
  core::SceneEntryCode = 1;
  for (int f = 0; f < 3000 && WinDemoScene().phase != kWinDemoPhaseContinue; ++f) {
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
    scene::ApplySceneChange(WinDemoScene_Run(menus_test::NullWinDemo()));
    // The demo ends by a player's button; here its voice's end does it.
    if (WinDemoScene().phase == kWinDemoPhaseDemo) WinDemoScene().end_counter = 200;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ASSERT_EQ(WinDemoScene().phase, kWinDemoPhaseContinue);
  // Four seconds into the count.
  scene::GetAppCredit().players[0].countdown_remaining = 5 * 60 + 30;
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  scene::ApplySceneChange(WinDemoScene_Run(menus_test::NullWinDemo()));
  std::vector<uint32_t> screen = RenderScreen();
  EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(screen),
                                      std::string(GAME_SOURCE_DIR) + "/tests/menus/data/continue_count.png"),
            0);
  // The count runs out: game over.
  scene::GetAppCredit().players[0].state = 0;
  for (int f = 0; f < 200 && scene::g_SceneControl.scene_no == 12; ++f) {
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
    scene::ApplySceneChange(WinDemoScene_Run(menus_test::NullWinDemo()));
  }
  ASSERT_EQ(scene::g_SceneControl.scene_no, 18);
  core::SceneEntryCode = 1;
  for (int f = 0; f < 3000 && GetFrameworkSceneState().loader_state[0] != 2; ++f) {
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
    scene::ApplySceneChange(SceneProc_GameOver(test_support::UnbrokenSession()));
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  for (int f = 0; f < 10; ++f) {
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
    scene::ApplySceneChange(SceneProc_GameOver(test_support::UnbrokenSession()));
  }
  ASSERT_EQ(scene::g_SceneControl.scene_no, 18);  // its script holds it
  screen = RenderScreen();
  EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(screen),
                                      std::string(GAME_SOURCE_DIR) + "/tests/menus/data/game_over.png"),
            0);
  ReleaseAllSceneResources(test_support::CountingSystemScreens());
  ResetWinDemoScene();
  ResetFrameworkSceneState();
  scene::ResetAppCreditState();
  core::g_BtlSetting.SetMode(0, 0);
  core::BattleScript_Release();
  scene::SystemStringTable_FreeAll();
  gfx::UnloadAllBMFonts();
  gfx::ReleaseTextDrawList();
  scene::ResetSceneGlobals();
}

// A cleared run's last screen is a picture of its own, not words on black.
TEST_F(WinDemoPicture, TheGameClearShowsItsPicture) {
  gfx::DemoDataRoot demo;
  gfx::CreateTextDrawList();
  scene::LoadSystemStringTable();
  ASSERT_EQ(gfx::LoadBMFont("./grpdat/Font/NewCezanne-B_18.fnt", 0, 0, 0), 1);
  core::BattleScript_CreateVM();
  scene::RegisterScriptPAni(core::BattleScript_GetVM()->GetVM());
  ResetFrameworkSceneState();
  scene::ResetAppCreditState();
  scene::g_SceneControl.ChangeToGameClear(0);
  core::SceneEntryCode = 1;
  for (int f = 0; f < 3000 && GetFrameworkSceneState().loader_state[1] != 2; ++f) {
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
    scene::ApplySceneChange(SceneProc_GameClear(test_support::UnbrokenSession()));
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  for (int f = 0; f < 10; ++f) {
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
    scene::ApplySceneChange(SceneProc_GameClear(test_support::UnbrokenSession()));
  }
  ASSERT_EQ(scene::g_SceneControl.scene_no, 19);  // its script holds it
  const std::vector<uint32_t> screen = RenderScreen();
  EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(screen),
                                      std::string(GAME_SOURCE_DIR) + "/tests/menus/data/game_clear.png"),
            0);
  ReleaseAllSceneResources(test_support::CountingSystemScreens());
  ResetFrameworkSceneState();
  scene::ResetAppCreditState();
  core::BattleScript_Release();
  scene::SystemStringTable_FreeAll();
  gfx::UnloadAllBMFonts();
  gfx::ReleaseTextDrawList();
  scene::ResetSceneGlobals();
}

}  // namespace
