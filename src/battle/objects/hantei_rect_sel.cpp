/*
 * Selects boxes from an animation frame's hit-box or attack-box table and decides whether a catch
 * may take an opponent's attack. A selector needs its character before SetFrame, and a frame
 * before GetRect can find a box; SetType fixes which table entries GetRect reads.
 * Chara_GetAtkCatchRect runs that sequence for one box and scales it to world units.
 * AtkCatch_CanCatch compares flags and states only, so it says nothing about whether boxes
 * overlap.
 */
#include "battle/objects/hantei_rect_sel.h"

#include <utility>

#include "battle/base/attack_data.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/chara_ops.h"
#include "chardata/mrv6_file.h"

namespace battle {

using namespace chardata;

void CHanteiRectSel::SetFrame(int32_t pattern, int32_t frame_index) {
  if (chara == nullptr) return;
  frame = Chara_GetFrame(chara, pattern, frame_index);
}

void CHanteiRectSel::SetType(int32_t start, int32_t count_in, int32_t kind) {
  // Per kind: the table, the boxes in the kind's range and its first index.
  struct Range {
    int32_t table, size, base;
  };
  static constexpr Range kRanges[4] = {{0, 1, 0}, {0, 8, 1}, {0, 16, 9}, {1, 8, 0}};
  if (kind < 0 || kind > 3) return;
  const Range& r = kRanges[kind];
  if (start < 0 || start >= r.size) start = 0;
  // Kind 1 with start 6 and count 5 would run past its 8 boxes, so count becomes 2 and first 7:
  // table entries 7 and 8.
  if (count_in <= 0 || start + count_in > r.size) count_in = r.size - start;
  table = r.table;
  first = start + r.base;
  count = count_in;
}

int32_t CHanteiRectSel::GetRect(int32_t i, HanteiRect* out, bool mirror) const {
  if (frame == nullptr || i < 0 || i >= count) return 0;
  const size_t index = static_cast<size_t>(first + i);
  // The byte counts bound the tables as the file gave them.
  const auto& boxes = table == 0 ? frame->body_rects : frame->attack_rects;
  const size_t n = table == 0 ? frame->body_count : frame->attack_rect_count;
  if (index >= n || index >= boxes.size()) return 0;
  const Mrv6HitRect* box = boxes[index];
  if (!IsNonEmptyRect16(box)) return 0;
  HanteiRect r{box->left, box->top, box->right, box->bottom};
  // Negating x reverses the edges, hence the swap: x 10 to 30 becomes -30 to -10.
  if (mirror) r = HanteiRect{-r.x1, r.y0, -r.x0, r.y1};
  if (out != nullptr) *out = r;
  return 1;
}

int32_t Chara_GetAtkCatchRect(const CHARA_ATK_CATCH& c, const CHARA_DATA* chara, HanteiRect* out) {
  if (chara == nullptr || c.time <= 0 || c.kind < 0) return 0;
  CHanteiRectSel sel;
  sel.SetType(c.kind, 1, _Hantei_Etc);
  // A box index past the "_Hantei_Etc" range is no box (SetType would start
  // over at its first one).
  if (sel.first != c.kind + 9) return 0;
  sel.chara = chara;
  sel.SetFrame(chara->anim.pattern, chara->anim.frame);
  HanteiRect r;
  if (sel.GetRect(0, &r, chara->muki != 0) == 0) return 0;
  constexpr int32_t kUnit = 128;
  const int32_t ox = chara->pos_x + chara->ofs_x;
  const int32_t oy = chara->pos_y + chara->ofs_y;
  // Position and offset are already in 1/128 units, so only the box is scaled: edge 10 at position
  // 1280 gives 2560.
  r = HanteiRect{r.x0 * kUnit + ox, r.y0 * kUnit + oy, r.x1 * kUnit + ox, r.y1 * kUnit + oy};
  if (out != nullptr) *out = r;
  return 1;
}

int32_t AtkCatch_CanCatch(const CHARA_ATK_CATCH& c, const CHARA_DATA* catcher, const CHARA_DATA* target) {
  if (catcher == nullptr || target == nullptr || target == catcher) return 0;
  if (target->side == catcher->side || target->attack_active == 0) return 0;
  if (target->frame == nullptr || target->frame->attack == nullptr) return 0;
  const Mrv6AttackBlock& attack = *target->frame->attack;
  const uint32_t a = attack::GuardFlags(attack);
  const uint32_t o = target->atk_guard_flag.time > 0 ? static_cast<uint32_t>(target->atk_guard_flag.value) : 0u;
  const uint32_t ao = a | o;
  const uint32_t f = c.value;
  // A match here skips the height and 0x4000 tests below, but not the posture test. Bit 0x80000
  // blocks the first and third pairs, 0x100000 the second.
  const bool through_match = ((f & 0x100) != 0 && (ao & 0x10) != 0 && (ao & 0x80000) == 0) ||
                             ((f & 0x200) != 0 && (ao & 0x20) != 0 && (ao & 0x100000) == 0) ||
                             ((f & 0x400) != 0 && (ao & 0x40) != 0 && (ao & 0x80000) == 0);
  if (!through_match) {
    if ((a & 0x4000) != 0 && (f & kAtkCatchNotExcept) != 0) return 0;
    // The attack's own bits choose the branch, while the timed override can widen the match:
    // attack 0x1 with override 0x2 passes a catch flag of 0x2.
    if ((a & kAtkCatchHeights) != 0) {
      if ((ao & f & kAtkCatchHeights) == 0) return 0;
    } else {
      const bool plain = attack::CatchFlags(attack) == 0;
      if ((f & (plain ? kAtkCatchNoHeightPlain : kAtkCatchNoHeightOther)) == 0) return 0;
    }
  }
  // With no posture bit set, the catcher's posture is not restricted.
  const uint32_t posture = f & (kAtkCatchStanding | kAtkCatchInAir | kAtkCatchCrouching);
  if (posture == 0) return 1;
  if (catcher->IsPosStateStand() && (f & kAtkCatchStanding) == 0) return 0;
  if (catcher->IsPosStateAir() && (f & kAtkCatchInAir) == 0) return 0;
  if (catcher->IsPosStateCrouch() && (f & kAtkCatchCrouching) == 0) return 0;
  return 1;
}

}  // namespace battle
