// Feeds arbitrary bytes to the pack-index checker; whatever it accepts is
// registered and looked up, so the in-place lookups run over every image the
// checker lets through.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/pack_index.h"

using namespace core;

namespace {

void RunOne(const uint8_t* data, size_t size) {
  std::string error;
  if (!PackIndexView::Validate(data, size, &error)) return;
  PackIndexView view(data, size);
  std::vector<std::string> paths;
  for (int32_t d = 0; d < view.DirectoryCount() && paths.size() < 16; ++d) {
    std::string folder(view.FolderPath(d));
    int32_t first = view.FolderFirstFile(d);
    for (int32_t f = first; f < first + view.FolderFileCount(d) && paths.size() < 16; ++f) {
      std::string name(view.FileName(f));
      paths.push_back(folder.empty() ? name : folder + "\\" + name);
      (void)view.FileSize(f);
      (void)view.FileOffset(f);
    }
    paths.push_back(folder + "\\missing");
  }
  ClearPackIndexTable();
  if (!RegisterPackIndex(std::vector<uint8_t>(data, data + size), &error)) __builtin_trap();
  PackEntryInfo info;
  for (const std::string& p : paths) {
    LookupPackIndex(p.c_str(), &info);
    PackFolderExists(p.c_str());
  }
  ClearPackIndexTable();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RunOne(data, size);
  // Random bytes almost never pass as an index; a copy with small counts
  // gets the same bytes past the checker far more often.
  if (size >= 64) {
    std::vector<uint8_t> tamed(data, data + size);
    tamed[0] &= 7;
    tamed[1] = tamed[2] = tamed[3] = 0;
    tamed[12 + tamed[4] % 8] = 0;
    const size_t dirs = tamed[0];
    const size_t files = 64 + dirs * 128;
    for (size_t d = 0; d < dirs && 64 + d * 128 + 8 <= size; ++d) {
      size_t rec = 64 + d * 128;
      tamed[rec] &= 7;
      tamed[rec + 4] &= 7;
      for (size_t k = 1; k < 4; ++k) tamed[rec + k] = tamed[rec + 4 + k] = 0;
      if (rec + 128 <= size) tamed[rec + 12 + tamed[rec + 8] % 116] = 0;
      // Terminate the names of the file records this folder lists.
      for (size_t f = tamed[rec + 4]; f < size_t{tamed[rec + 4]} + tamed[rec]; ++f) {
        size_t at = files + f * 80;
        if (at + 80 <= size) tamed[at + 16 + tamed[at] % 64] = 0;
      }
    }
    RunOne(tamed.data(), tamed.size());
  }
  return 0;
}
