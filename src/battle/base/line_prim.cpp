/*
 * Moves and records the points of a ribbon trail in a ring whose newest point sits at ring_index_.
 * ResetWithLength must give the ring its slots first; then Update places head, or in modes 3 and 4
 * generates the whole shape once, and StepAndMeasure picks the cell and colour, shifts the
 * recorded points, records head and measures the result. Update comes before StepAndMeasure in a
 * step, since NextPoint stores whatever head holds.
 */
#include "battle/base/line_prim.h"

#include <algorithm>
#include <cmath>

namespace battle {

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kDegree = kTwoPi / 360.0f;
constexpr int32_t kUnits = 128;  // battle units per pixel

int32_t Trunc(float v) { return static_cast<int32_t>(v); }

// The first layer of a frame that shows a sheet cell.
const chardata::Mrv6Layer* FirstCellLayer(const chardata::Mrv6Frame* f) {
  if (f == nullptr) return nullptr;
  for (const chardata::Mrv6Layer& l : f->image.layers)
    if (l.kind == 0 && l.cell >= 0) return &l;
  return nullptr;
}

// A layer's colour as the sprite draws it: an unblended layer is opaque.
uint32_t LayerColour(const chardata::Mrv6Layer& l) {
  const uint32_t alpha = l.blend == 0 ? 255u : l.alpha;
  return alpha << 24 | static_cast<uint32_t>(l.red) << 16 | static_cast<uint32_t>(l.green) << 8 | l.blue;
}

}  // namespace

void CBtlLinePrim::Init() {
  head = LinePrimPoint{};
  ring_.clear();
  used_.clear();
  draw_list = -1;
  Reset();
}

// Leaves head, draw_list and the random state alone, which is why Init sets the first two itself.
// The emptied ring makes the trail inactive.
void CBtlLinePrim::Reset() {
  ring_.clear();
  used_.clear();
  for (int32_t& p : params) p = 0;
  ring_index_ = 0;
  point_count_ = 0;
  width = 0.0f;
  textured = 0;
  rect[0] = rect[1] = 0.0f;
  rect[2] = rect[3] = 1.0f;
  uv = wrap = 0;
  length = 0.0f;
  segments = 0;
  priority = kResetPriority;
  colour = 0xFFFFFFFFu;
  draw_mode = 1;
  mode = 0;
  explicit_cell = 0;
  pattern = 0;
  cell = -1;
  draw_cell = -1;
  draw_pattern = -1;
  data_set = nullptr;
  anim.Init();
}

// Set explicit_cell and pattern before this call, since they decide whether and where the playback
// starts. The set is only pointed to, so it must outlive its use here.
void CBtlLinePrim::Bind(const chardata::Mrv6DataList* set) {
  data_set = set;
  anim.Init();
  anim.patterns = set;
  if (set == nullptr || explicit_cell != 0) return;
  anim.pattern = pattern;
  anim.frame = 0;
  anim.patternRequest = anim.frameRequest = -1;
  anim.EnterFrame();
}

void CBtlLinePrim::ResetWithLength(int32_t n) {
  Reset();
  // A trail of no length would have nowhere to keep its head.
  const size_t slots = static_cast<size_t>(std::max(n, 1));
  ring_.assign(slots, LinePrimPoint{});
  used_.assign(slots, 0);
}

// Returns 0 to n - 1 from bits 16 to 30 of the generator, as the low bits of such a generator
// repeat quickly; a non-positive n gives 0 and leaves the state unmoved.
int32_t CBtlLinePrim::Draw(int32_t n) {
  if (n <= 0) return 0;
  rand_state_ = rand_state_ * 1103515245u + 12345u;
  return static_cast<int32_t>((rand_state_ >> 16) & 0x7FFFu) % n;
}

void CBtlLinePrim::NextPoint() {
  if (ring_.empty()) return;
  ring_index_ = (ring_index_ + 1) % RingLength();
  if (used_[static_cast<size_t>(ring_index_)] == 0) {
    used_[static_cast<size_t>(ring_index_)] = 1;
    ++point_count_;
  }
  Slot(ring_index_) = head;
}

// After this each slot is used and point_count_ equals the ring length, so code that shapes the
// slots directly need not touch the bookkeeping.
void CBtlLinePrim::FillRing(const LinePrimPoint& p) {
  head = p;
  for (int32_t i = 0; i < RingLength(); ++i) NextPoint();
  ring_index_ = 0;
}

