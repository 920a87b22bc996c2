// The services the scene dispatcher calls around the scenes (the scenes
// themselves are objects registered by number, scene/scene_object.h).
//
// An empty service is skipped and answers its neutral value (false, 0,
// nothing to do).
#pragma once

#include <cstdint>
#include <functional>

struct SceneProcedures {
  // ---- services ----
  std::function<void()> StartUpLoader_Join;
  std::function<uint8_t()> StartUpOptionByte;             // from the system save data
  std::function<bool()> IsLobbyId;
  std::function<bool(int32_t player)> SideTimer_IsEnabled;
  std::function<void(int32_t player)> SideTimer_Update;
  std::function<int32_t(int32_t player)> SideTimer_Value;
  std::function<void()> Btl_DrawWaitingCharaText;
  std::function<void(int32_t player)> SideTimer_Draw;
  std::function<void(int32_t)> ApplySceneFlowResult;
  std::function<void(int32_t kind)> ResetBlackoutScreen;
  std::function<void(int32_t value)> AppCredit_SetStatusWord;  // the credit object's slot 18
  std::function<void()> ResetAppCreditState;
  std::function<void(int32_t priority)> DrawBlackQuad;     // 1280 x 720, colour 0xFF000000
  std::function<void()> SysVoicePlayer_Update;
  std::function<void()> CNowLoading_Restart;
  std::function<void()> CNowLoading_Update;
  std::function<void()> CNowLoading_Draw;
  std::function<void(int32_t element)> PlayNormalSe;       // "normal_se" element, at once
  std::function<void()> StopNormalSeAll;                   // every "normal_se" effect, no fade
  std::function<void()> StopBgmIfPlaying;
  std::function<void()> RestoreMusicVolume;
  std::function<void()> SaveData_WriteAll;
  std::function<void(int32_t running)> PlayTimeStopwatch_Reset;
  std::function<void()> ResetPlayTimeTimers;
  std::function<void()> InitNameEntrySlots;
  std::function<void()> AsyncSoundLoader_Stop;
  std::function<bool()> IsNetworkSessionBroken;
  std::function<void()> LeaveBrokenNetworkSession;
  std::function<void()> ClearPlayRequests;
  std::function<void()> UpdateSoundRequests;
  std::function<void()> CSoundProc_Fade_Bgm;
  std::function<bool(int32_t volume_type)> CSoundProc_Fade_SE;  // true when it changed
  std::function<void()> ApplyBgmVolume;
  std::function<void(int32_t flag)> SetSoundAttractFlag;  // the mute rule's input
};

// The one table the dispatcher uses.
extern SceneProcedures g_SceneProcedures;

// Empties the table (tests start from it).
void ClearSceneProcedures();

// Fills the services that exist so far (the sound upkeep of the sound
// layer). Until the real start-up scene lands, scene 2 is a minimal one that
// clears its entry code and idles. Entries and scenes already there are
// kept.
void InstallBuiltInScenes();

// The stand-in start-up scene: sets itself up (entry code 0, loader joined)
// and then waits, drawing nothing.
void IdleStartUpScene_Update();
