// The stage and music select: its lists, its time limit, its decisions and
// the ignore marks.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "audio/sound_call_log.h"
#include "battle/data/chara_table.h"
#include "battle/data/stage_list.h"
#include "core/random.h"
#include "save/sys_save_data.h"
#include "select/bg_select.h"

using namespace selection;

namespace {

constexpr const char* kMusicList =
    "[00]\r\nname=First\r\nnum=5\r\n"
    "[02]\r\nname=Second\r\n"  // no "num": music 1
    "[07]\r\nname=Third\r\nnum=12\r\nDLC=3\r\n";

class BgSelectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    battle::BtlBg_FreeList();
    battle::BgList_LoadText("BgList <- { Bg_001 = {}, Bg_002 = {}, Bg_003 = { SelectDisable = 1 },"
                            " BgSelectList = [2, 3, 1, 2] };");
    BgSelect_LoadBgmTableFromText(kMusicList);
    BgSelect_ResetMarks(data_);
    BgSelect_SetLastDecidedBgm(-1);
    battle::BtlCharaTable() = battle::CBtlCharaTable{};
    battle::CBtlCharaTable::Entry e;
    e.in_use = e.valid = 1;
    e.bgm = 44;
    battle::BtlCharaTable().entries.push_back(e);
    panel_ = CBgSelect{};
    panel_.theme_chara = 0;
  }
  void TearDown() override {
    battle::BtlBg_FreeList();
    BgSelect_FreeBgmTable();
    BgSelect_ResetMarks(data_);
    battle::BtlCharaTable() = battle::CBtlCharaTable{};
  }
  // Opened and faded in, fed from outside.
  void OpenActive(bool free_mode) {
    panel_.Setup(data_, free_mode, false);
    panel_.external_input = true;
    panel_.Open();
    for (int i = 0; i < CBgSelect::kFadeFrames; ++i) panel_.Update();
    ASSERT_EQ(panel_.state, CBgSelect::kActive);
  }
  void Step(int32_t direction, bool decide = false, bool cancel = false) {
    panel_.external_direction = direction;
    panel_.external_decide = decide;
    panel_.external_cancel = cancel;
    panel_.Update();
    panel_.external_direction = 0;
    panel_.external_decide = panel_.external_cancel = false;
  }
  // Steps until the panel closes (at most a few frames after a decision).
  void RunOut() {
    for (int i = 0; i < 20 && panel_.result == CBgSelect::kRunning; ++i) panel_.Update();
  }
  // The record whose marks the panel shows and changes.
  std::unique_ptr<save::sysdata::SysSaveData> record_ = save::sysdata::NewRecord();
  save::sysdata::SysSaveData& data_ = *record_;
  CBgSelect panel_;
};

TEST_F(BgSelectTest, ListsHoldTheRandomStageAndTheFixedMusicFirst) {
  panel_.Setup(data_, false, false);
  // The random entry, then the select list's stages in order, each once;
  // stage 3 is not offered.
  ASSERT_EQ(panel_.stages.size(), 3u);
  EXPECT_EQ(panel_.stages[0].number, 0);
  EXPECT_EQ(panel_.stages[1].number, 2);
  EXPECT_EQ(panel_.stages[2].number, 1);
  ASSERT_EQ(panel_.music.size(), 6u);
  const int32_t numbers[6] = {-1, 0, -2, 5, 1, 12};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(panel_.music[i].number, numbers[i]) << i;
  EXPECT_EQ(panel_.music[5].content, 3);
  EXPECT_EQ(panel_.timer, CBgSelect::kTimerFrames);
  // Without a list file only the fixed entries are offered.
  BgSelect_LoadBgmTableFromText(nullptr);
  panel_.Setup(data_, false, false);
  EXPECT_EQ(panel_.music.size(), 3u);
}

TEST_F(BgSelectTest, MovesWrapAndADecisionGivesTheStageAndMusic) {
  OpenActive(false);
  Step(4);  // left from the random entry wraps to the last stage
  EXPECT_EQ(panel_.stage_cursor, 2);
  Step(6);
  EXPECT_EQ(panel_.stage_cursor, 0);
  Step(6);
  Step(8);  // up from the theme entry wraps to the last track
  EXPECT_EQ(panel_.music_cursor, 5);
  Step(0, true);
  RunOut();
  EXPECT_EQ(panel_.result, CBgSelect::kDecided);
  EXPECT_EQ(panel_.decided_stage, 2);
  EXPECT_EQ(panel_.decided_music, 12);
  EXPECT_EQ(BgSelect_LastDecidedBgm(), 12);
  EXPECT_FALSE(BgSelect_LastDecidedTheme());
}

