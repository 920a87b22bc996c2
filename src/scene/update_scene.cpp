#include "scene/update_scene.h"

#include <cstdio>

#include "audio/bgm_player.h"
#include "audio/se_manager.h"
#include "audio/sound_fade.h"
#include "core/mode_words.h"
#include "core/perf_timer.h"
#include "gfx/draw_list.h"
#include "scene/credit_service.h"
#include "scene/now_loading.h"
#include "scene/scene_context.h"
#include "scene/scene_control.h"
#include "scene/scene_object.h"
#include "scene/scene_procedures.h"
#include "scene/scene_step.h"
#include "scene/sound_services.h"

namespace scene {

using namespace audio;
using namespace core;

namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000u;
// The main menu's idle voice.
constexpr int32_t kMainMenuIdleSe = 280;

// A 1280 x 720 opaque black quad on the default draw list.
void DrawBlackQuad(int32_t priority) {
  gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, kOpaqueBlack, kOpaqueBlack, kOpaqueBlack, kOpaqueBlack, priority, 1);
}

void RestartNowLoading() { GetNowLoading().Start(); }

void CommonTail() {
  // The sound layer mutes by the attract flag as this frame left it.
  SetSoundAttractFlag(g_SceneControl.attract_flag);
  if (g_SceneWords.replay_clear_sound_requests != 0) {
    SoundEffectManager().ClearPlayRequests();
    g_SceneWords.replay_clear_sound_requests = 0;
  }
  if (!(g_BtlSceneWords.sound_hold != 0 && g_SceneControl.scene_no == scene_no::kBattle)) {
    SoundEffectManager().UpdateSoundRequests();
    GetBgmFade().Step();
    // Both effect fades step every frame; a change re-applies the volumes.
    const bool se0 = GetSeFade(0)->Step();
    const bool se1 = GetSeFade(1)->Step();
    if (se0 || se1) ApplySoundOptionVolumes();
  }
  if (AutoCvcFlag != 0) {
    if (AutoCvcCountdown > 0) --AutoCvcCountdown;
  } else {
    AutoCvcCountdown = 0;
  }
}

}  // namespace

void SceneDispatcher::ReportMissingScene(const char* name) {
  if (reported_scene_ == g_SceneControl.scene_no) return;
  reported_scene_ = g_SceneControl.scene_no;
  std::fprintf(stderr, "scene %d: %s is not built yet; the scene stays idle\n",
               static_cast<int>(g_SceneControl.scene_no), name);
}

bool SceneDispatcher::BrokenSessionCheck() { return SceneBrokenSessionCheck(context_.online, 1); }

// The object registered for the current scene; a number with none is
// reported once per visit under the name of the procedure it stands for.
SceneObject* SceneDispatcher::CurrentScene(const char* name) {
  SceneObject* scene = RegisteredScene(g_SceneControl.scene_no);
  if (scene == nullptr) ReportMissingScene(name);
  return scene;
}

// One frame of the current scene's object; `idle` when there is none.
int32_t SceneDispatcher::RunScene(const char* name, int32_t idle) {
  SceneObject* scene = CurrentScene(name);
  return scene != nullptr ? scene->Update() : idle;
}

void SceneDispatcher::MainMenu() {
  SceneObject* scene = RegisteredScene(scene_no::kMainMenu);
  if (SceneEntryCode != 0) {
    // The menu's set-up closes its message dialog when one is open.
    if (scene != nullptr) scene->Enter();
    RestartNowLoading();
    g_SceneWords.player_pad[0] = 0;
    g_SceneWords.player_pad[1] = 1;
    g_SceneWords.player_pad_extra[0] = 0;
    g_SceneWords.player_pad_extra[1] = 0;
    if (g_SceneControl.startup_option == 1) g_SceneControl.startup_option = 0;
    main_menu_idle_frames_ = 1;
    SceneEntryCode = 0;
  } else if (main_menu_idle_frames_ <= 600) {
    ++main_menu_idle_frames_;
  } else {
    SoundEffectManager().PlayNormal(kMainMenuIdleSe);
    main_menu_idle_frames_ = 0;
  }
  if (RunScene("MainMenuScene_Update") == -1) {
    if (scene != nullptr) scene->Release();
  } else if (scene != nullptr) {
    scene->Draw();
  }
}

