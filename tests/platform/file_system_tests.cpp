/*
 * Checks path lookup and file access against real files in a fresh temporary folder. Game-style
 * paths, with backslashes and any letter case, have to lead to the names on disk, and the file
 * calls have to report short reads, folders and special files properly. Tests lay out their files
 * under root_, mostly through Put, and pass that root to the functions under test. Some names
 * differ only in case, so the temporary folder must be on a case-sensitive file system.
 */
#include "platform/file_system.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

class FileSystemTest : public ::testing::Test {
 protected:
  // mkdtemp writes the unique name over the six X's, so it needs a writable, null-terminated copy
  // of the pattern.
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "vrkfs-XXXXXX").string();
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    root_ = ::mkdtemp(buf.data());
  }
  // remove_all deletes symbolic links themselves and does not follow them, so links leading out of
  // the folder do no harm.
  void TearDown() override { std::filesystem::remove_all(root_); }
  void Put(const std::string& rel, const std::string& text) {
    std::filesystem::path p = std::filesystem::path(root_) / rel;
    std::filesystem::create_directories(p.parent_path());
    // The temporary stream closes at the end of this statement, so the text is written before the
    // test goes on.
    std::ofstream(p, std::ios::binary) << text;
  }
  std::string root_;
};

// A file cannot stand as a folder in the middle of a path, and a mere prefix such as "dat" does
// not match "data".
TEST_F(FileSystemTest, ResolvesBackslashesAndCaseOfEveryComponent) {
  Put("data/chr/a.pat", "x");
  struct Case {
    const char* path;
    bool found;
  } cases[] = {
      {"data/chr/a.pat", true},  {"DATA\\CHR\\A.PAT", true}, {"Data/Chr\\a.PAT", true},
      {"./data/chr/a.pat", true}, {"data//chr/a.pat", true},  {"data/chr/b.pat", false},
      {"data/chr/a.pat/x", false}, {"dat/chr/a.pat", false},
  };
  for (const Case& c : cases) {
    std::string host;
    EXPECT_EQ(vrk::ResolveExisting(root_, c.path, &host), c.found) << c.path;
    if (c.found) {
      EXPECT_EQ(vrk::GetPathKind(host), vrk::PathKind::File) << c.path;
    }
  }
}

TEST_F(FileSystemTest, ExactNameWinsOverCaseVariant) {
  Put("dir/File.txt", "upper");
  Put("dir/file.txt", "lower");
  std::string host;
  ASSERT_TRUE(vrk::ResolveExisting(root_, "dir\\file.txt", &host));
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(vrk::ReadWholeFile(host, &bytes));
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "lower");
}

// Capitals sort before small letters in ASCII, giving FILE.txt, File.txt, file.TXT. The files are
// made in another order, so creation order cannot give the right answer by design.
TEST_F(FileSystemTest, OfCaseVariantsWithoutTheExactNameTheFirstInByteOrderIsTaken) {
  Put("Dir/file.TXT", "c");
  Put("Dir/FILE.txt", "a");
  Put("Dir/File.txt", "b");
  std::string host;
  ASSERT_TRUE(vrk::ResolveExisting(root_, "dir\\file.txt", &host));
  EXPECT_EQ(host, root_ + "/Dir/FILE.txt");
  EXPECT_FALSE(vrk::ResolveExisting(root_, "dir/file.tx", &host));
}

// Only "Save" exists, so "SAVE" takes its spelling, while "New" and "x.ini" match nothing and stay
// as given.
TEST_F(FileSystemTest, CreatePathKeepsExistingFoldersCaseAndNewPartsAsWritten) {
  std::filesystem::create_directories(std::filesystem::path(root_) / "Save");
  EXPECT_EQ(vrk::ResolveForCreate(root_, "SAVE\\New\\x.ini"), root_ + "/Save/New/x.ini");
}

TEST_F(FileSystemTest, PositionedReadsWritesSizeAndListing) {
  vrk::File f;
  ASSERT_TRUE(f.Create(root_ + "/f.bin"));
  EXPECT_EQ(f.Write("abcdef", 6), 6);
  f.Close();
  ASSERT_TRUE(f.OpenRead(root_ + "/f.bin"));
  EXPECT_EQ(f.Size(), 6);
  char buf[4] = {};
  EXPECT_EQ(f.ReadAt(2, buf, 3), 3);
  EXPECT_EQ(std::string(buf, 3), "cde");
  // Just one byte is left at offset 5, so the read comes back short; at the end of the file it
  // returns 0.
  EXPECT_EQ(f.ReadAt(5, buf, 4), 1);
  EXPECT_EQ(f.ReadAt(6, buf, 4), 0);
  EXPECT_FALSE(f.OpenRead(root_));  // a folder is not a file
  // Making a folder that already exists counts as success, but a file of that name makes it fail.
  EXPECT_TRUE(vrk::MakeDirectory(root_ + "/sub"));
  EXPECT_TRUE(vrk::MakeDirectory(root_ + "/sub"));
  EXPECT_FALSE(vrk::MakeDirectory(root_ + "/f.bin"));
  std::vector<vrk::DirectoryEntry> entries;
  ASSERT_TRUE(vrk::ListDirectory(root_, &entries));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "f.bin");
  EXPECT_FALSE(entries[0].isDirectory);
  EXPECT_EQ(entries[1].name, "sub");
  EXPECT_TRUE(entries[1].isDirectory);
  std::filesystem::create_directory_symlink(root_ + "/sub", root_ + "/sublink");
  // The same vector is used again and ends with three entries, not five, so a listing replaces the
  // old contents. A link to a folder is listed as a folder.
  ASSERT_TRUE(vrk::ListDirectory(root_, &entries));
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[2].name, "sublink");
  EXPECT_TRUE(entries[2].isDirectory);
  uint64_t freeBytes = 0, total = 0;
  EXPECT_TRUE(vrk::GetDiskSpace(root_, &freeBytes, &total));
  EXPECT_GT(total, 0u);
  EXPECT_LE(freeBytes, total);
}

// Only a regular file opens for reading, and nothing else is waited on: a
// FIFO with no writer would block the open for ever.
TEST_F(FileSystemTest, OnlyRegularFilesOpenForReadingAndNothingWaits) {
  Put("plain.txt", "abc");
  std::filesystem::create_directories(root_ + "/folder");
  ASSERT_EQ(::mkfifo((root_ + "/fifo").c_str(), 0644), 0);
  // Both links are followed before the kind is judged: this one ends at a character device and is
  // refused, the other at a regular file and opens.
  std::filesystem::create_symlink("/dev/zero", root_ + "/zero");
  std::filesystem::create_symlink(root_ + "/plain.txt", root_ + "/link.txt");
  struct Case {
    const char* name;
    bool opens;
  } cases[] = {{"plain.txt", true}, {"link.txt", true}, {"folder", false},
               {"fifo", false},     {"zero", false},    {"missing", false}};
  for (const Case& c : cases) {
    vrk::File f;
    EXPECT_EQ(f.OpenRead(root_ + "/" + c.name), c.opens) << c.name;
    if (c.opens) {
      // Three bytes are read into four zeroed ones, which leaves the terminator that the string
      // comparison needs.
      char buf[4] = {};
      EXPECT_EQ(f.ReadAt(0, buf, 3), 3) << c.name;
      EXPECT_STREQ(buf, "abc");
    }
  }
}

}  // namespace
