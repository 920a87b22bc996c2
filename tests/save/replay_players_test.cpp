// A stored replay's players in the side profiles while it plays: their
// cards from the slot header, anonymous when offline, named and with
// their ids when online, and the players at the pads given back after.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "battle/battle_state.h"
#include "battle/view.h"
#include "battle/battle_words.h"
#include "battle/base/replay_file.h"
#include "save/custom_color.h"
#include "save/player_result.h"
#include "save/replay_players.h"
#include "save/replay_store.h"

using namespace save;

namespace {

// The side profiles are shared by the whole test program, so a card left in them would leak into
// the next test.
class ReplayPlayersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProfileSlots();
    ReplayPlayers_Restore();
  }
  void TearDown() override {
    // Restoring comes first: it puts held pad players back into the slots, and the reset then
    // clears them too.
    ReplayPlayers_Restore();
    ResetProfileSlots();
  }
  // The header a save of a match of character 2 (colour 43) against 5
  // writes while the fighters' cards are in the side profiles.
  std::vector<uint8_t> SavedHeader() {
    // RepData_MakeHeader is handed no profile and takes the cards from the slots themselves, so
    // they must be filled before the call, and for the character and colour the header names.
    CPlayerResult& p = GetProfileSlot(0).profile;
    p.SetTitle("Champion of the demo");
    p.SetCountByKind(0, 7);
    p.SetCountByKind(3, 2);
    p.SetBattles(2, CPlayerResult::kTotalRow, 12);
    p.SetWins(2, CPlayerResult::kTotalRow, 9);
    const int32_t custom[8] = {11, 22, 33, 44, 55, 66, 0, 0};
    SetCustomColorEntry(2, 43, custom, &p);
    GetProfileSlot(1).profile.SetTitle("Challenger");
    battle::ReplayHeader h;
    h.players[0].chara = 2;
    h.players[0].color_word = 43;
    h.players[1].chara = 5;
    // The 224 is only the replay length noted in the header; the tests use the header alone. With
    // no match origin passed the match kind stays 0, which makes this an offline replay.
    return RepData_MakeHeader(h, 224, RepDataTime{});
  }
};

TEST_F(ReplayPlayersTest, AnOfflineReplaysCardsAreShownAnonymouslyAndThePadPlayersComeBack) {
  // The header is a copy of its own that the reset cannot reach, so the cards seen after the start
  // can only have come from it.
  std::vector<uint8_t> header = SavedHeader();
  // The players at the pads now have cards of their own.
  ResetProfileSlots();
  GetProfileSlot(0).profile.SetTitle("Pad one");
  GetProfileSlot(0).profile.display_name = "Pad one's name";

  ReplayPlayers_StartFromSlot(header.data());
  ASSERT_TRUE(ReplayPlayers_Held());
  const CPlayerResult& p0 = GetProfileSlot(0).profile;
  EXPECT_EQ(p0.Title(), "Champion of the demo");
  EXPECT_EQ(p0.GetPartIdByKind(0), 7);
  EXPECT_EQ(p0.GetPartIdByKind(3), 2);
  EXPECT_EQ(p0.Battles(2, CPlayerResult::kTotalRow), 12);
  EXPECT_EQ(p0.Wins(2, CPlayerResult::kTotalRow), 9);
  int32_t entry[8] = {};
  ASSERT_EQ(GetPlayerCustomColorEntry(2, 43, entry, &p0), 1);
  EXPECT_EQ(entry[0], 11);
  EXPECT_EQ(entry[5], 66);
  EXPECT_EQ(GetProfileSlot(1).profile.Title(), "Challenger");
  for (int32_t side = 0; side < 2; ++side) {
    const CPlayerResult& p = GetProfileSlot(side).profile;
    EXPECT_EQ(p.display_name, "") << side;
    EXPECT_EQ(p.active, 0) << side;
    EXPECT_EQ(p.fresh, 1) << side;
    EXPECT_EQ(p.guest, 1) << side << ": a replay's player is never saved";
  }

  ReplayPlayers_Restore();
  EXPECT_FALSE(ReplayPlayers_Held());
  EXPECT_EQ(GetProfileSlot(0).profile.Title(), "Pad one");
  EXPECT_EQ(GetProfileSlot(0).profile.display_name, "Pad one's name");
  EXPECT_EQ(GetProfileSlot(0).profile.guest, 0);
}