void SceneDispatcher::BlackInterval() {
  if (SceneEntryCode != 0) {
    SceneEntryCode = 0;
    // The black interval's clock restarts with the screen.
    g_SceneWords.clock_frames = 0;
    g_SceneWords.clock_seconds = 0.0f;
    context_.system_screens.ResetBlackoutScreen(1);
    GetAppCredit().SetEntryKind(1);
  }
  TickSceneClock();
  DrawBlackQuad(0);
  context_.system_screens.SysVoicePlayer_Update();
  const bool broken = BrokenSessionCheck();
  if (!broken && g_SceneWords.clock_seconds > 2.5f) {
    g_SceneControl.ChangeTo(scene_no::kVsScreen);
    g_SceneWords.vs_start_words[0] = 0;
    g_SceneWords.vs_start_words[1] = 0;
  }
}

void SceneDispatcher::SystemSettings() {
  if (SceneEntryCode != 0) {
    g_SceneControl.attract_flag = 0;
    g_SceneWords.sys_setting_state[0] = 0;
    g_SceneWords.sys_setting_state[1] = 0;
    g_SceneWords.sys_setting_result = 0;
    // The screen has no music of its own: what the last scene played stops.
    StopBgmIfPlaying();
    RestoreSceneMusicVolume();
    SceneEntryCode = 0;
  }
  if (g_SceneWords.sys_setting_result == 0) {
    const int32_t r = RunScene("SystemSettingScene_Update");
    if (r == -1) {
      g_SceneControl.ChangeToTitle(1);
      StopBgmIfPlaying();
    } else if (r == 10000) {
      g_SceneWords.sys_setting_result = 10000;
    }
  }
  BrokenSessionCheck();
  if (g_SceneControl.scene_no != scene_no::kSystemSettings || SceneEntryCode != 0) {
    StopBgmIfPlaying();
  }
}

void SceneDispatcher::Options() {
  SceneObject* scene = RegisteredScene(scene_no::kOptions);
  if (SceneEntryCode != 0) {
    SceneEntryCode = 0;
    if (scene != nullptr) scene->Enter();
    RestartNowLoading();
  }
  // The drawing also applies what the page changed.
  RunScene("COptionCS_Update");
  if (scene != nullptr) scene->Draw();
  if (g_SceneControl.scene_no != scene_no::kOptions || SceneEntryCode != 0) {
    if (scene != nullptr) scene->Release();
    context_.save.WriteAll();
  }
}

// The scene's loader reads the language's texts; its object's update takes
// them up (the command lists and the system word list) once they loaded.
void SceneDispatcher::LanguageReload() {
  SceneWords& w = g_SceneWords;
  SceneObject* scene = RegisteredScene(scene_no::kLanguageReload);
  SceneLoader* loader = scene != nullptr ? scene->Loader() : nullptr;
  w.credit_scene_word = 1;
  if (SceneEntryCode != 0) {
    // The part of the reload start that this scene relies on: a fresh record
    // in its first state.
    w.reload_state = 1;
    w.reload_frames = 0;
    w.reload_result = 0;
    // A start-up reload's way back to the boot sequence is not the next
    // reload's: the options' reload goes on to the title.
    w.reload_boot_afterwards = 0;
    if (scene != nullptr) scene->Enter();
    if ((SceneEntryCode & kEntryBootAfterwards) != 0) w.reload_boot_afterwards = 1;
    SceneEntryCode = 0;
  }
  ++w.reload_frames;
  GetNowLoading().Update();
  if (w.reload_state == 1) {
    w.reload_loader_done = 0;
    if (loader != nullptr && loader->Start()) {
      w.reload_state = 2;
    } else {
      if (loader != nullptr) loader->Join();
      w.reload_state = 0;
    }
    w.reload_frames = 0;
  } else if (w.reload_state == 2) {
    if (w.reload_loader_done == 0 && !(loader != nullptr && loader->IsRunning())) {
      const bool failed = loader == nullptr || loader->State() != 1;
      if (loader != nullptr) loader->Join();
      w.reload_joined = 1;
      if (!failed) w.reload_loader_done = 1;
      if (failed) {
        w.reload_result = -1;
      } else {
        if (scene != nullptr) scene->Update();
        w.reload_result = 1;
      }
      w.reload_state = 0;
      w.reload_frames = 0;
    }
  }
  GetNowLoading().Draw();
  if (w.reload_state != 0) return;
  if (loader != nullptr) loader->Join();
  w.reload_joined = 1;
  SceneEntryCode = 1;
  if (w.reload_boot_afterwards != 0) {
    w.boot_return_from_menu = 1;
    g_SceneControl.scene_no = scene_no::kBootSequence;
  } else {
    g_SceneControl.ChangeToTitle(1);
  }
}

