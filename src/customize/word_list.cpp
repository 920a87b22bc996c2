/*
 * Moves a list cursor by one frame of input, keeping a window of thirteen rows over n entries. The
 * step is first added to the row, which may leave the window; the branches then scroll top to
 * bring it back, wrap, or stop at an end. The held flags are rewritten last, so during the move
 * they still describe the previous frame.
 */
#include "customize/word_list.h"

namespace customize {

bool StepWordList(WordListCursor* c, int32_t n, uint8_t dir, uint8_t held_dir, bool page_back_held,
                  bool page_forward_held) {
  if (n <= 0) return false;
  bool sound = false;
  const int32_t before = c->Index();
  int32_t d = 0;
  switch (dir) {
    case 8: d = -1; break;
    case 2: d = 1; break;
    case 4: d = -12; break;
    case 6: d = 12; break;
    default: break;
  }
  if (d != 0) {
    const bool back = d < 0;
    const int32_t p = before;
    const bool clamped = (back && c->back_held) || (!back && c->forward_held) || (dir == 4 && p != 0) ||
                         (dir == 6 && p != n - 1);
    c->row += d;
    if (clamped) {
      if (c->top + c->row < 0) c->row = -c->top;
      if (c->top + c->row >= n) c->row = n - c->top - 1;
    }
    bool silent = false;
    if (n < kWordListRows) {
      c->top = 0;
      if (c->row < 0) c->row = n - 1;
      if (c->row >= n) c->row = 0;
    } else if (c->row < 0) {
      if (c->top + c->row >= 0) {
        // With top 10 and row 3, left gives row -9, which is entry 1; top becomes 1 and row 0.
        c->top += c->row;
        c->row = 0;
      } else if (!c->back_held && c->top == 0 && (c->row == -1 || c->row == -12)) {
        c->top = n - kWordListRows;
        c->row = kWordListRows - 1;
      } else {
        c->top = 0;
        c->row = 0;
        silent = c->back_held;
      }
    } else if (c->row >= kWordListRows) {
      if (c->top + c->row < n) {
        c->top = c->top + c->row - (kWordListRows - 1);
        c->row = kWordListRows - 1;
      } else if (!c->forward_held && c->top == n - kWordListRows && (c->row == 13 || c->row == 24)) {
        // Row 13 or 24 means the step began on the last row, 12, by 1 or 12.
        c->top = 0;
        c->row = 0;
      } else {
        c->top = n - kWordListRows;
        c->row = kWordListRows - 1;
        silent = c->forward_held;
      }
    }
    sound = !silent && c->Index() != before;
  }
  c->back_held = held_dir == 8 || held_dir == 4 || page_back_held;
  c->forward_held = held_dir == 2 || held_dir == 6 || page_forward_held;
  return sound;
}

}  // namespace customize
