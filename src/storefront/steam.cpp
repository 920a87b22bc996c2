/*
 * Starts and stops a storefront client together with its achievements, and turns the client's
 * callbacks into numbered events for listeners. The constructor subscribes the handlers, which
 * update a little state and pass the callback data on through RaiseEvent. Init brings up the
 * client first and the achievements after it, and Shutdown undoes this in reverse. One shared
 * instance sits on the default client.
 */
#include "storefront/steam.h"

#include <algorithm>
#include <cstring>

namespace vrk {

Steam::Steam(storefront::Client& client) : client_(client) {
  auto sub = [this](int32_t id, storefront::CallbackFn fn) { subscriptions_.push_back(client_.Subscribe(id, std::move(fn))); };
  sub(kServersConnected, [](const storefront::CallbackData&) {});
  sub(kServersDisconnected, [](const storefront::CallbackData&) {});
  sub(kShutdown, [](const storefront::CallbackData&) {});
  sub(kLobbyDataUpdate, [this](const storefront::CallbackData& d) { OnLobbyDataUpdate(d); });
  // Only the low byte counts: a value of 0x100 reads as hidden.
  sub(kOverlayActivated, [this](const storefront::CallbackData& d) { overlay_shown_ = (d.value & 0xFF) != 0; });
  sub(kLobbyChatUpdate, [this](const storefront::CallbackData& d) { RaiseEvent(kEventLobbyChatUpdate, &d); });
  sub(kLobbyChatMsg, [this](const storefront::CallbackData& d) { OnLobbyChatMsg(d); });
}

// The handlers hold this object's pointer, so they must be unsubscribed before its members go.
Steam::~Steam() {
  Shutdown();
  for (auto it = subscriptions_.rbegin(); it != subscriptions_.rend(); ++it) client_.Unsubscribe(*it);
  subscriptions_.clear();
  events_.clear();
}

bool Steam::Init(const storefront::Config& config) {
  busy_ |= 1;
  result_ = kResultOk;
  bool ok = client_.Init(config);
  if (ok) {
    // The default client's achievements are shared and not deleted here; another client gets its
    // own object, reused if Init runs again.
    if (&client_ == &storefront::Default()) {
      achievements_ = CreateSteamAchievements();
      owns_achievements_ = false;
    } else if (achievements_ == nullptr) {
      achievements_ = new SteamAchievements(client_);
      owns_achievements_ = true;
    }
    ok = achievements_->RequestStats();
  }
  busy_ &= ~1;
  if (!ok) {
    result_ = kResultInitFailed;
    SetStorefrontInitState(kStorefrontFailed);
    return false;
  }
  work_buffer_.assign(kWorkBufferBytes, 0);
  initialised_ = 1;
  SetStorefrontReady(true);
  return true;
}

// The destructor calls this too, so the pointer and flags are cleared to make a repeated call do
// nothing more.
void Steam::Shutdown() {
  work_buffer_.clear();
  work_buffer_.shrink_to_fit();
  if (owns_achievements_) delete achievements_;
  achievements_ = nullptr;
  owns_achievements_ = false;
  if (initialised_ != 0) {
    if (&client_ == &storefront::Default()) {
      ShutdownStorefrontLayer();
    } else {
      client_.Shutdown();
    }
  }
  initialised_ = 0;
}

void Steam::AddListener(int32_t event, Listener fn, void* context) { events_[event].push_back(Entry{fn, context}); }

void Steam::RaiseEvent(int32_t event, const void* data) {
  // A listener may add listeners; iterate over the list as it stood.
  const std::list<Entry> listeners = events_[event];
  for (const Entry& e : listeners) {
    if (e.fn != nullptr) e.fn(e.context, data);
  }
}

void Steam::OnLobbyDataUpdate(const storefront::CallbackData& d) {
  // Cleared before the events are raised, so listeners already see the request as done.
  if (pending_lobby_data_ != 0 && pending_lobby_data_ == d.member_id) pending_lobby_data_ = 0;
  if (d.lobby_id == d.member_id) RaiseEvent(kEventOwnLobbyData, &d);
  RaiseEvent(kEventLobbyData, &d);
}

void Steam::OnLobbyChatMsg(const storefront::CallbackData& d) {
  if (d.value != 1) return;  // only chat messages carry text
  const size_t n = std::min(d.bytes.size(), kChatBufferBytes);
  if (n == 0) return;
  std::memcpy(chat_buffer_, d.bytes.data(), n);
  // Listeners hear only of messages whose first byte is 0, though the buffer is overwritten by
  // others too.
  if (chat_buffer_[0] == 0) RaiseEvent(kEventLobbyChatMsg, &d);
}

Steam& GetSteam() {
  // Created on first use and never deleted, so no destructor runs at program exit.
  static Steam* steam = new Steam(storefront::Default());
  return *steam;
}

void OpenInviteOverlay() { GetSteam().client().ActivateGameOverlay("LobbyInvite"); }
void SetPlayedWith(uint64_t steam_id) { GetSteam().client().SetPlayedWith(steam_id); }
void GetLocalSteamId(uint64_t* destination) {
  if (destination != nullptr) *destination = GetSteam().client().UserId();
}

}  // namespace vrk
