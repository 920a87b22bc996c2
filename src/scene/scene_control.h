// Public header of src/scene (namespace scene).
// The scene number, its entry code and the operations that change scene.
//
// The game is a chain of numbered scenes (1 to 53). A scene change is two
// stores: the new number into `g_SceneControl.scene_no` and a nonzero code
// into `SceneEntryCode`; the new scene's procedure sees the code on the next
// dispatcher call, sets itself up and clears the code. Everything here runs on
// the game thread inside the frame lock and takes no lock.
#pragma once

#include <cstdint>

#include "core/mode_words.h"

namespace scene {

// Scene numbers that have a meaning of their own.
namespace scene_no {
inline constexpr int32_t kBattle = 1;
inline constexpr int32_t kStartUp = 2;
inline constexpr int32_t kTitle = 3;
inline constexpr int32_t kModeDispatch = 4;
inline constexpr int32_t kMainMenu = 5;
inline constexpr int32_t kArcadeMenu = 6;
inline constexpr int32_t kBootSequence = 10;
inline constexpr int32_t kEnding = 11;
inline constexpr int32_t kArcadeTalk = 12;
inline constexpr int32_t kVsScreen = 15;
inline constexpr int32_t kBlackInterval = 16;
inline constexpr int32_t kRanking = 17;
inline constexpr int32_t kGameClear = 19;
inline constexpr int32_t kSystemSettings = 21;
inline constexpr int32_t kOptions = 22;
inline constexpr int32_t kReplayViewer = 23;
inline constexpr int32_t kCharaSelect = 24;
inline constexpr int32_t kStorySelect = 25;
inline constexpr int32_t kTestMenu = 31;
inline constexpr int32_t kDemoVsScreen = 32;
inline constexpr int32_t kExit = 38;
inline constexpr int32_t kLanguageReload = 41;
inline constexpr int32_t kLightCharaSelect = 42;
inline constexpr int32_t kGallery = 44;
inline constexpr int32_t kCustomize = 45;
inline constexpr int32_t kReplayMenu = 46;
inline constexpr int32_t kSingleMenu = 47;
inline constexpr int32_t kSingleBattleStart = 48;
inline constexpr int32_t kNetworkMenu = 49;
inline constexpr int32_t kSoftReset = 53;
// `PrevSceneNo` before the first dispatcher call.
inline constexpr int32_t kNone = 56;
}  // namespace scene_no

// Entry codes the dispatcher itself reads.
inline constexpr int32_t kEntryExit = 101;          // scene 38
inline constexpr int32_t kEntryBootAfterwards = 0x10000;  // bit read by scene 41

// The global scene record: five signed 32-bit words in this order.
struct SceneControl {
  int32_t attract_flag = 0;    // set by the attract loop; mutes sound unless allowed
  int32_t spare_word = 0;      // cleared by Reset, read by nobody
  int32_t scene_no = 1;        // current scene, 1 to 53
  int32_t startup_option = 0;  // start-up option byte of the system save data
  int32_t title_return = 0;    // how the title was reached: 1 as a rule, 0, 10

  // Attract flag, spare word, start-up option and title return 0; scene 1.
  void Reset();

