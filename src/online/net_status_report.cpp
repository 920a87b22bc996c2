/*
 * Turns a table row's text cells and the two sides' ids into a match report, and drives a worker
 * that creates the match and sends its status and result. The free functions touch only the
 * report; the reporter's methods wrap them, pass what they yield to the worker, and do nothing
 * unless Host() holds. The report stays pending until both sides have a name and a nonzero id, and
 * that change triggers the match's creation.
 */
#include "online/net_status_report.h"

#include <cerrno>
#include <cstdlib>

#include "online/online_player_record.h"
#include "online/session_workers.h"

namespace online {

namespace {

const std::string& Cell(const WebApiRow& row, size_t n) {
  static const std::string kEmpty;
  return n < row.size() ? row[n] : kEmpty;
}

// The cell as an unsigned decimal number (a negative or unreadable one
// reads as too large, so the old value stays).
uint64_t CellNumber(const WebApiRow& row, size_t n) {
  const std::string& text = Cell(row, n);
  if (text.empty()) return 0;
  // strtoull accepts a minus sign and wraps the value, so "-1" has to be caught before parsing.
  if (text[0] == '-') return UINT64_MAX;
  errno = 0;
  char* end = nullptr;
  const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
  // Overflow sets errno, and no digits leaves end at the start; digits followed by other text
  // still count, so "12x" gives 12.
  if (errno != 0 || end == text.c_str()) return UINT64_MAX;
  return v;
}

bool SessionKindDefers(int32_t kind) { return kind == 1 || kind == 3 || kind == 5; }

}  // namespace

void SessionStatus_Init(const WebApiRow& row, SessionStatusReport* r) {
  r->status_text = Cell(row, 3).substr(0, 127);
  const uint64_t first = CellNumber(row, 6);
  // An empty cell reads as 0, passes this test and overwrites the period; only a too large value
  // keeps the old one.
  if (first <= kStatusFirstPeriodLimit) r->first_period = static_cast<uint32_t>(first);
  const uint64_t second = CellNumber(row, 7);
  if (second <= kStatusSecondPeriodLimit) r->second_period = static_cast<uint32_t>(second);
  r->entries.assign(2, SessionStatusEntry());
  r->results[0] = r->results[1] = 0;
  r->ids[0] = r->ids[1] = 0;
  r->pending = true;
}

bool SessionStatus_Update(const WebApiRow& row, int32_t match_kind, const uint64_t side_ids[2],
                          SessionStatusReport* r) {
  if (r->entries.empty()) SessionStatus_Init(row, r);
  if (match_kind < 1 || match_kind > 3) return false;
  // Kinds 1 to 3 read columns 3 to 5, cut to 127 characters.
  r->status_text = Cell(row, static_cast<size_t>(2 + match_kind)).substr(0, 127);
  bool complete = true;
  for (size_t i = 0; i < 2; ++i) {
    SessionStatusEntry& e = r->entries[i];
    e.name = Cell(row, 8 + i);
    e.text.clear();
    e.value = 0;
    e.id = side_ids[i];
    e.id_text = MakeNetIdRecord(side_ids[i]).text;
    complete = complete && !e.name.empty() && e.value != -1 && e.id != 0;
  }
  if (complete) r->pending = false;
  return !r->pending;
}

bool SessionStatus_ShouldReport(int32_t session_kind, const SessionStatusReport& r) {
  return SessionKindDefers(session_kind) || r.report_flag;
}

bool SessionStatus_ReportResult(int32_t outcome, int32_t session_kind, SessionStatusReport* r) {
  // Outcome 0 gives 1 and 2, outcome 1 gives 2 and 1, and any other value gives 1 and 1.
  r->results[0] = outcome == 0 ? 1 : (outcome == 1 ? 2 : 1);
  r->results[1] = outcome == 0 ? 2 : 1;
  for (size_t i = 0; i < 2; ++i) {
    r->ids[i] = r->id_flag && i < r->entries.size() ? r->entries[i].id : 0;
  }
  if (SessionKindDefers(session_kind)) {
    // The results stay in the report, and false keeps ReportResult from sending them.
    r->result_deferred = true;
    return false;
  }
  return true;
}

void MatchStatusReporter::Init(const WebApiRow& row) {
  if (!Host()) return;
  // A period the table gives out of range leaves the worker's.
  report_.first_period = worker_.match_expiry();
  report_.second_period = worker_.player_timeout();
  SessionStatus_Init(row, &report_);
  worker_.SetName(report_.status_text);
  worker_.SetTimeLimit(report_.first_period);
  worker_.SetReportLimit(report_.second_period);
  worker_.FreeEntries();
  worker_.AllocPlayers();
}

bool MatchStatusReporter::Update(const WebApiRow& row, int32_t match_kind, const uint64_t side_ids[2]) {
  if (!Host()) return false;
  // Done here, before SessionStatus_Update would fill the entries itself, so that the worker also
  // gets its name and limits.
  if (report_.entries.empty()) Init(row);
  // Read before the update clears it; otherwise a later call with whole entries could not be told
  // from the first.
  const bool was_pending = report_.pending;
  if (!SessionStatus_Update(row, match_kind, side_ids, &report_) || !was_pending) return false;
  // The match is asked for once, when its entries first are whole.
  worker_.Reset();
  worker_.SetName(report_.status_text);
  if (worker_.GetPlayerCount() == 0) worker_.AllocPlayers();
  for (size_t i = 0; i < report_.entries.size() && i < 2; ++i) {
    const SessionStatusEntry& e = report_.entries[i];
    worker_.SetPlayer(static_cast<int32_t>(i), e.id_text, e.id);
  }
  return worker_.CreateMatch();
}

bool MatchStatusReporter::ReportStatus(int32_t session_kind) {
  if (!Host() || !SessionStatus_ShouldReport(session_kind, report_)) return false;
  return worker_.ReportMatchStatus(4);
}

bool MatchStatusReporter::ReportResult(int32_t outcome, int32_t session_kind) {
  if (!Host() || !SessionStatus_ReportResult(outcome, session_kind, &report_)) return false;
  return worker_.SetResults({report_.results[0], report_.results[1]});
}

}  // namespace online
