/*
 * Keeps one sub-screen state that Request sets, Update advances and Draw reads. A sub-screen
 * without its own screen runs on a shared frame counter and a full-screen black quad. Some results
 * are visible for a single update before the state goes idle, so callers have to poll IsDone
 * between updates. Reset and MakeReady put the switch back to its starting states, in which Update
 * and Draw do nothing.
 */
#include "netmenu/net_sub_screens.h"

#include "gfx/draw_list.h"
#include "netmenu/net_lobby_curtain.h"
#include "netwidgets/net_notice_bar.h"
#include "scene/not_built.h"

namespace netmenu {

namespace {

constexpr uint32_t kFadeBlack = 0xFF000000u;

}  // namespace

// Counts one frame per call, so it must be called once per update at most; the 12th call after a
// request is the first to return true.
bool NetworkSubScreenSwitch::PlainFadeShown() { return ++plain_frames_ >= kPlainSubScreenFrames; }

void NetworkSubScreenSwitch::Request(int32_t code, netwidgets::CNoticeBar* bar, bool close_notice_at_once) {
  if (code < kSubRequestNone || code > kSubRequestReplayBoard) return;
  // The idle, fade and keep requests leave the lent bar in place, so it can still be used after
  // the search that borrowed it has closed.
  if (code != kSubRequestNone && code != kSubRequestFade && code != kSubRequestKeep) lent_bar_ = nullptr;
  plain_frames_ = 0;
  switch (code) {
    case kSubRequestNone: state_ = kSubIdle; return;
    case kSubRequestFade: state_ = kSubFade; return;
    case kSubRequestRoomMember:
      room_member_phase_ = 0;
      state_ = kSubRoomMember;
      if (room_member_ != nullptr) {
        room_member_->Open(1, 3);
        return;
      }
      scene::ReportNotBuiltOnce("The room member screen");
      return;
    case kSubRequestKeep: return;
    case kSubRequestRankingBoard:
    case kSubRequestReplayBoard:
      if (close_notice_at_once && own_bar_ != nullptr) {
        // Bounded: a bar that never reports closed does not hold the frame.
        own_bar_->Close();
        for (int32_t i = 0; i < kNoticeCloseSteps && own_bar_->state() != netwidgets::CNoticeBar::kClosed; ++i)
          own_bar_->Update();
      }
      scene::ReportNotBuiltOnce(code == kSubRequestRankingBoard ? "The online ranking board" : "The online replay board");
      board_mode_ = code == kSubRequestRankingBoard ? 0 : 1;
      board_result_ = 0;
      state_ = kSubBoard;
      return;
    case kSubRequestReplayMenu:
      // The exit record of an earlier replay menu goes with the new one.
      replay_menu_done_ = false;
      // Cleared here and not in Reset or ResetBoards, so the record survives until another replay
      // menu is requested.
      replay_menu_exit_kind_ = 0;
      scene::ReportNotBuiltOnce("The online replay menu");
      state_ = kSubReplayMenu;
      return;
    default:
      lent_bar_ = bar != nullptr ? bar : own_bar_;
      scene::ReportNotBuiltOnce("The player-match search");
      // Codes 3, 4, 5 become modes 1, 2, 3; IsDone reverses this with code - 2.
      search_mode_ = code - kSubRequestSearchFirst + 1;
      search_result_ = false;
      search_done_ = false;
      state_ = kSubPlayerMatchSearch;
      return;
  }
}

void NetworkSubScreenSwitch::Update(bool session_broken) {
  switch (state_) {
    case kSubRoomMember:
      if (room_member_ != nullptr) {
        room_member_->Update();
        // A given screen that is done with a nonzero result does not go idle here; the state stays
        // until another request or a reset.
        if (room_member_->done() && room_member_->result() == 0) state_ = kSubIdle;
        return;
      }
      // Finished (phase 5) with result 0 on the frame after.
      if (room_member_phase_ == 5) {
        state_ = kSubIdle;
      } else if (PlainFadeShown()) {
        room_member_phase_ = 5;
      }
      return;
    case kSubPlayerMatchSearch:
      // Tested before the result is set, so the two cannot happen in the same update: the result
      // appears on the 12th and the state goes idle on the 13th. Swapping these lines would hide
      // the result from IsDone.
      if (search_result_) search_done_ = true;
      if (!search_result_ && PlainFadeShown()) search_result_ = true;
      if (search_done_) state_ = kSubIdle;
      return;
    case kSubBoard:
      if (PlainFadeShown()) {
        // The board goes idle in the same update as its result, which stays readable through
        // board_result() until the next board request or a reset.
        board_result_ = 1;
        state_ = kSubIdle;
      }
      return;
    case kSubReplayMenu:
      // A broken session closes the replay menu as the player would.
      if (session_broken || PlainFadeShown()) replay_menu_done_ = true;
      if (replay_menu_done_) state_ = kSubIdle;
      return;
    default: return;
  }
}

void NetworkSubScreenSwitch::Draw() const {
  switch (state_) {
    case kSubRoomMember:
      if (room_member_ != nullptr) {
        room_member_->Draw();
        return;
      }
      // Without a given screen, the room member state is drawn as the same black quad as the other
      // plain forms.
      [[fallthrough]];
    case kSubFade:
    case kSubPlayerMatchSearch:
    case kSubBoard:
    case kSubReplayMenu:
      gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, kFadeBlack, kFadeBlack, kFadeBlack, kFadeBlack,
                         kSubScreenFadeLayer, 1);
      return;
    default: return;
  }
}

bool NetworkSubScreenSwitch::IsDone(int32_t code) const {
  switch (code) {
    case kSubRequestNone: return state_ == kSubIdle;
    case kSubRequestFade: return false;
    case kSubRequestRoomMember:
      // For the given screen, done means that its curtain is up, not that it has closed; the state
      // stays at the room member meanwhile.
      if (room_member_ != nullptr) return state_ == kSubRoomMember && room_member_->state() == LobbyCurtainScreen::kCurtain;
      return state_ == kSubRoomMember && room_member_phase_ == 5;
    case 3:
    case 4:
    // The mode must match as well, so a search opened with code 3 does not answer a caller polling
    // code 4.
    case 5: return state_ == kSubPlayerMatchSearch && search_result_ && search_mode_ == code - 2;
    case kSubRequestKeep: return state_ != kSubRoomMember;
    case kSubRequestRankingBoard: return state_ == kSubBoard;
    default: return false;
  }
}

// Leaves the state alone, so an open sub-screen stays open with its phase and results back at
// zero.
void NetworkSubScreenSwitch::ResetBoards() {
  board_result_ = 0;
  board_mode_ = 0;
  room_member_phase_ = 0;
  search_mode_ = 0;
  search_result_ = search_done_ = false;
}

void NetworkSubScreenSwitch::Reset() {
  if (own_bar_ != nullptr) own_bar_->Clear();
  lent_bar_ = nullptr;
  load_kind_ = 0;
  state_ = kSubReset;
  plain_frames_ = 0;
  ResetBoards();
  if (room_member_ != nullptr) room_member_->Reset();
}

void NetworkSubScreenSwitch::MakeReady() {
  // Reset has to come first, since it writes state 0 and load kind 0 over the two values set
  // below.
  Reset();
  state_ = kSubReady;
  load_kind_ = 1;
}

}  // namespace netmenu
