// Public header of src/scene (namespace scene).
// Button-glyph tags inside screen texts ("%OK%", "%DPAD_V%" ...), the
// button glyph sheet's rectangles, the key guide that alternates between
// button pictures and keyboard keys every 4 seconds, and numbers with
// thousands separators.
#pragma once

#include <cstddef>
#include <cstdint>

namespace scene {

inline constexpr int32_t kGlyphCount = 27;

struct GlyphRect {
  int32_t width, height, source_x, source_y;
};
// The rectangle of a button glyph in the sheet; null out of range.
const GlyphRect* GetGlyphRect(int32_t glyph);

// The glyph of the tag at text, or -1 (no tag, or tags disabled). tagLength
// (optional) receives the tag's length. kind5To8: the font's code-page kind
// is 5..8 (the trademark sign has its own picture there).
int32_t ParseGlyphTag(const char* text, bool kind5To8, size_t* tagLength);
void SetGlyphTagsDisabled(bool disabled);
bool GetGlyphTagsDisabled();

// Unsigned value with thousands separators: 999, 1,000, 1,234,567.
void FormatNumberWithCommas(uint32_t value, char out[32]);

// What the key guide consults each time it switches or applies its mode:
// the frame's value, which the frame loop builds from the scene, the mode
// and the pads and hands to the step (the defaults stand for a game with no
// scene running: title pads, player 1's keys).
struct KeyGuideInputs {
  int32_t scene = 0;
  int32_t game_mode = 0;
  int32_t pausing_player = 0;
  int32_t menu_pad = 0;
  int32_t pausing_side_pad = 0;  // the side-pad table entry of the pausing player
  int32_t both_blocks = 1;       // 0: alternate with keyboard block 0 only
  // The players last used the keyboard (no pad since): while the guide
  // alternates, it stays on the keyboard's keys, since a player who has no
  // pad in hand cannot read a pad's buttons.
  bool keyboard_in_use = false;
};
// The clock: now() in ticks of the given frequency per second. Null restores
// the monotonic millisecond clock.
using KeyGuideClock = uint64_t (*)();
void KeyGuide_SetClock(KeyGuideClock now, uint64_t frequency);

void SetKeyGuideMode(int32_t mode, const KeyGuideInputs& in);
// The options' key-guide setting (0 alternate, 1 button glyphs only,
// 2 keyboard keys only); the options screen writes it, the frame hands it
// to SetKeyGuideMode.
void SetKeyGuideSetting(int32_t setting);
int32_t GetKeyGuideSetting();
// The frame's key-guide step: the setting into the mode, then the cycle.
void StepKeyGuideFrame(const KeyGuideInputs& in);
void ApplyKeyGuideMode(const KeyGuideInputs& in);
void UpdateKeyGuideCycle(const KeyGuideInputs& in);
int32_t GetKeyGuideDisplay();
int32_t GetKeyGuideMode();
void ResetKeyGuideDisplay();
// Back to the start state: display 0, mode not set yet, switch time 0.
void KeyGuide_ResetAll();
// False in the scenes where every display is reachable (3, 5, 22, 44, 45, 46).
bool KeyGuide_IsRestrictedScene(int32_t scene);

}  // namespace scene
