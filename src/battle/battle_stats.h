// Public header of src/battle (namespace battle).
// The activity counters an online ranked match feeds from the battle: the
// damage the local side dealt (counter 30) and took (counter 31), and the
// local side's best combo (hits in counter 25, damage in 26). The save data
// keeps the counters; the shell hands in where they go, and the counters'
// keeper queues the changes of a network session so that rollback and
// replays apply them on the same frame. Without a keeper (tests, the
// headless runner) nothing is counted. The counters never feed back into
// the battle. Game thread only.
#pragma once

#include <cstdint>

namespace battle {

struct CHARA_DATA;

class BtlActivityCounters {
 public:
  virtual ~BtlActivityCounters() = default;
  virtual void Increment(int32_t counter) = 0;
  virtual void Add(int32_t counter, int32_t value) = 0;
  virtual void Set(int32_t counter, int32_t value) = 0;
  virtual int32_t Get(int32_t counter) = 0;
};
// Null: nothing is counted.
void Btl_SetActivityCounters(BtlActivityCounters* counters);

inline constexpr int32_t kStatBestComboHits = 25;
inline constexpr int32_t kStatBestComboDamage = 26;
inline constexpr int32_t kStatDamageDealt = 30;
inline constexpr int32_t kStatDamageTaken = 31;

// A script's activity event (any battle that has a keeper).
void Btl_IncrementActivity(int32_t counter);

// Whether this battle feeds the counters: an online matchmaking match.
bool Btl_FeedsMatchStats();
// A guarded hit's chip damage: dealt when the attacker is the local side's,
// else taken.
void Btl_RecordChipStatistics(const CHARA_DATA* attacker, int32_t chip);
// A hit's damage: taken when the target is the local side's (or no side is
// local); otherwise dealt, and the attacker side's running combo (which
// already counts the hit) may raise the best-combo counters, which only
// ever go up.
void RecordDamageStatistics(const CHARA_DATA* target, const CHARA_DATA* attacker, int32_t damage);

inline constexpr int32_t kStatLastResult = 10;  // 1 won, 0 lost, 2 drawn
inline constexpr int32_t kStatLostToSpecialKo2 = 15;
inline constexpr int32_t kStatLostToSpecialKo3 = 16;
inline constexpr int32_t kStatLostPerfect = 20;
inline constexpr int32_t kStatLostOnTime = 21;
// The decided match's activities, from the round-result record: a draw
// (no winner) sets the last result to 2; a win of the local side to 1; a
// loss to a player's side counts how it was lost (special knock-outs of
// grade 2 and 3, a perfect, the time running out) and sets the last result
// to 0. A winner the computer played, or a battle without a local side,
// changes nothing more.
void RecordMatchResultActivities();

}  // namespace battle
