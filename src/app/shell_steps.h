// The process shell's calls (start-up, the frame, the window procedure and
// shutdown) into subsystems that are built elsewhere. Each function is named
// after the operation it stands for and says who fills it; until then it does
// what the shell needs to run headless: succeed and do nothing.
//
// The start-up and shutdown ones record themselves in the step trace
// (core/step_trace.h), so tests can check that they run and in which order.
#pragma once

#include <cstdint>
#include <string>

struct KeyGuideInputs;

namespace seam {

// ---- Start-up, in the order the shell calls them ----
void SetPadConfigFlag(int value);       // input layer
bool LoadPackIndices();                 // game-file layer: the 30 pack indexes
void LoadSettingsFile();                // settings file
void SetAppBranchFlag(int flag);        // online services layer
void JoinLobbyById(uint64_t lobby_id);  // online services layer
void ResetSystemSaveData();             // save data
bool InputDeviceManager_Initialize();   // input layer
void ClearSharedPadState();             // input layer
bool CreateDirect3D();                  // device layer
void CreateDefaultDrawList();           // draw lists: 1,600 buckets, 12,000 blocks
int SetUpInitialDisplay();              // display set-up and device; 1 on success
void SetUpSearchPaths();                // search paths 0 to 2 from the path lists
void ClearSlowDownCountdown();          // frame (kept here so the order is visible)
void WarmTextHelpers();                 // text helpers' shared buffers
void SetBattleVersion(int major, int minor, int patch);  // version record
void SeedRandomGenerators(uint32_t now);  // the master and ten working generators
void CreateScreenTargetSet();           // four 1280 x 720 targets and the copy
void CreateOffscreenDrawLayer();
void LoadSaveFiles();                   // settings, records, sound setting
void LoadPadButtonAssignment();
void LoadPlayerResult();                // and the play state flag
void StartSoundDevice();                // sound device and BGM volume
void ReserveCharacterNumbers();
void ReleaseCharacterDataAndTalkResources();
void InitDrawingFontsAndScenes();       // the non-test block: shaders, fonts, lists, scene 2
void CreatePerFrameDrawList();          // 10 buckets, 1,024 blocks
void LoadGameDataTables();              // the second-stage tables (start-up scene's loader)

// ---- The UI thread's message loop ----
void StepUiRandomGenerator();           // the tenth working generator, once per pass
int ApplyDisplaySettings(const int request[4]);  // 1 when done, 0 to retry
bool IsDisplayResetRequested();
void BuildDisplayRequestFromSettings(int request[4]);

// ---- Window procedure ----
void SaveWindowPosition();              // PosX, PosY of the settings, unless exclusive
void SetMouseButtonState(int button, int state);  // button 0 left, 1 right; 1 down, 4 up
void HandleMovieEvents();
// Fills 256 key bytes (bit 7: down); returns the keyboard query's result.
int ReadKeyboardState(uint8_t keys[256]);
void SetKeyboardSnapshot(int result, const uint8_t keys[256]);

// ---- The game thread ----
// First and last thing the game thread does: the device layer makes its
// context current on the game thread here, and lets it go at the end.
void OnGameThreadStart();
void OnGameThreadEnd();

// ---- The frame ----
void StepKeyGuide();
// What the key guide reads each time it switches: installed at start-up.
KeyGuideInputs CurrentKeyGuideInputs();
bool IsDeviceLost();
bool ConsumeRollbackWaitFrame();        // true: this frame is a rollback wait frame
bool IsBattleInputFrozen();
void UpdateOnlineTiming();
void UpdateNetworkConnection();
void PollInputDevices(int update_input);  // pad polls, assignment, device manager
void DetectMissingPads();
bool IsMoviePlaying();
void SetPlayStateFlag();
void UpdateCardReader();
bool QuitRequestedByKeys();             // Alt+F4 anywhere; Escape etc. in the title
bool PrintScreenPushed();
void RequestScreenshot();
void UpdateCredit();
void ResetFrameDrawLists();
void UpdatePads(int update_input);
void UpdateNetworkSession();
void ClearMainRenderTarget();
void UpdatePadJoinCheck();
bool KeepTargetFlag();
void ClearKeepTargetFlag();
int UpdateScene(int keep_running);      // the scene dispatcher; 1 keeps the game running
int CurrentScene();
bool PlayTimeTotalChanged(int32_t seconds);  // stores it in the play-time record
void WritePlayTimeSaveRecords();        // the play-time, rank and result records write their files
void RestoreMainRenderTarget();
void EmptyDefaultDrawList();
void RenderFrameDrawLists();            // render, screenshot, screen copy, notice layer
void ComposeFrame();                    // composition onto the window
bool HasDevice();
void PresentFrame();                    // present (the shell skips it while minimised)
void AgeFrameCaches();                  // texture cache ageing, frame effect tags

// ---- Shutdown ----
void ReleaseGameSystems();              // the teardown list of the game systems
void ReleaseDirect3D();
void InputDeviceManager_Finalize();
void SaveSettingsFile();
void DeleteStatsObject();               // the online layer's statistics object

}  // namespace seam
