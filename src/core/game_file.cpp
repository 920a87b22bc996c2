/*
 * Finds and reads the game's files, whether they lie in an archive in memory, in a pack data file
 * or loose on disk, and writes files below the save root, or the data root if none is set. An open
 * tries the search paths and the plain name; a read then copies from memory or fills a buffer in
 * chunks, on a worker thread or in the calling one. Worker and owner share the progress counters
 * and a finished flag, so a new read, a write or a close waits for the old worker first. The
 * whole-file readers add size and text checks.
 */
#include "core/game_file.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>
#include <vector>

#include "core/archive.h"
#include "core/pack_index.h"
#include "core/text_format.h"

namespace core {

namespace {

std::string g_dataRoot;
std::string g_saveRoot;

// Loader threads look files up too.
std::mutex g_errorLock;
// Bits that choose which failures Report records; guarded by g_errorLock together with
// g_lastError.
uint32_t g_errorFlags = 0;
std::string g_lastError;

std::mutex g_searchPathLock;
std::array<std::string, kSearchPathCount> g_searchPaths;
// Loader threads switch the search paths off around their own loads.
std::atomic<bool> g_searchPathsEnabled{true};

void Report(uint32_t flag, const char* prefix, const char* path) {
  std::lock_guard<std::mutex> lock(g_errorLock);
  if (!(g_errorFlags & flag)) return;
  g_lastError = std::string(prefix) + path;
  std::fprintf(stderr, "%s\n", g_lastError.c_str());
}

// Strips one leading dot and slash, so that a name can be put directly behind a search path.
std::string_view DropDotSlash(std::string_view p) {
  if (p.size() >= 2 && p[0] == '.' && (p[1] == '/' || p[1] == '\\')) p.remove_prefix(2);
  return p;
}

// A copy, so that the lookups on disk run without holding the lock.
std::array<std::string, kSearchPathCount> SearchPathsSnapshot() {
  std::lock_guard<std::mutex> guard(g_searchPathLock);
  return g_searchPaths;
}

// The combined names to try, in order; empty when the switch is off. Names
// that would not fit the layer's path limit are left out.
std::vector<std::string> CandidateNames(const char* path) {
  std::vector<std::string> names;
  if (!g_searchPathsEnabled.load()) return names;
  auto paths = SearchPathsSnapshot();
  std::string_view name = DropDotSlash(path);
  for (const std::string& sp : paths) {
    if (sp.empty()) continue;
    // Plain joining with no slash added, so a folder needs its own at the end: "mod/" and
    // "./a.csv" give "mod/a.csv".
    std::string combined = sp + std::string(name);
    if (combined.size() > kMaxGamePath) continue;
    names.push_back(std::move(combined));
  }
  return names;
}

std::string FirstSearchPath() {
  if (!g_searchPathsEnabled.load()) return std::string();
  auto paths = SearchPathsSnapshot();
  for (const std::string& sp : paths) {
    if (!sp.empty()) return sp;
  }
  return std::string();
}

const std::string& WriteRoot() { return g_saveRoot.empty() ? g_dataRoot : g_saveRoot; }

// The disk holds the save root over the data root: what the game wrote
// shadows what it shipped with.
vrk::PathKind FindOnDisk(const std::string& gamePath, std::string* host) {
  std::string found;
  // With equal roots the search below is enough; a name that resolves to nothing usable here falls
  // through to it as well.
  if (!g_saveRoot.empty() && g_saveRoot != g_dataRoot && vrk::ResolveExisting(g_saveRoot, gamePath, &found)) {
    vrk::PathKind kind = vrk::GetPathKind(found);
    if (kind != vrk::PathKind::None) {
      if (host) *host = found;
      return kind;
    }
  }
  if (vrk::ResolveExisting(g_dataRoot, gamePath, &found)) {
    vrk::PathKind kind = vrk::GetPathKind(found);
    if (host) *host = found;
    return kind;
  }
  return vrk::PathKind::None;
}

// "Exists and is not exactly a folder".
bool IsFileOnDisk(const std::string& gamePath, std::string* host) {
  vrk::PathKind kind = FindOnDisk(gamePath, host);
  // A FIFO or device counts as a file here, so that it reaches OpenHost and is named there.
  return kind != vrk::PathKind::None && kind != vrk::PathKind::Directory;
}

bool IsFolderOnDisk(const std::string& gamePath) {
  return FindOnDisk(gamePath, nullptr) == vrk::PathKind::Directory;
}

std::string PackDataFileHost(const char* dataFileName) {
  std::string rel = std::string("d/") + dataFileName;
  std::string host;
  if (vrk::ResolveExisting(g_dataRoot, rel, &host)) return host;
  return vrk::JoinPath(g_dataRoot, rel);
}

struct SplitPath {
  std::string drive, dir, fname, ext;
};

// For "c:data/a.b/x.tar.gz" the parts are "c:", "data/a.b/", "x.tar" and ".gz". The folder is cut
// off before the dot is looked for, so a dot in a folder name makes no extension.
SplitPath Split(const char* path) {
  SplitPath out;
  std::string_view p = path ? path : "";
  if (p.size() >= 2 && p[1] == ':') {
    out.drive = std::string(p.substr(0, 2));
    p.remove_prefix(2);
  }
  size_t slash = p.find_last_of("/\\");
  if (slash != std::string_view::npos) {
    out.dir = std::string(p.substr(0, slash + 1));
    p.remove_prefix(slash + 1);
  }
  size_t dot = p.rfind('.');
  if (dot != std::string_view::npos) {
    out.fname = std::string(p.substr(0, dot));
    out.ext = std::string(p.substr(dot));
  } else {
    out.fname = std::string(p);
  }
  return out;
}

// Makes each folder level in turn: "a//b/" makes "a" and then "a/b". The last part becomes a
// folder too, so the path must not end in a file name.
void MakeFolders(std::string prefix, const char* path) {
  std::string_view p = path ? path : "";
  size_t start = 0;
  while (start < p.size()) {
    size_t end = p.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = p.size();
    std::string_view part = p.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    prefix += std::string(part);
    vrk::MakeDirectory(vrk::ResolveForCreate(WriteRoot(), prefix));
    prefix += "/";
  }
}

}  // namespace

// The roots have no lock, so set them before other threads look files up.
void SetDataRoot(const std::string& hostFolder) { g_dataRoot = hostFolder; }
const std::string& GetDataRoot() { return g_dataRoot; }
void SetSaveRoot(const std::string& hostFolder) { g_saveRoot = hostFolder; }
const std::string& GetSaveRoot() { return g_saveRoot; }

std::string DataRootPath(const std::string& gamePath) { return vrk::ResolveForCreate(g_dataRoot, gamePath); }
std::string SaveRootPath(const std::string& gamePath) { return vrk::ResolveForCreate(WriteRoot(), gamePath); }

void SetFileErrorReports(uint32_t flags) {
  std::lock_guard<std::mutex> lock(g_errorLock);
  g_errorFlags = flags;
  g_lastError.clear();
}

std::string LastFileErrorReport() {
  std::lock_guard<std::mutex> lock(g_errorLock);
  return g_lastError;
}

CFileObj::CFileObj() = default;

CFileObj::~CFileObj() { Close(); }

bool CFileObj::OpenHost(const std::string& hostPath) {
  if (file_.OpenRead(hostPath)) return true;
  // Not waited on and not taken for missing: a FIFO or a device where a
  // data file belongs is the player's to fix, so it is named, once.
  if (errno == EINVAL && vrk::GetPathKind(hostPath) == vrk::PathKind::Other && !refusedNotice_) {
    refusedNotice_ = true;
    std::fprintf(stderr, "%s: %s is not a regular file (a FIFO, device or socket); it is not read\n",
                 PrintableText(name_).c_str(), PrintableText(hostPath).c_str());
  }
  return false;
}

bool CFileObj::Open(const char* path) {
  Close();
  if (!path || !*path) return false;
  name_ = path;
  // One notice per Open, though several host files may be tried.
  refusedNotice_ = false;
  std::vector<std::string> candidates = CandidateNames(path);

  // The archives under each search path.
  for (const std::string& name : candidates) {
    uint32_t size = 0;
    if (const uint8_t* data = FindArchiveEntry(name.c_str(), &size)) {
      image_ = data;
      size_ = size;
      position_ = 0;
      state_ = kArchiveEntry;
      return true;
    }
  }

  // Pack indexes, then the disk, under each search path. The first search
  // path that yields a candidate ends the walk, even when the open fails.
  PackEntryInfo entry;
  for (const std::string& name : candidates) {
    std::string host;
    if (LookupPackIndex(name.c_str(), &entry)) {
      packed_ = 1;
      entrySize_ = entry.size;
      entryOffset_ = entry.offset;
      std::memcpy(dataFileName_, entry.dataFileName, sizeof(dataFileName_));
      indexWord_ = entry.indexWord;
      if (!OpenHost(PackDataFileHost(entry.dataFileName))) packed_ = 0;
      break;
    }
    if (IsFileOnDisk(name, &host)) {
      OpenHost(host);
      break;
    }
  }

  uint32_t archiveSize = 0;
  // An archive entry under the plain name wins even over a pack or disk file just opened under a
  // search path, so that file is closed and its entry data dropped.
  if (const uint8_t* data = FindArchiveEntry(path, &archiveSize)) {
    file_.Close();
    packed_ = 0;
    entrySize_ = entryOffset_ = 0;
    image_ = data;
    size_ = archiveSize;
    position_ = 0;
    state_ = kArchiveEntry;
    return true;
  }

  if (!file_.IsOpen()) {
    packed_ = 0;
    entrySize_ = entryOffset_ = 0;
    std::string_view plain = DropDotSlash(path);
    bool opened = false;
    if (plain.size() <= kMaxGamePath) {
      // A name found in a pack index is not looked for on disk, even if the data file cannot be
      // opened.
      if (LookupPackIndex(path, &entry)) {
        if (OpenHost(PackDataFileHost(entry.dataFileName))) {
          opened = true;
          packed_ = 1;
          entrySize_ = entry.size;
          entryOffset_ = entry.offset;
          std::memcpy(dataFileName_, entry.dataFileName, sizeof(dataFileName_));
          indexWord_ = entry.indexWord;
        }
      } else {
        std::string host;
        if (IsFileOnDisk(std::string(plain), &host)) opened = OpenHost(host);
      }
    }
    if (!opened) {
      Report(kFileErrorReportOpen, "file open error.  -> ", path);
      return false;
    }
  }
  state_ = kOpenRead;
  position_ = 0;
  return true;
}

// The image is used in place, not copied, and has to outlive the reads. A null image counts as
// empty and still opens.
bool CFileObj::OpenMemory(const void* image, uint32_t size) {
  Close();
  image_ = static_cast<const uint8_t*>(image);
  size_ = image ? size : 0;
  position_ = 0;
  state_ = kMemoryImage;
  return true;
}

uint32_t CFileObj::GetSize() {
  if (state_ == kMemoryImage || state_ == kArchiveEntry) return size_;
  if (!file_.IsOpen()) return 0;
  // The open file is the whole data file here, so the size has to come from the index entry.
  if (packed_) {
    size_ = entrySize_;
    return size_;
  }
  if (size_ == 0) {
    int64_t s = file_.Size();
    // A file past 4 GiB must not wrap to a small size: it saturates, and
    // the whole-read bounds then refuse it.
    size_ = s > 0 ? static_cast<uint32_t>(std::min<int64_t>(s, std::numeric_limits<uint32_t>::max())) : 0;
  }
  return size_;
}

// Checks the state, waits for an earlier worker, picks the buffer, clamps the length and then
// reads: from memory at once, otherwise in chunks through ReadWorker. A null buffer asks for one
// owned by this object, a count of 0 for the whole file. False means that nothing was started; a
// short read shows only in the bytes done.
bool CFileObj::StartRead(void* buffer, uint32_t bufferLength, uint32_t count) {
  bool imageState = state_ == kMemoryImage || state_ == kArchiveEntry;
  if (!imageState && !(state_ == kOpenRead && file_.IsOpen())) return false;
  if (buffer && bufferLength == 0) return false;
  // The previous worker may still fill the old buffer.
  JoinWorker(false);
  uint32_t size = GetSize();
  uint32_t req = count == 0 ? size : std::min(count, size);
  if (buffer) {
    // keep_ is set while the buffer belongs to the caller; only a buffer allocated here is freed.
    if (!keep_ && buffer_ && buffer_ != buffer) FreeArchiveData(buffer_);
    req = std::min(req, bufferLength);
    keep_ = 1;
    buffer_ = static_cast<uint8_t*>(buffer);
    capacity_ = 0;
  } else {
    if (!imageState && size > WholeReadLimit(name_.c_str())) {
      std::fprintf(stderr, "%s: %u bytes is more than a file of its kind may hold (%llu); it is not read\n",
                   PrintableText(name_).c_str(), size, static_cast<unsigned long long>(WholeReadLimit(name_.c_str())));
      return false;
    }
    if (!keep_ && buffer_) FreeArchiveData(buffer_);
    // Rounded up to 4096 bytes plus 8: size 5000 gives 8200, size 0 gives 8. With calloc, at least
    // 8 zero bytes follow the data, so a text read this way is terminated.
    size_t capacity = (static_cast<size_t>(size) + 4095) / 4096 * 4096 + 8;
    uint8_t* fresh = static_cast<uint8_t*>(std::calloc(capacity, 1));
    if (!fresh) {
      buffer_ = nullptr;
      capacity_ = 0;
      return false;
    }
    buffer_ = fresh;
    capacity_ = capacity;
    keep_ = 0;
  }
  // Only what lies behind the position is read: size 100, position 80 and a request of 50 leave
  // 20.
  if (position_ >= size) {
    req = 0;
  } else if (static_cast<uint64_t>(position_) + req > size) {
    req = size - position_;
  }
  requested_ = req;
  done_ = 0;
  passes_ = 0;
  // Memory is copied without a worker, so PollRead reports it finished at once.
  if (imageState) {
    if (req) std::memcpy(buffer_, image_ + position_, req);
    position_ += req;
    done_ = req;
    return true;
  }
  cancel_ = 0;
  {
    // Reset before the thread starts; done later, it could wipe out the flag of a worker that had
    // already finished.
    std::lock_guard<std::mutex> guard(workerMutex_);
    workerFinished_ = false;
  }
  if (inlineRead_) {
    ReadWorker();
    return true;
  }
  try {
    worker_ = std::thread(&CFileObj::ReadWorker, this);
  } catch (const std::system_error&) {
    std::lock_guard<std::mutex> guard(workerMutex_);
    workerFinished_ = true;
    return false;
  }
  return true;
}

// Fills the buffer chunk by chunk until the request is met, a cancel is seen or a read gives
// nothing. position_ counts within the entry: with an entry offset of 1000 and position 50, the
// next chunk comes from offset 1050 of the data file.
void CFileObj::ReadWorker() {
  uint64_t base = packed_ ? entryOffset_ : 0;
  while (!cancel_.load() && done_.load() < requested_) {
    uint32_t done = done_.load();
    uint32_t n = std::min(chunk_, requested_ - done);
    int64_t got = file_.ReadAt(base + position_, buffer_ + done, n);
    passes_.fetch_add(1);
    // A chunk that reads nothing ends the read short; the caller compares.
    if (got <= 0) break;
    done_.store(done + static_cast<uint32_t>(got));
    position_ += static_cast<uint32_t>(got);
    if (pause_ && done_.load() < requested_) std::this_thread::sleep_for(std::chrono::milliseconds(pause_));
  }
  // Set under the mutex PollRead waits with, so that the wake-up cannot be missed between its test
  // and its wait.
  std::lock_guard<std::mutex> guard(workerMutex_);
  workerFinished_ = true;
  workerCv_.notify_all();
}

// The write counterpart of ReadWorker. It passes no offset, so the chunks must go out in order,
// and it reads the caller's data in place.
void CFileObj::WriteWorker() {
  while (!cancel_.load() && done_.load() < requested_) {
    uint32_t done = done_.load();
    uint32_t n = std::min(chunk_, requested_ - done);
    int64_t wrote = file_.Write(writeSource_ + done, n);
    passes_.fetch_add(1);
    if (wrote <= 0) break;
    done_.store(done + static_cast<uint32_t>(wrote));
    if (pause_ && done_.load() < requested_) std::this_thread::sleep_for(std::chrono::milliseconds(pause_));
  }
  std::lock_guard<std::mutex> guard(workerMutex_);
  workerFinished_ = true;
  workerCv_.notify_all();
}

// Waits up to ms milliseconds: 1 while the worker still runs, 2 once it has finished or when there
// is none. 2 does not mean complete; a cancelled or short read ends the same way.
int CFileObj::PollRead(uint32_t ms) {
  if (!worker_.joinable()) return 2;
  std::unique_lock<std::mutex> lock(workerMutex_);
  bool finished =
      workerCv_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return workerFinished_; });
  return finished ? 2 : 1;
}

