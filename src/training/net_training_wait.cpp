/*
 * Decides whether the session that waits for an online match should be active while training goes
 * on, and gates the input display of a room match. NetSession_UpdateTransfer reads the words kept
 * in g_wait_words, forms a wish of 0 or 1 from them and moves the session only when its state
 * disagrees. The room functions do nothing unless this is a room match and this machine is listed.
 */
#include "training/net_training_wait.h"

#include "battle/battle_slots.h"
#include "battle/battle_words.h"
#include "online/match_flow.h"
#include "online/online_hooks.h"
#include "online/online_state.h"
#include "scene/scene_control.h"
#include "battle/battle_state.h"

using namespace core;
using namespace scene;
using namespace battle;

namespace training {

namespace {

using online::g_NetRoom;
using online::g_NetTrainingWait;

InputDisplayState g_input_display;
TrainingWaitWords g_wait_words;

bool RoomMatch() { return online::NetOnlineMode == 2; }

}  // namespace

InputDisplayState& InputDisplay() { return g_input_display; }
void InputDisplay_Clear() { g_input_display = InputDisplayState{}; }
void InputDisplay_Activate() {
  g_input_display.active = 1;
  g_input_display.room_records = 1;
}
int32_t InputDisplay_Update() { return g_input_display.active; }
int32_t InputDisplay_GetActive() { return g_input_display.active; }

TrainingWaitWords& WaitWords() { return g_wait_words; }

void NetRoomBattle_InitInputDisplay() {
  if (!RoomMatch() || !online::NetRoom_IsSelfListed()) return;
  InputDisplay_Clear();
  InputDisplay_Clear();
  InputDisplay_Activate();
}

// With both flags set the step still runs, but the value asked for replaces its result: watch_mode
// 3 with the switch on gives the active flag, watch_mode 1 gives 1.
int32_t NetRoomBattle_UpdateInputDisplay(bool update, bool ask) {
  if (!RoomMatch() || !online::NetRoom_IsSelfListed()) return 0;
  int32_t value = 0;
  if (update) value = InputDisplay_Update();
  if (ask) {
    if (g_NetRoom.watch_mode == 3 && online::GetMatchWindowSet().input_display != 0) {
      return InputDisplay_GetActive();
    }
    return g_NetRoom.watch_mode;
  }
  return value;
}

void NetSession_UpdateTransfer(const battle::BattleState& battle) {
  online::NetTrainingWaitState& wait = g_NetTrainingWait;
  const int32_t hold_kind = Btl_GetHoldKind(battle);
  if (wait.on == 0 || hold_kind == 10 || online::NetOnlineFlag != 0) return;
  const bool held = hold_kind != 0;
  // 1 to 4: whether the waiting session should be active.
  int32_t wish = 1;
  auto block = [&] {
    // Only a word at 1 moves on to 2, so blocking again on later calls leaves it alone.
    if (wait.request_word == 1) wait.request_word = 2;
    wish = 0;
  };
  if (g_wait_words.menu_wait_block == 1) {
    block();
  } else if (held) {
    const int32_t kind = g_wait_words.dialog_kind;
    const int32_t sub = g_wait_words.dialog_sub_state;
    const bool dialog_kind = kind == 4 || kind == 5 || kind == 7;
    const bool dialog_sub = sub == 9 || sub == 10 || (sub >= 93 && sub <= 96) || sub == 100;
    if (dialog_kind && dialog_sub) {
      block();
    } else if (SceneEntryCode != 0 && g_SceneControl.scene_no != scene_no::kBattle) {
      wish = 0;
    }
  } else {
    wish = online::IsNetworkSessionBroken() ? 0 : 1;
  }
  // 5: the hold flag.
  const bool dialog_flags = (g_wait_words.dialog_flags & 0x3000000u) != 0;
  // Written before the session state is tested, so the flag is kept current even in state 8, where
  // the session is not moved.
  wait.hold_flag = (held && !dialog_flags && battle.BtlTrainingSlot.slot_load == 0) ? 1 : 0;
  // 6: move the session when its activity differs from the wish.
  if (wait.session_state == 8) return;
  // States 2 and 6 count as active: state 2 with wish 0 enters state 0, while state 6 with wish 1
  // changes nothing.
  const int32_t activity = (wait.session_state == 2 || wait.session_state == 6) ? 1 : 0;
  if (activity != wish) online::NetSession_EnterState(wish);
}

void ResetNetTrainingWait() {
  g_input_display = InputDisplayState{};
  g_wait_words = TrainingWaitWords{};
}

}  // namespace training
