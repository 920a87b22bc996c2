#include "app/shell_match_answer.h"

#include <cstring>

#include "app/linked_battle.h"
#include "online/net_session.h"
#include "online/online_player_record.h"
#include "online/online_standing.h"

namespace app {

namespace {

// The start exchange's sub-state in which both set-ups are in and the
// agreement runs.
constexpr int32_t kAgreementSubState = 8;
// The session's view of a side's accept.
constexpr int32_t kChoiceAccepted = 2;

// A record's name, which came from the other machine: only up to its
// field's end.
std::string RecordName(const online::OnlinePlayerRecord& record, const char* plain) {
  const size_t n = strnlen(record.summary.name, sizeof record.summary.name);
  return n == 0 ? std::string(plain) : std::string(record.summary.name, n);
}

}  // namespace

netmenu::MatchUpView ShellMatchAnswer::MatchUp() {
  netmenu::MatchUpView v;
  v.known = session_.state() == online::kNetSessionStartExchange && session_.sub_state() == kAgreementSubState &&
            agreement_.awaiting_player();
  if (!v.known) return v;
  v.local_side = session_.local_side();
  v.local_ready = session_.local_choice() == kChoiceAccepted;
  v.peer_ready = session_.peer_choice() == kChoiceAccepted;
  v.local_name = RecordName(standing_.own(), "You");
  v.opponent_name = RecordName(standing_.side(session_.peer_side()), "Opponent");
  return v;
}

void ShellMatchAnswer::LeaveAnswerToPlayer() { agreement_.LeaveAnswerToPlayer(); }

void ShellMatchAnswer::Answer(bool accept) { session_.SetAgreeStage(accept ? 2 : 3); }

}  // namespace app
