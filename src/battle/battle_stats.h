// Public header of src/battle (namespace battle).
// The activity counters and awards a battle feeds, and the queue that holds
// them back while the battle's frames may still be stepped again.
//
// An online ranked match feeds the damage each side dealt (counter 30) and
// took (counter 31), each side's best combo (hits in counter 25, damage in
// 26) and the decided match; scripts raise activity events in any battle.
// The save data keeps the counters: the shell hands in their keeper, one
// per machine. Without a keeper (tests, the headless runner) nothing is
// counted, and the image carries no queue.
//
// What the battle reports says which side it belongs to, never whose
// machine it runs on: both machines of an online match report and queue
// the same changes, so the queue (block 1 of the state image, which the
// peers' checksums cover and a rollback restores) is the same on both. The
// keeper reads each change as its own player's side sees it when it
// applies it. The counters never feed back into the battle. Game thread
// only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace battle {

struct CHARA_DATA;

// One change to the save data's counters or one award.
struct BtlAwardChange {
  static constexpr int32_t kUnlock = 0;
  static constexpr int32_t kIncrement = 1;
  static constexpr int32_t kSet = 2;
  static constexpr int32_t kAdd = 3;

  int32_t kind = kUnlock;
  int32_t achievement_id = -1;  // -1 for the counter kinds
  int32_t statistic = 0;        // the counter (0 for an unlock)
  int32_t value = 0;            // 16 bits in the image
  // Whose change it is (BtlAward_Word): 0 for one every machine makes.
  int32_t word = 0;
};

// The change's word: side + 1 in its low byte for a change of one side's
// player (0: every machine's), and the raise mark for a set that only ever
// raises its counter (a best combo).
inline constexpr int32_t kBtlAwardRaise = 0x100;
constexpr int32_t BtlAward_Word(int32_t side, bool raise = false) {
  return ((side + 1) & 0xFF) | (raise ? kBtlAwardRaise : 0);
}
// The side a change belongs to; -1 for every machine's.
constexpr int32_t BtlAward_Side(int32_t word) { return (word & 0xFF) - 1; }
constexpr bool BtlAward_Raises(int32_t word) { return (word & kBtlAwardRaise) != 0; }

// What a change means to the player of `machine_side` (-1: this machine
// plays no side): every machine's change and its own side's as they are;
// the other side's damage mirrored (what it took, this player dealt), and
// with no side of its own all of it taken; any other change of the other
// side's is none of this machine's (false).
bool BtlAward_OnMachine(const BtlAwardChange& change, int32_t machine_side, BtlAwardChange* out);

// Hands a change to the save data (or the storefront) of this machine.
class BtlAwardApplier {
 public:
  virtual ~BtlAwardApplier() = default;
  virtual void Apply(const BtlAwardChange& change) = 0;
};

// The deferred queue. While changes are deferred (a network session or a
// recorded replay in the battle scene) a change waits 60 battle frames: a
// rollback never reaches back more than 15, so a change of a frame that is
// undone disappears with the restored queue before it is applied, and the
// re-simulation queues it again if it still happens. Once applied, an
// entry stays 31 more frames before its index is freed.
//
// The applied flag is not in the image: an award that reached the
// storefront cannot be taken back, so a load keeps each index's applied
// flag (and its kind), and a change is applied once however often the
// frames around it are stepped again.
struct BtlAwardEntry {
  static constexpr int32_t kUnlock = BtlAwardChange::kUnlock;
  static constexpr int32_t kIncrement = BtlAwardChange::kIncrement;
  static constexpr int32_t kSet = BtlAwardChange::kSet;
  static constexpr int32_t kAdd = BtlAwardChange::kAdd;
  static constexpr int32_t kDelayFrames = 60;
  // Frames an applied entry is kept before its index is freed.
  static constexpr int32_t kKeepFrames = 30;

  uint8_t active = 0;
  int32_t kind = 0;
  int32_t achievement_id = -1;
  int32_t word = 0;
  int32_t statistic = 0;
  int32_t value = 0;
  int32_t delay = -1;  // 60 when queued
  uint8_t applied = 0;
  int32_t age = 0;     // frames since applying

  BtlAwardChange Change() const { return BtlAwardChange{kind, achievement_id, statistic, value, word}; }
};

