// The active user made current for the battle: the name shown for it,
// and the user's system sounds and volumes only when the user changed.
#include "battle_view/active_user.h"

#include <gtest/gtest.h>

#include "battle/battle_start.h"
#include "battle/game_mode_query.h"
#include "battle/battle_state.h"

using namespace battle;

namespace {

struct CountingSounds : battle_view::ActiveUserSounds {
  void PickSystemVoice() override { ++voices; }
  void LoadSystemSounds() override { ++loads; }
  void ApplyVolumes() override { ++volumes; }
  int voices = 0, loads = 0, volumes = 0;
};

TEST(ActiveUser, NameAlwaysSoundsOnlyWhenTheUserChanged) {
  BtlPlayerTable table;
  table.entries = {{"first", 10}, {"second", 20}};
  table.slot[0] = 1;
  table.slot[1] = 1;
  battle_view::ActiveUserRecord record;
  CountingSounds sounds;
  battle_view::ApplyActiveUserProfile(&record, table, &sounds);
  EXPECT_EQ(record.player_name, "second");
  EXPECT_EQ(record.applied_id, 20);
  EXPECT_EQ(sounds.loads, 1);
  EXPECT_EQ(sounds.volumes, 1);
  EXPECT_EQ(sounds.voices, 1);
  // The same user again: the name is refreshed, nothing is loaded; a kept
  // voice is not picked anew.
  record.keep_voice = 1;
  battle_view::ApplyActiveUserProfile(&record, table, &sounds);
  EXPECT_EQ(sounds.loads, 1);
  EXPECT_EQ(sounds.voices, 1);
  // No user at all: no name.
  table.slot[0] = 7;
  table.slot[1] = 7;
  battle_view::ApplyActiveUserProfile(&record, table, &sounds);
  EXPECT_EQ(record.player_name, "");
  EXPECT_EQ(record.applied_id, -1);
  EXPECT_EQ(sounds.loads, 2);
}

}  // namespace
