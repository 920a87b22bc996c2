// The network menus' character files over the game's character table
// (namespace cards): its display order, the short names the avatars and
// dot faces are found by, and the colour edit information's part lists
// the owner loaded. The table is read at start-up, before any network
// menu loads; the loader thread only reads it.
#pragma once

#include <string>
#include <vector>

#include "netwidgets/net_chara_files.h"

namespace cards {

class GameNetCharaFiles final : public netwidgets::NetCharaFiles {
 public:
  // `parts` (may be null) outlives the object.
  explicit GameNetCharaFiles(const chardata::ColorEditPartLists* parts) : parts_(parts) {}
  std::vector<int32_t> DisplayOrder() override;
  std::string ShortName(int32_t chara) override;
  const chardata::ColorEditPartLists* PartLists() override { return parts_; }

 private:
  const chardata::ColorEditPartLists* parts_;
};

}  // namespace cards
