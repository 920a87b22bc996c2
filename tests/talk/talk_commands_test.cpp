// The script's command tags: their argument lists, the flow commands, the
// text substitution and the tags laid out as text; then calls, returns and
// choices run by the controller.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "battle/battle_setup.h"
#include "battle/battle_state.h"
#include "core/mode_words.h"
#include "save/sys_save_data.h"
#include "talk/message_draw.h"
#include "talk/talk_controller.h"
#include "talk_fixture.h"
#include "talk_null_hosts.h"

namespace {

using namespace talk;

class FakeHost : public talk_test::NullTalkHosts {
 public:
  int32_t ChoiceResult() override { return choice; }
  bool PushCallFrame(const std::string& file, const std::string& pattern) override {
    calls.push_back(file + "|" + pattern);
    return true;
  }
  void SetChoiceTexts(std::vector<std::string> t) override { texts = std::move(t); }
  int32_t ModeCounter() const override { return counter; }
  void WindowControl(int32_t code) override { window = code; }
  void SetAdvanceMode(int32_t on, int32_t speed, int32_t, int32_t) override {
    advance_on = on;
    advance_speed = speed;
  }
  bool FindTextPairById(int32_t id, std::string* first, std::string* second) override {
    if (id != 7) return false;
    *first = pair_first;
    *second = pair_second;
    return true;
  }
  std::string NoticeText(int32_t index) override { return index == 0 ? notice_format : std::string(); }
  void ShowNotice(const std::string& text) override { notices.push_back(text); }
  void ShowEasyMessage(const std::string& text, int32_t x, int32_t y, int32_t style) override {
    easy.push_back(text + "@" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(style));
  }

