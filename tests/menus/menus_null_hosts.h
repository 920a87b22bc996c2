// The providers the menus' scenes are built with, answering as a game
// without plates, result panels or a character select above the menus
// would: the tests' hosts override what their case watches.
#pragma once

#include <cstdint>

#include "battle/battle_state.h"
#include "battle/view.h"
#include "menus/arcade_menu.h"
#include "menus/framework_scenes.h"
#include "menus/win_demo.h"
#include "menus/win_demo_scene.h"
#include "support/lesson_selection.h"
#include "save/replay_store_flow.h"
#include "support/scene_context_fixture.h"
#include "support/sys_data.h"
#include "support/talk_system.h"
#include "tutorial/message_text.h"

namespace menus_test {

class NullPlateHost : public menus::AcMenuPlateHost {
 public:
  void Load(int32_t /*side*/) override {}
  void Draw(int32_t /*side*/, int32_t /*x*/, int32_t /*y*/, int32_t /*alpha*/, int32_t /*priority*/) override {}
  void Release() override {}
  void ResetTrainingSettings() override {}
};

class NullWinDemoHosts : public menus::WinDemoSelectHost, public menus::WinDemoPanelHost {
 public:
  void EnterLastCharacters() override {}
  void LoadPictures() override {}
  void ReleasePictures() override {}
  void Draw(int32_t /*player_side*/, int32_t /*frame*/, const int32_t /*chara*/[2]) override {}
  // The demo asks `online` whether the session broke (by default it never
  // does).
  menus::WinDemoHosts Hosts(scene::SceneSessionProvider& online = test_support::UnbrokenSession()) {
    return menus::WinDemoHosts{online, *this, *this, test_support::TestTalk(), replay_store,
                               test_support::TestSysData(), battle::BtlState(), battle::BattleView(battle::BtlState())};
  }
  // The replay store the end menu keeps a match in, as the shell's context
  // holds the run's.
  save::ReplayStoreFlow replay_store;
};

// One set for a test binary's scenes, which live to its end.
inline NullPlateHost& NullPlates() {
  static NullPlateHost plates;
  return plates;
}
inline menus::WinDemoHosts NullWinDemo() {
  static NullWinDemoHosts hosts;
  return hosts.Hosts();
}
// The single-player menu's words are `single`'s, which outlives the set.
inline menus::FrameworkHosts NullFrameworkHosts(scene::SingleMenuSession& single) {
  const menus::WinDemoHosts win_demo = NullWinDemo();
  return menus::FrameworkHosts{test_support::UnbrokenSession(), single, NullPlates(), win_demo.select, win_demo.panels, test_support::LessonSelection(),
                               test_support::StagePanel(), tutorial::ScreenMessageTextOps(), test_support::TestTalk(),
                               win_demo.replay_store, test_support::TestSysData(),
                               battle::BattleView(battle::BtlState()), battle::BtlState()};
}

// The plate host the arcade menu's next entry is built with, and a frame of
// the menu built so.
inline menus::AcMenuPlateHost*& TestPlates() {
  static menus::AcMenuPlateHost* plates = &NullPlates();
  return plates;
}
inline int32_t RunAcMenu() {
  scene::ApplySceneChange(menus::AcMenuScene_Proc(test_support::UnbrokenSession(), *TestPlates(), test_support::TestTalk(),
                                                  battle::BtlState()));
  return 1;
}

}  // namespace menus_test
