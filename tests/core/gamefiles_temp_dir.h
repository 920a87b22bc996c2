// A private folder per test for the file readers and writers to work in.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "writers.h"

class GameFilesTempDir {
 public:
  GameFilesTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "gamefiles_XXXXXX").string();
    // mkdtemp writes over the six X characters in place, so it needs the mutable buffer that
    // data() gives. On failure it returns null and path_ stays empty.
    char* made = ::mkdtemp(pattern.data());
    path_ = made ? made : "";
  }
  ~GameFilesTempDir() {
    // The error_code overload reports filesystem failures through ec instead of throwing out of a
    // destructor.
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  // Two copies would own one folder, and the first one destroyed would delete it under the other.
  GameFilesTempDir(const GameFilesTempDir&) = delete;
  GameFilesTempDir& operator=(const GameFilesTempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::string p = File(name);
    gamefiles::WriteBytesToFile(p, bytes.data(), bytes.size());
    return p;
  }
  std::string Read(const std::string& name) const {
    std::string out;
    gamefiles::ReadBytesFromFile(File(name), &out);
    return out;
  }

 private:
  std::string path_;
};
