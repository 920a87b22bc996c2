#include "battle/grv_gauge.h"

#include <algorithm>
#include <cstdlib>

#include "battle/objects/battle_camera.h"
#include "battle/records/battle_info.h"
#include "battle/battle_setup.h"
#include "battle/battle_words.h"
#include "battle/objects/chara_data.h"
#include "battle/hits/chara_opponents.h"
#include "battle/hits/combo_state.h"
#include "battle/records/hit_disp.h"
#include "core/system_text.h"
#include "battle/records/battle_state_stream.h"
#include "battle/battle_state.h"

namespace battle {

using namespace core;

namespace {

constexpr int32_t kGridCellWidth = 32;
constexpr int32_t kGridCellHeight = 18;

int32_t Total(const CBtlGrvGauge& g) { return g.cells * kGrvCellUnits + g.partial; }

void MarkFlashes(CBtlGrvGauge& g, int32_t from, int32_t to) {
  for (int32_t k = std::max(from, 0); k < to && k < kGrvCells; ++k)
    BtlState().GrvGaugeState.flash_start[g.side][k] = BtlState().GrvGaugeState.step_frames;
}

}  // namespace

// ---- one side ----------------------------------------------------------------

void CBtlGrvGauge::ClearParams() {
  std::fill(params, params + 46, 0);
  params[kPressureMin] = params[kPressureMax] = 100;
  params[kMaxKeepTime] = params[kBreakTime] = params[kOverBreakTime] = 300;
  std::fill(params + 48, params + 52, 100);
}

void CBtlGrvGauge::Reset() {
  cells = shown_cells = partial = shown_partial = 0;
  empty_countdown = spare = break_state = cells_at_break = break_timer = break_time = break_impact = 0;
  judge_gains = 0;
  judge_result = judge_wins = no_count = result_before_convert = 0;
  drawn_frames = stepped_frames = lock = exclusion = even_window = 0;
  position = 100;
  liberate_active = liberate_type = 0;
  judge_share = 5000;
}

CBtlGrvGauge& CBtlGrvGauge::Other() const { return BtlState().GrvGaugeState.gauge[side == 0 ? 1 : 0]; }

void CBtlGrvGauge::AddValue(int32_t amount, bool pressure) {
  if (lock > 0) return;
  if (pressure) {
    const int32_t lo = params[kPressureMin], hi = params[kPressureMax];
    amount = static_cast<int32_t>(static_cast<int64_t>(lo + (hi - lo) * position / 100) * amount / 100);
  }
  if (amount > 0 && liberate_active != 0)
    amount = static_cast<int32_t>(static_cast<int64_t>(amount) * params[kLiberateAutoPlusVal] / 100);
  partial += amount;
  while (partial > kGrvCellUnits - 1) {
    ++cells;
    partial -= kGrvCellUnits;
    if (cells > 11) {
      cells = kGrvCells;
      partial = 0;
    }
  }
  while (partial < 0) {
    partial += kGrvCellUnits;
    --cells;
    if (cells < 0) {
      cells = partial = 0;
    }
  }
  // The two sides share the row: any excess comes off this side.
  const CBtlGrvGauge& other = Other();
  int32_t excess = other.GetStock() + GetStock() - kGrvCells;
  if (excess > 0 && partial != 0) {
    partial = 0;
    --excess;
  }
  if (excess > 0) cells = std::max(cells - excess, 0);
  if (cells > 11) {
    cells = kGrvCells;
    partial = 0;
  }
  if (amount > 0) judge_gains += amount;
}

void CBtlGrvGauge::SetBreak(int32_t first_time, int32_t second_time) {
  if (break_state == 2) return;
  const bool impact_running = break_state != 0 && break_impact != 0;
  break_impact = 1;
  break_state = break_state == 0 ? 1 : 2;
  if (judge_result != 0) judge_result = 2;
  if (break_state == 1) {
    break_time = first_time < 0 ? params[kBreakTime] : first_time;
  } else {
    break_time = second_time < 0 ? params[kOverBreakTime] : second_time;
  }
  break_timer = break_time;
  cells_at_break = GetStock();
  if (break_state == 2) {
    cells = std::max(cells - kGrvCells, 0);
    partial = 0;
  }
  GrvGaugeState& s = BtlState().GrvGaugeState;
  std::fill(s.broken + 6 * side, s.broken + 6 * side + 6, uint8_t{1});
  if ((first_time != 0 || second_time != 0) && !impact_running) BtlState().BtlHitDisp[side].StartGrvBreakAnnounce();
  if (!impact_running) s.break_start[side] = s.step_frames;
  if (cells > 5) {
    cells = 6;
    partial = 0;
  }
}

void CBtlGrvGauge::SetConvertBreak(int32_t time) {
  if (break_state != 0) return;
  result_before_convert = judge_result;
  break_state = 10;
  break_timer = break_time = time;
  break_impact = 1;
  judge_result = 2;
}

void CBtlGrvGauge::ClearBreak() { break_state = break_timer = break_time = break_impact = result_before_convert = 0; }

int32_t CBtlGrvGauge::UseStock(int32_t n) {
  cells = std::max(cells - n, 0);
  partial = 0;
  return n;
}

void CBtlGrvGauge::SetLiberateState(int32_t active, int32_t type) {
  liberate_active = active == 1 ? 1 : 0;
  liberate_type = liberate_active != 0 ? type : 0;
}

void CBtlGrvGauge::UpdatePosition(int32_t x, bool faces_left, int32_t view_left, int32_t view_right) {
  const int32_t q = faces_left ? view_right - x : x - view_left;
  const int32_t divisor = (view_right - view_left) / 100;
  position = divisor < 1 ? 0 : std::clamp(q / divisor, 0, 100);
}

void CBtlGrvGauge::AddBoundTimeGain(int32_t combo_frames) {
  int32_t value = 0;
  for (int32_t i = 0; i < 12; ++i) {
    const int32_t time = params[kBoundTimePlus + 2 * i];
    if (time == 0) break;
    value = params[kBoundTimePlus + 2 * i + 1];
    if (time > combo_frames) break;
  }
  if (value != 0) AddValue(value, false);
}

void CBtlGrvGauge::StepFrame(bool runs_freely, bool captured, bool own_combo_running, int32_t combo_rate,
                             int32_t combo_frames, bool own_combo_ended) {
  if (break_state == 0) {
    int32_t gain = cells < kGrvCells ? params[kAutoFramePlus + cells] : 0;
    if (!(gain > 0 && captured)) {
      // Keeping up a long, heavily prorated combo earns no passive GRV.
      if (own_combo_running && (combo_rate < 22 || (combo_frames % 3 == 0 && combo_rate < 36))) gain = 0;
      const int32_t old_cells = cells;
      AddValue(gain, true);
      if (cells < old_cells) {
        const int32_t entry = params[kAutoFramePlus + std::min(cells, 11)];
        if (entry >= 0) {
          AddValue(entry, true);
          cells = old_cells;
          partial = 0;
        }
      } else if (cells > old_cells && cells < kGrvCells && params[kAutoFramePlus + cells] < 0) {
        partial = 0;
      }
    }
  }
  break_impact = std::max(break_impact - 1, 0);
  if (runs_freely) {
    if (empty_countdown > 0 && --empty_countdown == 0) {
      cells = std::max(cells - kGrvCells, 0);
      partial = 0;
    }
    if (break_state != 0) {
      if (break_timer > 0) --break_timer;
      if (break_timer <= 0) {
        break_timer = 0;
        if (break_state != 10 || own_combo_ended) break_state = break_time = break_impact = result_before_convert = 0;
      }
    }
  }
  // The shown copy rises by a quarter of the gap (at least 2000) and falls
  // by 2000 a frame.
  const int32_t shown = shown_cells * kGrvCellUnits + shown_partial;
  const int32_t target = Total(*this);
  int32_t next = shown;
  if (shown < target) {
    next = std::min(shown + std::max((target - shown) / 4, 2000), target);
  } else if (shown > target) {
    next = std::max(shown - 2000, target);
  }
  const int32_t old_shown_cells = shown_cells;
  shown_cells = next / kGrvCellUnits;
  shown_partial = next % kGrvCellUnits;
  MarkFlashes(*this, old_shown_cells, shown_cells);
  ++stepped_frames;
}

// ---- both sides and the judge -----------------------------------------------------

namespace {

void EndJudgeCycle() {
  GrvGaugeState& s = BtlState().GrvGaugeState;
  for (CBtlGrvGauge& g : s.gauge) {
    if (g.lock > 0) --g.lock;
    if ((g.judge_result == 1 || g.judge_result == 3) && g.no_count == 0) ++g.judge_wins;
  }
  s.judge_timer = 0;
  if (s.judge_cycle == 0) {
    s.judge_period = s.default_period;
    s.judge_cycle = 1;
  } else {
    s.judge_period += s.period_step;
    if (s.period_step > 0) s.judge_period = std::min(s.judge_period, s.period_limit);
    if (s.period_step < 0) s.judge_period = std::max(s.judge_period, s.period_limit);
    ++s.judge_cycle;
  }
  s.ratio_direction = 0;
}

void Announce() {
  GrvGaugeState& s = BtlState().GrvGaugeState;
  int32_t winner = -1;
  for (CBtlGrvGauge& g : s.gauge) {
    if (g.judge_result != 1) continue;
    winner = g.side;
    BtlState().BtlHitDisp[g.side].SetInfoText(GetSystemText(147), 2);
    ++BtlState().BtlPcInfo[g.side].fervor_count;
  }
  s.announce_kind = winner == 0 ? 1 : winner == 1 ? 2 : 3;
  s.announce_start = s.step_frames;
}

}  // namespace

int32_t GrvJudge_Step(const GrvSideInput (&sides)[2]) {
  GrvGaugeState& s = BtlState().GrvGaugeState;
  if (s.judge_mode < 0) return 1;
  // The clock runs faster while a side is held in a long combo.
  int32_t c = 0;
  for (int32_t side = 0; side < 2; ++side) {
    if (!sides[side].victim_held) continue;
    const GrvSideInput& attacker = sides[side == 0 ? 1 : 0];
    if (attacker.combo_running) c = std::max(c, attacker.combo_frames);
  }
  int32_t rate = 100;
  if (c > 0) {
    const BattleInfoTable& table = BtlState().BattleInfo.grv_bound_time_plus;
    for (int32_t i = 0; i < table.count; ++i) {
      const int32_t time = table.entries[i].words[0];
      if (time == 0) break;
      rate = table.entries[i].words[1];
      if (time > c) break;
    }
  }
  if (s.clock_rate > 0 && s.clock_rate != 100) rate = rate * s.clock_rate / 100;
  s.judge_timer += rate * (s.judge_mode >= 2 ? s.judge_mode : 1);
  // The totals; an out side counts 0.
  CBtlGrvGauge& g0 = s.gauge[0];
  CBtlGrvGauge& g1 = s.gauge[1];
  const int32_t t0 = g0.OutOfJudge() ? 0 : Total(g0);
  int32_t t1 = g1.OutOfJudge() ? 0 : Total(g1);
  if (g0.even_window > 0 && std::abs(t0 - t1) <= 1000) t1 = t0;
  s.judge_ratio = t0 + t1 == 0 ? 0.5f : static_cast<float>(t0) / static_cast<float>(t0 + t1);
  if (t0 == t1 || s.force_even != 0) {
    g0.judge_share = g1.judge_share = 5000;
  } else {
    g0.judge_share = static_cast<int32_t>(s.judge_ratio * 10000.0f);
    g1.judge_share = 10000 - g0.judge_share;
  }
  const bool out0 = g0.OutOfJudge(), out1 = g1.OutOfJudge();
  if (out0 && out1) {
    g0.judge_share = g1.judge_share = 5000;
  } else if (out0) {
    g0.judge_share = 0;
    g1.judge_share = 10000;
  } else if (out1) {
    g0.judge_share = 10000;
    g1.judge_share = 0;
  }
  // The shown ratio accelerates toward the ratio.
  if (s.shown_ratio < s.judge_ratio) {
    if (s.ratio_direction != 1) {
      s.ratio_direction = 1;
      s.ratio_speed = 0.0005f;
    }
    s.shown_ratio += s.ratio_speed;
    if (s.shown_ratio >= s.judge_ratio) {
      s.shown_ratio = s.judge_ratio;
      s.ratio_direction = 0;
    } else {
      s.ratio_speed += 0.0005f;
    }
  } else if (s.shown_ratio > s.judge_ratio) {
    if (s.ratio_direction != -1) {
      s.ratio_direction = -1;
      s.ratio_speed = -0.0005f;
    }
    s.shown_ratio += s.ratio_speed;
    if (s.shown_ratio <= s.judge_ratio) {
      s.shown_ratio = s.judge_ratio;
      s.ratio_direction = 0;
    } else {
      s.ratio_speed -= 0.0005f;
    }
  }
  int32_t result = 1;
  if (s.judge_timer >= s.judge_period) {
    for (CBtlGrvGauge& g : s.gauge) {
      g.judge_gains = 0;
      if (g.OutOfJudge()) {
        g.judge_result = 2;
      } else if (s.force_even != 0 || g.judge_share == 5000) {
        g.judge_result = 3;
      } else {
        g.judge_result = g.judge_share > 5000 ? 1 : 2;
      }
    }
    EndJudgeCycle();
    Announce();
    result = 2;
  }
  for (CBtlGrvGauge& g : s.gauge) g.even_window = std::max(g.even_window - 1, 0);
  return result;
}

int32_t GrvGauge_StepFrame(bool force, bool runs_freely, const GrvSideInput (&sides)[2]) {
  GrvGaugeState& s = BtlState().GrvGaugeState;
  for (int32_t side = 0; side < 2; ++side) {
    CBtlGrvGauge& g = s.gauge[side];
    const GrvSideInput& in = sides[side];
    g.StepFrame(runs_freely, in.captured, in.combo_running, in.combo_rate, in.combo_frames, in.combo_ended);
    if (g.break_state == 0) std::fill(s.broken + 6 * side, s.broken + 6 * side + 6, uint8_t{0});
  }
  // Broken cells heal as the other side fills them.
  for (int32_t b = 0; b < 6; ++b) {
    if (s.gauge[1].cells >= kGrvCells - b) s.broken[b] = 0;
  }
  for (int32_t b = 6; b < kGrvCells; ++b) {
    if (s.gauge[0].cells >= b + 1) s.broken[b] = 0;
  }
  int32_t result = 1;
  if (s.judge_disabled == 0 && (runs_freely || force)) result = GrvJudge_Step(sides);
  ++s.step_frames;
  return result;
}

bool GrvJudge_CanForce() {
  const GrvGaugeState& s = BtlState().GrvGaugeState;
  const CBtlGrvGauge& g0 = s.gauge[0];
  const CBtlGrvGauge& g1 = s.gauge[1];
  if (g0.break_state == 10 || g1.break_state == 10) return false;
  if (g0.judge_result != 0 && g1.judge_result != 0) {
    if (g0.judge_result == 1 || g1.judge_result == 1) return false;
    if (g0.judge_result == 3 && g1.judge_result == 3) return false;
  }
  return true;
}

void GrvJudge_AddTime(int32_t amount) {
  GrvGaugeState& s = BtlState().GrvGaugeState;
  s.judge_timer += static_cast<int32_t>(static_cast<int64_t>(amount) * s.judge_period / 10000);
}

void GrvJudge_SetTimer(int32_t v, bool percent) {
  GrvGaugeState& s = BtlState().GrvGaugeState;
  if (percent) v = static_cast<int32_t>(static_cast<int64_t>(v) * s.judge_period / 100);
  s.judge_timer = std::max(std::min(v, s.judge_period - 1), 0);
}

void GrvJudge_Trigger() { BtlState().GrvGaugeState.judge_timer = std::max(BtlState().GrvGaugeState.judge_period - 1, 0); }
void GrvJudge_ClearTimer() { BtlState().GrvGaugeState.judge_timer = 0; }

int32_t GRV_GetTime(bool remaining) {
  const GrvGaugeState& s = BtlState().GrvGaugeState;
  return remaining ? s.judge_period - s.judge_timer : s.judge_timer;
}

void GrvGauge_CountFrames() {
  GrvGaugeState& s = BtlState().GrvGaugeState;
  for (CBtlGrvGauge& g : s.gauge) ++g.drawn_frames;
  ++s.draw_frames;
}

void Cockpit_ResetRoundValues() {
  GrvGaugeState& s = BtlState().GrvGaugeState;
  s.judge_period = s.first_period = BtlState().BattleInfo.grv_judge_first_time * 100;
  s.default_period = BtlState().BattleInfo.grv_judge_default_time * 100;
  s.period_step = BtlState().BattleInfo.grv_judge_add * 100;
  s.period_limit = BtlState().BattleInfo.grv_judge_limit * 100;
  for (int32_t side = 0; side < 2; ++side) {
    CBtlGrvGauge& g = s.gauge[side];
    g.side = side;
    g.anchor_x = side == 0 ? 400 : 880;
    g.anchor_y = 628;
    g.Reset();
  }
  std::fill(std::begin(s.broken), std::end(s.broken), uint8_t{0});
  s.clock_rate = s.force_even = s.judge_disabled = 0;
  s.judge_timer = s.judge_cycle = s.draw_frames = s.step_frames = 0;
  s.judge_ratio = s.shown_ratio = 0.5f;
  s.ratio_direction = 0;
  s.ratio_speed = 0.0f;
  for (auto& row : s.flash_start) std::fill(std::begin(row), std::end(row), -1);
  s.break_start[0] = s.break_start[1] = -1;
  s.announce_start = -1;
  s.announce_kind = 0;
}

void Cockpit_ResetRoundValuesAndMode() {
  BtlState().GrvGaugeState.judge_mode = 0;
  Cockpit_ResetRoundValues();
}

bool GrvGauge_IsSolvaneFervor(int32_t side) {
  if ((side != 0 && side != 1) || BtlState().GrvGaugeState.gauge[side].judge_result != 1) return false;
  const PLAYER_DATA* p = Btl_GetActiveFighter(side);
  return p == nullptr || p->status == nullptr || p->fervor_mode != 0;
}

int32_t GRV_GetJudgeResult(int32_t side) {
  switch (BtlState().GrvGaugeState.gauge[side & 1].judge_result) {
    case 1: return 255;
    case 2: return -1;
    case 3: return 1;
    default: return 0;
  }
}

int32_t GRV_GetBreak(int32_t side) {
  switch (BtlState().GrvGaugeState.gauge[side & 1].break_state) {
    case 0: return 0;
    case 2: return 255;
    case 10: return 100;
    default: return 1;
  }
}

// ---- the state image block ------------------------------------------------------

namespace {

template <class Io, class Gauge>
void SideWords(Io& io, Gauge& g) {
  io(g.side), io(g.anchor_x), io(g.anchor_y), io(g.shown_cells), io(g.shown_partial), io(g.cells), io(g.partial);
  io(g.empty_countdown), io(g.spare), io(g.break_state), io(g.cells_at_break), io(g.break_timer), io(g.break_time);
  io(g.break_impact), io(g.position), io(g.liberate_active), io(g.liberate_type), io(g.judge_gains), io(g.judge_share);
  io(g.judge_result), io(g.judge_wins), io(g.no_count), io(g.result_before_convert), io(g.drawn_frames);
  io(g.stepped_frames), io(g.lock), io(g.exclusion), io(g.even_window);
}

template <class Io, class State>
void Words(Io& io, State& s) {
  io(s.draw_frames), io(s.step_frames), io(s.judge_timer), io(s.judge_cycle), io(s.judge_period), io(s.first_period);
  io(s.default_period), io(s.period_limit), io(s.period_step), io(s.clock_rate), io(s.judge_disabled), io(s.judge_mode);
}

template <class Io, class State>
void Marks(Io& io, State& s) {
  for (auto& row : s.flash_start)
    for (auto& v : row) io(v);
  io(s.break_start[0]), io(s.break_start[1]), io(s.announce_start), io(s.announce_kind);
}

}  // namespace

int32_t GrvGauge_SaveState(uint8_t* out) {
  const GrvGaugeState& s = BtlState().GrvGaugeState;
  BtlStateWriter w(out, kGrvGaugeStateSize, BtlState_RecordingFieldMap());
  w.Bytes(s.broken, sizeof s.broken);
  auto io = [&w](int32_t v) { w.I32(v); };
  Words(io, s);
  w.FloatRaw(s.judge_ratio);
  w.FloatRaw(s.shown_ratio);
  w.I32(s.ratio_direction);
  w.FloatRaw(s.ratio_speed);
  w.I32(s.slide_offset);
  for (const CBtlGrvGauge& g : s.gauge) SideWords(io, g);
  Marks(io, s);
  w.I32(kGridCellWidth);
  w.I32(kGridCellHeight);
  return w.ok() ? static_cast<int32_t>(w.size()) : 0;
}

int32_t GrvGauge_LoadState(const uint8_t* in) {
  GrvGaugeState& s = BtlState().GrvGaugeState;
  BtlStateReader r(in, kGrvGaugeStateSize);
  for (uint8_t& b : s.broken) b = r.U8();
  auto io = [&r](int32_t& v) { v = r.I32(); };
  Words(io, s);
  s.judge_ratio = r.FloatRaw();
  s.shown_ratio = r.FloatRaw();
  s.ratio_direction = r.I32();
  s.ratio_speed = r.FloatRaw();
  s.slide_offset = r.I32();
  for (CBtlGrvGauge& g : s.gauge) SideWords(io, g);
  Marks(io, s);
  r.I32();  // the grid's cell width and height are fixed
  r.I32();
  return r.ok() ? static_cast<int32_t>(kGrvGaugeStateSize) : 0;
}

// ---- the battle's feed --------------------------------------------------------------

namespace {

// Held by a catch: the fighter's capture byte, not its own holding flag.
bool GrvCaptured(const PLAYER_DATA* p) { return p != nullptr && p->obj_flag_byte != 0; }
bool GrvBound(const PLAYER_DATA* p) {
  return p != nullptr && p->guard_rec.words[CHARA_STATUS_REC::kBoundKind] != 0 && p->guard_state == 0;
}

}  // namespace

GrvSideInput GrvGauge_ReadSideInput(int32_t side) {
  GrvSideInput in;
  const PLAYER_DATA* p = Btl_GetActiveFighter(side);
  const ComboRecord& combo = Btl_GetComboRecord(side);
  // The side's passive gain waits while the battle may not add to it: a
  // round call or finish, a limit word, its fighter knocked out, bound or
  // in the catch's bound move. A fighter holding someone gains on.
  in.captured = Btl_IsSideNotCaptured(BtlState(), side) == 0;
  in.combo_running = combo.running != 0;
  in.combo_rate = combo.combo_point <= 0 ? 100 : combo.combo_point;
  in.combo_frames = combo.combo_frames;
  in.combo_ended = combo.ended != 0;
  in.victim_held = GrvCaptured(p) || GrvBound(p);
  return in;
}

void GrvGauge_BattleStep() {
  GrvGaugeState& s = BtlState().GrvGaugeState;
  const bool free = Btl_IsRunningFree() != 0;
  GrvSideInput in[2];
  BtlRect range;
  CBtlCamera_Element::GetViewRangeX(&BtlState().BtlCamera, &range);
  for (int32_t side = 0; side < 2; ++side) {
    CBtlGrvGauge& g = s.gauge[side];
    const PLAYER_DATA* p = Btl_GetActiveFighter(side);
    if (p != nullptr) {
      if (const CHARA_STATUS* status = p->GetStatus()) status->grv.Words(g.params);
      g.UpdatePosition(p->pos_x + p->ofs_x, p->muki != 0, range.left, range.right);
      g.SetLiberateState(p->sp_gauge.state, p->sp_gauge.convert_mode);
    }
    in[side] = GrvGauge_ReadSideInput(side);
  }
  // Held in a combo, a side gains by how long the combo against it runs.
  if (free) {
    for (int32_t side = 0; side < 2; ++side) {
      CBtlGrvGauge& g = s.gauge[side];
      const ComboRecord& against = Btl_GetComboRecord(side == 0 ? 1 : 0);
      if (GrvBound(Btl_GetActiveFighter(side)) && g.break_state == 0)
        g.AddBoundTimeGain(against.running != 0 ? against.combo_frames : 0);
    }
  }
  GrvGauge_StepFrame(false, free, in);
}

}  // namespace battle
