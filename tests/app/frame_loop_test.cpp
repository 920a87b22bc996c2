#include "app/frame_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "battle/records/battle_flags.h"
#include "app/process_state.h"
#include "core/step_trace.h"
#include "gfx/display_change.h"
#include "gfx/dx_device.h"
#include "gfx/gfx_frame.h"
#include "input/key_script.h"
#include "platform/gl_window.h"
#include "platform/window.h"
#include "support/fake_clock.h"

using namespace core;

// The shell under test.
using namespace app;

namespace {

constexpr int64_t kPeriodNs = 16666668;  // what the float 1/60 comes to

class FramePacingTest : public ::testing::Test {
 protected:
  // A whole-program run in this process before (an in-process battle run)
  // leaves its pacing mode set: these frames are paced ones.
  void SetUp() override {
    ResetFrameRecord();
    SetUnpaced(false);
    // Nor is it headless (whose wait sleeps on the real clock): the fake
    // counter is what these frames wait on.
    vrk::SetHeadless(false);
  }
  void TearDown() override { ResetFrameRecord(); }
  FakePerfCounter clock_{10000};  // 10 microseconds per read
};

TEST_F(FramePacingTest, AFrameWaitsUntilOnePeriodAfterThePreviousWaitEnded) {
  FramePace(kFramePeriod);
  const int64_t first_end = FakePerfCounter::Peek();
  FakePerfCounter::Advance(5 * kMs);  // a short frame's work
  EXPECT_EQ(FramePace(kFramePeriod), 1);
  const int64_t second_end = FakePerfCounter::Peek();
  EXPECT_GE(second_end - first_end, kPeriodNs - 10000);
  EXPECT_LT(second_end - first_end, kPeriodNs + 50000);
}

TEST_F(FramePacingTest, ASlowFrameDoesNotWaitAndTheNextIsAFullPeriodAgain) {
  FramePace(kFramePeriod);
  FakePerfCounter::Advance(25 * kMs);
  const int64_t reads_before = FakePerfCounter::Reads();
  const int64_t slow_start = FakePerfCounter::Peek();
  FramePace(kFramePeriod);
  // No busy wait: a handful of reads, and no time of its own.
  EXPECT_LT(FakePerfCounter::Reads() - reads_before, 5);
  const int64_t slow_end = FakePerfCounter::Peek();
  EXPECT_LT(slow_end - slow_start, 100000);
  // Lateness is not carried over: the next frame is not shortened.
  FramePace(kFramePeriod);
  EXPECT_GE(FakePerfCounter::Peek() - slow_end, kPeriodNs - 10000);
}

// The battle runner's headless frames (SetUnpaced): no wait, but the
// frame is counted as a paced one's is.
TEST_F(FramePacingTest, AnUnpacedFrameDoesNotWaitAndIsStillCounted) {
  SetUnpaced(true);
  FramePace(kFramePeriod);
  const int counted = FramePacing().frames_this_second;
  FakePerfCounter::Advance(5 * kMs);
  const int64_t reads_before = FakePerfCounter::Reads();
  const int64_t start = FakePerfCounter::Peek();
  EXPECT_EQ(FramePace(kFramePeriod), 1);
  SetUnpaced(false);
  EXPECT_LT(FakePerfCounter::Reads() - reads_before, 5);
  EXPECT_LT(FakePerfCounter::Peek() - start, 100000);
  EXPECT_EQ(FramePacing().frames_this_second, counted + 1);
  // Paced again, the next frame waits its period.
  const int64_t paced_start = FakePerfCounter::Peek();
  FramePace(kFramePeriod);
  EXPECT_GE(FakePerfCounter::Peek() - paced_start, kPeriodNs - 10000);
}

// Headless, the wait sleeps out the period instead of spinning on the
// counter: a process that waits on its peer must not burn a core. (The
// counter here stands still while the real sleep passes, so a spin to the
// boundary would read it a thousand times.)
TEST_F(FramePacingTest, AHeadlessFrameSleepsOutItsWaitWithoutSpinning) {
  struct Headless {
    Headless() { vrk::SetHeadless(true); }
    ~Headless() { vrk::SetHeadless(false); }
  } headless;
  FramePace(kFramePeriod);
  FakePerfCounter::Advance(12 * kMs);
  const int64_t reads_before = FakePerfCounter::Reads();
  EXPECT_EQ(FramePace(kFramePeriod), 1);
  EXPECT_LT(FakePerfCounter::Reads() - reads_before, 5);
  // The frame is counted as a paced one's is.
  EXPECT_GE(FramePacing().frames_this_second, 1);
}

TEST_F(FramePacingTest, ALongerPeriodSkipsWaitsThroughTheCarry) {
  // Each frame of a 1/30 s period adds 1/60 s of carry; a full 1/60 s of
  // carry is spent on a frame that does not wait and reports 0.
  const float period = 2.0f * kFramePeriod;
  FramePace(kFramePeriod);
  const int64_t reads_before = FakePerfCounter::Reads();
  EXPECT_EQ(FramePace(period), 0);
  EXPECT_LT(FakePerfCounter::Reads() - reads_before, 5);
  EXPECT_FLOAT_EQ(GameFrame().frame_period, period);
  // With the fixed period the carry stays where it is and frames wait again.
  const int64_t start = FakePerfCounter::Peek();
  EXPECT_EQ(FramePace(kFramePeriod), 1);
  EXPECT_GE(FakePerfCounter::Peek() - start, kPeriodNs - 10000);
}

TEST_F(FramePacingTest, FrameRateIsCountedOnceASecond) {
  std::vector<int> rates;
  for (int frame = 0; frame < 60 * 5; ++frame) {
    FramePace(kFramePeriod);
    rates.push_back(GetFrameRate());
  }
  EXPECT_EQ(rates.back(), 60);
  // The value changes only at whole seconds: at most once per 60 frames.
  int changes = 0;
  for (size_t i = 1; i < rates.size(); ++i) changes += rates[i] != rates[i - 1] ? 1 : 0;
  EXPECT_LE(changes, 3);
}

TEST_F(FramePacingTest, TheTitleIsRequestedAtTheFirstFrameAndOnceASecond) {
  TakePendingWindowTitle();
  FramePace(kFramePeriod);
  EXPECT_EQ(TakePendingWindowTitle(), "VELDARIN II Sys:Orrin");
  int titles = 0;
  for (int frame = 0; frame < 60 * 3; ++frame) {
    FramePace(kFramePeriod);
    if (!TakePendingWindowTitle().empty()) ++titles;
  }
  EXPECT_EQ(titles, 3);
}

TEST(FrameRateSamples, SummaryTakesNonzeroSamplesAndClearsThem) {
  SummarizeFrameRateSamples();  // start from an empty ring
  ResetFrameRecord();
  FramePacing().frame_rate = 60;
  RecordFrameRateSample();
  RecordFrameRateSample();
  FramePacing().frame_rate = 45;
  RecordFrameRateSample();
  FramePacing().frame_rate = 0;
  RecordFrameRateSample();
  SummarizeFrameRateSamples();
  EXPECT_EQ(GetFrameRateMinimum(), 45);
  EXPECT_EQ(GetFrameRateAverage(), 55);
  SummarizeFrameRateSamples();
  EXPECT_EQ(GetFrameRateMinimum(), 0);
  EXPECT_EQ(GetFrameRateAverage(), 0);
  ResetFrameRecord();
}

// Runs frames with the step trace on and counts the steps each one took.
class FrameSteps : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetFrameRecord();
    // The clear and present steps need a device: a headless one.
    window_ = vrk::CreateGlWindow("frame steps", 64, 36, true);
    ASSERT_TRUE(gfx::CreateDirect3D());
    gfx::DxDisplaySettings display;
    display.window = window_;
    display.width = 64;
    display.height = 36;
    ASSERT_TRUE(gfx::CreateD3DDevice(display));
    TakeStepTrace();
    EnableStepTrace(true);
  }
  void TearDown() override {
    EnableStepTrace(false);
    TakeStepTrace();
    ResetFrameRecord();
    gfx::ShutdownGraphics();
    vrk::DestroyGlWindow(window_);
  }
  vrk::NativeWindow* window_ = nullptr;
  static int Count(const std::vector<std::string>& steps, const char* name) {
    return static_cast<int>(std::count(steps.begin(), steps.end(), std::string(name)));
  }
  FakePerfCounter clock_{100000};
};

