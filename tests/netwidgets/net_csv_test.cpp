/*
 * Tests the network menus' text tables, which are CSV files read row by row into fixed lists of
 * cell pointers. The getters turn a menu kind or a room field into a row number, passing over
 * certain rows of the files, and answer an empty string for anything absent. The texts come from
 * memory, from a temporary game folder or from the demo data. The tuning tables, the menu music
 * choice and the pattern holder are checked here too.
 */
#include "netwidgets/net_csv.h"

#include <gtest/gtest.h>

#include <string>

#include "netwidgets/net_tuning.h"
#include "support/temp_game_folder.h"

namespace netwidgets {
namespace {

void LoadText(NetworkCsvRowFile& file, const std::string& text) { file.LoadFromImage(text.data(), text.size()); }

TEST(NetworkCsv, EmptyCellsLeaveTheirSlotsEmpty) {
  core::CCsvTable table;
  const std::string text = "a,,c\r\n";
  table.Parse(text.data(), static_cast<uint32_t>(text.size()));
  NetworkCsvTextList list;
  LoadCsvRowCells(&list, table, 0, 3);
  EXPECT_STREQ(list.Get(0), "a");
  // The slot itself stays null, while Get() hands out an empty string for it. Code that reads
  // slots directly has to check for null.
  EXPECT_EQ(list.slots[1], nullptr);
  EXPECT_STREQ(list.Get(1), "");
  EXPECT_STREQ(list.Get(2), "c");
  EXPECT_STREQ(list.Get(-1), "");
  // Valid slots are 0 to 31, so 32 is the first one past the end.
  EXPECT_STREQ(list.Get(32), "");
  // Counts beyond the 32 slots read 32.
  LoadCsvRowCells(&list, table, 0, 1000);
  EXPECT_STREQ(list.Get(2), "c");
  // The table has no row 7. The list must be emptied even so, otherwise it would keep the "a" of
  // the previous load.
  LoadCsvRowCells(&list, table, 7, 3);
  EXPECT_STREQ(list.Get(0), "");
}

TEST(NetworkCsv, SearchMenuKindNineReadsRowTen) {
  NetworkCsvTables tables;
  std::string text;
  // Eleven rows, each cell naming its own row and column, so a wrong mapping shows which row was
  // read instead. Kinds 0 to 8 and 9 use ten of them; row 9 is the one passed over.
  for (int row = 0; row <= 10; ++row) text += "r" + std::to_string(row) + "c0,r" + std::to_string(row) + "c1\r\n";
  LoadText(tables.searchMenuInfo, text);
  EXPECT_STREQ(tables.GetSearchMenuInfoText(8, 1), "r8c1");
  EXPECT_STREQ(tables.GetSearchMenuInfoText(9, 0), "r10c0");
  EXPECT_STREQ(tables.GetSearchMenuInfoText(10, 0), "");
  EXPECT_STREQ(tables.GetSearchMenuInfoText(-1, 0), "");
  // Cells beyond a row's count are not read: row 0 has two.
  text = "a,b,c\r\n";
  // Loading again replaces the eleven rows of the first text.
  LoadText(tables.searchMenuInfo, text);
  EXPECT_STREQ(tables.GetSearchMenuInfoText(0, 1), "b");
  EXPECT_STREQ(tables.GetSearchMenuInfoText(0, 2), "");
}

TEST(NetworkCsv, SkippedRowsOfTheCreateAndRankTables) {
  NetworkCsvTables tables;
  std::string text;
  // One text of 17 rows serves both tables, which skip different rows. The create table passes
  // over row 5, so kind 5 reads row 6 and kind 15 reads row 16. The rank table passes over row 7,
  // so kind 7 reads row 8.
  for (int row = 0; row <= 16; ++row) text += "row" + std::to_string(row) + "\r\n";
  LoadText(tables.createMenuInfo, text);
  LoadText(tables.rankSettingMenuInfo, text);
  EXPECT_STREQ(tables.GetCreateMenuInfoText(4, 0), "row4");
  EXPECT_STREQ(tables.GetCreateMenuInfoText(5, 0), "row6");
  EXPECT_STREQ(tables.GetCreateMenuInfoText(15, 0), "row16");
  EXPECT_STREQ(tables.GetCreateMenuInfoText(16, 0), "");
  EXPECT_STREQ(tables.GetRankSettingMenuInfoText(6, 0), "row6");
  EXPECT_STREQ(tables.GetRankSettingMenuInfoText(7, 0), "row8");
  EXPECT_STREQ(tables.GetRankSettingMenuInfoText(8, 0), "");
}

TEST(NetworkCsv, AShortFileLeavesTheLaterRowsEmptyAndReleaseEmptiesAll) {
  NetworkCsvTables tables;
  // Five rows, 0 to 4. Kinds 5 to 8 and kind 9, which asks for row 10, lie past the end and must
  // read as empty.
  LoadText(tables.searchMenuInfo, "a0,a1\r\nb0,b1\r\nc0,c1\r\nd0,d1\r\ne0,e1\r\n");
  EXPECT_STREQ(tables.GetSearchMenuInfoText(4, 1), "e1");
  for (int kind = 5; kind <= 9; ++kind) EXPECT_STREQ(tables.GetSearchMenuInfoText(kind, 0), "") << kind;
  tables.ReleaseSearchMenuInfoCsv();
  EXPECT_FALSE(tables.searchMenuInfo.IsLoaded());
  EXPECT_STREQ(tables.GetSearchMenuInfoText(0, 0), "");
}

TEST(NetworkCsv, FirstCellFilesAndRoomFields) {
  NetworkCsvTables tables;
  LoadText(tables.battle, "s0,x\r\ns1\r\n\r\ns3\r\n");
  EXPECT_STREQ(tables.GetBattleStateLine(0), "s0");
  EXPECT_STREQ(tables.GetBattleStateLine(1), "s1");
  EXPECT_STREQ(tables.GetBattleStateLine(2), "");  // a blank row
  EXPECT_STREQ(tables.GetBattleStateLine(3), "s3");
  EXPECT_STREQ(tables.GetBattleStateLine(9), "");
  // Field 1 reads row 0, which no other field reads; fields 2..10 rows 11..2.
  EXPECT_EQ(NetworkCsvTables::RoomInfoFieldRow(1), 0);
  // Nine fields, 2 to 10, share the ten rows from 11 down to 2, so one row in between is read by
  // no field. A plain formula such as 12 - field fits fields 6 and 10 but gives 10 for field 2.
  EXPECT_EQ(NetworkCsvTables::RoomInfoFieldRow(2), 11);
  EXPECT_EQ(NetworkCsvTables::RoomInfoFieldRow(6), 6);
  EXPECT_EQ(NetworkCsvTables::RoomInfoFieldRow(10), 2);
  EXPECT_EQ(NetworkCsvTables::RoomInfoFieldRow(11), -1);
  LoadText(tables.roomListSetting, "Field one,off,on,auto\r\n");
  EXPECT_STREQ(tables.RoomListSettingRow(NetworkCsvTables::RoomInfoFieldRow(1)).Get(3), "auto");
}

TEST(NetworkCsv, FilesLoadThroughTheGameFileLayerAndAMissingOneReadsEmpty) {
  TempGameFolder folder;
  folder.Put(kRootMenuInfoCsv, "Find a room\r\nMake a room\r\nBack\r\n");
  // The length is given because the text contains a zero byte, at which a plain C string would
  // end. The nine bytes include that zero and the line end.
  folder.Put(kBattleCsv, std::string("bro\0ken\r\n", 9));  // not text
  NetworkCsvTables tables;
  // A file that is missing or refused does not stop the others: the root menu loads although the
  // battle table is rejected.
  tables.LoadAll();
  EXPECT_TRUE(tables.rootMenuInfo.IsLoaded());
  EXPECT_STREQ(tables.GetRootMenuInfoText(1), "Make a room");
  EXPECT_FALSE(tables.battle.IsLoaded());
  EXPECT_STREQ(tables.GetBattleStateLine(0), "");
  EXPECT_FALSE(tables.createMenuInfo.IsLoaded());
  for (int kind = 0; kind <= 15; ++kind) EXPECT_STREQ(tables.GetCreateMenuInfoText(kind, 0), "");
  tables.ReleaseAll();
  EXPECT_STREQ(tables.GetRootMenuInfoText(1), "");
}

TEST(NetworkTuning, TablesMusicChoiceAndOperator) {
  EXPECT_EQ(ApplyValueOperator(), 60);
  EXPECT_EQ(ApplyValueOperator(60, 3, 0), 0);
  // -3 is -7 / 2 with the fraction dropped; rounding down would give -4.
  EXPECT_EQ(ApplyValueOperator(-7, 3, 2), -3);
  EXPECT_EQ(ApplyValueOperator(60, 4, 1), 0);
  MenuBgmList list;
  AudioMenuMusic music;
  MenuBgmSelection choice(list, music);
  MenuBgmSaved saved;
  choice.InitMenuBgmChoice(saved);
  EXPECT_EQ(choice.GetMenuBgmChoice(0), GetDefaultMenuBgm());
  // The second argument changes how the third is read: with 1 the number 5 becomes choice 41, with
  // 0 it stays 5.
  SetMenuBgm(choice, 1, 5);
  EXPECT_EQ(choice.GetMenuBgmChoice(0), 41);
  SetMenuBgm(choice, 0, 5);
  EXPECT_EQ(choice.GetMenuBgmChoice(0), 5);
  SetMenuBgmRandom(choice, 0);
  EXPECT_EQ(choice.GetMenuBgmChoice(0), kMenuBgmRandomChoice);
  SetMenuBgmNone(choice, 0);
  EXPECT_EQ(choice.GetMenuBgmChoice(0), kMenuBgmNoMusic);
  EXPECT_EQ(GetLayoutValue(6, 0), 8);
  EXPECT_EQ(GetLayoutValue(9, 0), 800);
  EXPECT_EQ(GetLayoutValue(10, 8), 840);
  EXPECT_EQ(GetLayoutValue(10, 9), 432);
  EXPECT_EQ(GetLayoutValue(66, 0), 1200);
  // An index without a layout value answers 0, just as a limit asked for with index -1 does below.
  EXPECT_EQ(GetLayoutValue(67, 0), 0);
  EXPECT_EQ(GetLayoutColour(12), 0xFFFFE800u);
  EXPECT_EQ(GetLayoutScale(2), 1.2f);
  EXPECT_EQ(GetValueLimit(4), 99999999);
  EXPECT_EQ(GetValueLimit(-1), 0);
  EXPECT_EQ(ClampTo999(1000), 999u);
  EXPECT_EQ(ClampTo99999999(-4), 0);
}

TEST(NetworkTuning, AFailedPatternLoadStillMarksTheHolderLoaded) {
  TempGameFolder folder;
  NetPatternSet set;
  set.Load("grpdat/Network/new/missing.pat");
  // Loaded means that a load was attempted, so it is not tried again and again. Whoever uses the
  // patterns must check the data pointer, which is null here.
  EXPECT_TRUE(set.IsLoaded());
  EXPECT_EQ(set.Data().cut_data, nullptr);
  set.Release();
  EXPECT_FALSE(set.IsLoaded());
}

}  // namespace
}  // namespace netwidgets

