// panim_tool <data root>: writes "grpdat/System/nowloading.pat",
// "grpdat/System/sys_combo00.png" and
// "System/str_jp/sysstring.ini" and "System/str_jp/IpPlusDialog.csv" below
// the data root.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gfx/pat_file.h"
#include "panim_writers.h"
#include "writers.h"

using namespace gfx;

namespace {

bool WriteFile(const std::filesystem::path& path, const void* data, size_t size) {
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) {
    std::fprintf(stderr, "panim_tool: cannot write %s\n", path.string().c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: panim_tool <data root>\n");
    return 2;
  }
  const std::filesystem::path root = argv[1];
  CPatData* pic = panim_tools::MakeNowLoadingPicture();
  const std::vector<uint8_t> pat = chardata::WritePatFile(*pic, true);
  FreePatData(pic);
  const std::string ini = panim_tools::MakeSystemStringIni();
  if (ini.empty()) return 1;
  bool ok = WriteFile(root / "grpdat/System/nowloading.pat", pat.data(), pat.size());
  const gfx::DecodedImage combo = panim_tools::MakeComboSheet();
  const std::vector<uint8_t> png = gfx::EncodePng(combo.width, combo.height, combo.pixels.data());
  ok = WriteFile(root / "grpdat/System/sys_combo00.png", png.data(), png.size()) && ok;
  ok = WriteFile(root / "System/str_jp/sysstring.ini", ini.data(), ini.size()) && ok;
  // The point-gain notice: prefix on row 0, suffix on row 1.
  const std::string gain = "You gained \r\n play points.\r\n";
  ok = WriteFile(root / "System/str_jp/IpPlusDialog.csv", gain.data(), gain.size()) && ok;
  return ok ? 0 : 1;
}
