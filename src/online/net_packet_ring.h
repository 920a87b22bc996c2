// Public header of src/online (namespace online): the sequence-windowed
// ring every packet queue and the session relay are built from.
//
// A ring of count slots, each slot bytes long, in one block. Position p
// (relative to the head) names slot (head + count + p) mod count while p is
// inside the window -(count/2) .. count - count/2 - 1; sequence numbers are
// compared modulo 2^32, so the window may wrap. The ring neither locks nor
// allocates after Init: its owner holds the lock.
#pragma once

#include <cstdint>
#include <vector>

namespace online {

struct PacketSlot {
  bool used = false;
  uint16_t length = 0;
  uint8_t* buffer = nullptr;
};

// How a sequence stands against the ring's next sequence n.
enum PacketClass : int32_t {
  kPacketBehind = 0,   // older than n, inside the window (already taken)
  kPacketAhead = 1,    // newer than n, inside the window
  kPacketNext = 2,     // n itself
  kPacketOutside = 3,  // outside the window
};

class PacketRing {
 public:
  // 8 slots of no bytes, window -4 .. 3.
  PacketRing();

  // count slots of slot_bytes each, every slot free, sequence 0, head 0.
  void Init(uint32_t count, uint32_t slot_bytes);

  uint32_t sequence() const { return sequence_; }
  uint32_t head() const { return head_; }
  uint32_t count() const { return count_; }
  uint32_t slot_bytes() const { return slot_bytes_; }
  int32_t window_low() const { return low_; }
  int32_t window_high() const { return high_; }

  // The slot at a position, null outside the window.
  PacketSlot* At(int32_t position);
  const PacketSlot* At(int32_t position) const;
  // The index of the slot at a position (count() outside the window), and
  // a slot by its index, for owners that keep a slot across advances.
  uint32_t IndexOf(int32_t position) const;
  PacketSlot* Slot(uint32_t index) { return index < count_ ? &slots_[index] : nullptr; }
  const PacketSlot* Slot(uint32_t index) const { return index < count_ ? &slots_[index] : nullptr; }

  PacketClass Classify(uint32_t sequence) const;
  bool Accepts(uint32_t sequence) const {
    const PacketClass c = Classify(sequence);
    return c == kPacketAhead || c == kPacketNext;
  }
  // Copies length bytes into the slot of the sequence unless it already
  // holds something (the first copy stays). False outside the window or for
  // more bytes than a slot holds; true when stored or already held.
  bool Store(uint32_t sequence, const uint8_t* data, uint32_t length);
  // Moves the window on by one: sequence + 1, head + 1, and the slot that
  // enters the window at its top starts free.
  void Advance();
  // True when position 0 holds a message.
  bool HeadReady() const;
  // Every slot free; ClearRange also sets the sequence back to 0. The head
  // stays where it is.
  void ClearRange();
  void ClearFlags();

 private:
  uint32_t sequence_ = 0;
  uint32_t head_ = 0;
  uint32_t count_ = 0;
  uint32_t slot_bytes_ = 0;
  int32_t low_ = 0;
  int32_t high_ = 0;
  std::vector<PacketSlot> slots_;
  std::vector<uint8_t> block_;
};

}  // namespace online
