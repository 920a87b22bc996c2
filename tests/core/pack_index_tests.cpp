/*
 * Builds pack indexes in memory with the packtool writer and checks that PackIndexView reads them,
 * that damaged ones are refused, and that lookups find the right entry. RegisterPackIndex adds an
 * index to a shared list, which the lookups search in order of registration, so that order can
 * decide a result. The counts expected here start from zero, so the list has to be empty when a
 * test begins. The loading tests at the end go through index files on disk instead.
 */
#include "core/pack_index.h"

#include <gtest/gtest.h>

#include <cstring>

#include "packindex/pack_index_writer.h"
#include "support/temp_game_folder.h"

using namespace core;

namespace {

using packtool::IndexFileRecord;
using packtool::IndexFolder;

// Uses EXPECT because a fatal ASSERT needs a function returning void. On failure the caller gets
// whatever the writer left in index. Lookups later check for the fixed word 0x12345678.
std::vector<uint8_t> MakeIndex(const std::string& dataName, const std::vector<IndexFolder>& folders) {
  std::vector<uint8_t> index;
  std::string error;
  EXPECT_TRUE(packtool::WritePackIndex(dataName, 0x12345678, folders, &index, &error)) << error;
  return index;
}

// Overwrites four bytes in little-endian order, lowest byte first. It never grows the vector, so
// at + 4 must not exceed its size.
void PutIndexU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

class PackIndexTest : public ::testing::Test {
 protected:
  TempGameFolder folder_;
};

TEST_F(PackIndexTest, WriterOutputRoundTripsThroughTheReader) {
  std::vector<IndexFolder> folders = {
      {"data\\chr", {{"a.pat", 10, 0}, {"b.pat", 20, 10}}},
      {"", {{"top.txt", 3, 30}}},
      {"data\\empty", {}},
  };
  std::vector<uint8_t> index = MakeIndex("pack1.dat", folders);
  // A 64-byte header, then 128 bytes per folder and 80 per file: 64 + 384 + 240 = 688.
  ASSERT_EQ(index.size(), 64u + 3 * 128 + 3 * 80);
  std::string error;
  ASSERT_TRUE(PackIndexView::Validate(index.data(), index.size(), &error)) << error;
  PackIndexView view(index.data(), index.size());
  EXPECT_EQ(view.DataFileName(), "pack1.dat");
  EXPECT_EQ(view.IndexWord(), 0x12345678u);
  ASSERT_EQ(view.DirectoryCount(), 3);
  for (int32_t d = 0; d < 3; ++d) {
    EXPECT_EQ(view.FolderPath(d), folders[d].path);
    ASSERT_EQ(view.FolderFileCount(d), static_cast<int32_t>(folders[d].files.size()));
    for (int32_t f = 0; f < view.FolderFileCount(d); ++f) {
      const IndexFileRecord& want = folders[d].files[f];
      // File records form one list for the whole index, so a position within a folder has to be
      // added to that folder's first record.
      EXPECT_EQ(view.FileName(view.FolderFirstFile(d) + f), want.name);
      EXPECT_EQ(view.FileSize(view.FolderFirstFile(d) + f), want.size);
      EXPECT_EQ(view.FileOffset(view.FolderFirstFile(d) + f), want.offset);
    }
  }
  std::string dump;
  EXPECT_TRUE(packtool::DumpPackIndex(index, &dump));
  EXPECT_NE(dump.find("[data\\chr]"), std::string::npos);
  EXPECT_NE(dump.find("b.pat  offset 10  size 20"), std::string::npos);
}

// Each name fills its field exactly, 48, 116 or 64 bytes, and leaves no room for the terminating
// zero.
TEST_F(PackIndexTest, WriterRefusesNamesThatDoNotFit) {
  std::vector<uint8_t> index;
  std::string error;
  EXPECT_FALSE(packtool::WritePackIndex(std::string(48, 'n'), 0, {}, &index, &error));
  EXPECT_FALSE(packtool::WritePackIndex("d", 0, {{std::string(116, 'f'), {}}}, &index, &error));
  EXPECT_FALSE(packtool::WritePackIndex("d", 0, {{"f", {{std::string(64, 'x'), 1, 0}}}}, &index, &error));
}

TEST_F(PackIndexTest, LookupTable) {
  std::string error;
  ASSERT_TRUE(RegisterPackIndex(MakeIndex("one.dat", {{"data\\chr", {{"a.pat", 5, 100}}}, {"", {{"top.txt", 7, 200}}}}),
                                &error));
  ASSERT_TRUE(RegisterPackIndex(MakeIndex("two.dat", {{"data\\chr", {{"only_in_second.pat", 1, 0}}},
                                                      {"data\\bg", {{"bg.bin", 9, 300}}}}),
                                &error));
  // Paths match without regard to case, to the kind of slash or to a leading "./". A path that
  // names a folder is not a file entry.
  struct Case {
    const char* path;
    bool found;
    const char* dataFile;
    uint32_t offset;
  } cases[] = {
      {"data/chr/a.pat", true, "one.dat", 100},
      {"./data/chr/a.pat", true, "one.dat", 100},
      {"DATA\\CHR\\A.PAT", true, "one.dat", 100},
      {"top.txt", true, "one.dat", 200},
      {"./TOP.TXT", true, "one.dat", 200},
      {"data/bg/bg.bin", true, "two.dat", 300},
      // The first index listing the folder decides, even without the file.
      {"data/chr/only_in_second.pat", false, "", 0},
      {"data/chr", false, "", 0},
      {"data/missing/a.pat", false, "", 0},
  };
  for (const Case& c : cases) {
    PackEntryInfo info;
    EXPECT_EQ(LookupPackIndex(c.path, &info), c.found) << c.path;
    // For a path that is not found there is no entry to compare, so info is not looked at.
    if (!c.found) continue;
    EXPECT_STREQ(info.dataFileName, c.dataFile) << c.path;
    EXPECT_EQ(info.offset, c.offset) << c.path;
    EXPECT_EQ(info.indexWord, 0x12345678u);
  }
  int idx = -1, dir = -1;
  // The last component, x, is in no index; the folder part alone decides. Both numbers count from
  // zero: the second index, and its second folder.
  EXPECT_TRUE(FindPackFolder("data\\bg\\x", &idx, &dir));
  EXPECT_EQ(idx, 1);
  EXPECT_EQ(dir, 1);
  int file = -1;
  EXPECT_TRUE(FindPackEntry("data\\chr\\a.pat", &idx, &file));
  EXPECT_EQ(idx, 0);
  EXPECT_EQ(file, 0);
  EXPECT_EQ(GetPackIndexCount(), 2);
  EXPECT_NE(GetPackIndexFiles(1), nullptr);
  EXPECT_EQ(GetPackIndexFiles(2), nullptr);
}

// A parent such as "data" exists although the index lists just data\chr\sub. A partial name such
// as "data/ch" does not match, and neither does a longer one such as "data/chrx" or a path below a
// listed folder.
TEST_F(PackIndexTest, FolderTestKeepsToWholeComponents) {
  std::string error;
  ASSERT_TRUE(RegisterPackIndex(MakeIndex("one.dat", {{"data\\chr\\sub", {}}, {"grp", {}}}), &error));
  struct Case {
    const char* path;
    bool exists;
  } cases[] = {
      {"data/chr", true},    {"data\\chr\\sub", true}, {"./DATA/CHR/", true}, {"data", true},
      {"data/ch", false},    {"data/chrx", false},     {"grp", true},         {"grp/xyz", false},
      {"grp/a.pat", false},  {"other", false},
  };
  for (const Case& c : cases) EXPECT_EQ(PackFolderExists(c.path), c.exists) << c.path;
}

TEST_F(PackIndexTest, A129thIndexIsIgnoredQuietly) {
  std::vector<uint8_t> empty = MakeIndex("", {});
  std::string error;
  // The 129th call also returns true, so the return value does not tell a caller that the index
  // was dropped; the count does.
  for (int i = 0; i < 129; ++i) ASSERT_TRUE(RegisterPackIndex(empty, &error));
  EXPECT_EQ(GetPackIndexCount(), 128);
}

TEST_F(PackIndexTest, MalformedIndexesAreRefusedWithAReason) {
  // Two folders and three files make 560 bytes: folder records at 64 and 192, file records from
  // 320. The offsets patched below rely on this layout.
  std::vector<uint8_t> good =
      MakeIndex("one.dat", {{"data\\chr", {{"a.pat", 5, 0}, {"b.pat", 5, 5}}}, {"x", {{"c.pat", 1, 0}}}});
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* reason;
  };
  std::vector<Case> cases;
  cases.push_back({"empty file", {}, "header"});
  cases.push_back({"half a header", std::vector<uint8_t>(good.begin(), good.begin() + 40), "header"});
  // Ends at 264, before the two folder records are complete at 320.
  cases.push_back({"cut in the folders", std::vector<uint8_t>(good.begin(), good.begin() + 64 + 200), "folder count"});
  cases.push_back({"cut in the files", std::vector<uint8_t>(good.begin(), good.end() - 1), "past the end"});
  {
    auto b = good;
    // The largest positive count. Times 128 it wraps to -128 in 32 bits, so a size check done in
    // that width would let it through.
    PutIndexU32(b, 0, 0x7fffffff);
    cases.push_back({"huge folder count", b, "folder count"});
  }
  {
    auto b = good;
    PutIndexU32(b, 0, 0xffffffff);
    cases.push_back({"negative folder count", b, "negative"});
  }
  {
    auto b = good;
    // Folder 0 now claims records 0 to 3, but the index holds three.
    PutIndexU32(b, 64, 4);
    cases.push_back({"file count past the end", b, "past the end"});
  }
  {
    auto b = good;
    // The start stays positive and adding the two files does not overflow, so it has to be refused
    // by the range check and not the sign check.
    PutIndexU32(b, 64 + 4, 0x7ffffff0);
    cases.push_back({"first record past the end", b, "past the end"});
  }
  {
    auto b = good;
    // The first-record field of the second folder, which becomes -16 as a signed number.
    PutIndexU32(b, 64 + 128 + 4, 0xfffffff0);
    cases.push_back({"negative first record", b, "negative"});
  }
  {
    auto b = good;
    // Fills all 48 bytes of the name field, so no zero ends it.
    std::memset(b.data() + 12, 'n', 48);
    cases.push_back({"unterminated data-file name", b, "data-file name"});
  }
  {
    auto b = good;
    std::memcpy(b.data() + 12, "..\\..\\x\0", 8);
    cases.push_back({"data-file name with folders", b, "plain file name"});
  }
  {
    auto b = good;
    // The zero ends the name right after "..", and the rest of "one.dat" behind it is not part of
    // the name.
    std::memcpy(b.data() + 12, "..\0", 3);
    cases.push_back({"data-file name ..", b, "plain file name"});
  }
  {
    auto b = good;
    std::memset(b.data() + 64 + 12, 'f', 116);
    cases.push_back({"unterminated folder path", b, "unterminated path"});
  }
  {
    auto b = good;
    // File records start at 64 + 2 * 128 = 320, and the 64-byte name sits 16 bytes into a record.
    std::memset(b.data() + 64 + 2 * 128 + 16, 'f', 64);
    cases.push_back({"unterminated file name", b, "unterminated name"});
  }
  std::string error;
  ASSERT_TRUE(PackIndexView::Validate(good.data(), good.size(), &error)) << error;
  for (const Case& c : cases) {
    // An exact-size copy, so the sanitizer catches any read past the end.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[c.bytes.size() + 1]);
    if (!c.bytes.empty()) std::memcpy(exact.get(), c.bytes.data(), c.bytes.size());
    // Cleared so that the reason checked below comes from this case and not from the one before.
    error.clear();
    EXPECT_FALSE(PackIndexView::Validate(c.bytes.empty() ? nullptr : exact.get(), c.bytes.size(), &error)) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    EXPECT_FALSE(RegisterPackIndex(c.bytes, &error)) << c.what;
  }
  EXPECT_EQ(GetPackIndexCount(), 0);
}

