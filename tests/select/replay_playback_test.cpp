// A replay's numbers come from a file: each one out of range refuses the
// playback before anything is set up.
#include <gtest/gtest.h>

#include <string>

#include "battle/battle_setup.h"
#include "battle/battle_state.h"
#include "battle/data/stage_list.h"
#include "core/mode_words.h"
#include "select/replay_playback.h"

#include <vector>

#include "battle/base/replay_file.h"
#include "battle/replay_recorder.h"
#include "save/custom_color.h"
#include "save/player_result.h"
#include "select/battle_slot_list.h"
#include "select/fighter_load.h"

using namespace selection;

namespace {

// The fixture builds the smallest world in which a replay can pass: a stage list with one stage, a
// character table of two, a header whose numbers all fit and input data with one round. Tests copy
// the good header and spoil one field at a time, so a refusal can only come from that field. The
// stage list and the character table are globals, so TearDown frees the one and puts the other
// back for later tests.
class ReplayPlaybackCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    battle::BtlBg_FreeList();
    battle::BgList_LoadText("BgList <- { Bg_001 = {}, BgSelectList = [1] };");
    saved_ = battle::BtlCharaTable();
    battle::BtlCharaTable() = battle::CBtlCharaTable{};
    for (const char* name : {"alpha", "beta"}) {
      battle::CBtlCharaTable::Entry e;
      e.in_use = e.valid = 1;
      e.name_short = name;
      // The size is read before the push, so alpha becomes 0 and beta 1, which makes 2 the first
      // number past the table.
      e.chara_no = static_cast<int32_t>(battle::BtlCharaTable().entries.size());
      battle::BtlCharaTable().entries.push_back(e);
    }
    // The stage's index is searched for, not assumed to equal the 1 in its name. If none of the
    // first eight is valid, stage_ stays -1 and the tests stop at their ASSERT_GE.
    for (int32_t i = 0; i < 8 && stage_ < 0; ++i)
      if (battle::BtlBg_IsValid(i)) stage_ = i;
    good_.players[0].chara = 0;
    good_.players[1].chara = 1;
    // 49 is the last colour number accepted; the cases below refuse 50.
    good_.players[1].color_word = 49;
    good_.stage = static_cast<uint32_t>(stage_);
    good_.music = 3;
    // One round is the least a playback accepts, and its content does not matter here.
    replay_.rounds.resize(1);
  }
  void TearDown() override {
    battle::BtlBg_FreeList();
    battle::BtlCharaTable() = saved_;
  }
  battle::CBtlCharaTable saved_;
  int32_t stage_ = -1;
  battle::ReplayHeader good_;
  battle::ReplayInputData replay_;
};

TEST_F(ReplayPlaybackCheck, EachNumberOutOfRangeIsRefusedWithWhatItWas) {
  ASSERT_GE(stage_, 0);
  std::string message;
  EXPECT_TRUE(ReplayPlayback_Check(good_, replay_, &message)) << message;
  battle::ReplayHeader no_music = good_;
  no_music.music = 0xFFFFFFFFu;  // a match fought without music
  EXPECT_TRUE(ReplayPlayback_Check(no_music, replay_, &message)) << message;

  // Each case spoils one field and names the text the refusal must contain. The colour word
  // 0x0003FFFF has 0xFFFF in its low 16 bits, so the message must speak of 65535, whatever the
  // high half holds.
  const struct {
    const char* what;
    void (*spoil)(battle::ReplayHeader*);
    const char* said;
  } cases[] = {
      {"character not in the table", [](battle::ReplayHeader* h) { h->players[1].chara = 2; }, "character 2"},
      {"negative character", [](battle::ReplayHeader* h) { h->players[0].chara = 0xFFFFFFFFu; }, "character"},
      {"colour 50", [](battle::ReplayHeader* h) { h->players[0].color_word = 50; }, "colour 50"},
      {"colour in the low half only", [](battle::ReplayHeader* h) { h->players[1].color_word = 0x0003FFFFu; },
       "colour 65535"},
      {"unknown stage", [](battle::ReplayHeader* h) { h->stage = 77; }, "stage 77"},
      {"music 200", [](battle::ReplayHeader* h) { h->music = 200; }, "music 200"},
  };
  const int32_t mode_before = battle::BtlState().BtlSessionWords.replay_mode;
  for (const auto& c : cases) {
    // A fresh copy for each case keeps one spoiled field from hiding the next.
    battle::ReplayHeader bad = good_;
    c.spoil(&bad);
    // Cleared so that the text of an earlier refusal cannot satisfy the search below.
    message.clear();
    EXPECT_FALSE(ReplayPlayback_Check(bad, replay_, &message)) << c.what;
    EXPECT_NE(message.find(c.said), std::string::npos) << c.what << ": " << message;
    // Setup has to refuse by itself, without relying on the caller to have run the check, and must
    // leave the replay mode as it was.
    EXPECT_FALSE(ReplayPlayback_Setup(bad, replay_, battle::BattleView(battle::BtlState()), battle::BtlState(), &message)) << c.what;
    EXPECT_EQ(battle::BtlState().BtlSessionWords.replay_mode, mode_before) << c.what << ": something was set up";
  }
  // A good header is not enough: input data without rounds is refused too.
  EXPECT_FALSE(ReplayPlayback_Check(good_, battle::ReplayInputData{}, &message));
  EXPECT_NE(message.find("no round"), std::string::npos) << message;
}

