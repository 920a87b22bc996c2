// The boot sequence (scene 10): the logo list file, the caution's single
// frame, the logos' fades and what a press does on a first boot and once
// the sequence was seen, the movie's hand-over to the title. No device: the
// pictures are missing and only the timing runs.
#include "menus/boot_sequence.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_game_folder.h"
#include "support/scene_context_fixture.h"
#include "core/mode_words.h"
#include "input/pad_input.h"
#include "save/sys_save_data.h"
#include "scene/scene_control.h"
#include "scene/scene_object.h"
#include "scene/update_scene.h"

using namespace menus;
using namespace scene;
using namespace core;

namespace {

constexpr uint32_t kBootDecideBit = 1u << 3;

class BootSequenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSceneGlobals();
    input::ResetPadInputState();
    RegisterScene(scene_no::kBootSequence, &boot_);
  }
  void TearDown() override {
    boot_.Release();
    ResetSceneGlobals();
    ClearRegisteredScenes();
    BootLogoList_Load("grpdat/BootLogo/none.csv");
  }
  void List(const std::string& rows) {
    folder_.Put(kBootLogoListPath, "lang,picture,frames,skip after,skip jump,sound\r\n" + rows);
    BootLogoList_Load();
  }
  void Enter(int32_t code = 1) {
    g_SceneControl.ChangeTo(scene_no::kBootSequence);
    SceneEntryCode = code;
    BootSequence_SetPhaseStart();
  }
  void Frame(bool press = false) {
    input::SetScriptedPad(0, 5, 0);
    input::UpdatePadInputsStep(1);
    if (press) {
      input::SetScriptedPad(0, 5, kBootDecideBit);
      input::UpdatePadInputsStep(1);
    }
    screens_.dispatcher.Update(1);
  }
  // Frames without a press until the logo phase's next frame runs at logo
  // frame t.
  void RunUntil(int32_t t) {
    for (int i = 0; i < 1000 && boot_.State().logo_frame < t; ++i) Frame();
    ASSERT_EQ(boot_.State().logo_frame, t);
  }
  // Frames (the press frame counted) until the logo index moves on.
  int32_t FramesToNextLogo(bool press_first) {
    const int32_t index = boot_.State().logo_index;
    for (int32_t f = 1; f < 1000; ++f) {
      Frame(press_first && f == 1);
      if (boot_.State().logo_index != index || boot_.State().boot_state != kBootLogos) return f;
    }
    return -1;
  }
  TempGameFolder folder_;
  test_support::SceneContextFixture screens_;
  BootSequenceSceneObject boot_{screens_.online, screens_.sysdata};
};

TEST_F(BootSequenceTest, TheListIsReadFromTheJpRowToItsEnd) {
  const std::string long_name(70, 'n');
  struct Case {
    const char* what;
    std::string text;
    int32_t entries;
  };
  const Case cases[] = {
      {"ended by -1", "us,x,1,1,1,1\r\njp,a,150,20,65565,-1\r\n,b,120,20,1,151\r\n,-1\r\n,c,1,1,1,1\r\n", 2},
      {"no terminator", "jp,a,150,20,1,-1\r\n,b,120,20,1,151\r\n", 2},
      {"a row without a name", "jp,a,150,20,1,-1\r\n,\r\n,b,120,20,1,151\r\n", 1},
      {"no jp row", "us,a,150,20,1,-1\r\n", 0},
      {"more than eight", "jp,a,1,1,1,1\r\n,a,1,1,1,1\r\n,a,1,1,1,1\r\n,a,1,1,1,1\r\n,a,1,1,1,1\r\n,a,1,1,1,1\r\n"
                          ",a,1,1,1,1\r\n,a,1,1,1,1\r\n,a,1,1,1,1\r\n", 8},
  };
  for (const Case& c : cases) {
    folder_.Put(kBootLogoListPath, "lang,picture,frames\r\n" + c.text);
    BootLogoList_Load();
    int32_t n = 0;
    while (n < kBootLogoEntries && BootLogoList_Entry(n).name[0] != '\0') ++n;
    EXPECT_EQ(n, c.entries) << c.what;
  }
  List("jp," + long_name + ",150,20,65565,7\r\n");
  EXPECT_EQ(std::string(BootLogoList_Entry(0).name), long_name.substr(0, 63));
  EXPECT_EQ(BootLogoList_Entry(0).duration, 150);
  EXPECT_EQ(BootLogoList_Entry(0).skip_threshold, 20);
  EXPECT_EQ(BootLogoList_Entry(0).skip_jump, kBootSkipEndsPhase);
  EXPECT_EQ(BootLogoList_Entry(0).sound, 7);
  BootLogoList_Load("grpdat/BootLogo/missing.csv");
  EXPECT_EQ(BootLogoList_Entry(0).name[0], '\0');
}

