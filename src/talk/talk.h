// Public header of src/talk (namespace talk).
// Talk and story engine: what the rest of the game asks of it.
//
// A talk is started for a situation (the talk of a mode, before or after a
// battle, from a named file); the start finds the situation's script, and the
// owner then runs the talk each frame and draws it until it reports its end
// (or a failed load), reads its exit request and releases the talk system.
// The talk scenes 26 to 30 do all of that through the scene dispatcher: a
// caller that wants a talk before the next battle asks for it with
// RequestTalkScene* and changes to scene 26 (the mode's talk) or 27 (the
// pre-battle talk). All of it goes through the game's one TalkSystem,
// which every screen that starts or runs a talk is built with. Game
// thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "gfx/stage_sprite.h"
#include "scene/scene_procedures.h"
#include "scene/scene_step.h"
#include "talk/talk_hosts.h"

namespace battle { class BtlTalkHost; }
namespace core { class CSquirrel; }
namespace save::sysdata {
struct SysSaveData;
}  // namespace save::sysdata

namespace talk {

class CTalkController;
class TalkStageFighterProvider;

// ---- what follows a talk ----
inline constexpr int32_t kTalkKindNoChange = 0;
inline constexpr int32_t kTalkKindDefault = 255;
inline constexpr int32_t kTalkKindPreBattle = 256;
inline constexpr int32_t kTalkKindPostBattle = 257;  // + 0 or 1
// A memory episode from the single-player menu: after its talk the battle
// preparation, as after the default talk; leaving the story goes back to
// the menu's episode list.
inline constexpr int32_t kTalkKindEpisode = 259;

// Puts the table TalkSqCallback (with UseFileInSquirrel) in the VM's root
// table, for the companion scripts; once at start-up.
void RegisterTalkSqCallback(core::CSquirrel* vm);

bool TalkScriptExists(const std::string& path);
// Whether the stage talk of the arcade battle about to start (situation
// codes 50 and 51) has a script (nothing is started).
bool StageTalkScriptExists();
// 4 when the name marks the talk after an ending ("_90.", "_95.", "_90_NN."),
// else 0.
int32_t TalkNameEndingMark(const std::string& name);

// The talk's scene class for the current scene: -1 for 20; 1 for 43, 47,
// 48, 55 and above 56; else 0.
int32_t GetSceneStateClass();

// ---- the story ----
// The story's scripts are named by its route, which is not built yet: until
// it is, a character's story is the numbered scenes
// "BattleRes/talk/script/story/<name>/st_<name>_NN.txt".
std::string StoryTalkPath(int32_t chara, int32_t scene_number);

// ---- the talk system ----

// The one talk of the game and what follows it: the controller while a
// talk runs, the request that a talk pass brings, and the colour over the
// screen after it. Built once by the shell with what every talk reads (the
// running mode's record, the battle characters and stage a talk shows;
// neither owned, each outliving it) and handed to every screen that starts
// or runs a talk.
class TalkSystem : public gfx::TalkWordsSource {
 public:
  // `sysdata`: the system data whose talk settings the talks read and
  // change. `stage_fighters` null: a talk shows no battle characters.
  TalkSystem(const TalkModeRecord& record, save::sysdata::SysSaveData& sysdata,
             TalkStageFighterProvider* stage_fighters);
  ~TalkSystem() override;
  TalkSystem(const TalkSystem&) = delete;
  TalkSystem& operator=(const TalkSystem&) = delete;

  // The controller, or null while no talk runs.
  CTalkController* Controller() const { return controller_.get(); }
  // What the battle's drawing reads of the running talk: its words once it
  // has stepped a frame, null without a talk.
  const gfx::TalkControllerWords* ActiveTalkWords() const override;
  // Creates the controller when there is none and readies it for a new
  // talk.
  void Create(int32_t scene_class);
  // Releases the controller; always 0.
  int32_t Release();
  // A colour over the whole screen after the talk (0: none).
  void SetOverlayColour(uint32_t colour);
  // A story episode's value (the episode table's flag) for the running
  // talk: with end flag 0x200 its branches take it over the player's talk
  // option. Nothing without a talk; a new talk starts without one (-1).
  void SetEpisodeValue(int32_t value);

