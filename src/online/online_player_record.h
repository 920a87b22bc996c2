// Public header of src/online (namespace online): `OnlinePlayerRecord`,
// everything the online modes keep about one player (identity and card
// summary, class, ratings, ranking points, match counters by character and
// by opponent character, win streaks, monthly counters, result windows,
// the selection and colour choices, and a 100-match log), with the record
// operations and its stored format.
//
// Counters are signed 32-bit; one holding -1 is frozen: raising it leaves
// it at -1 (and the largest value stays the largest). Game thread only.
//
// Stored format: 95,510 bytes, big-endian, version 4 when written; versions
// 0 to 3 (an older 29-character layout, without some fields) are read and
// upgraded. A record that is shorter than its version's layout, newer than
// version 4, or holds a character, colour or class value outside its range
// is refused: the reader answers false and the record is left as it was,
// so the caller resets the statistics instead of trusting it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "online/net_select_entry.h"

namespace online {

inline constexpr int32_t kStoredRecordVersion = 4;
inline constexpr size_t kStoredRecordBytes = 95510;
// The zero-filled buffer the writer builds into (and the largest download
// the reader takes).
inline constexpr size_t kStoredRecordBuffer = 153600;
inline constexpr int32_t kInitialRating = 1500;

inline constexpr int32_t kMatchLogRows = 256;
inline constexpr int32_t kMatchLogSlots = 100;
// Rows of the match log with a meaning here.
inline constexpr int32_t kLogYear = 0, kLogMonth = 1, kLogDay = 2, kLogHour = 3, kLogMinute = 4, kLogChara = 5,
                         kLogResult = 10, kLogMaxRowA = 25, kLogMaxRowB = 26;

inline constexpr int32_t kEntryWords = 249;
// Words of an `OnlineCharaEntry`; j is the opponent index 0..40.
inline constexpr int32_t kWPoints = 0;
inline constexpr int32_t kWMatches = 1;        // + j
inline constexpr int32_t kWWins = 42;          // + j
inline constexpr int32_t kWStreak = 83;        // + j
inline constexpr int32_t kWBestStreak = 124;   // + j
inline constexpr int32_t kWMonthMatches = 165; // + j
inline constexpr int32_t kWMonthWins = 206;    // + j
inline constexpr int32_t kWRating = 247;
inline constexpr int32_t kWGames = 248;

struct OnlineCharaEntry {
  int32_t w[kEntryWords] = {};
};

// The 104 results last recorded (bit 0 of byte 0 the newest, 1 = won).
struct ResultWindow {
  uint8_t bits[13] = {};
  uint32_t count = 0;  // at most 100
  uint32_t wins = 0;   // among the last 100
  void Push(bool won);
  void Recount();
  bool Bit(int32_t i) const { return (bits[i / 8] >> (i % 8) & 1) != 0; }
};

struct MatchLog {
  uint16_t slot[kMatchLogRows][kMatchLogSlots] = {};
  uint32_t total[kMatchLogRows] = {};
  uint32_t max_a = 0;  // row 25's largest slot
  uint32_t max_b = 0;  // row 26's largest slot

  void Push(int32_t row, uint16_t value);
  void Set(int32_t row, int32_t slot_index, uint16_t value);
  void Recount(int32_t row);
  void RecountAll();
  uint32_t RowMax(int32_t row) const;
  void Clear() { *this = MatchLog(); }
};

// The card summary a member summary message carries.
struct MemberSummary {
  uint64_t id = 0;
  uint32_t card_items[4] = {};
  uint8_t panel_kinds[3] = {};
  uint32_t panel_values[3][3] = {};
  char name[64] = {};
  uint32_t card_word = 0;
  uint8_t chara_bytes[kNetEntries] = {};
};

// The copy kept with the stored record.
struct StoredSummary {
  uint64_t id = 0;
  uint32_t card_items[4] = {};
  uint8_t panel_kinds[3] = {};
  uint32_t panel_values[3][3] = {};
  char name[64] = {};
};

// A 64-bit storefront id with its decimal text.
struct NetIdRecord {
  uint8_t valid = 0;
  uint64_t id = 0;
  char text[24] = {};
};
NetIdRecord MakeNetIdRecord(uint64_t id);

// Filter of MatchLog_Filter.
struct MatchLogFilter {
  int32_t count_kind = 0;   // 0: 100 matches, 1: 10, 2: 1; else none
  int32_t date_kind = 0;    // 0 any, 1 this month, 2 today
  int32_t chara_kind = 0;   // 0 any, 1 the character `chara_id`
  int32_t chara_id = 0;
  int32_t result_kind = 0;  // 0 any, 1 won, 2 lost or drawn
};

struct OnlinePlayerRecord {
  // 1.
  uint64_t disconnect_count = 0;
  uint64_t match_count = 0;
  // 2.
  uint16_t match_filter = 0;
  // 3.
  MemberSummary summary;
  // 4.
  uint32_t version = 0;
  uint32_t header_word = 0;
  // 5.
  StoredSummary stored;
  // 6.
  uint16_t update_year = 0;
  uint16_t update_month = 0;
  // 7.
  uint32_t class_level = 0;
  int32_t class_points = 0;
  uint32_t class_step = 0;
  uint32_t frame_grade = 0;
  // 8 (not stored).
  uint32_t session_words[2] = {};
  // 9.
  uint32_t word_a = 0;
  uint8_t flag_f = 0;
  uint32_t word_b = 0;
  uint32_t word_c = 0;
  uint64_t opponent_v = 0;
  // 10.
  int32_t overall = kInitialRating;
  // 11: {played, won, current streak} per character.
  int32_t player_match[kNetEntries][3] = {};
  // 12.
  OnlineCharaEntry entries[kNetEntries];
  // 13.
  int32_t casual[kNetEntries] = {};
  // 14.
  uint32_t stored_time = 0;
  // 15.
  uint32_t loader_words[2] = {};
  uint32_t word15 = 0xFFFFFFFFu;
  // 16.
  VsSelectEntry select;
  // 17.
  CNetMemberId colours[kNetEntries];
  // 18.
  ResultWindow windows[kNetEntries];
  // 19.
  MatchLog log;
  // 20.
  uint32_t words16[16] = {};

