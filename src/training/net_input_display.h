// Public header of src/training (namespace training): the input display
// online play shares, one battle input display (two sides of 16-row rings)
// that a room's watchers and an online match's preparation show.
//
// Its owner switches it on for the two fighters and steps it each battle
// frame; its rings are part of the battle state image in the same layout
// as the training's own display (training_mode.h: 436 bytes of big-endian
// words, the shown flag first), so that it rewinds with the battle. A block
// that does not read leaves the display as it was. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "training/training_mode.h"

namespace battle {
struct PLAYER_DATA;
}

namespace training {

class CNetworkInputDisplay {
 public:
  static constexpr int32_t kBytes = CBtlInputDisp::kBytes;

  CNetworkInputDisplay() : disp_(nullptr) {}
  ~CNetworkInputDisplay() { ClearRings(); }
  CNetworkInputDisplay(const CNetworkInputDisplay&) = delete;
  CNetworkInputDisplay& operator=(const CNetworkInputDisplay&) = delete;

  // Both rings emptied, the display on, side 0 listing the first fighter
  // and side 1 the second (either may be null: that side lists nothing).
  void Setup(battle::PLAYER_DATA* first, battle::PLAYER_DATA* second);
  // The sides list these fighters from now on, their rows kept (a tag
  // partner who comes in is listed on its side's rows).
  void Follow(battle::PLAYER_DATA* first, battle::PLAYER_DATA* second) {
    disp_.SetChara(0, first);
    disp_.SetChara(1, second);
  }
  // One battle frame of both sides.
  void Update() { disp_.Update(); }
  // Whether it is shown (1) or not (0).
  int32_t GetActive() const { return disp_.active; }
  // Off, both sides emptied and without fighters.
  void Clear() { disp_.Clear(); }
  // The state image's block: kBytes written (0 without room) and read (0,
  // and nothing changed, when the block does not read).
  int32_t Save(uint8_t* out, size_t room) const { return disp_.Save(out, room); }
  int32_t Load(const uint8_t* in, size_t available) { return disp_.Load(in, available); }

  const CBtlInputDisp& display() const { return disp_; }

 private:
  void ClearRings();

  CBtlInputDisp disp_;
};

}  // namespace training
