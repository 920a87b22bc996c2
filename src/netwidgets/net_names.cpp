/*
 * Draws and measures player names through one shared text state. Each draw sets the colour, raw
 * mode and font, draws, and then puts fixed defaults back, so callers must set their own colour or
 * font again afterwards. Names come either from the persona lookup by user id or from text carried
 * in an entry; an entry without text is handed to the persona path. Measuring saves and restores
 * the raw flag instead.
 */
#include "netwidgets/net_names.h"

#include "netwidgets/net_sheets.h"

namespace netwidgets {

namespace {

constexpr int32_t kLargeNamePixels = 30;

// Each colour channel is halved by itself and the given alpha is put on top: 0xFFE800 with full
// alpha becomes 0xFF7F7400.
uint32_t Halve(uint32_t c, uint32_t alpha) {
  return alpha | (((c >> 16) & 0xFF) >> 1) << 16 | (((c >> 8) & 0xFF) >> 1) << 8 | ((c & 0xFF) >> 1);
}

}  // namespace

uint32_t NetNameColour(uint32_t colour, bool yellow, bool red, bool dimmed) {
  const uint32_t alpha = colour & 0xFF000000u;
  // Adding is the same as OR here, because alpha has its low 24 bits clear and the name colours
  // have no alpha bits.
  uint32_t c = yellow ? alpha + kNetNameYellow : red ? alpha + kNetNameRed : colour;
  if (dimmed) c = Halve(c, alpha);
  return c;
}

uint32_t NetNameColourFromAlpha(uint32_t alpha, bool yellow, bool red, bool dimmed) {
  return NetNameColour((alpha & 0xFF) << 24 | 0xFFFFFF, yellow, red, dimmed);
}

std::string NetNameDrawer::Persona(uint64_t user_id) {
  std::string name = names_.PersonaName(user_id);
  if (name.size() > kNetPersonaNameMax) name.resize(kNetPersonaNameMax);
  return name;
}

void NetNameDrawer::Restore() {
  NetworkTextState& s = text_.State();
  s.textColour = 0xFFFFFFFF;
  s.mainFont = 0;
  text_.SetRawText(false);
}

int32_t NetNameDrawer::DrawNetworkTextItem(int32_t x, int32_t y, const NetNameItem& item, uint32_t colour,
                                           int32_t layer) {
  // Leaves before any text setting is changed, so the early return needs no Restore.
  if (!item.valid || (item.sizeMode != 0 && item.sizeMode != 1)) return 0;
  NetworkTextState& s = text_.State();
  s.textColour = NetNameColour(colour, item.yellow, item.red, item.dimmed);
  const std::string name = Persona(item.userId);
  text_.SetRawText(true);
  const int32_t language = text_.Fonts().Language();
  // A font set in itemFont replaces the language rule for normal size; large names choose their
  // own font below.
  s.mainFont = s.itemFont == kItemFontByRule ? NetFontByLanguage('A', language) : s.itemFont;
  int32_t w = 0;
  if (item.sizeMode == 0) {
    w = text_.DrawNetworkText(x, y, name.c_str(), layer);
  } else {
    s.glyphOutline = false;
    text_.SetTextDrawSize(kLargeNamePixels);
    s.mainFont = NetFontByLanguage('B', language);
    s.glyphMode = false;
    w = text_.DrawNetworkText(x, y, name.c_str(), layer);
    s.glyphMode = true;
    // Restore does not touch the scale or glyph flags, so the large branch has to reset them
    // itself.
    s.scaleX = s.scaleY = 100;
    s.glyphOutline = true;
  }
  Restore();
  return w;
}

int32_t NetNameDrawer::DrawIconTextItem(int32_t x, int32_t y, const NetIconNameItem& item, uint32_t alpha,
                                        int32_t layer) {
  if (!item.valid) return 0;
  const uint32_t colour = (alpha & 0xFF) << 24 | 0xFFFFFF;
  icons_.DrawNetworkIcon(text_.State().itemIconDrawList, x, y - 4, item.iconKind, item.iconVariant, colour, layer);
  return DrawNetworkTextItem(x + 34, y, item.name, colour, layer);
}

int32_t NetNameDrawer::DrawNetEntryNameText(int32_t x, int32_t y, int32_t mode, const NetEntryName& entry,
                                            int32_t layer) {
  if (entry.name.empty()) {
    NetNameItem item;
    item.valid = 1;
    item.userId = entry.userId;
    item.red = entry.red;
    item.yellow = entry.yellow;
    item.dimmed = entry.dimmed;
    // Any mode but 1 means normal size here, whereas an entry carrying its own name draws nothing
    // for modes outside 0 and 1.
    item.sizeMode = mode == 1 ? 1 : 0;
    return DrawNetworkTextItem(x, y, item, 0xFFFFFFFF, layer);
  }
  if (mode != 0 && mode != 1) return 0;
  NetworkTextState& s = text_.State();
  uint32_t c = entry.yellow ? 0xFF000000u | kNetNameYellow : entry.red ? 0xFF000000u | kNetNameRed : 0xFFFFFFFFu;
  if (entry.dimmed) c = Halve(c, 0xFF000000u);
  s.textColour = c;
  text_.SetRawText(true);
  const int32_t language = text_.Fonts().Language();
  if (mode == 0) {
    s.mainFont = NetFontByLanguage('G', language);
  } else {
    text_.SetTextDrawSize(kLargeNamePixels);
    s.mainFont = NetFontByLanguage('B', language);
  }
  s.glyphOutline = false;
  s.glyphMode = false;
  const int32_t w = text_.DrawNetworkText(x, y, entry.name.c_str(), layer);
  if (mode == 1) s.scaleX = s.scaleY = 100;
  s.glyphOutline = true;
  s.glyphMode = true;
  Restore();
  return w;
}

int32_t NetNameDrawer::GetRawNetworkTextWidth(const char* text) {
  // The caller's flag is kept because a width may be asked for in the middle of other text
  // drawing.
  const bool raw = text_.State().rawText;
  text_.SetRawText(true);
  const int32_t w = text_.GetNetworkTextWidth(text);
  text_.SetRawText(raw);
  return w;
}

int32_t NetNameDrawer::GetPersonaNameWidth(uint64_t user_id) {
  // The temporary string lives until the whole call has finished, so its pointer stays valid while
  // measuring.
  return GetRawNetworkTextWidth(Persona(user_id).c_str());
}

}  // namespace netwidgets