  // The change operations. Each stores the scene number and the entry code
  // and, for some targets, the words of the target scene (g_SceneWords).
  // ChangeTo covers the targets entered with code 1 and nothing else:
  // 1, 2, 4, 5, 6, 7, 8, 9, 16, 18, 20, 21, 22, 42, 44, 46, 48, 53.
  void ChangeTo(int32_t scene);
  void ChangeToBootSequence(bool from_menu);   // 10: code 1, or 129 from a menu
  void ChangeToEnding(uint8_t kind_flag);      // 11
  void ChangeToArcadeTalk();                   // 12
  void ChangeToRanking(int32_t arg);           // 17; any argument but 1 goes to the title
  void ChangeToGameClear(int32_t kind);        // 19
  void ChangeToReplayViewer();                 // 23
  void ChangeToStorySelect(int32_t a, bool flag, int32_t value);  // 25
  void ChangeToTestMenu(int32_t arg);          // 31: code arg | 1
  void ChangeToDemoVsScreen();                 // 32
  void ChangeToExit();                         // 38 with code 101
  void ChangeToLanguageReload(int32_t arg);    // 41: 65537 for arg 1, else 1
  void ChangeToCustomize(int32_t page);        // 45
  void ChangeToSingleMenu(int32_t arg);        // 47: code arg | 1
  void ChangeToNetworkMenu(int32_t entry_kind);  // 49; -1 keeps the entry kind
  // The title with code 1, both title menu words 0 and the given return word.
  void ChangeToTitle(int32_t title_return_word, int32_t code = 1);
};

extern SceneControl g_SceneControl;
// `SceneEntryCode` lives with the mode words (core/mode_words.h): the battle
// reads and clears it too.
// The scene of the previous dispatcher call; 56 = none yet.
extern int32_t PrevSceneNo;

// Words of scenes that other subsystems own but that the dispatcher and the
// change operations write. Their owners read them from here.
struct SceneWords {
  int32_t startup_loader_joined = 0;   // scene 2: the start-up loader was joined
  int32_t title_menu_words[2] = {0, 0};
  int32_t title_result = 0;            // scene 3: nonzero once the title menu ended
  int32_t title_state = 0;             // scene 3: 9 = ended with the exit choice
  int32_t boot_return_from_menu = 0;   // scene 10
  int32_t ending_kind = 0;             // scene 11
  uint8_t talk_resume = 0;             // scene 12
  uint8_t online_battle_flag = 0;      // read by the arcade-talk change
  int32_t ranking_from_menu = 0;       // scene 17
  int32_t game_clear_skip = 0;         // scene 19
  int32_t game_clear_kind = 0;
  int32_t replay_viewer_from_menu = 0;  // scene 23
  int32_t story_select_start[3] = {0, 0, 0};  // scene 25
  int32_t vs_start_words[2] = {0, 0};   // scenes 15 and 32
  int32_t customize_page = 0;           // scene 45
  // What the test menu's flow starts when it answers a code that is not a
  // scene of its own (ApplySceneFlowResult): 1 the tutorial, 2 a lesson
  // battle through character select, 3, 4, 5 time attack, score attack and
  // survival; any other value nothing.
  int32_t flow_mode = 0;
  int32_t net_menu_entry_kind = 0;      // scene 49
  // The scene clock of the black pauses (scene 16, the talk's challenger
  // wait): frames, seconds = frames / 60, and a sub-counter that runs only
  // once a blackout screen has started it.
  int32_t clock_frames = 0;
  float clock_seconds = 0.0f;
  int32_t clock_sub = 0;
  int32_t clock_sub_running = 0;
  // Scene 21.
  int32_t sys_setting_state[2] = {0, 0};
  int32_t sys_setting_result = 0;
  // Scene 41.
  int32_t reload_state = 0;
  int32_t reload_frames = 0;
  int32_t reload_loader_done = 0;
  int32_t reload_joined = 0;
  int32_t reload_result = 0;
  uint8_t reload_boot_afterwards = 0;
  // Scene 42.
  int32_t lite_select_done = 0;
  int32_t lite_select_state[2] = {0, 0};
  // Scene 44.
  int32_t gallery_mode = 0;
  // The credit object's scene word (scenes 2, 41 and 53 set it to 1).
  int32_t credit_scene_word = 0;
  // The replay layer's clear-sound-requests byte (read by the common tail).
  uint8_t replay_clear_sound_requests = 0;
  // The frame's soft-reset byte (scene 53 sets it).
  uint8_t soft_reset = 0;
  // Player-to-pad table and the two words after it (scenes 5 and 53).
  int32_t player_pad[2] = {-1, -1};
  int32_t player_pad_extra[2] = {0, 0};
};
extern SceneWords g_SceneWords;

// One frame of the scene clock: frames + 1, seconds = frames / 60, and the
// sub-counter + 1 while it runs.
void TickSceneClock();

// Words the dispatcher keeps for itself and its neighbours.
extern int32_t AutoCvcFlag;
extern int32_t AutoCvcCountdown;
extern int32_t NetSessionCheckSwitch;

// Back to the values at load (tests and a fresh start use it).
void ResetSceneGlobals();

}  // namespace scene
