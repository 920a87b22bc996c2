/*
 * Picks and steps the notice dialogs around a network battle and turns them into one result.
 * OpenDialog settles at once or opens a dialog through the host; Update is then called until it
 * returns false, when the result is set. Finish reads the host's wait state and may open a second
 * dialog before settling.
 */
#include "online/battle_entry_notice.h"

namespace online {

int32_t NetBattleEntry::MessageForKind(int32_t kind, int32_t online_mode, int32_t sub_mode, int32_t stored_message) {
  const bool ranked = online_mode == 1 && sub_mode == 2;
  switch (kind) {
    case kEntryAfterBattle:
    case kEntryNoDialog: return -1;
    case 1: return 69;
    case 2: return 67;
    case 3: return 68;
    case 5:
    case 6:
    case 7:
    case 10:
    case 11:
    case 17: return ranked ? 190 : 58;
    case 12: return stored_message;
    case 18: return 178;
    default: return ranked ? 191 : 59;
  }
}

void NetBattleEntry::Reset() {
  state_ = kIdle;
  word_ = 0;
  player_flag_ = 0;
  result_ = -1;
  preset_ = -1;
  show_result_ = false;
}

void NetBattleEntry::Open(int32_t message, int32_t state) {
  word_ = 0;
  host_.OpenDialog(message, kBattleEntryDialogLayer);
  state_ = state;
}

void NetBattleEntry::OpenByKind(int32_t kind) {
  // The lost-link kinds settle on the member's answer alone.
  preset_ = kind >= 1 && kind <= 3 ? 2 : -1;
  Open(MessageForKind(kind, host_.OnlineMode(), host_.OnlineSubMode(), host_.StoredMessageId()), kEntryDialog);
}

void NetBattleEntry::OpenDialog(int32_t player_flag, int32_t kind, bool show_result) {
  player_flag_ = player_flag;
  show_result_ = show_result;
  result_ = -1;
  preset_ = -1;
  if (kind == kEntryNoDialog) {
    state_ = kFinished;
    result_ = 3;
    return;
  }
  if (kind == kEntryAfterBattle) {
    if (host_.NoticeWordSet()) {
      Open(60, kEntryDialog);
    } else {
      Finish();
    }
    return;
  }
  OpenByKind(kind);
}

void NetBattleEntry::Finish() {
  // Holds for the cases that settle here; Open below replaces it with kResultDialog, and result_
  // stays -1 until that dialog closes.
  state_ = kFinished;
  switch (host_.BattleWaitState()) {
    case 0:
      host_.ResetBattleWaitValues();
      result_ = 0;
      return;
    case 1: result_ = 1; return;
    case 3:
      host_.ResetBattleWaitValues();
      result_ = 1;
      return;
    case 2: result_ = host_.BattleFlag() ? 0 : 1; return;
    default:
      if (!show_result_) {
        result_ = 0;
        return;
      }
      Open(host_.BattleFlag() ? 57 : player_flag_ == 1 ? 55 : 56, kResultDialog);
      return;
  }
}

bool NetBattleEntry::Update() {
  host_.StepBorrowed();
  if (state_ != kResultDialog && state_ != kEntryDialog) return false;
  if (host_.StepDialog()) return true;
  // Comes before Finish, which may open another dialog on the same host.
  host_.ClearDialogBusy();
  if (state_ == kResultDialog) {
    state_ = kFinished;
    // The conditional covers the whole || test: a text window gives 1 whatever the answer;
    // otherwise answer 2 gives 0 and any other gives 1.
    result_ = host_.DialogIsTextWindow() || host_.DialogAnswer() != 2 ? 1 : 0;
    return false;
  }
  // Kinds 1 to 3 end in result 2 without asking for the wait state.
  if (preset_ == 2) {
    state_ = kFinished;
    result_ = 2;
    return false;
  }
  Finish();
  return state_ != kFinished;
}

}  // namespace online
