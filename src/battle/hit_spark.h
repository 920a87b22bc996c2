// Public header of src/battle (namespace battle).
// The sparks of hits and guards: hit resolution marks every applied contact
// with a system effect of the shared effect data at the hit position. A
// guard shows the defender's own guard effect (its status record's
// "GuardEffName", or "FailedGuardEffName" for a vector marked as a failed
// guard) or else the vector table's shared guard mark (its second name after
// a successful shield); a hit shows the hit mark the attack's spark index
// names in the vector table's hit-mark list; a counter hit also shows the
// shared counter mark once per attacker. A mark with a limit switches to its
// second name while that many of its effects are alive. Sparks only draw:
// the fight goes on the same without them. Game thread only.
#pragma once

#include <cstdint>
#include <string>

#include "battle/hits/hit_resolve.h"

namespace battle {

struct CHARA_DATA;
struct BTLHITMARK;

// The spark kinds (kSparkHit and so on) are the resolution's
// (battle/hits/hit_resolve.h).

// The target's status string for a guard kind (1 "GuardEffName", 2
// "FailedGuardEffName"); empty without a status record or for other kinds.
std::string Chara_GetGuardEffName(const CHARA_DATA* target, int32_t kind);
// The name a mark spawns now: its first name, or its second while `limit`
// effects of the first are alive (a limit of 0 has no second name).
std::string HitEffect_NameFor(const BTLHITMARK& mark);
// The effect name of a contact's spark (empty: no spark): kind as above,
// the attack's spark index for a hit.
std::string Hit_SparkName(const CHARA_DATA* target, int32_t kind, int32_t spark_index);
// Spawns the spark of a contact at the attacker's hit position (a system
// effect of the shared data owned by the attacker); nothing for no name.
void Hit_SpawnSpark(CHARA_DATA* target, CHARA_DATA* attacker, int32_t kind, int32_t spark_index);
// The counter announcement: on the first counter hit of a combo the counter
// spark (the vector table's counter mark) and the side's counter-hit
// announcement; then the marks of the attacker and its owner take the
// target owner's counter mark.
void Hit_AnnounceCounter(CHARA_DATA* target, CHARA_DATA* attacker);
// The counter-hit announcement on the character's side of the screen and
// its call ("normal_se" element kSeCounterHit); the hit resolution runs it
// once per combo, the scripts' SetCounterAnnounce whenever they like.
inline constexpr int32_t kSeCounterHit = 97;
void Chara_AnnounceCounterHit(CHARA_DATA* chara);
// Live effect objects whose current or pending move is "Mv_" + name.
int32_t HitEffect_CountLive(const std::string& name);

}  // namespace battle