// The select's update answers its result code, read once it is done; its
// own set-up runs on the frame it is entered.
void SceneDispatcher::LightCharaSelect() {
  if (SceneEntryCode != 0) {
    if (SceneObject* entered = RegisteredScene(scene_no::kLightCharaSelect)) entered->Enter();
    g_SceneWords.lite_select_done = 0;
    g_SceneWords.lite_select_state[0] = 0;
    g_SceneWords.lite_select_state[1] = 0;
    SceneEntryCode = 0;
  }
  SceneObject* scene = CurrentScene("CCharaSelectLite_Update");
  const int32_t code = scene != nullptr ? scene->Update() : -1;
  DrawBlackQuad(10);
  if (g_SceneWords.lite_select_done == 0) return;
  if (SceneLoader* loader = scene != nullptr ? scene->Loader() : nullptr) loader->Join();
  if (code == 4) {
    g_SceneControl.ChangeTo(scene_no::kVsScreen);
    g_SceneWords.vs_start_words[0] = 1;
    g_SceneWords.vs_start_words[1] = 0;
  } else if ((code >= 0 && code <= 3) || code == 5 || code == 6) {
    g_SceneControl.ChangeTo(scene_no::kArcadeMenu);
  }
}

void SceneDispatcher::Gallery() {
  SceneObject* scene = RegisteredScene(scene_no::kGallery);
  if (SceneEntryCode != 0) {
    SceneEntryCode = 0;
    if (scene != nullptr) scene->Enter();
    g_SceneWords.gallery_mode = 5;
    RestartNowLoading();
  }
  // The gallery's step hands back the main menu when it is over (it is
  // released then) or the win demo scene, which comes back to it; the
  // frame is drawn unless it left for good.
  RunScene("GalleryScene_Update");
  if (scene == nullptr) return;
  if (g_SceneControl.scene_no == scene_no::kMainMenu) {
    scene->Release();
  } else {
    scene->Draw();
  }
}

void SceneDispatcher::SoftReset() {
  if (SceneEntryCode == 0) return;
  SceneEntryCode = 0;
  ResetAppCreditState();
  g_SceneWords.credit_scene_word = 1;
  // The total stopwatch's two restarts (running word 0, then 1) come to
  // nothing here: every play-time stopwatch is reset and stopped next, the
  // time they held kept first.
  AccountRunningPlayTime();
  ResetPlayTimeTimers();
  context_.system_screens.InitNameEntrySlots();
  context_.system_screens.AsyncSoundLoader_Stop();
  StopAllOfList("normal_se");
  StopBgmIfPlaying();
  g_SceneWords.soft_reset = 1;
  g_SceneWords.player_pad[0] = -1;
  g_SceneWords.player_pad[1] = -1;
  g_SceneWords.player_pad_extra[0] = 0;
  g_SceneWords.player_pad_extra[1] = 0;
}

