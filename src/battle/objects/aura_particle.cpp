// The particles that rise from a fighter's aura (PcAuraEffect_SpawnParticle
// of battle/pc_aura_effect.h).
#include <algorithm>

#include "battle/objects/chara_data.h"
#include "battle/objects/chara_frame.h"
#include "battle/objects/input_record.h"
#include "battle/objects/chara_ops.h"
#include "battle/objects/effect_object.h"
#include "battle/objects/pc_aura_effect.h"
#include "battle/objects/objects_state.h"
#include "battle/records/battle_random.h"

namespace battle {

using namespace chardata;

namespace {

constexpr int32_t kParticlePattern = 28;
constexpr int32_t kParticleFirstFrameId = 100;
constexpr int32_t kLiberateStep = 1;
constexpr uint32_t kParticleFlags = _ObjFlags_MoveTimeStop | _ObjFlags_NoGround;
// Particles start no higher than 100 pixels up the box; a taller box spreads
// them over the rest.
constexpr int32_t kParticleLowBand = 12800;

}  // namespace

void PcAuraEffect_SpawnParticle(BtlObjectsState& objects, PLAYER_DATA* owner) {
  if (owner == nullptr || owner->frame == nullptr || owner->frame->body_rects.empty()) return;
  const Mrv6HitRect* box = owner->frame->body_rects[0];
  if (!IsNonEmptyRect16(box) || box->top >= 0) return;
  const int32_t width = std::max(1, (box->right - box->left) * 128);
  const int32_t height = -box->top * 128;
  PlEffectSpawnRequest req;
  req.owner = owner;
  req.x = box->left * 128 + MasterRandDraw(objects, width);
  req.y = -std::min(height, kParticleLowBand) - MasterRandDraw(objects, std::max(height - kParticleLowBand, 1));
  PL_EFFECT* particle = PlEffect_SpawnFromRequest(objects, req);
  if (particle == nullptr) return;
  // A fighter in Liberate (its SP gauge draining) gives off the next
  // pattern's motes; a data set without that pattern keeps the plain ones.
  int32_t pattern = kParticlePattern;
  if (owner->sp_gauge.state == CBtlSpGauge::kStateDrain && Chara_GetFrame(particle, pattern + kLiberateStep, 0) != nullptr)
    pattern += kLiberateStep;
  const int32_t frame = Chara_FindFrameId(particle, pattern, kParticleFirstFrameId + 10 * MasterRandDraw(objects, 4));
  Chara_SetPattern(objects, particle, pattern, frame < 0 ? 0 : frame);
  particle->vec.words[2] = -(200 + MasterRandDraw(objects, 600));  // y speed
  const auto facing = static_cast<uint8_t>(MasterRandDraw(objects, 2));
  if (facing != particle->muki) {
    Input_MirrorRecord(objects, particle->input_a);
    Input_MirrorRecord(objects, particle->input_b);
  }
  particle->muki = particle->muki_req = facing;
  particle->object_flags |= kParticleFlags;
}

}  // namespace battle
