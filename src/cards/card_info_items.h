// Public header of src/cards (namespace cards): the table of the player
// card's information items.
//
// "System/str_jp/CustomizePlayerInfoItemText.csv": a header row, then per
// item its name, a spare text, the label a card shows when it previews the
// line, and the format its values fill in. The customisation lists the items
// by name; a card line keeps its item number in one save byte, so at most
// 256 are read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cards {

inline constexpr const char* kInfoItemTextPath = "System/str_jp/CustomizePlayerInfoItemText.csv";
inline constexpr int32_t kInfoItemsMax = 256;
struct CustomizeInfoItem {
  std::string name;
  std::string texts[3];  // cells 1 to 3: spare, label, format
  const std::string& Label() const { return texts[1]; }
  const std::string& Format() const { return texts[2]; }
};
std::vector<CustomizeInfoItem> ParseCustomizeInfoItems(const std::string& text);
// Start-up: reads the table; the item count.
int32_t CustomizePlayerInfoText_Load();
void CustomizeInfoItems_Set(std::vector<CustomizeInfoItem> items);
// Null outside the table.
const CustomizeInfoItem* CustomizeInfoItems_Get(int32_t item);
int32_t CustomizeInfoItems_Count();

}  // namespace cards