const LinePrimPoint* CBtlLinePrim::PointBack(int32_t k) const {
  if (k < 0 || k >= point_count_ || ring_.empty()) return nullptr;
  const int32_t n = RingLength();
  const int32_t index = ((ring_index_ - k) % n + n) % n;
  return used_[static_cast<size_t>(index)] != 0 ? &ring_[static_cast<size_t>(index)] : nullptr;
}

void CBtlLinePrim::Update(int32_t x, int32_t y, int32_t z) {
  const LinePrimPoint source{x, y, z, 0, 0, 0};
  head = source;
  const int32_t n = RingLength();
  switch (mode) {
    case 1: {  // gather: a new point on a circle, drawn in towards the owner
      const float a = kTwoPi * static_cast<float>(Draw(1000)) / 1000.0f;
      // The radius params[0] is in pixels and the offset is cut to whole pixels before scaling:
      // radius 50 and a draw of 250 put the head 6400 units to the side.
      head.x = x + kUnits * Trunc(std::sin(a) * static_cast<float>(params[0]));
      head.y = y + kUnits * Trunc(-std::cos(a) * static_cast<float>(params[0]));
      head.target_x = x;
      head.target_y = y;
      break;
    }
    case 2: {  // scatter: a velocity outwards
      const float a = kTwoPi * static_cast<float>(Draw(1000)) / 1000.0f;
      // Not scaled by kUnits: params[0] is a speed in battle units per step, so 256 means 2
      // pixels.
      head.target_x = Trunc(std::sin(a) * static_cast<float>(params[0]));
      head.target_y = Trunc(-std::cos(a) * static_cast<float>(params[0]));
      break;
    }
    case 3: {  // bolt: a zigzag both ways from the middle, made once
      if (params[4] != 0 || n == 0) break;
      params[4] = 1;
      FillRing(source);
      const float step_len = static_cast<float>(params[0]);
      const int32_t d = params[1] < 0 ? Draw(10000) : params[1];
      const int32_t spread = params[2];
      // A small tilt out of the screen's plane, within an eighth of a turn.
      const float tilt = (static_cast<float>(Draw(2500)) / 10000.0f - 0.125f) * 360.0f * kDegree;
      const int32_t m = n / 2;
      Slot(m) = LinePrimPoint{x, y, z, x, y, 0};
      for (int dir = 0; dir < 2; ++dir) {
        // Angles count in ten-thousandths of a turn. The second pass starts half a turn round, so
        // the two arms leave the middle in opposite directions; params[1] 2500 gives 0.25 and
        // -0.25.
        float turn = static_cast<float>(d) / 10000.0f - (dir == 0 ? 0.0f : 0.5f);
        float px = static_cast<float>(x), py = static_cast<float>(y), pz = static_cast<float>(z);
        for (int32_t i = dir == 0 ? m + 1 : m - 1; dir == 0 ? i < n : i >= 0; i += dir == 0 ? 1 : -1) {
          // The change adds up along the arm: a spread of 1000 bends each joint by -500 to 499,
          // about a twentieth of a turn at most, and 0 keeps it straight.
          turn += static_cast<float>(Draw(spread) - spread / 2) / 10000.0f;
          const float r = turn * 360.0f * kDegree;
          // (0, L, 0) about z by the turn, then about x by the tilt.
          const float vx = -std::sin(r) * step_len;
          const float vy0 = std::cos(r) * step_len;
          const float vy = vy0 * std::cos(tilt);
          const float vz = vy0 * std::sin(tilt);
          px += vx * kUnits;
          py += vy * kUnits;
          pz += vz * kUnits;
          LinePrimPoint& p = Slot(i);
          p.x = Trunc(px);
          p.y = Trunc(py);
          p.z = Trunc(pz);
          // The target lies one more step along the same direction, so BuildStrip later stretches
          // the bolt.
          p.target_x = Trunc(px + vx * kUnits);
          p.target_y = Trunc(py + vy * kUnits);
        }
      }
      // Makes the last slot the newest, so PointBack walks the shape from one end to the other.
      ring_index_ = n - 1;
      break;
    }
    case 4: {  // burst: a line of points pushed apart at random, made once
      if (params[4] != 0 || n == 0) break;
      params[4] = 1;
      FillRing(source);
      const float l = static_cast<float>(params[0]);
      const int32_t d = params[1] < 0 ? Draw(10000) : params[1];
      const float a = kTwoPi * static_cast<float>(d) / 10000.0f;
      const float sx = kUnits * std::sin(a) * l, sy = -kUnits * std::cos(a) * l;
      const int32_t m = n / 2;
      for (int32_t i = 0; i < n; ++i) {
        LinePrimPoint& p = Slot(i);
        p.x += Trunc(static_cast<float>(i - m) * sx);
        p.y += Trunc(static_cast<float>(i - m) * sy);
        // The target is taken on the straight line before the random push, so the points later
        // settle back towards it.
        p.target_x = p.x;
        p.target_y = p.y;
        const float b = kTwoPi * static_cast<float>(Draw(1000)) / 1000.0f;
        p.x += Trunc(std::sin(b) * l * kUnits);
        p.y += Trunc(-std::cos(b) * l * kUnits);
      }
      ring_index_ = n - 1;
      break;
    }
    default:
      break;
  }
}