TEST_F(BgSelectTest, TheTimeLimitDecidesAndOnlyFreeModeCancels) {
  OpenActive(false);
  Step(0, false, true);  // cancel is not offered with a time limit
  EXPECT_EQ(panel_.state, CBgSelect::kActive);
  for (int i = 0; i < CBgSelect::kTimerFrames && panel_.state == CBgSelect::kActive; ++i) panel_.Update();
  EXPECT_EQ(panel_.state, CBgSelect::kClosingDecided);
  RunOut();
  EXPECT_EQ(panel_.result, CBgSelect::kDecided);

  OpenActive(true);
  EXPECT_EQ(panel_.timer, -1);
  for (int i = 0; i < CBgSelect::kTimerFrames + 10; ++i) panel_.Update();
  EXPECT_EQ(panel_.state, CBgSelect::kActive);
  Step(0, false, true);
  RunOut();
  EXPECT_EQ(panel_.result, CBgSelect::kCancelled);
}

// Each move says so with "normal_se" 150, a decision with 151 and a cancel
// (free mode) with 143.
TEST_F(BgSelectTest, MovesDecisionsAndCancelsHaveTheirSounds) {
  struct Case {
    int32_t direction;
    bool decide, cancel;
    int32_t sound;
  };
  const Case cases[] = {{6, false, false, 150}, {2, false, false, 150}, {0, true, false, 151}, {0, false, true, 143}};
  for (const Case& c : cases) {
    OpenActive(true);
    audio::SoundCallLog sounds;
    Step(c.direction, c.decide, c.cancel);
    EXPECT_EQ(sounds.Elements(audio::SoundCall::kStartAtOnce), std::vector<int32_t>{c.sound}) << c.direction;
  }
}

TEST_F(BgSelectTest, TheThemeEntryAndTheRandomEntryResolveTheirMusic) {
  panel_.Setup(data_, false, false);
  panel_.SelectBgm(-1, true);
  EXPECT_TRUE(panel_.theme_flag);
  EXPECT_EQ(panel_.decided_music, 44);
  panel_.context.online_match = true;
  panel_.DecideBgm();
  EXPECT_EQ(panel_.decided_music, -1);
  panel_.SelectBgm(0, true);
  EXPECT_TRUE(panel_.random_flag);
  EXPECT_EQ(panel_.decided_music, 0);
  panel_.context.online_match = false;
  // Offline the random entry draws one of the tracks not marked ignored.
  ASSERT_TRUE(BgSelect_ToggleBgmMark(data_, panel_, 5));
  for (int32_t seed = 1; seed < 40; ++seed) {
    core::RandGen_Seed(core::GetMasterRandGen(), seed);
    panel_.DecideBgm();
    EXPECT_TRUE(panel_.decided_music == 1 || panel_.decided_music == 12) << panel_.decided_music;
  }
  // Nothing to draw from gives music 1.
  BgSelect_LoadBgmTableFromText(nullptr);
  panel_.Setup(data_, false, false);
  EXPECT_EQ(panel_.PickRandomBgm(data_, 10), 1);
  // An absent number puts the cursor on the first entry.
  panel_.SelectBgm(77, false);
  EXPECT_EQ(panel_.music_cursor, 0);
}

TEST_F(BgSelectTest, MarksKeepEnoughEntriesUnmarked) {
  panel_.Setup(data_, false, false);
  // Stage 90 starts marked; three stages in the list allow one mark in all.
  EXPECT_TRUE(BgSelect_IsStageIgnored(data_, 90));
  EXPECT_FALSE(BgSelect_ToggleStageMark(data_, panel_, 2));
  EXPECT_TRUE(BgSelect_ToggleStageMark(data_, panel_, 90));
  EXPECT_TRUE(BgSelect_ToggleStageMark(data_, panel_, 2));
  EXPECT_FALSE(BgSelect_ToggleStageMark(data_, panel_, 1));
  EXPECT_FALSE(BgSelect_ToggleStageMark(data_, panel_, 0));
  EXPECT_FALSE(BgSelect_ToggleStageMark(data_, panel_, 128));
  // Six music entries allow two marks; negative numbers are never marked.
  EXPECT_TRUE(BgSelect_ToggleBgmMark(data_, panel_, 5));
  EXPECT_TRUE(BgSelect_ToggleBgmMark(data_, panel_, 12));
  EXPECT_FALSE(BgSelect_ToggleBgmMark(data_, panel_, 1));
  EXPECT_FALSE(BgSelect_ToggleBgmMark(data_, panel_, -2));
  EXPECT_TRUE(BgSelect_ToggleBgmMark(data_, panel_, 12));
  EXPECT_FALSE(BgSelect_IsBgmIgnored(data_, 12));
}

