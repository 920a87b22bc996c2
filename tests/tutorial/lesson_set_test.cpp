// A lesson set read from its info table: lessons, their steps and failure
// lists, the save slots numbered for lessons without one, and the demo data
// set's common lessons.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/game_file.h"
#include "core/script_handle.h"
#include "core/script_host.h"
#include "tutorial/lesson_set.h"

using namespace core;
using namespace tutorial;

namespace {

// Tables written inline go through ReadInfo, which runs the text in a VM of its own and hands the
// root slot called Table to LessonInfo_Read. It returns the info by value, and the tests read it
// after that VM is gone. The tests that open game files set the shared data root first and clear
// it as their last step. The expectations fix how the reader treats absent, null and wrongly typed
// values, then how a loaded set lines its lists up with its lessons.
CTutorialInfo ReadInfo(const char* text) {
  CSquirrel vm(1024);
  EXPECT_TRUE(vm.LoadScriptBuffer(text, static_cast<int32_t>(std::strlen(text)), "info"));
  Sqrat::RootTable root(vm.GetVM());
  Sqrat::Object table = GetSlotObject(root, "Table");
  return LessonInfo_Read(table);
}

TEST(LessonInfo, CountsDefaultsSlotsAndSteps) {
  // The list holds two entries against a listcount of 3, and the first stringID is 34 characters
  // long, over the limit.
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
  // Lessons without a slot are numbered by a count of their own: the first takes 0 and the third
  // takes 1, not its index 2 and not 6 after the second's explicit 5.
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
  // A single name becomes a list of one, while the plain string given for failed_guard below
  // leaves that list empty.
  EXPECT_EQ(steps[1].mvname, std::vector<std::string>{"Mv_Jump"});
  EXPECT_EQ(steps[1].time, 5);
  // The step's table gives neither reset nor player, so 1 and -1 are the defaults.
  EXPECT_EQ(steps[1].reset, 1);
  EXPECT_EQ(steps[1].player, -1);
  EXPECT_FALSE(steps[2].exists) << "an unknown type is no step";
  EXPECT_FALSE(steps[3].exists);
  EXPECT_EQ(info.lessons[0].skilltype, 1);
  // A null name keeps its place as an empty string, so the entries after it would not shift.
  EXPECT_EQ(info.lessons[0].failed_mv, (std::vector<std::string>{"Mv_Guard", ""}));
  EXPECT_TRUE(info.lessons[0].failed_guard.empty());
}

TEST(LessonInfo, StepKeysTextKeysMenusAndFilters) {
  const CTutorialInfo info = ReadInfo(R"(Table <- {
    listcount = 1,
    list = [
      { title = "/no such key", explanation = "as written", skillcount = 5,
        skill = [
          { type = 0, pat = [3, null], mvcode1 = 4, mvcodeX1 = 9, mvcodeX2 = 7, ng_mvcode5 = 16 },
          { type = 0, pat = -2 },
          { type = 1, mvflag = [0, 5] },
          { type = 2, gaugetype = 20, checktype = 1, checkvalue = 3, text = "Combo" },
          { type = 3 },
        ] },
    ],
    menucount = 1, menu = [ { title = "Basics", category = 4 } ],
    filtercount = 2, filter = [ { filter = 1, compmessage = "All\\ndone" } ],
  })");
  ASSERT_EQ(info.lessons.size(), 1u);
  const CTutorialInfo_Item& l = info.lessons[0];
  // A leading slash makes the text a key to look up; the explanation has none and stays as it is.
  EXPECT_EQ(l.title, "*") << "a key the keyed texts lack";
  EXPECT_EQ(l.explanation, "as written");
  ASSERT_EQ(l.skill.size(), 5u);
  // Inside an array a null pattern becomes -1 and keeps its place, unlike the lone -2 of the next
  // step.
  EXPECT_EQ(l.skill[0].pat, (std::vector<int32_t>{3, -1}));
  // Kind 1 asks for the value's bits to be set in the code word, kind 2 for the whole word to be
  // equal. Step 0 gives both forms for word 1, so 4 is kept and 9 is ignored.
  EXPECT_EQ(l.skill[0].mvcode_kind[1], 1) << "the plain key wins";
  EXPECT_EQ(l.skill[0].mvcode_value[1], 4);
  EXPECT_EQ(l.skill[0].mvcode_kind[2], 2);
  EXPECT_EQ(l.skill[0].mvcode_value[2], 7);
  EXPECT_EQ(l.skill[0].mvcode_kind[0], 0);
  EXPECT_EQ(l.skill[0].ng_kind[5], 1);
  EXPECT_EQ(l.skill[0].ng_value[5], 16);
  EXPECT_TRUE(l.skill[1].pat.empty()) << "a single negative pattern is not kept";
  // The zero in [0, 5] is dropped, where a null pattern would have held its place.
  EXPECT_EQ(l.skill[2].mvflag, std::vector<int32_t>{5});
  EXPECT_EQ(l.skill[3].gaugetype, 20);
  EXPECT_EQ(l.skill[3].checkvalue, 3);
  EXPECT_EQ(l.skill[3].text, "Combo");
  EXPECT_EQ(l.skill[4].kind, kStepMemberSwitch);
  EXPECT_EQ(l.skill[4].player, 0) << "a member switch's member defaults to the first";
  ASSERT_EQ(info.menus.size(), 1u);
  EXPECT_EQ(info.menus[0].category, 4);
  ASSERT_EQ(info.filters.size(), 2u) << "filtercount makes the second of defaults";
  // The raw literal hands the script a doubled backslash, so its string holds a backslash and an
  // n; the reader turns the pair into a line break.
  EXPECT_EQ(info.filters[0].compmessage, "All\ndone");
  EXPECT_EQ(info.filters[1].filter, 0);
}

