// BtlMvStd: how the standard battle script reads and applies a character's
// bound and guard status. A hit leaves a pending bound record; the script
// makes it current (SetBoundStatus or SetGuardStatus), reads it back as
// `MvBoundStatus`, and picks the follow-up move when the bound or guard ends.
// The bound numbers index the vector table's statuses (battle/vector_table.h),
// which hold each bound's name, power, finalize moves and steps.
#include "battle/hits/chara_bound.h"
#include "battle/objects/chara_data.h"
#include "battle/data/vector_table.h"
#include "battle_script/families.h"
#include "battle_script/script_bindings.h"
#include "battle_script/table_records.h"
#include "core/game_file.h"

using namespace chardata;
using namespace core;
using namespace battle;

namespace battle_script {

using BtlMvStdFunc::MvBoundStatus;
using BtlMvStdFunc::MvBoundVectorStatus;

namespace {

// Counts only while `as_flags` is active; `MakeBoundStatus` then reports `BoundFlag` 256.
constexpr uint32_t kAsFlagDamageEx = 0x100;
constexpr int32_t kAttackBoundFlag = 0x40000000;

using Rec = CHARA_STATUS_REC;

// Gives null for a missing table, a negative number and `kNoVector` alike, so callers need a
// single null test before they read a name, power or finalize move.
const BTLVECTORSTATUS* BoundEntry(int32_t number) {
  if (BtlVectorTable() == nullptr || number < 0 || number == kNoVector) return nullptr;
  return BtlVectorTable()->GetStatus(number);
}

// A fresh request for the move, replacing whatever is pending.
void RequestMove(CHARA_DATA* c, const std::string& name) {
  // Clearing comes first so that no other field of an earlier request is carried over into the one
  // named here.
  c->next_move.Clear();
  c->next_move.name = name;
}

MvBoundStatus GetBoundStatus() { return BtlMvStdFunc::MakeBoundStatus(CurrentChara()); }

// The pending record becomes the current one; a captured character keeps
// its pose and motion (the catcher moves it).
bool TakePending(CHARA_DATA* c) {
  // `guard_rec` holds the current record for bounds and guards alike, and `capture_rec` the
  // pending one. The copy must come before the clear, or the hit's data is lost. Taking empties
  // the pending record, so a second call without a new hit copies the cleared record over the
  // current one.
  c->guard_rec = c->capture_rec;
  ClearCharaStatusRecord(&c->capture_rec);
  // The result only says whether the caller may apply pose and motion: true when no held bit is
  // set. The record has moved either way, so a held character still reports its new bound.
  return c->obj_flag_byte == 0;
}

int32_t SetBoundStatus() {
  CHARA_DATA* c = CurrentChara();
  if (c != nullptr && TakePending(c)) Chara_ApplyBoundStatusRecord(c);
  return 0;
}

int32_t SetGuardStatus() {
  CHARA_DATA* c = CurrentChara();
  if (c != nullptr && TakePending(c)) Chara_ApplyGuardStatusRecord(c);
  return 0;
}

int32_t ClearBound() {
  CHARA_DATA* c = CurrentChara();
  if (c != nullptr) Chara_ClearBoundStatus(c);
  return 0;
}

// A guard in the air hands its push-back to the normal motion, so the
// character keeps drifting once the guard is over.
int32_t ClearGuard() {
  // The script calls this when a guard ends. In the air the four words of `vec_b` are added to
  // `vec` before `vec_b` is zeroed: 300 and 200 in word 0 leave 500. On the ground `vec` stays 300
  // and the push-back is dropped. Zeroing first would lose the drift.
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return 0;
  ClearCharaStatusRecord(&c->guard_rec);
  if (c->IsPosStateAir()) {
    for (int i = 0; i < 4; ++i) c->vec.words[i] += c->vec_b.words[i];
  }
  c->vec_b = CHARA_VECTOR_SET{};
  // `MakeBoundStatus` reads `guard_state` to tell a guard (2) from a bound (1), so it must not
  // outlive the guard.
  c->guard_state = 0;
  c->guard_work2 = 0;
  return 0;
}

// Requests the follow-up move for the current record and leaves the record itself alone; clearing
// it is a separate call. The move named in the vector table wins. With an empty name, kinds 1 and
// 2 fall back to `Mv_Neutral`, and for another kind the request already pending stays.
int32_t Finalize(bool guard) {
  CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return 0;
  const BTLVECTORSTATUS* entry = BoundEntry(c->guard_rec.words[Rec::kBoundNumber]);
  // This return comes before the fallback, so a bound number without a table entry requests
  // nothing, not even `Mv_Neutral`.
  if (entry == nullptr) return 0;
  const std::string& name = guard ? entry->finalize_guard : entry->finalize_hit;
  const int32_t kind = c->guard_rec.words[Rec::kBoundKind];
  if (!name.empty()) {
    RequestMove(c, name);
  } else if (kind == 1 || kind == 2) {
    RequestMove(c, "Mv_Neutral");
  }
  return 0;
}

int32_t SetBoundFinalize() { return Finalize(false); }
int32_t SetGuardFinalize() { return Finalize(true); }

// `row` is the bound number and `col` the step within it.
MvBoundVectorStatus GetBoundVectorStatus(int32_t row, int32_t col) {
  return BtlMvStdFunc::MakeBoundVectorStatus(row, col);
}

int32_t IsFileAlive(const char* path) { return path != nullptr && FileExists(path) ? 1 : 0; }

int32_t CheckMrv6Data(ScriptTable) { return 0; }

const ScriptFunction kBoundStatusFunctions[] = {
    Fn("GetBoundStatus", &GetBoundStatus),
    Fn("SetBoundStatus", &SetBoundStatus),
    Fn("SetGuardStatus", &SetGuardStatus),
    Fn("ClearBound", &ClearBound),
    Fn("ClearGuard", &ClearGuard),
    Fn("SetBoundFinalize", &SetBoundFinalize),
    Fn("SetGuardFinalize", &SetGuardFinalize),
    Fn("GetBoundVectorStatus", &GetBoundVectorStatus),
    Fn("IsFileAlive", &IsFileAlive),
    Fn("CheckMrv6Data", &CheckMrv6Data),
};

// Fields bound with `Var` can be read by name in scripts; the down state, the counts, the recovery
// times and the vector are offered through methods only. The quoted names are what scripts use, so
// renaming one breaks the scripts that call it.
void BindBoundClasses(Sqrat::Table& table) {
  RecordClass<MvBoundStatus>(table, "MvBoundStatus")
      .Var("isDone", &MvBoundStatus::isDone)
      .Var("isCapture", &MvBoundStatus::isCapture)
      .Var("isBound", &MvBoundStatus::isBound)
      .Var("Num", &MvBoundStatus::Num)
      .Var("VecCount", &MvBoundStatus::VecCount)
      .Var("WallCount", &MvBoundStatus::WallCount)
      .Var("Name", &MvBoundStatus::Name)
      .Var("Power", &MvBoundStatus::Power)
      .Var("AirUkemi", &MvBoundStatus::AirUkemi)
      .Var("VecMuki", &MvBoundStatus::VecMuki)
      .Var("BoundTime", &MvBoundStatus::BoundTime)
      .Var("BoundTimeAll", &MvBoundStatus::BoundTimeAll)
      .Var("BoundFlag", &MvBoundStatus::BoundFlag)
      .Func("IsDone", &MvBoundStatus::IsDone)
      .Func("IsCapture", &MvBoundStatus::IsCapture)
      .Func("IsBound", &MvBoundStatus::IsBound)
      .Func("IsDown", &MvBoundStatus::IsDown)
      .Func("GetNum", &MvBoundStatus::GetNum)
      .Func("GetVecCount", &MvBoundStatus::GetVecCount)
      .Func("GetVecMuki", &MvBoundStatus::GetVecMuki)
      .Func("GetAirUkemi", &MvBoundStatus::GetAirUkemi)
      .Func("GetWallCount", &MvBoundStatus::GetWallCount)
      .Func("GetName", &MvBoundStatus::GetName)
      .Func("GetPower", &MvBoundStatus::GetPower)
      .Func("GetBoundTime", &MvBoundStatus::GetBoundTime)
      .Func("GetBoundTimeAll", &MvBoundStatus::GetBoundTimeAll)
      .Func("GetBoundFlag", &MvBoundStatus::GetBoundFlag)
      .Func("GetCountMax", &MvBoundStatus::GetCountMax)
      .Func("GetCountMaxTrue", &MvBoundStatus::GetCountMaxTrue)
      .Func("GetCountNow", &MvBoundStatus::GetCountNow)
      .Func("GetAirUkemiTimeNow", &MvBoundStatus::GetAirUkemiTimeNow)
      .Func("GetAirUkemiTimeMax", &MvBoundStatus::GetAirUkemiTimeMax)
      .Func("GetVecX", &MvBoundStatus::GetVecX)
      .Func("GetVecY", &MvBoundStatus::GetVecY);
  RecordClass<MvBoundVectorStatus>(table, "MvBoundVectorStatus")
      .Func("IsDone", &MvBoundVectorStatus::IsDone)
      .Func("GetVectime", &MvBoundVectorStatus::GetVectime)
      .Func("GetUkemifailedtime", &MvBoundVectorStatus::GetUkemifailedtime)
      .Func("GetUkeminum_g", &MvBoundVectorStatus::GetUkeminum_g)
      .Func("GetPower", &MvBoundVectorStatus::GetPower);
}

}  // namespace

// A namespace-scope `const` has internal linkage by default; `extern` lets other source files
// refer to this family.
extern const BindingFamily kBoundStatusFamily{
    .table = "BtlMvStd", .functions = kBoundStatusFunctions, .bind_classes = &BindBoundClasses};

}  // namespace battle_script

