// Public header of src/core (namespace core).
// A percentage fade stepped once per frame: the words of a volume fade and
// their arithmetic. The sound layer's fades and the battle's own (its
// scripts fade the music, the effects and the voices) are both this, so a
// fade the battle steps lands where the sound layer's would.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/byte_order.h"

namespace core {

struct PercentFade {
  int32_t frames_left = 0;
  int32_t total_frames = 0;
  int32_t target = 100;
  int32_t start = 100;
  int32_t current = 100;

  // Its image: the five words big-endian.
  static constexpr int32_t kImageBytes = 20;

  bool operator==(const PercentFade&) const = default;

  void Rest() { *this = PercentFade{}; }

  // Towards `new_target` (clamped to 0..100) from where it stands, over
  // `frames` (none below 0).
  void Begin(int32_t frames, int32_t new_target) {
    target = new_target < 0 ? 0 : (new_target > 100 ? 100 : new_target);
    start = current;
    frames_left = total_frames = frames < 0 ? 0 : frames;
  }

  // One frame; false when it stood at its target already.
  bool Advance() {
    if (current == target) return false;
    // Begin never leaves a count below 0 or above the total; a loaded state
    // that does ends its fade now rather than counting down two billion
    // steps.
    if (frames_left < 0 || total_frames < frames_left) frames_left = 0;
    if (frames_left != 0) {
      current = start;
      if (total_frames > 0) {
        // Wide product: a loaded state may hold any words; the fades the
        // game starts (targets 0..100) come out exactly as in 32 bits.
        const __int128 done = static_cast<__int128>(total_frames) - frames_left;
        const __int128 value = (static_cast<__int128>(target) - start) * done / total_frames + start;
        current = static_cast<int32_t>(static_cast<int64_t>(value));
      }
      --frames_left;
      return true;
    }
    current = target;
    Begin(0, target);
    return true;
  }

  // kImageBytes written; 0 when `room` is too small.
  int32_t Put(uint8_t* out, size_t room) const {
    if (out == nullptr || room < static_cast<size_t>(kImageBytes)) return 0;
    PutBe32(out, static_cast<uint32_t>(frames_left));
    PutBe32(out + 4, static_cast<uint32_t>(total_frames));
    PutBe32(out + 8, static_cast<uint32_t>(target));
    PutBe32(out + 12, static_cast<uint32_t>(start));
    PutBe32(out + 16, static_cast<uint32_t>(current));
    return kImageBytes;
  }
  // kImageBytes read; 0 (nothing changed) when fewer are there.
  int32_t Get(const uint8_t* in, size_t available) {
    if (in == nullptr || available < static_cast<size_t>(kImageBytes)) return 0;
    frames_left = static_cast<int32_t>(GetBe32(in));
    total_frames = static_cast<int32_t>(GetBe32(in + 4));
    target = static_cast<int32_t>(GetBe32(in + 8));
    start = static_cast<int32_t>(GetBe32(in + 12));
    current = static_cast<int32_t>(GetBe32(in + 16));
    return kImageBytes;
  }
};

}  // namespace core
