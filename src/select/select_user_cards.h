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
// It also starts the finish wait over again.
void CharaSelStart_Bookkeeping(int32_t game_mode);

// The finish wait the select runs once the match is decided: it may leave
// only when no card is reading or writing its profile, so that a player's
// record is never cut off half written. One
// state change a call: start, wait while busy, then the two lists of
// pending card notices walked (this program queues none: each list passes
// in two calls), and the result once nothing is busy; with nothing busy
// the result is 1 on the eighth call.
void CharaSelStart_Finish();
// The select's frame of the wait: its steps as far as they go without
// waiting (a select with nothing busy, one that starts straight from the
// remembered picks included, leaves on the frame it would have left
// without the wait).
void CharaSelStart_RunFinish();
int32_t CharaSelStart_Result();
int32_t CharaSelStart_FinishState();
// A card is reading or writing its profile.
bool CharaSelCards_IsBusy();

}  // namespace selection
