// syssheets_tool <data root>: writes the system picture sheets
// ("grpdat/System/sys_win00.png" ...), the demo logo and
// "grpdat/System/cursor_ef00.pat" and the lesson menu's background
// "grpdat/tutorial/tutorial_bg00.pat" below the data root.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "gfx/image_codec.h"
#include "gfx/pat_file.h"
#include "scene/sys_window.h"
#include "syssheets_writers.h"
#include "writers.h"

using namespace gfx;
using namespace scene;

namespace {

bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::error_code ec;
  // The error code is deliberately left unread: when the folder cannot be made, opening the file
  // below fails and the stream test reports it. An existing folder is no error.
  std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A failed open already leaves the stream in a failed state, so this one test covers opening as
  // well as writing.
  if (!out) {
    std::fprintf(stderr, "syssheets_tool: cannot write %s\n", path.string().c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: syssheets_tool <data root>\n");
    return 2;
  }
  const std::filesystem::path root = argv[1];
  bool ok = true;
  for (int32_t sheet = 0; sheet < kSysSheetCount; ++sheet) {
    const gfx::DecodedImage img = syssheets::MakeSheet(sheet);
    const std::vector<uint8_t> png = gfx::EncodePng(img.width, img.height, img.pixels.data());
    // WriteFile stands left of && so that it runs even when ok is already false; swapped round,
    // one failed sheet would skip writing the later ones.
    ok = WriteFile(root / (std::string(SysSheetPath(sheet)) + ".png"), png) && ok;
  }
  const gfx::DecodedImage logo = syssheets::MakeDemoLogo();
  ok = WriteFile(root / syssheets::kDemoLogoPath, gfx::EncodePng(logo.width, logo.height, logo.pixels.data())) && ok;
  const gfx::DecodedImage monitor = syssheets::MakeMonitorSheet();
  ok = WriteFile(root / syssheets::kMonitorPath, gfx::EncodePng(monitor.width, monitor.height, monitor.pixels.data())) &&
       ok;
  // The picture comes back as a raw pointer that this function must release with FreePatData,
  // after WritePatFile has read it. A failed write does not return early, so the release still
  // happens.
  CPatData* cursor = syssheets::MakeCursorPicture();
  ok = WriteFile(root / kSysCursorPath, chardata::WritePatFile(*cursor, true)) && ok;
  FreePatData(cursor);
  CPatData* background = syssheets::MakeTutorialBackground();
  ok = WriteFile(root / syssheets::kTutorialBackgroundPath, chardata::WritePatFile(*background, true)) && ok;
  FreePatData(background);
  // Exit code 1 means at least one write failed, 2 a wrong argument count.
  return ok ? 0 : 1;
}
