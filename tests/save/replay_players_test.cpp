// A stored replay's players in the side profiles while it plays: their
// cards from the slot header, anonymous when offline, named and with
// their ids when online, and the players at the pads given back after.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "battle/replay_file.h"
#include "save/custom_color.h"
#include "save/player_result.h"
#include "save/replay_players.h"
#include "save/replay_store.h"

using namespace save;

namespace {

class ReplayPlayersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProfileSlots();
    ReplayPlayers_Restore();
  }
  void TearDown() override {
    ReplayPlayers_Restore();
    ResetProfileSlots();
  }
  // The header a save of a match of character 2 (colour 43) against 5
  // writes while the fighters' cards are in the side profiles.
  std::vector<uint8_t> SavedHeader() {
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
    return RepData_MakeHeader(h, 224, RepDataTime{});
  }
};

TEST_F(ReplayPlayersTest, AnOfflineReplaysCardsAreShownAnonymouslyAndThePadPlayersComeBack) {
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
  header[kRepDataMatchKindAt] = 100;
  const uint64_t id = 0x0110000100000123ull;
  for (int i = 0; i < 8; ++i) header[kRepDataPlayerAt[0] + i] = static_cast<uint8_t>(id >> (8 * i));
  ReplayPlayers_StartFromSlot(header.data());
  EXPECT_EQ(GetProfileSlot(0).profile.display_name, "ReplayPlayer1");
  EXPECT_EQ(GetProfileSlot(0).profile.active, 1);
  EXPECT_EQ(ReplayPlayer_NetId(0).id, id);
  EXPECT_EQ(ReplayPlayer_NetId(0).text, std::to_string(id));
  // Player 2 has no id: named, but the card is a fresh one.
  EXPECT_EQ(GetProfileSlot(1).profile.display_name, "ReplayPlayer2");
  EXPECT_EQ(ReplayPlayer_NetId(1).valid, 1);
  EXPECT_EQ(ReplayPlayer_NetId(1).text, "0");
  EXPECT_EQ(GetProfileSlot(1).profile.fresh, 1);
  EXPECT_EQ(GetProfileSlot(1).profile.active, 0);
}

TEST_F(ReplayPlayersTest, ATitleWithoutItsEndIsCutAndNumbersOutsideTheTablesChangeNothing) {
  uint8_t block[kRepDataPlayerBytes] = {};
  std::memset(block + 76, 'x', 32);
  block[16] = 200;  // character 200
  block[116] = 45;  // a custom colour of it
  block[120] = 9;
  const ReplayPlayerInfo info = ReplayPlayerInfo_FromBlock(block);
  EXPECT_EQ(info.title, std::string(31, 'x'));
  EXPECT_EQ(info.chara, 200);
  ReplayPlayer_LoadProfile(0);
  ReplayPlayer_FillProfile(0, info);
  EXPECT_EQ(GetProfileSlot(0).profile.Title(), std::string(31, 'x'));
  int32_t entry[8] = {};
  EXPECT_EQ(GetPlayerCustomColorEntry(200, 45, entry, &GetProfileSlot(0).profile), 0);
}

}  // namespace
