// src/tutorial (namespace tutorial): a lesson's recorded input. An input
// list holds up to eight frame sets of 16-bit input words (high byte the
// numpad direction as the fighter faces, low byte the button bits), one of
// them current: a lesson's example for the player's fighter and its script
// for the opponent, each possibly in several variants, the player's
// recorded attempt and the shared authoring list. A cursor reads one set
// frame by frame and can pick the set at random.
//
// File form ("<stem>mvp.dat", "<stem>mvc.dat"), little-endian: version (4
// bytes, must be 1), slot count s (4), then s slots of a 4-byte count n and
// n input words. Only the first eight slots are kept; a slot of 0 or fewer
// words is empty. A file shorter than its counts say is refused whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "battle/lesson_words.h"

namespace tutorial {

inline constexpr int32_t kInputListSets = 8;
inline constexpr int32_t kInputListFileVersion = 1;

struct FrameSet {
  int32_t length = 0;  // valid words; 0 or less: empty
  std::vector<uint16_t> words;

  void Clear();
  void CopyFrom(const FrameSet& source);
  // Grows to index + 1 words when needed, stores the word and counts it.
  void Put(int32_t index, uint16_t word);
};

struct InputList {
  int32_t current = 0;  // 0..7
  FrameSet sets[kInputListSets];

  // Every set empty; the current set kept.
  void Clear();
  void CopyFrom(const InputList& source);
  // In the current set: the word stored at `index` (callers pass the
  // current length) unless the set has reached `limit`. The set's length.
  int32_t Append(int32_t index, uint16_t word, int32_t limit);
  bool HasFrames() const { return sets[current & 7].length > 0; }
};

// Parses a file image; false (out unchanged) unless its version word is 1
// and every slot it keeps lies whole inside the image.
bool InputList_ReadImage(const uint8_t* image, size_t size, InputList* out);
// Reads a file through the game-file layer; false for a missing or refused
// file.
bool InputList_LoadFile(const std::string& path, InputList* out);
// The file form of a list (the demo data's tools write lessons' inputs
// with it).
std::vector<uint8_t> InputList_WriteImage(const InputList& list);

// The cursor keeps the set it reads (the list's current set when it is
// pointed at the list), so a lesson's lists stay as the set loaded them
// and the cursor's four words are all a state image needs. The words are
// the cursor's own, or kept elsewhere (a lesson's, in its battle's record);
// the list is not among them: whoever keeps the words points the cursor at
// its list again after a load.
struct InputCursor {
  InputCursor() = default;
  explicit InputCursor(battle::BtlInputCursorWords& words) : w_(&words) {}
  InputCursor(const InputCursor&) = delete;
  InputCursor& operator=(const InputCursor&) = delete;

  // Points at a list (null: none) on its current set, rewound.
  void Point(const InputList* to);
  // Position 0 on the cursor's set; with `random` the set is first drawn
  // among the list's non-empty sets with the battle's random generator.
  // Without a list only the reading flag is cleared.
  void Rewind(bool random);
  // The word at the position of the current set, 0 past its length.
  uint16_t Read() const;
  // On a frame; at the end the last word is held and the reading flag set.
  void Advance();

  // Reading (set once the set has run out), position, the set's length
  // when the cursor was rewound, and the set.
  battle::BtlInputCursorWords& Words() { return *w_; }
  const battle::BtlInputCursorWords& Words() const { return *w_; }

  const InputList* list = nullptr;

 private:
  battle::BtlInputCursorWords own_;
  battle::BtlInputCursorWords* w_ = &own_;
};

}  // namespace tutorial
