#include "app/shell_steps.h"

#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <mutex>

#include "core/csv_table.h"
#include "input/keyboard_key_states.h"
#include "core/process_state.h"
#include "gfx/cell_texture_cache.h"
#include "gfx/chara_textures.h"
#include "gfx/display_change.h"
#include "gfx/fbx_model.h"
#include "gfx/draw_list.h"
#include "gfx/dx_device.h"
#include "gfx/gfx_frame.h"
#include "gfx/language_font.h"
#include "gfx/offscreen_layer.h"
#include "gfx/screen_compose.h"
#include "core/game_file.h"
#include "core/main_script_vm.h"
#include "core/pack_index.h"
#include "core/random.h"
#include "core/search_path_setup.h"
#include "core/settings.h"
#include "core/startup_seams.h"
#include "core/step_trace.h"
#include "core/text_filter.h"
#include "audio/sound_startup.h"
#include "match/framework_scenes.h"
#include "battle/battle_scene_words.h"
#include "scene/glyph_text.h"
#include "scene/pani_drawer.h"
#include "scene/pani_script.h"
#include "scene/point_gain_notice.h"
#include "scene/scene_control.h"
#include "scene/scene_dlg.h"
#include "scene/scene_loader.h"
#include "scene/scene_procedures.h"
#include "scene/sound_services.h"
#include "scene/sys_window.h"
#include "scene/update_scene.h"
#include "core/text_format.h"
#include "input/input_hooks.h"
#include "input/pad_config.h"
#include "input/pad_input.h"
#include "screens/binding_store.h"
#include "screens/pad_select.h"
#include "movie/movie_player.h"
#include "platform/input_devices.h"
#include "platform/window.h"
#include "scene/credit_service.h"
#include "app/text_services.h"
#include "storefront/storefront.h"

