// The status record the AI scripts read, the guard question the hit
// resolution asks, and the reader's block of the battle state image.
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "battle/objects/chara_data.h"
#include "battle/objects/chara_frame.h"
#include "battle/hits/chara_opponents.h"
#include "battle/objects/chara_ops.h"
#include "battle/hits/guard_check.h"
#include "battle/hits/hit_detect.h"
#include "battle/presentation_queries.h"
#include "battle/records/battle_state_stream.h"
#include "battle/battle_words.h"
#include "battle/view.h"
#include "core/byte_order.h"
#include "cpu/btl_com.h"

using namespace core;
using namespace battle;

namespace cpu {

namespace {

// The cast to unsigned comes first so that a negative value is split by its bit pattern: -2 is
// 0xFFFE and goes out as FE, FF. Writing single bytes keeps the layout the same on a host of
// either byte order.
void PutLe16(uint8_t* p, int16_t v) {
  const auto u = static_cast<uint16_t>(v);
  p[0] = static_cast<uint8_t>(u);
  p[1] = static_cast<uint8_t>(u >> 8);
}
void PutLe32(uint8_t* p, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
}
int16_t GetLe16(const uint8_t* p) { return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8)); }
// Builds the word from the highest byte down, so p[3] ends in the top bits. The final cast brings
// the sign back: FE FF FF FF reads as -2.
int32_t GetLe32(const uint8_t* p) {
  uint32_t u = 0;
  for (int i = 3; i >= 0; --i) u = u << 8 | p[i];
  return static_cast<int32_t>(u);
}

// The lying patterns a knock-down ends in, the frame end action that holds
// the last frame, and the move that ends a knock-down.
constexpr int32_t kComLyingPatternFirst = 290;
constexpr int32_t kComLyingPatternLast = 292;
constexpr int32_t kComFrameEndStop = 3;
constexpr const char* kComGetUpMove = "Mv_Neppa";

bool InStun(const CHARA_DATA* c) { return c->guard_rec.words[CHARA_STATUS_REC::kBoundKind] != 0; }
// The marker counts only together with a stun: one still set once the stun kind is back to 0 makes
// no guard stun.
bool InGuardStun(const CHARA_DATA* c) {
  return InStun(c) && c->guard_rec.words[CHARA_STATUS_REC::kGuardMarker] != 0;
}

// A frame whose invulnerability kind (3 strikes, 4 throws, 5 both) makes it
// unhittable by one or the other.
bool FullyInvulnerableFrame(const CHARA_DATA* c) {
  // An object without a frame or a frame state counts as kind 0, not invulnerable.
  const uint8_t kind = c->frame != nullptr && c->frame->state != nullptr ? c->frame->state->asys : 0;
  return kind == 3 || kind == 4 || kind == 5;
}

// The existence flag of an object that has no hurt boxes for the moment
// (the battle scripts' invulnerability query reads it the same way).
constexpr uint32_t kComExistNoHurt = 0x200;

// One bit for each position kind: kind 3 gives 8. The limit of 15 keeps the highest bit at 0x4000,
// which still fits the record's signed 16-bit fields; a kind outside 0..14 gives no bit.
int32_t PosBits(const CHARA_DATA* c) {
  const int32_t kind = Chara_GetPosKind(c);
  return kind >= 0 && kind < 15 ? 1 << kind : 0;
}

// An object with an owner answers with the owner's gauge. The result refers to the live gauge, so
// it must not outlive that object.
const CBtlSpGauge& GaugeOf(const CHARA_DATA* c) { return c->owner != nullptr ? c->owner->sp_gauge : c->sp_gauge; }

}  // namespace

// ---- The record in the image: little-endian at its offsets ----------------------

