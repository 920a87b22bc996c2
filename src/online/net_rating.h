// Public header of src/online (namespace online): the arithmetic of a
// player's online standing on an `OnlinePlayerRecord`: the Elo-style
// ratings (overall, per character, random select, the all-characters best
// value), the look-ups the menus and boards use, the rank class (ten levels
// of four steps moved by class points after each rank match), and the
// point grades matchmaking pairs players by. Pure functions and small
// updates, game thread only.
#pragma once

#include <cstdint>

#include "online/online_player_record.h"

namespace online {

// ---- ratings

// ((won ? 1 : 0) - e) x k with e = 1 / (10^((opponent - own) / 400) + 1)
// in single precision, rounded half away from zero.
int32_t CalcEloDelta(int32_t own, int32_t opponent, bool won, int32_t k);
// 40 for 0..4 games, 32 for 5..9, 24 from 10 (a frozen count counts as many).
int32_t RatingKFactor(int32_t games);
// max(rating, overall - 200); an unset (negative) rating counts as the
// default rating.
int32_t EffectiveCharaRating(int32_t rating, int32_t overall);
// max(overall - 200, 1500).
int32_t NetRating_DefaultFor(int32_t overall);

// The rating shown for a character: -1 when there is no record, its class
// level is below 8, or c is 39 without a best value; negative (provisional)
// below 10 games.
int32_t GetCharaRating(const OnlinePlayerRecord* record, int32_t c);
bool NetRating_IsRanked(const OnlinePlayerRecord* record, int32_t c);
int32_t NetRating_CharaOrBest(const OnlinePlayerRecord* record, int32_t c);
bool NetRating_HasRating(const OnlinePlayerRecord* record, int32_t c);
bool NetRating_IsProvisional(const OnlinePlayerRecord* record, int32_t c);
bool NetRating_IsEstablished(const OnlinePlayerRecord* record, int32_t c);
// The character (0..38, or 40) with the most ranking points among those
// with rank matches; -1 for none.
int32_t NetRating_FindBestEntry(const OnlinePlayerRecord* record);
int32_t NetRating_BestPoints(const OnlinePlayerRecord* record);
// The highest rating among characters with 10 or more games; -1 for none.
int32_t NetRating_BestEstablished(const OnlinePlayerRecord* record);
int32_t NetRating_MostPlayed(const OnlinePlayerRecord* record);

// ---- the rank class

inline constexpr int32_t kClassLevels = 10;
inline constexpr int32_t kClassSteps = 4;
// Rank class reports the result screen reads (one per side).
struct ClassReport {
  int32_t direction = 0;  // 1 promoted, -1 demoted, 0 same
  int32_t old_level = 0, new_level = 0;
  int32_t old_step = 0, new_step = 0;
  int32_t old_points = 0, new_points = 0;
};

// level x 4 + step, or -1 out of range.
int32_t NetIcon_GetIndex(int32_t level, int32_t step);
// The class points table; 0 for a level outside 0..9.
int32_t ClassPointsFor(int32_t own_level, bool won, int32_t opponent_level);
void ClassStepUp(OnlinePlayerRecord* record);
void ClassStepDown(OnlinePlayerRecord* record, bool demotion);
// One side's class after a rank match that was not a draw.
ClassReport NetRank_ApplyClassPoints(OnlinePlayerRecord* record, bool demotion, int32_t own_level,
                                     int32_t opponent_level, bool won);

// ---- point grades

// 0 for points <= 0; 5 below 1600, 4 below 3300, 3 below 5000, 2 below
// 8300, 1 from 8300.
int32_t GetPointRankGrade(int64_t points);
// RoomRule_SlotLimit: 8 for grade 2, 6 for 3, 4 for 4, 2 for 5, the
// largest int for 1 and 0.
int32_t RoomRule_SlotLimit(int32_t grade);
struct RankRecord {
  int32_t kind = 0;  // 1 = ranked
  uint8_t ranked = 0;
  uint32_t points = 0;
};
// The grade a ranked record without points takes (the lowest).
inline constexpr int32_t kNewcomerGrade = 5;
// The grade value, -1 unranked; a ranked record without points is a
// newcomer's, of the lowest grade.
int32_t RankRecord_GetGradeIndex(const RankRecord& record);
// Range setting 1 accepts values below 3, 2 below 5, 3 below 7, 4 below 9.
bool IsSlotInRoomCapacity(int32_t range_setting, int32_t value);
// The grade value when negative or accepted by the range; else -2.
int32_t RankRecord_GetGradeInRange(const RankRecord& record, int32_t range_setting);
int32_t RatingClassIndex(int32_t rating);
inline constexpr int32_t RatingClassLast() { return 15795; }
int32_t PointsBaseOfKind(int32_t kind);

}  // namespace online
