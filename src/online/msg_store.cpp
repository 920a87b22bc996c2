/*
 * Files incoming messages in a fixed table of sender slots, each holding sequence entries that
 * gather items. Put tests a sequence against the slot's expected one and stores the item,
 * TakeSequence copies an entry's items out and marks it handled, and ReleaseHandled recycles
 * handled entries and moves the expected sequence on, which also shifts the window Put accepts.
 * Freed entries are reused by index, since pointers would not survive the vector growing. Methods
 * ending in Locked need mutex_ held by the caller; it is not recursive, so they must not lock it
 * again.
 */
#include "online/msg_store.h"

#include <cstring>

namespace online {

namespace {

bool ValidSequence(int32_t s) { return s >= 0 && s < kMsgSeqWrap; }

// How far s lies past e, going forward around the wrap.
int32_t Distance(int32_t expected, int32_t s) {
  // The remainder keeps the sign of the difference, so a negative one is lifted by a full wrap.
  // From 647,999,990 to 5 the difference is -647,999,985, which becomes 15.
  const int64_t d = (static_cast<int64_t>(s) - expected) % kMsgSeqWrap;
  return static_cast<int32_t>(d < 0 ? d + kMsgSeqWrap : d);
}

}  // namespace

int32_t MsgSeq_Next(int32_t s) { return s + 1 >= kMsgSeqWrap ? 0 : s + 1; }

// The sequence goes back to -1, which no valid record carries. Clearing the vectors keeps their
// capacity for the entry's next use.
void MsgSeqEntry::Reset() {
  items.clear();
  free_items.clear();
  in_use = 0;
  record = MsgRecord();
  sequence = -1;
  value = 0;
  flag_word = 0;
  std::memset(address, 0, sizeof address);
  handled = 0;
}

void MsgSenderSlot::Clear() {
  entries.clear();
  free_entries.clear();
  in_use = 0;
  expected = -1;
  advance = 0;
  sender_valid = 0;
  std::memset(address, 0, sizeof address);
  id = 0;
}

// Expects a valid sequence. From 647,999,990 the sum is 648,000,010, which wraps to 10.
int32_t MsgSeq_WindowLimit(int32_t expected) {
  const int32_t limit = expected + kMsgStoreWindow;
  return limit >= kMsgSeqWrap ? limit - kMsgSeqWrap : limit;
}

// A distance of 324,000,000 or more counts as behind. With 5 expected, sequence 3 lies 647,999,998
// ahead around the wrap and so is behind. A null record or a number outside the sequence range
// gives kSeqOutside.
int32_t MsgSeq_Compare(int32_t expected, const MsgRecord* record) {
  if (!record || !ValidSequence(record->sequence) || !ValidSequence(expected)) return kSeqOutside;
  const int32_t d = Distance(expected, record->sequence);
  if (d == 0) return kSeqExpected;
  return d >= kMsgSeqWrap / 2 ? kSeqBehind : kSeqLater;
}

int32_t MsgSeq_CompareInWindow(int32_t expected, const MsgRecord* record) {
  const int32_t c = MsgSeq_Compare(expected, record);
  // kSeqLater is only returned for a record that is present, so reading it here is allowed. The
  // limit is inclusive: with 100 expected, 120 is taken and 121 is refused.
  if (c == kSeqLater && Distance(expected, record->sequence) > kMsgStoreWindow) return kSeqOutside;
  return c;
}

MsgStore::MsgStore() {
  for (MsgSenderSlot& s : slots_) s.Clear();
}

MsgSenderSlot* MsgStore::FindOrAddSenderLocked(const MsgSender& sender) {
  if (!sender.valid || sender.id == 0) return nullptr;
  // Slots fill from the front and are given up only all together in ClearLocked, so the first
  // count_ slots are the ones to search.
  for (int32_t i = 0; i < count_; ++i) {
    if (slots_[i].sender_valid && slots_[i].id == sender.id) return &slots_[i];
  }
  if (count_ >= kMsgStoreSenders) return nullptr;
  MsgSenderSlot& s = slots_[count_++];
  s.Clear();
  s.sender_valid = 1;
  std::memcpy(s.address, sender.address, sizeof s.address);
  s.id = sender.id;
  // A new sender's numbering is taken to start at 0, so its first release needs sequence 0.
  s.expected = 0;
  s.advance = 1;
  s.in_use = 1;
  return &s;
}

int32_t MsgStore::GetExpected(const MsgSender& sender) {
  std::lock_guard<std::mutex> lock(mutex_);
  MsgSenderSlot* s = FindOrAddSenderLocked(sender);
  return s ? s->expected : 0;
}

bool MsgStore::Put(const MsgRecord& record, const uint8_t* payload, size_t length, int32_t message_id,
                   int32_t value, const MsgSender& sender) {
  std::lock_guard<std::mutex> lock(mutex_);
  MsgSenderSlot* s = FindOrAddSenderLocked(sender);
  // The record must name the same id as the sender, or it would be filed under another peer's
  // sequence.
  if (!s || !record.valid || record.id != s->id) return false;
  const int32_t c = MsgSeq_CompareInWindow(s->expected, &record);
  if (c == kSeqOutside) return false;
  if (c == kSeqBehind) return true;  // released already: acknowledged again
  // Nothing is taken that could not be stored whole: an acknowledged
  // message the store dropped would be lost for good.
  if (length > static_cast<size_t>(kMsgPayloadBytes) || (length > 0 && !payload)) return false;

  MsgSeqEntry* entry = nullptr;
  for (MsgSeqEntry& e : s->entries) {
    if (e.in_use && e.sequence == record.sequence) entry = &e;
  }
  if (entry) {
    int32_t used = 0;
    for (const MsgItem& it : entry->items) {
      if (!it.used) continue;
      ++used;
      // Only the message id and sender are compared, so the first payload stays. This test comes
      // before the limit below, so a repeat is still acknowledged when the sequence is full.
      if (it.message_id == message_id && it.sender.id == sender.id) return true;
    }
    if (used >= kMsgItemsPerSequence) return false;
  } else {
    int32_t index;
    if (!s->free_entries.empty()) {
      index = s->free_entries.back();
      s->free_entries.pop_back();
    } else {
      index = static_cast<int32_t>(s->entries.size());
      s->entries.emplace_back();
    }
    // The pointer is taken only after emplace_back, which may move the entries.
    entry = &s->entries[static_cast<size_t>(index)];
    entry->Reset();
    entry->in_use = 1;
    entry->sequence = record.sequence;
  }
  entry->record = record;
  entry->value = value;
  std::memcpy(entry->address, sender.address, sizeof entry->address);

  int32_t item_index;
  if (!entry->free_items.empty()) {
    item_index = entry->free_items.back();
    entry->free_items.pop_back();
  } else {
    item_index = static_cast<int32_t>(entry->items.size());
    entry->items.emplace_back();
  }
  MsgItem& item = entry->items[static_cast<size_t>(item_index)];
  item = MsgItem();
  item.used = 1;
  item.message_id = message_id;
  if (length > 0) std::memcpy(item.payload, payload, length);
  item.length = static_cast<uint32_t>(length);
  item.sender = sender;
  return true;
}

// Messages are appended to out, which is not cleared here. The sequence need not be the expected
// one. The entry stays in the slot, marked handled, until ReleaseHandled frees it, and the mark
// stops it from being taken twice.
bool MsgStore::TakeSequence(uint64_t sender, int32_t sequence, std::vector<StoredMessage>* out) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (int32_t i = 0; i < count_; ++i) {
    MsgSenderSlot& s = slots_[i];
    if (!s.in_use || s.id != sender) continue;
    for (MsgSeqEntry& e : s.entries) {
      if (!e.in_use || e.sequence != sequence || e.handled) continue;
      for (const MsgItem& it : e.items) {
        if (!it.used) continue;
        StoredMessage m;
        m.sequence = e.sequence;
        m.message_id = it.message_id;
        m.value = e.value;
        m.length = it.length;
        std::memcpy(m.payload, it.payload, it.length);
        out->push_back(m);
      }
      e.handled = 1;
      return true;
    }
    return false;
  }
  return false;
}

