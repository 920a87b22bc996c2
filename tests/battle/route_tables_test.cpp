// The character table, the single-player route tables and the finish list:
// reading them from their files, the holes and names rules, the random
// opponents and stages of a route.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/temp_game_folder.h"
#include "battle/battle_setup.h"
#include "battle/data/chara_table.h"
#include "battle/base/finish_list.h"
#include "battle/records/battle_random.h"
#include "battle/data/stage_list.h"
#include "battle/data/stage_table.h"
#include "core/archive.h"
#include "core/game_file.h"
#include "core/pack_index.h"
#include "core/script_host.h"

using namespace core;
using namespace battle;

namespace {

class RouteTablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CBtlCharaTable_Release(&BtlCharaTable());
    BtlBg_FreeList();
  }
  void TearDown() override {
    CBtlCharaTable_Release(&BtlCharaTable());
    BtlBg_FreeList();
  }
  void Put(const std::string& path, const std::string& text) const { folder_.Put(path, text); }
  bool LoadTable(const std::string& text) {
    Put("System/BtlCharaTbl.txt", text);
    CSquirrel vm(1024);
    return CBtlCharaTable_Load(&BtlCharaTable(), &vm);
  }
  // Characters 0 to n-1 named c0, c1, ...
  bool LoadCharas(int n, const std::string& extra = "") {
    std::string text = "Chara_Table <- { Status = [\n";
    for (int i = 0; i < n; ++i) {
      const std::string name = "c" + std::to_string(i);
      text += "{ name_short = \"" + name + "\", name_long = \"L" + name + "\", name_str = \"S" + name + "\" },\n";
    }
    return LoadTable(text + "] " + extra + " };");
  }
  TempGameFolder folder_;
};

TEST_F(RouteTablesTest, CharaTableHolesNamesAndAlive) {
  ASSERT_TRUE(LoadTable(R"(Chara_Table <- {
    Status = [
      { name_short = "Alpha", name_long = "Alpha Long", name_str = "A", order = 5 },
      null,
      { name_short = "gone", name_long = "Gone", name_str = "G", isAlive = 0, order = 1 },
      { name_long = "no short name", name_str = "x" },
      { name_short = "far_too_long_a_name", name_long = "L", name_str = "S" },
      { name_short = "beta", name_long = "Beta", name_str = "B", order = 5, tag = 1, tag_chara_no0 = 2,
        tag_chara_no1 = 0 },
    ],
    SelectTable = [[0, 99, 5, 2, -1], [5, 0, 99, 2, 0, 5], [0, null, 5, 2]],
    SelectDefault = [0, 2],
  };)"));
  EXPECT_TRUE(BtlCharaTbl_Exists(0));
  EXPECT_FALSE(BtlCharaTbl_Exists(1)) << "a null element is a hole";
  EXPECT_TRUE(BtlCharaTbl_Exists(2));
  EXPECT_FALSE(BtlCharaTbl_Exists(3)) << "no name_short";
  EXPECT_FALSE(BtlCharaTbl_Exists(4)) << "a short name over 15 characters";
  EXPECT_TRUE(BtlCharaTbl_Exists(5));
  EXPECT_FALSE(BtlCharaTbl_Exists(-1));
  EXPECT_EQ(std::string(BtlCharaTbl_GetName(0)), "alpha");
  EXPECT_EQ(BtlCharaTbl_FindByName("Alpha"), -1);
  EXPECT_EQ(BtlCharaTbl_FindByName("alpha"), 0);
  EXPECT_EQ(BtlCharaTbl_FindByName(""), -1);
  EXPECT_EQ(BtlCharaTbl_FindByName(nullptr), -1);
  // Not alive: it exists and has its long name, but is not found by name.
  EXPECT_EQ(BtlCharaTbl_GetName(2), nullptr);
  EXPECT_EQ(BtlCharaTbl_FindByName("gone"), -1);
  EXPECT_EQ(BtlCharaTbl_GetLongName(2), "Gone");
  EXPECT_EQ(BtlCharaTbl_GetLongName(1), "[CharaNo.1]");
  std::string copy = "x";
  EXPECT_FALSE(BtlCharaTbl_CopyName(2, &copy));
  EXPECT_EQ(copy, "");
  EXPECT_EQ(BtlCharaTable().alive_count, 2);
  // Rows of 5, 6 and 4 cells give 4 columns.
  EXPECT_EQ(BtlCharaTable().select_columns, 4);
  EXPECT_EQ(BtlCharaTable().select_rows, 3);
  EXPECT_EQ(BtlCharaTable().select_grid,
            (std::vector<std::vector<int32_t>>{{0, 99, 5, 2}, {5, 0, 99, 2}, {0, -1, 5, 2}}));
  EXPECT_EQ(BtlCharaTable().select_default, (std::vector<int32_t>{0, 2}));
  // Order 1, then the two of order 5 in file order.
  EXPECT_EQ(BtlCharaTable().display_order, (std::vector<int32_t>{2, 0, 5}));
  EXPECT_EQ(BtlCharaTbl_GetDisplayOrderPos(5), 2);
  EXPECT_EQ(BtlCharaTbl_GetDisplayOrderPos(1), -1);
  int32_t members[2] = {};
  EXPECT_TRUE(BtlCharaTbl_GetTagMembers(5, members));
  EXPECT_EQ(members[0], 2);
  EXPECT_EQ(members[1], 0);
  EXPECT_FALSE(BtlCharaTbl_GetTagMembers(0, members));
  EXPECT_EQ(members[0], 0);
}

