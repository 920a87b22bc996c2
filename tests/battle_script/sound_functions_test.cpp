// The sound table's SE_Play: its chance and choice draws, the list the type
// names, and the rollback key each request carries.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "battle/headless_hosts.h"
#include "battle/battle_proc.h"
#include "battle/battle_words.h"
#include "battle/objects/chara_data.h"
#include "battle/records/battle_random.h"
#include "battle/battle_fades.h"
#include "battle/sound_request_key.h"
#include "battle_script/battle_script.h"
#include "battle_script/script_bindings.h"
#include "core/main_script_vm.h"
#include "core/script_handle.h"
#include "battle/battle_state.h"
#include "support/use_host.h"

using namespace squirrel;
using namespace core;
using namespace battle;

namespace {

using namespace battle_script;

struct SoundChara : CHARA_DATA {
  uint8_t GetExist() const override { return 1; }
  int32_t CheckEraseByEvent(battle::BtlObjectsState&, battle::CharaEraseEvent*) override { return 0; }
};

struct SoundStop {
  int32_t list, number, category, fade;
  bool operator==(const SoundStop&) const = default;
};

// Keeps play and stop requests in call order, repeats included, so a test can count them as well
// as read them.
class SoundRequestLog : public HeadlessPresenter {
 public:
  void PlaySe(const BtlSoundRequest& request) override { requests.push_back(request); }
  void StopSe(int32_t list, int32_t number, int32_t category, int32_t fade) override {
    stops.push_back({list, number, category, fade});
  }
  std::vector<BtlSoundRequest> requests;
  std::vector<SoundStop> stops;
};

class SoundFunctionsTest : public ::testing::Test {
 protected:
  // Each test gets a new VM, so root slots written by an earlier test are gone, and the tables
  // must be bound after it is created. The pattern 12 and frame 3 set here return in the request
  // keys.
  void SetUp() override {
    BattleScript_Release();
    BattleScript_CreateVM();
    BindBattleTables(Vm());
    BtlState().BtlStatusStack.Clear();
    test_support::UseHost(&battle::BtlHosts::presenter, &log_);
    chara_.player_no = 1;
    chara_.side = 1;
    chara_.anim.pattern = 12;
    chara_.anim.frame = 3;
  }
  void TearDown() override {
    // The host holds a plain pointer to the fixture's log, so it goes back to null before the log
    // is destroyed.
    test_support::UseHost(&battle::BtlHosts::presenter, nullptr);
    BtlState().BtlStatusStack.Clear();
    BattleScript_Release();
  }
  static HSQUIRRELVM Vm() { return BattleScript_GetVM()->GetVM(); }
  static bool Run(const std::string& statement) {
    return RunScriptBuffer(Vm(), statement.c_str(), static_cast<int32_t>(statement.size()), "test");
  }
  bool AsChara(const std::string& statement) {
    // The named scope keeps the character current until Run returns; a plain Run afterwards finds
    // no current character.
    CBtlStatusStack_Auto scope(&BtlState().BtlStatusStack, {&chara_, 0});
    return Run(statement);
  }
  // How many values of the battle's generator the statement drew.
  int32_t DrawsOf(const std::string& statement) {
    // Seeds, runs the statement and takes the next value, then replays the same seed to find that
    // value's position. One draw inside the statement makes it the second value, found at n = 1.
    // The earliest match wins, so the count relies on the first values after this seed being
    // different.
    MasterRandSeed(77);
    EXPECT_TRUE(AsChara(statement)) << statement;
    const int32_t after = MasterRandStep();
    MasterRandSeed(77);
    for (int32_t n = 0; n < 4; ++n) {
      if (MasterRandStep() == after) return n;
    }
    // A statement that draws more than three values falls outside the search and gives -1, which
    // matches no expected count.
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
  // Requests for the normal list carry zeros after the 6 even though a character was current,
  // whether the type was left out or was _SeType_All.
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
  // The generator belongs to the battle, so one draw too many or too few would shift the values
  // taken after it. An avg of 100 or none needs no draw, 99 needs one; an array with a playable
  // number draws once for the choice, an empty one not at all.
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
  // Of the three elements, -1 and null drop out, so the one draw can only land on 5.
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
    // Peeks at the draw SE_Play will make, then seeds again so the call gets the same value: 300
    // would play, 301 would not.
    MasterRandSeed(seed);
    const bool multiple = MasterRandStep() % 100 == 0;
    MasterRandSeed(seed);
    const size_t before = log_.requests.size();
    ASSERT_TRUE(AsChara("BSound.SE_Play({ avg = 0, num = 5 })"));
    EXPECT_EQ(log_.requests.size() - before, multiple ? 1u : 0u) << seed;
    plays += multiple ? 1 : 0;
  }
  // Without one playing seed the loop would only have shown silence.
  EXPECT_GT(plays, 0);
}

}  // namespace