void CComUpdateSt::Write(uint8_t out[kStateSize]) const {
  // Has to come before the puts, which skip some offsets: those bytes would otherwise keep
  // whatever the caller's buffer held.
  std::memset(out, 0, kStateSize);
  // `chara` (0..3) and the unused pairs (14, 38) stay 0: a reference would
  // make every run's image differ.
  PutLe16(out + 4, level);
  PutLe16(out + 6, skill);
  PutLe16(out + 8, move);
  PutLe16(out + 10, skillTime);
  PutLe16(out + 12, moveTime);
  PutLe32(out + 16, enemyDistX);
  PutLe32(out + 20, enemyDistY);
  PutLe16(out + 24, exGauge);
  PutLe16(out + 26, hpPercent);
  PutLe16(out + 28, posBits);
  PutLe16(out + 30, stateBits);
  PutLe16(out + 32, enemyPosBits);
  PutLe16(out + 34, enemyStateBits);
  PutLe16(out + 36, projectileTime);
  PutLe32(out + 40, comJumpDist);
  PutLe16(out + 44, strikeInvuln);
  PutLe16(out + 46, throwInvuln);
}

// Takes the fields from the offsets Write uses, so a field moved in one must move in the other.
// The image holds no reference, which is why `chara` comes back empty.
void CComUpdateSt::Read(const uint8_t in[kStateSize]) {
  chara = 0;
  level = GetLe16(in + 4);
  skill = GetLe16(in + 6);
  move = GetLe16(in + 8);
  skillTime = GetLe16(in + 10);
  moveTime = GetLe16(in + 12);
  enemyDistX = GetLe32(in + 16);
  enemyDistY = GetLe32(in + 20);
  exGauge = GetLe16(in + 24);
  hpPercent = GetLe16(in + 26);
  posBits = GetLe16(in + 28);
  stateBits = GetLe16(in + 30);
  enemyPosBits = GetLe16(in + 32);
  enemyStateBits = GetLe16(in + 34);
  projectileTime = GetLe16(in + 36);
  comJumpDist = GetLe32(in + 40);
  strikeInvuln = GetLe16(in + 44);
  throwInvuln = GetLe16(in + 46);
}

// ---- Situation -------------------------------------------------------------------

int32_t ComStateBits(const CHARA_DATA* c) {
  // The bits: 1 may act, 2 guard stun, 4 any other stun, 8 obj_flag_byte set, 0x80 open to a
  // punish, 0x100 attacking, 0x200 hit stop. 2 and 4 exclude each other, as do 0x80 and 0x100.
  // Guard stun during hit stop, with no other test passed, gives 0x202.
  if (c == nullptr) return 0;
  int32_t bits = 0;
  if (Chara_IsMoveAble(c)) bits |= 1;
  if (c->obj_flag_byte != 0) bits |= 8;
  if (InStun(c)) bits |= InGuardStun(c) ? 2 : 4;
  // attack_active alone isn't enough: a fighter that has it set but no flag of set A still goes on
  // to the punish test below.
  if (c->attack_active != 0 && Chara_HasFlagInSetA(c)) {
    bits |= 0x100;
  } else if (c->frame != nullptr && !FullyInvulnerableFrame(c) && c->muteki_dage == 0 && c->muteki_nage == 0 &&
             c->muteki_dageX == 0 && c->muteki_nageX == 0 && Chara_HasFlagInSetB(c)) {
    // Not attacking, hittable in every way: open to a punish.
    bits |= 0x80;
  }
  if (c->hit_stop != 0) bits |= 0x200;
  return bits;
}

// The order of the tests matters: a wall count above 2 without hit_limit_cancel gives 10 for
// strikes and throws alike, even to an object flagged as having no hurt boxes. `kind` 1 asks about
// throws, any other value about strikes.
int32_t ComInvulnerability(const CHARA_DATA* c, int32_t kind) {
  if (c == nullptr || Chara_IsOut(c)) return 0;
  if (c->wall_count > 2 && c->hit_limit_cancel == 0) return 10;
  if ((c->exist_level & kComExistNoHurt) != 0) return 0;
  return kind == 1 ? Chara_GetMutekiNage(c) : Chara_GetMutekiDage(c);
}

