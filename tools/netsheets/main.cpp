// netsheets_tool <data root>: writes the network menus' pictures below the
// data root: "grpdat/Network/network_icon00.png".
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
  std::error_code ec;
  std::filesystem::create_directories(root / "grpdat/Network", ec);
  const netsheets::Picture icons = netsheets::MakeNetworkIconSheet();
  const bool ok =
      chardata::WritePng((root / "grpdat/Network/network_icon00.png").string(), icons.argb, icons.width, icons.height);
  if (!ok) std::fprintf(stderr, "netsheets_tool: a picture could not be written\n");
  return ok ? 0 : 1;
}