void CFileObj::JoinWorker(bool cancel) {
  if (!worker_.joinable()) return;
  if (cancel) {
    std::lock_guard<std::mutex> guard(workerMutex_);
    if (!workerFinished_) cancel_ = 1;
  }
  // Joined without the mutex, which the worker needs for its last step; holding it here would
  // deadlock.
  worker_.join();
}

void CFileObj::WaitRead(bool cancel) { JoinWorker(cancel); }

// Only asks: the worker stops after its current chunk and may use the buffer until then, so
// WaitRead or Close still has to come before the buffer goes.
void CFileObj::CancelRead() {
  std::lock_guard<std::mutex> guard(workerMutex_);
  if (worker_.joinable() && !workerFinished_) cancel_ = 1;
}

// True means the read ran, not that every byte came; ReadGameFileWhole compares the bytes done
// with the size.
bool CFileObj::Read(void* buffer, uint32_t bufferLength, uint32_t count) {
  // The caller waits anyway, so the chunks are read right here: the same
  // loop as the worker's, without a thread per file.
  inlineRead_ = true;
  bool started = StartRead(buffer, bufferLength, count);
  inlineRead_ = false;
  if (!started) return false;
  JoinWorker(false);
  return true;
}

// Method 0 counts from the start, 1 from the position, 2 from the end. The position may pass the
// end, where reads give 0 bytes. A distance that would leave the 32-bit range is ignored, but the
// base still applies: with size 100, -10 from the end gives 90 and -200 gives 100.
uint32_t CFileObj::Seek(int32_t distance, int method) {
  if (distance == 0 && method == 1) return position_;
  uint32_t pos = position_;
  if (method == 2) {
    pos = GetSize();
  } else if (method == 0) {
    pos = 0;
  }
  int64_t moved = static_cast<int64_t>(pos) + distance;
  if (moved >= 0 && moved <= static_cast<int64_t>(std::numeric_limits<uint32_t>::max()))
    pos = static_cast<uint32_t>(moved);
  position_ = pos;
  return position_;
}

