// The replay store: which slot a new replay takes, the size a stored replay
// may have, a store on the disk that does not read whole is never written
// over, and a stored replay whose numbers are out of range is not played.
#include "battle/records/battle_version.h"
#include "battle/battle_state.h"
#include "battle/battle_words.h"
#include "save/replay_store.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "battle/base/replay_file.h"
#include "core/game_file.h"
#include "core/save_file.h"
#include "online/online_state.h"
#include "support/temp_save_root.h"

using namespace save;

namespace {

uint8_t* Slot(std::vector<uint8_t>& image, size_t n) { return image.data() + n * kRepDataSlotBytes; }

// Slot n in use, saved at minute `minute` of one day, tagged with its own
// number in its replay bytes so that a move shows.
void Use(std::vector<uint8_t>& image, size_t n, uint16_t minute, bool protect = false) {
  uint8_t* s = Slot(image, n);
  std::fill(s, s + kRepDataSlotBytes, 0);
  RepDataTime t;
  t.words[0] = 2026;
  t.words[1] = 12;
  t.words[3] = 16;
  t.words[4] = static_cast<uint16_t>(minute / 60);
  t.words[5] = static_cast<uint16_t>(minute % 60);
  const std::vector<uint8_t> header = RepData_MakeHeader(battle::ReplayHeader{}, 2, t);
  ASSERT_TRUE(RepData_BuildSlot(header, {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8)}, t, s));
  if (protect) s[kRepDataProtectedAt] = 1;
}
int32_t Tag(std::vector<uint8_t>& image, size_t n) {
  const uint8_t* s = Slot(image, n);
  return RepDataSlot_IsUsed(s) ? s[kRepDataReplayAt] | s[kRepDataReplayAt + 1] << 8 : -1;
}

TEST(RepDataStore, TheNewReplayTakesAFreeSlotOrDropsTheOldestUnprotected) {
  std::vector<uint8_t> image(kRepDataBytes, 0);
  // Full, none protected, saved in order: slot 0 goes, the rest move down,
  // the new replay is the last.
  for (size_t n = 0; n < kRepDataSlots; ++n) Use(image, n, static_cast<uint16_t>(n));
  EXPECT_EQ(RepData_PickSlot(image.data()), 399);
  EXPECT_EQ(Tag(image, 0), 1);
  EXPECT_EQ(Tag(image, 398), 399);
  EXPECT_EQ(Tag(image, 399), -1) << "cleared for the new replay";

  // A free slot after older ones: taken in place, nothing moves.
  for (size_t n = 0; n < kRepDataSlots; ++n) Use(image, n, static_cast<uint16_t>(n + 100));
  Use(image, 10, 5);  // the oldest comes before the free slot...
  std::fill(Slot(image, 37), Slot(image, 38), 0);
  EXPECT_EQ(RepData_PickSlot(image.data()), 37) << "...and the free slot still wins";
  EXPECT_EQ(Tag(image, 10), 10);
  EXPECT_EQ(Tag(image, 38), 38);

  // Every slot protected but 5: slot 5 goes.
  for (size_t n = 0; n < kRepDataSlots; ++n) Use(image, n, static_cast<uint16_t>(n), n != 5);
  EXPECT_EQ(RepData_PickSlot(image.data()), 399);
  EXPECT_EQ(Tag(image, 4), 4);
  EXPECT_EQ(Tag(image, 5), 6);

  // Equal stamps: the first met is dropped.
  for (size_t n = 0; n < kRepDataSlots; ++n) Use(image, n, n == 7 || n == 9 ? 1 : 50);
  EXPECT_EQ(RepData_PickSlot(image.data()), 399);
  EXPECT_EQ(Tag(image, 6), 6);
  EXPECT_EQ(Tag(image, 7), 8);
  EXPECT_EQ(Tag(image, 8), 9);

  // Every slot protected: refused, nothing dropped.
  for (size_t n = 0; n < kRepDataSlots; ++n) Use(image, n, static_cast<uint16_t>(n), true);
  const std::vector<uint8_t> before = image;
  EXPECT_EQ(RepData_PickSlot(image.data()), -1);
  EXPECT_TRUE(image == before);
}