  int32_t choice = -1;
  int32_t counter = 0;
  int32_t window = -1;
  int32_t advance_on = -1, advance_speed = -1;
  std::string pair_first = "chr_a", pair_second = "From the table.";
  std::string notice_format;
  std::vector<std::string> calls, texts, notices, easy;
};

struct Reading {
  int32_t kind;
  std::string text;
  std::string speaker;
};

Reading ReadOnce(const std::string& script, FakeHost* host) {
  static std::string kept;
  kept = script;
  CD3DXTalkMessageDraw d(host->Hosts());
  d.SetNameTable({{"chr_a", "Ardo"}});
  d.SetText(kept.data(), static_cast<uint32_t>(kept.size()), 0);
  d.ReadOn();
  return {d.waitKind, d.PlainText(), d.SpeakerName()};
}

TEST(TalkCommands, AnEasyTextBlockGoesToTheEasyMessageAndTheReadingGoesOnAfterIt) {
  struct Case {
    const char* script;
    std::vector<std::string> easy;  // what the easy message was given
    const char* text;               // the message read after it
  };
  const Case cases[] = {
      {"\\@EMG_PRINT_TEXT@<10,20,1>\r\n//@TEXT_ID@<3>\r\nFirst line\r\nSecond line\r\n\r\nAfter\n\n\\e",
       {"First line\nSecond line@10,20,1"}, "After"},
      // With the script's table the row's second text replaces the block.
      {"\\@EMG_PRINT_TEXT@<5,6,0>\n//@TEXT_ID@<7>\nNot this\n\nAfter\n\n\\e", {"From the table.@5,6,0"}, "After"},
      // No id where it belongs: an empty easy message, the reading goes on
      // there.
      {"\\@EMG_PRINT_TEXT@<1,2,3>\nxxHello\n\n\\e", {"@1,2,3"}, "Hello"},
      // Cut short by the end of the text: nothing is read past it.
      {"\\@EMG_PRINT_TEXT@<1,2,3>\n/", {"@1,2,3"}, ""},
      {"\\@EMG_PRINT_TEXT@<1,2,3>\n//@TEXT_ID@<3>\nno blank line", {"no blank line@1,2,3"}, ""},
      // Every number is required.
      {"\\@EMG_PRINT_TEXT@<1,2>Plain\n\n\\e", {}, "Plain"},
  };
  for (const Case& k : cases) {
    FakeHost host;
    const Reading r = ReadOnce(k.script, &host);
    EXPECT_EQ(host.easy, k.easy) << k.script;
    EXPECT_EQ(r.text, k.text) << k.script;
  }
}

// A text cut short right after the tag: the two characters it skips are
// not there, and nothing past the buffer is read (the buffer is exactly the
// text, so a read past it is caught).
TEST(TalkCommands, AnEasyTextBlockCutShortReadsNothingPastTheText) {
  const std::string script = "\\@EMG_PRINT_TEXT@<1,2,3>\n/";
  std::unique_ptr<char[]> exact(new char[script.size()]);
  std::memcpy(exact.get(), script.data(), script.size());
  FakeHost host;
  CD3DXTalkMessageDraw d(host.Hosts());
  d.SetText(exact.get(), static_cast<uint32_t>(script.size()), 0);
  d.ReadOn();
  EXPECT_EQ(host.easy, std::vector<std::string>({"@1,2,3"}));
  EXPECT_EQ(d.PlainText(), "");
}

TEST(TalkCommands, JumpsTakeTheirChoice) {
  struct Case {
    int32_t choice;
    const char* script;
    int32_t kind;
    const char* text;
    const char* call;  // "" none
  };
  const Case cases[] = {
      {3, "a\\@JUMP@<3,\"x.txt\">b\\e", kWaitCall, "a", "x.txt|@START_JUMP_POS@"},
      {2, "a\\@JUMP@<3,\"x.txt\">b\\e", kWaitEnd, "ab", ""},
      {0, "a\\@JUMP@<-1>b", kWaitCall, "a", "|@START_JUMP_POS@"},
      {0, "a\\@JUMP@<-2,\"x.txt\",\"there\">b", kWaitCall, "a", "x.txt|:\"there\""},
      {0, "a\\@GO_SUB@<\"sub\">b", kWaitCall, "a", "|:\"sub\""},
      {0, "a\\@RETURN@b", kWaitReturn, "a", ""},
  };
  for (const Case& c : cases) {
    FakeHost host;
    host.choice = c.choice;
    const Reading r = ReadOnce(c.script, &host);
    EXPECT_EQ(r.kind, c.kind) << c.script;
    EXPECT_EQ(r.text, c.text) << c.script;
    EXPECT_EQ(host.calls.empty() ? std::string() : host.calls[0], c.call) << c.script;
  }
}

TEST(TalkCommands, BranchesFindTheirLabels) {
  struct Case {
    int32_t choice, counter;
    const char* script;
    const char* text;
  };
  const Case cases[] = {
      {0, 0, "\\@IF_GOTO@<0,\"on\">skipped:\"on\"read\\e", "read"},
      // Kind 2: the counter below n takes label B.
      {0, 5, "\\@IF_GOTO@<2,5,\"A\",\"B\",0>:\"B\"b\\e:\"A\"a\\e", "a"},
      {0, 4, "\\@IF_GOTO@<2,5,\"A\",\"B\",0>:\"B\"b\\e:\"A\"a\\e", "b"},
      // ...searched from after the tag: one before it is not found.
      {0, 4, ":\"B\"b\\@IF_GOTO@<2,5,\"A\",\"B\",0>rest", "b"},
      // Kind 3 by the choice; written without its third value it does not jump.
      {1, 0, "\\@IF_GOTO@<3,\"L0\",\"L1\",0>x:\"L0\"zero\\e:\"L1\"one", "one"},
      {1, 0, "\\@IF_GOTO@<3,\"L0\",\"L1\">x\\e:\"L1\"one", "x"},
      {0, 0, "\\@IF_GOTO@<9,\"L0\">x\\e:\"L0\"zero", "x"},
  };
  for (const Case& c : cases) {
    FakeHost host;
    host.choice = c.choice;
    host.counter = c.counter;
    EXPECT_EQ(ReadOnce(c.script, &host).text, c.text) << c.script;
  }
}

// The counter branch as the controller reads it: the counter from the mode
// record it is built with; once the script has cleared the override, a
// talk started from a file name takes the episode's value when it has one.
TEST(TalkCommands, TheCounterBranchReadsTheRecordAndTheEpisode) {
  class Record : public talk_test::NullTalkHosts {
   public:
    int32_t ModeCounter() const override { return counter; }
    int32_t counter = 0;
  };
  struct Case {
    int32_t counter;
    bool clear_override;
    int32_t end_flags, episode;
    const char* text;
  };
  const Case cases[] = {
      {4, false, 0x200, 0, "b"},   // the override stands: the counter decides
      {5, false, 0x200, 1, "a"},
      {4, true, 0, 0, "b"},        // not from a file name: the counter decides
      {4, true, 0x200, 0, "a"},    // the episode's value decides
      {5, true, 0x204, 1, "b"},
      {4, true, 0x200, -1, "b"},   // no episode value: the counter decides
  };
  const std::unique_ptr<save::sysdata::SysSaveData> sysdata = save::sysdata::NewRecord();
  for (const Case& k : cases) {
    Record record;
    record.counter = k.counter;
    CTalkController c(record, *sysdata, nullptr);
    c.endFlags = k.end_flags;
    c.SetEpisodeValue(k.episode);
    const std::string script = std::string(k.clear_override ? "\\@OVERRIDE_IF_GOTO_BRANCH@<0>" : "") +
                               "\\@IF_GOTO@<2,5,\"A\",\"B\",0>:\"B\"b\\e:\"A\"a\\e";
    c.messageDraw.SetText(script.data(), static_cast<uint32_t>(script.size()), 0);
    c.messageDraw.ReadOn();
    EXPECT_EQ(c.messageDraw.PlainText(), k.text) << k.counter << " " << k.clear_override << " " << k.episode;
    c.Release();
  }
}

// The battle's record answers the active player's counter and the route
// it has fought.
TEST(TalkCommands, TheBattleRecordReadsTheActivePlayersMode) {
  battle::CBtlPcInfo saved[2] = {battle::BtlState().BtlPcInfo[0], battle::BtlState().BtlPcInfo[1]};
  const int32_t saved_active = core::g_BtlSceneWords.active_player;
  battle::BtlState().BtlPcInfo[0].route_word = 2;
  battle::BtlState().BtlPcInfo[1].route_word = 7;
  const BattleModeRecord record;
  core::g_BtlSceneWords.active_player = 0;
  EXPECT_EQ(record.ModeCounter(), 2);
  core::g_BtlSceneWords.active_player = 1;
  EXPECT_EQ(record.ModeCounter(), 7);
  EXPECT_EQ(record.CharaPassed("no such fighter"), -1);
  core::g_BtlSceneWords.active_player = saved_active;
  battle::BtlState().BtlPcInfo[0] = saved[0];
  battle::BtlState().BtlPcInfo[1] = saved[1];
}

// Kind 0 finds a label that stands before the tag: here its own, so the
// reading would go round for ever, and is cut off.
TEST(TalkCommands, ABranchLoopWithoutAWaitIsCutOff) {
  FakeHost host;
  const Reading r = ReadOnce(":\"top\"T\\@IF_GOTO@<0,\"top\">x", &host);
  EXPECT_EQ(r.kind, kWaitEnd);
  EXPECT_EQ(r.text, std::string(kTalkMaxJumpsPerRead + 1, 'T'));
}

TEST(TalkCommands, AChoiceKeepsTheTextsGivenInOrder) {
  FakeHost host;
  EXPECT_EQ(ReadOnce("Which?\\@JUNCTION@<3,\"Tea\",\"Coffee\">", &host).kind, kWaitChoice);
  EXPECT_EQ(host.texts, std::vector<std::string>({"Tea"}));
  ReadOnce("\\@JUNCTION@<3,\"Tea\",\"Coffee\",\"Water\">", &host);
  EXPECT_EQ(host.texts, std::vector<std::string>({"Tea", "Coffee", "Water"}));
  ReadOnce("\\@JUNCTION@<0>", &host);
  EXPECT_TRUE(host.texts.empty());
}

TEST(TalkCommands, SystemAdvanceAndNotices) {
  FakeHost host;
  ReadOnce("\\@SYSTEM@<1000-1>", &host);
  EXPECT_EQ(host.window, 1000);
  ReadOnce("\\@FORCE_SENDING_MESSAGE@<1,0,30,60>", &host);
  EXPECT_EQ(host.advance_on, 1);
  EXPECT_EQ(host.advance_speed, 0);  // the controller makes it 1
  host.advance_on = -1;
  ReadOnce("\\@FORCE_SENDING_MESSAGE@<1,0,30>", &host);  // all four or nothing
  EXPECT_EQ(host.advance_on, -1);
  ReadOnce("\\@GET@<0,12>", &host);
  host.notice_format = "You got %d pictures!";
  ReadOnce("\\@GET@<0,12>", &host);
  host.notice_format = "%s %d";  // not a format for one number
  ReadOnce("\\@GET@<0,12>", &host);
  EXPECT_EQ(host.notices, std::vector<std::string>({"12", "You got 12 pictures!", "12"}));
}

TEST(TalkCommands, TagsNothingTakesAreText) {
  FakeHost host;
  EXPECT_EQ(ReadOnce("A\\@CHARA_VIEW@<5>B\\e", &host).text, "A@CHARA_VIEW@<5>B");
  EXPECT_EQ(ReadOnce("A\\@CHARA_VIEW@<1>B\\e", &host).text, "AB");
  EXPECT_EQ(ReadOnce("A\\@NO_SUCH@<1>B\\e", &host).text, "A@NO_SUCH@<1>B");
  EXPECT_EQ(ReadOnce("A\\@BG_IN@<\"x\",0>B\\e", &host).text, "AB");
  EXPECT_EQ(ReadOnce("A\\@TITLE@<\"one\">B\\e", &host).text, "A@TITLE@<\"one\">B");
  EXPECT_EQ(ReadOnce("A\\@WARNING@hidden\\@WARNING_END@B\\e", &host).text, "AB");
  // A tag with no closer anywhere ends the text.
  const Reading r = ReadOnce("A\\@BG_IN@<\"x\"", &host);
  EXPECT_EQ(r.kind, kWaitEnd);
  EXPECT_EQ(r.text, "A");
}

TEST(TalkCommands, TextIdReplacesItsBlock) {
  FakeHost host;
  const std::string script = talktest::CrLf("\\@TEXT_ID@<7>\nscript's own words\n\\k\nAfter.\n\\e");
  CD3DXTalkMessageDraw d(host.Hosts());
  d.SetNameTable({{"chr_a", "Ardo"}});
  d.SetText(script.data(), static_cast<uint32_t>(script.size()), 0);
  d.ReadOn();
  EXPECT_EQ(d.waitKind, kWaitKeyClear);
  EXPECT_EQ(d.SpeakerName(), "Ardo");
  EXPECT_EQ(d.PlainText(), "From the table.");
  d.ClearMessage();
  d.ReadOn();
  EXPECT_EQ(d.PlainText(), "After.");
  // An unknown id leaves the script's own block.
  const std::string other = talktest::CrLf("\\@TEXT_ID@<8>\nOwn words\n\\k");
  d.SetText(other.data(), static_cast<uint32_t>(other.size()), 0);
  d.ReadOn();
  EXPECT_EQ(d.PlainText(), "Own words");
}

TEST(TalkCommands, ALongTextPairIsCutAtACharacter) {
  FakeHost host;
  host.pair_first = "x";
  host.pair_second.clear();
  for (int i = 0; i < 400; ++i) host.pair_second += "\xE3\x81\x82";  // 1,200 bytes of three-byte characters
  const std::string script = talktest::CrLf("\\@TEXT_ID@<7>\nown\n\\k");
  CD3DXTalkMessageDraw d(host.Hosts());
  d.SetText(script.data(), static_cast<uint32_t>(script.size()), 0);
  d.ReadOn();
  const std::string text = d.PlainText();
  EXPECT_LE(text.size(), kTalkTextIdBuffer - 1);
  EXPECT_EQ(text.substr(0, 2), "x\n");
  EXPECT_EQ((text.size() - 2) % 3, 0u);  // whole characters only
  EXPECT_EQ(TextBlockLength("@TEXT_ID@<7>\r\nab\r\n\\k", 20), 15u);
  EXPECT_EQ(TextBlockLength("@TEXT_ID@<7>\r\nab\r\n\r\nc", 21), 16u);
  EXPECT_EQ(TextBlockLength("@TEXT_ID@<7>ab", 14), 0u);
}

class TalkFlowTest : public talktest::TalkDataTest {
 protected:
  void SetUp() override {
    TalkDataTest::SetUp();
    core::BattleScript_CreateVM();
    WriteTalkBasics();
    SetTalkSetting(*sysdata_, 1, 1);
  }
  void TearDown() override {
    c.Release();
    SetTalkSetting(*sysdata_, 1, 0);
    TalkDataTest::TearDown();
  }
  const BattleModeRecord record;
  const std::unique_ptr<save::sysdata::SysSaveData> sysdata_ = save::sysdata::NewRecord();
  CTalkController c{record, *sysdata_, nullptr};
};

TEST_F(TalkFlowTest, CallsReturnAndChoicesRunThroughTheController) {
  Write(talktest::kScript,
        "Start\\@GO_SUB@<\"greet\">Back\\@JUNCTION@<2,\"Tea\",\"Coffee\">"
        "\\@IF_GOTO@<3,\"tea\",\"coffee\",0>\\e\n"
        ":\"tea\"Tea it is\\e\n:\"coffee\"Coffee it is\\e\n"
        ":\"greet\"Hello\\@GO_SUB@<\"missing\">there\\@RETURN@<>\n");
  talktest::StartTalk(c);
  std::vector<std::string> shown;
  talktest::RunFrames(c, 60, [&] {
    if (shown.empty() || shown.back() != c.messageText) shown.push_back(c.messageText);
    return c.state == kStateChoice;
  });
  ASSERT_EQ(c.state, kStateChoice);
  // Each call and return starts a new message; the call to the missing
  // label goes on after its tag with the stack as it was.
  EXPECT_EQ(shown, std::vector<std::string>({"Start", "Hello", "there", "Back"}));
  EXPECT_EQ(c.callStack.size(), 1u);
  EXPECT_EQ(c.choiceTexts, std::vector<std::string>({"Tea", "Coffee"}));
  talktest::Frame(c, {kKeyDown});
  EXPECT_EQ(c.choiceCursor, 1);
  talktest::Frame(c, {kKeyDecide});
  EXPECT_EQ(c.choiceResult, 1);
  talktest::RunFrames(c, 10, [&] { return c.messageText == "Coffee it is"; });
  EXPECT_EQ(c.messageText, "Coffee it is");
}

TEST_F(TalkFlowTest, CallsStopAtTheirDepthAndAReturnInTheBaseFrameEnds) {
  Write(talktest::kScript, ":\"again\"x\\@GO_SUB@<\"again\">\n");
  talktest::StartTalk(c);
  talktest::RunFrames(c, 200, [&] { return c.state == kStateEnding || c.state == kStateEnded; });
  EXPECT_EQ(c.callStack.size(), kTalkMaxCallDepth);
  Write(talktest::kScript, "Only\\@RETURN@<>more\n");
  talktest::StartTalk(c);
  talktest::RunFrames(c, 5, [&] { return c.state == kStateEnding; });
  EXPECT_EQ(c.state, kStateEnding);
}

TEST_F(TalkFlowTest, AdvanceModeNeverRevealsAtSpeedZero) {
  Write(talktest::kScript, "\\@FORCE_SENDING_MESSAGE@<1,0,30,60>abc\\e");
  SetTalkSetting(*sysdata_, 1, 0);
  talktest::StartTalk(c);
  EXPECT_EQ(c.revealSpeed, 1);
  EXPECT_EQ(c.noKeyAdvance, 1);
}

TEST_F(TalkFlowTest, WindowCodesCloseAndOpenTheWindowAndSetTheEndFlags) {
  Write(talktest::kScript,
        "One\\@SYSTEM@<200>\\p\n\\@SYSTEM@<2>Two\\@SYSTEM@<1000>\\p\n\\@SYSTEM@<1002>Three\\p\\e");
  talktest::StartTalk(c);
  talktest::RunFrames(c, 30, [&] { return c.state == kStateKeyWait; });
  ASSERT_EQ(c.messageText, "One");
  EXPECT_EQ(c.messageWindow.state, TalkMessageWindow::kClosing);
  talktest::Frame(c, {kKeyDecide});
  talktest::RunFrames(c, 30, [&] { return c.state == kStateKeyWait; });
  EXPECT_EQ(c.messageWindow.state, TalkMessageWindow::kOpening);
  EXPECT_EQ(c.endFlags, 1);
  EXPECT_EQ(c.endCode, 0);
  talktest::Frame(c, {kKeyDecide});
  talktest::RunFrames(c, 30, [&] { return c.state == kStateKeyWait; });
  // A style code: its end flags, and the end code they call for.
  EXPECT_EQ(c.endFlags, 4);
  EXPECT_NE(c.endCode, 0);
}

}  // namespace

