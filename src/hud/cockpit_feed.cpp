#include "hud/cockpit_feed.h"

#include "battle/chara_data.h"
#include "battle/chara_ops.h"
#include "battle/cockpit_feed.h"
#include "battle/combo_state.h"
#include "hud/cockpit_gauges.h"
#include "hud/cockpit_panels.h"

namespace hud {

CBattleCockpit* Cockpit_CreateForBattle(int32_t display_mode, const int32_t chara[2]) {
  CBattleCockpit* c = Cockpit_Create(display_mode);
  c->LoadResources();
  for (int32_t side = 0; side < 2; ++side)
    if (chara[side] >= 0) c->CharaGrp(side)->SetChara(chara[side], 0);
  return c;
}

void Cockpit_FeedFromBattle() {
  CBattleCockpit* c = Cockpit_Get();
  if (c == nullptr) return;
  for (int32_t side = 0; side < 2; ++side) {
    const PLAYER_DATA* p = Btl_GetActiveFighter(side);
    if (p == nullptr) continue;
    CBCockpit_HP& hp = *c->Hp(side);
    hp.life_ratio = static_cast<float>(Chara_GetLifeRatio(p, p->hp)) / 1000.0f;
    hp.second_ratio = static_cast<float>(Chara_GetLifeRatio(p, p->hp_source)) / 1000.0f;
    // The damage bar holds while a combo against the side runs (the combo
    // record of the attacking side) and follows the life once it ends.
    if (Btl_IsComboDisplayActive(1 - side) == 0) hp.trailing_target = hp.life_ratio;
    CBCockpit_Reactor& exm = *c->Reactor(side);
    exm.unleash_state = 0;
    exm.value = p->sp_gauge.value;
    exm.maximum = p->sp_gauge.maximum;
  }
  // The round counter and the seconds left as the battle's feed has them
  // this frame (no limit: negative).
  const BtlCockpitTimerFeed& timer = BtlCockpit_GetFeed().timer;
  c->Info()->SetRound(timer.counter);
  c->Info()->SetTimer(timer.seconds);
  c->Update();
}

}  // namespace hud
