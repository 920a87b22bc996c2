// Public header of src/netmenu (namespace netmenu): the invitation window,
// this platform's stand-in for the storefront's own invitation dialog.
//
// The storefront here has no overlay of its own to pick a friend in, so
// the game draws one over whatever the network menu shows: a hotkey, or a
// screen that asks the storefront for its invitation dialog, opens it; it
// lists the player's friends (both asked on the service), the cursor keys
// move, Return invites the highlighted friend to the lobby the player is
// in (its row says so), Escape or the hotkey again closes it. While it is
// shown the game's own input is held back. Without a lobby nobody can be
// invited, and the window says so.
//
// It is also where an invitation that reaches the player is answered, as
// the storefront's overlay would ask: the window opens by itself with who
// invites the player, Return accepts (the storefront then asks the game to
// join that lobby) and Escape or the hotkey declines. Invitations that
// arrive while one is asked wait their turn. Game thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace netwidgets {
class NetworkText;
}

namespace netmenu {

struct InviteFriend {
  uint64_t id = 0;
  std::string name;
};

// The keys pushed this frame.
struct InviteKeys {
  bool toggle = false;  // the hotkey
  bool up = false;
  bool down = false;
  bool invite = false;
  bool close = false;
};

class InviteOverlayLink {
 public:
  virtual ~InviteOverlayLink() = default;
  virtual InviteKeys Keys() = 0;
  // A screen asked the storefront for its invitation dialog since the last
  // call (the ask is taken).
  virtual bool TakeDialogAsk() = 0;
  // The lobby the player is in (0 none).
  virtual uint64_t CurrentLobby() = 0;
  // The friends; a name not known yet is "" and asked for.
  virtual std::vector<InviteFriend> Friends() = 0;
  // A friend's name once it has arrived ("" before).
  virtual std::string NameOf(uint64_t user) = 0;
  // False when the service could not be asked.
  virtual bool Invite(uint64_t lobby, uint64_t user) = 0;
  // The oldest invitation to the player not yet asked about (false: none
  // waits): the lobby and who sent it, with the name if it is known.
  virtual bool TakeInvitation(uint64_t* lobby, InviteFriend* from) = 0;
  // The player accepted the invitation to lobby from inviter.
  virtual void AcceptInvitation(uint64_t lobby, uint64_t inviter) = 0;
};

class InviteOverlay {
 public:
  // Rows on screen at once.
  static constexpr int32_t kRows = 7;
  static constexpr int32_t kLayer = 960;

  explicit InviteOverlay(InviteOverlayLink& link) : link_(link) {}
  // One frame: true while the window is shown, the frame it opens and the
  // frame it closes included (the game's input is held back then).
  bool Update();
  void Draw(netwidgets::NetworkText* text) const;

  bool shown() const { return shown_; }
  int32_t cursor() const { return cursor_; }
  const std::vector<InviteFriend>& friends() const { return friends_; }
  // Whether row i's friend was invited while the window was up.
  bool invited(size_t i) const { return i < invited_.size() && invited_[i]; }
  // The window asks about an invitation to the player (rather than
  // listing friends), and from whom.
  bool asking() const { return asking_; }
  const InviteFriend& inviter() const { return inviter_; }

 private:
  void Open();
  void InviteHighlighted();
  void Close();
  // The invitation asked about answered: accepted or declined.
  void Answer(bool accepted);

  InviteOverlayLink& link_;
  bool shown_ = false;
  int32_t cursor_ = 0;
  int32_t top_ = 0;
  uint64_t lobby_ = 0;
  std::vector<InviteFriend> friends_;
  std::vector<bool> invited_;
  std::string status_;
  bool asking_ = false;
  uint64_t invited_to_ = 0;
  InviteFriend inviter_;
};

}  // namespace netmenu
