/*
 * Turns what happens in a battle into changes of statistics and awards and hands them to the
 * keeper set with Btl_SetActivityCounters. The recorders for chip, damage and match result build
 * changes and pass them to Btl_ReportAward, which applies them at once or, while the keeper
 * defers, puts them in the battle's BtlAwardQueue. Btl_StartAwards empties that queue,
 * Btl_StepAwards counts its delays down and applies what is due, and Btl_FinishAwards applies the
 * rest. The queue also saves and loads itself as big-endian bytes, so that a rollback can take it
 * back without applying a change twice.
 */
#include "battle/battle_stats.h"

#include <algorithm>
#include <climits>

#include "battle/battle_result.h"
#include "battle/battle_words.h"
#include "battle/objects/chara_data.h"
#include "battle/input/chara_input.h"
#include "battle/hits/combo_state.h"
#include "battle/battle_state.h"

namespace battle {

namespace {

// A matchmaking match (network kind 1) played online.
constexpr int32_t kStatsMatchmakingKind = 1;

bool IsDamageCounter(int32_t statistic) { return statistic == kStatDamageDealt || statistic == kStatDamageTaken; }

BtlAwardChange CounterChange(int32_t kind, int32_t statistic, int32_t value, int32_t word) {
  return BtlAwardChange{kind, -1, statistic, value, word};
}

}  // namespace

// Writes to out the form a change takes on the machine playing machine_side, and returns false
// when it does not count there. A change without a side, or for the machine's own side, passes
// unmodified. Out is filled even when the result is false.
bool BtlAward_OnMachine(const BtlAwardChange& change, int32_t machine_side, BtlAwardChange* out) {
  *out = change;
  const int32_t side = BtlAward_Side(change.word);
  if (side < 0 || (machine_side >= 0 && side == machine_side)) return true;
  if (change.kind == BtlAwardChange::kAdd && IsDamageCounter(change.statistic)) {
    // One player's damage dealt is the other's damage taken: 40 taken by side 1 becomes 40 dealt
    // on side 0's machine. With a negative machine_side both kinds end up as damage taken.
    out->statistic = machine_side < 0 || change.statistic == kStatDamageDealt ? kStatDamageTaken : kStatDamageDealt;
    return true;
  }
  return false;
}

// ---- the queue ----

int32_t BtlAwardQueue::Alloc() {
  // Freed indices are reused last in, first out, before the vector grows; the order of the free
  // list therefore decides which index comes next, and the image carries it.
  if (!free.empty()) {
    const int32_t i = free.back();
    free.pop_back();
    return i;
  }
  entries.emplace_back();
  return static_cast<int32_t>(entries.size() - 1);
}

void BtlAwardQueue::Queue(const BtlAwardChange& change) {
  const int32_t i = Alloc();
  if (i < 0 || static_cast<size_t>(i) >= entries.size()) return;
  BtlAwardEntry& e = entries[static_cast<size_t>(i)];
  e.active = 1;
  e.kind = change.kind;
  e.achievement_id = change.achievement_id;
  e.word = change.word;
  e.statistic = change.statistic;
  e.value = change.value;
  e.delay = BtlAwardEntry::kDelayFrames;
  e.applied = 0;
  e.age = 0;
}

// Makes the index available again. Entries are not erased from the vector, since that would shift
// the indices that the free list refers to.
void BtlAwardQueue::ClearEntry(int32_t i) {
  if (i < 0 || static_cast<size_t>(i) >= entries.size()) return;
  BtlAwardEntry& e = entries[static_cast<size_t>(i)];
  // The kind is left as it was: a load keeps it per index too.
  const int32_t kind = e.kind;
  e = BtlAwardEntry{};
  e.kind = kind;
  // An index listed twice would be handed out twice, two entries in one.
  if (std::find(free.begin(), free.end(), i) == free.end()) free.push_back(i);
}

void BtlAwardQueue::Apply(int32_t i, BtlAwardApplier& to) {
  if (i < 0 || static_cast<size_t>(i) >= entries.size()) return;
  BtlAwardEntry& e = entries[static_cast<size_t>(i)];
  // The applied flag is not in the image, so it outlives a load. If an entry was applied and a
  // rollback returns to a frame where its delay is 5, the countdown reaches zero again but this
  // test stops a second application.
  if (e.active == 0 || e.applied != 0) return;
  BtlAwardChange change = e.Change();
  // The image keeps 16 bits of the value.
  if (change.kind == BtlAwardChange::kAdd) change.value = static_cast<int16_t>(change.value);
  to.Apply(change);
  e.applied = 1;
}

// Runs once per frame in two passes: count down and apply, then age and free. An applied entry
// holds its index until its age passes kKeepFrames, so a rollback in that span still finds its
// applied flag.
void BtlAwardQueue::Step(BtlAwardApplier& to) {
  for (size_t i = 0; i < entries.size(); ++i) {
    BtlAwardEntry& e = entries[i];
    if (e.active == 0) continue;
    // The delay keeps falling below zero after the entry is applied; the age is derived from it.
    // Testing for exactly zero makes it fire on one step.
    if (--e.delay == 0) Apply(static_cast<int32_t>(i), to);
  }
  for (size_t i = 0; i < entries.size(); ++i) {
    BtlAwardEntry& e = entries[i];
    // The age follows the delay (1 on the frame of applying): the frame an
    // entry is freed then depends on the image alone, also after a rollback
    // that reached back over the applying frame.
    if (e.active == 0 || e.applied == 0 || e.delay > 0) continue;
    e.age = 1 - e.delay;
    if (e.age > BtlAwardEntry::kKeepFrames) ClearEntry(static_cast<int32_t>(i));
  }
}

// Applies what is still waiting without regard to its delay. Entries already applied are skipped
// by Apply and just cleared.
void BtlAwardQueue::Flush(BtlAwardApplier& to) {
  for (size_t i = 0; i < entries.size(); ++i) {
    if (entries[i].active == 0) continue;
    Apply(static_cast<int32_t>(i), to);
    ClearEntry(static_cast<int32_t>(i));
  }
}

void BtlAwardQueue::Reset() {
  entries.clear();
  free.clear();
}

namespace {

// One active byte, three 4-byte words, a 2-byte value and the 4-byte delay: 1 + 12 + 2 + 4.
constexpr size_t kAwardEntryBytes = 19;

void PutAwardWord(uint8_t* p, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  p[0] = static_cast<uint8_t>(u >> 24);
  p[1] = static_cast<uint8_t>(u >> 16);
  p[2] = static_cast<uint8_t>(u >> 8);
  p[3] = static_cast<uint8_t>(u);
}

int32_t GetAwardWord(const uint8_t* p) {
  // Each byte is widened to unsigned before the shift, as shifting a high byte into the sign bit
  // of an int would be unsafe to rely on.
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
                              static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]));
}

