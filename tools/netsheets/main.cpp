// netsheets_tool <data root>: writes the network menus' pictures below the
// data root: the grade icon sheet "grpdat/Network/network_icon00.png" and
// every other sheet of the menu's resource set.
#include <cstdio>
#include <filesystem>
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
  return ok ? 0 : 1;
}
