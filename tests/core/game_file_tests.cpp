/*
 * Exercises the file layer end to end: how a game path turns into a disk file or a pack entry, and
 * how a CFileObj handle then reads, seeks, writes and closes it. Most tests put files into a
 * temporary folder, optionally register a pack or set search paths, and compare the text that
 * comes back, since the text tells which copy was found. Search paths, roots, registered packs and
 * error report switches are set through free functions and not through the handle, so they act on
 * later opens as well. The last tests check the path helpers by table alone.
 */
#include "core/game_file.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "packindex/pack_index_writer.h"
#include "support/temp_game_folder.h"

using namespace core;

namespace {

// Reads a game path whole through the handle; "<none>" when it does not open.
std::string ReadAll(const char* path) {
  CFileObj f;
  if (!f.Open(path)) return "<none>";
  uint32_t size = f.GetSize();
  // Null with two zeros asks for the rest of the file in a buffer owned by the handle. The string
  // is copied out before the handle goes away at the end of this function.
  if (!f.Read(nullptr, 0, 0) || f.GetDone() != size) return "<short>";
  return std::string(reinterpret_cast<const char*>(f.GetBuffer()), size);
}

// Registers a pack of the given files as the next index, its data file in d/.
void AddPack(const TempGameFolder& folder, const std::string& dataName,
             const std::vector<packtool::PackInput>& files) {
  std::vector<uint8_t> index, data;
  std::string error;
  // A failed ASSERT leaves just this helper, not the test that called it. The test would then go
  // on without the pack and fail again on its own lookups.
  ASSERT_TRUE(packtool::BuildPack(files, dataName, 7, &index, &data, &error)) << error;
  folder.PutBytes("d/" + dataName, data);
  ASSERT_TRUE(RegisterPackIndex(index, &error)) << error;
}

// Takes the characters without a closing zero, so the entry size equals the text length.
packtool::PackInput In(const std::string& path, const std::string& text) {
  return packtool::PackInput{path, std::vector<uint8_t>(text.begin(), text.end())};
}

class GameFileTest : public ::testing::Test {
 protected:
  TempGameFolder folder_;
};

TEST_F(GameFileTest, ResolutionOrderTable) {
  SetSearchPath(0, "./___Pw/");
  SetSearchPath(1, "lang_en/");
  SetSearchPath(2, "region/");
  folder_.Put("data/plain.txt", "plain");
  folder_.Put("data/both.txt", "plain");
  folder_.Put("___Pw/data/both.txt", "patch");
  folder_.Put("lang_en/data/lang.txt", "lang");
  folder_.Put("data/lang.txt", "plain");
  // Path 2 holds this name on disk while path 1 holds it in a pack. The pack must win, which shows
  // that the order of the paths counts before the kind of storage.
  folder_.Put("region/data/packed.txt", "disk on path 2");
  folder_.Put("data/chr/a.pat", "chr");
  // A folder with the file's name on an earlier path must be passed over, not taken as a hit that
  // then fails to open.
  folder_.MakeFolder("___Pw/data/dironly.txt");
  folder_.Put("data/dironly.txt", "file behind a folder");
  AddPack(folder_, "p.dat", {In("lang_en/data/packed.txt", "pack on path 1")});

  struct Case {
    const char* path;
    const char* expected;
  } cases[] = {
      {"./data/plain.txt", "plain"},
      {"data/plain.txt", "plain"},
      {"data/both.txt", "patch"},
      {"./data/both.txt", "patch"},
      {"data/lang.txt", "lang"},
      {"data/packed.txt", "pack on path 1"},
      {"DATA\\CHR\\A.PAT", "chr"},
      {"data\\chr\\a.pat", "chr"},
      {"data/dironly.txt", "file behind a folder"},
      {"data/missing.txt", "<none>"},
      {"", "<none>"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadAll(c.path), c.expected) << c.path;
}

TEST_F(GameFileTest, SearchPathNamesAndSwitch) {
  SetSearchPath(0, "./___Pw/");
  EXPECT_TRUE(IsSearchPathSet(0));
  EXPECT_FALSE(IsSearchPathSet(1));
  EXPECT_FALSE(IsSearchPathSet(4));
  EXPECT_EQ(MakeSearchPathName(0, "./data/x.txt"), "___Pw/data/x.txt");
  EXPECT_EQ(MakeSearchPathName(0, "data/x.txt"), "___Pw/data/x.txt");
  // Slot 5 has no path, so the name comes back without a prefix, but its leading "./" is still
  // dropped.
  EXPECT_EQ(MakeSearchPathName(5, "./data/x.txt"), "data/x.txt");
  SetSearchPath(7, "ignored/");
  folder_.Put("___Pw/data/x.txt", "patch");
  folder_.Put("data/x.txt", "plain");
  EXPECT_EQ(FindFileOnSearchPaths("./data/x.txt"), "___Pw/data/x.txt");
  // With no hit on any path the plain name is returned, so a result does not prove that the file
  // exists.
  EXPECT_EQ(FindFileOnSearchPaths("data/y.txt"), "data/y.txt");
  DisableSearchPaths();
  EXPECT_FALSE(AreSearchPathsEnabled());
  EXPECT_EQ(ReadAll("data/x.txt"), "plain");
  // Switching off keeps the stored paths: the patch copy is found again without setting them anew.
  EnableSearchPaths();
  EXPECT_EQ(ReadAll("data/x.txt"), "patch");
}

TEST_F(GameFileTest, SaveRootShadowsDataRoot) {
  TempGameFolder save;
  SetDataRoot(folder_.root());
  SetSaveRoot(save.root());
  folder_.Put("Save/zavpw.ini", "shipped");
  folder_.Put("System/a.csv", "data");
  EXPECT_EQ(ReadAll("Save\\zavpw.ini"), "shipped");
  CFileObj w;
  // OpenWrite does not create missing folders. The caller has to make them first, as the next line
  // does.
  EXPECT_FALSE(w.OpenWrite("Save/zavpw.ini"));  // no such folder below the save root yet
  CreateDirectoryTree("Save");
  ASSERT_TRUE(w.OpenWrite("Save/zavpw.ini"));
  ASSERT_TRUE(w.Write("written", 7));
  w.Close();
  EXPECT_TRUE(save.Exists("Save/zavpw.ini"));
  // The same read that returned the shipped text now finds the written copy, while System/a.csv,
  // absent below the save root, still comes from the data root.
  EXPECT_EQ(ReadAll("Save\\zavpw.ini"), "written");
  EXPECT_EQ(ReadAll("System/a.csv"), "data");
}

TEST_F(GameFileTest, WholeReadBufferIsRoundedWithZerosBehindTheData) {
  folder_.Put("ten.bin", "0123456789");
  CFileObj f;
  ASSERT_TRUE(f.Open("ten.bin"));
  ASSERT_TRUE(f.Read(nullptr, 0, 0));
  EXPECT_EQ(f.GetDone(), 10u);
  // Ten bytes round up to 4096, and 8 more are added. The 20 MiB test below shows the same rule: a
  // size already on a 4096 boundary grows by just 8.
  EXPECT_EQ(f.GetBufferCapacity(), 4104u);
  EXPECT_EQ(f.GetBuffer()[10], 0);
  EXPECT_EQ(f.GetBuffer()[11], 0);
  EXPECT_EQ(f.GetPassCount(), 1u);
}

TEST_F(GameFileTest, LargeReadRunsInChunks) {
  // Three chunks for 2.5 chunk lengths, as 20 MiB does with 8 MiB chunks.
  std::vector<uint8_t> bytes(20 * 1024);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
  folder_.PutBytes("big.bin", bytes);
  CFileObj f;
  // The small chunk length keeps the test quick: 20480 bytes in chunks of 8192 make two full
  // passes and one of 4096.
  f.SetChunkSize(8 * 1024);
  ASSERT_TRUE(f.Open("big.bin"));
  ASSERT_TRUE(f.StartRead(nullptr, 0, 0));
  // PollRead gives 2 once no read is running, so any other value means the worker still needs
  // time.
  while (f.PollRead(10) != 2) {
  }
  f.WaitRead(false);
  EXPECT_EQ(f.GetDone(), bytes.size());
  EXPECT_EQ(f.GetPassCount(), 3u);
  EXPECT_EQ(0, std::memcmp(f.GetBuffer(), bytes.data(), bytes.size()));
}

TEST_F(GameFileTest, TwentyMebibytesTakeThreeDefaultChunks) {
  std::vector<uint8_t> bytes(20u << 20);
  // Marking one byte in each 4096 is enough to notice misplaced data without filling 20 MiB. The
  // last byte gets its own value so that a lost tail shows too.
  for (size_t i = 0; i < bytes.size(); i += 4096) bytes[i] = static_cast<uint8_t>(i >> 12);
  bytes.back() = 0x5a;
  folder_.PutBytes("huge.bin", bytes);
  CFileObj f;
  ASSERT_TRUE(f.Open("huge.bin"));
  ASSERT_TRUE(f.Read(nullptr, 0, 0));
  EXPECT_EQ(f.GetDone(), bytes.size());
  EXPECT_EQ(f.GetPassCount(), 3u);
  EXPECT_EQ(f.GetBufferCapacity(), bytes.size() + 8);
  EXPECT_EQ(0, std::memcmp(f.GetBuffer(), bytes.data(), bytes.size()));
}

TEST_F(GameFileTest, LoaderThreadsReadPackEntriesAtOnce) {
  std::vector<packtool::PackInput> files;
  // Each entry has its own length and its own letter, from 1000 times a up to 1007 times h. If
  // threads shared a file position, the text or the length would come out wrong.
  for (int i = 0; i < 8; ++i) files.push_back(In("grp/f" + std::to_string(i) + ".bin", std::string(1000 + i, 'a' + i)));
  AddPack(folder_, "p.dat", files);
  std::atomic<int> bad{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 40; ++round) {
        // The threads start on different entries and move on by one each round, so over time they
        // all read the same entries from the same data file.
        int i = (t + round) % 8;
        std::string got = ReadAll(("GRP/F" + std::to_string(i) + ".BIN").c_str());
        // The workers only count mismatches in an atomic, and the main thread checks the sum after
        // joining them.
        if (got != std::string(1000 + i, 'a' + i)) ++bad;
      }
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(bad.load(), 0);
}

TEST_F(GameFileTest, SuppliedBufferCutsTheReadAndStaysTheCallers) {
  folder_.Put("hundred.bin", std::string(100, 'x'));
  uint8_t buf[50];
  {
    CFileObj f;
    ASSERT_TRUE(f.Open("hundred.bin"));
    // A supplied buffer with a capacity of zero is refused, not treated as a request for the
    // handle's own buffer.
    EXPECT_FALSE(f.Read(buf, 0, 100));
    // The capacity limits the request: 100 bytes are asked for, 50 fit, and GetRequested reports
    // the cut number.
    ASSERT_TRUE(f.Read(buf, sizeof(buf), 100));
    EXPECT_EQ(f.GetRequested(), 50u);
    EXPECT_EQ(f.GetDone(), 50u);
    EXPECT_EQ(f.GetBuffer(), buf);
  }  // Close must not free the caller's buffer (ASan would say so).
  EXPECT_EQ(buf[49], 'x');
}

TEST_F(GameFileTest, PackEntryReadsItsOwnBytesAtEntryPositions) {
  AddPack(folder_, "p.dat", {In("a/one.txt", "first-entry"), In("a/two.txt", "SECOND")});
  CFileObj f;
  ASSERT_TRUE(f.Open("A\\TWO.TXT"));
  EXPECT_TRUE(f.IsPacked());
  EXPECT_STREQ(f.GetDataFileName(), "p.dat");
  // This is the 7 that AddPack hands to BuildPack, carried through the index to the open handle.
  EXPECT_EQ(f.GetIndexWord(), 7u);
  EXPECT_EQ(f.GetSize(), 6u);
  ASSERT_TRUE(f.Read(nullptr, 0, 0));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(f.GetBuffer()), f.GetDone()), "SECOND");
  // Reading at the end succeeds with zero bytes, so callers must look at GetDone and not just at
  // the result.
  ASSERT_TRUE(f.Read(nullptr, 0, 0));
  EXPECT_EQ(f.GetDone(), 0u);  // at the end of the entry, never into the next file
  EXPECT_EQ(f.Seek(2, 0), 2u);
  ASSERT_TRUE(f.Read(nullptr, 0, 3));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(f.GetBuffer()), f.GetDone()), "CON");
  // Positions count within the entry, not the data file: 6 bytes less 2 is 4, which leaves "ND".
  EXPECT_EQ(f.Seek(-2, 2), 4u);
  ASSERT_TRUE(f.Read(nullptr, 0, 0));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(f.GetBuffer()), f.GetDone()), "ND");

  // Reusing the handle for a plain file reads it from offset 0.
  folder_.Put("plain.txt", "plain-file");
  // The handle is opened again without a Close, so Open itself must drop the pack state and the
  // old position.
  ASSERT_TRUE(f.Open("plain.txt"));
  EXPECT_FALSE(f.IsPacked());
  ASSERT_TRUE(f.Read(nullptr, 0, 0));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(f.GetBuffer()), f.GetDone()), "plain-file");
}