// The image's length, read from its two counts; 0 when it is not all there
// or a free index names no entry.
size_t AwardImageBytes(const uint8_t* in, size_t available) {
  if (in == nullptr || available < 8) return 0;
  const auto n = static_cast<uint32_t>(GetAwardWord(in));
  const auto f = static_cast<uint32_t>(GetAwardWord(in + 4));
  const size_t left = available - 8;
  // Dividing the room instead of multiplying the counts keeps damaged counts from overflowing.
  // With 35 bytes available, 27 are left; two free indices take 8, so at most one entry fits.
  if (f > left / 4) return 0;
  if (n > (left - 4 * static_cast<size_t>(f)) / kAwardEntryBytes) return 0;
  for (uint32_t k = 0; k < f; ++k) {
    // The unsigned comparison also rejects negative indices.
    if (static_cast<uint32_t>(GetAwardWord(in + 8 + 4 * static_cast<size_t>(k))) >= n) return 0;
  }
  const size_t size = 8 + 4 * static_cast<size_t>(f) + kAwardEntryBytes * n;
  return size <= static_cast<size_t>(INT32_MAX) ? size : 0;
}

}  // namespace

// Writes both counts, the free list, then the entries, and returns the length; an empty queue
// takes 8 bytes. When the room is too small it returns 0 before writing anything.
int32_t BtlAwardQueue::Save(uint8_t* out, size_t room) const {
  const size_t n = entries.size();
  const size_t f = free.size();
  // The entry count is tested first, so the subtraction in the second test cannot wrap below zero.
  if (out == nullptr || n > (static_cast<size_t>(INT32_MAX) - 8) / kAwardEntryBytes ||
      f > (static_cast<size_t>(INT32_MAX) - 8 - kAwardEntryBytes * n) / 4) {
    return 0;
  }
  const size_t size = 8 + 4 * f + kAwardEntryBytes * n;
  if (size > room) return 0;
  PutAwardWord(out, static_cast<int32_t>(n));
  PutAwardWord(out + 4, static_cast<int32_t>(f));
  uint8_t* p = out + 8;
  for (int32_t i : free) {
    PutAwardWord(p, i);
    p += 4;
  }
  for (const BtlAwardEntry& e : entries) {
    p[0] = e.active != 0 ? 1 : 0;
    PutAwardWord(p + 1, e.achievement_id);
    PutAwardWord(p + 5, e.word);
    PutAwardWord(p + 9, e.statistic);
    const auto value = static_cast<uint16_t>(e.value);
    p[13] = static_cast<uint8_t>(value >> 8);
    p[14] = static_cast<uint8_t>(value);
    PutAwardWord(p + 15, e.delay);
    p += kAwardEntryBytes;
  }
  return static_cast<int32_t>(size);
}

