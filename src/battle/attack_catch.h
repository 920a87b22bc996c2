// Attack catch, the knock-out query and the life upkeep beside them.
//
// A move opens an attack-catch window (`SetAtkCatchFlag`): for some frames
// one of its extra boxes takes the attack boxes of opposing objects
// (parries, projectile catches). CheckAttackCatch runs once a frame for each
// object of the update list that is not in hit stop, after its pass-1 frame
// commands; on an overlap the catcher's script decides through its
// character-level "CheckAttackCatch", and both hit-status words record the
// catch so that "HitInterrupt" phases and frame commands react to it.
#pragma once

#include <cstdint>

struct CHARA_DATA;
struct CHARA_ATK_CATCH;

// What a catch does (the slot's success flags, words[0] of the slot).
inline constexpr uint32_t _CatchSuccess_HitSub = 1;
inline constexpr uint32_t _CatchSuccess_HitSub_Enemy = 2;
inline constexpr uint32_t _CatchSuccess_HitSub_None = 4;
inline constexpr uint32_t _CatchSuccess_FlagHit_Enemy = 8;
inline constexpr uint32_t _CatchSuccess_NoMuteki = 65536;

// 1 when the catcher took an attack this frame, else 0.
int32_t CheckAttackCatch(CHARA_ATK_CATCH* slot, CHARA_DATA* catcher);
// The object the scripts read as the parameter character while its
// "CheckAttackCatch" runs; null outside that call.
CHARA_DATA* Btl_GetParamChara();

// The knock-out query: 100 when the character-level "KoCheck" answered 100,
// else 1 (a script without it counts as 1).
int32_t Chara_RunKoScript(CHARA_DATA* object);
// Life and the recoverable life not below 0 nor above the status record's
// life total, and the recoverable life not below life.
void Chara_ClampLife(CHARA_DATA* object);
// The recovery delay starts again from the status record's value.
void Chara_ResetLifeRecoveryDelay(CHARA_DATA* object);