// The marks are the system data's bytes (stage n at 64 + n, music n at
// 192 + n of the voice and selection flag block), so they are saved with
// it; a panel that changed one asks for that save, one that did not leaves
// the save alone.
TEST_F(BgSelectTest, MarksAreTheSystemDatasBytesAndAChangeAsksForASave) {
  save::sysdata::SysSaveData& data = data_;
  EXPECT_EQ(data.voice_flags[154], 1) << "stage 90";
  panel_.Setup(data_, false, false);
  panel_.SaveSettingsCopy();
  save::sysdata::ClearSavePending();
  EXPECT_FALSE(panel_.CheckSelectionChanged());
  EXPECT_EQ(save::sysdata::SavePending(), 0);

  ASSERT_TRUE(BgSelect_ToggleBgmMark(data_, panel_, 12));
  EXPECT_EQ(data.voice_flags[192 + 12], 1);
  EXPECT_TRUE(panel_.CheckSelectionChanged());
  EXPECT_EQ(save::sysdata::SavePending(), 1);

  // A save data read back with a stage marked: the panel skips it.
  save::sysdata::ClearSavePending();
  data.voice_flags[64 + 2] = 1;
  EXPECT_TRUE(BgSelect_IsStageIgnored(data_, 2));
  // Clearing the marks leaves the voice pool flags before them alone.
  data.voice_flags[10] = 1;
  BgSelect_ResetMarks(data_);
  EXPECT_EQ(data.voice_flags[10], 1);
  EXPECT_FALSE(BgSelect_IsStageIgnored(data_, 2));
  EXPECT_TRUE(BgSelect_IsStageIgnored(data_, 90));
}

// The owner's mark buttons toggle the entry under each cursor, within the
// limits, never the random stage or the fixed music, never on a frame the
// stage moves; a press takes the place of a decide of the same frame.
TEST_F(BgSelectTest, MarkPressesToggleTheEntriesUnderTheCursorsAndHoldBackADecide) {
  OpenActive(false);
  ASSERT_TRUE(BgSelect_ToggleStageMark(data_, panel_, 90));  // free the one stage mark the list allows
  EXPECT_TRUE(panel_.ApplyMarkPresses(true, false, false));  // on the random entry: nothing
  EXPECT_FALSE(BgSelect_IsStageIgnored(data_, 0));
  Step(6);
  EXPECT_TRUE(panel_.ApplyMarkPresses(true, false, true));  // the stage moves this frame
  EXPECT_FALSE(BgSelect_IsStageIgnored(data_, 2));
  panel_.ApplyMarkPresses(true, false, false);
  EXPECT_TRUE(BgSelect_IsStageIgnored(data_, 2));
  Step(6);
  panel_.ApplyMarkPresses(true, false, false);  // a second stage would leave too few
  EXPECT_FALSE(BgSelect_IsStageIgnored(data_, 1));
  panel_.ApplyMarkPresses(false, true, false);  // the theme entry is not marked
  EXPECT_FALSE(BgSelect_IsBgmIgnored(data_, 1));
  Step(2);
  Step(2);
  Step(2);  // on music 5
  panel_.ApplyMarkPresses(false, true, false);
  EXPECT_TRUE(BgSelect_IsBgmIgnored(data_, 5));
  panel_.ApplyMarkPresses(false, true, false);
  EXPECT_FALSE(BgSelect_IsBgmIgnored(data_, 5));
  EXPECT_FALSE(panel_.ApplyMarkPresses(false, false, false));
}

// Online the random track comes from the session's music set; flag 62
// stands for music 90 and ends the set, even with flag 63 set too.
TEST_F(BgSelectTest, TheOnlineMusicSetGivesTheRandomTrack) {
  panel_.Setup(data_, false, false);
  panel_.context.online_lists = true;
  struct Case {
    std::vector<int32_t> flags;
    std::vector<int32_t> allowed;
  };
  const Case cases[] = {
      {{3, 7}, {3, 7}},
      {{62, 63}, {90}},
      {{4, 63}, {4, 91}},
      {{}, {1}},
  };
  for (const Case& c : cases) {
    for (bool& f : panel_.context.online_music_flags) f = false;
    for (int32_t f : c.flags) panel_.context.online_music_flags[f] = true;
    for (int32_t seed = 1; seed < 12; ++seed) {
      core::RandGen_Seed(core::GetRandGen(8), seed);
      const int32_t music = panel_.PickRandomBgm(data_, 8);
      EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), music), c.allowed.end()) << music;
    }
  }
  // Flags 62 and 63 alone give 90, never 91.
  for (bool& f : panel_.context.online_music_flags) f = false;
  panel_.context.online_music_flags[62] = panel_.context.online_music_flags[63] = true;
  EXPECT_EQ(panel_.PickRandomBgm(data_, 8), 90);
}