  OnlinePlayerRecord();
  void Reset();
  void ResetStats();
  void CopyFrom(const OnlinePlayerRecord& other);

  // Counters.
  void SetDisconnectCount(int64_t v) { disconnect_count = v < 0 ? 0 : static_cast<uint64_t>(v); }
  void SetMatchCount(int64_t v) { match_count = v < 0 ? 0 : static_cast<uint64_t>(v); }
  void RaiseDisconnectCount();
  void RaiseMatchCount();
  void RaiseBoth() {
    RaiseDisconnectCount();
    RaiseMatchCount();
  }
  // CNetPlayerStats::IsOverRatio: too many disconnects for the matches.
  bool IsOverRatio() const;

  // Summary setters keep both copies equal.
  void SetStoredId(uint64_t id);
  void SetName(const char* name);
  void SetCardItem(int32_t i, uint32_t v);
  void SetPanelKind(int32_t i, uint8_t kind);
  void SetPanelValue(int32_t panel, int32_t i, uint32_t v);
  void SetClass(uint32_t level, uint32_t step, int32_t points);
  void SetOpponentV(uint32_t low, uint32_t high) { opponent_v = static_cast<uint64_t>(high) << 32 | low; }
  NetIdRecord OpponentIdRecord() const { return MakeNetIdRecord(opponent_v); }

  // Ranking points and ratings.
  int32_t Points(int32_t k) const { return entries[k].w[kWPoints]; }
  void SetRankingPoints(int32_t k, int32_t value);
  void RefreshBest();  // NetRating_GetBestValue
  void SetCharaRating(int32_t k, int32_t value);
  void SetOverall(int32_t value) { overall = value < 0 ? 0 : value; }
  int32_t OverallOrDefault() const { return overall < 0 ? kInitialRating : overall; }
  void RaiseGames(int32_t k);
  void ResetAllRatings();

  // Statistics after a match.
  void AddRankStats(int32_t c, bool own_random, int32_t o, bool opponent_random, bool won, int32_t year,
                    int32_t month);
  void AddPlayerMatchStats(int32_t c, bool won);
  void AddCasual(int32_t c, bool with_total = true);
  void StampDate(int32_t year, int32_t month);

  // The stored format. Serialize writes kStoredRecordBytes into out (at
  // least that long) and returns that count.
  size_t Serialize(uint8_t* out, size_t size, uint32_t server_time) const;
  std::vector<uint8_t> Serialize(uint32_t server_time) const;
  bool Deserialize(const uint8_t* data, size_t size);

  // Shared by the stored format and the profile message: offsets 8..41,569.
  void WriteProfileSection(BeWriter& w) const;
  // Reads the same section as a given version wrote it into this record;
  // false when it is short or a value is out of range.
  bool ReadProfileSection(BeReader& r, uint32_t version);
};

// Counter helpers: raise unless frozen (-1), stopping at the largest value.
void RaiseCounter(int32_t* v);

// The length of the stored layout of a version 0..4 (0 for others).
size_t StoredRecordLength(uint32_t version);

// Copies into `record`'s log, packed from slot 0, every match of `log`
// that passes the filter (at most 100, 10 or 1 of them). The date filter
// compares with the given server date.
class CharaIdTable {
 public:
  virtual ~CharaIdTable() = default;
  virtual int32_t CharaIdAt(int32_t index) = 0;
};
void MatchLog_Filter(const MatchLogFilter& filter, const MatchLog& log, int32_t year, int32_t month, int32_t day,
                     CharaIdTable* charas, OnlinePlayerRecord* record);

}  // namespace online