void CFileObj::Close() {
  // The worker uses the file and the buffer, so it has to end before either goes.
  JoinWorker(true);
  file_.Close();
  if (!keep_ && buffer_) FreeArchiveData(buffer_);
  buffer_ = nullptr;
  capacity_ = 0;
  done_ = 0;
  requested_ = 0;
  size_ = 0;
  keep_ = 0;
  cancel_ = 0;
  image_ = nullptr;
  writeSource_ = nullptr;
  packed_ = 0;
  entrySize_ = 0;
  entryOffset_ = 0;
  position_ = 0;
  state_ = kClosed;
}

bool CFileObj::OpenWrite(const char* path) {
  Close();
  if (!path || !*path) return false;
  std::string_view plain = DropDotSlash(path);
  std::string first = FirstSearchPath();
  bool opened = false;
  if (!first.empty()) {
    std::string combined = first + std::string(plain);
    if (combined.size() <= kMaxGamePath) opened = file_.Create(vrk::ResolveForCreate(WriteRoot(), combined));
  }
  if (!opened && plain.size() <= kMaxGamePath) opened = file_.Create(vrk::ResolveForCreate(WriteRoot(), plain));
  if (!opened) return false;
  state_ = kOpenWrite;
  position_ = 0;
  return true;
}

// Blocks until the worker is through, so the data need not outlive the call. A size of 0 counts as
// failure.
bool CFileObj::Write(const void* data, uint32_t size) {
  if (state_ != kOpenWrite || !file_.IsOpen() || size == 0 || !data) return false;
  JoinWorker(false);
  writeSource_ = static_cast<const uint8_t*>(data);
  requested_ = size;
  done_ = 0;
  passes_ = 0;
  cancel_ = 0;
  {
    std::lock_guard<std::mutex> guard(workerMutex_);
    workerFinished_ = false;
  }
  try {
    worker_ = std::thread(&CFileObj::WriteWorker, this);
  } catch (const std::system_error&) {
    std::lock_guard<std::mutex> guard(workerMutex_);
    workerFinished_ = true;
    return false;
  }
  JoinWorker(false);
  // A short write (disk full, a failed call) is a failure, not a finished write.
  return done_.load() == requested_;
}

