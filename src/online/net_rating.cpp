/*
 * Works out ratings, rank class and matchmaking grades from a player's record. The rating look-ups
 * only read the record, and answer a null record or an index out of range with a fixed value such
 * as -1 or false. The class changes through NetRank_ApplyClassPoints, which looks up the points
 * for a result, adds them and lets the step functions move level and step. For matchmaking, points
 * become a grade, the grade a slot value, and the range setting then accepts or refuses that
 * value.
 */
#include "online/net_rating.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace online {

namespace {

// A frozen count (-1) counts as many games.
bool GamesAtLeast(int32_t games, int32_t n) { return games == -1 || games >= n; }

// Does no bounds check; callers test InEntries first or loop over valid indices.
const OnlineCharaEntry& Entry(const OnlinePlayerRecord& r, int32_t c) { return r.entries[c]; }
bool InEntries(int32_t c) { return c >= 0 && c < kNetEntries; }

// Class points by own level (row), result and opponent level (column).
constexpr int8_t kClassPointsWon[kClassLevels][kClassLevels] = {
    {100, 100, 100, 100, 100, 100, 100, 100, 100, 100},
    {40, 80, 80, 80, 80, 80, 80, 80, 80, 80},
    {15, 30, 60, 60, 60, 60, 60, 60, 60, 60},
    {0, 7, 15, 30, 30, 30, 30, 30, 30, 30},
    {0, 0, 7, 12, 25, 25, 25, 25, 25, 25},
    {0, 0, 0, 6, 10, 20, 20, 20, 20, 20},
    {0, 0, 0, 0, 6, 10, 20, 20, 20, 20},
    {0, 0, 0, 0, 0, 6, 10, 20, 20, 20},
    {0, 0, 0, 0, 0, 4, 6, 10, 20, 20},
    {0, 0, 0, 0, 0, 2, 4, 6, 10, 20},
};
// A loss costs most between equal levels, -20 on the diagonal, and less the further apart the two
// are. From own level 3 up, a loss to a much weaker opponent costs 0, which leaves the class
// untouched.
constexpr int8_t kClassPointsLost[kClassLevels][kClassLevels] = {
    {-20, -10, -5, -5, -5, -5, -5, -5, -5, -5},
    {-10, -20, -10, -5, -5, -5, -5, -5, -5, -5},
    {-5, -10, -20, -10, -5, -5, -5, -5, -5, -5},
    {0, -5, -10, -20, -10, -5, -5, -5, -5, -5},
    {0, 0, -6, -10, -20, -10, -5, -5, -5, -5},
    {0, 0, 0, -6, -10, -20, -10, -5, -5, -5},
    {0, 0, 0, 0, -6, -10, -20, -10, -5, -5},
    {0, 0, 0, 0, 0, -6, -10, -20, -10, -6},
    {0, 0, 0, 0, 0, -4, -6, -10, -20, -10},
    {0, 0, 0, 0, 0, -2, -4, -6, -10, -20},
};

// Both threshold lists must stay in ascending order: the grade loop stops at the first one above
// the points, and its result depends on how many it passed.
constexpr int32_t kGradeThresholds[] = {1600, 3300, 5000, 8300};
constexpr int32_t kRatingClassThresholds[] = {-65535, 801, 2467, 4133, 5799, 7465, 9131, 10797, 12463, 14129, 15795};

}  // namespace

// Equal ratings give e = 0.5, so k = 40 yields +20 or -20. For 1500 against 1900, e is about 0.09,
// and k = 24 yields +22 for a win and -2 for a loss.
int32_t CalcEloDelta(int32_t own, int32_t opponent, bool won, int32_t k) {
  const float e = 1.0f / (std::pow(10.0f, static_cast<float>(opponent - own) / 400.0f) + 1.0f);
  const float x = ((won ? 1.0f : 0.0f) - e) * static_cast<float>(k);
  return x >= 0 ? static_cast<int32_t>(std::floor(x + 0.5f)) : -static_cast<int32_t>(std::floor(-x + 0.5f));
}

int32_t RatingKFactor(int32_t games) {
  // The frozen count has to be tested by itself: as a plain number, -1 would fall through to 40.
  if (games == -1 || games >= 10) return 24;
  return games >= 5 ? 32 : 40;
}

