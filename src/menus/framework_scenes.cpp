#include "menus/framework_scenes.h"

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "audio/bgm_player.h"
#include "audio/se_manager.h"
#include "audio/sound_volumes.h"
#include "core/battle_setting.h"
#include "core/mode_words.h"
#include "battle/battle_proc.h"
#include "battle/battle_setup.h"
#include "battle/battle_start.h"
#include "battle/battle_words.h"
#include "scene/credit_service.h"
#include "gfx/cell_texture_cache.h"
#include "gfx/draw_list.h"
#include "save/play_records.h"
#include "save/sys_save_data.h"
#include "save/sysdata_save_request.h"
#include "match/continue_scene.h"
#include "menus/ac_result_text.h"
#include "menus/arcade.h"
#include "menus/arcade_menu.h"
#include "menus/ending_scene.h"
#include "menus/ending_scenes.h"
#include "menus/main_menu.h"
#include "menus/main_menu_scene.h"
#include "menus/single_menu_scene.h"
#include "menus/title_scene.h"
#include "menus/unlock_message.h"
#include "menus/win_demo_scene.h"
#include "scene/now_loading.h"
#include "scene/obj_num.h"
#include "scene/scene_control.h"
#include "scene/scene_object.h"
#include "scene/scene_procedures.h"
#include "scene/update_scene.h"
#include "tutorial/tutorial_menu_lesson.h"

using namespace audio;
using namespace gfx;
using namespace core;
using namespace scene;
using namespace battle;
using namespace match;
using tutorial::LessonLauncher;