int32_t BtlAwardQueue::Check(const uint8_t* in, size_t available) {
  return static_cast<int32_t>(AwardImageBytes(in, available));
}

// Checks the whole image before touching the queue, so a rejected one returns 0 and changes
// nothing.
int32_t BtlAwardQueue::Load(const uint8_t* in, size_t available) {
  const size_t size = AwardImageBytes(in, available);
  if (size == 0) return 0;
  const auto n = static_cast<uint32_t>(GetAwardWord(in));
  const auto f = static_cast<uint32_t>(GetAwardWord(in + 4));
  const uint8_t* p = in + 8;
  free.resize(f);
  for (int32_t& i : free) {
    i = GetAwardWord(p);
    p += 4;
  }
  // Kind, applied flag and age stay with the index; a new index starts as a
  // cleared entry.
  entries.resize(n);
  for (BtlAwardEntry& e : entries) {
    e.active = p[0] != 0 ? 1 : 0;
    e.achievement_id = GetAwardWord(p + 1);
    e.word = GetAwardWord(p + 5);
    e.statistic = GetAwardWord(p + 9);
    // Going through int16_t restores the sign: bytes FF FE give -2.
    e.value = static_cast<int16_t>(static_cast<uint16_t>(p[13] << 8 | p[14]));
    e.delay = GetAwardWord(p + 15);
    if (e.active != 0 && e.delay <= 0) {
      // Its delay ran out before the saved frame, so it was applied then:
      // the index may hold a later entry now, whose flag says otherwise.
      e.applied = 1;
      e.age = 1 - e.delay;
    }
    p += kAwardEntryBytes;
  }
  return static_cast<int32_t>(size);
}

// ---- the battle's counters ----

void Btl_SetActivityCounters(BtlActivityCounters* counters) { BtlState().stat_counters = counters; }

BtlAwardQueue& Btl_AwardQueue() { return BtlState().awards; }

bool Btl_KeepsAwards() { return BtlState().stat_counters != nullptr; }

// Without a keeper the change is dropped.
void Btl_ReportAward(const BtlAwardChange& change) {
  BtlActivityCounters* keeper = BtlState().stat_counters;
  if (keeper == nullptr) return;
  if (keeper->Deferred()) {
    BtlState().awards.Queue(change);
    return;
  }
  keeper->Apply(change);
}

void Btl_StartAwards() {
  BtlActivityCounters* keeper = BtlState().stat_counters;
  if (keeper == nullptr) return;
  keeper->BattleStarts();
  BtlState().awards.Reset();
}

