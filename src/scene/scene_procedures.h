// The table through which the scene dispatcher reaches the scene procedures
// and the services of other subsystems.
//
// Scenes belong to many subsystems that land one after another. Each fills
// its entries here at start-up (InstallBuiltInScenes and the subsystems'
// own install calls); the dispatcher only ever calls through this table.
// An empty scene procedure is a scene that is not built yet: the dispatcher
// reports it once on stderr when the scene is entered and leaves the game
// idle in that scene (frames keep running, the window can still be closed,
// which ends the game through scene 38). An empty service is skipped and
// answers its neutral value (false, 0, nothing to do).
#pragma once

#include <cstdint>
#include <functional>

struct SceneProcedures {
  // ---- scene procedures (the switch of the dispatcher calls these) ----
  std::function<void()> StartUpScene_Update;              // 2
  std::function<void()> TitleScene_Run;                   // 3
  std::function<void()> SceneProc_ModeDispatch;           // 4
  std::function<void()> SceneProc_ArcadeMap;              // 6
  std::function<void(int32_t kind)> SceneProc_ArcadeResult;  // 7, 8, 9
  std::function<void()> BootSequenceScene_Update;         // 10
  std::function<void()> EndingScene_Update;               // 11
  std::function<void()> ArcadeTalkScene_Update;           // 12
  std::function<void()> SceneProc_Continue;               // 13
  std::function<void()> VsScreenScene_Update;             // 15
  std::function<void()> RankingScene_Update;              // 17
  std::function<void()> SceneProc_GameOver;               // 18
  std::function<void()> SceneProc_GameClear;              // 19
  std::function<void()> SceneProc_OpenSecChar;            // 20
  std::function<int32_t()> SystemSettingScene_Update;     // 21
  std::function<void()> ReplayViewerScene_Update;         // 23
  std::function<void()> CharaSelectUpdate;                // 24
  std::function<void()> CsStorySelectScene_Update;        // 25
  std::function<int32_t()> TalkScene_Update;              // 26 to 30: 0 ends the game
  std::function<int32_t()> DebugMenuUpdate;               // 31: a flow code
  std::function<int32_t()> DemoVsScreenScene_Update;      // 32: 1 starts the battle
  std::function<int32_t()> EventLogoScreen_Update;        // 34: -1 goes to the title
  std::function<void()> SceneProc_TutorialMenu;           // 40
  std::function<void()> CustomizeScene_Update;            // 45
  std::function<void()> ReplayMenuScene_Run;              // 46
  std::function<void()> SingleMenuScene_Update;           // 47
  std::function<void()> SingleBattleStartScene_Update;    // 48
  std::function<int32_t()> UpdateNetworkMenuScene;        // 49: -1 ends the game
  // Scene 5 (main menu).
  std::function<void()> MainMenu_Create;                  // constructor, Init, counters cleared
  std::function<int32_t()> MainMenuScene_Update;          // -1: release
  std::function<void()> MainMenuScene_Draw;
  std::function<void()> MainMenuScene_Release;
  std::function<void()> MainMenuDialog_Reset;             // closes its message dialog when open
  // Scene 22 (options).
  std::function<void()> COptionCS_Create;                 // create, ClearState, page words
  std::function<void()> COptionCS_Update;
  std::function<void()> COptionCS_Draw;
  std::function<void()> COptionCS_ApplySettings;
  std::function<void()> COptionCS_Release;
  // Scene 41 (language reload) and its loader thread.
  std::function<void()> ReloadLanguage_Start;
  std::function<bool()> ReloadLoader_Start;               // false: no thread
  std::function<bool()> ReloadLoader_IsRunning;
  std::function<int32_t()> ReloadLoader_State;             // 1 = done
  std::function<void()> ReloadLoader_Join;
  std::function<void()> LoadCommandLists;
  std::function<void()> UseSystemWordList;
  // Scene 42 (light character select).
  std::function<void()> CCharaSelectLite_Update;
  std::function<void()> CharaSelectLite_Join;
  std::function<int32_t()> CharaSelectLite_ResultCode;
  // Scene 44 (gallery).
  std::function<void()> CGalleryScene_Create;
  std::function<int32_t()> GalleryScene_Update;           // -1: leave
  std::function<void()> GalleryScene_Draw;
  std::function<void()> ReleaseGalleryScene;
  std::function<void()> CGalleryScene_Delete;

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

// Fills the entries of the scenes and services that exist so far (the sound
// upkeep of the sound layer). Until the real start-up scene lands, scene 2 is
// a minimal one that clears its entry code and idles. Entries already filled
// are kept.
void InstallBuiltInScenes();

// The stand-in start-up scene: sets itself up (entry code 0, loader joined)
// and then waits, drawing nothing.
void IdleStartUpScene_Update();
