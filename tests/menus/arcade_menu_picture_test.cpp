// The arcade menu (scene 6) with nothing pending, as a player sees it: its
// four rows faded in, the score-attack route picker over demo_a's route and
// the timed training's opponent strip, with the player's plate under them, drawn with the demo data set's
// characters and font, must match the reference pictures kept beside this
// test (quarter size). No flow of the game reaches the menu with nothing
// pending (every single-play start names its kind), so its pictures are
// kept here. After a meant change, rewrite them and look at them before
// committing:
//   GFX_WRITE_REFERENCE=1 build/test/tests/menus/menus_tests --gtest_filter='ArcadeMenuPicture*'
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/gfx_fixture.h"
#include "support/reference_image.h"
#include "battle/battle_setup.h"
#include "battle/battle_state.h"
#include "battle_view/player_plate.h"
#include "battle/data/chara_table.h"
#include "core/battle_setting.h"
#include "core/mode_words.h"
#include "core/script_host.h"
#include "gfx/bmfont.h"
#include "gfx/font_texture.h"
#include "menus/arcade_menu.h"
#include "save/player_result.h"
#include "scene/scene_control.h"
#include "menus_null_hosts.h"

namespace {

using namespace menus;

class ArcadeMenuPicture : public gfx::GfxDeviceTest {};

// The plate as the shell draws it: the side profile's parts and texts.
struct ProfilePlateHost : AcMenuPlateHost {
  battle_view::PlateTextures plate;
  void Load(int32_t side) override {
    battle_view::PlayerPlate_LoadProfileParts(&plate, battle::BtlState().BtlPcInfo[side], side);
  }
  void Draw(int32_t side, int32_t x, int32_t y, int32_t alpha, int32_t priority) override {
    battle_view::PlayerPlate_Draw(nullptr, plate,
                                  battle_view::PlayerPlate_ProfileView(side, battle::BtlState().BtlPcInfo[side].chara_no),
                                  x, y, alpha, priority);
  }
  void Release() override { battle_view::PlateTextures_Free(&plate); }
  void ResetTrainingSettings() override {}
};

TEST_F(ArcadeMenuPicture, TheRowsTheRoutePickerAndTheOpponentStripMatchTheReferences) {
  gfx::DemoDataRoot demo;
  gfx::CreateTextDrawList();
  ASSERT_EQ(gfx::LoadBMFont("./grpdat/Font/NewCezanne-B_18.fnt", 0, 0, 0), 1);
  core::CSquirrel vm(1024);
  ASSERT_TRUE(battle::CBtlCharaTable_Load(&battle::BtlCharaTable(), &vm));
  const battle::CBtlPcInfo kept = battle::BtlState().BtlPcInfo[0];
  const core::CBtlSetting kept_setting = core::g_BtlSetting;
  core::g_BtlSceneWords.active_player = 0;
  battle::BtlState().BtlPcInfo[0].chara_no = 0;  // demo_a
  battle::BtlState().BtlPcInfo[0].ResetMatch(1);
  core::g_BtlSetting.ResetMode(core::kSinglePlayNone);
  // The player's card: a name, demo_a's record and the demo's second plate
  // base.
  save::ResetProfileSlots();
  CPlayerResult& profile = save::GetProfileSlot(0).profile;
  PlayerRecord_SetDisplayName(&profile, "Player One");
  profile.SetBattles(0, CPlayerResult::kTotalRow, 12);
  profile.SetWins(0, CPlayerResult::kTotalRow, 9);
  profile.SetCountByKind(battle_view::kPlateBase, 2);
  ProfilePlateHost plate_host;
  menus_test::TestPlates() = &plate_host;
  scene::g_SceneControl.scene_no = scene::scene_no::kArcadeMenu;
  core::SceneEntryCode = 1;
  menus_test::RunAcMenu();  // the entry
  CScene_AcMenu* m = AcMenuScene_Get();
  ASSERT_NE(m, nullptr);
  const std::string data = std::string(GAME_SOURCE_DIR) + "/tests/menus/data/";
  // One frame of the scene, drawn.
  auto frame = [this]() {
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
    scene::ApplySceneChange(AcMenuScene_Update());
    AcMenuScene_Draw();
    return RenderScreen();
  };
  // Faded in, every row slid into place, the cursor's row lit.
  for (int f = 0; f < 60; ++f) {
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
    scene::ApplySceneChange(AcMenuScene_Update());
  }
  ASSERT_EQ(m->state, kAcMenuRows);
  std::vector<uint32_t> screen = frame();
  EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(screen), data + "arcade_menu_rows.png"), 0);
  // The score-attack route: demo_a's two stages, the first to pick and the
  // final opponent apart at the end.
  m->action = kAcActionScoreRoute;
  m->state = kAcMenuScoreRoutePick;
  m->drawMode = 8;
  m->stateFrames = 0;
  m->cursor = 0;
  m->picked = 0;
  for (int f = 0; f < 3; ++f) {
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
    scene::ApplySceneChange(AcMenuScene_Update());
  }
  ASSERT_EQ(battle::BtlState().BtlPcInfo[0].stage_route.count, 2);
  screen = frame();
  EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(screen), data + "arcade_menu_route.png"), 0);
  // The timed training's opponents, demo_b picked.
  m->action = kAcActionTimedTraining;
  m->state = kAcMenuCharaPick;
  m->drawMode = 7;
  m->stateFrames = 0;
  m->picked = 1;
  screen = frame();
  EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(screen), data + "arcade_menu_opponents.png"), 0);

  AcMenuScene_Release();
  menus_test::TestPlates() = &menus_test::NullPlates();
  save::ResetProfileSlots();
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  battle::CBtlCharaTable_Release(&battle::BtlCharaTable());
  battle::BtlState().BtlPcInfo[0] = kept;
  core::g_BtlSetting = kept_setting;
  gfx::UnloadAllBMFonts();
  gfx::ReleaseTextDrawList();
  scene::ResetSceneGlobals();
}