void Btl_StepAwards() {
  if (BtlActivityCounters* keeper = BtlState().stat_counters) BtlState().awards.Step(*keeper);
}

void Btl_FinishAwards() {
  if (BtlActivityCounters* keeper = BtlState().stat_counters) BtlState().awards.Flush(*keeper);
}

void Btl_IncrementActivity(int32_t counter) {
  Btl_ReportAward(CounterChange(BtlAwardChange::kIncrement, counter, 0, 0));
}

bool Btl_FeedsMatchStats() {
  return BtlState().stat_counters != nullptr && BtlState().BtlSessionWords.online != 0 &&
         BtlState().BtlSessionWords.network_kind == kStatsMatchmakingKind;
}

void Btl_RecordChipStatistics(const CHARA_DATA* attacker, int32_t chip) {
  if (!Btl_FeedsMatchStats() || attacker == nullptr || chip <= 0) return;
  Btl_ReportAward(CounterChange(BtlAwardChange::kAdd, kStatDamageDealt, chip, BtlAward_Word(attacker->side)));
}

// Reports the damage once, as taken by the target; BtlAward_OnMachine can turn it into damage
// dealt for the other side. The combo figures follow only when the attacker is on the opposing
// side and has a combo running.
void RecordDamageStatistics(const CHARA_DATA* target, const CHARA_DATA* attacker, int32_t damage) {
  if (!Btl_FeedsMatchStats() || target == nullptr) return;
  // The damage travels as a 16-bit value.
  damage = static_cast<int16_t>(damage);
  Btl_ReportAward(CounterChange(BtlAwardChange::kAdd, kStatDamageTaken, damage, BtlAward_Word(target->side)));
  if (attacker == nullptr || attacker->side > 1 || attacker->side == target->side) return;
  const ComboRecord& combo = Btl_GetComboRecord(attacker->side);
  if (combo.running == 0) return;
  // Whether it beats the best so far is the keeper's to say: the best is
  // what this machine's player kept, which the other machine does not know.
  const int32_t word = BtlAward_Word(attacker->side, true);
  Btl_ReportAward(CounterChange(BtlAwardChange::kSet, kStatBestComboHits, combo.hits, word));
  Btl_ReportAward(CounterChange(BtlAwardChange::kSet, kStatBestComboDamage, combo.damage[2], word));
}

// Last result is 1 for the winner, 0 for the loser and 2 when there is no winner. If side 1 wins,
// the 1 carries side 1's word and the 0 side 0's, so BtlAward_OnMachine lets each player's machine
// keep its own.
void RecordMatchResultActivities() {
  if (!Btl_FeedsMatchStats()) return;
  const BtlResultRecord& r = BtlResult_Get();
  const int32_t s = r.winner;
  if (s < 0) {
    Btl_ReportAward(CounterChange(BtlAwardChange::kSet, kStatLastResult, 2, 0));
    return;
  }
  // The range test must come first, because s indexes side_flag.
  if (s > 1 || r.side_flag[s] != 0) return;
  Btl_ReportAward(CounterChange(BtlAwardChange::kSet, kStatLastResult, 1, BtlAward_Word(s)));
  const int32_t loser = BtlAward_Word(1 - s);
  // These tests are independent, so one match can raise several of the loser's counters.
  if (r.ko_grade == 2) Btl_ReportAward(CounterChange(BtlAwardChange::kIncrement, kStatLostToSpecialKo2, 0, loser));
  if (r.ko_grade == 3) Btl_ReportAward(CounterChange(BtlAwardChange::kIncrement, kStatLostToSpecialKo3, 0, loser));
  if (r.perfect != 0) Btl_ReportAward(CounterChange(BtlAwardChange::kIncrement, kStatLostPerfect, 0, loser));
  if (r.finish_kind == kFinishTimeUp)
    Btl_ReportAward(CounterChange(BtlAwardChange::kIncrement, kStatLostOnTime, 0, loser));
  Btl_ReportAward(CounterChange(BtlAwardChange::kSet, kStatLastResult, 0, loser));
}

}  // namespace battle
