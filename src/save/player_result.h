// Public header of src/save (namespace save): the players' profiles.
//
// A profile (`CPlayerResult`) keeps a player's grades, match counts and
// per-character counters and is saved when the player leaves or a long
// countdown starts. Profiles are not kept on disk yet: per-player results
// are off, and saving one has nothing to write. Each side has one profile
// slot for the life of the process, which the match results write into
// (match/match_record.h); the profile store replaces this implementation
// with its loaded profiles, and its callers stay as they are.
#pragma once

#include <cstdint>
#include <string>

// A player profile record: the parts the battle's result flow, the player
// plates and the network screens read (the profile store keeps the rest
// when it is built).
struct CPlayerResult {
  // The counter block: 32-bit counters in little-endian bytes, as the
  // profile file holds them.
  static constexpr int32_t kCounterCount = 64;
  uint8_t counters[kCounterCount * 4] = {};
  std::string display_name;
  // The storefront's persona name, and the request to take it over as the
  // display name.
  std::string persona_name;
  uint8_t name_refresh = 0;
  int32_t kind = 0;
  std::string name;

  // Per character (rows 0 to 38, row 39 the totals): matches against each
  // opponent character (column 39: every offline match), the wins among
  // them, the online rating pair and the session win counter (current,
  // best). Counts stop at 65535.
  static constexpr int32_t kCharas = 40;
  static constexpr int32_t kTotalRow = 39;
  int32_t active = 1;  // the rows change only while set
  int32_t guest = 0;   // a guest is rated 0 and never saved
  int32_t in_use = 0;
  uint16_t battles[kCharas][kCharas] = {};
  uint16_t wins[kCharas][kCharas] = {};
  int32_t rating[kCharas][2] = {};
  int32_t session_current[kCharas] = {};
  int32_t session_best[kCharas] = {};
  // The single-play bests per character and overall: score attack's sort
  // key, time attack's total time (frames, 0 none), survival's most wins,
  // and whether each mode was played with the character.
  uint64_t best_score[kCharas] = {};
  uint64_t overall_score = 0;
  int32_t best_time[kCharas] = {};
  int32_t overall_time = 0;
  int32_t most_wins[kCharas] = {};
  int32_t overall_wins = 0;
  uint8_t played[3][kCharas] = {};

  // One more match of `chara` against `opponent` (a win with `won`); then
  // every total row and column is summed again. Nothing for a character
  // outside 0..39 or while not active.
  void AddCharaCount(int32_t chara, int32_t opponent, int32_t won);
  // The character's session counter; its best (and row 39's) follows it
  // while active.
  void SetCharaCounter(int32_t chara, int32_t value);
  // The character's rating while active; then counter word 4 becomes the
  // first character with the highest rating above 0 (kept without one),
  // and row 39's rating pair becomes 0.
  void SetCharaValueAndTotal(int32_t chara, int32_t value);  // Grade points of bonus `index` of the play bonus table (0 a game's
  // start, 1 a versus win, 2 a versus start, 3 the day's bonus; another
  // index adds nothing): counter word 1 gains them (never capped), word 2
  // becomes the level they reach and word 3 the points still missing to
  // the next level.
  void AddGradePoints(int32_t index);
};

// The play bonus table's grade points by index and the level rule: level
// L is reached at LevelVal_Base + LevelVal_Plus x L x (L - 1) / 2 points.
struct PlayBonusTable {
  int32_t bonus[4] = {24, 12, 0, 0};
  int32_t level_base = 100;
  int32_t level_plus = 1;
};
PlayBonusTable& GetPlayBonusTable();
inline constexpr const char* kPlayBonusTablePath = "./System/PlayBonusTbl.txt";
// Start-up: the table back to its defaults (24, 12, 0, 0; base 100, step
// 1), then read from the script's root table "PlayBonus_Table": "GameStart"
// (index 0), "VsStart" (index 2, by default the versus win's 12), "VsWin"
// (index 1, by default what "VsStart" gave), "DayBonus" (3),
// "LevelVal_Base" and "LevelVal_Plus", each keeping its value when missing.
// A file that cannot be run keeps the defaults (false).
bool PlayBonusTable_Load(const char* path = kPlayBonusTablePath);
// The table's value of `index` (0 outside 0..3).
int32_t PlayBonus_Get(int32_t index);
int32_t Level_Threshold(int32_t level);
// 1 for 0 points; else the lowest level L >= 1 whose threshold lies above
// the points (a threshold of 0 or less stops the search at L).
int32_t Level_FromPoints(int32_t points);
inline constexpr int32_t kCounterGradePoints = 1;
inline constexpr int32_t kCounterLevel = 2;
inline constexpr int32_t kCounterPointsToNext = 3;

// Writes counter number `index` (little-endian); nothing outside the block.
void PlayerRecord_SetCounter(CPlayerResult* record, int32_t index, int32_t value);

// Counter number `index` of the record's counter block; 0 for an index
// outside the block.
int32_t PlayerRecord_GetCounter(const CPlayerResult& record, int32_t index);
// The record's display name. Online, or when the record asks for it, the
// name is first refreshed from the persona name (the request is then
// answered).
const std::string& PlayerRecord_GetDisplayName(CPlayerResult* record);
// The record's name text only when its kind word is 2, else an empty text;
// the kind word with it.
struct PlayerRecordName {
  std::string name;
  int32_t kind = 0;
};
PlayerRecordName PlayerRecord_GetNameIfKind2(const CPlayerResult& record);

namespace save {

// Whether per-player results are in use (a process-wide flag; off).
bool UsesPlayerResults();
// Saves the side's profile (0 or 1; any other side is ignored).
void SavePlayerResult(int32_t side);

// A side's profile slot (0 or 1; any other side reads side 0's): whether
// it holds a profile, whether its player plate is hidden, and the profile.
// The plain store holds one profile per side from the start.
struct ProfileSlot {
  int32_t holds_profile = 1;
  int32_t plate_hidden = 0;
  CPlayerResult profile;
};
ProfileSlot& GetProfileSlot(int32_t side);
// Both slots back to their start (tests, a new profile store).
void ResetProfileSlots();

}  // namespace save