TEST_F(GameFileTest, SeekTable) {
  const char image[] = "0123456789";
  CFileObj f;
  ASSERT_TRUE(f.OpenMemory(image, 10));
  EXPECT_EQ(f.GetState(), CFileObj::kMemoryImage);
  // The cases run on one handle, each starting where the last one ended: 4, 4, 7, then -20 is
  // refused and the position stays 7. From the end, -1 gives 9, 0 gives 10, and -11 is refused and
  // stays 10. This differs from lib::CMemoryAccess, whose Seek clamps a target before the start to
  // 0.
  struct Case {
    int32_t distance;
    int method;
    uint32_t expected;
  } cases[] = {
      {4, 0, 4}, {0, 1, 4}, {3, 1, 7}, {-20, 1, 7}, {-1, 2, 9}, {0, 2, 10}, {-11, 2, 10}, {0, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(f.Seek(c.distance, c.method), c.expected) << c.distance << "/" << c.method;
  f.Seek(6, 0);
  ASSERT_TRUE(f.Read(nullptr, 0, 0));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(f.GetBuffer()), f.GetDone()), "6789");
}

TEST_F(GameFileTest, FileAndFolderTests) {
  SetSearchPath(0, "___Pw/");
  folder_.Put("___Pw/only_patch.txt", "x");
  folder_.Put("disk/file.txt", "x");
  folder_.MakeFolder("disk/folder.txt");
  // Folders inside a pack exist only as the front part of an entry's name. The match has to end at
  // a slash, so packed/chr is a folder and packed/ch is not.
  AddPack(folder_, "p.dat", {In("packed/chr/sub/a.pat", "x")});
  struct Case {
    const char* path;
    bool file;
    bool folder;
  } cases[] = {
      {"only_patch.txt", true, false},   {"./disk/file.txt", true, false}, {"DISK\\FILE.TXT", true, false},
      {"disk/folder.txt", false, true},  {"disk", false, true},           {"packed/chr/sub/a.pat", true, false},
      {"packed/chr/sub", false, true},   {"packed/chr", false, true},     {"PACKED", false, true},
      {"packed/ch", false, false},       {"packed/xyz", false, false},    {"missing", false, false},
      {"", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileExists(c.path), c.file) << c.path;
    EXPECT_EQ(DirectoryExists(c.path), c.folder) << c.path;
  }
}

