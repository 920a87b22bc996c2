/*
 * Runs the menu opened over a battle, from a request with a mode and flags to a request code for
 * the caller. BtlPauseMenu_Open builds the items from the menu's text; BtlPauseMenu_Update then
 * steps a state machine, in which input moves the cursor, changes values or opens a confirmation
 * or sub-screen that takes over until it is done. A choice becomes a result only after the closing
 * fade, when changed list values are stored too. The code is kept outside the menu object, which
 * stays until BtlPauseMenu_CloseIfDone or BtlPauseMenu_CloseGlobal frees it.
 */
#include "training/pause_menu.h"
#include "training/command_view.h"
#include "training/battle_sub_screens.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>

#include "audio/battle_sound_volume.h"
#include "audio/se_manager.h"
#include "battle/replay_seek.h"
#include "battle/battle_state.h"
#include "battle/input/chara_input.h"
#include "battle/data/chara_table.h"
#include "battle/records/input_log.h"
#include "core/battle_setting.h"
#include "core/game_file.h"
#include "core/ini_file.h"
#include "core/system_text.h"
#include "input/pad_input.h"
#include "options/option_pages.h"
#include "save/sys_save_data.h"
#include "scene/not_built.h"
#include "scene/scene_dlg.h"
#include "scene/select_cursor.h"
#include "scene/sys_window.h"
#include "tutorial/tutorial_menu.h"
#include "screens/setting_screens.h"
#include "tutorial/tutorial_manager.h"

using namespace battle;