namespace seam {
namespace {

void Step(const char* name) { TraceStep(name); }

}  // namespace

// The pausing player belongs to the battle's mode flow and the menu pad to
// the main menu; neither is built, so both read player 1's pad.
KeyGuideInputs CurrentKeyGuideInputs() {
  KeyGuideInputs in;
  in.scene = g_SceneControl.scene_no;
  in.game_mode = g_GameMode.game_mode;
  in.pausing_player = 0;
  in.menu_pad = 0;
  in.pausing_side_pad = CPadSelect::SidePad(in.pausing_player);
  return in;
}

void SetPadConfigFlag(int value) {
  Step("SetPadConfigFlag");
  SetButtonRole(value);
}
bool LoadPackIndices() {
  Step("LoadPackIndices");
  return LoadPackIndexFiles();
}
void LoadSettingsFile() {
  Step("LoadSettingsFile");
  SettingsEnvironment env;
  env.account_number = [] { return static_cast<uint32_t>(storefront::Default().UserId()); };
  env.server_time = [] {
    const uint32_t server = storefront::Default().ServerRealTime();
    return server != 0 ? static_cast<int64_t>(server) : static_cast<int64_t>(std::time(nullptr));
  };
  SetSettingsEnvironment(env);
  ::LoadSettingsFile();
}
void SetAppBranchFlag(int flag) { Step(flag ? "SetAppBranchFlag 1" : "SetAppBranchFlag 0"); }
void JoinLobbyById(uint64_t lobby_id) { TraceStep("JoinLobbyById " + std::to_string(lobby_id)); }
void ResetSystemSaveData() { Step("ResetSystemSaveData"); }
bool InputDeviceManager_Initialize() {
  Step("InputDeviceManager_Initialize");
  InputHooks& hooks = GetInputHooks();
  // The keys the keyboard setting screen edits.
  if (hooks.keyboard_key_config == nullptr) InstallKeyboardBindings();
  if (hooks.current_scene == nullptr) hooks.current_scene = CurrentScene;
  if (hooks.key_block_direction == nullptr) hooks.key_block_direction = GetKeyboardDirection;
  if (hooks.key_block_buttons == nullptr)
    hooks.key_block_buttons = [](int32_t player) { return GetKeyBlockButtons(KeyboardKeyStates(), player); };
  return InitInputDevices(vrk::MainSdlWindow());
}
void ClearSharedPadState() { Step("ClearSharedPadState"); }
bool CreateDirect3D() {
  Step("CreateDirect3D");
  return gfx::CreateDirect3D();
}
void CreateDefaultDrawList() {
  Step("CreateDefaultDrawList");
  gfx::StartUpCreateDefaultDrawList();
}
int SetUpInitialDisplay() {
  Step("SetUpInitialDisplay");
  return gfx::SetUpInitialDisplay();
}
void SetUpSearchPaths() {
  Step("SetUpSearchPaths");
  SetUpStartSearchPaths(LanguageKindFromStorefrontName(storefront::Default().UiLanguage()));
}
void ClearSlowDownCountdown() { Step("ClearSlowDownCountdown"); }
void WarmTextHelpers() {
  Step("WarmTextHelpers");
  ToUpperString("a");
  ToLowerString("a");
  std::string narrow;
  StdStringFormat(narrow, "%d", 0);
  std::wstring wide;
  StdWStringFormat(wide, L"%d", 0);
}
void SetBattleVersion(int major, int minor, int patch) {
  TraceStep("SetBattleVersion " + std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch));
  gfx::InitVersionInfo(major, minor, patch);
}
void SeedRandomGenerators(uint32_t now) {
  Step("SeedRandomGenerators");
  InitRandomGenerators(static_cast<int32_t>(now));
}
void CreateScreenTargetSet() {
  Step("CreateScreenTargetSet");
  gfx::SetScreenshotRoot(SaveRoot());
  gfx::StartUpCreateScreenTargets();
  // Character sheets, pictures and stage models make their textures through
  // the device from here on; cell textures are cached from start-up.
  InstallCharaTextureSeams();
  EnableMrv6TextureCache();
}
void CreateOffscreenDrawLayer() {
  Step("CreateOffscreenDrawLayer");
  if (gfx::GetD3DDevice()) gfx::GetOffscreenDrawLayer().Create();
}
void LoadSaveFiles() { Step("LoadSaveFiles"); }
void LoadPadButtonAssignment() {
  Step("LoadPadButtonAssignment");
  LoadPadConfigs();
  // What the pad setting screen saved for players 1 and 2 last time.
  LoadSavedPadAssignmentsFromFile();
}
void LoadPlayerResult() { Step("LoadPlayerResult"); }
void StartSoundDevice() {
  Step("StartSoundDevice");
  StartGameSound();
  InstallSoundServices();
}
void ReserveCharacterNumbers() { Step("ReserveCharacterNumbers"); }
void ReleaseCharacterDataAndTalkResources() { Step("ReleaseCharacterDataAndTalkResources"); }
void InitDrawingFontsAndScenes() {
  Step("InitDrawingFontsAndScenes");
  // The scenes built so far, and the first scene: start-up with code 1.
  InstallBuiltInScenes();
  match::InstallFrameworkScenes();
  InstallCreditServices();
  // The system-message service and the credit service's modal pad lock
  // work through the real dialogs and the input-lock stack from here on.
  InstallDialogServices();
  KeyGuide_SetInputsProvider(CurrentKeyGuideInputs);
  // Menus, logos and dialogs are part animations: their patterns draw from here on.
  InstallPartAnimeDrawer();
  LoadIpPlusDialogText();
  // The point-gain notice opens its own message dialog from here on.
  InstallPointGainDialog();
  g_SceneControl.ChangeTo(scene_no::kStartUp);
}
void CreatePerFrameDrawList() {
  Step("CreatePerFrameDrawList");
  gfx::StartUpRegisterShadersAndLists();
  StartUpLoadFontsAndTexts(LanguageKindFromStorefrontName(storefront::Default().UiLanguage()));
  // The system windows' sheets, the cursor pictures and the system texts,
  // once for the whole process; the context is still current here.
  SysWindowTextures_Load();
  // Start-up is over on this thread: the game thread takes the device.
  gfx::ReleaseDeviceContext();
}
void LoadGameDataTables() {
  Step("LoadGameDataTables");
  // The main script VM comes before every table whose loader runs scripts.
  BattleScript_CreateVM();
  if (CSquirrel* vm = BattleScript_GetVM()) RegisterScriptPAni(vm->GetVM());
  GetUtf8TextData().table.LoadUtf8Table();
  SetUpTextFilters();
}

void StepUiRandomGenerator() { SharedRandGen_Step(9); }
int ApplyDisplaySettings(const int* request) { return gfx::ApplyDisplaySettings(request); }
bool IsDisplayResetRequested() { return gfx::IsDisplayResetRequested(); }
void BuildDisplayRequestFromSettings(int request[4]) { gfx::BuildDisplayRequestFromSettings(request); }

void SaveWindowPosition() {
  Step("SaveWindowPosition");
  CSystemSettings& settings = GetSystemSettings();
  if (settings.FullScreen == 1) return;
  int32_t x = 0, y = 0;
  if (vrk::GetMainWindowRect(&x, &y, nullptr, nullptr)) {
    settings.PosX = x;
    settings.PosY = y;
  }
}
void SetMouseButtonState(int button, int state) {
  if (vrk::MouseDevice* mouse = vrk::InputDeviceManager::Instance().GetMouse()) mouse->PostButtonState(button, state);
}
void HandleMovieEvents() { movie::HandleMovieGraphEvents(); }
int ReadKeyboardState(uint8_t keys[256]) { return vrk::ReadKeyboardVirtualKeys(keys); }
void SetKeyboardSnapshot(int result, const uint8_t* keys) {
  if (vrk::KeyboardDevice* keyboard = vrk::InputDeviceManager::Instance().GetKeyboard()) keyboard->SetState(result, keys);
}

