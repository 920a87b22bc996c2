/*
 * Takes a visit from a waiting request to both sides' finished set-up, as a small state machine
 * that Update steps once per call. Set-up gives out the pads and the game mode and starts the
 * loader, loading polls that thread and joins it, apply writes both sides, and the last state
 * raises `done`. The request, progress and thread live in the scene's Visit, while the active
 * user, the user table and the counted side are shared by the whole program. Enter has to come
 * before each new visit, because a finished one stays idle until its progress is cleared.
 */
#include "select/light_select.h"

#include <cstdio>
#include <memory>

#include "battle/battle_setup.h"
#include "battle/game_mode_query.h"
#include "battle/battle_state.h"
#include "battle/view.h"
#include "battle_view/active_user.h"
#include "input/pad_input.h"
#include "menus/main_menu.h"
#include "save/play_records.h"
#include "save/player_result.h"
#include "scene/scene_control.h"
#include "scene/scene_loader.h"
#include "scene/scene_object.h"
#include "select/battle_slot_list.h"
#include "select/chara_select.h"
#include "select/net_vs_picks.h"

namespace selection {

namespace {
// Written by the set-up state with the request's local side; a side nobody took is overwritten by
// the next visit.
int32_t g_light_counted_side = -1;
}  // namespace

// Reads and clears in one call, so a second call before another set-up gets -1.
int32_t LightSelect_TakeCountedSide() {
  const int32_t side = g_light_counted_side;
  g_light_counted_side = -1;
  return side;
}

namespace {

// What applying the active user asks of the sound layer, kept while the
// loader thread runs and done on the game thread after the join: the sound
// layer and the menus' generator are the game thread's.
struct DeferredUserSounds : battle_view::ActiveUserSounds {
  // Flags rather than counts: a call asked for several times during the load runs once after the
  // join.
  bool pickVoice = false;
  bool loadSounds = false;
  bool applyVolumes = false;
  void PickSystemVoice() override { pickVoice = true; }
  void LoadSystemSounds() override { loadSounds = true; }
  void ApplyVolumes() override { applyVolumes = true; }
  // Runs in this fixed order whatever order the thread asked in. `direct` is a plain base object,
  // so its calls reach the base's own code instead of setting the flags again, and the reset
  // leaves nothing for a second run.
  void RunOnGameThread() {
    battle_view::ActiveUserSounds direct;
    if (pickVoice) direct.PickSystemVoice();
    if (loadSounds) direct.LoadSystemSounds();
    if (applyVolumes) direct.ApplyVolumes();
    *this = DeferredUserSounds{};
  }
};

class CCSelLightResourceThread : public scene::CSceneResourceThread {
 public:
  // Written by the loader thread and read by the game thread only after Join; that order is what
  // keeps the two apart, as there is no lock.
  DeferredUserSounds sounds;

 protected:
  int32_t Run() override {
    battle_view::ApplyActiveUserProfile(&SelectActiveUser(), SelectUserTable(), &sounds);
    SetDone();
    return 1;
  }
};

bool LightIsSide(int32_t side) { return side == 0 || side == 1; }

// Writes side i's pick to the select's player record, the battle slot and the carried records. In
// modes 0 to 6 the side that is not localSide is the computer's: with localSide 1, side 0 gets
// kind 1 and chara_no -1, side 1 gets kind 0 and its chosen character. In any other mode both
// sides are set up as players.
void LightApplySide(battle::BtlCarriedRecords& carried, const CCharaSelectLite& r, int32_t i) {
  const CharaSelectLiteEntry& e = r.side[i];
  const bool computer_side = r.mode >= 0 && r.mode <= kLightModeLast && i != r.localSide;
  CharaSelectPlayer& pick = g_CharaSelectPlayer[i];
  pick.chara = e.chara;
  pick.color = e.color;
  pick.option = e.input;
  // The player's pick is decided: the opponent's colour is chosen around it.
  pick.locked = computer_side ? 0 : 1;
  CharaSelectSlot_SetChara(i, e.chara);
  CharaSelectSlot_SetColor(i, e.color);
  CharaSelectSlot_SetInput(i, e.input);
  CharaSelectSlot_SetTeam(i, i);
  // A record left by a match of the computer's (the title's demonstration)
  // must not hand the player's side to the computer.
  CharaSelectSlot_SetKind(i, computer_side ? 1 : 0);
  battle::CBtlPcInfo& info = carried.BtlPcInfo[i];
  info.colour = e.color;
  if (computer_side) {
    // The opponent comes from the route the arcade menu builds.
    info.chara_no = -1;
  } else {
    info.chara_no = e.chara;
    // Counts start again for a player's side only; for the computer's side just the colour and
    // chara_no are written to `info` here.
    info.ClearMatchRecord();
    info.ClearRound();
    info.round_total = 0;
    info.match_total = 0;
    info.win_count = 0;
  }
  // Set-up has already done this once; repeating it after the game mode and the load makes the
  // request's devices the last ones the visit sets.
  input::SetPlayerPad(i, r.pad[i]);
  carried.BtlPlayerSettings[i].input = e.input;
  // The side's profile is the active profile for this game.
  save::RefillSideProfile(i, PlayerResult_GetLocal().block.data());
}

}  // namespace

// `access` holds a reference to the Visit it sits in, so a Visit must stay at one address; the
// scene creates it once on the heap.
struct LightSelectScene::Visit {
  Visit(const battle::BattleView& fought, battle::BtlCarriedRecords& records) : battle(fought), carried(records) {}

