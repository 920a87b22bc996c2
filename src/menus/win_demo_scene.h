// src/menus (namespace menus): the win demo, scene 12, which follows every
// match the menus started. It shows the winner (the side's mark, the
// winner's name and the win message with its voice, win_demo.h), then
// carries the game on by mode:
// - versus: the end-of-match menu and the replay-save menu
//   (vs_end_flow.h), then once again (the battle preparation), back to
//   the character select on the last picks, or the main menu;
// - single play, a stage won: the next stage of the route, or, at the
//   route's end, the ending (arcade) or the mode's result scene (score
//   attack 8, time attack 7, survival 9);
// - single play, the match lost: the continue countdown (arcade), whose
//   decision prepares the lost stage again and whose end is game over
//   (scene 18); the attack modes go to their result scene.
// - online matchmaking, the set ended by a player: the online exit menu
//   (vs_net_exit_menu.h), whose answer waits for the network menu.
// The demo can be skipped by a button after 30 frames in versus and 90 in
// single play; offline it waits for one. Nobody won: it ends at once.
// Game thread, but for its loader thread (the win message, the voice, the
// continue script), which the scene joins before it touches them.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/view.h"
#include "scene/scene_object.h"
#include "scene/scene_procedures.h"
#include "scene/scene_step.h"

namespace battle {
struct BtlCarriedRecords;
}
namespace save {
class ReplayStoreFlow;
namespace sysdata {
struct SysSaveData;
}  // namespace sysdata
}
namespace talk { class TalkSystem; }

namespace menus {

// Phases of the scene.
enum WinDemoPhase : int32_t {
  kWinDemoPhaseLoad = 0,
  kWinDemoPhaseLoadWait = 1,
  kWinDemoPhaseSync = 2,
  kWinDemoPhaseDemo = 3,
  kWinDemoPhaseEndMenu = 10,
  kWinDemoPhaseContinue = 11,
  kWinDemoPhaseGameOver = 14,
  kWinDemoPhaseGameClear = 15,
  kWinDemoPhaseNetExit = 50,
  kWinDemoPhaseLeave = 255,
  kWinDemoPhaseFade = 1024,
  kWinDemoPhaseFadeSync = 1025,
};

// How the scene leaves.
enum WinDemoExit : int32_t {
  kWinDemoExitDefault = 0,
  kWinDemoExitSelect = 1,
  kWinDemoExitRetry = 2,
  kWinDemoExitTitle = 3,
  kWinDemoExitContinue = 4,
  kWinDemoExitRouteEnded = 5,  // the boss rush's last stage lost
};

inline constexpr int32_t kWinDemoNoDemo = 1111111;
inline constexpr int32_t kWinDemoContinueDecisionFrames = 32;

struct WinDemoSceneWords {
  int32_t phase = kWinDemoPhaseDemo;
  int32_t phase_frames = 0;
  int32_t entered = 0;
  int32_t saved_phase = kWinDemoPhaseDemo;
  // 0 full demo, 1 none (the result follows), 2 none and game over, 3 a
  // still picture, 4 a lost boss stage.
  int32_t demo_kind = 0;
  int32_t message_kind = 0;
  int32_t demo_frames = 0;
  int32_t end_counter = 0;  // frames after the voice; kWinDemoNoDemo: none
  int32_t exit_code = kWinDemoExitDefault;
  int32_t demo_active = 0;
  int32_t fade_alpha = 0;
  int32_t scene_frames = 0;
  int32_t music_fade_state = 0;
  int32_t music_fade_counter = 0;
  int32_t music_volumes[2] = {0, 0};
  int32_t last_pair[4] = {0, -1, 1, -1};
  // What the battle left: the winner (-1 none), the match result code, the
  // player lost, the game mode and the single-play kind.
  int32_t winner = -1;
  int32_t result_kind = 0;
  int32_t player_lost = 0;
  int32_t game_mode = 0;
  int32_t single_play_kind = -1;
  int32_t computer[2] = {0, 0};
  int32_t can_save = 0;
  // The continue: decided this countdown, and the decision frames counted
  // when no continue script answers them.
  int32_t continue_decided = 0;
  int32_t continue_own_count = 0;
  int32_t step_ran = 0;
};
WinDemoSceneWords& WinDemoScene();
void ResetWinDemoScene();

// The character select the scene goes back to, handed in by the shell: it
// lives above the menus.
class WinDemoSelectHost {
 public:
  virtual ~WinDemoSelectHost() = default;
  // The select opens with each side's cursor on the character it fought with.
  virtual void EnterLastCharacters() = 0;
};
class WinDemoPanelHost;
// What the scene asks of the layers above the menus (none owned).
struct WinDemoHosts {
  // The session whose break the demo gives way to.
  scene::SceneSessionProvider& online;
  WinDemoSelectHost& select;
  WinDemoPanelHost& panels;
  // The game's talk: a continue prepares the lost stage's talk again.
  talk::TalkSystem& talk;
  // The replay store a kept match goes into (the end menu's replay save).
  save::ReplayStoreFlow& replay_store;
  // The system data whose replay option the end menu reads.
  const save::sysdata::SysSaveData& sysdata;
  // The records the battle carries from the match it shows into the next
  // (the sides' team records the demo reads, and pays the play points to).
  battle::BtlCarriedRecords& carried;
  // The battle whose match the demo shows: its winner and result code.
  battle::BattleView battle;
};

// The scene's frame (the dispatcher's scene 12): the scene it leaves for,
// once decided.
scene::SceneChange WinDemoScene_Run(const WinDemoHosts& hosts);
// Decides the demo kind and the first phase from the match.
void WinDemoScene_DecideKind();
// Single play after a loss: the attack modes' result scene (0, into
// *change), else the continue or game over (1).
int32_t WinDemoScene_ContinueOrResult(scene::SceneChange* change);
// Everything the scene holds; the battle too with `release_battle`.
void ReleaseWinDemoScene(bool release_battle, bool stop_music);
// The online exit menu while phase 50 shows it (null otherwise).
class CVsNetExitMenu;
CVsNetExitMenu* WinDemoScene_NetExitMenu();
// The object for scene 12 (the framework scenes' set holds it).
std::unique_ptr<scene::SceneObject> MakeWinDemoScene(const WinDemoHosts& hosts);

}  // namespace menus
