// Public header of src/scene (namespace scene).
// What the scene dispatcher asks of the systems above the scene framework,
// and the scenes it has built in. The dispatcher calls the sound layer, the
// credit service, the now-loading overlay and the play-time timers itself;
// the calls that must go up the layer order go to small interfaces, one per
// provider (the save data, the online session, the side timers, the menus'
// scene flow, the system screens), each pure virtual so that a provider that
// forgets a call does not compile. The shell builds them once and hands them
// to the dispatcher and to each scene through the screens' context
// (scene_context.h); a test hands in its own.
#pragma once

#include <cstdint>

#include "scene/scene_step.h"

namespace scene {

// The save data (src/save).
class SceneSaveProvider {
 public:
  virtual ~SceneSaveProvider() = default;
  // Start-up (scene 2): the start-up option byte of the system save data.
  virtual uint8_t StartUpOptionByte() = 0;
  // Leaving the options: every save file is written.
  virtual void WriteAll() = 0;
};

// The online session (src/online) and the storefront's pending lobby.
class SceneSessionProvider {
 public:
  virtual ~SceneSessionProvider() = default;
  // Whether a lobby id was given on the command line: a pending join wins
  // over the start-up destination.
  virtual bool IsLobbyId() = 0;
  // The broken-session check: whether the running session must be left
  // (never while NetSessionCheckSwitch is 0), and leaving it, which hands
  // back the scene the game goes to (the title).
  virtual bool IsNetworkSessionBroken() = 0;
  virtual SceneChange LeaveBrokenNetworkSession() = 0;
};

// The arcade-style training's side timers, which count in every scene: the
// active player's timer enabled, one step, its value, and its drawing with
// the waiting character's text.
class SceneSideTimerProvider {
 public:
  virtual ~SceneSideTimerProvider() = default;
  virtual bool IsEnabled(int32_t player) = 0;
  virtual void Update(int32_t player) = 0;
  virtual int32_t Value(int32_t player) = 0;
  virtual void DrawWaitingCharaText() = 0;
  virtual void Draw(int32_t player) = 0;
};

// The menus' scene flow (src/menus): the test menu's flow code, acted on,
// and the scene change it leads to (the dispatcher stores it).
class SceneFlowProvider {
 public:
  virtual ~SceneFlowProvider() = default;
  virtual SceneChange ApplySceneFlowResult(int32_t code) = 0;
};

// The system screens (src/screens): the black interval's blackout screen
// and one-shot voice player, the soft reset's name-entry slots and the
// voice player's loader.
class SceneSystemScreensProvider {
 public:
  virtual ~SceneSystemScreensProvider() = default;
  virtual void ResetBlackoutScreen(int32_t kind) = 0;
  virtual void SysVoicePlayer_Update() = 0;
  virtual void InitNameEntrySlots() = 0;
  virtual void AsyncSoundLoader_Stop() = 0;
};

// A dispatcher run without the menus (the framework's own tests) gets a
// minimal scene 2 that sets itself up and leads on to the title; the game's
// start-up scene, registered there first by the shell, is kept.
void InstallBuiltInScenes();

}  // namespace scene
