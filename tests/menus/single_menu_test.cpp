// The single-player menu's tables and rules: the mode list layout, the mode
// band's mover, the record lines, the text, episode and unlock tables, the
// story episode list's cursor and enable rule, the colour select's steps
// and the menu memory.
#include "menus/single_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace menus;

namespace {

// A row with layout -1 belongs to the top row above it and gets no mode number, but it still
// counts as a row. Score is therefore mode 1 at row 3, and A and B hold places 0 and 1 under
// Arcade. Asking for a mode past the last top row gives -1.
TEST(SingleModeLayout, SubRowsTakeNoModeAndTheNextTopRowIsTheNextMode) {
  const SingleModeLayout l = ReadSingleModeLayout(
      "Name,Layout,Help,Picture,Voice\r\nArcade,0,1,4,0\r\nA,-1,2,0,0\r\nB,-1,3,0,0\r\nScore,1,4,2,0\r\n", "t.csv");
  EXPECT_EQ(l.rows_read, 4);
  EXPECT_EQ(l.tops_read, 2);
  EXPECT_EQ(l.RowOfMode(0), 0);
  EXPECT_EQ(l.RowOfMode(1), 3);
  EXPECT_EQ(l.RowOfMode(2), -1);
  EXPECT_EQ(l.top_pictures[0], 4);
  EXPECT_EQ(l.top_pictures[1], 2);
  EXPECT_EQ(l.row_layout[1], -1);
  EXPECT_EQ(l.row_layout[2], -1);
  EXPECT_EQ(l.sub_top[1], 0);
  EXPECT_EQ(l.sub_place[1], 0);
  EXPECT_EQ(l.sub_place[2], 1);
}

TEST(SingleModeLayout, ReadingStopsAtARowThatCannotBeUsed) {
  struct Case {
    const char* name;
    std::string rows;
    int32_t read;
  };
  // An unusable row ends the reading instead of being skipped: in the first case row e is well
  // formed, yet the count stays at 3 because d before it is a cell short.
  const Case cases[] = {
      {"the fourth row lacks column 4", "a,0,1,0,0\r\nb,1,1,1,0\r\nc,2,1,2,0\r\nd,3,1,3\r\ne,4,1,4,0\r\n", 3},
      {"an empty first cell", "a,0,1,0,0\r\n,1,1,1,0\r\n", 1},
      {"an empty column 1", "a,0,1,0,0\r\nb,,1,1,0\r\n", 1},
      {"a sub-row before any mode", "a,-1,1,0,0\r\nb,0,1,1,0\r\n", 0},
      {"a layout index past the table", "a,0,1,0,0\r\nb,12,1,1,0\r\n", 1},
  };
  for (const Case& c : cases) {
    // The reader drops the first line as column titles, so each case needs one in front, and
    // rows_read doesn't count it.
    const SingleModeLayout l = ReadSingleModeLayout("heading\r\n" + c.rows, "t.csv");
    EXPECT_EQ(l.rows_read, c.read) << c.name;
  }
}

TEST(StepMover5, FiveStepsReachTheTarget) {
  StepMover5 m;
  StepMover5_Init(&m, 0, 0, 0, 0);
  StepMover5_SetTarget(&m, 100, 0);
  std::vector<int32_t> xs;
  for (int i = 0; i < 5; ++i) {
    StepMover5_Step(&m);
    xs.push_back(m.x);
  }
  EXPECT_EQ(xs, (std::vector<int32_t>{20, 40, 60, 80, 100}));
  EXPECT_TRUE(StepMover5_IsDone(m));
  // Deltas truncate toward zero; the last step lands on the target.
  StepMover5_Init(&m, 0, 134, 0, 134);
  StepMover5_SetTarget(&m, 0, 152);
  for (int i = 0; i < 4; ++i) StepMover5_Step(&m);
  // The step is (152 - 134) / 5, cut to 3, so four steps reach 146. A fifth step of 3 would stop
  // at 149, which is why the last one has to set the target itself.
  EXPECT_EQ(m.y, 134 + 4 * 3);
  StepMover5_Step(&m);
  EXPECT_EQ(m.y, 152);
}

TEST(SingleRecordLines, ScoresTimesWinsAndLessons) {
  EXPECT_EQ(FormatThousands(1234567), "1,234,567");
  EXPECT_EQ(FormatThousands(1000), "1,000");
  EXPECT_EQ(FormatThousands(999), "999");
  EXPECT_EQ(FormatThousands(0), "0");
  EXPECT_EQ(FormatThousands(18446744073709551615ull), "18,446,744,073,709,551,615");
  // Times count sixtieths of a second: 3723 is 62 seconds and 3 left over, and 3 * 100 / 60 gives
  // the 05 hundredths. 360001 is just past 100 minutes and is held at the largest time the
  // two-digit fields can show, while 0 means no time yet.
  EXPECT_EQ(FormatBestTime(3723), "01'02\"05");
  EXPECT_EQ(FormatBestTime(360001), "99'59\"99");
  EXPECT_EQ(FormatBestTime(0), "--'--\"--");
  EXPECT_EQ(FormatMostWins(1, false, "WIN", "WINS"), "1 WIN");
  EXPECT_EQ(FormatMostWins(5, false, "WIN", "WINS"), "5 WINS");
  // Zero wins show as dashes unless the flag asks for the number, and then zero takes the singular
  // word.
  EXPECT_EQ(FormatMostWins(0, false, "WIN", "WINS"), "-----");
  EXPECT_EQ(FormatMostWins(0, true, "WIN", "WINS"), "0 WIN");
  // Index 39 gives 0/0 whatever the counts are. A total of 0 gives the same text, so the
  // percentage never divides by zero.
  EXPECT_EQ(FormatLessonCompletion(39, 3, 10), "0/0(0%)");
  EXPECT_EQ(FormatLessonCompletion(2, 3, 10), "3/10(30%)");
  EXPECT_EQ(FormatLessonCompletion(2, 0, 0), "0/0(0%)");
}

TEST(SingleMenuTables, TextsEpisodesAndUnlockConditions) {
  // A text's number is its line number with the heading as 0. The blank line uses up number 2, so
  // Score stays at 3, and only the first cell is kept.
  const SingleMenuTexts t = ReadSingleMenuTexts("Heading\r\nArcade text,x\r\n\r\nScore\r\n");
  EXPECT_STREQ(t.Get(1), "Arcade text");
  EXPECT_EQ(t.Get(2), nullptr);
  EXPECT_STREQ(t.Get(3), "Score");
  EXPECT_EQ(t.Get(43), nullptr);
  EXPECT_EQ(t.Get(44), nullptr);

  // A row with chara -1 is left out, but the row after it is still read. A row of five cells is
  // accepted and its missing flag becomes -1, and a row with an empty first cell adds nothing.
  const std::vector<EpisodeRecord> e = ReadEpisodeTable(
      "Chara,Script,Title,Rule,Level,Flag\r\n0,_01,First,2,0,1\r\n-1,_02,Skipped,0,0,0\r\n1,_03,Five cells,1,4\r\n,_04,x,0,0,0\r\n");
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].chara, 0);
  EXPECT_EQ(e[0].suffix, "_01");
  EXPECT_EQ(e[0].title, "First");
  EXPECT_EQ(e[0].rule_kind, 2);
  EXPECT_EQ(e[0].flag, 1);
  EXPECT_EQ(e[1].chara, 1);
  EXPECT_EQ(e[1].level, 4);
  EXPECT_EQ(e[1].flag, -1);

  // The first line and the first column are labels. A cell is stored as 1 for a nonzero number, so
  // 2 and 7 both become 1; zero, empty and non-numeric cells become 0, as do the cells the file
  // doesn't reach.
  const UnlockConditionTable u = ReadUnlockConditions("h,0,1,2\r\n0,2,0,text\r\n1,,7,0\r\n");
  EXPECT_EQ(u[0][0], 1);
  EXPECT_EQ(u[0][1], 0);
  EXPECT_EQ(u[0][2], 0);
  EXPECT_EQ(u[1][0], 0);
  EXPECT_EQ(u[1][1], 1);
  EXPECT_EQ(u[39][39], 0);
}