// The demo data set's table as the select screens get it: one row with the
// random cell between the two fighters. A second read starts from an empty
// index map, whatever the first table left in it.
TEST_F(RouteTablesTest, DemoTableGivesTheSelectGridAndAClearIndexMap) {
  std::ifstream in(std::string(GAME_SOURCE_DIR) + "/data/chara_table/BtlCharaTbl.txt", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(text.empty());
  ASSERT_TRUE(LoadTable(text));
  EXPECT_EQ(BtlCharaTable().select_columns, 3);
  EXPECT_EQ(BtlCharaTable().select_rows, 1);
  EXPECT_EQ(BtlCharaTable().select_grid, (std::vector<std::vector<int32_t>>{{0, 99, 1}}));
  EXPECT_EQ(BtlCharaTable().entries.size(), 2u);
  const CBtlCharaTableEntry& b = BtlCharaTable().entries[1];
  EXPECT_EQ(b.name_short, "demo_b");
  EXPECT_EQ(b.chara_no, 1);
  BtlCharaTable().index_map.count[0] = 2;
  BtlCharaTable().index_map.slots[1][7] = 1;
  ASSERT_TRUE(LoadTable(text));
  EXPECT_EQ(BtlCharaTable().index_map.count[0], 0);
  EXPECT_EQ(BtlCharaTable().index_map.slots[1][7], -1);
  CBtlCharaTable_Release(&BtlCharaTable());
  EXPECT_EQ(BtlCharaTable().select_rows, 0);
  EXPECT_TRUE(BtlCharaTable().select_grid.empty());
  CharaIndexMap map;
  map.count[1] = 4;
  map.slots[0][99] = 3;
  CharaIndexMap_Reset(&map);
  EXPECT_EQ(map.count[1], 0);
  EXPECT_EQ(map.slots[0][99], -1);
}

TEST_F(RouteTablesTest, CharaTableReleaseAndUnlock) {
  ASSERT_TRUE(LoadTable(R"(Chara_Table <- { Status = [
      { name_short = "a", name_long = "A", name_str = "A", hide = 5, unselect = 1 },
      { name_short = "b", name_long = "B", name_str = "B", hide = 5 },
      { name_short = "c", name_long = "C", name_str = "C", SecretFlag = 2 },
      { name_short = "d", name_long = "D", name_str = "D", norandom = 1 },
  ] };)"));
  uint8_t flags[8] = {};
  EXPECT_FALSE(BtlCharaTbl_IsReleased(0));
  EXPECT_FALSE(BtlCharaTbl_IsUnlocked(0, flags, 8));
  EXPECT_TRUE(BtlCharaTbl_IsReleased(1));
  EXPECT_FALSE(BtlCharaTbl_IsUnlocked(1, flags, 8));
  flags[5] = 1;
  EXPECT_TRUE(BtlCharaTbl_IsUnlocked(1, flags, 8));
  EXPECT_FALSE(BtlCharaTbl_IsUnlocked(0, flags, 8));
  EXPECT_FALSE(BtlCharaTbl_IsSelectable(2)) << "its secret flag meets no mask bit";
  BtlCharaTable().secret_mask = 6;
  EXPECT_TRUE(BtlCharaTbl_IsSelectable(2));
  EXPECT_TRUE(BtlCharaTbl_IsSelectable(3));
  EXPECT_FALSE(BtlCharaTbl_IsListed(3)) << "never drawn at random";
  EXPECT_TRUE(BtlCharaTbl_IsAvailable(1));
  EXPECT_FALSE(BtlCharaTbl_IsAvailable(3));
}

