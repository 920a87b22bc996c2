// Public header of src/netmenu (namespace netmenu): the online boards'
// numbering and the entries' attached data.
//
// Every leaderboard is named by a number: group 0 holds the eight ranking
// kinds (ratings, wins, counts, times; each overall and, for most, per
// character), group 1 the four replay kinds. An entry's attached data is
// big-endian in one of four ranking layouts (A to D) or the replay
// record; texts end at their first NUL within their field. The data comes
// from the service, so every decoder checks the length it is given and
// refuses data too short for its layout (the row then shows a
// placeholder). Pure functions, any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace netmenu {

inline constexpr int32_t kRankingBoardKinds = 8;
inline constexpr int32_t kReplayBoardKinds = 4;
// The character number of the overall board ("all characters").
inline constexpr int32_t kBoardAllCharacters = 39;
inline constexpr int32_t kBoardNameBytes = 48;
inline constexpr size_t kBoardLayoutBytes = 80;
inline constexpr size_t kBoardLayoutDBytes = 84;
inline constexpr size_t kReplayRecordBytes = 182;
inline constexpr size_t kReplayPlayerBytes = 87;

// The board numbers; -1 for a group, kind or character that has none.
int32_t GetOverallBoardNumber(int32_t group, int32_t kind);
int32_t GetCharacterBoardNumber(int32_t group, int32_t kind, int32_t chara);
// Ranking kinds 1 to 3 keep only their overall board.
bool BoardKindHasCharacters(int32_t group, int32_t kind);

// A colour selection as the entries carry it: the colour number, then six
// custom colour values.
struct BoardColour {
  bool valid = false;
  int16_t values[7] = {};
};

// One decoded ranking entry.
struct RankingEntry {
  // 1, 2, 3 placeholders (not asked yet, asked, not there), 4 an entry.
  int32_t state = 0;
  int32_t rank = 0;
  uint64_t user = 0;
  int64_t score = 0;
  uint32_t tag = 0;
  bool mark = false;
  int32_t chara = -1;
  int16_t icon_kind = 0;
  int16_t icon_variant = 0;
  uint32_t extra = 0;
  uint32_t games = 0;
  char name[kBoardNameBytes + 1] = {};
  BoardColour colour;
  bool own = false;
};

// The layout of a ranking kind: 'A', 'B', 'C', 'D', or 0 for none.
char RankingLayoutOf(int32_t kind);
// Decodes the attached data of a ranking kind into *out (score, rank and
// user are the caller's); false when the data is shorter than its layout
// or the kind has none.
bool DecodeRankingData(int32_t kind, const uint8_t* data, size_t size, RankingEntry* out);

struct ReplayPlayer {
  int32_t chara = -1;
  uint32_t value_a = 0;
  uint32_t value_b = 0;
  char name[kBoardNameBytes + 1] = {};
  int16_t icon_kind = 0;
  int16_t icon_variant = 0;
  BoardColour colour;
  uint64_t user = 0;
  bool mark = false;
};

struct ReplayEntry {
  int32_t state = 0;
  int32_t rank = 0;
  uint64_t user = 0;
  uint32_t tag = 0;
  ReplayPlayer players[2];
  int32_t winner = 0;
  // The shared file the entry carries (the replay), all ones none.
  uint64_t ugc = ~uint64_t{0};
  // When the match was recorded (the entry's score, a time), local time;
  // year 0 when it cannot be told.
  int16_t year = 0, month = 0, day = 0, hour = 0, minute = 0;
};

// Decodes a replay record; false when it is short. An icon kind outside
// 0..9 becomes 0; a winner of -1 (nobody won) is kept, any other outside
// 0..1 is refused.
bool DecodeReplayRecord(const uint8_t* data, size_t size, ReplayEntry* out);
// The record's bytes (the upload side and tests).
void EncodeReplayRecord(const ReplayEntry& entry, uint8_t out[kReplayRecordBytes]);

// "1,234,567"; negatives keep their sign.
std::string FormatGroupedCount(int64_t value);
// A rating with separators; a negative one is the placeholder "-,---".
std::string FormatRatingValue(int64_t value);
// Whole percent of part over total: "0" for no total, at most "100".
std::string FormatPercent(int64_t part, int64_t total);
// A time score in hundredths of a second as "mm:ss:cc"; a zero (no time)
// and anything past the cap show "99:59:99".
std::string FormatBoardTime(int64_t hundredths);
// The wins and losses layout D shows: the score and games minus the score,
// each capped at 999,999 (a loss count below zero shows 0).
int64_t BoardWins(const RankingEntry& e);
int64_t BoardLosses(const RankingEntry& e);
// The win rate layout D shows: all the wins over all the games. The caps
// are the columns' only: a player past 999,999 wins keeps the true rate.
std::string BoardWinRate(const RankingEntry& e);
// The value column of a ranking kind, as it is drawn.
std::string RankingValueText(int32_t kind, const RankingEntry& e);

}  // namespace netmenu