// A picture the data set lacks, or one that cannot be decoded, is named on
// stderr and its part of the menu keeps the plain look: the rows still
// show, in their plain colour, where the option sheet would be.
TEST_F(ArcadeMenuPicture, AMissingOrDamagedPictureIsNamedAndTheMenuDrawsPlain) {
  gfx::TempDataRoot root;
  root.Put("grpdat/acmenu/acmenu_option00.png", std::string("not a picture"));
  const core::CBtlSetting kept_setting = core::g_BtlSetting;
  core::g_BtlSetting.ResetMode(core::kSinglePlayNone);
  scene::g_SceneControl.scene_no = scene::scene_no::kArcadeMenu;
  core::SceneEntryCode = 1;
  testing::internal::CaptureStderr();
  menus_test::RunAcMenu();
  const std::string said = testing::internal::GetCapturedStderr();
  CScene_AcMenu* m = AcMenuScene_Get();
  ASSERT_NE(m, nullptr);
  for (const char* name : {kAcOptionSheet, kAcLabelSheet, kAcPortraitSheet, kAcHeaderPicture}) {
    EXPECT_NE(said.find(std::string(name) + ".png is missing or damaged"), std::string::npos) << name << "\n" << said;
  }
  EXPECT_EQ(m->pictures[kAcPictureOptions], nullptr);
  EXPECT_EQ(m->headerPicture, nullptr);
  for (int f = 0; f < 60; ++f) {
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
    scene::ApplySceneChange(AcMenuScene_Update());
  }
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  scene::ApplySceneChange(AcMenuScene_Update());
  AcMenuScene_Draw();
  const std::vector<uint32_t> screen = RenderScreen();
  // Inside the second row (x 472..1192, y 184..264), clear of its text.
  EXPECT_EQ(screen[static_cast<size_t>(250) * 1280 + 1100] & 0x00FFFFFFu, 0x203048u);
  AcMenuScene_Release();
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  core::g_BtlSetting = kept_setting;
  scene::ResetSceneGlobals();
}

}  // namespace
