// Public header of src/online (namespace online): the session message store.
//
// Reliable peer messages (kind 160 on channel 0) arrive on the network
// receive thread with a sender, a sequence number, a message id and up to
// 200 payload bytes. The store keeps them per sender (8 senders) and per
// sequence until the game has handled them, refuses sequences more than 20
// ahead of the one it expects, recognises a repeat (same id, same sender)
// so that it is acknowledged again without being stored twice, and
// releases handled sequences strictly in order: an unhandled sequence holds
// back every later one of its sender.
//
// Sequences run 0..647,999,999 and wrap to 0; every window test counts the
// distance around the wrap, so a window that straddles it works as any
// other. A message the store cannot keep (no sender slot, too far ahead,
// over 200 bytes, a full sequence) is refused, never accepted and dropped:
// the sender only stops resending what the store acknowledged.
//
// Threads: the receive thread calls Put and GetExpected, the game thread
// TakeExpected, ReleaseHandled and the clears; every call takes the store's
// mutex (the receive thread holds its receive mutex around it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace online {

inline constexpr int32_t kMsgStoreSenders = 8;
inline constexpr int32_t kMsgStoreWindow = 20;
inline constexpr int32_t kMsgSeqWrap = 648000000;
inline constexpr int32_t kMsgPayloadBytes = 200;
// Distinct message ids one sequence may gather; a peer cannot grow a
// sequence without end.
inline constexpr int32_t kMsgItemsPerSequence = 64;

// Who sent a message: the storefront id and its 16-byte peer address.
struct MsgSender {
  uint8_t valid = 0;
  uint64_t id = 0;
  uint8_t address[16] = {};
  int32_t key_word = 0;
};

// The sequence header a message comes with.
struct MsgRecord {
  uint8_t valid = 0;
  uint64_t id = 0;
  int32_t key_word = 0;
  int32_t sequence = -1;
};

struct MsgItem {
  uint8_t used = 0;
  int32_t message_id = -1;
  uint8_t payload[kMsgPayloadBytes] = {};
  uint32_t length = 0;
  MsgSender sender;
};

struct MsgSeqEntry {
  std::vector<MsgItem> items;
  std::vector<int32_t> free_items;
  uint8_t in_use = 0;
  MsgRecord record;
  int32_t sequence = -1;
  int32_t value = 0;
  int32_t flag_word = 0;
  uint8_t address[16] = {};
  uint8_t handled = 0;
  void Reset();
};

struct MsgSenderSlot {
  std::vector<MsgSeqEntry> entries;
  std::vector<int32_t> free_entries;
  uint8_t in_use = 0;
  int32_t expected = -1;
  // Set when a sender is taken in: the expected sequence moves on as its
  // entries are released (a slot that never advanced would take its first
  // sequence again and again).
  uint8_t advance = 0;
  uint8_t sender_valid = 0;
  uint8_t address[16] = {};
  uint64_t id = 0;
  void Clear();
};

// One message handed to the game.
struct StoredMessage {
  int32_t sequence = -1;
  int32_t message_id = -1;
  int32_t value = 0;
  uint32_t length = 0;
  uint8_t payload[kMsgPayloadBytes] = {};
};

// Sequence tests (expected e of a slot, sequence s of a record).
inline constexpr int32_t kSeqBehind = 2;
inline constexpr int32_t kSeqExpected = 1;
inline constexpr int32_t kSeqLater = 0;
inline constexpr int32_t kSeqOutside = 3;  // beyond the window, or no record
// The sequence after s: 647,999,999 is followed by 0.
int32_t MsgSeq_Next(int32_t s);
// e + 20 around the wrap.
int32_t MsgSeq_WindowLimit(int32_t expected);
// 2 when s lies behind e, 1 when equal, 0 when later (halfway around the
// wrap decides behind from ahead).
int32_t MsgSeq_Compare(int32_t expected, const MsgRecord* record);
// 3 beyond the 20-wide window, else as MsgSeq_Compare.
int32_t MsgSeq_CompareInWindow(int32_t expected, const MsgRecord* record);

class MsgStore {
 public:
  MsgStore();

  // The expected sequence of the sender's slot (taken in when there is
  // room), 0 when no slot can be had.
  int32_t GetExpected(const MsgSender& sender);
  // True when the message is held (newly, or already: a repeat, or a
  // sequence released before) so that the caller acknowledges it; false
  // when it was refused.
  bool Put(const MsgRecord& record, const uint8_t* payload, size_t length, int32_t message_id, int32_t value,
           const MsgSender& sender);
  // The game's read: the items of one held sequence of the sender, in the
  // order they came, and that sequence marked handled. False when that
  // sequence is not held (or was taken already).
  bool TakeSequence(uint64_t sender, int32_t sequence, std::vector<StoredMessage>* out);
  // The same for the sender's expected sequence.
  bool TakeExpected(uint64_t sender, std::vector<StoredMessage>* out);
  // Once a frame: handled sequences at the head of each sender are freed
  // and the expected sequence moves past them.
  void ReleaseHandled();
  // Every slot emptied (expected -1), count 0; Reset frees the vectors too.
  void Clear();
  void Reset();

  int32_t sender_count() const;
  MsgSenderSlot slot(int32_t i) const;

 private:
  MsgSenderSlot* FindOrAddSenderLocked(const MsgSender& sender);
  void ClearLocked(bool free_memory);

  mutable std::mutex mutex_;
  MsgSenderSlot slots_[kMsgStoreSenders];
  int32_t count_ = 0;
};

}  // namespace online
