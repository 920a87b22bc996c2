// Start-up with a damaged demo data set: the pack indexes come first, so the
// process must end before anything else starts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/pack_index.h"
#include "support/run_game.h"

using namespace core;

namespace {

int CountLines(const std::string& out, const std::string& line) {
  int n = 0;
  for (size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1)) ++n;
  return n;
}

// A copy of the demo data root without the given index (or with it damaged).
std::string DataRootWith(int missingIndex, bool damage) {
  const std::string dir = MakeTempDir("packs");
  std::filesystem::copy(GAME_DATA_ROOT, dir, std::filesystem::copy_options::recursive);
  const std::filesystem::path index = std::filesystem::path(dir) / "d" / kPackIndexNames[missingIndex];
  if (damage) {
    std::filesystem::resize_file(index, 10);
  } else {
    std::filesystem::remove(index);
  }
  return dir;
}

struct Case {
  const char* name;
  bool damage;
};

void PrintTo(const Case& c, std::ostream* os) { *os << (c.damage ? "damaged" : "missing") << " index"; }

class BrokenPackIndex : public ::testing::TestWithParam<Case> {};

TEST_P(BrokenPackIndex, SeventeenthIndexEndsTheProcessWithMinusOneBeforeAnyWindow) {
  const std::string data = DataRootWith(16, GetParam().damage);
  const std::string run_dir = MakeTempDir("packrun");
  const GameRun run = RunGame({"--data", data, "--runtime-dir", run_dir, "--save", run_dir, "--trace-steps",
                               "--frames", "5"});
  EXPECT_EQ(run.exit_code, 255);  // -1 as an exit status
  EXPECT_EQ(CountLines(run.out, "step: LoadPackIndices"), 1) << run.out;
  EXPECT_EQ(CountLines(run.out, "step: CreateWindow"), 0) << run.out;
  EXPECT_EQ(CountLines(run.out, "step: LoadSettingsFile"), 0) << run.out;
}

INSTANTIATE_TEST_SUITE_P(Kinds, BrokenPackIndex,
                         ::testing::Values(Case{"missing", false}, Case{"damaged", true}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// What a player reads when the data set is broken or not where --data says:
// the file or folder, and why, before the process ends with -1.
struct MessageCase {
  const char* name;
  bool whole_folder;   // the data folder itself is missing
  const char* expect;  // a line stderr must hold; {folder}: the data folder, {index}: the missing index
};

void Fill(std::string* text, const std::string& key, const std::string& value) {
  const size_t at = text->find(key);
  if (at != std::string::npos) text->replace(at, key.size(), value);
}

void PrintTo(const MessageCase& c, std::ostream* os) { *os << (c.whole_folder ? "no data folder" : "no pack index"); }

class MissingDataMessage : public ::testing::TestWithParam<MessageCase> {};

TEST_P(MissingDataMessage, NamesTheFileOrFolderAndWhy) {
  const MessageCase& c = GetParam();
  const std::string data = c.whole_folder ? MakeTempDir("nodata") + "/no-such-folder" : DataRootWith(16, false);
  const std::string run_dir = MakeTempDir("packmsg");
  const GameRun run = RunGame({"--data", data, "--runtime-dir", run_dir, "--save", run_dir, "--frames", "5"});
  EXPECT_EQ(run.exit_code, 255);
  std::string expect = c.expect;
  Fill(&expect, "{folder}", data);
  Fill(&expect, "{index}", kPackIndexNames[16]);
  EXPECT_NE(run.err.find(expect), std::string::npos) << "stderr:\n" << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, MissingDataMessage,
    ::testing::Values(
        MessageCase{"MissingIndex", false, "pack index d/{index}: not found in the data folder {folder}\n"},
        MessageCase{"MissingFolder", true, "data folder {folder}: not found\n"}),
    [](const ::testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

TEST(PackIndexStart, CompleteDemoSetStartsAndRuns) {
  const std::string run_dir = MakeTempDir("packok");
  const GameRun run = RunGame({"--data", GAME_DATA_ROOT, "--runtime-dir", run_dir, "--save", run_dir,
                               "--trace-steps", "--frames", "3"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(CountLines(run.out, "step: CreateWindow"), 1) << run.out;
}

}  // namespace