TEST_F(GameFileTest, ErrorReportsReportOnlyWhatIsAskedFor) {
  SetFileErrorReports(0);
  EXPECT_FALSE(FileExists("nope.txt"));
  EXPECT_EQ(LastFileErrorReport(), "");
  SetFileErrorReports(kFileErrorReportMissing);
  EXPECT_FALSE(FileExists("nope.txt"));
  EXPECT_EQ(LastFileErrorReport(), "file not found.  -> nope.txt");
  CFileObj f;
  SetFileErrorReports(kFileErrorReportMissing);
  EXPECT_FALSE(f.Open("nope.txt"));
  // A failed Open does not count as a missing-file report, and the message from the earlier
  // FileExists must be gone by now.
  EXPECT_EQ(LastFileErrorReport(), "");
  SetFileErrorReports(kFileErrorReportOpen);
  EXPECT_FALSE(f.Open("nope.txt"));
  EXPECT_EQ(LastFileErrorReport(), "file open error.  -> nope.txt");
  // The switches outlive this test, so they are put back to 0.
  SetFileErrorReports(0);
}

TEST_F(GameFileTest, OpenWriteUsesFirstSearchPathOnlyWhenItsFoldersExist) {
  SetSearchPath(0, "___Pw/");
  SetSearchPath(1, "second/");
  folder_.MakeFolder("out");
  folder_.MakeFolder("second/out");
  CFileObj f;
  // The folder out is missing below the first search path, so the file goes to the plain place.
  // The second path has that folder but is not considered for writing.
  ASSERT_TRUE(f.OpenWrite("./out/a.txt"));
  EXPECT_EQ(f.GetState(), CFileObj::kOpenWrite);
  EXPECT_TRUE(f.Write("abc", 3));
  // A write of zero bytes reports failure even on an open handle.
  EXPECT_FALSE(f.Write("abc", 0));
  f.Close();
  EXPECT_TRUE(folder_.Exists("out/a.txt"));
  EXPECT_FALSE(folder_.Exists("second/out/a.txt"));

  // Once the first search path has the folder, the same kind of name is written there and no
  // longer to the plain place.
  folder_.MakeFolder("___Pw/out");
  ASSERT_TRUE(f.OpenWrite("out/b.txt"));
  EXPECT_EQ(f.WriteDirect("xy", 2), 2u);
  f.Close();
  EXPECT_TRUE(folder_.Exists("___Pw/out/b.txt"));
  EXPECT_FALSE(folder_.Exists("out/b.txt"));
  EXPECT_FALSE(f.Write("abc", 3));  // closed
  EXPECT_EQ(f.WriteDirect("abc", 3), 0u);
}