namespace menus {

namespace {

constexpr int32_t kScreenW = 1280;
constexpr int32_t kScreenH = 720;
constexpr uint32_t kOpaqueBlack = 0xFF000000u;
constexpr uint32_t kTutorialBackColour = 0xFF008C40u;
constexpr int32_t kLoadingAnimePriority = 999;
constexpr int32_t kTitleCodeAfterRun = 10000;
constexpr int32_t kLessonTimerFrames = 90;
constexpr int32_t kLessonPriority = 10;
constexpr int32_t kTutorialMenuScene = 40;
// The result frame on which a time-attack run earns its awards.
constexpr int32_t kAcResultTimeAwardFrame = 8;

FrameworkSceneState g_state;
CGameOverResourceThread* g_game_over_loader = nullptr;
CGameClearResourceThread* g_game_clear_loader = nullptr;
COpenSecCharResourceThread* g_open_sec_loader = nullptr;


// A full-screen quad of one colour on the default draw list.
void ScreenQuad(uint32_t colour, int32_t priority) {
  gfx::DrawColorQuad(nullptr, 0, 0, kScreenW, kScreenH, colour, colour, colour, colour, priority, 1);
}

bool AnyCreditLineActive() {
  const CAppCredit& credit = GetAppCredit();
  return credit.players[0].state != 0 || credit.players[1].state != 0;
}

// Stops and deletes the music stream unless the scene before kept it.
void StopMusicUnlessKept(int32_t keep) {
  if (keep == 0) StopAndFreeBgm();
}

SceneChange TitleAfterRun(int32_t code) { return SceneChange::EnterTitle(1, code); }

template <class T>
T& Loader(T*& slot) {
  if (slot == nullptr) slot = new T();
  return *slot;
}

// States 0 and 1 of scenes 18 to 20: the now-loading overlay while the
// loader thread works. `start` false skips the thread (state 1 then goes
// straight on). Returns 1 on the frame the load succeeded, -1 on the frame a
// loader thread that could not start is found out, else 0.
int32_t StepLoading(int32_t index, CSceneResourceThread* thread, bool start) {
  int32_t& state = g_state.loader_state[index];
  int32_t& frames = g_state.frames[index];
  int32_t result = 0;
  GetNowLoading().Update();
  if (state == 0) {
    GetNowLoading().anime_priority = kLoadingAnimePriority;
    GetNowLoading().Start();
    if (start && thread != nullptr) thread->Start();
    state = 1;
    frames = 0;
  } else if (state == 1) {
    if (!(start && thread != nullptr && thread->IsRunning())) {
      const bool failed = start && (thread == nullptr || thread->GetState() != 1);
      if (thread != nullptr) thread->Join();
      // Waiting on a loader that never ran would keep the loading screen
      // up for good: the scene leaves the way it leaves when it ends.
      if (failed) {
        std::fprintf(stderr, "scene %d: its loader could not start; leaving the scene\n", 18 + index);
        result = -1;
      } else {
        result = 1;
      }
    }
  }
  GetNowLoading().Draw();
  return result;
}

void EnterLoaderScene(int32_t index) {
  g_state.main_menu_guide_word = 0;
  g_state.loader_state[index] = 0;
  g_state.frames[index] = 0;
  StopMusicUnlessKept(g_state.music_keep);
}

// One frame of scenes 18 to 20 up to their ending: the scene's own work
// once it runs (loader state 2), before that the now-loading overlay until
// the loader is done and then the scene's set-up; the black backdrop; and
// the broken-session check, which shows its results only once the scene
// runs. `thread` is asked for the loader only while loading.
struct LoaderSceneFrame {
  int32_t step = 0;  // StepLoading's answer this frame (0 once running)
  bool running = false;
  bool broken = false;
};
template <class Thread, class Run, class Init>
LoaderSceneFrame StepLoaderScene(SceneSessionProvider& online, int32_t index, Thread thread, bool start, Run run, Init init) {
  LoaderSceneFrame f;
  ++g_state.frames[index];
  if (g_state.loader_state[index] == 2) {
    run();
  } else if ((f.step = StepLoading(index, thread(), start)) > 0) {
    init();
    g_state.loader_state[index] = 2;
    g_state.frames[index] = 0;
  }
  ScreenQuad(kOpaqueBlack, 0);
  f.running = g_state.loader_state[index] == 2;
  f.broken = SceneBrokenSessionCheck(online, f.running ? 1 : 0);
  return f;
}

SceneChange ModeDispatchAct(const std::string& mode, int32_t side) {
  SceneControl& sc = g_SceneControl;
  struct GameModeRow {
    std::string_view name;
    int32_t game_mode;
    int32_t sub_mode;
  };
  static constexpr GameModeRow kRows[] = {
      {"CpuBattle", 0, 8},       {"CsStory", 0, 5},         {"NormalBattle", 0, 0},
      {"TimeAttack", 0, 3},      {"ScoreAttack", 0, 2},     {"Survival", 0, 4},
      {"VersusCpuBattle", 2, 8}, {"VersusPcBattle", 1, 8},  {"TrainingAC", 0, 1},
      {"SkillTraining", 5, 8},
  };
  for (const GameModeRow& row : kRows) {
    if (mode == row.name) {
      return SetupGameModeChange(side, row.game_mode, -1, row.sub_mode, 1, -1, 0);
    }
  }
  if (mode == "VersusCvC_Auto") {
    AutoCvcFlag = 1;
    AutoCvcCountdown = 0;
    return SetupGameModeChange(side, 1, -1, 8, 1, -1, 0);
  }
  SceneEntryCode = 1;
  if (mode == "Training" || mode == "Tutorial") {
    const bool tutorial = mode == "Tutorial";
    g_BtlSceneWords.active_player = side != 0 ? 1 : 0;
    Btl_ClearSideTexts();
    sc.attract_flag = 0;
    RestoreMusicVolume();
    if (tutorial) {
      GetAppCredit().ClearPlayerMessage(side);
    } else {
      GetAppCredit().ClearPlayerMessage(0);
      GetAppCredit().ClearPlayerMessage(1);
    }
    GetAppCredit().SetEntryKind(1);
    g_BtlSetting.SetGameMode(tutorial ? 4 : 3);
    BtlSetup_MakeStartParam();
    if (tutorial) return SceneChange::Enter(kTutorialMenuScene);
    ClearBattleStartByte();
    return SceneChange::Enter(scene_no::kCharaSelect);
  }
  if (mode == "Option") return SceneChange::Enter(scene_no::kSystemSettings);
  if (mode == "ProcTest") return SceneChange::Enter(scene_no::kTestMenu);
  if (mode == "ReturnTitle") return SceneChange::EnterTitle(0, 1);
  if (mode == "ExitGame") return SceneChange::Enter(scene_no::kExit, kEntryExit);
  if (mode == "ReplayViewer") return SceneChange::EnterReplayViewerFromMenu();
  if (mode == "RankingView") return SceneChange::EnterRankingFromMenu();
  if (mode == "NetWork") return SceneChange::EnterNetworkMenu(side);
  // Any other name keeps the scene with code 1: the dispatch starts over and
  // the main menu's list is built again.
  return SceneChange::Stay();
}

}  // namespace

FrameworkSceneState& GetFrameworkSceneState() { return g_state; }

void ResetFrameworkSceneState() {
  AcMenuScene_Release();
  g_state = FrameworkSceneState{};
  OpenSecChar_Reset();
}

int32_t CGameOverResourceThread::Run() {
  GameOverScene_Load();
  SetDone();
  return 0;
}

int32_t CGameClearResourceThread::Run() {
  GameClearScene_Load();
  SetDone();
  return 0;
}

int32_t COpenSecCharResourceThread::Run() {
  SetDone();
  return 0;
}

SceneChange SceneProc_ModeDispatch(SceneSessionProvider& online) {
  if (SceneEntryCode != 0) {
    BuildMainMenuList();
    SceneEntryCode = 0;
    AutoCvcFlag = 0;
  }
  const bool chosen = MainMenuScene_UpdateInput();
  MainMenuScene_DrawEntries();
  const bool broken = SceneBrokenSessionCheck(online, 1);
  if (!chosen && !broken) return SceneChange::Stay();
  MainMenuScene_ReleaseEntries();
  if (broken) return SceneChange::Stay();
  const std::string mode = MainMenu_ChosenModeName();
  const int32_t side = MainMenu_ChosenSide();
  return ModeDispatchAct(mode, side);
}

SceneChange SceneProc_ArcadeResult(SceneSessionProvider& online, const battle::BattleView& battle, int32_t kind) {
  if (SceneEntryCode != 0) {
    AcResultScene_Create(battle.Carried(), kind);
    g_state.result_alive = true;
    if (kind != kAcResultTime) save::CheckResultAchievements(battle);
    SceneEntryCode = 0;
  }
  if (!g_state.result_alive) return SceneChange::Stay();
  // A time-attack run's awards come a few frames in, after its records are
  // kept.
  if (kind == kAcResultTime && AcResultScene_Get()->frames == kAcResultTimeAwardFrame) save::CheckResultAchievements(battle);
  AcResultScene_Update();
  AcResultScene_Draw();
  const bool broken = SceneBrokenSessionCheck(online, 1);
  if (!AcResultScene_IsDone() && !broken) return SceneChange::Stay();
  AcResultScene_Delete();
  g_state.result_alive = false;
  if (broken) return SceneChange::Stay();
  return kind == 2 || ActiveSideCleared(battle.Carried()) ? AcResult_GoToGameClear(battle.Carried()) : AcResult_GoToGameOver();
}

SceneChange SceneProc_Continue(SceneSessionProvider& online) {
  const int32_t side = g_BtlSceneWords.active_player;
  if (SceneEntryCode != 0) {
    // The continue screen always speaks with the first character's voices.
    ContinueScene_SetChara(0);
    ContinueScene_Load();
    ContinueScene_Init(side);
    SceneEntryCode = 0;
  }
  const int32_t end = ContinueScene_UpdateScript(side);
  if (GetContinueScene().running != 0) ContinueScene_Render();
  const bool broken = SceneBrokenSessionCheck(online, 1);
  if (end != 0) {
    GetContinueScene().Finalize();
    if (!broken) return SceneChange::Enter(18);
  }
  return SceneChange::Stay();
}

SceneChange SceneProc_GameOver(SceneSessionProvider& online) {
  constexpr int32_t i = 0;
  if (SceneEntryCode != 0) {
    EnterLoaderScene(i);
    for (int32_t& w : g_state.game_over_words) w = -1;
    SceneEntryCode = 0;
  }
  const LoaderSceneFrame f = StepLoaderScene(
      online, i, [] { return &Loader(g_game_over_loader); }, true, GameOverScene_Update, GameOverScene_Init);
  const bool broken = f.broken;
  bool end = f.step < 0;
  if (!AnyCreditLineActive() && f.running) {
    end = GameOverScene_GetSceneEnd() != 0 || IsSkipRequested();
  }
  if (!end && !broken) return SceneChange::Stay();
  GameOverScene_Finalize();
  StopBgmIfPlaying();
  return broken ? SceneChange::Stay() : TitleAfterRun(kTitleCodeAfterRun);
}

SceneChange SceneProc_GameClear(SceneSessionProvider& online) {
  constexpr int32_t i = 1;
  const int32_t skip = g_SceneWords.game_clear_skip;
  if (SceneEntryCode != 0) {
    EnterLoaderScene(i);
    for (int32_t& w : g_state.game_over_words) w = -1;
    if (skip == 1 || skip == 2) {
      for (CAppCreditPlayerStatus& line : GetAppCredit().players) {
        if (line.countdown_remaining > 1) line.countdown_remaining = 1;
      }
    }
    SceneEntryCode = 0;
  }
  // A skipped clear loads nothing and shows nothing.
  const LoaderSceneFrame f = StepLoaderScene(
      online, i, [skip]() -> CSceneResourceThread* { return skip == 0 ? &Loader(g_game_clear_loader) : nullptr; },
      skip == 0,
      [skip] {
        if (skip != 0) return;
        GameClearScene_Update();
        GameClearScene_Render();
      },
      [skip] {
        if (skip == 0) GameClearScene_Init();
      });
  const bool broken = f.broken;
  bool end = f.step < 0;
  if (!AnyCreditLineActive()) {
    if (skip != 0) {
      end = true;
    } else if (f.running) {
      end = GameClearScene_GetSceneEnd() != 0 || IsSkipRequested();
    }
  }
  if (!end && !broken) return SceneChange::Stay();
  GameClearScene_Finalize();
  if (broken) return SceneChange::Stay();
  if (skip == 1) return TitleAfterRun(kTitleCodeAfterRun);
  if (skip == 2) return TitleAfterRun(1);
  // The characters this run unlocked are announced before the title.
  if (OpenSecChar_CheckSaveFlags()) {
    OpenSecChar_SetPendingFromSave();
    return SceneChange::Enter(20);
  }
  return TitleAfterRun(kTitleCodeAfterRun);
}

SceneChange SceneProc_OpenSecChar(SceneSessionProvider& online) {
  constexpr int32_t i = 2;
  if (SceneEntryCode != 0) {
    EnterLoaderScene(i);
    // Each message stands while a credit line runs. After a whole ending
    // and the game clear the run's line has long run out, and the message
    // would be gone on its first frame: the player's line starts again.
    if (!AnyCreditLineActive()) GetAppCredit().players[core::g_BtlSetting.GetMainSide()].Reset();
    SceneEntryCode = 0;
  }
  const LoaderSceneFrame f = StepLoaderScene(
      online, i, [] { return &Loader(g_open_sec_loader); }, true,
      [] {
        OpenSecChar_RenderMessage();
        OpenSecChar_DrawMessage();
      },
      [] { OpenSecChar_LoadWinMessage(); });
  const bool broken = f.broken;
  // The credit line started by the game-clear flow times each message.
  const bool end = f.step < 0 || (f.running && !AnyCreditLineActive());
  if (!end && !broken) return SceneChange::Stay();
  if (f.step < 0) {
    // Nothing could be shown: the title follows, and the flags stay in the
    // system data for the next clear to announce.
    OpenSecChar_Release();
    for (int32_t k = 0; k < kSecretCharaCount; ++k) OpenSecChar_ClearPending(k);
  } else {
    OpenSecChar_EndMessage();
  }
  if (broken) return SceneChange::Stay();
  // The next unlock's message starts the scene again.
  if (OpenSecChar_HasPending()) return SceneChange::Enter(20);
  return TitleAfterRun(kTitleCodeAfterRun);
}

SceneChange SceneProc_TutorialMenu(tutorial::TutorialBattleHost& lessons, tutorial::LessonStagePanel& stage_panel,
                                   tutorial::MessageTextOps& lesson_text) {
  tutorial::CTutorialMenuLesson& launcher = LessonLauncher();
  if (SceneEntryCode != 0) {
    // The common tutorial's lessons, under the scene's own fade.
    launcher.lesson_set = -1;
    launcher.priority = kLessonPriority;
    launcher.play_kind = 0;
    launcher.fade_kind = 1;
    launcher.start_at_once = 0;
    launcher.stage_panel = &stage_panel;
    launcher.state = 0;
    launcher.Start();
    // The overlay's priority reaches its animation only at a restart.
    GetNowLoading().anime_priority = kLoadingAnimePriority;
    GetNowLoading().Start();
    tutorial::SetLessonTimer(kLessonTimerFrames);
    SceneEntryCode = 0;
  }
  launcher.Update();
  launcher.DrawFade(lesson_text);
  if (launcher.IsLoading()) {
    GetNowLoading().anime_priority = kLoadingAnimePriority;
    GetNowLoading().Update();
    GetNowLoading().Draw();
  } else {
    ScreenQuad(kTutorialBackColour, 1);
  }
  if (launcher.result == 1) {
    tutorial::TutorialLesson_Begin();
    tutorial::Tutorial_SetupBattle(lessons, 1);
    GetAppCredit().ClearPlayerMessage(0);
    GetAppCredit().ClearPlayerMessage(1);
    Btl_ClearSideTexts();
    launcher.Release(0);
    return SceneChange::EnterVsScreen(1, 0);
  }
  if (launcher.result == 2) {
    tutorial::Tutorial_ReleaseOnExit();
    launcher.Release(1);
    return SceneChange::EnterTitle(1, 2);
  }
  return SceneChange::Stay();
}

int32_t MusicOptionVolume() {
  // Unlike the effect volumes, this restore works in double precision: with
  // master 29 and music 100 it gives 2800 where single precision gives 2900.
  const SoundOptionPercents o = GetSoundOptionPercents();
  const double scaled = static_cast<double>(o.master) / 100.0 * static_cast<double>(o.music);
  if (!(scaled > 0.0)) return 0;
  if (scaled >= 100.0) return 10000;
  return static_cast<int32_t>(scaled) * 100;
}

void RestoreMusicVolume() {
  SetBgmVolume(MusicOptionVolume(), 10000);
  ApplySoundOptionVolumes();
}

void StartVersusBattleFromMenu(int32_t side) {
  SceneControl& sc = g_SceneControl;
  int32_t volume = MusicOptionVolume();
  if (sc.attract_flag != 0 && GetSoundInAttractSetting() == 0) volume = 0;
  SetBgmVolume(volume, 10000);
  ApplySoundOptionVolumes();
  sc.attract_flag = 0;
  g_BtlSceneWords.active_player = side != 0 ? 1 : 0;
  BtlSetup_MakeStartParam();
  g_BtlSetting.SetGameMode(1);
}

SceneChange ApplySceneFlowResult(int32_t code) {
  switch (code) {
    case -1: return SceneChange::EnterTitle(1);
    case -6: return SceneChange::Enter(scene_no::kGallery);
    case -7: return SceneChange::EnterCustomize(1);
    case -8: return SceneChange::Enter(scene_no::kMainMenu);
    case -9: case -10: case -11: case -13: return SceneChange::Stay();
    default: break;
  }
  const int32_t player = g_BtlSceneWords.active_player;
  const int32_t flow_mode = g_SceneWords.flow_mode;
  if (flow_mode == 1 || flow_mode == 2) {
    const bool tutorial = flow_mode == 1;
    Btl_ClearSideTexts();
    ApplySoundVolumes();
    GetAppCredit().ClearPlayerMessage(player);
    g_BtlSetting.SetGameMode(tutorial ? 4 : 5);
    BtlSetup_MakeStartParam();
    if (tutorial) return SceneChange::Enter(kTutorialMenuScene);
    ClearBattleStartByte();
    return SceneChange::Enter(scene_no::kCharaSelect);
  }
  if (flow_mode >= 3 && flow_mode <= 5) {
    static constexpr int32_t kKinds[] = {kSinglePlayTimeAttack, kSinglePlayScoreAttack, kSinglePlaySurvival};
    return SetupGameModeChange(player, 0, -1, kKinds[flow_mode - 3], 1, -1, 0);
  }
  return SceneChange::Stay();
}

bool IsAttractScene() {
  const int32_t n = g_SceneControl.scene_no;
  if (n == 1 || (n >= 10 && n <= 18) || (n >= 24 && n <= 30)) return g_SceneControl.attract_flag != 0;
  if (n == scene_no::kTitle) return !AnyCreditLineActive();
  return false;
}

void ReleaseAllSceneResources(SceneSystemScreensProvider& system_screens) {
  StopBgmIfPlaying();
  g_state.shutdown_flag = 1;
  // The three loaders may still be filling what is released below.
  for (CSceneResourceThread* t : {static_cast<CSceneResourceThread*>(g_game_over_loader),
                                  static_cast<CSceneResourceThread*>(g_game_clear_loader),
                                  static_cast<CSceneResourceThread*>(g_open_sec_loader)}) {
    if (t != nullptr) t->Join();
  }
  BtlProc_Release(1);
  // The battle keeps no pictures; the cached cells of its characters go here.
  ClearMrv6TextureCache();
  ResetBattleForNewMatch();
  g_ObjNumManager.FreeAll();
  system_screens.AsyncSoundLoader_Stop();
  MainMenuScene_ReleaseEntries();
  if (SceneObject* main_menu = RegisteredScene(scene_no::kMainMenu)) main_menu->Release();
  MainMenuVoices_Release();
  GameOverScene_Finalize();
  GetContinueScene().Finalize();
  OpenSecChar_Release();
  AcMenuScene_Release();
  ReleaseWinDemoScene(false, false);
  if (g_state.result_alive) {
    AcResultScene_Delete();
    g_state.result_alive = false;
  }
  delete g_game_over_loader;
  delete g_game_clear_loader;
  delete g_open_sec_loader;
  g_game_over_loader = nullptr;
  g_game_clear_loader = nullptr;
  g_open_sec_loader = nullptr;
}

namespace {

// One of these scenes as the dispatcher runs it: its frame hands the change
// back. Each reads its pads itself.
class FrameworkScene : public InputScene {
 public:
  FrameworkScene(SceneSessionProvider& online, SceneChange (*run)(SceneSessionProvider&))
      : online_(online), run_(run) {}
  SceneChange Step(const MenuInput& /*input*/) override { return run_(online_); }

