// Player names in the network menus (namespace netwidgets). Names are
// texts players typed, so they are always drawn raw: no grade tags, no
// button tags, no word replacement. A name is yellow or red by the
// player's state (yellow wins) and at half brightness when dimmed.
#pragma once

#include <cstdint>
#include <string>

#include "netwidgets/net_text.h"

namespace netwidgets {

class NetSheetPainter;

// The storefront persona name of a user id ("" when unknown).
class NetPersonaNames {
 public:
  virtual ~NetPersonaNames() = default;
  virtual std::string PersonaName(uint64_t user_id) = 0;
};
// Persona names are cut to this many bytes before they are drawn.
inline constexpr size_t kNetPersonaNameMax = 259;

inline constexpr uint32_t kNetNameYellow = 0xFFE800;
inline constexpr uint32_t kNetNameRed = 0xFF4040;
// The colour rule from a base colour, and from an alpha over white.
uint32_t NetNameColour(uint32_t colour, bool yellow, bool red, bool dimmed);
uint32_t NetNameColourFromAlpha(uint32_t alpha, bool yellow, bool red, bool dimmed);

struct NetNameItem {
  uint8_t valid = 0;
  uint64_t userId = 0;
  uint8_t red = 0, yellow = 0, dimmed = 0;
  int32_t sizeMode = 0;  // 0 normal, 1 large (30 pixels), other: nothing
};
struct NetIconNameItem {
  uint8_t valid = 0;
  int32_t iconKind = 0, iconVariant = -1;
  NetNameItem name;
};
struct NetEntryName {
  uint64_t userId = 0;
  uint8_t red = 0, yellow = 0, dimmed = 0;
  std::string name;  // as the member entry carries it; empty: the persona name
};

class NetNameDrawer {
 public:
  NetNameDrawer(NetworkText& text, NetSheetPainter& icons, NetPersonaNames& names)
      : text_(text), icons_(icons), names_(names) {}

  int32_t DrawNetworkTextItem(int32_t x, int32_t y, const NetNameItem& item, uint32_t colour, int32_t layer);
  // The icon at (x, y - 4), the name at x + 34; returns the name's width.
  int32_t DrawIconTextItem(int32_t x, int32_t y, const NetIconNameItem& item, uint32_t alpha, int32_t layer);
  int32_t DrawNetEntryNameText(int32_t x, int32_t y, int32_t mode, const NetEntryName& entry, int32_t layer);
  int32_t GetRawNetworkTextWidth(const char* text);
  int32_t GetPersonaNameWidth(uint64_t user_id);
  int32_t GetPersonaNameItemWidth(uint64_t user_id) { return GetPersonaNameWidth(user_id) + 34; }
  // The width reserved for any name.
  static int32_t MeasureNameTextWidthMax() { return 254; }

 private:
  std::string Persona(uint64_t user_id);
  // Settings every name drawer leaves behind.
  void Restore();

  NetworkText& text_;
  NetSheetPainter& icons_;
  NetPersonaNames& names_;
};

}  // namespace netwidgets
