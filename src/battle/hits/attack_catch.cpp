/*
 * Tests an open catch slot against the live objects, lets the catcher's script accept or refuse
 * the first match, and then writes hit status, invulnerability and attack counters for both sides.
 * The slot can also be saved to and loaded from a byte image. Separate helpers, called on their
 * own, keep life within its bounds, recover it over time, and step the ramp and scaled settings.
 */
#include "battle/hits/attack_catch.h"

#include <algorithm>

#include "battle/hits/chara_calls.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/chara_ops.h"
#include "battle/hits/chara_opponents.h"
#include "battle/objects/hantei_rect_sel.h"
#include "battle/objects/update_list.h"
#include "core/byte_order.h"
#include "battle/hits/hits_state.h"

namespace battle {

using namespace core;

namespace {

constexpr int32_t kAcUnit = 128;
constexpr int32_t kAcSpecialObjectNo = 240;
constexpr uint32_t kAcCatcherBits = 0x800F;
constexpr uint32_t kAcCaughtBits = 0x400F;

// The candidate's attack box that overlaps the catch box, strictly.
bool AcAttackOverlaps(const CHARA_DATA* c, const HanteiRect& catch_box) {
  CHanteiRectSel sel;
  sel.SetType(0, 0, _Hantei_Attack);
  sel.chara = c;
  sel.SetFrame(c->anim.pattern, c->anim.frame);
  const int32_t ox = c->pos_x + c->ofs_x;
  const int32_t oy = c->pos_y + c->ofs_y;
  for (int32_t i = 0; i < sel.count; ++i) {
    HanteiRect r;
    if (sel.GetRect(i, &r, c->muki != 0) == 0) continue;
    // Scales the box to position units before adding the origin: an edge at 10 with an origin of
    // 1000 lands at 10 * 128 + 1000 = 2280.
    const HanteiRect b{r.x0 * kAcUnit + ox, r.y0 * kAcUnit + oy, r.x1 * kAcUnit + ox, r.y1 * kAcUnit + oy};
    if (catch_box.y0 < b.y1 && b.x0 < catch_box.x1 && b.y0 < catch_box.y1 && catch_box.x0 < b.x1) return true;
  }
  return false;
}

int32_t AcPosture(const CHARA_DATA* c) {
  // A timed posture override wins over the real state while its time lasts.
  if (c->as_pos_status.time > 0) return c->as_pos_status.value;
  if (c->IsPosStateAir()) return 1;
  return c->IsPosStateCrouch() ? 2 : 0;
}

}  // namespace

BtlParamCharaScope::BtlParamCharaScope(BtlHitsState& hits, CHARA_DATA* other)
    : hits_(hits), saved_(hits.AcParamChara) {
  hits_.AcParamChara = other;
}
BtlParamCharaScope::~BtlParamCharaScope() { hits_.AcParamChara = saved_; }

int32_t CheckAttackCatch(BtlHitsState& hits, CHARA_ATK_CATCH* slot, CHARA_DATA* catcher) {
  if (slot == nullptr || catcher == nullptr || slot->time <= 0 || slot->kind < 0) return 0;
  HanteiRect box;
  if (Chara_GetAtkCatchRect(*slot, catcher, &box) == 0) return 0;
  CHARA_DATA* caught = nullptr;
  UpdateListIterator it;
  while (BtlUpdateEntry* e = UpdateList_NextLive(hits, &it)) {
    CHARA_DATA* c = e->object;
    // The first match in list order is the only one offered to the script; a refusal does not move
    // the search on to the next object.
    if (AtkCatch_CanCatch(*slot, catcher, c) != 0 && AcAttackOverlaps(c, box)) {
      caught = c;
      break;
    }
  }
  if (caught == nullptr) return 0;
  int32_t answer = 0;
  {
    // The inner block ends the scope right after the call, so the parameter character is restored
    // before any result is applied.
    BtlParamCharaScope other(hits, caught);
    answer = Chara_CallCharaFunction(catcher, "CheckAttackCatch");
  }
  // Any answer but 1 leaves before this function has changed either character.
  if (answer != 1) return 0;
  const uint32_t success = static_cast<uint32_t>(slot->words[0]);
  const int32_t posture = AcPosture(catcher);
  Chara_SetHitStatus(hits, catcher, caught, posture, kAcCatcherBits);
  catcher->last_catch_chara = caught;
  catcher->last_hit_chara = caught;
  catcher->work_c[1] = caught->anim.pattern;
  catcher->work_c[2] = caught->anim.frame;
  if (catcher->object_no < kAcSpecialObjectNo && (success & _CatchSuccess_NoMuteki) == 0)
    catcher->muteki_dage = catcher->muteki_nage = 2;
  // _CatchSuccess_HitSub_None keeps both sides' counters, even with the enemy flag set. Otherwise
  // an attack_active of 3 becomes 2 with _CatchSuccess_HitSub, while without it all three of the
  // catcher's counters drop to 0.
  if ((success & _CatchSuccess_HitSub_None) == 0) {
    if ((success & _CatchSuccess_HitSub) != 0) {
      if (catcher->attack_active > 0) --catcher->attack_active;
    } else {
      catcher->attack_active = catcher->attack_active2 = catcher->attack_active3 = 0;
    }
    if ((success & _CatchSuccess_HitSub_Enemy) != 0 && caught->attack_active > 0) --caught->attack_active;
  }
  if ((success & _CatchSuccess_FlagHit_Enemy) != 0) Chara_SetHitStatus(hits, caught, catcher, posture, kAcCaughtBits);
  return 1;
}

void AtkCatch_Clear(CHARA_ATK_CATCH* s) {
  if (s != nullptr) *s = CHARA_ATK_CATCH{};
}

int32_t AtkCatch_SaveState(const CHARA_ATK_CATCH& s, uint8_t* out) {
  PutBe32(out, static_cast<uint32_t>(s.words[0]));
  PutBe32(out + 4, s.value);
  // This byte decides the image's length, so loading must test the same one: 9 bytes when time is
  // 0, 20 otherwise.
  out[8] = s.time != 0 ? 1 : 0;
  if (s.time == 0) return kAtkCatchClosedStateSize;
  out[9] = static_cast<uint8_t>(static_cast<uint16_t>(s.kind) >> 8);
  out[10] = static_cast<uint8_t>(s.kind);
  PutBe32(out + 11, static_cast<uint32_t>(s.words[1]));
  out[15] = s.mode;
  PutBe32(out + 16, static_cast<uint32_t>(s.time));
  return kAtkCatchStateSize;
}

int32_t AtkCatch_LoadState(CHARA_ATK_CATCH* s, const uint8_t* in) {
  s->words[0] = static_cast<int32_t>(GetBe32(in));
  s->value = GetBe32(in + 4);
  if (in[8] == 0) {
    AtkCatch_CloseWindow(s);
    return kAtkCatchClosedStateSize;
  }
  // The cast through 16 bits restores the sign: a kind of -1 is stored as FF FF and reads back as
  // -1.
  s->kind = static_cast<int16_t>(static_cast<uint16_t>(in[9] << 8 | in[10]));
  s->words[1] = static_cast<int32_t>(GetBe32(in + 11));
  s->mode = in[15];
  s->time = static_cast<int32_t>(GetBe32(in + 16));
  return kAtkCatchStateSize;
}

int32_t Chara_RunKoScript(CHARA_DATA* object) {
  return Chara_CallCharaFunction(object, "KoCheck") == 100 ? 100 : 1;
}

void Chara_ClampLife(CHARA_DATA* c) {
  if (c == nullptr) return;
  c->hp = std::max(c->hp, 0);
  c->hp_source = std::max(c->hp_source, 0);
  if (const CHARA_STATUS* s = c->GetStatus()) {
    const int32_t most = std::max(CharaStatus_GetLifeTotal(s), 0);
    c->hp = std::min(c->hp, most);
    c->hp_source = std::min(c->hp_source, most);
  }
  // Runs last because the caps above can leave the two out of order: life 500 and recoverable 300
  // under a total of 400 become 400 and 300, then 400 and 400.
  c->hp_source = std::max(c->hp_source, c->hp);
}

void Chara_ResetLifeRecoveryDelay(CHARA_DATA* c) {
  if (c == nullptr) return;
  if (const CHARA_STATUS* s = c->GetStatus()) c->hp_regen_wait = s->words[CHARA_STATUS::kRegenDelay];
}

void Chara_RecoverLife(const BtlHitsState& hits, CHARA_DATA* c) {
  if (c == nullptr || !hits.hits_host->TimersRun()) return;
  // The call that takes the wait from 1 to 0 still returns, so recovery starts on the next one.
  if (c->hp_regen_wait > 0) {
    --c->hp_regen_wait;
    return;
  }
  const CHARA_STATUS* s = c->GetStatus();
  // At life 995, recoverable 998, step 10 and total 1000, life ends at 1000. Life already above
  // the total is not pulled down, since the cap is at least the current life.
  if (s == nullptr || c->hp >= c->hp_source) return;
  // The step may pass the recoverable life, never the life total.
  c->hp = std::min(c->hp + s->words[CHARA_STATUS::kRegenAmount], std::max(CharaStatus_GetLifeTotal(s), c->hp));
}

void CharaRamp_Step(CharaRampCounter* ramp) {
  if (ramp == nullptr || ramp->value == 0) return;
  ++ramp->sub_count;
  // Starting from value 1 and sub-count 0, the seventh call gives 2 and the 105th reaches 100,
  // which resets both.
  if (ramp->sub_count > 6) ++ramp->value;
  if (ramp->value >= 100) ramp->value = ramp->sub_count = 0;
}

void CharaScaled_Set(CharaScaledSetting* setting, int32_t a) {
  if (setting == nullptr) return;
  if (setting->value == 0) {
    setting->value = a;
  } else {
    const int64_t scaled = int64_t{a} * setting->value / 100;
    // A held 50 and a new 80 give 40. The floor of 1 matters because 0 means unset: a held 1 and a
    // new 50 would divide down to 0, and the next setting would be taken unscaled.
    setting->value = static_cast<int32_t>(std::clamp<int64_t>(scaled, 1, INT32_MAX));
  }
  setting->sub_count = 0;
}

}  // namespace battle