 private:
  SceneSessionProvider& online_;
  SceneChange (*run_)(SceneSessionProvider&);
};

// Scene 40: the common tutorial's lessons, set up through the select's
// records. Its lesson launcher reads the pads itself.
class TutorialMenuScene : public InputScene {
 public:
  TutorialMenuScene(tutorial::TutorialBattleHost& lessons, tutorial::LessonStagePanel& stage_panel,
                    tutorial::MessageTextOps& lesson_text)
      : lessons_(lessons), stage_panel_(stage_panel), lesson_text_(lesson_text) {}
  SceneChange Step(const MenuInput& /*input*/) override {
    return SceneProc_TutorialMenu(lessons_, stage_panel_, lesson_text_);
  }

 private:
  tutorial::TutorialBattleHost& lessons_;
  tutorial::LessonStagePanel& stage_panel_;
  tutorial::MessageTextOps& lesson_text_;
};

// A result scene: 7 time attack (kind 1), 8 score attack (0), 9 survival (2).
// It reads its pads itself.
class ArcadeResultScene : public InputScene {
 public:
  ArcadeResultScene(SceneSessionProvider& online, const battle::BattleView& battle, int32_t kind)
      : online_(online), battle_(battle), kind_(kind) {}
  SceneChange Step(const MenuInput& /*input*/) override { return SceneProc_ArcadeResult(online_, battle_, kind_); }