// One call in the calling thread; the result can be less than size, and the caller has to compare.
uint32_t CFileObj::WriteDirect(const void* data, uint32_t size) {
  if (state_ != kOpenWrite || !file_.IsOpen() || !data) return 0;
  JoinWorker(false);
  int64_t n = file_.Write(data, size);
  return n > 0 ? static_cast<uint32_t>(n) : 0;
}

// Looks without opening, so a true result does not promise that Open works. The miss is reported
// only after the plain name has failed as well.
bool FileExists(const char* path) {
  if (!path || !*path) return false;
  if (FindArchiveEntry(path, nullptr)) return true;
  for (const std::string& name : CandidateNames(path)) {
    if (LookupPackIndex(name.c_str(), nullptr)) return true;
    if (IsFileOnDisk(name, nullptr)) return true;
  }
  std::string_view plain = DropDotSlash(path);
  if (plain.size() <= kMaxGamePath) {
    if (LookupPackIndex(path, nullptr)) return true;
    if (IsFileOnDisk(std::string(plain), nullptr)) return true;
  }
  Report(kFileErrorReportMissing, "file not found.  -> ", path);
  return false;
}

bool DirectoryExists(const char* path) {
  if (!path || !*path) return false;
  for (const std::string& name : CandidateNames(path)) {
    if (PackFolderExists(name.c_str()) || IsFolderOnDisk(name)) return true;
  }
  std::string_view plain = DropDotSlash(path);
  if (plain.size() > kMaxGamePath) return false;
  return PackFolderExists(path) || IsFolderOnDisk(std::string(plain));
}

