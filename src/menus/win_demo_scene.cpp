#include "menus/win_demo_scene.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "audio/battle_sound_volume.h"
#include "audio/bgm_player.h"
#include "audio/sys_voice_player.h"
#include "battle/battle_result.h"
#include "battle/battle_setup.h"
#include "battle/data/chara_table.h"
#include "battle/replay_recorder.h"
#include "battle/round_outcome.h"
#include "battle/battle_words.h"
#include "battle/data/stage_list.h"
#include "battle/battle_state.h"
#include "battle/presentation_queries.h"
#include "core/battle_setting.h"
#include "core/gallery_win_demo.h"
#include "core/mode_words.h"
#include "core/perf_timer.h"
#include "gfx/bmfont.h"
#include "gfx/draw_list.h"
#include "gfx/dx_texture.h"
#include "input/pad_checks.h"
#include "input/pad_input.h"
#include "match/continue_scene.h"
#include "menus/arcade_menu.h"
#include "menus/ending_scene.h"
#include "menus/ending_scenes.h"
#include "menus/main_menu.h"
#include "menus/vs_end_flow.h"
#include "menus/vs_net_exit_menu.h"
#include "menus/vs_record_text.h"
#include "menus/win_demo.h"
#include "online/online_state.h"
#include "save/play_points.h"
#include "save/play_records.h"
#include "save/save_data_files.h"
#include "scene/credit_service.h"
#include "scene/now_loading.h"
#include "scene/scene_control.h"
#include "scene/scene_loader.h"
#include "scene/scene_object.h"
#include "scene/update_scene.h"
#include "talk/talk.h"

namespace menus {
namespace {

constexpr int32_t kWinDemoSceneNo = 12;
constexpr int32_t kFadeInFrames = 30;
constexpr int32_t kFadeOutFrames = 30;
constexpr int32_t kCountingAfter = 240;
constexpr int32_t kEndAfterVoice = 120;
constexpr int32_t kSkipLockVersus = 30, kSkipLockSingle = 90;
constexpr int32_t kFadePriority = 846;
constexpr int32_t kLoadingPriority = 999;
constexpr uint32_t kBackColour = 0xFF141828u;
constexpr int32_t kResultTimeScene = 7, kResultScoreScene = 8, kResultSurvivalScene = 9;
constexpr int32_t kGameOverScene = 18;
constexpr int32_t kMusicFadeDownFrames = 60, kMusicHoldFrames = 900, kMusicFadeOutFrames = 2700;

WinDemoSceneWords g_words;
CVsEndFlow* g_end_flow = nullptr;
CVsNetExitMenu* g_net_exit = nullptr;
gfx::DxTexHandle g_result_marks = nullptr;

class CWinDemoResourceThread : public scene::CSceneResourceThread {
 public:
  ~CWinDemoResourceThread() override { Join(); }

 protected:
  int32_t Run() override {
    WinDemo_LoadResources();
    SetDone();
    return 0;
  }

