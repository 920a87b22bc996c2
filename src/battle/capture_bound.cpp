/*
 * Drags a centre for each side toward the midpoint of a fighter and the enemy found near it, and
 * turns that pull into changes of the side's GRV gauge. The distance to the centre gives a step
 * and a steer value, and a signed count of leaning steps decides whether the steer counts; the
 * gauge is paid before the centre moves. While round_call_state is nonzero the update only
 * re-seeds the record, which later steps rely on for their starting centre.
 */
#include "battle/capture_bound.h"

#include <algorithm>
#include <cmath>

#include "battle/battle_words.h"
#include "battle/objects/chara_data.h"
#include "battle/hits/chara_opponents.h"
#include "battle/grv_gauge.h"
#include "battle/objects/update_list.h"
#include "core/byte_order.h"
#include "battle/objects/update_walk.h"
#include "battle/battle_state.h"

namespace battle {

using namespace core;

namespace {

constexpr int32_t kCaptureBoundOn = 1;
constexpr const char* kBoundCaptureMove = "Mv_Bound_Capture";

bool InDamage(const CHARA_DATA* c) { return c->guard_rec.words[CHARA_STATUS_REC::kBoundKind] != 0; }
bool RunsBoundCapture(const CHARA_DATA* c) { return c->move.name == kBoundCaptureMove; }

// The direction of (x, y) in half-turns clockwise from up and its length,
// in floats on the vector divided by 1000 (the scripts' point status rule).
void MeasureVector(int32_t x, int32_t y, float* angle, int32_t* length) {
  *angle = 0.0f;
  *length = 0;
  if (x == 0 && y == 0) return;
  const float a = static_cast<float>(x) / 1000.0f;
  const float b = static_cast<float>(y) / 1000.0f;
  const float l = std::sqrt(a * a + b * b);
  if (std::fabs(l) >= 0.00001f) {
    // acos covers only half a turn, so a negative y is mirrored; adding 0.5 then moves the zero
    // from right to up. Right gives 0.5, down 1.0 and left 1.5, while straight up ends at 2.0, not
    // 0, because only values above 2 wrap.
    double g = static_cast<double>(std::acos(a / l) / 3.1415927f);
    if (b < 0) g = 2.0 - g;
    g += 0.5;
    if (g > 2.0) g -= 2.0;
    *angle = static_cast<float>(g);
  }
  *length = static_cast<int32_t>(l * 1000.0f);
}

// The average world x of the fighters in the update list (truncated).
int32_t FightersCentreX() {
  int64_t sum = 0;
  int32_t n = 0;
  const BtlUpdateList& list = BtlState().BtlUpdateList;
  for (int32_t i = 0; i < list.count; ++i) {
    const BtlUpdateEntry& e = list.entries[i];
    // The number before the liveness (both are reads).
    if (e.object == nullptr || e.object->object_no != 0 || !UpdateList_IsLive(e)) continue;
    sum += e.object->pos_x + e.object->ofs_x;
    ++n;
  }
  return n == 0 ? 0 : static_cast<int32_t>(sum / n);
}

}  // namespace

void BoundCapture_Reset() {
  for (BoundCaptureRecord& r : BtlState().BoundCapture) r = BoundCaptureRecord{};
}

int32_t BoundCaptureRecord_Save(const BoundCaptureRecord& r, uint8_t* out) {
  // This order is the image layout; BoundCaptureRecord_Load must list its targets in the same
  // order.
  const int32_t words[6] = {r.centre_x, r.centre_y, r.step_x, r.step_y, r.push, r.steer};
  for (int i = 0; i < 6; ++i) PutBe32(out + i * 4, static_cast<uint32_t>(words[i]));
  return kBoundCaptureRecordSize;
}

int32_t BoundCaptureRecord_Load(BoundCaptureRecord* r, const uint8_t* in) {
  int32_t* words[6] = {&r->centre_x, &r->centre_y, &r->step_x, &r->step_y, &r->push, &r->steer};
  for (int i = 0; i < 6; ++i) *words[i] = static_cast<int32_t>(GetBe32(in + i * 4));
  return kBoundCaptureRecordSize;
}

int32_t BoundCapture_Save(uint8_t* out) {
  BoundCaptureRecord_Save(BtlState().BoundCapture[0], out);
  BoundCaptureRecord_Save(BtlState().BoundCapture[1], out + kBoundCaptureRecordSize);
  return kBoundCaptureImageSize;
}

int32_t BoundCapture_Load(const uint8_t* in) {
  BoundCaptureRecord_Load(&BtlState().BoundCapture[0], in);
  BoundCaptureRecord_Load(&BtlState().BoundCapture[1], in + kBoundCaptureRecordSize);
  return kBoundCaptureImageSize;
}

int32_t BoundCapture_Update(BoundCaptureRecord* s, PLAYER_DATA* c) {
  if (s == nullptr || c == nullptr || c->bound_capture != kCaptureBoundOn) return 0;
  if (BtlState().BtlStateWords.round_call_state != 0) {
    *s = BoundCaptureRecord{};
    // With centre_y at this value and step_y set to 0 below, the measured vector has no y part, so
    // the pull is purely sideways.
    s->centre_y = kBoundCaptureUnset;
    s->centre_x = FightersCentreX();
    return 0;
  }
  const CHARA_DATA* e = Chara_FindNearEnemy(c, 0, 0);
  if (e == nullptr) return 0;
  const int32_t cx = c->pos_x + c->ofs_x;
  const int32_t ex = e->pos_x + e->ofs_x;
  const int32_t mid = (cx + ex) / 2;
  float a = 0.0f;
  int32_t d = 0;
  MeasureVector(mid - s->centre_x, kBoundCaptureUnset - s->centre_y, &a, &d);
  int32_t sign = 1;
  // The midpoint has shifted from the centre toward the enemy's side, so push rises; a shift
  // toward the fighter's own side lowers it.
  if ((a < 1.0f && cx < ex) || (a > 1.0f && cx >= ex)) {
    ++s->push;
  } else {
    --s->push;
    sign = -1;
  }
  const int32_t q = d / 10;
  // From 0 it takes 16 net steps up or 46 down before steer counts, and its sign is this step's,
  // not push's. A distance of 1200 gives q = 120 and steer 30 or -30; from 4000 on it is capped at
  // 100.
  s->steer = (s->push > 15 || s->push < -45) ? std::clamp((q * sign) / 4, -100, 100) : 0;
  if (d <= 1024) s->push = s->steer = 0;
  s->step_x = static_cast<int32_t>(std::sin(a * 3.1415927f) * static_cast<float>(q));
  s->step_y = 0;
  if (!InDamage(c) && !RunsBoundCapture(c) && c->side < 2) {
    CBtlGrvGauge& g = BtlState().GrvGaugeState.gauge[c->side];
    const int32_t n = std::clamp(g.GetStock(), 1, 6);
    // More stock means smaller gains and larger losses. At steer 100, stock 1 gains 9 * 100 / 2 =
    // 450 and at -100 loses nothing, since 75 / 100 is 0; stock 6 gains 50 and loses 200.
    const int32_t k1 = 9 / n;
    const int32_t k2 = n * 75 / 100;
    const bool held = InDamage(e) || RunsBoundCapture(e);
    const bool held_free = held && e->guard_state == 0;
    if (Btl_IsSideNotCaptured(BtlState(), c->side) != 0) {
      int32_t amount = 0;
      if (s->steer >= 0) {
        amount = held ? 0 : (k1 * s->steer) / 2;
        if (g.judge_result == 1 || g.judge_result == 3) amount /= 2;
      } else {
        amount = held_free ? 0 : (k2 * s->steer) / 2;
        if (held) amount /= 2;
      }
      if (amount != 0 && !(g.break_state != 0 && amount > 0)) g.AddValue(amount, false);
    }
  }
  s->centre_x += s->step_x;
  s->centre_y += s->step_y;
  return 1;
}

}  // namespace battle