TEST_F(RouteTablesTest, MissingFilesLeaveAnEmptyTableAndKeepNames) {
  CSquirrel vm(1024);
  EXPECT_FALSE(CBtlCharaTable_Load(&BtlCharaTable(), &vm));
  EXPECT_FALSE(BtlCharaTbl_Exists(0));
  EXPECT_EQ(BtlCharaTbl_GetLongName(7), "[CharaNo.7]");
  ASSERT_TRUE(LoadCharas(2));
  EXPECT_FALSE(BtlCharaTbl_LoadNames());
  EXPECT_EQ(BtlCharaTable().entries[1].name_display, "Sc1");
  Put("System/BtlCharaTbl_str.ini", "[data]\r\n001=Second\r\n");
  EXPECT_TRUE(BtlCharaTbl_LoadNames());
  EXPECT_EQ(BtlCharaTable().entries[0].name_display, "");
  EXPECT_EQ(BtlCharaTable().entries[1].name_display, "Second");
}

// ---- stage tables ----

class StageRouteTest : public RouteTablesTest {
 protected:
  bool LoadRoute(const std::string& text, int32_t kind, int32_t self, CBtlStageTable* table) {
    CSquirrel vm(1024);
    if (!vm.LoadScriptBuffer(text.c_str(), static_cast<int32_t>(text.size()), "route")) return false;
    return table->Load(BtlState(), kind, &vm, self);
  }
  static std::string Route(const std::string& entries, const std::string& invalid = "") {
    return "Stage_Table <- { List = [ { InvalidCharaList = [" + invalid + "], StageTable = [" + entries +
           "] } ] };\nScoreAttack_Table <- Stage_Table;";
  }
};

TEST_F(StageRouteTest, EntriesTalkColourAndNames) {
  ASSERT_TRUE(LoadCharas(3));
  MasterRandSeed(7);
  CBtlStageTable t;
  ASSERT_TRUE(LoadRoute(Route(R"({ enemy = "c2", bg = 4, talkR = 255, talkG = 0, talkB = 0 },
                                   { enemy = 1, bg = 3, view_enemy = "nobody" })"),
                        0, 0, &t));
  EXPECT_EQ(t.loaded, 1);
  ASSERT_EQ(t.count, 2);
  EXPECT_EQ(t.entries[0].number, 1);
  EXPECT_EQ(t.entries[0].enemy, 2);
  EXPECT_EQ(static_cast<uint32_t>(t.entries[0].talk_color), 0xFFFF0000u);
  EXPECT_EQ(t.entries[1].talk_color, 0) << "no talk keys";
  EXPECT_EQ(t.entries[1].view_enemy, -1) << "an unknown name";
  EXPECT_EQ(t.entries[1].windemo, 1);
  EXPECT_EQ(BtlStage_TalkColor(-1, -1, -1), 0);
}

