// src/menus (namespace menus): the title (scene 3).
//
// A script, ./grpdat/Title/title.txt, draws the title's pictures through its
// table "Scene_TitleFunc" (Initialize, Update, Render, Finalize). The scene
// loads it and the title call on a loader thread, waits for a button, speaks
// the call 30 frames after it became interactive, fades out over 16 frames
// and picks the next scene: the main menu on a press, the demonstration
// (scene 32) after 1,800 idle frames, the menu a mode came from for entry
// codes 100 and 10000. SELECT (the pad's back button) closes the game.
//
// The scene object (TitleSceneObject, built by the shell with what the
// clean-up releases above the menus) runs TitleScene_Run: the entry
// clean-up of the whole game, then update and render each frame. Game thread only,
// except the loader thread's body.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "battle/view.h"
#include "core/script_handle.h"
#include "menus/title_return.h"
#include "scene/game_session.h"
#include "scene/scene_loader.h"
#include "scene/scene_object.h"
#include "scene/scene_procedures.h"
#include "scene/scene_step.h"

namespace audio { class CSoundEffect_Element; }
namespace save::sysdata {
struct SysSaveData;
}  // namespace save::sysdata

namespace menus {

enum TitleState : int32_t {
  kTitleNotEntered = 0,
  kTitleStart = 1,
  kTitleLoading = 2,
  kTitleWaiting = 3,
  kTitleFadingOut = 4,
};

enum TitleResult : int32_t {
  kTitleResultNone = 0,
  kTitleResultMainMenu = 2,
  kTitleResultDemo = 4,
  kTitleResultReplayOrNetwork = 5,
  kTitleResultSingleMenu = 6,
  kTitleResultTraining = 8,
  kTitleResultCloseGame = 9,
};

enum TitleVoiceState : int32_t {
  kTitleVoiceNotSpoken = 0,
  kTitleVoiceSpeaking = 1,
  kTitleVoiceJustEnded = 255,
  kTitleVoiceDone = 256,
};

// Entry codes that pass through the title to a menu.
inline constexpr int32_t kTitleEntryFromReplayOrNetwork = 100;
inline constexpr int32_t kTitleEntryFromSingleMode = 10000;
// The title-skip value that makes the title choose the main menu at once.
inline constexpr int32_t kTitleSkip = 10;
inline constexpr int32_t kTitleIdleFrames = 1800;
inline constexpr int32_t kTitleFadeFrames = 16;
inline constexpr int32_t kTitleCallFrame = 30;
inline constexpr int32_t kTitleDecideSe = 168;

inline constexpr const char* kTitleScriptPath = "./grpdat/Title/title.txt";
inline constexpr const char* kTitleScriptName = "Scene_Title";
inline constexpr const char* kTitleTable = "Scene_TitleFunc";
inline constexpr const char* kTitleVoicePath = "./se/mainmenu_se/%s/sys_010_s_0600";
inline constexpr const char* kTitleVoiceFallback = "chr100";

class CTitleLoadThread : public scene::CSceneResourceThread {
 public:
  ~CTitleLoadThread() override { Join(); }

 protected:
  int32_t Run() override;
};

struct TitleSceneState {
  int32_t state = kTitleNotEntered;
  int32_t frame_counter = 0;
  std::atomic<int32_t> loader_result{0};
  int32_t script_loaded = 0;
  int32_t finalised = 0;
  int32_t result = kTitleResultNone;
  int32_t idle_counter = 0;
  int32_t fade_counter = 0;
  int32_t voice_state = kTitleVoiceNotSpoken;
  std::unique_ptr<audio::CSoundEffect_Element> voice;
  // The folder of the title call the loader loads, settled on the game
  // thread before it starts: the loader never reads the system data.
  std::string voice_folder;
  core::CSqScriptHandle script;
  std::unique_ptr<CTitleLoadThread> loader;
};
TitleSceneState& GetTitleSceneState();

// Words beside the title's record.
struct TitleGlobals {
  int32_t skip_value = 0;        // 0 none, 10 skip the title once
  int32_t music_hold = 0;        // while set the title leaves the music volume alone
  int32_t exit_kind = 0;         // 3 when the title left for the demonstration
  int32_t replay_source = 0;     // the replay menu's source: 0, 1 local, 2 network
  int32_t player_side = 0;
  int32_t active_pad = -1;
};
TitleGlobals& GetTitleGlobals();

// One frame of the title; the scene it leaves for, once decided (a
// network hand-over of `host` first, when one is given). The title call
// speaks with the system voice of `sysdata`, the system data.
scene::SceneChange TitleScene_Update(save::sysdata::SysSaveData& sysdata, TitleReturnHost* host = nullptr);
void TitleScene_Render();
void FinalizeTitleScene();
void TitleScene_Reset();
// Joins an old loader and starts a new one: state 2 (1) or, when no thread
// could start, state 3 (0).
int32_t TitleScene_StartLoader(save::sysdata::SysSaveData& sysdata);
int32_t TitleScene_LoadThread(TitleSceneState* state);
int32_t TitleScene_Input();
void TitleScene_Decide(int32_t result, int32_t sound);
// Where the title goes once it has faded out: a network hand-over of
// `host` comes before the title's own choices.
scene::SceneChange TitleScene_NextScene(TitleReturnHost* host = nullptr);
bool TitleScene_HasResult();
int32_t TitleScene_GetResult();
bool TitleScene_IsFinalized();
bool TitleScene_IsScriptLoaded();
int32_t TitleScene_GetSkipValue();

// The prompt's two words in the settings' language (0 Japanese, 1 English,
// 2 traditional Chinese, 3 simplified Chinese, 4 Korean; others English).
struct TitlePromptWords {
  const char* main_menu;
  const char* close_game;
};
TitlePromptWords TitlePromptWordsFor(int32_t language);
// The prompt's text for a language, button tags included.
std::string TitlePromptText(int32_t language);

// The scene's frame: the entry clean-up (what lies above the menus
// released through `host`), then update and render; hands back the scene
// it leaves for.
// A single-player game that ends at the title is remembered in `single`,
// as `battle` carries its records.
scene::SceneChange TitleScene_Run(scene::SceneSessionProvider& online, TitleReturnHost& host,
                                  scene::SingleMenuSession& single, const battle::BattleView& battle,
                                  save::sysdata::SysSaveData& sysdata);

class TitleSceneObject final : public scene::InputScene {
 public:
  // `online`: the session whose break the title answers; `single`: the
  // single-player menu's words; `battle`: the battle whose single-player
  // game the title remembers when it ends; `sysdata`: the system data
  // whose voice speaks the title call.
  TitleSceneObject(scene::SceneSessionProvider& online, TitleReturnHost& host, scene::SingleMenuSession& single,
                   const battle::BattleView& battle, save::sysdata::SysSaveData& sysdata)
      : online_(online), host_(host), single_(single), battle_(battle), sysdata_(sysdata) {}
  // The title reads its pads itself (any pad's fresh press).
  scene::SceneChange Step(const scene::MenuInput& /*input*/) override {
    return TitleScene_Run(online_, host_, single_, battle_, sysdata_);
  }
  void Release() override { FinalizeTitleScene(); }

 private:
  scene::SceneSessionProvider& online_;
  TitleReturnHost& host_;
  scene::SingleMenuSession& single_;
  battle::BattleView battle_;
  save::sysdata::SysSaveData& sysdata_;
};

// Back to the state at program start (tests).
void ResetTitleSceneForTest();

}  // namespace menus
