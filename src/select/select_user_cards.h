// The user cards at the character select: which sides take a card by the
// game mode, the card list stepped and drawn while the select waits for
// the cards, and the start bookkeeping each card's profile gets when the
// match is decided.
#pragma once

#include <cstdint>

namespace selection {

// Whether the select offers user cards: the settings file's
// [Battle] UserCards (off: every side plays at once as the profile it
// holds).
bool CharaSelCards_InUse();

// The cards reset; by game mode (a = the active side, o = the other): 0 a
// takes a card; 1 offline both (online neither: the network brings the
// profiles); 2 to 5 both; any other mode neither.
void CharaSelCards_Init(int32_t game_mode, int32_t active_side, bool online);
// The next visit of the select keeps the cards taken (the players come
// back from the match they took them for); once.
void CharaSelCards_KeepForNextVisit();
// Whether this visit keeps them (and forgets the request).
bool CharaSelCards_TakeKeepRequest();
// One frame of the cards and their drawing; true once both are done.
bool CharaSelCards_Step();
// When the match is decided: each side playing under a card counts its
// play in the time-of-day band and gets the grade points of a game's start
// (and of a versus start in game mode 1).
void CharaSelStart_Bookkeeping(int32_t game_mode);

}  // namespace selection
