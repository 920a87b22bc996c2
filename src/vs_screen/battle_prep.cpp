#include "vs_screen/battle_prep.h"

#include <cstdio>
#include <memory>
#include <string>
#include <utility>

#include "audio/bgm_player.h"
#include "battle/battle.h"
#include "battle/battle_choices.h"
#include "battle/battle_proc.h"
#include "battle/battle_setup.h"
#include "battle/fighter_slots.h"
#include "battle/records/battle_version.h"
#include "battle/battle_words.h"
#include "battle/data/chara_table.h"
#include "battle/replay_recorder.h"
#include "battle/data/stage_list.h"
#include "battle/data/stage_table.h"
#include "battle_view/battle_scene.h"
#include "battle_view/stage_view.h"
#include "core/battle_setting.h"
#include "core/mode_words.h"
#include "gfx/draw_list.h"
#include "input/pad_input.h"
#include "save/play_records.h"
#include "save/replay_players.h"
#include "save/replay_store.h"
#include "save/sys_save_data.h"
#include "save/sysdata_settings.h"
#include "scene/color_fade.h"
#include "scene/now_loading.h"
#include "scene/scene_control.h"
#include "scene/scene_dlg.h"
#include "scene/scene_loader.h"
#include "select/light_select.h"
#include "select/battle_slot_list.h"
#include "select/bg_select.h"
#include "select/chara_select.h"
#include "select/fighter_load.h"
#include "select/net_match_selection.h"
#include "select/select_colors.h"
#include "training/net_training_wait.h"
#include "talk/talk.h"
#include "online/online_state.h"
#include "scene/scene_procedures.h"
#include "vs_screen/ac_map_resource.h"
#include "vs_screen/net_start_handshake.h"
#include "vs_screen/vs_screen.h"
#include "battle/battle_state.h"

namespace vs_screen {

namespace {

constexpr int32_t kPrepScreenW = 1280;
// The lessons' stage.
constexpr int32_t kLessonStage = 90;
// The select's entry byte while a versus challenge starts.
constexpr uint8_t kChallengerEntry = 2;
constexpr int32_t kPrepScreenH = 720;

// The resource thread: the VS screen's status and script, while the game
// thread shows the loading screen.
class CVSSResourceThread : public scene::CSceneResourceThread {
 public:
  ~CVSSResourceThread() override { Join(); }
  int32_t stage = 0;
  bool talk_only = false;

