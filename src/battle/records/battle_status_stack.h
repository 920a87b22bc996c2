// Public header of src/battle/records (namespace battle).
// The battle status stack: which character a running script acts for. The
// battle scripts push an entry around every call into a character's script
// and every native function acts on the top entry; a character's script
// object derives from it. It lives with the battle records because the
// battle state image saves it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace battle {

struct BtlRecordsState;

struct CHARA_DATA;

struct BtlStatusEntry {
  CHARA_DATA* chara = nullptr;
  int32_t value = 0;  // auxiliary word: 0 for every engine push
};

class CBtlStatusStack {
 public:
  CBtlStatusStack() = default;
  virtual ~CBtlStatusStack() = default;

  void Push(const BtlStatusEntry& entry) { entries_.push_back(entry); }
  // Refused on an empty stack: a script that pops more than it pushed must
  // not take the engine's entries with it.
  bool Pop();
  bool IsEmpty() const { return entries_.empty(); }
  size_t Size() const { return entries_.size(); }
  // The top entry; an empty entry when the stack is empty.
  BtlStatusEntry Top() const { return entries_.empty() ? BtlStatusEntry{} : entries_.back(); }
  const std::vector<BtlStatusEntry>& Entries() const { return entries_; }
  // The state load replaces the entries wholesale.
  void Assign(std::vector<BtlStatusEntry> entries) { entries_ = std::move(entries); }
  void Clear() { entries_.clear(); }

 private:
  std::vector<BtlStatusEntry> entries_;
};

// Pushes a copy of an entry for its scope and pops one entry at its end.
class CBtlStatusStack_Auto {
 public:
  CBtlStatusStack_Auto(CBtlStatusStack* stack, const BtlStatusEntry& entry) : stack_(stack) { stack_->Push(entry); }
  virtual ~CBtlStatusStack_Auto() { stack_->Pop(); }
  CBtlStatusStack_Auto(const CBtlStatusStack_Auto&) = delete;
  CBtlStatusStack_Auto& operator=(const CBtlStatusStack_Auto&) = delete;

 private:
  CBtlStatusStack* stack_;
};

// The battle's own stack: the character the running script acts for is its
// top. It is empty between script calls; the battle state image saves it.
CBtlStatusStack& Btl_GlobalStatusStack(BtlRecordsState& records);

}  // namespace battle