TEST_F(ReplayPlaybackCheck, TheSideThatChoseTheReplayStaysTheLocalOne) {
  ASSERT_GE(stage_, 0);
  // Sides 0 and 1 are kept, and a value that is neither, such as 5 or -1, ends as side 1.
  const struct {
    int32_t before, after;
  } cases[] = {{0, 0}, {1, 1}, {5, 1}, {-1, 1}};
  for (const auto& c : cases) {
    core::g_BtlSceneWords.active_player = c.before;
    std::string message;
    ASSERT_TRUE(ReplayPlayback_Setup(good_, replay_, battle::BattleView(battle::BtlState()), battle::BtlState(), &message)) << message;
    EXPECT_EQ(core::g_BtlSceneWords.active_player, c.after) << c.before;
    EXPECT_EQ(battle::BtlState().BtlSessionWords.replay_mode, battle::kReplayModePlayback);
  }
  // The recorder and the scene words outlive the test, so both are put back.
  battle::CReplayRecorder::Reset();
  core::g_BtlSceneWords.active_player = 0;
}

}  // namespace

namespace replay_record_colours_test {

// A recording keeps the values of a custom colour beside its number, taken
// from the table the side's fighter is coloured from; an ordinary colour
// keeps its number in every part, as before.
TEST(ReplayRecordColours, ACustomColoursValuesGoIntoTheRecordedHeader) {
  std::vector<uint8_t> table(profile_block::kColorTableBytes, 0);
  save::CustomColorTable live{};
  // Character 6's custom row 2 is the one colour number 44 selects below; 19 and 21 mark its first
  // and sixth parts.
  live.rows[6][2][0] = 19;
  live.rows[6][2][5] = 21;
  save::PackCustomColorTable(table.data(), live);
  // Only side 1 gets the table, as only that side wears a custom colour.
  selection::FighterLoad_SetCustomColorTable(1, table.data());
  battle::CReplayRecorder::Reset();
  battle::CReplayRecorder::StartRecording();
  CharaSelectSlot_Reset(0);
  CharaSelectSlot_Reset(1);
  g_CharaSelectSlot[0].chara = 6;
  g_CharaSelectSlot[0].color = 7;
  g_CharaSelectSlot[1].chara = 6;
  g_CharaSelectSlot[1].color = 44;
  CharaSelect_CopyToReplayHeader();
  const battle::ReplayHeader& h = battle::Replay_GetHeader();
  // Part 3 holds the plain number 7, while side 1's parts hold 19 and 21 from the table instead of
  // 44.
  EXPECT_EQ(h.players[0].colors[3], 7u);
  EXPECT_EQ(h.players[1].colors[0], 19u);
  EXPECT_EQ(h.players[1].colors[5], 21u);
  battle::CReplayRecorder::Reset();
  // The side's table is taken away before the local vector it came from is destroyed.
  selection::FighterLoad_SetCustomColorTable(1, nullptr);
}

}  // namespace replay_record_colours_test
