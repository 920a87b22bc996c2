/*
 * Answers the network menus' character queries from the battle's character table, copying its
 * display order into a vector and turning a null name into an empty string.
 */
#include "cards/net_chara_files_game.h"

#include "battle/data/chara_table.h"

namespace cards {

std::vector<int32_t> GameNetCharaFiles::DisplayOrder() {
  std::vector<int32_t> order;
  const int32_t count = battle::BtlCharaTbl_GetDisplayOrderCount();
  order.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) order.push_back(battle::BtlCharaTbl_GetDisplayOrderAt(i));
  return order;
}

std::string GameNetCharaFiles::ShortName(int32_t chara) {
  const char* name = battle::BtlCharaTbl_GetName(chara);
  return name != nullptr ? name : std::string();
}

}  // namespace cards
