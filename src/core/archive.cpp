/*
 * Keeps up to 32 archive images in a fixed table of slots and looks entries up in them by name.
 * Mount checks an image and its entry table before storing them; the lookups then follow the
 * stored offsets without testing them again. FindArchiveEntry asks Find for an entry in one slot
 * after another, then fetches its size and address. That address points into the slot's own image,
 * so it holds only until the slot is unmounted or mounted over.
 */
#include "core/archive.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/byte_order.h"

namespace core {

namespace {

// Where the fields of one entry lie, in bytes. The name starts the entry, so a hash cannot have
// offset 0 and 0 is free to mean none.
struct TableLayout {
  size_t entrySize;
  size_t nameSize;
  size_t sizeOffset;
  size_t hashOffset;  // 0 when the version has no hash
  size_t dataOffset;
};

bool LayoutOf(int version, TableLayout* layout) {
  switch (version) {
    case 1: *layout = {72, 64, 64, 0, 68}; return true;
    case 2: *layout = {76, 64, 64, 68, 72}; return true;
    case 3: *layout = {140, 128, 128, 132, 136}; return true;
    default: return false;
  }
}


struct Slot {
  std::vector<uint8_t> image;
  std::vector<uint8_t> table;
  int version = 0;  // 0: image without an entry table
  bool mounted = false;
  bool owned = false;
  std::string name;
};

Slot g_slots[FileArchiver::kSlotCount];

const Slot* GetSlot(int slot) {
  if (slot < 0 || slot >= FileArchiver::kSlotCount) return nullptr;
  const Slot& s = g_slots[slot];
  return s.mounted ? &s : nullptr;
}

uint32_t HeaderCount(const Slot& s) { return GetLe32(s.image.data() + 12); }

// Entry offsets for a slot without a table count as 0, as an old tool's
// images would read; the message tells whoever mounted it.
bool TableOf(const Slot& s, TableLayout* layout) {
  if (!LayoutOf(s.version, layout)) {
    std::fputs("FileArchiver not support version.\n", stdout);
    return false;
  }
  return true;
}

std::string_view EntryName(const Slot& s, const TableLayout& l, uint32_t e) {
  const char* p = reinterpret_cast<const char*>(s.table.data() + e * l.entrySize);
  return std::string_view(p, ::strnlen(p, l.nameSize));
}

}  // namespace

// The weight of character i is (3i)^2, so the first character adds nothing: "ab" and "cb" both
// give 98 * 9 = 882. Different names can share a hash, which is why Find compares the names too.
uint32_t FileArchiver::HashName(const char* name) {
  uint32_t h = 0;
  for (uint32_t i = 0; name[i] != '\0'; ++i) {
    uint32_t k = 3 * i;
    h += static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(name[i]))) * (k * k);
  }
  return h;
}

uint32_t FileArchiver::GetEntryCount(int slot) {
  const Slot* s = GetSlot(slot);
  if (!s || s->version == 0) return 0;
  return HeaderCount(*s);
}

int32_t FileArchiver::Find(int slot, const char* name) {
  const Slot* s = GetSlot(slot);
  if (!s || !name) return -1;
  TableLayout l;
  if (!TableOf(*s, &l)) return -1;
  uint32_t count = HeaderCount(*s);
  if (count == 0) return -1;
  if (l.hashOffset == 0) {
    std::string_view wanted(name);
    for (uint32_t e = 0; e < count; ++e) {
      if (EntryName(*s, l, e) == wanted) return static_cast<int32_t>(e);
    }
    return -1;
  }
  // Hashed tables are searched with forward slashes, so "a\b" finds "a/b"; a version 1 name must
  // match byte for byte.
  std::string key(name, ::strnlen(name, 259));
  for (char& c : key) {
    if (c == '\\') c = '/';
  }
  uint32_t hash = HashName(key.c_str());
  auto hashAt = [&](int64_t e) { return GetLe32(s->table.data() + e * l.entrySize + l.hashOffset); };
  // Signed 64-bit bounds let high reach -1 when the wanted hash lies below the first entry's,
  // which ends the loop.
  int64_t low = 0, high = static_cast<int64_t>(count) - 1;
  while (low <= high) {
    int64_t mid = (low + high) / 2;
    uint32_t h = hashAt(mid);
    if (h == hash) {
      if (EntryName(*s, l, static_cast<uint32_t>(mid)) == key) return static_cast<int32_t>(mid);
      // The search may land anywhere in a run of equal hashes. With hashes 5, 9, 9, 9 and 12,
      // looking for 9 lands on entry 2, steps back to entry 1 and compares names up to entry 3.
      int64_t e = mid;
      while (e > 0 && hashAt(e - 1) == hash) --e;
      for (; e < static_cast<int64_t>(count) && hashAt(e) == hash; ++e) {
        if (EntryName(*s, l, static_cast<uint32_t>(e)) == key) return static_cast<int32_t>(e);
      }
      return -1;
    }
    if (h >= hash) {
      high = mid - 1;
    } else {
      low = mid + 1;
    }
  }
  return -1;
}