TEST_F(StageRouteTest, MissingPartsLeaveTheRouteNotLoaded) {
  CBtlStageTable t;
  EXPECT_FALSE(LoadRoute(Route(""), 0, 0, &t)) << "an empty StageTable";
  EXPECT_FALSE(LoadRoute("Stage_Table <- { List = [ { StageTable = [ { bg = 1 } ] } ] };", 0, 0, &t));
  EXPECT_FALSE(LoadRoute("Other_Table <- {};", 0, 0, &t));
  EXPECT_FALSE(LoadRoute(Route("{ bg = 1 }"), 8, 0, &t)) << "no route kind 8";
  EXPECT_EQ(t.loaded, 0);
}

// The route reader on its own: invalid characters by number or name, unknown
// names dropped; the entries as read, random ones still -1.
TEST_F(StageRouteTest, TheLoaderReadsOneRouteAsWritten) {
  ASSERT_TRUE(LoadCharas(3));
  CSquirrel vm(1024);
  const std::string text = Route("{ bg = 2 }, { enemy = \"c1\" }", "\"c2\", \"nobody\", 0");
  ASSERT_TRUE(vm.LoadScriptBuffer(text.c_str(), static_cast<int32_t>(text.size()), "route"));
  CBtlStageTableLoader loader;
  ASSERT_TRUE(loader.Load(&vm, "Stage_Table"));
  EXPECT_EQ(loader.invalid.count, 2);
  EXPECT_TRUE(loader.invalid.Has(2));
  EXPECT_TRUE(loader.invalid.Has(0));
  ASSERT_EQ(loader.count, 2);
  EXPECT_EQ(loader.entries[0].enemy, -1);
  EXPECT_EQ(loader.entries[1].number, 2);
  EXPECT_EQ(loader.entries[1].enemy, 1);
  EXPECT_EQ(loader.entries[1].bg, -1);
  CBtlStageTableLoader missing;
  EXPECT_FALSE(missing.Load(&vm, "Boss_Table"));
  EXPECT_FALSE(missing.Load(&vm, ""));
  EXPECT_FALSE(missing.Load(nullptr, "Stage_Table"));
}

TEST_F(StageRouteTest, RandomOpponentsCycleThroughTheCandidatesAndThePlayer) {
  ASSERT_TRUE(LoadCharas(3));
  MasterRandSeed(11);
  CBtlStageTable t;
  // Player 0; character 2 is listed invalid: character 1 is the only
  // candidate.
  ASSERT_TRUE(LoadRoute(Route("{ bg = 1 }, { bg = 1 }, { bg = 1 }", "\"c2\""), 0, 0, &t));
  EXPECT_EQ(t.entries[0].enemy, 1);
  EXPECT_EQ(t.entries[1].enemy, 0) << "every candidate fought: the player's own";
  EXPECT_EQ(t.entries[2].enemy, 1) << "then the candidates start over";
  // Score attack may draw the player's own character.
  CBtlStageTable s;
  ASSERT_TRUE(LoadRoute(Route("{ bg = 1 }, { bg = 1 }", "\"c2\""), 1, 0, &s));
  std::vector<int32_t> got = {s.entries[0].enemy, s.entries[1].enemy};
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<int32_t>{0, 1}));
  // No candidate at all: always the player's own.
  CBtlStageTable none;
  ASSERT_TRUE(LoadRoute(Route("{ bg = 1 }, { bg = 1 }", "1, 2"), 0, 0, &none));
  EXPECT_EQ(none.entries[0].enemy, 0);
  EXPECT_EQ(none.entries[1].enemy, 0);
}

