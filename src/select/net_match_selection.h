// Public header of src/select (namespace selection).
// The hand-over of a network match's selections: once the network menu has
// agreed a match or a room battle, the two players' picks arrive as one
// exchanged record, and these put it where the battle preparation reads it
// (the stage, both sides' characters, colours and set-up words, the music)
// before the menu starts the preparation. A side 1 that would look like
// side 0 (the same fighter in the same colour) is given another colour.
// Game thread only.
#pragma once

#include <cstdint>

#include "select/select_colors.h"

namespace battle {
struct BtlCarriedRecords;
}
namespace save::sysdata {
struct SysSaveData;
}  // namespace save::sysdata

namespace selection {

// The exchanged select data: side 0's character, colour and set-up word,
// side 1's, the stage and the music (0 asks for a random track).
struct NetSelectData {
  int32_t words[8] = {};
};

// The music the network session agreed, as the battle preparation reads
// it: the match's (matchmaking), the room's (a room battle) and the room's
// chosen value of offline room play (-1 none).
struct NetAgreedMusic {
  int32_t match_bgm = 0;
  int32_t room_bgm = 0;
  int32_t room_chosen = -1;
};
NetAgreedMusic& NetAgreedMusic_Get();

// Each side's character goes into `carried` too, the records of the battle
// the match is set up in. A record from the peer is taken only whole: both
// characters in the character table, no negative colour, the random stage
// (0) or one the stage list holds. False, with nothing changed, for a record that is not.
bool NetSelectData_IsValid(const NetSelectData& data);
// A room battle: a music of 0 draws a random track from the music list
// (the session's generator 8, passing over the music `marks` ignores)
// unless `network_stage_setting` is 1.
bool ApplyNetMatchSelection(battle::BtlCarriedRecords& carried, const NetSelectData& data,
                            int32_t network_stage_setting, const save::sysdata::SysSaveData& marks);
// A matchmaking match: the same, the music stored as the match's as it is.
bool ApplyNetMatchSelectionForMatch(battle::BtlCarriedRecords& carried, const NetSelectData& data);
// Offline room play: the music becomes the room's chosen value, and a
// second player of the same character gets the next free colour (by
// `rules`).
bool VsScreen_ApplySelectData(battle::BtlCarriedRecords& carried, const NetSelectData& data, SelectRules& rules);
void SetRoomChosenValue(int32_t value);
void ClearRoomChosenValue();

// A side's live palette row as the hand-over left it (eight words; the
// colour's number for each part).
const int32_t* NetMatch_LivePaletteRow(int32_t side);

}  // namespace selection
