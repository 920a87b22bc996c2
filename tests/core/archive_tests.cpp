/*
 * Builds small archive images and tables in memory, mounts them into FileArchiver slots and checks
 * what lookups, reads and frees do with them. Build lays out the bytes for one of three table
 * versions, Mount checks them and files them under a slot number, and Find then gives an entry's
 * index or -1. FindArchiveEntry and CFileObj take just a path and reach the same slots. The mounts
 * sit in FileArchiver and not in the fixture, so a test that needs empty slots has to unmount
 * first.
 */
#include "core/archive.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "support/temp_game_folder.h"

using namespace core;

namespace {

// Little-endian, the byte order of the archive header and table. The caller sizes the buffer
// beforehand, since nothing here grows it.
void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

struct Entry {
  std::string name;
  std::string data;
  uint32_t hash;  // as stored; lets a test forge a collision
};

// An archive image and a table of the given version, entries in the given
// order (callers sort by hash for versions 2 and 3).
void Build(const std::vector<Entry>& entries, int version, std::vector<uint8_t>* image,
           std::vector<uint8_t>* table) {
  // A record is the zero-padded name, the size, the hash (versions 2 and 3 only) and the offset:
  // 64 + 8 = 72, 64 + 12 = 76, 128 + 12 = 140.
  size_t entrySize = version == 1 ? 72 : version == 2 ? 76 : 140;
  size_t nameSize = version == 3 ? 128 : 64;
  image->assign(16, 0);
  PutU32(*image, 12, static_cast<uint32_t>(entries.size()));
  table->assign(entries.size() * entrySize, 0);
  for (size_t i = 0; i < entries.size(); ++i) {
    size_t at = i * entrySize;
    // Copied without a terminator, so a name must be shorter than its field for the zero fill to
    // end it.
    std::memcpy(table->data() + at, entries[i].name.data(), entries[i].name.size());
    PutU32(*table, at + nameSize, static_cast<uint32_t>(entries[i].data.size()));
    // Offsets count from the end of the 16-byte header: after "one", the entry "two!" is stored
    // with offset 3 though its data starts at image byte 19.
    uint32_t offset = static_cast<uint32_t>(image->size() - 16);
    if (version == 1) {
      PutU32(*table, at + 68, offset);
    } else {
      PutU32(*table, at + nameSize + 4, entries[i].hash);
      PutU32(*table, at + nameSize + 8, offset);
    }
    image->insert(image->end(), entries[i].data.begin(), entries[i].data.end());
  }
}

class ArchiveTest : public ::testing::Test {
 protected:
  TempGameFolder folder_;
};

TEST_F(ArchiveTest, NameHash) {
  // The results fit a weight of 9 for the second byte and 36 for the third: 98 * 9 + 99 * 36 =
  // 4446, and -1 * 9 = -9 for the byte 0xff below.
  EXPECT_EQ(FileArchiver::HashName("abc"), 4446u);
  EXPECT_EQ(FileArchiver::HashName("a"), 0u);  // the first character never counts
  EXPECT_EQ(FileArchiver::HashName(""), 0u);
  // Bytes above 127 count as negative numbers.
  EXPECT_EQ(FileArchiver::HashName("a\xff"), static_cast<uint32_t>(-9));
}

TEST_F(ArchiveTest, EmptyTableMissesEverything) {
  EXPECT_EQ(FindArchiveEntry("anything", nullptr), nullptr);
  for (int slot = 0; slot < FileArchiver::kSlotCount; ++slot) EXPECT_EQ(FileArchiver::Find(slot, "x"), -1);
  EXPECT_EQ(FileArchiver::Find(32, "x"), -1);
  // The index of a miss can be passed straight on: -1 has size 0.
  EXPECT_EQ(FileArchiver::GetEntrySize(0, -1), 0u);
}

TEST_F(ArchiveTest, HashedLookupsComparesNamesWithCase) {
  for (int version : {2, 3}) {
    // Without this the version 3 round could be answered from the version 2 table.
    FileArchiver::UnmountAll();
    uint32_t h1 = FileArchiver::HashName("grp/a.pat");
    // Two names forced onto one hash: the search must walk the run.
    std::vector<Entry> entries = {
        {"aa", "0", 1}, {"zz/other", "collide", h1}, {"grp/a.pat", "A-DATA", h1}, {"zz", "9", 0xfffffff0u}};
    std::vector<uint8_t> image, table;
    Build(entries, version, &image, &table);
    ASSERT_TRUE(FileArchiver::Mount(3, image, table, version, "test"));
    // The index is that of the matching name, 2, and not 1, where the run of equal hashes begins.
    // A backslash counts as a slash.
    EXPECT_EQ(FileArchiver::Find(3, "grp/a.pat"), 2) << version;
    EXPECT_EQ(FileArchiver::Find(3, "grp\\a.pat"), 2) << version;
    EXPECT_EQ(FileArchiver::Find(3, "GRP/A.PAT"), -1) << version;
    uint32_t size = 0;
    const uint8_t* data = FindArchiveEntry("./grp/a.pat", &size);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size), "A-DATA");
  }
}

