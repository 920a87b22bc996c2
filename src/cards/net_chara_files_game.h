// The network menus' character files over the game's character table
// (namespace cards): the short names the avatars and dot faces are found
// by, and the colour edit information's part lists the owner loaded.
#pragma once

#include <string>

#include "netwidgets/net_chara_files.h"

namespace cards {

class GameNetCharaFiles final : public netwidgets::NetCharaFiles {
 public:
  // `parts` (may be null) outlives the object.
  explicit GameNetCharaFiles(const chardata::ColorEditPartLists* parts) : parts_(parts) {}
  std::string ShortName(int32_t chara) override;
  const chardata::ColorEditPartLists* PartLists() override { return parts_; }

 private:
  const chardata::ColorEditPartLists* parts_;
};

}  // namespace cards