 private:
  static void WinDemo_LoadResources() {
    WinDemoSceneWords& w = g_words;
    if (w.end_counter >= kWinDemoNoDemo) return;
    WinDemo().Setup(w.message_kind, w.demo_kind != 3 && w.demo_kind != 4);
  }
};
CWinDemoResourceThread* g_loader = nullptr;

bool Versus() { return g_words.game_mode == 1 || g_words.game_mode == 2; }
bool SinglePlay() { return g_words.game_mode == 0; }
// The computer against itself, the run nobody needs to watch.
bool AutomaticBattle() { return Versus() && scene::AutoCvcFlag != 0; }
int32_t ActiveSide() { return core::g_BtlSceneWords.active_player != 0 ? 1 : 0; }
battle::CBtlPcInfo& ActiveInfo(battle::BtlCarriedRecords& carried) { return carried.BtlPcInfo[ActiveSide()]; }
bool StoryEpisode() { return SinglePlay() && g_words.single_play_kind == core::kSinglePlayCsStory; }
// The single-player menu's entry that opens the story episode list again.
constexpr int32_t kEpisodeListEntry = 0x100;
bool AttackKind() {
  const int32_t k = g_words.single_play_kind;
  return k == core::kSinglePlayScoreAttack || k == core::kSinglePlayTimeAttack || k == core::kSinglePlaySurvival;
}
// The arcade run against the bosses: either of the arcade flags.
bool BossRush() {
  const core::CBtlSetting& s = core::g_BtlSetting;
  return SinglePlay() && g_words.single_play_kind == core::kSinglePlayNormal &&
         (s.arcade_variant[0] != 0 || s.arcade_variant[1] != 0);
}
// The boss rush's first flag: its stages are fought at a level that a lost
// stage lowers.
bool BossRushFirst() { return BossRush() && core::g_BtlSetting.arcade_variant[0] != 0; }
// The route step the match was fought on; null when the side has none.
const battle::CBtlStageEntry* CurrentRouteStep() { return battle::BtlRound_CurrentRouteEntry(ActiveSide()); }
constexpr int32_t kBossRushTopLevel = 4;

void SetPhase(int32_t phase) {
  g_words.phase = phase;
  g_words.phase_frames = 0;
  g_words.entered = 1;
}

void ReleaseBattle() {
  if (scene::SceneObject* battle = scene::RegisteredScene(scene::scene_no::kBattle)) battle->Release();
}

// The attack modes end in their result scene.
scene::SceneChange GoToResultScene() {
  switch (g_words.single_play_kind) {
    case core::kSinglePlayScoreAttack: return scene::SceneChange::Enter(kResultScoreScene);
    case core::kSinglePlayTimeAttack: return scene::SceneChange::Enter(kResultTimeScene);
    default: return scene::SceneChange::Enter(kResultSurvivalScene);
  }
}

// The four result counters of a side's match, each as a flag (perfect
// wins, wins on time or in a double knock-out, special finishes, EX special
// finishes).
PlayResultRecord CounterFlags(const battle::CBtlPcInfo& info) {
  PlayResultRecord r;
  r.flag[0] = info.perfect_wins != 0 ? 1 : 0;
  r.flag[1] = info.timeup_wins != 0 ? 1 : 0;
  r.flag[2] = info.special_finishes != 0 ? 1 : 0;
  r.flag[3] = info.ex_special_finishes != 0 ? 1 : 0;
  return r;
}

// The score's points read the score times 100, which passes the 32 bits the
// grant takes above about 21.4 million points: every such score earns the
// top grant (from 30 million on, the score x 100 is past its last step), so
// it is held at the largest 32-bit value instead of wrapping to a low or
// negative one and paying the least.
int32_t ScoreX100ForPoints(const battle::CBtlPcInfo& info) {
  return static_cast<int32_t>(std::min<int64_t>(info.GetScoreSortKey(), INT32_MAX));
}

void WinDemo_AwardPlayPoints(battle::BtlCarriedRecords& carried) {
  WinDemoSceneWords& w = g_words;
  if (WinDemo().gallery != 0) return;
  // A versus match earned its points when its end was recorded
  // (match/match_record.h); a second grant here would pay it twice.
  if (!SinglePlay()) return;
  battle::CBtlPcInfo& info = ActiveInfo(carried);
  PlayResultRecord record = CounterFlags(info);
  record.kind = 0;
  record.word1 = 1;
  record.n = w.player_lost != 0 ? 0 : info.route_index + 1;
  info.ClearRound();
  // Each grant answers what it paid; the side's game keeps their sum.
  int32_t paid = 0;
  // Score and time attack pay for a perfect win and a win on time alike.
  auto counter_bonus = [&](int32_t each) {
    if (record.flag[0] != 0) paid += PlayPoints_Add(each);
    if (record.flag[1] != 0) paid += PlayPoints_Add(each);
  };
  switch (w.single_play_kind) {
    case core::kSinglePlayNormal:
      paid += PlayPoints_AddForRecord(record);
      break;
    case core::kSinglePlayScoreAttack:
      counter_bonus(100);
      paid += PlayPoints_AddForScore(ScoreX100ForPoints(info));
      break;
    case core::kSinglePlayTimeAttack:
      counter_bonus(140);
      if (w.player_lost == 0) paid += PlayPoints_AddForClearTime(info.ClearTime());
      break;
    case core::kSinglePlaySurvival:
      if (w.player_lost == 0) paid += PlayPoints_Add((info.survival_wins + 1) * 10 + 200);
      counter_bonus(100);
      break;
    default:
      break;
  }
  info.AddGamePoints(paid);
}

// Offline versus, the match's music under the end-of-match menu: down to
// 70 % over the menu's first second, held there for 15 seconds, then out
// over 45 seconds, so that players who stay in the menu are not kept in a
// loop at full volume.
void StepVersusMusicFade() {
  WinDemoSceneWords& w = g_words;
  if (!Versus() || online::NetOnlineFlag != 0 || battle::ReplayRec_IsPlaying()) return;
  switch (w.music_fade_state) {
    case 0:
      w.music_volumes[0] = w.music_volumes[1] = audio::GetBgmVolumeValue();
      w.music_fade_counter = 0;
      w.music_fade_state = 10;
      break;
    case 10:
      if (w.phase == kWinDemoPhaseEndMenu) w.music_fade_state = 11;
      break;
    case 11: {
      const double part = 1.0 - w.music_fade_counter * 0.3 / kMusicFadeDownFrames;
      audio::SetBgmVolume(static_cast<int32_t>(part * w.music_volumes[0]), 10000);
      if (w.music_fade_counter < kMusicFadeDownFrames) {
        ++w.music_fade_counter;
      } else {
        w.music_volumes[1] = audio::GetBgmVolumeValue();
        w.music_fade_counter = 1;
        w.music_fade_state = 20;
      }
      break;
    }
    case 20:
      if (++w.music_fade_counter > kMusicHoldFrames) {
        w.music_fade_counter = 1;
        w.music_fade_state = 21;
      }
      break;
    case 21:
      if (w.music_fade_counter > kMusicFadeOutFrames) {
        audio::SetBgmVolume(0, 10000);
        w.music_fade_state = 255;
        break;
      }
      audio::SetBgmVolume(
          static_cast<int32_t>((1.0 - static_cast<double>(w.music_fade_counter) / kMusicFadeOutFrames) * w.music_volumes[1]),
          10000);
      ++w.music_fade_counter;
      break;
    default: break;
  }
}

// The route ran to its end (`with_talk`: its last stage was won). The
// second boss rush ends in the game clear; the first tells the talk after
// its last battle, when there is one, before the ending.
scene::SceneChange WinDemoScene_ClearRoute(talk::TalkSystem& talk, bool with_talk) {
  EndingScene_NotePostBattleTalk(false);
  if (AttackKind()) return GoToResultScene();
  if (BossRush()) {
    if (core::g_BtlSetting.arcade_variant[1] != 0) {
      SetPhase(kWinDemoPhaseGameClear);
      return scene::SceneChange::Stay();
    }
    if (with_talk) {
      // Tried, started or not: the ending asks.
      EndingScene_NotePostBattleTalk(true);
      if (talk.StartPostBattleTalk(talk::GetSceneStateClass(), 1) != 0) return talk.RequestTalkSceneIndexed(1);
    }
  }
  return scene::SceneChange::EnterEnding(1);
}

bool FromGallery() { return WinDemo().gallery != 0; }

// Whether the demo ends this frame, by the head's flags.
bool WinDemo_CheckEnd(bool skippable, bool ended) {
  const WinDemoSceneWords& w = g_words;
  if (w.end_counter > kEndAfterVoice || w.demo_kind == 3 || w.demo_kind == 4) ended = true;
  // Online the demo ends by itself once its time is up, so that both
  // machines go on; the local player's decide may end it sooner.
  if (skippable && online::NetOnlineFlag != 0) {
    input::CPadSnapshot snap;
    if (snap.ReadPlayerPad(ActiveSide(), 0) && snap.IsDecidePushed(1)) ended = true;
    return ended;
  }
  // Offline a skippable demo ends only by a button; the gallery's by either
  // side's, as nobody played it.
  if (skippable) {
    if (battle::ReplayRec_IsPlaying() || Versus() || FromGallery()) {
      ended = input::VsPad_GetBothPushed();
    } else {
      ended = input::IsPlayerButtonPushed();
    }
  }
  return ended;
}

void StepDemo(battle::BtlCarriedRecords& carried, bool skippable, bool ended, scene::SceneChange* change) {
  WinDemoSceneWords& w = g_words;
  if (w.phase_frames == 1 && w.demo_kind != 4) {
    if (w.end_counter != kWinDemoNoDemo) audio::StartBgm();
    WinDemo().CreateWinMessageTexture();
  }
  if (!WinDemo_CheckEnd(skippable, ended)) return;
  WinDemo().EndMessage(true);
  if (FromGallery()) {
    // Nothing of a match follows the gallery's demo.
    SetPhase(kWinDemoPhaseFade);
    return;
  }
  if (battle::ReplayRec_IsPlaying()) {
    SetPhase(kWinDemoPhaseFadeSync);
    return;
  }
  WinDemo_AwardPlayPoints(carried);
  battle::CBtlPcInfo& info = ActiveInfo(carried);
  if (!SinglePlay()) {
    SetPhase(kWinDemoPhaseEndMenu);
    return;
  }
  // A story episode is its one battle: won or lost, the episode ends with
  // it (no continue, no next stage).
  if (StoryEpisode()) {
    info.AddRoundTime(1);
    SetPhase(kWinDemoPhaseFade);
    return;
  }
  if (w.result_kind == battle::kResultNoDecision) {
    if (WinDemoScene_ContinueOrResult(change) != 0) {
      SetPhase(kWinDemoPhaseGameOver);
    } else {
      info.AddRoundTime(1);
    }
    return;
  }
  if (w.player_lost != 0) {
    info.AddRoundTime(1);
    if (w.single_play_kind == core::kSinglePlayScoreAttack) {
      SetPhase(kWinDemoPhaseFadeSync);
    } else if (BossRushFirst() && core::g_BtlSetting.setup_kind == 0 && info.IsLastEntry()) {
      // The last boss lost still ends the run: no continue, the ending.
      w.exit_code = kWinDemoExitRouteEnded;
      SetPhase(kWinDemoPhaseFade);
    } else {
      WinDemoScene_ContinueOrResult(change);
    }
    return;
  }
  info.AddRoundTime(0);
  if (w.result_kind == battle::kResultRouteComplete) {
    info.time_attack_cleared = 1;
    SetPhase(kWinDemoPhaseFade);
  } else {
    SetPhase(kWinDemoPhaseFadeSync);
  }
}

void StepEndMenu(battle::BtlCarriedRecords& carried, save::ReplayStoreFlow& replay_store,
                 const save::sysdata::SysSaveData& sysdata) {
  WinDemoSceneWords& w = g_words;
  if (w.entered != 0) {
    w.entered = 0;
    delete g_end_flow;
    g_end_flow = new CVsEndFlow(carried, replay_store, sysdata);
    VsEndFlowStart start;
    start.winner = w.winner;
    start.computer[0] = w.computer[0] != 0;
    start.computer[1] = w.computer[1] != 0;
    start.playback = battle::ReplayRec_IsPlaying();
    start.can_save = w.can_save != 0;
    start.automatic = AutomaticBattle();
    g_end_flow->Begin(start);
    // The match's achievements: online, this machine's side won; offline,
    // a player beat the computer (a match the computer played on both
    // sides, or that nobody won, earns none).
    if (online::NetOnlineFlag != 0) {
      if (w.winner >= 0) save::Achievement_OwnSide26(w.winner);
    } else {
      save::Achievement_If18(w.winner >= 0 && w.computer[w.winner] == 0 && w.computer[1 - w.winner] != 0);
    }
  }
  const int32_t code = g_end_flow->Step();
  g_end_flow->Draw();
  if (code == kVsExitRunning) return;
  w.exit_code = code == kVsExitRematch ? kWinDemoExitRetry : code == kVsExitLeave ? kWinDemoExitTitle : kWinDemoExitSelect;
  delete g_end_flow;
  g_end_flow = nullptr;
  // Leaving a matchmaking set asks where to go next before the scene ends.
  const bool matchmaking = online::NetOnlineFlag != 0 && online::NetOnlineMode == 1;
  SetPhase(code == kVsExitLeave && matchmaking ? kWinDemoPhaseNetExit : kWinDemoPhaseFadeSync);
}

// The fighters of the match, the local side first, for the exit menu's
// training item.
void FillTrainingHandOver(const battle::BtlCarriedRecords& carried) {
  NetTrainingHandOver& t = NetExitTraining();
  t = NetTrainingHandOver{};
  const int32_t local = online::NetLocalSide == 1 ? 1 : 0;
  for (int32_t i = 0; i < 2; ++i) {
    const battle::CBtlPcInfo& info = carried.BtlPcInfo[i == 0 ? local : 1 - local];
    t.chara[i] = info.chara_no;
    t.colour[i] = info.colour;
  }
  t.stage = battle::BtlBg_GetSelected();
  t.music = battle::BattleBgmNumber_Get();
  t.valid = 1;
}

void StepNetExit(const battle::BtlCarriedRecords& carried) {
  WinDemoSceneWords& w = g_words;
  if (w.entered != 0) {
    w.entered = 0;
    FillTrainingHandOver(carried);
    delete g_net_exit;
    g_net_exit = new CVsNetExitMenu();
    g_net_exit->BuildItems(online::NetOnlineSubMode == battle::kNetMatchRanked);
    g_net_exit->Start(online::NetLocalSide >= 0 ? online::NetLocalSide : -1);
  }
  g_net_exit->Step();
  g_net_exit->Draw();
  if (g_net_exit->state != CVsNetExitMenu::kDone) return;
  w.exit_code = kWinDemoExitTitle;
  delete g_net_exit;
  g_net_exit = nullptr;
  SetPhase(kWinDemoPhaseFadeSync);
}

scene::SceneChange StepContinue() {
  WinDemoSceneWords& w = g_words;
  const int32_t side = ActiveSide();
  scene::CAppCredit& credit = scene::GetAppCredit();
  const scene::CAppCreditPlayerStatus& line = credit.players[side];
  match::CScene_Continue& c = match::GetContinueScene();
  bool decided = w.continue_decided != 0;
  if (!decided) {
    int32_t seconds = 0, hundredths = 0;
    line.GetTimeLeft(&seconds, &hundredths);
    input::CPadSnapshot snap;
    const bool pushed = snap.ReadPlayerPad(side, 0) &&
                        (snap.IsAnyPushedButCancel() || snap.IsCancelPushed(1) || snap.TestStartButton(1));
    if ((seconds > 0 || hundredths > 0) && pushed && credit.CanPlayerStart(side)) {
      decided = true;
      w.continue_decided = 1;
      match::ContinueScene_SetDoContinue();
      credit.ClearPlayerMessage(side);
      // The lost play is over: its records are kept and its time counted
      // as one play, and the continued play starts its own count.
      save::GetSaveDataFiles().SaveMatchFiles();
      core::StopPlayTimeCount(side);
      core::StartPlayTimeCount(side);
    }
  }
  const int32_t answer = match::ContinueScene_UpdateScript(side);
  const bool done = decided || (line.state != 2 && line.state != 3 && answer != 0) ||
                    (c.running == 0 && line.state != 2 && line.state != 3);
  if (c.running != 0) match::ContinueScene_Render();
  if (!done) return scene::SceneChange::Stay();
  if (decided) {
    // Without the continue script nothing counts the decision's frames:
    // the scene counts them itself, so a decision always goes on.
    int32_t count = c.running != 0 ? match::ContinueScene_GetConDecisionCnt() : ++w.continue_own_count;
    if (c.running != 0 && count <= 0 && ++w.continue_own_count > kWinDemoContinueDecisionFrames * 4) {
      count = kWinDemoContinueDecisionFrames;
    }
    if (count > 0) w.fade_alpha = std::min(255, count * 255 / kWinDemoContinueDecisionFrames);
    if (count < kWinDemoContinueDecisionFrames) return scene::SceneChange::Stay();
    w.fade_alpha = 255;
    audio::StopBgmIfPlaying();
    w.exit_code = w.demo_kind == 4 ? kWinDemoExitRetry : kWinDemoExitContinue;
    c.Finalize();
    SetPhase(kWinDemoPhaseLeave);
    return scene::SceneChange::Stay();
  }
  c.Finalize();
  return scene::SceneChange::Enter(kGameOverScene);
}

scene::SceneChange StepEndOfRun(battle::BtlCarriedRecords& carried, bool clear) {
  WinDemoSceneWords& w = g_words;
  const int32_t side = ActiveSide();
  scene::GetAppCredit().StartPlayerMessage(side);
  scene::GetAppCredit().players[side].Reset();
  w.fade_alpha = 255;
  if (!clear) return scene::SceneChange::Enter(kGameOverScene);
  GameClearScene_SetChara(ActiveInfo(carried).chara_no);
  return scene::SceneChange::EnterGameClear(0);
}

void StepFade(scene::SceneChange* change) {
  WinDemoSceneWords& w = g_words;
  if (w.demo_kind != 0 && w.phase_frames < kFadeOutFrames) w.phase_frames = kFadeOutFrames;
  w.fade_alpha = std::min(255, w.phase_frames * 255 / kFadeOutFrames);
  if (w.phase_frames < kFadeOutFrames) return;
  w.fade_alpha = 255;
  const bool after_sync = w.phase == kWinDemoPhaseFadeSync;
  SetPhase(kWinDemoPhaseLeave);
  if (after_sync && SinglePlay() && w.player_lost != 0) WinDemoScene_ContinueOrResult(change);
}

scene::SceneChange WinDemoScene_Leave(battle::BtlCarriedRecords& carried, WinDemoSelectHost& select,
                                      talk::TalkSystem& talk) {
  WinDemoSceneWords& w = g_words;
  audio::StopBgmIfPlaying();
  audio::StopAndFreeBgm();
  if (FromGallery()) {
    // Back to the gallery, which kept its state: entry code 0.
    WinDemo().gallery = 0;
    return scene::SceneChange::Enter(scene::scene_no::kGallery, 0);
  }
  if (Versus()) {
    if (battle::ReplayRec_IsPlaying()) return scene::SceneChange::EnterTitle(1, 100);
    // The menu's music fade ends with the scene: what comes next plays at
    // the options' volumes.
    if (online::NetOnlineFlag == 0) audio::ApplyBattleSoundVolume();
    switch (w.exit_code) {
      case kWinDemoExitRetry:
        // Once again: the same pair, colours and stage, with the fighters
        // the match left loaded (the battle is kept, see below); no VS
        // screen and no loading, only the fighters reset.
        return scene::SceneChange::EnterVsScreen(1, 1);
      case kWinDemoExitTitle: return scene::SceneChange::Enter(scene::scene_no::kMainMenu);
      default:
        select.EnterLastCharacters();
        return scene::SceneChange::Enter(scene::scene_no::kCharaSelect);
    }
  }
  if (StoryEpisode()) {
    core::g_BtlSetting.ResetModeDefault();
    return scene::SceneChange::EnterSingleMenu(kEpisodeListEntry);
  }
  if (w.exit_code == kWinDemoExitRouteEnded) return WinDemoScene_ClearRoute(talk, false);
  core::CBtlSetting& setting = core::g_BtlSetting;
  if (w.exit_code == kWinDemoExitContinue) {
    // The lost stage is prepared afresh (its talk's request for the
    // preparation's words is overruled).
    GoToBattlePreparation(carried, talk);
    return scene::SceneChange::EnterVsScreen(0, 0);
  }
  if (w.result_kind == battle::kResultSessionEnd) return StepEndOfRun(carried, false);
  if (w.result_kind == battle::kResultRouteComplete) return WinDemoScene_ClearRoute(talk, true);
  // No kind left (a challenger took the run over): the arcade menu sorts
  // out what follows; else the next stage is prepared.
  if (w.single_play_kind == -1) return scene::SceneChange::Enter(scene::scene_no::kArcadeMenu);
  if (!BossRush()) return scene::SceneChange::EnterVsScreen(0, 0);
  if (w.demo_kind == 4) {
    // A lost boss is fought again at once, one level easier, with the
    // battle as it stands.
    if (setting.arcade_variant[0] != 0) setting.stored_cpu_level = std::clamp(setting.stored_cpu_level - 1, 0, kBossRushTopLevel);
    return scene::SceneChange::EnterVsScreen(1, 1);
  }
  // A boss beaten: the next one at the full level, after the talk that
  // follows the battle (the talk before it when the run has just begun).
  if (setting.arcade_variant[0] != 0) setting.stored_cpu_level = kBossRushTopLevel;
  const int32_t scene_class = talk::GetSceneStateClass();
  const battle::CBtlPcInfo& info = ActiveInfo(carried);
  if (info.route_index != 0 || info.opening_talk_done != 0) {
    if (talk.StartPostBattleTalk(scene_class, 0) != 0) return talk.RequestTalkSceneIndexed(0);
  } else if (talk.StartPreBattleTalk(scene_class) != 0) {
    return talk.RequestTalkScene();
  }
  return scene::SceneChange::EnterVsScreen(0, 0);
}

// The gallery's demo: its character wins over the partner it names, with
// the message it names; no match is read, counted or followed.
void EnterGalleryDemo() {
  WinDemoSceneWords& w = g_words;
  const core::GalleryWinDemoRequest& r = core::GalleryWinDemo();
  w = WinDemoSceneWords{};
  w.winner = 0;
  w.game_mode = 0;
  w.single_play_kind = -1;
  w.message_kind = r.kind;
  CSceneWinDemo_St st;
  st.Player = 0;
  st.Winner = r.name;
  st.WinnerNum = r.chara;
  st.loser = r.partner;
  st.message_preset = r.message;
  WinDemoStatus() = st;
  CScene_WinDemo& demo = WinDemo();
  demo.ResetMessageFlags();
  demo.gallery = 1;
  demo.gallery_kind = r.kind;
  // The message is the one named, not the table's lottery.
  demo.message_given = 1;
  w.demo_active = 1;
  SetPhase(kWinDemoPhaseLoad);
  core::SceneEntryCode = 0;
}

void Enter(battle::BtlCarriedRecords& carried, const battle::BattleView& battle) {
  if (core::GalleryWinDemo().play != 0) {
    EnterGalleryDemo();
    return;
  }
  WinDemo().gallery = 0;
  WinDemoSceneWords& w = g_words;
  const battle::BtlResultRecord& r = battle.Result();
  const core::CBtlSetting& s = core::g_BtlSetting;
  w = WinDemoSceneWords{};
  w.winner = r.winner == 0 || r.winner == 1 ? r.winner : -1;
  w.result_kind = r.result_code;
  w.game_mode = s.GetGameMode();
  w.single_play_kind = s.GetSinglePlayKind();
  w.player_lost = w.winner != ActiveSide() ? 1 : 0;
  if (Versus()) w.player_lost = 0;
  for (int32_t side = 0; side < 2; ++side) w.computer[side] = r.side_flag[side] != 0 ? 1 : 0;
  w.can_save = battle::ReplayRec_IsRecording() ? 1 : 0;
  WinDemo().ResetMessageFlags();
  if (w.single_play_kind == core::kSinglePlayScoreAttack && SinglePlay()) {
    w.last_pair[0] = ActiveSide();
    w.last_pair[1] = ActiveInfo(carried).chara_no;
  } else if (Versus() && w.winner >= 0) {
    w.last_pair[1] = carried.BtlPcInfo[0].chara_no;
    w.last_pair[3] = carried.BtlPcInfo[1].chara_no;
  }
  WinDemoScene_DecideKind();
  if (w.demo_kind == 2) {
    w.end_counter = kWinDemoNoDemo;
  } else {
    WinDemoOutcome o;
    o.winner_side = w.winner;
    o.player_lost = w.player_lost;
    o.active_side = ActiveSide();
    o.game_mode = w.game_mode;
    o.single_play_kind = w.single_play_kind;
    for (int32_t side = 0; side < 2; ++side) {
      const battle::CBtlPcInfo& info = carried.BtlPcInfo[side];
      o.chara[side] = info.chara_no;
      o.route_step[side] = info.route_index;
      o.route_last[side] = info.IsLastEntry();
      o.streak[side] = info.vs_streak;
    }
    if (w.winner >= 0) battle::BtlCharaTbl_CopyName(o.chara[w.winner], &o.winner_name);
    const WinDemoFill fill = WinDemoStatus_Fill(w.demo_kind == 1, o);
    w.message_kind = fill.message_kind;
    if (fill.end_counter != 0) w.end_counter = fill.end_counter;
  }
  w.exit_code = kWinDemoExitDefault;
  // The continue voices are the loser's: the one who would go on.
  match::ContinueScene_SetChara(w.winner >= 0 ? carried.BtlPcInfo[1 - w.winner].chara_no : -1);
  w.fade_alpha = 0;
  w.demo_active = 1;
  if (w.demo_kind == 0 || w.demo_kind == 4) SetPhase(kWinDemoPhaseLoad);
  core::SceneEntryCode = 0;
}

void DrawWinner(const battle::BtlCarriedRecords& carried) {
  const WinDemoSceneWords& w = g_words;
  if (w.winner < 0 || w.demo_kind == 1 || w.demo_kind == 2) return;
  constexpr uint32_t kWhite = 0xFFFFFFFFu;
  // Over the card players' result panels (their band is y 278 to 480) the
  // marks and the name go up, clear of them.
  const int32_t top = WinDemo().panel_pictures != 0 ? 40 : 220;
  if (g_result_marks != nullptr) {
    gfx::DrawTexQuad(nullptr, g_result_marks, 120, top, 256, 48, 0, w.winner == 0 ? 0 : 24, 128, 24, kWhite, 0, 20, 1);
    gfx::DrawTexQuad(nullptr, g_result_marks, 120, top + 60, 256, 80, 0, 48, 128, 40, kWhite, 0, 20, 1);
  }
  // The folder name finds the winner's files; the player reads its display
  // name.
  std::string name = battle::BtlCharaTbl_GetDisplayName(carried.BtlPcInfo[w.winner].chara_no).value_or("");
  if (name.empty()) name = WinDemoStatus().Winner;
  if (gfx::CBMFont* font = gfx::GetBMFont(-1); font != nullptr && !name.empty()) {
    font->DrawText(nullptr, 130, top + 160, name.c_str(), kWhite, 20);
  }
}

void DrawContinue() {
  const scene::CAppCreditPlayerStatus& line = scene::GetAppCredit().players[ActiveSide()];
  gfx::CBMFont* font = gfx::GetBMFont(-1);
  if (font == nullptr) return;
  int32_t seconds = 0;
  line.GetTimeLeft(&seconds, nullptr);
  const int32_t count = std::clamp(seconds, 0, 9);
  char text[8];
  std::snprintf(text, sizeof text, "%d", count);
  font->DrawTextCentered(nullptr, 640, 300, VsText("EN_CONTINUE"), 0xFFFFFFFFu, 30);
  const int32_t sx = font->draw_scale_x, sy = font->draw_scale_y;
  font->draw_scale_x = font->draw_scale_y = 600;
  font->DrawTextCentered(nullptr, 640, 350, text, 0xFFFFD040u, 30);
  font->draw_scale_x = sx;
  font->draw_scale_y = sy;
}

}  // namespace

WinDemoSceneWords& WinDemoScene() { return g_words; }

void ResetWinDemoScene() {
  ReleaseWinDemoScene(false, false);
  g_words = WinDemoSceneWords{};
}


void WinDemoScene_DecideKind() {
  WinDemoSceneWords& w = g_words;
  w.demo_kind = 0;
  w.phase = kWinDemoPhaseDemo;
  bool short_demo = true;
  if (w.result_kind == battle::kResultNoDecision) {
    if (SinglePlay() && AttackKind()) {
      // short stays
    } else if (!Versus()) {
      w.demo_kind = 2;
      w.phase = kWinDemoPhaseGameOver;
      short_demo = false;
    } else {
      short_demo = false;
    }
  } else if (BossRush()) {
    // A boss stage shows no win demo: the battle's last picture, darkened
    // when it was won, as it stood when it was lost.
    w.demo_kind = w.player_lost != 0 ? 4 : 3;
    short_demo = false;
  } else if (SinglePlay() && (w.single_play_kind == core::kSinglePlayTimeAttack ||
                              w.single_play_kind == core::kSinglePlaySurvival)) {
    // short stays
  } else if (!(SinglePlay() && w.single_play_kind == core::kSinglePlayScoreAttack) && !AutomaticBattle()) {
    // The computer's own match shows no demo to skip: nobody would press.
    short_demo = false;
    // An arcade stage whose route entry asks for no win demo shows the
    // still picture.
    if (SinglePlay() && w.single_play_kind == core::kSinglePlayNormal) {
      if (const battle::CBtlStageEntry* step = CurrentRouteStep()) w.demo_kind = step->windemo == 0 ? 3 : 0;
    }
  }
  if (short_demo) {
    w.demo_kind = 1;
    w.phase = kWinDemoPhaseDemo;
  }
  w.phase_frames = 0;
}

int32_t WinDemoScene_ContinueOrResult(scene::SceneChange* change) {
  WinDemoSceneWords& w = g_words;
  if (SinglePlay() && AttackKind()) {
    *change = GoToResultScene();
    return 0;
  }
  if (w.demo_kind == 0 || w.demo_kind == 4) {
    SetPhase(kWinDemoPhaseContinue);
    w.continue_decided = 0;
    w.continue_own_count = 0;
    // The countdown's script and the loser's voices go into the shared
    // script machine here, on the game thread that runs every script call.
    match::ContinueScene_Load();
    match::ContinueScene_Init(ActiveSide());
    return 1;
  }
  SetPhase(kWinDemoPhaseGameOver);
  return 1;
}

void ReleaseWinDemoScene(bool release_battle, bool stop_music) {
  if (g_loader != nullptr) {
    g_loader->Join();
    delete g_loader;
    g_loader = nullptr;
  }
  if (stop_music) audio::StopBgmIfPlaying();
  if (g_result_marks != nullptr) gfx::DeleteDxTexture(g_result_marks);
  g_result_marks = nullptr;
  WinDemoScene_Finalize(false);
  // The next user of the message (the gallery's viewer too) starts with
  // its reveal free, not frozen where this demo's skip left it.
  WinDemo().ResetMessageFlags();
  match::GetContinueScene().Finalize();
  if (release_battle) ReleaseBattle();
  delete g_end_flow;
  g_end_flow = nullptr;
  delete g_net_exit;
  g_net_exit = nullptr;
}

CVsNetExitMenu* WinDemoScene_NetExitMenu() { return g_net_exit; }

scene::SceneChange WinDemoScene_Run(const WinDemoHosts& hosts) {
  WinDemoSceneWords& w = g_words;
  scene::SceneChange change;
  if (core::SceneEntryCode != 0) {
    WinDemo().panels = &hosts.panels;
    Enter(hosts.carried, hosts.battle);
  }
  StepVersusMusicFade();
  ++w.phase_frames;
  w.step_ran = 0;
  scene::CNowLoading& loading = scene::GetNowLoading();
  if (w.phase == kWinDemoPhaseLoad || w.phase == kWinDemoPhaseLoadWait || w.phase == kWinDemoPhaseSync) {
    loading.Update();
    if (w.phase == kWinDemoPhaseLoad) {
      loading.anime_priority = kLoadingPriority;
      loading.Start();
      if (g_loader == nullptr) g_loader = new CWinDemoResourceThread();
      if (!g_loader->Start()) {
        // Nothing could load: the demo goes on with what it has.
        std::fprintf(stderr, "scene %d: its loader could not start; the win demo shows no message\n",
                     kWinDemoSceneNo);
        SetPhase(kWinDemoPhaseDemo);
      } else {
        SetPhase(kWinDemoPhaseLoadWait);
      }
    } else if (w.phase == kWinDemoPhaseLoadWait) {
      if (!g_loader->IsRunning()) {
        g_loader->Join();
        if (g_result_marks == nullptr) g_result_marks = gfx::LoadTextureFromFile("grpdat/Winner/result_mes00");
        w.saved_phase = kWinDemoPhaseDemo;
        SetPhase(kWinDemoPhaseSync);
      }
    } else {
      SetPhase(w.saved_phase);
    }
    loading.Draw();
  } else {
    w.step_ran = 1;
    const int32_t fade_in = w.demo_kind == 1 || w.demo_kind == 2 || w.scene_frames >= kFadeInFrames
                                ? 0
                                : (kFadeInFrames - w.scene_frames) * 255 / kFadeInFrames;
    if (fade_in != 0) {
      w.phase_frames = 0;
    } else {
      // The head: whether the demo can be skipped, has ended, and counts.
      bool skippable = true, ended = false;
      if (w.demo_kind != 0) {
        skippable = false;
      } else if (w.winner < 0) {
        ended = true;
      } else {
        if (w.demo_active != 0) {
          ++w.demo_frames;
          WinDemo().Update();
        } else {
          skippable = false;
        }
      }
      if (w.demo_kind == 0 && w.winner >= 0) WinDemo().Render();
      const bool counting = w.phase_frames > kCountingAfter;
      const int32_t lock = Versus() ? kSkipLockVersus : kSkipLockSingle;
      if (w.demo_frames < lock) skippable = false;
      if (counting && w.end_counter < kWinDemoNoDemo) ++w.end_counter;
      switch (w.phase) {
        case kWinDemoPhaseDemo:
          DrawWinner(hosts.carried);
          StepDemo(hosts.carried, skippable, ended, &change);
          break;
        case kWinDemoPhaseEndMenu: StepEndMenu(hosts.carried, hosts.replay_store, hosts.sysdata); break;
        case kWinDemoPhaseNetExit: StepNetExit(hosts.carried); break;
        case kWinDemoPhaseContinue:
          DrawContinue();
          change = StepContinue();
          break;
        case kWinDemoPhaseGameOver: change = StepEndOfRun(hosts.carried, false); break;
        case kWinDemoPhaseGameClear: change = StepEndOfRun(hosts.carried, true); break;
        case kWinDemoPhaseFade:
        case kWinDemoPhaseFadeSync: StepFade(&change); break;
        case kWinDemoPhaseLeave: change = WinDemoScene_Leave(hosts.carried, hosts.select, hosts.talk); break;
        default: break;
      }
    }
    if (fade_in != 0) {
      const uint32_t black = static_cast<uint32_t>(fade_in) << 24;
      gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, black, black, black, black, kFadePriority, 1);
    }
  }
  ++w.scene_frames;
  // A system voice an earlier screen asked for loads and starts under the
  // demo.
  audio::SysVoicePlayer_Update();
  if (w.fade_alpha != 0) {
    const uint32_t black = static_cast<uint32_t>(w.fade_alpha) << 24;
    gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, black, black, black, black, kFadePriority, 1);
  }
  gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, kBackColour, kBackColour, kBackColour, kBackColour, 1, 1);
  // The check runs only on frames whose step ran (never while loading). A
  // broken session goes where the online flow says, never back to the
  // gallery under its demo: the gallery goes now, and so does its request,
  // which the next match's demo would otherwise take for its own.
  if (scene::SceneBrokenSessionCheck(hosts.online, w.step_ran)) {
    // Leaving the session has taken the game to the title already.
    change = scene::SceneChange::Stay();
    if (FromGallery()) {
      if (scene::SceneObject* gallery = scene::RegisteredScene(scene::scene_no::kGallery)) gallery->Release();
      core::GalleryWinDemo_Clear();
      WinDemo().gallery = 0;
    }
  }
  if (!change.Stays() || scene::g_SceneControl.scene_no != kWinDemoSceneNo || core::SceneEntryCode != 0) {
    // A pass that fights the same battle again keeps it loaded; every other
    // scene gets a battle released whole.
    const int32_t next = change.Stays() ? scene::g_SceneControl.scene_no : change.Scene();
    const bool keep_battle =
        next == scene::scene_no::kVsScreen && change.VsDirectStart(scene::g_SceneWords.vs_start_words[1]) != 0;
    ReleaseWinDemoScene(!keep_battle, true);
  }
  return change;
}

namespace {

// It reads its pads itself.
class WinDemoSceneObject : public scene::InputScene {
 public:
  explicit WinDemoSceneObject(const WinDemoHosts& hosts) : hosts_(hosts) {}
  scene::SceneChange Step(const scene::MenuInput& /*input*/) override { return WinDemoScene_Run(hosts_); }

 private:
  WinDemoHosts hosts_;
};

}  // namespace

std::unique_ptr<scene::SceneObject> MakeWinDemoScene(const WinDemoHosts& hosts) {
  return std::make_unique<WinDemoSceneObject>(hosts);
}

}  // namespace menus
