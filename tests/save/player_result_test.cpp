// The player profile record's queries: counters from little-endian bytes,
// the display name's refresh from the persona name, the kind-2 name.
#include "save/player_result.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "online/online_state.h"

namespace {

TEST(PlayerResultTest, CountersAreReadFromLittleEndianBytes) {
  CPlayerResult record;
  const uint8_t bytes[4] = {0x78, 0x56, 0x34, 0x12};
  std::copy(bytes, bytes + 4, record.block.data() + profile_block::kCounters + 4 * 4);
  record.block[profile_block::kCounters + 4 * 63 + 3] = 0xFF;  // the last counter's top byte
  EXPECT_EQ(PlayerRecord_GetCounter(record, 4), 0x12345678);
  EXPECT_EQ(PlayerRecord_GetCounter(record, 3), 0);
  EXPECT_EQ(PlayerRecord_GetCounter(record, 63), static_cast<int32_t>(0xFF000000u));
  // Outside the block: nothing is read.
  for (int32_t index : {-1, CPlayerResult::kCounterCount, 1 << 30}) {
    EXPECT_EQ(PlayerRecord_GetCounter(record, index), 0) << index;
  }
}

TEST(PlayerResultTest, DisplayNameRefreshesOnlineOrWhenAsked) {
  const int32_t online_flag = online::NetOnlineFlag;
  CPlayerResult record;
  record.display_name = "Local";
  record.persona_name = "Persona";
  online::NetOnlineFlag = 0;
  EXPECT_EQ(PlayerRecord_GetDisplayName(&record), "Local");
  record.name_refresh = 1;
  EXPECT_EQ(PlayerRecord_GetDisplayName(&record), "Persona");
  EXPECT_EQ(record.name_refresh, 0);
  record.persona_name = "Renamed";
  EXPECT_EQ(PlayerRecord_GetDisplayName(&record), "Persona");
  online::NetOnlineFlag = 1;
  EXPECT_EQ(PlayerRecord_GetDisplayName(&record), "Renamed");
  online::NetOnlineFlag = online_flag;
}

TEST(PlayerResultTest, NameOnlyForKind2) {
  CPlayerResult record;
  record.SetGuild("Guild");
  for (int32_t kind : {0, 1, 3, -2}) {
    PlayerRecord_SetCounter(&record, kCounterPlateBase, kind);
    const PlayerRecordName got = PlayerRecord_GetNameIfKind2(record);
    EXPECT_EQ(got.name, "") << kind;
    EXPECT_EQ(got.kind, kind);
  }
  PlayerRecord_SetCounter(&record, kCounterPlateBase, 2);
  EXPECT_EQ(PlayerRecord_GetNameIfKind2(record).name, "Guild");
  EXPECT_EQ(PlayerRecord_GetNameIfKind2(record).kind, 2);
}

}  // namespace
