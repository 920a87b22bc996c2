#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace vrk {

namespace {

std::vector<std::string_view> SplitComponents(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (!part.empty() && part != ".") parts.push_back(part);
    start = end + 1;
  }
  return parts;
}

bool Exists(const std::string& hostPath) {
  struct stat st;
  return ::stat(hostPath.c_str(), &st) == 0;
}

// The entry of `folder` equal to `name` without regard to ASCII case. Only
// names are compared, so nothing is stat'ed: a path that misses its exact
// spelling (a data file looked up in each language's folder first) lists
// its folders, and the start-up makes thousands of such lookups. Of several
// case variants the smallest name in byte order wins, whatever order the
// file system lists them in.
bool FindCaseless(const std::string& folder, std::string_view name, std::string* found) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return false;
  bool any = false;
  while (struct dirent* e = ::readdir(dir)) {
    const size_t length = std::char_traits<char>::length(e->d_name);
    if (length != name.size() || ::strncasecmp(e->d_name, name.data(), name.size()) != 0) continue;
    if (std::string_view(e->d_name) == "." || std::string_view(e->d_name) == "..") continue;
    if (!any || std::string_view(e->d_name) < std::string_view(*found)) *found = e->d_name;
    any = true;
  }
  ::closedir(dir);
  return any;
}

std::string Append(const std::string& base, std::string_view part) {
  if (base.empty()) return std::string(part);
  if (base.back() == '/') return base + std::string(part);
  return base + "/" + std::string(part);
}

// Walks the components of `relative` below `root`. Returns how many
// components were matched; `host` holds the matched prefix.
size_t WalkExisting(std::string_view root, std::string_view relative, std::string* host) {
  std::string rel = ToForwardSlashes(relative);
  std::string cur;
  if (!rel.empty() && rel[0] == '/') {
    cur = "/";
  } else {
    cur = std::string(root);
  }
  std::vector<std::string_view> parts = SplitComponents(rel);
  size_t matched = 0;
  for (std::string_view part : parts) {
    std::string exact = Append(cur, part);
    if (Exists(exact)) {
      cur = exact;
    } else if (part == "..") {
      break;
    } else {
      std::string name;
      if (!FindCaseless(cur, part, &name)) break;
      cur = Append(cur, name);
    }
    ++matched;
  }
  *host = cur;
  return matched;
}

}  // namespace

std::string ToForwardSlashes(std::string_view path) {
  std::string out(path);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

std::string JoinPath(std::string_view root, std::string_view relative) {
  std::string rel = ToForwardSlashes(relative);
  if (root.empty() || (!rel.empty() && rel[0] == '/')) return rel;
  return Append(std::string(root), rel);
}

PathKind GetPathKind(const std::string& hostPath) {
  struct stat st;
  if (::stat(hostPath.c_str(), &st) != 0) return PathKind::None;
  if (S_ISDIR(st.st_mode)) return PathKind::Directory;
  if (S_ISREG(st.st_mode)) return PathKind::File;
  return PathKind::Other;
}

bool ResolveExisting(std::string_view root, std::string_view relative, std::string* hostPath) {
  std::string exact = JoinPath(root, relative);
  if (Exists(exact)) {
    *hostPath = exact;
    return true;
  }
  std::string rel = ToForwardSlashes(relative);
  std::string host;
  size_t matched = WalkExisting(root, rel, &host);
  if (matched != SplitComponents(rel).size()) return false;
  if (!Exists(host.empty() ? std::string(".") : host)) return false;
  *hostPath = host;
  return true;
}

std::string AbsolutePath(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  std::string cwd(4096, '\0');
  if (::getcwd(cwd.data(), cwd.size()) == nullptr) return path;
  cwd.resize(std::char_traits<char>::length(cwd.c_str()));
  std::string rel = path;
  while (rel.compare(0, 2, "./") == 0) rel.erase(0, 2);
  if (rel == ".") rel.clear();
  return rel.empty() ? cwd : Append(cwd, rel);
}

std::string ResolveForCreate(std::string_view root, std::string_view relative) {
  std::string rel = ToForwardSlashes(relative);
  std::string exact = JoinPath(root, rel);
  std::string host;
  size_t matched = WalkExisting(root, rel, &host);
  std::vector<std::string_view> parts = SplitComponents(rel);
  if (matched == parts.size()) return host.empty() ? exact : host;
  for (size_t i = matched; i < parts.size(); ++i) host = Append(host, parts[i]);
  return host;
}

bool MakeDirectory(const std::string& hostPath) {
  if (::mkdir(hostPath.c_str(), 0777) == 0) return true;
  return errno == EEXIST && GetPathKind(hostPath) == PathKind::Directory;
}

bool ListDirectory(const std::string& hostPath, std::vector<DirectoryEntry>* entries) {
  entries->clear();
  DIR* dir = ::opendir(hostPath.c_str());
  if (!dir) return false;
  while (struct dirent* e = ::readdir(dir)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    DirectoryEntry entry;
    entry.name = name;
    // The entry's own type where the file system gives it; a link (to a
    // folder or not) and an unknown type are looked up.
    if (e->d_type == DT_DIR || e->d_type == DT_REG) {
      entry.isDirectory = e->d_type == DT_DIR;
    } else {
      entry.isDirectory = GetPathKind(Append(hostPath, name)) == PathKind::Directory;
    }
    entries->push_back(std::move(entry));
  }
  ::closedir(dir);
  std::sort(entries->begin(), entries->end(),
            [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
  return true;
}

bool GetDiskSpace(const std::string& hostPath, uint64_t* freeBytes, uint64_t* totalBytes) {
  struct statvfs vfs;
  if (::statvfs(hostPath.c_str(), &vfs) != 0) return false;
  if (freeBytes) *freeBytes = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
  if (totalBytes) *totalBytes = static_cast<uint64_t>(vfs.f_blocks) * vfs.f_frsize;
  return true;
}

bool ReadWholeFile(const std::string& hostPath, std::vector<uint8_t>* bytes) {
  File f;
  if (!f.OpenRead(hostPath)) return false;
  int64_t size = f.Size();
  if (size < 0) return false;
  bytes->assign(static_cast<size_t>(size), 0);
  size_t done = 0;
  while (done < bytes->size()) {
    int64_t n = f.ReadAt(done, bytes->data() + done, bytes->size() - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

File::~File() { Close(); }

File::File(File&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

bool File::OpenRead(const std::string& hostPath) {
  Close();
  // Opened without waiting: a FIFO or a terminal in a file's place would
  // otherwise block here until a writer comes, which for a game that reads
  // its data on the game thread is a freeze with nothing on the screen.
  // What is not a regular file is refused before a byte is read.
  int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = EINVAL;
    return false;
  }
  int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  fd_ = fd;
  return true;
}

bool File::Create(const std::string& hostPath) {
  Close();
  fd_ = ::open(hostPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  return fd_ >= 0;
}

void File::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

int64_t File::ReadAt(uint64_t offset, void* buffer, size_t count) const {
  if (fd_ < 0) return -1;
  for (;;) {
    ssize_t n = ::pread(fd_, buffer, count, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

int64_t File::Write(const void* data, size_t count) {
  if (fd_ < 0) return -1;
  for (;;) {
    ssize_t n = ::write(fd_, data, count);
    if (n < 0 && errno == EINTR) continue;
    return n;
  }
}

int64_t File::Size() const {
  if (fd_ < 0) return -1;
  struct stat st;
  if (::fstat(fd_, &st) != 0) return -1;
  return st.st_size;
}

}  // namespace vrk
