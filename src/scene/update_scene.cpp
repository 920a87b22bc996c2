#include "scene/update_scene.h"

#include <cstdio>

#include "core/mode_words.h"
#include "scene/scene_control.h"
#include "scene/scene_object.h"
#include "scene/scene_procedures.h"

namespace {

// The scene whose missing procedure was last reported, so that an unbuilt
// scene says so once per visit instead of once per frame.
int32_t g_reported_scene = 0;

void ReportMissingScene(const char* name) {
  if (g_reported_scene == g_SceneControl.scene_no) return;
  g_reported_scene = g_SceneControl.scene_no;
  std::fprintf(stderr, "scene %d: %s is not built yet; the scene stays idle\n",
               static_cast<int>(g_SceneControl.scene_no), name);
}

// Calls a scene procedure; an empty one is reported and answers `idle`.
template <class R, class... A>
R RunProc(const std::function<R(A...)>& f, const char* name, R idle, A... args) {
  if (!f) {
    ReportMissingScene(name);
    return idle;
  }
  return f(args...);
}

template <class... A>
void RunProc(const std::function<void(A...)>& f, const char* name, A... args) {
  if (!f) {
    ReportMissingScene(name);
    return;
  }
  f(args...);
}

// Calls a service; an empty one does nothing and answers `neutral`.
template <class R, class... A>
R Call(const std::function<R(A...)>& f, R neutral, A... args) {
  return f ? f(args...) : neutral;
}

template <class... A>
void Call(const std::function<void(A...)>& f, A... args) {
  if (f) f(args...);
}

#define PROC(name) g_SceneProcedures.name, #name
#define SVC(name) g_SceneProcedures.name

bool BrokenSessionCheck() { return SceneBrokenSessionCheck(1); }

// Runs the object the shell registered for the current scene; a number with
// none is reported like an empty procedure and keeps the game running.
int32_t RunSceneObject(const char* name) {
  SceneObject* scene = RegisteredScene(g_SceneControl.scene_no);
  if (scene == nullptr) {
    ReportMissingScene(name);
    return 1;
  }
  return scene->Update();
}

void SceneMainMenu() {
  if (SceneEntryCode != 0) {
    Call(SVC(MainMenu_Create));
    Call(SVC(CNowLoading_Restart));
    Call(SVC(MainMenuDialog_Reset));
    g_SceneWords.player_pad[0] = 0;
    g_SceneWords.player_pad[1] = 1;
    g_SceneWords.player_pad_extra[0] = 0;
    g_SceneWords.player_pad_extra[1] = 0;
    if (g_SceneControl.startup_option == 1) g_SceneControl.startup_option = 0;
    MainMenuIdleCounter = 1;
    SceneEntryCode = 0;
  } else if (MainMenuIdleCounter <= 600) {
    ++MainMenuIdleCounter;
  } else {
    Call(SVC(PlayNormalSe), 280);
    MainMenuIdleCounter = 0;
  }
  if (RunProc(PROC(MainMenuScene_Update), 0) == -1) Call(SVC(MainMenuScene_Release));
  else Call(SVC(MainMenuScene_Draw));
}

void SceneBlackInterval() {
  if (SceneEntryCode != 0) {
    SceneEntryCode = 0;
    // The black interval's clock restarts with the screen.
    g_SceneWords.clock_frames = 0;
    g_SceneWords.clock_seconds = 0.0f;
    Call(SVC(ResetBlackoutScreen), 1);
    Call(SVC(AppCredit_SetStatusWord), 1);
  }
  ++g_SceneWords.clock_frames;
  g_SceneWords.clock_seconds = static_cast<float>(g_SceneWords.clock_frames) / 60.0f;
  ++g_SceneWords.clock_sub;
  Call(SVC(DrawBlackQuad), 0);
  Call(SVC(SysVoicePlayer_Update));
  const bool broken = BrokenSessionCheck();
  if (!broken && g_SceneWords.clock_seconds > 2.5f) {
    g_SceneControl.ChangeTo(scene_no::kVsScreen);
    g_SceneWords.vs_start_words[0] = 0;
    g_SceneWords.vs_start_words[1] = 0;
  }
}

void SceneSystemSettings() {
  if (SceneEntryCode != 0) {
    g_SceneControl.attract_flag = 0;
    g_SceneWords.sys_setting_state[0] = 0;
    g_SceneWords.sys_setting_state[1] = 0;
    g_SceneWords.sys_setting_result = 0;
    Call(SVC(RestoreMusicVolume));
    SceneEntryCode = 0;
  }
  if (g_SceneWords.sys_setting_result == 0) {
    const int32_t r = RunProc(PROC(SystemSettingScene_Update), 0);
    if (r == -1) {
      g_SceneControl.ChangeToTitle(1);
      Call(SVC(StopBgmIfPlaying));
    } else if (r == 10000) {
      g_SceneWords.sys_setting_result = 10000;
    }
  }
  BrokenSessionCheck();
  if (g_SceneControl.scene_no != scene_no::kSystemSettings || SceneEntryCode != 0) {
    Call(SVC(StopBgmIfPlaying));
  }
}

void SceneOptions() {
  if (SceneEntryCode != 0) {
    SceneEntryCode = 0;
    Call(SVC(COptionCS_Create));
    Call(SVC(CNowLoading_Restart));
  }
  RunProc(PROC(COptionCS_Update));
  Call(SVC(COptionCS_Draw));
  Call(SVC(COptionCS_ApplySettings));
  if (g_SceneControl.scene_no != scene_no::kOptions || SceneEntryCode != 0) {
    Call(SVC(COptionCS_Release));
    Call(SVC(SaveData_WriteAll));
  }
}

void SceneLanguageReload() {
  SceneWords& w = g_SceneWords;
  w.credit_scene_word = 1;
  if (SceneEntryCode != 0) {
    // The part of the reload start that this scene relies on: a fresh record
    // in its first state.
    w.reload_state = 1;
    w.reload_frames = 0;
    w.reload_result = 0;
    Call(SVC(ReloadLanguage_Start));
    if ((SceneEntryCode & kEntryBootAfterwards) != 0) w.reload_boot_afterwards = 1;
    SceneEntryCode = 0;
  }
  ++w.reload_frames;
  Call(SVC(CNowLoading_Update));
  if (w.reload_state == 1) {
    w.reload_loader_done = 0;
    if (Call(SVC(ReloadLoader_Start), false)) {
      w.reload_state = 2;
    } else {
      Call(SVC(ReloadLoader_Join));
      w.reload_state = 0;
    }
    w.reload_frames = 0;
  } else if (w.reload_state == 2) {
    if (w.reload_loader_done == 0 && !Call(SVC(ReloadLoader_IsRunning), false)) {
      const bool failed = Call(SVC(ReloadLoader_State), 0) != 1;
      Call(SVC(ReloadLoader_Join));
      w.reload_joined = 1;
      if (!failed) w.reload_loader_done = 1;
      if (failed) {
        w.reload_result = -1;
      } else {
        Call(SVC(LoadCommandLists));
        Call(SVC(UseSystemWordList));
        w.reload_result = 1;
      }
      w.reload_state = 0;
      w.reload_frames = 0;
    }
  }
  Call(SVC(CNowLoading_Draw));
  if (w.reload_state != 0) return;
  Call(SVC(ReloadLoader_Join));
  w.reload_joined = 1;
  SceneEntryCode = 1;
  if (w.reload_boot_afterwards != 0) {
    w.boot_return_from_menu = 1;
    g_SceneControl.scene_no = scene_no::kBootSequence;
  } else {
    g_SceneControl.ChangeToTitle(1);
  }
}

void SceneLightCharaSelect() {
  if (SceneEntryCode != 0) {
    g_SceneWords.lite_select_done = 0;
    g_SceneWords.lite_select_state[0] = 0;
    g_SceneWords.lite_select_state[1] = 0;
    SceneEntryCode = 0;
  }
  RunProc(PROC(CCharaSelectLite_Update));
  Call(SVC(DrawBlackQuad), 10);
  if (g_SceneWords.lite_select_done == 0) return;
  Call(SVC(CharaSelectLite_Join));
  const int32_t code = Call(SVC(CharaSelectLite_ResultCode), -1);
  if (code == 4) {
    g_SceneControl.ChangeTo(scene_no::kVsScreen);
    g_SceneWords.vs_start_words[0] = 1;
    g_SceneWords.vs_start_words[1] = 0;
  } else if ((code >= 0 && code <= 3) || code == 5 || code == 6) {
    g_SceneControl.ChangeTo(scene_no::kArcadeMap);
  }
}

void SceneGallery() {
  if (SceneEntryCode != 0) {
    SceneEntryCode = 0;
    Call(SVC(CGalleryScene_Create));
    g_SceneWords.gallery_mode = 5;
    Call(SVC(CNowLoading_Restart));
  }
  if (RunProc(PROC(GalleryScene_Update), 0) == -1) {
    Call(SVC(ReleaseGalleryScene));
    Call(SVC(CGalleryScene_Delete));
    g_SceneControl.ChangeTo(scene_no::kMainMenu);
  } else {
    Call(SVC(GalleryScene_Draw));
  }
}

void SceneSoftReset() {
  if (SceneEntryCode == 0) return;
  SceneEntryCode = 0;
  Call(SVC(ResetAppCreditState));
  g_SceneWords.credit_scene_word = 1;
  Call(SVC(PlayTimeStopwatch_Reset), 0);
  Call(SVC(PlayTimeStopwatch_Reset), 1);
  Call(SVC(ResetPlayTimeTimers));
  Call(SVC(InitNameEntrySlots));
  Call(SVC(AsyncSoundLoader_Stop));
  Call(SVC(StopNormalSeAll));
  Call(SVC(StopBgmIfPlaying));
  g_SceneWords.soft_reset = 1;
  g_SceneWords.player_pad[0] = -1;
  g_SceneWords.player_pad[1] = -1;
  g_SceneWords.player_pad_extra[0] = 0;
  g_SceneWords.player_pad_extra[1] = 0;
}

// Step 5: the switch over the scene number. Returns the dispatcher's result.
int32_t RunCurrentScene() {
  SceneControl& sc = g_SceneControl;
  switch (sc.scene_no) {
    case 1:
      Scene_SetRunningScene(1);
      return RunSceneObject("the battle scene");
    case 2: {
      g_SceneWords.credit_scene_word = 1;
      RunProc(PROC(StartUpScene_Update));
      const uint8_t option = Call(SVC(StartUpOptionByte), static_cast<uint8_t>(0));
      if (g_SceneWords.startup_loader_joined != 0 && option != 0 && !Call(SVC(IsLobbyId), false)) {
        sc.startup_option = option;
      }
      return 1;
    }
    case 3:
      RunProc(PROC(TitleScene_Run));
      return (g_SceneWords.title_result != 0 && g_SceneWords.title_state == 9) ? 0 : 1;
    case 4: RunProc(PROC(SceneProc_ModeDispatch)); return 1;
    case 5: SceneMainMenu(); return 1;
    case 6: RunProc(PROC(SceneProc_ArcadeMap)); return 1;
    case 7: RunProc(PROC(SceneProc_ArcadeResult), 1); return 1;
    case 8: RunProc(PROC(SceneProc_ArcadeResult), 0); return 1;
    case 9: RunProc(PROC(SceneProc_ArcadeResult), 2); return 1;
    case 10: RunProc(PROC(BootSequenceScene_Update)); return 1;
    case 11:
      Scene_SetRunningScene(11);
      RunProc(PROC(EndingScene_Update));
      return 1;
    case 12: RunProc(PROC(ArcadeTalkScene_Update)); return 1;
    case 13: RunProc(PROC(SceneProc_Continue)); return 1;
    case 15: RunProc(PROC(VsScreenScene_Update)); return 1;
    case 16: SceneBlackInterval(); return 1;
    case 17: RunProc(PROC(RankingScene_Update)); return 1;
    case 18: RunProc(PROC(SceneProc_GameOver)); return 1;
    case 19: RunProc(PROC(SceneProc_GameClear)); return 1;
    case 20: RunProc(PROC(SceneProc_OpenSecChar)); return 1;
    case 21: SceneSystemSettings(); return 1;
    case 22: SceneOptions(); return 1;
    case 23: RunProc(PROC(ReplayViewerScene_Update)); return 1;
    case 24: RunProc(PROC(CharaSelectUpdate)); return 1;
    case 25: RunProc(PROC(CsStorySelectScene_Update)); return 1;
    case 26: case 27: case 28: case 29: case 30:
      return RunProc(PROC(TalkScene_Update), 1) == 0 ? 0 : 1;
    case 31:
      if (g_SceneProcedures.DebugMenuUpdate) {
        Call(SVC(ApplySceneFlowResult), g_SceneProcedures.DebugMenuUpdate());
      } else {
        ReportMissingScene("DebugMenuUpdate");
      }
      return 1;
    case 32:
      if (RunProc(PROC(DemoVsScreenScene_Update), 0) == 1) sc.ChangeTo(scene_no::kBattle);
      return 1;
    case 34:
      if (RunProc(PROC(EventLogoScreen_Update), 0) == -1) {
        sc.ChangeToTitle(1);
        sc.attract_flag = 1;
      }
      return 1;
    case 38: return 0;
    case 40: RunProc(PROC(SceneProc_TutorialMenu)); return 1;
    case 41: SceneLanguageReload(); return 1;
    case 42: SceneLightCharaSelect(); return 1;
    case 44: SceneGallery(); return 1;
    case 45: RunProc(PROC(CustomizeScene_Update)); return 1;
    case 46: RunProc(PROC(ReplayMenuScene_Run)); return 1;
    case 47: RunProc(PROC(SingleMenuScene_Update)); return 1;
    case 48:
      Scene_SetRunningScene(48);
      RunProc(PROC(SingleBattleStartScene_Update));
      return 1;
    case 49: return RunProc(PROC(UpdateNetworkMenuScene), 0) == -1 ? 0 : 1;
    case 53: SceneSoftReset(); return 1;
    default:
      // 14, 33, 35, 36, 37, 39, 43, 50 to 52 and anything outside 1 to 53
      // have no procedure: nothing happens and the game keeps running.
      return 1;
  }
}

void CommonTail() {
  // The sound layer mutes by the attract flag as this frame left it.
  Call(SVC(SetSoundAttractFlag), g_SceneControl.attract_flag);
  if (g_SceneWords.replay_clear_sound_requests != 0) {
    Call(SVC(ClearPlayRequests));
    g_SceneWords.replay_clear_sound_requests = 0;
  }
  if (!(g_BtlSceneWords.sound_hold != 0 && g_SceneControl.scene_no == scene_no::kBattle)) {
    Call(SVC(UpdateSoundRequests));
    Call(SVC(CSoundProc_Fade_Bgm));
    const bool se0 = Call(SVC(CSoundProc_Fade_SE), false, 0);
    const bool se1 = Call(SVC(CSoundProc_Fade_SE), false, 1);
    if (se0 || se1) Call(SVC(ApplyBgmVolume));
  }
  if (AutoCvcFlag != 0) {
    if (AutoCvcCountdown > 0) --AutoCvcCountdown;
  } else {
    AutoCvcCountdown = 0;
  }
}

}  // namespace

