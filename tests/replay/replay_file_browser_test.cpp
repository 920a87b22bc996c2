// The replay file browser on folders made here: what is listed and in what
// order, folders in and out, the rows a cursor shows, what can be chosen,
// and a file that went away.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "battle/base/replay_file.h"
#include "core/game_file.h"
#include "replay/replay_file_browser.h"
#include "fake_replay_host.h"
#include "support/temp_save_root.h"

using namespace replay;

namespace {

// Gives each test a save root of its own with a Replay folder and one subfolder. The tests write
// files through root_, the browser names the same folder "./Replay". Its rows are filled in by a
// worker, so a test calls Settle after Begin and after each change of folder before it reads them.
class ReplayBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(root_.empty());
    std::filesystem::create_directories(root_ + "/Replay/sub");
  }
  // A replay of this version: player 1 demo character `chara` won.
  void Replay(const std::string& name, uint32_t chara = 0) {
    battle::ReplayHeader header;
    header.players[0].chara = chara;
    header.players[1].chara = 1;
    header.winner = 0;
    header.date[0] = 2026;
    header.date[1] = 12;
    header.date[2] = 17;
    const std::vector<uint8_t> bytes = battle::ReplayFile_Serialize(header, battle::ReplayInputData{});
    // The stream is a temporary: it is flushed and closed at the end of this statement, before a
    // browser can read the file.
    std::ofstream(root_ + "/Replay/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  void Raw(const std::string& name, const std::string& bytes) {
    std::ofstream(root_ + "/Replay/" + name, std::ios::binary) << bytes;
  }
  static void Settle(ReplayFileBrowser& b) {
    // Polls up to 5000 times with a sleep of 1 ms, so a stuck worker fails the test after some
    // five seconds instead of hanging it.
    for (int i = 0; i < 5000 && !b.Settled(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(b.Settled()) << "the worker did not finish its rows";
  }
  static std::vector<std::string> Names(const ReplayFileBrowser& b) {
    std::vector<std::string> names;
    // State -3 marks a replay of another version. The suffix lets one list comparison check names,
    // order and that state together.
    for (const ReplayFileRow& r : b.Rows()) names.push_back(r.name + (r.state == -3 ? "(other)" : ""));
    return names;
  }
  // One frame of input. Directions read as on a number pad: 2 is down, 8 up, 6 a page forward, 4 a
  // page back. Button 1 chooses and 2 cancels. The input is cleared afterwards so that it does not
  // stay set for a later Update.
  static void Press(ReplayFileBrowser& b, int32_t direction, int32_t button) {
    b.SetInput(direction, button);
    b.Update();
    b.SetInput(0, 0);
  }

  // Must stay declared before root_, whose initializer reads it.
  TempSaveRoot save_{"replay_browser"};
  std::string root_ = save_.root();
};

TEST_F(ReplayBrowserTest, FoldersComeFirstThenReplaysOfAnyCaseAndOtherFilesAreLeftOut) {
  Replay("b.rep");
  Replay("A.REP");
  Replay("c.repx");
  Raw("notes.rep", "not a replay at all, but long enough for the check");
  // Twenty bytes: the 14 characters of the signature, zeros, and a 2 at byte 16. That is enough to
  // be recognised as a replay, but of another version, whereas notes.rep has the right extension
  // without the signature and is left out.
  std::string other(20, '\0');
  other.replace(0, 14, "QSVDReplayFile");
  other[16] = 2;
  Raw("old.rep", other);
  Replay("sub/inner.rep");
  FakeReplayHost names;
  ReplayFileBrowser b(names);
  b.Begin();
  Settle(b);
  EXPECT_EQ(Names(b), (std::vector<std::string>{"sub", "A.REP", "b.rep", "old.rep(other)"})) << "no \"..\" at the root";
  // Another version's replay cannot be chosen.
  for (int i = 0; i < 3; ++i) Press(b, 2, 0);
  // Three steps down from row 0 put the cursor on row 3, old.rep.
  Press(b, 0, 1);
  EXPECT_EQ(b.State(), ReplayFileBrowser::kBrowsing);
  // In and out of the folder; the cursor of each depth is kept.
  Press(b, 8, 0);
  Press(b, 8, 0);
  Press(b, 8, 0);
  ASSERT_EQ(b.Cursor(), 0);
  Press(b, 0, 1);
  Settle(b);
  EXPECT_EQ(b.Folder(), "./Replay/sub");
  EXPECT_EQ(Names(b), (std::vector<std::string>{"..", "inner.rep"}));
  Press(b, 0, 1);
  Settle(b);
  EXPECT_EQ(b.Folder(), "./Replay");
  // Back in the parent the cursor is again on row 0, "sub", so one step down reaches A.REP.
  Press(b, 2, 0);
  Press(b, 0, 1);
  EXPECT_EQ(b.State(), ReplayFileBrowser::kChosen);
  EXPECT_EQ(b.ChosenPath(), "./Replay/A.REP");
  const std::vector<ReplayFileRow> rows = b.Rows();
  ASSERT_TRUE(rows[1].has_info);
  EXPECT_EQ(rows[1].winner, 0);
  EXPECT_EQ(rows[1].date[0], 2026);
  EXPECT_EQ(rows[1].chara[1], 1u);
}

TEST_F(ReplayBrowserTest, TheWindowFollowsTheCursorAndAVanishedFileTurnsGrey) {
  // Without the subfolder the 30 replays are the whole list, and row i is the file numbered 10 +
  // i.
  std::filesystem::remove_all(root_ + "/Replay/sub");
  for (int i = 0; i < 30; ++i) Replay("r" + std::to_string(10 + i) + ".rep");
  FakeReplayHost names;
  ReplayFileBrowser b(names);
  b.Begin();
  Settle(b);
  ASSERT_EQ(b.Rows().size(), 30u);
  Press(b, 6, 0);
  // A page is 24 rows, so from 0 the cursor lands on 24 and the window starts at 24 - 23 = 1. The
  // next page stops at the last row, 29, with the top at 29 - 23 = 6. A page back gives 29 - 24 =
  // 5, above that top, so the window moves up to 5.
  EXPECT_EQ(b.Cursor(), 24);
  EXPECT_EQ(b.Top(), 1);
  Press(b, 6, 0);
  EXPECT_EQ(b.Cursor(), 29);
  EXPECT_EQ(b.Top(), 6);
  Press(b, 4, 0);
  EXPECT_EQ(b.Cursor(), 5);
  EXPECT_EQ(b.Top(), 5);
  // The file under the cursor is gone when it is chosen: grey, not chosen.
  std::filesystem::remove(root_ + "/Replay/r15.rep");
  // Row 5 is r15.rep. The list was read while the file existed, so its absence is noticed only on
  // this press.
  Press(b, 0, 1);
  EXPECT_EQ(b.State(), ReplayFileBrowser::kBrowsing);
  EXPECT_EQ(b.Rows()[5].state, -1);
  Press(b, 0, 2);
  EXPECT_EQ(b.State(), ReplayFileBrowser::kCancelled);
}

TEST_F(ReplayBrowserTest, AMissingFolderListsNothing) {
  std::filesystem::remove_all(root_ + "/Replay");
  FakeReplayHost names;
  ReplayFileBrowser b(names);
  b.Begin();
  Settle(b);
  EXPECT_TRUE(b.Rows().empty());
  // Moving and choosing in the same frame with no row under the cursor must leave the browser as
  // it was.
  Press(b, 2, 1);
  EXPECT_EQ(b.State(), ReplayFileBrowser::kBrowsing);
}

}  // namespace

// The browser's own words: the game's Japanese for language 0, English for
// every other language.
TEST(ReplayBrowserWords, JapaneseForLanguageZeroEnglishOtherwise) {
  const replay::ReplayBrowserWords ja = replay::ReplayBrowserWordsFor(0);
  EXPECT_STREQ(ja.up, "一つ上のフォルダへ");
  EXPECT_STREQ(ja.other_version, "リプレイファイルのバージョンが違います");
  EXPECT_STREQ(ja.file_gone, "ファイルが存在しないか、不明なファイルです");
  EXPECT_STREQ(ja.folder_gone, "フォルダが存在しません");
  EXPECT_STREQ(ja.parent_gone, "親フォルダが存在しません、一度ファイルメニューを終了させてください");
  for (int32_t language : {1, 2, 4, 8}) {
    const replay::ReplayBrowserWords en = replay::ReplayBrowserWordsFor(language);
    EXPECT_STREQ(en.up, "Up one folder") << language;
    EXPECT_STREQ(en.other_version, "This replay file is of another version") << language;
  }
}
