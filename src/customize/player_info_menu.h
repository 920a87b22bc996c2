// Public header of src/customize (namespace customize): the player
// information editor (kind 7), where the player picks what one of the
// card's three information lines shows.
//
// The card information menu's cursor names the line. The editor lists every
// information item thirteen rows at a time (customize/word_list.h), shows
// the item under the cursor on the card above the card as stored, refuses
// an item another line already shows (item 0, nothing, may stand on every
// line) and stores a choice in the save byte and the profile word of the
// line, then goes back to the card information menu; cancel goes back
// unchanged. Start asks whether to set an empty title; yes clears the
// profile's title and its words and goes to the top menu.
#pragma once

#include <memory>

namespace save::sysdata {
struct SysSaveData;
}  // namespace save::sysdata

namespace customize {

class CCustomizeMenuBase;
// Edits the chosen lines of `sysdata`, the system data (it outlives the
// editor).
std::unique_ptr<CCustomizeMenuBase> CreatePlayerInfoMenu(save::sysdata::SysSaveData& sysdata);

}  // namespace customize
