// Public header of src/online (namespace online): result uploads to the
// leaderboards. Every upload is one score request (with a game-info block
// that describes the result, big-endian and beginning with the format word
// 4, and for the match report a large attached block) held in one of eight
// upload slots, started on its own worker and polled once a frame by its
// caller on the game thread.
//
// A slot is empty, running (pending, request running) or finished
// (pending, result code kept). Starting an upload in a slot first ends and
// deletes what it still holds; an upload that cannot start leaves its code
// (or -1 without a request) in the slot. Results are not retried.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "online/net_select_entry.h"

namespace online {

class CNpCppWebApiLeaderboardsRecordScore;
class OnlineLayer;

inline constexpr int32_t kUploadSlots = 8;
inline constexpr uint32_t kUploadBlockVersion = 4;
inline constexpr size_t kUploadTextBytes = 48;
inline constexpr int32_t kBoardBestCharacter = 510;
inline constexpr int32_t kBoardCharacterBase = 511;
inline constexpr int32_t kBoardBestPoints = 27;
inline constexpr int32_t kBoardRankWins = 30;
inline constexpr int32_t kBoardWinStreak = 150;
inline constexpr int32_t kBoardMonthlyWins = 180;
// Characters 27 and up rank on the boards from 1000 (character + 973).
inline constexpr int32_t kBoardHighCharaOffset = 973;
// The largest replay file a match puts on the replay board: the size of a
// stored replay slot, which is also the most a board download reads.
inline constexpr int32_t kMatchReplayMaxBytes = 31368;
// The replay board's kind of a ranked matchmaking match.
inline constexpr int32_t kRankMatchReplayKind = 0;
// The slots a match's replay uploads take (the total board, then each
// side's character board); the end stage's uploads are over by then.
inline constexpr int32_t kReplayUploadSlots = 3;

// Result kinds 0,1 → 2000 + value, 2..5 → 2100 + value, 6..8 → 2200 +
// value, 9 → 2300 + value; -1 for any other kind.
int32_t GetLeaderboardId(int32_t kind, int32_t value);
// 2099, 2199, 2299, 2399 for the same groups; -1 otherwise.
int32_t GetLeaderboardTotalId(int32_t kind);
// The points board of a character: the character below 27, else + 973.
int32_t CharacterPointsBoard(int32_t chara);

struct MatchReport {
  uint32_t valid = 0;
  int32_t points[2] = {};
  int32_t chara[2] = {};
  CNetMemberId colour[2];
  uint32_t word[2] = {};
  char text[2][kUploadTextBytes] = {};
  uint16_t class_level[2] = {};
  uint16_t class_step[2] = {};
  uint64_t id[2] = {};
  uint8_t ratio_flag[2] = {};
  int32_t winner = -1;
  uint64_t server_time = 0;
  // The binary block that goes as the large attached data.
  std::vector<uint8_t> binary;
};

struct UploadSummary {
  uint32_t valid = 0;
  int32_t chara_used = 0;  // 40 under random select
  int32_t chara_used_points = 0;
  CNetMemberId colour_used;
  int32_t best_chara = -1;
  int32_t best_points = 0;
  CNetMemberId best_colour;
  int32_t rank_matches = 0;
  int32_t rank_wins = 0;
  int32_t win_streak = 0;
  int32_t month_matches = 0;
  int32_t month_wins = 0;
  uint8_t ratio_flag = 0;
  uint32_t word = 0;
  char text[kUploadTextBytes] = {};
  uint16_t class_level = 0;
  uint16_t class_step = 0;
  int32_t chara_played = 0;
  CNetMemberId colour_played;
};

struct BoardEntryRecord {
  uint32_t valid = 0;
  int32_t chara = 0;
  int32_t rating = 0;
  CNetMemberId colour;
  uint8_t ratio_flag = 0;
  uint32_t word = 0;
  char text[kUploadTextBytes] = {};
  uint16_t class_level = 0;
  uint16_t class_step = 0;
};

// The single-player result screens' records.
struct ResultRecordA {
  int32_t kind = 0;
  CNetMemberId colour;
  int32_t score = 0;
  uint32_t word = 0;
  char text[kUploadTextBytes] = {};
  uint16_t words[2] = {};
  uint8_t byte = 0;
};
struct ResultRecordC {
  int32_t kind = 0;
  CNetMemberId colour;
  uint32_t word = 0;
  int64_t score = 0;
  uint32_t word2 = 0;
  char text[kUploadTextBytes] = {};
  uint16_t words[2] = {};
  uint8_t byte = 0;
};

// The attached blocks, as the uploads send them (tests and readers).
std::vector<uint8_t> MatchReportBlock(const MatchReport& r);
std::vector<uint8_t> RankScoreBlock(const BoardEntryRecord& r);
std::vector<uint8_t> IndexScoreBlock(const UploadSummary& s);
std::vector<uint8_t> Board27Block(const UploadSummary& s);
std::vector<uint8_t> Board30Block(const UploadSummary& s);
std::vector<uint8_t> Board150Block(const UploadSummary& s);
std::vector<uint8_t> Board180Block(const UploadSummary& s);
std::vector<uint8_t> ScoreABlock(const ResultRecordA& r, bool flag_word);
std::vector<uint8_t> ScoreCBlock(const ResultRecordC& r);

class LeaderboardUploads {
 public:
  explicit LeaderboardUploads(OnlineLayer* layer) : layer_(layer) {}
  ~LeaderboardUploads();
  LeaderboardUploads(const LeaderboardUploads&) = delete;
  LeaderboardUploads& operator=(const LeaderboardUploads&) = delete;

