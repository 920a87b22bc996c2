// Public header of src/battle (namespace battle).
// The character special gauge that exists: a row of 13 pips and a thin bar
// with a 0..59 scale under the side's life gauge, driven by four of the
// fighter's player variables (the scripts' PP values). The character's
// script creates it (PcGauge_Set); the battle step updates it with the
// cockpit, once per stepped frame that is not held; the head-up display
// draws it (hud/pc_gauge_view.h). Its words travel in the fighter's block
// of the battle state image.
#pragma once

#include <cstdint>

#include "battle/objects/chara_data.h"

namespace battle {

inline constexpr int32_t kPcGaugeTypeMarvek = 2;
// The move during which the live marker shows.
inline constexpr const char* kPcGaugeMarkerMove = "Mv_Skill_0202C";
// Events: a flash, or the red blink.
inline constexpr int32_t kPcGaugeEventFlash = 10;
inline constexpr int32_t kPcGaugeEventRed = 11;

class CBtlPCGauge_Marvek : public CBtlPCGauge_Base {
 public:
  CBtlPCGauge_Marvek() { kind = kPcGaugeTypeMarvek; }
  void Update() override;

  PLAYER_DATA* owner = nullptr;  // not in the image: the fighter holding it
  int32_t pip_count = 13;
  int32_t index_a = 0;  // the player variable counting the empty pips
  int32_t index_b = 1;  // and the highlighted ones
  int32_t limit = 59;   // the bar's full scale
  int32_t blink_counter = 0;
  int32_t value = 0;    // player variable 2: the bar position
  int32_t event = 0;    // 0 none, 10 flash, 11 red
  int32_t event_frames = 0;
  int32_t event_value = 0;
  int32_t marker_shown = 0;
  int32_t event_code = 0;  // player variable 3 as read this frame
  int32_t empty_pips = 0;
  int32_t highlighted_pips = 0;
};

// Player variable i of a fighter; 0 outside 0..63.
int32_t PcGauge_PlayerValue(const PLAYER_DATA* p, int32_t i);
// What the script call does: drops the fighter's gauge and, for type 2,
// gives it a new one on its side at `priority`. False without a fighter.
bool PcGauge_Set(PLAYER_DATA* p, int32_t type, int32_t priority);
// Every existing fighter's gauge, one frame.
void PcGauge_UpdateAll();

}  // namespace battle
