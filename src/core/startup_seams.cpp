/*
 * Keeps the data root and the save root as process-wide strings, both "." until set, and passes
 * each new value on to the global function of the same name. ReadGameFileText uses CFileObj to
 * copy one game file into a string.
 */
#include "core/startup_seams.h"

#include <mutex>

#include "core/game_file.h"

namespace seam {
namespace {

std::mutex g_paths_mutex;
std::string& DataRootStorage() {
  static auto* dir = new std::string(".");
  return *dir;
}
std::string& SaveRootStorage() {
  static auto* dir = new std::string(".");
  return *dir;
}

}  // namespace

void SetDataRoot(const std::string& dir) {
  std::lock_guard<std::mutex> lock(g_paths_mutex);
  DataRootStorage() = dir;
  ::SetDataRoot(dir);
}
void SetSaveRoot(const std::string& dir) {
  std::lock_guard<std::mutex> lock(g_paths_mutex);
  SaveRootStorage() = dir;
  ::SetSaveRoot(dir);
}
const std::string& DataRoot() { return DataRootStorage(); }
const std::string& SaveRoot() { return SaveRootStorage(); }

bool ReadGameFileText(const std::string& path, std::string* text) {
  CFileObj file;
  if (!file.Open(path)) return false;
  const uint32_t size = file.GetSize();
  // The text is assigned only after this check, so a failed or short read leaves it unchanged.
  if (!file.Read(nullptr, 0, 0) || file.GetDone() != size) return false;
  text->assign(reinterpret_cast<const char*>(file.GetBuffer()), size);
  return true;
}

}  // namespace seam
