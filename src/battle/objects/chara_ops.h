// Public header of src/battle/objects (namespace battle).
// Small operations on one battle object that every battle step uses: hit
// stop and shake, hit status, attack activity and the attack serial, facing,
// gauges, life ratio, reverse correction, the fighter's message queue, the
// held-button detectors, frame lookups and the draw transform. Each acts on
// the object it is given and nothing else. Game thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "battle/objects/chara_data.h"
#include "battle/base/find_object.h"

namespace battle {

struct BtlObjectsState;

// Entry 0 the current move name, then the fighter's queued message texts.
void Chara_GetMoveName(const CHARA_DATA* c, std::vector<std::string>* out);
// The current move name alone ("" when there is none); valid until the
// move changes.
const char* Chara_GetMoveName(const CHARA_DATA* c);

void Chara_SetHitStop(CHARA_DATA* c, int32_t frames, bool keep_larger);
void Chara_SetHitShake(BtlObjectsState& objects, CHARA_DATA* c, int32_t level);
void Chara_SetHitStatus(BtlObjectsState& objects, CHARA_DATA* c, CHARA_DATA* attacker, int32_t kind, uint32_t flags);
bool Chara_IsChainMember(const CHARA_DATA* c, const CHARA_DATA* other);
void Chara_SetAttackActive(BtlObjectsState& objects, CHARA_DATA* c, int32_t n);
void Chara_CountDownAttack(CHARA_DATA* c);
// dir < 0 toggles; returns 1 when the facing changed.
int32_t Chara_SetMuki(CHARA_DATA* c, int32_t dir, bool restart);
int32_t Chara_NextCmdUniqueId(CHARA_DATA* c);

// Limits on the owner's special gauge.
void Chara_SetSpLimitBound(CHARA_DATA* c, int32_t a, int32_t b);
void Chara_SetSpLimitCombo(CHARA_DATA* c, int32_t a, int32_t b);
int32_t Chara_AddSpGauge(CHARA_DATA* c, int32_t value, bool negative, int32_t flags);

int32_t Chara_GetCounterHitKind(const CHARA_DATA* c);
bool Chara_IsGuardSp2(const CHARA_DATA* c);
bool Chara_IsGuardSp3(const CHARA_DATA* c);
bool Chara_IsGuardSpAny(const CHARA_DATA* c);
bool Chara_IsGuardSp2or3(const CHARA_DATA* c);

void Chara_CacheCancelTests(CHARA_DATA* c);
uint8_t Chara_GetCachedCancel(const CHARA_DATA* c, int32_t mask);

int32_t Chara_GetLifeRatio(const CHARA_DATA* c, int32_t life);
int32_t Chara_UpdateLowLifeFlag(CHARA_DATA* c, bool clear);
int32_t Chara_GetHoseiMinValue(const CHARA_DATA* c);

int32_t Chara_FindFrameId(const CHARA_DATA* c, int32_t pattern, int32_t id);
const chardata::Mrv6Frame* Chara_GetFrame(const CHARA_DATA* c, int32_t pattern, int32_t index);

bool Chara_IsOut(const CHARA_DATA* c);
bool Chara_IsSuperArmor(const CHARA_DATA* c);
bool Chara_IsKeyCheckOn(BtlObjectsState& objects, const CHARA_DATA* c);
bool Chara_SetKeyCheck(BtlObjectsState& objects, CHARA_DATA* c, bool on);
bool Chara_IsChainObject(const CHARA_DATA* c);
bool Chara_IsPartnerLinked(const CHARA_DATA* c, int32_t bit);
uint32_t Chara_GetDrawColorWord(const CHARA_DATA* c);


// Status record.
int32_t CharaStatus_GetLifeTotal(const CHARA_STATUS* s);
float CharaStatus_GetLifeRatioF(const CHARA_STATUS* s, int32_t life);
int32_t StatusTable_Lookup(const StatusTable& table, int32_t a, int32_t empty_default);
int32_t StatusTable_LookupAtLeast(const StatusTable& table, int32_t a, int32_t empty_default);
// At most 12 (threshold, value) pairs ended by a threshold of 0.
int32_t RateSteps_Lookup(const std::vector<std::pair<int32_t, int32_t>>& steps, int32_t n);

// Reverse correction of a fighter.
void ReverseCorrect_Clear(PLAYER_DATA* p);
int32_t ReverseCorrect_Add(PLAYER_DATA* p, int32_t value, int32_t hold);
int32_t ReverseCorrect_GetRate(const PLAYER_DATA* p);
int32_t ReverseCorrect_Apply(const PLAYER_DATA* p, int32_t value);
void ReverseCorrect_Step(PLAYER_DATA* p);

// The fighter's message queue: two texts of at most 63 characters.
const char* MessageQueue_Get(const PLAYER_DATA* p, int32_t i);
void MessageQueue_Push(PLAYER_DATA* p, const char* text);
void MessageQueue_Pop(PLAYER_DATA* p);
void MessageQueue_Clear(PLAYER_DATA* p);

}  // namespace battle