TEST_F(SoundFunctionsTest, StopNamesItsListAndNeedsACharacter) {
  ASSERT_TRUE(AsChara("BSound.SE_Stop({ type = _SeType_Player, num = 4, fadetime = 20 })"));
  ASSERT_TRUE(AsChara("BSound.SE_Stop({ category = 3 })"));
  ASSERT_TRUE(AsChara("BSound.SE_Stop({ type = _SeType_All })"));
  ASSERT_TRUE(Run("BSound.SE_Stop({ type = _SeType_All })"));  // no current character: nothing
  // Four calls leave three entries. Left-out fields arrive as number -1, category -2 and fade 0,
  // and a left-out type is the normal list. _SeType_All becomes kBtlSoundAllLists here, while
  // SE_Play sends it to the normal list.
  const std::vector<SoundStop> expected = {
      {1, 4, -2, 20},
      {kBtlSoundNormalList, -1, 3, 0},
      {kBtlSoundAllLists, -1, -2, 0},
  };
  EXPECT_EQ(log_.stops, expected);
}

// The reads answer from the sound facts the battle was loaded with, the
// same whatever presents the battle: each case is read with the test's
// presenter and again with none (the headless one).
TEST_F(SoundFunctionsTest, ReadsOfAnElementAreTheLoadedFactsWithAndWithoutAPresenter) {
  // Element n of list l holds the value 100 l + n; its sound is 1000 times larger.
  BtlSoundFacts& facts = BtlState().sound_facts;
  for (const int32_t list : {kBtlSoundNormalList, 0, 1}) {
    std::vector<BtlSoundFact>& l = facts.lists[BtlSoundFacts::Index(list)];
    l.clear();
    // Element 3 of list -1 gets -100 + 3 = -97, and element 2 of list 1 gets 102 with a sound of
    // 102000, so a value read back shows its list and element.
    for (int32_t n = 0; n < 5; ++n) l.push_back({100 * list + n, 1000 * (100 * list + n)});
  }
  struct Case {
    const char* expression;
    bool with_chara;
    int32_t value;
  };
  // Without a character the player type reads 0, while _SeType_All still reads the normal list
  // (-100 + 2 = -98). A negative, fractional or text number reads 0.
  const Case cases[] = {
      {"BSound.SE_GetUserParam({ num = 3 })", true, -97},  // "normal_se" is list -1
      {"BSound.SE_GetUserParam({ type = _SeType_Player, num = 3 })", true, 103},
      {"BSound.SE_GetUserParam({ type = _SeType_Player, num = 3 })", false, 0},
      {"BSound.SE_GetUserParam({ type = _SeType_All, num = 2 })", false, -98},
      {"BSound.SE_GetUserParam({ num = -1 })", true, 0},
      {"BSound.SE_GetUserParam({ num = 1.5 })", true, 0},
      {"BSound.SE_GetBufferSize({ type = _SeType_Player, num = 2 })", true, 102000},
      {"BSound.SE_GetBufferSize({ num = \"x\" })", true, 0},
  };
  for (const bool presented : {true, false}) {
    test_support::UseHost(&battle::BtlHosts::presenter, presented ? &log_ : nullptr);
    for (const Case& c : cases) {
      // The statement stores its result in a root slot that C++ reads back; the default -999999
      // tells a missing slot from a real 0.
      const std::string statement = std::string("::sound_read <- ") + c.expression;
      ASSERT_TRUE(c.with_chara ? AsChara(statement) : Run(statement)) << c.expression;
      EXPECT_EQ(GetSlotInt(Sqrat::RootTable(Vm()), "sound_read", -999999), c.value)
          << c.expression << " with chara " << c.with_chara << (presented ? ", presented" : ", headless");
    }
  }
  // Past the list's elements, and of a list nobody loaded: 0.
  ASSERT_TRUE(AsChara("::sound_read <- BSound.SE_GetBufferSize({ type = _SeType_Player, num = 5 })"));
  EXPECT_EQ(GetSlotInt(Sqrat::RootTable(Vm()), "sound_read", -999999), 0);
  // The own list follows player_no, so 7 points at a list this test did not fill.
  chara_.player_no = 7;
  ASSERT_TRUE(AsChara("::sound_read <- BSound.SE_GetUserParam({ type = _SeType_Player, num = 1 })"));
  EXPECT_EQ(GetSlotInt(Sqrat::RootTable(Vm()), "sound_read", -999999), 0);
  chara_.player_no = 1;
  // The facts live in the battle state, which outlasts the fixture, and SetUp does not clear them.
  for (std::vector<BtlSoundFact>& l : facts.lists) l.clear();
}