class FakePeer : public BgSelectPeer {
 public:
  bool FollowsHost() const override { return guest; }
  bool TakeHostMessage(BgSelectPanelMessage* out) override {
    if (inbox.empty()) return false;
    *out = inbox.front();
    inbox.erase(inbox.begin());
    return true;
  }
  int32_t SendQueuePercent() const override { return queue_percent; }
  void SendPanelMessage(const uint8_t* bytes, size_t size) override { sent.emplace_back(bytes, bytes + size); }
  bool guest = false;
  int32_t queue_percent = 0;
  std::vector<BgSelectPanelMessage> inbox;
  std::vector<std::vector<uint8_t>> sent;
};

// The steering side sends its panel every frame its peer's queue has room
// (and on its decision, whatever the queue), as 00 09 01 stage cursor
// decided.
TEST_F(BgSelectTest, TheSteeringSideSendsItsPanelToThePeer) {
  FakePeer peer;
  OpenActive(false);
  panel_.context.peer = &peer;
  Step(6);  // stage 2
  Step(2);
  ASSERT_EQ(peer.sent.size(), 2u);
  EXPECT_EQ(peer.sent[1], (std::vector<uint8_t>{0, 9, 1, 2, 1, 0}));
  peer.queue_percent = 26;
  Step(0);
  EXPECT_EQ(peer.sent.size(), 2u);
  Step(0, true);
  ASSERT_EQ(peer.sent.size(), 3u);
  EXPECT_EQ(peer.sent[2], (std::vector<uint8_t>{0, 9, 1, 2, 1, 1}));
  BgSelectPanelMessage back;
  ASSERT_TRUE(BgSelect_DecodePanelMessage(peer.sent[2].data(), peer.sent[2].size(), &back));
  EXPECT_EQ(back.stage, 2);
  EXPECT_EQ(back.music_index, 1);
  EXPECT_TRUE(back.decided);
  const uint8_t other_kind[6] = {0, 8, 1, 2, 1, 1};
  EXPECT_FALSE(BgSelect_DecodePanelMessage(other_kind, 6, &back));
  EXPECT_FALSE(BgSelect_DecodePanelMessage(peer.sent[2].data(), 5, &back));
}

// A guest's panel follows the host's: its own pads do nothing, the stage
// cursor searches forwards for the host's stage (sliding the short way),
// a music index its list lacks is ignored, and the host's decision decides.
TEST_F(BgSelectTest, AGuestsPanelFollowsTheHost) {
  FakePeer peer;
  peer.guest = true;
  OpenActive(false);
  panel_.context.peer = &peer;
  Step(6, true);  // the guest's own input counts for nothing
  EXPECT_EQ(panel_.stage_cursor, 0);
  EXPECT_EQ(panel_.state, CBgSelect::kActive);
  peer.inbox.push_back({1, 4, false});  // stage 1 is two entries ahead of three
  panel_.Update();
  EXPECT_EQ(panel_.stage_cursor, 2);
  EXPECT_EQ(panel_.previous_stage_cursor, 0);
  EXPECT_EQ(panel_.stage_slide, -1.0f);
  EXPECT_EQ(panel_.music_cursor, 4);
  peer.inbox.push_back({0, 200, false});  // the random entry, one ahead
  panel_.Update();
  EXPECT_EQ(panel_.stage_cursor, 0);
  EXPECT_EQ(panel_.stage_slide, 1.0f);
  EXPECT_EQ(panel_.music_cursor, 4);
  peer.inbox.push_back({77, 5, true});  // a stage the guest lacks stays put
  panel_.Update();
  EXPECT_EQ(panel_.stage_cursor, 0);
  RunOut();
  EXPECT_EQ(panel_.result, CBgSelect::kDecided);
  EXPECT_EQ(panel_.decided_stage, 0);
  EXPECT_EQ(panel_.decided_music, 12);
  EXPECT_TRUE(peer.sent.empty());
}

}  // namespace