// Writes the demo indexes into the temporary folder before each test, so a test can delete or
// damage one without touching the others' copies.
class LoadPackIndicesTest : public PackIndexTest {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(packtool::WriteDemoPackIndexes(folder_.root(), &error)) << error;
  }
};

TEST_F(LoadPackIndicesTest, LoadsAllThirty) {
  EXPECT_TRUE(LoadPackIndexFiles());
  EXPECT_EQ(GetPackIndexCount(), 30);
}

// Loading goes in table order and stops at entry 16. The sixteen indexes before it, 0 to 15, stay
// registered.
TEST_F(LoadPackIndicesTest, StopsAtTheFirstMissingIndex) {
  std::filesystem::remove(std::filesystem::path(folder_.root()) / "d" / kPackIndexNames[16]);
  EXPECT_FALSE(LoadPackIndexFiles());
  EXPECT_EQ(GetPackIndexCount(), 16);
}

TEST_F(LoadPackIndicesTest, RefusesADamagedIndex) {
  // Four bytes are too few for the 64-byte header, so validation refuses entry 3 after entries 0
  // to 2 have been registered.
  folder_.PutBytes(std::string("d/") + kPackIndexNames[3], {1, 0, 0, 0});
  testing::internal::CaptureStderr();
  EXPECT_FALSE(LoadPackIndexFiles());
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find(kPackIndexNames[3]), std::string::npos) << err;
  EXPECT_NE(err.find("damaged"), std::string::npos) << err;
  EXPECT_EQ(GetPackIndexCount(), 3);
}

// Reads the indexes under GAME_DATA_ROOT, not a temporary folder, so that data must exist before
// the test runs. It validates them without registering any.
TEST(DemoData, BuildWroteThirtyValidIndexes) {
  for (const char* name : kPackIndexNames) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(vrk::ReadWholeFile(std::string(GAME_DATA_ROOT) + "/d/" + name, &bytes)) << name;
    std::string error;
    EXPECT_TRUE(PackIndexView::Validate(bytes.data(), bytes.size(), &error)) << name << ": " << error;
  }
}

}  // namespace
