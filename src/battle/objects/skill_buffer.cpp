/*
 * Linear searches over the entry vector decide whether a skill name or a pattern pair is already
 * held, and an Add appends only after its own search finds nothing, so insertion order is kept.
 */
#include "battle/objects/skill_buffer.h"

#include <algorithm>

namespace battle {

bool CBtlPcSkillBuffer_Str::Contains(std::string_view name) const {
  if (name.empty()) return false;
  return std::find(items.begin(), items.end(), name) != items.end();
}

bool CBtlPcSkillBuffer_Str::Add(std::string_view name) {
  if (name.empty() || Contains(name)) return false;
  items.emplace_back(name);
  return true;
}

// With (5, 1) held, (5, 2) conflicts, while (5, 1) and (6, 2) do not.
bool CBtlPcSkillBuffer_PatSet::HasConflict(const CBtlSkillBuf_PatSet& pair) const {
  return std::any_of(items.begin(), items.end(),
                     [&](const CBtlSkillBuf_PatSet& e) { return e.key == pair.key && e.value != pair.value; });
}

bool CBtlPcSkillBuffer_PatSet::ContainsKey(int32_t key) const {
  return std::any_of(items.begin(), items.end(), [&](const CBtlSkillBuf_PatSet& e) { return e.key == key; });
}

bool CBtlPcSkillBuffer_PatSet::Contains(const CBtlSkillBuf_PatSet& pair) const {
  return std::find(items.begin(), items.end(), pair) != items.end();
}

bool CBtlPcSkillBuffer_PatSet::Add(const CBtlSkillBuf_PatSet& pair) {
  // Only the exact pair is refused, so one key may be held with several values.
  if (Contains(pair)) return false;
  items.push_back(pair);
  return true;
}

}  // namespace battle