void SetSearchPath(int index, const char* path) {
  if (index < 0 || index >= kSearchPathCount) return;
  std::string value(DropDotSlash(path ? path : ""));
  std::lock_guard<std::mutex> guard(g_searchPathLock);
  // Too long a path is cut, not refused; null or empty text unsets the entry.
  g_searchPaths[static_cast<size_t>(index)] = value.substr(0, kMaxGamePath);
}

bool IsSearchPathSet(int index) {
  if (index < 0 || index >= kSearchPathCount) return false;
  std::lock_guard<std::mutex> guard(g_searchPathLock);
  return !g_searchPaths[static_cast<size_t>(index)].empty();
}

const char* GetSearchPath(int index) {
  if (index < 0 || index >= kSearchPathCount) return "";
  std::lock_guard<std::mutex> guard(g_searchPathLock);
  // Points into the shared entry and holds only until that entry is next set or cleared.
  return g_searchPaths[static_cast<size_t>(index)].c_str();
}

void ClearSearchPaths() {
  std::lock_guard<std::mutex> guard(g_searchPathLock);
  for (std::string& sp : g_searchPaths) sp.clear();
}

void EnableSearchPaths() { g_searchPathsEnabled = true; }
void DisableSearchPaths() { g_searchPathsEnabled = false; }
bool AreSearchPathsEnabled() { return g_searchPathsEnabled.load(); }