TEST_F(ReplayPlayersTest, AnOnlineReplayNamesItsPlayersAndKeepsTheirIds) {
  std::vector<uint8_t> header = SavedHeader();
  // Overwriting the kind byte turns the offline header into one of a ranked match, and that alone
  // brings out the names.
  header[kRepDataMatchKindAt] = 100;
  const uint64_t id = 0x0110000100000123ull;
  // The id is stored low byte first: 0x0110000100000123 becomes 23 01 00 00 01 00 10 01 at the
  // start of player 1's block.
  for (int i = 0; i < 8; ++i) header[kRepDataPlayerAt[0] + i] = static_cast<uint8_t>(id >> (8 * i));
  ReplayPlayers_StartFromSlot(header.data());
  EXPECT_EQ(GetProfileSlot(0).profile.display_name, "ReplayPlayer1");
  EXPECT_EQ(GetProfileSlot(0).profile.active, 1);
  EXPECT_EQ(ReplayPlayer_NetId(0).id, id);
  EXPECT_EQ(ReplayPlayer_NetId(0).text, std::to_string(id));
  // Player 2 has no id: named, but the card is a fresh one.
  EXPECT_EQ(GetProfileSlot(1).profile.display_name, "ReplayPlayer2");
  // A zero id still counts as valid and prints as "0"; the fresh and active flags are what tell
  // such a player apart.
  EXPECT_EQ(ReplayPlayer_NetId(1).valid, 1);
  EXPECT_EQ(ReplayPlayer_NetId(1).text, "0");
  EXPECT_EQ(GetProfileSlot(1).profile.fresh, 1);
  EXPECT_EQ(GetProfileSlot(1).profile.active, 0);
}

TEST_F(ReplayPlayersTest, ATitleWithoutItsEndIsCutAndNumbersOutsideTheTablesChangeNothing) {
  uint8_t block[kRepDataPlayerBytes] = {};
  // Fills all 32 title bytes and so leaves no terminating zero; the reader has to stop by itself,
  // and keeps 31 characters.
  std::memset(block + 76, 'x', 32);
  block[16] = 200;  // character 200
  block[116] = 45;  // a custom colour of it
  block[120] = 9;
  const ReplayPlayerInfo info = ReplayPlayerInfo_FromBlock(block);
  EXPECT_EQ(info.title, std::string(31, 'x'));
  // Parsing passes the number on unchanged, so it is left to the profile step to store no colour
  // for character 200.
  EXPECT_EQ(info.chara, 200);
  ReplayPlayer_LoadProfile(0);
  ReplayPlayer_FillProfile(0, info);
  EXPECT_EQ(GetProfileSlot(0).profile.Title(), std::string(31, 'x'));
  int32_t entry[8] = {};
  EXPECT_EQ(GetPlayerCustomColorEntry(200, 45, entry, &GetProfileSlot(0).profile), 0);
}

}  // namespace

namespace replay_colours_test {

// Gives the first value of a custom colour, or -1 without a table or an entry; no colour used here
// starts with -1. The table counts custom colours from 0 while callers use the full colour number,
// hence the subtraction.
int32_t EntryPart0(const uint8_t* table, int32_t chara, int32_t colour) {
  int32_t entry[8] = {};
  return table != nullptr && CustomColor_GetEntry(table, chara, colour - kFirstCustomColorNumber, entry) ? entry[0] : -1;
}

class ReplayColoursTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProfileSlots();
    ReplayPlayers_Restore();
  }
  void TearDown() override {
    // The playback test sets this global word; left set, it would make a later test find a replay
    // playing.
    battle::BtlState().BtlSessionWords.replay_mode = 0;
    ReplayPlayers_Restore();
    ResetProfileSlots();
  }
};

// Two players who fought in two different custom colours of the same
// character: each side keeps its own, and neither is the watcher's.
TEST_F(ReplayColoursTest, EachSideOfAStoredReplayIsColouredFromItsOwnPlayer) {
  // Only the first value differs (12, 14, 16), so that one number tells whose colour a table
  // holds, though character and colour number are the same for all three.
  const int32_t first[8] = {12, 2, 3, 4, 5, 6, 0, 0};
  const int32_t second[8] = {14, 2, 3, 4, 5, 6, 0, 0};
  const int32_t watcher[8] = {16, 2, 3, 4, 5, 6, 0, 0};
  SetCustomColorEntry(4, 45, first, &GetProfileSlot(0).profile);
  SetCustomColorEntry(4, 45, second, &GetProfileSlot(1).profile);
  battle::ReplayHeader h;
  for (battle::ReplayPlayerEntry& p : h.players) {
    p.chara = 4;
    p.color_word = 45;
  }
  const std::vector<uint8_t> header = RepData_MakeHeader(h, 224, RepDataTime{});
  ResetProfileSlots();
  SetCustomColorEntry(4, 45, watcher, &GetProfileSlot(0).profile);
  SetCustomColorEntry(4, 45, watcher, &GetProfileSlot(1).profile);
  EXPECT_EQ(ReplayPlayers_ColourTable(0), nullptr) << "no playback yet";

  ReplayPlayers_StartFromSlot(header.data());
  EXPECT_EQ(EntryPart0(ReplayPlayers_ColourTable(0), 4, 45), 12);
  EXPECT_EQ(EntryPart0(ReplayPlayers_ColourTable(1), 4, 45), 14);
  ReplayPlayers_Restore();
  EXPECT_EQ(ReplayPlayers_ColourTable(0), nullptr);
  // ReplayPlayers_ColourTable gives null again after the restore, so the table is read straight
  // from the profile's block.
  EXPECT_EQ(EntryPart0(GetProfileSlot(1).profile.block.data() + profile_block::kColorTable, 4, 45), 16)
      << "the watcher's own colours come back";
}

