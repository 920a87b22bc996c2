// The demo set's two fighters (demo_a, demo_b) as the character table holds
// them, for the holder's length; the table before is put back.
#pragma once

#include <vector>

#include "battle/data/chara_table.h"

namespace testsupport {

class TwoFighterTable {
 public:
  TwoFighterTable() : saved_(battle::BtlCharaTable().entries) {
    std::vector<battle::CBtlCharaTable::Entry>& entries = battle::BtlCharaTable().entries;
    entries.clear();
    for (const char* name : {"demo_a", "demo_b"}) {
      battle::CBtlCharaTable::Entry e;
      e.in_use = 1;
      e.valid = 1;
      e.chara_no = static_cast<int32_t>(entries.size());
      e.name_short = name;
      entries.push_back(e);
    }
  }
  ~TwoFighterTable() { battle::BtlCharaTable().entries = saved_; }
  TwoFighterTable(const TwoFighterTable&) = delete;
  TwoFighterTable& operator=(const TwoFighterTable&) = delete;

 private:
  std::vector<battle::CBtlCharaTable::Entry> saved_;
};

}  // namespace testsupport
