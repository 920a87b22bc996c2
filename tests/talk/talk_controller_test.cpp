// The talk controller: its load on the loader thread with the includes,
// tables and companion script, and the steps of a running talk (reveal,
// waits, keys, automatic advance, end).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/battle_setting.h"
#include "core/main_script_vm.h"
#include "core/script_handle.h"
#include "save/sys_save_data.h"
#include "talk/message_config.h"
#include "talk/talk_controller.h"
#include "talk_fixture.h"

namespace {

using namespace talk;
using talktest::Frame;
using talktest::kScript;
using talktest::RunFrames;
using talktest::StartTalk;

class TalkControllerTest : public talktest::TalkDataTest {
 protected:
  void SetUp() override {
    TalkDataTest::SetUp();
    core::BattleScript_CreateVM();
    WriteTalkBasics();
    SetTalkSetting(*sysdata_, 0, 1);
    SetTalkSetting(*sysdata_, 1, 0);
  }
  void TearDown() override {
    c.Release();
    SetTalkSetting(*sysdata_, 0, 1);
    SetTalkSetting(*sysdata_, 1, 0);
    TalkDataTest::TearDown();
  }
  // The companion's root slot `name` of table Talk, as a number.
  int32_t TalkSlot(const char* name) {
    Sqrat::Object t = c.companionScript.GetRootSlot("Talk");
    return core::GetSlotInt(t, name, -1);
  }
  // Pushes decide every other frame until the message is `text`.
  void AdvanceTo(const std::string& text) {
    for (int i = 0; i < 40 && c.messageText != text; ++i) {
      if (i % 2 == 0) Frame(c, {kKeyDecide});
      else Frame(c, {});
    }
  }
  const BattleModeRecord record;
  const std::unique_ptr<save::sysdata::SysSaveData> sysdata_ = save::sysdata::NewRecord();
  CTalkController c{record, *sysdata_, nullptr};
};

TEST_F(TalkControllerTest, AMissingSubScriptFailsTheLoad) {
  Write(kScript, "Hello\n\\e");
  Remove(kTalkSubScriptPath);
  StartTalk(c);
  EXPECT_EQ(c.state, kStateLoadFailed);
  EXPECT_EQ(c.loadError, kTalkSubScriptPath);
  EXPECT_EQ(c.loadBusy, 0);
}

TEST_F(TalkControllerTest, AMissingNameTableOrPictureFailsTheLoad) {
  Write(kScript, "Hello\n\\e");
  Remove(kTalkNameTablePath);
  StartTalk(c);
  EXPECT_EQ(c.state, kStateLoadFailed);
  EXPECT_EQ(c.loadError, kTalkNameTablePath);
  WriteTalkBasics();
  Remove(kTalkPaniDataPath);
  StartTalk(c);
  EXPECT_EQ(c.state, kStateLoadFailed);
  EXPECT_EQ(c.loadError, kTalkPaniDataPath);
}

TEST_F(TalkControllerTest, IncludesAreAppendedOnceAndKeptSorted) {
  Write(kScript, "main\n");
  Write("BattleRes/talk/script/zz.txt", "zz\n");
  Write("BattleRes/talk/script/aa.txt", "aa\n");
  ASSERT_TRUE(c.SetScriptPath(kScript));
  ASSERT_TRUE(c.LoadScriptFile());
  const uint32_t main_and_sub = c.scriptFile.Size();
  ASSERT_TRUE(c.IncludeScriptFile("BattleRes/talk/script/zz.txt"));
  ASSERT_TRUE(c.IncludeScriptFile("BattleRes/talk/script/aa.txt"));
  ASSERT_TRUE(c.IncludeScriptFile("BattleRes/talk/script/zz.txt"));
  EXPECT_FALSE(c.IncludeScriptFile("BattleRes/talk/script/none.txt"));
  ASSERT_EQ(c.includedFiles.size(), 3u);
  EXPECT_EQ(c.includedFiles[0].name, "BattleRes/talk/script/aa.txt");
  EXPECT_EQ(c.includedFiles[1].name, "BattleRes/talk/script/sub.txt");
  EXPECT_EQ(c.includedFiles[2].name, "BattleRes/talk/script/zz.txt");
  EXPECT_EQ(c.includedFiles[1].offset, 6);  // behind "main\r\n"
  EXPECT_EQ(c.includedFiles[2].offset, static_cast<int32_t>(main_and_sub));
  EXPECT_EQ(c.includedFiles[0].offset, static_cast<int32_t>(main_and_sub) + 4);
  EXPECT_EQ(c.scriptFile.Size(), main_and_sub + 8);
  const TalkIncludedFile* zz = c.FindIncludedFile("BattleRes/talk/script/zz.txt");
  ASSERT_NE(zz, nullptr);
  EXPECT_EQ(std::string(c.scriptFile.Buffer() + zz->offset, 4), "zz\r\n");
  EXPECT_EQ(c.FindIncludedFile("BattleRes/talk/script/z"), nullptr);
}

TEST_F(TalkControllerTest, TablesAreReadUpToTheirLimits) {
  Write(kScript, "Hello\n\\e");
  Write("BattleRes/talk/script/demo/a.csv", "1,a,b\n2,c,d\n3,e,f\n4,g,h\n5,i,j\n6,k,\n7,m,n\n");
  std::string names = "key,name,a,b\n";
  for (int i = 0; i < 200; ++i) names += "k" + std::to_string(i) + ",Name " + std::to_string(i) + ",0,0\n";
  Write(kTalkNameTablePath, names);
  Write(kTalkNoticeTextPath, "Got a picture\nGot a track\n");
  StartTalk(c);
  ASSERT_EQ(c.state, kStateReveal);
  EXPECT_EQ(c.textCount, 5);
  EXPECT_EQ(c.textIds[4], 5);
  EXPECT_EQ(c.textLines[4][1], "j");
  EXPECT_EQ(c.nameTable.size(), 128u);
  EXPECT_EQ(c.nameTable[127].name, "Name 127");
  // The name table ends at its first row without a key.
  Write(kTalkNameTablePath, "key,name,a,b\nchr_a,Ardo,0,0\n,Nobody,0,0\nchr_b,Bero,1,2\n");
  StartTalk(c);
  ASSERT_EQ(c.nameTable.size(), 1u);
  EXPECT_EQ(c.nameTable[0].key, "chr_a");
  EXPECT_EQ(c.noticeTexts[1], "Got a track");
  EXPECT_EQ(c.noticeTexts[2], "");
}

TEST_F(TalkControllerTest, TheCompanionScriptIsLoadedBesideTheScript) {
  Write(kScript, "chr_a\nHello\n\n\\sqw<3>Waited\n\\e");
  Write("BattleRes/talk/script/demo/a_sq.txt",
        "Talk <- { started = 0, frames = 0,\n"
        "  function Initialize() { ::Talk.started += 1; }\n"
        "  function Update() { ::Talk.frames += 1; }\n"
        "  function Wait(n) { return ::Talk.frames < n ? 1 : 0; } }\n");
  StartTalk(c);
  ASSERT_TRUE(c.companionScript.IsLoaded());
  EXPECT_EQ(TalkSlot("started"), 1);
  EXPECT_EQ(c.speakerName, "Ardo");
  // Through the first page, then into the script's wait.
  Frame(c, {kKeyDecide});
  Frame(c, {});
  Frame(c, {kKeyDecide});
  RunFrames(c, 10, [&] { return c.state == kStateWaitScript; });
  ASSERT_EQ(c.state, kStateWaitScript);
  RunFrames(c, 10, [&] { return c.state != kStateWaitScript; });
  EXPECT_GE(TalkSlot("frames"), 3);
  EXPECT_EQ(c.messageText, "Waited");
  c.Release();
  EXPECT_FALSE(c.companionScript.IsLoaded());
}

TEST_F(TalkControllerTest, WithoutACompanionTheTalkRunsAndItsWaitsEnd) {
  Write(kScript, "\\sqw<50>After\n\\e");
  StartTalk(c);
  EXPECT_FALSE(c.companionScript.IsLoaded());
  // A script wait with nobody to ask would hold for ever: the first time
  // it is asked it gives way, and the next message is read in that frame.
  ASSERT_EQ(c.state, kStateReveal);
  EXPECT_EQ(c.messageDraw.waitKind, kWaitScript);
  Frame(c, {});
  EXPECT_EQ(c.state, kStateWaitScript);
  Frame(c, {});
  EXPECT_EQ(c.messageText, "After");
}

TEST_F(TalkControllerTest, TimedWaitsLastTheirFrames) {
  struct Case {
    const char* code;
    int frames;
  };
  const Case cases[] = {{"\\w<-2>", 180}, {"\\w<7>", 7}, {"\\w<0>", 120}, {"\\w<-1>", 60}, {"\\w<-3>", 240}};
  for (const Case& k : cases) {
    Write(kScript, std::string("a") + k.code + "b\n\\e");
    SetTalkSetting(*sysdata_, 1, 1);
    StartTalk(c);
    RunFrames(c, 5, [&] { return c.state == kStateTimer; });
    ASSERT_EQ(c.state, kStateTimer) << k.code;
    // It stands for its frames and goes on in the frame after.
    const int took = RunFrames(c, 400, [&] { return c.state != kStateTimer; });
    EXPECT_EQ(took, k.frames + 1) << k.code;
  }
}

// A sound wait names its player by one digit; a digit past the three
// players waits for player 0.
TEST_F(TalkControllerTest, ASoundWaitPastTheThreePlayersWaitsForTheFirst) {
  struct Case {
    const char* code;
    int32_t state, player;
  };
  const Case cases[] = {{"\\bgmw5", kStateWaitMusic, 0}, {"\\bgmw2", kStateWaitMusic, 2},
                        {"\\vpw7", kStateWaitVoice, 0},  {"\\spw1", kStateWaitSound, 1}};
  for (const Case& k : cases) {
    Write(kScript, std::string("a") + k.code + "b\n\\e");
    SetTalkSetting(*sysdata_, 1, 1);
    // Every music player fades over 60 frames, so a music wait holds.
    StartTalk(c);
    for (CTalkSoundBGM& b : c.bgm) b.stream.StartFade(100, 0, 60, 0);
    RunFrames(c, 5, [&] { return c.state == k.state; });
    EXPECT_EQ(c.waitArg, k.player) << k.code;
    if (k.state != kStateWaitMusic) continue;
    // The music wait holds while its player fades and goes on after.
    RunFrames(c, 3, [] { return false; });
    EXPECT_EQ(c.state, kStateWaitMusic) << k.code;
    const int took = RunFrames(c, 200, [&] { return c.state != kStateWaitMusic; });
    EXPECT_GE(took, 50) << k.code;
    EXPECT_LT(took, 200) << k.code;
  }
}

// A script's own advance mode: messages go on by themselves after its
// two waits, the voiced one for a voiced message.
TEST_F(TalkControllerTest, TheScriptsAdvanceModeWaitsItsOwnFrames) {
  Write(kScript, "One\n\nTwo\n\n\\e");
  SetTalkSetting(*sysdata_, 1, 0);
  StartTalk(c);
  ASSERT_EQ(c.state, kStateReveal);
  c.SetAdvanceMode(1, 100, 50, 200);
  c.voicedMessage = 1;
  RunFrames(c, 20, [&] { return c.state == kStateKeyWait; });
  ASSERT_EQ(c.state, kStateKeyWait);
  EXPECT_EQ(c.autoCountdown, 50);
  RunFrames(c, 80, [&] { return c.messageText == "Two"; });
  ASSERT_EQ(c.messageText, "Two");
  RunFrames(c, 20, [&] { return c.state == kStateKeyWait; });
  EXPECT_EQ(c.autoCountdown, 200);
}

TEST_F(TalkControllerTest, RevealSpeedAndInstantText) {
  Write(kScript, "abcdef\n\n\\e");
  StartTalk(c);
  ASSERT_EQ(c.state, kStateReveal);
  EXPECT_EQ(c.revealTotal, 600);
  Frame(c, {});
  EXPECT_EQ(c.revealCount, 100);
  Frame(c, {});
  EXPECT_EQ(c.revealCount, 200);
  // A push shows the rest at once and ends automatic advance for later talks.
  SetTalkSetting(*sysdata_, 0, 0);
  c.SyncAutoAdvance();
  Frame(c, {kKeyDecide});
  EXPECT_EQ(c.revealCount, 600);
  EXPECT_EQ(TalkSetting(*sysdata_, 0), 1);
  EXPECT_EQ(c.autoAdvance, 0);

  SetTalkSetting(*sysdata_, 1, 1);
  StartTalk(c);
  Frame(c, {});
  EXPECT_EQ(c.revealCount, 600);
  EXPECT_EQ(c.state, kStateKeyWait);
}

TEST_F(TalkControllerTest, AutomaticAdvanceWaitsThreeHundredFrames) {
  Write(kScript, "One\n\nTwo\n\n\\e");
  SetTalkSetting(*sysdata_, 0, 0);
  SetTalkSetting(*sysdata_, 1, 1);
  StartTalk(c);
  EXPECT_EQ(c.autoAdvance, 1);
  RunFrames(c, 5, [&] { return c.state == kStateKeyWait; });
  ASSERT_EQ(c.state, kStateKeyWait);
  const int took = RunFrames(c, 400, [&] { return c.messageText == "Two"; });
  EXPECT_EQ(took, 301);
  // Without automatic advance the key wait holds.
  SetTalkSetting(*sysdata_, 0, 1);
  StartTalk(c);
  RunFrames(c, 400, [] { return false; });
  EXPECT_EQ(c.state, kStateKeyWait);
  EXPECT_EQ(c.messageText, "One");
}

// A voiced message under automatic advance waits for its voice and then
// until 121 frames have passed since its key wait began, not 300.
TEST_F(TalkControllerTest, AVoicedMessageAdvancesByItselfAfter121Frames) {
  Write(kScript, "One\n\nTwo\n\n\\e");
  SetTalkSetting(*sysdata_, 0, 0);
  SetTalkSetting(*sysdata_, 1, 0);
  StartTalk(c);
  ASSERT_EQ(c.state, kStateReveal);
  c.voicedMessage = 1;  // as a voice started with the message would
  RunFrames(c, 20, [&] { return c.state == kStateKeyWait; });
  ASSERT_EQ(c.state, kStateKeyWait);
  EXPECT_EQ(c.autoCountdown, 0);
  const int took = RunFrames(c, 400, [&] { return c.messageText == "Two"; });
  EXPECT_EQ(took, 121);
}

TEST_F(TalkControllerTest, APushActsOnceAndFastForwardTakesItFirst) {
  Write(kScript, "One\n\nTwo\n\nThree\n\n\\e");
  SetTalkSetting(*sysdata_, 1, 1);
  StartTalk(c);
  RunFrames(c, 3, [&] { return c.state == kStateKeyWait; });
  // One push in one frame advances one message, although the step runs on
  // into the next message's reveal in the same frame.
  Frame(c, {kKeyDecide});
  EXPECT_EQ(c.messageText, "Two");
  Frame(c, {kKeyFastForward});
  EXPECT_EQ(c.fastForward, 1);
  EXPECT_EQ(c.fastForwardBarActive, 1);
  // Decide while fast-forward is on only switches it off.
  const std::string before = c.messageText;
  Frame(c, {kKeyDecide});
  EXPECT_EQ(c.fastForward, 0);
  EXPECT_EQ(c.messageText, before);
  EXPECT_EQ(c.playedSounds.back(), 143);
}

// A message ended by "l" fades out before it closes: the fade grows by a
// step that starts at 2 and grows by 4 a frame, so the message goes in
// seven frames. One ended by "k" closes in the frame of the push.
TEST_F(TalkControllerTest, AMessageEndedByLFadesOutAsItCloses) {
  Write(kScript, "Going\\l\nStaying\\k\nLast\\k\\e");
  SetTalkSetting(*sysdata_, 1, 1);
  StartTalk(c);
  RunFrames(c, 3, [&] { return c.state == kStateKeyWait; });
  ASSERT_EQ(c.messageText, "Going");
  EXPECT_EQ(c.fadeMessageOnClose, 1);
  EXPECT_EQ(c.MessageColour(), 0xFFFFFFFFu);
  Frame(c, {kKeyDecide});
  std::vector<int32_t> values;
  uint32_t last_alpha = 256;
  while (c.state == kStateCloseMessage && values.size() < 20) {
    values.push_back(c.messageFadeValue);
    EXPECT_EQ(c.messageText, "Going");
    const uint32_t alpha = c.MessageColour() >> 24;
    EXPECT_LT(alpha, last_alpha);
    last_alpha = alpha;
    Frame(c, {});
  }
  EXPECT_EQ(values, std::vector<int32_t>({6, 16, 30, 48, 70, 96}));
  EXPECT_EQ(c.messageText, "Staying");
  EXPECT_EQ(c.fadeMessageOnClose, 0);
  EXPECT_EQ(c.MessageColour(), 0xFFFFFFFFu);
  Frame(c, {kKeyDecide});
  EXPECT_EQ(c.messageText, "Last");
}

// Fast-forward advances every third frame; its key-guide bar slides in by
// 30 a frame from 300 to 0 and out again by 30 a frame once it is off.
TEST_F(TalkControllerTest, FastForwardAdvancesEveryThirdFrameAndItsBarSlides) {
  std::string pages;
  for (int i = 0; i < 12; ++i) pages += "Page " + std::to_string(i) + "\n\n";
  Write(kScript, pages + "\\e");
  SetTalkSetting(*sysdata_, 1, 1);
  StartTalk(c);
  RunFrames(c, 3, [&] { return c.state == kStateKeyWait; });
  Frame(c, {kKeyFastForward});
  ASSERT_EQ(c.fastForward, 1);
  EXPECT_EQ(c.fastForwardBarOffset, 270);
  std::vector<int> changes;
  std::string last = c.messageText;
  for (int frame = 1; frame <= 12; ++frame) {
    Frame(c, {});
    if (c.messageText != last) {
      changes.push_back(frame);
      last = c.messageText;
    }
  }
  EXPECT_EQ(changes, std::vector<int>({3, 6, 9, 12}));
  EXPECT_EQ(c.fastForwardBarOffset, 0);
  Frame(c, {kKeyFastForward});
  EXPECT_EQ(c.fastForward, 0);
  EXPECT_EQ(c.fastForwardBarOffset, 30);
  RunFrames(c, 9, [] { return false; });
  EXPECT_EQ(c.fastForwardBarOffset, 300);
  EXPECT_EQ(c.fastForwardBarActive, 1);
  Frame(c, {});
  EXPECT_EQ(c.fastForwardBarActive, 0) << "the bar goes once it is past 300";
  // Cancel switches it off as well.
  Frame(c, {kKeyFastForward});
  ASSERT_EQ(c.fastForward, 1);
  Frame(c, {kKeyCancel});
  EXPECT_EQ(c.fastForward, 0);
}

// In single play the start key opens the pause menu only on a message
// that ends in a key wait that clears it; on one that keeps it, nothing.
TEST_F(TalkControllerTest, TheStartKeyOpensThePauseMenuOnlyOnAClearingKeyWait) {
  Write(kScript, "Kept\\p\nCleared\\k\nLast\\k\\e");
  SetTalkSetting(*sysdata_, 1, 1);
  StartTalk(c);
  RunFrames(c, 3, [&] { return c.state == kStateKeyWait; });
  ASSERT_EQ(c.messageDraw.waitKind, kWaitKeyKeep);
  Frame(c, {kKeyStart});
  EXPECT_EQ(c.state, kStateKeyWait);
  EXPECT_FALSE(c.PauseMenuOpen());
  Frame(c, {kKeyDecide});
  RunFrames(c, 3, [&] { return c.state == kStateKeyWait; });
  ASSERT_EQ(c.messageDraw.waitKind, kWaitKeyClear);
  Frame(c, {kKeyStart});
  EXPECT_EQ(c.state, kStatePauseMenu);
  // Fast-forward's key does nothing while the menu is up.
  Frame(c, {kKeyFastForward});
  EXPECT_EQ(c.fastForward, 0);
  // A choice on screen takes the pause menu too.
  Write(kScript, "Which?\\@JUNCTION@<2,\"Yes\",\"No\">\nAfter\\k\\e");
  StartTalk(c);
  RunFrames(c, 5, [&] { return c.state == kStateChoice; });
  ASSERT_EQ(c.state, kStateChoice);
  Frame(c, {kKeyStart});
  EXPECT_EQ(c.state, kStatePauseMenu);
}

// Every message that ends in a key wait goes to the backlog as it is
// read, the one a kept wait shows as well as the one a clearing wait
// ends; under automatic advance the reveal shows the automatic mark.
TEST_F(TalkControllerTest, KeyWaitsLogTheirMessagesAndAutomaticAdvanceShowsItsMark) {
  Write(kScript, "Kept\\p\nMore\\k\nLast\\k\\e");
  SetTalkSetting(*sysdata_, 1, 1);
  StartTalk(c);
  RunFrames(c, 3, [&] { return c.state == kStateKeyWait; });
  EXPECT_EQ(c.backLog.EntryCount(), 1);
  Frame(c, {kKeyDecide});
  RunFrames(c, 3, [&] { return c.state == kStateKeyWait; });
  EXPECT_EQ(c.backLog.EntryCount(), 2);
  EXPECT_FALSE(c.keyWaitMarkAuto.shown) << "no automatic advance, no mark";
  SetTalkSetting(*sysdata_, 0, 0);
  SetTalkSetting(*sysdata_, 1, 0);
  StartTalk(c);
  ASSERT_EQ(c.state, kStateReveal);
  Frame(c, {});
  ASSERT_EQ(c.state, kStateReveal);
  EXPECT_TRUE(c.keyWaitMarkAuto.shown);
}

TEST_F(TalkControllerTest, TheEndFadesThenEnds) {
  Write(kScript, "Bye\n\\e");
  SetTalkSetting(*sysdata_, 1, 1);
  StartTalk(c);
  c.endFlags = 1;
  Frame(c, {});
  ASSERT_EQ(c.state, kStateEnding);
  EXPECT_TRUE(c.screenFade.active);
  const int took = RunFrames(c, 100, [&] { return c.state == kStateEnded; });
  EXPECT_EQ(took, 40);
  // A talk without an ending style ends at its last message.
  StartTalk(c);
  c.endFlags = 0;
  Frame(c, {});
  EXPECT_EQ(c.state, kStateEnded);
}

TEST_F(TalkControllerTest, TalkStylesFromFileNames) {
  struct Case {
    const char* name;
    int32_t flags;
    int32_t no_end;
  };
  const Case cases[] = {
      {"BattleRes/talk/script/98br/x/br_talk_x_80.txt", 0x10208, 0},
      {"BattleRes/talk/script/98br/x/br_talk_x_90.txt", 0x208, 0},
      {"BattleRes/talk/script/98br/x/br_talk_x_40.txt", 0x200, 0},
      {"BattleRes/talk/script/x/talk_x_80.txt", 0x10204, 0},
      {"BattleRes/talk/script/x/talk_x_90_07.txt", 0x204, 0},
      {"BattleRes/talk/script/x/talk_x_95.txt", 0x204, 1},
      {"BattleRes/talk/script/story/x/st_x_01.txt", 0x200, 0},
  };
  for (const Case& k : cases) {
    c.Reset();
    c.SelectTalkStyle(k.name, 9);
    EXPECT_EQ(c.endFlags, k.flags) << k.name;
    EXPECT_EQ(c.noEndOnScriptEnd, k.no_end) << k.name;
  }
  const int32_t styles[] = {1, 16, 2, 32, 0x10004, 4, 0x10008, 8};
  for (int32_t s = 0; s < 8; ++s) {
    c.Reset();
    c.SelectTalkStyle("", s);
    EXPECT_EQ(c.endFlags, styles[s]) << s;
  }
}

TEST_F(TalkControllerTest, ReleaseDuringTheLoadWaitsForTheThread) {
  Write(kScript, "Hello\n\\e");
  for (int i = 0; i < 5; ++i) {
    c.Release();
    c.Reset();
    ASSERT_TRUE(c.SetScriptPath(kScript));
    c.LoadMessageConfig();
    Frame(c, {});  // starts the load
    Frame(c, {});  // starts the thread
    c.Release();
    EXPECT_FALSE(c.loaderThread.IsRunning());
    EXPECT_TRUE(c.scriptFile.Empty());
  }
}

// Outside the normal game mode the start key skips (in it, it pauses).
TEST_F(TalkControllerTest, TheStartKeySkipsTheTalk) {
  Write(kScript, "One\n\nTwo\n\n\\e");
  SetTalkSetting(*sysdata_, 1, 1);
  const int32_t mode = core::g_BtlSetting.game_mode;
  core::g_BtlSetting.game_mode = 1;
  StartTalk(c);
  c.endFlags = 1;
  RunFrames(c, 3, [&] { return c.state == kStateKeyWait; });
  // Not while a screen fade runs: the push is taken and nothing happens.
  c.screenFade.Start(255, 0, 40, 850, 0);
  Frame(c, {kKeyStart});
  EXPECT_EQ(c.state, kStateKeyWait) << "a start push during a fade skips nothing";
  RunFrames(c, 60, [&] { return c.screenFade.AtEnd(); });
  ASSERT_TRUE(c.screenFade.AtEnd());
  Frame(c, {kKeyStart});
  EXPECT_EQ(c.state, kStateEnding);
  EXPECT_EQ(c.skipRequested, 0) << "only the pause menu's skip item marks a skip";
  EXPECT_TRUE(c.screenFade.active) << "a talk that is no ending fades out";
  // Once ended, a further start press leaves the talk ended: it does not
  // begin the end again.
  RunFrames(c, 120, [&] { return c.state == kStateEnded; });
  ASSERT_EQ(c.state, kStateEnded);
  Frame(c, {kKeyStart});
  EXPECT_EQ(c.state, kStateEnded);
  // An ending started from a file, skipped by the start key: no fade, and
  // its staff roll keeps the talk's picture.
  StartTalk(c);
  c.endFlags = 0x204;
  c.endCode = 1;
  RunFrames(c, 3, [&] { return c.state == kStateKeyWait; });
  Frame(c, {kKeyStart});
  EXPECT_FALSE(c.screenFade.active && !c.screenFade.AtEnd());
  RunFrames(c, 3, [&] { return c.state != kStateEnding; });
  EXPECT_EQ(c.staffRollKeepPicture, 1);
  core::g_BtlSetting.game_mode = mode;
}

// Full-screen text mode moves the message from the window's place to the
// talk font values' place (x value 9, y values 0 + 1 + 8), and back when
// the mode ends.
TEST_F(TalkControllerTest, FullScreenTextIsPlacedByTheTalkFontValues) {
  Write(kArcadeMessageConfigPath, "[MESSAGE]\nTALK_MESSAGE_DEF_POS_X=300\nTALK_MESSAGE_DEF_POS_Y=560\n");
  UnloadAllMessageConfigs();
  ASSERT_TRUE(TalkMessageConfig_Load(kArcadeMessageConfigPath));
  ResetTalkFontDrawInfo();
  Write(kScript, "Window\n\n\\@CHANGE@<1>Full\n\n\\@CHANGE@<0>Back\n\n\\e");
  StartTalk(c);
  EXPECT_EQ(c.messageText, "Window");
  EXPECT_EQ(c.MessagePosition().x, 300);
  EXPECT_EQ(c.MessagePosition().y, 560);
  AdvanceTo("Full");
  ASSERT_EQ(c.messageText, "Full");
  ASSERT_EQ(c.dimScreen, 1);
  EXPECT_EQ(c.MessagePosition().x, 24);
  EXPECT_EQ(c.MessagePosition().y, 24 + 11 + 4);
  AdvanceTo("Back");
  ASSERT_EQ(c.messageText, "Back");
  EXPECT_EQ(c.dimScreen, 0);
  EXPECT_EQ(c.MessagePosition().x, 300);
  EXPECT_EQ(c.MessagePosition().y, 560);
  UnloadAllMessageConfigs();
}

// The easy message keeps at most 511 bytes of its text, never half a glyph.
TEST_F(TalkControllerTest, TheEasyMessageKeepsAtMost511Bytes) {
  struct Case {
    std::string text;
    size_t kept;
  };
  std::string two_byte;
  for (int i = 0; i < 300; ++i) two_byte += "\xC3\xA9";
  const Case cases[] = {
      {std::string(511, 'a'), 511},
      {std::string(512, 'a'), 511},
      {std::string(2000, 'a'), 511},
      {two_byte, 510},  // the glyph across byte 511 goes whole
      {"short", 5},
  };
  for (const Case& k : cases) {
    c.ShowEasyMessage(k.text, 10, 20, 0);
    EXPECT_EQ(c.easyText.size(), k.kept);
    EXPECT_EQ(c.easyText, k.text.substr(0, k.kept));
  }
}

// A selected message configuration that was let go is read again before
// the talk; when it cannot be read the load fails.
TEST_F(TalkControllerTest, TheSelectedMessageConfigurationIsReadAgainForTheTalk) {
  Write(kArcadeMessageConfigPath, "[MESSAGE]\nTALK_MESSAGE_DEF_POS_X=300\n");
  Write(kScript, "Hello\n\\e");
  UnloadAllMessageConfigs();
  ASSERT_TRUE(TalkMessageConfig_Load(kArcadeMessageConfigPath));
  UnloadAllMessageConfigs();
  EXPECT_EQ(GetTalkConfigInt(kCfgMessage, kKeyMsgPosX), 0);
  StartTalk(c);
  EXPECT_EQ(c.state, kStateReveal);
  EXPECT_EQ(GetTalkConfigInt(kCfgMessage, kKeyMsgPosX), 300);

  UnloadAllMessageConfigs();
  Remove(kArcadeMessageConfigPath);
  StartTalk(c);
  EXPECT_EQ(c.state, kStateLoadFailed);
  EXPECT_EQ(c.loadError, kArcadeMessageConfigPath);
  UnloadAllMessageConfigs();
}

// Each notice banner comes in from just off the left edge by its own width
// (a short banner after a long one, and the first of all, alike), 20
// pixels a frame until it passes 20, stays at 20 for 600 frames, then
// leaves at 20 a frame until it is wholly off the screen.
TEST_F(TalkControllerTest, ANoticeBannerSlidesInWholeStaysAndLeaves) {
  for (const char* text : {"A much longer banner text than the next", "[deb]"}) {
    SCOPED_TRACE(text);
    c.ShowNoticeText(text);
    const int32_t w = c.noticeWidth;
    ASSERT_GE(w, 40);
    EXPECT_EQ(c.noticeX, -w) << "off the left edge by its own width";
    EXPECT_EQ(c.noticeState, 1);
    int32_t in = 0;
    while (c.noticeState == 1 && in < 10000) {
      c.NoticeStep();
      ++in;
    }
    EXPECT_EQ(in, (w + 20) / 20 + 1) << "20 a frame until past 20";
    EXPECT_EQ(c.noticeX, 20);
    for (int32_t i = 1; i < 600; ++i) c.NoticeStep();
    EXPECT_EQ(c.noticeState, 2) << "shown for 600 frames";
    c.NoticeStep();
    EXPECT_EQ(c.noticeState, 3);
    int32_t out = 0;
    while (c.noticeState == 3 && out < 10000) {
      c.NoticeStep();
      ++out;
    }
    EXPECT_EQ(c.noticeState, 0);
    EXPECT_LT(c.noticeX + w, 0);
    EXPECT_GE(c.noticeX + w, -20) << "gone on the first frame it is wholly off";
  }
}

}  // namespace
