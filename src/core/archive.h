// Public header of src/core (namespace core).
// In-memory archives and the release of file buffers.
//
// FileArchiver is a table of 32 slots, each an archive image (a 16-byte header
// whose 32-bit word at offset 12 is the entry count, then the entries' data)
// with an entry table of version 1, 2 or 3. The game itself never mounts an
// archive, so every lookup misses; the table only matters to FreeArchiveData,
// which must never free a pointer that lies inside a mounted archive.
//
// Entry tables (little-endian):
//   version 1: 72 bytes  name[64], size, data offset          (linear search)
//   version 2: 76 bytes  name[64], size, hash, data offset    (sorted by hash)
//   version 3: 140 bytes name[128], size, hash, data offset   (sorted by hash)
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace core {

class FileArchiver {
 public:
  static constexpr int kSlotCount = 32;
  static constexpr size_t kHeaderSize = 16;

  // The name hash of the version 2 and 3 tables: the sum of c[i] * (3i)^2
  // over the signed bytes of the name, modulo 2^32.
  static uint32_t HashName(const char* name);

  // Entry number of `name` in one slot, or -1.
  static int32_t Find(int slot, const char* name);
  // image + 16 + the entry's data offset; null for an empty slot or a bad
  // entry number.
  static const uint8_t* GetEntryData(int slot, int32_t entry);
  // The entry's size; 0 for a negative or unknown entry number.
  static uint32_t GetEntrySize(int slot, int32_t entry);
  // Number of entries of a slot (0 when empty).
  static uint32_t GetEntryCount(int slot);

  // Places an image and its entry table in a slot. The game has no mount
  // operation; tests and tools use this. The table must hold as many entries
  // as the image header counts and every entry must lie inside the image;
  // otherwise nothing is mounted and the result is false. Version 0 mounts an
  // image without a table, which behaves as having no entries.
  static bool Mount(int slot, std::vector<uint8_t> image, std::vector<uint8_t> table, int version,
                    const std::string& name);
  // Frees the slot's image when the table owns it and clears the slot; slots
  // outside 0..31 are refused.
  static void UnmountSlot(int slot);
  static void UnmountAll();
};

// Searches slots 0 to 31 for a game path (one leading "./" dropped).
const uint8_t* FindArchiveEntry(const char* path, uint32_t* size);
// Whether the pointer lies within the data of a mounted archive.
bool IsArchiveData(const void* p);
// Releases a buffer that the file layer handed out (allocated with malloc or
// calloc) unless it lies inside archive data. Null does nothing.
void FreeArchiveData(void* p);

}  // namespace core
