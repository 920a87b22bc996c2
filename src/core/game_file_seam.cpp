/*
 * Reads a game file whole into a vector through a CFileObj, or names the host file and byte range
 * that hold it for a reader that streams by itself.
 */
#include "core/game_file_seam.h"

#include <string>

#include "core/game_file.h"
#include "core/pack_index.h"
#include "platform/file_system.h"

bool GameFileSeam_ReadWhole(const char* path, std::vector<uint8_t>* out) {
  out->clear();
  if (path == nullptr || *path == '\0') return false;
  CFileObj file;
  if (!file.Open(path)) return false;
  const uint32_t size = file.GetSize();
  // Read can return true after a short read, so the byte count is checked too; on failure the
  // caller's vector stays empty.
  if (!file.Read(nullptr, 0, 0) || file.GetDone() != size) return false;
  const uint8_t* data = file.GetBuffer();
  if (size > 0 && data == nullptr) return false;
  out->assign(data, data + size);
  return true;
}

bool GameFileSeam_Locate(const char* path, std::string* host_file, uint64_t* offset, uint64_t* size) {
  if (path == nullptr || *path == '\0') return false;
  *offset = 0;
  *size = 0;
  PackEntryInfo entry;
  if (LookupPackIndex(path, &entry)) {
    *host_file = DataRootPath(std::string("d/") + entry.dataFileName);
    *offset = entry.offset;
    *size = entry.size;
    // An empty entry still names a range, not the whole data file.
    return entry.size > 0;
  }
  std::string name = vrk::ToForwardSlashes(FindFileOnSearchPaths(path));
  if (name.compare(0, 2, "./") == 0) name.erase(0, 2);
  // A rooted name is taken as a host path as it stands, with neither root put before it.
  if (!name.empty() && name[0] == '/') {
    *host_file = name;
    return true;
  }
  // What the game wrote shadows the shipped file, as for every read.
  std::string written = SaveRootPath(name);
  *host_file = vrk::GetPathKind(written) == vrk::PathKind::File ? written : DataRootPath(name);
  // True does not prove the file exists: without one below the save root, the data root path is
  // returned unchecked.
  return true;
}
