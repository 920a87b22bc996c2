/*
 * Carries a linked match into the standing at its start, and its result into the standing and the
 * optional status reporter at its end.
 */
#include "online/online_match_end.h"

#include "online/net_status_report.h"
#include "online/online_standing.h"

namespace online {

void BeginOnlineMatchStanding(OnlineStanding& standing, int32_t local_side, const OnlineMatchKind& kind) {
  StandingSession& s = standing.session();
  s.local_side = local_side;
  s.session_type = kind.session_type;
  s.sub_kind = kind.sub_kind;
  s.room_kind = kind.room_kind;
  standing.SnapshotRankingPoints();
  // The rated flag reads both sides' class levels: the records are in.
  standing.NetRankFlag_BeginOnline();
}

void FinishOnlineMatch(OnlineStanding& standing, MatchStatusReporter* status, const FinishedOnlineMatch& match,
                       int64_t server_time) {
  // Both display results are emptied before the new result is applied, so nothing from an earlier
  // match stays in them. The panels are refreshed after the result, and the reporter learns the
  // local side before it reports.
  for (int32_t k = 0; k < 2; ++k) standing.display(k) = DisplayResult();
  standing.ApplyOnlineMatchResult(match.winner, match.chara[0], match.chara[1], match.first_match, server_time);
  standing.NetRank_RefreshPanelsAfterMatch(match.winner);
  if (status != nullptr) {
    status->set_local_side(standing.session().local_side);
    status->ReportResult(match.winner, match.session_kind);
  }
}

}  // namespace online
