#include "app/scene_log.h"
#include "app/shell_steps.h"

#include <cstring>
#include <ctime>
#include <memory>
#include <fstream>
#include <iterator>
#include <mutex>

#include "cpu/btl_com.h"
#include "cpu/cpu_controller.h"
#include "core/csv_table.h"
#include "input/keyboard_bindings.h"
#include "input/keyboard_key_states.h"
#include "save/sysdata_settings.h"
#include "app/lesson_stage_panel.h"
#include "cards/card_resources.h"
#include "cards/plate_card.h"
#include "customize/customize_items.h"
#include "customize/local_colours.h"
#include "customize/customize_scene.h"
#include "customize/menu_character_menu.h"
#include "customize/title_words.h"
#include "app/net_menu_shell.h"
#include "app/not_built_screens.h"
#include "app/process_state.h"
#include "app/shell_net_session.h"
#include "app/shell_online.h"
#include "app/shell_connect.h"
#include "app/shell_room_training.h"
#include "app/shell_training_wait.h"
#include "replay/replay_hud.h"
#include "replay/replay_menu.h"
#include "replay/replay_viewer.h"
#include "online/select_link.h"
#include "select/select_helpers.h"
#include "select/stage_music_select.h"
#include "tutorial/select_lessons.h"
#include "select/replay_playback.h"
#include "select/select_battle_host.h"
#include "select/talk_stage_fighters.h"
#include "app/battle_runner.h"
#include "battle/battle_mode.h"
#include "app/menu_online_battle.h"
#include "app/match_end_leave.h"
#include "app/plate_hosts.h"
#include "talk/message_config.h"
#include "talk/talk.h"
#include "talk/talk_ending.h"
#include "gfx/cell_texture_cache.h"
#include "gfx/display_change.h"
#include "gfx/fbx_model.h"
#include "gfx/draw_list.h"
#include "gfx/dx_device.h"
#include "gfx/gfx_frame.h"
#include "gfx/language_font.h"
#include "gfx/offscreen_layer.h"
#include "gfx/screen_compose.h"
#include "gfx/sprite_request.h"
#include "core/game_file.h"
#include "core/main_script_vm.h"
#include "core/pack_index.h"
#include "core/random.h"
#include "core/search_path_setup.h"
#include "core/settings.h"
#include "core/step_trace.h"
#include "core/text_filter.h"
#include "audio/bgm_player.h"
#include "audio/sound_startup.h"
#include "audio/sys_voice_player.h"
#include "gallery/gallery_scene.h"
#include "gallery/gallery_sound_player.h"
#include "menus/system_setting_scene.h"
#include "netlobby/net_lobby.h"
#include "online/net_member.h"
#include "ranking/ranking_scene.h"
#include "menus/boot_sequence.h"
#include "menus/command_list.h"
#include "menus/main_menu_scene.h"
#include "menus/wakeup_scene.h"
#include "menus/framework_scenes.h"
#include "tutorial/message_text.h"
#include "tutorial/tutorial_menu_lesson.h"
#include "menus/title_return.h"
#include "menus/title_scene.h"
#include "menus/unlock_message.h"
#include "menus/win_demo.h"
#include "app/battle_online_host.h"
#include "battle/battle_choices.h"
#include "online/network_session.h"
#include "battle/battle_proc.h"
#include "battle/battle_tables.h"
#include "battle/data/chara_table.h"
#include "core/mode_words.h"
#include "battle/battle_state.h"
#include "battle/view.h"
#include "battle/battle_words.h"
#include "battle/records/battle_info.h"
#include "battle/data/stage_list.h"
#include "battle_script/battle_script.h"
#include "battle_view/stage_view.h"
#include "battle_view/announce.h"
#include "battle_view/chara_draw_battle.h"
#include "battle_view/color_bar.h"
#include "battle_view/battle_presenter.h"
#include "training/training.h"
#include "training/pause_menu_host.h"
#include "training/training_host.h"
#include "tutorial/lesson_host.h"
#include "tutorial/lesson_results.h"
#include "tutorial/tutorial_manager.h"
#include "battle_view/battle_pads.h"
#include "battle_view/battle_scene.h"
#include "battle_view/side_timer_view.h"
#include "netmenu/net_menu.h"
#include "battle/side_timer.h"
#include "scene/glyph_text.h"
#include "scene/pani_script.h"
#include "scene/point_gain_notice.h"
#include "scene/scene_step.h"
#include "scene/scene_control.h"
#include "scene/scene_dlg.h"
#include "scene/scene_loader.h"
#include "scene/scene_object.h"
#include "scene/scene_procedures.h"
#include "select/battle_slot_list.h"
#include "select/lesson_battle_host.h"
#include "select/bg_select.h"
#include "select/chara_select.h"
#include "select/color_edit.h"
#include "select/select_resources.h"
#include "select/color_list_window.h"
#include "select/color_edit_info.h"
#include "select/fighter_load.h"
#include "select/light_select.h"
#include "select/remembered_picks.h"
#include "scene/sound_services.h"
#include "scene/sys_window.h"
#include "scene/update_scene.h"
#include "core/text_format.h"
#include "input/keyboard_bindings.h"
#include "input/pad_checks.h"
#include "input/pad_config.h"
#include "input/pad_input.h"
#include "screens/pad_select.h"
#include "screens/system_screens.h"
#include "movie/movie_list.h"
#include "movie/movie_player.h"
#include "platform/input_devices.h"
#include "platform/window.h"
#include "platform/window_display.h"
#include "scene/credit_service.h"
#include "app/text_services.h"
#include "content/content_catalogue.h"
#include "content/dlc_system.h"
#include "core/perf_timer.h"
#include "options/option_pages.h"
#include "options/options_scene.h"
#include "save/chara_result.h"
#include "save/custom_color.h"
#include "save/play_records.h"
#include "save/player_result.h"
#include "save/replay_store_flow.h"
#include "save/sys_save_data.h"
#include "save/sysdata_save_flow.h"
#include "save/sysdata_save_request.h"
#include "storefront/storefront.h"
#include "app/frame_loop.h"
#include "vs_screen/battle_prep.h"
#include "vs_screen/vs_screen.h"

