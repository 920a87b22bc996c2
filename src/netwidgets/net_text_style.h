// Network text styles (namespace netwidgets).
//
// A `CNetworkTextStyle` marks which settings of a `NetworkTextState` a text
// wants, and their values. Apply writes the marked ones; Restore puts the
// marked ones back to their defaults (a flag counts for Restore only when it
// is exactly 1), so that between drawers every setting is at its default.
// Drawers build a preset right before drawing, apply, draw, restore.
//
// A style handed to a widget through a `TextStyleHolder` is used once: the
// styled draw (`StyledTextScope`) restores and zeroes it afterwards, and the
// caller fills it again before the next draw.
#pragma once

#include <cstdint>

#include "netwidgets/net_text.h"

namespace netwidgets {

inline constexpr uint32_t kHighlightColour = 0xFFFFE860;
inline constexpr uint32_t kSmallGreyColour = 0xFF808080;
inline constexpr int32_t kSmallScale = 80;
inline constexpr int32_t kCaptionSize = 18;

struct CNetworkTextStyle {
  uint8_t setAlignment = 0, setColour = 0, setEdgeColour = 0, setScale = 0, setSize = 0, setOutline = 0;
  uint8_t setUnused = 0;  // kept zero by every preset; nothing drawn reads it
  uint8_t setGrouping = 0, setFont = 0;
  int32_t alignment = 0;
  uint32_t colour = 0, edgeColour = 0;
  int32_t scaleX = 0, scaleY = 0;
  int32_t size = 0;
  uint8_t outline = 0, unusedValue = 0, grouping = 0;
  int32_t font = 0;

  // Writes every marked setting (both the main and the number fields where
  // both exist); a size is converted with the fonts in effect before a
  // marked font is written.
  void Apply(NetworkText& text) const;
  // Every setting whose flag is exactly 1 back to its default.
  void Restore(NetworkText& text) const;
  void Zero() { *this = CNetworkTextStyle(); }
  // Restore, then zero the record.
  void RestoreAndClear(NetworkText& text);

  // Presets: each but SetFont3 first restores and clears.
  void SetDefault(NetworkText& text);
  void SetHighlight(NetworkText& text);
  void SetHighlightAlpha(NetworkText& text, uint8_t alpha);
  void SetFade(NetworkText& text, uint8_t alpha);
  void SetSmall(NetworkText& text);
  void SetSmallGrey(NetworkText& text);
  void SetSmallHighlight(NetworkText& text);
  void ResetToSize18(NetworkText& text);
  void SetFont3() { MarkFont(3); }

  // Single-setting markers.
  void MarkColour(uint32_t c) { setColour = 1, colour = c; }
  void MarkEdgeColour(uint32_t c) { setEdgeColour = 1, edgeColour = c; }
  void MarkScale(int32_t x, int32_t y) { setScale = 1, scaleX = x, scaleY = y; }
  void MarkSize(int32_t px) { setSize = 1, size = px; }
  void MarkFont(int32_t slot) { setFont = 1, font = slot; }
  void MarkAlignment(int32_t a) { setAlignment = 1, alignment = a; }
  void MarkGrouping(bool on) { setGrouping = 1, grouping = on ? 1 : 0; }
  void MarkOutline(bool on) { setOutline = 1, outline = on ? 1 : 0; }
};

// The current height of font 0 (its base height at its own scale).
int32_t CurrentFont0Height(NetworkText& text);

// Scale marked: scaleY x 18 / 100; else size marked: size; else 18.
int32_t TextHeightOfStyle(const CNetworkTextStyle& style);

// A style owned elsewhere (may be null); the value widgets hold one.
struct TextStyleHolder {
  CNetworkTextStyle* style = nullptr;

  void Apply(NetworkText& text) const {
    if (style) style->Apply(text);
  }
  // Restores and zeroes the held style; the pointer stays.
  void Reset(NetworkText& text) {
    if (style) style->RestoreAndClear(text);
  }
  void Set(NetworkText& text, CNetworkTextStyle* s) {
    Reset(text);
    style = s;
  }
  void Release(NetworkText& text) {
    Reset(text);
    style = nullptr;
  }
};

// The styled draw of every widget that takes a holder: the held style, or
// the default preset when none is held, applied for the scope's life; at
// its end both are restored and zeroed.
class StyledTextScope {
 public:
  StyledTextScope(NetworkText& text, TextStyleHolder& holder);
  ~StyledTextScope();
  StyledTextScope(const StyledTextScope&) = delete;
  StyledTextScope& operator=(const StyledTextScope&) = delete;
  // The style in use: the held one or the scope's own default.
  const CNetworkTextStyle& Style() const { return holder_.style ? *holder_.style : own_; }

 private:
  NetworkText& text_;
  TextStyleHolder& holder_;
  CNetworkTextStyle own_;
};

}  // namespace netwidgets