TEST_F(SoundFunctionsTest, MusicNumberAndFades) {
  ASSERT_TRUE(Run("BSound.BGM_SetNum(12); BSound.BGM_Mute()"));
  EXPECT_EQ(BattleBgmNumber_Get(), 12);
  BattleBgmNumber_Set(-1);
  // The fades are the battle's: started in its record, whatever presents it.
  BtlState().sound_fades = BtlSoundFades{};
  BtlState().sound_fades.music.current = 60;
  ASSERT_TRUE(Run("BSound.BGM_SetFade({ val = 40, time = 30 }); BSound.SE_SetFade({ time = 5 });"
                  "BSound.Voice_SetFade({ val = 0 })"));
  struct Want {
    const char* name;
    const core::PercentFade& fade;
    int32_t target, start, frames;
  };
  const BtlSoundFades& fades = BtlState().sound_fades;
  // A fade starts from the current level, 60 for the music and 100 for the two fresh ones. A
  // left-out val aims at 100 and a left-out time gives 0 frames.
  for (const Want& w : {Want{"music", fades.music, 40, 60, 30}, Want{"effects", fades.effects[0], 100, 100, 5},
                        Want{"voices", fades.effects[1], 0, 100, 0}}) {
    EXPECT_EQ(w.fade.target, w.target) << w.name;
    EXPECT_EQ(w.fade.start, w.start) << w.name;
    EXPECT_EQ(w.fade.frames_left, w.frames) << w.name;
    EXPECT_EQ(w.fade.total_frames, w.frames) << w.name;
  }
  BtlState().sound_fades = BtlSoundFades{};
}

// The play, stop, music and fade calls give the script nothing back (null),
// whether or not they did anything.
TEST_F(SoundFunctionsTest, ActionsAnswerNull) {
  const char* const calls[] = {
      "BSound.SE_Play({ num = 5 })",         "BSound.SE_Play({ num = -1 })",
      "BSound.SE_Stop({ category = 3 })",    "BSound.BGM_Mute()",
      "BSound.BGM_SetNum(3)",                "BSound.BGM_SetFade({ val = 40 })",
      "BSound.SE_SetFade({ time = 5 })",     "BSound.Voice_SetFade({ val = 0 })",
  };
  for (const char* call : calls) {
    // The comparison is stored as 1 or 0 because GetSlotInt reads an integer; -1 would mean the
    // slot is missing.
    ASSERT_TRUE(AsChara(std::string("::sound_answer <- ") + call + " == null ? 1 : 0")) << call;
    EXPECT_EQ(GetSlotInt(Sqrat::RootTable(Vm()), "sound_answer", -1), 1) << call;
  }
  BattleBgmNumber_Set(-1);
}
