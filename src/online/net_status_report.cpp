#include "online/net_status_report.h"

#include <cerrno>
#include <cstdlib>

#include "online/online_player_record.h"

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
  if (text[0] == '-') return UINT64_MAX;
  errno = 0;
  char* end = nullptr;
  const unsigned long long v = std::strtoull(text.c_str(), &end, 10);
  if (errno != 0 || end == text.c_str()) return UINT64_MAX;
  return v;
}

bool SessionKindDefers(int32_t kind) { return kind == 1 || kind == 3 || kind == 5; }

}  // namespace

void SessionStatus_Init(const WebApiRow& row, SessionStatusReport* r) {
  r->status_text = Cell(row, 3).substr(0, 127);
  const uint64_t first = CellNumber(row, 6);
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
  r->results[0] = outcome == 0 ? 1 : (outcome == 1 ? 2 : 1);
  r->results[1] = outcome == 0 ? 2 : 1;
  for (size_t i = 0; i < 2; ++i) {
    r->ids[i] = r->id_flag && i < r->entries.size() ? r->entries[i].id : 0;
  }
  if (SessionKindDefers(session_kind)) {
    r->result_deferred = true;
    return false;
  }
  return true;
}

}  // namespace online