namespace training {

namespace {

// The replay take-over's extended mode (its plus start until its end).
bool g_assist_extended = false;

// Ties a kind to its section name in the menu's text file. The values of a list item sit in
// sections named by the same key and two digits, so value 3 of ID_BATTLESPEED is read from
// ID_BATTLESPEED03.
struct ItemKey {
  int32_t kind;
  const char* key;
};

// The order in which the items are offered.
constexpr ItemKey kItemOrder[] = {
    {kPauseContinue, "ID_CONTINUE"},
    {kPauseNextChallenge, "ID_NEXTCHALLENGE"},
    {kPauseRetry, "ID_RETRY"},
    {kPauseChallengeRestart, "ID_CHALLENGRESTART"},
    {kPauseViewDemo, "ID_VIEWDEMO"},
    {kPauseMissionAssistOn, "ID_MISSIONASSIST_ON"},
    {kPauseMissionAssistOff, "ID_MISSIONASSIST_OFF"},
    {kPauseViewLastAttempt, "ID_VIEWLASTATTEMPT"},
    {kPauseChallengeHint, "ID_CHALLENGEHINT"},
    {kPauseChallengeSelect, "ID_CHALLENGESELECT"},
    {kPauseToTraining, "ID_TOTRAINING"},
    {kPauseBattleSpeed, "ID_BATTLESPEED"},
    {kPauseInputDisplay, "ID_INPUTDISP"},
    {kPauseReplayPrevRound, "ID_REPLAY_PREVROUND"},
    {kPauseReplayNextRound, "ID_REPLAY_NEXTROUND"},
    {kPauseFrameInfo, "ID_FRAMEINFODISP"},
    {kPauseToReplayAssist, "ID_TOREPLAYASSIST"},
    {kPauseReplayAssistEnd, "ID_REPLAYASSIST_END"},
    {kPauseReplayAssistRetry, "ID_REPLAYASSIST_RETRY"},
    {kPauseReplayAssistPlusStart, "ID_REPLAYASSISTPLUS_START"},
    {kPauseReplayAssistPlusEnd, "ID_REPLAYASSISTPLUS_END"},
    {kPauseReplayAssistPlusRetry, "ID_REPLAYASSISTPLUS_RETRY"},
    {kPauseCommandList, "ID_COMMAND_LIST"},
    {kPauseSoundSetting, "ID_SOUND_SETTING"},
    {kPauseButtonSetting, "ID_BUTTON_SETTING"},
    {kPauseToTrainingMode, "ID_TOTRAININGMODE"},
    {kPauseKeyboardSetting, "ID_KEYBOARD_SETTING"},
    {kPauseCharacterSelect, "ID_CHARACTERSELECT"},
    {kPauseRestart, "ID_RESTART"},
    {kPauseSinglePlayMenu, "ID_SINGLE_PLAY_MENU"},
    {kPauseExit, "ID_EXIT"},
    {kPauseReplayMenu, "ID_REPMENU"},
    {kPauseNetExit, "ID_NETEXIT"},
};

// The result a chosen kind closes the menu with (continue for the rest).
int32_t ResultOf(int32_t kind) {
  switch (kind) {
    case kPauseToTrainingMode: return 203;
    case kPauseCharacterSelect: return 3;
    case kPauseSinglePlayMenu: return 4;
    // These three kinds share result 2, which PauseMenu_RequestCodeFor turns into code 4, so the
    // caller cannot tell them apart by the code.
    case kPauseExit:
    case kPauseReplayMenu:
    case kPauseNetExit: return 2;
    case kPauseRestart: return 10;
    case kPauseRetry: return 101;
    case kPauseNextChallenge: return 102;
    case kPauseChallengeSelect: return 103;
    case kPauseViewDemo: return 104;
    case kPauseViewLastAttempt: return 107;
    case kPauseMissionAssistOn: return 105;
    case kPauseMissionAssistOff: return 106;
    case kPausePresetEnd: return 110;
    case kPauseReplayNextRound: return 205;
    case kPauseReplayPrevRound: return 206;
    case kPauseToReplayAssist: return 210;
    case kPauseReplayAssistEnd: return 211;
    case kPauseReplayAssistRetry: return 212;
    case kPauseReplayAssistPlusStart: return 213;
    case kPauseReplayAssistPlusEnd: return 214;
    case kPauseReplayAssistPlusRetry: return 215;
    default: return 1;
  }
}

// Whether the menu's mode shows a kind, and whether it is enabled. A
// mission paused whose lesson keeps its last attempt (`attempt_lesson`)
// offers to show it again.
bool Shown(int32_t mode, int32_t kind, bool is_pause, bool attempt_lesson) {
  // This compares kinds by their numeric order: outside a pause, all kinds up to
  // kPauseButtonSetting are hidden. A kind inserted below that one is hidden there too, and the
  // plain numbers in the lists below must follow any renumbering.
  if (!is_pause && (kind <= kPauseButtonSetting || kind == kPauseKeyboardSetting)) return false;
  auto in = [kind](std::initializer_list<int32_t> kinds) {
    for (int32_t k : kinds) {
      if (k == kind) return true;
    }
    return false;
  };
  const bool lesson = in({0, 1, 2, 3, 5, 8, 12, 14, 15, 23}) || (is_pause && in({17, 18, 20, 21}));
  switch (mode) {
    case 1: return in({0, 1, 2, 3, 5, 7, 8, 11});
    case 2: return in({0, 9, 25, 26, 27, 28});
    case 3: return in({0, 10, 25, 26, 27, 28});
    case 5: return lesson;
    case 6: return lesson || in({4, 6, 7, 13}) || (is_pause && attempt_lesson && kind == kPauseViewLastAttempt);
    // While the take-over's extended mode is on, its end and retry replace
    // the plain retry and the extended start.
    case 7:
    case 8: {
      const int32_t exit = mode == 7 ? 9 : 10;
      // The exit kind depends on the mode, 9 in mode 7 and 10 in mode 8; the rest of the list is
      // the same for both.
      if (in({0, 3, 27, 29}) || kind == exit) return true;
      // The flag alone is not enough: the take-over must also be active, otherwise the plain pair
      // 30 and 31 is offered even with the flag still set.
      const bool extended = g_assist_extended && ReplayAssist_IsActive();
      return extended ? in({32, 33}) : in({30, 31});
    }
    case 4: return in({0, 1, 2, 3, 5, 6, 8, 15});
    default: return in({0, 1, 2, 3, 5, 6, 8});
  }
}

// A flag that is set greys out its kind and does not remove it. The item stays in the list and can
// hold the cursor, but Decide ignores it.
bool Enabled(int32_t kind, uint32_t flags) {
  switch (kind) {
    case kPauseReplayNextRound: return (flags & kPauseFlagNoNextRound) == 0;
    case kPauseToReplayAssist: return (flags & kPauseFlagNoTakeOver) == 0;
    case kPauseRetry: return (flags & kPauseFlagNoRetry) == 0;
    case kPauseNextChallenge: return (flags & kPauseFlagNoNextLesson) == 0;
    case kPauseViewDemo: return (flags & kPauseFlagNoDemo) == 0;
    case kPauseMissionAssistOn: return (flags & kPauseFlagNoAssistOn) == 0;
    case kPauseMissionAssistOff: return (flags & kPauseFlagNoAssistOff) == 0;
    case kPauseViewLastAttempt: return (flags & kPauseFlagNoLastAttempt) == 0;
    default: return true;
  }
}

// The confirmation and the sound page draw above the menu's texts.
constexpr int32_t kSubScreenOffset = 4;
// The dimming's and the window's steps per frame.
constexpr int32_t kDimRise = 30, kDimFall = 15;
// The cursor animation of the menu's rows.
constexpr int32_t kCursorKind = 3;
// Dialog kinds of the confirmations: yes/no for the select, accept/cancel
// for the rest.
constexpr int32_t kConfirmYesNo = 1, kConfirmAcceptCancel = 0;
constexpr int32_t kDialogLayout = 1;
// The label and help lengths the text file keeps.
constexpr uint32_t kLabelBytes = 64, kHelpBytes = 128;
// The value sections tried for a list item run from 00 to 31; a section numbered higher is not
// read.
constexpr int32_t kMaxValues = 32;

// The kept text of the menu's file (empty: not loaded).
std::string g_text;
bool g_text_loaded = false;
// These options live outside the menu object, so they carry over from one opening to the next.
PauseMenuOptions g_options;

// The state of one open menu, created by BtlPauseMenu_Open and owned by g_menu. It keeps a
// reference to the save record, not a copy, so the record must outlive the menu.
struct PauseMenu {
  explicit PauseMenu(save::sysdata::SysSaveData& data) : sysdata(data), settings(data) {}
  // The record whose tutorial words the list items show and store.
  save::sysdata::SysSaveData& sysdata;
  PauseRequest request;
  // Borrowed from the caller of BtlPauseMenu_Open and handed on to the lesson menu; it is not
  // freed here.
  tutorial::LessonStagePanel* stage_panel = nullptr;
  // The player whose pad drives the menu; a negative number means that all pads are read.
  int32_t player = -1;
  // 1 once at least one item was built. Still 0 on the first opening frame, it sends the menu to
  // kPauseMenuFailed, except for a spectator, whose menu has no items.
  int32_t items_built = 0;
  int32_t loader_done = 0;
  int32_t pos_x = kPauseMenuPosX;
  int32_t result_preset = 0;
  // Steers the dimming only: dim_alpha climbs while this is 1 and falls while it is 0. The fade of
  // the menu itself is alpha, which follows the state and its frame count.
  int32_t visible = 0;
  int32_t dim_alpha = 0;
  // Cleared while a confirmation or sub-screen is up, so that the items do not react to the
  // presses meant for it.
  int32_t input_on = 0;
  int32_t state = kPauseMenuIdle;
  int32_t frames = 0;
  int32_t choice = kPauseContinue;
  int32_t cursor = 0;
  int32_t scroll_top = 0;
  // 0 as long as the menu runs. Any other value means that it has finished, which is what
  // BtlPauseMenu_Update and BtlPauseMenu_CloseIfDone test.
  int32_t result = 0;
  int32_t alpha = 0;
  // The kind a confirmation is asked for (-1: none).
  int32_t confirming = -1;
  std::vector<PauseMenuItem> items;
  // The values the list items opened with, to tell a change at the close.
  std::vector<int32_t> opened_values;
  scene::CSelectCursor cursor_anim;
  std::unique_ptr<scene::CSceneMessageDlg> dialog;
  // The open sub-screen (at most one) and which.
  int32_t sub_kind = -1;
  BattleSubScreens settings;
  std::unique_ptr<CCommandView> move_list;
};

// The system text each confirmation asks with (0: the kind closes at once).
uint32_t ConfirmTextOf(int32_t kind) {
  switch (kind) {
    case kPauseCharacterSelect: return 12;
    case kPauseSinglePlayMenu: return 13;
    case kPauseRestart: return 14;
    case kPauseExit: return 15;
    case kPauseReplayMenu: return 16;
    case kPauseNetExit: return 17;
    default: return 0;
  }
}

std::unique_ptr<PauseMenu> g_menu;
// The request code and its ready mark are kept apart from g_menu, so the caller can still read
// them after the menu is freed. Opening a new menu clears both.
int32_t g_request_code = 0;
int32_t g_request_ready = 0;
// The side last picked for the take-over. It outlasts the menu: it is written at the close,
// preselects the value at the next opening and tells PauseMenu_BuildItems which fighter the player
// would get.
int32_t g_take_over_side = 0;
const std::vector<PauseMenuItem> g_no_items;

void PlaySe(int32_t number) { audio::SoundEffectManager().PlayNormal(number); }

std::string IniString(core::CIniFile& ini, const char* section, const char* key, uint32_t bytes) {
  char buffer[kHelpBytes] = {};
  // The length is capped at the size of the local buffer, so a larger request cannot write past
  // it.
  ini.GetString(section, key, buffer, std::min<uint32_t>(bytes, kHelpBytes));
  return buffer;
}

// The frame count restarts with the state because both fades are computed from it; a state set
// without this would begin partway through its fade.
void Enter(PauseMenu& m, int32_t state) {
  m.state = state;
  m.frames = 0;
}

// Only starts the closing. The choice is kept and turned into a result at the end of the fade, and
// since the state is no longer kPauseMenuActive, no further input reaches the items.
void Close(PauseMenu& m, int32_t choice) {
  m.choice = choice;
  m.visible = 0;
  Enter(m, kPauseMenuCloseAsked);
}

// The list items' settings as the menu opens: the value whose setting is
// the current one, else the one at its place.
int32_t CurrentSetting(const PauseMenu& m, int32_t kind) {
  // A result of -1 means there is no setting to restore, and SelectSetting then leaves the item's
  // value as it is.
  switch (kind) {
    case kPauseBattleSpeed: return tutorial::TutorialManager().Round().speed_level;
    case kPauseChallengeRestart:
    case kPauseMissionAssistOn:
    case kPauseInputDisplay: return PauseMenu_StoredOption(m.sysdata, kind);
    case kPauseFrameInfo: return g_options.frame_info;
    case kPauseToReplayAssist: return m.request.mode == 2 || m.request.mode == 3 ? g_take_over_side : -1;
    default: return -1;
  }
}

// The setting a list item stands for: the number given in the text file, or the value's place when
// it has none. A third value without a number gives 2; one with the number 5 gives 5.
int32_t SettingOf(const PauseMenuItem& item) {
  if (item.values.empty()) return -1;
  const PauseMenuValue& v = item.values[static_cast<size_t>(item.value)];
  return v.value >= 0 ? v.value : item.value;
}

// The reverse of SettingOf. With numbers 5 and 7, setting 7 selects place 1, while setting 1
// selects nothing, because place 1 has a number of its own. Without numbers, setting 1 selects
// place 1.
void SelectSetting(PauseMenuItem& item, int32_t setting) {
  if (item.values.empty() || setting < 0) return;
  for (size_t i = 0; i < item.values.size(); ++i) {
    if (item.values[i].value == setting) {
      item.value = static_cast<int32_t>(i);
      return;
    }
  }
  if (setting < item.value_count() && item.values[static_cast<size_t>(setting)].value < 0) item.value = setting;
}

// The cursor stays inside the 17 rows shown.
void KeepCursorShown(PauseMenu& m) {
  const int32_t n = static_cast<int32_t>(m.items.size());
  if (m.cursor < m.scroll_top) m.scroll_top = m.cursor;
  // Scrolls just far enough for the cursor to be the last row. With 17 rows, a cursor at 17 gives
  // a top of 1; with 20 items the clamp below then holds the top between 0 and 3, so no empty rows
  // follow the last item.
  if (m.cursor >= m.scroll_top + kPauseMenuRows) m.scroll_top = m.cursor - kPauseMenuRows + 1;
  m.scroll_top = std::clamp(m.scroll_top, 0, std::max(0, n - kPauseMenuRows));
}

void ChangeValue(PauseMenu& m, int32_t step) {
  if (m.items.empty()) return;
  PauseMenuItem& item = m.items[static_cast<size_t>(m.cursor)];
  const int32_t n = item.value_count();
  if (n == 0) return;
  // The second n keeps the remainder positive when stepping left from the first value: with three
  // values, 0 - 1 gives -1, then 2. The new value stays on the item and reaches its setting only
  // when the menu closes.
  item.value = ((item.value + step) % n + n) % n;
  PlaySe(scene::kSeCursorMove);
}

// Puts the yes or no question in front of the menu, which stays visible but takes no input. The
// choice is set already here; StepInput acts on it after a yes and puts it back to continue after
// a no.
void OpenConfirmation(PauseMenu& m, int32_t kind) {
  m.dialog = std::make_unique<scene::CSceneMessageDlg>();
  scene::CSceneMessageDlg& d = *m.dialog;
  d.Open(kind == kPauseCharacterSelect ? kConfirmYesNo : kConfirmAcceptCancel, kDialogLayout);
  d.SetPriority(m.pos_x + kSubScreenOffset);
  const char* text = core::GetSystemText(ConfirmTextOf(kind));
  d.AddMessage(text != nullptr ? text : "", -1);
  // The pad that answers: the menu player's; without one, the first pad
  // for the replay menu, the local player's for leaving a match, any pad
  // for the rest.
  if (m.player >= 0) {
    d.SetInputSource(0, input::GetPlayerPad(m.player));
  } else if (kind == kPauseReplayMenu) {
    d.SetInputSource(0, 0);
  } else if (kind == kPauseNetExit) {
    d.SetInputSource(0, input::GetPlayerPad(core::g_BtlSetting.GetMainSide()));
  } else {
    for (int32_t pad = 0; pad < 4; ++pad) d.SetInputSource(0, pad);
  }
  d.cursor.SetKind(0);
  d.BeginOpen();
  m.confirming = kind;
  m.choice = kind == kPauseReplayMenu || kind == kPauseNetExit ? kPauseExit : kind;
  m.input_on = 0;
}

// A sub-screen over the battle: the menu hides until it is done.
void OpenSubScreen(PauseMenu& m, int32_t kind) {
  // One sub-screen at a time: sub_kind names the open one and routes the input, so a second one
  // must not replace it.
  if (m.sub_kind >= 0) return;
  switch (kind) {
    case kPauseSoundSetting:
      m.settings.Open(BattleSubScreens::kSound, m.pos_x + kSubScreenOffset);
      break;
    case kPauseButtonSetting:
      m.settings.Open(BattleSubScreens::kPad, m.pos_x + kSubScreenOffset);
      break;
    case kPauseKeyboardSetting:
      m.settings.Open(BattleSubScreens::kKeyboard, m.pos_x + kSubScreenOffset);
      break;
    case kPauseCommandList: {
      // The pausing player's fighter; without a player, the local side's.
      const int32_t side = m.player == 0 || m.player == 1 ? m.player : core::g_BtlSetting.GetMainSide() & 1;
      m.move_list = std::make_unique<CCommandView>();
      m.move_list->priority = m.pos_x + kSubScreenOffset;
      m.move_list->firstSide = side;
      m.move_list->pad = input::GetPlayerPad(side);
      CommandView_TakeCharaPair(m.request.battle_chara, m.move_list->characters);
      // Comes last because the window needs its side, pad and characters set before it is prepared
      // for opening.
      m.move_list->Reset(false);
      break;
    }
    default:
      return;
  }
  m.sub_kind = kind;
  m.visible = 0;
  m.input_on = 0;
  PlaySe(scene::kSeDecide);
}

// The lesson menu (its list of the running set, over the battle) and the
// lesson's hint take the menu's place until they close.
void OpenLessonScreen(PauseMenu& m, int32_t kind) {
  // The same one-at-a-time rule as for the other sub-screens. No sound is played here, as Decide
  // plays it after the call.
  if (m.sub_kind >= 0) return;
  if (kind == kPauseChallengeSelect) {
    tutorial::TutorialMenuParams params;
    params.open_kind = 1;
    params.lesson_set = -100;  // the set the lesson runs from
    params.filter = -1;
    params.priority = m.pos_x + kSubScreenOffset;
    params.confirm_leaving = 0;
    params.stage_panel = m.stage_panel;
    tutorial::TutorialMenu_Open(params);
  } else {
    tutorial::TutorialHint_Open(m.pos_x + kSubScreenOffset);
  }
  m.sub_kind = kind;
  m.visible = 0;
  m.input_on = 0;
}

// Closes whichever sub-screen is open and gives the menu its picture and input back. A caller that
// wants the menu to end must clear those again afterwards, as Close and ReleaseMenu do.
void CloseSubScreen(PauseMenu& m) {
  m.settings.Close();
  m.move_list.reset();
  m.sub_kind = -1;
  m.visible = 1;
  m.input_on = 1;
}

// One frame of the open sub-screen; true while it stays.
bool StepSubScreen(PauseMenu& m, const PauseMenuInput& in) {
  if (m.sub_kind == kPauseChallengeHint) {
    if (tutorial::TutorialHint_Update() == 0) return true;
    CloseSubScreen(m);
    return false;
  }
  if (m.sub_kind == kPauseChallengeSelect) {
    tutorial::TutorialMenu_Update();
    if (tutorial::TutorialMenu().closed == 0) return true;
    // A lesson chosen closes the menu for it; left, the menu comes back.
    const bool chosen = tutorial::TutorialMenu().outcome == tutorial::kMenuOutcomeChosen;
    tutorial::TutorialMenu_Close();
    CloseSubScreen(m);
    if (chosen) Close(m, kPauseChallengeSelect);
    return false;
  }
  if (m.move_list) {
    CCommandView::Pad pad;
    pad.direction = in.direction;
    pad.decide = in.decide;
    // The pause button closes the move list just as cancel does; it returns to the menu and does
    // not end the pause.
    pad.cancel = in.cancel || in.pause;
    pad.r1 = in.r1;
    pad.l1 = in.l1;
    m.move_list->UpdateWithPad(pad);
    if (!m.move_list->IsClosed()) return true;
    CloseSubScreen(m);
    return false;
  }
  if (m.settings.open() != BattleSubScreens::kNone) {
    if (m.settings.Step()) return true;
    CloseSubScreen(m);
    return false;
  }
  return false;
}

// A chosen item: the kinds that close give their result; the others open a
// sub-screen or a confirmation.
void Decide(PauseMenu& m) {
  if (m.items.empty()) return;
  const PauseMenuItem& item = m.items[static_cast<size_t>(m.cursor)];
  // A disabled item swallows the press without a sound, and the menu stays as it was.
  if (!item.enabled) return;
  switch (item.kind) {
    case kPauseCommandList:
    case kPauseSoundSetting:
    case kPauseButtonSetting:
    case kPauseKeyboardSetting:
      OpenSubScreen(m, item.kind);
      return;
    case kPauseChallengeSelect:
    case kPauseChallengeHint:
      OpenLessonScreen(m, item.kind);
      PlaySe(scene::kSeDecide);
      return;
    // Items that are changed with left and right have nothing to decide; their values are stored
    // by StoreListItems when the menu closes.
    case kPauseChallengeRestart:
    case kPauseBattleSpeed:
    case kPauseInputDisplay:
    case kPauseFrameInfo:
    case kPauseToTraining:
      return;
    case kPauseCharacterSelect:
    case kPauseSinglePlayMenu:
    case kPauseExit:
    case kPauseReplayMenu:
    case kPauseNetExit:
    case kPauseRestart:
      // Leaving the battle is asked once more: a slip of the thumb must not
      // throw a match away.
      OpenConfirmation(m, item.kind);
      PlaySe(scene::kSeDecide);
      return;
    case kPauseToReplayAssist:
      // The item may be enabled for one side only, so the value under the cursor is tested too. If
      // only side 1 has a usable fighter, deciding with side 0 selected does nothing.
      if (item.values.empty() || !item.values[static_cast<size_t>(item.value)].enabled) return;
      Close(m, item.kind);
      PlaySe(scene::kSeDecide);
      return;
    default:
      Close(m, item.kind);
      PlaySe(scene::kSeDecide);
      return;
  }
}

// Reduces the pad to what the menu needs. Without a player all pads are read together, and a
// direction byte above 9 counts as no direction.
PauseMenuInput ReadMenuPad(int32_t player) {
  input::CPadSnapshot snap;
  if (player >= 0) {
    snap.ReadPlayerPad(player, 0);
  } else {
    snap.ReadAllPads();
  }
  PauseMenuInput in;
  in.decide = snap.IsDecidePushed(1);
  in.cancel = snap.IsCancelPushed(1);
  in.pause = snap.TestStartButton(1);
  in.r1 = (snap.buttons[input::kPadRightShoulder] & input::kPadPushed) != 0;
  in.l1 = (snap.buttons[input::kPadLeftShoulder] & input::kPadPushed) != 0;
  const uint8_t entered = input::DirByte(snap.dir, 1);
  in.direction = entered <= 9 ? entered : 0;
  return in;
}

void MoveCursor(PauseMenu& m, int32_t step) {
  const int32_t n = static_cast<int32_t>(m.items.size());
  if (n == 0) return;
  const int32_t next = m.cursor + step;
  // Stepping past either end wraps around and moves the scroll along: up from the first item shows
  // the last rows, down from the last item shows the first. Other moves scroll only when the
  // cursor leaves the shown rows.
  if (next < 0) {
    m.cursor = n - 1;
    m.scroll_top = std::max(0, n - kPauseMenuRows);
  } else if (next >= n) {
    m.cursor = 0;
    m.scroll_top = 0;
  } else {
    m.cursor = next;
    KeepCursorShown(m);
  }
  PlaySe(scene::kSeCursorMove);
}

// Hands the frame to one receiver, in this order: the confirmation, the sub-screen, then the
// items. Among the item inputs decide wins over cancel, and cancel over the directions.
void StepInput(PauseMenu& m, const PauseMenuInput& in) {
  if (m.dialog) {
    // The confirmation: once it has answered, a yes leaves the battle and a
    // no goes back to the items.
    scene::CSceneMessageDlg& d = *m.dialog;
    // A dialog that already has its answer is not updated again. Otherwise it gets its frame, and
    // the second test lets an answer given in that very frame count at once.
    const bool answered = d.IsIdle() && d.result != scene::kDlgResultNone;
    if (!answered) d.Update();
    if (!d.IsIdle() || d.result == scene::kDlgResultNone) return;
    // The answer is copied and the input lock released before the reset, which destroys the object
    // that d refers to.
    const bool yes = d.result == scene::kDlgResultPositive;
    d.ReleaseInputLock();
    m.dialog.reset();
    m.confirming = -1;
    m.input_on = 1;
    if (yes) {
      Close(m, m.choice);
    } else {
      m.choice = kPauseContinue;
    }
    return;
  }
  if (m.sub_kind >= 0) {
    StepSubScreen(m, in);
    return;
  }
  if (m.input_on == 0) return;
  if (in.decide) {
    Decide(m);
    return;
  }
  // Cancel and the pause button leave the menu only in a pause. A menu opened for another reason
  // has to be left through one of its items.
  if (m.request.is_pause != 0 && (in.cancel || in.pause)) {
    Close(m, kPauseContinue);
    PlaySe(scene::kSeCancel);
    return;
  }
  const int32_t entered = in.direction;
  // Only the four straight directions act; a diagonal such as 7 or 9 moves nothing.
  if (entered == 8) MoveCursor(m, -1);
  if (entered == 2) MoveCursor(m, 1);
  if (entered == 4) ChangeValue(m, -1);
  if (entered == 6) ChangeValue(m, 1);
}

// The result fixed at opening, in the order the flags are tested.
int32_t PresetChoice(uint32_t flags) {
  // The first flag that is set wins, so a spectator with the retry flag still gets
  // kPauseReplayAssistRetry. The -1 at the end means that the player chooses.
  if ((flags & kPauseFlagSpectator) != 0) return kPauseReplayAssistRetry;
  if ((flags & kPauseFlagPresetEnd) != 0) return kPausePresetEnd;
  if ((flags & kPauseFlagPresetTraining) != 0) return kPauseNextChallenge;
  if ((flags & kPauseFlagPresetRetry) != 0) return kPauseRetry;
  if ((flags & kPauseFlagPresetDemo) != 0) return kPauseViewDemo;
  return -1;
}

// The list items' values into their settings as the menu closes; a result
// of continue becomes a retry when the lesson's speed changed.
int32_t StoreListItems(PauseMenu& m, int32_t result) {
  for (size_t i = 0; i < m.items.size(); ++i) {
    const PauseMenuItem& item = m.items[i];
    if (item.values.empty()) continue;
    const int32_t setting = SettingOf(item);
    // The value's place is compared with the place recorded at opening. Where nothing was
    // recorded, the value counts as unchanged.
    const bool changed = i < m.opened_values.size() && m.opened_values[i] != item.value;
    switch (item.kind) {
      case kPauseBattleSpeed:
        if (!changed) break;
        tutorial::TutorialManager().Round().speed_level = setting;
        // Continuing with a new speed restarts the lesson: result 1 becomes 101, which maps to
        // request code 7. Any other result, such as 2 for leaving, stays, though the new speed is
        // stored all the same.
        if (result == 1) result = 101;
        break;
      case kPauseChallengeRestart:
      case kPauseMissionAssistOn:
      case kPauseInputDisplay:
        if (!changed) break;
        PauseMenu_SetStoredOption(m.sysdata, item.kind, setting);
        g_options.changed = 1;
        break;
      case kPauseFrameInfo: g_options.frame_info = setting; break;
      case kPauseToReplayAssist: g_take_over_side = setting; break;
      default: break;
    }
  }
  return result;
}

bool ReadText(std::string* text) {
  if (core::ReadGameFileText(kPauseMenuTextPath, text)) return true;
  std::fprintf(stderr, "pause menu: %s cannot be read; the battle goes on without its menu\n", kPauseMenuTextPath);
  return false;
}

void ReleaseMenu(PauseMenu& m) {
  // The lock is released while the dialog still exists, for a menu that is freed with its question
  // unanswered.
  if (m.dialog) m.dialog->ReleaseInputLock();
  m.dialog.reset();
  CloseSubScreen(m);
  // Cleared after CloseSubScreen, which has just set both to 1. The result and the state are left
  // alone, so the outcome can still be read from a released menu.
  m.visible = 0;
  m.input_on = 0;
  m.items.clear();
  m.cursor_anim.Finalize();
  m.loader_done = 0;
  m.items_built = 0;
}

}  // namespace

PauseRequest PauseRequest_Init() { return PauseRequest{}; }

// Reads the text once so that later openings need no file access. A failed read also drops the
// text kept before.
bool PauseMenu_LoadText() {
  std::string text;
  g_text_loaded = ReadText(&text);
  g_text = g_text_loaded ? std::move(text) : std::string();
  return g_text_loaded;
}

void PauseMenu_FreeText() {
  g_text.clear();
  g_text_loaded = false;
}

// Builds the items in the order of kItemOrder, keeping those that the mode shows and the text file
// has a section for. An empty list means that the text could not be read or that nothing matched.
std::vector<PauseMenuItem> PauseMenu_BuildItems(const PauseRequest& request) {
  std::vector<PauseMenuItem> items;
  std::string own;
  // Without kept text the file is read for this call alone; the copy is not stored for the next
  // opening.
  if (!g_text_loaded && !ReadText(&own)) return items;
  core::CIniFile ini;
  ini.LoadText(g_text_loaded ? g_text : own, kPauseMenuTextPath);
  const bool mode_2_3 = request.mode == 2 || request.mode == 3;
  const bool attempt_lesson = request.mode == 6 && tutorial::TutorialManager().IsAttemptReplayLesson();
  for (const ItemKey& k : kItemOrder) {
    if (!Shown(request.mode, k.kind, request.is_pause != 0, attempt_lesson)) continue;
    if (!ini.HasSection(k.key)) continue;
    PauseMenuItem item;
    item.kind = k.kind;
    item.key = k.key;
    item.label = IniString(ini, k.key, "word", kLabelBytes);
    item.help = IniString(ini, k.key, "info", kHelpBytes);
    item.enabled = Enabled(k.kind, request.flags);
    if (ini.GetInt(k.key, "type", 0) == 1) {
      for (int32_t v = 0; v < kMaxValues; ++v) {
        char section[48];
        std::snprintf(section, sizeof section, "%s%02d", k.key, v);
        // Gaps are skipped and not kept as empty places: sections 00 and 02 alone become places 0
        // and 1. A value that must keep its meaning then needs its own number in the file.
        if (!ini.HasSection(section)) continue;
        if (ini.GetInt(section, "without_win", 0) != 0) continue;
        PauseMenuValue value;
        value.label = IniString(ini, section, "word", kLabelBytes);
        value.help = IniString(ini, section, "info", kHelpBytes);
        value.value = ini.GetInt(section, "value", -1);
        item.values.push_back(std::move(value));
      }
    }
    // The plus mode plays the recording on the side taken over and hands
    // the player the other side's fighter, which must be one to play.
    if (k.kind == kPauseReplayAssistPlusStart) {
      // The other side is checked: taking over side 0 tests battle_chara[1]. The mask keeps the
      // index at 0 or 1 whatever number was stored.
      item.enabled = item.enabled && battle::BtlCharaTbl_IsUsable(request.battle_chara[1 - (g_take_over_side & 1)]);
    }
    if (k.kind == kPauseToReplayAssist && mode_2_3) {
      // A side can be taken over only while its fighter can be played.
      bool any = false;
      // Values are matched to sides by place, the first to side 0 and the second to side 1. With
      // no usable fighter on either side the whole item is disabled.
      for (int32_t side = 0; side < 2 && side < item.value_count(); ++side) {
        const bool usable = battle::BtlCharaTbl_IsUsable(request.battle_chara[side]);
        item.values[static_cast<size_t>(side)].enabled = usable;
        any = any || usable;
      }
      if (!any) item.enabled = false;
    }
    items.push_back(std::move(item));
  }
  return items;
}

// Replaces any open menu, without storing its list values, and clears the old request. It returns
// true even when no items could be built; that case ends on the first step in kPauseMenuFailed and
// gives the result of continue.
bool BtlPauseMenu_Open(save::sysdata::SysSaveData& sysdata, int32_t player, const PauseRequest& request,
                       tutorial::LessonStagePanel* stage_panel) {
  BtlPauseMenu_CloseGlobal();
  BtlPauseMenu_ClearRequest();
  g_menu = std::make_unique<PauseMenu>(sysdata);
  PauseMenu& m = *g_menu;
  m.request = request;
  m.stage_panel = stage_panel;
  m.player = player;
  m.pos_x = kPauseMenuPosX;
  // The items come from the kept text, a few hundred bytes: they are built
  // here rather than on a thread of their own, so the menu takes input on
  // the same frame however busy the machine is.
  if ((request.flags & kPauseFlagSpectator) == 0) {
    m.items = PauseMenu_BuildItems(request);
    m.items_built = m.items.empty() ? 0 : 1;
  }
  m.loader_done = 1;
  m.cursor_anim.SetKind(kCursorKind);
  m.input_on = 1;
  Enter(m, kPauseMenuOpening);
  return true;
}

bool BtlPauseMenu_IsOpen() { return g_menu != nullptr; }

void BtlPauseMenu_Step() {
  if (g_menu == nullptr) return;
  // The pad is read only while the menu takes input: the press that opened
  // it is long over by then.
  const PauseMenuInput in = g_menu->state == kPauseMenuActive ? ReadMenuPad(g_menu->player) : PauseMenuInput{};
  BtlPauseMenu_StepWithInput(in);
}

void BtlPauseMenu_StepWithInput(const PauseMenuInput& in) {
  if (g_menu == nullptr) return;
  PauseMenu& m = *g_menu;
  m.cursor_anim.Update();
  ++m.frames;
  // The dimming rises faster than it falls: from 0 it takes nine frames at 30 to reach 255, and
  // back down seventeen at 15. It runs in all states, as it stands before the switch.
  m.dim_alpha = m.visible != 0 ? std::min(255, m.dim_alpha + kDimRise) : std::max(0, m.dim_alpha - kDimFall);
  switch (m.state) {
    case kPauseMenuOpening: {
      const bool at_once = (m.request.flags & kPauseFlagSpectator) != 0;
      // Halfway through the opening frames this gives 127. A spectator's menu skips the fade and
      // goes active on its first step.
      m.alpha = at_once || m.frames >= kPauseMenuOpenFrames ? 255 : 255 * m.frames / kPauseMenuOpenFrames;
      if (m.items_built == 0 && !at_once) {
        Enter(m, kPauseMenuFailed);
        return;
      }
      if (m.alpha < 255) return;
      Enter(m, kPauseMenuActive);
      m.visible = 1;
      const int32_t preset = PresetChoice(m.request.flags);
      if ((m.request.flags & kPauseFlagCursorOnItem) != 0) {
        for (size_t i = 0; i < m.items.size(); ++i) {
          // When no item has the requested kind, the cursor stays on the first one; that happens
          // if the mode hides it or the text lacks it.
          if (m.items[i].kind == m.request.cursor_id) m.cursor = static_cast<int32_t>(i);
        }
        KeepCursorShown(m);
      }
      // A preset closes the menu before opened_values is filled, so StoreListItems finds no change
      // in the settings it compares.
      if (preset >= 0) {
        m.result_preset = 1;
        Close(m, preset);
        return;
      }
      m.opened_values.clear();
      for (PauseMenuItem& item : m.items) {
        SelectSetting(item, CurrentSetting(m, item.kind));
        // Recorded after the current setting has been selected, and in the order of the items, so
        // that StoreListItems can compare the two lists by index.
        m.opened_values.push_back(item.value);
      }
      return;
    }
    case kPauseMenuActive:
      StepInput(m, in);
      return;
    case kPauseMenuCloseAsked:
      Enter(m, kPauseMenuClosing);
      return;
    case kPauseMenuFailed:
      // With no items to show, the menu ends as if continue had been chosen, which lets the battle
      // go on.
      m.result = 1;
      ReleaseMenu(m);
      Enter(m, kPauseMenuIdle);
      return;
    case kPauseMenuIdle:
      return;
    default:
      // The closing state. The frame count is capped so that the alpha ends at 0 and cannot turn
      // negative.
      m.alpha = 255 - 255 * std::min(m.frames, kPauseMenuCloseFrames) / kPauseMenuCloseFrames;
      if (m.frames < kPauseMenuCloseFrames) return;
      // Must come before ReleaseMenu, which empties the items whose values are stored here.
      m.result = StoreListItems(m, ResultOf(m.choice));
      ReleaseMenu(m);
      Enter(m, kPauseMenuIdle);
      return;
  }
}

int32_t PauseMenu_RequestCodeFor(int32_t result) {
  switch (result) {
    case 1: return 0;
    case 2: return 4;
    case 3: return 3;
    case 4: return 5;
    case 10: return 6;
    case 101: return 7;
    case 102: return 8;
    case 103: return 9;
    case 104: return 10;
    case 105: return 12;
    case 106: return 13;
    case 107: return 11;
    case 110: return 15;
    case 200: return 26;
    case 201: return 27;
    case 202: return 16;
    case 203: return 14;
    case 204: return 17;
    case 205: return 18;
    case 206: return 19;
    case 210: return 20;
    case 211: return 21;
    case 212: return 22;
    case 213: return 23;
    case 214: return 24;
    case 215: return 25;
    default: return -1;
  }
}

// Steps the menu and posts a request once it has a result: a confirmed restart gives result 10 and
// so code 6. Without a menu it posts code 0, the one for continue. A result that has no code
// leaves the last request untouched.
void BtlPauseMenu_Update() {
  int32_t result = 1;
  if (g_menu != nullptr) {
    BtlPauseMenu_Step();
    result = g_menu->result;
    if (result == 0) return;
  }
  const int32_t code = PauseMenu_RequestCodeFor(result);
  if (code < 0) return;
  g_request_code = code;
  g_request_ready = 1;
}

bool BtlPauseMenu_IsRequestReady() { return g_request_ready != 0; }
int32_t BtlPauseMenu_GetRequestCode() { return g_request_code; }

void BtlPauseMenu_ClearRequest() {
  g_request_code = 0;
  g_request_ready = 0;
}

// Frees a finished menu and returns 1 that once. It returns 0 while the menu still runs and when
// there is none.
int32_t BtlPauseMenu_CloseIfDone() {
  if (g_menu == nullptr || g_menu->result == 0) return 0;
  ReleaseMenu(*g_menu);
  g_menu.reset();
  return 1;
}

// Frees the menu in whatever state it is. List values changed since it opened are dropped, because
// they are stored only at the end of the closing fade.
void BtlPauseMenu_CloseGlobal() {
  if (g_menu == nullptr) return;
  ReleaseMenu(*g_menu);
  g_menu.reset();
}

// Without a menu the reference is to a constant empty list, so it stays valid for the caller.
const std::vector<PauseMenuItem>& BtlPauseMenu_Items() { return g_menu != nullptr ? g_menu->items : g_no_items; }
int32_t BtlPauseMenu_Cursor() { return g_menu != nullptr ? g_menu->cursor : 0; }
int32_t BtlPauseMenu_State() { return g_menu != nullptr ? g_menu->state : kPauseMenuIdle; }
int32_t BtlPauseMenu_Result() { return g_menu != nullptr ? g_menu->result : 0; }
int32_t PauseMenu_TakeOverSide() { return g_take_over_side; }
int32_t BtlPauseMenu_Player() { return g_menu != nullptr ? g_menu->player : -1; }
int32_t BtlPauseMenu_Alpha() { return g_menu != nullptr ? g_menu->alpha : 0; }
// Copies the menu's words into one static record and returns its address, or null without a menu.
// The next call overwrites the record, so a caller must not keep the pointer to compare frames.
const PauseMenuView* BtlPauseMenu_View() {
  static PauseMenuView view;
  if (g_menu == nullptr) return nullptr;
  const PauseMenu& m = *g_menu;
  view.loader_done = m.loader_done;
  view.mode = m.request.mode;
  view.is_pause = m.request.is_pause;
  view.pos_x = m.pos_x;
  view.result_preset = m.result_preset;
  view.alpha = m.alpha;
  view.dim_alpha = m.dim_alpha;
  view.input_on = m.input_on;
  view.choice = m.choice;
  view.cursor = m.cursor;
  view.scroll_top = m.scroll_top;
  view.frames = m.frames;
  return &view;
}
int32_t BtlPauseMenu_ScrollTop() { return g_menu != nullptr ? g_menu->scroll_top : 0; }
scene::CSelectCursor* BtlPauseMenu_CursorAnim() { return g_menu != nullptr ? &g_menu->cursor_anim : nullptr; }
int32_t BtlPauseMenu_OpenSubScreen() { return g_menu != nullptr ? g_menu->sub_kind : -1; }
const CCommandView* BtlPauseMenu_MoveList() { return g_menu != nullptr ? g_menu->move_list.get() : nullptr; }
bool BtlPauseMenu_SubScreenReady() {
  if (g_menu == nullptr) return false;
  // The move list counts as ready as soon as it exists; for the rest the settings screens are
  // asked.
  return g_menu->move_list != nullptr || g_menu->settings.Ready();
}
// Draws the confirmation, the lesson screens and the settings pages. The move list is not drawn
// here; BtlPauseMenu_MoveList gives access to it.
void BtlPauseMenu_DrawSubScreens(tutorial::MessageTextOps& lesson_text) {
  if (g_menu == nullptr) return;
  PauseMenu& m = *g_menu;
  if (m.dialog) m.dialog->Draw();
  if (m.sub_kind == kPauseChallengeSelect) tutorial::TutorialMenu_Draw(lesson_text);
  if (m.sub_kind == kPauseChallengeHint) tutorial::TutorialHint_Draw(lesson_text);
  m.settings.Draw();
}
PauseMenuOptions& PauseMenu_Options() { return g_options; }

namespace {

// Which of the record's tutorial words a kind keeps (-1: none).
int32_t StoredOptionIndex(int32_t kind) {
  switch (kind) {
    case kPauseChallengeRestart: return 0;
    case kPauseMissionAssistOn: return 1;
    case kPauseInputDisplay: return 2;
    default: return -1;
  }
}

}  // namespace

int32_t PauseMenu_StoredOption(const save::sysdata::SysSaveData& sysdata, int32_t kind) {
  const int32_t index = StoredOptionIndex(kind);
  if (index < 0) return 0;
  const int32_t word = sysdata.tutorial[index];
  // A stored word outside 0 to 2 reads as 0, so a record with an odd value still selects a
  // setting.
  return word >= 0 && word <= 2 ? word : 0;
}

void PauseMenu_SetStoredOption(save::sysdata::SysSaveData& sysdata, int32_t kind, int32_t value) {
  const int32_t index = StoredOptionIndex(kind);
  // Values out of range and values already stored are ignored, so a save is marked as pending only
  // for a real change.
  if (index < 0 || value < 0 || value > 2 || sysdata.tutorial[index] == value) return;
  sysdata.tutorial[index] = value;
  save::sysdata::MarkSavePending();
}

uint32_t BtlPauseMenu_ConfirmText() {
  // Returns 0 when no question is open, the same number ConfirmTextOf gives for a kind that needs
  // none.
  return g_menu != nullptr && g_menu->confirming >= 0 ? ConfirmTextOf(g_menu->confirming) : 0;
}
void PauseMenu_SetAssistExtended(bool on) { g_assist_extended = on; }
bool PauseMenu_AssistExtended() { return g_assist_extended; }

}  // namespace training
