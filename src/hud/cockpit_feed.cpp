#include "hud/cockpit_feed.h"

#include <algorithm>
#include <climits>

#include "battle/battle_setup.h"
#include "battle/battle_words.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/chara_ops.h"
#include "battle/cockpit_feed.h"
#include "battle/hits/combo_state.h"
#include "battle/hits/training_counters.h"
#include "battle/records/win_mark.h"
#include "core/mode_words.h"
#include "hud/cockpit_gauges.h"
#include "hud/cockpit_panels.h"
#include "battle/battle_state.h"

using namespace core;
using namespace battle;

namespace hud {

namespace {

// The versus numbers fit four digits.
constexpr int32_t kVersusCountMax = 9999;
// The feed's score key is the score times this.
constexpr int64_t kScoreKeyScale = 100;
// How long a hit portrait shakes.
constexpr int32_t kHitShakeFrames = 10;

}  // namespace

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

void Cockpit_FeedLife(CBattleCockpit& c, int32_t side, float life, float second, bool combo_against) {
  CBCockpit_HP& hp = *c.Hp(side);
  // Life lost since the last frame (the element keeps last frame's ratio in
  // the cockpit's block): the side took a hit, its portrait shakes.
  if (life < hp.life_ratio) {
    c.CharaGrp(side)->shake_counter = kHitShakeFrames;
    hp.flags[0] = 1;
  }
  hp.life_ratio = life;
  hp.second_ratio = second;
  // The damage bar holds while a combo against the side runs and follows
  // the life once it ends.
  if (!combo_against) hp.trailing_target = life;
}

void Cockpit_FeedExmGauge(CBCockpit_Reactor& exm, const CBtlSpGauge& gauge) {
  const int32_t was = exm.unleash_state;
  exm.unleash_state = !gauge.LiberateRunning() ? 0 : gauge.convert_mode == 2 ? 3 : gauge.LiberateKind();
  // Liberate starting flashes the gauge. The element's state is last
  // frame's, saved with the cockpit, so a replay or a rollback flashes alike.
  if (was == 0 && exm.unleash_state != 0) exm.StartUnleashFlash();
  // The gauge's full-bar event: a block filled outside Liberate, at most
  // once in 30 frames.
  if (gauge.full_bar_event != 0) exm.StartChargeFlash();
  exm.value = exm.unleash_state != 0 ? gauge.converted : gauge.value;
  exm.maximum = exm.unleash_state != 0 ? gauge.converted_max : gauge.maximum;
}

void Cockpit_FeedPlayerInfo(const BattleView& view, CBCockpit_PlayerInfo& e, int32_t side, bool human) {
  const CBtlPcInfo& info = view.Record().BtlPcInfo[side];
  const core::CBtlSetting& setting = BtlSetting(view.Record());
  const int32_t mode = setting.GetGameMode(), sub = setting.GetSinglePlayKind();
  e.time = e.count = e.stage = e.progress_current = e.progress_total = -1;
  // The line shows the score itself, not its sort key (a hundred times the
  // score, whose nine shown digits would lose the score's top two).
  const int64_t key = BtlCockpit_GetFeed().sides[side].score;
  e.score = key < 0 ? -1 : key / kScoreKeyScale;
  e.wins = info.win_count;
  // The kind line names the single-play mode a human plays (0 arcade, 1
  // training, 2 score attack, 3 time attack, 4 survival).
  e.kind = mode == 0 && human ? sub : -1;
  e.game_mode = mode;
  e.hidden = human ? 0 : 1;
  e.line_hidden = mode != 0 ? 1 : 0;
  if ((mode == 0 && sub == 1) || mode == 3) {
    const int32_t other = side == (g_BtlSceneWords.active_player == 1 ? 1 : 0) ? 0 : 1;
    e.hidden = e.line_hidden = other;
    e.score = -1;
  } else if (mode == 0 && sub == 0) {
    e.score = -1;
    // A battle fought off any route (a quick battle: the runner's, two
    // players at one keyboard) is no arcade run: no stage and no mode name.
    if (human && info.stage_route.loaded != 0)
      e.stage = info.IsLastEntry() ? INT32_MAX : info.route_index + 1;
    else
      e.kind = -1;
  } else if (mode == 0 && sub == 3) {
    e.time = info.stage_time.total + info.stage_time.current;
    e.score = -1;
  } else if (mode == 0 && sub == 4) {
    e.count = info.survival_wins;
    e.score = -1;
  } else if (mode == 4 || mode == 5) {
    e.hidden = 1;
  } else if (mode == 1 || mode == 2) {
    // Versus: wins, then losses and draws in brackets, unless the match is
    // online or keeps no records.
    e.wins = 0;
    if (view.Record().BtlSessionWords.online == 0 && view.Record().BtlSessionWords.stats_off == 0) {
      const CBtlPcInfo::MatchStartRecords& kept = info.at_match_start;
      e.wins = std::min(kept.vs_won, kVersusCountMax);
      e.progress_current = std::clamp(kept.vs_played - kept.vs_won, 0, kVersusCountMax);
      e.progress_total = std::min(kept.vs_drawn, kVersusCountMax);
    }
  }
}

void Cockpit_FeedFromBattle(const BattleView& view) {
  CBattleCockpit* c = Cockpit_Get();
  if (c == nullptr) return;
  for (int32_t side = 0; side < 2; ++side) {
    const PLAYER_DATA* p = Btl_GetActiveFighter(side);
    if (p == nullptr) continue;
    Cockpit_FeedLife(*c, side, static_cast<float>(Chara_GetLifeRatio(p, p->hp)) / 1000.0f,
                     static_cast<float>(Chara_GetLifeRatio(p, p->hp_source)) / 1000.0f,
                     Btl_IsComboDisplayActive(view.Record(), 1 - side) != 0);
    // A fighter low on life shows its bar in the alternate colour; the
    // gauge also keeps whether the side's fighter is down.
    const BtlCockpitSideFeed& fed = BtlCockpit_GetFeed().sides[side];
    c->Hp(side)->alternate_colour = fed.low_life != 0 ? 1 : 0;
    c->Hp(side)->flags[3] = fed.knocked_out != 0 ? 1 : 0;
    Cockpit_FeedExmGauge(*c->Reactor(side), p->sp_gauge);
    Cockpit_FeedPlayerInfo(view, *c->PlayerInfo(side), side, p->control_kind != 1);
  }
  // The round counter and the seconds left as the battle's feed has them
  // this frame (no limit: negative).
  const BtlCockpitTimerFeed& timer = BtlCockpit_GetFeed().timer;
  CockpitCounter_Set(c->Info(), timer.counter);
  c->Info()->SetTimer(timer.seconds);
  FeedWinMarks(c);
  // A training battle shows the training display's readouts as its options
  // ask, every frame, whether or not a training menu is up.
  if (Btl_IsTrainingMode()) {
    const BtlTrainingSettings& t = view.Record().BtlTrainingSettings;
    const uint8_t damage = t.show_damage != 0 ? 1 : 0, status = t.show_attack_status != 0 ? 1 : 0;
    c->SetDamageDisplay(damage, damage, 0, status, status);
  }
  CockpitGauges_UpdateTransforms(*c);
  c->Update();
}

}  // namespace hud
