/*
 * Runs the fighters' pulsing glows on a fixed set of records, one per fighter slot. AttachFighters
 * ties record and fighter together, Set fills a record and steps it once, and Update then moves it
 * on until its time is up. The frame count drives the pulse, the end and the particles alike. A
 * type of -1 means off, and Update leaves such a record untouched.
 */
#include "battle/objects/pc_aura_effect.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "battle/objects/chara_data.h"
#include "core/byte_order.h"
#include "battle/objects/objects_state.h"

namespace battle {

using namespace core;

namespace {

void ColourToFloats(uint32_t argb, float out[4]) {
  // The shifts run 24, 16, 8, 0, so index 0 is alpha and 1 to 3 are red, green and blue.
  for (int i = 0; i < 4; ++i) out[i] = static_cast<float>((argb >> (24 - 8 * i)) & 0xFFu) / 255.0f;
}

void PutRawFloat(uint8_t* at, float v) { std::memcpy(at, &v, 4); }
float GetRawFloat(const uint8_t* at) {
  float v;
  std::memcpy(&v, at, 4);
  return v;
}

}  // namespace

PcAuraEffect* PcAuraEffect_Get(BtlObjectsState& objects, int32_t index) {
  return index >= 0 && index < kPcAuraEffectCount ? &objects.PcAuraEffect[index] : nullptr;
}

PcAuraEffect* PcAuraEffect_ForFighter(BtlObjectsState& objects, const PLAYER_DATA* fighter) {
  for (int32_t i = 0; i < kPcAuraEffectCount; ++i) {
    if (fighter == &objects.PlayerData[i]) return &objects.PcAuraEffect[i];
  }
  return nullptr;
}

void PcAuraEffect_AttachFighters(BtlObjectsState& objects) {
  for (int32_t i = 0; i < kPcAuraEffectCount; ++i) {
    PLAYER_DATA& p = objects.PlayerData[i];
    if (p.exist == 0) continue;
    p.aura = &objects.PcAuraEffect[i];
    // A glow of the last round or the last battle does not go on into this
    // one: the records live for the whole run.
    p.aura->Reset();
    p.aura->owner = &p;
  }
}

int32_t PcAuraEffect_Set(BtlObjectsState& objects, PcAuraEffect* aura, const PcAuraEffectRequest& request) {
  if (aura == nullptr) return 0;
  // The reset comes before the type test, so a request of type -1 still stops a running glow
  // although it returns 0.
  aura->Reset();
  if (request.type == -1) return 0;
  aura->type = request.type;
  aura->time = request.time;
  aura->priority_type = request.priority_type;
  aura->power = request.power;
  aura->blend = request.blend;
  aura->delay = request.delay;
  ColourToFloats(request.colour, aura->colour);
  ColourToFloats(request.colour_b, aura->colour_b);
  ColourToFloats(request.chara_colour, aura->chara_colour);
  aura->chara_colour[0] = 1.0f;
  PcAuraEffect_Update(objects, aura);
  return 1;
}

int32_t PcAuraEffect_Clear(PcAuraEffect* aura) {
  if (aura == nullptr) return 0;
  aura->Reset();
  return 1;
}

// Thirteen single words and three colours of four floats make 25 words, the 100 bytes. The order
// must match PcAuraEffect_LoadState exactly, as nothing in the bytes marks a field. The owner is
// not among them, so a load leaves that pointer as it was.
void PcAuraEffect_SaveState(const PcAuraEffect& a, uint8_t out[kPcAuraEffectSavedBytes]) {
  uint8_t* at = out;
  const auto be = [&](int32_t v) {
    PutBe32(at, static_cast<uint32_t>(v));
    at += 4;
  };
  const auto raw = [&](float v) {
    PutRawFloat(at, v);
    at += 4;
  };
  be(a.count);
  be(a.type);
  be(a.blend);
  be(a.time);
  be(a.delay);
  raw(a.power);
  raw(a.current_power);
  be(static_cast<int32_t>(a.current_colour));
  be(a.priority);
  be(a.priority_type);
  std::memcpy(at, &a.textures_ready, 4);  // in memory order, like the pulse beside it
  at += 4;
  raw(a.pulse);
  be(a.target_index);
  for (const float* c : {a.colour, a.colour_b, a.chara_colour}) {
    for (int i = 0; i < 4; ++i) raw(c[i]);
  }
}

void PcAuraEffect_LoadState(PcAuraEffect* a, const uint8_t in[kPcAuraEffectSavedBytes]) {
  const uint8_t* at = in;
  const auto be = [&]() {
    const auto v = static_cast<int32_t>(GetBe32(at));
    at += 4;
    return v;
  };
  const auto raw = [&]() {
    const float v = GetRawFloat(at);
    at += 4;
    return v;
  };
  a->count = be();
  a->type = be();
  a->blend = be();
  a->time = be();
  a->delay = be();
  a->power = raw();
  a->current_power = raw();
  a->current_colour = static_cast<uint32_t>(be());
  a->priority = be();
  a->priority_type = be();
  std::memcpy(&a->textures_ready, at, 4);
  at += 4;
  a->pulse = raw();
  a->target_index = be();
  for (float* c : {a->colour, a->colour_b, a->chara_colour}) {
    for (int i = 0; i < 4; ++i) c[i] = raw();
  }
}

void PcAuraEffect_Update(BtlObjectsState& objects, PcAuraEffect* aura) {
  if (aura == nullptr || aura->type == -1) return;
  // A time of 0 or less never runs out; such a glow lasts until it is cleared or set anew.
  if (aura->time > 0 && aura->count >= aura->time) {
    aura->type = -1;
    return;
  }
  // The fallback also keeps the division below from meeting a zero delay.
  const int32_t delay = aura->delay > 0 ? aura->delay : 60;
  // A triangle from 1 down to 0 and back over delay + 1 frames.
  const float e = std::fabs(2.0f * static_cast<float>(aura->count % (delay + 1)) / static_cast<float>(delay) - 1.0f);
  // With delay 60, e is 1 at count 0, 0 at count 30 and 1 again at count 60; count 61 wraps to 0
  // and gives 1 once more. Types 1 and 3 pulse in power, other types hold it steady, while the
  // colour follows e for every type.
  aura->current_power = aura->type == 1 || aura->type == 3 ? aura->power * e : aura->power;
  uint32_t argb = 0;
  for (int i = 1; i <= 3; ++i) {
    const auto from = static_cast<int32_t>(aura->colour[i] * 255.0f);
    const auto to = static_cast<int32_t>(aura->colour_b[i] * 255.0f);
    // At e = 1 this gives colour_b and at e = 0 colour, so a pulse starts from colour_b. From 255
    // to 0 at e = 0.5, the step 127.5 is cut to 127 and leaves 128. The clamp keeps each channel
    // within its byte of the packed word.
    const int32_t c = std::clamp(from - static_cast<int32_t>(static_cast<float>(from - to) * e), 0, 255);
    argb |= static_cast<uint32_t>(c) << (8 * (3 - i));
  }
  const float alpha = ((aura->colour_b[0] - aura->colour[0]) * e + aura->colour[0]) * 255.0f;
  argb |= static_cast<uint32_t>(std::clamp(static_cast<int32_t>(alpha), 0, 255)) << 24;
  aura->current_colour = argb;
  aura->pulse = e;
  // Tested before the count rises, so particles come at counts 0, 6, 12 and so on.
  if (aura->count % 6 == 0 && aura->owner != nullptr) PcAuraEffect_SpawnParticle(objects, aura->owner);
  ++aura->count;
}

}  // namespace battle
