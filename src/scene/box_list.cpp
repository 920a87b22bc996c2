#include "scene/box_list.h"

#include <algorithm>
#include <vector>

namespace scene {

CBoxList::~CBoxList() { Clear(); }

void CBoxList::ResetBounds() {
  min_x_ = kEmptyMin;
  min_y_ = kEmptyMin;
  max_x_ = kEmptyMax;
  max_y_ = kEmptyMax;
}

void CBoxList::Clear() {
  delete[] entries_;
  entries_ = nullptr;
  allocated_ = 0;
  capacity_ = 0;
  count_ = 0;
  selected_ = 0;
  ResetBounds();
}

void CBoxList::Resize(int32_t n) {
  Clear();
  if (n > 0) entries_ = new BoxListEntry[static_cast<size_t>(n)];
  capacity_ = n > 0 ? n : 0;
  count_ = 0;
  allocated_ = 1;
}

int32_t CBoxList::Add(int32_t x, int32_t y, int32_t value) {
  // A full list refuses the entry: writing past the array would corrupt the
  // heap, and no caller means to add more tiles than it sized the list for.
  if (entries_ == nullptr || count_ >= capacity_) return -1;
  entries_[count_].Set(x, y, value);
  min_x_ = std::min(min_x_, x);
  min_y_ = std::min(min_y_, y);
  max_x_ = std::max(max_x_, x);
  max_y_ = std::max(max_y_, y);
  return count_++;
}

int32_t CBoxList::SelectFirstEnabled() {
  const int32_t n = GetCount();
  for (int32_t i = 0; i < n; ++i)
    if (entries_[i].enabled) {
      selected_ = i;
      return i;
    }
  return n;
}

BoxListEntry* CBoxList::GetEntry(int32_t i) {
  if (entries_ == nullptr || i < 0 || i >= capacity_) return nullptr;
  return &entries_[i];
}

void CBoxList::MoveSelection(int32_t direction) {
  if (entries_ == nullptr) return;
  if (direction < kUp || direction > kRight) return;
  const BoxListEntry* c = GetEntry(selected_);
  if (c == nullptr) return;
  const bool vertical = direction == kUp || direction == kDown;
  // Right and down take the smallest key ahead (or the smallest of the line
  // when wrapping); left and up the largest.
  const bool forward = direction == kRight || direction == kDown;
  auto key = [vertical](const BoxListEntry& e) { return vertical ? e.y : e.x; };
  auto line_of = [vertical](const BoxListEntry& e) { return vertical ? e.x : e.y; };

  std::vector<int32_t> line, ahead;
  for (int32_t i = 0; i < count_; ++i) {
    const BoxListEntry& e = entries_[i];
    if (i == selected_ || !e.enabled || line_of(e) != line_of(*c)) continue;
    line.push_back(i);
    if (forward ? key(e) > key(*c) : key(e) < key(*c)) ahead.push_back(i);
  }
  if (line.empty()) return;
  std::vector<int32_t>& pool = ahead.empty() ? line : ahead;
  // Ties keep the order of the list so that a move always gives the same tile.
  std::stable_sort(pool.begin(), pool.end(),
                   [&](int32_t a, int32_t b) { return key(entries_[a]) < key(entries_[b]); });
  selected_ = forward ? pool.front() : pool.back();
}

}  // namespace scene