TEST_F(StageRouteTest, RandomStagesAvoidRepeatingANeighbour) {
  ASSERT_TRUE(LoadCharas(2));
  for (const char* folder : {"bg/a", "bg/b", "bg/c"}) std::filesystem::create_directories(std::filesystem::path(folder_.root()) / folder);
  BgList_LoadText("BgList <- { Bg_001 = { DataFile = \"a\" }, Bg_002 = { DataFile = \"b\" }, "
                  "Bg_003 = { DataFile = \"c\", RandomDisable = 1 } };");
  for (int32_t seed = 1; seed < 40; ++seed) {
    MasterRandSeed(seed);
    CBtlStageTable t;
    ASSERT_TRUE(LoadRoute(Route("{ enemy = 1 }, { enemy = 1 }, { enemy = 1 }, { enemy = 1, bg = 3 }"), 0, 0, &t));
    for (int32_t i = 0; i < 3; ++i) EXPECT_TRUE(t.entries[i].bg == 1 || t.entries[i].bg == 2) << seed;
    // Two candidates used up in turn: neighbours always differ here.
    EXPECT_NE(t.entries[0].bg, t.entries[1].bg) << seed;
    EXPECT_EQ(t.entries[3].bg, 3);
  }
}

// Which stages a stage list puts forward for a random draw: the pick list
// takes a stage 0 to 99 that the list holds, that is not kept out of random
// draws and not excluded; the route's maker asks for stages 1 to 70.
TEST_F(StageRouteTest, StagePickListTakesOnlyListedRandomStages) {
  for (const char* f : {"bg/a", "bg/b", "bg/c", "bg/d"})
    std::filesystem::create_directories(std::filesystem::path(folder_.root()) / f);
  struct Case {
    const char* name;
    const char* list;
    std::vector<int32_t> offered;      // StagePickList_Add one by one
    std::vector<int32_t> excluded;
    std::vector<int32_t> want;         // what the list holds afterwards
    std::vector<int32_t> want_route;   // what the route's maker puts forward
  };
  const std::vector<Case> cases = {
      // Slot 99's made-up entry and slot 0 (the random choice) stay out of
      // random draws: an empty list offers nothing, and a route's random
      // stage then falls back to stage 1.
      {"empty list", "BgList <- {};", {0, 1, 99}, {}, {}, {}},
      {"missing folder and random-disabled left out",
       "BgList <- { Bg_001 = { DataFile = \"a\" }, Bg_002 = { DataFile = \"gone\" }, "
       "Bg_003 = { DataFile = \"b\", RandomDisable = 1 }, Bg_004 = { DataFile = \"c\" } };",
       {1, 2, 3, 4}, {}, {1, 4}, {1, 4}},
      {"excluded and repeated numbers",
       "BgList <- { Bg_001 = { DataFile = \"a\" }, Bg_004 = { DataFile = \"c\" } };",
       {1, 4, 4}, {4}, {1}, {1}},
      {"range edges 0 and 99, outside -1 and 100",
       "BgList <- { Bg_070 = { DataFile = \"a\" }, Bg_071 = { DataFile = \"b\" }, "
       "Bg_099 = { DataFile = \"d\" } };",
       {-1, 0, 70, 99, 100}, {}, {70, 99}, {70}},
  };
  for (const Case& c : cases) {
    BtlBg_FreeList();
    BgList_LoadText(c.list);
    CBtlStageTableMakeRandom::Exclusion excluded;
    for (int32_t n : c.excluded) excluded.Add(n);
    CBtlStageTableMakeBgNo list;
    for (int32_t n : c.offered) StagePickList_Add(&list, n, excluded);
    std::vector<int32_t> got;
    for (int32_t i = 0; i < list.count; ++i) {
      EXPECT_EQ(list.candidates[i].used, 0) << c.name;
      got.push_back(list.candidates[i].number);
    }
    EXPECT_EQ(got, c.want) << c.name;
    CBtlStageTableMakeBgNo route;
    route.Make(excluded);
    std::vector<int32_t> made;
    for (int32_t i = 0; i < route.count; ++i) made.push_back(route.candidates[i].number);
    EXPECT_EQ(made, c.want_route) << c.name;
  }
  // A full list takes nothing more.
  BtlBg_FreeList();
  BgList_LoadText("BgList <- { Bg_001 = { DataFile = \"a\" } };");
  CBtlStageTableMakeBgNo full;
  full.count = kBtlStageMaxEntries;
  StagePickList_Add(&full, 1, CBtlStageTableMakeRandom::Exclusion{});
  EXPECT_EQ(full.count, kBtlStageMaxEntries);
  // With nothing to draw a random stage becomes stage 1.
  BtlBg_FreeList();
  BgList_LoadText("BgList <- {};");
  ASSERT_TRUE(LoadCharas(2));
  MasterRandSeed(3);
  CBtlStageTable t;
  ASSERT_TRUE(LoadRoute(Route("{ enemy = 1 }"), 0, 0, &t));
  EXPECT_EQ(t.entries[0].bg, 1);
}