namespace netwidgets {
namespace {

// The demo data set's own tables: every one loads, and the rows the getters
// skip are skipped there too.
TEST(NetworkCsvDemoData, EveryTableLoadsFromTheDemoSet) {
  TempGameFolder reset;  // the file layer's state is put back afterwards
  core::SetDataRoot(GAME_DATA_ROOT);
  NetworkCsvTables tables;
  tables.LoadAll();
  for (const NetworkCsvRowFile* file : {&tables.roomListSetting, &tables.battle, &tables.createMenuInfo,
                                        &tables.rootMenuInfo, &tables.searchMenuInfo, &tables.rankSearchModeInfo,
                                        &tables.rankSettingMenuInfo}) {
    EXPECT_TRUE(file->IsLoaded()) << file->Path();
  }
  // Kind 9 stands in row 10 of the file, and likewise create kind 5 in row 6 and rank kind 7 in
  // row 8. An edit that removes the skipped rows from the data would shift these texts.
  EXPECT_STREQ(tables.GetSearchMenuInfoText(9, 0), "Lowest connection.");
  EXPECT_STREQ(tables.GetCreateMenuInfoText(5, 1), "The winner stays in.");
  EXPECT_STREQ(tables.GetRankSettingMenuInfoText(7, 1), "Go back.");
  EXPECT_STREQ(tables.GetBattleStateLine(8), "The casual match search has ended.");
  EXPECT_STREQ(tables.RoomListSettingRow(NetworkCsvTables::RoomInfoFieldRow(1)).Get(0), "Room type");
  // Field 10's choices stand in the file in reverse.
  EXPECT_STREQ(tables.RoomListSettingRow(NetworkCsvTables::RoomInfoFieldRow(10)).Get(5), "5 bars only");
}

}  // namespace
}  // namespace netwidgets
