// Public header of src/battle/objects (namespace battle).
// A fighter's skill buffers: what it has already used in the running
// stretch of play. `skill_str` keeps the names of the moves that counted as
// skills (the scripts ask UseSkill_Check); `skill_pat` keeps (key, value)
// pattern pairs the hit code uses to tell a repeated hit from a new one.
//
// Entries keep the order they were added in; adding through Add never makes
// a duplicate. The fighter reserves 32 entries of each at construction, its
// reset releases both, and the fighter's state image carries the entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace battle {

template <class T>
class CBtlPcSkillBuffer_base {
 public:
  virtual ~CBtlPcSkillBuffer_base() = default;
  // Makes room for n entries when there is less.
  virtual void Reserve(size_t n) { items.reserve(n); }
  virtual void Clear() { items.clear(); }
  // Clear, then give the storage back.
  virtual void Release() {
    items.clear();
    items.shrink_to_fit();
  }
  size_t Size() const { return items.size(); }
  bool Empty() const { return items.empty(); }

  // The entries in the order they were added (the state image reads and
  // writes them directly).
  std::vector<T> items;
};

class CBtlPcSkillBuffer_Str : public CBtlPcSkillBuffer_base<std::string> {
 public:
  // False for an empty name; true when an entry equals the name exactly.
  bool Contains(std::string_view name) const;
  // False for an empty name or one already held; else appends a copy.
  bool Add(std::string_view name);
};

struct CBtlSkillBuf_PatSet {
  int32_t key = 0;
  int32_t value = 0;
  bool operator==(const CBtlSkillBuf_PatSet&) const = default;
};

class CBtlPcSkillBuffer_PatSet : public CBtlPcSkillBuffer_base<CBtlSkillBuf_PatSet> {
 public:
  // An entry has the pair's key with another value.
  bool HasConflict(const CBtlSkillBuf_PatSet& pair) const;
  bool ContainsKey(int32_t key) const;
  bool Contains(const CBtlSkillBuf_PatSet& pair) const;
  // False when the very pair is held; else appends it.
  bool Add(const CBtlSkillBuf_PatSet& pair);
};

}  // namespace battle
