// Public header of src/battle/objects (namespace battle).
// A fighter's talk balloon: a short line of text that follows a character
// (or stands at a fixed place on the screen) for a number of frames after
// an optional delay. Move scripts set it (the effect table's message calls);
// the battle steps it with the fighter; the battle view draws it.
//
// The balloon's place is kept as offsets: from the owner's position in its
// facing, in pixels (anchored), from the owner's screen point, or, without
// an owner, the screen point itself. Everything but the font size is battle
// state: the balloon travels in its fighter's block of the battle state
// image (164 bytes: nine words from elapsed to flags, the owner as a link,
// then the text bytes).
#pragma once

#include <cstddef>
#include <cstdint>

namespace battle {

struct CHARA_DATA;
struct CBtlCamera;

class CBtlTalk {
 public:
  static constexpr size_t kTextBytes = 128;  // at most 127 and a terminator
  static constexpr int32_t kDefaultFontSize = 18;
  // Flag bits of the kind given with a text.
  static constexpr int32_t kFlagBox = 1;         // a dark box behind the text
  static constexpr int32_t kFlagAlwaysShown = 2; // draws while the HUD is hidden too

  CBtlTalk() { Clear(); }

  // No owner, offsets, times, delay, flags and font size 0, no text.
  void Clear();
  // time = remaining = frames; the text copied (null reads as empty), cut on
  // a character boundary when longer than 127 bytes; default font size.
  void SetText(const char* text, int32_t frames);
  // Offsets; with an owner the balloon then follows it anchored.
  void SetOffsets(int32_t x_arg, int32_t y_arg);
  // Unless anchored, the balloon stays where it is on the screen while its
  // owner becomes `new_owner` (null: fixed on the screen).
  // `camera` is the battle's camera the owner is seen through.
  void UpdatePosition(const CBtlCamera& camera, CHARA_DATA* new_owner);
  // Stores the screen point (sx, sy) as offsets from the owner's screen
  // point, or as the point itself without an owner.
  void ComputeScreenPos(const CBtlCamera& camera, int32_t sx, int32_t sy);
  // Where it stands on the 1280 x 720 screen now.
  void ScreenPos(const CBtlCamera& camera, int32_t* sx, int32_t* sy) const;
  // The delay counts down first, then the remaining time; the elapsed count
  // rises on every call. Returns what is left in the counter it stepped.
  int32_t Step();
  // Whether the battle view draws it: time left, and either the view
  // forces it or the always-shown flag is set.
  bool ShouldDraw(bool force) const;
  // The drawn text's left edge for a text `width` pixels wide centred at x:
  // kept between 48 and 1232.
  static int32_t LeftEdge(int32_t x, int32_t width);

  int32_t elapsed = 0;
  CHARA_DATA* owner = nullptr;
  int32_t anchored = 0;
  int32_t x = 0, y = 0;
  int32_t time = 0;
  int32_t remaining = 0;
  int32_t delay = 0;
  int32_t flags = 0;
  int32_t font_size = 0;  // 0: kDefaultFontSize
  char text[kTextBytes] = {};
};

}  // namespace battle
