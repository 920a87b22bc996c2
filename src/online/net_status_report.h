// Public header of src/online (namespace online): the match status and
// result the machine on side 0 reports to the storefront session, as the
// session status worker takes them: the status text and the two periods
// from the web API table, one report entry per player, and the result
// words. Sending them is the worker's; this is what it is handed. Game
// thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace online {

// The first row of the web API table ("grpdat/Network/WebApi/WebApi.csv").
using WebApiRow = std::vector<std::string>;

inline constexpr uint32_t kStatusFirstPeriodLimit = 2678400;  // 31 days, in seconds
inline constexpr uint32_t kStatusSecondPeriodLimit = 86400;   // a day

struct SessionStatusEntry {
  std::string name;
  std::string text;
  int32_t value = 0;
  uint64_t id = 0;
  std::string id_text;
};

struct SessionStatusReport {
  std::string status_text;
  uint32_t first_period = 0;
  uint32_t second_period = 0;
  std::vector<SessionStatusEntry> entries;
  int32_t results[2] = {};
  uint64_t ids[2] = {};
  // Set until both entries have a name, a value and an id.
  bool pending = true;
  // The result waits for the session to end (session kinds 1, 3, 5).
  bool result_deferred = false;
  bool report_flag = false;
  bool id_flag = false;
};

// SessionStatus_Init: the status text (cell 3), the periods (cells 6 and
// 7, each kept when not below its limit + 1), two fresh entries.
void SessionStatus_Init(const WebApiRow& row, SessionStatusReport* report);
// SessionStatus_Update (per frame from the versus screen): match kind 1
// casual, 2 rank, 3 player match (cells 3, 4, 5); any other kind changes
// nothing and answers false. True when the entries are complete and the
// worker should send the pending status.
bool SessionStatus_Update(const WebApiRow& row, int32_t match_kind, const uint64_t side_ids[2],
                          SessionStatusReport* report);
// Whether the status is reported in this session kind.
bool SessionStatus_ShouldReport(int32_t session_kind, const SessionStatusReport& report);
// The result words of an outcome (0: side 0 won, 1: side 1 won, else a
// draw); true when the worker reports them now, false when deferred.
bool SessionStatus_ReportResult(int32_t outcome, int32_t session_kind, SessionStatusReport* report);

class CSessionStatusWorker;

// The report and the session status worker it goes to: the match record
// of an online battle, kept by the machine on side 0 alone (on any other
// side every step does nothing and answers false). The entries become the
// worker's two players (each side's decimal id and id), the status text
// its match name, the periods its match expiry and player time-out.
class MatchStatusReporter {
 public:
  explicit MatchStatusReporter(CSessionStatusWorker& worker) : worker_(worker) {}
  void set_local_side(int32_t side) { local_side_ = side; }
  SessionStatusReport& report() { return report_; }
  const SessionStatusReport& report() const { return report_; }

  // SessionStatus_Init through the worker: its name and periods (a period
  // out of range keeps the worker's), its entries freed, two fresh players.
  void Init(const WebApiRow& row);
  // SessionStatus_Update, per frame from the versus screen: once the
  // entries are complete the worker is reset and the match created with
  // both players; later frames only refresh the entries. True on the frame
  // the match was asked for.
  bool Update(const WebApiRow& row, int32_t match_kind, const uint64_t side_ids[2]);
  // The finished report (status 4), in the session kinds that report it.
  bool ReportStatus(int32_t session_kind);
  // The result words of an outcome to the worker, unless the session kind
  // defers them (then they stay in the report, result_deferred set).
  bool ReportResult(int32_t outcome, int32_t session_kind);

 private:
  bool Host() const { return local_side_ == 0; }
  CSessionStatusWorker& worker_;
  SessionStatusReport report_;
  int32_t local_side_ = 0;
};

}  // namespace online
