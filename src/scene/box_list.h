// The selectable tiles of a grid menu (the player-card customisation pages,
// the gallery's sound player): each tile's position, whether it can be
// chosen and a value of the caller's, with one selected tile. A move goes to
// the nearest enabled tile on the same row (left, right) or column (up,
// down) and wraps to the far end of that line when there is none ahead.
// The owner reads its pad (with the menu key repeat) and calls
// MoveSelection with the direction.
#pragma once

#include <cstdint>

namespace scene {

struct BoxListEntry {
  int32_t x = 0;
  int32_t y = 0;
  uint8_t enabled = 0;
  int32_t value = -1;  // -1 = none

  void Set(int32_t px, int32_t py, int32_t v) {
    x = px;
    y = py;
    enabled = 1;
    value = v;
  }
  void Clear() { *this = BoxListEntry{}; }
};

class CBoxList {
 public:
  static constexpr int32_t kEmptyMin = 99999999;
  static constexpr int32_t kEmptyMax = -99999999;
  enum Direction : int32_t { kUp = 1, kDown = 2, kLeft = 3, kRight = 4 };

  CBoxList() = default;
  ~CBoxList();
  CBoxList(const CBoxList&) = delete;
  CBoxList& operator=(const CBoxList&) = delete;

  // Clear, then room for n entries (none when n <= 0); count 0.
  void Resize(int32_t n);
  void Clear();
  // The new entry's index (enabled, at x, y); -1 without an entry array or
  // when the array is full.
  int32_t Add(int32_t x, int32_t y, int32_t value);
  // Selects the first enabled entry and answers its index; the count when
  // none is enabled (the selection then stays).
  int32_t SelectFirstEnabled();

  // Null without an array or for an index outside it.
  BoxListEntry* GetEntry(int32_t i);
  BoxListEntry* GetSelectedEntry() { return GetEntry(selected_); }
  int32_t GetCount() const { return entries_ != nullptr ? count_ : 0; }
  int32_t GetCapacity() const { return capacity_; }
  bool IsAllocated() const { return allocated_ != 0; }
  int32_t GetSelected() const { return selected_; }
  void SetSelected(int32_t i) {
    if (entries_ != nullptr) selected_ = i;
  }
  int32_t GetMinX() const { return min_x_; }
  int32_t GetMinY() const { return min_y_; }
  int32_t GetMaxX() const { return max_x_; }
  int32_t GetMaxY() const { return max_y_; }
  int32_t GetHeight() const { return max_y_ - min_y_; }

  // Direction 1 up, 2 down, 3 left, 4 right; other values do nothing.
  void MoveSelection(int32_t direction);

 private:
  void ResetBounds();

  int32_t allocated_ = 0;
  int32_t capacity_ = 0;
  int32_t count_ = 0;
  BoxListEntry* entries_ = nullptr;
  int32_t selected_ = 0;
  int32_t min_x_ = kEmptyMin, min_y_ = kEmptyMin, max_x_ = kEmptyMax, max_y_ = kEmptyMax;
};

}  // namespace scene