TEST_F(ArchiveTest, LinearTableAndOpenThroughTheHandle) {
  std::vector<uint8_t> image, table;
  Build({{"sys/one.txt", "one", 0}, {"sys/two.txt", "two!", 0}}, 1, &image, &table);
  ASSERT_TRUE(FileArchiver::Mount(0, image, table, 1, "v1"));
  EXPECT_EQ(FileArchiver::Find(0, "sys/two.txt"), 1);
  // The disk copy has the same path and is also 4 bytes long, so only the content tells which of
  // the two was opened.
  folder_.Put("sys/two.txt", "disk");
  CFileObj f;
  ASSERT_TRUE(f.Open("sys/two.txt"));
  EXPECT_EQ(f.GetState(), CFileObj::kArchiveEntry);
  ASSERT_TRUE(f.Read(nullptr, 0, 0));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(f.GetBuffer()), f.GetDone()), "two!");
}

TEST_F(ArchiveTest, MountRefusesTablesThatPointOutsideTheImage) {
  std::vector<uint8_t> image, table;
  Build({{"a", "abc", 0}}, 1, &image, &table);
  auto shortTable = table;
  shortTable.pop_back();
  EXPECT_FALSE(FileArchiver::Mount(0, image, shortTable, 1, "x"));
  auto shortImage = image;
  // The entry's data ends at 16 + 3 = 19, one byte past the 18 that are left.
  shortImage.pop_back();
  EXPECT_FALSE(FileArchiver::Mount(0, shortImage, table, 1, "x"));
  EXPECT_FALSE(FileArchiver::Mount(0, image, table, 4, "x"));
  EXPECT_FALSE(FileArchiver::Mount(32, image, table, 1, "x"));
  EXPECT_EQ(FileArchiver::Find(0, "a"), -1);
}

TEST_F(ArchiveTest, SlotWithoutTableSaysSoAndHasNoEntries) {
  std::vector<uint8_t> image(32, 0);
  PutU32(image, 12, 2);
  ASSERT_TRUE(FileArchiver::Mount(5, image, {}, 0, "old"));
  // Capturing starts after the mount, so the message can only come from the lookup. The mount
  // itself succeeds although the header counts 2 entries and no table is given.
  testing::internal::CaptureStdout();
  EXPECT_EQ(FileArchiver::Find(5, "a"), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "FileArchiver not support version.\n");
}

TEST_F(ArchiveTest, FreeLeavesArchiveDataAlone) {
  std::vector<uint8_t> image, table;
  Build({{"a", "abc", 0}, {"b", "defg", 0}}, 1, &image, &table);
  ASSERT_TRUE(FileArchiver::Mount(1, image, table, 1, "x"));
  uint8_t* a = const_cast<uint8_t*>(FileArchiver::GetEntryData(1, 0));
  uint8_t* b = const_cast<uint8_t*>(FileArchiver::GetEntryData(1, 1));
  EXPECT_TRUE(IsArchiveData(a));
  // A pointer into the middle of an entry counts too, not just its start.
  EXPECT_TRUE(IsArchiveData(b + 2));
  FreeArchiveData(a);  // must not reach free(): ASan would report it
  FreeArchiveData(b);
  FreeArchiveData(nullptr);
  void* heap = std::malloc(16);
  EXPECT_FALSE(IsArchiveData(heap));
  FreeArchiveData(heap);  // freed: LeakSanitizer would report it otherwise
  FileArchiver::UnmountSlot(1);
  EXPECT_EQ(FileArchiver::Find(1, "a"), -1);
  // A slot number out of range is ignored.
  FileArchiver::UnmountSlot(99);
}

}  // namespace