TEST_F(FrameSteps, SlowDownFramesRenderAndPaceButDoNotUpdateTheGame) {
  app::SetSlowDownCountdown(4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(RunGameFrame(), 1);
  std::vector<std::string> steps = TakeStepTrace();
  EXPECT_EQ(Count(steps, "PollInputDevices"), 0);
  EXPECT_EQ(Count(steps, "ClearMainRenderTarget"), 0);
  EXPECT_EQ(Count(steps, "UpdatePadJoinCheck"), 0);
  EXPECT_EQ(Count(steps, "UpdateScene"), 0);
  EXPECT_EQ(Count(steps, "UpdatePads"), 4);
  EXPECT_EQ(Count(steps, "RenderFrameDrawLists"), 4);
  EXPECT_EQ(Count(steps, "PresentFrame"), 4);
  EXPECT_EQ(battle::SlowDownCountdown(), 0);

  RunGameFrame();
  steps = TakeStepTrace();
  EXPECT_EQ(Count(steps, "PollInputDevices"), 1);
  EXPECT_EQ(Count(steps, "ClearMainRenderTarget"), 1);
  EXPECT_EQ(Count(steps, "UpdateScene"), 1);
  EXPECT_EQ(GameFrame().frame_counter, 5);
}

TEST_F(FrameSteps, AFastForwardFrameNeitherRendersNorPacesAndTheNextIsNormal) {
  RunGameFrame();
  TakeStepTrace();
  const int paced = FramePacing().frames_this_second;
  battle::SetFrameFastForward(2);
  RunGameFrame();
  std::vector<std::string> steps = TakeStepTrace();
  EXPECT_EQ(Count(steps, "UpdateScene"), 1);  // the game still updates
  EXPECT_EQ(Count(steps, "RenderFrameDrawLists"), 0);
  EXPECT_EQ(Count(steps, "PresentFrame"), 0);
  EXPECT_EQ(FramePacing().frames_this_second, paced);
  EXPECT_EQ(battle::FrameFastForward(), 0);

  RunGameFrame();
  steps = TakeStepTrace();
  EXPECT_EQ(Count(steps, "RenderFrameDrawLists"), 1);
  EXPECT_EQ(Count(steps, "PresentFrame"), 1);
  EXPECT_EQ(FramePacing().frames_this_second, paced + 1);
}

TEST_F(FrameSteps, TestModeSkipsTheDispatcher) {
  TestMode = 1;
  RunGameFrame();
  TestMode = 0;
  const std::vector<std::string> steps = TakeStepTrace();
  EXPECT_EQ(Count(steps, "UpdateScene"), 0);
  EXPECT_EQ(Count(steps, "UpdatePadJoinCheck"), 0);
  EXPECT_EQ(Count(steps, "ClearMainRenderTarget"), 1);
  EXPECT_EQ(Count(steps, "RenderFrameDrawLists"), 1);
}

// The battle keeps the render target it bound: the frame neither restores
// nor clears the main target, and it clears the flag before the dispatcher,
// so the next frame clears again.
TEST_F(FrameSteps, TheBattlesKeepTargetFlagSparesTheTargetForOneFrame) {
  battle::SetKeepTargetFlag();
  RunGameFrame();
  std::vector<std::string> steps = TakeStepTrace();
  EXPECT_EQ(Count(steps, "ClearMainRenderTarget"), 0);
  EXPECT_EQ(Count(steps, "UpdateScene"), 1);
  EXPECT_FALSE(battle::KeepTargetFlag());
  RunGameFrame();
  steps = TakeStepTrace();
  EXPECT_EQ(Count(steps, "ClearMainRenderTarget"), 1);
}

TEST_F(FrameSteps, ADisplayChangeInProgressStopsRenderingButNotUpdates) {
  gfx::DisplayChangeInProgress = 1;
  RunGameFrame();
  gfx::DisplayChangeInProgress = 0;
  const std::vector<std::string> steps = TakeStepTrace();
  EXPECT_EQ(Count(steps, "RenderFrameDrawLists"), 0);
  EXPECT_EQ(Count(steps, "UpdateScene"), 1);
  EXPECT_EQ(Count(steps, "PresentFrame"), 1);
}

// A menu run's pad script: its marks stand before the next line's run
// (a wait, a frame to wait for, a picture), the runs keep their line
// numbers, and a bad mark is refused with its line.
TEST(MenuPadScript, MarksStandBeforeTheNextRunAndABadOneIsRefusedByItsLine) {
  MenuPadScript script;
  std::string error;
  ASSERT_TRUE(script.Parse("10 5 5\n"
                           "? scene 15 VS screen     # the versus screen\n"
                           "5 5P 5\n"
                           "!\n"
                           "@ 300\n"
                           "3 5 5\n"
                           "?room menu up over VS screen\n"
                           "2 5A 5\n"
                           "> room entered as a guest\n"
                           "1 5B 5\n",
                           &error))
      << error;
  EXPECT_EQ(script.runs.Length(), 21);
  ASSERT_EQ(script.marks.size(), 5u);
  EXPECT_EQ(script.marks[0].kind, MenuPadMark::kWait);
  EXPECT_EQ(script.marks[0].at, 10);
  EXPECT_EQ(script.marks[0].text, "scene 15 VS screen");
  EXPECT_EQ(script.marks[1].kind, MenuPadMark::kPicture);
  EXPECT_EQ(script.marks[1].at, 15);
  EXPECT_EQ(script.marks[2].kind, MenuPadMark::kUntil);
  EXPECT_EQ(script.marks[2].at, 15);
  EXPECT_EQ(script.marks[2].frame, 300);
  EXPECT_EQ(script.marks[3].kind, MenuPadMark::kWait);
  EXPECT_EQ(script.marks[3].at, 18);
  EXPECT_EQ(script.marks[3].text, "room menu up over VS screen");
  EXPECT_EQ(script.marks[4].kind, MenuPadMark::kJump);
  EXPECT_EQ(script.marks[4].at, 20);
  EXPECT_EQ(script.marks[4].text, "room entered as a guest");
  EXPECT_EQ(script.runs.At(20).players[0].buttons, battle::kRunnerButtonB);
  EXPECT_EQ(script.runs.At(12).players[0].buttons, battle::kRunnerButtonPause);
  EXPECT_FALSE(script.Empty());
  EXPECT_TRUE(script.TakesPictures());
  struct Bad {
    const char* text;
    const char* error;
  };
  const Bad bad[] = {
      {"10 5 5\n?\n", "line 2: a wait wants the text"},
      {">  \n", "line 1: a jump wants the text"},
      {"& \n", "line 1: a wait on the other game wants the text"},
      {"@ soon\n", "line 1: \"@\" wants the game's frame"},
      {"@ 1234567890\n", "line 1: \"@\" wants the game's frame"},
      {"!now\n", "line 1: \"!\" takes nothing after it"},
      {"1 5 5\n$ now\n", "line 2: \"$\" takes nothing after it"},
      {"? scene 1\n1 5X 5\n", "line 2: "},
  };
  for (const Bad& b : bad) {
    MenuPadScript refused = script;
    error.clear();
    EXPECT_FALSE(refused.Parse(b.text, &error)) << b.text;
    EXPECT_EQ(error.rfind(b.error, 0), 0u) << b.text << ": " << error;
    EXPECT_EQ(refused.marks.size(), 5u) << "nothing of a refused text is kept";
  }
  EXPECT_TRUE(MenuPadScript().Empty());
  MenuPadScript plain;
  ASSERT_TRUE(plain.Parse("10 5 5\n? scene 15\n1 5A 5\n", &error)) << error;
  EXPECT_FALSE(plain.TakesPictures()) << "a headless run draws only for a picture";
  EXPECT_FALSE(plain.WaitsOnPeer());
}

// The end mark ends the run when the script comes to it, however long
// the marks before it held the pads: not before, and not at a frame count.
TEST(MenuPadScript, TheEndMarkEndsTheRunWhereTheScriptComesToItAfterItsHolds) {
  MenuPadScript script;
  std::string error;
  ASSERT_TRUE(script.Parse("5 5 5\n@ 20\n3 5 5\n$     # done\n2 5 5\n", &error)) << error;
  ASSERT_EQ(script.marks.size(), 2u);
  EXPECT_EQ(script.marks[1].kind, MenuPadMark::kEnd);
  EXPECT_EQ(script.marks[1].at, 8);
  SetPadScript(script);
  int64_t ended_at = -1;
  for (int64_t frame = 0; frame < 40 && ended_at < 0; ++frame) {
    PadScriptFrameOf(frame);
    if (PadScriptEnded()) ended_at = frame;
  }
  // Five frames, fifteen held until frame 20, three more: the ninth frame
  // of the script is the game's 23rd.
  EXPECT_EQ(ended_at, 23);
  // A new script starts unended.
  SetPadScript(MenuPadScript());
  EXPECT_FALSE(PadScriptEnded());
}

// A wait on the other game holds the pads until that game's scene log has
// a whole line with its text, past the line the last such wait went on at:
// a line from before it, or half written, lets nothing go.
TEST(MenuPadScript, AWaitOnTheOtherGameHoldsUntilItsLogWritesTheLinePastTheLastOne) {
  char templ[] = "/tmp/vrk_peer_log_XXXXXX";
  ASSERT_NE(mkdtemp(templ), nullptr);
  const std::string dir = templ;
  const std::string log = dir + "/scenes.txt";
  const auto append = [&log](const std::string& text) {
    std::FILE* f = std::fopen(log.c_str(), "ab");
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    std::fclose(f);
  };
  MenuPadScript script;
  std::string error;
  ASSERT_TRUE(script.Parse("2 5 5\n"
                           "& room entered as its owner\n"
                           "3 5A 5\n"
                           "& room left\n"
                           "1 5B 5\n",
                           &error))
      << error;
  EXPECT_TRUE(script.WaitsOnPeer());
  script.peer_log = log;
  SetPadScript(script);
  EXPECT_EQ(PadScriptFrameOf(0), 0);
  EXPECT_EQ(PadScriptFrameOf(1), 1);
  // The other game has no log yet.
  EXPECT_EQ(PadScriptFrameOf(2), -1);
  append("10 scene 49 network menu\n20 room left\n30 room entered as its owner");
  EXPECT_EQ(PadScriptFrameOf(3), -1) << "a line half written";
  append("\n");
  EXPECT_EQ(PadScriptFrameOf(4), 2) << "the line whole: the script goes on where it was held";
  EXPECT_EQ(PadScriptFrameOf(5), 3);
  EXPECT_EQ(PadScriptFrameOf(6), 4);
  // The "room left" before the line the last wait went on at is not this
  // wait's.
  EXPECT_EQ(PadScriptFrameOf(7), -1);
  append("40 room holds 1 members\n");
  EXPECT_EQ(PadScriptFrameOf(8), -1);
  append("50 room left\n");
  EXPECT_EQ(PadScriptFrameOf(9), 5);
  SetPadScript(MenuPadScript{});
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

// Beside a pad script the key script plays on the pads' frames: while a
// mark holds the pads every key is up, and the keys come after the wait
// as they stand in their script.
TEST(MenuPadScript, AKeyScriptBesideItKeepsThePadsPaceAndIsHeldByTheirMarks) {
  char templ[] = "/tmp/vrk_key_pace_XXXXXX";
  ASSERT_NE(mkdtemp(templ), nullptr);
  const std::string dir = templ;
  const std::string log = dir + "/scenes.txt";
  MenuPadScript pads;
  std::string error;
  ASSERT_TRUE(pads.Parse("2 5 5\n& room holds 2 members\n3 5A 5\n", &error)) << error;
  pads.peer_log = log;
  input::KeyScript keys;
  ASSERT_TRUE(keys.Parse("2 -\n1 J\n1 -\n", &error)) << error;
  SetPadScript(pads);
  SetKeyScript(keys);
  const int32_t j = input::KeyScriptCode("J");
  ASSERT_GE(j, 0);
  const auto j_down = [&](int64_t frame) {
    EXPECT_GE(PadScriptFrameOf(frame), -1);
    uint8_t state[256];
    EXPECT_TRUE(KeyScriptKeysOf(frame, state));
    return (state[j] & 0x80) != 0;
  };
  EXPECT_FALSE(j_down(0));
  EXPECT_FALSE(j_down(1));
  EXPECT_FALSE(j_down(2)) << "the pads wait: so do the keys";
  EXPECT_FALSE(j_down(3));
  {
    std::FILE* f = std::fopen(log.c_str(), "ab");
    ASSERT_NE(f, nullptr);
    std::fputs("40 room holds 2 members\n", f);
    std::fclose(f);
  }
  EXPECT_TRUE(j_down(4)) << "the keys' frame 2 comes with the pads' frame 2";
  EXPECT_FALSE(j_down(5));
  SetKeyScript(input::KeyScript{});
  SetPadScript(MenuPadScript{});
  uint8_t state[256];
  EXPECT_FALSE(KeyScriptKeysOf(6, state)) << "no key script";
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

}  // namespace
