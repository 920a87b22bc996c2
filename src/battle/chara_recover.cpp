/*
 * Decides when a fighter in a bound may recover in the air or on landing, and reserves the
 * matching move. Each Try function combines a test of the body's state with a test for an ask,
 * which comes from the input history or, for control_kind 1, from the computer's reader. An air
 * ask is remembered in recover_timing, counted down once per Chara_TryAirRecover call, and a
 * running count also satisfies a fighter's ground test. The chosen pair is handed to SetStartPos
 * only after the move has been reserved.
 */
#include "battle/chara_recover.h"

#include "battle/objects/battle_stop.h"
#include "battle/input/chara_input.h"
#include "battle/records/cpu_reader.h"
#include "battle/objects/move_phase.h"
#include "battle/objects/pair_switch.h"
#include "battle/data/vector_table.h"
#include "battle/battle_state.h"

namespace battle {

namespace {

using Rec = CHARA_STATUS_REC;

constexpr uint32_t kRecoverStopExempt = 0x10000000u | 0x00400000u;
// Buttons that ask for a recovery: the first three in the air, the first
// four on the ground.
constexpr uint32_t kAirRecoverButtons = 0x7;
constexpr uint32_t kGroundRecoverButtons = 0xF;
// Frames a recovery input stays asked for while the action is not yet
// allowed.
constexpr uint8_t kRecoverTiming = 4;
// Below this height (and never off a wall) no air recovery.
constexpr int32_t kAirRecoverHeight = -2048;
// A stage recovery count that allows the ground recovery even when the
// reaction took it away.
constexpr int32_t kGroundRecoverAlways = -255;
constexpr int32_t kGroundRecoverPriority = 10;

PLAYER_DATA* RecoverFighter(const CHARA_DATA* o) {
  if (o->player != nullptr) return o->player;
  return o->owner != nullptr ? o->owner->player : nullptr;
}

bool RecoverKnockedOut(const PLAYER_DATA* p) { return p != nullptr && p->ko_state[0] != 0; }

bool RecoverStandbyBody(const CHARA_DATA* o) {
  return o->object_no == 0 && o->GetObjectKind() == 1 &&
         (static_cast<const PLAYER_DATA*>(o)->player_flags & kPairStandbyBit) != 0;
}

// The vector item of the current bound; null without one.
const BTLVECTORSTEP* RecoverStep(const CHARA_DATA* o) {
  if (BtlVectorTable() == nullptr) return nullptr;
  return BtlVectorTable()->GetStep(o->guard_rec.words[Rec::kBoundNumber], o->guard_rec.words[Rec::kVectorCount]);
}

int32_t RecoverDirection(const CHARA_DATA* o) { return static_cast<int32_t>(InputRecord_Word(o->input_a, 0) >> 24); }

// A history direction bit (facing-right terms) as a numpad direction for an
// object facing `muki`; -1 for a value that names none.
int32_t RecoverDirectionOfBit(uint32_t bit, uint8_t muki) {
  // Only the sideways directions swap with muki: bit 64 gives 6 at muki 0 and 4 otherwise, while
  // bits 4 and 256 stay 2 and 8.
  const bool left = muki != 0;
  switch (bit) {
    case 1:
    case 32: return 0;
    case 2: return left ? 3 : 1;
    case 4: return 2;
    case 8: return left ? 1 : 3;
    case 16: return left ? 6 : 4;
    case 64: return left ? 4 : 6;
    case 128: return left ? 9 : 7;
    case 256: return 8;
    case 512: return left ? 7 : 9;
    default: return -1;
  }
}

}  // namespace

const InputHistory::Entry& InputHistory_FindByAge(const InputHistory& history, int32_t age) {
  static const InputHistory::Entry kEmpty{};
  if (history.entries.size() != InputHistory::kEntries) return kEmpty;
  auto at = [&history](int32_t back) -> const InputHistory::Entry& {
    // The second modulo keeps the slot non-negative when going back past 0: index 0, back 1 gives
    // 119 in a ring of 120.
    const int32_t i = ((history.index - back) % InputHistory::kEntries + InputHistory::kEntries) % InputHistory::kEntries;
    return history.entries[static_cast<size_t>(i)];
  };
  if (age <= 0) return at(0);
  // words[0] is how long each entry lasted, so the running sum finds the entry covering that age.
  // With 1 for the newest and 5 before it, age 2 passes the first (sum 1) and stops at the second
  // (sum 6).
  int32_t sum = 0;
  for (int32_t back = 0; back < InputHistory::kEntries - 1; ++back) {
    sum += at(back).words[0];
    if (sum > age) return at(back);
  }
  return at(InputHistory::kEntries - 1);
}

int32_t Chara_GetRecoverCommand(const CHARA_DATA* object, uint32_t mask, int32_t* direction) {
  if (object == nullptr) return 0;
  const bool exempt = object->object_no != 0 && (object->object_flags & kRecoverStopExempt) != 0;
  if (!exempt && Btl_IsObjectStopped(&BtlState().StopTimeList, object->stop_id, false)) return 0;
  const PLAYER_DATA* p = RecoverFighter(object);
  if (p == nullptr || p->input_history.count <= 2) return 0;
  const InputHistory::Entry& h = InputHistory_FindByAge(p->input_history, 2);
  // The low 12 bits hold the buttons and the bits from 20 up the direction.
  const auto word = static_cast<uint32_t>(h.words[1]);
  if ((word & 0xFFFu & mask) == 0) return 0;
  const int32_t d = RecoverDirectionOfBit(word >> 20, object->muki);
  // A value that names no direction leaves the caller's own in place, so callers preset it with
  // the held direction.
  if (d >= 0 && direction != nullptr) *direction = d;
  return 1;
}

int32_t Chara_CheckAirActionAvailable(CHARA_DATA* object, bool only_test) {
  if (object == nullptr || object->work_byte_13[2] == 0 || RecoverStandbyBody(object)) return 0;
  if (object->guard_state != 0 || RecoverKnockedOut(RecoverFighter(object))) return 0;
  // A negative ukemi_time rules the recovery out; otherwise state_code must have reached it.
  if (object->ukemi_time < 0 || object->state_code < object->ukemi_time) return 0;
  if (!object->IsPosStateAir()) return 0;
  // Smaller y is higher: at -3000 a recovery may start, at -1000 only with a nonzero wall_count.
  if (object->wall_count == 0 && object->pos_y + object->ofs_y >= kAirRecoverHeight) return 0;
  if (!only_test) object->work_byte_13[0] |= 0x3;
  return object->hit_stop_state != 0 ? 2 : 1;
}

int32_t Chara_GetAirRecoverKind(CHARA_DATA* object, int32_t* kind_out, int32_t* direction_out) {
  if (object == nullptr) return 0;
  int32_t d = RecoverDirection(object);
  // A computer-controlled body recovers through its reader's choice.
  const bool cpu = object->control_kind == 1;
  const CBtlComDat_Reader* reader = cpu ? Btl_GetComDatReader(object->player_no) : nullptr;
  int32_t kind = 0;
  // While an earlier ask still counts down no new one is needed: kind stays 0 here and the
  // direction alone decides it below.
  if (object->recover_timing == 0) {
    const bool asked = cpu ? reader != nullptr && reader->air_recover_mode != 0 && reader->air_recover_choice == 1
                           : Chara_GetRecoverCommand(object, kAirRecoverButtons, &d) != 0;
    if (asked) {
      object->recover_timing = kRecoverTiming;
    } else {
      kind = -1;
    }
  }
  if (kind == 0) {
    if (cpu) d = reader != nullptr ? ComDat_RecoverDirection(reader->air_recover_mode) : 0;
    const bool same = object->muki == object->last_stick;
    // The numpad column picks the kind, judged against last_stick: 6 gives 1 when muki equals
    // last_stick and 2 when it differs, 4 gives the reverse, and 0 or 5 leaves kind 0.
    switch (d) {
      case 1: case 4: case 7: kind = same ? 2 : 1; break;
      case 3: case 6: case 9: kind = same ? 1 : 2; break;
      case 2: case 8: kind = 3; break;
      default: kind = 0; break;
    }
  }
  if (kind_out != nullptr) *kind_out = kind;
  if (direction_out != nullptr) *direction_out = d;
  return kind;
}

int32_t Chara_TryAirRecover(CHARA_DATA* object) {
  if (object == nullptr || object->guard_rec.words[Rec::kBoundKind] == 0 || object->obj_flag_byte != 0) return 0;
  // Counted down before the ask below, so a fresh count of 4 survives its own step and stays
  // nonzero for three more.
  if (object->recover_timing > 0) --object->recover_timing;
  int32_t kind = 0;
  int32_t d = 0;
  // Runs before the availability test so that a press made slightly early is stored in
  // recover_timing instead of being lost.
  Chara_GetAirRecoverKind(object, &kind, &d);
  if (Chara_CheckAirActionAvailable(object, false) == 0) return 0;
  // The computer settles an undecided recovery once it becomes possible.
  CBtlComDat_Reader* reader = object->control_kind == 1 ? Btl_GetComDatReader(object->player_no) : nullptr;
  if (reader != nullptr && reader->air_recover_mode != 0 && reader->air_recover_choice == 0) {
    ComDat_DecideAirRecover(BtlState(), reader);
  }
  // Without an ask recover_timing is 0 and the call ends here, which keeps kind -1 out of the
  // start pair.
  if (object->hit_stop_state == 0 || object->recover_timing == 0) return 0;
  if (Chara_ReserveMove(object, "Mv_Recover", 0) == 0) return 0;
  const int32_t pair[2] = {kind, d};
  object->SetStartPos(pair);
  return 1;
}

int32_t Chara_CanGroundRecover(CHARA_DATA* object) {
  if (object == nullptr || object->hit_stop != 0) return 0;
  if (object->guard_rec.words[Rec::kBoundKind] != 2 || RecoverKnockedOut(RecoverFighter(object))) return 0;
  const BTLVECTORSTEP* step = RecoverStep(object);
  if (step == nullptr) return 0;
  const int32_t g = step->ground_ukemi_num;
  // A count of -255 overrides both refusals: 3 fails when work_byte_13[3] is 0, -1 fails
  // regardless, and -255 passes either way.
  if (object->work_byte_13[3] == 0 && g != kGroundRecoverAlways) return 0;
  if (g < 0 && g != kGroundRecoverAlways) return 0;
  object->work_byte_13[0] |= 0x3;
  return 1;
}

int32_t Chara_GetGroundRecoverInput(const CHARA_DATA* object, int32_t* value_out, int32_t* direction_out) {
  if (value_out != nullptr) *value_out = 0;
  if (object == nullptr || RecoverStandbyBody(object)) return 0;
  // Stands unless the computer's mode or a press in the history supplies another; with
  // recover_timing still running the history is not consulted at all.
  int32_t d = RecoverDirection(object);
  if (object->control_kind == 1) {
    const CBtlComDat_Reader* reader = Btl_GetComDatReader(object->player_no);
    if (reader == nullptr || reader->ground_recover_mode == 0) return 0;
    d = ComDat_RecoverDirection(reader->ground_recover_mode);
  } else if (object->recover_timing == 0 && Chara_GetRecoverCommand(object, kGroundRecoverButtons, &d) == 0) {
    return 0;
  }
  const BTLVECTORSTEP* step = RecoverStep(object);
  if (value_out != nullptr) *value_out = step != nullptr ? step->ground_ukemi_num : 0;
  if (direction_out != nullptr) *direction_out = d;
  return 1;
}

int32_t Chara_TryGroundRecover(CHARA_DATA* object) {
  // Passing this test sets the recovery marks in work_byte_13[0] even if no input follows.
  if (Chara_CanGroundRecover(object) == 0) return 0;
  int32_t g = 0;
  int32_t d = 0;
  if (Chara_GetGroundRecoverInput(object, &g, &d) == 0) return 0;
  if (Chara_ReserveMove(object, "Mv_GroundRecover", kGroundRecoverPriority) == 0) return 0;
  const int32_t pair[2] = {g, d};
  object->SetStartPos(pair);
  return 1;
}

int32_t Chara_IsRecoverPending(const CHARA_DATA* object) {
  return object != nullptr && object->hit_stop_state != 0 && object->recover_timing != 0 ? 1 : 0;
}

}  // namespace battle
