// The training menu's command list files: the common file, then the
// character's, merged into one list; bad entries and bad files are skipped
// and the list goes on.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "battle/battle_setup.h"
#include "core/game_file.h"
#include "core/script_handle.h"
#include "core/script_host.h"
#include "training/training.h"

using namespace squirrel;
using namespace core;
using namespace battle;

namespace {

namespace fs = std::filesystem;
using training::CommandList;
using training::TrainingCommandEntry;

class TrainingCommandFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CommandList() = training::TrainingCommandList{};
    std::string pattern = (fs::temp_directory_path() / "trainingcmd-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directories(fs::path(root_) / "System");
    SetDataRoot(root_);
    BtlCharaTable() = CBtlCharaTable{};
    CBtlCharaTable::Entry e;
    e.in_use = 1;
    e.valid = 1;
    e.name_short = "demo_b";
    BtlCharaTable().entries.push_back(e);
  }
  void TearDown() override {
    CommandList() = training::TrainingCommandList{};
    BtlCharaTable() = CBtlCharaTable{};
    SetDataRoot("");
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(fs::path(root_) / "System" / name) << text;
  }
  static std::string Texts() {
    std::string out;
    for (const TrainingCommandEntry& e : CommandList().entries) out += e.text + ";";
    return out;
  }

  CSquirrel vm_{1024};
  std::string root_;
};

TEST_F(TrainingCommandFileTest, CharacterFileOverridesAndDeletesCommonEntries) {
  Write("cmd__common.txt",
        "Training_cmdList <- { list = [ { cmdnum = 1, text = \"Jump\", stick = 8 },"
        " { cmdnum = 2, text = \"Throw\" }, { cmdnum = 3, text = \"Dash\", flags = 4 } ] };");
  Write("cmd_demo_b.txt",
        "Training_cmdList <- { list = [ { cmdnum = 1, text = \"High jump\", stick = 8 },"
        " { cmdnum = 2, text = \"del\" }, { cmdnum = 2, text = \"del\" }, 7,"
        " { cmdnum = 9, text = \"Super\" } ] };");
  EXPECT_EQ(training::TrainingMenu_LoadCharaCommands(&vm_, 0), 1);
  EXPECT_EQ(CommandList().owner, 0);
  EXPECT_EQ(Texts(), "High jump;Dash;Super;");
  const TrainingCommandEntry* dash = training::CommandList_Find(3, -1, 4);
  ASSERT_NE(dash, nullptr);
  EXPECT_EQ(dash->text, "Dash");
  // The files leave nothing behind in the VM.
  EXPECT_NE(GetSlotObject(Sqrat::RootTable(vm_.GetVM()), "Training_cmdList").GetType(), OT_TABLE);
  EXPECT_EQ(vm_.FindScript("./System/cmd_demo_b.txt"), -1);
}

TEST_F(TrainingCommandFileTest, ABrokenOrMissingFileLeavesTheListAsItWas) {
  Write("cmd__common.txt", "Training_cmdList <- { list = [ { cmdnum = 1, text = \"Jump\" } ] };");
  // The character's file breaks after its first entry was made.
  Write("cmd_demo_b.txt",
        "Training_cmdList <- { list = [ { cmdnum = 1, text = \"del\" } ] };\nthis is not a script {{\n");
  training::TrainingMenu_LoadCharaCommands(&vm_, 0);
  EXPECT_EQ(Texts(), "Jump;");
  EXPECT_NE(GetSlotObject(Sqrat::RootTable(vm_.GetVM()), "Training_cmdList").GetType(), OT_TABLE);

  // No character file, no common file, no character: an empty list owned
  // by the character asked for.
  fs::remove(fs::path(root_) / "System" / "cmd_demo_b.txt");
  training::TrainingMenu_LoadCharaCommands(&vm_, 0);
  EXPECT_EQ(Texts(), "Jump;");
  fs::remove(fs::path(root_) / "System" / "cmd__common.txt");
  training::TrainingMenu_LoadCharaCommands(&vm_, 5);
  EXPECT_TRUE(CommandList().entries.empty());
  EXPECT_EQ(CommandList().owner, 5);
  EXPECT_EQ(training::TrainingCommandList_RunFile(&vm_, "./System/cmd__common.txt"), 0);
  EXPECT_EQ(training::TrainingCommandList_Parse(nullptr, "", 0, "x"), 0);
}

// The reaction slots keep their moves by name: a file that renamed an entry
// renames the slot's move; a slot without a move, or whose name was never
// found in its list, keeps what it holds rather than becoming entry 0.
TEST_F(TrainingCommandFileTest, ReactionSlotsTakeTheirEntriesNewNames) {
  Write("cmd__common.txt",
        "Training_cmdList <- { list = [ { cmdnum = 1, text = \"Jump\" }, { cmdnum = 2, text = \"Throw\" } ] };");
  Write("cmd_demo_b.txt", "Training_cmdList <- { list = [ { cmdnum = 2, text = \"Grab\" } ] };");
  training::CBtlTrainingSetting& setting = training::TrainingSetting();
  const training::CBtlTrainingSetting kept = setting;
  using Move = training::CBtlTrainingSetting::ReactionMove;
  for (Move& m : setting.wakeReaction) m = Move{};
  for (Move& m : setting.guardReaction) m = Move{};
  setting.wakeReaction[0] = Move{0, 1, "Throw", 0};       // renamed by the character's file
  setting.wakeReaction[1] = Move{-3, 0, "Jump", 0};       // a negative character reads as 0
  setting.wakeReaction[2] = Move{0, -1, "Uppercut", 0};   // never found: kept
  setting.wakeReaction[3] = Move{0, 7, "Dash", 0};        // past the list: kept
  setting.guardReaction[0] = Move{0, 0, training::kNoReactionMoveName, 0};
  setting.guardReaction[1] = Move{5, 0, "Jump", 0};       // no such character: an empty list
  EXPECT_EQ(training::TrainingMenu_LoadAllCommands(&vm_), 1);
  EXPECT_EQ(setting.wakeReaction[0].name, "Grab");
  EXPECT_EQ(setting.wakeReaction[1].name, "Jump");
  EXPECT_EQ(setting.wakeReaction[2].name, "Uppercut");
  EXPECT_EQ(setting.wakeReaction[3].name, "Dash");
  EXPECT_EQ(setting.guardReaction[0].name, training::kNoReactionMoveName);
  EXPECT_EQ(setting.guardReaction[1].name, "Jump");
  setting = kept;
}

}  // namespace
