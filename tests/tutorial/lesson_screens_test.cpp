// The lesson screens in the test process: the tutorial menu's list, groups,
// filters and cursor driven by scripted pads, the lesson title line and
// step list laid out with a fixed-width font, the HUD's texts and the talk
// highlight's side.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/battle_setting.h"
#include "core/game_file.h"
#include "fixed_font.h"
#include "input/pad_config.h"
#include "input/pad_input.h"
#include "support/lesson_selection.h"
#include "tutorial/lesson_display.h"
#include "scene/part_anime.h"
#include "tutorial/lesson_set.h"
#include "tutorial/tutorial_manager.h"
#include "tutorial/tutorial_menu.h"
#include "tutorial/tutorial_menu_lesson.h"
#include "tutorial/tutorial_talk.h"
#include "tutorial/tutorial_voice.h"

using namespace tutorial;

namespace {

constexpr uint32_t kPadA = 1u << input::kPadFaceA, kPadB = 1u << input::kPadFaceB, kPadX = 1u << input::kPadFaceX;

CTutorialInfo_Item Lesson(const char* title, int32_t category, int32_t filter) {
  CTutorialInfo_Item l;
  l.title = title;
  l.explanation = std::string("About ") + title;
  l.category = category;
  l.filter = filter;
  return l;
}

// Menu entries for categories 1, 3 (no lesson) and 2; lessons A1 A2 (1),
// B1 (2), A3 (1); filters all, 7 (A1, B1) and 9 (none).
void FillSet(CTutorialChara* set) {
  CTutorialInfo& info = set->Info();
  info.menus = {{1, "Alpha", "Group alpha"}, {3, "Empty", "No lessons"}, {2, "Beta", "Group beta"}};
  info.filters = {{0, 0, "All", "", ""}, {7, 0, "Seven", "", ""}, {9, 0, "Nine", "", ""}};
  info.lessons = {Lesson("A1", 1, 7), Lesson("A2", 1, 1), Lesson("B1", 2, 7), Lesson("A3", 1, 1)};
}

class LessonMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FillSet(&set_);
    TutorialMenu() = CTutorialMenu{};
    TutorialManager().Reset(&set_, kLessonKindTutorial);
    input::ClearScriptedPads();
  }
  void TearDown() override {
    TutorialMenu_Close();
    TutorialMenu_SetStatusSource(nullptr);
    TutorialMenu() = CTutorialMenu{};
    TutorialManager().Reset();
    input::ClearScriptedPads();
  }
  void Frame(uint32_t buttons = 0, int32_t dir = 5) {
    input::SetScriptedPad(0, dir, buttons);
    input::UpdatePadInputsStep(1);
    TutorialMenu_Update();
  }
  void Press(uint32_t buttons, int32_t dir = 5) {
    Frame(buttons, dir);
    Frame();
  }
  // Opens the menu and runs its ten frames of fade.
  void Open(int32_t confirm = 0, LessonStagePanel* stage_panel = nullptr) {
    TutorialMenuParams p;
    p.confirm_leaving = confirm;
    p.stage_panel = stage_panel;
    TutorialMenu_Open(p);
    TutorialMenu_ResetCursor();
    for (int i = 0; i < 12; ++i) Frame();
    ASSERT_EQ(TutorialMenu().state, kMenuOpen);
  }
  static std::vector<int32_t> Display() { return TutorialMenu().display; }

  CTutorialChara set_;
};

}  // namespace

TEST_F(LessonMenuTest, TheListGroupsLessonsUnderTheirMenuEntries) {
  Open();
  // Filter 0 lists every lesson; the entry whose category has no lesson gets
  // no header.
  EXPECT_EQ(Display(), (std::vector<int32_t>{10000, 0, 1, 3, 10001, 2}));
  EXPECT_EQ(TutorialMenu_GetGroupTitle(1), "Beta");
  EXPECT_EQ(TutorialMenu_GetNextLesson(3), 2);   // the last of a group: the next group's first
  EXPECT_EQ(TutorialMenu_GetNextLesson(2), -1);  // the last of the last group
  EXPECT_EQ(TutorialMenu_GetNextLesson(5), -1);  // not listed
  TutorialMenu().filter_cursor = 1;
  TutorialMenu_BuildList();
  EXPECT_EQ(Display(), (std::vector<int32_t>{10000, 0, 10001, 2}));
  TutorialMenu().filter_cursor = 2;
  TutorialMenu_BuildList();
  EXPECT_TRUE(Display().empty());
  EXPECT_EQ(TutorialMenu_Explanation(), "");
}

