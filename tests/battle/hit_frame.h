// The hit tests' fighters: a frame with one hurt box (slot 1 behind the
// overlap box) and, when asked, an attack box reaching from 10 to 50 pixels
// in front, and a fighter put on it.
#pragma once

#include <cstdint>

#include "battle/battle_state.h"
#include "battle/effect_step.h"
#include "battle/hits/combo_state.h"
#include "battle/objects/battle_camera.h"
#include "battle/objects/chara_data.h"

namespace hit_test {

struct HitFrame {
  chardata::Mrv6Frame frame;
  chardata::Mrv6StateBlock state;
  chardata::Mrv6AttackBlock attack;
  chardata::Mrv6HitRect body{-10, -100, 10, 0, 0};
  chardata::Mrv6HitRect reach{10, -90, 50, -70, 0};

  explicit HitFrame(bool attacking, int32_t damage = 1000) {
    frame.state = &state;
    state.asmv = 1;
    frame.body_rects = {&body, &body};
    frame.body_count = 2;
    if (attacking) {
      attack.atgd = 0x5;  // guardable standing and crouching
      attack.atat = damage;
      attack.aths = 10;
      frame.attack = &attack;
      frame.attack_rects = {&reach};
      frame.attack_rect_count = 1;
    }
  }
};

inline void Place(battle::PLAYER_DATA* p, const HitFrame& f, int32_t x_pixels, uint8_t side, uint8_t muki) {
  p->frame = &f.frame;
  p->pos_x = x_pixels * 128;
  p->side = side;
  p->muki = muki;
  p->last_stick = muki;
}

// What one hit test leaves behind for the next: the effects its hits
// spawned (they name fighters that end with the test), the combo counts
// and the camera its hits shook.
inline void ClearHitAftermath() {
  battle::PlEffect_ResetAll();
  for (int32_t side = 0; side < 2; ++side) battle::Btl_GetComboRecord(side).Reset();
  battle::BtlState().BtlCamera = battle::CBtlCamera{};
}

}  // namespace hit_test
