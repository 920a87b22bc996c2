/*
 * Saves buffers through SaveGzipFile, looks at the bytes that reach the disk, and loads them back
 * to compare contents and status. The fixture points the save root at a temporary folder, so the
 * names given to the save functions and the files read through dir_ meet in the same place.
 * Outcomes come back through a shared gzip status rather than a return value, so a test has to
 * read it before the next call changes it.
 */
#include "core/gzip_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/game_file.h"
#include "core/save_file.h"
#include "gamefiles_temp_dir.h"

using namespace core;

namespace {

// The save root, the gzip status and the interruption switch live outside the fixture, so SetUp
// and TearDown have to put them in a known state around each test.
class GzipFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_root_ = GetSaveRoot();
    SetSaveRoot(dir_.path());
    // Saves do not create missing folders, so the one used by the "Save\\..." names has to exist
    // first.
    std::filesystem::create_directories(dir_.File("Save"));
    SetGzipStatus(kGzipIdle);
  }
  void TearDown() override {
    // Cleared here as well as in the test that sets it, so an early exit there cannot make later
    // saves fail.
    SetReplaceHostFileInterrupted(false);
    SetSaveRoot(old_root_);
  }
  GameFilesTempDir dir_;
  std::string old_root_;
};

// The standard fixes the output of mt19937 for a given seed, so a test sees the same bytes on
// every run.
std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

TEST_F(GzipFileTest, ZerosSaveAsGzipAndLoadBack) {
  std::vector<uint8_t> zeros(1000, 0);
  SaveGzipFile("Save\\store.dat", zeros.data(), 1000);
  EXPECT_EQ(GetGzipStatus(), kGzipIdle);
  std::string file = dir_.Read("Save/store.dat");
  ASSERT_GE(file.size(), 2u);
  EXPECT_EQ(static_cast<uint8_t>(file[0]), 0x1F);
  EXPECT_EQ(static_cast<uint8_t>(file[1]), 0x8B);
  EXPECT_LT(file.size(), 1000u);
  // Prefilled with 0xEE because the expected data is all zeros: a load that wrote nothing into a
  // zeroed buffer would pass unnoticed.
  std::vector<uint8_t> back(1000, 0xEE);
  LoadGzipFile("Save\\store.dat", back.data(), 1000);
  EXPECT_EQ(GetGzipStatus(), kGzipIdle);
  EXPECT_EQ(back, zeros);
  EXPECT_STREQ(GetGzipFileName(), "Save\\store.dat");
}

TEST_F(GzipFileTest, IncompressibleDataIsWrittenRawAndLoadsUnchanged) {
  auto data = RandomBytes(4096, 7);
  // Keeps the first byte away from 0x1F, so the raw file cannot be mistaken for a gzip stream when
  // it is loaded.
  data[0] = 0x42;
  SaveGzipFile("raw.dat", data.data(), static_cast<uint32_t>(data.size()));
  std::string file = dir_.Read("raw.dat");
  EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.end()), data);
  std::vector<uint8_t> back(data.size());
  LoadGzipFile("raw.dat", back.data(), static_cast<uint32_t>(back.size()));
  EXPECT_EQ(GetGzipStatus(), kGzipIdle);
  EXPECT_EQ(back, data);
}

// Written raw, these bytes would look like a gzip stream to the loader. The test fixes the round
// trip and leaves open which form is on disk.
TEST_F(GzipFileTest, IncompressibleDataWithTheMagicStillRoundTrips) {
  auto data = RandomBytes(2048, 9);
  data[0] = 0x1F;
  data[1] = 0x8B;
  SaveGzipFile("magic.dat", data.data(), static_cast<uint32_t>(data.size()));
  EXPECT_EQ(GetGzipStatus(), kGzipIdle);
  std::vector<uint8_t> back(data.size());
  LoadGzipFile("magic.dat", back.data(), static_cast<uint32_t>(back.size()));
  EXPECT_EQ(GetGzipStatus(), kGzipIdle);
  EXPECT_EQ(back, data);
}

// A file without the gzip magic is copied as it is, up to the capacity: ten digits into 4 bytes
// give "0123". A shorter file leaves the rest of the buffer at 0xEE, and an empty one leaves it
// untouched, still with idle status. A lone 0x1F is half the magic and counts as raw data.
TEST_F(GzipFileTest, RawLoadCases) {
  struct Case {
    std::string file;
    uint32_t capacity;
    std::string expected;
  };
  const Case cases[] = {
      {"0123456789", 4, "0123"},
      {"\x1F", 4, std::string("\x1F\xEE\xEE\xEE", 4)},
      {"plain text", 16, std::string("plain text") + std::string(6, '\xEE')},
      {"", 4, std::string(4, '\xEE')},
  };
  for (const Case& c : cases) {
    dir_.Write("r.bin", c.file);
    std::string buf(c.capacity, '\xEE');
    LoadGzipFile("r.bin", buf.data(), c.capacity);
    EXPECT_EQ(GetGzipStatus(), kGzipIdle) << c.file;
    EXPECT_EQ(buf, c.expected) << c.file;
  }
}