TEST_F(LessonMenuTest, ExplanationsFollowTheCursorAndNameWhatIsMissing) {
  Open();
  EXPECT_EQ(TutorialMenu_Explanation(), "Group alpha");  // on the first header
  Press(0, 2);
  EXPECT_EQ(TutorialMenu_Explanation(), "About A1");
  // A menu entry gone from under its group reads "NO DATA".
  set_.Info().menus[0].explanation.clear();
  TutorialMenu().groups[0].menu = 7;
  Press(0, 8);
  EXPECT_EQ(TutorialMenu_Explanation(), "NO DATA");
}

TEST_F(LessonMenuTest, PadsMoveJumpBetweenGroupsAndChoose) {
  Open();
  Press(0, 2);  // A1
  Press(0, 2);  // A2
  Press(0, 6);  // the next group's header
  EXPECT_EQ(TutorialMenu().list_cursor, 4);
  Press(0, 4);  // from a header: the group before's header
  EXPECT_EQ(TutorialMenu().list_cursor, 0);
  Press(0, 8);  // up from the first row wraps to the last
  EXPECT_EQ(TutorialMenu().CursorValue(), 2);
  Press(0, 4);  // back from inside a group: its own header first
  EXPECT_EQ(TutorialMenu().list_cursor, 4);
  Press(kPadA);  // decide on a header chooses nothing
  EXPECT_EQ(TutorialMenu().outcome, kMenuOutcomeNone);
  Press(0, 2);
  Press(kPadA);
  EXPECT_EQ(TutorialMenu().outcome, kMenuOutcomeChosen);
  EXPECT_EQ(TutorialMenu().chosen_lesson, 2);
  for (int i = 0; i < 11; ++i) Frame();
  EXPECT_EQ(TutorialMenu_GetOutcome(), 1);
}

TEST_F(LessonMenuTest, TheFilterWindowRebuildsAtOnceAndCancelPutsTheDecidedFilterBack) {
  Open();
  Press(kPadX);
  ASSERT_EQ(TutorialMenu().mode, kMenuModeFilter);
  for (int i = 0; i < 10; ++i) Frame();  // the window's fade; input waits for it
  Press(0, 2);
  EXPECT_EQ(TutorialMenu().filter_cursor, 1);
  EXPECT_EQ(Display(), (std::vector<int32_t>{10000, 0, 10001, 2}));
  Press(kPadB);
  EXPECT_EQ(TutorialMenu().mode, kMenuModeList);
  EXPECT_EQ(TutorialMenu().filter_cursor, 0);
  EXPECT_EQ(Display().size(), 6u);
  // A filter decided, then the menu left: the filter it opened with is back.
  Press(kPadX);
  for (int i = 0; i < 10; ++i) Frame();
  Press(0, 2);
  Press(kPadA);
  EXPECT_EQ(TutorialMenu().filter_decided, 1);
  Press(kPadB);
  for (int i = 0; i < 11; ++i) Frame();
  EXPECT_EQ(TutorialMenu_GetOutcome(), -1);
  TutorialMenu_Close();
  EXPECT_EQ(TutorialMenu().filter_cursor, 0);
  EXPECT_EQ(Display().size(), 6u);
}

// A stage and music panel that answers what the test tells it.
struct FakeStagePanel : LessonStagePanel {
  bool Open(int32_t stage, int32_t music, int32_t chara, int32_t priority) override {
    opened_on = {stage, music, chara, priority};
    open = true;
    return true;
  }
  int32_t Step(int32_t* stage, int32_t* music) override {
    ++steps;
    if (answer == 1) {
      *stage = give_stage;
      *music = give_music;
    }
    return answer;
  }
  void Draw() override { ++draws; }
  void Release() override { open = false; }
  void PlayMusic(int32_t music) override { played.push_back(music); }
  std::vector<int32_t> opened_on;
  bool open = false;
  int32_t answer = 0, give_stage = 0, give_music = 0, steps = 0, draws = 0;
  std::vector<int32_t> played;
};

