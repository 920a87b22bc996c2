// Public header of src/scene (namespace scene).
// What the scene dispatcher asks of the systems above the scene framework,
// and the scenes it has built in. The dispatcher calls the sound layer, the
// credit service, the now-loading overlay and the play-time timers itself;
// the calls that must go up the layer order (save data, the online session,
// the side timers, the selection and option screens, the battle's flow) go
// through a SceneDispatchHost the shell hands in. Every call has a
// do-nothing default that answers the neutral value (false, 0), so a
// dispatcher without a host, as in tests, runs its scenes alone.
#pragma once

#include <cstdint>

namespace scene {

class SceneDispatchHost {
 public:
  virtual ~SceneDispatchHost() = default;
  // Start-up (scene 2): the start-up option byte of the system save data,
  // and whether a lobby id was given on the command line.
  virtual uint8_t StartUpOptionByte() { return 0; }
  virtual bool IsLobbyId() { return false; }
  // The active player's side timer of the training mode: enabled, one step,
  // its value, and its drawing with the waiting character's text.
  virtual bool SideTimer_IsEnabled(int32_t /*player*/) { return false; }
  virtual void SideTimer_Update(int32_t /*player*/) {}
  virtual int32_t SideTimer_Value(int32_t /*player*/) { return 0; }
  virtual void Btl_DrawWaitingCharaText() {}
  virtual void SideTimer_Draw(int32_t /*player*/) {}
  // The test menu's flow code.
  virtual void ApplySceneFlowResult(int32_t /*code*/) {}
  // The black interval: its blackout screen and the one-shot voice player.
  virtual void ResetBlackoutScreen(int32_t /*kind*/) {}
  virtual void SysVoicePlayer_Update() {}
  // Leaving the options: every save file is written.
  virtual void SaveData_WriteAll() {}
  // The soft reset: the name-entry slots, and the one-shot voice player's
  // loader stops.
  virtual void InitNameEntrySlots() {}
  virtual void AsyncSoundLoader_Stop() {}
  // The broken-session check of the online match.
  virtual bool IsNetworkSessionBroken() { return false; }
  virtual void LeaveBrokenNetworkSession() {}
};

// The host the dispatcher calls (null: the defaults).
void SetSceneDispatchHost(SceneDispatchHost* host);
SceneDispatchHost& GetSceneDispatchHost();

// Until the real start-up scene lands, scene 2 is a minimal one that sets
// itself up and leads on to the main menu; a scene already registered there
// is kept.
void InstallBuiltInScenes();

// The stand-in start-up scene: sets itself up (loader joined) and goes on
// to the title, drawing nothing.
void IdleStartUpScene_Update();

}  // namespace scene
