// Public header of src/battle/objects (namespace battle).
// A side's pair of fighters: one fights, the other waits off-screen with
// the standby bit (0x4 of its `player_flags`). A switch hands the running
// state of the side (life, gauge, script values and local words) to the
// waiting partner and makes it the side's active fighter. The script call
// that asks for it and the tutorial's round restart use it.
#pragma once

#include <cstdint>

namespace battle {

struct BtlObjectsState;

class BtlStateReader;
class BtlStateWriter;
struct PLAYER_DATA;

inline constexpr int32_t kPairStandbyBit = 0x4;
// The word both members of a pair hold beside the standby bit once they
// have switched.
inline constexpr int32_t kPairCompanionSwitched = 16;

// Both of one side, the active one not waiting and the partner waiting.
bool PairSwitch_CanSwitch(const PLAYER_DATA* active, const PLAYER_DATA* partner);
// The partner takes the active fighter's running state. Returns 1.
int32_t PairSwitch_CopyState(const PLAYER_DATA* source, PLAYER_DATA* target);
// 1 when switched; 0 (and nothing changed) when the two may not switch.
// The active one becomes the waiting one (state byte 1, standby bit) and
// the partner the active one (state byte 0, flag word 0); the side's active
// fighter follows.
int32_t Chara_SwitchPairPartner(BtlObjectsState& objects, PLAYER_DATA* active, PLAYER_DATA* partner);

// A two-stage count: a first stage of 4 steps, then a second of 6. A latch
// reads which stage runs and how far it is, and holds the count: the next
// step then cancels both stages (and restarts the first when asked). Its
// image is the five words in order.
struct TwoStageTimer {
  int32_t first = 0;   // steps left of the first stage
  int32_t second = 0;  // steps left of the second stage
  int32_t hold = 0;    // set by a latch
  int32_t phase = -1;  // at the latch: 1 first stage, 0 second, -1 idle
  int32_t value = 0;   // at the latch: the steps left of that stage

  // One step; `start` begins the first stage when the count is idle (or
  // was just cancelled by a latch).
  void Step(bool start);
  void Latch();
  bool IsFirstStage() const { return first > 0; }
  void Clear() { *this = TwoStageTimer{}; }
  void Save(BtlStateWriter& w) const;
  void Load(BtlStateReader& r);
};

}  // namespace battle