const uint8_t* FileArchiver::GetEntryData(int slot, int32_t entry) {
  const Slot* s = GetSlot(slot);
  if (!s || entry < 0) return nullptr;
  TableLayout l;
  // An image without a table gives the start of its data for any entry number that is not
  // negative.
  if (!TableOf(*s, &l)) return s->image.data() + kHeaderSize;
  if (static_cast<uint32_t>(entry) >= HeaderCount(*s)) return nullptr;
  uint32_t offset = GetLe32(s->table.data() + static_cast<size_t>(entry) * l.entrySize + l.dataOffset);
  return s->image.data() + kHeaderSize + offset;
}

uint32_t FileArchiver::GetEntrySize(int slot, int32_t entry) {
  const Slot* s = GetSlot(slot);
  if (!s || entry < 0) return 0;
  TableLayout l;
  if (!TableOf(*s, &l)) return 0;
  if (static_cast<uint32_t>(entry) >= HeaderCount(*s)) return 0;
  return GetLe32(s->table.data() + static_cast<size_t>(entry) * l.entrySize + l.sizeOffset);
}

bool FileArchiver::Mount(int slot, std::vector<uint8_t> image, std::vector<uint8_t> table, int version,
                         const std::string& name) {
  if (slot < 0 || slot >= kSlotCount || image.size() < kHeaderSize) return false;
  uint32_t count = GetLe32(image.data() + 12);
  TableLayout l;
  if (version != 0) {
    if (!LayoutOf(version, &l)) return false;
    if (static_cast<uint64_t>(count) * l.entrySize > table.size()) return false;
    uint64_t dataSize = image.size() - kHeaderSize;
    for (uint32_t e = 0; e < count; ++e) {
      const uint8_t* rec = table.data() + static_cast<size_t>(e) * l.entrySize;
      // The name must end inside its field, which leaves at most 63 bytes in versions 1 and 2 and
      // 127 in version 3.
      if (!std::memchr(rec, 0, l.nameSize)) return false;
      // Added in 64 bits: offset 0xFFFFFFF0 with size 0x20 would wrap to 0x10 in 32 bits and pass.
      uint64_t end = static_cast<uint64_t>(GetLe32(rec + l.dataOffset)) + GetLe32(rec + l.sizeOffset);
      if (end > dataSize) return false;
    }
  }
  // Comes after the checks, so a refused mount leaves the slot's earlier archive in place.
  UnmountSlot(slot);
  Slot& s = g_slots[slot];
  s.image = std::move(image);
  s.table = std::move(table);
  s.version = version;
  s.mounted = true;
  s.owned = true;
  s.name = name.substr(0, 255);
  return true;
}

void FileArchiver::UnmountSlot(int slot) {
  if (slot < 0 || slot >= kSlotCount) return;
  Slot& s = g_slots[slot];
  s.image.clear();
  s.image.shrink_to_fit();
  s.table.clear();
  s.table.shrink_to_fit();
  s.version = 0;
  s.mounted = false;
  s.owned = false;
  s.name.clear();
}

void FileArchiver::UnmountAll() {
  for (int i = 0; i < kSlotCount; ++i) UnmountSlot(i);
}

const uint8_t* FindArchiveEntry(const char* path, uint32_t* size) {
  if (!path) return nullptr;
  if (path[0] == '.' && (path[1] == '/' || path[1] == '\\')) path += 2;
  // The lowest slot holding the name wins. On a miss, size is left untouched.
  for (int slot = 0; slot < FileArchiver::kSlotCount; ++slot) {
    if (!GetSlot(slot)) continue;
    int32_t e = FileArchiver::Find(slot, path);
    if (e >= 0) {
      if (size) *size = FileArchiver::GetEntrySize(slot, e);
      return FileArchiver::GetEntryData(slot, e);
    }
  }
  return nullptr;
}

bool IsArchiveData(const void* p) {
  if (!p) return false;
  // The whole image counts, not just the entries' data: the table owns that
  // memory, so no pointer into it may ever reach free().
  uintptr_t q = reinterpret_cast<uintptr_t>(p);
  for (int slot = 0; slot < FileArchiver::kSlotCount; ++slot) {
    const Slot* s = GetSlot(slot);
    if (!s) continue;
    uintptr_t begin = reinterpret_cast<uintptr_t>(s->image.data());
    // The end itself counts: an empty entry at the end of the image has exactly that address.
    if (q >= begin && q <= begin + s->image.size()) return true;
  }
  return false;
}

void FreeArchiveData(void* p) {
  if (!p || IsArchiveData(p)) return;
  std::free(p);
}

}  // namespace core
