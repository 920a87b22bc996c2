#include "hud/cockpit_feed.h"

#include "battle/chara_data.h"
#include "battle/chara_ops.h"
#include "battle/cockpit_feed.h"
#include "battle/combo_state.h"
#include "battle/win_mark.h"
#include "hud/cockpit_gauges.h"
#include "hud/cockpit_panels.h"

namespace hud {

CBattleCockpit* Cockpit_CreateForBattle(int32_t display_mode, const int32_t chara[2]) {
  CBattleCockpit* c = Cockpit_Create(display_mode);
  c->LoadResources();
  for (int32_t side = 0; side < 2; ++side)
    if (chara[side] >= 0) c->CharaGrp(side)->SetChara(chara[side], 0);
  // From now on the round flow hands its new win marks to the panel.
  Btl_GetWinMarkPanel().present = 1;
  return c;
}

namespace {

// The win-count panel shows the round flow's copy of the win record and
// flashes the marks it asks for.
void FeedWinMarks(CBattleCockpit* c) {
  BtlWinMarkPanel& panel = Btl_GetWinMarkPanel();
  for (const WinMarkAnimRequest& mark : panel.marks) c->RestartAnime(mark.name.c_str(), mark.x, mark.y);
  panel.marks.clear();
  for (int32_t side = 0; side < 2; ++side) {
    const WinMarkSlot& slot = panel.copy.slots[side];
    CockpitWinMarks& shown = c->WinCount()->marks[side];
    shown.won = slot.shown;
    shown.needed = slot.rounds_to_win;
    for (int32_t k = 0; k < kMaxMarks; ++k) shown.kinds[k] = slot.kinds[k];
  }
}

}  // namespace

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
    const int32_t value = p->sp_gauge.words[CBtlSpGauge::kValue];
    // A block that fills flashes the gauge (the element's value is last
    // frame's, saved with the cockpit, so a replay flashes alike).
    if (value / kExmBlock > exm.value / kExmBlock) exm.StartChargeFlash();
    exm.value = value;
    exm.maximum = p->sp_gauge.words[CBtlSpGauge::kMax];
  }
  // The round counter and the seconds left as the battle's feed has them
  // this frame (no limit: negative).
  const BtlCockpitTimerFeed& timer = BtlCockpit_GetFeed().timer;
  c->Info()->SetRound(timer.counter);
  c->Info()->SetTimer(timer.seconds);
  FeedWinMarks(c);
  c->Update();
}

}  // namespace hud
