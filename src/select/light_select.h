// Public header of src/select (namespace selection).
// The light character select (scene 42): the way into a match for a menu
// that has already chosen the fighter (the single-player menu). The menu
// leaves its request in the session record (scene::SingleMenuSession) and
// enters the scene; the scene takes the request over on entry, sets up the
// game mode, counts the character's use, refreshes the active user on a
// short loader thread, writes both sides' picks into the selection records,
// the select's per-side records and the battle information, and hands over
// to the arcade menu
// (scene 6; the lessons to the battle preparation, scene 15). The screen
// stays black meanwhile: the dispatcher draws the black quad and does the
// routing (update_scene.cpp), by the mode this scene answers.
//
// Game thread, except the loader thread's body, which touches only the
// active user's records; whatever it asks of the sound layer waits for the
// game thread's join.
#pragma once

#include <cstdint>
#include <memory>

#include "scene/game_session.h"
#include "scene/scene_object.h"

namespace battle {
class BattleView;
struct BtlCarriedRecords;
struct BtlPlayerTable;
}  // namespace battle
namespace battle_view { struct ActiveUserRecord; }

namespace selection {

struct CharaSelectLiteEntry {
  int32_t chara = 0;
  int32_t color = 0;
  int32_t spare = 0;
  int32_t input = 0;  // the selection record's input word
};
void CharaSelectLiteEntry_Clear(CharaSelectLiteEntry* entry);

// The progress of one visit. States: 0 set-up, 1 loading, 2 apply, 1000
// finished, -1 idle.
struct LightSelectProgress {
  bool done = false;
  int32_t state = 0;
  int32_t frames = 0;
  int32_t totalFrames = 0;
};

inline constexpr int32_t kLightStateSetUp = 0;
inline constexpr int32_t kLightStateLoading = 1;
inline constexpr int32_t kLightStateApply = 2;
inline constexpr int32_t kLightStateFinished = 1000;
inline constexpr int32_t kLightStateIdle = -1;

// The modes of the request: 0 arcade, 1 score attack, 2 time attack, 3
// survival, 4 the lessons, 5 and 6 the two boss-rush arcades.
inline constexpr int32_t kLightModeLessons = 4;
inline constexpr int32_t kLightModeLast = 6;

// The request a visit runs.
class CCharaSelectLite {
 public:
  virtual ~CCharaSelectLite();

  // Both entries zero, local side 0, mode 0, no devices, no mode words.
  void Reset();
  void SetEntry(int32_t side, const CharaSelectLiteEntry& entry);
  void SetPad(int32_t side, int32_t device);
  void SetLocalSide(int32_t side);
  void SetMode(int32_t mode);

  CharaSelectLiteEntry side[2];
  int32_t localSide = 0;
  int32_t pad[2] = {-1, -1};
  int32_t mode = 0;
  int32_t modeArg = -1;
  int32_t modeArg2 = -1;
};

// The game mode and single-play kind a request mode sets up. A mode outside
// 0..6 sets up game mode 0 with kind 8 (no kind the arcade menu acts on).
struct LightModeSetup {
  int32_t gameMode = 0;
  int32_t kind = 8;
};
LightModeSetup LightSelect_ModeSetup(int32_t mode);
// What the scene answers the dispatcher once done: the mode for 0..6 (4
// leads to the battle preparation, the others to the arcade menu). A mode
// outside would leave the player on a black screen for good: it answers 0,
// the arcade menu, which lets the player go on or back to the title.
int32_t LightSelect_ResultCode(int32_t mode);

// The users' table the active user is read from and the record of the user
// applied last (the user cards fill the table; empty, no user is active).
battle::BtlPlayerTable& SelectUserTable();
battle_view::ActiveUserRecord& SelectActiveUser();

// The object for scene 42, which the shell builds at start-up and registers
// with the dispatcher: the request, the visit's progress and its loader
// thread are its own.
class LightSelectScene final : public scene::SceneObject {
 public:
  // The single-player menu leaves its request in `single`. The visits set
  // the sides of `battle` up through the records it carries (`carried`, the
  // same battle's); both outlive the scene.
  LightSelectScene(scene::SingleMenuSession& single, const battle::BattleView& battle,
                   battle::BtlCarriedRecords& carried);
  ~LightSelectScene() override;
  LightSelectScene(const LightSelectScene&) = delete;
  LightSelectScene& operator=(const LightSelectScene&) = delete;

  // A visit starts: the single-player menu's request taken over when one
  // waits, the progress record cleared.
  void Enter() override;
  // One step of the visit (every call counts in both frame counters): the
  // result code once done, -1 before.
  int32_t Update() override;
  // Joins the visit's loader thread (harmless when joined already).
  void Release() override;
  scene::SceneLoader* Loader() override;

  // The request the next visit runs, reset: the light select is pending
  // from here until the visit's loader has been joined.
  CCharaSelectLite& NewRequest();
  const CCharaSelectLite& Request() const;
  const LightSelectProgress& Progress() const;
  bool Pending() const;
  // The request the single-player menu left, taken over as the menu does
  // it: the menu's side, its character and colour, its controller, its kind
  // as the mode. False when no request is waiting.
  bool TakeSingleMenuRequest();

 private:
  struct Visit;
  scene::SingleMenuSession& single_;
  std::unique_ptr<Visit> visit_;
};
// The side whose character's use the visit counted at its start (-1 none),
// cleared by asking: the battle preparation that follows counts every
// match's fighters and leaves that one out once, so a mode's start and its
// first match count one use, not two.
int32_t LightSelect_TakeCountedSide();

}  // namespace selection
