// The battle's player slots as the fighter loader fills and empties them.
//
// The loader (above the battle) reads a fighter's data and scripts between
// battles, never while one runs; what it does to the battle's records goes
// through these calls, so the slots' bookkeeping (which script object a
// fighter runs by, who is in play, which data a slot still points at) stays
// the battle's own. Each call works on the current battle's record.
//
// Game thread, or the loader's thread while the game thread waits for it.
#pragma once

#include <cstdint>
#include <memory>

namespace battle {

struct PLAYER_DATA;
class CBtlMoveList;

// The player record of slot 0 to 11 for a load to fill; null for a slot
// outside them.
PLAYER_DATA* BtlFighterSlot_Record(int32_t slot);
// The slot whose record `player` is, -1 for a record not of the current
// battle's slots.
int32_t BtlFighterSlot_Of(const PLAYER_DATA* player);

// The slot's script object: the one given replaces (and so unloads) the
// old, and the slot's fighter runs by it. Unbinding first (a null list)
// lets the old one go before a new script of the same name is filed.
void BtlFighterSlot_SetMoveList(int32_t slot, std::unique_ptr<CBtlMoveList> list);
// A new, unbound script object of the running battle's.
std::unique_ptr<CBtlMoveList> BtlFighterSlot_MakeMoveList();
CBtlMoveList* BtlFighterSlot_MoveList(int32_t slot);

// The character whose scripts are loading (what the scripts' question of
// the loading character answers), -1 outside a load.
void BtlFighterSlot_SetLoadingChara(int32_t chara);
int32_t BtlFighterSlot_LoadingChara();

// No side has an active fighter.
void BtlFighterSlots_ClearActive();
// The slot's fighter out of play: no script object, not existing, and not
// rebuilt by the next battle start. Its data stays for the next battle.
void BtlFighterSlot_TakeOutOfPlay(int32_t slot);
// The slot's fighter forgets its character data, pictures and status
// record (released with its data set).
void BtlFighterSlot_ForgetData(int32_t slot);

// Both sides have a fighter in play whose data is loaded: freshly loaded
// (its loaded mark raised), or as the last battle left it (a battle that
// started has rebuilt its fighters and lowered their marks; their
// character data stays until the fighters are released).
bool BtlFighterSlots_PairInPlace();
// The fighters in play start again as freshly loaded ones, for a match
// fought again over them: each with data has its set-up taken and applied
// again (which resets its state whole and keeps its pictures) and its
// loaded mark raised, so the next battle start rebuilds it in its slot's
// place and member with full life; every fighter's gauge is emptied.
void BtlFighterSlots_StartAgain();
// Every fighter's gauge emptied: a battle that starts a match of its own
// carries none over from an earlier one.
void BtlFighterSlots_EmptyGauges();
// Slots 0 and 1 in play as their sides' active fighters, standing where
// the round start puts them (160 pixels either side of the middle, facing
// each other).
void BtlFighterSlots_StandPair();

}  // namespace battle
