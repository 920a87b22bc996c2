// announce_tool <data root>: writes the announcers' pictures below the data
// root: "grpdat/Announce/round_d00.pat", "grpdat/Announce/round_tutorial00.pat"
// and the winner's name pictures "grpdat/Announce/rc_cname/rc_cname_<name>.pat"
// of the demo fighters.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "announce_pictures.h"
#include "gfx/pat_file.h"
#include "writers.h"

using namespace gfx;

namespace {

bool WritePicture(const std::filesystem::path& path, CPatData* picture) {
  const std::vector<uint8_t> pat = chardata::WritePatFile(*picture, true);
  FreePatData(picture);
  std::error_code ec;
  std::filesystem::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(pat.data()), static_cast<std::streamsize>(pat.size()));
  if (!out) {
    std::fprintf(stderr, "announce_tool: cannot write %s\n", path.string().c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: announce_tool <data root>\n");
    return 2;
  }
  const std::filesystem::path dir = std::filesystem::path(argv[1]) / "grpdat" / "Announce";
  bool ok = WritePicture(dir / "round_d00.pat", announce_tools::MakeRoundPictures());
  ok = WritePicture(dir / "round_tutorial00.pat", announce_tools::MakeLessonPictures()) && ok;
  // The demo fighters as the winner call names them.
  const std::pair<const char*, const char*> fighters[] = {{"demo_a", "DEMO A"}, {"demo_b", "DEMO B"}};
  for (const auto& [name, shown] : fighters)
    ok = WritePicture(dir / "rc_cname" / (std::string("rc_cname_") + name + ".pat"),
                      announce_tools::MakeNamePictures(shown)) &&
         ok;
  return ok ? 0 : 1;
}