// Cuts off the fraction but keeps a sliver of health apart from none: 9999 of 10000 is 99, while 1
// of 10000 would be 0 and is raised to 1. A maximum of 0 or less answers 0 before the division.
int32_t ComHealthPercent(int32_t hp, int32_t max) {
  if (max <= 0) return 0;
  if (hp >= max) return 100;
  const auto p = static_cast<int32_t>(static_cast<float>(hp) / static_cast<float>(max) * 100.0f);
  return p == 0 && hp != 0 ? 1 : p;
}

// State 1 answers 200 whatever the value, even with a maximum of 0. Unlike health, the result
// isn't capped: 150 of 100 gives 150.
int32_t ComGaugePercent(int32_t value, int32_t max, int32_t state) {
  if (state == 1) return 200;
  if (max == 0) return 0;
  if (value == max) return 100;
  const auto p = static_cast<int32_t>(static_cast<float>(value) / static_cast<float>(max) * 100.0f);
  return p == 0 && value != 0 ? 1 : p;
}

// Rebuilds the whole record. The reader's own counters are copied before the null test, so without
// a fighter the record still carries the level, skill, move and their times.
void CBtlComDat_Reader::UpdateSituation(const CHARA_DATA* f) {
  status.Clear();
  status.level = static_cast<int16_t>(level);
  status.skill = static_cast<int16_t>(skillIndex);
  status.move = static_cast<int16_t>(moveIndex);
  status.skillTime = static_cast<int16_t>(skillTime);
  status.moveTime = static_cast<int16_t>(moveTime);
  if (f == nullptr) return;
  status.projectileTime = static_cast<int16_t>(Chara_AttackWouldHit(f));
  const CHARA_DATA* e = Chara_FindNearEnemy(f, 1, 0);
  // The jump mark: the nearest enemy's frame is marked as one to answer by
  // jumping in, and the scripts read how far away it is.
  status.comJumpDist = Chara_GetNearEnemyCatchDistance(f);
  status.stateBits = static_cast<int16_t>(ComStateBits(f));
  status.posBits = static_cast<int16_t>(PosBits(f));
  status.hpPercent = static_cast<int16_t>(ComHealthPercent(f->hp, Chara_GetLifeMax(f)));
  const CBtlSpGauge& g = GaugeOf(f);
  status.exGauge = static_cast<int16_t>(
      ComGaugePercent(g.value, g.maximum, g.state));
  // With no enemy found, the distances and enemy bits stay as Clear left them, so nothing of an
  // earlier enemy lingers.
  if (e != nullptr) {
    const int32_t fx = f->pos_x + f->ofs_x, fy = f->pos_y + f->ofs_y;
    const int32_t ex = e->pos_x + e->ofs_x, ey = e->pos_y + e->ofs_y;
    // The horizontal distance loses its sign and the vertical one keeps it: with the fighter at
    // (10000, 0) and the enemy at (4000, -3000) these read 6000 and 3000. A negative enemyDistY
    // means the enemy's y is the larger.
    status.enemyDistX = std::abs(ex - fx);
    status.enemyDistY = fy - ey;
    status.enemyStateBits = static_cast<int16_t>(ComStateBits(e));
    status.enemyPosBits = static_cast<int16_t>(PosBits(e));
  }
  status.strikeInvuln = static_cast<int16_t>(ComInvulnerability(f, 0));
  status.throwInvuln = static_cast<int16_t>(ComInvulnerability(f, 1));
}

