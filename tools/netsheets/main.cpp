// netsheets_tool <data root>: writes the network menus' pictures below the
// data root: the grade icon sheet "grpdat/Network/network_icon00.png",
// every other sheet of the menu's resource set, and the window frames'
// pattern files network00.pat and network_win00.pat, and the demo
// fighters' dot faces, profile pictures and illustrations.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "netsheets.h"
#include "writers.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: netsheets_tool <data root>\n");
    return 2;
  }
  const std::filesystem::path root = argv[1];
  std::vector<netsheets::NamedPicture> all = netsheets::MakeResourceSheets();
  all.push_back({"grpdat/Network/network_icon00.png", netsheets::MakeNetworkIconSheet()});
  // The demo fighters' profile pictures (characters 0 and 1).
  all.push_back({"grpdat/Network/new/prof_chr/prof_chr000.png", netsheets::MakeProfilePicture(0)});
  all.push_back({"grpdat/Network/new/prof_chr/prof_chr001.png", netsheets::MakeProfilePicture(1)});
  bool ok = true;
  for (const netsheets::NamedPicture& named : all) {
    const std::filesystem::path path = root / named.path;
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    const netsheets::Picture& p = named.picture;
    if (!chardata::WritePng(path.string(), p.argb, p.width, p.height)) {
      std::fprintf(stderr, "netsheets_tool: %s could not be written\n", path.string().c_str());
      ok = false;
    }
  }
  // The window frames: the menu's part data and the window parts.
  for (const char* name : {"grpdat/Network/new/network00.pat", "grpdat/Network/new/network_win00.pat"}) {
    gfx::CPatData* pat = netsheets::MakeWindowPatterns();
    const std::vector<uint8_t> bytes = chardata::WritePatFile(*pat, true);
    gfx::FreePatData(pat);
    std::ofstream out(root / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "netsheets_tool: %s could not be written\n", name);
      ok = false;
    }
  }
  // The demo fighters' illustrations beside the menus.
  for (int32_t chara = 0; chara < 2; ++chara) {
    char name[64];
    std::snprintf(name, sizeof name, "grpdat/Network/new/net_chr/net_chr%03d.pat", static_cast<int>(chara));
    std::error_code ec;
    std::filesystem::create_directories((root / name).parent_path(), ec);
    gfx::CPatData* pat = netsheets::MakeIllustrationPatterns(chara);
    const std::vector<uint8_t> bytes = chardata::WritePatFile(*pat, true);
    gfx::FreePatData(pat);
    std::ofstream out(root / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
      std::fprintf(stderr, "netsheets_tool: %s could not be written\n", name);
      ok = false;
    }
  }
  // The demo fighters' dot faces (characters 0 and 1).
  for (int32_t chara = 0; chara < 2; ++chara) {
    for (int32_t side = 1; side <= 2; ++side) {
      char name[64];
      std::snprintf(name, sizeof name, "grpdat/Network/dot_face/face_chr%03d_%dp.bmp", static_cast<int>(chara),
                    static_cast<int>(side));
      std::error_code ec;
      std::filesystem::create_directories((root / name).parent_path(), ec);
      const std::vector<uint8_t> bytes = netsheets::MakeDotFaceBmp(chara, side);
      std::ofstream out(root / name, std::ios::binary);
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      if (!out) {
        std::fprintf(stderr, "netsheets_tool: %s could not be written\n", name);
        ok = false;
      }
    }
  }
  return ok ? 0 : 1;
}