TEST_F(LessonMenuTest, TheStageChoiceRunsOnThePanelAndIsKeptPerOpenKind) {
  FakeStagePanel panel;
  TutorialMenu_StageChoice() = LessonStageChoice{};
  constexpr uint32_t kPadY = 1u << input::kPadFaceY;
  Open(0, &panel);
  Press(0, 2);  // A1, whose player is fighter 0
  Frame(kPadY);
  EXPECT_EQ(TutorialMenu().mode, kMenuModeStage);
  Frame();  // the panel opens on nothing chosen yet, over the menu
  ASSERT_TRUE(panel.open);
  EXPECT_EQ(panel.opened_on, (std::vector<int32_t>{-1, 0, 0, TutorialMenu().priority + 10}));
  // While it runs the list takes no input, and the panel is drawn.
  Press(0, 2);
  EXPECT_EQ(TutorialMenu().list_cursor, 1);
  TutorialMenu_Draw(ScreenMessageTextOps());
  EXPECT_EQ(panel.draws, 1);
  // Cancelled: nothing chosen, the list again.
  panel.answer = -1;
  Frame();
  EXPECT_FALSE(panel.open);
  EXPECT_EQ(TutorialMenu().mode, kMenuModeList);
  EXPECT_EQ(TutorialMenu_StageChoice().stage, -1);
  // Decided: the stage and music are the lessons', and the next opening of
  // this kind starts on that stage; no music plays outside a battle.
  panel.answer = 0;
  Press(kPadY);
  panel.give_stage = 3;
  panel.give_music = 12;
  panel.answer = 1;
  Frame();
  EXPECT_EQ(TutorialMenu().mode, kMenuModeList);
  EXPECT_EQ(TutorialMenu_StageChoice().stage, 3);
  EXPECT_EQ(TutorialMenu_StageChoice().music, 12);
  EXPECT_EQ(TutorialMenu_StageChoice().stored_stage[0], 3);
  EXPECT_EQ(TutorialMenu_StageChoice().stored_stage[1], -1);
  EXPECT_TRUE(panel.played.empty());
  panel.answer = 0;
  Press(kPadY);
  EXPECT_EQ(panel.opened_on[0], 3);
  // Over a battle the chosen music starts at once.
  TutorialMenu().open_kind = 1;
  panel.give_stage = 5;
  panel.give_music = 7;
  panel.answer = 1;
  Frame();
  EXPECT_EQ(panel.played, std::vector<int32_t>{7});
  EXPECT_EQ(TutorialMenu_StageChoice().stored_stage[1], 5);
  // The menu closed while the panel is up releases it.
  panel.answer = 0;
  Press(kPadY);
  ASSERT_TRUE(panel.open);
  TutorialMenu_Close();
  EXPECT_FALSE(panel.open);
  EXPECT_EQ(TutorialMenu().mode, kMenuModeList);
  TutorialMenu_StageChoice() = LessonStageChoice{};
}

TEST_F(LessonMenuTest, TrainingRemembersTheChallengeAndComesBackToIt) {
  Open();
  TutorialManager().chosenCharacter = 3;
  TutorialManager().SelectLessonTalk(0, 2);  // B1, under the second group's header
  core::g_BtlSetting.SetMode(5, 0);
  EXPECT_FALSE(Tutorial_ReturnFromTraining(test_support::LessonSelection(), 1, 1)) << "no challenge to go back to yet";
  Tutorial_GoToTraining();
  EXPECT_EQ(TutorialManager().GetLessonSet(), nullptr) << "every lesson ends";
  ASSERT_TRUE(Tutorial_CanReturnFromTraining());
  core::g_BtlSetting.SetMode(3, 0);
  TutorialMenu_SetCursor(0);
  ASSERT_TRUE(Tutorial_ReturnFromTraining(test_support::LessonSelection(), 4, 12));
  EXPECT_EQ(core::g_BtlSetting.GetGameMode(), 5);
  EXPECT_EQ(TutorialManager().GetLessonSet(), &set_);
  EXPECT_EQ(TutorialManager().GetLessonIndex(), 2);
  EXPECT_EQ(TutorialManager().chosenCharacter, 3);
  EXPECT_EQ(TutorialMenu().CursorValue(), 2);
  EXPECT_EQ(TutorialMenu_StageChoice().stage, 4);
  EXPECT_EQ(TutorialMenu_StageChoice().music, 12);
  EXPECT_FALSE(Tutorial_CanReturnFromTraining());
  // A place that was a group header moves on to its first lesson; a way
  // back forgotten cannot be taken.
  TutorialMenu_SetCursor(4);
  TutorialManager().SelectLessonTalk(0, 7);  // not listed: the cursor's place is kept
  Tutorial_GoToTraining();
  ASSERT_TRUE(Tutorial_ReturnFromTraining(test_support::LessonSelection(), -1, 0));
  EXPECT_EQ(TutorialMenu().list_cursor, 5);
  EXPECT_EQ(TutorialManager().GetLessonIndex(), 2);
  Tutorial_GoToTraining();
  Tutorial_ForgetMenuPosition();
  EXPECT_FALSE(Tutorial_ReturnFromTraining(test_support::LessonSelection(), -1, 0));
  TutorialMenu_StageChoice() = LessonStageChoice{};
  core::g_BtlSetting.SetMode(0, 0);
}

