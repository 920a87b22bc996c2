// Box list moves: any tiles (some disabled, some sharing rows, columns or
// places) and any directions keep the selection on the list, only ever move
// it to an enabled tile on the same row or column, and never touch memory
// outside the list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "scene/box_list.h"

using namespace scene;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int32_t capacity = data[0] % 24;
  size_t p = 1;
  CBoxList list;
  list.Resize(capacity);
  // Tiles: three bytes each (x, y on a coarse grid so lines are shared, enabled).
  const int32_t wanted = data[p++] % 28;  // may exceed the capacity
  for (int32_t i = 0; i < wanted && p + 3 <= size; ++i, p += 3) {
    const int32_t index = list.Add((data[p] % 5) * 100, (data[p + 1] % 5) * 100, i);
    if (i < capacity ? index != i : index != -1) std::abort();
    if (index >= 0) list.GetEntry(index)->enabled = data[p + 2] & 1;
  }
  if (list.GetCount() > capacity) std::abort();
  list.SelectFirstEnabled();
  for (; p < size; ++p) {
    const int32_t before = list.GetSelected();
    const BoxListEntry* from = list.GetSelectedEntry();
    const int32_t fx = from ? from->x : 0, fy = from ? from->y : 0;
    const int32_t direction = data[p] % 6;
    list.MoveSelection(direction);
    const int32_t after = list.GetSelected();
    if (after == before) continue;
    const BoxListEntry* to = list.GetSelectedEntry();
    if (to == nullptr || after >= list.GetCount() || !to->enabled) std::abort();
    const bool vertical = direction == CBoxList::kUp || direction == CBoxList::kDown;
    if (vertical ? to->x != fx : to->y != fy) std::abort();
  }
  return 0;
}
