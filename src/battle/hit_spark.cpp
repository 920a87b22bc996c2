/*
 * Chooses the effect name for a contact and spawns it at the attacker's hit position.
 * Hit_SparkName picks a status string or a mark, and a mark goes through HitEffect_NameFor, which
 * counts live effects before settling on a name. An empty name means no spark along the whole
 * path. Counter hits take their own path, gated by marks in work_byte_11.
 */
#include "battle/hit_spark.h"

#include "battle/objects/chara_data.h"
#include "battle/records/hit_disp.h"
#include "battle/hits/hit_resolve.h"
#include "battle/sound_request_key.h"
#include "battle/data/vector_table.h"
#include "battle/battle_state.h"

namespace battle {

namespace {

CHARA_DATA* SparkOwnerOrSelf(CHARA_DATA* c) { return c->owner != nullptr ? c->owner : c; }

const CBtlHitMarkList* SparkMarks() { return BtlVector_GetHitMarkList(); }

void SparkSpawn(CHARA_DATA* attacker, const std::string& name) {
  if (!name.empty()) Chara_SpawnSystemEffect(attacker, attacker->attack_hit_x, attacker->attack_hit_y, name.c_str());
}

}  // namespace

std::string Chara_GetGuardEffName(const CHARA_DATA* target, int32_t kind) {
  const CHARA_STATUS* s = target->GetStatus();
  if (s == nullptr) return {};
  if (kind == kSparkGuard) return s->guard_eff_name;
  if (kind == kSparkFailedGuard) return s->failed_guard_eff_name;
  return {};
}

int32_t HitEffect_CountLive(const std::string& name) {
  if (name.empty()) return 0;
  const std::string move = "Mv_" + name;
  int32_t n = 0;
  int32_t cursor = -1;
  while (PL_EFFECT* e = EffectList_Next(&cursor)) {
    // The pending move counts too, so an effect yet to enter its move already weighs against the
    // limit; matching both names still adds one.
    if (e->exist != 0 && (e->move.name == move || e->next_move.name == move)) ++n;
  }
  return n;
}

std::string HitEffect_NameFor(const BTLHITMARK& mark) {
  // With a limit of 3, two live effects still give the first name and three give the second. A
  // mark without a second name keeps its first past the limit.
  if (mark.limit > 0 && !mark.wordex.empty() && HitEffect_CountLive(mark.word) >= mark.limit) return mark.wordex;
  return mark.word;
}

std::string Hit_SparkName(const CHARA_DATA* target, int32_t kind, int32_t spark_index) {
  const CBtlHitMarkList* marks = SparkMarks();
  if (kind == kSparkHit) {
    if (marks == nullptr || spark_index < 0 || spark_index >= static_cast<int32_t>(marks->entries.size())) return {};
    return HitEffect_NameFor(marks->entries[static_cast<size_t>(spark_index)]);
  }
  // A successful shield shows the shared mark of the shield.
  if (target->guard_sp_success == 0) {
    // A kind that is neither guard kind comes back empty here and falls through to the shared
    // guard mark.
    std::string own = Chara_GetGuardEffName(target, kind);
    if (!own.empty()) return own;
  }
  if (marks == nullptr) return {};
  return HitEffect_NameFor(target->guard_sp_success != 0 ? marks->guard_ex : marks->guard);
}

void Hit_SpawnSpark(CHARA_DATA* target, CHARA_DATA* attacker, int32_t kind, int32_t spark_index) {
  SparkSpawn(attacker, Hit_SparkName(target, kind, spark_index));
}

void Hit_AnnounceCounter(CHARA_DATA* target, CHARA_DATA* attacker) {
  CHARA_DATA* owner = SparkOwnerOrSelf(attacker);
  // Once per combo: the mark stays until the attacker's owner clears it.
  if (owner->work_byte_11[0] == 0) {
    if (const CBtlHitMarkList* marks = SparkMarks()) SparkSpawn(attacker, HitEffect_NameFor(marks->counter_hit));
    Chara_AnnounceCounterHit(attacker);
  }
  // Copied only after the test above, so this hit is judged by the old mark. If the target's mark
  // is 0, the next counter hit announces again.
  const uint8_t mark = SparkOwnerOrSelf(target)->work_byte_11[1];
  owner->work_byte_11[0] = mark;
  attacker->work_byte_11[0] = mark;
}

void Chara_AnnounceCounterHit(CHARA_DATA* chara) {
  // side indexes BtlHitDisp below, so values above 1 stop here.
  if (chara == nullptr || chara->side > 1) return;
  CBtlHitDisp& display = BtlState().BtlHitDisp[chara->side];
  display.StartAnnounce(kHitAnnounceCounter);
  display.announce.restart = -1;
  Btl_RequestSound(chara, kBtlSoundNormalList, kSeCounterHit, kSoundRequestCounter);
}

}  // namespace battle
