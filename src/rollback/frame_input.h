// Records shared inside the rollback session: one frame's input and the
// per-player connect status that travels with every input message.
#pragma once

#include <cstdint>
#include <cstring>

#include "rollback/rollback.h"

namespace rollback {

constexpr int32_t kNullFrame = -1;

struct FrameInput {
  int32_t frame = kNullFrame;
  int32_t size = 0;  // bytes in use, at most kMaxInputBytes
  uint8_t bits[kMaxInputBytes] = {};

  bool Equal(const FrameInput& other) const {
    return size == other.size && std::memcmp(bits, other.bits, static_cast<size_t>(size)) == 0;
  }
  bool Bit(int32_t index) const { return (bits[index / 8] >> (index % 8)) & 1; }
  void SetBit(int32_t index, bool on) {
    const uint8_t mask = static_cast<uint8_t>(1u << (index % 8));
    if (on) {
      bits[index / 8] |= mask;
    } else {
      bits[index / 8] &= static_cast<uint8_t>(~mask);
    }
  }
};

// Bit 0: disconnected; bits 1-31: last frame, signed. Kept as a word because
// that is how it travels; the helpers keep the shifts in one place.
struct ConnectStatus {
  uint32_t word = 0xFFFFFFFEu;  // connected, last frame -1

  bool disconnected() const { return (word & 1u) != 0; }
  int32_t last_frame() const { return static_cast<int32_t>(word) >> 1; }
  void set(bool is_disconnected, int32_t frame) {
    word = (static_cast<uint32_t>(frame) << 1) | (is_disconnected ? 1u : 0u);
  }
  void set_last_frame(int32_t frame) { set(disconnected(), frame); }
  void set_disconnected(bool on) { set(on, last_frame()); }
};

constexpr int32_t kStatusEntries = 4;

}  // namespace rollback