bool SceneBrokenSessionCheck(int32_t check_switch) {
  NetSessionCheckSwitch = check_switch;
  if (!Call(SVC(IsNetworkSessionBroken), false)) return false;
  Call(SVC(LeaveBrokenNetworkSession));
  return true;
}

int32_t UpdateScene(int32_t running) {
  SceneControl& sc = g_SceneControl;
  // 1. Shutdown request.
  if (running == 0) {
    if (sc.scene_no == scene_no::kStartUp) {
      Call(SVC(StartUpLoader_Join));
      g_SceneWords.startup_loader_joined = 1;
    }
    sc.ChangeToExit();
  }
  // 2. Previous scene: leaving the battle for anything but the arcade talk
  // frees the battle before the new scene runs.
  if (PrevSceneNo == scene_no::kNone) {
    PrevSceneNo = sc.scene_no;
    g_reported_scene = 0;
  }
  if (sc.scene_no != PrevSceneNo) {
    if (PrevSceneNo == scene_no::kBattle && sc.scene_no != scene_no::kArcadeTalk) {
      if (SceneObject* battle = RegisteredScene(scene_no::kBattle)) battle->Release();
    }
    PrevSceneNo = sc.scene_no;
    g_reported_scene = 0;
  }
  // 3. Side timer overlay.
  if (g_GameMode.game_mode == 0 && g_GameMode.sub_mode == 1) {
    const int32_t p = g_BtlSceneWords.active_player;
    if (Call(SVC(SideTimer_IsEnabled), false, p)) {
      Call(SVC(SideTimer_Update), p);
      g_BtlSceneWords.timer_display = Call(SVC(SideTimer_Value), 0, p);
      Call(SVC(Btl_DrawWaitingCharaText));
      Call(SVC(SideTimer_Draw), p);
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