// The lesson list's window fades in by 1,250 a frame once the menu is
// open, to its full 10,000.
TEST_F(LessonMenuTest, TheListWindowFadesInByAnEighthAFrame) {
  TutorialMenuParams p;
  TutorialMenu_Open(p);
  TutorialMenu_ResetCursor();
  std::vector<int32_t> steps;
  int32_t last = TutorialMenu().list_alpha;
  for (int i = 0; i < 30; ++i) {
    Frame();
    if (TutorialMenu().list_alpha != last) steps.push_back(TutorialMenu().list_alpha - last);
    last = TutorialMenu().list_alpha;
  }
  EXPECT_EQ(last, 10000);
  EXPECT_EQ(steps, std::vector<int32_t>(8, 1250));
}

TEST_F(LessonMenuTest, LeavingAsksFirstWhenTheOpenerSaysSo) {
  Open(1);
  Press(kPadB);
  EXPECT_EQ(TutorialMenu().outcome, kMenuOutcomeNone);  // the question is up
  EXPECT_EQ(TutorialMenu().state, kMenuOpen);
}

// The lesson's player alone works the menu and answers its leave question:
// a second player's pad neither opens it nor says yes.
TEST_F(LessonMenuTest, OnlyThePlayersPadLeaves) {
  const int32_t side = core::g_BtlSetting.GetMainSide();
  const int32_t pad = input::GetPlayerPad(1);
  core::g_BtlSetting.SetMainSide(1);
  input::SetPlayerPad(1, 2);
  auto press_on = [](int32_t p, uint32_t buttons) {
    for (uint32_t b : {buttons, 0u}) {
      input::SetScriptedPad(p, 5, b);
      input::UpdatePadInputsStep(1);
      TutorialMenu_Update();
    }
    input::SetScriptedPad(p, 5, 0);
  };
  Open(1);
  press_on(0, kPadB);
  press_on(0, kPadA);  // were the question up, this would be its yes
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(TutorialMenu().outcome, kMenuOutcomeNone);
  EXPECT_EQ(TutorialMenu().state, kMenuOpen);
  press_on(2, kPadB);  // the player's cancel: the question
  for (int i = 0; i < 12; ++i) Frame();
  press_on(0, kPadA);
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(TutorialMenu().outcome, kMenuOutcomeNone);
  press_on(2, kPadA);  // the player's yes
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(TutorialMenu().outcome, kMenuOutcomeLeft);
  input::SetPlayerPad(1, pad);
  core::g_BtlSetting.SetMainSide(side);
}

TEST_F(LessonMenuTest, ClearedMarksCountPerGroupAndFilter) {
  TutorialMenu_SetStatusSource([](const CTutorialChara*, int32_t, int32_t lesson) {
    static const int32_t kStatus[4] = {1, 10, 0, 1};
    return kStatus[lesson];
  });
  Open();
  int32_t lessons = 0, cleared = 0, mark = 0;
  // Alpha: A1 cleared, A2 below full speed, A3 cleared: all, mark 10.
  EXPECT_TRUE(TutorialMenu_GetGroupProgress(10000, &lessons, &cleared, &mark));
  EXPECT_EQ(lessons, 3);
  EXPECT_EQ(mark, 10);
  EXPECT_FALSE(TutorialMenu_GetGroupProgress(10001, &lessons, &cleared, &mark));
  EXPECT_EQ(mark, 0);
  EXPECT_EQ(TutorialMenu_CountCleared(7, &lessons, &cleared), 0);
  EXPECT_EQ(cleared, 1);
  EXPECT_EQ(TutorialMenu_CountCleared(1, &lessons, &cleared), 10);
}