using namespace audio;
using namespace input;
using namespace screens;
using namespace selection;
using namespace gfx;
using namespace scene;
using namespace battle;

namespace app {

// The screens' context, the session record and the save flows in it: made
// once, for the whole run. The system data's image carries the training's
// and the lessons' blocks through their hosts.
scene::SceneContext& ScreensContext() {
  // The system data's live record, the one every screen below is handed.
  save::sysdata::SysSaveData& sysdata = save::sysdata::Get();
  static scene::GameSession session;
  static battle_view::SceneSideTimers side_timers(ShellBattle());
  static menus::SceneFlow flow;
  static screens::SystemScreens system_screens;
  static save::SceneSaveData save_data(sysdata);
  static training::TrainingSettingsSaveHost training_block;
  static tutorial::LessonProgressSaveHost lesson_block(tutorial::TutorialManager());
  static save::SysDataSaveFlow save_flow(save::SaveBlockHosts{&training_block, &lesson_block}, sysdata);
  static save::ReplayStoreFlow replay_store;
  static scene::SceneContext context{session,
                                     save_data,
                                     sysdata,
                                     save_flow,
                                     replay_store,
                                     online::SceneSessionProvider(),
                                     side_timers,
                                     flow,
                                     system_screens,
                                     audio::SoundEffectManager()};
  return context;
}

screens::CPadJoinCheck& ShellPadJoinCheck() {
  // Made once and never destroyed, so that it stands until the process
  // ends whatever the order of the run's other statics going.
  static auto* check = new screens::CPadJoinCheck();
  return *check;
}

MenuOnlineBattle& ShellMenuBattle() {
  static MenuOnlineBattle battle(ScreensContext().replay_store, ScreensContext().sysdata);
  return battle;
}

namespace {

void Step(const char* name) { core::TraceStep(name); }

// The game's one talk: what its scripts read of the running mode, and the
// battle characters a talk puts on its stage through the select's
// character loaders (the battle stage behind them through the battle
// view's).
talk::TalkSystem& ShellTalk() {
  static const talk::BattleModeRecord record;
  static const std::unique_ptr<talk::TalkStageFighterProvider> stage_fighters =
      selection::MakeTalkStageFighterSprites(battle::BattleView(ShellBattle()));
  static talk::TalkSystem system(record, ScreensContext().sysdata, stage_fighters.get());
  return system;
}

// The line of a match waited for under the VS screen: a lobby's search or
// a room's turn, whichever training passes through it (neither does
// outside those trainings).
class ShellVsScreenWaitLines final : public online::VsScreenWaitLine {
 public:
  void DrawOverVsScreen() override {
    ShellTraining().DrawOverVsScreen();
    ShellRoomTrainingWait().DrawOverVsScreen();
  }
};

// What a return to the title releases above the menus: the save records
// written, the fighters, the stage, the character select's pictures, the
// voice loader.
class ShellTitleReturnHost : public menus::TitleReturnHost {
 public:
  void CloseSaveStores() override { save::SaveData_WriteAll(); }
  void ReleaseFighters() override { ReleaseLoadedFighters(ShellBattle()); }
  void ReleaseStage() override { battle_view::BtlBg_Unload(); }
  void ReleaseTalk() override { ShellTalk().Release(); }
  void ReleaseCharaSelect() override {
    if (scene::SceneObject* select = scene::RegisteredScene(scene_no::kCharaSelect)) select->Release();
  }
  void StopVoiceLoader() override { ScreensContext().system_screens.AsyncSoundLoader_Stop(); }
  scene::SceneChange NetworkHandOver() override {
    const scene::SceneChange room = ShellRoomTrainingWait().HandOver();
    return room.Stays() ? ShellTraining().HandOver() : room;
  }
};

// The start's follow-up above the menus: the colour edit information (the
// part lists and the custom colours' defaults), and the working custom
// colour table taken from the player's profile.
class ShellWakeupHost : public menus::WakeupSceneHost {
 public:
  void FinishFirstLoad() override {
    ColorEditInfo_Load();
    customize::AnnounceCharaList_Load();
    // The working table is the player's own, not the defaults: a stored
    // profile keeps the colours it was saved with.
    save::CustomColor_LoadFromProfile(&PlayerResult_GetLocal());
    // The saved options take hold before the first menu: the rules of the
    // next battle and the volumes.
    options::COptionCS::ApplySettings(ScreensContext().sysdata);
  }
};

// The replay screens answer to the pad that chose them on the main menu,
// name characters from the select's table and set a playback up as the
// select sets a match up.
class ShellReplayMenuHost : public replay::ReplayMenuHost {
 public:
  int32_t MenuPad() override {
    const int32_t pad = ScreensContext().session.menus.active_pad;
    return pad >= 0 && pad < 4 ? pad : -1;
  }
  const char* CharaName(int32_t chara) override { return selection::CharaTable_GetShownName(chara); }
  bool SetUpPlayback(const battle::ReplayHeader& header, const battle::ReplayInputData& replay,
                     std::string* why) override {
    return selection::ReplayPlayback_Setup(header, replay, battle::BattleView(ShellBattle()), ShellBattle(), why);
  }
  bool CheckPlayback(const battle::ReplayHeader& header, const battle::ReplayInputData& replay,
                     std::string* why) override {
    return selection::ReplayPlayback_Check(header, replay, why);
  }
  // An online match's replay goes online through the connect dialog.
  bool OnlineReady() override { return ShellConnectDialog().Online(); }
  void StartOnlineConnect() override { ShellConnectDialog().Start(); }
  int32_t StepOnlineConnect() override { return ShellConnectDialog().Step(); }
  void EndOnline() override { ShellConnectDialog().End(); }
  void DrawOnlineConnect() override { ShellConnectDialog().Draw(); }
};

menus::MainMenuScene& MainMenuObject() {
  static menus::MainMenuScene main_menu(ScreensContext(), ShellPadJoinCheck());
  return main_menu;
}

// The gallery and the rankings, which the shutdown releases too when the
// game closes on them.
gallery::CGalleryScene& GalleryObject() {
  static gallery::CGallerySoundPlayer sound_player;
  static gallery::CGalleryScene gallery(ScreensContext().online, sound_player);
  return gallery;
}
ranking::CScene_Ranking& RankingObject() {
  static ranking::CScene_Ranking rankings(ScreensContext().online);
  return rankings;
}

}  // namespace

scene::SceneDispatcher& ScreensDispatcher() {
  static scene::SceneDispatcher dispatcher(ScreensContext(), &NoteSceneChange);
  return dispatcher;
}

// The pausing player belongs to the battle's mode flow and the menu pad to
// the main menu; neither is built, so both read player 1's pad.
KeyGuideInputs CurrentKeyGuideInputs() {
  KeyGuideInputs in;
  in.scene = g_SceneControl.scene_no;
  in.game_mode = core::g_BtlSetting.GetGameMode();
  // The pause menu's keys are the pausing player's own: a pause player 2
  // opened shows the second keyboard block in turn with the buttons.
  in.pausing_player = battle::Btl_GetPausingPlayer() == 1 ? 1 : 0;
  in.menu_pad = 0;
  in.pausing_side_pad = CPadSelect::SidePad(in.pausing_player);
  in.keyboard_in_use = input::KeyboardInUse();
  return in;
}

void LoadColorEditDefaults() {
  Step("LoadColorEditDefaults");
  ColorEditInfo_Load();
}

void LoadSettingsFile() {
  Step("LoadSettingsFile");
  core::SettingsEnvironment env;
  env.account_number = [] { return static_cast<uint32_t>(storefront::Default().UserId()); };
  env.server_time = [] {
    const uint32_t server = storefront::Default().ServerRealTime();
    return server != 0 ? static_cast<int64_t>(server) : static_cast<int64_t>(std::time(nullptr));
  };
  env.desktop_rect = vrk::GetDesktopRect;
  core::SetSettingsEnvironment(env);
  core::LoadSettingsFile();
}

bool InitializeInputDevices() {
  Step("InputDeviceManager_Initialize");
  // The pads compare the scene number with title and character select.
  SetPadSceneSource([] { return static_cast<int32_t>(g_SceneControl.scene_no); });
  // A side the computer plays takes no player's buttons.
  input::g_SelectSlotIsKindOne = [](int32_t side) { return selection::CharaSelectSlot_GetKind(side) == 1; };
  return InitInputDevices(vrk::MainSdlWindow());
}

void WarmTextHelpers() {
  Step("WarmTextHelpers");
  core::ToUpperString("a");
  core::ToLowerString("a");
  std::string narrow;
  core::StdStringFormat(narrow, "%d", 0);
  std::wstring wide;
  core::StdWStringFormat(wide, L"%d", 0);
}

void CreateScreenTargetSet() {
  Step("CreateScreenTargetSet");
  gfx::SetScreenshotRoot(core::GetSaveRoot());
  gfx::StartUpCreateScreenTargets();
  // Cell textures are cached from start-up.
  EnableMrv6TextureCache();
}

void LoadPadButtonAssignment() {
  Step("LoadPadButtonAssignment");
  // The save data's pad rows follow when the options are applied.
  LoadPadConfigs();
}

void StartSoundDevice() {
  Step("StartSoundDevice");
  StartGameSound();
  // The system voices read into one buffer kept for the whole run.
  audio::SysVoicePlayer_Construct();
  // The mute rule reads the attract flag where the scene dispatcher keeps it.
  audio::SetSoundAttractSource([] { return g_SceneControl.attract_flag; });
}

void InitDrawingFontsAndScenes() {
  Step("InitDrawingFontsAndScenes");
  // The scenes built so far, and the first scene: start-up with code 1.
  online::SetNetMemberSource(&netlobby::NetLobby());
  // The network services and their channel 0, for the online menus and the
  // frame's connection update.
  InstallNetworkServices();
  // The network session over their channel 0, its end stage, the players'
  // standing and the online mode flow.
  InstallNetSession(ScreensContext().sysdata);
  // The start-up scene and the boot sequence open every run ahead of the
  // title.
  static ShellWakeupHost wakeup_host;
  static const std::unique_ptr<scene::InputScene> wakeup = menus::MakeWakeupScene(wakeup_host, ScreensContext().replay_store);
  RegisterScene(scene_no::kStartUp, wakeup.get());
  static menus::BootSequenceSceneObject boot_sequence(ScreensContext().online, ScreensContext().sysdata);
  RegisterScene(scene_no::kBootSequence, &boot_sequence);
  InstallBuiltInScenes();
  RegisterScene(scene_no::kMainMenu, &MainMenuObject());
  static ShellTitleReturnHost title_return_host;
  static menus::TitleSceneObject title(ScreensContext().online, title_return_host, ScreensContext().session.single,
                                       battle::BattleView(ShellBattle()), ScreensContext().sysdata);
  RegisterScene(scene_no::kTitle, &title);
  // The arcade menu (scene 6) shows the active player's plate; the win demo
  // (scene 12) goes back to the character select and shows the side
  // profiles' result panels, all drawn above the menus.
  static ShellAcMenuPlateHost arcade_plates;
  static ShellWinDemoSelectHost win_demo_select;
  static ShellWinDemoPanelHost win_demo_panels;
  // The select's network side (the fighter of a network menu's match) and
  // the players' colours; the colour rules read both, in the select and
  // wherever an opponent's colour is picked outside it.
  online::SelectMatchLink& select_match = ShellSelectMatchLink();
  static customize::LocalColourProfiles local_colours;
  static selection::SelectRules select_rules(local_colours, select_match);
  // A lesson's battle picks its fighters and AI through the select,
  // whichever screen starts it: the tutorial menu, the pause menu, the
  // training's way back or the battle preparation.
  static selection::LessonSelectionHost lesson_selection(select_rules, ShellBattle());
  // The lesson menus choose their stage and music on the select's panel.
  static selection::LessonStageMusicPanel lesson_stage_panel(ScreensContext().sysdata);
  static menus::FrameworkScenes framework_scenes(
      menus::FrameworkHosts{ScreensContext().online, ScreensContext().session.single, arcade_plates, win_demo_select,
                            win_demo_panels, lesson_selection, lesson_stage_panel, tutorial::ScreenMessageTextOps(),
                            ShellTalk(), ScreensContext().replay_store, ScreensContext().sysdata,
                            battle::BattleView(ShellBattle()),
                            ShellBattle()});
  framework_scenes.Register();
  // The talk scenes, and the message configurations every talk picks from.
  static talk::TalkScene talk_scene(ScreensContext().online, ShellTalk());
  // A talk (and the VS screen below) steps the connect dialog that took
  // the player online while it is up.
  static ConnectWatchedScene watched_talk(talk_scene, ShellConnectWatch());
  for (int32_t number = 26; number <= 30; ++number)
    if (RegisteredScene(number) == nullptr) RegisterScene(number, &watched_talk);
  talk::LoadStartUpMessageConfigs();
  // The endings' tables: music, roll length and pictures per character.
  talk::LoadEndingCgInfo();
  talk::LoadTalkEndingInfo();
  // The character select, which the main menu's modes lead to; then the
  // battle preparation: the VS screen while the picks load, then their
  // battle. The VS screen slows the game loop's pause while it shows.
  static selection::StageMusicSelect stage_music_select(ShellBattle(), ScreensContext().sysdata);
  // In the lesson modes the select opens the chosen fighter's challenges.
  static tutorial::SelectLessonLauncher lesson_launcher(tutorial::LessonLauncher(), tutorial::TutorialManager(),
                                                        lesson_stage_panel, tutorial::ScreenMessageTextOps());
  static const std::unique_ptr<scene::SceneObject> chara_select =
      MakeCharaSelectScene({select_match, stage_music_select, lesson_launcher, local_colours, ShellTraining(),
                            battle::BattleView(ShellBattle()), ShellBattle(), ScreensContext().sysdata,
                            &ScreensContext().save_flow});
  RegisterScene(scene_no::kCharaSelect, chara_select.get());
  // The single-player menu's modes start through the light select.
  static selection::LightSelectScene light_select(ScreensContext().session.single, battle::BattleView(ShellBattle()),
                                                  ShellBattle());
  RegisterScene(scene_no::kLightCharaSelect, &light_select);
  // A lesson's battle is prepared from the lesson menu's choice.
  static LessonMenuBattleStart lesson_battle_start(lesson_selection);
  // Its VS screen slows the game loop's frame pause while it shows. No
  // online start link is built yet: a pass begins once it has loaded. A
  // training that waits for a match (a lobby's search, a room's turn)
  // shows its wait's line over the VS screen too.
  const vs_screen::FramePauseAccess frame_pause{GetSleepValue, SetSleepValue};
  static ShellVsScreenWaitLines vs_wait_lines;
  // A room's battle leaves the pads to the room's menu while it is up.
  static vs_screen::BattlePrepScene battle_preparation(ScreensContext().online, battle::BattleView(ShellBattle()),
                                                       ShellBattle(), ScreensContext().sysdata, lesson_battle_start, select_rules, ShellTalk(),
                                                       frame_pause, nullptr, vs_wait_lines, &ShellRoomMenuShown());
  static ConnectWatchedScene watched_preparation(battle_preparation, ShellConnectWatch());
  RegisterScene(scene_no::kVsScreen, &watched_preparation);
  // The title's demonstration goes through the same preparation.
  static vs_screen::DemoVsScene demo_vs_screen(ScreensContext().online, battle::BattleView(ShellBattle()), ShellBattle(),
                                                ScreensContext().sysdata, select_rules, frame_pause);
  RegisterScene(scene_no::kDemoVsScreen, &demo_vs_screen);
  // Scene 1 runs the battle process; its drawing goes through the battle view.
  RegisterScene(scene_no::kBattle, &battle_view::BattleScene());
  // What the battle asks of the layers above it, one provider each. Its
  // drawing shows the player cards as the card draws them.
  static cards::PlateCardContents plate_cards;
  // A played-back replay's HUD, one for the run: its toggles stay from one
  // playback to the next.
  static replay::ReplayHud replay_hud;
  static battle_view::BattleViewPresenter presenter(plate_cards, ShellTalk(), tutorial::ScreenMessageTextOps(),
                                                    replay_hud);
  static training::TrainingBattleHost training_host(ShellBattle(), lesson_selection, ScreensContext().sysdata);
  static tutorial::LessonBattleHost lesson_host(tutorial::TutorialManager());
  static training::PauseMenuBattleHost pause_menu_host(ShellBattle(), lesson_selection, lesson_stage_panel, replay_hud,
                                                       ScreensContext().sysdata);
  static selection::SelectBattleHost select_host(battle::BattleView(ShellBattle()), ShellBattle());
  // A finished match leaves for the win demo unless a run of the shell's
  // own (or the network menu's online battle) holds the battle.
  static battle_view::DispatcherSceneHost scene_host(
      ScreensContext().online, [] { return BattleRunOwnsBattle() || ShellMenuBattle().HoldsBattle(); }, &netmenu::BattleNetMenuView);
  static const std::unique_ptr<battle::BtlTalkHost> talk_host = talk::MakeBattleTalkHost(ShellTalk());
  // The computer player, beside the CPU block of the battle state image.
  static cpu::CpuController cpu_host(ShellBattle());
  const battle::BtlHosts battle_hosts(presenter, training_host, lesson_host, pause_menu_host,
                                      select_host, scene_host, BattleOnlineHost(), *talk_host, cpu_host);
  BtlProc_SetHosts(battle_hosts);
  // The menus lead to scenes not built yet: each says so and goes back.
  // The replay menu answers to the pad that chose it on the main menu.
  static ShellReplayMenuHost replay_host;
  static const std::unique_ptr<scene::InputScene> replay_menu = replay::MakeReplayMenuScene(replay_host, ScreensContext().session.replay);
  RegisterScene(scene_no::kReplayMenu, replay_menu.get());
  // The replay menu's start opens the replay files (scene 23).
  static const std::unique_ptr<scene::InputScene> replay_viewer = replay::MakeReplayViewerScene(replay_host, ScreensContext().session.replay);
  RegisterScene(scene_no::kReplayViewer, replay_viewer.get());
  // The customisation scene; its menus not built yet are plain ones. The
  // colours it keeps are the select's and the battle's.
  static customize::CCustomizeScene customize_scene(ScreensContext().online, ScreensContext().sysdata);
  RegisterScene(scene_no::kCustomize, &customize_scene);
  customize::UseLocalColourTables();
  // The options: their list and pages.
  static options::COptionsScene options_scene(ScreensContext().save_flow, ScreensContext().sysdata);
  RegisterScene(scene_no::kOptions, &options_scene);
  // The gallery, with its player of voices, music and win demos.
  RegisterScene(scene_no::kGallery, &GalleryObject());
  // The local rankings, from the main menu.
  RegisterScene(scene_no::kRanking, &RankingObject());
  // The system settings screen (the mode dispatch's "Option" entry) and the
  // language reload after the options change the language.
  static menus::CSystemSettingScene system_settings(ScreensContext().sysdata);
  RegisterScene(scene_no::kSystemSettings, &system_settings);
  InstallLanguageReload(ScreensContext().save_flow, ScreensContext().replay_store);
  // The network menu, over the game's online objects.
  InstallNetworkMenu(ScreensContext().sound, ScreensContext().sysdata);
  InstallNotBuiltScreens();
  InstallCreditServices();
  // A changed play-time record is saved with the records that carry it; the
  // save data sits above the timers.
  core::SetPlayTimeRecordWriter(save::SaveData_WritePlayTimeRecords);
  // Dialog texts replace their words through the global list from here on.
  InstallDialogServices();
  LoadIpPlusDialogText();
  ScreensContext().save_flow.SaveLoadText_Load();
  ScreensContext().replay_store.SaveLoadReplayText_Load();
  // The card parts and the information items the customisation offers.
  customize::CustomizeItems_LoadAll();
  customize::CustomizePlayerInfoText_Load();
  customize::CustomizeTitleList_Load();
  InstallPointGainTotal();
  // The first scene, handed to the dispatcher as every scene's change is.
  scene::ApplySceneChange(scene::SceneChange::Enter(scene_no::kStartUp));
}

void CreatePerFrameDrawList() {
  Step("CreatePerFrameDrawList");
  gfx::StartUpRegisterShadersAndLists();
  StartUpLoadFontsAndTexts(core::LanguageKindFromStorefrontName(storefront::Default().UiLanguage()));
  // The system windows' sheets, the cursor pictures and the system texts,
  // once for the whole process; the context is still current here.
  SysWindowTextures_Load();
  // The player cards' part pictures, borrowed by every card of the run.
  cards::PlayerPlateTables_Load();
  // The announcers' round and lesson pictures, also once for the process.
  battle_view::g_BtlAnnounce.LoadPictures();
  // Start-up is over on this thread: the game thread takes the device.
  gfx::ReleaseDeviceContext();
}

void LoadGameDataTables() {
  Step("LoadGameDataTables");
  // The main script VM comes before every table whose loader runs scripts.
  core::BattleScript_CreateVM();
  if (core::CSquirrel* vm = core::BattleScript_GetVM()) {
    RegisterScriptPAni(vm->GetVM());
    // What the win demo's scripts read of a won battle, and the win message
    // table's lottery record.
    menus::RegisterScriptSceneWinDemo(vm->GetVM());
    // And what the unlock announcement's scripts read of the announced character.
    menus::RegisterScriptOpenSecChar(vm->GetVM());
    // What the talks' companion scripts may call.
    talk::RegisterTalkSqCallback(vm);
  }
  // The battle tables and scripts, then the constants the battle scripts may
  // only read at run time: character scripts, compiled later, see them bare.
  battle_script::BattleScript_LoadAll();
  battle_script::BattleScript_RegisterVConst();
  // What the CPU's AI files call (BCom, UpdateSt, BMvCoreConst), after the
  // battle tables so that their empty placeholders are replaced.
  if (core::CSquirrel* vm = core::BattleScript_GetVM()) cpu::BtlCom_RegisterScriptApi(vm->GetVM());
  // The gauge and damage rules every character shares.
  BattleInfo_Load();
  // Knock-back vectors, hit stops and hit marks, and the bound effects.
  BattleTables_Load();
  // The stages the select screens offer and the battles are fought on.
  BgList_Load();
  // The characters by number, with their display names.
  BtlCharaTbl_Init();
  // The music titles the first round call of a match shows, and the music
  // the stage and music select offers.
  content::ContentCatalogue_LoadMusicList();
  BgSelect_LoadBgmTable();
  // The save data's matchup chart counts the characters the table holds.
  save::CharaResult_MarkRowsFromCharaTable();
  // The grade points a game's start and a versus match bring.
  PlayBonusTable_Load();
  // Their colour bars for the selection screens' swatches.
  battle_view::CharaColorBar_LoadAll();
  core::GetUtf8TextData().table.LoadUtf8Table();
  core::SetUpTextFilters();
}

void SaveWindowPosition() {
  Step("SaveWindowPosition");
  core::CSystemSettings& settings = core::GetSystemSettings();
  if (settings.FullScreen == 1) return;
  int32_t x = 0, y = 0;
  if (vrk::GetMainWindowRect(&x, &y, nullptr, nullptr)) {
    settings.PosX = x;
    settings.PosY = y;
  }
}

void LoadKeyboardKeysFromSave() {
  uint8_t battle[2][input::kKeyboardBindingKeys];
  uint8_t menu[2][input::kKeyboardBindingKeys];
  const save::sysdata::SysSaveData& sysdata = ScreensContext().sysdata;
  const bool second = save::sysdata::SettingWord(sysdata, save::sysdata::kSetSecondRowInUse) != 0;
  for (int32_t p = 0; p < 2; ++p) {
    save::sysdata::GetBattleKeys(sysdata, battle[p], p);
    save::sysdata::GetKeyboardKeyConfig(sysdata, menu[p], p);
  }
  // Player 2's battle keys play only while the system page turns them on.
  if (!second) std::memset(battle[1], 0, sizeof battle[1]);
  input::LoadKeyboardBindings(battle, menu, second);
}

void UpdatePads(int update_input) {
  Step("UpdatePads");
  // The keys live in the save data's options, where the key pages write
  // them: read afresh each frame, a change holds from the next frame on.
  LoadKeyboardKeysFromSave();
  // The keyboard history moves only on frames that read input, so a rollback
  // wait or an input freeze does not age held keys into repeats.
  if (update_input != 0) UpdateKeyRepeat();
  UpdatePadInputsStep(update_input);
}

void ReleaseGameSystems() {
  Step("ReleaseGameSystems");
  // The game closed in the middle of a mode keeps the time played in it.
  core::AccountRunningPlayTime();
  // Online play stops with the game: the receive thread ends before the
  // tables it fills go.
  ShutdownNetSession();
  ShutdownShellNetworkServices();
  // A loader still at work may be filling what is released next; the
  // fighter loaders stop at their next step. A battle preparation under
  // way ends first: its VS screen holds pictures, so the device is current.
  {
    gfx::DeviceContextScope scope(false);
    vs_screen::BattlePrep_Abort();
  }
  FighterLoad_Abort();
  // The colour edit preview's loader, when the game closes on its screen.
  selection::ColorEdit().Release();
  // The character select's fighter loader, when the game closes there.
  selection::CharaSelect_StopStatusLoader();
  JoinCurrentSceneLoader();
  JoinLiveSceneLoaders();
  content::DLCSystem_Release();
  menus::ReleaseCommandLists();
  {
    // The boot logo and the movie's textures go while the device is current.
    gfx::DeviceContextScope scope(false);
    if (scene::SceneObject* boot = scene::RegisteredScene(scene_no::kBootSequence)) boot->Release();
    movie::CAppCliMovieManager::Delete();
  }
  {
    // The main menu's and the options' textures go while the device is current.
    gfx::DeviceContextScope scope(false);
    MainMenuObject().Release();
    MainMenuObject().PadPanel().Release();
    // The select's own pictures (its colour windows' swatches among them).
    if (scene::SceneObject* select = scene::RegisteredScene(scene_no::kCharaSelect)) select->Release();
    options::COptionCS::Release();
    // The gallery's and the rankings' pictures, when the game closes on them.
    GalleryObject().Release();
    RankingObject().Reset();
  }
  menus::ReleaseAllSceneResources(ScreensContext().system_screens);
  {
    // A talk still running goes with the scenes: its companion script while
    // the script machine is there, its picture while the device is.
    gfx::DeviceContextScope scope(false);
    ShellTalk().Release();
    talk::UnloadAllMessageConfigs();
  }
  // What the battle view keeps for the whole run goes with the scenes'
  // resources: the colour bars, and the announcers' pictures while the
  // device is still there.
  battle_view::g_CharaColorBarStore.Reset();
  {
    gfx::DeviceContextScope scope(false);
    battle_view::g_BtlAnnounce.ReleaseAll();
  }
  BgSelect().Release();
  BgSelect_FreeBgmTable();
  ReleaseGlobalDialogs();
  ScreensContext().replay_store.Reset();
  ScreensContext().replay_store.SaveLoadReplayText_Free();
  // The point-gain notice's text goes with the other texts of the start-up.
  FreeIpPlusDialogText();
  ReleaseFontsAndTexts();
  {
    gfx::DeviceContextScope scope(false);
    SysWindowTextures_Release();
    cards::PlayerBoardParts_ReleaseAll();
    // The fighters' data sets hold sheet textures; their script objects
    // hold the battle VM's tables.
    ReleaseLoadedFighters(ShellBattle());
  }
  audio::SysVoicePlayer_Destroy();
  ReleaseGameSound();
  BattleTables_Release();
  core::GetUtf8TextData().table.Clear();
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

}  // namespace app
