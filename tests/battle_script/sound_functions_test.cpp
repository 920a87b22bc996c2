// The sound table's SE_Play: its chance and choice draws, the list the type
// names, and the rollback key each request carries.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "battle/battle_proc.h"
#include "battle/chara_data.h"
#include "battle/rand_state.h"
#include "battle/sound_request_key.h"
#include "battle_script/battle_script.h"
#include "battle_script/script_bindings.h"
#include "core/main_script_vm.h"
#include "core/script_handle.h"

namespace {

using namespace battle_script;

struct SoundChara : CHARA_DATA {
  uint8_t GetExist() const override { return 1; }
};

class SoundRequestLog : public BtlPresenter {
 public:
  void PlaySe(const BtlSoundRequest& request) override { requests.push_back(request); }
  std::vector<BtlSoundRequest> requests;
};

class SoundFunctionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BattleScript_Release();
    BattleScript_CreateVM();
    BindBattleTables(Vm());
    g_BtlStatusStack.Clear();
    BtlProc_SetPresenter(&log_);
    chara_.player_no = 1;
    chara_.side = 1;
    chara_.anim.pattern = 12;
    chara_.anim.frame = 3;
  }
  void TearDown() override {
    BtlProc_SetPresenter(nullptr);
    g_BtlStatusStack.Clear();
    BattleScript_Release();
  }
  static HSQUIRRELVM Vm() { return BattleScript_GetVM()->GetVM(); }
  static bool Run(const std::string& statement) {
    return RunScriptBuffer(Vm(), statement.c_str(), static_cast<int32_t>(statement.size()), "test");
  }
  bool AsChara(const std::string& statement) {
    CBtlStatusStack_Auto scope(&g_BtlStatusStack, {&chara_, 0});
    return Run(statement);
  }
  // How many values of the battle's generator the statement drew.
  int32_t DrawsOf(const std::string& statement) {
    MasterRandSeed(77);
    EXPECT_TRUE(AsChara(statement)) << statement;
    const int32_t after = MasterRandStep();
    MasterRandSeed(77);
    for (int32_t n = 0; n < 4; ++n) {
      if (MasterRandStep() == after) return n;
    }
    return -1;
  }

  SoundRequestLog log_;
  SoundChara chara_;
};

TEST_F(SoundFunctionsTest, TheTypeNamesTheListAndTheKey) {
  ASSERT_TRUE(AsChara("BSound.SE_Play({ type = _SeType_Player, num = 4 })"));
  ASSERT_TRUE(AsChara("BSound.SE_Play({ num = 9 })"));
  ASSERT_TRUE(AsChara("BSound.SE_Play({ type = BMvSoundConst._SeType_All, num = 2 })"));
  ASSERT_EQ(log_.requests.size(), 3u);
  EXPECT_EQ(log_.requests[0].list, 1);  // the character's own list
  EXPECT_EQ(log_.requests[0].number, 4);
  EXPECT_EQ(log_.requests[0].key.words, (std::array<int32_t, 5>{6, 1, 1, 12, 3}));
  for (size_t i = 1; i < 3; ++i) {
    EXPECT_EQ(log_.requests[i].list, kBtlSoundNormalList) << i;
    EXPECT_EQ(log_.requests[i].key.words, (std::array<int32_t, 5>{6, 0, 0, 0, 0})) << i;
  }
  EXPECT_EQ(log_.requests[1].number, 9);
}

TEST_F(SoundFunctionsTest, ChanceAndChoiceDraws) {
  struct Case {
    const char* call;
    int32_t draws;
  };
  const Case cases[] = {
      {"BSound.SE_Play({ num = 5 })", 0},
      {"BSound.SE_Play({ avg = 100, num = 5 })", 0},
      {"BSound.SE_Play({ avg = 99, num = 5 })", 1},
      {"BSound.SE_Play({ num = [-1, 5, null] })", 1},
      {"BSound.SE_Play({ num = [] })", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(DrawsOf(c.call), c.draws) << c.call;
  // An array that keeps one number always plays it.
  log_.requests.clear();
  ASSERT_TRUE(AsChara("BSound.SE_Play({ num = [-1, 5, null] })"));
  ASSERT_EQ(log_.requests.size(), 1u);
  EXPECT_EQ(log_.requests[0].number, 5);
}

TEST_F(SoundFunctionsTest, NothingPlays) {
  const char* const calls[] = {
      "BSound.SE_Play({ num = -3 })",
      "BSound.SE_Play({ num = \"x\" })",
      "BSound.SE_Play({ num = [-1, null] })",
      "BSound.SE_Play({ avg = -1, num = 5 })",
  };
  for (const char* call : calls) EXPECT_TRUE(AsChara(call)) << call;
  // Without a current character, its own list plays nothing.
  EXPECT_TRUE(Run("BSound.SE_Play({ type = 0, num = 4 })"));
  EXPECT_TRUE(log_.requests.empty());
}

// avg 0 plays only when the draw is a multiple of 100.
TEST_F(SoundFunctionsTest, AvgZeroPlaysOnAMultipleOfOneHundred) {
  int32_t plays = 0;
  for (int32_t seed = 0; seed < 120; ++seed) {
    MasterRandSeed(seed);
    const bool multiple = MasterRandStep() % 100 == 0;
    MasterRandSeed(seed);
    const size_t before = log_.requests.size();
    ASSERT_TRUE(AsChara("BSound.SE_Play({ avg = 0, num = 5 })"));
    EXPECT_EQ(log_.requests.size() - before, multiple ? 1u : 0u) << seed;
    plays += multiple ? 1 : 0;
  }
  EXPECT_GT(plays, 0);
}

}  // namespace