TEST_F(LessonMenuTest, TitleLinesNumberTheLessonsOfTheirGroup) {
  set_.Info().lessons[1].title.clear();
  EXPECT_EQ(TutorialLesson_FormatNumber(set_, 3, true), "  1-3:");
  EXPECT_EQ(TutorialLesson_FormatNumber(set_, 2, false), "3-1:");  // Beta is the third menu entry
  EXPECT_EQ(TutorialMenu_GetLessonTitle(set_, 1), "#1[About A2]");
  for (int i = 0; i < 8; ++i) set_.Info().lessons.push_back(Lesson("More", 1, 1));
  // The ninth of a group keeps the leading space, the tenth does not.
  EXPECT_EQ(TutorialLesson_FormatNumber(set_, 9, true), "  1-9:");
  EXPECT_EQ(TutorialLesson_FormatNumber(set_, 10, true), " 1-10:");
  lesson_test::RecordingOps font;
  // Filter icon 80 + 40, "A1" 20, no item type, the status' 32.
  EXPECT_EQ(DrawLessonTitleText(font, set_, 0, 0, 0, 0, 0, 0, kTitleNoNumber), 80 + 40 + 20 + 32);
  set_.Info().lessons[0].itemtype = 5;  // two icons side by side
  EXPECT_EQ(DrawLessonTitleText(font, set_, 0, 0, 0, 0, 0, 0, kTitleNoNumber), 80 + 40 + 20 + 8 + 288 + 32);
  EXPECT_TRUE(font.ops.empty());
}

TEST_F(LessonMenuTest, TheHintFadesInWaitsForAButtonAndFadesOut) {
  set_.Info().lessons[0].hint = "Walk first.";
  TutorialManager().SetLesson(0, 1);
  TutorialHint_Open(900);
  EXPECT_EQ(TutorialHint().text, "Walk first.");
  int32_t frames = 0;
  while (TutorialHint().phase == kHintFadingIn && frames < 20) {
    TutorialHint_Update();
    ++frames;
  }
  EXPECT_EQ(frames, 10);
  EXPECT_EQ(TutorialHint().fade, 0);
  input::SetScriptedPad(0, 5, 0);
  input::UpdatePadInputsStep(1);
  EXPECT_EQ(TutorialHint_Update(), 0);  // nothing pushed: it stays
  input::SetScriptedPad(0, 5, kPadX);   // any button closes it
  input::UpdatePadInputsStep(1);
  EXPECT_EQ(TutorialHint_Update(), 0);
  EXPECT_EQ(TutorialHint().phase, kHintFadingOut);
  frames = 0;
  while (TutorialHint_Update() == 0 && frames < 20) ++frames;
  EXPECT_EQ(frames, 9);
  EXPECT_EQ(TutorialHint().fade, 10000);
}

TEST(LessonDisplay, StepsShareALineOrWrapPastTheEdge) {
  lesson_test::RecordingOps font;
  CTutorialInfo_Item lesson;
  auto step = [](const char* text, int32_t postype) {
    CTutorialInfo_SkillItem s;
    s.exists = true;
    s.kind = kStepMove;
    s.text = text;
    s.postype = postype;
    return s;
  };
  lesson.skill = {step("aaaa", 0), step("bb", 1), step(std::string(90, 'c').c_str(), 1), step("d", 0)};
  LessonStepPlace places[8];
  ASSERT_EQ(LessonSteps_Draw(font, lesson, nullptr, 0, true, 100, false, places, 8), 4);
  EXPECT_EQ(places[0].y, 100);
  EXPECT_EQ(places[1].y, 100);                 // postype 1: on the same line,
  EXPECT_EQ(places[1].x, 160 + 40 + 32);       // after the text before and its mark
  EXPECT_EQ(places[2].y, 132);                 // 900 more pixels pass 980: a new line
  EXPECT_EQ(places[2].x, 160 + 24);            // indented
  EXPECT_EQ(places[3].y, 164);
  EXPECT_EQ(places[0].mark, 2);                // no progress: every step shows done
  // A text-less space between two groups: the group after it starts a line
  // of its own at the left, 32 pixels down.
  CTutorialInfo_SkillItem space;
  space.exists = true;
  space.kind = kStepSpace;
  lesson.skill = {step("walk", 0), space, step("jump", 0)};
  ASSERT_EQ(LessonSteps_Draw(font, lesson, nullptr, 0, true, 100, false, places, 8), 2);
  EXPECT_EQ(places[1].y, 132);
  EXPECT_EQ(places[1].x, 160);
}

