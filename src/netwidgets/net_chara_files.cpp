#include "netwidgets/net_chara_files.h"

#include "core/game_file.h"

namespace netwidgets {

NetAvatarData::~NetAvatarData() {
  if (patterns != nullptr) chardata::FreeMrv6Data(patterns);
}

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
  chardata::Mrv6DataList* patterns = chardata::Mrv6_LoadDataFiles(project.get());
  if (patterns == nullptr) return false;
  if (out->patterns != nullptr) chardata::FreeMrv6Data(out->patterns);
  out->patterns = patterns;
  out->project = std::move(project);
  return true;
}

}  // namespace netwidgets
