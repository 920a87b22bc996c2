// Public header of src/app (namespace app): the matching screen's answers
// in the running game, over the shell's network session and its set-up
// agreement.
//
// Both players are known once the session's start exchange has both
// set-ups in and they agree; the player's accept then asks the session to
// start (agree stage 2) and a decline gives the match up (3). The ready
// flags are the session's own view of each side's accept. The names come
// from the players' records the start exchange carries (a record not in
// yet shows a plain word). Game thread only.
#pragma once

#include "netmenu/lobby_match_up.h"

namespace online {
class NetSession;
class OnlineStanding;
}  // namespace online

namespace app {

class SetUpAgreement;

class ShellMatchAnswer final : public netmenu::MatchAnswerLink {
 public:
  ShellMatchAnswer(online::NetSession& session, SetUpAgreement& agreement, online::OnlineStanding& standing)
      : session_(session), agreement_(agreement), standing_(standing) {}
  netmenu::MatchUpView MatchUp() override;
  void LeaveAnswerToPlayer() override;
  void Answer(bool accept) override;

 private:
  online::NetSession& session_;
  SetUpAgreement& agreement_;
  online::OnlineStanding& standing_;
};

}  // namespace app