TEST(SingleEpisodeList, ScriptPathsStayInTheCharactersFolder) {
  EXPECT_EQ(EpisodeScriptPath(0, "_01"), "BattleRes/talk/script/chr000/talk_chr000_01.txt");
  EXPECT_EQ(EpisodeScriptPath(12, ""), "BattleRes/talk/script/chr012/talk_chr012.txt");
  // Suffixes come from the episode table, so one holding a separator, a parent step or a drive
  // colon gives an empty path instead of leaving the folder.
  for (const char* bad : {"../x", "_01/../../x", "\\x", "..", "c:x"}) EXPECT_EQ(EpisodeScriptPath(0, bad), "") << bad;
  EXPECT_EQ(EpisodeScriptPath(-1, "_01"), "");
}

TEST(SingleEpisodeList, EnableRuleReadsProgressFlagsAndTheGate) {
  EpisodeProgress p;
  p.story_progress = 2;
  p.episode_flags[3] = 1;
  p.gate_clear_word = 1;
  // With flag -1 the episode number is held against story_progress: 2 is still open, 3 isn't.
  EXPECT_TRUE(EpisodeEnabled(0, 0, -1, p));
  EXPECT_TRUE(EpisodeEnabled(0, 2, -1, p));
  EXPECT_FALSE(EpisodeEnabled(0, 3, -1, p));
  EXPECT_TRUE(EpisodeEnabled(1, 3, 1, p));
  EXPECT_FALSE(EpisodeEnabled(1, 4, 1, p));
  EXPECT_FALSE(EpisodeEnabled(1, 999, 1, p));
  // Character 7 is open even though episode flag 99 was never set, while character 1 needs its own
  // flag.
  EXPECT_TRUE(EpisodeEnabled(7, 99, 1, p));
  // Flag 0 waits for character 6's second clear.
  EXPECT_FALSE(EpisodeEnabled(0, 0, 0, p));
  p.gate_clear_word = 2;
  EXPECT_TRUE(EpisodeEnabled(0, 0, 0, p));
}