int32_t NetRating_DefaultFor(int32_t overall) { return std::max(overall - 200, kInitialRating); }

// The default replaces an unset rating before the floor applies. With an overall of 1900, a rating
// of 1550 is raised to 1700.
int32_t EffectiveCharaRating(int32_t rating, int32_t overall) {
  if (rating < 0) rating = NetRating_DefaultFor(overall);
  return std::max(rating, overall - 200);
}

int32_t GetCharaRating(const OnlinePlayerRecord* record, int32_t c) {
  if (record == nullptr || record->class_level < 8 || !InEntries(c)) return -1;
  const OnlineCharaEntry& e = Entry(*record, c);
  if (c == kEntryAll) return e.w[kWRating] < 0 ? -1 : e.w[kWRating];
  int32_t r = e.w[kWRating];
  // Without games the stored rating is ignored in favour of the default drawn from the overall
  // rating.
  if (e.w[kWGames] == 0 || r < 0) r = NetRating_DefaultFor(record->OverallOrDefault());
  if (GamesAtLeast(e.w[kWGames], 10)) return r;
  // The sign marks a provisional rating, so callers must test it before using the number: 1620
  // after 5 games returns -1620. A value of 0 or less is replaced first, because negating it would
  // lose the mark.
  return -(r <= 0 ? kInitialRating : r);
}

bool NetRating_IsRanked(const OnlinePlayerRecord* record, int32_t c) {
  if (record == nullptr || record->class_level < 8 || !InEntries(c)) return false;
  return c != kEntryAll || Entry(*record, c).w[kWRating] >= 0;
}

int32_t NetRating_CharaOrBest(const OnlinePlayerRecord* record, int32_t c) {
  if (record == nullptr || !InEntries(c)) return -1;
  const OnlineCharaEntry& e = Entry(*record, c);
  int32_t r = e.w[kWRating];
  // The all-characters entry is judged by its rating alone; its games count is not consulted here.
  const bool fallback = c == kEntryAll ? r < 0 : (r < 0 || e.w[kWGames] == 0);
  if (fallback) r = NetRating_DefaultFor(record->OverallOrDefault());
  int32_t best = Entry(*record, kEntryAll).w[kWRating];
  if (best < 0) best = kInitialRating;
  // The all-characters value acts as a floor: a character at 1540 with a best value of 1710 gives
  // 1710.
  return std::max(r, best);
}

bool NetRating_HasRating(const OnlinePlayerRecord* record, int32_t c) {
  if (record == nullptr || !InEntries(c)) return false;
  if (c == kEntryAll) return Entry(*record, c).w[kWRating] >= 0;
  // A frozen count of -1 is nonzero and so counts as having a rating.
  return Entry(*record, c).w[kWGames] != 0;
}

bool NetRating_IsProvisional(const OnlinePlayerRecord* record, int32_t c) {
  if (record == nullptr || !InEntries(c)) return false;
  return c != kEntryAll && !GamesAtLeast(Entry(*record, c).w[kWGames], 10);
}

bool NetRating_IsEstablished(const OnlinePlayerRecord* record, int32_t c) {
  // A null record is not provisional either, so the HasRating test is what turns it away. A
  // character without games fails both tests.
  return InEntries(c) && NetRating_HasRating(record, c) && !NetRating_IsProvisional(record, c);
}

int32_t NetRating_FindBestEntry(const OnlinePlayerRecord* record) {
  if (record == nullptr) return -1;
  int32_t best = -1;
  for (int32_t c = 0; c < kNetCharas; ++c) {
    const OnlineCharaEntry& e = Entry(*record, c);
    if (e.w[kWMatches + kEntryAll] == 0) continue;
    // The strict comparison leaves a tie with the lower index. The all-characters entry is outside
    // the loop, and random select is compared afterwards because its index lies beyond it.
    if (best < 0 || e.w[kWPoints] > Entry(*record, best).w[kWPoints]) best = c;
  }
  const OnlineCharaEntry& r = Entry(*record, kEntryRandom);
  if (r.w[kWMatches + kEntryAll] != 0 && (best < 0 || r.w[kWPoints] > Entry(*record, best).w[kWPoints])) {
    best = kEntryRandom;
  }
  return best;
}

