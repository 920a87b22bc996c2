/*
 * Creates, replaces and updates the pip gauge a fighter owns. Each update copies four of the
 * controlling player's script values into the gauge, then starts, continues or ends a timed event
 * from them. Setting a gauge deletes the old one first, so a new gauge starts from its default
 * words.
 */
#include "battle/pc_gauge.h"
#include "battle/battle_state.h"

#include <iterator>

namespace battle {

int32_t PcGauge_PlayerValue(const PLAYER_DATA* p, int32_t i) {
  if (p == nullptr || i < 0 || i >= static_cast<int32_t>(std::size(p->script_values))) return 0;
  return p->script_values[i];
}

void CBtlPCGauge_Marvek::Update() {
  if (owner == nullptr) return;
  // The values belong to the controlling player of the fighter.
  const PLAYER_DATA* pp = owner->player != nullptr ? owner->player : owner;
  value = PcGauge_PlayerValue(pp, 2);
  empty_pips = PcGauge_PlayerValue(pp, index_a);
  highlighted_pips = PcGauge_PlayerValue(pp, index_b);
  event_code = PcGauge_PlayerValue(pp, 3);
  marker_shown = 0;
  if (owner->move.name == kPcGaugeMarkerMove) marker_shown = value < limit ? 1 : 0;
  // A zero value ends the event; otherwise a running event returns early, so new event codes are
  // ignored and event_value keeps its starting value.
  if (value == 0) {
    event = 0;
  } else if (event != 0) {
    ++blink_counter;
    marker_shown = 0;
    ++event_frames;
    return;
  }
  if (event_code == 10) {
    event = kPcGaugeEventFlash;
    event_value = value;
  } else if (event_code == 100) {
    event = kPcGaugeEventRed;
    event_value = value;
  }
  ++blink_counter;
  // The starting frame counts as 1, so the next update makes it 2.
  event_frames = 1;
}

bool PcGauge_Set(PLAYER_DATA* p, int32_t type, int32_t priority) {
  if (p == nullptr) return false;
  delete p->pc_gauge;
  p->pc_gauge = nullptr;
  // Other types just leave the fighter without a gauge, which still counts as success.
  if (type != kPcGaugeTypeMarvek) return true;
  auto* g = new CBtlPCGauge_Marvek;
  g->SetSide(p->side);
  g->SetOffsetX(0);
  g->SetOffsetY(0);
  g->SetPriority(priority);
  g->owner = p;
  p->pc_gauge = g;
  return true;
}

void PcGauge_UpdateAll() {
  for (PLAYER_DATA& p : BtlState().PlayerData) {
    if (p.exist != 0 && p.pc_gauge != nullptr) p.pc_gauge->Update();
  }
}

}  // namespace battle