TEST_F(StageRouteTest, RandomDrawsRepeatWithTheGenerator) {
  ASSERT_TRUE(LoadCharas(6));
  const std::string route = Route("{}, {}, {}, {}");
  MasterRandSeed(5);
  CBtlStageTable a, b;
  ASSERT_TRUE(LoadRoute(route, 0, 0, &a));
  MasterRandSeed(5);
  ASSERT_TRUE(LoadRoute(route, 0, 0, &b));
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(a.entries[i].enemy, b.entries[i].enemy);
    EXPECT_NE(a.entries[i].enemy, 0) << "the player is excluded while candidates last";
  }
}

// The select grid's random draw: the random cell (99), empty cells, the
// excluded character and holes in the table are never drawn; a character
// in two cells is twice as likely; nothing left gives 0. The survival run's
// next opponent is drawn this way, never the one just fought.
TEST_F(StageRouteTest, RandomGridPicksSkipTheRandomCellAndTheExcluded) {
  ASSERT_TRUE(LoadCharas(4, ", SelectTable = [ [1, 99, 2], [2, -1, 7] ]"));
  MasterRandSeed(3);
  int32_t drawn[4] = {};
  for (int32_t i = 0; i < 300; ++i) {
    const int32_t c = PickRandomCharaFromGrid(-1);
    ASSERT_TRUE(c == 1 || c == 2) << c;
    ++drawn[c];
    EXPECT_EQ(PickRandomCharaFromGrid(2), 1);
  }
  EXPECT_GT(drawn[2], drawn[1]) << "character 2 stands in two cells";
  EXPECT_EQ(PickRandomCharaFromGrid(1), 2);
  ASSERT_TRUE(LoadCharas(4, ", SelectTable = [ [1, 99] ]"));
  EXPECT_EQ(PickRandomCharaFromGrid(1), 0) << "every candidate excluded";
  CBtlStageTable t;
  t.SetSingleDefault();
  t.entries[0].enemy = 3;
  t.entries[0].bg = 4;
  t.RerollFirst(BtlState(), true);
  EXPECT_EQ(t.entries[0].enemy, 1);
  EXPECT_EQ(t.entries[0].bg, 0) << "the rest of the entry is an init entry";
  EXPECT_EQ(t.entries[0].bgm, -1);
}

TEST_F(StageRouteTest, RotateKeepsTheLastAndTheNumbers) {
  CBtlStageTable t;
  t.count = 5;
  for (int32_t i = 0; i < 5; ++i) t.entries[i].number = i;
  t.Rotate(1);
  std::vector<int32_t> order;
  for (int32_t i = 0; i < 5; ++i) order.push_back(t.entries[i].number);
  EXPECT_EQ(order, (std::vector<int32_t>{1, 2, 3, 0, 4}));
  t.Rotate(4);  // start must be below n - 1
  t.count = 2;
  t.Rotate(1);
  order.clear();
  for (int32_t i = 0; i < 5; ++i) order.push_back(t.entries[i].number);
  EXPECT_EQ(order, (std::vector<int32_t>{1, 2, 3, 0, 4}));
}