TEST(SingleEpisodeList, CursorWrapsAndScrolls) {
  struct Case {
    int32_t n, row, scroll;
    bool down;
    int32_t want_row, want_scroll;
  };
  // The row is a place in a window of six and the scroll is the first item shown, so the chosen
  // item is their sum. With 8 items, down from 5,0 scrolls to 5,1; down from 5,2 is on item 7, the
  // last, and wraps to 0,0. Up from 0,0 goes back to 5,2.
  const Case cases[] = {
      {3, 0, 0, false, 2, 0}, {3, 2, 0, true, 0, 0}, {3, 1, 0, true, 2, 0},
      {8, 5, 0, true, 5, 1},  {8, 5, 2, true, 0, 0}, {8, 0, 0, false, 5, 2},
      {8, 0, 2, false, 0, 1}, {6, 5, 0, true, 0, 0}, {1, 0, 0, false, 0, 0},
  };
  for (const Case& c : cases) {
    int32_t row = c.row, scroll = c.scroll;
    if (c.down) {
      EpisodeCursorDown(c.n, &row, &scroll);
    } else {
      EpisodeCursorUp(c.n, &row, &scroll);
    }
    EXPECT_EQ(row, c.want_row) << c.n << " items from " << c.row << "," << c.scroll;
    EXPECT_EQ(scroll, c.want_scroll) << c.n << " items from " << c.row << "," << c.scroll;
  }
}

