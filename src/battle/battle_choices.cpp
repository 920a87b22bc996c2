/*
 * Looks up a character's theme music, checking the number against the table before indexing it.
 */
#include "battle/battle_choices.h"

#include "battle/data/chara_table.h"

namespace battle {

int32_t GetCharaThemeBgm(int32_t chara) {
  const auto& entries = BtlCharaTable().entries;
  if (chara < 0 || static_cast<size_t>(chara) >= entries.size()) return 0;
  return entries[static_cast<size_t>(chara)].bgm;
}

}  // namespace battle