TEST(RepDataStore, ASlotHoldsAtMost30720BytesOfReplay) {
  std::vector<uint8_t> slot(kRepDataSlotBytes, 0xEE);
  const std::vector<uint8_t> header = RepData_MakeHeader(battle::ReplayHeader{}, 0, RepDataTime{});
  EXPECT_TRUE(RepData_BuildSlot(header, std::vector<uint8_t>(30720, 7), RepDataTime{}, slot.data()));
  EXPECT_EQ(slot[kRepDataReplayAt + 30719], 7);
  std::vector<uint8_t> other(kRepDataSlotBytes, 0xEE);
  EXPECT_FALSE(RepData_BuildSlot(header, std::vector<uint8_t>(30721, 7), RepDataTime{}, other.data()));
  EXPECT_EQ(other[0], 0xEE) << "untouched";

  std::vector<uint8_t> h(kRepDataHeaderBytes, 0);
  RepDataHeader_SetBattleVersion(h.data(), 12, 3, 4);
  EXPECT_EQ(h[4], 12);
  EXPECT_EQ(h[5], 0x34);
  int32_t major = 0, middle = 0, last = 0;
  RepDataHeader_GetBattleVersion(h.data(), &major, &middle, &last);
  EXPECT_EQ(major * 100 + middle * 10 + last, 1234);
}

// A saved match keeps the battle data version it was fought under.
TEST(RepDataStore, TheHeaderKeepsTheBattleDataVersion) {
  const battle::BtlVersion saved = battle::BtlState().file_version;
  battle::BtlState().file_version = battle::BtlVersion{12, 3, 4};
  const std::vector<uint8_t> header = RepData_MakeHeader(battle::ReplayHeader{}, 0, RepDataTime{});
  battle::BtlState().file_version = saved;
  EXPECT_EQ(header[4], 12);
  EXPECT_EQ(header[5], 0x34);
}