TEST(SingleColourSelect, StepsWrapOverTheListAndDecideKeepsOnlyUsableColours) {
  std::vector<int32_t> all;
  for (int32_t c = 0; c < kColourCount; ++c) all.push_back(c);
  EXPECT_EQ(StepColourInList(all, 46, 1), 0);
  EXPECT_EQ(StepColourInList(all, 0, -1), 46);
  // Steps move through list positions and wrap by the list's length: 40 + 10 - 47 is 3, and 3 - 10
  // + 47 is 40.
  EXPECT_EQ(StepColourInList(all, 40, 10), 3);
  EXPECT_EQ(StepColourInList(all, 3, -10), 40);
  EXPECT_EQ(StepColourInList(all, 5, 0), 5);
  const std::vector<int32_t> basic = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  EXPECT_EQ(StepColourInList(basic, 25, 1), 1);  // absent: from position 0
  EXPECT_EQ(StepColourInList(basic, 9, 10), 9);
  // An empty list has nothing to step through, so the colour comes back unchanged.
  EXPECT_EQ(StepColourInList({}, 7, 1), 7);
  // A step past either end lands on the opposite end and isn't a remainder: 0 - 10 gives row 3,
  // where wrapping by four would give 2.
  EXPECT_EQ(StepPaletteRow(0, -10), 3);
  EXPECT_EQ(StepPaletteRow(2, 10), 0);
  EXPECT_EQ(StepPaletteRow(1, 1), 2);
  // Colour 25 is kept only when the last argument allows it and otherwise falls back to 0; 9 and
  // 44 need no permission. With kRandomChara that argument doesn't help: 20 becomes 0 even when it
  // is true.
  EXPECT_EQ(ColourAtDecide(25, 0, false), 0);
  EXPECT_EQ(ColourAtDecide(25, 0, true), 25);
  EXPECT_EQ(ColourAtDecide(9, 0, false), 9);
  EXPECT_EQ(ColourAtDecide(44, 0, false), 44);
  EXPECT_EQ(ColourAtDecide(3, kRandomChara, true), 3);
  EXPECT_EQ(ColourAtDecide(45, kRandomChara, true), 45);
  EXPECT_EQ(ColourAtDecide(20, kRandomChara, true), 0);
}

TEST(SingleMenuMemory, ModesAndRowClasses) {
  scene::SingleMenuSession single;
  SingleMenuMemory_SetMode(single, 4);
  EXPECT_EQ(single.memory.mode_cursor, 4);
  // Modes 0 to 4 are remembered; a value outside them is stored as -1, not clamped to the nearest
  // mode.
  SingleMenuMemory_SetMode(single, 5);
  EXPECT_EQ(single.memory.mode_cursor, -1);
  SingleMenuMemory_SetMode(single, 0);
  EXPECT_EQ(single.memory.mode_cursor, 0);
  SingleMenuMemory_SetMode(single, -7);
  EXPECT_EQ(single.memory.mode_cursor, -1);
  // The classes depend on the distance from both ends of the 10 rows: the first is 0, the last
  // three are 2, 3 and 4, and the rest, including position -1, are 1.
  const int32_t positions[] = {0, 1, 6, 7, 8, 9};
  const int32_t classes[] = {0, 1, 1, 2, 3, 4};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(SingleMenuRowClass(positions[i], 10), classes[i]) << positions[i];
  EXPECT_EQ(SingleMenuRowClass(-1, 10), 1);
  SingleMenuMemory_SetPad(single, 3);
  EXPECT_EQ(single.memory.controller, 3);
  // A lessons game leaves the remembered character alone.
  single.memory.character = 5;
  single.lessons_flag = 1;
  SingleMenuMemory_StoreChara(single, 1, 7);
  EXPECT_EQ(single.memory.character, 5);
  single.lessons_flag = 0;
}

}  // namespace
