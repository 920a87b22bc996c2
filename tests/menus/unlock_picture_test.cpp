// The unlock announcement as a player sees it: the demo data set's own
// message for demo_a, drawn by scene 20 over its black backdrop, must match
// the reference picture kept beside this test (quarter size). After a meant
// change, rewrite it and look at it before committing:
//   GFX_WRITE_REFERENCE=1 build/test/tests/menus/menus_tests --gtest_filter='UnlockPicture*'
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/gfx_fixture.h"
#include "support/reference_image.h"
#include "battle/battle_setup.h"
#include "gfx/bmfont.h"
#include "menus/framework_scenes.h"
#include "menus/unlock_message.h"
#include "save/sys_save_data.h"
#include "scene/credit_service.h"
#include "scene/scene_control.h"
#include "talk/message_config.h"
#include "support/scene_context_fixture.h"

namespace {

using namespace menus;

class UnlockPicture : public gfx::GfxDeviceTest {};

TEST_F(UnlockPicture, DemoAsAnnouncementMatchesTheReference) {
  gfx::DemoDataRoot demo;
  gfx::CreateTextDrawList();
  talk::LoadStartUpMessageConfigs();
  ASSERT_EQ(gfx::LoadBMFont("./grpdat/Font/NewCezanne-B_18.fnt", 0, 0, 0), 1);
  // demo_a as the character behind secret number 0, just unlocked.
  std::vector<battle::CBtlCharaTableEntry> entries(2);
  for (int32_t i = 0; i < 2; ++i) {
    entries[i].in_use = entries[i].valid = 1;
    entries[i].chara_no = i;
  }
  entries[0].hide = 0;
  battle::BtlCharaTable().entries = entries;
  save::sysdata::Reset();
  *save::sysdata::UnlockFlag(4) = 1;
  ResetFrameworkSceneState();
  ASSERT_TRUE(OpenSecChar_CheckSaveFlags());
  OpenSecChar_SetPendingFromSave();
  scene::g_SceneControl.ChangeTo(20);
  scene::GetAppCredit().players[0].state = 2;  // the credit line times the message
  for (int i = 0; i < 5000 && !OpenSecCharScene().rendered; ++i) {
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
    scene::ApplySceneChange(SceneProc_OpenSecChar(test_support::UnbrokenSession()));
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ASSERT_TRUE(OpenSecCharScene().rendered);
  EXPECT_EQ(OpenSecCharScene().open_char, 0);
  ASSERT_EQ(OpenSecCharScene().message.text_lines.size(), 2u);
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  scene::ApplySceneChange(SceneProc_OpenSecChar(test_support::UnbrokenSession()));
  const std::vector<uint32_t> screen = RenderScreen();
  EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(screen),
                                      std::string(GAME_SOURCE_DIR) + "/tests/menus/data/unlock_demo_a.png"),
            0);
  scene::GetAppCredit().players[0].state = 0;
  ReleaseAllSceneResources(test_support::CountingSystemScreens());
  ResetFrameworkSceneState();
  scene::ResetAppCreditState();
  gfx::UnloadAllBMFonts();
  gfx::ReleaseTextDrawList();
  talk::UnloadAllMessageConfigs();
  battle::BtlCharaTable().entries.clear();
  save::sysdata::Reset();
}

}  // namespace