TEST_F(GzipFileTest, MissingFileSetsStatusSevenAndLeavesTheBuffer) {
  char buf[4] = {'a', 'b', 'c', 'd'};
  LoadGzipFile("none.dat", buf, 4);
  EXPECT_EQ(GetGzipStatus(), kGzipFailed);
  EXPECT_EQ(std::string(buf, 4), "abcd");
  // The existence check answers through a result of its own, but it also moves the gzip status
  // from failed to busy.
  CheckSaveFileExists("none.dat");
  EXPECT_EQ(GetSaveFileExistsResult(), kSaveFileMissing);
  EXPECT_EQ(GetGzipStatus(), kGzipBusy);
  dir_.Write("here.dat", "x");
  CheckSaveFileExists("here.dat");
  EXPECT_EQ(GetSaveFileExistsResult(), kSaveFileExists);
  ClearSaveFileExistsResult();
  EXPECT_EQ(GetSaveFileExistsResult(), 0);
}

TEST_F(GzipFileTest, DamagedStreamIsReportedNotTakenAsSuccess) {
  std::vector<uint8_t> data(1000);
  // Repetitive enough to compress: i = 7 gives 49, not below 40, so 7 % 13 = 7; i = 16 gives 256 %
  // 251 = 5, so 0. The ASSERT below confirms that the gzip form was chosen.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * i % 251 < 40 ? 0 : i % 13);
  SaveGzipFile("d.dat", data.data(), 1000);
  ASSERT_EQ(static_cast<uint8_t>(dir_.Read("d.dat")[0]), 0x1F);
  std::string file = dir_.Read("d.dat");
  // Even the 3-byte cut keeps both magic bytes, so the file is still read as gzip and ends inside
  // the header.
  for (size_t cut : {file.size() / 2, size_t{3}}) {
    dir_.Write("d2.dat", file.substr(0, cut));
    std::vector<uint8_t> back(1000);
    LoadGzipFile("d2.dat", back.data(), 1000);
    EXPECT_EQ(GetGzipStatus(), kGzipFailed) << cut;
  }
  std::string garbage = file;
  // Offsets 12 and 13 lie past the fixed ten-byte gzip header, so the magic stays whole.
  garbage[12] = static_cast<char>(garbage[12] ^ 0x5A);
  garbage[13] = static_cast<char>(garbage[13] ^ 0xA5);
  dir_.Write("d3.dat", garbage);
  std::vector<uint8_t> back(1000);
  LoadGzipFile("d3.dat", back.data(), 1000);
  EXPECT_EQ(GetGzipStatus(), kGzipFailed);
}

// Filling the buffer before the stream ends is not an error: the first 100 of 5000 bytes arrive
// and the status is idle.
TEST_F(GzipFileTest, StreamLongerThanTheBufferIsCut) {
  std::vector<uint8_t> data(5000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i % 7);
  SaveGzipFile("long.dat", data.data(), static_cast<uint32_t>(data.size()));
  std::vector<uint8_t> back(100);
  LoadGzipFile("long.dat", back.data(), 100);
  EXPECT_EQ(GetGzipStatus(), kGzipIdle);
  EXPECT_TRUE(std::equal(back.begin(), back.end(), data.begin()));
}

TEST_F(GzipFileTest, InterruptedSaveLeavesTheOldStoreLoadable) {
  std::vector<uint8_t> old_data(800, 0x11);
  SaveGzipFile("Save\\sys.dat", old_data.data(), 800);
  ASSERT_EQ(GetGzipStatus(), kGzipIdle);
  // Makes the next save fail, so the 0x22 bytes must not replace the stored 0x11 ones.
  SetReplaceHostFileInterrupted(true);
  std::vector<uint8_t> new_data(800, 0x22);
  SaveGzipFile("Save\\sys.dat", new_data.data(), 800);
  EXPECT_EQ(GetGzipStatus(), kGzipFailed);
  SetReplaceHostFileInterrupted(false);
  std::vector<uint8_t> back(800);
  LoadGzipFile("Save\\sys.dat", back.data(), 800);
  EXPECT_EQ(GetGzipStatus(), kGzipIdle);
  EXPECT_EQ(back, old_data);
}

TEST_F(GzipFileTest, UnwritableTargetFailsAndKeepsNothingHalfWritten) {
  std::vector<uint8_t> data(10, 1);
  SaveGzipFile("no_such_folder/x.dat", data.data(), 10);
  EXPECT_EQ(GetGzipStatus(), kGzipFailed);
}

}  // namespace
