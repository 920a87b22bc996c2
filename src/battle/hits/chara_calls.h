// Public header of src/battle/hits (namespace battle).
// The character-level script calls: functions a character script defines at
// its top level, called on behalf of one battle object (the object's fighter's
// script: its `player`'s, else its owner's player's). During a call the battle
// status stack's top names the object; afterwards both stacks have their old
// depth, also when the script fails.
//
//   round start, replays    CHARA_DATA::SetEntranceMove  "GetEntranceMvName"
//   round result            Chara_SetResultMove          "GetResultMvName"
//   tests                   Chara_CallCharaFunction      "KoCheck", "CheckAttackCatch", "CheckSousai", ...
//   hit and knock-out code  Chara_GeneralInterrupt, Chara_CallHitEffect, Chara_CallHitImpact
//
// A missing function is no error: each call has its answer for it (below).
// Game thread only.
#pragma once

#include <cstdint>
#include <string>

#include "battle/objects/script_records.h"
#include "squirrel/bind/sqrat.h"

namespace battle {

struct BtlObjectsState;

struct CHARA_DATA;
class CBtlMoveList;

// Bits of a fighter's `round_move_flags`, its round-flow bits: round start
// (its entrance is over: the script's SetRoundStart, or at once when it has
// no entrance move and stands in "Mv_Neutral"), round end (its result pose is
// over: the script's SetRoundEnd, or at once when it has no result move), and
// the finish sequence's mark of a fighter knocked out when the round ended.
// The finish sequence waits for the round-end bit of every main fighter.
inline constexpr uint8_t kRoundMoveEntranceDone = 0x01;
inline constexpr uint8_t kRoundMoveResultDone = 0x02;
inline constexpr uint8_t kRoundMoveKoAtEnd = 0x04;
inline constexpr uint8_t kRoundMoveEntranceDefault = kRoundMoveEntranceDone;
inline constexpr uint8_t kRoundMoveNoResult = kRoundMoveResultDone;

// The move a fighter enters when its script names none.
inline constexpr const char* kDefaultEntranceMove = "Mv_Neutral";

// False when there is no script, the name is empty or the script's table has
// no member of that name.
bool CharaScript_HasFunction(const CBtlMoveList* env, const char* name);
// The member into `out`; false as above.
bool ScriptEnv_GetMember(const CBtlMoveList* env, const char* name, Sqrat::Object* out);
// The function's text result for the object; false (and `out` empty) when the
// function is missing or does not answer a text.
bool Chara_CallGetString(CHARA_DATA* object, const char* name, std::string* out);
// The function's integer result (a bool answers 0 or 1); 1 when the script
// has no such function, 0 when it fails.
int32_t Chara_CallCharaFunction(CHARA_DATA* object, const char* name);
// The same with one integer argument (the clash test passes the hurt slot).
int32_t Chara_CallCharaFunctionWith(CHARA_DATA* object, const char* name, int32_t arg);

// Round result: reserves the move "GetResultMvName" names when the script
// defines it, else sets kRoundMoveNoResult; then carries out the pending move
// change at once and returns its result.
int32_t Chara_SetResultMove(BtlObjectsState& objects, CHARA_DATA* object);

// "GeneralInterrupt" with the interrupt record; nothing when missing.
void Chara_GeneralInterrupt(CHARA_DATA* object, BtlMvFunc::MvInterruptInfo* info);
// The named function (the hit code passes "Mv_" and an effect name) with the
// hit-effect record.
void Chara_CallHitEffect(CHARA_DATA* object, const char* name, BtlMvFunc::MvHitEffectInfo* info);
// "AttackImpact" or "DamageImpact" with the impact record.
void Chara_CallHitImpact(CHARA_DATA* object, const char* name, BtlMvFunc::MvHitImpactInfo* info);

}  // namespace battle
