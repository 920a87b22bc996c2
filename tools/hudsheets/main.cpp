// hudsheets_tool <data root>: writes the head-up display's pictures
// ("grpdat/Cockpit/gauge_00.png" ..., the effect pictures
// "gauge_ef00.pat" and "gauge_ef01.pat") and the demo fighters' portraits
// ("grpdat/Cockpit/chara/gauge_chr000.png" ...) and the score bonus rows'
// sheet ("grpdat/System/sys_sprite00.png") below the data root.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "gfx/image_codec.h"
#include "gfx/pat_file.h"
#include "hudsheets_writers.h"
#include "writers.h"

using namespace gfx;

namespace {

// The image is encoded in memory before the file is opened. Returns false after printing the path
// when the stream has failed, so the caller can carry on with the other pictures.
bool WritePng(const std::filesystem::path& path, const gfx::DecodedImage& img) {
  const std::vector<uint8_t> png = gfx::EncodePng(img.width, img.height, img.pixels.data());
  std::error_code ec;
  // The error code keeps this call from throwing; a folder that could not be made shows up as a
  // stream that fails to open below.
  std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  if (!out) {
    std::fprintf(stderr, "hudsheets_tool: cannot write %s\n", path.string().c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: hudsheets_tool <data root>\n");
    return 2;
  }
  const std::filesystem::path cockpit = std::filesystem::path(argv[1]) / "grpdat" / "Cockpit";
  bool ok = true;
  for (int sheet : {0, 2, 3}) {
    char name[32];
    std::snprintf(name, sizeof name, "gauge_%02d.png", sheet);
    // The write stands left of the && so that it still runs after an earlier failure; ok can only
    // go from true to false.
    ok = WritePng(cockpit / name, hudsheets::MakeGaugeSheet(sheet)) && ok;
  }
  struct Effects {
    const char* name;
    CPatData* (*make)();
  };
  // These files are opened without creating folders, so the gauge sheets must come first: WritePng
  // makes the Cockpit folder for them.
  for (const Effects& e : {Effects{"gauge_ef01.pat", hudsheets::MakeCockpitEffects},
                           Effects{"gauge_ef00.pat", hudsheets::MakeGrvEffects}}) {
    CPatData* pic = e.make();
    const std::vector<uint8_t> pat = chardata::WritePatFile(*pic, true);
    // The picture belongs to this loop, and the bytes in pat no longer need it.
    FreePatData(pic);
    std::ofstream out(cockpit / e.name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(pat.data()), static_cast<std::streamsize>(pat.size()));
    if (!out) {
      std::fprintf(stderr, "hudsheets_tool: cannot write %s\n", e.name);
      ok = false;
    }
  }
  // The quick battle's fighters are character numbers 0 and 1.
  struct Fighter {
    const char* name;
    uint32_t colour;
  };
  const Fighter fighters[] = {{"DEMO A", 0xFF3070D0u}, {"DEMO B", 0xFFD04830u}};
  // The index becomes the file's number, so the array's order matters: DEMO B, at 1, goes to
  // gauge_chr001.png.
  for (int i = 0; i < 2; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "gauge_chr%03d.png", i);
    ok = WritePng(cockpit / "chara" / name, hudsheets::MakePortraitSheet(fighters[i].name, fighters[i].colour)) && ok;
  }
  ok = WritePng(std::filesystem::path(argv[1]) / "grpdat" / "System" / "sys_sprite00.png", hudsheets::MakeScoreBonusSheet()) &&
       ok;
  // 1 means at least one file failed, while 2 above is kept for wrong arguments.
  return ok ? 0 : 1;
}
