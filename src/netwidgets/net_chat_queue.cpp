/*
 * Feeds chat sound requests to one shared loader and plays each result. Push only fills a slot's
 * pending request; Update moves it to current, starts the load and plays the holder once the
 * loader has stopped. Only slots in state 1 take a request up, and ResetAll puts them there, so
 * Push on a fresh queue starts nothing by itself.
 */
#include "netwidgets/net_chat_queue.h"

namespace netwidgets {

namespace {

void ClearRequest(ChatSoundRequest& request) { request = ChatSoundRequest{}; }

}  // namespace

CChatSeQueue::~CChatSeQueue() {
  for (const ChatSeSlot& slot : slots_) {
    if (slot.state == 3) {
      loader_.Join();
      break;
    }
  }
}

void CChatSeQueue::Reset(bool ring_too) {
  for (ChatSeSlot& slot : slots_) {
    ClearRequest(slot.pending);
    ClearRequest(slot.current);
    slot.state = 0;
  }
  if (ring_too) ringStart_ = 0;
}

void CChatSeQueue::ResetAll() {
  Reset(true);
  for (ChatSeSlot& slot : slots_) slot.state = 1;
}

void CChatSeQueue::Push(int32_t slot, int32_t set, int32_t sound) {
  if (slot < 0 || slot >= kChatSeSlots) return;
  ChatSeSlot& s = slots_[static_cast<size_t>(slot)];
  s.pending = ChatSoundRequest{1, set, sound, &s.holder};
}

void CChatSeQueue::Update() {
  for (int32_t i = 0; i < kChatSeSlots; ++i) {
    const int32_t k = (ringStart_ + i) % kChatSeSlots;
    ChatSeSlot& slot = slots_[static_cast<size_t>(k)];
    switch (slot.state) {
      case 1:
        if (slot.pending.flag != 0) {
          // The copy frees pending, so a Push during the load waits its turn and leaves the
          // running request alone.
          slot.current = slot.pending;
          ClearRequest(slot.pending);
          slot.state = 2;
        }
        break;
      case 2:
        if (loader_.IsRunning()) break;
        // A loader that cannot start is taken as idle: the slot finishes
        // on its next look.
        loader_.StartChatSoundLoad(slot.current);
        slot.state = 3;
        break;
      case 3:
        if (loader_.IsRunning()) break;
        ClearRequest(slot.current);
        NetSeHandle_Play(slot.holder, 0);
        slot.state = 4;
        // After slot 8 plays, 9 % 9 makes slot 0 the next start.
        ringStart_ = (k + 1) % kChatSeSlots;
        return;
      case 4: slot.state = 1; break;
      default: break;
    }
  }
  ringStart_ = 0;
}

}  // namespace netwidgets