int32_t CBtlLinePrim::BuildStrip() {
  int32_t divisor = 0;
  int32_t result = 1;
  switch (mode) {
    case 1:
      if (params[1] < 2) return 1;
      divisor = params[1];
      break;
    case 2:
      break;
    case 3:
    case 4:
      divisor = std::max(2, params[3]);
      result = 0;
      break;
    default:
      return 1;
  }
  const int32_t n = RingLength();
  for (int32_t k = 0; k + 1 < point_count_; ++k) {
    LinePrimPoint& p = Slot(((ring_index_ - k) % n + n) % n);
    if (mode == 2) {
      p.x += p.target_x;
      p.y += p.target_y;
    } else {
      // Whole-number division closes part of the gap each step and stops short: with divisor 4 a
      // gap of 100 becomes 75, then 57, and a gap of 3 stays.
      p.x += (p.target_x - p.x) / divisor;
      p.y += (p.target_y - p.y) / divisor;
    }
  }
  return result;
}

void CBtlLinePrim::UpdateSource() {
  draw_mode = 1;
  colour = 0xFFFFFFFFu;
  int32_t c = explicit_cell != 0 ? cell : -1;
  const chardata::Mrv6Frame* playing = anim.GetFrame(-1, -1);
  const int32_t q = explicit_cell != 0 ? pattern : playing != nullptr ? anim.pattern : -1;
  if (data_set == nullptr) {
    // Nothing to look the cell up in: a cell keeps what the trail had.
    if (c < 0) {
      textured = 0;
      draw_cell = draw_pattern = -1;
      rect[0] = rect[1] = rect[2] = rect[3] = 0.0f;
    }
    return;
  }
  // The script's pattern shows its first frame; the playback its current.
  const chardata::Mrv6Frame* f = nullptr;
  if (q >= 0) f = explicit_cell != 0 ? anim.GetFrame(q, 0) : playing;
  int32_t from = -1;
  // A layer's cell overrides the script's own number, which stands only when no layer shows a
  // cell; from then stays -1.
  if (const chardata::Mrv6Layer* l = FirstCellLayer(f)) {
    c = l->cell;
    colour = LayerColour(*l);
    if (l->blend == 2) draw_mode = 2;
    from = q;
  }
  if (c < 0) {
    textured = 0;
    draw_cell = draw_pattern = -1;
    rect[0] = rect[1] = rect[2] = rect[3] = 0.0f;
    return;
  }
  // The whole cell; whether the sheet has it is the view's to find out.
  textured = 1;
  draw_cell = c;
  draw_pattern = from;
  rect[0] = rect[1] = 0.0f;
  rect[2] = rect[3] = 1.0f;
}

void CBtlLinePrim::StepAndMeasure() {
  chardata::Mrv6AdvanceInfo info;
  anim.Advance(&info);
  UpdateSource();
  // Moving before recording keeps the new head where Update put it. Modes 3 and 4 return 0, so
  // their made shape is not overwritten.
  if (BuildStrip() == 1) NextPoint();
  Measure();
}

void CBtlLinePrim::Measure() {
  length = 0.0f;
  segments = 0;
  for (int32_t k = 0; k + 1 < point_count_; ++k) {
    const LinePrimPoint* p = PointBack(k);
    const LinePrimPoint* q = PointBack(k + 1);
    if (p == nullptr || q == nullptr) break;
    const float dx = static_cast<float>(p->x - q->x) / kUnits;
    const float dy = static_cast<float>(p->y - q->y) / kUnits;
    const float d = std::sqrt(dx * dx + dy * dy);
    if (d >= 1.0f) ++segments;
    length += d;
  }
}

}  // namespace battle
