// A lesson set read from its info table: lessons, their steps and failure
// lists, the save slots numbered for lessons without one, and the demo data
// set's common lessons.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/game_file.h"
#include "core/script_handle.h"
#include "core/script_host.h"
#include "tutorial/lesson_set.h"

using namespace core;
using namespace tutorial;

namespace {

CTutorialInfo ReadInfo(const char* text) {
  CSquirrel vm(1024);
  EXPECT_TRUE(vm.LoadScriptBuffer(text, static_cast<int32_t>(std::strlen(text)), "info"));
  Sqrat::RootTable root(vm.GetVM());
  Sqrat::Object table = GetSlotObject(root, "Table");
  return LessonInfo_Read(table);
}

TEST(LessonInfo, CountsDefaultsSlotsAndSteps) {
  const CTutorialInfo info = ReadInfo(R"(Table <- {
    listcount = 3,
    list = [
      { title = "a", saveslot = -1, stringID = "0123456789012345678901234567890123",
        skillcount = 4, skilltype = 1,
        skill = [ { text = "gap" }, { type = 0, mvname = "Mv_Jump", time = 5 }, { type = 7 }, null ],
        failed_mv = [ "Mv_Guard", null ], failed_guard = "not an array" },
      { saveslot = 5, stringID = "short", enemy = 0 },
    ],
  })");
  ASSERT_EQ(info.lessons.size(), 3u) << "listcount makes the third lesson of defaults";
  EXPECT_EQ(info.lessons[0].saveslot, 0);
  EXPECT_EQ(info.lessons[1].saveslot, 5);
  EXPECT_EQ(info.lessons[2].saveslot, 1);
  EXPECT_EQ(info.lessons[2].enemy, 1);
  EXPECT_EQ(info.lessons[1].enemy, 0);
  EXPECT_EQ(info.lessons[0].stringID, "") << "a stem of 32 characters or more is dropped";
  EXPECT_EQ(info.lessons[1].stringID, "short");
  const std::vector<CTutorialInfo_SkillItem>& steps = info.lessons[0].skill;
  ASSERT_EQ(steps.size(), 4u);
  EXPECT_TRUE(steps[0].exists);
  EXPECT_EQ(steps[0].kind, kStepSpace) << "no type: a space";
  EXPECT_EQ(steps[1].kind, kStepMove);
  EXPECT_EQ(steps[1].mvname, std::vector<std::string>{"Mv_Jump"});
  EXPECT_EQ(steps[1].time, 5);
  EXPECT_EQ(steps[1].reset, 1);
  EXPECT_EQ(steps[1].player, -1);
  EXPECT_FALSE(steps[2].exists) << "an unknown type is no step";
  EXPECT_FALSE(steps[3].exists);
  EXPECT_EQ(info.lessons[0].skilltype, 1);
  EXPECT_EQ(info.lessons[0].failed_mv, (std::vector<std::string>{"Mv_Guard", ""}));
  EXPECT_TRUE(info.lessons[0].failed_guard.empty());
}

TEST(LessonInfo, NoListNoLessons) {
  EXPECT_TRUE(ReadInfo("Table <- { listcount = 2, list = 3 }").lessons.empty());
}

TEST(LessonSet, TheDemoDataSetsCommonLessons) {
  SetDataRoot(GAME_DATA_ROOT);
  CTutorialChara set;
  ASSERT_TRUE(set.Load(Tutorial_MakeFolderPath(-1, "")));
  ASSERT_EQ(set.GetLessonCount(), 3);
  EXPECT_EQ(set.GetLesson(0)->title, "Moving");
  EXPECT_EQ(set.GetLesson(0)->enemy, 1) << "the character-define script's names are there";
  EXPECT_EQ(set.GetLesson(1)->startpos, 2);
  EXPECT_EQ(set.GetLesson(1)->failed_time, 600);
  EXPECT_EQ(set.GetLesson(2)->lastattempt_replay, 1);
  EXPECT_EQ(set.GetLesson(3), nullptr);
  CTutorialChara missing;
  EXPECT_FALSE(missing.Load(Tutorial_MakeFolderPath(-3, "")));
  EXPECT_EQ(missing.GetLessonCount(), 0);
  EXPECT_EQ(Tutorial_MakeFolderPath(0, "demo_a"), "./grpdat/tutorial/demo_a/");
  SetDataRoot("");
}

}  // namespace
