#include "training/pause_menu.h"

#include <algorithm>
#include <initializer_list>
#include <memory>

#include "battle/chara_input.h"
#include "battle/input_log.h"
#include "input/pad_input.h"
#include "battle/battle_state.h"

using namespace input;
using namespace battle;

namespace training {

namespace {

// The replay take-over's extended mode (its plus start until its end).
bool g_assist_extended = false;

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

// Whether the menu's mode shows a kind, and whether it is enabled.
bool Shown(int32_t mode, int32_t kind, bool is_pause) {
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
    // The last attempt's replay comes with the lesson data.
    case 6: return lesson || in({4, 6, 7, 13});
    // While the take-over's extended mode is on, its end and retry replace
    // the plain retry and the extended start.
    case 7:
    case 8: {
      const int32_t exit = mode == 7 ? 9 : 10;
      if (in({0, 3, 27, 29}) || kind == exit) return true;
      const bool extended = g_assist_extended && BtlState().TrainingRec.slot_state[0] != kInputLogOff;
      return extended ? in({32, 33}) : in({30, 31});
    }
    case 4: return in({0, 1, 2, 3, 5, 6, 8, 15});
    default: return in({0, 1, 2, 3, 5, 6, 8});
  }
}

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

// The take-over's list offers the two sides.
int32_t ValueCount(int32_t kind) { return kind == kPauseToReplayAssist ? 2 : 0; }

struct PauseMenu {
  PauseRequest request;
  int32_t player = -1;
  int32_t state = kPauseMenuIdle;
  int32_t frames = 0;
  int32_t choice = kPauseContinue;
  int32_t cursor = 0;
  int32_t result = 0;
  int32_t alpha = 0;
  // The kind a confirmation is asked for (-1: none).
  int32_t confirming = -1;
  std::vector<PauseMenuItem> items;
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
int32_t g_request_code = 0;
int32_t g_request_ready = 0;
int32_t g_take_over_side = 0;
const std::vector<PauseMenuItem> g_no_items;

void Enter(PauseMenu& m, int32_t state) {
  m.state = state;
  m.frames = 0;
}

void Close(PauseMenu& m, int32_t choice) {
  m.choice = choice;
  Enter(m, kPauseMenuCloseAsked);
}

// A chosen item: the kinds that close give their result; the others open a
// sub-screen or a dialog of the menu screens.
void Decide(PauseMenu& m) {
  if (m.items.empty()) return;
  const PauseMenuItem& item = m.items[static_cast<size_t>(m.cursor)];
  if (!item.enabled) return;
  switch (item.kind) {
    case kPauseCommandList:
    case kPauseSoundSetting:
    case kPauseButtonSetting:
    case kPauseKeyboardSetting:
    case kPauseChallengeSelect:
    case kPauseChallengeHint:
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
      m.confirming = item.kind;
      return;
    default:
      Close(m, item.kind);
      return;
  }
}

PauseMenuInput ReadMenuPad(int32_t player) {
  CPadSnapshot snap;
  if (player >= 0) {
    snap.ReadPlayerPad(player, 0);
  } else {
    snap.ReadAllPads();
  }
  PauseMenuInput in;
  in.decide = snap.IsDecidePushed(1);
  in.cancel = snap.IsCancelPushed(1);
  in.pause = snap.TestStartButton(1);
  const uint8_t entered = DirByte(snap.dir, 1);
  in.direction = entered <= 9 ? entered : 0;
  return in;
}

void StepInput(PauseMenu& m, const PauseMenuInput& in) {
  if (m.confirming >= 0) {
    // The confirmation: decide confirms, cancel or the pause button go back
    // to the items.
    if (in.decide) {
      const int32_t kind = m.confirming;
      m.confirming = -1;
      Close(m, kind == kPauseReplayMenu || kind == kPauseNetExit ? kPauseExit : kind);
    } else if (in.cancel || in.pause) {
      m.confirming = -1;
    }
    return;
  }
  if (in.decide) {
    Decide(m);
    return;
  }
  if (m.request.is_pause != 0 && (in.cancel || in.pause)) {
    Close(m, kPauseContinue);
    return;
  }
  const int32_t n = static_cast<int32_t>(m.items.size());
  if (n == 0) return;
  const int32_t entered = in.direction;
  if (entered == 8) m.cursor = (m.cursor + n - 1) % n;
  if (entered == 2) m.cursor = (m.cursor + 1) % n;
  PauseMenuItem& item = m.items[static_cast<size_t>(m.cursor)];
  if (item.value_count > 0 && (entered == 4 || entered == 6)) {
    item.value = (item.value + (entered == 6 ? 1 : item.value_count - 1)) % item.value_count;
  }
}

// The result fixed at opening, in the order the flags are tested.
int32_t PresetChoice(uint32_t flags) {
  if ((flags & kPauseFlagSpectator) != 0) return kPauseReplayAssistRetry;
  if ((flags & kPauseFlagPresetEnd) != 0) return kPausePresetEnd;
  if ((flags & kPauseFlagPresetTraining) != 0) return kPauseNextChallenge;
  if ((flags & kPauseFlagPresetRetry) != 0) return kPauseRetry;
  if ((flags & kPauseFlagPresetDemo) != 0) return kPauseViewDemo;
  return -1;
}

}  // namespace

PauseRequest PauseRequest_Init() { return PauseRequest{}; }

bool BtlPauseMenu_Open(int32_t player, const PauseRequest& request) {
  BtlPauseMenu_ClearRequest();
  g_menu = std::make_unique<PauseMenu>();
  PauseMenu& m = *g_menu;
  m.request = request;
  m.player = player;
  for (const ItemKey& k : kItemOrder) {
    if (!Shown(request.mode, k.kind, request.is_pause != 0)) continue;
    PauseMenuItem item;
    item.kind = k.kind;
    item.key = k.key;
    item.enabled = Enabled(k.kind, request.flags);
    item.value_count = ValueCount(k.kind);
    m.items.push_back(item);
  }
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
  ++m.frames;
  switch (m.state) {
    case kPauseMenuOpening: {
      const bool at_once = (m.request.flags & kPauseFlagSpectator) != 0;
      m.alpha = at_once || m.frames >= kPauseMenuOpenFrames ? 255 : 255 * m.frames / kPauseMenuOpenFrames;
      if (m.items.empty() && !at_once) {
        Enter(m, kPauseMenuFailed);
        return;
      }
      if (m.alpha < 255) return;
      Enter(m, kPauseMenuActive);
      if ((m.request.flags & kPauseFlagCursorOnItem) != 0) {
        for (size_t i = 0; i < m.items.size(); ++i) {
          if (m.items[i].kind == m.request.cursor_id) m.cursor = static_cast<int32_t>(i);
        }
      }
      const int32_t preset = PresetChoice(m.request.flags);
      if (preset >= 0) Close(m, preset);
      return;
    }
    case kPauseMenuActive:
      StepInput(m, in);
      return;
    case kPauseMenuCloseAsked:
      Enter(m, kPauseMenuClosing);
      return;
    case kPauseMenuFailed:
      m.result = 1;
      Enter(m, kPauseMenuIdle);
      return;
    case kPauseMenuIdle:
      return;
    default:
      m.alpha = 255 - 255 * std::min(m.frames, kPauseMenuCloseFrames) / kPauseMenuCloseFrames;
      if (m.frames < kPauseMenuCloseFrames) return;
      m.result = ResultOf(m.choice);
      for (const PauseMenuItem& item : m.items) {
        if (item.kind == kPauseToReplayAssist) g_take_over_side = item.value;
      }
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

int32_t BtlPauseMenu_CloseIfDone() {
  if (g_menu == nullptr || g_menu->result == 0) return 0;
  g_menu.reset();
  return 1;
}

void BtlPauseMenu_CloseGlobal() { g_menu.reset(); }

const std::vector<PauseMenuItem>& BtlPauseMenu_Items() { return g_menu != nullptr ? g_menu->items : g_no_items; }
int32_t BtlPauseMenu_Cursor() { return g_menu != nullptr ? g_menu->cursor : 0; }
int32_t BtlPauseMenu_State() { return g_menu != nullptr ? g_menu->state : kPauseMenuIdle; }
int32_t BtlPauseMenu_Result() { return g_menu != nullptr ? g_menu->result : 0; }
int32_t PauseMenu_TakeOverSide() { return g_take_over_side; }
int32_t BtlPauseMenu_Player() { return g_menu != nullptr ? g_menu->player : -1; }
int32_t BtlPauseMenu_Alpha() { return g_menu != nullptr ? g_menu->alpha : 0; }
uint32_t BtlPauseMenu_ConfirmText() {
  return g_menu != nullptr && g_menu->confirming >= 0 ? ConfirmTextOf(g_menu->confirming) : 0;
}
void PauseMenu_SetAssistExtended(bool on) { g_assist_extended = on; }
bool PauseMenu_AssistExtended() { return g_assist_extended; }

}  // namespace training
