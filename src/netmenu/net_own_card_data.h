// Public header of src/netmenu (namespace netmenu): the player's own card
// beside the network menus, as its layouts read the player's online record.
#pragma once

#include "netwidgets/net_own_cards.h"

namespace online {
struct OnlinePlayerRecord;
}

namespace netmenu {

// The own cards' fields of the record: the counters of the warning rule,
// the card as the player last kept it (the summary when nothing was kept
// with the record), the grade icon, and per character the points, the
// matches and wins against every character, the rating, the player-match
// count and the casual value; the character is the one last picked
// online, when the record holds a pick.
netwidgets::OwnPlayerCardData OwnCardDataOf(const online::OnlinePlayerRecord& record);

}  // namespace netmenu
