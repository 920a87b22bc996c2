// Public header of src/battle/objects (namespace battle).
// The fighters' glows: four aura records live for the whole run, and the
// fighter in slot i (0 to 3: both members of both sides) points at record i
// from the round's start. Scripts start and stop a glow (BMvEff's
// PcAuraEffect_Set and _Clear); the character update steps it
// (`PcAuraEffect_Update`); the presentation reads the record and draws the
// blurred copy of the fighter with its own render targets. A fighter's aura
// record is part of its block of the battle state image. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "battle/objects/chara_neighbours.h"

namespace battle {

struct PLAYER_DATA;
struct BtlObjectsState;

inline constexpr int32_t kPcAuraEffectCount = 4;

// Record 0 to 3; null for any other index.
PcAuraEffect* PcAuraEffect_Get(BtlObjectsState& objects, int32_t index);
// The record of a fighter record: slots 0 to 3 of the fighter pool have
// one, every other record (the spare included) none.
PcAuraEffect* PcAuraEffect_ForFighter(BtlObjectsState& objects, const PLAYER_DATA* fighter);
// The round's start: every existing fighter of slots 0 to 3 points at its
// record, which is reset and takes the fighter as its owner.
void PcAuraEffect_AttachFighters(BtlObjectsState& objects);

// Once per step (the character update, for a fighter's body with an aura):
// an aura whose time is up ends; otherwise a triangle pulse over its period
// sets this frame's power and colour, every sixth count a particle rises
// from the owner, and the count rises.
void PcAuraEffect_Update(BtlObjectsState& objects, PcAuraEffect* aura);
// One particle of the owner's aura: a small effect object of the owner's
// data (pattern 28) somewhere over its push box, rising at a drawn speed
// with a drawn facing; the draws come from the battle's generator. Nothing
// when the push box does not reach above the ground or the pool is full.
void PcAuraEffect_SpawnParticle(BtlObjectsState& objects, PLAYER_DATA* owner);

// What a script's PcAuraEffect_Set asks for (its keys and their defaults).
struct PcAuraEffectRequest {
  int32_t type = -1;
  int32_t time = 60;
  int32_t priority_type = 0;
  float power = 1.0f;
  int32_t blend = 0;
  int32_t delay = 60;
  uint32_t colour = 0xFF000000u;
  uint32_t colour_b = 0xFF000000u;
  uint32_t chara_colour = 0xFF000000u;
};
// Resets the aura; unless the type is -1, fills it from the request (each
// 0xAARRGGBB colour as A, R, G, B bytes / 255; the character colour's alpha
// is 1.0) and steps it once so its first frame already glows. 0 when the
// type is -1 or there is no record, else 1.
int32_t PcAuraEffect_Set(BtlObjectsState& objects, PcAuraEffect* aura, const PcAuraEffectRequest& request);
// Resets the aura: 0 without a record, else 1.
int32_t PcAuraEffect_Clear(PcAuraEffect* aura);

// The saved form: 100 bytes. Integers big-endian; the floats (power, current
// power, pulse and the three colours) as their four bytes in memory order.
inline constexpr size_t kPcAuraEffectSavedBytes = 100;
void PcAuraEffect_SaveState(const PcAuraEffect& aura, uint8_t out[kPcAuraEffectSavedBytes]);
void PcAuraEffect_LoadState(PcAuraEffect* aura, const uint8_t in[kPcAuraEffectSavedBytes]);

}  // namespace battle
