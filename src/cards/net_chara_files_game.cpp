#include "cards/net_chara_files_game.h"

#include "battle/data/chara_table.h"

namespace cards {

std::string GameNetCharaFiles::ShortName(int32_t chara) {
  const char* name = battle::BtlCharaTbl_GetName(chara);
  return name != nullptr ? name : std::string();
}

}  // namespace cards