// A file that recorded its custom colour's values shows them; an older one
// that did not shows this machine's player's custom colour, as before.
TEST_F(ReplayColoursTest, AFileShowsTheCustomColourItRecordedOrElseTheLocalPlayers) {
  const int32_t local[8] = {9, 1, 1, 1, 1, 1, 0, 0};
  SetCustomColorEntry(3, 42, local, &PlayerResult_GetLocal());
  battle::ReplayHeader h;
  h.players[0].chara = 3;
  h.players[0].color_word = 42;
  h.players[1].chara = 3;
  h.players[1].color_word = 42;
  // Player 1 records the values 5 to 10 and player 2 keeps the header's defaults, so the first
  // side shows 5 and the second falls back to the local 9.
  for (int32_t i = 0; i < 6; ++i) h.players[0].colors[i] = static_cast<uint32_t>(5 + i);
  ReplayPlayers_StartFromFile(h);
  EXPECT_EQ(EntryPart0(ReplayPlayers_ColourTable(0), 3, 42), 5);
  EXPECT_EQ(EntryPart0(ReplayPlayers_ColourTable(1), 3, 42), 9);
  EXPECT_EQ(GetProfileSlot(0).profile.display_name, "");
  ReplayPlayers_Restore();
  // The local player's profile was written to directly, so its entry is blanked by hand for the
  // tests that follow.
  const int32_t blank[8] = {};
  SetCustomColorEntry(3, 42, blank, &PlayerResult_GetLocal());
}

// The playback header is handed out only while a replay plays back; the
// local player's side in an online match flags it.
TEST_F(ReplayColoursTest, ThePlaybackHeaderAndKindWhileAReplayPlays) {
  battle::ReplayHeader h;
  h.players[1].chara = 1;
  std::vector<uint8_t> header = RepData_MakeHeader(h, 224, RepDataTime{});
  header[kRepDataMatchKindAt] = 100;
  // Role 1 marks the side played on this machine, here player 2.
  header[kRepDataSideRolesAt + 1] = 1;
  EXPECT_TRUE(IsReplayHeaderFlagged(header.data()));
  EXPECT_FALSE(IsReplayHeaderFlagged(nullptr));
  ReplayPlayers_StartFromSlot(header.data(), kReplayPlaybackLocalOnline);
  EXPECT_EQ(GetReplayPlaybackKind(), kReplayPlaybackLocalOnline);
  EXPECT_TRUE(IsLocalReplayPlayback());
  EXPECT_EQ(GetReplayPlaybackHeader(battle::BattleView(battle::BtlState())), nullptr) << "not playing yet";
  EXPECT_FALSE(IsLocalReplayPlaybackRunning(battle::BattleView(battle::BtlState())));
  // Starting from the slot sets up the players and the kind; this word is what makes the header
  // and the running check answer.
  battle::BtlState().BtlSessionWords.replay_mode = battle::kReplayModePlayback;
  ASSERT_NE(GetReplayPlaybackHeader(battle::BattleView(battle::BtlState())), nullptr);
  EXPECT_EQ(GetReplayPlaybackHeader(battle::BattleView(battle::BtlState()))[kRepDataMatchKindAt], 100);
  EXPECT_TRUE(IsLocalReplayPlaybackRunning(battle::BattleView(battle::BtlState())));
  // The mode stays at playback, so the changed kind alone turns the answer to false.
  ReplayPlayers_StartFromSlot(header.data(), kReplayPlaybackBoard);
  EXPECT_FALSE(IsLocalReplayPlaybackRunning(battle::BattleView(battle::BtlState()))) << "the board's playback is not a local one";
  // The replay's players have not been given back yet; clearing the mode is enough to withdraw the
  // header.
  battle::BtlState().BtlSessionWords.replay_mode = 0;
  EXPECT_EQ(GetReplayPlaybackHeader(battle::BattleView(battle::BtlState())), nullptr);
}

}  // namespace replay_colours_test
