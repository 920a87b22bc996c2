// Public header of src/training (namespace training): the pause menu over a
// battle. The battle's mode flow opens it for the pausing player with a
// request (the menu's mode and flags), steps it each paused frame and, once
// the player decided, carries out the request code it leaves (continue,
// retry, character select, title, lessons, replay rounds, the replay
// take-over...).
//
// The menu keeps the items of its mode that its text file names, in their
// order, moves its cursor with the player's up and down (17 rows at most
// are shown; the window scrolls), changes a list item's value with left
// and right, and closes on decide (the item's result) or, in a pause menu,
// on cancel and the pause button (continue). The items that leave the
// battle ask to confirm first; the move list, the sound, pad and keyboard
// settings open over the battle and come back to the menu. One menu at most is open.
// Game thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace scene { class CSelectCursor; }
namespace save::sysdata { struct SysSaveData; }
namespace tutorial {
class LessonStagePanel;
class MessageTextOps;
}  // namespace tutorial

namespace training {

// The battle's request record: the menu's mode, its flags, two words the
// menu does not read, whether it is a pause menu (1) or an end-of-play menu
// (0), and the item the cursor starts on (with flag 0x400000).
struct PauseRequest {
  int32_t mode = 0;
  uint32_t flags = 0;
  int32_t unused[2] = {0, 0};
  int32_t is_pause = 1;
  int32_t cursor_id = 0;
  // The sides' characters as the battle holds them (negative: none): which
  // side may be taken over, whose moves the move list shows.
  int32_t battle_chara[2] = {-1, -1};
};
// The empty request: everything 0 but is_pause.
PauseRequest PauseRequest_Init();

// Request flags the menu reads.
inline constexpr uint32_t kPauseFlagNoNextLesson = 0x1;
inline constexpr uint32_t kPauseFlagNoDemo = 0x2;
inline constexpr uint32_t kPauseFlagNoAssistOn = 0x8;
inline constexpr uint32_t kPauseFlagNoAssistOff = 0x10;
inline constexpr uint32_t kPauseFlagNoRetry = 0x20;
inline constexpr uint32_t kPauseFlagNoNextRound = 0x40;
inline constexpr uint32_t kPauseFlagNoTakeOver = 0x80;
inline constexpr uint32_t kPauseFlagSpectator = 0x100;
inline constexpr uint32_t kPauseFlagNoLastAttempt = 0x200;
inline constexpr uint32_t kPauseFlagCursorOnItem = 0x400000;
inline constexpr uint32_t kPauseFlagPresetEnd = 0x800000;
inline constexpr uint32_t kPauseFlagPresetTraining = 0x1000000;
inline constexpr uint32_t kPauseFlagPresetRetry = 0x4000000;
inline constexpr uint32_t kPauseFlagPresetDemo = 0x8000000;

// Item kinds (the item's id).
enum PauseItemKind : int32_t {
  kPauseContinue = 0,
  kPauseCommandList = 1,
  kPauseSoundSetting = 2,
  kPauseButtonSetting = 3,
  kPauseToTrainingMode = 4,
  kPauseKeyboardSetting = 5,
  kPauseCharacterSelect = 6,
  kPauseSinglePlayMenu = 7,
  kPauseExit = 8,
  kPauseReplayMenu = 9,
  kPauseNetExit = 10,
  kPauseRestart = 11,
  kPauseRetry = 12,
  kPauseChallengeRestart = 13,
  kPauseNextChallenge = 14,
  kPauseChallengeSelect = 15,
  kPauseToTraining = 16,
  kPauseBattleSpeed = 17,
  kPauseViewDemo = 18,
  kPauseViewLastAttempt = 19,
  kPauseMissionAssistOn = 20,
  kPauseMissionAssistOff = 21,
  kPauseChallengeHint = 22,
  kPauseInputDisplay = 23,
  kPausePresetEnd = 24,
  kPauseReplayNextRound = 25,
  kPauseReplayPrevRound = 26,
  kPauseFrameInfo = 27,
  kPauseToReplayAssist = 28,
  kPauseReplayAssistEnd = 29,
  kPauseReplayAssistRetry = 30,
  kPauseReplayAssistPlusStart = 31,
  kPauseReplayAssistPlusEnd = 32,
  kPauseReplayAssistPlusRetry = 33,
};

// One value of a list item, from its section in the text file.
struct PauseMenuValue {
  std::string label;
  std::string help;
  // The setting the value stands for (-1: its place in the list).
  int32_t value = -1;
  bool enabled = true;
};

struct PauseMenuItem {
  int32_t kind = 0;
  // The item's key in the menu's text file.
  const char* key = "";
  std::string label;
  std::string help;
  bool enabled = true;
  // A list item's values and the selected one (no values: not a list).
  std::vector<PauseMenuValue> values;
  int32_t value = 0;
  int32_t value_count() const { return static_cast<int32_t>(values.size()); }
};

// The menu's text file: one section per item key ("type" 1 for a list
// item, "word" its label, "info" its help line) and, for a list item, one
// section per value named by the key and two digits ("word", "info",
// "value", "without_win").
inline constexpr const char* kPauseMenuTextPath = "./System/str_jp/pausemenu.ini";
// Reads the text file and keeps it for the run (read again on a language
// reload); false, with a message naming the file, when it cannot be read.
bool PauseMenu_LoadText();
void PauseMenu_FreeText();
// The menu's items for a request, from the kept text or, when none is
// kept, from the file read for the call: the items of the mode that have a
// section, in the menu's order (empty when the text cannot be read).
std::vector<PauseMenuItem> PauseMenu_BuildItems(const PauseRequest& request);

// At most this many rows are shown; the window scrolls past them.
inline constexpr int32_t kPauseMenuRows = 17;
// Where the menu opens (its sub-screens go 3 further in draw priority).
inline constexpr int32_t kPauseMenuPosX = 920;

// Menu states: idle, opening (8 frames), active, closing asked for,
// closing (16 frames), failed.
enum PauseMenuState : int32_t {
  kPauseMenuIdle = 0,
  kPauseMenuOpening = 2,
  kPauseMenuActive = 3,
  kPauseMenuCloseAsked = 4,
  kPauseMenuClosing = 5,
  kPauseMenuFailed = 7,
};
inline constexpr int32_t kPauseMenuOpenFrames = 8;
inline constexpr int32_t kPauseMenuCloseFrames = 16;

// Opens the menu for `player` (its pad drives the menu; -1: every pad)
// after clearing the request globals; one already open is closed first.
// The lesson menu it opens offers the stage and music on `stage_panel`
// (null: no choice). Its lesson items and setting screens edit `sysdata`,
// which outlives the menu. Returns true.
bool BtlPauseMenu_Open(save::sysdata::SysSaveData& sysdata, int32_t player, const PauseRequest& request,
                       tutorial::LessonStagePanel* stage_panel);
bool BtlPauseMenu_IsOpen();
// The open menu's own frame: its fades, its input while active (the menu
// player's pad) and, once closed, its result (0 while it runs).
void BtlPauseMenu_Step();
// What the menu reads of its player's pad in a frame: decide, cancel and
// the pause button pushed, and the direction entered (numpad, 0 none).
struct PauseMenuInput {
  bool decide = false;
  bool cancel = false;
  bool pause = false;
  int32_t direction = 0;
  bool r1 = false, l1 = false;  // the move list's pages
};
// The menu's frame with that input instead of the pad's.
void BtlPauseMenu_StepWithInput(const PauseMenuInput& input);
// The battle's frame of the menu: steps the open menu and turns its result
// into the request code (below); with no menu open the result counts as
// continue. Sets the request-ready flag once there is a code.
void BtlPauseMenu_Update();
bool BtlPauseMenu_IsRequestReady();
int32_t BtlPauseMenu_GetRequestCode();
// Clears the request code and its ready flag.
void BtlPauseMenu_ClearRequest();
// The request code of a menu result (-1: a result that sets none).
int32_t PauseMenu_RequestCodeFor(int32_t result);
// When the open menu has a result: closes it and returns 1; else 0.
int32_t BtlPauseMenu_CloseIfDone();
// Closes the open menu whatever it was doing.
void BtlPauseMenu_CloseGlobal();

// The side the player chose to take over of a played-back replay (the
// take-over item's value when the menu closed with it; 0 before).
int32_t PauseMenu_TakeOverSide();

// What the open menu shows (empty, 0 and idle without one).
struct PauseMenuView {
  int32_t loader_done = 0;
  int32_t mode = 0;
  int32_t is_pause = 1;
  int32_t pos_x = kPauseMenuPosX;
  int32_t result_preset = 0;
  int32_t alpha = 0;
  int32_t dim_alpha = 0;
  int32_t input_on = 0;
  int32_t choice = 0;
  int32_t cursor = 0;
  int32_t scroll_top = 0;
  int32_t frames = 0;
};
// Null without an open menu.
const PauseMenuView* BtlPauseMenu_View();
int32_t BtlPauseMenu_ScrollTop();
// The open menu's selection cursor (null without a menu): the drawing
// places and renders it on the cursor row.
scene::CSelectCursor* BtlPauseMenu_CursorAnim();
// Draws what the menu has open over it: the confirmation, the sound page,
// the pad or keyboard screen, the lessons' list and hint, whose texts go
// through `lesson_text` (nothing without a menu).
void BtlPauseMenu_DrawSubScreens(tutorial::MessageTextOps& lesson_text);
// Which sub-screen is open (kPauseCommandList, kPauseSoundSetting,
// kPauseButtonSetting, kPauseKeyboardSetting; -1 none).
int32_t BtlPauseMenu_OpenSubScreen();
// The open move list (null when none is open); the battle view draws it.
class CCommandView;
const CCommandView* BtlPauseMenu_MoveList();
// Whether the open sub-screen has loaded and takes input.
bool BtlPauseMenu_SubScreenReady();
// The frame information display and whether a close changed any of the
// stored options.
struct PauseMenuOptions {
  int32_t frame_info = 0;
  int32_t changed = 0;
};
PauseMenuOptions& PauseMenu_Options();
// The stored options the lesson items edit (kPauseChallengeRestart,
// kPauseMissionAssistOn, kPauseInputDisplay): the first three values of the
// system data's tutorial block, in that order, so that they outlive the
// run. A value outside 0 to 2 reads 0; another kind reads 0.
int32_t PauseMenu_StoredOption(const save::sysdata::SysSaveData& sysdata, int32_t kind);
// Stores one; a changed value asks for the system data to be saved.
void PauseMenu_SetStoredOption(save::sysdata::SysSaveData& sysdata, int32_t kind, int32_t value);
const std::vector<PauseMenuItem>& BtlPauseMenu_Items();
int32_t BtlPauseMenu_Cursor();
int32_t BtlPauseMenu_State();
int32_t BtlPauseMenu_Result();
int32_t BtlPauseMenu_Player();
// The open menu's fade (0 to 255; 0 without one).
int32_t BtlPauseMenu_Alpha();
// While the menu asks to confirm leaving the battle (character select,
// single-play menu, restart, exit, replay menu, leaving the match): the
// system text it asks with (12 to 17); 0 otherwise. Decide confirms,
// cancel or the pause button go back to the items.
uint32_t BtlPauseMenu_ConfirmText();
// The replay take-over's extended mode: while it is on, the spectator's
// menus (modes 7 and 8) offer its end and retry (items 32 and 33) in place
// of the plain retry and the extended start (30 and 31).
void PauseMenu_SetAssistExtended(bool on);
bool PauseMenu_AssistExtended();

}  // namespace training