int32_t NetRating_BestPoints(const OnlinePlayerRecord* record) {
  const int32_t best = NetRating_FindBestEntry(record);
  // A result of 0 can mean no entry with matches or a best entry that has 0 points.
  return best < 0 ? 0 : Entry(*record, best).w[kWPoints];
}

int32_t NetRating_BestEstablished(const OnlinePlayerRecord* record) {
  if (record == nullptr) return -1;
  int32_t best = -1;
  // Captures best by reference, so each call compares with the leader found so far.
  auto better = [&](int32_t c) {
    const OnlineCharaEntry& e = Entry(*record, c);
    if (!GamesAtLeast(e.w[kWGames], 10) || e.w[kWGames] == 0 || e.w[kWRating] == -1) return false;
    return best < 0 || e.w[kWRating] > Entry(*record, best).w[kWRating];
  };
  for (int32_t c = 0; c < kNetCharas; ++c) {
    if (better(c)) best = c;
  }
  if (better(kEntryRandom)) best = kEntryRandom;
  return best;
}

int32_t NetRating_MostPlayed(const OnlinePlayerRecord* record) {
  if (record == nullptr) return -1;
  int32_t best = -1;
  // Starting at 0 with a strict comparison means an entry without matches is not chosen, and a tie
  // stays with the earlier one.
  int32_t most = 0;
  for (int32_t c : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
                    25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, kEntryRandom}) {
    const int32_t n = Entry(*record, c).w[kWMatches + kEntryAll];
    if (n > most) {
      most = n;
      best = c;
    }
  }
  return best;
}

// ---- the rank class

int32_t NetIcon_GetIndex(int32_t level, int32_t step) {
  if (level < 0 || level >= kClassLevels || step < 0 || step >= kClassSteps) return -1;
  // Numbers the classes 0 to 39 in rising order: level 3, step 2 is 14.
  return level * kClassSteps + step;
}

int32_t ClassPointsFor(int32_t own_level, bool won, int32_t opponent_level) {
  if (own_level < 0 || own_level >= kClassLevels || opponent_level < 0 || opponent_level >= kClassLevels) return 0;
  return won ? kClassPointsWon[own_level][opponent_level] : kClassPointsLost[own_level][opponent_level];
}

void ClassStepUp(OnlinePlayerRecord* r) {
  if (r->class_level >= 9 && r->class_step >= 3) return;
  // Past the last step the level rises and the step restarts: level 4, step 3 becomes level 5,
  // step 0. The check above holds the top class in place.
  if (r->class_step + 1 > 3) {
    r->class_step = 0;
    r->class_level = std::min<uint32_t>(r->class_level + 1, 9);
  } else {
    ++r->class_step;
  }
}

void ClassStepDown(OnlinePlayerRecord* r, bool demotion) {
  if (r->class_level == 0 && r->class_step == 0) return;
  if (r->class_step == 0) {
    // Leaving a level downwards needs demotion: level 5, step 0 then becomes level 4, step 3.
    // Without it the class stays at step 0.
    if (demotion) {
      r->class_step = 3;
      if (r->class_level > 0) --r->class_level;
    }
  } else {
    --r->class_step;
  }
}