  // The dispatcher's view of the loader thread.
  class LoaderAccess : public scene::SceneLoader {
   public:
    explicit LoaderAccess(Visit& visit) : visit_(visit) {}
    bool IsRunning() override { return visit_.loader_started && visit_.loader.IsRunning(); }
    int32_t State() override { return visit_.loader.GetState(); }
    void Join() override { visit_.JoinLoaderOnce(); }

   private:
    Visit& visit_;
  };

  // Joins the loader once; a second call finds nothing to join.
  void JoinLoaderOnce() {
    // False before a start, after a failed start and after a join, so the loading state, Release,
    // the dispatcher and the destructor can all call this in any order.
    if (!loader_started) return;
    loader.Join();
    loader_started = false;
    loader.sounds.RunOnGameThread();
  }
  void Step();

  // The battle the visit sets the sides up for.
  battle::BattleView battle;
  battle::BtlCarriedRecords& carried;
  CCharaSelectLite request;
  LightSelectProgress progress;
  // Set by a new request, cleared once the visit's loader has been joined.
  bool pending = false;
  CCSelLightResourceThread loader;
  bool loader_started = false;
  LoaderAccess access{*this};
};

void CharaSelectLiteEntry_Clear(CharaSelectLiteEntry* entry) { *entry = CharaSelectLiteEntry{}; }

CCharaSelectLite::~CCharaSelectLite() = default;

void CCharaSelectLite::Reset() {
  CharaSelectLiteEntry_Clear(&side[0]);
  CharaSelectLiteEntry_Clear(&side[1]);
  localSide = 0;
  mode = 0;
  pad[0] = pad[1] = -1;
  modeArg = -1;
  modeArg2 = -1;
}

// Another side is dropped silently, which keeps writes inside the two-element arrays.
void CCharaSelectLite::SetEntry(int32_t s, const CharaSelectLiteEntry& entry) {
  if (LightIsSide(s)) side[s] = entry;
}

void CCharaSelectLite::SetPad(int32_t s, int32_t device) {
  if (LightIsSide(s)) pad[s] = device;
}

// Folds every non-zero value to 1 (5 and -1 both give 1), so the result can index the side arrays
// without a further check.
void CCharaSelectLite::SetLocalSide(int32_t s) { localSide = s != 0 ? 1 : 0; }

void CCharaSelectLite::SetMode(int32_t m) { mode = m; }

// The table is indexed by the request's mode, so its order must follow the mode numbers: mode 1
// gives kSinglePlayScoreAttack with game mode 0, mode 4 gives kSinglePlayCpuBattle with game mode
// 5.
LightModeSetup LightSelect_ModeSetup(int32_t mode) {
  static constexpr int32_t kKinds[kLightModeLast + 1] = {core::kSinglePlayNormal, core::kSinglePlayScoreAttack,
                                                         core::kSinglePlayTimeAttack, core::kSinglePlaySurvival,
                                                         core::kSinglePlayCpuBattle, 6, 7};
  LightModeSetup s;
  if (mode < 0 || mode > kLightModeLast) return s;
  s.kind = kKinds[mode];
  s.gameMode = mode == kLightModeLessons ? 5 : 0;
  return s;
}

int32_t LightSelect_ResultCode(int32_t mode) { return mode >= 0 && mode <= kLightModeLast ? mode : 0; }

// Handles one state per call, so a visit takes at least four calls, and more while the thread
// runs.
void LightSelectScene::Visit::Step() {
  LightSelectProgress* p = &progress;
  const CCharaSelectLite& r = request;
  const int32_t mode = r.mode;
  const int32_t localSide = r.localSide;
  ++p->frames;
  ++p->totalFrames;
  switch (p->state) {
    case kLightStateSetUp: {
      const int32_t* pad = r.pad;
      const int32_t modeArg = r.modeArg;
      const int32_t modeArg2 = r.modeArg2;
      input::SetPlayerPad(0, pad[0]);
      input::SetPlayerPad(1, pad[1]);
      const LightModeSetup setup = LightSelect_ModeSetup(mode);
      // An unknown mode is only reported: the default set-up is used and the visit still runs to
      // its end.
      if (mode < 0 || mode > kLightModeLast) {
        std::fprintf(stderr, "light character select: mode %d is not one it knows; on to the arcade menu\n", mode);
      }
      menus::SetupGameMode(localSide, setup.gameMode, modeArg, setup.kind, 0, modeArg2, 0);
      save::CountCharaUse(battle, localSide, r.side[localSide].chara, 0);
      g_light_counted_side = localSide;
      // No thread: the loader's work runs here and the visit goes on.
      loader_started = loader.Start();
      // This is the game thread already, so no recorder is passed to put the sound calls off. The
      // loading state then finds loader_started false and moves on at its next step.
      if (!loader_started) {
        battle_view::ApplyActiveUserProfile(&SelectActiveUser(), SelectUserTable(), nullptr);
      }
      p->state = kLightStateLoading;
      break;
    }
    case kLightStateLoading:
      if (loader_started && loader.IsRunning()) break;
      JoinLoaderOnce();
      pending = false;
      p->state = kLightStateApply;
      break;
    case kLightStateApply:
      // Drops picks left in the online records before the sides are written; `followsRemote`
      // survives the clear.
      CharaSelectPicks_ClearBoth();
      for (int32_t i = 0; i < 2; ++i) LightApplySide(carried, r, i);
      p->state = kLightStateFinished;
      break;
    case kLightStateFinished:
      p->done = true;
      // No case handles idle, so later steps only count frames until Enter puts the state back to
      // set-up.
      p->state = kLightStateIdle;
      break;
    default: break;
  }
}

// Built on the first call, which may come from the loader thread; C++ lets only one thread
// construct it.
battle::BtlPlayerTable& SelectUserTable() {
  static battle::BtlPlayerTable table;
  return table;
}

battle_view::ActiveUserRecord& SelectActiveUser() {
  static battle_view::ActiveUserRecord record;
  return record;
}

LightSelectScene::LightSelectScene(scene::SingleMenuSession& single, const battle::BattleView& battle,
                                   battle::BtlCarriedRecords& carried)
    : single_(single), visit_(std::make_unique<Visit>(battle, carried)) {}
// The join comes before the Visit is freed, because the thread works on the loader stored inside
// it.
LightSelectScene::~LightSelectScene() { visit_->JoinLoaderOnce(); }

CCharaSelectLite& LightSelectScene::NewRequest() {
  visit_->request.Reset();
  visit_->pending = true;
  return visit_->request;
}
const CCharaSelectLite& LightSelectScene::Request() const { return visit_->request; }
const LightSelectProgress& LightSelectScene::Progress() const { return visit_->progress; }
bool LightSelectScene::Pending() const { return visit_->pending; }
scene::SceneLoader* LightSelectScene::Loader() { return &visit_->access; }
void LightSelectScene::Release() { visit_->JoinLoaderOnce(); }

bool LightSelectScene::TakeSingleMenuRequest() {
  scene::SingleMenuLightSelectRequest& m = single_.light_select;
  if (m.pending == 0) return false;
  m.pending = 0;
  CCharaSelectLite& r = NewRequest();
  // The side goes first, since the entry and the pad are stored under r.localSide. The other side
  // keeps its cleared entry and pad -1.
  r.SetLocalSide(m.side);
  CharaSelectLiteEntry e;
  e.chara = m.chara;
  e.color = m.colour;
  r.SetEntry(r.localSide, e);
  r.SetPad(r.localSide, m.controller);
  r.SetMode(m.kind);
  return true;
}

// With no menu request waiting, the request already held is kept, so one filled through NewRequest
// runs.
void LightSelectScene::Enter() {
  TakeSingleMenuRequest();
  visit_->progress = LightSelectProgress{};
}

// Result codes are 0 to 6, so -1 cannot be mistaken for one.
int32_t LightSelectScene::Update() {
  visit_->Step();
  if (!visit_->progress.done) return -1;
  scene::g_SceneWords.lite_select_done = 1;
  return LightSelect_ResultCode(visit_->request.mode);
}

}  // namespace selection
