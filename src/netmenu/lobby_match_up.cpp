/*
 * Carries a found match from the session to the player's answer and back. Each Step takes a fresh
 * MatchUpView from link_, runs the name view first for a direct match, opens screen_ once, copies
 * grade, connection and ready flags into it, and then updates it. The screen's result goes to
 * link_.Answer, and answered_ stops it from being sent again on the following frames. When the
 * session no longer knows the match, Reset clears both views for the next one.
 */
#include "netmenu/lobby_match_up.h"

#include <cstdio>

#include "netwidgets/list_cursor.h"
#include "netwidgets/net_windows.h"

namespace netmenu {

namespace {

// The name view's sounds ("normal_se"): its opening and the press that
// passes it.
constexpr int32_t kNameViewOpenSe = 153;
constexpr int32_t kNameViewOpenSecondSe = 275;
constexpr int32_t kNameViewPassSe = 151;

}  // namespace

// Both screen calls are needed: MatchingScreen::Reset leaves the lent notice bar's pointers alone,
// and only ResetMovers forgets them.
void LobbyMatchUp::Reset() {
  screen_.ResetMovers();
  screen_.Reset();
  if (name_view_ != nullptr) name_view_->Reset();
  view_step_ = 0;
  view_title_.clear();
  view_second_.clear();
  opened_ = answered_ = was_ready_ = false;
  answers_ = 0;
}

void LobbyMatchUp::Draw() {
  if (name_view_ != nullptr && name_view_->state() != 0) name_view_->Draw(false);
  if (screen_.running()) screen_.Draw(kLobbyMatchingLayer);
}

bool LobbyMatchUp::StepNameView(const scene::MenuInput& input, const MatchUpView& v) {
  if (name_view_ == nullptr || sounds_ == nullptr || view_step_ >= 2) return true;
  name_view_->Update();
  switch (view_step_) {
    case 0:
      // The view passed in lasts for one Step only, so the names are copied into members before
      // their pointers go to the window.
      view_title_ = v.opponent_name;
      view_second_ = v.local_name;
      name_view_->Open(view_title_.c_str(), view_second_.c_str(), view_second_.c_str(), -1);
      sounds_->PlayNormal(kNameViewOpenSe);
      sounds_->PlayNormal(kNameViewOpenSecondSe);
      view_step_ = 1;
      std::printf("network menu: the name view shows %s\n", view_title_.c_str());
      std::fflush(stdout);
      return false;
    case 1: {
      // Until the window has slid in and the player presses a button.
      const bool pressed = input.all.decide || input.all.cancel || input.first_button_pad >= 0;
      // A press made while the window is still sliding in is dropped, not remembered; the player
      // has to press again.
      if (name_view_->slide() > 0 || !pressed) return false;
      name_view_->Close();
      sounds_->PlayNormal(kNameViewPassSe);
      view_step_ = 2;
      std::printf("network menu: the name view is passed\n");
      std::fflush(stdout);
      // The press that passed the view is not the screen's.
      return false;
    }
    default: return false;
  }
}

void LobbyMatchUp::Step(const scene::MenuInput& input, netwidgets::CNoticeBar* bar, bool direct) {
  const MatchUpView v = link_.MatchUp();
  if (!v.known || (v.local_side != 0 && v.local_side != 1)) {
    // The match ended (or never came) before both accepted.
    if (opened_ || view_step_ != 0) Reset();
    link_.LeaveAnswerToPlayer();
    return;
  }
  // Until the name view has passed, no screen is open, so the session is told on each of these
  // frames to wait for the player.
  if (!opened_ && direct && !StepNameView(input, v)) {
    link_.LeaveAnswerToPlayer();
    return;
  }
  // The name view slides out under the screen.
  if (view_step_ == 2 && name_view_ != nullptr && name_view_->state() != 0) name_view_->Update();
  if (!opened_) {
    MatchingSideInfo sides[2];
    // The check at the top leaves only 0 or 1 as local side, so 1 - local_side is a valid index.
    // With local side 1 the opponent goes to card 0 and the own name to card 1.
    sides[v.local_side].card.name = v.local_name;
    sides[1 - v.local_side].card.name = v.opponent_name;
    screen_.OpenMatchmaking(1, sides[0], sides[1], bar, 0);
    // Has to follow OpenMatchmaking, whose reset puts the own side back to 0.
    screen_.set_own_side(v.local_side);
    opened_ = true;
    answered_ = was_ready_ = false;
    std::printf("network menu: a match is found: %s vs %s\n", sides[0].card.name.c_str(),
                sides[1].card.name.c_str());
    std::fflush(stdout);
  }
  screen_.set_grade(v.opponent_grade);
  screen_.set_status_kind(v.connection);
  screen_.SetReady(v.local_side, v.local_ready);
  screen_.SetReady(1 - v.local_side, v.peer_ready);
  // The session took the accept back (its cancel while waiting): the
  // question is asked again.
  if (was_ready_ && !v.local_ready && screen_.state() == MatchingScreen::kWaiting) {
    // Only a fall from ready to not ready counts, so the frames between the accept and the session
    // reporting it do not withdraw anything. Withdraw also clears the screen's result; otherwise
    // the old accept would be sent again below.
    screen_.Withdraw();
    answered_ = false;
  }
  was_ready_ = v.local_ready;
  screen_.Update(input);
  // Tested after the screen's update, so the screen keeps moving once the answer is out.
  if (answered_) return;
  if (screen_.result() == MatchingScreen::kAccepted) {
    link_.Answer(true);
    answered_ = true;
    // Counts each answer sent: an accept, a withdrawal and a second accept give 2.
    ++answers_;
    std::printf("network menu: the match is accepted\n");
    // An accept is sent while the screen still waits, but a decline only once its windows have
    // closed and it is finished.
    std::fflush(stdout);
  } else if (screen_.state() == MatchingScreen::kFinished && screen_.result() != MatchingScreen::kNone) {
    link_.Answer(false);
    answered_ = true;
    ++answers_;
    std::printf("network menu: the match is declined\n");
    std::fflush(stdout);
  }
}

}  // namespace netmenu