bool MsgStore::TakeExpected(uint64_t sender, std::vector<StoredMessage>* out) {
  int32_t expected = -1;
  {
    // The lock ends with this block because TakeSequence takes the same mutex; holding it across
    // that call would deadlock.
    std::lock_guard<std::mutex> lock(mutex_);
    for (int32_t i = 0; i < count_; ++i) {
      if (slots_[i].in_use && slots_[i].id == sender) expected = slots_[i].expected;
    }
  }
  // Only the game thread moves the expected sequence, so it still holds.
  return expected >= 0 && TakeSequence(sender, expected, out);
}

void MsgStore::ReleaseHandled() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (int32_t i = 0; i < count_; ++i) {
    MsgSenderSlot& s = slots_[i];
    if (!s.in_use) continue;
    // Goes on until the expected sequence is absent or not yet handled. With 7 expected, 7 and 8
    // handled and 9 not, both are freed and 9 becomes the expected one.
    for (;;) {
      int32_t found = -1;
      for (size_t k = 0; k < s.entries.size(); ++k) {
        if (s.entries[k].in_use && s.entries[k].sequence == s.expected) found = static_cast<int32_t>(k);
      }
      if (found < 0 || !s.entries[static_cast<size_t>(found)].handled) break;
      if (s.advance) s.expected = MsgSeq_Next(s.expected);
      s.entries[static_cast<size_t>(found)].Reset();
      s.free_entries.push_back(found);
      // Without advance the expected sequence has not moved, so there is no next one to look for.
      if (!s.advance) break;
    }
  }
}

void MsgStore::ClearLocked(bool free_memory) {
  for (MsgSenderSlot& s : slots_) {
    s.Clear();
    if (free_memory) {
      // Swapping with an empty vector gives the memory back, which clear alone does not do.
      std::vector<MsgSeqEntry>().swap(s.entries);
      std::vector<int32_t>().swap(s.free_entries);
    }
  }
  count_ = 0;
}

void MsgStore::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  ClearLocked(false);
}

void MsgStore::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  ClearLocked(true);
}

int32_t MsgStore::sender_count() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return count_;
}

// Returns a full copy made under the lock, so the caller can read it while the store changes. An
// index outside the table gives an empty slot.
MsgSenderSlot MsgStore::slot(int32_t i) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return i >= 0 && i < kMsgStoreSenders ? slots_[i] : MsgSenderSlot();
}

}  // namespace online
