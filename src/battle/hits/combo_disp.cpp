/*
 * Keeps the numbers of a running combo and turns them into the state of its on-screen counter. The
 * record's methods change the sums, the rate and the point; Update then ends the combo once no
 * opponent is held and steps the counter from starting through running and finished to fading and
 * idle. The two halves meet in two fields: a hit that opens a combo leaves both `ended` and
 * `running` set, and Update takes that pair as the start signal. Saving and loading must visit the
 * same fields in the same order.
 */
#include "battle/hits/combo_disp.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "battle/records/battle_info.h"
#include "battle/records/battle_state_stream.h"
#include "battle/hits/chara_bound.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/chara_timers.h"
#include "battle/records/hit_disp.h"
#include "battle/hits/hit_indicator.h"
#include "battle/objects/pair_switch.h"
#include "battle/data/vector_table.h"
#include "core/system_text.h"
#include "battle/hits/hits_state.h"

namespace battle {

using namespace core;

// ---- the record ----------------------------------------------------------------------

void ComboRecord::Reset() {
  // The side is the record's identity, not combo data, so it has to survive the wipe. The defaults
  // also set `ended` to 1, which the next start relies on.
  const int32_t keep_side = side;
  *this = ComboRecord{};
  side = keep_side;
}

// The first hit after a combo has ended wipes the old record here rather than at the end, so the
// finished combo's numbers stay readable while the counter fades.
int32_t ComboRecord::AddHit(BtlHitsState& part, int32_t n, const int32_t (&hit)[10], bool count) {
  if (running == 0) Reset();
  hits += n;
  if (count) ++counted_hits;
  // A hit whose total is 0 still counts and is summed, but the last-hit values keep describing the
  // latest hit with a nonzero total.
  if (hit[2] != 0) {
    last_hit[0] = hit[2];
    last_hit[1] = hit[0];
    last_word9 = hit[9];
    last_rate_factor = rate_factor;
    last_first_value = first_value;
  }
  for (int32_t i = 0; i < 4; ++i) damage[i] += hit[i];
  for (int32_t i = 0; i < 3; ++i) further[i] += hit[6 + i];
  sum_word9 += hit[9];
  running = 1;
  // At most one line is shown per call, so with two requests outstanding the second line waits for
  // the next hit. The requests themselves are not consumed; `announced` catches up with them.
  if (announce_requests > 0 && announce_requests != announced) {
    ++announced;
    // A missing text becomes an empty string, because a null pointer must not reach %s.
    auto text_or_empty = [](uint32_t number) {
      const char* t = GetSystemText(number);
      return t != nullptr ? t : "";
    };
    char line[160];
    std::snprintf(line, sizeof line, "%s %d %s", text_or_empty(148), hits, text_or_empty(hits > 1 ? 155 : 154));
    part.BtlHitDisp[side & 1].SetInfoText(line, 0);
  }
  return hits;
}

// Takes b as the opening value while the combo is at its first hit and no point has started, else
// a. With a 80 and b 90 the first hit stores 90 and a third hit stores 80. When the choice falls
// on a zero a, nothing is written and 0 is returned.
int32_t ComboRecord::SetFirstValue(bool which, int32_t a, int32_t b) {
  int32_t value = b;
  if (point_started != 0 || hits > 1 || b == 0) {
    if (a == 0) return 0;
    value = a;
  }
  (which ? last_combo_point : first_value) = value;
  return value;
}

// b sets the starting point once per combo, and a then scales it, on that same call too. From 100
// with b 90 and a 80 the first call gives 90, then 90 * 80 / 100 = 72; the next call with a 80
// gives 57, the fraction dropped. The result stays within 1 to 100.
int32_t ComboRecord::ApplyComboPoint(int32_t a, int32_t b) {
  if (combo_point <= 0) combo_point = 100;
  int32_t point = combo_point;
  if (point_started == 0 && hits <= 1 && b != 0) {
    last_combo_point = b;
    point_started = 1;
    point = std::clamp(b, 1, 100);
  }
  if (a != 0) {
    last_combo_point = a;
    point = std::clamp(point * a / 100, 1, 100);
  }
  combo_point = point;
  return point;
}

void ComboRecord::SetComboPoint(int32_t a) { combo_point = std::clamp(a, 1, 100); }

// Unlike ApplyComboPoint, one call uses either b or a: an opening b replaces the rate and a is
// ignored. Without `apply` it merely reads the rate.
int32_t ComboRecord::ApplyComboView(int32_t a, int32_t mode, int32_t b, bool apply) {
  if (!apply) return combo_rate;
  if (combo_rate <= 0) combo_rate = 100;
  int32_t rate = combo_rate;
  if (rate_started == 0 && hits <= 1 && b != 0) {
    rate = rate_factor = b;
    rate_started = 1;
  } else if (a != 0) {
    // From a rate of 80 with a 50, mode 1 multiplies to 40, mode 2 subtracts to 30, and other
    // modes cap it at 50.
    if (mode == 1) {
      rate = rate * a / 100;
    } else if (mode == 2) {
      rate = rate - a;
    } else {
      rate = std::min(rate, a);
    }
    rate_factor = a;
  } else {
    return rate;
  }
  // The floor of 1 matters beyond the display: a stored rate of 0 or less would be taken as unset
  // and jump back to 100 on the next call.
  combo_rate = std::max(rate, 1);
  return combo_rate;
}

// Counts its calls and scales the rate on exactly the n-th one. With n 3, b 50 and a rate of 80
// the calls return 1, 2, then the new rate 40, then 4. The return value is thus a rate on the call
// that scales and a step count otherwise.
int32_t ComboRecord::StepComboRate(int32_t n, int32_t b) {
  if (running == 0) return 0;
  ++rate_steps;
  if (rate_steps == n) {
    if (combo_rate <= 0) combo_rate = 100;
    if (b != 0) {
      rate_factor = b;
      combo_rate = std::max(1, b * combo_rate / 100);
      return combo_rate;
    }
  }
  return rate_steps;
}

// A value already listed moves to the front without being counted again: 5, 3, 7 with 7 pushed
// becomes 7, 5, 3. A new value shifts the list and drops the eighth. Zero marks an empty place, so
// it is not stored.
void ComboRecord::PushRecent(int32_t v) {
  if (v != 0) {
    int32_t* end = recent + 8;
    int32_t* at = std::find(recent, end, v);
    if (at != end) {
      std::rotate(recent, at, at + 1);
    } else {
      recent_counter = recent_counter < 0 ? 1 : recent_counter + 1;
      std::copy_backward(recent, end - 1, end);
      recent[0] = v;
    }
  }
  recent_copy = recent_counter;
}

// ---- the counter --------------------------------------------------------------------

void CBtlComboDisp::Init(int32_t side_arg) {
  *this = CBtlComboDisp{};
  side = side_arg;
  record.side = side_arg;
}

// The mark kind and its flag are left as they are; Update clears them when the next combo starts.
void CBtlComboDisp::Clear() {
  record.Reset();
  state = kComboIdle;
  state_frames = 0;
  alpha = 0.0f;
  level = next_level = 0;
  level_progress = 0.0f;
}

// Tests the opacity as a whole step of 255, so an alpha of 0.003 (0.765, cut to 0) already counts
// as invisible.
bool CBtlComboDisp::Visible() const { return static_cast<int32_t>(alpha * 255.0f) != 0 && record.hits >= 1; }

namespace {

// An opponent still held by the combo: captured, or in a bound that is not a
// guard reaction and whose way out is not already asked for: a victim whose
// bound has queued its recovery or its next stance is out of the combo,
// although its bound record lasts this frame. A move queued by a new
// reaction (the pending bound record is set: another hit landed) keeps it
// held.
bool ComboVictimHeld(const PLAYER_DATA& p) {
  // A pair's waiting member never counts as a combo's victim.
  if ((p.player_flags & kPairStandbyBit) != 0) return false;
  // Captured: its capture byte (a catcher's own flag says it holds one).
  if (p.obj_flag_byte != 0) return true;
  if (p.guard_rec.words[CHARA_STATUS_REC::kBoundKind] == 0 || p.guard_state != 0) return false;
  return p.next_move.name.empty() || p.capture_rec.words[CHARA_STATUS_REC::kPending] != 0;
}

// The gauge's mark by the victim's wall count, plain or red.
int32_t MarkKindFor(int32_t wall, bool red, int32_t previous, int32_t* flags) {
  // From 10 walls on the mark no longer changes shape; it can still turn from plain to its red
  // partner, for example 3 to 6.
  if (wall >= 10) {
    if (!red) return previous;
    switch (previous) {
      case 0: return 1;
      case 2: return 5;
      case 3: return 6;
      case 4: return 7;
      default: return previous;
    }
  }
  if (wall >= 3) return red ? 7 : 4;
  if (wall == 2) return red ? 6 : 3;
  if (wall == 1) return red ? 5 : 2;
  // With no walls, a mark that had shown walls sets bit 0 for the rest of the combo. From mark 4
  // the result is therefore 8, or 9 in red, instead of 0 or 1.
  if (previous >= 2 && previous <= 7) *flags |= 1;
  return (red ? 1 : 0) + 8 * (*flags & 1);
}

// True when just the colour changed, so that Update does not restart the gauge for it.
bool PlainToRedStep(int32_t from, int32_t to) {
  return (from == 0 && to == 1) || (from == 2 && to == 5) || (from == 3 && to == 6) || (from == 4 && to == 7) ||
         (from == 8 && to == 9);
}

// The combo-time bonus line: a text when the combo's time passes a step of
// the rules' combo-time table whose flag asks for one.
// Only a running combo counts its time: an idle record would otherwise walk
// the table on its own and announce bonuses no combo earned.
void ComboTimeLine(BtlHitsState& hits, ComboRecord& r) {
  const BattleInfoTable& table = hits.BattleInfo.plus_correct_combo_time;
  ++r.record_frames;
  if (r.running == 0) return;
  // The table position is taken before and after the frame is counted, so a bonus is announced on
  // the one frame that crosses into its step. While the battle is held the time stands still and
  // both positions agree.
  const int32_t before = BattleInfo_GetComboTimePos(hits, r.combo_frames);
  if (hits.hits_host->RunningFree()) ++r.combo_frames;
  const int32_t after = BattleInfo_GetComboTimePos(hits, r.combo_frames);
  if (after == before || after < 0 || after >= table.count) return;
  const BattleInfoEntry& e = table.entries[after];
  if ((e.words[2] & 1) == 0) return;
  const int32_t value = e.words[1];
  char line[96];
  // The value is in hundredths and is cut to one decimal: 1234 prints as 12.3.
  std::snprintf(line, sizeof line, "%s%d.%d", hits.BattleInfo.message, value / 100, (value % 100) / 10);
  hits.BtlHitDisp[r.side & 1].SetInfoText(line, 1);
}

}  // namespace

void CBtlComboDisp::Update(BtlHitsState& hits) {
  ComboRecord& r = record;
  // The combo goes on while at least one opposing fighter without a parent is held. This check
  // comes before the start check below, so a combo whose victim is already free does not start the
  // counter.
  if (r.running != 0) {
    bool held = false;
    for (const PLAYER_DATA& p : hits.PlayerData) {
      if (p.exist != 0 && p.side != side && p.parent == nullptr && ComboVictimHeld(p)) held = true;
    }
    if (!held) {
      r.ended = 1;
      r.running = 0;
      // The end of the combo also clears timers on the side's own fighters, those of the attacker
      // rather than the victim.
      for (PLAYER_DATA& p : hits.PlayerData) {
        if (p.exist != 0 && p.side == side) Chara_ClearTimersByMask(&p, 0x40);
      }
      ++display_frames;
    }
  }
  const int32_t old_state = state;
  // Clearing `ended` here consumes the start signal, so the counter starts once per combo. A new
  // combo may cut into the finished or fading state of the last one.
  if (r.ended != 0 && r.running != 0) {
    ++display_frames;
    state = kComboStarting;
    state_frames = 0;
    alpha = 0.0f;
    level_progress = 0.0f;
    r.ended = 0;
    mark_kind = 0;
    flags = 0;
  }
  switch (state) {
    // Lasts no frame of its own: the start above and this step happen in the same call, and level
    // -1 stays until the next frame computes the gauge.
    case kComboStarting:
      state = kComboRunning;
      alpha = 1.0f;
      level = -1;
      break;
    case kComboRunning: {
      if (r.hits == 0) state_frames = 0;
      if (r.running == 0) {
        state = kComboFinished;
        alpha = 1.0f;
        break;
      }
      if (const PLAYER_DATA* victim = Btl_GetActiveFighter(hits, side == 0 ? 1 : 0)) {
        const int32_t kind = MarkKindFor(victim->wall_count, r.announced != 0, mark_kind, &flags);
        // A new wall mark refills the gauge from empty. Going from 2 to 3 restarts it, while 2 to
        // 5 is the same mark in red and lets it run on.
        if (kind != mark_kind && kind > 1 && !PlainToRedStep(mark_kind, kind)) {
          state_frames = 0;
          alpha = 1.0f;
          level = next_level = 0;
          level_progress = 0.0f;
        }
        mark_kind = kind;
      }
      // The gauge fills in five steps.
      const int32_t steps[5] = {mark_kind >= 3 ? 4 : 3, mark_kind >= 3 ? 4 : 3, mark_kind >= 3 ? 4 : 3, 3, 16};
      // Spends the state's frames step by step. At frame 10 with mark 2 the first three steps take
      // 9, leaving level 3 with 1 of 3 frames, a progress of one third. The gauge is full after 28
      // frames, or 31 for marks from 3 up.
      int32_t f = state_frames;
      level = 0;
      while (level < 5 && f >= steps[level]) f -= steps[level++];
      if (level >= 5) {
        level = next_level = 5;
        level_progress = 1.0f;
      } else {
        next_level = level + 1;
        level_progress = static_cast<float>(f) / static_cast<float>(steps[level]);
      }
      break;
    }
    // Here the progress no longer measures the gauge but the share of the 40 frames this state
    // lasts.
    case kComboFinished:
      level = next_level = 5;
      level_progress = static_cast<float>(state_frames) / 40.0f;
      if (state_frames >= 40) {
        state = kComboFading;
        alpha = 1.0f;
      }
      break;
    // Fades over 24 frames, so frame 12 has an alpha of 0.5.
    case kComboFading:
      alpha = 1.0f - static_cast<float>(state_frames) / 24.0f;
      if (alpha <= 0.0f) {
        state = kComboIdle;
        alpha = 0.0f;
      }
      break;
    default:
      break;
  }
  // Each change of state restarts its frame count in this one place, which is why the cases above
  // do not reset it themselves. The increment below then makes the next call see 1.
  if (state != old_state) state_frames = 0;
  ComboTimeLine(hits, r);
  ++state_frames;
}

// First picks what to measure, then reads the time left and the full time for it. The output
// pointers may each be null.
int32_t CBtlComboDisp::ComputeTimer(const BtlObjectsState& objects, int32_t* remaining, int32_t* total, int32_t* style, int32_t* measure) const {
  int32_t left = 0, all = 0, kind = 0, what = 0;
  int32_t result = 0;
  const PLAYER_DATA* v = record.running != 0 ? Btl_GetActiveFighter(objects, side == 0 ? 1 : 0) : nullptr;
  const int32_t bound = v != nullptr ? v->guard_rec.words[CHARA_STATUS_REC::kBoundKind] : 0;
  if (v != nullptr && (v->obj_flag_byte != 0 || bound != 0)) {
    // No flag of the victim asks for the other plain colour set yet.
    kind = v->hit_limit_cancel == 0 && v->wall_count >= 3 ? 1 : 2;
    // A captured victim or one in the wall-limit style skips this choice, so its bar stays full at
    // 45 of 45.
    if (v->obj_flag_byte == 0 && kind != 1) {
      const bool count_shown = Chara_HasBoundItemFlag(v, kVecFlag_IsViewHitBackTime) != 0;
      if (bound == 2) what = count_shown ? 2 : 1;
      // A bound of kind 1 falls back to the reaction's count when there is no recovery time, a
      // test kind 2 does not make.
      if (bound == 1) what = v->ukemi_time <= 0 || count_shown ? 2 : 1;
    }
    if (what == 1) {
      all = v->ukemi_time;
      // With a recovery time of 30 and a state_code of 12, 18 frames are left and the result is
      // 6000.
      left = v->ukemi_time - v->state_code;
    } else if (what == 2) {
      left = v->guard_rec.words[CHARA_STATUS_REC::kCountNow];
      all = v->guard_rec.words[CHARA_STATUS_REC::kCountMax];
    } else {
      left = all = 45;
    }
    // An overrun time shows a full bar rather than a negative one.
    if (left < 0) left = all = 45;
    // Nothing in all and nothing spent: the bar shows nothing left.
    result = all < 0 ? 10000 : all == 0 ? 0 : static_cast<int32_t>(int64_t{left} * 10000 / all);
  }
  if (remaining != nullptr) *remaining = left;
  if (total != nullptr) *total = all;
  if (style != nullptr) *style = kind;
  if (measure != nullptr) *measure = what;
  return result;
}

// ---- the block --------------------------------------------------------------------

void CBtlComboDisp::SaveState(BtlStateWriter& w) const {
  const ComboRecord& r = record;
  w.I32(side), w.I32(display_frames), w.I32(state), w.I32(state_frames);
  w.FloatRaw(alpha);
  w.I32(level), w.I32(next_level);
  w.FloatRaw(level_progress);
  w.I32(reserved), w.I32(mark_kind), w.I32(flags);
  // This order is the stored format, and the pointer list in LoadState has to match it entry by
  // entry.
  const int32_t head[15] = {r.side,       r.ended,        r.running,     r.rate_started, r.point_started,
                            r.announce_requests, r.announced, r.reserved, r.hits,        r.combo_rate,
                            r.rate_factor, r.first_value, r.counted_hits, r.combo_point, r.last_combo_point};
  w.I32Array(head, 15);
  w.I32(r.combo_frames), w.I32(r.record_frames), w.I32(r.rate_steps), w.I32(r.combo_rate_value),
      w.I32(r.recent_counter);
  // A bit per place says which values follow, so the size of the block varies. A list holding 5
  // and 3 writes the byte 3 and two words instead of eight.
  uint8_t present = 0;
  for (int32_t i = 0; i < 8; ++i) {
    if (r.recent[i] != 0) present = static_cast<uint8_t>(present | 1u << i);
  }
  w.U8(present);
  for (int32_t v : r.recent) {
    if (v != 0) w.I32(v);
  }
  w.I32Array(r.damage, 4);
  w.I32Array(r.last_hit, 2);
  w.I32Array(r.further, 3);
  w.I32(r.last_word9), w.I32(r.sum_word9), w.I32(r.last_rate_factor), w.I32(r.last_first_value);
}

// Does not check the reader itself; a short read shows in the reader's ok(), which the callers
// below test.
void CBtlComboDisp::LoadState(BtlStateReader& r_in) {
  BtlStateReader& in = r_in;
  ComboRecord& r = record;
  side = in.I32(), display_frames = in.I32(), state = in.I32(), state_frames = in.I32();
  alpha = in.FloatRaw();
  level = in.I32(), next_level = in.I32();
  level_progress = in.FloatRaw();
  reserved = in.I32(), mark_kind = in.I32(), flags = in.I32();
  int32_t* head[15] = {&r.side,       &r.ended,        &r.running,     &r.rate_started, &r.point_started,
                       &r.announce_requests, &r.announced, &r.reserved, &r.hits,        &r.combo_rate,
                       &r.rate_factor, &r.first_value, &r.counted_hits, &r.combo_point, &r.last_combo_point};
  for (int32_t* h : head) *h = in.I32();
  r.combo_frames = in.I32(), r.record_frames = in.I32(), r.rate_steps = in.I32(), r.combo_rate_value = in.I32();
  r.recent_counter = in.I32();
  const uint8_t present = in.U8();
  // A clear bit has no word in the stream, so nothing may be read for it and the place becomes 0.
  for (int32_t i = 0; i < 8; ++i) r.recent[i] = (present >> i & 1u) != 0 ? in.I32() : 0;
  r.recent_copy = 0;
  in.I32Array(r.damage, 4);
  in.I32Array(r.last_hit, 2);
  in.I32Array(r.further, 3);
  r.last_word9 = in.I32(), r.sum_word9 = in.I32(), r.last_rate_factor = in.I32(), r.last_first_value = in.I32();
}

// ---- the combo manager's share -----------------------------------------------------------

void HitDisp_UpdateAll(BtlHitsState& hits) {
  for (int32_t side = 0; side < 2; ++side) {
    // Goes first because it can put the bonus line into the hit display that the following two
    // steps work on.
    hits.BtlComboDisp[side].Update(hits);
    // Before the display's update counts the announcement's frames: the
    // indicator sees an announcement started this frame at frame 0.
    HitIndicators_Evaluate(hits, hits.HitIndicators[side]);
    hits.BtlHitDisp[side].Update();
  }
}

void HitDisp_ResetAll(BtlHitsState& hits) {
  for (int32_t side = 0; side < 2; ++side) {
    hits.BtlComboDisp[side].Init(side);
    hits.BtlHitDisp[side].Build(side);
    hits.BtlHitDisp[side].Reset();
    // Comes last because the indicator is handed the address of the hit display, which is built
    // and reset by then.
    HitIndicatorSlot_Init(&hits.HitIndicators[side], side, &hits.BtlHitDisp[side]);
  }
}

void HitDisp_SaveAll(const BtlHitsState& hits, BtlStateWriter& w) {
  for (int32_t side = 0; side < 2; ++side) {
    hits.BtlHitDisp[side].SaveState(w);
    hits.BtlComboDisp[side].SaveState(w);
  }
}

bool HitDisp_LoadAll(BtlHitsState& hits, BtlStateReader& r, bool commit) {
  // The bytes are read first into scratch records the thread keeps (their
  // strings and lists keep their room from one load to the next), and into
  // the displays only when all of them read.
  static thread_local CBtlHitDisp hit;
  static thread_local CBtlComboDisp combo;
  // The check runs on a copy of the reader, so r still stands at the start of the block when the
  // bytes are read again for the commit.
  BtlStateReader check = r;
  for (int32_t side = 0; side < 2; ++side) {
    hit.LoadState(check);
    combo.LoadState(check);
  }
  if (!check.ok()) {
    // The failure is passed on to the caller's reader, which has read nothing here itself.
    r.Fail();
    return false;
  }
  if (!commit) {
    // A check alone still moves r past this block, so the caller can go on with what follows it.
    r = check;
    return true;
  }
  return HitDisp_LoadChecked(hits, r);
}

// Writes into the displays as it reads, so a failure here would leave them partly changed. That is
// why the bytes must have passed the check first.
bool HitDisp_LoadChecked(BtlHitsState& hits, BtlStateReader& r) {
  for (int32_t side = 0; side < 2; ++side) {
    hits.BtlHitDisp[side].LoadState(r);
    hits.BtlComboDisp[side].LoadState(r);
  }
  return r.ok();
}

}  // namespace battle