std::string MakeSearchPathName(int index, const char* name) {
  std::string_view n = DropDotSlash(name ? name : "");
  if (index < 0 || index >= kSearchPathCount) return std::string(n);
  std::lock_guard<std::mutex> guard(g_searchPathLock);
  return g_searchPaths[static_cast<size_t>(index)] + std::string(n);
}

// Looks at the disk only, not at packs or archives. With no hit the name comes back unchanged, so
// the result does not prove that the file exists.
std::string FindFileOnSearchPaths(const char* name) {
  for (const std::string& combined : CandidateNames(name ? name : "")) {
    if (IsFileOnDisk(combined, nullptr)) return combined;
  }
  return name ? std::string(name) : std::string();
}

bool CreateDirectories(const char* path) {
  // OpenWrite writes below the first search path only when the folders exist
  // there; when the search path's own folder is missing, the folders are made
  // where the file will then really be written, the plain path.
  std::string prefix = FirstSearchPath();
  if (!prefix.empty() && vrk::GetPathKind(vrk::ResolveForCreate(WriteRoot(), prefix)) != vrk::PathKind::Directory)
    prefix.clear();
  MakeFolders(prefix, path);
  return true;
}

bool CreateDirectoryTree(const char* path) {
  MakeFolders(std::string(), path);
  return true;
}

