// The battle's scene host leaves a finished match for the win demo unless
// the keeper it was built with says a run of the shell's own holds the
// battle, and answers the network menu the view it was built with shows.
#include <gtest/gtest.h>

#include "battle_view/battle_scene.h"
#include "core/mode_words.h"
#include "scene/scene_control.h"
#include "support/scene_context_fixture.h"

namespace {

bool g_keeps = false;
bool Keeper() { return g_keeps; }
battle::BtlNetMenuView NoMenu() { return {}; }
battle::BtlNetMenuView g_menu;
battle::BtlNetMenuView ShownMenu() { return g_menu; }

TEST(DispatcherSceneHost, AFinishedMatchLeavesUnlessTheKeeperHoldsIt) {
  struct Case {
    bool (*keeper)();
    bool keeps;
    bool leaves;
  };
  const Case cases[] = {{nullptr, false, true}, {Keeper, false, true}, {Keeper, true, false}};
  for (const Case& c : cases) {
    g_keeps = c.keeps;
    battle_view::DispatcherSceneHost host(test_support::UnbrokenSession(), c.keeper, &NoMenu);
    EXPECT_EQ(host.LeavesFinishedMatch(), c.leaves) << (c.keeper != nullptr) << c.keeps;
  }
  g_keeps = false;
}

TEST(DispatcherSceneHost, TheBattlesSceneChangeIsStoredAtOnce) {
  battle_view::DispatcherSceneHost host(test_support::UnbrokenSession(), nullptr, &NoMenu);
  scene::ResetSceneGlobals();
  scene::g_SceneControl.scene_no = scene::scene_no::kBattle;
  host.ChangeScene(scene::scene_no::kTitle, 10000);
  EXPECT_EQ(host.CurrentScene(), scene::scene_no::kTitle);
  EXPECT_EQ(core::SceneEntryCode, 10000);
  host.ChangeScene(scene::scene_no::kCharaSelect, 1);
  EXPECT_EQ(scene::g_SceneControl.scene_no, scene::scene_no::kCharaSelect);
  EXPECT_EQ(core::SceneEntryCode, 1);
  scene::ResetSceneGlobals();
}

TEST(DispatcherSceneHost, TheNetworkMenuIsTheOneItsViewShowsFrameByFrame) {
  battle_view::DispatcherSceneHost host(test_support::UnbrokenSession(), nullptr, &ShownMenu);
  EXPECT_FALSE(host.NetMenu().exists);
  g_menu = battle::BtlNetMenuView{true, battle::kNetMenuStateRoom, true, false};
  const battle::BtlNetMenuView seen = host.NetMenu();
  EXPECT_TRUE(seen.exists);
  EXPECT_EQ(seen.state, battle::kNetMenuStateRoom);
  EXPECT_TRUE(seen.room_flag);
  EXPECT_FALSE(seen.menu_open);
  g_menu = {};
}

}  // namespace
