// The room's chat sounds (namespace netwidgets): nine slots, one per member
// position, each waiting for its sound to be loaded by the one chat sound
// loader and playing it once it is in. Loads run one at a time in ring
// order; each update plays at most one sound and the next begins scanning
// behind the slot that played. Game thread only; the loader reads its
// request only when it starts, and a slot's holder is left alone while the
// loader runs.
#pragma once

#include <array>
#include <cstdint>

#include "netwidgets/net_chat_sounds.h"

namespace netwidgets {

inline constexpr int32_t kChatSeSlots = 9;

struct ChatSeSlot {
  // 0 inactive, 1 ready, 2 waiting for the loader, 3 loading, 4 played.
  int32_t state = 0;
  ChatSoundRequest pending;
  ChatSoundRequest current;
  NetSeHandle holder;
};

class CChatSeQueue {
 public:
  // Several queues may share one loader; each waits while another's load
  // runs.
  explicit CChatSeQueue(CNetworkSeLoadThread& loader) : loader_(loader) {}
  // A load still running into one of its holders is waited for.
  ~CChatSeQueue();
  CChatSeQueue(const CChatSeQueue&) = delete;
  CChatSeQueue& operator=(const CChatSeQueue&) = delete;

  // Requests cleared, every slot inactive; the ring start kept unless
  // `ring_too`.
  void Reset(bool ring_too = false);
  // Requests cleared, every slot ready, ring start 0.
  void ResetAll();
  // A slot's request (a newer one replaces a waiting one); slots outside
  // 0..8 are ignored.
  void Push(int32_t slot, int32_t set, int32_t sound);
  void Update();

  int32_t RingStart() const { return ringStart_; }
  const ChatSeSlot& Slot(int32_t i) const { return slots_[static_cast<size_t>(i < 0 || i >= kChatSeSlots ? 0 : i)]; }

 private:
  CNetworkSeLoadThread& loader_;
  int32_t ringStart_ = 0;
  std::array<ChatSeSlot, kChatSeSlots> slots_{};
};

}  // namespace netwidgets