TEST_F(StageRouteTest, FileNamesAndTableNames) {
  ASSERT_TRUE(LoadCharas(1));
  EXPECT_EQ(BtlStageTable_GetFileName(0), "./BattleRes/BattleTable/battle_table_c0.txt");
  EXPECT_EQ(BtlStageTable_GetFileName(9), "./BattleRes/BattleTable/battle_table_.txt");
  std::string name;
  EXPECT_TRUE(BtlStageTable_GetName(1, &name));
  EXPECT_EQ(name, "ScoreAttack_Table");
  EXPECT_TRUE(BtlStageTable_GetName(6, &name, false, 2));
  EXPECT_EQ(name, "BossRush02_Table");
  EXPECT_TRUE(BtlStageTable_GetName(3, &name, true));
  EXPECT_EQ(name, "Stage01_Table");
  EXPECT_FALSE(BtlStageTable_GetName(8, &name));
  Put("BattleRes/BattleTable/battle_table_c0.txt", Route("{ enemy = 0, bg = 1 }"));
  CSquirrel vm(1024);
  CBtlStageTable t;
  EXPECT_TRUE(t.LoadForChara(BtlState(), &vm, 0, 0));
  EXPECT_EQ(t.count, 1);
  EXPECT_FALSE(t.LoadForChara(BtlState(), &vm, 0, 3)) << "no such character's file";
  EXPECT_EQ(t.loaded, 0);
}

TEST_F(StageRouteTest, SideInfoLoadsItsRouteFromTheCharactersBattleTable) {
  ASSERT_TRUE(LoadCharas(2));
  Put("BattleRes/BattleTable/battle_table_c0.txt", Route("{ enemy = 1, bg = 2 }, { enemy = 0, bg = 3 }"));
  CBtlPcInfo info;
  info.chara_no = 0;
  EXPECT_TRUE(info.LoadRoute(0));
  EXPECT_EQ(info.stage_route.loaded, 1);
  EXPECT_EQ(info.stage_route.count, 2);
  EXPECT_EQ(info.stage_route.entries[0].enemy, 1);
  // A kind the file has no table for, a character without a file and a
  // file that does not compile load nothing; a win then falls back on the
  // one-entry default route.
  EXPECT_FALSE(info.LoadRoute(2));
  EXPECT_EQ(info.stage_route.count, 0);
  info.RouteForWin();
  EXPECT_EQ(info.stage_route.count, 1);
  info.chara_no = 1;
  EXPECT_FALSE(info.LoadRoute(0));
  Put("BattleRes/BattleTable/battle_table_c1.txt", "Stage_Table <- {");
  EXPECT_FALSE(info.LoadRoute(0));
  EXPECT_EQ(info.stage_route.loaded, 0);
}

// ---- finish list ----

TEST(FinishListTest, CategoriesTypesAndAppending) {
  CBtlFinishList list;
  ASSERT_TRUE(list.Load(R"(FinishList_Table <- [
      { name = "Kick", category = 0 },
      { name = "Kick", type = 2, category = 5, noannounce = 1 },
      { type = 3 },
      7,
  ];)"));
  ASSERT_EQ(list.entries.size(), 2u);
  EXPECT_EQ(list.Find("Kick", 0).category, 1);
  const CBtlFinishList::Entry special = list.Find("Kick", 2);
  EXPECT_EQ(special.category, 5);
  EXPECT_EQ(special.no_announce, 1);
  const CBtlFinishList::Entry none = list.Find("Kick", 1);
  EXPECT_EQ(none.name, "");
  EXPECT_EQ(none.category, 1);
  EXPECT_EQ(list.Find(nullptr, 0).name, "");
  // A second load appends; a broken one changes nothing.
  ASSERT_TRUE(list.Load("FinishList_Table <- [ { name = \"Punch\" } ];"));
  EXPECT_EQ(list.entries.size(), 3u);
  EXPECT_FALSE(list.Load("Other <- 1;"));
  EXPECT_FALSE(list.Load("FinishList_Table <- [ {"));
  EXPECT_EQ(list.entries.size(), 3u);
}

}  // namespace
