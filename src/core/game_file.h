// Public header of src/core (namespace core).
// The game-file handle and the search paths.
//
// Every loader reads through CFileObj. A game path ("./script/a.txt",
// "System\\str_jp\\Utf8.csv") is resolved in a fixed order: the in-memory
// archives, then the four search paths (each tried against the pack indexes
// and then the disk), then the plain path (archives, pack indexes, disk). A
// whole-file read runs on a worker thread in 8 MiB chunks into a buffer that
// the handle allocates (or the caller supplies); the caller waits or polls.
//
// "The disk" is two folders: game data is read below the data root, and what
// the game writes goes below the save root. A read looks in the save root
// first, then in the data root, so a file the game wrote shadows the shipped
// one. Both roots default to the working folder; main sets them at start.
//
// Typical use:
//   CFileObj f;
//   if (f.Open("System/str_jp/Utf8.csv") && f.Read(nullptr, 0, 0) &&
//       f.GetDone() == f.GetSize()) { use f.GetBuffer(); }
// To keep the text after Close: uint8_t* text = f.TakeBuffer(); ... later
// FreeArchiveData(text).
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_system.h"

namespace core {

// Process-wide roots of the disk side of the file layer.
void SetDataRoot(const std::string& hostFolder);
const std::string& GetDataRoot();
void SetSaveRoot(const std::string& hostFolder);
const std::string& GetSaveRoot();

// The one whole-file read of a game path (search paths, pack indexes,
// archives, save root over data root). False when it cannot be opened or
// fully read; an empty file reads as empty.
bool ReadGameFileWhole(const char* path, std::vector<uint8_t>* out);
bool ReadGameFileText(const std::string& path, std::string* text);

// The most bytes a file of the path's kind (told by its extension) may hold
// to be read whole: a text table or script 16 MiB, a picture 64 MiB, a
// sound 256 MiB (music streams too), a movie 1 GiB, anything else 256 MiB.
// A larger file is refused with a message naming it, before any memory is
// taken for it: what is that large is not the game's and would only eat the
// machine's memory.
uint64_t WholeReadLimit(const char* path);
// True for the text table kinds (".csv", ".ini"): a NUL byte in one means
// the file is not text (a zero-filled or binary file in its place), and the
// whole-file reads refuse it with a message. Readers of other texts that
// must be text throughout (scripts, INI tables of any name) check with
// IsTextImage.
bool IsTextKind(const char* path);
// False, with a message naming the file and where, when the bytes hold a
// NUL byte.
bool IsTextImage(const char* path, const uint8_t* data, size_t size);

// Where a game path's bytes lie on the disk, for readers that stream from
// the host file themselves: the host file and the byte range in it (a packed
// entry lies inside its data file). size 0 with offset 0 means the whole
// file.
bool LocateGameFile(const char* path, std::string* host_file, uint64_t* offset, uint64_t* size);

// Host path of a game path below the data root, whether or not it exists
// (existing components matched without regard to case).
std::string DataRootPath(const std::string& gamePath);
// Host path of a game path below the save root, as DataRootPath.
std::string SaveRootPath(const std::string& gamePath);

// Longest game path, combined with a search path, that the layer accepts.
inline constexpr size_t kMaxGamePath = 259;

// File-error reports. The game reports file errors by return values, so
// they start off; a diagnostic run turns on the kinds it wants and each
// report ("file not found.  -> path", "file open error.  -> path") goes to
// stderr, the last one kept for a look afterwards.
inline constexpr uint32_t kFileErrorReportMissing = 1;  // "file not found.  -> "
inline constexpr uint32_t kFileErrorReportOpen = 2;     // "file open error.  -> "
void SetFileErrorReports(uint32_t flags);
// The last report made since the reports were last set (empty: none).
std::string LastFileErrorReport();

class CFileObj {
 public:
  enum State : int32_t {
    kOpenRead = 0,
    kOpenWrite = 1,
    kMemoryImage = 2,
    kArchiveEntry = 4,
    kClosed = 5,
  };
  static constexpr uint32_t kDefaultChunk = 0x800000;  // 8 MiB per read or write call

  CFileObj();
  ~CFileObj();
  CFileObj(const CFileObj&) = delete;
  CFileObj& operator=(const CFileObj&) = delete;

  // Closes, then resolves and opens a game path for reading.
  bool Open(const char* path);
  bool Open(const std::string& path) { return Open(path.c_str()); }
  // Closes, then reads from a caller's image (which must outlive the handle's use).
  bool OpenMemory(const void* image, uint32_t size);
  // Starts a read of `count` bytes (0 = the whole file) from the position.
  // With a buffer the read is cut to its length and the buffer stays the
  // caller's; without one the handle allocates the size rounded up to 4 KiB
  // plus 8 bytes, with zeros behind the data.
  bool StartRead(void* buffer, uint32_t bufferLength, uint32_t count);
  // Waits up to `ms` for the worker: 2 finished (or none), 1 still running.
  int PollRead(uint32_t ms);
  // With `cancel`, asks a running worker to stop; then waits for it.
  void WaitRead(bool cancel);
  void CancelRead();
  // A read into a buffer the handle allocates is refused (false, with a
  // message on stderr naming the file) when the file is larger than
  // WholeReadLimit allows for its kind.
  // StartRead and a wait without limit; true when the read finished (compare
  // GetDone with what was asked to detect a short read).
  bool Read(void* buffer, uint32_t bufferLength, uint32_t count);
  uint32_t GetSize();
  // method: 0 from the start, 1 from the position, 2 from the end.
  uint32_t Seek(int32_t distance, int method);
  void Close();