namespace {

// What the background and music tags ask of the host.
class SceneHost : public talk_test::NullTalkHosts {
 public:
  void ShowBackground(const std::string& name, int32_t preset, int32_t condition) override {
    calls.push_back("show " + name + " " + std::to_string(preset) + " " + std::to_string(condition));
  }
  void HideBackground(int32_t preset) override { calls.push_back("hide " + std::to_string(preset)); }
  void ClearBackground() override { calls.push_back("clear"); }
  void PlayBgm(int32_t player, int32_t number, int32_t volume) override {
    calls.push_back("play " + std::to_string(player) + " " + std::to_string(number) + " " + std::to_string(volume));
  }
  void StopBgm(int32_t player) override { calls.push_back("stop " + std::to_string(player)); }
  void ShowEventCg(int32_t slot, const std::string& name, int32_t code) override {
    calls.push_back("event " + std::to_string(slot) + " " + name + " " + std::to_string(code));
  }
  void HideEventCg(int32_t slot, int32_t code) override {
    calls.push_back("event out " + std::to_string(slot) + " " + std::to_string(code));
  }
  void ClearEventCg(int32_t slot) override { calls.push_back("event clear " + std::to_string(slot)); }
  std::vector<std::string> calls;
};

TEST(TalkCommands, BackgroundAndMusicTagsNeedTheirArguments) {
  SceneHost host;
  talk::CD3DXTalkMessageDraw d(host.Hosts());
  const std::string script =
      "a\\@BG_IN@<\"dusk\",0,3>b\\@BG_IN@<\"night\",0,1,0>\\@BG_IN@<\"short\",0>\\@BG_OUT@<0,2>"
      "\\@BG_OUT@<5>\\@BG_CLEAR@\\@BG_CLEAR@<>\\@BGM_PLAY@<0,40,100>\\@BGM_PLAY@<1,2>\\@BGM_STOP@<0>c"
      "\\@EVENTCG_IN@<1,\"bowl\",0,42>\\@EVENTCG_IN@<1,\"bowl\",0>\\@EVENTCG_OUT@<1,0,5>\\@EVENTCG_CLEAR@<2>\\e";
  d.SetText(script.data(), static_cast<uint32_t>(script.size()), 0);
  d.ReadOn();
  // Tags with too few arguments do nothing; a clear without its list too.
  EXPECT_EQ(host.calls, std::vector<std::string>({"show dusk 3 -1", "show night 1 0", "hide 2", "clear",
                                                  "play 0 40 100", "stop 0", "event 1 bowl 42", "event out 1 5",
                                                  "event clear 2"}));
  EXPECT_EQ(d.PlainText(), "abc");
  EXPECT_EQ(talk::TalkFramesCode(0), 30);
  EXPECT_EQ(talk::TalkFramesCode(2), 0);
  EXPECT_EQ(talk::TalkFramesCode(4), 120);
  EXPECT_EQ(talk::TalkFramesCode(4, 60, 90), 90);
  EXPECT_EQ(talk::TalkFramesCode(9), 1);
  EXPECT_EQ(talk::TalkEventCGPriority(0), 780);
  EXPECT_EQ(talk::TalkEventCGPriority(3), 460);
  EXPECT_EQ(talk::TalkEventCGPriority(4), 0);
}

}  // namespace