// Step 5: the switch over the scene number. Returns the dispatcher's result.
int32_t SceneDispatcher::RunCurrentScene() {
  SceneControl& sc = g_SceneControl;
  switch (sc.scene_no) {
    case 1:
      Scene_SetRunningScene(1);
      return RunScene("the battle scene", 1);
    case 2: {
      g_SceneWords.credit_scene_word = 1;
      RunScene("StartUpScene_Update");
      const uint8_t option = context_.save.StartUpOptionByte();
      if (g_SceneWords.startup_loader_joined != 0 && option != 0 && !context_.online.IsLobbyId()) {
        sc.startup_option = option;
      }
      return 1;
    }
    case 3:
      // Back at the title or the rankings nobody is kept from starting.
      if (SceneEntryCode != 0) GetAppCredit().ClearStartBlock();
      RunScene("TitleScene_Run");
      return (g_SceneWords.title_result != 0 && g_SceneWords.title_state == 9) ? 0 : 1;
    case 4: RunScene("SceneProc_ModeDispatch"); return 1;
    case 5: MainMenu(); return 1;
    case 6: RunScene("AcMenuScene_Proc"); return 1;
    // The arcade result's three numbers: one object each (win, loss, draw).
    case 7: case 8: case 9: RunScene("SceneProc_ArcadeResult"); return 1;
    case 10: RunScene("BootSequenceScene_Update"); return 1;
    case 11:
      Scene_SetRunningScene(11);
      RunScene("EndingScene_Update");
      return 1;
    case 12: RunScene("ArcadeTalkScene_Update"); return 1;
    case 13: RunScene("SceneProc_Continue"); return 1;
    case 15: RunScene("VsScreenScene_Update"); return 1;
    case 16: BlackInterval(); return 1;
    case 17:
      if (SceneEntryCode != 0) GetAppCredit().ClearStartBlock();
      RunScene("RankingScene_Update");
      return 1;
    case 18: RunScene("SceneProc_GameOver"); return 1;
    case 19: RunScene("SceneProc_GameClear"); return 1;
    case 20: RunScene("SceneProc_OpenSecChar"); return 1;
    case 21: SystemSettings(); return 1;
    case 22: Options(); return 1;
    case 23: RunScene("ReplayViewerScene_Update"); return 1;
    case 24: RunScene("CharaSelectUpdate"); return 1;
    case 25: RunScene("CsStorySelectScene_Update"); return 1;
    // The talk scenes' 0 ends the game.
    case 26: case 27: case 28: case 29: case 30:
      return RunScene("TalkScene_Update", 1) == 0 ? 0 : 1;
    // The test menu answers a flow code.
    case 31:
      if (SceneObject* scene = CurrentScene("DebugMenuUpdate")) ApplySceneChange(context_.flow.ApplySceneFlowResult(scene->Update()));
      return 1;
    case 32: RunScene("DemoVsScreenScene_Update"); return 1;
    case 34:
      if (RunScene("EventLogoScreen_Update") == -1) {
        sc.ChangeToTitle(1);
        sc.attract_flag = 1;
      }
      return 1;
    case 38: return 0;
    case 40: RunScene("SceneProc_TutorialMenu"); return 1;
    case 41: LanguageReload(); return 1;
    case 42: LightCharaSelect(); return 1;
    case 44: Gallery(); return 1;
    case 45: RunScene("CustomizeScene_Update"); return 1;
    case 46: RunScene("ReplayMenuScene_Run"); return 1;
    case 47: RunScene("SingleMenuScene_Update"); return 1;
    case 48:
      Scene_SetRunningScene(48);
      RunScene("SingleBattleStartScene_Update");
      return 1;
    // The network menu's -1 ends the game.
    case 49: return RunScene("UpdateNetworkMenuScene") == -1 ? 0 : 1;
    case 53: SoftReset(); return 1;
    default:
      // 14, 33, 35, 36, 37, 39, 43, 50 to 52 and anything outside 1 to 53
      // have no procedure: nothing happens and the game keeps running.
      return 1;
  }
}

