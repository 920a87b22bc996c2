#include "core/save_file.h"

#include "core/game_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <filesystem>

namespace core {

namespace {

// Any thread may save.
std::atomic<bool> g_interrupted{false};

bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

void SyncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::string ResolveSavePath(const std::string& game_path) {
  std::string p = game_path;
  for (char& c : p) {
    if (c == '\\') c = '/';
  }
  if (p.compare(0, 2, "./") == 0) p.erase(0, 2);
  if (!p.empty() && p[0] == '/') return p;
  return SaveRootPath(p);
}

bool ReadHostFile(const std::string& host_path, std::vector<uint8_t>* out) {
  out->clear();
  int fd = ::open(host_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  uint8_t chunk[65536];
  for (;;) {
    ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      out->clear();
      return false;
    }
    if (n == 0) break;
    out->insert(out->end(), chunk, chunk + n);
  }
  ::close(fd);
  return true;
}

bool ReplaceHostFile(const std::string& host_path, const void* data, size_t size) {
  if (host_path.empty()) return false;
  std::string temp = host_path + ".tmpXXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  bool ok = WriteAll(fd, static_cast<const uint8_t*>(data), size) && ::fsync(fd) == 0;
  // mkstemp makes the file private; a save file is an ordinary user file.
  if (ok) ::fchmod(fd, 0644);
  if (::close(fd) != 0) ok = false;
  if (ok && g_interrupted.load()) {
    // Stopped as a crash would stop it: the temporary file stays behind.
    return false;
  }
  if (ok && ::rename(temp.c_str(), host_path.c_str()) != 0) ok = false;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  SyncFolder(FolderOf(host_path));
  return true;
}

bool CreateHostFolders(const std::string& host_path) {
  std::error_code ec;
  std::filesystem::create_directories(host_path, ec);
  return !ec && IsHostFolder(host_path);
}

bool IsHostFolder(const std::string& host_path) {
  struct stat st {};
  return ::stat(host_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void SetReplaceHostFileInterrupted(bool interrupted) { g_interrupted = interrupted; }

}  // namespace core
