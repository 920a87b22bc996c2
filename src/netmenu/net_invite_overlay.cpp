/*
 * Runs the invitation window, which is either hidden, asking about an invitation received, or
 * listing friends to invite. Update is the single step: while hidden it looks for an invitation
 * first and then for a request to open; while shown it passes the keys to the question or to the
 * list. The friends and the room are copied from the link as the list opens, and Draw shows that
 * copy together with the cursor, the marks and the status line. Update returns true on each step
 * the window is up, opens or closes.
 */
#include "netmenu/net_invite_overlay.h"

#include <cinttypes>
#include <cstdio>
#include <utility>

#include "netmenu/net_draw_bits.h"
#include "netwidgets/net_text.h"

namespace netmenu {

namespace {

constexpr int32_t kPanelX = 340, kPanelY = 140, kPanelW = 600, kPanelH = 440;
// A step of 46 with rows 40 high leaves a gap of 6 between them.
constexpr int32_t kRowX = 370, kRowW = 540, kRowH = 40, kFirstRowY = 214, kRowStep = 46;
constexpr uint32_t kPanelColour = 0xE8101822u, kEdgeColour = 0xFF5A7896u;
constexpr uint32_t kRowColour = 0xFF24303Cu, kCursorColour = 0xFF3C6E96u;

}  // namespace

void InviteOverlay::Open() {
  shown_ = true;
  cursor_ = top_ = 0;
  lobby_ = link_.CurrentLobby();
  friends_ = link_.Friends();
  // One mark for each friend at the same index; the two lists must stay the same length and order
  // while the window is up.
  invited_.assign(friends_.size(), false);
  // Being outside a room is told before having no friends, since it rules out inviting in either
  // case.
  status_ = lobby_ == 0 ? "Not in a room: nobody can be invited" : friends_.empty() ? "No friends yet" : "";
  std::printf("network menu: the invitation window opens with %zu friends%s\n", friends_.size(),
              lobby_ == 0 ? ", outside any room" : "");
  std::fflush(stdout);
}

// Relies on the cursor being inside the list, which Update's wrapping keeps true. Once the room
// reads as 0, further presses stop at the first check until the window is opened again.
void InviteOverlay::InviteHighlighted() {
  if (lobby_ == 0 || friends_.empty()) return;
  const size_t i = static_cast<size_t>(cursor_);
  const InviteFriend& f = friends_[i];
  // The room may have been left under the window: the lobby is read again.
  lobby_ = link_.CurrentLobby();
  if (lobby_ == 0) {
    status_ = "Not in a room: nobody can be invited";
    return;
  }
  if (!link_.Invite(lobby_, f.id)) {
    status_ = "The invitation could not be sent";
    std::fprintf(stderr, "network menu: the invitation to %s could not be sent\n", f.name.c_str());
    return;
  }
  // Marked only after the link took the invitation, so a failed one shows no mark and can be tried
  // again.
  invited_[i] = true;
  status_ = f.name + " is invited";
  std::printf("network menu: %s is invited to room %" PRIu64 "\n", f.name.c_str(), lobby_);
  std::fflush(stdout);
}

void InviteOverlay::Close() {
  shown_ = false;
  std::printf("network menu: the invitation window closes\n");
  std::fflush(stdout);
}

void InviteOverlay::Answer(bool accepted) {
  // Cleared here because Open does not do it: left set, the next opening would show the question
  // instead of the list.
  asking_ = false;
  // The name as it stands now: the question may have waited for it.
  const std::string who = inviter_.name.empty() ? std::string("a friend") : inviter_.name;
  std::printf("network menu: the invitation from %s is %s\n", who.c_str(), accepted ? "accepted" : "declined");
  std::fflush(stdout);
  if (accepted) link_.AcceptInvitation(invited_to_, inviter_.id);
  Close();
}

bool InviteOverlay::Update() {
  const bool asked = link_.TakeDialogAsk();
  const InviteKeys keys = link_.Keys();
  if (!shown_) {
    // An invitation to the player is asked about before the window is
    // opened for inviting (the hotkey's push goes to the question).
    uint64_t lobby = 0;
    InviteFriend from;
    // Looked for only while the window is hidden, so an invitation does not replace a friend list
    // that is already up.
    if (link_.TakeInvitation(&lobby, &from)) {
      shown_ = asking_ = true;
      invited_to_ = lobby;
      inviter_ = std::move(from);
      std::printf("network menu: %s invites the player to room %" PRIu64 "\n",
                  inviter_.name.empty() ? "a friend" : inviter_.name.c_str(), invited_to_);
      std::fflush(stdout);
      return true;
    }
    if (!keys.toggle && !asked) return false;
    Open();
    return true;
  }
  if (asking_) {
    // Asked again on each step until a name arrives; the question can be answered without one.
    if (inviter_.name.empty()) inviter_.name = link_.NameOf(inviter_.id);
    // Accepting wins when both keys come in the same step.
    if (keys.invite) Answer(true);
    else if (keys.toggle || keys.close) Answer(false);
    return true;
  }
  if (keys.toggle || keys.close) {
    Close();
    return true;
  }
  // Names asked for when the window opened show once they arrive.
  for (InviteFriend& f : friends_)
    if (f.name.empty()) f.name = link_.NameOf(f.id);
  const int32_t n = static_cast<int32_t>(friends_.size());
  // The check on n also keeps the remainder below from dividing by zero.
  if (n > 0 && (keys.up || keys.down)) {
    // Adding n - 1 steps back without going negative. With 5 friends, up from 0 gives 4, and down
    // from 4 gives 5 % 5 = 0.
    cursor_ = (cursor_ + (keys.down ? 1 : n - 1)) % n;
    // Scrolls just enough to keep the cursor in view, also after a wrap: it becomes the top row
    // when above the view, the last visible row when below.
    if (cursor_ < top_) top_ = cursor_;
    if (cursor_ >= top_ + kRows) top_ = cursor_ - kRows + 1;
  }
  // Comes after the move, so an invite in the same step goes to the newly highlighted friend.
  if (keys.invite) InviteHighlighted();
  return true;
}

void InviteOverlay::Draw(netwidgets::NetworkText* text) const {
  if (!shown_) return;
  // The panel covers all but 2 pixels on each side of this quad, which leaves the border. Rows and
  // text go on the layers above.
  FlatQuad(kPanelX - 2, kPanelY - 2, kPanelW + 4, kPanelH + 4, kEdgeColour, kLayer);
  FlatQuad(kPanelX, kPanelY, kPanelW, kPanelH, kPanelColour, kLayer + 1);
  if (asking_) {
    if (text == nullptr) return;
    const std::string line = (inviter_.name.empty() ? std::string("A friend") : inviter_.name) + " invites you";
    text->SetRawText(true);
    text->DrawNetworkText(kRowX, kPanelY + 22, "Invitation", kLayer + 3);
    text->DrawNetworkText(kRowX, kFirstRowY + 8, line.c_str(), kLayer + 3);
    text->DrawNetworkText(kRowX, kFirstRowY + 8 + kRowStep, "to join their room.", kLayer + 3);
    text->DrawNetworkText(kRowX, kPanelY + kPanelH - 44, "Return: join    Escape: decline", kLayer + 3);
    // Raw text is a setting of the caller's engine, so both ways out of the drawing must turn it
    // off again.
    text->SetRawText(false);
    return;
  }
  const int32_t n = static_cast<int32_t>(friends_.size());
  for (int32_t k = top_; k < n && k < top_ + kRows; ++k) {
    // Rows are placed by their distance from the top one: the third visible row is at 214 + 2 * 46
    // = 306. The text loop below uses the same sum to stay on its plate.
    const int32_t y = kFirstRowY + (k - top_) * kRowStep;
    FlatQuad(kRowX, y, kRowW, kRowH, k == cursor_ ? kCursorColour : kRowColour, kLayer + 2);
  }
  if (text == nullptr) return;
  // Friends' names are their own: no tag in them is read.
  text->SetRawText(true);
  text->DrawNetworkText(kRowX, kPanelY + 22, "Invite friends", kLayer + 3);
  for (int32_t k = top_; k < n && k < top_ + kRows; ++k) {
    const int32_t y = kFirstRowY + (k - top_) * kRowStep;
    const InviteFriend& f = friends_[static_cast<size_t>(k)];
    text->DrawNetworkText(kRowX + 20, y + 8, f.name.c_str(), kLayer + 3);
    if (invited(static_cast<size_t>(k))) text->DrawNetTextRightAligned(kRowX + kRowW - 20, y + 8, "Invited", kLayer + 3);
  }
  if (!status_.empty()) text->DrawNetworkText(kRowX, kPanelY + kPanelH - 84, status_.c_str(), kLayer + 3);
  text->DrawNetworkText(kRowX, kPanelY + kPanelH - 44, "Return: invite    Escape: close", kLayer + 3);
  text->SetRawText(false);
}

}  // namespace netmenu