TEST(LessonDisplay, HudTextsAndGuideTags) {
  EXPECT_EQ(LessonSpeedPercent(5), 50);
  EXPECT_EQ(LessonSpeedPercent(7), 25);
  EXPECT_STREQ(GetAssignedButtonTag(8), "");  // the start button has no tag
  EXPECT_STREQ(GetAssignedButtonTag(5), "%L1%");
  EXPECT_EQ(LessonIcons_DrawItemTypes(5, 0, 0, 0, 0), 288);
  EXPECT_EQ(LessonIcons_DrawFilter(0, 0, 0, 0xFFFFFFFFu, 0), 0);
}

// The key guide names the example's shortcut by the button the player's
// pad has for it, only while the lesson has an example and the button has
// a glyph; the next lesson's line follows while one is offered.
TEST(LessonDisplay, TheGuideNamesTheExamplesShortcutButton) {
  CTutorialChara set;
  set.Info().lessons.resize(1);
  set.exampleLists.resize(1);
  CTutorialManager& m = TutorialManager();
  m.Reset(&set, kLessonKindTutorial);
  m.SelectLessonTalk(0, 0);
  input::CPadConfigSys& pad = input::GetPadConfig(input::GetPlayerPad(core::g_BtlSetting.GetMainSide()) < 0
                                                      ? 0
                                                      : input::GetPlayerPad(core::g_BtlSetting.GetMainSide()));
  const int32_t kept = pad.Assignment(10);
  struct Case {
    int32_t example_length;
    int32_t shortcut_button;
    int32_t next_offer;
    bool shows_shortcut, shows_next;
  };
  const Case cases[] = {{5, 5, 0, true, false}, {0, 5, 0, false, false}, {5, 8, 1, false, true}, {5, 4, 1, true, true}};
  for (const Case& c : cases) {
    set.exampleLists[0].sets[0].length = c.example_length;
    pad.SetAssignment(10, c.shortcut_button);
    m.Round().next_lesson_offer = c.next_offer;
    const std::string guide = LessonGuideText(m);
    const std::string tag = GetAssignedButtonTag(c.shortcut_button);
    EXPECT_EQ(guide.rfind("%START%", 0), 0u) << guide;
    EXPECT_EQ(guide.find("%DPAD_V%+" + tag) != std::string::npos && !tag.empty(), c.shows_shortcut) << guide;
    EXPECT_EQ(guide.find("%DPAD_V%+%START%") != std::string::npos, c.shows_next) << guide;
  }
  pad.SetAssignment(10, kept);
  m.Round().next_lesson_offer = 0;
  m.Reset();
}

// The assist line's bar: the example followed so far in assist mode 1
// (only while the line is white), the reload hold in mode 2.
TEST(LessonDisplay, TheAssistBarFollowsTheExampleOrTheReloadHold) {
  CTutorialManager& m = TutorialManager();
  TutorialRoundState& r = m.Round();
  const TutorialRoundState kept = r;
  r.assist_mode = 1;
  r.assist_length = 200;
  m.ExampleCursor().Words().position = 50;
  EXPECT_EQ(LessonAssistProgress(m, 120, true), 30);
  EXPECT_EQ(LessonAssistProgress(m, 120, false), -1);
  r.assist_length = 0;
  EXPECT_EQ(LessonAssistProgress(m, 120, true), -1);
  r.assist_mode = 2;
  r.reload_hold_frames = 15;
  EXPECT_EQ(LessonAssistProgress(m, 120, false), 30);
  r.reload_hold_frames = 0;
  EXPECT_EQ(LessonAssistProgress(m, 120, false), -1);
  r = kept;
  m.ExampleCursor().Words().position = 0;
}