  // 1 when started; else 0 with the slot's code kept.
  int32_t LeaderboardUpload_Start(int32_t slot, int32_t board, const MatchReport& report);
  // A finished match's report with its replay file (report.binary) on the
  // replay board of `kind`: slot 0 to the kind's total board, slots 1 and 2
  // to each side's character board (one upload when both sides played the
  // same character). Returns how many started; 0, said in `why`, for a
  // report that is not valid or a replay that is empty or longer than
  // kMatchReplayMaxBytes (nothing is sent then).
  int32_t StartReplayUploads(const MatchReport& report, int32_t kind, std::string* why);
  // total: slot 0 to the kind group's board (90, 120, 60); else slot 1 to
  // the kind's own board.
  int32_t LeaderboardRecord_StartScoreA(bool total, const ResultRecordA& r);
  int32_t LeaderboardRecord_StartScoreB(bool total, const ResultRecordA& r);
  int32_t LeaderboardRecord_StartScoreC(bool total, const ResultRecordC& r);
  // best: slot 5, board 510; else slot 6, board 511 + character. Nothing
  // (0) for a missing or invalid record.
  int32_t LeaderboardRecord_StartRankScore(bool best, const BoardEntryRecord* r);
  int32_t LeaderboardRecord_StartIndexScore(const UploadSummary& s);
  int32_t LeaderboardRecord_StartBoard27(const UploadSummary& s);
  int32_t LeaderboardRecord_StartBoard30(const UploadSummary& s);
  int32_t LeaderboardRecord_StartBoard150(const UploadSummary& s);
  int32_t LeaderboardRecord_StartBoard180(const UploadSummary& s);
  // The session's uploads after a rank match: the five summary uploads
  // when the summary is valid, then the best character's rank score.
  void StartPostMatchUploads(const UploadSummary& s, const BoardEntryRecord& best);

  // 0 when the slot is not pending; 1 while its request runs; once it has
  // finished the result is kept (pending stays set) and 0 answered.
  int32_t LeaderboardRequest_Poll(int32_t slot);
  int32_t LeaderboardRequest_GetResult(int32_t slot) const;
  bool IsPending(int32_t slot) const;
  bool IsRunning(int32_t slot) const;
  void LeaderboardRequest_Terminate(int32_t slot);
  void LeaderboardRequests_CancelAll();
  // Cancels every slot and sets the board service up again.
  void LeaderboardRequests_Setup();
  // The board a slot's last upload went to (-1 none): tests.
  int32_t SlotBoard(int32_t slot) const;

 private:
  int32_t Start(int32_t slot, int32_t board, int64_t score, const std::vector<uint8_t>& info,
                const std::vector<uint8_t>* large);
  static bool InRange(int32_t slot) { return slot >= 0 && slot < kUploadSlots; }

  OnlineLayer* layer_;
  CNpCppWebApiLeaderboardsRecordScore* requests_[kUploadSlots] = {};
  int32_t boards_[kUploadSlots] = {-1, -1, -1, -1, -1, -1, -1, -1};
  uint8_t pending_[kUploadSlots] = {};
  int32_t results_[kUploadSlots] = {};
};

}  // namespace online
