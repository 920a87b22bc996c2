// Public header of src/battle/base (namespace battle).
// A character's finish list "./data/<name>/_finish_list.txt": a script whose
// table `FinishList_Table` lists the patterns that count as finishing blows,
// each with a type, a category and an announcement switch. The fighter
// loader reads it with the character's scripts; the character update looks
// entries up by pattern name and type. Not part of the battle state image:
// it is data, loaded with the character and freed with it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace battle {

class CBtlFinishList {
 public:
  struct Entry {
    std::string name;
    int32_t type = 0;
    int32_t category = 1;  // below 2 is stored as 1
    int32_t no_announce = 0;
  };

  virtual ~CBtlFinishList() = default;

  // Reads a finish-list script text (with a VM of its own) and appends its
  // entries to those already held. False, the list unchanged, when the text
  // does not run or has no `FinishList_Table`; elements without a text
  // `name` are skipped.
  bool Load(const std::string& script_text);
  // A copy of the first entry of this type whose name equals `name`; the
  // empty entry (no name, type 0, category 1) when none does or name is null.
  Entry Find(const char* name, int32_t type) const;
  void Clear() { entries.clear(); }

  std::vector<Entry> entries;
};

}  // namespace battle
