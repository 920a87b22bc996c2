#include "menus/title_scene.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "audio/bgm_player.h"
#include "audio/se_manager.h"
#include "battle/battle_start.h"
#include "battle/battle_words.h"
#include "battle/data/chara_table.h"
#include "core/main_script_vm.h"
#include "core/mode_words.h"
#include "core/perf_timer.h"
#include "core/settings.h"
#include "gfx/draw_list.h"
#include "input/pad_input.h"
#include "menus/framework_scenes.h"
#include "menus/main_menu.h"
#include "menus/main_menu_screen.h"
#include "menus/single_menu.h"
#include "menus/title_return.h"
#include "save/sys_save_data.h"
#include "scene/credit_service.h"
#include "scene/glyph_draw.h"
#include "scene/glyph_measure.h"
#include "scene/pani_script.h"
#include "scene/scene_control.h"
#include "scene/scene_procedures.h"
#include "scene/sys_window.h"

using namespace scene;

namespace menus {

namespace {

constexpr int32_t kTScreenW = 1280;
constexpr int32_t kTScreenH = 720;
constexpr int32_t kTFadePriority = 1255;
// Without its script the title is black behind the prompt: at the bottom of
// the list, so that the prompt and the label stay readable over it.
constexpr int32_t kTBlackPriority = 0;
constexpr int32_t kTPromptPriority = 21;
constexpr int32_t kTPromptRightMargin = 40;
constexpr int32_t kTPromptBottom = 32;
constexpr uint32_t kTPromptColour = 0xFFFFFFFFu;
constexpr int32_t kTVoiceVolumeType = 1;
constexpr int32_t kTEntryKeepMusic = 2;
constexpr int32_t kTStartUpTraining = 2;
constexpr int32_t kTStartUpNetworkMenu = 3;
constexpr int32_t kTTrainingGameMode = 3;
constexpr int32_t kTEntryCodeTraining = 90;
constexpr int32_t kTSingleMenuEntry = 17;
constexpr int32_t kTExitKindDemo = 3;
// The menus' piece: the main menu goes on with it.
constexpr int32_t kTMusic = 40;

TitleSceneState g_title;
TitleGlobals g_globals;

void TitleCallTitle(const char* function) {
  if (g_title.script_loaded != 0) g_title.script.CallFunction(kTitleTable, function);
}

void TitleJoinLoader() {
  if (g_title.loader) g_title.loader->Join();
}

// The title call's folder: the system voice's character, else the shared one.
std::string TitleVoiceFolder(const save::sysdata::SysSaveData& sysdata) {
  std::string name;
  if (!battle::BtlCharaTbl_CopyName(sysdata.system_voice, &name) || name.empty()) return kTitleVoiceFallback;
  return name;
}

std::string TitleVoicePath(const std::string& folder) {
  char path[260];
  std::snprintf(path, sizeof path, kTitleVoicePath, folder.c_str());
  return path;
}

void TitleApplyMusicVolume() { RestoreMusicVolume(); }

void TitleBlackQuad(uint32_t colour, int32_t priority) {
  gfx::DrawColorQuad(nullptr, 0, 0, kTScreenW, kTScreenH, colour, colour, colour, colour, priority, 1);
}

// Any fresh press but SELECT on pad `pad`; SELECT answers 9.
int32_t TitlePadChoice(int32_t pad) {
  input::CPadSnapshot snap;
  if (!snap.ReadPad(pad, 0)) return kTitleResultNone;
  // SELECT is tested first: the prompt offers it as closing the game.
  if (snap.IsBackPushed()) return kTitleResultCloseGame;
  if (snap.IsDecidePushed(1) || snap.TestButtons(0xFFFFFFFFu, 1)) return kTitleResultMainMenu;
  return kTitleResultNone;
}

scene::SceneChange TitleStartTraining() {
  TitleGlobals& g = g_globals;
  g.player_side = g.player_side != 0 ? 1 : 0;
  core::g_BtlSceneWords.active_player = g.player_side;
  battle::Btl_ClearSideTexts();
  g.music_hold = 0;
  TitleApplyMusicVolume();
  CAppCredit& credit = GetAppCredit();
  credit.ClearPlayerMessage(0);
  credit.ClearPlayerMessage(1);
  credit.SetEntryKind(1);
  core::g_BtlSetting.SetGameMode(kTTrainingGameMode);
  // The select and the battle after it read training's own start values.
  battle::BtlSetup_MakeStartParam();
  return scene::SceneChange::Enter(scene_no::kCharaSelect, kTEntryCodeTraining);
}

}  // namespace

int32_t CTitleLoadThread::Run() {
  TitleScene_LoadThread(&g_title);
  SetDone();
  return 0;
}

TitleSceneState& GetTitleSceneState() { return g_title; }
TitleGlobals& GetTitleGlobals() { return g_globals; }

TitlePromptWords TitlePromptWordsFor(int32_t language) {
  switch (language) {
    case 0: return {"メインメニューへ", "ゲーム終了"};
    case 2: return {"主選單", "遊戲結束"};
    case 3: return {"主菜单", "游戏结束"};
    case 4: return {"메인메뉴로", "게임종료"};
    default: return {"Main Menu", "Game Close"};
  }
}

std::string TitlePromptText(int32_t language) {
  const TitlePromptWords w = TitlePromptWordsFor(language);
  char text[256];
  std::snprintf(text, sizeof text, "%%START%%%%OK%%%s %%SELECT%%%s", w.main_menu, w.close_game);
  return text;
}

int32_t TitleScene_LoadThread(TitleSceneState* s) {
  s->script.Release();
  core::CSquirrel* vm = core::BattleScript_GetVM();
  if (vm != nullptr && s->script.Load(vm, kTitleScriptPath, kTitleScriptName)) {
    s->script.CallFunction(kTitleTable, "Initialize");
  } else {
    std::fprintf(stderr, "title: cannot load %s; the title shows its prompt on black\n", kTitleScriptPath);
  }
  s->voice_state = kTitleVoiceNotSpoken;
  s->voice = audio::CSoundEffect_Element::Create(&audio::SoundEffectManager());
  if (s->voice && !s->voice->LoadFile(TitleVoicePath(s->voice_folder))) s->voice->LoadFile(TitleVoicePath(kTitleVoiceFallback));
  s->loader_result.store(1, std::memory_order_release);
  return 1;
}

void FinalizeTitleScene() {
  if (g_globals.skip_value != kTitleSkip) audio::StopBgmIfPlaying();
  if (g_title.finalised != 0) return;
  TitleJoinLoader();
  g_title.loader.reset();
  g_title.finalised = 1;
  if (g_title.voice) g_title.voice->Stop();
  g_title.voice.reset();
  TitleCallTitle("Finalize");
  g_title.script.Release();
  g_title.script_loaded = 0;
  TitleVersionLabel_Release();
}

void TitleScene_Reset() {
  if (g_title.finalised == 0) FinalizeTitleScene();
  g_title.state = kTitleStart;
  g_title.frame_counter = 0;
  g_title.idle_counter = 0;
  g_title.fade_counter = 0;
  g_title.voice_state = kTitleVoiceNotSpoken;
  g_title.finalised = 0;
  g_title.result = kTitleResultNone;
  g_title.loader_result.store(0, std::memory_order_release);
}

// The start-up that makes the game's script machine is not built yet: the
// title makes the one it draws with, with the part animations its script
// uses, before its loader runs a script in it.
void TitleEnsureScriptMachine() {
  if (core::BattleScript_GetVM() != nullptr) return;
  core::BattleScript_CreateVM();
  if (core::CSquirrel* vm = core::BattleScript_GetVM()) RegisterScriptPAni(vm->GetVM());
}

int32_t TitleScene_StartLoader(save::sysdata::SysSaveData& sysdata) {
  TitleJoinLoader();
  TitleEnsureScriptMachine();
  // A random system voice is drawn anew for each title, here on the game
  // thread (the menus' generator is not the loader's to step); the loader
  // then loads the call of the voice drawn.
  PickSystemVoiceEntry(sysdata);
  g_title.voice_folder = TitleVoiceFolder(sysdata);
  g_title.script_loaded = 0;
  if (!g_title.loader) g_title.loader = std::make_unique<CTitleLoadThread>();
  const bool started = g_title.loader->Start();
  // A loader that could not start is found out by the next poll: the title
  // then shows its prompt on black and buttons still work.
  g_title.state = kTitleLoading;
  g_title.frame_counter = 0;
  if (!started) std::fprintf(stderr, "title: its loader could not start; the title shows its prompt on black\n");
  return started ? 1 : 0;
}

scene::SceneChange TitleScene_Update(save::sysdata::SysSaveData& sysdata, TitleReturnHost* host) {
  TitleSceneState& s = g_title;
  scene::SceneChange change;
  ++s.frame_counter;
  switch (s.state) {
    case kTitleStart:
      s.loader_result.store(0, std::memory_order_release);
      s.state = kTitleNotEntered;
      s.frame_counter = 0;
      if (g_globals.skip_value != 0) {
        s.result = kTitleResultMainMenu;
        s.state = kTitleFadingOut;
        g_globals.player_side = 0;
        FinalizeTitleScene();
      } else {
        TitleScene_StartLoader(sysdata);
      }
      break;
    case kTitleLoading:
      if (s.script_loaded != 0) {
        TitleCallTitle("Update");
        return change;
      }
      if (s.loader && s.loader->IsRunning()) break;
      TitleJoinLoader();
      s.script_loaded = s.loader && s.loader->GetState() == 1 &&
                                s.loader_result.load(std::memory_order_acquire) != 0 && s.script.IsLoaded()
                            ? 1
                            : 0;
      TitleVersionLabel_Load();
      s.state = kTitleWaiting;
      s.frame_counter = 0;
      break;
    case kTitleWaiting: TitleScene_Input(); break;
    case kTitleFadingOut:
      s.fade_counter += g_globals.skip_value != 0 ? kTitleFadeFrames : 1;
      if (s.fade_counter >= kTitleFadeFrames) change = TitleScene_NextScene(host);
      break;
    default: s.idle_counter = 0; break;
  }
  TitleCallTitle("Update");
  return change;
}

int32_t TitleScene_Input() {
  TitleSceneState& s = g_title;
  bool chosen = false;
  for (int32_t pad = 0; pad < input::kPadCount && s.result == kTitleResultNone; ++pad) {
    const int32_t choice = TitlePadChoice(pad);
    if (choice == kTitleResultNone) continue;
    TitleScene_Decide(choice, 1);
    g_globals.player_side = 0;
    g_globals.active_pad = pad;
    g_globals.music_hold = 0;
    TitleApplyMusicVolume();
    chosen = true;
  }
  if (!chosen && g_globals.music_hold == 0) TitleApplyMusicVolume();
  // The title call, then the music once it has been said.
  if (s.voice_state == kTitleVoiceJustEnded) {
    // The entry tore down what played before (kept only from the lesson
    // menu), so unless something is open the title opens its own piece.
    if (audio::GetCurrentBgmNo() < 0) audio::LoadBgm(kTMusic);
    audio::StartBgm();
    s.voice_state = kTitleVoiceDone;
  }
  if (s.voice) {
    if (s.frame_counter == kTitleCallFrame && s.voice_state == kTitleVoiceNotSpoken) {
      s.voice->volume_type = kTVoiceVolumeType;
      s.voice->ApplyVolume();
      s.voice->Play(nullptr);
      s.voice_state = kTitleVoiceSpeaking;
    } else if (s.voice_state == kTitleVoiceSpeaking && !s.voice->IsPlaying()) {
      s.voice_state = kTitleVoiceJustEnded;
    }
  }
  if (s.result == kTitleResultNone) {
    if (s.idle_counter > kTitleIdleFrames) {
      s.result = kTitleResultDemo;
      s.state = kTitleFadingOut;
      s.frame_counter = 0;
    }
    ++s.idle_counter;
  }
  return 1;
}

void TitleScene_Decide(int32_t result, int32_t sound) {
  if (sound != 0) audio::SoundEffectManager().PlayNormal(kTitleDecideSe);
  g_title.result = result;
  if (result != kTitleResultNone) {
    g_title.state = kTitleFadingOut;
    g_title.frame_counter = 0;
  }
}

scene::SceneChange TitleScene_NextScene(TitleReturnHost* host) {
  SceneControl& sc = g_SceneControl;
  TitleGlobals& g = g_globals;
  // A network hand-over due goes first: the title makes no choice of its
  // own on that frame.
  if (host != nullptr) {
    const scene::SceneChange over = host->NetworkHandOver();
    if (!over.Stays()) return over;
  }
  if (sc.startup_option == kTStartUpTraining) {
    g_title.result = kTitleResultTraining;
    g.player_side = 0;
    g.active_pad = 0;
    sc.startup_option = 0;
  } else if (sc.startup_option == kTStartUpNetworkMenu) {
    sc.startup_option = 0;
    g.player_side = 0;
    g.active_pad = 0;
    return scene::SceneChange::EnterNetworkMenu();
  }
  switch (g_title.result) {
    case kTitleResultMainMenu: return scene::SceneChange::Enter(scene_no::kMainMenu);
    case kTitleResultDemo: return scene::SceneChange::EnterDemoVsScreen();
    case kTitleResultReplayOrNetwork:
      if (g.replay_source == 0 || g.replay_source == 1) return scene::SceneChange::Enter(scene_no::kReplayMenu);
      if (g.replay_source == 2) return scene::SceneChange::EnterNetworkMenu();
      break;
    case kTitleResultSingleMenu: return scene::SceneChange::EnterSingleMenu(kTSingleMenuEntry);
    case kTitleResultTraining: return TitleStartTraining();
    case kTitleResultCloseGame:
      // The dispatcher ends the game when it finds the title finalised
      // with this result.
      FinalizeTitleScene();
      g_SceneWords.title_result = kTitleResultCloseGame;
      g_SceneWords.title_state = kTitleResultCloseGame;
      break;
    default: break;
  }
  return scene::SceneChange::Stay();
}

bool TitleScene_HasResult() { return g_title.result != kTitleResultNone; }
int32_t TitleScene_GetResult() { return g_title.result; }
bool TitleScene_IsFinalized() { return g_title.finalised != 0; }
bool TitleScene_IsScriptLoaded() { return g_title.script_loaded != 0; }
int32_t TitleScene_GetSkipValue() { return g_globals.skip_value; }

void TitleScene_Render() {
  TitleSceneState& s = g_title;
  if (s.fade_counter != 0) {
    const int32_t alpha = std::min(s.fade_counter * 255 / kTitleFadeFrames, 255);
    TitleBlackQuad(static_cast<uint32_t>(alpha) << 24, kTFadePriority);
  }
  if (s.result == kTitleResultNone) {
    TitleVersionLabel_Draw();
    // Placed on the 1280 x 720 target the scenes draw on, whatever the
    // window's size: the window's own size would put it off the picture.
    const std::string prompt = TitlePromptText(core::GetSystemSettings().Language);
    const int32_t width = static_cast<int32_t>(MeasureGlyphText(prompt.c_str(), 100, 100, 0));
    DrawGlyphTextAligned(kTScreenW - kTPromptRightMargin - width, kTScreenH - kTPromptBottom, prompt.c_str(),
                         GetGuideIconTexture(), kTPromptColour, kTPromptPriority, false, 100, 100, 0);
  }
  if (s.script_loaded != 0) {
    TitleCallTitle("Render");
  } else {
    TitleBlackQuad(0xFF000000u, kTBlackPriority);
  }
}

scene::SceneChange TitleScene_Run(scene::SceneSessionProvider& online, TitleReturnHost& host,
                                  scene::SingleMenuSession& single, const battle::BattleView& battle,
                                  save::sysdata::SysSaveData& sysdata) {
  SceneControl& sc = g_SceneControl;
  TitleGlobals& g = g_globals;
  if (core::SceneEntryCode != 0) {
    const int32_t code = core::SceneEntryCode;
    if (sc.startup_option != 0) {
      if (g.skip_value == 0) {
        g.skip_value = kTitleSkip;
        audio::SetBgmLock(1);
      } else {
        g.skip_value = 0;
      }
    } else if (g.skip_value == kTitleSkip) {
      audio::SetBgmLock(1);
    }
    if (code == kTEntryKeepMusic) {
      g.skip_value = kTitleSkip;
    } else {
      audio::StopAndFreeBgm();
    }
    // Effect fades hold still from here until the next effect list is
    // built: the lists the last game used are about to go.
    audio::SoundEffectManager().list_building = 1;
    // What the last game's scripts left unreachable goes before anything
    // else is released (textures have no device-wide cache to drop here:
    // their owners free them below).
    if (core::BattleScript_GetVM() != nullptr) core::BattleScript_CollectGarbage();
    // A single-player game that ended here is remembered before its battle
    // is cleared: the menu it came from reopens on its mode and fighter.
    if (code == kTitleEntryFromSingleMode) SingleMenuMemory_StoreGameEnd(single, battle);
    TitleScene_Reset();
    TitleReturn_TearDown(host, code == kTEntryKeepMusic);
    if (code == kTitleEntryFromReplayOrNetwork) {
      g_title.result = kTitleResultReplayOrNetwork;
      g_title.state = kTitleFadingOut;
      g_title.frame_counter = 0;
    } else if (code == kTitleEntryFromSingleMode) {
      g_title.result = kTitleResultSingleMenu;
      g_title.state = kTitleFadingOut;
      g_title.frame_counter = 0;
    }
    ClearBattleStartByte();
    TitleReturn_ResetSettings();
    g.music_hold = 1;
    // A mode left for the title without its side finishing keeps its time.
    core::AccountRunningPlayTime();
    core::ResetPlayTimeTimers();
    g_SceneWords.title_result = 0;
    g_SceneWords.title_state = 0;
    core::SceneEntryCode = 0;
  }
  scene::SceneChange change = TitleScene_Update(sysdata, &host);
  TitleScene_Render();
  bool broken = false;
  if (online.IsNetworkSessionBroken()) {
    g_title.result = kTitleResultNone;
    // Leaving the broken session takes the game to the title.
    change = online.LeaveBrokenNetworkSession();
    broken = true;
  }
  // Leaving, the title lets go of what it holds on the frame it decides.
  if (!change.Stays() || sc.scene_no != scene_no::kTitle || core::SceneEntryCode != 0 || g_title.finalised != 0) {
    FinalizeTitleScene();
    if (!broken) g.exit_kind = g_title.result == kTitleResultDemo ? kTExitKindDemo : 0;
  }
  return change;
}

void ResetTitleSceneForTest() {
  if (g_title.finalised == 0 && g_title.state != kTitleNotEntered) FinalizeTitleScene();
  TitleJoinLoader();
  g_title.loader.reset();
  g_title.voice.reset();
  g_title.script.Release();
  g_title.state = kTitleNotEntered;
  g_title.frame_counter = 0;
  g_title.loader_result.store(0);
  g_title.script_loaded = 0;
  g_title.finalised = 0;
  g_title.result = kTitleResultNone;
  g_title.idle_counter = 0;
  g_title.fade_counter = 0;
  g_title.voice_state = kTitleVoiceNotSpoken;
  g_globals = TitleGlobals{};
}

}  // namespace menus
