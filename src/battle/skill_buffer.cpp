/*
 * Appends move names at the back of a fighter's list, first erasing the front entry when 32 are
 * held; null arguments are ignored.
 */
#include "battle/skill_buffer.h"

#include "battle/chara_data.h"

namespace {
constexpr size_t kMoveNameCapacity = 32;
}  // namespace

void SkillBuffer_AddMoveName(PLAYER_DATA* player, const char* name) {
  if (player == nullptr || name == nullptr) return;
  auto& items = player->skill_str.items;
  if (items.size() >= kMoveNameCapacity) items.erase(items.begin());
  items.emplace_back(name);
}
