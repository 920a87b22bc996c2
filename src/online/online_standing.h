// Public header of src/online (namespace online): a player's online
// standing as one record per online layer.
//
// OnlineStanding holds the four player records the online modes keep (the
// local player's own, one per battle side, and the network menus' copy),
// the ranking points snapshot taken at battle start, the match words the
// result reads, and what a finished match leaves behind: class reports,
// display results, the match report, the upload summary and board records
// with their eight upload slots, and the frame-rate samples of the battle.
//
// ApplyOnlineMatchResult turns a finished match into the standing (casual
// counters, rank statistics, class points, ranking points with their
// plausibility check, ratings, series wins, board records and the
// frame-rate grade); the battle result flow calls it once per finished
// match. Everything here runs on the game thread; the uploads' requests
// run on their own workers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "online/net_profile_messages.h"
#include "online/net_rating.h"
#include "online/online_player_record.h"
#include "online/result_uploads.h"

namespace online {

class OnlineLayer;

// The session words the standing reads (the match flow sets them).
struct StandingSession {
  int32_t local_side = 0;    // 0 or 1; other values watch only
  int32_t session_type = 0;  // 1 matchmaking, 2 player match
  int32_t sub_kind = 0;      // with type 1: 1 rank, 2 casual
  int32_t room_kind = 0;     // with type 2: 1 counts class points
  bool local_random = false;
  bool remote_random = false;
  uint8_t demotion[2] = {};  // per side, from the players' settings
  // Set by NetRankFlag_Update / _BeginOnline / _EndOnline.
  bool online_battle = false;
  bool rated = false;
};

struct DisplayResult {
  int32_t rating = -1;
  int32_t change = 0;
  int32_t word = 0;
};

// Slots of the upload status table the match result writes.
inline constexpr int32_t kUploadStatusSlots = 9;
inline constexpr int32_t kUploadStatusBestChara = 7;
inline constexpr int32_t kUploadStatusPlayedChara = 8;

// The frames-per-second value pushed every frame of an online battle.
inline constexpr int32_t kFrameRateSamples = 10000;

class OnlineStanding {
 public:
  OnlineStanding(OnlineLayer* layer, StandingGameData* game);
  ~OnlineStanding();
  OnlineStanding(const OnlineStanding&) = delete;
  OnlineStanding& operator=(const OnlineStanding&) = delete;

  OnlinePlayerRecord& own() { return *own_; }
  OnlinePlayerRecord& side(int32_t k) { return *sides_[k & 1]; }
  OnlinePlayerRecord& menu() { return *menu_; }
  StandingSession& session() { return session_; }
  RankingPointsSnapshot& snapshot() { return snapshot_; }
  LeaderboardUploads& uploads() { return uploads_; }
  StandingGameData* game() { return game_; }

  // ---- online-battle flags
  // rated := rank matchmaking with both sides' class level above 7.
  void NetRankFlag_Update();
  // Online-battle flag on, the rated flag, and both sides' panels.
  void NetRankFlag_BeginOnline();
  void NetRankFlag_EndOnline();
  bool IsOnlineMatchOfKind(int32_t k) const { return session_.session_type == 1 && session_.sub_kind == k; }
  void SeriesWins_Add(int32_t winner);
  const int32_t* series_wins() const { return series_wins_; }
  // A matchmaking match's sides are decided: a series runs against one
  // opponent, so another opponent starts it again at 0 to 0; against the
  // same one the counts follow the players when the sides swap (the seeds
  // decide them afresh every match).
  void SeriesWins_Begin(uint64_t opponent, int32_t local_side);
  // Leaving online play ends the series.
  void SeriesWins_Reset();

  // Match set-up: a side from the own record; the snapshot of the own
  // record's ranking points.
  void CopyOwnToSide(int32_t k) { side(k).CopyFrom(own()); }
  void ResetSide(int32_t k) { side(k).Reset(); }
  void SnapshotRankingPoints() { snapshot_.Take(own()); }

  // ---- the match result
  // winner 0, 1 or -1 (draw or no result; any other value does nothing);
  // the characters the two sides played; first_match: board records are
  // posted only then. server_time: the storefront server's time now.
  void ApplyOnlineMatchResult(int32_t winner, int32_t chara0, int32_t chara1, bool first_match,
                              int64_t server_time);
  const ClassReport& class_report(int32_t k) const { return class_reports_[k & 1]; }
  DisplayResult& display(int32_t k) { return display_[k & 1]; }
  const MatchReport& match_report() const { return report_; }
  const UploadSummary& upload_summary() const { return summary_; }
  const BoardEntryRecord& board_best() const { return board_best_; }
  const BoardEntryRecord& board_chara() const { return board_chara_; }
  int32_t upload_status(int32_t i) const { return i >= 0 && i < kUploadStatusSlots ? upload_status_[i] : 0; }
  // The session's uploads after a rank match (the five summary uploads and
  // the best character's rating).
  void StartPostMatchUploads() { uploads_.StartPostMatchUploads(summary_, board_best_); }

  // ---- frame-rate grade
  void PushFrameRate(int8_t fps);
  // Grades the samples of the match into the own record and empties them.
  void FrameRateGrade_Update();
  int32_t frame_average() const { return frame_average_; }
  int32_t frame_minimum() const { return frame_minimum_; }

  // ---- card info panels
  // Refreshes the three panels of a record (both copies) and returns the
  // last panel's first two values. refresh_kind: 0 rebuild the recent
  // results from the match log, 1 append result_code (0 won, 1 lost, -1
  // draw), 2 leave it.
  std::pair<uint32_t, uint32_t> NetMember_BuildRatingInfo(bool is_local, bool with_rated_flag, int32_t refresh_kind,
                                                          int32_t result_code, OnlinePlayerRecord* record);
  void NetMember_BuildRatingInfoDefault() { NetMember_BuildRatingInfo(true, false, 0, 0, own_.get()); }
  void NetRank_RefreshPanelsAfterMatch(int32_t winner);
  void NetRank_ComputeBothSides();

 private:
  void Both(int32_t k, const std::function<void(OnlinePlayerRecord&)>& f);
  void FillUploadRecords(int32_t winner, int32_t chara[2], bool first_match, uint64_t server_time);
  void ApplyRatings(int32_t winner, const int32_t chara[2], const bool random[2]);

  StandingGameData* game_;
  std::unique_ptr<OnlinePlayerRecord> own_;
  std::unique_ptr<OnlinePlayerRecord> sides_[2];
  std::unique_ptr<OnlinePlayerRecord> menu_;
  StandingSession session_;
  RankingPointsSnapshot snapshot_;
  int32_t series_wins_[2] = {};
  uint64_t series_opponent_ = 0;
  int32_t series_local_side_ = 0;
  ClassReport class_reports_[2];
  DisplayResult display_[2];
  MatchReport report_;
  UploadSummary summary_;
  BoardEntryRecord board_best_;
  BoardEntryRecord board_chara_;
  int32_t upload_status_[kUploadStatusSlots] = {};
  LeaderboardUploads uploads_;
  std::unique_ptr<int8_t[]> frames_;
  int32_t frame_pos_ = 0;
  int32_t frame_average_ = 0;
  int32_t frame_minimum_ = 0;
};

// The grade of an average frame rate (with the match's minimum): 5 for 60
// and more with no frame below 60, 4 for 58 or 59 (or 60 with a minimum of
// 58 or 59), 3 below that, 2 for 55..57, 1 for any lower average.
int32_t FrameRateGrade_Of(int32_t average, int32_t minimum);

}  // namespace online