TEST(LessonInfo, NoListNoLessons) {
  // The count only fills up a real array: with a number in its place, listcount 2 makes no
  // lessons.
  EXPECT_TRUE(ReadInfo("Table <- { listcount = 2, list = 3 }").lessons.empty());
}

TEST(LessonSet, TheDemoDataSetsCommonLessons) {
  // The folder paths start with "./" and leave the root out, so it has to be set before anything
  // is loaded.
  SetDataRoot(GAME_DATA_ROOT);
  CTutorialChara set;
  ASSERT_TRUE(set.Load(Tutorial_MakeFolderPath(-1, "")));
  // A fatal check, because GetLesson gives null past the end and the lines below read through its
  // result.
  ASSERT_EQ(set.GetLessonCount(), 5);
  EXPECT_EQ(set.GetLesson(0)->title, "Moving");
  EXPECT_EQ(set.GetLesson(0)->enemy, 1) << "the shared definitions' names are there";
  EXPECT_EQ(set.GetLesson(1)->startdistance, 40);
  EXPECT_EQ(set.GetLesson(1)->enemytype, 255);
  EXPECT_EQ(set.GetLesson(4)->ko, 1);
  EXPECT_EQ(set.GetLesson(3)->lastattempt_replay, 1);
  EXPECT_EQ(set.GetLesson(5), nullptr);
  ASSERT_EQ(set.Info().filters.size(), 2u);
  EXPECT_EQ(set.Info().filters[0].compmessage, "Every basic lesson is cleared!\nOn to the attacks.");
  // The recorded inputs the data tool wrote: the lessons' examples and the
  // guarding lesson's opponent, read back by their stems.
  ASSERT_EQ(set.exampleLists.size(), 5u);
  EXPECT_EQ(set.exampleLists[0].sets[0].length, 150);
  // The list keeps one input word a frame, so at 60 frames a second word 60 is the first one after
  // a full second.
  EXPECT_EQ(set.exampleLists[0].sets[0].words[60], 0x0600) << "forward after a second";
  EXPECT_EQ(set.exampleLists[2].sets[0].words[38], 0x0601) << "the lunge's forward and A";
  EXPECT_EQ(set.exampleLists[1].sets[1].length, 0) << "one set only";
  EXPECT_EQ(set.opponentLists[1].sets[0].length, 41);
  EXPECT_EQ(set.opponentLists[1].sets[0].words[10], 0x0501) << "the punch";
  // Every talk tag of the moving lesson's talks, in order.
  ASSERT_EQ(set.startTalks.size(), 5u);
  std::vector<int32_t> kinds;
  for (const CTutorialTalk_Item& item : set.startTalks[0].items) kinds.push_back(item.kind);
  // The whole sequence of kinds is compared, so a tag lost, added or moved shows up, not just a
  // wrong count.
  EXPECT_EQ(kinds, (std::vector<int32_t>{kTalkItemMessage, kTalkItemMessage, kTalkItemGaugeView, kTalkItemBoxView,
                                         kTalkItemWait, kTalkItemMessageOut}));
  EXPECT_EQ(set.startTalks[0].items[0].text, "Hold forward to walk.");
  ASSERT_EQ(set.endTalks[0].items.size(), 2u);
  EXPECT_EQ(set.endTalks[0].items[1].text, "lesson_clear");
  EXPECT_EQ(set.startTalks[1].items.size(), 1u) << "the slashes before the wait turn it off";
  EXPECT_TRUE(set.startTalks[2].items.empty());
  CTutorialChara missing;
  EXPECT_FALSE(missing.Load(Tutorial_MakeFolderPath(0, "no_such_fighter")));
  EXPECT_EQ(missing.GetLessonCount(), 0);
  // The single-play modes' hint set: its lessons carry the hints, a step
  // names its success function.
  for (int32_t mode : {-2, -3, -4}) {
    // A new set for each mode, so that nothing loaded for the mode before can satisfy the checks.
    CTutorialChara hints;
    ASSERT_TRUE(hints.Load(Tutorial_MakeFolderPath(mode, ""))) << mode;
    ASSERT_EQ(hints.GetLessonCount(), 2) << mode;
    EXPECT_EQ(hints.GetLesson(0)->hint, "A punch that lands opens the way to a combo.");
    // The success functions count from 0, so 1 means the second entry of the script's list.
    EXPECT_EQ(hints.GetLesson(0)->skill[0].successfuncnum, 1);
  }
  EXPECT_EQ(Tutorial_MakeFolderPath(0, "demo_a"), "./grpdat/tutorial/demo_a/");
  SetDataRoot("");
}