ClassReport NetRank_ApplyClassPoints(OnlinePlayerRecord* r, bool demotion, int32_t own_level,
                                     int32_t opponent_level, bool won) {
  ClassReport rep;
  // Old and new values start equal, so the early return for 0 points reports no change.
  rep.old_level = rep.new_level = static_cast<int32_t>(r->class_level);
  rep.old_step = rep.new_step = static_cast<int32_t>(r->class_step);
  rep.old_points = rep.new_points = r->class_points;
  const int32_t h = ClassPointsFor(own_level, won, opponent_level);
  if (h == 0) return rep;
  const int32_t icon = NetIcon_GetIndex(rep.old_level, rep.old_step);
  int32_t p = r->class_points + h;
  // Reaching 100 either way tries a step. 80 + 30 is cut to 100, the class steps up, and the
  // points restart at 0, so the surplus of 10 is lost.
  if (p > 99) {
    p = 100;
    ClassStepUp(r);
  } else if (p < -99) {
    p = -100;
    ClassStepDown(r, demotion);
  }
  // Points are cleared only if the class really moved. At the top class, or at step 0 without
  // demotion, they stay at 100 or -100.
  if (NetIcon_GetIndex(static_cast<int32_t>(r->class_level), static_cast<int32_t>(r->class_step)) != icon) p = 0;
  r->class_points = p;
  rep.new_level = static_cast<int32_t>(r->class_level);
  rep.new_step = static_cast<int32_t>(r->class_step);
  rep.new_points = p;
  if (rep.new_level > rep.old_level || (rep.new_level == rep.old_level && rep.new_step > rep.old_step)) {
    rep.direction = 1;
  } else if (rep.new_level < rep.old_level || (rep.new_level == rep.old_level && rep.new_step < rep.old_step)) {
    rep.direction = -1;
  }
  return rep;
}

// ---- point grades

int32_t GetPointRankGrade(int64_t points) {
  if (points <= 0) return 0;
  // Each threshold reached lowers the grade by one: 3300 passes 1600 and 3300 and ends at grade 3.
  int32_t grade = 5;
  for (int32_t t : kGradeThresholds) {
    if (points < t) return grade;
    --grade;
  }
  return 1;
}

int32_t RoomRule_SlotLimit(int32_t grade) {
  switch (grade) {
    case 2: return 8;
    case 3: return 6;
    case 4: return 4;
    case 5: return 2;
    default: return std::numeric_limits<int32_t>::max();
  }
}

int32_t RankRecord_GetGradeIndex(const RankRecord& record) {
  if (record.kind != 1 || record.ranked == 0) return -1;
  // No ranking points yet is every newcomer's standing: it takes the
  // lowest grade's value. Grade 0's would be the largest, which no rank
  // range accepts, and no new player could ever meet another.
  if (record.points == 0) return RoomRule_SlotLimit(kNewcomerGrade);
  // One is added unless the points are a multiple of 1000: 66500 gives 3325 + 1 = 3326, which is
  // grade 3 and slot value 6.
  uint64_t v = record.points / 20 + (record.points % 1000 != 0 ? 1 : 0);
  // The cap applies from 13163 on, already well inside the top grade, so it does not alter the
  // grade.
  if (v * 12 / 10 >= static_cast<uint64_t>(RatingClassLast())) v = RatingClassLast() + 1;
  // The top grade has no slot limit of its own either: left at the largest
  // value, the widest rank range would refuse the best players, who could
  // then never meet anyone. It ranks with the grade below it.
  const int32_t grade = GetPointRankGrade(static_cast<int64_t>(v));
  return RoomRule_SlotLimit(grade == 1 ? 2 : grade);
}

// Slot values from the grades are 2, 4, 6 and 8, so each higher setting up to 4 admits one more
// grade; setting 2 takes 2 and 4.
bool IsSlotInRoomCapacity(int32_t range_setting, int32_t value) {
  switch (range_setting) {
    case 1: return value < 3;
    case 2: return value < 5;
    case 3: return value < 7;
    case 4: return value < 9;
    default: return true;  // other range settings accept every value
  }
}

int32_t RankRecord_GetGradeInRange(const RankRecord& record, int32_t range_setting) {
  const int32_t v = RankRecord_GetGradeIndex(record);
  // The conditional applies to the whole test, so -1 for unranked passes through and stays
  // distinct from -2 for out of range.
  return v < 0 || IsSlotInRoomCapacity(range_setting, v) ? v : -2;
}

int32_t RatingClassIndex(int32_t rating) {
  // Multiplied in 64 bits so a large rating cannot overflow. 1500 becomes 1800, which reaches the
  // first two thresholds and gives 2; reaching all eleven gives -1.
  const int64_t x = static_cast<int64_t>(rating) * 12 / 10;
  int32_t n = 0;
  for (int32_t t : kRatingClassThresholds) {
    if (t <= x) ++n;
  }
  return n >= 11 ? -1 : n;
}

int32_t PointsBaseOfKind(int32_t kind) { return kind >= 0 && kind <= 2 ? 1000 : 0; }

}  // namespace online
