// Public header of src/vs_screen (namespace vs_screen): the battle
// preparation, scene 15, the one doorway into a battle.
//
// Entered with entry code 1 by every place that starts a fight, it settles
// the match (the stage, a random one for stage 0 and the stage's
// replacement for its trigger fighters; the versus modes' music from the
// stage and music select), then runs its loading steps:
//
//   0 the loading screen, the resource thread started (the VS screen's
//     status and script, on a thread of its own VM);
//   1 once it ended: the VS music, the fighter loader started;
//   2 the VS screen shows until VsScreen_Decide lets the battle begin (at
//     least 720 frames unless a player presses decide, and never before the
//     fighters have loaded);
//   3 the music stopped, the fade to black;
//   4 once black, the loading screen again;
//   5 the fighters put in place, the stage's model loaded, the battle seeded;
//   6 ready: the battle (scene 1, entry code 1); online, once both
//     machines have agreed to start (net_start_handshake.h).
//
// A network session that breaks, or an online start that gives up, leaves
// the session (the session's way out picks the next scene).
//
// A fighter that does not load, or a loader that cannot be started within
// a second, leaves for the title (the report names the file). Game thread
// only; the shell registers the scene.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "online/select_link.h"
#include "scene/scene_procedures.h"
#include "scene/scene_step.h"
#include "select/select_colors.h"
#include "talk/talk.h"
#include "vs_screen/net_start_handshake.h"
#include "vs_screen/vs_screen.h"

#include "battle/view.h"

namespace battle {
struct BattleState;
struct BtlCarriedRecords;
struct CBtlStageEntry;
struct BattleMatchKind;
}  // namespace battle
namespace save::sysdata {
struct SysSaveData;
}  // namespace save::sysdata

namespace vs_screen {

enum BattlePrepState : int32_t {
  kPrepStart = 0,
  kPrepResourceWait = 1,
  kPrepVsScreen = 2,
  kPrepFinish = 3,
  kPrepFadeOut = 4,
  kPrepEndWait = 5,
  kPrepReady = 6,
  // A pass over fighters already loaded (a battle fought again): straight to
  // the finish, and the fighters reset after the fade instead of loaded.
  kPrepKeepLoaded = 7,
  kPrepResetKept = 8,
  // A fighter was refused at the load: its message is up until a player
  // answers it, then the pass goes back to the select.
  kPrepRefused = 9,
};

// How many frames a loader that cannot be started is retried before the
// preparation gives up and goes back to the title.
inline constexpr int32_t kPrepStartRetryFrames = 60;

// What a lesson's battle takes from the lessons as it is prepared, whichever
// way the player came (the tutorial scene, a light select's challenge, the
// way back from training). The shell hands it in with the scene.
class LessonBattleStart {
 public:
  virtual ~LessonBattleStart() = default;
  // Starts the chosen lesson: its fighters, colours and opponent written
  // into the selection records.
  virtual void Begin() = 0;
  // True with the stage (0 drawn at random; left alone when not chosen) and
  // the music (above 0 a music number) when the lesson menu chose them;
  // false leaves the lessons on their own stage and music.
  virtual bool StageAndMusic(int32_t* stage, int32_t* music) = 0;
};

// Whether the room's pop-up menu is up over the scene (the shell's, over
// the scenes of a room's battle): while it is, the pads' presses are the
// menu's and skip no VS screen of a room's battle.
class RoomMenuShown {
 public:
  virtual ~RoomMenuShown() = default;
  virtual bool Shown() = 0;
};

// The scene object the shell builds and registers for scene 15; `lessons`
// `rules`, `talk` and `start_link` outlive it.
class BattlePrepScene : public scene::InputScene {
 public:
  // `online`: the session whose break ends the pass; `rules`: the colour
  // rules a route opponent's colour is picked by; `talk`: the game's talk,
  // whose pass this may be; `pause`: the game loop's frame pause the VS
  // screen slows; `start_link`: the online session's link the start of an
  // online battle goes through (null: none, the battle begins once loaded,
  // as offline); `wait_line`: the state line of a network match waited for
  // under the pass, drawn over it every frame; `room_menu`: the room's menu
  // over the scene (null: none); `sysdata`: the system data whose game
  // page's subtitle switch a pass carries into the battle; `record`: the
  // battle the pass prepares (the records it carries into the match and the
  // CPU slots its fighters' AI files load into).
  BattlePrepScene(scene::SceneSessionProvider& online, const battle::BattleView& battle, battle::BattleState& record,
                  const save::sysdata::SysSaveData& sysdata, LessonBattleStart& lessons, selection::SelectRules& rules, talk::TalkSystem& talk,
                  const FramePauseAccess& pause, NetStartLink* start_link, online::VsScreenWaitLine& wait_line,
                  RoomMenuShown* room_menu = nullptr)
      : online_(online),
        battle_(battle),
        record_(record),
        sysdata_(sysdata),
        lessons_(lessons),
        rules_(rules),
        talk_(talk),
        pause_(pause),
        start_link_(start_link),
        wait_line_(wait_line),
        room_menu_(room_menu) {}
  ~BattlePrepScene() override;
  BattlePrepScene(const BattlePrepScene&) = delete;
  BattlePrepScene& operator=(const BattlePrepScene&) = delete;
  // The pass reads its pads itself (the VS screen's skip, the refusal's
  // answer).
  scene::SceneChange Step(const scene::MenuInput& input) override;
  void Release() override;

