#include "hud/cockpit_feed.h"

#include <algorithm>
#include <climits>

#include "battle/battle_setup.h"
#include "battle/chara_data.h"
#include "battle/chara_ops.h"
#include "battle/cockpit_feed.h"
#include "battle/combo_state.h"
#include "battle/win_mark.h"
#include "core/mode_words.h"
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

void Cockpit_FeedPlayerInfo(CBCockpit_PlayerInfo& e, int32_t side, bool human) {
  const CBtlPcInfo& info = g_BtlPcInfo[side];
  const int32_t mode = g_BtlSetting.GetGameMode(), sub = g_BtlSetting.GetSinglePlayKind();
  e.time = e.count = e.stage = e.progress_current = e.progress_total = -1;
  e.score = BtlCockpit_GetFeed().sides[side].score;
  e.wins = info.win_count;
  e.kind = -1;
  e.game_mode = mode;
  e.hidden = human ? 0 : 1;
  e.line_hidden = mode != 0 ? 1 : 0;
  if ((mode == 0 && sub == 1) || mode == 3) {
    const int32_t other = side == (g_BtlSceneWords.active_player == 1 ? 1 : 0) ? 0 : 1;
    e.hidden = e.line_hidden = other;
    e.score = -1;
  } else if (mode == 0 && sub == 0) {
    e.score = -1;
    // A battle fought off any route (a quick battle) shows no stage.
    if (human && info.stage_route.loaded != 0)
      e.stage = info.IsLastEntry() ? INT32_MAX : info.route_index + 1;
  } else if (mode == 0 && sub == 3) {
    e.time = info.stage_time.total + info.stage_time.current;
    e.score = -1;
  } else if (mode == 0 && sub == 4) {
    e.count = info.survival_wins;
    e.score = -1;
  } else if (mode == 4 || mode == 5) {
    e.hidden = 1;
  } else if (mode == 1 || mode == 2) {
    // Versus keeps matches won and played, not losses and draws apart: the
    // line shows the wins alone.
    e.wins = std::max(BtlCockpit_GetFeed().sides[side].counters[1], 0);
  }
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
    const int32_t value = p->sp_gauge.value;
    // A block that fills flashes the gauge (the element's value is last
    // frame's, saved with the cockpit, so a replay flashes alike).
    if (value / kExmBlock > exm.value / kExmBlock) exm.StartChargeFlash();
    exm.value = value;
    exm.maximum = p->sp_gauge.maximum;
    Cockpit_FeedPlayerInfo(*c->PlayerInfo(side), side, p->control_kind != 1);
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
