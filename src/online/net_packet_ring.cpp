// The sequence-windowed packet ring.
#include "online/net_packet_ring.h"

#include <cstring>

namespace online {

namespace {
constexpr uint32_t kConstructedSlots = 8;
}

PacketRing::PacketRing() { Init(kConstructedSlots, 0); }

void PacketRing::Init(uint32_t count, uint32_t slot_bytes) {
  if (count == 0) count = 1;
  count_ = count;
  slot_bytes_ = slot_bytes;
  // The two ends span exactly count positions, so no two positions share a slot: 128 gives -64 to
  // 63, and 5 gives -2 to 2.
  low_ = -static_cast<int32_t>(count / 2);
  high_ = static_cast<int32_t>(count - count / 2 - 1);
  sequence_ = 0;
  head_ = 0;
  block_.assign(static_cast<size_t>(count) * slot_bytes, 0);
  slots_.assign(count, PacketSlot{});
  // The buffers point into block_, so they are set only after it has its final size.
  for (uint32_t i = 0; i < count; ++i) {
    slots_[i].buffer = slot_bytes == 0 ? nullptr : block_.data() + static_cast<size_t>(i) * slot_bytes;
  }
}

uint32_t PacketRing::IndexOf(int32_t position) const {
  // count_ is no valid index, and Slot turns it into null; this is how At reports a position
  // outside the window.
  if (position < low_ || position > high_) return count_;
  // Adding count_ keeps the sum from going negative: head 2, position -4 and 128 slots give 126.
  return static_cast<uint32_t>((static_cast<int64_t>(head_) + count_ + position) % count_);
}

PacketSlot* PacketRing::At(int32_t position) { return Slot(IndexOf(position)); }

const PacketSlot* PacketRing::At(int32_t position) const { return const_cast<PacketRing*>(this)->At(position); }

PacketClass PacketRing::Classify(uint32_t sequence) const {
  // The difference modulo 2^32, read as signed: the window may straddle the
  // wrap of the sequence numbers.
  const int32_t d = static_cast<int32_t>(sequence - sequence_);
  if (d < low_ || d > high_) return kPacketOutside;
  if (d < 0) return kPacketBehind;
  return d == 0 ? kPacketNext : kPacketAhead;
}

bool PacketRing::Store(uint32_t sequence, const uint8_t* data, uint32_t length) {
  if (length > slot_bytes_ || (length > 0 && data == nullptr)) return false;
  PacketSlot* slot = At(static_cast<int32_t>(sequence - sequence_));
  if (slot == nullptr) return false;
  // A repeat reports success without overwriting the first copy.
  if (slot->used) return true;
  if (length > 0) std::memcpy(slot->buffer, data, length);
  slot->length = static_cast<uint16_t>(length);
  slot->used = true;
  return true;
}

void PacketRing::Advance() {
  ++sequence_;
  head_ = (head_ + 1) % count_;
  // The slot now at the top was the lowest one before the move, so its old message must not pass
  // for a new one.
  if (PacketSlot* top = At(high_)) top->used = false;
}

bool PacketRing::HeadReady() const {
  const PacketSlot* slot = At(0);
  return slot != nullptr && slot->used;
}

void PacketRing::ClearRange() {
  ClearFlags();
  sequence_ = 0;
}

void PacketRing::ClearFlags() {
  // Clears the flags alone; old lengths and bytes stay until overwritten.
  for (int32_t p = low_; p <= high_; ++p) At(p)->used = false;
}

}  // namespace online
