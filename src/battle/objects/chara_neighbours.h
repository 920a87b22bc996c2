// Public header of src/battle/objects (namespace battle).
// Records of neighbouring subsystems that the battle objects embed or own,
// with just the members the battle object records and their member
// operations use. When an owner lands its full record, it replaces the one
// here (the names are the same, so the linker reports a double definition
// rather than letting two differing records live side by side), as the SP
// gauge's did (battle/records/sp_gauge.h). The character-data records
// (`CMrv6AnimState`, the pattern and frame records) are the character-data
// library's own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "battle/base/finish_list.h"
#include "battle/base/line_prim.h"
#include "battle/records/move_request.h"
#include "battle/objects/skill_buffer.h"
#include "battle/records/sp_gauge.h"
#include "chardata/chara_palette.h"
#include "chardata/mrv6_playback.h"

namespace battle {

struct PLAYER_DATA;

// ---- character data set (battle core's character table) ----

// One loaded character: its pattern table, sheet and part pictures, its
// palettes with the colour it is drawn in, and its finish list.
struct CCharaDataSet {
  chardata::Mrv6Set set;
  chardata::CCharaPalette palette;
  CBtlFinishList finish_list;
};

// ---- objects a fighter owns (their subsystems fill them in) ----

// A character gauge, an aura, a talk balloon and the other owned objects
// are deleted through a virtual destructor.
class CBtlOwnedObject {
 public:
  virtual ~CBtlOwnedObject() = default;
};

// A character's gauge of its own beside the standard ones (battle/pc_gauge.h
// has the one kind that exists). The base shows nothing and keeps no state
// beyond these words.
class CBtlPCGauge_Base : public CBtlOwnedObject {
 public:
  virtual int32_t GetKind() const { return kind; }
  virtual void SetPriority(int32_t p) { priority = p; }
  virtual void SetOffsetX(int32_t x) { offset_x = x; }
  virtual void SetOffsetY(int32_t y) { offset_y = y; }
  virtual void SetSide(int32_t s) { side = s; }
  // Once per stepped battle frame (the cockpit feed).
  virtual void Update() {}

  int32_t kind = 0;
  int32_t side = 0;
  int32_t priority = 0;
  int32_t offset_x = 0;
  int32_t offset_y = 0;
};
// A fighter's glow as the battle steps it: its pulse, the blur power and
// colour of this frame. Its render targets and drawing belong to the
// presentation (battle_view), which reads these values.
class PcAuraEffect : public CBtlOwnedObject {
 public:
  // The values every aura starts from (the owner stays).
  virtual void Reset();

  // The fighter it belongs to, set by whoever gives the fighter its aura:
  // the particles rise from it (none without).
  PLAYER_DATA* owner = nullptr;

  int32_t count = 0;    // frames since the start
  int32_t type = -1;    // -1 off; 1 and 3 pulse the power
  int32_t blend = 0;
  int32_t time = 0;     // frames it lasts; 0 or less until cleared
  int32_t delay = 60;   // pulse period
  float power = 1.0f;
  float colour[4] = {1.0f, 0.0f, 0.0f, 0.0f};    // A, R, G, B
  float colour_b[4] = {1.0f, 0.0f, 0.0f, 0.0f};  // A, R, G, B
  float chara_colour[4] = {1.0f, 0.0f, 0.0f, 0.0f};
  float current_power = 1.0f;
  uint32_t current_colour = 0xFF000000u;  // ARGB
  int32_t priority = 349;     // draw priority of the glow (priority type 2 and up)
  int32_t priority_type = 0;  // 0: behind or over the owner's layers; 1: just over them
  // The render-target words of the saved form. The presentation keeps its
  // own targets and never writes these (drawing does not change the
  // battle), so they stay 0 and a drawn and a headless battle save alike.
  int32_t textures_ready = 0;
  float pulse = 0.0f;
  int32_t target_index = 0;
};

// The command table of a character (battle/objects/command_table.h).
struct CmdCheckTable;

}  // namespace battle