 protected:
  int32_t Run() override {
    VsScreen_FillStatus(stage);
    if (!talk_only) VsScreen().Begin();
    SetDone();
    return 0;
  }
};

struct BattlePrepModule {
  int32_t state = kPrepReady;
  int32_t counter = 0;
  bool talk_only = false;
  bool keep_loaded = false;
  bool skip = false;
  bool leave = false;
  bool active = false;
  // The pass prepares the demonstration's battle.
  bool demo = false;
  // Frames a loader thread has refused to start.
  int32_t start_failures = 0;
  // The music the battle plays once the VS screen is over (GetMatchBgm).
  int32_t match_bgm = -1;
  std::unique_ptr<CVSSResourceThread> resource;
  std::unique_ptr<selection::CFighterLoader> loader;
  VsFade fade;
  // A refused fighter's message and its lines, while it is up; once it is
  // answered the pass leaves for the select rather than the title.
  std::unique_ptr<scene::CSceneMessageDlg> refusal;
  std::vector<std::string> refusal_lines;
  bool back_to_select = false;
  // An online pass: the start both machines agree on once all is loaded,
  // over the session's link (none: no session to wait for).
  NetStartHandshake start;
  NetStartLink* link = nullptr;
  // The line of a network match waited for under the pass (null: none,
  // as for the demonstration).
  online::VsScreenWaitLine* wait_line = nullptr;
  // The room's menu over the scene, whose presses skip nothing.
  RoomMenuShown* room_menu = nullptr;
  // The frame pause the VS screen slows while it shows (the scene's).
  FramePauseAccess pause;
  // The network session broke, or its start gave up: the pass leaves it.
  bool leave_broken = false;
  // The battle the pass prepares, as the scene running it was handed it:
  // its view, and its record, whose carried records the pass sets up and
  // whose CPU slots the fighters' AI files load into.
  const battle::BattleView* battle = nullptr;
  battle::BattleState* record = nullptr;
  // The system data the scene running the pass was handed.
  const save::sysdata::SysSaveData* sysdata = nullptr;
};

BattlePrepModule g_prep;

const battle::BattleView& Battle() { return *g_prep.battle; }
battle::BtlCarriedRecords& Carried() { return *g_prep.record; }

// The battle's choices a random stage plays music 1 in: an online battle's
// (none) keep the music its players agreed.
battle::BtlChoices* OfflineChoices(selection::SelectRules& rules) {
  return rules.IsOnline() ? nullptr : &Carried().BtlChoices;
}

void SetState(int32_t state) {
  g_prep.state = state;
  g_prep.counter = 0;
}

// The versus modes' battle music: what the stage and music select decided,
// or, for the character's theme entry and a decision of 0, the theme of the
// active player's character. Other modes keep theirs.
// A network match's music is the one its session agreed: the match's in
// matchmaking, the room's in a room battle.
bool OnlineMatchMode(const battle::BattleView& battle) { return battle.NetworkKind() == 1; }
bool OnlineRoomMode(const battle::BattleView& battle) { return battle.NetworkKind() == 2; }

void SettleVersusMusic() {
  const int32_t mode = core::g_BtlSetting.GetGameMode();
  if (mode < 1 || mode > 3) return;
  int32_t music = selection::BgSelect_LastDecidedTheme() ? 0 : selection::BgSelect_LastDecidedBgm();
  const selection::NetAgreedMusic& agreed = selection::NetAgreedMusic_Get();
  if (OnlineMatchMode(Battle())) music = agreed.match_bgm;
  if (OnlineRoomMode(Battle())) music = agreed.room_bgm;
  if (music == 0) {
    const int32_t side = core::g_BtlSceneWords.active_player != 0 ? 1 : 0;
    music = battle::GetCharaThemeBgm(selection::CharaSelectSlot_GetChara(side));
  }
  battle::BattleBgmNumber_Set(music);
}

// The stage the battle is fought on: the select's, its random entry (0)
// drawn now, then the stage's replacement when one of the fighters is its
// trigger; a stage that is not there falls back on the first one a select
// offers.
void SettleStage(selection::SelectRules& rules) {
  int32_t stage = battle::BtlBg_GetSelected();
  if (stage == 0) stage = selection::PickRandomBattleStage(0, OfflineChoices(rules));
  const int32_t replaced = battle::BtlBg_GetMatchStageNo(stage, selection::CharaSelectSlot_GetChara(0),
                                                         selection::CharaSelectSlot_GetChara(1));
  if (replaced >= 0) stage = replaced;
  if (!battle::BtlBg_IsValid(stage)) {
    stage = battle::BtlBg_GetSelectCount() > 1 ? battle::BtlBg_GetSelectIndex(1) : -1;
  }
  if (stage >= 0) battle::BtlBg_SetSelected(stage);
}

// The stored replay header's own version word (little-endian, offset 0).
uint32_t RepHeaderWord(const uint8_t* header) {
  return static_cast<uint32_t>(header[0]) | static_cast<uint32_t>(header[1]) << 8 |
         static_cast<uint32_t>(header[2]) << 16 | static_cast<uint32_t>(header[3]) << 24;
}

int32_t ActiveSide() { return core::g_BtlSceneWords.active_player != 0 ? 1 : 0; }

// A stage that is not there falls back on the first one a select offers.
void KeepStageValid() {
  int32_t stage = battle::BtlBg_GetSelected();
  if (!battle::BtlBg_IsValid(stage)) {
    stage = battle::BtlBg_GetSelectCount() > 1 ? battle::BtlBg_GetSelectIndex(1) : -1;
  }
  if (stage >= 0) battle::BtlBg_SetSelected(stage);
}

// The stage's replacement when one of the two fighters is its trigger.
void ApplyStageReplacement() {
  const int32_t stage = battle::BtlBg_GetSelected();
  const int32_t replaced = battle::BtlBg_GetMatchStageNo(stage, selection::CharaSelectSlot_GetChara(0),
                                                         selection::CharaSelectSlot_GetChara(1));
  if (replaced >= 0) battle::BtlBg_SetSelected(replaced);
}

// The arcade's opponent: the computer takes the other side with the route
// stage's opponent, colour and stage (the timed training's from what the
// arcade menu kept), and the battle's music follows the stage or the
// opponent's theme.
void SetupRouteOpponent(selection::SelectRules& rules) {
  const int32_t a = ActiveSide();
  const int32_t b = a ^ 1;
  const battle::CBtlPcInfo& info = Carried().BtlPcInfo[a];
  const int32_t kind = core::g_BtlSetting.GetSinglePlayKind();
  int32_t enemy = -1;
  int32_t colour = -1;
  int32_t stage = 0;
  int32_t music = -1;
  if (kind == core::kSinglePlayTrainingAC) {
    const battle::SideTimer& t = info.timer;
    selection::CharaSelectSlot_SetChara(a, t.words[0]);
    selection::SetPlayerColor(Carried(), a, t.words[2]);
    enemy = t.words[4];
    stage = info.training_stage;
  } else {
    const battle::CBtlStageEntry* entry = GetCurrentRouteStage(Battle());
    if (entry == nullptr) {
      // No route stage to name the opponent: the select's stays, though
      // never in the player's colour on the same fighter.
      selection::g_CharaSelectPlayer[b].chara = selection::CharaSelectSlot_GetChara(b);
      selection::SetPlayerColor(Carried(), b, rules.PickFreeColor(b, selection::CharaSelectSlot_GetColor(b)));
      return;
    }
    enemy = entry->enemy;
    stage = entry->bg;
    colour = entry->color;
    music = entry->bgm;
    if (kind == core::kSinglePlaySurvival) {
      colour = -1;
      stage = selection::PickRandomBattleStage(0, OfflineChoices(rules));
    }
  }
  selection::CharaSelectSlot_SetKind(b, 1);
  selection::CharaSelectSlot_SetChara(b, enemy);
  Carried().BtlPcInfo[b].chara_no = enemy;
  // The colour rules compare the side's own pick record with the player's:
  // it must name the opponent, or a mirror match may wear the player's
  // colour.
  selection::g_CharaSelectPlayer[b].chara = enemy;
  if (colour < 0) colour = rules.PickAvailableColor(b);
  selection::SetPlayerColor(Carried(), b, rules.PickFreeColor(b, colour));
  if (stage != 0) battle::BtlBg_SetSelected(stage);
  ApplyStageReplacement();
  KeepStageValid();
  // Normal play keeps the stage's own music unless it asks for the
  // opponent's theme; the other kinds always play the theme.
  if (kind != core::kSinglePlayNormal || music < 0) music = battle::GetCharaThemeBgm(enemy);
  battle::BattleBgmNumber_Set(music);
}

}  // namespace

// The records count a use under the mode's class, so one of the two asks
// counts.
void BattlePrep_CountPlayersCharaUse(const battle::BattleView& battle) {
  const int32_t counted = selection::LightSelect_TakeCountedSide();
  if (core::g_BtlSetting.IsDemo()) return;
  for (int32_t slot = 0; slot < 2; ++slot) {
    if (selection::CharaSelectSlot_GetKind(slot) != 0 || slot == counted) continue;
    const int32_t chara = selection::CharaSelectSlot_GetChara(slot);
    save::CountCharaUse(battle, slot, chara, 0);
    save::CountCharaUse(battle, slot, chara, 1);
  }
}

namespace {

// The battle log names who fights: each side's long name and colour.
void LogMatch() {
  char line[256];
  std::snprintf(line, sizeof line, " %s [%d] vs %s [%d]",
                battle::BtlCharaTbl_GetLongName(selection::CharaSelectSlot_GetChara(0)).c_str(),
                selection::CharaSelectSlot_GetColor(0),
                battle::BtlCharaTbl_GetLongName(selection::CharaSelectSlot_GetChara(1)).c_str(),
                selection::CharaSelectSlot_GetColor(1));
  battle::WriteLogWithTime(line);
}

// Both sides' fighters are loaded and in place: freshly loaded, or as the
// last battle left them (a battle that started has rebuilt its fighters, so
// their loaded mark is gone; their character data stays until the battle
// is released).
bool KeptFightersLoaded() { return battle::BtlFighterSlots_PairInPlace(); }

}  // namespace

battle::BattleMatchKind BattlePrep_OnlineMatchKind() {
  battle::BattleMatchKind kind;
  if (online::NetOnlineFlag == 0) return kind;
  if (online::NetOnlineMode == 1) {
    kind.network_kind = 1;
    kind.sub_kind = online::NetOnlineSubMode == battle::kNetMatchRanked ? battle::kNetMatchRanked : battle::kNetMatchCasual;
  } else if (online::NetOnlineMode == 2) {
    kind.network_kind = 2;
    kind.room_seat = online::NetLocalSide == 0 || online::NetLocalSide == 1 ? online::NetLocalSide : -1;
  }
  return kind;
}

namespace {

// The battle the pass hands the battle scene: the picks, stage, music,
// mode and rules the pass settled, seeded as every battle is (a fixed seed,
// so that the same picks and inputs are the same battle).
void BeginSettledBattle() {
  battle::BattleSetup setup;
  for (int32_t side = 0; side < 2; ++side) {
    battle::BattlePick& pick = setup.fighters[side];
    pick.chara = selection::CharaSelectSlot_GetChara(side);
    pick.colour = selection::CharaSelectSlot_GetColor(side);
    const char* name = selection::CharaSelectSlot_GetCharaName(side);
    if (name != nullptr) pick.name = name;
    pick.cpu = selection::CharaSelectSlot_GetKind(side) == 1;
  }
  setup.stage = battle::BtlBg_GetSelected();
  setup.music = battle::BattleBgmNumber_Get();
  setup.mode = battle::BattleSetup_CurrentMode();
  setup.rules = core::g_BtlSetting.start_param;
  setup.seeded = true;
  setup.seed = selection::kQuickBattleRandomSeed;
  setup.match = BattlePrep_OnlineMatchKind();
  battle_view::BattleScene_Begin(std::make_shared<battle::Battle>(setup, battle::Battle::ProcessRecord{}));
}

// The fighters fought with again start as freshly loaded ones: their set-up
// taken and applied again (which resets their state), no gauge.
void ResetKeptFighters() {
  // The battle's set-up rebuilds them as it does fighters just loaded, so
  // that the match fought again starts as the first one did.
  battle::BtlFighterSlots_StartAgain();
  battle::ClearLocalPlayerName(0);
  battle::ClearLocalPlayerName(1);
  BeginSettledBattle();
}

// A pass starts from a clean slate: no skip, leave or failed starts left
// over from the last one; only the title's demonstration is a demo battle.
void BeginPass(bool demo, int32_t state) {
  LogMatch();
  // The game page's subtitle switch, which the fighters' scripts may ask
  // for: like the music choice, a player's own input to the battle.
  Carried().BtlChoices.subtitles = g_prep.sysdata->option_c != 0 ? 1 : 0;
  g_prep.skip = false;
  g_prep.leave = false;
  g_prep.back_to_select = false;
  g_prep.start_failures = 0;
  g_prep.leave_broken = false;
  g_prep.start.Reset();
  g_prep.active = true;
  g_prep.demo = demo;
  SetState(state);
}

// A talk request makes this pass the talk's: the battle it prepares only
// hosts the talk (battle/battle_intro.h), which then leads on. Its talk is
// started here when the requester did not start it; a talk that does not
// start leaves a plain pass. A request is the talk-only pass's alone: one
// left over from a pass that never ran is dropped.
void SettleTalkPass(talk::TalkSystem& talk) {
  if (!talk.IsTalkSceneRequested()) return;
  bool started = g_prep.talk_only && talk.Controller() != nullptr;
  if (g_prep.talk_only && !started) {
    const int32_t kind = talk.GetTalkKind();
    started = kind == talk::kTalkKindDefault ? talk.StartModeTalk(talk::GetSceneStateClass()) != 0
                                             : talk.TalkKind_StartTalk() != 0 && talk.Controller() != nullptr;
  }
  if (started) return;
  if (g_prep.talk_only) std::fprintf(stderr, "battle preparation: the talk asked for has no script; the battle starts\n");
  talk.ClearTalkSceneRequest();
  talk.TalkKind_Release(1);
}

void PrepEnter(LessonBattleStart& lessons, selection::SelectRules& rules, talk::TalkSystem& talk) {
  core::SceneEntryCode = 0;
  // The caller's hand-over for this pass: talk-only (no VS screen: a
  // talk's pass, the battle after the talk before it, a lesson, a
  // rematch) and keep-loaded (the win demo's rematch). The words hold for
  // one pass only, so that a caller that writes none never inherits them.
  scene::SceneWords& words = scene::g_SceneWords;
  g_prep.talk_only = words.vs_start_words[0] != 0;
  if (words.vs_start_words[1] != 0) g_prep.keep_loaded = true;
  words.vs_start_words[0] = 0;
  words.vs_start_words[1] = 0;
  SettleTalkPass(talk);
  if (!audio::IsBgmLocked()) audio::StopAndFreeBgm();
  if (g_prep.keep_loaded && !KeptFightersLoaded()) {
    std::fprintf(stderr, "battle preparation: the fighters to fight again are not loaded; they are loaded again\n");
    g_prep.keep_loaded = false;
  }
  if (g_prep.keep_loaded) {
    // The same match again: its stage, music and picks stay as they were.
    scene::ScreenFade_Stop();
    g_prep.fade.Stop();
    core::g_BtlSetting.demo_battle = 0;
    BeginPass(false, kPrepKeepLoaded);
    return;
  }
  battle::ClearLocalPlayerName(0);
  battle::ClearLocalPlayerName(1);
  // The screens before leave their last fade in the record the battle's
  // state carries: the battle starts without it, as every battle does.
  scene::ScreenFade_Stop();
  g_prep.fade.Stop();
  // A versus match is recorded, so that it can be kept as a replay; a
  // replay on its way to playback keeps its mode and the stage and music
  // it was recorded with.
  g_prep.match_bgm = -1;
  BattlePrep_SettleRuleVersion(Battle());
  if (!battle::ReplayRec_IsPlaying()) {
    battle::CReplayRecorder::Reset();
    const int32_t mode = core::g_BtlSetting.GetGameMode();
    if (mode == 1 || mode == 2) battle::CReplayRecorder::StartRecording();
    // The lessons are fought on their own stage, or the lesson menu's choice.
    const bool lesson = mode == 4 || mode == 5;
    if (lesson) lessons.Begin();
    int32_t lesson_stage = kLessonStage;
    int32_t lesson_music = 0;
    if (lesson) lessons.StageAndMusic(&lesson_stage, &lesson_music);
    if (lesson) battle::BtlBg_SetSelected(lesson_stage);
    SettleStage(rules);
    // The music after the stage: a random stage's draw sets a music of its own.
    SettleVersusMusic();
    if (mode == 0) SetupRouteOpponent(rules);
    g_prep.match_bgm = GetMatchBgm(Battle());
    if (lesson && lesson_music > 0) g_prep.match_bgm = lesson_music;
    // A network match plays what its session agreed, from the VS screen on.
    if (mode >= 1 && mode <= 3 && (OnlineMatchMode(Battle()) || OnlineRoomMode(Battle())))
      g_prep.match_bgm = battle::BattleBgmNumber_Get();
  }
  BattlePrep_CountPlayersCharaUse(Battle());
  // A battle a player prepares is never the demonstration's, whatever the
  // last demonstration left behind.
  core::g_BtlSetting.demo_battle = 0;
  BeginPass(false, kPrepStart);
}

// The demonstration's set-up: the versus mode with both sides the
// computer's, random fighters in free colours, a random stage, the first
// fighter's theme.
void DemoEnter(selection::SelectRules& rules) {
  core::SceneEntryCode = 0;
  // The demonstration always shows its VS screen.
  g_prep.talk_only = false;
  if (!audio::IsBgmLocked()) audio::StopAndFreeBgm();
  scene::ScreenFade_Stop();
  g_prep.fade.Stop();
  // The demonstration is neither recorded nor a replay, whatever the last
  // battle left the recorder doing.
  battle::CReplayRecorder::Reset();
  core::g_BtlSetting.SetGameMode(1);
  core::g_BtlSceneWords.active_player = 0;
  core::g_BtlSetting.demo_battle = 1;
  for (int32_t slot = 0; slot < selection::kSelectSlotCount; ++slot) selection::CharaSelectSlot_Reset(slot);
  // The free colour is judged against the picks the select records hold: the
  // demonstration's own, not what the last select left there, so that a
  // mirror match never shows one fighter twice in one colour.
  for (selection::CharaSelectPlayer& pick : selection::g_CharaSelectPlayer) pick.locked = 0;
  for (int32_t side = 0; side < 2; ++side) {
    selection::CharaSelectSlot_SetKind(side, 1);
    selection::CharaSelectPlayer& pick = selection::g_CharaSelectPlayer[side];
    pick.chara = battle::PickRandomCharaFromGrid(-1);
    selection::CharaSelectSlot_SetChara(side, pick.chara);
    pick.color = rules.PickFreeColor(side, 0);
    pick.locked = 1;
    selection::CharaSelectSlot_SetColor(side, pick.color);
    // The battle's own record of who fights on each side comes from these
    // picks, as a select's decide gives it: left alone it would hold the
    // last match's fighters (the mirror-match rules and the scene log
    // read it).
    selection::CharaSelect_ApplyPickToBattle(Battle(), Carried(), side);
  }
  const int32_t stage = selection::PickRandomBattleStage(1, OfflineChoices(rules));
  battle::BtlBg_SetSelected(stage);
  battle::BattleBgmNumber_Set(battle::GetCharaThemeBgm(selection::CharaSelectSlot_GetChara(0)));
  BeginPass(true, kPrepStart);
}

// A thread that would not start is tried again next frame, for a second at
// most; then the pass gives up. True while it may try again.
bool RetryStart(const char* what) {
  if (++g_prep.start_failures < kPrepStartRetryFrames) return true;
  std::fprintf(stderr, "battle preparation: the %s thread could not be started; back to the title\n", what);
  return false;
}

// A fighter the loader refused: the players are told which file is wrong
// (the loader's report) and, once one of them answers, go back to the
// select to choose again. Nobody watches the demonstration, and a replay
// has no select to go back to: those go to the title as before.
bool OpenRefusal(const std::string& report) {
  if (g_prep.demo || battle::ReplayRec_IsPlaying()) return false;
  g_prep.refusal_lines = BattlePrep_RefusalLines(report);
  g_prep.refusal = std::make_unique<scene::CSceneMessageDlg>();
  scene::CSceneMessageDlg& dlg = *g_prep.refusal;
  dlg.Open(scene::kDlgOk, 0);
  for (const std::string& line : g_prep.refusal_lines) dlg.AddMessageLine(line.c_str(), -1);
  for (int32_t pad = 0; pad < 4; ++pad) dlg.SetInputSource(0, pad);
  dlg.BeginOpen();
  return true;
}

// 0 while the fighters load, 1 loaded, -1 failed (the loader's report named
// the fighter and its file).
int32_t LoadState() {
  if (g_prep.loader == nullptr) return -1;
  if (g_prep.loader->IsRunning()) return 0;
  return 1;
}

// The fighters put in place and the stage loaded; false when a fighter did
// not load whole.
bool FinishBattleLoad(std::string* why) {
  g_prep.loader->Join();
  const bool ok = selection::FinishQuickBattleLoad(*g_prep.loader, why);
  g_prep.loader.reset();
  if (!ok) return false;
  const int32_t stage = battle::BtlBg_GetSelected();
  if (stage >= 0 && battle::BtlBg_IsValid(stage) && !battle::BtlBg_IsCurrentStage(stage))
    battle_view::BtlBg_LoadFbx(stage);
  battle::ClearLocalPlayerName(0);
  battle::ClearLocalPlayerName(1);
  selection::CharaSelect_CopyToReplayHeader();
  BeginSettledBattle();
  return true;
}

// A skip asked this frame: decide on the pad of a side the players hold
// (both in versus, else the active player's). In a room's battle the pads
// are the room's menu's while it is up over the screen (the menu is only
// ever up in a room: the battle's own online words are not set yet here).
bool ReadSkip() {
  if (g_prep.demo) {
    input::CPadSnapshot snap;
    return snap.ReadAllPads() && snap.IsDecidePushed(1);
  }
  const bool menu_up = g_prep.room_menu != nullptr && g_prep.room_menu->Shown();
  const bool versus = core::g_BtlSetting.GetGameMode() == 1;
  for (int32_t side = 0; side < 2 && !menu_up; ++side) {
    if (!versus && side != (core::g_BtlSceneWords.active_player != 0 ? 1 : 0)) continue;
    input::CPadSnapshot snap;
    if (snap.ReadPlayerPad(side, 0) && snap.IsDecidePushed(1)) return true;
  }
  return g_prep.sysdata != nullptr && BattlePrep_VsSkipOptionOn(Battle(), *g_prep.sysdata);
}

// The step's result: -1 to leave for the title, else what BattlePrep_Step
// answers.
int32_t StepState() {
  ++g_prep.counter;
  scene::CNowLoading& loading = scene::GetNowLoading();
  switch (g_prep.state) {
    case kPrepStart:
      if (!g_prep.talk_only) loading.Start();
      if (!g_prep.resource) g_prep.resource = std::make_unique<CVSSResourceThread>();
      g_prep.resource->stage = battle::BtlBg_GetSelected();
      g_prep.resource->talk_only = g_prep.talk_only;
      if (!g_prep.resource->Start()) return RetryStart("resource") ? 1 : -1;
      g_prep.start_failures = 0;
      SetState(kPrepResourceWait);
      return 1;
    case kPrepResourceWait: {
      if (!g_prep.talk_only) loading.Update();
      if (g_prep.resource->IsRunning()) return 1;
      g_prep.resource->Join();
      if (!g_prep.talk_only) VsScreen().Show(true, g_prep.pause);
      if (g_prep.leave) {
        SetState(kPrepVsScreen);
        return 1;
      }
      if (!g_prep.loader) {
        g_prep.loader = std::make_unique<selection::CFighterLoader>();
        g_prep.loader->list.Build(*g_prep.record);
      }
      selection::FighterLoad_ClearAbort();
      if (!g_prep.loader->Start()) {
        g_prep.loader.reset();
        return RetryStart("fighter loader") ? 1 : -1;
      }
      g_prep.start_failures = 0;
      SetState(kPrepVsScreen);
      return 1;
    }
    case kPrepVsScreen:
      return 0;
    case kPrepFinish:
      if (!audio::IsBgmLocked()) audio::StopAndFreeBgm();
      // A match music of its own replaces the battle's; "none chosen" (-1)
      // keeps what the pass settled, for nothing else would start a music.
      if (g_prep.match_bgm >= 0) battle::BattleBgmNumber_Set(g_prep.match_bgm);
      g_prep.fade.Start();
      SetState(kPrepFadeOut);
      return 1;
    case kPrepFadeOut:
      g_prep.fade.Step();
      if (g_prep.fade.IsFull()) {
        SetState(kPrepEndWait);
        if (!g_prep.talk_only) loading.Restart();
      }
      return 1;
    case kPrepEndWait:
      if (!g_prep.talk_only) loading.Update();
      if (g_prep.keep_loaded) {
        SetState(kPrepResetKept);
        return 1;
      }
      {
        std::string why;
        if (!FinishBattleLoad(&why)) {
          if (!OpenRefusal(why)) return -1;
          SetState(kPrepRefused);
          return 1;
        }
      }
      SetState(kPrepReady);
      return 1;
    case kPrepRefused:
      g_prep.refusal->Update();
      // Answered and closed: back to the select.
      if (g_prep.refusal->IsIdle() && g_prep.counter > 1) {
        g_prep.back_to_select = true;
        return -1;
      }
      return 1;
    case kPrepReady:
      return 1;
    case kPrepKeepLoaded:
      SetState(kPrepFinish);
      return 1;
    case kPrepResetKept:
      ResetKeptFighters();
      SetState(kPrepReady);
      return 1;
    default:
      return 0;
  }
}

// The VS screen's frame: its script stepped and drawn, the end decided (1:
// on to the finish, -1: leave).
int32_t RunVsScreen() {
  // In the demonstration a press means the player is back: to the title.
  if (ReadSkip()) (g_prep.demo ? g_prep.leave : g_prep.skip) = true;
  CScene_VsScreen& vs = VsScreen();
  if (!g_prep.talk_only) {
    vs.Update();
    vs.Render();
  }
  const int32_t decision =
      VsScreen_Decide(LoadState(), g_prep.skip, g_prep.leave, g_prep.talk_only, vs.MinimumTimeShown());
  if (decision == 1) SetState(kPrepFinish);
  return decision;
}

void JoinThreads() {
  if (g_prep.resource) g_prep.resource->Join();
  if (g_prep.loader) g_prep.loader->Join();
}

// The pass's clean-up; with releaseBattle the fighters it loaded go too.
void PrepEnd(bool release_battle) {
  audio::StopBgmIfPlaying();
  if (release_battle) selection::FighterLoad_Abort();
  JoinThreads();
  VsScreen().End();
  AcMapResource().Release();
  g_prep.fade.Stop();
  g_prep.loader.reset();
  g_prep.resource.reset();
  g_prep.refusal.reset();
  g_prep.refusal_lines.clear();
  g_prep.active = false;
  // Another pass may pick other fighters: it loads them unless asked again.
  g_prep.keep_loaded = false;
  if (release_battle) selection::FighterLoad_ClearAbort();
}

void DrawBackdrop() {
  constexpr uint32_t kBlack = 0xFF000000u;
  gfx::DrawColorQuad(nullptr, 0, 0, kPrepScreenW, kPrepScreenH, kBlack, kBlack, kBlack, kBlack, 0, 1);
}

}  // namespace

const battle::CBtlStageEntry* GetCurrentRouteStage(const battle::BattleView& battle) {
  const core::CBtlSetting& setting = core::g_BtlSetting;
  const int32_t kind = setting.GetSinglePlayKind();
  if (setting.GetGameMode() != 0 || kind == core::kSinglePlayTrainingAC) return nullptr;
  const battle::CBtlPcInfo& info = battle.Carried().BtlPcInfo[ActiveSide()];
  const int32_t index = kind == core::kSinglePlaySurvival ? 0 : info.route_index;
  const battle::CBtlStageTable& route = info.stage_route;
  if (index < 0 || route.loaded == 0 || index >= route.count || index >= battle::kBtlStageMaxEntries) return nullptr;
  return &route.entries[index];
}

void BattlePrep_SettleRuleVersion(const battle::BattleView& battle) {
  const core::CBtlSetting& s = core::g_BtlSetting;
  if (s.GetGameMode() == 0 && s.GetSinglePlayKind() == core::kSinglePlayNormal) {
    battle::BtlVersion_Set(0, 0, 0);
    return;
  }
  // A stored replay plays under the version it was saved with; bytes out
  // of range (a damaged or foreign slot) give none. A replay file's
  // playback has no stored header (its header is not a slot's): the
  // program's own.
  const uint8_t* header = battle::ReplayRec_IsPlaying() ? save::GetReplayPlaybackHeader(battle) : nullptr;
  if (header != nullptr && RepHeaderWord(header) == save::kRepDataHeaderVersion) {
    int32_t major = 0, middle = 0, last = 0;
    save::RepDataHeader_GetBattleVersion(header, &major, &middle, &last);
    battle::BtlVersion_Set(major, middle, last);
    return;
  }
  battle::BtlVersion_RestoreFile();
}


int32_t GetMatchBgm(const battle::BattleView& battle) {
  if (const battle::CBtlStageEntry* entry = GetCurrentRouteStage(battle)) return entry->bgm;
  const battle::BtlChoices& choices = battle.Carried().BtlChoices;
  if (choices.entry == kChallengerEntry) return -1;
  int32_t music = choices.select_bgm >= 0 ? choices.select_bgm : -1;
  const selection::NetAgreedMusic& agreed = selection::NetAgreedMusic_Get();
  if (OnlineMatchMode(battle) && agreed.match_bgm != 0) music = agreed.match_bgm;
  if (OnlineRoomMode(battle) && agreed.room_bgm != 0) music = agreed.room_bgm;
  return music;
}

int32_t BattlePrep_Step() {
  const int32_t result = StepState();
  if (result < 0) g_prep.leave = true;
  return result < 0 ? 1 : result;
}

bool BattlePrep_VsSkipOptionOn(const battle::BattleView& battle, const save::sysdata::SysSaveData& sysdata) {
  const bool online = battle.Online();
  return save::sysdata::SettingByte(sysdata, online ? save::sysdata::kSetVsSkipOnline : save::sysdata::kSetVsSkipOffline) !=
         0;
}

std::vector<std::string> BattlePrep_RefusalLines(const std::string& report) {
  constexpr size_t kMostLines = 8;
  std::vector<std::string> lines = {"A fighter could not be loaded:"};
  size_t at = 0;
  while (at < report.size() && lines.size() < kMostLines + 1) {
    size_t end = report.find('\n', at);
    if (end == std::string::npos) end = report.size();
    // The report's own first line says the same as the heading, and its
    // loader slot numbers mean nothing to a player: the file says it all.
    std::string line = report.substr(at, end - at);
    if (line.rfind("slot ", 0) == 0 && line.find(": ") != std::string::npos) line.erase(0, line.find(": ") + 2);
    if (!line.empty() && line.find(" do not load:") == std::string::npos) lines.push_back(line);
    at = end + 1;
  }
  return lines;
}

std::vector<std::string> BattlePrep_ShownRefusal() {
  return g_prep.state == kPrepRefused && g_prep.refusal ? g_prep.refusal_lines : std::vector<std::string>{};
}

int32_t BattlePrep_GetState() { return g_prep.state; }
int32_t BattlePrep_GetStateCounter() { return g_prep.counter; }
void BattlePrep_RequestSkip() { g_prep.skip = true; }
void BattlePrep_SetTalkOnly(bool on) { g_prep.talk_only = on; }
bool BattlePrep_IsTalkOnly() { return g_prep.talk_only; }
void BattlePrep_SetKeepLoaded(bool on) { g_prep.keep_loaded = on; }
const NetStartHandshake& BattlePrep_StartHandshake() { return g_prep.start; }
bool BattlePrep_IsKeepLoaded() { return g_prep.keep_loaded; }

void BattlePrep_Abort() {
  if (!g_prep.active && !g_prep.resource && !g_prep.loader) {
    VsScreen().End();
    return;
  }
  PrepEnd(true);
  SetState(kPrepReady);
}

namespace {

// A pass that is not to end in its battle goes back to the title; the
// demonstration's battle flag goes with it.
scene::SceneChange LeaveToTitle() {
  if (g_prep.demo) core::g_BtlSetting.demo_battle = 0;
  g_prep.demo = false;
  return scene::SceneChange::EnterTitle(0);
}

// Online, the battle begins once both machines are ready for its first
// frame (net_start_handshake.h); offline, and without a session link, at
// once. A start that gives up leaves the session as a broken one.
bool OnlineStartReady() {
  if (!OnlineMatchMode(Battle()) && !OnlineRoomMode(Battle())) return true;
  if (g_prep.link == nullptr) return true;
  const int32_t member = online::NetLocalSide == 0 || online::NetLocalSide == 1 ? online::NetLocalSide : -1;
  if (g_prep.start.Step(*g_prep.link, member, OnlineRoomMode(Battle()))) return true;
  if (g_prep.start.gave_up() && !g_prep.leave_broken) {
    std::fprintf(stderr, "battle preparation: the other side did not start the battle within %d frames; the session is left\n",
                 kNetStartLimitFrames);
    g_prep.leave_broken = true;
  }
  return false;
}

// A broken session is left through the session's own way out, which picks
// the next scene; the title when it picks none.
scene::SceneChange LeaveBrokenSession(scene::SceneSessionProvider& online) {
  PrepEnd(true);
  const scene::SceneChange left = online.LeaveBrokenNetworkSession();
  return left.Stays() ? LeaveToTitle() : left;
}

// One frame of a pass, and the scene it leads to: the battle on the frame
// it hands over, the title (or the select, after a refused fighter) on the
// frame it leaves.
scene::SceneChange PrepFrame(scene::SceneSessionProvider& online) {
  if (!g_prep.active) return scene::SceneChange::Stay();
  if (!g_prep.leave_broken && online.IsNetworkSessionBroken()) {
    g_prep.leave_broken = true;
    selection::FighterLoad_Abort();
  }
  if (g_prep.leave_broken) {
    const scene::SceneChange change = LeaveBrokenSession(online);
    DrawBackdrop();
    return change;
  }
  int32_t result = 0;
  if (BattlePrep_Step() == 0) {
    // The screen's 1 only moves the preparation on to its finish.
    if (RunVsScreen() < 0) result = -1;
  } else if (g_prep.leave) {
    result = -1;
  } else {
    if (g_prep.state >= kPrepFinish && !g_prep.talk_only && VsScreen().IsScriptLoaded()) {
      // The VS screen stands still under the fade, as its last frame.
      VsScreen().Render();
    }
    if (g_prep.state == kPrepReady && OnlineStartReady()) result = 1;
  }
  // The loading screen while the preparation owns the frame outside the VS
  // screen: before it, and after the fade has gone black.
  const bool loading_shown = g_prep.state == kPrepStart || g_prep.state == kPrepResourceWait ||
                             g_prep.state == kPrepEndWait;
  if (loading_shown && !g_prep.talk_only) scene::GetNowLoading().Draw();
  g_prep.fade.Draw();
  if (g_prep.state == kPrepRefused && g_prep.refusal) g_prep.refusal->Draw();
  // A player who waits for a network match under the pass (training
  // meanwhile) still sees how the wait goes, whatever the pass shows.
  if (g_prep.wait_line != nullptr) g_prep.wait_line->DrawOverVsScreen();
  scene::SceneChange change = scene::SceneChange::Stay();
  if (g_prep.leave_broken) {
    change = LeaveBrokenSession(online);
  } else if (result == 1) {
    // A room's member who is listed to watch (not one of the two players)
    // starts the room's input display afresh as its battle begins.
    if (OnlineRoomMode(Battle())) training::NetRoomBattle_InitInputDisplay();
    PrepEnd(false);
    change = scene::SceneChange::Enter(scene::scene_no::kBattle);
  } else if (result < 0) {
    const bool to_select = g_prep.back_to_select;
    PrepEnd(true);
    if (to_select) {
      std::fprintf(stderr, "battle preparation: a fighter was refused; back to the select\n");
      change = scene::SceneChange::Enter(scene::scene_no::kCharaSelect);
    } else {
      change = LeaveToTitle();
    }
  }
  DrawBackdrop();
  return change;
}

}  // namespace

BattlePrepScene::~BattlePrepScene() { Release(); }

scene::SceneChange BattlePrepScene::Step(const scene::MenuInput& /*input*/) {
  g_prep.battle = &battle_;
  g_prep.record = &record_;
  g_prep.sysdata = &sysdata_;
  if (core::SceneEntryCode != 0) {
    g_prep.pause = pause_;
    g_prep.link = start_link_;
    g_prep.wait_line = &wait_line_;
    g_prep.room_menu = room_menu_;
    PrepEnter(lessons_, rules_, talk_);
  }
  return PrepFrame(online_);
}

void BattlePrepScene::Release() { BattlePrep_Abort(); }

DemoVsScene::~DemoVsScene() { Release(); }

scene::SceneChange DemoVsScene::Step(const scene::MenuInput& /*input*/) {
  g_prep.battle = &battle_;
  g_prep.record = &record_;
  g_prep.sysdata = &sysdata_;
  if (core::SceneEntryCode != 0) {
    g_prep.pause = pause_;
    // The demonstration is never online.
    g_prep.link = nullptr;
    g_prep.wait_line = nullptr;
    g_prep.room_menu = nullptr;
    DemoEnter(rules_);
  }
  return PrepFrame(online_);
}

void DemoVsScene::Release() { BattlePrep_Abort(); }

}  // namespace vs_screen