// Joins with forward slashes, drops "." and lets ".." remove the part before it: "a\b/../c/./d"
// gives "a/c/d". A ".." with nothing before it is dropped, so "../x" gives "x"; empty parts stay,
// which keeps a leading slash.
std::string NormalizePath(const char* path) {
  std::string_view p = path ? path : "";
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t end = p.find_first_of("/\\", start);
    if (end == std::string_view::npos) {
      parts.emplace_back(p.substr(start));
      break;
    }
    parts.emplace_back(p.substr(start, end - start));
    start = end + 1;
  }
  std::vector<std::string> kept;
  for (const std::string& part : parts) {
    if (part == ".") continue;
    if (part == "..") {
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    kept.push_back(part);
  }
  std::string out;
  for (size_t i = 0; i < kept.size(); ++i) {
    if (i) out += "/";
    out += kept[i];
  }
  return out;
}

std::string GetPathFolder(const char* path) {
  SplitPath s = Split(path);
  return s.drive + s.dir;
}

std::string GetFileNameWithExt(const char* path) {
  SplitPath s = Split(path);
  return s.fname + s.ext;
}

// The new extension brings its own dot: "a/b.csv" with ".txt" gives "a/b.txt", and null removes
// the extension.
std::string ChangeExtension(const char* path, const char* newExtension) {
  SplitPath s = Split(path);
  return s.drive + s.dir + s.fname + (newExtension ? newExtension : "");
}

