// An ending: its tables and their lookup, the last pictures, the staff roll,
// and the controller's course from the ending's script through the roll to
// the last pictures or the talk after the ending.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "battle/battle_state.h"
#include "support/talk_system.h"
#include "core/battle_setting.h"
#include "core/main_script_vm.h"
#include "core/mode_words.h"
#include "gfx/dx_texture.h"
#include "talk/talk.h"
#include "talk/talk_controller.h"
#include "talk/talk_ending.h"
#include "talk/talk_picture.h"
#include "talk/talk_staff_roll.h"
#include "talk_fixture.h"

namespace {

using namespace talk;

constexpr const char* kGoodInfo =
    "[ed_info]\ned_x,7,94,1\ned_y,8,47,0\n-1\n"
    "[def]\n3\n94\n8192\n256\n-1310\n-1\n"
    "[ed_list]\nnormal,xyz,0,ed_x\nnormal,xyz,0,ed_y\nboss_rush,xyz,1,ed_y\n-1\n";

TEST(TalkEndingInfoTest, SectionsInAnyOrderAndEveryFaultBreaksTheWholeFile) {
  TalkEndingInfo info;
  std::string error;
  ASSERT_TRUE(ParseTalkEndingInfo(talktest::CrLf(kGoodInfo), &info, &error)) << error;
  EXPECT_EQ(info.defaultBgm, 3);
  ASSERT_EQ(info.endings.size(), 2u);
  EXPECT_EQ(info.endings[1].staffRollLength, 47);
  ASSERT_EQ(info.list.size(), 3u);
  EXPECT_EQ(info.list[2].modeKind, 6);
  // An empty row or a row that names no section ends the file well.
  EXPECT_TRUE(ParseTalkEndingInfo(talktest::CrLf(std::string(kGoodInfo) + "\nnot read\n"), &info, &error));
  EXPECT_TRUE(ParseTalkEndingInfo(talktest::CrLf("[def]\n1\n94\n8192\n256\n-1310\n-1\nremark\n[ed_list]\nbad\n"), &info,
                                  &error));
  const char* broken[] = {
      "[def]\n1\n94\n8192\n0\n-1310\n-1\n",              // a scroll fraction of 0
      "[def]\n1\n94\n0\n256\n-1310\n-1\n",               // a scroll scale of 0
      "[def]\n1\n94\n8192\n256\n-1310\n",                // no -1
      "[ed_info]\ned_x,7,94,1\n",                        // no -1
      "[ed_info]\ned_x,7,,1\n-1\n",                      // an empty field
      "[ed_info]\nan_ending_name_of_thirty_two_chr,1,94,0\n-1\n",
      "[ed_list]\nstory,xyz,0,ed_x\n-1\n",               // a kind of neither name
      "[ed_list]\nnormal,eightchr,0,ed_x\n-1\n",         // a name of 8 characters
  };
  for (const char* text : broken) {
    info.defaultBgm = 55;
    EXPECT_FALSE(ParseTalkEndingInfo(talktest::CrLf(text), &info, &error)) << text;
    EXPECT_EQ(info.defaultBgm, 1) << text;  // back to the defaults
    EXPECT_TRUE(info.endings.empty() && info.list.empty()) << text;
  }
  // The longest names fit.
  EXPECT_TRUE(ParseTalkEndingInfo(talktest::CrLf("[ed_info]\nan_ending_name_of_thirty_one_ch,1,94,0\n-1\n"
                                                  "[ed_list]\nnormal,sevench,0,x\n-1\n"),
                                  &info, &error))
      << error;
}

TEST(TalkEndingInfoTest, TheLookupTakesTheFirstListEntryAndHonoursTheVariantFlag) {
  std::string error;
  ASSERT_TRUE(ParseTalkEndingInfo(talktest::CrLf(kGoodInfo), &EndingInfo(), &error));
  int32_t bgm = 0, length = 0, set = 0;
  // Two entries for the same kind and character: the first is used.
  EXPECT_TRUE(FindTalkEnding(0, "xyz", 0, &bgm, &length, &set));
  EXPECT_EQ(bgm, 7);
  EXPECT_EQ(set, 1);
  // The variant-only entry counts only in variant 1; otherwise the defaults.
  EXPECT_TRUE(FindTalkEnding(6, "xyz", 1, &bgm, &length, &set));
  EXPECT_EQ(bgm, 8);
  EXPECT_EQ(length, 47);
  EXPECT_FALSE(FindTalkEnding(6, "xyz", 0, &bgm, &length, &set));
  EXPECT_EQ(bgm, 3);
  EXPECT_EQ(length, 94);
  EXPECT_EQ(set, 0);
  // Names are exact.
  EXPECT_FALSE(FindTalkEnding(0, "XYZ", 0, &bgm, &length, &set));
  ResetTalkEndingInfo();
}

TEST(TalkEndingInfoTest, APictureSetKeepsItsNamesUntilAFileIsReadWhole) {
  EndingCgSet set;
  ASSERT_TRUE(ParseEndingCgInfo(talktest::CrLf("head\n3,2,10,5,20\nc0\nc1\nc2\n"), &set));
  EXPECT_EQ(set.lastPictureCount, 2);
  EXPECT_EQ(set.holdFrames, 20);
  EXPECT_EQ(set.staffRollPictures, (std::vector<std::string>{"c0", "c1", "c2"}));
  // A file that cannot be read leaves the defaults and the names.
  EXPECT_FALSE(ParseEndingCgInfo(talktest::CrLf("head only\n"), &set));
  EXPECT_EQ(set.lastPictureCount, 0);
  EXPECT_EQ(set.minimumFrames, 60);
  EXPECT_EQ(set.staffRollPictures.size(), 3u);
  // A name row announced but missing ends the list there.
  ASSERT_TRUE(ParseEndingCgInfo(talktest::CrLf("head\n4,0,60,30,240\nc0\n"), &set));
  EXPECT_EQ(set.staffRollPictures, (std::vector<std::string>{"c0"}));
}

// Pictures without a device: a texture of the size the name calls for.
gfx::DxTexHandle FakeEndingLoad(const char* base) {
  const std::string name(base);
  if (!core::FileExists((name + ".png").c_str())) return nullptr;
  if (name.find("credit") != std::string::npos) return gfx::CreateDxTexture(nullptr, 400, 200);
  if (name.find("_ed001") != std::string::npos) return gfx::CreateDxTexture(nullptr, 640, 720);
  return gfx::CreateDxTexture(nullptr, 1280, 720);
}

class TalkEndingTest : public talktest::TalkDataTest {
 protected:
  void SetUp() override {
    TalkDataTest::SetUp();
    core::BattleScript_CreateVM();
    WriteTalkBasics();
    SetTalkPictureLoader(&FakeEndingLoad);
    SetTalkSetting(test_support::TestSysData(), 0, 1);
    SetTalkSetting(test_support::TestSysData(), 1, 1);
    saved_set_ = EndingCgSetAt(0);
    ResetTalkEndingInfo();
    CurrentEndingIndex() = 0;
    core::g_BtlSetting.SetMode(0, 0);
    for (battle::CBtlPcInfo& info : battle::BtlState().BtlPcInfo) info.chara_no = 0;
  }
  void TearDown() override {
    test_support::TestTalk().Release();
    SetTalkPictureLoader(nullptr);
    SetTalkSetting(test_support::TestSysData(), 1, 0);
    EndingCgSetAt(0) = saved_set_;
    ResetTalkEndingInfo();
    TalkDataTest::TearDown();
  }
  // The set's pictures as files (`credits` credits, `last` last pictures)
  // and the character's backdrop.
  void WritePictures(int credits, int last, int hold = 240) {
    EndingCgSet& set = EndingCgSetAt(0);
    set.ResetNumbers();
    set.lastPictureCount = last;
    set.holdFrames = hold;
    set.staffRollPictures.clear();
    for (int i = 0; i < credits; ++i) {
      const std::string name = "credit_0" + std::to_string(i);
      set.staffRollPictures.push_back(name);
      Write(std::string(kEndingPictureFolder) + "/" + name + ".png", "x", true);
    }
    for (int i = 0; i < last; ++i)
      Write(std::string(kEndingPictureFolder) + "/ed_last0" + std::to_string(i) + ".png", "x", true);
    Write("BattleRes/talk/st_ev/xyz_ed001.png", "x", true);
  }
  // Frames with decide held (the roll's fast-forward, the pictures' skip)
  // until `done`; the frames run, or -1.
  int Run(int frames, bool decide, const std::function<bool()>& done) {
    CTalkController& c = *test_support::TestTalk().Controller();
    for (int i = 0; i < frames; ++i) {
      if (done()) return i;
      talktest::WaitForLoader(&c);
      bool keys[CTalkKeyState::kEntries] = {};
      // Pushed afresh every other frame, held between.
      keys[kKeyDecide] = decide && i % 2 == 0;
      keys[kKeyDecideHeld] = decide;
      c.UpdateWithKeys(keys);
    }
    return done() ? frames : -1;
  }
  talktest::CharaTableScope chara_{"xyz"};
  EndingCgSet saved_set_;
};

TEST_F(TalkEndingTest, TheLastPicturesHoldFadeAndEndOnTheirFrameOrOnDecide) {
  WritePictures(0, 3);
  EndingCgSetAt(0).fadeFrames = 30;
  TalkEndingLastCg cg;
  ASSERT_EQ(cg.Load(nullptr), 0);
  ASSERT_TRUE(cg.IsLoaded());
  cg.Start();
  EXPECT_EQ(cg.fades[0].Alpha(), 255);  // the first at once
  int step = 0;
  while (cg.state != TalkEndingLastCg::kFinished && step < 2000) {
    cg.Step(false);
    ++step;
    if (step == 240) {
      EXPECT_EQ(cg.state, TalkEndingLastCg::kFadingOut);
    }
    if (step == 255) {
      EXPECT_EQ(cg.fades[0].Alpha(), 128);
    }
  }
  EXPECT_EQ(step, 840);  // 240 + 30 + 30 + 240 + 30 + 30 + 240
  // Decide ends it, but only once it has run its minimum.
  cg.Reset();
  cg.Start();
  for (int i = 0; i < 59; ++i) cg.Step(i == 10);
  EXPECT_EQ(cg.state, TalkEndingLastCg::kHolding);
  cg.Step(false);
  cg.Step(true);
  EXPECT_EQ(cg.state, TalkEndingLastCg::kFinished);
  // Fades of no frames are over at once.
  EndingCgSetAt(0).fadeFrames = 0;
  EndingCgSetAt(0).holdFrames = 1;
  cg.Reset();
  cg.Start();
  cg.Step(false);
  EXPECT_EQ(cg.state, TalkEndingLastCg::kFadingOut);
  EXPECT_EQ(cg.fades[0].Alpha(), 0);
  cg.Step(false);
  EXPECT_EQ(cg.state, TalkEndingLastCg::kFadingIn);
  EXPECT_EQ(cg.fades[1].Alpha(), 255);
  // A missing picture fails the load and keeps those before it.
  Remove(std::string(kEndingPictureFolder) + "/ed_last01.png");
  EXPECT_EQ(cg.Load(nullptr), -1);
  EXPECT_NE(cg.pictures[0], nullptr);
  EXPECT_FALSE(cg.IsLoaded());
  std::atomic<int32_t> stop{1};
  EXPECT_EQ(cg.Load(&stop), 1);
}

TEST_F(TalkEndingTest, TheRollScrollsAtItsLengthsSpeedAndEndsWhenCreditsAndClosingAreDone) {
  WritePictures(2, 0);
  TalkStaffRoll roll;
  roll.Reset();
  roll.defaultBackdrop = "xyz_ed001";
  ASSERT_EQ(roll.Load(94, nullptr), 0);
  EXPECT_EQ(roll.totalHeight, 400);
  EXPECT_EQ(roll.scrollSpeed, -1310 * 400 / 8192);
  TalkStaffRoll half;
  half.Reset();
  ASSERT_EQ(half.Load(47, nullptr), 0);
  EXPECT_EQ(half.scrollSpeed, 2 * -1310 * 400 / 8192);
  // A length of 0 rolls at the default speed rather than dividing by it.
  ASSERT_EQ(half.Load(0, nullptr), 0);
  EXPECT_EQ(half.scrollSpeed, roll.scrollSpeed);

  roll.Start(nullptr, 40);
  EXPECT_EQ(roll.pictureX, 1240 - 400);
  int steps = 0, scrolling_at = -1, closing_at = -1;
  while (roll.state == TalkStaffRoll::kRunning && steps < 20000) {
    roll.Step(false, false, true);
    ++steps;
    if (scrolling_at < 0 && roll.scrollState == TalkStaffRoll::kScrolling) scrolling_at = steps;
    if (closing_at < 0 && roll.phase == 5) closing_at = steps;
  }
  ASSERT_EQ(roll.state, TalkStaffRoll::kFinished);
  // The keep fade's one step, the wait (40 + 60 without a keep picture)
  // and the 180-frame turn come before any scrolling.
  EXPECT_EQ(scrolling_at, 1 + 100 + 180);
  EXPECT_EQ(roll.musicState, 1);
  // The credits took longer than the closing: the roll ends 120 steps after
  // they left the top.
  EXPECT_LT(roll.totalHeight + roll.pictureY, 0);
  EXPECT_EQ(roll.closing.value, 0);

  // Held decide after the first 60 frames runs 30 steps a frame.
  TalkStaffRoll fast;
  fast.Reset();
  ASSERT_EQ(fast.Load(94, nullptr), 0);
  fast.Start(nullptr, 40);
  int frames = 0;
  while (fast.state == TalkStaffRoll::kRunning && frames < 20000) {
    fast.Step(true, false, true);
    ++frames;
  }
  EXPECT_EQ(fast.state, TalkStaffRoll::kFinished);
  EXPECT_NEAR(frames, 60 + (steps - 60) / 30, 2);
}

TEST(TalkStaffRollDrawTest, TheBackdropStandsPixelForPixelThenTurnsAwayAboutItsLeftEdge) {
  struct Corner {
    float x, y, sx, sy;
  };
  // Unturned, a 640 x 720 backdrop covers the screen's left half exactly.
  for (const Corner& c : {Corner{0, -360, 0, 0}, Corner{640, -360, 640, 0}, Corner{0, 360, 0, 720},
                          Corner{640, 360, 640, 720}, Corner{320, 0, 320, 360}}) {
    float sx = 0, sy = 0;
    StaffRollBackdropPoint(0.0f, c.x, c.y, &sx, &sy);
    EXPECT_NEAR(sx, c.sx, 0.5f) << c.x << "," << c.y;
    EXPECT_NEAR(sy, c.sy, 0.5f) << c.x << "," << c.y;
  }
  // Turned fully, the left edge stays and the right edge recedes: nearer
  // the middle of the screen and shorter.
  float lx = 0, ly = 0, rx = 0, ry = 0;
  StaffRollBackdropPoint(1.0f, 0, -360, &lx, &ly);
  StaffRollBackdropPoint(1.0f, 640, -360, &rx, &ry);
  EXPECT_NEAR(lx, 0, 0.5f);
  EXPECT_NEAR(ly, 0, 0.5f);
  EXPECT_LT(rx, 640 - 10);
  EXPECT_GT(ry, 10);
}

TEST_F(TalkEndingTest, ARollWithoutCreditsStillWaitsForItsClosing) {
  WritePictures(0, 0);
  TalkStaffRoll roll;
  roll.Reset();
  ASSERT_EQ(roll.Load(94, nullptr), 0);
  roll.Start(nullptr, 0);
  EXPECT_EQ(roll.pictureX, 0);
  int steps = 0;
  while (roll.state == TalkStaffRoll::kRunning && steps < 5000) {
    roll.Step(false, false, true);
    ++steps;
  }
  // 60 of wait, 180 of turn, one to see the credits in view, 445 of closing.
  EXPECT_EQ(roll.state, TalkStaffRoll::kFinished);
  EXPECT_NEAR(steps, 60 + 180 + 1 + 445, 3);
}

// The ending talk of code 90 for character "xyz" in the arcade (kind 0).
constexpr const char* kEnding90 = "BattleRes/talk/script/xyz/talk_xyz_90.txt";

TEST_F(TalkEndingTest, AnArcadeEndingRunsItsScriptThenTheRollThenTheLastPictures) {
  WritePictures(2, 2, 30);
  Write(kEnding90, "The end of the road.\n\n\\e");
  ASSERT_EQ(test_support::TestTalk().StartEndingTalkFor(0, 0, 0, -1, kTalkCodeEnding90), 1);
  CTalkController& c = *test_support::TestTalk().Controller();
  EXPECT_EQ(c.endFlags, 4);
  EXPECT_EQ(c.endCode, 1);  // no further talk for this character
  EXPECT_EQ(c.staffRoll.defaultBackdrop, "xyz_ed001");
  // The message waits for a push; then the roll loads without a fade.
  ASSERT_GE(Run(50, false, [&] { return c.state == kStateKeyWait; }), 0);
  ASSERT_GE(Run(200, true, [&] { return c.state == kStateStaffRoll; }), 0);
  EXPECT_EQ(c.endCode, 2);
  EXPECT_EQ(c.staffRoll.state, TalkStaffRoll::kRunning);
  ASSERT_GE(Run(2000, true, [&] { return c.state == kStateLastPictures; }), 0);
  EXPECT_EQ(c.endCode, 3);
  EXPECT_EQ(c.staffRoll.musicState, 2);  // the ending music began once
  ASSERT_GE(Run(2000, true, [&] { return c.state == kStateEnded; }), 0);
  EXPECT_TRUE(test_support::TestTalk().UpdateAndCheckEnd());
}

TEST_F(TalkEndingTest, AnEndingWithoutLastPicturesEndsAfterItsRoll) {
  WritePictures(1, 0);
  Write(kEnding90, "Short.\n\n\\e");
  ASSERT_EQ(test_support::TestTalk().StartEndingTalkFor(0, 0, 0, -1, kTalkCodeEnding90), 1);
  CTalkController& c = *test_support::TestTalk().Controller();
  ASSERT_GE(Run(3000, true, [&] { return c.state == kStateEnded || c.state == kStateLoadFailed; }), 0);
  EXPECT_EQ(c.state, kStateEnded);
  EXPECT_FALSE(c.lastCg.IsLoaded());
}

TEST_F(TalkEndingTest, AMissingCreditFailsTheLoadAndTheTalkStops) {
  WritePictures(2, 0);
  Remove(std::string(kEndingPictureFolder) + "/credit_01.png");
  Write(kEnding90, "Short.\n\n\\e");
  ASSERT_EQ(test_support::TestTalk().StartEndingTalkFor(0, 0, 0, -1, kTalkCodeEnding90), 1);
  CTalkController& c = *test_support::TestTalk().Controller();
  ASSERT_GE(Run(300, true, [&] { return c.state == kStateLoadFailed; }), 0);
  EXPECT_TRUE(test_support::TestTalk().LoadFailed());
}

TEST_F(TalkEndingTest, NoEndOnScriptEndEndsAnEndingWithoutItsRoll) {
  WritePictures(1, 0);
  Write(kEnding90, "Short.\n\n\\e");
  ASSERT_EQ(test_support::TestTalk().StartEndingTalkFor(0, 0, 0, -1, kTalkCodeEnding90), 1);
  CTalkController& c = *test_support::TestTalk().Controller();
  c.noEndOnScriptEnd = 1;
  ASSERT_GE(Run(300, true, [&] { return c.state == kStateEnded || c.state == kStateStaffRoll; }), 0);
  EXPECT_EQ(c.state, kStateEnded);
}

TEST_F(TalkEndingTest, ACharacterWithAFurtherTalkPlaysItAfterTheRollAndThenEnds) {
  battle::BtlCharaTable().entries[0].cpart_flag = 1;
  WritePictures(1, 1);
  Write(kEnding90, "First part.\n\n\\e");
  Write("BattleRes/talk/script/xyz/talk_xyz_95.txt", "And after.\n\n\\e");
  ASSERT_EQ(test_support::TestTalk().StartEndingTalkFor(0, 0, 0, -1, kTalkCodeEnding90), 1);
  CTalkController& c = *test_support::TestTalk().Controller();
  EXPECT_EQ(c.endCode, 5);
  ASSERT_GE(Run(3000, true, [&] { return c.scriptPath.find("_95.") != std::string::npos; }), 0);
  EXPECT_EQ(c.noEndOnScriptEnd, 1);
  ASSERT_GE(Run(3000, true, [&] { return c.state == kStateEnded; }), 0);
  // No last pictures after the further talk.
  EXPECT_EQ(c.lastCg.state, TalkEndingLastCg::kIdle);
  // Without that talk the ending ends rather than playing its script again.
  Remove("BattleRes/talk/script/xyz/talk_xyz_95.txt");
  ASSERT_EQ(test_support::TestTalk().StartEndingTalkFor(0, 0, 0, -1, kTalkCodeEnding90), 1);
  CTalkController& d = *test_support::TestTalk().Controller();
  ASSERT_GE(Run(3000, true, [&] { return d.state == kStateEnded; }), 0);
  EXPECT_EQ(d.scriptPath, kEnding90);
}

TEST_F(TalkEndingTest, SelectingAnEndingForACharacterWithoutOneTakesTheDefaults) {
  std::string error;
  ASSERT_TRUE(ParseTalkEndingInfo(talktest::CrLf(kGoodInfo), &EndingInfo(), &error));
  test_support::TestTalk().Create(0);
  CTalkController& c = *test_support::TestTalk().Controller();
  c.SelectEndingEntry(0, 1, 0);
  EXPECT_EQ(c.endingBgm, 7);
  EXPECT_EQ(c.lastCgSet, 1);
  EXPECT_EQ(CurrentEndingIndex(), 1);
  EXPECT_EQ(c.staffRoll.endingMode, 0);
  c.SelectEndingEntry(6, 1, 0);  // the variant-only entry, outside variant 1
  EXPECT_EQ(c.endingBgm, 3);
  EXPECT_EQ(c.staffRollLength, 94);
  EXPECT_EQ(c.staffRoll.endingMode, 1);
  c.SelectEndingEntry(0, 0, 5);  // no such character: no backdrop name
  EXPECT_EQ(c.staffRoll.defaultBackdrop, "");
  EXPECT_EQ(c.endingBgm, 3);
}

}  // namespace
