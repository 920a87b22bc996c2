// src/menus (namespace menus): the ending (scene 11).
//
// A cleared arcade or story run comes here from the win demo. On its first
// frame the ending counts the clear (and the clear achievements of a plain
// arcade run), lets go of what the last battle held and starts the ending's
// talk: its script, then the staff roll and the last pictures, all run by
// the talk controller. Without an ending talk a plain placeholder stands
// for about three seconds. Then the run goes on to the game-clear scene and
// the ending lets go of the talk. Game thread.
#pragma once

#include <cstdint>
#include <memory>

#include "scene/scene_procedures.h"
#include "scene/scene_step.h"

namespace battle {
class BattleView;
}
namespace talk { class TalkSystem; }
namespace save::sysdata {
struct SysSaveData;
}  // namespace save::sysdata

namespace menus {

struct EndingSceneState {
  uint32_t frames = 0;     // the placeholder's frames
  int32_t done = 0;        // the ending has finished
  int32_t talkRunning = 0; // the talk drives the frames (else the placeholder)
  // The win demo tried the talk after the run's last battle (set before the
  // ending is entered, whether that talk could start or not): a boss rush
  // then ends with the talk that follows its last pictures, not with its own
  // ending talk. The ending's entry reads it and clears it.
  int32_t postBattleTalkStarted = 0;
};

const EndingSceneState& EndingScene();
// The win demo's word on the talk after the run's last battle: cleared when
// a route comes to its end, set when that talk is tried.
void EndingScene_NotePostBattleTalk(bool tried);
// One frame as the dispatcher runs it (the step, its change stored);
// always 1.
// The run's records are read of `battle`'s view; its clear and the
// repeat-clear ending go into `sysdata`, the system data.
int32_t EndingScene_Update(scene::SceneSessionProvider& online, const battle::BattleView& battle, talk::TalkSystem& talk,
                           save::sysdata::SysSaveData& sysdata);
// One frame; hands back the scene that follows the ending once it is over
// (the game clear unless the run named another), else Stay.
scene::SceneChange EndingScene_Step(scene::SceneSessionProvider& online, const battle::BattleView& battle,
                                    talk::TalkSystem& talk, save::sysdata::SysSaveData& sysdata);
void ResetEndingScene();
// The object for scene 11 (the framework scenes' set holds it).
// The ending's talk runs in the game's talk (`talk`, outliving it).
std::unique_ptr<scene::SceneObject> MakeEndingScene(scene::SceneSessionProvider& online, const battle::BattleView& battle,
                                                    talk::TalkSystem& talk, save::sysdata::SysSaveData& sysdata);

}  // namespace menus