namespace {

constexpr uint64_t kMiB = uint64_t{1} << 20;

struct FileKind {
  // Lower case with the dot, as KindOf compares them; unused places are null and skipped.
  const char* extensions[6];
  uint64_t limit;
  bool text;
};

// Game files run from a few bytes to a few MiB; these leave room for far
// larger ones of the same kind.
constexpr FileKind kFileKinds[] = {
    {{".csv", ".ini"}, 16 * kMiB, true},
    // Scripts and free text: a script's reader refuses a NUL byte itself
    // (the script host), a text read as a string stops at it.
    {{".txt", ".nut", ".cnut", ".lst", ".cfg"}, 16 * kMiB, false},
    {{".png", ".bmp", ".tga", ".dds", ".jpg", ".jpeg"}, 64 * kMiB, false},
    {{".wav", ".ogg"}, 256 * kMiB, false},
    {{".wmv", ".mp4", ".avi", ".mpg", ".webm"}, 1024 * kMiB, false},
};
constexpr uint64_t kOtherKindLimit = 256 * kMiB;

const FileKind* KindOf(const char* path) {
  if (path == nullptr) return nullptr;
  std::string_view p = path;
  size_t dot = p.find_last_of('.');
  size_t slash = p.find_last_of("/\\");
  // A dot before the last slash belongs to a folder, so "a.b/c" has no extension and gets the
  // limit for other kinds.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return nullptr;
  std::string ext(p.substr(dot));
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const FileKind& kind : kFileKinds) {
    for (const char* e : kind.extensions) {
      if (e != nullptr && ext == e) return &kind;
    }
  }
  return nullptr;
}

}  // namespace

uint64_t WholeReadLimit(const char* path) {
  const FileKind* kind = KindOf(path);
  return kind ? kind->limit : kOtherKindLimit;
}

bool IsTextKind(const char* path) {
  const FileKind* kind = KindOf(path);
  return kind != nullptr && kind->text;
}

// Opens, reads into a buffer owned by the file object and copies it out; that buffer goes with the
// object on return. out stays empty on failure, while an empty file succeeds with no bytes.
bool ReadGameFileWhole(const char* path, std::vector<uint8_t>* out) {
  out->clear();
  if (path == nullptr || *path == '\0') return false;
  CFileObj file;
  if (!file.Open(path)) return false;
  const uint32_t size = file.GetSize();
  if (!file.Read(nullptr, 0, 0) || file.GetDone() != size) return false;
  const uint8_t* data = file.GetBuffer();
  if (size > 0 && data == nullptr) return false;
  if (IsTextKind(path) && !IsTextImage(path, data, size)) return false;
  out->assign(data, data + size);
  return true;
}

bool IsTextImage(const char* path, const uint8_t* data, size_t size) {
  const void* nul = size > 0 ? std::memchr(data, 0, size) : nullptr;
  if (nul == nullptr) return true;
  std::fprintf(stderr, "%s: a NUL byte at offset %zu: it is not a text file; it is not read\n",
               PrintableText(path != nullptr ? path : "").c_str(),
               static_cast<size_t>(static_cast<const uint8_t*>(nul) - data));
  return false;
}

bool ReadGameFileText(const std::string& path, std::string* text) {
  std::vector<uint8_t> bytes;
  if (!ReadGameFileWhole(path.c_str(), &bytes)) return false;
  text->assign(bytes.begin(), bytes.end());
  return true;
}

// Names the host file and byte range that hold a game file, for a reader that opens it itself.
// Only a pack entry fills in the range; a loose file comes back with offset and size 0, and true
// does not prove that it exists.
bool LocateGameFile(const char* path, std::string* host_file, uint64_t* offset, uint64_t* size) {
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
  if (!name.empty() && name[0] == '/') {
    *host_file = name;
    return true;
  }
  // What the game wrote shadows the shipped file, as for every read.
  std::string written = SaveRootPath(name);
  *host_file = vrk::GetPathKind(written) == vrk::PathKind::File ? written : DataRootPath(name);
  return true;
}

}  // namespace core
