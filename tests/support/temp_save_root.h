// A fresh save folder for one test: made at construction, put in place of the
// game's save root, and on destruction the old root is back and the folder
// gone. The data root is left alone, unlike TempGameFolder, so tests that read
// the demo data set keep it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "core/game_file.h"

class TempSaveRoot {
 public:
  explicit TempSaveRoot(const char* tag) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(tag) + "_XXXXXX")).string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (::mkdtemp(buf.data()) != nullptr) root_ = buf.data();
    old_ = core::GetSaveRoot();
    if (!root_.empty()) core::SetSaveRoot(root_);
  }
  ~TempSaveRoot() {
    core::SetSaveRoot(old_);
    std::error_code ec;
    if (!root_.empty()) std::filesystem::remove_all(root_, ec);
  }
  TempSaveRoot(const TempSaveRoot&) = delete;
  TempSaveRoot& operator=(const TempSaveRoot&) = delete;
  // Empty when the folder could not be made.
  const std::string& root() const { return root_; }

 private:
  std::string root_;
  std::string old_;
};
