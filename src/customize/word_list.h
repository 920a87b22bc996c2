// Public header of src/customize (namespace customize): the cursor of the
// customisation's long lists (the information items, the title words),
// shown thirteen rows at a time.
//
// Up and down step one row, left and right twelve. A move that reaches past
// either end wraps round only on a fresh press; while the direction is
// held the cursor stops at the end. Left from anywhere but the first entry
// and right from anywhere but the last stop at that end as well.
#pragma once

#include <cstdint>

namespace customize {

inline constexpr int32_t kWordListRows = 13;

struct WordListCursor {
  int32_t row = 0;  // 0..12, on screen
  int32_t top = 0;  // the list's first shown entry
  // The direction towards the list's start (up, left, page left) or its
  // end (down, right, page right) was held last frame.
  bool back_held = false;
  bool forward_held = false;
  int32_t Index() const { return top + row; }
};

// One frame of a list of `n` entries: `dir` the direction with key repeat,
// `held_dir` the direction held (numeric-keypad notation), and whether the
// page buttons are held. True when a move sound is due.
bool StepWordList(WordListCursor* cursor, int32_t n, uint8_t dir, uint8_t held_dir, bool page_back_held,
                  bool page_forward_held);

}  // namespace customize
