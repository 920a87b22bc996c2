/*
 * Holds one in-memory table of information items, filled by parsing a CSV text and read by item
 * number. A load empties the table before it reads, so a failed read leaves no items and each
 * lookup returns null. Lookups hand out pointers into the vector, which a later load or set
 * invalidates.
 */
#include "cards/card_info_items.h"

#include <cstdio>

#include "core/csv_table.h"
#include "core/game_file.h"

namespace cards {

namespace {

std::vector<CustomizeInfoItem> g_info_items;

}  // namespace

std::vector<CustomizeInfoItem> ParseCustomizeInfoItems(const std::string& text) {
  std::vector<CustomizeInfoItem> items;
  const core::CCsvTable csv(text.data(), static_cast<uint32_t>(text.size()));
  // Row 0 is the header, so item 0 comes from row 1.
  for (uint32_t r = 1; r < csv.GetRowCount() && items.size() < static_cast<size_t>(kInfoItemsMax); ++r) {
    const char* name = csv.GetCell(0, r);
    if (name == nullptr) break;
    CustomizeInfoItem item;
    item.name = name;
    for (uint32_t c = 0; c < 3; ++c) {
      const char* cell = csv.GetCell(c + 1, r);
      // A missing text cell just leaves that text empty, whereas a missing name above ends the
      // table.
      if (cell != nullptr) item.texts[c] = cell;
    }
    items.push_back(std::move(item));
  }
  return items;
}

int32_t CustomizePlayerInfoText_Load() {
  std::string text;
  g_info_items.clear();
  if (!core::ReadGameFileText(kInfoItemTextPath, &text)) {
    std::fprintf(stderr, "%s cannot be read; the card's information lines show no items\n", kInfoItemTextPath);
    return 0;
  }
  g_info_items = ParseCustomizeInfoItems(text);
  return static_cast<int32_t>(g_info_items.size());
}

void CustomizeInfoItems_Set(std::vector<CustomizeInfoItem> items) { g_info_items = std::move(items); }

const CustomizeInfoItem* CustomizeInfoItems_Get(int32_t item) {
  return item >= 0 && item < static_cast<int32_t>(g_info_items.size()) ? &g_info_items[static_cast<size_t>(item)]
                                                                           : nullptr;
}

int32_t CustomizeInfoItems_Count() { return static_cast<int32_t>(g_info_items.size()); }

}  // namespace cards
