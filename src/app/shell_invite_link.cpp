/*
 * Links the invite menu to the storefront client, the session manager and the keyboard.
 * Invitations arrive through a storefront callback and wait in a queue until the menu takes them
 * one by one, oldest first; accepting is a separate call that needs the lobby and the inviter
 * again. Friends' names may be unknown at first, so they are requested and read anew on later
 * calls.
 */
#include "app/shell_invite_link.h"

#include "online/session_manager.h"
#include "platform/input_devices.h"
#include "storefront/storefront.h"

namespace app {

namespace {

constexpr int32_t kVkReturn = 0x0D, kVkEscape = 0x1B, kVkUp = 0x26, kVkDown = 0x28, kVkF6 = 0x75;

}  // namespace

ShellInviteLink::ShellInviteLink(storefront::Client& client, online::SteamSessionManager& sessions)
    : client_(client), sessions_(sessions) {
  // The callback holds this object's address, so the subscription must not outlive it; the
  // destructor ends it.
  subscription_ = client_.Subscribe(storefront::kLobbyInvite, [this](const storefront::CallbackData& d) {
    if (!storefront::IsLobbyIdValue(d.lobby_id) || d.user_id == 0) return;
    // The same room asked again by the same friend is one question.
    for (const Waiting& w : waiting_)
      if (w.lobby == d.lobby_id && w.from == d.user_id) return;
    // A full queue drops the newcomer and keeps the older questions. The duplicate check above
    // covers waiting entries only, so an invitation already taken can be queued again.
    if (waiting_.size() >= kMaxWaiting) return;
    waiting_.push_back({d.lobby_id, d.user_id});
    // Asked for now so that the name has a chance to be there when TakeInvitation reads it.
    if (client_.friends().GetFriendPersonaName(d.user_id).empty())
      client_.friends().RequestUserInformation(d.user_id, true);
  });
}

ShellInviteLink::~ShellInviteLink() { client_.Unsubscribe(subscription_); }

netmenu::InviteKeys ShellInviteLink::Keys() {
  netmenu::InviteKeys keys;
  const vrk::KeyboardDevice* kb = vrk::InputDeviceManager::Instance().GetKeyboard();
  // Without a keyboard the keys go back as InviteKeys sets them up by default.
  if (kb == nullptr) return keys;
  keys.toggle = kb->IsPushed(kVkF6);
  keys.up = kb->IsPushed(kVkUp);
  keys.down = kb->IsPushed(kVkDown);
  keys.invite = kb->IsPushed(kVkReturn);
  keys.close = kb->IsPushed(kVkEscape);
  return keys;
}

bool ShellInviteLink::TakeDialogAsk() { return client_.TakeInviteDialogAsk(); }

uint64_t ShellInviteLink::CurrentLobby() { return sessions_.GetCurrentLobby(); }

std::vector<netmenu::InviteFriend> ShellInviteLink::Friends() {
  std::vector<netmenu::InviteFriend> friends;
  const int32_t n = client_.friends().GetFriendCount();
  for (int32_t i = 0; i < n && i < storefront::kMaxFriends; ++i) {
    netmenu::InviteFriend f;
    f.id = client_.friends().GetFriendByIndex(i);
    // Entries without an id are skipped, so the list can be shorter than the friend count; a
    // friend whose name is still empty stays in it.
    if (f.id == 0) continue;
    f.name = client_.friends().GetFriendPersonaName(f.id);
    if (f.name.empty()) client_.friends().RequestUserInformation(f.id, true);
    friends.push_back(std::move(f));
  }
  return friends;
}

std::string ShellInviteLink::NameOf(uint64_t user) { return client_.friends().GetFriendPersonaName(user); }

bool ShellInviteLink::Invite(uint64_t lobby, uint64_t user) { return client_.lobbies().InviteUserToLobby(lobby, user); }


// On false neither output is written. The entry is copied before the pop, which destroys it, and
// the name is read only now and can still be empty.
bool ShellInviteLink::TakeInvitation(uint64_t* lobby, netmenu::InviteFriend* from) {
  if (waiting_.empty()) return false;
  const Waiting w = waiting_.front();
  waiting_.pop_front();
  *lobby = w.lobby;
  from->id = w.from;
  from->name = client_.friends().GetFriendPersonaName(w.from);
  return true;
}

void ShellInviteLink::AcceptInvitation(uint64_t lobby, uint64_t inviter) { client_.AcceptLobbyInvite(lobby, inviter); }

}  // namespace app
