// What the file layer refuses to read: files that are not regular files,
// files larger than their kind may be, text files that are not text.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "core/game_file.h"
#include "core/ini_file.h"
#include "core/script_host.h"
#include "support/temp_game_folder.h"

using namespace core;

namespace {

class GameFileBoundsTest : public ::testing::Test {
 protected:
  TempGameFolder folder_;
};

// A file of `bytes` holes (no disk blocks): cheap at any size.
void MakeSparse(const std::string& host, uint64_t bytes) {
  std::filesystem::create_directories(std::filesystem::path(host).parent_path());
  int fd = ::open(host.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(bytes)), 0);
  ::close(fd);
}

// Runs a read on a thread and gives up after a while, unblocking a FIFO
// reader by opening its writer end, so a refusal that waits fails the test
// instead of hanging it.
bool ReadsWithoutWaiting(const std::string& fifo, const char* game_path, bool* read_ok) {
  auto done = std::async(std::launch::async, [game_path] {
    std::vector<uint8_t> bytes;
    return ReadGameFileWhole(game_path, &bytes);
  });
  if (done.wait_for(std::chrono::seconds(5)) == std::future_status::ready) {
    *read_ok = done.get();
    return true;
  }
  int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  if (fd >= 0) ::close(fd);
  *read_ok = done.get();
  return false;
}

TEST_F(GameFileBoundsTest, AFifoInAFilesPlaceIsRefusedAtOnceWithItsName) {
  const std::string host = folder_.root() + "/data/BattleInfo.txt";
  std::filesystem::create_directories(folder_.root() + "/data");
  ASSERT_EQ(::mkfifo(host.c_str(), 0644), 0);
  testing::internal::CaptureStderr();
  bool read_ok = true;
  const bool at_once = ReadsWithoutWaiting(host, "data/BattleInfo.txt", &read_ok);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(at_once) << "the read waited for a writer";
  EXPECT_FALSE(read_ok);
  EXPECT_NE(said.find("data/BattleInfo.txt"), std::string::npos) << said;
  EXPECT_NE(said.find("not a regular file"), std::string::npos) << said;
  // Said once, though the layer tries the name more than one way.
  EXPECT_EQ(said.find("not a regular file"), said.rfind("not a regular file")) << said;
}

TEST_F(GameFileBoundsTest, ADeviceInAFilesPlaceIsRefused) {
  std::filesystem::create_directories(folder_.root() + "/data");
  std::filesystem::create_symlink("/dev/zero", folder_.root() + "/data/zero.dat");
  std::filesystem::create_symlink("/dev/null", folder_.root() + "/data/null.csv");
  testing::internal::CaptureStderr();
  CFileObj f;
  EXPECT_FALSE(f.Open("data/zero.dat"));
  std::vector<uint8_t> bytes;
  EXPECT_FALSE(ReadGameFileWhole("data/null.csv", &bytes));
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("data/zero.dat"), std::string::npos) << said;
  EXPECT_NE(said.find("data/null.csv"), std::string::npos) << said;
}

TEST_F(GameFileBoundsTest, EachKindIsHeldToItsBound) {
  constexpr uint64_t kMiB = uint64_t{1} << 20;
  struct Case {
    const char* path;
    uint64_t bytes;
    bool read;
  } cases[] = {
      {"System/str_jp/BaseData.csv", 16 * kMiB + 1, false},
      {"data/fits.dat", 4096, true},
      {"script/a.nut", 16 * kMiB + 1, false},
      {"grpdat/big.png", 64 * kMiB + 1, false},
      {"grpdat/fits.png", 17 * kMiB, true},
      {"se/x.WAV", 256 * kMiB + 1, false},
      {"data/chr/a.pat", 256 * kMiB + 1, false},
      {"data/noext", 256 * kMiB + 1, false},
      // Past 4 GiB a size must not wrap to a small one.
      {"data/huge.dat", (uint64_t{4} << 30) + 100, false},
  };
  for (const Case& c : cases) {
    MakeSparse(folder_.root() + "/" + c.path, c.bytes);
    testing::internal::CaptureStderr();
    std::vector<uint8_t> bytes;
    const bool read = ReadGameFileWhole(c.path, &bytes);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(read, c.read) << c.path;
    if (read) {
      EXPECT_EQ(bytes.size(), c.bytes) << c.path;
    } else {
      EXPECT_NE(said.find(c.path), std::string::npos) << said;
      EXPECT_NE(said.find("more than"), std::string::npos) << said;
    }
    std::filesystem::remove(folder_.root() + "/" + c.path);
  }
}

