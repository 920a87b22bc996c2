// The pad and key scripts of a player who walks the network menu's player
// match: from the root menu to the player-match list, a room made from the
// create menu as it first shows itself, a search from the search menu and
// the pick of the room it lists, the room's chat, the invitation window,
// and decide pressed while the room's battles come and go. The room
// end-to-end tests, on loopback and between test hosts, all walk these.
#pragma once

#include <string>

namespace testsupport {

// From the root menu's first row down to player match and its sub-list;
// a new player is asked the level first, and takes the first.
inline constexpr const char* kToPlayerMatchPads =
    "1 2 5\n10 5 5\n1 2 5\n10 5 5\n"
    "1 5A 5     # player match: a new player's level is asked first\n"
    "12 5 5\n1 2 5\n4 5 5\n1 5A 5     # the first level: asked to confirm\n"
    "12 5 5\n1 8 5\n4 5 5\n1 5A 5     # yes: the sub-list\n"
    "20 5 5\n"
    "10 5 5\n";
// On the sub-list: make a room, the create menu's first row decided.
inline constexpr const char* kMakeRoomPads =
    "1 5A 5     # make a room: the create menu\n"
    "40 5 5\n"
    "1 5A 5     # its first row: the room is made\n";
// On the sub-list: find a room, the search menu's first row decided.
inline constexpr const char* kFindRoomPads =
    "1 2 5\n10 5 5\n"
    "1 5A 5     # find a room: the search menu\n"
    "40 5 5\n"
    "1 5A 5     # its first row: the search\n";
// On the room list: the highlighted room joined.
inline constexpr const char* kPickRoomPads = "1 5A 5     # the room highlighted: joined\n";
// In the room: the chat button opens its window, decide sends the first
// page's first message; the log button shows the room's log and again the
// member list.
inline constexpr const char* kRoomChatPads =
    "1 5C 5     # the chat button: its window\n"
    "40 5 5\n"
    "1 5A 5     # decide: the first message to everyone\n"
    "40 5 5\n"
    "1 5D 5     # the log button: the log\n"
    "30 5 5\n"
    "1 5D 5     # and the member list again\n"
    "10 5 5\n";
// The keyboard in a room: the invitation window, the first friend's row
// invited, a look, the window closed.
inline constexpr const char* kInviteKeys =
    "1 F6       # the invitation window\n"
    "20 -\n"
    "1 Return   # the first friend is invited\n"
    "40 -\n"
    "1 Escape\n";

// Decide once every 30 frames, `count` times.
inline std::string DecidePresses(int count) {
  std::string pads;
  for (int i = 0; i < count; ++i) pads += "1 5A 5\n29 5 5\n";
  return pads;
}

// Nothing pressed for `frames` frames.
inline std::string IdlePads(int frames) { return std::to_string(frames) + " 5 5\n"; }

}  // namespace testsupport