 private:
  SceneSessionProvider& online_;
  battle::BattleView battle_;
  int32_t kind_;
};

}  // namespace

FrameworkScenes::FrameworkScenes(const FrameworkHosts& hosts) {
  const std::pair<int32_t, SceneChange (*)(SceneSessionProvider&)> procedures[] = {
      {4, SceneProc_ModeDispatch},  {13, SceneProc_Continue},
      {18, SceneProc_GameOver},     {19, SceneProc_GameClear},      {20, SceneProc_OpenSecChar},
  };
  for (const auto& [number, run] : procedures) scenes_.emplace_back(number, std::make_unique<FrameworkScene>(hosts.online, run));
  scenes_.emplace_back(kTutorialMenuScene, std::make_unique<TutorialMenuScene>(hosts.lessons, hosts.stage_panel, hosts.lesson_text));
  scenes_.emplace_back(7, std::make_unique<ArcadeResultScene>(hosts.online, hosts.battle, 1));
  scenes_.emplace_back(8, std::make_unique<ArcadeResultScene>(hosts.online, hosts.battle, 0));
  scenes_.emplace_back(9, std::make_unique<ArcadeResultScene>(hosts.online, hosts.battle, 2));
  scenes_.emplace_back(scene_no::kSingleMenu, MakeSingleMenuScene(hosts.single, hosts.online, hosts.sysdata,
                                                                  hosts.stage_panel, hosts.lesson_text,
                                                                  &LoadSelectLineSound, hosts.carried));
  scenes_.emplace_back(scene_no::kSingleBattleStart, std::make_unique<SingleBattleStartScene>(hosts.single, hosts.talk));
  scenes_.emplace_back(6, MakeAcMenuScene(hosts.online, hosts.arcade_plates, hosts.talk, hosts.carried));
  scenes_.emplace_back(12, MakeWinDemoScene(WinDemoHosts{hosts.online, hosts.win_demo_select, hosts.win_demo_panels,
                                                         hosts.talk, hosts.replay_store, hosts.sysdata, hosts.carried,
                                                         hosts.battle}));
  scenes_.emplace_back(scene_no::kEnding, MakeEndingScene(hosts.online, hosts.battle, hosts.talk, hosts.sysdata));
}

FrameworkScenes::~FrameworkScenes() = default;

void FrameworkScenes::Register() {
  for (const auto& [number, scene] : scenes_)
    if (RegisteredScene(number) == nullptr) RegisterScene(number, scene.get());
}

}  // namespace menus

namespace menus {

SceneChange SceneFlow::ApplySceneFlowResult(int32_t code) { return menus::ApplySceneFlowResult(code); }

}  // namespace menus
