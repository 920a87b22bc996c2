// Public header of src/core (namespace core).
// Pack indexes: which packed data file holds a game path, at which offset and
// with which size.
//
// Start-up loads the 30 index files whole (LoadPackIndices) and registers each
// image; the registered image is the lookup structure and is used in place.
// Every image is checked once when it is registered, so lookups never read
// past it. The game-file handle (game_file.h) asks LookupPackIndex before it
// goes to the disk.
//
// Index layout (little-endian, offsets from the start of the file):
//   0  int32 directory count D      4  8 bytes unused
//   12 data-file name, 48 bytes NUL-terminated (the data file is "d\" + name)
//   60 uint32 index word
//   64 D directory records of 128 bytes:
//        0 int32 file count, 4 int32 first file record, 8 unused,
//        12 folder path, 116 bytes NUL-terminated, "\" between folders
//   64 + D*128  file records of 80 bytes:
//        0 unused, 4 uint32 size, 8 unused, 12 uint32 offset,
//        16 file name, 64 bytes NUL-terminated
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace core {

namespace pack_layout {
inline constexpr size_t kHeaderSize = 64;
inline constexpr size_t kDirectoryRecordSize = 128;
inline constexpr size_t kFileRecordSize = 80;
inline constexpr size_t kDataFileNameOffset = 12;
inline constexpr size_t kDataFileNameSize = 48;
inline constexpr size_t kIndexWordOffset = 60;
inline constexpr size_t kFolderPathOffset = 12;
inline constexpr size_t kFolderPathSize = 116;
inline constexpr size_t kFileNameOffset = 16;
inline constexpr size_t kFileNameSize = 64;
}  // namespace pack_layout

// What a pack lookup hands to the file handle.
struct PackEntryInfo {
  uint32_t size = 0;
  uint32_t offset = 0;
  char dataFileName[48] = {};
  uint32_t indexWord = 0;
};

// A read-only view over one checked pack index image.
class PackIndexView {
 public:
  // Whether the image is a well-formed index: every count, first-record
  // index and name lies inside it, and the data-file name is a plain file name
  // (no folder separators, not "." or ".."). On failure `error` says why.
  static bool Validate(const uint8_t* data, size_t size, std::string* error);

  // The image must have passed Validate.
  PackIndexView(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  int32_t DirectoryCount() const;
  std::string_view DataFileName() const;
  uint32_t IndexWord() const;
  std::string_view FolderPath(int32_t dir) const;
  int32_t FolderFileCount(int32_t dir) const;
  int32_t FolderFirstFile(int32_t dir) const;
  std::string_view FileName(int32_t file) const;
  uint32_t FileSize(int32_t file) const;
  uint32_t FileOffset(int32_t file) const;
  const uint8_t* FileRecords() const;
  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  const uint8_t* data_;
  size_t size_;
};

inline constexpr int kMaxPackIndices = 128;

// Registers one index image (kept for the life of the process). False, with a
// message in `error`, when the image is malformed; a 129th image is ignored
// without an error (true).
bool RegisterPackIndex(std::vector<uint8_t> image, std::string* error);
int GetPackIndexCount();
// The start of that index's file records, or null.
const uint8_t* GetPackIndexFiles(int index);

// Finds a game path ("/" or "\", an optional leading "./", any case). The
// first index holding the folder decides: a folder listed again by a later
// index is never searched.
bool LookupPackIndex(const char* path, PackEntryInfo* out);
// The lookup on a path that already uses "\"; gives the index and file record.
bool FindPackEntry(const char* path, int* indexNumber, int* fileRecord);
// Finds the folder part of a "\" path; gives the index and directory record.
bool FindPackFolder(const char* path, int* indexNumber, int* directoryRecord);
// Whether a pack index lists this folder, or a folder below it.
bool PackFolderExists(const char* path);

// Empties the registry. The game never does this; tests do.
void ClearPackIndexTable();

// The 30 pack index names, in load order; each is loaded as "d\" + name.
inline constexpr int kPackIndexNameCount = 30;
extern const char* const kPackIndexNames[kPackIndexNameCount];

// Loads and registers the 30 pack indexes through the game-file handle (the
// start-up step LoadPackIndices). False at the first index that is missing,
// unreadable or malformed (with a message on stderr for a malformed one); the
// rest are not tried.
bool LoadPackIndexFiles();

}  // namespace core
