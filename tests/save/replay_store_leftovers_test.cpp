// What a killed save of the replay store leaves, and what is in its place.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/temp_game_folder.h"
#include "core/save_file.h"
#include "save/replay_store.h"

namespace {

using save::RepDataRead;

// gtest builds a new fixture for each test, so each one starts with a temporary game folder of its
// own and does not see the files another made.
class RepDataLeftoversTest : public ::testing::Test {
 protected:
  TempGameFolder folder_;
  static std::string Host() { return core::ResolveSavePath(save::RepData_FileName()); }
};

TEST_F(RepDataLeftoversTest, TheStoreIsNamedWithSlashes) {
  EXPECT_EQ(save::RepData_FileName().find('\\'), std::string::npos) << save::RepData_FileName();
  EXPECT_NE(save::RepData_FileName().find("/REP-DATA"), std::string::npos) << save::RepData_FileName();
}

TEST_F(RepDataLeftoversTest, TemporariesOfAKilledSaveGoWhenTheStoreIsRead) {
  std::vector<uint8_t> image(save::kRepDataBytes, 0);
  std::string message;
  // A sound store is written first, so the read below succeeds and the clean-up is seen on a
  // normal load.
  ASSERT_TRUE(save::RepData_WriteStore(image, &message)) << message;
  const std::string host = Host();
  const std::string folder = std::filesystem::path(host).parent_path().string();
  // The first two end in .tmp and six characters, the form a killed save leaves. The bare .tmp and
  // the .bad copy lack that ending and must stay.
  for (const char* name : {"REP-DATA.tmpA1b2C3", "REP-DATA.tmpzzzzzz", "REP-DATA.tmp", "REP-DATA.bad"}) {
    core::ReplaceHostFile(folder + "/" + name, "x", 1);
  }
  std::vector<uint8_t> read;
  EXPECT_EQ(save::RepData_ReadStore(&read, &message), RepDataRead::kLoaded) << message;
  EXPECT_FALSE(std::filesystem::exists(folder + "/REP-DATA.tmpA1b2C3"));
  EXPECT_FALSE(std::filesystem::exists(folder + "/REP-DATA.tmpzzzzzz"));
  EXPECT_TRUE(std::filesystem::exists(folder + "/REP-DATA.tmp"));
  EXPECT_TRUE(std::filesystem::exists(folder + "/REP-DATA.bad"));
}

TEST_F(RepDataLeftoversTest, ReplayTemporariesGoFromTheirFolderAndNothingElse) {
  const std::string folder = folder_.root() + "/Replay";
  std::filesystem::create_directories(folder);
  // B.REP is here because the extension has to match in either case.
  const char* gone[] = {"a.rep.tmpA1b2C3", "B.REP.tmpQwErTy"};
  // Near misses, in order: a plain replay, nothing after .tmp, eight characters after it, another
  // extension, and seven characters.
  const char* kept[] = {"a.rep", "a.rep.tmp", "a.rep.tmpTooLong7", "a.txt.tmpA1b2C3", ".rep.tmpA1b2C3x"};
  for (const char* name : gone) core::ReplaceHostFile(folder + "/" + name, "x", 1);
  for (const char* name : kept) core::ReplaceHostFile(folder + "/" + name, "x", 1);
  // "Folder" has six letters, so this name fits the pattern in full; being a directory is what
  // keeps it, and it is not counted below.
  std::filesystem::create_directories(folder + "/c.rep.tmpFolder");
  EXPECT_EQ(core::RemoveStaleReplaceFilesIn(folder, ".rep"), 2);
  for (const char* name : gone) EXPECT_FALSE(std::filesystem::exists(folder + "/" + name)) << name;
  for (const char* name : kept) EXPECT_TRUE(std::filesystem::exists(folder + "/" + name)) << name;
  EXPECT_TRUE(std::filesystem::is_directory(folder + "/c.rep.tmpFolder"));
}

}  // namespace