TEST_F(GameFileTest, LargeWriteRoundTripsInChunks) {
  std::vector<uint8_t> bytes(10000);
  // Mixing in the higher bits makes each block of 256 bytes differ from the others, so chunks
  // written in the wrong order would be noticed. The 10000 bytes split into 4096, 4096 and 1808.
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i ^ (i >> 8));
  CFileObj w;
  w.SetChunkSize(4096);
  ASSERT_TRUE(w.OpenWrite("w.bin"));
  ASSERT_TRUE(w.Write(bytes.data(), static_cast<uint32_t>(bytes.size())));
  EXPECT_EQ(w.GetPassCount(), 3u);
  w.Close();
  CFileObj r;
  ASSERT_TRUE(r.Open("w.bin"));
  ASSERT_TRUE(r.Read(nullptr, 0, 0));
  ASSERT_EQ(r.GetDone(), bytes.size());
  EXPECT_EQ(0, std::memcmp(r.GetBuffer(), bytes.data(), bytes.size()));
}

TEST_F(GameFileTest, TakenBufferOutlivesClose) {
  folder_.Put("t.txt", "keep me");
  uint8_t* text = nullptr;
  {
    CFileObj f;
    ASSERT_TRUE(f.Open("t.txt"));
    ASSERT_TRUE(f.Read(nullptr, 0, 0));
    // TakeBuffer hands the buffer to the caller, so closing the handle no longer frees it. It must
    // then be released with FreeArchiveData, as at the end of this test.
    text = f.TakeBuffer();
  }
  EXPECT_STREQ(reinterpret_cast<char*>(text), "keep me");
  FreeArchiveData(text);
}

