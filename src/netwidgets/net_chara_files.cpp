/*
 * Builds the paths of a character's palette and avatar files from its short name and loads them.
 * Both loads give up on an empty name. LoadPalette is content with whichever part files exist,
 * while LoadAvatar needs its whole chain, from project to data files to sheet, and hands the
 * result over only at the end.
 */
#include "netwidgets/net_chara_files.h"

#include "core/game_file.h"
#include "gfx/chara_set.h"

namespace netwidgets {

NetAvatarData::~NetAvatarData() { gfx::Mrv6Set_Release(&set); }

std::string NetAvatarPath(const std::string& short_name) {
  return "./grpdat/Network/new/avater/ava_" + short_name + ".txt";
}

std::string NetCharaPaletteBase(const std::string& short_name) { return "./data/" + short_name + "/" + short_name; }

bool NetCharaFiles::LoadPalette(int32_t chara, chardata::CCharaPalette* out) {
  out->Release();
  const std::string name = ShortName(chara);
  if (name.empty()) return false;
  const std::string base = NetCharaPaletteBase(name);
  bool any = false;
  for (int32_t part = 0; part < chardata::CCharaPalette::kParts; ++part) {
    const std::string path = part == 0 ? base + ".pal" : base + "_p" + std::to_string(part) + ".pal";
    if (!core::FileExists(path.c_str())) continue;
    // LoadFile stands left of the || so that it runs for every part found; the other way round,
    // the first success would skip the later parts.
    any = out->LoadFile(path, part) || any;
  }
  if (any) out->SetCurrent(0, 0);
  return any;
}

bool NetCharaFiles::LoadAvatar(int32_t chara, NetAvatarData* out) {
  const std::string name = ShortName(chara);
  if (name.empty()) return false;
  const std::string path = NetAvatarPath(name);
  if (!core::FileExists(path.c_str())) return false;
  std::unique_ptr<chardata::Mrv6Project> project(chardata::LoadMrv6ProjectIni(path.c_str()));
  if (project == nullptr || project->data_files.empty()) return false;
  chardata::Mrv6Set set;
  set.list = chardata::Mrv6_LoadDataFiles(project.get());
  if (set.list == nullptr) return false;
  // Without its sheet the avatar would draw nothing: it counts as not
  // loaded rather than as a blank figure.
  if (!gfx::Mrv6Set_Load(&set, project.get()) || set.sheet == nullptr) {
    gfx::Mrv6Set_Release(&set);
    return false;
  }
  // Reached only once everything has loaded, so a failure above leaves the avatar already in out
  // as it was. Its old set is released before the assignment overwrites it.
  gfx::Mrv6Set_Release(&out->set);
  out->set = set;
  out->project = std::move(project);
  return true;
}

}  // namespace netwidgets
