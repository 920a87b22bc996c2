// Public header of src/battle/objects (namespace battle).
// A snapshot of one fighter's set-up values, taken before the fighter is
// rebuilt (a new character loaded into its slot, the battle start) and
// written back afterwards, so the side, colour, control, life total and
// gauge survive the rebuild. The owner fills `character` (and `side`)
// before Capture; Apply resets the fighter and writes the values back.
#pragma once

#include <cstdint>

#include "battle/objects/chara_data.h"

namespace battle {

struct CCharaSetupState {
  PLAYER_DATA* character = nullptr;
  CCharaDataSet* data_set = nullptr;
  int32_t side = 0;           // set by the owner; its low byte goes to both side bytes
  int32_t captured_side = 0;  // side byte & 1 (Capture only)
  int32_t colour_no = 0;
  int32_t inverse_control = 0;  // 1 when the control byte is not 1
  int32_t status_bytes[2] = {};
  int32_t status_word = 0;
  int32_t stock_total = 0;  // the status record's five life parts, at least 0
  int32_t sp_value = 0;
  int32_t status_byte = 0;
  int32_t record_word = 0;
  // Set by the owner when the rebuild gives the fighter its place: the
  // player slot (0 to 11; -1 keeps the fighter's number) and its member
  // number within its side (slot / 2).
  int32_t slot_index = -1;
  int32_t team_member = 0;

  // Fills everything but `character` and `side` from the fighter; nothing
  // without one.
  void Capture();
  // Per-battle reset of the fighter, then the values written back; nothing
  // without a fighter.
  void Apply();
};

}  // namespace battle