TEST_F(GameFileTest, ClosingDuringAReadCancelsIt) {
  folder_.PutBytes("slow.bin", std::vector<uint8_t>(64 * 1024, 1));
  CFileObj f;
  f.SetChunkSize(1024);
  // The pause and the 1024-byte chunks stretch 64 KiB over 64 passes, so the read should still be
  // running when Close is called.
  f.SetPause(5);
  ASSERT_TRUE(f.Open("slow.bin"));
  ASSERT_TRUE(f.StartRead(nullptr, 0, 0));
  f.Close();  // must return: the worker stops after its current chunk
  EXPECT_EQ(f.GetState(), CFileObj::kClosed);
  EXPECT_EQ(f.PollRead(0), 2);
}

TEST_F(GameFileTest, ReadRefusedWhenNotOpen) {
  CFileObj f;
  EXPECT_EQ(f.GetState(), CFileObj::kClosed);
  EXPECT_FALSE(f.StartRead(nullptr, 0, 0));
  EXPECT_EQ(f.GetSize(), 0u);
  // Polling gives 2 even though no read was ever started, so a loop that waits for 2 ends here
  // too.
  EXPECT_EQ(f.PollRead(0), 2);
}

TEST_F(GameFileTest, OverlongNamesAreRefused) {
  std::string longName(300, 'a');
  folder_.Put("x.txt", "x");
  CFileObj f;
  EXPECT_FALSE(f.Open(longName.c_str()));
  EXPECT_FALSE(FileExists(longName.c_str()));
}