  // Creates or truncates a file below the save root (under the first search
  // path when its folders exist there, else the plain path).
  bool OpenWrite(const char* path);
  bool OpenWrite(const std::string& path) { return OpenWrite(path.c_str()); }
  // Writes on a worker and waits. True only when every byte was written: a
  // short write (a full disk) is a failure, so a save is never reported as
  // stored when it was not.
  bool Write(const void* data, uint32_t size);
  // One write call on the calling thread; the bytes written (0 when not open).
  uint32_t WriteDirect(const void* data, uint32_t size);

  int32_t GetState() const { return state_; }
  uint8_t* GetBuffer() const { return buffer_; }
  uint32_t GetDone() const { return done_.load(); }
  uint32_t GetRequested() const { return requested_; }
  uint32_t GetPosition() const { return position_; }
  // Bytes the handle allocated for its last read buffer (0 when the caller supplied it).
  size_t GetBufferCapacity() const { return capacity_; }
  // Read or write calls made by the last request.
  uint32_t GetPassCount() const { return passes_.load(); }
  bool IsPacked() const { return packed_ != 0; }
  uint32_t GetEntrySize() const { return entrySize_; }
  uint32_t GetEntryOffset() const { return entryOffset_; }
  const char* GetDataFileName() const { return dataFileName_; }
  uint32_t GetIndexWord() const { return indexWord_; }
  // Keep set: Close leaves the buffer alone.
  void SetKeep(bool keep) { keep_ = keep ? 1 : 0; }
  // Takes over the read buffer (release it with FreeArchiveData).
  uint8_t* TakeBuffer() {
    keep_ = 1;
    return buffer_;
  }
  void SetChunkSize(uint32_t bytes) { chunk_ = bytes ? bytes : kDefaultChunk; }
  void SetPause(uint32_t ms) { pause_ = ms; }

 private:
  bool OpenHost(const std::string& hostPath);
  // The game path of the last Open, for messages.
  std::string name_;
  bool refusedNotice_ = false;
  void JoinWorker(bool cancel);
  void ReadWorker();
  void WriteWorker();

  vrk::File file_;
  const uint8_t* image_ = nullptr;
  uint32_t position_ = 0;
  int32_t state_ = kClosed;
  std::atomic<uint32_t> done_{0};
  uint32_t requested_ = 0;
  uint32_t size_ = 0;
  uint8_t* buffer_ = nullptr;
  size_t capacity_ = 0;
  std::thread worker_;
  std::mutex workerMutex_;
  std::condition_variable workerCv_;
  bool workerFinished_ = true;
  int32_t keep_ = 0;
  std::atomic<int32_t> cancel_{0};
  uint32_t chunk_ = kDefaultChunk;
  uint32_t pause_ = 0;
  std::atomic<uint32_t> passes_{0};
  int32_t packed_ = 0;
  uint32_t entrySize_ = 0;
  uint32_t entryOffset_ = 0;
  char dataFileName_[48] = {};
  uint32_t indexWord_ = 0;
  const uint8_t* writeSource_ = nullptr;
  bool inlineRead_ = false;
};

// Whether the path resolves to something readable.
bool FileExists(const char* path);
// Whether the path names a folder, in a pack index or on disk.
bool DirectoryExists(const char* path);

// Search paths 0 to 3 (a leading "./" is dropped); other indices are ignored.
inline constexpr int kSearchPathCount = 4;
void SetSearchPath(int index, const char* path);
bool IsSearchPathSet(int index);
const char* GetSearchPath(int index);
void ClearSearchPaths();
void EnableSearchPaths();
void DisableSearchPaths();
bool AreSearchPathsEnabled();

// Search path `index` followed by the name without a leading "./"; the name
// alone for an index above 3.
std::string MakeSearchPathName(int index, const char* name);
// The first search-path name under which the file exists on disk, else the name.
std::string FindFileOnSearchPaths(const char* name);
// Creates every folder of the path below the save root, under the first set
// search path (search paths on) when that folder exists, else as written, so
// the folders are made where OpenWrite will put the file. Always true.
bool CreateDirectories(const char* path);
// Creates every folder of the path below the save root as written. Always true.
bool CreateDirectoryTree(const char* path);

// Resolves "." and ".." parts and joins with "/": "..\a\.\b" gives "a/b".
std::string NormalizePath(const char* path);
// Drive and folder ("c:/x/" of "c:/x/a.txt").
std::string GetPathFolder(const char* path);
// File name and extension ("a.txt").
std::string GetFileNameWithExt(const char* path);
// Drive, folder and file name followed by the new extension (with its dot).
std::string ChangeExtension(const char* path, const char* newExtension);

}  // namespace core