// The header names the online match its battle kept: a ranked matchmaking
// battle 100, a casual one 103, a room's battle 101, and which side this
// machine played (both 2 when it watched). The online words that are up
// (or gone) when the replay is kept say nothing: a keep from the menus
// after the battle still names its match.
TEST(RepDataStore, TheHeaderNamesTheOnlineMatchAndTheLocalSide) {
  struct Case {
    const char* what;
    int32_t mode, sub_mode, local_side;
    uint8_t kind, roles[2];
  };
  const Case cases[] = {
      {"offline", 0, 0, 0, 0, {0, 0}},
      {"ranked, player 2 here", 1, battle::kNetMatchRanked, 1, 100, {2, 1}},
      {"casual, player 1 here", 1, battle::kNetMatchCasual, 0, 103, {1, 2}},
      {"a room's battle", 2, 0, 0, 101, {1, 2}},
      {"a room's battle watched", 2, 0, -1, 101, {2, 2}},
      {"no mode", 3, 0, 0, 0, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Words of another battle up as the replay is kept.
    online::NetOnline_BeginBattle(c.mode == 2 ? 1 : 2, battle::kNetMatchCasual, 1 - c.local_side);
    const std::vector<uint8_t> header = RepData_MakeHeader(
        battle::ReplayHeader{}, 0, RepDataTime{}, RepData_OnlineMatchOrigin(c.mode, c.sub_mode, c.local_side));
    online::ResetNetOnlineState();
    EXPECT_EQ(header[kRepDataMatchKindAt], c.kind);
    EXPECT_EQ(header[kRepDataSideRolesAt], c.roles[0]);
    EXPECT_EQ(header[kRepDataSideRolesAt + 1], c.roles[1]);
  }
}

uint64_t Le(const std::vector<uint8_t>& h, size_t at, int bytes) {
  uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | h[at + static_cast<size_t>(i)];
  return v;
}

// An online match's header keeps its lobby and this player's ratio test,
// and each side's block its own player's id, icon and card flag; an
// offline match's header has none of it (the same bytes as before any of
// it was kept).
TEST(RepDataStore, TheHeaderKeepsTheOnlineMatchsLobbyAndPlayers) {
  RepDataMatchOrigin origin = RepData_OnlineMatchOrigin(1, battle::kNetMatchRanked, 1);
  origin.lobby = 0x0186000012345678ull;
  origin.over_ratio = 1;
  origin.players[0] = RepDataMatchPlayer{0x0110000100000AB1ull, 3, 2, 1};
  origin.players[1] = RepDataMatchPlayer{0x0110000100000CD2ull, 7, 1, 0};
  const std::vector<uint8_t> h = RepData_MakeHeader(battle::ReplayHeader{}, 0, RepDataTime{}, origin);
  EXPECT_EQ(Le(h, kRepDataLobbyAt, 8), origin.lobby);
  EXPECT_EQ(Le(h, kRepDataRatioAt, 2), 1u);
  for (int side = 0; side < 2; ++side) {
    SCOPED_TRACE(side);
    const size_t at = kRepDataPlayerAt[side];
    EXPECT_EQ(Le(h, at + kRepDataPlayerIdAt, 8), origin.players[side].id);
    EXPECT_EQ(Le(h, at + kRepDataPlayerIconAt, 2), origin.players[side].icon_kind);
    EXPECT_EQ(Le(h, at + kRepDataPlayerIconAt + 2, 2), origin.players[side].icon_variant);
    EXPECT_EQ(Le(h, at + kRepDataPlayerCardFlagAt, 4), origin.players[side].card_flag);
  }
  // What lies around the new fields is untouched by them.
  const std::vector<uint8_t> offline = RepData_MakeHeader(battle::ReplayHeader{}, 0, RepDataTime{});
  std::vector<uint8_t> masked = h;
  for (size_t i = kRepDataMatchKindAt; i < kRepDataSaveTimeAt; ++i) masked[i] = 0;
  for (const size_t at : kRepDataPlayerAt) {
    for (size_t i = 0; i < 8; ++i) masked[at + kRepDataPlayerIdAt + i] = 0;
    for (size_t i = 0; i < 4; ++i) masked[at + kRepDataPlayerIconAt + i] = 0;
    for (size_t i = 0; i < 4; ++i) masked[at + kRepDataPlayerCardFlagAt + i] = 0;
  }
  EXPECT_TRUE(masked == offline);
  for (size_t i = kRepDataMatchKindAt; i < kRepDataSaveTimeAt; ++i) EXPECT_EQ(offline[i], 0) << i;
  for (const size_t at : kRepDataPlayerAt) {
    EXPECT_EQ(Le(offline, at + kRepDataPlayerIdAt, 8), 0u);
    EXPECT_EQ(Le(offline, at + kRepDataPlayerIconAt, 4), 0u);
    EXPECT_EQ(Le(offline, at + kRepDataPlayerCardFlagAt, 4), 0u);
  }
}

// A replay of one round whose first log has `entries` entries: its file
// form takes 224 + 3,116 + 2 x entries bytes.
battle::ReplayInputData ReplayOfEntries(int32_t entries) {
  battle::ReplayInputData d;
  d.rounds.resize(1);
  for (int32_t e = 0; e < entries; ++e) battle::InputRle_Push(&d.rounds[0].streams[0], static_cast<uint8_t>(e % 2 + 1));
  return d;
}

battle::ReplayHeader HeaderOf(uint32_t chara0, uint32_t color1, uint32_t music) {
  battle::ReplayHeader h;
  h.players[0].chara = chara0;
  h.players[1].chara = 1;
  h.players[1].color_word = color1 | 0x50000u;
  h.music = music;
  h.stage = 2;
  h.winner = 0;
  return h;
}

class RepDataFiles : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(root_.empty()); }
  std::string StoreHost() const { return core::ResolveSavePath(RepData_FileName()); }
  TempSaveRoot save_{"rep_data"};
  std::string root_ = save_.root();
};

