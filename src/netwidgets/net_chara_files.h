// Where the network menus' character pictures find their characters
// (namespace netwidgets): the short names of the character table, the
// colour edit information's part lists, and the loading of a character's
// palettes and of its avatar's character data by those names. The owner of
// the network menu (which knows the character table) hands one in; the
// loads run on the resource set's loader thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chardata/chara_palette.h"
#include "chardata/mrv6_file.h"
#include "chardata/palette_set.h"

namespace netwidgets {

// An avatar's loaded character data: its project, and its pattern table
// with the sheet and part pictures it draws with (the set's list).
struct NetAvatarData {
  NetAvatarData() = default;
  ~NetAvatarData();
  NetAvatarData(const NetAvatarData&) = delete;
  NetAvatarData& operator=(const NetAvatarData&) = delete;
  std::unique_ptr<chardata::Mrv6Project> project;
  chardata::Mrv6Set set;
};

class NetCharaFiles {
 public:
  virtual ~NetCharaFiles() = default;
  // The character numbers of the character table's display order: the
  // characters the avatars are made for and whose missing faces are named.
  virtual std::vector<int32_t> DisplayOrder() = 0;
  // The character's short name ("" for a number the table does not hold).
  virtual std::string ShortName(int32_t chara) = 0;
  // Which palette indexes make up each part of a character; null: none.
  virtual const chardata::ColorEditPartLists* PartLists() = 0;
  // The character's palettes, "./data/<name>/<name>.pal" with its part files
  // "<name>_p<k>.pal"; false (`out` released) when none loads.
  virtual bool LoadPalette(int32_t chara, chardata::CCharaPalette* out);
  // The avatar's character data, "./grpdat/Network/new/avater/ava_<name>.txt"
  // with the data files, sheet and part pictures it lists; false (`out`
  // untouched) when any of them does not load.
  virtual bool LoadAvatar(int32_t chara, NetAvatarData* out);
};

std::string NetAvatarPath(const std::string& short_name);
std::string NetCharaPaletteBase(const std::string& short_name);

}  // namespace netwidgets
