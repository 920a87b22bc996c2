/*
 * Condenses a character's live state into two flat records, one for its move and animation and one
 * for its last hit word. Both fillers overwrite the whole output record, so nothing from an
 * earlier fill survives, and a null character yields a default record. Neither changes the
 * character.
 */
#include "battle/objects/script_records.h"

#include "battle/objects/chara_data.h"
#include "battle/objects/objects_state.h"

namespace battle {

using namespace chardata;

using BtlMvFunc::MvHitStatus;
using BtlMvFunc::MvStatus;

namespace {

constexpr int32_t kFrameParamBytes = 4;

}  // namespace

// Byte 0 is the lowest: params 0x04030201 with i = 1 gives 2. An index outside 0 to 3 gives 0,
// which also keeps the shift below 32.
int32_t Mrv6Frame_ParamByte(uint32_t params, int32_t i) {
  if (i < 0 || i >= kFrameParamBytes) return 0;
  return static_cast<int32_t>((params >> (8 * i)) & 0xFFu);
}

void FillMvStatus(BtlObjectsState& objects, MvStatus* out, const CHARA_DATA* c) {
  *out = MvStatus{};
  if (c == nullptr) return;
  MvStatus& s = *out;
  // The host is asked only for sides below 2; any other side reports 0.
  s.CharaNo = static_cast<int16_t>(c->side < 2 ? objects.host->CharaNo(c->side) : 0);
  s.CallCount = c->frame_step_count;
  s.FrameCallCount = c->frame_update_calls;
  s.MvCount = c->mv_unique[0];
  s.MvCountFrame = c->mv_unique[1];
  s.isUpdate = static_cast<int16_t>(objects.host->UpdateActive(c) ? 1 : 0);
  const CMrv6AnimState& a = c->anim;
  s.isFrameUpdate = static_cast<int16_t>(a.elapsed == 1 ? 1 : 0);
  s.DataPattern = static_cast<int16_t>(a.pattern);
  s.DataFrame = static_cast<int16_t>(a.frame);
  s.DataDelay = static_cast<int16_t>(a.duration);
  // Progress through the frame: whole frames and 1/128 ticks over its
  // length in ticks.
  if (a.duration > 0 && a.elapsed >= 0) {
    const double progress = (a.elapsed * 128.0 + a.ticks) / (a.duration * 128.0);
    // Scaled to ten-thousandths: elapsed 1, ticks 64 and duration 4 give 192 / 512 = 0.375, stored
    // as 3750.
    s.DataDelayVal = static_cast<int16_t>(static_cast<int32_t>(progress * 10000.0));
  }
  s.isLanding = c->work_byte_17;
  // The four carried status bytes, one bit each.
  const uint8_t status_bytes[4] = {c->work_byte_2, c->work_byte_3, c->work_byte_4, c->work_byte_5};
  for (int i = 0; i < 4; ++i) {
    // Nonzero work_byte_2 and work_byte_4 alone give 1 | 4 = 5.
    if (status_bytes[i] != 0) s.flags = static_cast<int16_t>(s.flags | (1 << i));
  }
  // With no current frame, FrameID and the four parameters keep their reset values.
  if (const Mrv6Frame* f = c->CurrentFrame()) {
    s.FrameID = static_cast<int16_t>(f->image.afid);
    int16_t* params[4] = {&s.Param0, &s.Param1, &s.Param2, &s.Param3};
    for (int i = 0; i < 4; ++i) *params[i] = static_cast<int16_t>(Mrv6Frame_ParamByte(f->image.afpa, i));
  }
}

MvHitStatus MakeMvHitStatus(uint32_t h, int16_t hit_stop) {
  MvHitStatus s;
  const auto bit = [h](int n) { return static_cast<int16_t>((h >> n) & 1u); };
  // A zero word leaves every field but Count at its default.
  if (h != 0) {
    int32_t type = 0;
    // Bit 1 takes precedence over the other low bits, and the later flags are added on top: 0x404
    // gives 1 | 4 | 16 = 21.
    if (bit(1)) type = 2;                 // _HitType_Damage
    else if (h & 0xFu) type = 1;          // _HitType_Guard
    if (bit(2)) {
      type |= 4;                          // _HitType_Sousai
      if (bit(10)) type |= 16;            // _HitType_FlagSousai
    }
    if (bit(7)) type |= 8;                // _HitType_SuperArmor
    if (bit(16)) type |= 32;              // _HitType_Player
    if (bit(17)) type |= 64;              // _HitType_Partner
    s.Type = static_cast<int16_t>(type);
    // Bit 5 wins when bit 4 is also set.
    s.PosState = bit(5) ? 2 : bit(4) ? 5 : 0;  // _PosState_Air, _PosState_Ground
    s.isDown = bit(8);
    s.isFirstUpdate = bit(13);
    // Bit 15 supplies the low bit and bit 14 the high one, so both together give 3.
    s.isCatchFlag = static_cast<int16_t>(bit(15) + 2 * bit(14));
    s.isMoveable = bit(12);
  }
  s.Count = hit_stop;
  return s;
}

void FillMvHitStatus(MvHitStatus* out, const CHARA_DATA* chara) {
  *out = chara ? MakeMvHitStatus(chara->hit_status, chara->hit_stop) : MvHitStatus{};
}

}  // namespace battle