TEST_F(RepDataFiles, SavedReplaysAreKeptInOrderAndReadBackForPlayback) {
  RepDataTime t;
  t.words[0] = 2026;
  std::string message;
  int32_t slot = -1;
  // The largest replay a slot holds goes in; two bytes more do not.
  ASSERT_TRUE(RepData_SaveReplay(HeaderOf(3, 4, 7), ReplayOfEntries(13690), false, t, &message, &slot)) << message;
  EXPECT_EQ(slot, 0) << "a missing store is made";
  EXPECT_FALSE(RepData_SaveReplay(HeaderOf(3, 4, 7), ReplayOfEntries(13691), false, t, &message, &slot));
  EXPECT_NE(message.find("30720"), std::string::npos) << message;
  EXPECT_FALSE(RepData_SaveReplay(HeaderOf(3, 4, 7), ReplayOfEntries(5), true, t, &message, &slot));
  t.words[5] = 1;
  ASSERT_TRUE(RepData_SaveReplay(HeaderOf(5, 2, 0), ReplayOfEntries(5), false, t, &message, &slot)) << message;
  EXPECT_EQ(slot, 1);

  std::vector<uint8_t> image;
  ASSERT_EQ(RepData_ReadStore(&image, &message), RepDataRead::kLoaded) << message;
  battle::ReplayHeader header;
  battle::ReplayInputData replay;
  int32_t kind = -1;
  ASSERT_TRUE(RepData_ReadSlotReplay(Slot(image, 1), &header, &replay, &kind, &message)) << message;
  EXPECT_EQ(header, HeaderOf(5, 2, 0));
  EXPECT_EQ(replay.rounds[0].streams[0].entries, ReplayOfEntries(5).rounds[0].streams[0].entries);
  EXPECT_EQ(kind, 0);
  const uint8_t* s1 = Slot(image, 1);
  EXPECT_EQ(s1[kRepDataPlayerAt[0] + 16], 5) << "the player block's character";
  EXPECT_EQ(s1[kRepDataPlayerAt[1] + 116], 2) << "the player block's colour number";
  EXPECT_EQ(s1[kRepDataStageAt], 2);
  EXPECT_FALSE(RepData_ReadSlotReplay(Slot(image, 2), &header, &replay, &kind, &message)) << "a free slot";

  // A room's battle watched here: the slot names it, its lobby and players.
  RepDataMatchOrigin room = RepData_OnlineMatchOrigin(2, 0, -1);
  room.lobby = 0x0186000000000042ull;
  room.players[1].id = 0x0110000100000777ull;
  room.players[1].card_flag = 1;
  t.words[5] = 2;
  ASSERT_TRUE(RepData_SaveReplay(HeaderOf(5, 2, 0), ReplayOfEntries(5), false, t, &message, &slot, room)) << message;
  ASSERT_EQ(slot, 2);
  ASSERT_EQ(RepData_ReadStore(&image, &message), RepDataRead::kLoaded) << message;
  ASSERT_TRUE(RepData_ReadSlotReplay(Slot(image, 2), &header, &replay, &kind, &message)) << message;
  EXPECT_EQ(kind, kRepDataKindRoom);
  const uint8_t* s2 = Slot(image, 2);
  EXPECT_EQ(s2[kRepDataSideRolesAt], 2);
  EXPECT_EQ(s2[kRepDataLobbyAt], 0x42);
  EXPECT_EQ(s2[kRepDataLobbyAt + 7], 0x01);
  EXPECT_EQ(s2[kRepDataPlayerAt[1] + kRepDataPlayerIdAt + 1], 0x07);
  EXPECT_EQ(s2[kRepDataPlayerAt[1] + kRepDataPlayerCardFlagAt], 1);
  EXPECT_EQ(s2[kRepDataPlayerAt[0] + kRepDataPlayerCardFlagAt], 0);
}

