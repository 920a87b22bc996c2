// A fighter folder with a missing or damaged file: the loader names the file
// and why, and no half fighter is left for a battle to start with.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "battle/battle_setup.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/chara_ops.h"
#include "battle_script/battle_script.h"
#include "core/game_file.h"
#include "core/main_script_vm.h"
#include "select/battle_slot_list.h"
#include "select/fighter_load.h"
#include "squirrel/squirrel.h"
#include "battle/battle_state.h"

using namespace selection;
using namespace squirrel;
using namespace core;
using namespace battle;

namespace {

namespace fs = std::filesystem;

// A copy of the demo fighters' folders under a fresh data root.
class FighterDamageTest : public ::testing::Test {
 public:
  void SetUp() override {
    SetDataRoot(GAME_DATA_ROOT);
    BattleScript_Release();
    BattleScript_CreateVM();
    battle_script::BattleScript_LoadAll();
    battle_script::BattleScript_RegisterVConst();
    std::string pattern = (fs::temp_directory_path() / "fighterdamage-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directories(fs::path(root_) / "data");
    for (const char* name : {"demo_a", "demo_b"})
      fs::copy(fs::path(GAME_DATA_ROOT) / "data" / name, fs::path(root_) / "data" / name, fs::copy_options::recursive);
    SetDataRoot(root_);
  }
  void TearDown() override {
    ReleaseLoadedFighters(battle::BtlState());
    BattleScript_Release();
    BtlCharaTable().entries.clear();
    SetDataRoot("");
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  std::string File(const std::string& name) const { return root_ + "/data/demo_b/" + name; }
  void Truncate(const std::string& name, double keep) const {
    const auto size = fs::file_size(File(name));
    fs::resize_file(File(name), static_cast<uintmax_t>(static_cast<double>(size) * keep));
  }
  void Append(const std::string& name, const std::string& text) const {
    std::ofstream(File(name), std::ios::app) << text;
  }

  std::string root_;
};

TEST_F(FighterDamageTest, EachDamageNamesItsFileAndLeavesNoFighter) {
  struct Case {
    const char* what;
    void (*damage)(const FighterDamageTest&);
    const char* message;  // in the report after "slot 1: "
  };
  const Case cases[] = {
      {"nothing", [](const FighterDamageTest&) {}, nullptr},
      {"move list syntax error", [](const FighterDamageTest& t) { t.Append("demo_b_mv_0.txt", "\nfunction {{\n"); },
       "./data/demo_b/demo_b_mv_0.txt: does not run"},
      {"command list syntax error", [](const FighterDamageTest& t) { t.Append("demo_b_cmd_0.txt", "\n@@@\n"); },
       "./data/demo_b/demo_b_cmd_0.txt: does not run"},
      {"definition script syntax error",
       [](const FighterDamageTest& t) { std::ofstream(t.File("demo_b_sc_0.txt")) << "Battle_Status <- { HpDivValue = [1, "; },
       "./data/demo_b/demo_b_sc_0.txt: does not compile"},
      {"missing move list", [](const FighterDamageTest& t) { fs::remove(t.File("demo_b_mv_0.txt")); },
       "./data/demo_b/demo_b_mv_0.txt: missing"},
      {"missing data file", [](const FighterDamageTest& t) { fs::remove(t.File("demo_b_0.txt")); },
       "./data/demo_b/demo_b_0.txt: missing"},
      {"data file emptied", [](const FighterDamageTest& t) { t.Truncate("demo_b_0.txt", 0.0); },
       "./data/demo_b/demo_b_0.txt: not a character data file"},
      {"data file cut short", [](const FighterDamageTest& t) { t.Truncate("demo_b_0.txt", 0.25); },
       "./data/demo_b/demo_b_0.txt: names no pattern data"},
      {"pattern data cut short", [](const FighterDamageTest& t) { t.Truncate("demo_b.dat", 0.5); },
       "./data/demo_b/demo_b_0.txt: its pattern data ./data/demo_b/demo_b.dat is damaged or cut short"},
      {"sheet missing", [](const FighterDamageTest& t) { fs::remove(t.File("demo_b.bmc")); },
       "./data/demo_b/demo_b_0.txt: its sheet ./data/demo_b/demo_b.bmc is missing"},
      {"missing palette", [](const FighterDamageTest& t) { fs::remove(t.File("demo_b.pal")); },
       "./data/demo_b/demo_b.pal: missing"},
      {"palette cut short", [](const FighterDamageTest& t) { t.Truncate("demo_b.pal", 0.5); },
       "./data/demo_b/demo_b.pal: cut short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from whole copies.
    for (const char* name : {"demo_a", "demo_b"}) {
      fs::remove_all(fs::path(root_) / "data" / name);
      fs::copy(fs::path(GAME_DATA_ROOT) / "data" / name, fs::path(root_) / "data" / name, fs::copy_options::recursive);
    }
    ReleaseLoadedFighters(battle::BtlState());
    c.damage(*this);
    std::string why;
    const bool ok = LoadQuickBattleFighters(battle::BtlState(), "demo_a", "demo_b", &why);
    if (c.message == nullptr) {
      EXPECT_TRUE(ok) << why;
      continue;
    }
    EXPECT_FALSE(ok);
    EXPECT_NE(why.find(std::string("slot 1: ") + c.message), std::string::npos) << why;
    EXPECT_EQ(why.find("slot 0:"), std::string::npos) << why;  // the whole fighter is not blamed
    for (int32_t side = 0; side < 2; ++side) {
      EXPECT_EQ(Btl_GetActiveFighter(side), nullptr) << side;
      EXPECT_EQ(BtlState().PlayerData[side].exist, 0) << side;
      EXPECT_EQ(GetPlayerMoveList(&BtlState().PlayerData[side]), nullptr) << side;
    }
  }
}

// A definition script gives the fighter its status record, and with it the
// life it starts with; without one the player keeps the record it had.
// While a body of a two-body pick loads, its scripts see the pick as the
// character being loaded.
TEST_F(FighterDamageTest, BodyScriptsSeeThePickAsTheLoadingCharacter) {
  Append("demo_b_mv_0.txt", "\n::TestLoadingChara <- BMvCore.VsScreen_GetCharaNo();\n");
  BtlCharaTable().entries.clear();
  for (const char* name : {"demo_a", "demo_b", "demo_pair"}) {
    CBtlCharaTable::Entry e;
    e.in_use = e.valid = 1;
    e.name_short = name;
    BtlCharaTable().entries.push_back(e);
  }
  CBtlCharaTable::Entry& pair = BtlCharaTable().entries[2];
  pair.pair_flag = pair.pair_kind = 1;
  pair.pair_bodies[0] = 0;
  pair.pair_bodies[1] = 1;
  for (int32_t s = 0; s < kSelectSlotCount; ++s) CharaSelectSlot_Reset(s);
  g_CharaSelectSlot[1].chara = 2;  // bodies demo_a in slot 1, demo_b in slot 3
  CBattleSlotList list;
  list.Build(battle::BtlState());
  FighterLoad_ClearAbort();
  ASSERT_EQ(list.LoadCharaData(), 1);
  ASSERT_EQ(list.LoadCharaScripts(), 1);
  ASSERT_TRUE(list.Ready()) << list.FailureReport();
  EXPECT_EQ(list.slots[3].chara, 1);
  HSQUIRRELVM v = BattleScript_GetVM()->GetVM();
  const SQInteger top = sq_gettop(v);
  sq_pushroottable(v);
  sq_pushstring(v, "TestLoadingChara", -1);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_get(v, -2)));
  SQInteger chara = -9;
  sq_getinteger(v, -1, &chara);
  sq_settop(v, top);
  EXPECT_EQ(chara, 2);
  EXPECT_EQ(GetVsLoadingChara(), -1);
}

TEST_F(FighterDamageTest, DefinitionScriptGivesTheFighterItsStatus) {
  std::ofstream(File("demo_b_sc_0.txt")) << "Battle_Status <- { HpDivValue = [1000, 2000, 0, 0] }\n";
  ASSERT_TRUE(LoadQuickBattleFighters(battle::BtlState(), "demo_a", "demo_b"));
  const PLAYER_DATA* b = &BtlState().PlayerData[1];
  ASSERT_NE(b->status, nullptr);
  EXPECT_EQ(CharaStatus_GetLifeTotal(b->status), 3000 + b->status->words[CHARA_STATUS::kLifeBase]);
  EXPECT_EQ(b->hp, CharaStatus_GetLifeTotal(b->status));
  // Nothing of the script stays in the VM.
  EXPECT_TRUE(Sqrat::RootTable(BattleScript_GetVM()->GetVM()).GetSlot("Battle_Status").IsNull());
  // Without its definition a fighter would fight with no life: it does not
  // load, and the file is named.
  fs::remove(fs::path(root_) / "data" / "demo_a" / "demo_a_sc_0.txt");
  std::string why;
  EXPECT_FALSE(LoadQuickBattleFighters(battle::BtlState(), "demo_a", "demo_b", &why));
  EXPECT_NE(why.find("slot 0: ./data/demo_a/demo_a_sc_0.txt: missing"), std::string::npos) << why;
}

TEST_F(FighterDamageTest, PaletteFilesLoadByPart) {
  FighterPalette palette;
  std::string why;
  ASSERT_TRUE(LoadFighterPaletteFiles("./data/demo_b/demo_b", &palette, &why)) << why;
  EXPECT_EQ(palette.count, 65);  // 42 colours in the file, at least 65 counted
  EXPECT_EQ(palette.parts[0].size(), 16u + 42u * 1024u);
  for (int32_t k = 1; k < FighterPalette::kParts; ++k) EXPECT_TRUE(palette.parts[k].empty()) << k;
  // Without "<base>.pal" the numbered files fill parts 0 to 7.
  fs::rename(File("demo_b.pal"), File("demo_b_p0.pal"));
  fs::copy_file(File("demo_b_p0.pal"), File("demo_b_p3.pal"));
  ASSERT_TRUE(LoadFighterPaletteFiles("./data/demo_b/demo_b", &palette, &why)) << why;
  EXPECT_FALSE(palette.parts[0].empty());
  EXPECT_FALSE(palette.parts[3].empty());
  EXPECT_TRUE(palette.parts[1].empty());
  // A count that no file could hold is damage, not a huge allocation.
  std::ofstream(File("demo_b_p3.pal"), std::ios::binary | std::ios::trunc).write("\xff\xff\0\0\0\0\0\0\0\0\0\0\xff\xff\xff\x7f", 16);
  EXPECT_FALSE(LoadFighterPaletteFiles("./data/demo_b/demo_b", &palette, &why));
  EXPECT_NE(why.find("demo_b_p3.pal: damaged"), std::string::npos) << why;
}

}  // namespace