TEST_F(GameFileBoundsTest, AnOversizeFileTakesNoBufferFromTheHandle) {
  MakeSparse(folder_.root() + "/data/t.txt", (uint64_t{1} << 30));
  testing::internal::CaptureStderr();
  CFileObj f;
  ASSERT_TRUE(f.Open("data/t.txt"));
  EXPECT_FALSE(f.Read(nullptr, 0, 0));
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(f.GetBufferCapacity(), 0u);
  EXPECT_EQ(f.GetBuffer(), nullptr);
  // A read into the caller's buffer is the caller's bound, and goes on.
  char head[16];
  EXPECT_TRUE(f.Read(head, sizeof head, sizeof head));
  EXPECT_EQ(f.GetDone(), sizeof head);
}

TEST_F(GameFileBoundsTest, TextKindsHoldingANulByteAreRefused) {
  struct Case {
    const char* path;
    std::string bytes;
    bool read;
  } cases[] = {
      {"data/zeros.csv", std::string(512, '\0'), false},
      {"data/late.csv", "a,b\r\nc,d\r\n" + std::string(1, '\0') + "e\r\n", false},
      {"data/set.ini", std::string("[a]\r\nb=\0\r\n", 10), false},
      {"data/plain.csv", "a,b\r\nc,d\r\n", true},
      {"data/empty.txt", "", true},
      // Binary kinds may hold anything; free text is read as a string up
      // to its first zero, and its own readers (scripts) check.
      {"data/bin.dat", std::string(64, '\0'), true},
      {"data/words.txt", std::string("ab\0c", 4), true},
  };
  for (const Case& c : cases) {
    folder_.Put(c.path, c.bytes);
    testing::internal::CaptureStderr();
    std::vector<uint8_t> bytes;
    const bool read = ReadGameFileWhole(c.path, &bytes);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(read, c.read) << c.path;
    if (!read) {
      EXPECT_NE(said.find(c.path), std::string::npos) << said;
    }
  }
}

// A script or an INI table holding a NUL byte (zero-filled, or cut and
// padded) is refused with its name, never run or read as the text before
// the zero.
TEST_F(GameFileBoundsTest, ScriptsAndIniTablesHoldingANulByteAreRefused) {
  folder_.Put("data/rules.txt", std::string(300, '\0'));
  folder_.Put("data/half.txt", std::string("x <- 1;\0\0\0", 10));
  folder_.Put("data/list.txt", std::string("[data]\r\n000=a\r\n\0\0", 17));
  CSquirrel vm(1024);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(vm.LoadScriptFile("data/rules.txt", "rules"));
  EXPECT_FALSE(vm.LoadScriptFile("data/half.txt", "half"));
  CIniFile ini;
  EXPECT_FALSE(ini.Load("data/list.txt"));
  const std::string said = testing::internal::GetCapturedStderr();
  for (const char* name : {"data/rules.txt", "data/half.txt", "data/list.txt"})
    EXPECT_NE(said.find(std::string(name) + ": a NUL byte"), std::string::npos) << said;
  folder_.Put("data/good.txt", "x <- 1;\r\n");
  EXPECT_TRUE(vm.LoadScriptFile("data/good.txt", "good"));
}

}  // namespace
