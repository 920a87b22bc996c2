// Public header of src/hud (namespace hud).
// The life gauge across the top of the screen (with its trailing damage
// bar) and the EXM gauge at the bottom (blocks, separators, percentage
// digits and the unleash label): one of each per side. Their inputs are
// written once per battle frame; the elements smooth, animate and draw.
#pragma once

#include <cstdint>
#include <string>

#include "hud/battle_cockpit.h"

namespace hud {

inline constexpr int32_t kLifeBarLength = 440;
inline constexpr int32_t kExmBarLength = 296;
inline constexpr int32_t kExmBlock = 10000;
inline constexpr int32_t kLifeImageSize = 36;
inline constexpr int32_t kReactorImageSize = 240;

class CBCockpit_HP : public IBCockpit_Interface {
 public:
  CBCockpit_HP(CBattleCockpit* cockpit, int32_t side);
  void Update() override;
  void Draw() override;
  // The top frame of both life gauges (drawn once, by side 0's element).
  void DrawFrame();

  void Save(battle::BtlStateWriter& w) const;
  void Load(battle::BtlStateReader& r);

  // Inputs written each frame.
  int32_t alternate_colour = 0;
  float life_ratio = 1.0f;
  // Update's copy of the life ratio: what Draw shows.
  float displayed_ratio = 1.0f;
  float second_ratio = 1.0f;  // carried, not drawn
  // The trailing bar moves to this; set to the life ratio when a combo
  // against the side ends.
  float trailing_target = 1.0f;
  float trailing_ratio = 1.0f;
  float scroll_time = 0.0f;
  // Byte 0: the side took damage from a hit; byte 3 mirrors a flag word of
  // the player record. Carried, not drawn.
  uint8_t flags[4] = {0, 0, 0, 0};

 private:
  battle::CBtlStateBufferPair snapshots_;
};

// The percentage of the EXM gauge in the cockpit's bitmap digits.
class CNumFont_BCReactor {
 public:
  CNumFont_BCReactor();
  virtual ~CNumFont_BCReactor() = default;
  struct Glyph {
    int32_t x, y;  // on screen
    int32_t sx, sy, w, h;
  };
  // The glyphs of the value printed as "%03d.%02d" of value / 100 and
  // value % 100 from x: leading characters are left out (value below 100.00
  // or 10.00) and the rest keep their right alignment.
  std::vector<Glyph> Layout(int32_t x, int32_t y) const;
  void Draw(CBattleCockpit* cockpit, int32_t x, int32_t y, int32_t priority) const;
  static std::string Text(int32_t value);

  void Save(battle::BtlStateWriter& w) const;
  void Load(battle::BtlStateReader& r);

  int32_t large_x[12], large_y[12], small_x[12], small_y[12];
  int32_t large_w = 24, large_h = 32, small_w = 24, small_h = 24;
  int32_t value = 0;
};

// What an EXM gauge draws for a value and a maximum: the lengths and where
// the separators stand (x relative to the bar's origin).
struct ExmGaugeLayout {
  int32_t blocks = 0;
  int32_t exact = 0;  // the value's length
  int32_t drawn = 0;  // completed blocks only (outside unleash)
  bool all_full = false;
  std::vector<int32_t> separators;
};
ExmGaugeLayout MakeExmGaugeLayout(int32_t value, int32_t maximum, bool unleash);

class CBCockpit_Reactor : public IBCockpit_Interface {
 public:
  CBCockpit_Reactor(CBattleCockpit* cockpit, int32_t side);
  void Update() override;
  void Draw() override;
  // The bottom frames of both EXM gauges.
  void DrawSub() override;

  void Save(battle::BtlStateWriter& w) const;
  void Load(battle::BtlStateReader& r);
  // Clears the state words (a new battle).
  void ResetState();
  // The flashes over the gauge: unleash starting, a block filling. Each
  // starts only once the pictures are loaded, the battle's first frames
  // are past and the display stands in place.
  void StartUnleashFlash();
  void StartChargeFlash();

  // 0 no unleash; 1 or 2 unleash running (2 started from a full gauge); 3
  // unleash of type 2.
  int32_t unleash_state = 0;
  int32_t prev_unleash_state = 0;
  // Outside unleash the gauge value (10000 a block) and its maximum; during
  // unleash its time value and time maximum.
  int32_t value = 0;
  int32_t maximum = 0;
  float scroll_time = 0.0f;
  // 16 when unleash starts, then down by one a frame.
  int32_t label_fade = 0;
  CNumFont_BCReactor digits;

 protected:
  int32_t BasePriority() const override;

 private:
  void PlaceUnleashGlows();
  bool FlashAllowed() const;
};

// The bar origin of each side's gauges.
inline constexpr int32_t kLifeBarX[2] = {144, 696};
inline constexpr int32_t kExmBarX[2] = {114, 870};

}  // namespace hud