TEST(LessonTalkDraw, TheHighlightTurnsToTheRightSideForKindsZeroAndOne) {
  CTutorialTalkReader reader;
  const int32_t cases[][3] = {{1, 0, 100}, {1, 1, 980}, {0, 1, 980}, {3, 1, 100}, {2, 1, 100}};
  for (const auto& c : cases) {
    reader.Place().highlight[0] = 1;
    reader.Place().highlight[1] = c[0];
    reader.Place().highlight[2] = 100;
    reader.Place().highlight[4] = 200;
    EXPECT_EQ(TalkHighlightX(reader, c[1]), c[2]) << "kind " << c[0] << " side " << c[1];
  }
}

// A talk's voice item asks for its clip and the talk goes straight on; a
// name that climbs out of the voice folder is refused and asks for nothing;
// the clip loads on the voice's worker while the reader keeps stepping, and
// the talk's end lets go of it.
TEST(LessonTalkVoice, AVoiceItemAsksForItsClipAndTheTalkGoesOn) {
  CTutorialTalk talk;
  CTutorialTalk_Item voice;
  voice.kind = kTalkItemVoicePlay;
  voice.text = "no_such_clip";
  CTutorialTalk_Item wait;
  wait.kind = kTalkItemWait;
  wait.values[0] = 3;
  talk.items = {voice, wait};
  CTutorialTalkReader reader;
  reader.SetTalk(&talk);
  reader.Start();
  reader.Update(0, 0);
  EXPECT_EQ(reader.Place().item_index, 1);
  EXPECT_EQ(TutorialVoice_Current(), "se/tutorial/no_such_clip");
  for (int i = 0; i < 10 && reader.IsPlaying(); ++i) reader.Update(0, 0);
  EXPECT_FALSE(TutorialVoice_Play("../outside"));
  EXPECT_EQ(TutorialVoice_Current(), "");
  reader.Reset();  // lets go of the voice
  EXPECT_EQ(TutorialVoice_Current(), "");
}

// The launcher from the demo data set: the common tutorial's two loads end
// with the set bound and the menu open over the looping background, whose
// eight cells last the single-precision value just above 3 seconds each.
TEST(LessonLauncher, LoadsTheSetAndOpensTheMenuOverItsBackground) {
  core::SetDataRoot(GAME_DATA_ROOT);
  CTutorialMenuLesson& launcher = LessonLauncher();
  launcher.Reset();
  launcher.lesson_set = -1;
  launcher.priority = 10;
  launcher.fade_kind = 1;
  launcher.Start();
  for (int i = 0; i < 5000 && launcher.state != kLauncherMenu; ++i) {
    launcher.Update();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(launcher.state, kLauncherMenu);
  EXPECT_EQ(TutorialManager().GetLessonSet(), &TutorialChara_GetSet(-1));
  EXPECT_GT(TutorialManager().GetLessonCount(), 0);
  EXPECT_EQ(TutorialMenu().set, TutorialManager().GetLessonSet());
  ASSERT_TRUE(launcher.HasBackground());
  scene::CPaniData_Anime* bg = launcher.Animations().FindByName("bg00");
  ASSERT_NE(bg, nullptr);
  float cycle = 0.0f;
  int32_t cells = 0;
  for (scene::CPaniData_AniFrameTag* item : bg->items) {
    if (item->Kind() != scene::kPaniItemFrame) continue;
    EXPECT_EQ(item->GetLength(), 3.0000002f);
    EXPECT_NE(item->GetLength(), 3.0f);
    EXPECT_TRUE(bg->data->ResolveCell(item)) << "a cell the picture has";
    cycle += item->GetLength();
    ++cells;
  }
  EXPECT_EQ(cells, 8);
  EXPECT_NEAR(cycle, 24.0f, 1e-5f);
  EXPECT_EQ(bg->items.back()->Kind(), scene::kPaniItemJump);
  // Leaving the menu: the launcher reports it and goes back to idle.
  TutorialMenu().outcome = kMenuOutcomeLeft;
  for (int i = 0; i < 20 && launcher.result == 0; ++i) launcher.Update();
  EXPECT_EQ(launcher.result, 2);
  launcher.Release(1);
  EXPECT_EQ(TutorialManager().GetLessonSet(), nullptr);
  EXPECT_EQ(TutorialChara_GetSet(-1).GetLessonCount(), 0);
  core::SetDataRoot("");
}