// The view is a copy taken at the call and doesn't follow later changes, so it has to be made
// afresh when the fighter has moved on. Without a fighter it holds its defaults.
ComFighterView ComViewOf(const BattleView& battle, const CHARA_DATA* f) {
  ComFighterView v;
  if (f == nullptr) return v;
  v.in_hit_stop = f->hit_stop != 0;
  v.moveable = Chara_IsMoveAble(f);
  v.held_in_throw = f->obj_flag_byte != 0;
  v.in_stun = InStun(f);
  v.in_guard_stun = InGuardStun(f);
  // A quick get-up: lying still at the end of a knock-down's lying pattern,
  // or in the move that ends a knock-down, while the battle runs.
  const int32_t pattern = f->anim.pattern;
  // The last test waits for the held frame to run its full time: in pattern 291 with a duration of
  // 10, an elapsed count of 9 is too early and 10 counts.
  const bool lying = f->control_kind == 1 && v.in_stun && pattern >= kComLyingPatternFirst &&
                     pattern <= kComLyingPatternLast && f->anim.GetFrameEndAction() == kComFrameEndStop &&
                     f->anim.elapsed >= f->anim.duration;
  // The get-up move needs neither stun nor a lying pattern, but a battle hold, hit stop or the
  // freedom to act rules out both ways.
  v.quick_recovery_chance = battle.HoldKind() == 0 && !v.in_hit_stop && !v.moveable &&
                            (lying || f->move.name == kComGetUpMove);
  return v;
}

// The first test that applies settles the answer. Nothing is drawn or changed here: guardDecision
// is read as it stands, so asking twice about the same state gives the same answer.
bool CBtlComDat_Reader::WantsGuard(const CHARA_DATA* f) const {
  if (f == nullptr || f->frame == nullptr || f->obj_flag_byte != 0) return false;
  if (f->start_correct[2] != 0 || f->start_correct[3] != 0) return false;
  // With a side flag the stored decision alone answers; the guard bits, the guard stun and
  // guard_sp are no longer looked at.
  if (Chara_ResolveSideFlag(f, f->IsMoveAble() ? 1 : 0) != 0) return guardDecision == 1 || guardDecision == 2;
  if (Chara_GetGuardBits(f) != 0) return false;
  // A CPU that guards keeps guarding through its guard stun.
  if (skillSet != nullptr && skillSet->guardavg > 0 && InGuardStun(f)) return true;
  return f->guard_sp != 0;
}

// ---- The reader's block ----------------------------------------------------------

int32_t CBtlComDat_Reader::StateSize() const {
  // Each skill entry adds three 4-byte words, so the size follows the bound skill set, and an
  // image fits only a reader whose set has as many entries.
  const size_t n = skillStatus != nullptr ? skillStatus->entries.size() : 0;
  return kBaseStateSize + kSkillStateSize * static_cast<int32_t>(n);
}

