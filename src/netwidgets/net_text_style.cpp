/*
 * Carries the settings marked in a style into the shared text state and takes them out again. The
 * presets first undo and zero whatever the record still marks, then mark their own settings;
 * nothing reaches the text state until Apply. Restore reads the same flags that Apply used, so a
 * record must not be zeroed or refilled by hand between the two. StyledTextScope wraps that
 * pairing around one draw.
 */
#include "netwidgets/net_text_style.h"

namespace netwidgets {

void CNetworkTextStyle::Apply(NetworkText& text) const {
  NetworkTextState& s = text.State();
  if (setAlignment) s.alignment = s.numberAlignment = NetTextAlignOf(alignment);
  if (setColour) s.textColour = s.numberColour = colour;
  if (setEdgeColour) s.edgeColour = edgeColour;
  if (setScale) {
    s.scaleX = s.numberScaleX = scaleX;
    s.scaleY = s.numberScaleY = scaleY;
  }
  // The size goes in before the font below: it is converted with the
  // previous fonts' base heights.
  if (setSize) {
    text.SetTextDrawSize(size);
    text.SetTextMeasureSize(size);
  }
  if (setOutline) s.glyphOutline = outline != 0;
  if (setGrouping) s.digitGrouping = grouping != 0;
  if (setFont) s.mainFont = s.numberFont = font;
}

// Works from the flags alone and remembers no earlier values: a setting changed by someone else
// before Apply is lost, not brought back. A marked size is undone through the scales, as a marked
// scale is, with 100 as the neutral value.
void CNetworkTextStyle::Restore(NetworkText& text) const {
  NetworkTextState& s = text.State();
  const NetworkTextState defaults;
  if (setAlignment == 1) s.alignment = s.numberAlignment = kAlignLeft;
  if (setColour == 1) s.textColour = s.numberColour = defaults.textColour;
  if (setEdgeColour == 1) s.edgeColour = defaults.edgeColour;
  if (setScale == 1 || setSize == 1) s.scaleX = s.scaleY = s.numberScaleX = s.numberScaleY = 100;
  if (setOutline == 1) s.glyphOutline = true;
  if (setGrouping == 1) s.digitGrouping = false;
  // Back to slot 0, not to -1 (the current font).
  if (setFont == 1) s.mainFont = s.numberFont = 0;
}

void CNetworkTextStyle::RestoreAndClear(NetworkText& text) {
  // Restore has to run first, since Zero wipes the flags that tell it what to undo.
  Restore(text);
  Zero();
}

int32_t CurrentFont0Height(NetworkText& text) { return text.Fonts().BaseHeight(0); }

void CNetworkTextStyle::SetDefault(NetworkText& text) {
  RestoreAndClear(text);
  MarkSize(CurrentFont0Height(text));
}

void CNetworkTextStyle::SetHighlight(NetworkText& text) {
  SetDefault(text);
  MarkColour(kHighlightColour);
}

void CNetworkTextStyle::SetHighlightAlpha(NetworkText& text, uint8_t alpha) {
  SetDefault(text);
  // The low 24 bits of the shifted alpha are zero, so the sum acts as an OR: alpha 0x80 gives
  // 0x80FFE860, and 0xFF gives kHighlightColour.
  MarkColour((uint32_t{alpha} << 24) + 0xFFE860u);
}

void CNetworkTextStyle::SetFade(NetworkText& text, uint8_t alpha) {
  SetDefault(text);
  MarkColour((uint32_t{alpha} << 24) + 0xFFFFFFu);
  // The edge is black with the text's own alpha, so both fade together.
  MarkEdgeColour(uint32_t{alpha} << 24);
}

void CNetworkTextStyle::SetSmall(NetworkText& text) {
  RestoreAndClear(text);
  MarkScale(kSmallScale, kSmallScale);
  MarkFont(0);
}

void CNetworkTextStyle::SetSmallGrey(NetworkText& text) {
  SetSmall(text);
  MarkColour(kSmallGreyColour);
}

void CNetworkTextStyle::SetSmallHighlight(NetworkText& text) {
  SetSmall(text);
  MarkColour(kHighlightColour);
}

void CNetworkTextStyle::ResetToSize18(NetworkText& text) {
  RestoreAndClear(text);
  MarkSize(kCaptionSize);
}

int32_t TextHeightOfStyle(const CNetworkTextStyle& style) {
  // The scale wins when both are marked. The division truncates: the small scale of 80 gives 80 *
  // 18 / 100 = 14.
  if (style.setScale) return style.scaleY * kCaptionSize / 100;
  if (style.setSize) return style.size;
  return kCaptionSize;
}

StyledTextScope::StyledTextScope(NetworkText& text, TextStyleHolder& holder) : text_(text), holder_(holder) {
  // With a held style own_ stays zeroed, so restoring it in the destructor changes nothing; the
  // text and the holder must outlive the scope.
  if (!holder_.style) own_.SetDefault(text_);
  Style().Apply(text_);
}

StyledTextScope::~StyledTextScope() {
  own_.RestoreAndClear(text_);
  holder_.Reset(text_);
}

}  // namespace netwidgets
