#include "battle/hits/hit_indicator.h"

#include <algorithm>

#include "battle/objects/chara_data.h"
#include "battle/hits/combo_state.h"
#include "battle/records/hit_disp.h"
#include "battle/hits/hits_state.h"

namespace battle {

namespace {

void Clear(CBtlHitDisp& d) {
  d.indicator_kind = 0;
  d.indicator_index = -1;
  d.indicator_frames = 0;
  d.indicator_alpha = 0.0f;
}

// The player slot of the side's fighter that the announced hit belongs to:
// the one carrying the combo's counter-hit mark, else the side's active
// fighter; -1 when the side has none.
int32_t AnnouncedFighter(const BtlHitsState& hits, int32_t side, int32_t kind) {
  if (kind == kHitAnnounceCounter) {
    for (int32_t i = 0; i < kPlayerDataCount; ++i) {
      const PLAYER_DATA& p = hits.PlayerData[i];
      if (p.exist != 0 && p.side == side && p.work_byte_11[0] != 0) return i;
    }
  }
  const PLAYER_DATA* active = Btl_GetActiveFighter(hits, side);
  if (active == nullptr || active < hits.PlayerData || active >= hits.PlayerData + kPlayerDataCount) return -1;
  return static_cast<int32_t>(active - hits.PlayerData);
}

}  // namespace

void HitIndicatorSlot_Init(HitIndicatorSlot* slot, int32_t side, CBtlHitDisp* display) {
  if (slot == nullptr) return;
  slot->side = side;
  slot->display = display;
  if (display != nullptr) Clear(*display);
}

void HitIndicators_Evaluate(const BtlHitsState& hits, HitIndicatorSlot& slot) {
  if (slot.display == nullptr || slot.side < 0 || slot.side > 1) return;
  CBtlHitDisp& d = *slot.display;
  const HitDispSubRecord& a = d.announce;
  // The display's update counts the announcement's frames after this, so a
  // frame of 0 is an announcement started since the last evaluation.
  if (a.active != 0 && a.frame == 0 && (a.kind == kHitAnnounceCounter || a.kind == kHitAnnouncePunish)) {
    d.indicator_kind = a.kind;
    d.indicator_index = AnnouncedFighter(hits, slot.side, a.kind);
    d.indicator_frames = 0;
    d.indicator_alpha = 1.0f;
    return;
  }
  if (d.indicator_kind == 0) return;
  ++d.indicator_frames;
  const int32_t i = d.indicator_index;
  const bool fighter = i >= 0 && i < kPlayerDataCount && hits.PlayerData[i].exist != 0;
  const bool combo = fighter && Btl_IsComboDisplayActive(hits, slot.side) != 0;
  if (combo || (fighter && d.indicator_frames < kHitAnnounceFrames)) {
    d.indicator_alpha = 1.0f;
    return;
  }
  d.indicator_alpha = std::max(0.0f, d.indicator_alpha - 1.0f / static_cast<float>(kHitIndicatorFadeFrames));
  if (d.indicator_alpha <= 0.0f) Clear(d);
}

}  // namespace battle