 private:
  scene::SceneSessionProvider& online_;
  battle::BattleView battle_;
  battle::BattleState& record_;
  const save::sysdata::SysSaveData& sysdata_;
  LessonBattleStart& lessons_;
  selection::SelectRules& rules_;
  talk::TalkSystem& talk_;
  FramePauseAccess pause_;
  NetStartLink* start_link_;
  online::VsScreenWaitLine& wait_line_;
  RoomMenuShown* room_menu_;
};

// The message lines a refused fighter's pass shows: a heading, then the
// loader's report line by line (each names the file and what is wrong with
// it), at most eight of them.
std::vector<std::string> BattlePrep_RefusalLines(const std::string& report);
// The lines of the message up now (empty when none is).
std::vector<std::string> BattlePrep_ShownRefusal();

// The active player's route stage of the coming battle: none outside game
// mode 0 and in the timed training; survival fights on its first entry,
// the other kinds on the route's current one; none without a route or past
// its end.
const battle::CBtlStageEntry* GetCurrentRouteStage(const battle::BattleView& battle);
// The online match the coming battle is fought as, from the online words
// the network menu's hand-over set: a matchmaking battle's kind, a room's
// battle and this machine's seat in it; no online match when the online
// flag is clear (offline, a replay played back, a training under a search).
battle::BattleMatchKind BattlePrep_OnlineMatchKind();
// The music of the match: the route stage's music word (-1 too) when there
// is one; with a challenger -1; else the music the player chose at the
// select, or -1 when none was.
int32_t GetMatchBgm(const battle::BattleView& battle);
// The rules version the first round's call shows, settled with the match:
// none in arcade play, the data's own version (ver_btl.txt) in every other
// battle. A stored replay plays under the version its header kept (bytes
// out of range: none); a replay file, which keeps none, under the
// program's own.
void BattlePrep_SettleRuleVersion(const battle::BattleView& battle);

// One frame of the loading steps: 1 while the preparation owns the frame
// (loading before the VS screen, finishing after it), 0 while the VS screen
// shows.
int32_t BattlePrep_Step();
int32_t BattlePrep_GetState();
int32_t BattlePrep_GetStateCounter();
// A skip asked for this frame (tests and the options' VS skip).
void BattlePrep_RequestSkip();
// The options' VS skip for this match (the online switch while online, else
// the offline one): on, the VS screen gives way as soon as the fighters have
// loaded. The switches are those of `sysdata`, the system data.
bool BattlePrep_VsSkipOptionOn(const battle::BattleView& battle, const save::sysdata::SysSaveData& sysdata);
// The next pass fights again with the fighters the last battle left
// loaded: no VS screen and no loading, the fighters only reset (their set-up
// taken again, gauge and state cleared). Fighters that are not loaded are
// loaded as in any pass. The flag holds for one pass. Callers hand it over
// in scene::g_SceneWords.vs_start_words[1] (the win demo's rematch), which
// the pass reads and clears on entry.
void BattlePrep_SetKeepLoaded(bool on);
bool BattlePrep_IsKeepLoaded();
// The start of the pass's online battle, as far as it has come.
const NetStartHandshake& BattlePrep_StartHandshake();
// A pass without the VS screen and its minimum time (no now-loading
// overlay either): the battle starts as soon as it is loaded. Callers hand
// it over in scene::g_SceneWords.vs_start_words[0], which the pass reads
// and clears on entry. A pass entered so while a talk is requested
// (talk/talk.h, RequestTalkScene*) is the talk's: its battle hosts the
// talk before its round (battle/battle_intro.h).
void BattlePrep_SetTalkOnly(bool on);
bool BattlePrep_IsTalkOnly();

// Each side a player fights with counts one use of its character, once a
// match; the first match of a light select's start, which counted it
// already, counts the other sides only.
void BattlePrep_CountPlayersCharaUse(const battle::BattleView& battle);

// The demonstration (scene 32), entered from the title left alone: two
// random fighters in free colours, both played by the computer, on a random
// stage to the first fighter's theme, behind the same VS screen; any
// decide leaves for the title (entry code 1), otherwise the demo battle
// starts (scene 1), which ends itself back at the title.
class DemoVsScene : public scene::InputScene {
 public:
  DemoVsScene(scene::SceneSessionProvider& online, const battle::BattleView& battle, battle::BattleState& record,
              const save::sysdata::SysSaveData& sysdata, selection::SelectRules& rules, const FramePauseAccess& pause)
      : online_(online), battle_(battle), record_(record), sysdata_(sysdata), rules_(rules), pause_(pause) {}
  ~DemoVsScene() override;
  DemoVsScene(const DemoVsScene&) = delete;
  DemoVsScene& operator=(const DemoVsScene&) = delete;
  scene::SceneChange Step(const scene::MenuInput& input) override;
  void Release() override;

 private:
  scene::SceneSessionProvider& online_;
  battle::BattleView battle_;
  battle::BattleState& record_;
  const save::sysdata::SysSaveData& sysdata_;
  selection::SelectRules& rules_;
  FramePauseAccess pause_;
};

// Everything the pass started is stopped and released: the threads joined,
// the VS screen ended, the loaded fighters dropped (used at shutdown and
// when a pass is left for anything but the battle).
void BattlePrep_Abort();

}  // namespace vs_screen
