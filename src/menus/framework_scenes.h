// Public header of src/menus (namespace menus).
// The scenes between battles that the menus own: the main menu (5,
// main_menu_scene.h), the mode dispatch (4), the arcade menu (6, arcade_menu.h), the arcade results (7, 8, 9), the
// continue scene (13), game over (18), game clear (19), the unlock messages
// (20) and the tutorial menu (40). Each follows the dispatcher's pattern:
// set up while `SceneEntryCode` is nonzero and clear it, then update and
// draw once per frame, then change the scene. The shell's FrameworkScenes
// set registers them with the dispatcher by number. They call the screens they
// run directly: the main menu, the arcade and the end-of-run scenes here
// (main_menu.h, arcade.h, ending_scenes.h), the continue script in
// src/match and the lesson launcher in src/tutorial.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "battle/view.h"
#include "menus/arcade.h"
#include "scene/game_session.h"
#include "scene/scene_loader.h"
#include "scene/scene_object.h"
#include "scene/scene_procedures.h"

namespace save {
class ReplayStoreFlow;
namespace sysdata {
struct SysSaveData;
}  // namespace sysdata
}  // namespace save
namespace battle {
struct BtlCarriedRecords;
}
namespace talk { class TalkSystem; }

namespace tutorial {
class LessonStagePanel;
class MessageTextOps;
class TutorialBattleHost;
}

namespace menus {

// Scene words of these procedures.
struct FrameworkSceneState {
  // Loader state of scenes 18, 19 and 20 (index 0, 1, 2): 0 start loading,
  // 1 waiting for the loader thread, 2 running; and their frame counters.
  int32_t loader_state[3] = {0, 0, 0};
  int32_t frames[3] = {0, 0, 0};
  // Words of other scenes these procedures write.
  int32_t main_menu_guide_word = 0;
  int32_t game_over_words[4] = {0, 0, 0, 0};
  int32_t music_keep = 0;     // set by the scene before when the music goes on
  int32_t shutdown_flag = 0;  // set by ReleaseAllSceneResources
  // True while a result object exists (map_alive is unused).
  bool result_alive = false;
  bool map_alive = false;
};
FrameworkSceneState& GetFrameworkSceneState();
void ResetFrameworkSceneState();

// The procedures; each hands its frame's scene change back and asks
// `online` whether the session broke.
scene::SceneChange SceneProc_ModeDispatch(scene::SceneSessionProvider& online);
scene::SceneChange SceneProc_ArcadeResult(scene::SceneSessionProvider& online, const battle::BattleView& battle,
                                          int32_t kind);
scene::SceneChange SceneProc_Continue(scene::SceneSessionProvider& online);
scene::SceneChange SceneProc_GameOver(scene::SceneSessionProvider& online);
scene::SceneChange SceneProc_GameClear(scene::SceneSessionProvider& online);
scene::SceneChange SceneProc_OpenSecChar(scene::SceneSessionProvider& online);
// Scene 40's frame; a lesson chosen is set up through `lessons`, its menu
// offers the stage and music on `stage_panel`.
scene::SceneChange SceneProc_TutorialMenu(tutorial::TutorialBattleHost& lessons, tutorial::LessonStagePanel& stage_panel,
                                          tutorial::MessageTextOps& lesson_text);

// The music volume from the master and music options, as 0..10000.
int32_t MusicOptionVolume();
// Applies the options' music volume and the effect volumes.
void RestoreMusicVolume();
// Starts a versus battle from a menu: music at the options' volume (0 in the
// attract loop unless sound is allowed there), attract flag cleared, the
// side's player active, battle start parameters, game mode 1.
void StartVersusBattleFromMenu(int32_t side);
// The attract flag in the scenes the attract loop runs (1, 10 to 18, 24 to
// 30); in the title, true when neither player's credit line is active.
bool IsAttractScene();
// Shutdown: every scene's resources, loader threads first (the system
// screens' voice loader stopped too).
void ReleaseAllSceneResources(scene::SceneSystemScreensProvider& system_screens);

// Loaders of scenes 18, 19 and 20.
class CGameOverResourceThread : public scene::CSceneResourceThread {
 public:
  ~CGameOverResourceThread() override { Join(); }

 protected:
  int32_t Run() override;
};
class CGameClearResourceThread : public scene::CSceneResourceThread {
 public:
  ~CGameClearResourceThread() override { Join(); }

 protected:
  int32_t Run() override;
};
class COpenSecCharResourceThread : public scene::CSceneResourceThread {
 public:
  ~COpenSecCharResourceThread() override { Join(); }

 protected:
  int32_t Run() override;
};

// The test menu's answer (scene 31): -1 the title (its menu words cleared,
// reached by returning), -6 the gallery, -7 customisation over menu
// background 1, -8 the main menu; -9, -10, -11 and -13 nothing. Any other
// code starts what the flow's mode word (g_SceneWords.flow_mode) names for
// the active player: the tutorial's menu (game mode 4) or a lesson battle's
// character select (game mode 5), each with the side texts and the
// player's credit line cleared, the sound volumes applied again and the
// battle's start parameters made; or a single-play attack mode through
// SetupGameMode. The menus and the lessons are entered by the change handed
// back.
scene::SceneChange ApplySceneFlowResult(int32_t code);
// The test menu's flow code as the dispatcher hands it over (the shell
// builds it and hands it to the dispatcher).
class SceneFlow : public scene::SceneFlowProvider {
 public:
  scene::SceneChange ApplySceneFlowResult(int32_t code) override;
};

// These scenes' objects, with the single-play menu (47), its battle start
// (48), the win demo (12) and the ending (11): the shell builds the set once
// and registers it (the main menu and the title, built with what they use,
// the shell registers itself). Their opaque screen quads go on the default
// draw list with screen scaling on.
// What these scenes ask of the layers above the menus (none owned; each
// must outlive the set).
class AcMenuPlateHost;
class WinDemoSelectHost;
class WinDemoPanelHost;
struct FrameworkHosts {
  // The session every one of them checks for a break.
  scene::SceneSessionProvider& online;
  // The single-player menu's words, which the menu, its episode start and
  // the title share.
  scene::SingleMenuSession& single;
  AcMenuPlateHost& arcade_plates;
  WinDemoSelectHost& win_demo_select;
  WinDemoPanelHost& win_demo_panels;
  // The tutorial menu's lessons write the select's records through it.
  tutorial::TutorialBattleHost& lessons;
  // The lesson menus' stage and music choice, and what their texts are
  // drawn with.
  tutorial::LessonStagePanel& stage_panel;
  tutorial::MessageTextOps& lesson_text;
  // The game's talk: the arcade's opening talks, the episodes' and the
  // ending's.
  talk::TalkSystem& talk;
  // The replay store the win demo's end menu keeps a match in.
  save::ReplayStoreFlow& replay_store;
  // The system data the scenes read and change saved words of.
  save::sysdata::SysSaveData& sysdata;
  // The battle the scenes lead to and back from: its view, and the records
  // it carries from one match to the next, which the menus set up.
  battle::BattleView battle;
  battle::BtlCarriedRecords& carried;
};
class FrameworkScenes {
 public:
  explicit FrameworkScenes(const FrameworkHosts& hosts);
  ~FrameworkScenes();
  FrameworkScenes(const FrameworkScenes&) = delete;
  FrameworkScenes& operator=(const FrameworkScenes&) = delete;
  // Registers each by its number; a number that already has a scene keeps
  // it.
  void Register();

 private:
  std::vector<std::pair<int32_t, std::unique_ptr<scene::SceneObject>>> scenes_;
};

}  // namespace menus