// The shared definitions' paths: "../" goes up a folder from the lesson
// sets' folder but never above the data root; "./" stays in it.
TEST(LessonDefines, PathsResolveInsideTheDataRoot) {
  // The expected side goes through NormalizePath too, so the check does not depend on how a path
  // is spelled.
  EXPECT_EQ(Tutorial_ResolveDefinePath("../x.txt"), NormalizePath("./grpdat/x.txt"));
  EXPECT_EQ(Tutorial_ResolveDefinePath("./a/b.txt"), NormalizePath("./grpdat/tutorial/a/b.txt"));
  EXPECT_EQ(Tutorial_ResolveDefinePath("./../x.txt"), NormalizePath("./grpdat/x.txt"));
  // The starting folder lies two levels below the root, so the first two "../" reach it and the
  // other two have no effect.
  EXPECT_EQ(Tutorial_ResolveDefinePath("../../../../x.txt"), NormalizePath("./x.txt")) << "clamped at the root";
  SetDataRoot(GAME_DATA_ROOT);
  const std::vector<std::string> defines = Tutorial_ReadDefineList();
  ASSERT_EQ(defines.size(), 1u);
  EXPECT_EQ(defines[0], NormalizePath("./grpdat/tutorial/_shared/lesson_define.txt")) << "comment and blanks cut";
  SetDataRoot("");
}

}  // namespace
