// Public header of src/platform (namespace vrk).
// File access for the game on POSIX.
//
// Game paths come from data written for a case-insensitive file system with
// "\" between folders. Everything here takes such a path relative to a root
// folder, turns "\" into "/", and when the exact name is missing matches each
// path component without regard to ASCII case. Reads are positioned (pread),
// so several worker threads may read one open file at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vrk {

// The path with every "\" turned into "/".
std::string ToForwardSlashes(std::string_view path);

// Joins a root folder and a relative path; an absolute path or an empty root
// leaves the path as it is.
std::string JoinPath(std::string_view root, std::string_view relative);

// The path made absolute against the working folder, once: a relative
// folder given on the command line must not be joined to itself later, when
// a game path below it is resolved again. Absolute and empty paths stay.
std::string AbsolutePath(const std::string& path);

enum class PathKind { None, File, Directory, Other };

// What the host path names (following symbolic links).
PathKind GetPathKind(const std::string& hostPath);

// Finds the host path of an existing file or folder `relative` under `root`:
// the exact name first, then each missing component matched without regard to
// ASCII case (the first match in byte order when several differ only in case).
// False when nothing matches.
bool ResolveExisting(std::string_view root, std::string_view relative, std::string* hostPath);

// The host path to create `relative` under `root`: leading components that
// exist are matched as ResolveExisting does, the rest stay as written.
std::string ResolveForCreate(std::string_view root, std::string_view relative);

// Creates one folder; true when it was made or already exists as a folder.
bool MakeDirectory(const std::string& hostPath);

struct DirectoryEntry {
  std::string name;
  bool isDirectory = false;
};

// The entries of a folder without "." and "..", sorted by name.
bool ListDirectory(const std::string& hostPath, std::vector<DirectoryEntry>* entries);

// Free space for an unprivileged user and total size of the file system that
// holds the path.
bool GetDiskSpace(const std::string& hostPath, uint64_t* freeBytes, uint64_t* totalBytes);

// Reads a whole file into memory; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& hostPath, std::vector<uint8_t>* bytes);

// An open file. Move-only; closes itself.
class File {
 public:
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens an existing regular file for reading; a folder, FIFO, device or
  // socket is refused at once (false, errno EINVAL), never waited on.
  bool OpenRead(const std::string& hostPath);
  // Creates or truncates a file for writing.
  bool Create(const std::string& hostPath);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

  // Reads up to `count` bytes at `offset` without moving any shared position;
  // safe from several threads. Returns bytes read, -1 on error.
  int64_t ReadAt(uint64_t offset, void* buffer, size_t count) const;
  // Writes at the current end of what this handle wrote; returns bytes
  // written, -1 on error.
  int64_t Write(const void* data, size_t count);
  // Size in bytes, -1 on error.
  int64_t Size() const;

 private:
  int fd_ = -1;
};

}  // namespace vrk