namespace BtlMvStdFunc {

// Takes a snapshot and changes nothing in the character. A null character gives the default
// record, a character without a current bound gets only the capture, done and pending values, and
// the rest is filled only when the bound kind is non-zero.
MvBoundStatus MakeBoundStatus(const CHARA_DATA* c) {
  MvBoundStatus s;
  if (c == nullptr) return s;
  const CHARA_STATUS_REC& rec = c->guard_rec;
  const int32_t kind = rec.words[CHARA_STATUS_REC::kBoundKind];
  // The capture byte is the held one's (the catcher's own capture flag
  // says it holds someone, not that it is held).
  const uint8_t held = c->obj_flag_byte;
  // Bit 0x08 chooses 3 instead of 1 as the base, and the other bits are added on top. For example,
  // 0x18 gives 3 | 4 = 7, and 0x40 alone gives 1 | 0x40 = 65.
  if (held != 0) {
    int16_t capture = (held & 0x08) != 0 ? 3 : 1;
    if ((held & 0x10) != 0) capture |= 4;
    if ((held & 0x40) != 0) capture |= 0x40;
    if ((held & 0x80) != 0) capture |= 0x80;
    s.isCapture = capture;
  }
  if (kind != 0) s.isBound = c->guard_state != 0 ? 2 : 1;
  // Being held is enough to count as done, even with no bound.
  s.isDone = s.isCapture != 0 || s.isBound != 0 ? 1 : 0;
  // Without a current bound the script can still learn that a hit is waiting to be taken by
  // `SetBoundStatus` or `SetGuardStatus`.
  if (kind == 0) {
    s.isPending = c->capture_rec.words[CHARA_STATUS_REC::kBoundKind] != 0 ? 1 : 0;
    return s;
  }
  s.isDown = static_cast<int16_t>(rec.words[CHARA_STATUS_REC::kDown]);
  const int32_t number = rec.words[CHARA_STATUS_REC::kBoundNumber];
  s.Num = static_cast<int16_t>(number);
  s.VecCount = static_cast<int16_t>(rec.words[CHARA_STATUS_REC::kVectorCount]);
  // The sense is inverted: a stored direction of 0 is reported as 1, and anything else as 0.
  s.VecMuki = rec.words[CHARA_STATUS_REC::kVectorDirection] == 0 ? 1 : 0;
  // The recovery limit is the recovery time; the counter the frames the
  // bound has lasted.
  s.AirUkemi = c->ukemi_time >= 0 && c->state_code >= c->ukemi_time ? 1 : 0;
  s.WallCount = c->wall_count;
  // An unknown number leaves `Name` and `Power` at their defaults while the other fields are still
  // filled.
  if (const BTLVECTORSTATUS* entry = battle_script::BoundEntry(number)) {
    s.Name = entry->name;
    s.Power = static_cast<int16_t>(entry->power);
  }
  s.BoundTime = static_cast<int16_t>(rec.words[CHARA_STATUS_REC::kBoundTime]);
  s.BoundTimeAll = static_cast<int16_t>(c->work_short_4);
  const bool damage_ex =
      c->as_flags.IsActive() && (static_cast<uint32_t>(c->as_flags.value) & battle_script::kAsFlagDamageEx) != 0;
  const Mrv6Frame* frame = c->CurrentFrame();
  // Both alternatives need a current frame that carries an attack; `bound_byte` alone does not set
  // the flag.
  const bool attack = frame != nullptr && frame->attack != nullptr &&
                      ((frame->attack->atf1 & battle_script::kAttackBoundFlag) != 0 || c->sp_gauge.bound_byte != 0);
  s.BoundFlag = damage_ex || attack ? 256 : 0;
  s.CountMax = static_cast<int16_t>(rec.words[CHARA_STATUS_REC::kCountMax]);
  s.CountNow = static_cast<int16_t>(rec.words[CHARA_STATUS_REC::kCountNow]);
  s.AirUkemiTimeNow = c->state_code;
  s.AirUkemiTimeMax = c->ukemi_time;
  // Words 0 and 2 of `vec_b`, the same push-back that `ClearGuard` folds into the normal motion.
  s.VecX = c->vec_b.words[0];
  s.VecY = c->vec_b.words[2];
  return s;
}

MvBoundVectorStatus MakeBoundVectorStatus(int32_t row, int32_t col) {
  MvBoundVectorStatus s;
  if (row < 0 || col < 0 || row == kNoVector || BtlVectorTable() == nullptr) return s;
  const BTLVECTORSTATUS* entry = BtlVectorTable()->GetStatus(row);
  // A status with three steps accepts columns 0 to 2. Column 3 returns the default record, so a
  // script can walk the steps until `IsDone` changes.
  if (entry == nullptr || col >= static_cast<int32_t>(entry->steps.size())) return s;
  const BTLVECTORSTEP& step = entry->steps[static_cast<size_t>(col)];
  s.done = 1;
  s.vectime = static_cast<int16_t>(step.time);
  s.ukemifailedtime = static_cast<int16_t>(step.ukemi_time);
  s.ukeminum_g = static_cast<int16_t>(step.ground_ukemi_num);
  // The power belongs to the whole status, so every column of a row reports the same value.
  s.power = static_cast<int16_t>(entry->power);
  return s;
}

}  // namespace BtlMvStdFunc