TEST_F(GameFileTest, CreateDirectoriesUnderFirstSearchPathAndTreeAsWritten) {
  SetSearchPath(0, "___Pw/");
  // Without the search path's folder the folders go where the file will be
  // written: a file saved there afterwards must land in a folder that exists.
  EXPECT_TRUE(CreateDirectories("./ScreenShot"));
  EXPECT_TRUE(folder_.Exists("ScreenShot"));
  EXPECT_FALSE(folder_.Exists("___Pw"));
  CFileObj f;
  ASSERT_TRUE(f.OpenWrite("ScreenShot/00000000.bmp"));
  f.Close();
  EXPECT_TRUE(folder_.Exists("ScreenShot/00000000.bmp"));
  // Now that the search path's own folder exists, the same call creates its folders below it.
  folder_.MakeFolder("___Pw");
  EXPECT_TRUE(CreateDirectories("ScreenShot\\sub"));
  EXPECT_TRUE(folder_.Exists("___Pw/ScreenShot/sub"));
  // CreateDirectoryTree takes the path as written: Save/1 appears in the plain place although
  // ___Pw exists by now.
  EXPECT_TRUE(CreateDirectoryTree("Save\\1"));
  EXPECT_TRUE(folder_.Exists("Save/1"));
}

// A ".." removes the part before it and is dropped when none is left: a/b/../../c loses b, then a,
// and gives c. An empty part between two slashes is kept.
TEST(GamePathHelpers, NormalizePathTable) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"..\\a\\.\\b", "a/b"}, {"a/./b/../c", "a/c"}, {"../x", "x"}, {"a\\b\\c", "a/b/c"},
      {"a/b/../../c", "c"},   {".", ""},            {"a//b", "a//b"}, {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(NormalizePath(c.in), c.out) << c.in;
}

// The folder keeps its closing separator as it was spelled, so folder plus name gives back the
// input. The extension starts at the last dot, so a.b.c becomes a.b.bin, and a name without a dot
// simply gets the new one added.
TEST(GamePathHelpers, SplitTable) {
  struct Case {
    const char* in;
    const char* folder;
    const char* name;
    const char* changed;
  } cases[] = {
      {"c:\\x\\y\\a.txt", "c:\\x\\y\\", "a.txt", "c:\\x\\y\\a.bin"},
      {"data/a.b.c", "data/", "a.b.c", "data/a.b.bin"},
      {"noext", "", "noext", "noext.bin"},
      {"dir/", "dir/", "", "dir/.bin"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetPathFolder(c.in), c.folder) << c.in;
    EXPECT_EQ(GetFileNameWithExt(c.in), c.name) << c.in;
    EXPECT_EQ(ChangeExtension(c.in, ".bin"), c.changed) << c.in;
  }
}

}  // namespace
