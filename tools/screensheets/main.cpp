// screensheets_tool <data root>: writes the menu cursor
// "grpdat/MainMenuCS/honoo00.pat" and the controller select sheets
// "grpdat/System/sys_controller00.png", "sys_controller_ps4.png" and
// "sys_controller_steam.png" below the data root.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "gfx/pat_file.h"
#include "screensheets.h"
#include "writers.h"

using namespace gfx;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: screensheets_tool <data root>\n");
    return 2;
  }
  const std::filesystem::path root = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(root / "grpdat/MainMenuCS", ec);
  std::filesystem::create_directories(root / "grpdat/System", ec);
  CPatData* cursor = screensheets::MakeSettingCursorPicture();
  bool ok = chardata::WriteFileBytes((root / "grpdat/MainMenuCS/honoo00.pat").string(),
                                     chardata::WritePatFile(*cursor, true));
  FreePatData(cursor);
  const screensheets::Picture panel = screensheets::MakeControllerPanelSheet();
  ok = chardata::WritePng((root / "grpdat/System/sys_controller00.png").string(), panel.argb, panel.width,
                          panel.height) && ok;
  for (int style = 0; style < 2; ++style) {
    const screensheets::Picture pads = screensheets::MakeControllerSheet(style == 1);
    const char* name = style == 1 ? "grpdat/System/sys_controller_ps4.png" : "grpdat/System/sys_controller_steam.png";
    ok = chardata::WritePng((root / name).string(), pads.argb, pads.width, pads.height) && ok;
  }
  if (!ok) std::fprintf(stderr, "screensheets_tool: a picture could not be written\n");
  return ok ? 0 : 1;
}
