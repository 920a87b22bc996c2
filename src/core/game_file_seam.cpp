#include "core/game_file_seam.h"

#include <string>

#include "core/save_file.h"

namespace {

std::string HostPathOf(const char* path) {
  std::string p = path;
  for (char& c : p) {
    if (c == '\\') c = '/';
  }
  if (p.compare(0, 2, "./") == 0) p.erase(0, 2);
  return p;
}

}  // namespace

bool GameFileSeam_Locate(const char* path, std::string* host_file, uint64_t* offset, uint64_t* size) {
  if (path == nullptr || *path == '\0') return false;
  *host_file = HostPathOf(path);
  *offset = 0;
  *size = 0;
  return true;
}

bool GameFileSeam_ReadWhole(const char* path, std::vector<uint8_t>* out) {
  out->clear();
  if (path == nullptr || *path == '\0') return false;
  return ReadHostFile(HostPathOf(path), out);
}