// The dispatcher stores what a scene's step hands back: the scene number,
// the entry code and the words of the scene entered, as the change
// operation of the same name would.
void ApplySceneChange(const SceneChange& change) {
  if (change.ends_demonstration_) g_SceneControl.attract_flag = 0;
  if (change.Stays()) return;
  g_SceneControl.scene_no = change.Scene();
  core::SceneEntryCode = change.EntryCode();
  const int32_t* arg = change.args_;
  switch (change.words_) {
    case SceneChange::kNoWords: break;
    case SceneChange::kReplayViewer: g_SceneWords.replay_viewer_from_menu = 1; break;
    case SceneChange::kCustomize: g_SceneWords.customize_page = arg[0]; break;
    case SceneChange::kRankingFromMenu: g_SceneWords.ranking_from_menu = 1; break;
    case SceneChange::kTitle:
      g_SceneControl.title_return = arg[0];
      g_SceneWords.title_menu_words[0] = 0;
      g_SceneWords.title_menu_words[1] = 0;
      break;
    case SceneChange::kStorySelect:
      for (int32_t i = 0; i < 3; ++i) g_SceneWords.story_select_start[i] = arg[i];
      break;
    case SceneChange::kVsScreen:
      g_SceneWords.vs_start_words[0] = arg[0];
      g_SceneWords.vs_start_words[1] = arg[1];
      break;
    case SceneChange::kNetworkMenu: g_SceneWords.net_menu_entry_kind = arg[0]; break;
    case SceneChange::kEnding: g_SceneWords.ending_kind = 19; break;
    case SceneChange::kGameClear:
      g_SceneWords.game_clear_skip = 0;
      g_SceneWords.game_clear_kind = arg[0];
      break;
  }
}

bool SceneBrokenSessionCheck(SceneSessionProvider& online, int32_t check_switch) {
  NetSessionCheckSwitch = check_switch;
  if (!online.IsNetworkSessionBroken()) return false;
  ApplySceneChange(online.LeaveBrokenNetworkSession());
  return true;
}

int32_t StopSceneLoaderOnStartup() {
  if (g_SceneControl.scene_no != scene_no::kStartUp) return 1;
  SceneObject* start_up = RegisteredScene(scene_no::kStartUp);
  if (SceneLoader* loader = start_up != nullptr ? start_up->Loader() : nullptr) loader->Join();
  g_SceneWords.startup_loader_joined = 1;
  return 1;
}

void SceneDispatcher::SceneChanged(int32_t scene_no) {
  reported_scene_ = 0;
  if (on_scene_change_ != nullptr) on_scene_change_(scene_no);
}

int32_t SceneDispatcher::Update(int32_t running) {
  SceneControl& sc = g_SceneControl;
  // 1. Shutdown request.
  if (running == 0) {
    StopSceneLoaderOnStartup();
    sc.ChangeToExit();
  }
  // 2. Previous scene: leaving the battle for anything but the arcade talk
  // frees the battle before the new scene runs.
  if (PrevSceneNo == scene_no::kNone) {
    PrevSceneNo = sc.scene_no;
    SceneChanged(sc.scene_no);
  }
  if (sc.scene_no != PrevSceneNo) {
    if (PrevSceneNo == scene_no::kBattle && sc.scene_no != scene_no::kArcadeTalk) {
      if (SceneObject* battle = RegisteredScene(scene_no::kBattle)) battle->Release();
    }
    PrevSceneNo = sc.scene_no;
    SceneChanged(sc.scene_no);
  }
  // 3. Side timer overlay.
  if (g_BtlSetting.IsTrainingAC()) {
    const int32_t p = g_BtlSceneWords.active_player;
    if (context_.side_timers.IsEnabled(p)) {
      context_.side_timers.Update(p);
      g_BtlSceneWords.timer_display = context_.side_timers.Value(p);
      context_.side_timers.DrawWaitingCharaText();
      context_.side_timers.Draw(p);
    }
  }
  // 4. Pause request.
  if (g_BtlSceneWords.pause_request == 1) {
    g_BtlSceneWords.pause_request = 0;
    g_BtlSceneWords.pause_state_request = 1;
    g_BtlSceneWords.pause_counter = 0;
    if (SceneObject* battle = RegisteredScene(scene_no::kBattle)) battle->AdoptPauseRequest();
  }
  // 5. The scene.
  const int32_t result = RunCurrentScene();
  // 6. Common tail, also after scene 38.
  CommonTail();
  return result;
}

}  // namespace scene
