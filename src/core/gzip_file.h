// Public header of src/core (namespace core).
// Whole-file gzip save stores (the system and replay save stores and their
// backups). Both operations run to completion on the calling thread and
// report through the process-wide status word that the save-data flow polls.
//
// Paths are save paths (below the save root, see core/save_file.h); search
// paths and pack indexes are not used. A save replaces the old file only once
// the new one is complete on the disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace core {

// Status word values; the save-data flow also stores its own 8, 9 and 10.
constexpr int32_t kGzipIdle = 0;
constexpr int32_t kGzipBusy = 1;
constexpr int32_t kGzipWriting = 2;
constexpr int32_t kGzipReading = 3;
constexpr int32_t kGzipFailed = 7;  // could not be opened, read, inflated or written

constexpr int32_t kSaveFileChecking = 1;
constexpr int32_t kSaveFileExists = 6;
constexpr int32_t kSaveFileMissing = 7;

// Reads the file into buffer, inflating it when it begins with 1F 8B, else
// copying at most capacity bytes. Status 0 when done, 7 when the file cannot
// be read or its gzip stream is damaged (buffer then filled as far as it got;
// a missing file leaves the buffer untouched). Returns 0.
int32_t LoadGzipFile(const char* path, void* buffer, uint32_t capacity);
// Writes data gzip-compressed, or raw when compression does not pay. Status 0
// when the new file is in place, 7 when it could not be written (the old file
// stays as it was). Returns 0.
int32_t SaveGzipFile(const char* path, const void* data, uint32_t size);
// Exists result 6 when the save path names a file, else 7; status becomes 1
// for the caller to move on. Returns 0.
int32_t CheckSaveFileExists(const char* path);

// The in-memory half of SaveGzipFile: the bytes it writes for data.
bool EncodeGzipStore(const uint8_t* data, uint32_t size, std::vector<uint8_t>* out);

// The in-memory half of LoadGzipFile: inflates a gzip image into buffer or
// copies raw bytes; false for a damaged stream.
bool DecodeGzipStore(const uint8_t* file, size_t size, void* buffer, uint32_t capacity);
// The same, with the number of bytes it put into the buffer: a store of a
// fixed size tells a short (cut) file from a whole one by it.
bool DecodeGzipStore(const uint8_t* file, size_t size, void* buffer, uint32_t capacity, uint32_t* produced);

int32_t GetGzipStatus();
void SetGzipStatus(int32_t value);
int32_t GetSaveFileExistsResult();
// How many bytes the last LoadGzipFile put into its buffer (0 when it could
// not read the file).
uint32_t GetGzipLoadedBytes();
void ClearSaveFileExistsResult();
// The path of the current or last operation (at most 259 characters).
const char* GetGzipFileName();

}  // namespace core
