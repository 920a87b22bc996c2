// A scratch data root for file-layer tests: made fresh for each test and
// removed afterwards, with the layer's process-wide state reset around it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/archive.h"
#include "core/game_file.h"
#include "core/pack_index.h"

// Construction makes a uniquely named folder under the system's temp directory, clears the file
// layer and then points both the data root and the save root at it. Put, PutBytes and MakeFolder
// fill it with plain host file calls, not through the layer under test. Destruction clears the
// layer first and then deletes the tree. Both roots end up empty instead of going back to their
// former values, so two of these must not be alive at once.
class TempGameFolder {
 public:
  TempGameFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "gamefiles-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so it needs a writable,
    // null-terminated copy.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    root_ = ::mkdtemp(buf.data());
    ResetLayer();
    core::SetDataRoot(root_);
    core::SetSaveRoot(root_);
  }
  ~TempGameFolder() {
    ResetLayer();
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  const std::string& root() const { return root_; }

  // Writes a file below the root (host path, "/" separators), making folders.
  std::string Put(const std::string& relative, const std::string& bytes) const {
    return PutBytes(relative, std::vector<uint8_t>(bytes.begin(), bytes.end()));
  }
  std::string PutBytes(const std::string& relative, const std::vector<uint8_t>& bytes) const {
    std::filesystem::path p = std::filesystem::path(root_) / relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return p.string();
  }
  void MakeFolder(const std::string& relative) const {
    std::filesystem::create_directories(std::filesystem::path(root_) / relative);
  }
  bool Exists(const std::string& relative) const {
    return std::filesystem::exists(std::filesystem::path(root_) / relative);
  }

 private:
  static void ResetLayer() {
    core::ClearPackIndexTable();
    core::FileArchiver::UnmountAll();
    core::ClearSearchPaths();
    core::EnableSearchPaths();
    core::SetDataRoot("");
    core::SetSaveRoot("");
  }
  std::string root_;
};
