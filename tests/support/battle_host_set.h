// The hosts the battle asks of the screens above it, as the shell builds
// them once for the run: each test binary shares one of each likewise.
#pragma once

#include "battle/battle_state.h"
#include "battle_view/battle_scene.h"
#include "support/lesson_selection.h"
#include "support/scene_context_fixture.h"
#include "support/sys_data.h"
#include "replay/replay_hud.h"
#include "training/pause_menu_host.h"
#include "training/training_host.h"
#include "tutorial/lesson_host.h"
#include "tutorial/tutorial_manager.h"

namespace test_support {

inline training::TrainingBattleHost& TrainingHost() {
  static training::TrainingBattleHost host(battle::BtlState(), LessonSelection(), TestSysData());
  return host;
}
inline training::PauseMenuBattleHost& PauseMenuHost() {
  static replay::ReplayHud replay_hud;
  static training::PauseMenuBattleHost host(battle::BtlState(), LessonSelection(), StagePanel(), replay_hud, TestSysData());
  return host;
}
inline tutorial::LessonBattleHost& LessonHost() {
  static tutorial::LessonBattleHost host(tutorial::TutorialManager());
  return host;
}
// The scene host with no run of the shell's own keeping a finished match,
// no network menu and a session that never breaks.
inline battle::BtlNetMenuView NoNetworkMenu() { return {}; }
inline battle_view::DispatcherSceneHost& SceneHost() {
  static battle_view::DispatcherSceneHost host(UnbrokenSession(), nullptr, &NoNetworkMenu);
  return host;
}

}  // namespace test_support
