// A finished match written as a replay file: named by the pattern, read
// back as the match it was, and never written over a file already there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/temp_save_root.h"
#include "battle/battle_setup.h"
#include "battle/base/replay_file.h"
#include "replay/replay_file_save.h"

using namespace replay;

namespace {

// A file that cannot be opened reads as empty, so comparing with a known text also fails when the
// file is missing.
std::string SlurpFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Sets up a two-character table, a name pattern and a match of one round under a temporary save
// root. The character table is shared by the whole program, so SetUp keeps a copy and TearDown
// puts it back; otherwise later tests would see alpha and beta.
class ReplayFileSave : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(root_.root().empty());
    saved_ = battle::BtlCharaTable();
    battle::BtlCharaTable().entries.clear();
    for (const char* name : {"alpha", "beta"}) {
      battle::CBtlCharaTable::Entry e;
      e.valid = 1;
      e.name_short = name;
      // The number is the index the entry is about to get, so alpha is 0 and beta is 1.
      e.chara_no = static_cast<int32_t>(battle::BtlCharaTable().entries.size());
      battle::BtlCharaTable().entries.push_back(e);
    }
    // The pattern takes each player's short name. Player 1 is character 1 and player 2 character
    // 0, which gives "beta" + "x" + "alpha" + "_kept" and then the extension.
    WriteFile(root_.root() + "/System/HeaderReplayVS.txt", "[Header]\r\nName=<1PNAME>x<2PNAME>_kept\r\nExt=.rep\r\n");
    header_.players[0].chara = 1;
    header_.players[1].chara = 0;
    header_.winner = 0;
    header_.players[0].color_word = 3;
    battle::ReplayRound round;
    round.streams[0].entries = {0x36, 12, 0x00, 248};
    match_.rounds.push_back(round);
  }
  void TearDown() override { battle::BtlCharaTable() = saved_; }
  std::string Host(const std::string& name) const { return root_.root() + "/Replay/" + name; }

  TempSaveRoot root_{"replay_file_save"};
  battle::CBtlCharaTable saved_;
  battle::ReplayHeader header_;
  battle::ReplayInputData match_;
  const ReplayNameTime time_{2026, 12, 17, 9, 8, 7};
};

TEST_F(ReplayFileSave, TheMatchIsWrittenUnderThePatternsNameAndReadsBackDated) {
  std::string path, message;
  ASSERT_TRUE(ReplayFile_SaveMatch(header_, match_, false, time_, &path, &message)) << message;
  EXPECT_EQ(path, "./Replay/betaxalpha_kept.rep");
  battle::ReplayHeader read_header;
  battle::ReplayInputData read_match;
  ASSERT_TRUE(battle::ReplayFile_Load(path, &read_header, &read_match, &message)) << message;
  // header_ carries no date of its own: saving takes it from time_. The expected header is
  // therefore the input with only the date filled in, and a change to another compared field would
  // show.
  battle::ReplayHeader want = header_;
  const uint16_t date[6] = {2026, 12, 17, 9, 8, 7};
  std::copy(date, date + 6, want.date);
  EXPECT_EQ(read_header, want);
  ASSERT_EQ(read_match.rounds.size(), 1u);
  EXPECT_EQ(read_match.rounds[0].streams[0].entries, match_.rounds[0].streams[0].entries);
  // Nothing is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root_.root() + "/Replay"),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(ReplayFileSave, ANameInUseKeepsItsFileAndTheNewOneIsNumbered) {
  WriteFile(Host("betaxalpha_kept.rep"), "a player's own file");
  WriteFile(Host("betaxalpha_kept_2.rep"), "and another");
  std::string path, message;
  ASSERT_TRUE(ReplayFile_SaveMatch(header_, match_, false, time_, &path, &message)) << message;
  // The plain name and _2 are both taken, so the search goes on to 3. Numbering starts at 2, the
  // unnumbered file counting as the first.
  EXPECT_EQ(path, "./Replay/betaxalpha_kept_3.rep");
  EXPECT_EQ(SlurpFile(Host("betaxalpha_kept.rep")), "a player's own file");
  EXPECT_EQ(SlurpFile(Host("betaxalpha_kept_2.rep")), "and another");
  EXPECT_EQ(battle::ReplayFile_Check(path), 1);
}

TEST_F(ReplayFileSave, RefusalsWriteNothingAndSayWhy) {
  std::string path, message;
  // A recording stopped for length is not the whole match.
  EXPECT_FALSE(ReplayFile_SaveMatch(header_, match_, true, time_, &path, &message));
  EXPECT_NE(message.find("stopped for length"), std::string::npos) << message;
  // The refusal comes before the folder is created, so a refused save leaves no empty Replay
  // folder behind.
  EXPECT_FALSE(std::filesystem::exists(root_.root() + "/Replay"));
  // A file where the folder should be.
  WriteFile(root_.root() + "/Replay", "not a folder");
  EXPECT_FALSE(ReplayFile_SaveMatch(header_, match_, false, time_, &path, &message));
  // The message has to name the folder that could not be used, and the file standing in its place
  // must keep its contents.
  EXPECT_NE(message.find("./Replay"), std::string::npos) << message;
  EXPECT_EQ(SlurpFile(root_.root() + "/Replay"), "not a folder");
}

TEST(ReplayNameSuffix, TheNumberGoesBeforeTheExtensionWithinTheLengthLimit) {
  const std::string long_stem(260, 'a');
  // In ".rep" the dot is the first character, so the whole name counts as the stem and the number
  // goes at the end. The long name is 251 + 4 = 255 characters; "_12" needs three more, so the
  // stem is cut to 248 and 248 + 3 + 4 is 255 again. The extension is kept whole.
  const struct {
    std::string name;
    int32_t n;
    std::string want;
  } cases[] = {
      {"AxB_240102030405.rep", 2, "AxB_240102030405_2.rep"},
      {"plain", 3, "plain_3"},
      {".rep", 2, ".rep_2"},
      {long_stem.substr(0, 251) + ".rep", 12, long_stem.substr(0, 248) + "_12.rep"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReplayName_WithSuffix(c.name, c.n), c.want) << c.name;
    EXPECT_LE(ReplayName_WithSuffix(c.name, c.n).size(), kReplayNameMax);
  }
}

}  // namespace