TEST_F(BootSequenceTest, TheFadeCoversTheFirstAndLastThirtyFrames) {
  const struct {
    int32_t t, alpha;
  } cases[] = {{0, 255}, {15, 128}, {29, 9}, {30, 0}, {70, 0}, {71, 8}, {100, 255}, {108, 255}};
  for (const auto& c : cases) EXPECT_EQ(BootLogo_FadeAlpha(c.t, 100), c.alpha) << c.t;
}

TEST_F(BootSequenceTest, TheCautionLastsOneFrameAndTheLogosFollow) {
  List("jp,a,100,10,1,-1\r\n,-1\r\n");
  Enter();
  Frame();
  EXPECT_EQ(boot_.State().boot_state, kBootLogos);
  EXPECT_EQ(boot_.State().caution_counter, 1);
  EXPECT_EQ(boot_.State().caution_shown, 1);
  // A second visit skips the caution unless its entry code asks for it.
  Enter();
  Frame();
  EXPECT_EQ(boot_.State().caution_counter, 1);
  Enter(1 | kBootEntryCautionAgain);
  Frame();
  EXPECT_EQ(boot_.State().caution_counter, 2);
}

// First boot: no skip up to the threshold; a skip in the fade-in jumps to
// its mirror in the fade-out, one in the middle to the fade-out's start.
TEST_F(BootSequenceTest, OnAFirstBootASkipJumpsIntoTheFadeOut) {
  struct Case {
    int32_t press_at;
    int32_t frames_left;  // press frame included, until the next logo
  };
  // D 100, M 10: a logo ends on the frame t reaches 108; the press frame
  // ends at the t it jumped to.
  const Case cases[] = {
      {20, 108 - (20 - 30 + 100) + 1},  // the fade-in's mirror: t 90
      {50, 108 - 70 + 1},               // the fade-out's start
      {80, 108 - 80 + 1},               // already fading out: no jump
  };
  for (const Case& c : cases) {
    SetUp();
    List("jp,a,100,10,1,-1\r\n,b,100,10,1,-1\r\n,-1\r\n");
    Enter();
    RunUntil(c.press_at);
    EXPECT_EQ(FramesToNextLogo(true), c.frames_left) << c.press_at;
  }
  // A press at the threshold itself is too early: the logo runs its course.
  SetUp();
  List("jp,a,100,10,1,-1\r\n,b,100,10,1,-1\r\n,-1\r\n");
  Enter();
  RunUntil(10);
  EXPECT_EQ(FramesToNextLogo(true), 108 - 10 + 1);
}

TEST_F(BootSequenceTest, ASkipJumpOf65565EndsTheLogos) {
  List("jp,a,150,20,65565,-1\r\n,b,120,20,1,-1\r\n,-1\r\n");
  Enter();
  RunUntil(21);
  Frame(true);
  EXPECT_EQ(boot_.State().boot_state, kBootMovie);
  EXPECT_EQ(boot_.State().logo_index, 0);
}

// Seen before: a press at any frame cuts to the next logo (index + J),
// which starts fully shown at frame 30.
TEST_F(BootSequenceTest, OnceSeenAPressCutsToTheNextLogoFullyShown) {
  screens_.sysdata.boot_marker = 2;
  List("jp,a,100,50,2,-1\r\n,b,100,50,1,-1\r\n,c,100,50,1,-1\r\n,-1\r\n");
  Enter();
  RunUntil(3);
  EXPECT_EQ(FramesToNextLogo(true), 1);
  EXPECT_EQ(boot_.State().logo_index, 2);
  Frame();
  EXPECT_EQ(boot_.State().logo_frame, 31);
  EXPECT_EQ(BootLogo_FadeAlpha(30, 100), 0);
}

TEST_F(BootSequenceTest, AnEmptyListEndsTheLogosAtFrameEight) {
  BootLogoList_Load("grpdat/BootLogo/missing.csv");
  Enter();
  Frame();  // the caution
  int32_t frames = 0;
  while (boot_.State().boot_state == kBootLogos && frames < 100) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 8);
}

// Without a movie the title follows at once; leaving marks the boot seen.
TEST_F(BootSequenceTest, WithoutAMovieTheTitleFollowsAndTheBootIsSeen) {
  List("jp,a,100,10,65565,-1\r\n,-1\r\n");
  Enter();
  RunUntil(12);
  Frame(true);
  ASSERT_EQ(boot_.State().boot_state, kBootMovie);
  EXPECT_FALSE(IsBootSeen(screens_.sysdata));
  Frame();
  EXPECT_EQ(g_SceneControl.scene_no, scene_no::kTitle);
  EXPECT_EQ(SceneEntryCode, 1);
  EXPECT_TRUE(IsBootSeen(screens_.sysdata));
}

TEST_F(BootSequenceTest, AStartUpDestinationGoesToTheTitleAtOnce) {
  List("jp,a,100,10,1,-1\r\n,-1\r\n");
  g_SceneControl.startup_option = 1;
  Enter();
  Frame();
  EXPECT_EQ(boot_.State().boot_state, kBootBlack);
  EXPECT_EQ(g_SceneControl.scene_no, scene_no::kTitle);
  EXPECT_TRUE(IsBootSeen(screens_.sysdata));
}

}  // namespace