TEST_F(RepDataFiles, AStoreThatDoesNotReadWholeIsNeverWrittenOver) {
  RepDataTime t;
  t.words[0] = 2026;
  std::string message;
  ASSERT_TRUE(RepData_SaveReplay(HeaderOf(3, 4, 7), ReplayOfEntries(10), false, t, &message, nullptr));
  const std::string host = StoreHost();
  std::vector<uint8_t> whole;
  ASSERT_TRUE(core::ReadHostFile(host, &whole));
  for (size_t cut : {whole.size() / 2, size_t{30}}) {
    SCOPED_TRACE(cut);
    const std::vector<uint8_t> damaged(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
    ASSERT_TRUE(core::ReplaceHostFile(host, damaged.data(), damaged.size()));
    std::vector<uint8_t> image;
    EXPECT_EQ(RepData_ReadStore(&image, &message), RepDataRead::kDamaged);
    EXPECT_NE(message.find("REP-DATA"), std::string::npos) << message;
    EXPECT_FALSE(RepData_SaveReplay(HeaderOf(3, 4, 7), ReplayOfEntries(10), false, t, &message, nullptr));
    std::vector<uint8_t> after;
    ASSERT_TRUE(core::ReadHostFile(host, &after));
    EXPECT_TRUE(after == damaged) << "the damaged store is left as it was";
  }
}

// A slot's numbers come from a file: each out-of-range one is refused with
// a message, and nothing is handed out.
TEST(RepDataPlayback, AStoredReplayNamingNumbersOutOfRangeIsRefused) {
  struct Case {
    const char* name;
    battle::ReplayHeader header;
    uint32_t length_override;  // 0: the replay's own length
    const char* reason;
  };
  const Case cases[] = {
      {"character 40", HeaderOf(40, 0, 0), 0, "out of range"},
      {"character far out", HeaderOf(0xFFFFFFFFu, 0, 0), 0, "out of range"},
      {"colour 50", HeaderOf(0, 50, 0), 0, "out of range"},
      {"music 200", HeaderOf(0, 0, 200), 0, "music 200"},
      {"length past the slot", HeaderOf(0, 0, 0), 30721, "more than a slot holds"},
      {"length cut into the replay", HeaderOf(0, 0, 0), 300, "damaged"},
      {"the last good numbers", HeaderOf(39, 49, 199), 0, nullptr},
      {"no music", HeaderOf(0, 0, 0xFFFFFFFFu), 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> bytes = battle::ReplayFile_Serialize(c.header, ReplayOfEntries(3));
    RepDataTime t;
    t.words[0] = 2026;
    std::vector<uint8_t> header = RepData_MakeHeader(c.header, static_cast<uint32_t>(bytes.size()), t);
    if (c.length_override != 0) {
      for (int i = 0; i < 4; ++i) header[kRepDataLengthAt + i] = static_cast<uint8_t>(c.length_override >> (8 * i));
    }
    std::vector<uint8_t> slot(kRepDataSlotBytes, 0);
    ASSERT_TRUE(RepData_BuildSlot(header, bytes, t, slot.data()));
    battle::ReplayHeader out;
    out.stage = 77;
    battle::ReplayInputData replay;
    std::string message;
    const bool ok = RepData_ReadSlotReplay(slot.data(), &out, &replay, nullptr, &message);
    if (c.reason == nullptr) {
      EXPECT_TRUE(ok) << message;
      continue;
    }
    EXPECT_FALSE(ok);
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    EXPECT_EQ(out.stage, 77u);
    EXPECT_TRUE(replay.rounds.empty());
  }
}

}  // namespace