class BtlAwardQueue {
 public:
  // Pops the last free index, or grows the queue by one entry.
  int32_t Alloc();
  // Queues a change with the 60-frame delay.
  void Queue(const BtlAwardChange& change);
  // Clears entry i and frees its index (once, however often it is cleared).
  void ClearEntry(int32_t i);
  // Applies entry i's change when it is active and not applied yet.
  void Apply(int32_t i, BtlAwardApplier& to);
  // One battle frame: the delay tick (an entry whose delay reaches 0 is
  // applied), then the age tick (an applied entry is cleared 31 frames
  // later).
  void Step(BtlAwardApplier& to);
  // The battle ends: every active entry is applied and cleared.
  void Flush(BtlAwardApplier& to);
  // Both lists emptied (the battle starts).
  void Reset();

  // The image block, big-endian: entry count N, free-index count F, F free
  // indices, then N entries of 19 bytes (active byte, achievement id, word,
  // statistic, value as 16 bits, delay). Total 8 + 4F + 19N. The kind, the
  // applied flag and the age are not in it: a load keeps each index's kind
  // and applied flag, and an entry whose delay has run out counts as applied
  // with its age taken from the delay, so that when an entry is freed
  // depends on the image alone. Each returns the bytes written or read, 0
  // when they do not fit, the image is short or a free index is out of
  // range; Check reads as Load would and changes nothing.
  int32_t Save(uint8_t* out, size_t room) const;
  int32_t Load(const uint8_t* in, size_t available);
  static int32_t Check(const uint8_t* in, size_t available);

  std::vector<BtlAwardEntry> entries;
  std::vector<int32_t> free;
};

// The save data's counters of this machine. The battle asks it whether a
// change waits in the battle's queue or is applied at once, and hands it
// each change that falls due.
class BtlActivityCounters : public BtlAwardApplier {
 public:
  // True while changes wait in the queue.
  virtual bool Deferred() = 0;
  // Each battle and each next round start: the keeper learns whose side
  // this machine plays.
  virtual void BattleStarts() = 0;
};
// Null: nothing is counted.
void Btl_SetActivityCounters(BtlActivityCounters* counters);
// The running battle's queue (the save data's awards wait in it too).
BtlAwardQueue& Btl_AwardQueue();
// A change of the running battle: queued while its keeper defers changes,
// else applied at once; nothing without a keeper.
void Btl_ReportAward(const BtlAwardChange& change);
// The queue with the battle: emptied as each round starts, stepped once per
// simulated frame, given out when the battle ends (nothing without a
// keeper). Before the display's own start.
void Btl_StartAwards();
void Btl_StepAwards();
void Btl_FinishAwards();
// Whether this battle's image carries the queue: a battle with a keeper.
bool Btl_KeepsAwards();

inline constexpr int32_t kStatBestComboHits = 25;
inline constexpr int32_t kStatBestComboDamage = 26;
inline constexpr int32_t kStatDamageDealt = 30;
inline constexpr int32_t kStatDamageTaken = 31;

// A script's activity event (any battle that has a keeper).
void Btl_IncrementActivity(int32_t counter);

// Whether this battle feeds the counters: an online matchmaking match.
bool Btl_FeedsMatchStats();
// A guarded hit's chip damage: dealt by the attacker's side.
void Btl_RecordChipStatistics(const CHARA_DATA* attacker, int32_t chip);
// A hit's damage: taken by the target's side; and the attacker side's
// running combo (which already counts the hit) raises that side's
// best-combo counters, which only ever go up.
void RecordDamageStatistics(const CHARA_DATA* target, const CHARA_DATA* attacker, int32_t damage);

inline constexpr int32_t kStatLastResult = 10;  // 1 won, 0 lost, 2 drawn
inline constexpr int32_t kStatLostToSpecialKo2 = 15;
inline constexpr int32_t kStatLostToSpecialKo3 = 16;
inline constexpr int32_t kStatLostPerfect = 20;
inline constexpr int32_t kStatLostOnTime = 21;
// The decided match's activities, from the round-result record: a draw
// (no winner) sets the last result to 2 on every machine; the winner's side
// sets it to 1; the loser's counts how it was lost (special knock-outs of
// grade 2 and 3, a perfect, the time running out) and sets it to 0. A
// winner the computer played changes nothing more.
void RecordMatchResultActivities();

}  // namespace battle