// Returns the bytes written, or 0 with nothing written when the buffer is null or too small. The
// air recovery delay is the caller's value, not the reader's member; LoadState puts it into the
// member.
int32_t CBtlComDat_Reader::SaveState(uint8_t* out, size_t room, int32_t air_recovery_delay) const {
  const int32_t size = StateSize();
  if (out == nullptr || room < static_cast<size_t>(size)) return 0;
  uint8_t* p = out;
  BtlState_NameField(p, "status");
  status.Write(p);
  p += CComUpdateSt::kStateSize;
  // Each word under its name, for the self-test's field map.
  const auto words = [&p](std::initializer_list<std::pair<const char*, int32_t>> named) {
    for (const auto& [name, v] : named) {
      BtlState_NameField(p, name, 'i');
      // Big-endian, unlike the status record before it. The lambda holds `p` by reference, so each
      // call carries on where the last one stopped.
      PutBe32(p, static_cast<uint32_t>(v));
      p += 4;
    }
  };
  // The order is the format: LoadState walks the same 13 fields by pointer, so a change here must
  // be made there too. With the 18 words and three flag bytes that follow, this takes 127 bytes
  // after the status record.
  words({{"level", level}, {"noAdjust", noAdjust}, {"stageIndex", stageIndex}, {"skillTime", skillTime},
         {"moveTime", moveTime}, {"skillIndex", skillIndex}, {"moveIndex", moveIndex}, {"moveWait", moveWait},
         {"commandOut", commandOut}, {"stickOut", stickOut}, {"buttonOut", buttonOut}, {"nextSkill", nextSkill},
         {"nextMove", nextMove}});
  BtlState_NameField(p, "skillEnd", 'i');
  *p++ = skillEnd != 0 ? 1 : 0;
  words({{"guardRoll", guardRoll}, {"guardMissCount", guardMissCount}, {"guardDecision", guardDecision},
         {"recoveryReroll", recoveryReroll}, {"airRecoveryChoice", airRecoveryChoice},
         {"airRecoveryDelay", air_recovery_delay}, {"downRecoveryChoice", downRecoveryChoice},
         {"groundRecoveryChoice", groundRecoveryChoice}, {"quickRecoveryChoice", quickRecoveryChoice},
         {"quickRecoveryDelay", quickRecoveryDelay}, {"afterStunState", afterStunState},
         {"afterStunFrames", afterStunFrames}, {"afterGuardState", afterGuardState},
         {"afterGuardFrames", afterGuardFrames}, {"grabbedFrames", grabbedFrames},
         {"throwEscapeDelay", throwEscapeDelay}, {"hitBits", hitBits}, {"reversalCode", reversalCode}});
  BtlState_NameField(p, "recoveryWindow", 'i');
  *p++ = recoveryWindow != 0 ? 1 : 0;
  BtlState_NameField(p, "active", 'i');
  *p++ = active != 0 ? 1 : 0;
  if (skillStatus != nullptr) {
    for (const SkillLotState& e : skillStatus->entries) {
      const BtlStateFieldScope scope("skill", e.skillIndex);
      words({{"skillIndex", e.skillIndex}, {"weight", e.weight}, {"lotWaitLeft", e.lotWaitLeft}});
    }
  }
  return size;
}

int32_t CBtlComDat_Reader::LoadState(const uint8_t* in, size_t available) {
  // The size comes from the skill set bound now, not from the image, so the set must be bound
  // before loading. A null or short image leaves the reader untouched.
  const int32_t size = StateSize();
  if (in == nullptr || available < static_cast<size_t>(size)) return 0;
  const uint8_t* p = in;
  status.Read(p);
  p += CComUpdateSt::kStateSize;
  for (int32_t* v : {&level, &noAdjust, &stageIndex, &skillTime, &moveTime, &skillIndex, &moveIndex, &moveWait,
                     &commandOut, &stickOut, &buttonOut, &nextSkill, &nextMove}) {
    *v = static_cast<int32_t>(GetBe32(p));
    p += 4;
  }
  // A non-zero byte becomes 1, so the flag stays 0 or 1 whatever the image holds.
  skillEnd = *p++ != 0 ? 1 : 0;
  // Two fields swapped here would still load without an error, each with the other's value.
  for (int32_t* v : {&guardRoll, &guardMissCount, &guardDecision, &recoveryReroll, &airRecoveryChoice,
                     &airRecoveryDelay, &downRecoveryChoice, &groundRecoveryChoice, &quickRecoveryChoice,
                     &quickRecoveryDelay, &afterStunState, &afterStunFrames, &afterGuardState, &afterGuardFrames,
                     &grabbedFrames, &throwEscapeDelay, &hitBits, &reversalCode}) {
    *v = static_cast<int32_t>(GetBe32(p));
    p += 4;
  }
  recoveryWindow = *p++ != 0 ? 1 : 0;
  // Only a reader bound to a skill set can be active, whatever the image says.
  active = *p++ != 0 && skillStatus != nullptr ? 1 : 0;
  if (skillStatus != nullptr) {
    for (SkillLotState& e : skillStatus->entries) {
      // The index is the entry's place, whatever the image says.
      p += 4;
      e.weight = static_cast<int32_t>(GetBe32(p));
      e.lotWaitLeft = static_cast<int32_t>(GetBe32(p + 4));
      p += 8;
    }
  }
  return size;
}

}  // namespace cpu