  // ---- starting a talk (1: set up; 0: no script, the talk released) ----
  int32_t StartModeTalk(int32_t scene_class);
  int32_t StartPreBattleTalk(int32_t scene_class);
  // extra 0 or 1 is added to the route index for the code-60 number.
  int32_t StartPostBattleTalk(int32_t scene_class, int32_t extra);
  int32_t StartTalkFromFile(int32_t scene_class, const std::string& path);
  // The stage talk of the arcade battle about to start (situation codes
  // 50 and 51, numbered as the talk before the battle).
  int32_t StartStageTalk(int32_t scene_class);
  // An ending's talks for the active player's character: code 80 (the
  // ending itself, styles 4 and 6) and code 90 (the talk of the mode that
  // closes a cleared run, styles 5 and 7). Both choose the ending's music,
  // roll and pictures first.
  int32_t StartEndingTalk80(int32_t scene_class);
  int32_t StartEndingTalkForCurrentMode(int32_t scene_class);
  int32_t StartEndingTalkFor(int32_t scene_class, int32_t kind, int32_t chara, int32_t variant, int32_t code);
  // The same with every value given instead of read from the game state.
  int32_t StartModeTalkFor(int32_t scene_class, int32_t kind, int32_t chara, int32_t variant);
  int32_t StartPreBattleTalkFor(int32_t scene_class, int32_t kind, int32_t chara, int32_t number40,
                                int32_t number41, int32_t variant);
  int32_t StartPostBattleTalkFor(int32_t scene_class, int32_t kind, int32_t chara, int32_t number60,
                                 int32_t number61, int32_t variant);

  // ---- what follows a talk ----
  // A talk scene is asked for (the pass's talk runs in the battle
  // preparation that follows): the change to that preparation, with the
  // now-loading word set.
  scene::SceneChange RequestTalkScene();
  scene::SceneChange RequestTalkSceneDefault();
  scene::SceneChange RequestTalkSceneIndexed(int32_t n);
  int32_t GetTalkKind() const { return kind_; }
  void SetTalkKind(int32_t kind) { kind_ = kind; }
  bool IsTalkSceneRequested() const { return scene_requested_; }
  // The request is dropped (a pass that is not the talk's, or a talk that
  // did not start): the kind goes with it.
  void ClearTalkSceneRequest();
  int32_t TalkKind_StartTalk();
  // Where the talk pass leads once its talk is over, by its kind (the
  // battle preparation, or the ending after the run's last talk); Stay for
  // a kind that leads nowhere or without a request. The request is
  // consumed.
  scene::SceneChange TalkKind_NextScene();
  // Sound players, and with what 1 the battle's talk resources, then the
  // talk.
  void TalkKind_Release(int32_t what);

  // ---- running a talk ----
  // Runs one frame; true once the talk has ended (state 25).
  bool UpdateAndCheckEnd();
  bool LoadFailed() const;
  // Queues the talk's picture and the overlay colour.
  int32_t DrawOverlay();
  // End codes 7 and 8 lead back to the title (in the mode's default); any
  // other stays.
  scene::SceneChange ExitRequest();
  int32_t ExitKind() const;
  // The controller's end code; -1 without a talk.
  int32_t EndCode() const;
  bool IsExitToStory() const;
  void ResetWindowsKeepTime(bool reset_time);
  bool IsCharaLoadPending() const;

  // ---- the story ----
  // Starts scene `scene_number` of the character's story and shows it in
  // the talk scene 26; after it the game goes on to the battle
  // preparation. Hands back the change to the talk scene (entry code 0:
  // the talk has started); Stay, with nothing changed, when the character
  // has no such scene.
  scene::SceneChange StartStoryTalkScene(int32_t chara, int32_t scene_number);

  // One frame of scenes 26 to 30, and the scene it leads to.
  scene::SceneChange SceneStep(scene::SceneSessionProvider& online);

 private:
  int32_t FinishStart(bool found);
  scene::SceneChange Request(int32_t kind);

  const TalkModeRecord& record_;
  save::sysdata::SysSaveData& sysdata_;
  TalkStageFighterProvider* const stage_fighters_;
  std::unique_ptr<CTalkController> controller_;
  TalkOverlay overlay_;
  bool scene_requested_ = false;
  int32_t kind_ = kTalkKindNoChange;
};

// ---- the talk inside a battle ----
// What the battle intro asks of the talk (battle/battle_hosts.h): the talk
// pass the battle preparation brought (the request's kind), the stage
// talk, the talk's frames over the held battle and where it leads. The
// shell builds it with the game's talk and hands it to the battle.
std::unique_ptr<battle::BtlTalkHost> MakeBattleTalkHost(TalkSystem& talk);

// ---- the talk scenes ----
// The talk scenes' object, which the shell builds once and registers for
// each of 26 to 30 (a number that already has a scene keeps it).
class TalkScene : public scene::InputScene {
 public:
  // `online`: the session whose break ends the talk; `talk`: the game's.
  TalkScene(scene::SceneSessionProvider& online, TalkSystem& talk) : online_(online), talk_(talk) {}
  // The talk reads its keys itself.
  scene::SceneChange Step(const scene::MenuInput& /*input*/) override { return talk_.SceneStep(online_); }
  // Registers this one object for scenes 26 to 30.
  void Register();

 private:
  scene::SceneSessionProvider& online_;
  TalkSystem& talk_;
};

}  // namespace talk
