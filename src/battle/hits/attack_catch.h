// Public header of src/battle/hits (namespace battle).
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

#include "battle/objects/chara_timers.h"

namespace battle {

struct BtlHitsState;

struct CHARA_DATA;
struct CHARA_ATK_CATCH;
struct CharaRampCounter;
struct CharaScaledSetting;

// What a catch does (the slot's success flags, words[0] of the slot).
inline constexpr uint32_t _CatchSuccess_HitSub = 1;
inline constexpr uint32_t _CatchSuccess_HitSub_Enemy = 2;
inline constexpr uint32_t _CatchSuccess_HitSub_None = 4;
inline constexpr uint32_t _CatchSuccess_FlagHit_Enemy = 8;
inline constexpr uint32_t _CatchSuccess_NoMuteki = 65536;

// 1 when the catcher took an attack this frame, else 0.
int32_t CheckAttackCatch(BtlHitsState& hits, CHARA_ATK_CATCH* slot, CHARA_DATA* catcher);

// The window's count-down and its close are the timers' (objects/chara_timers.h).
// Every field 0.
void AtkCatch_Clear(CHARA_ATK_CATCH* slot);
// The slot's part of the battle state image, big-endian: success flags,
// catch flags, a byte telling whether the window is open (time not 0), and
// only then box, reserved word, kind byte and time. Each returns its bytes;
// a load of a closed window closes it.
inline constexpr int32_t kAtkCatchStateSize = 20;
inline constexpr int32_t kAtkCatchClosedStateSize = 9;
int32_t AtkCatch_SaveState(const CHARA_ATK_CATCH& slot, uint8_t* out);
int32_t AtkCatch_LoadState(CHARA_ATK_CATCH* slot, const uint8_t* in);
// The length of the image that starts at `in` (its open byte is byte 8).
inline int32_t AtkCatch_StateSize(const uint8_t* in) {
  return in[8] != 0 ? kAtkCatchStateSize : kAtkCatchClosedStateSize;
}
// Names the parameter character (the object the scripts read as such while a
// character-level "CheckAttackCatch" or "CheckSousai" runs; null outside
// those calls, as a pointer kept past the call could outlive its object) in
// the hits' part for the length of one such call.
class BtlParamCharaScope {
 public:
  BtlParamCharaScope(BtlHitsState& hits, CHARA_DATA* other);
  ~BtlParamCharaScope();
  BtlParamCharaScope(const BtlParamCharaScope&) = delete;
  BtlParamCharaScope& operator=(const BtlParamCharaScope&) = delete;

 private:
  BtlHitsState& hits_;
  CHARA_DATA* saved_;
};

// The knock-out query: 100 when the character-level "KoCheck" answered 100,
// else 1 (a script without it counts as 1).
int32_t Chara_RunKoScript(CHARA_DATA* object);
// Life and the recoverable life not below 0 nor above the status record's
// life total, and the recoverable life not below life.
void Chara_ClampLife(CHARA_DATA* object);
// The recovery delay starts again from the status record's value.
void Chara_ResetLifeRecoveryDelay(CHARA_DATA* object);
// Once a step of the character update, only while the battle runs freely
// (no round call or finish, no global stop, no cut-in blackout): the
// recovery delay counts down, and once it is over life regains the status
// record's recovery step while it is below the recoverable life. The step
// may end above the recoverable life (the hit code's clamp evens that out)
// but never above the status record's life total.
void Chara_RecoverLife(const BtlHitsState& hits, CHARA_DATA* object);

// One step of a started ramp counter (nothing while its value is 0): after
// six steps the value rises by one a step, and at 100 the counter ends
// (value and sub-count 0). The character update steps it while the
// character is held.
void CharaRamp_Step(CharaRampCounter* ramp);
// A new setting a: taken as it is while the setting holds 0, else scaled by
// the value held (a x value / 100, at least 1); the sub-count starts again.
void CharaScaled_Set(CharaScaledSetting* setting, int32_t a);

}  // namespace battle
