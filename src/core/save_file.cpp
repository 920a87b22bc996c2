/*
 * Reads host files under a size limit and writes them so that a name shows either the old contents
 * or the complete new ones. Both writers fill a mkstemp file beside the target, flush it and then
 * publish it: ReplaceHostFile by a rename over the old file, CreateHostFileNew by a hard link that
 * refuses a taken name. The folder is synced last, since the new name is stored there. The two
 * stale-file functions look for temporary names of that same shape, so the suffix must stay alike
 * in writers and cleaners.
 */
#include "core/save_file.h"

#include "core/game_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstddef>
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
  // write() may take fewer bytes than asked or be interrupted by a signal, so the loop carries on
  // from where it stopped until nothing is left.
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

// Makes a rename or link itself last through a power loss, which syncing the file alone does not
// ensure. Best effort: a folder that cannot be opened is passed over and nothing is reported.
void SyncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::string ResolveSavePath(const std::string& game_path) {
  std::string p = game_path;
  // Slashes are turned first so that a leading ".\" is recognised as "./" and dropped as well.
  for (char& c : p) {
    if (c == '\\') c = '/';
  }
  if (p.compare(0, 2, "./") == 0) p.erase(0, 2);
  if (!p.empty() && p[0] == '/') return p;
  return SaveRootPath(p);
}

bool ReadHostFileBounded(const std::string& host_path, size_t max_bytes, std::vector<uint8_t>* out,
                         std::string* why) {
  out->clear();
  std::string reason;
  // Without O_NONBLOCK, opening a pipe that has no writer would hang here, before the check for a
  // regular file could refuse it.
  int fd = ::open(host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (why != nullptr) *why = errno == ENOENT ? "missing" : std::string("cannot be read (") + std::strerror(errno) + ")";
    return false;
  }
  struct stat st {};
  // Checked on the open descriptor, so that the answer concerns the file being read even if its
  // name passes to another file meanwhile.
  if (::fstat(fd, &st) != 0) {
    reason = std::string("cannot be read (") + std::strerror(errno) + ")";
  } else if (!S_ISREG(st.st_mode)) {
    reason = "is not a regular file";
  } else if (static_cast<uint64_t>(st.st_size) > max_bytes) {
    reason = "is larger than " + std::to_string(max_bytes) + " bytes";
  }
  if (reason.empty()) {
    out->reserve(static_cast<size_t>(st.st_size));
    uint8_t chunk[65536];
    for (;;) {
      ssize_t n = ::read(fd, chunk, sizeof chunk);
      if (n < 0) {
        if (errno == EINTR) continue;
        reason = std::string("cannot be read (") + std::strerror(errno) + ")";
        break;
      }
      if (n == 0) break;
      // A file still growing as it is read is held to the same bound.
      if (out->size() + static_cast<size_t>(n) > max_bytes) {
        reason = "is larger than " + std::to_string(max_bytes) + " bytes";
        break;
      }
      out->insert(out->end(), chunk, chunk + n);
    }
  }
  ::close(fd);
  if (!reason.empty()) {
    out->clear();
    out->shrink_to_fit();
    if (why != nullptr) *why = reason;
    return false;
  }
  return true;
}

bool ReadHostFile(const std::string& host_path, std::vector<uint8_t>* out) {
  return ReadHostFileBounded(host_path, kMaxHostFileBytes, out, nullptr);
}

int32_t RemoveStaleReplaceFilesIn(const std::string& host_folder, const std::string& ending) {
  const std::string tmp = ".tmp";
  const auto same_ascii = [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  };
  std::error_code ec;
  // Names are gathered first and removed afterwards, because deleting entries during the walk
  // leaves it unspecified what the iterator still reports.
  std::vector<std::filesystem::path> stale;
  for (std::filesystem::directory_iterator it(host_folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // "<stem><ending>.tmp" and mkstemp's six characters, with a stem.
    const size_t tail = ending.size() + tmp.size() + 6;
    if (name.size() <= tail || !it->is_regular_file(ec)) continue;
    // For the ending ".rep" the tail is 4 + 4 + 6 = 14 characters, so in the 15 characters of
    // "x.rep.tmpAb12Cd" it starts at 1 and ".tmp" is expected at 5.
    const size_t at = name.size() - tail;
    if (name.compare(at + ending.size(), tmp.size(), tmp) != 0) continue;
    if (!std::equal(ending.begin(), ending.end(), name.begin() + static_cast<std::ptrdiff_t>(at), same_ascii)) continue;
    stale.push_back(it->path());
  }
  int32_t removed = 0;
  for (const std::filesystem::path& p : stale) {
    if (std::filesystem::remove(p, ec)) ++removed;
  }
  return removed;
}

int32_t RemoveStaleReplaceFiles(const std::string& host_path) {
  const std::string folder = FolderOf(host_path);
  // With no slash, find_last_of gives npos and adding 1 wraps to 0, so a bare name is taken whole.
  const std::string prefix = host_path.substr(host_path.find_last_of('/') + 1) + ".tmp";
  std::error_code ec;
  std::vector<std::filesystem::path> stale;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    // mkstemp's six characters after the prefix, nothing else.
    if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0 &&
        it->is_regular_file(ec))
      stale.push_back(it->path());
  }
  int32_t removed = 0;
  for (const std::filesystem::path& p : stale) {
    if (std::filesystem::remove(p, ec)) ++removed;
  }
  return removed;
}

bool ReplaceHostFile(const std::string& host_path, const void* data, size_t size) {
  if (host_path.empty()) return false;
  // The temporary file sits in the target's folder because rename cannot cross file systems;
  // mkstemp overwrites the six X with the characters it picked.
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

NewHostFile CreateHostFileNew(const std::string& host_path, const void* data, size_t size) {
  if (host_path.empty()) return NewHostFile::kFailed;
  std::string temp = host_path + ".tmpXXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return NewHostFile::kFailed;
  bool ok = WriteAll(fd, static_cast<const uint8_t*>(data), size) && ::fsync(fd) == 0;
  if (ok) ::fchmod(fd, 0644);
  if (::close(fd) != 0) ok = false;
  // Linking gives the finished file a second name, and the temporary one is dropped afterwards
  // whatever the outcome. The link's errno is read before that unlink can change it.
  NewHostFile result = ok ? NewHostFile::kWritten : NewHostFile::kFailed;
  // link() fails on a name in use where rename() would replace it.
  if (ok && ::link(temp.c_str(), host_path.c_str()) != 0)
    result = errno == EEXIST ? NewHostFile::kNameTaken : NewHostFile::kFailed;
  ::unlink(temp.c_str());
  if (result == NewHostFile::kWritten) SyncFolder(FolderOf(host_path));
  return result;
}

bool CreateHostFolders(const std::string& host_path) {
  // Folders that exist already are no error to create_directories, so success is judged by the
  // error code and a look at the path, not by its return value.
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