void OnGameThreadStart() { Step("OnGameThreadStart"); }
void OnGameThreadEnd() { Step("OnGameThreadEnd"); }

void StepKeyGuide() {
  StepKeyGuideFrame();
  StepGlyphStyleFrame();
}
bool IsDeviceLost() { return gfx::IsDisplayResetRequested(); }
bool ConsumeRollbackWaitFrame() { return false; }
bool IsBattleInputFrozen() { return false; }
void UpdateOnlineTiming() {}
void UpdateNetworkConnection() {}
void PollInputDevices(int update_input) {
  Step("PollInputDevices");
  PollInputDevicesStep(update_input);
}
void DetectMissingPads() { GetPadJoinCheck().Check(); }
bool IsMoviePlaying() { return movie::IsMoviePlaying(); }
void SetPlayStateFlag() {}
void UpdateCardReader() {}
bool QuitRequestedByKeys() { return IsQuitRequested(); }
bool PrintScreenPushed() {
  vrk::KeyboardDevice* keyboard = vrk::InputDeviceManager::Instance().GetKeyboard();
  return keyboard != nullptr && keyboard->IsPushed(0x2C);
}
void RequestScreenshot() { gfx::RequestScreenshot(); }
void UpdateCredit() { GetAppCredit().Update(); }
void ResetFrameDrawLists() { gfx::FrameResetDrawLists(); }
void UpdatePads(int update_input) {
  Step("UpdatePads");
  // The keyboard history moves only on frames that read input, so a rollback
  // wait or an input freeze does not age held keys into repeats.
  if (update_input != 0) UpdateKeyRepeat();
  UpdatePadInputsStep(update_input);
}
void UpdateNetworkSession() {}
void ClearMainRenderTarget() {
  Step("ClearMainRenderTarget");
  gfx::FrameClearMainRenderTarget();
}
void UpdatePadJoinCheck() {
  Step("UpdatePadJoinCheck");
  GetPadJoinCheck().Update();
}
bool KeepTargetFlag() { return false; }
void ClearKeepTargetFlag() {}
int UpdateScene(int keep_running) {
  Step("UpdateScene");
  return ::UpdateScene(keep_running);
}
int CurrentScene() { return g_SceneControl.scene_no; }
bool PlayTimeTotalChanged(int32_t) { return false; }
void WritePlayTimeSaveRecords() {}
void RestoreMainRenderTarget() { gfx::FrameRestoreMainRenderTarget(); }
void EmptyDefaultDrawList() { gfx::CDrawList::Reset(gfx::GetDefaultDrawList()); }
void RenderFrameDrawLists() {
  Step("RenderFrameDrawLists");
  DrawCreditStatus();
  gfx::FrameRenderDrawLists();
}
void ComposeFrame() { gfx::FrameCompose(TestModeState != nullptr && TestModeState->test_flag != 0); }
bool HasDevice() { return gfx::GetD3DDevice() != nullptr; }
void PresentFrame() {
  Step("PresentFrame");
  gfx::FramePresent();
}
void AgeFrameCaches() {
  UpdateMrv6TextureCache();
  gfx::FrameEnd();
}

void ReleaseGameSystems() {
  Step("ReleaseGameSystems");
  // A loader still at work may be filling what is released next.
  JoinCurrentSceneLoader();
  JoinLiveSceneLoaders();
  match::ReleaseAllSceneResources();
  ReleaseGlobalDialogs();
  ReleaseFontsAndTexts();
  {
    gfx::DeviceContextScope scope(false);
    SysWindowTextures_Release();
  }
  ReleaseGameSound();
  GetUtf8TextData().table.Clear();
}
void ReleaseDirect3D() {
  Step("ReleaseDirect3D");
  {
    gfx::DeviceContextScope scope;
    ReleasePendingFbxScene();
    ResetMrv6TextureCache();
  }
  gfx::ShutdownGraphics();
}
void InputDeviceManager_Finalize() {
  Step("InputDeviceManager_Finalize");
  FinalizeInputDevices();
}
void SaveSettingsFile() {
  Step("SaveSettingsFile");
  ::SaveSettingsFile();
}
void DeleteStatsObject() { Step("DeleteStatsObject"); }

}  // namespace seam
