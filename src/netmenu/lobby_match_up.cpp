#include "netmenu/lobby_match_up.h"

#include <cstdio>

namespace netmenu {

void LobbyMatchUp::Reset() {
  screen_.ResetMovers();
  screen_.Reset();
  opened_ = answered_ = was_ready_ = false;
  answers_ = 0;
}

void LobbyMatchUp::Step(const scene::MenuInput& input, netwidgets::CNoticeBar* bar) {
  const MatchUpView v = link_.MatchUp();
  if (!v.known || (v.local_side != 0 && v.local_side != 1)) {
    // The match ended (or never came) before both accepted.
    if (opened_) Reset();
    link_.LeaveAnswerToPlayer();
    return;
  }
  if (!opened_) {
    MatchingSideInfo sides[2];
    sides[v.local_side].card.name = v.local_name;
    sides[1 - v.local_side].card.name = v.opponent_name;
    screen_.OpenMatchmaking(1, sides[0], sides[1], bar, 0);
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
    screen_.Withdraw();
    answered_ = false;
  }
  was_ready_ = v.local_ready;
  screen_.Update(input);
  if (answered_) return;
  if (screen_.result() == MatchingScreen::kAccepted) {
    link_.Answer(true);
    answered_ = true;
    ++answers_;
    std::printf("network menu: the match is accepted\n");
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
