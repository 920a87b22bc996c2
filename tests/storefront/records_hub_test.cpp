// The in-process hub's boards, files, friends, statistics and achievements:
// the online service's rules, for tests of the layers above that need no
// server.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "records_table.h"
#include "storefront/peer_backends.h"
#include "storefront/storefront.h"

namespace {

using namespace storefront;

// Checks the records that the in-process hub keeps for its users, with up to three clients on one
// hub. The rules for boards, files and friends boards are run by shared checks in records_table,
// which receive the clients and a function that waits for a result. The other tests cover the
// bound on a friends list and what a second session finds after the first has shut down. The last
// one follows a statistics store that is refused because the kept values changed after the session
// read them.
constexpr uint64_t kA = 0x0110000100000011ull;
constexpr uint64_t kB = 0x0110000100000012ull;
constexpr uint64_t kC = 0x0110000100000013ull;

// Passed to the shared checks as their way to wait. On the hub a single callback run is enough to
// deliver a result, so nothing here loops or sleeps.
CallbackData AwaitHere(Client& client, CallHandle call) {
  CallbackData out;
  out.id = -1;
  client.OnCallResult(call, [&](const CallbackData& d) { out = d; });
  EXPECT_EQ(out.id, -1) << "delivered outside the callback run";
  client.RunCallbacks();
  EXPECT_NE(out.id, -1) << "no result in the callback run";
  return out;
}

struct Users {
  // Must stay above the clients: their initialisers run in declaration order and each takes its
  // backend from the hub.
  LocalHub hub;
  Client a{hub.MakeBackend(kA)};
  Client b{hub.MakeBackend(kB)};
  Client c{hub.MakeBackend(kC)};
  Users() {
    Config config;
    config.achievement_names = {"ACH_WIN", "ACH_LOSE"};
    EXPECT_TRUE(a.Init(config));
    EXPECT_TRUE(b.Init(config));
    EXPECT_TRUE(c.Init(config));
  }
};

TEST(HubRecords, BoardsAndFilesFollowTheServicesRules) {
  Users u;
  records_table::CheckBoardsAndFiles(u.a, u.b, AwaitHere, "hub");
}

TEST(HubRecords, FriendsBoardsFollowFriendsWhoAskedForEachOther) {
  Users u;
  records_table::CheckFriendsBoard(u.a, u.b, u.c, AwaitHere, "hub");
}

TEST(HubRecords, AFriendsListIsBounded) {
  Users u;
  // Fills the list to exactly kMaxFriends with ids that no client here uses. Asking does not need
  // the other user to be present.
  for (int32_t i = 0; i < kMaxFriends; ++i) ASSERT_TRUE(u.a.friends().AddFriend(0x0110000100100000ull + i));
  EXPECT_TRUE(u.a.friends().AddFriend(0x0110000100100000ull)) << "asking again is no new ask";
  // The list is full, so a new id is refused, while the repeated one above passed because it takes
  // no further place.
  EXPECT_FALSE(u.a.friends().AddFriend(kB));
  EXPECT_FALSE(u.a.friends().RemoveFriend(kC)) << "never asked";
  EXPECT_TRUE(u.a.friends().RemoveFriend(0x0110000100100000ull));
  // The removal freed one place, and the same id that was refused before now fits.
  EXPECT_TRUE(u.a.friends().AddFriend(kB));
}

TEST(HubRecords, BoardsAndFilesOutliveTheSession) {
  // The hub outlives both sessions and holds the records. A new hub for the second client would
  // start empty.
  LocalHub hub;
  uint64_t board = 0;
  {
    Client a(hub.MakeBackend(kA));
    ASSERT_TRUE(a.Init(Config{}));
    board = AwaitHere(a, a.leaderboards().FindOrCreateLeaderboard("KEPT", BoardSort::kDescending,
                                                                  BoardDisplay::kNumeric))
                .board;
    ASSERT_EQ(AwaitHere(a, a.leaderboards().UploadLeaderboardScore(board, UploadMethod::kKeepBest, 7, nullptr, 0))
                  .result,
              kResultOk);
    ASSERT_TRUE(a.remote_storage().FileWrite("save.dat", "abc", 3));
    a.Shutdown();
  }
  Client a(hub.MakeBackend(kA));
  ASSERT_TRUE(a.Init(Config{}));
  // The board id from the first session is used directly, without finding the board by name again.
  EXPECT_EQ(a.leaderboards().GetLeaderboardEntryCount(board), 1);
  char back[4] = {};
  EXPECT_EQ(a.remote_storage().FileRead("save.dat", back, sizeof back), 3);
  EXPECT_EQ(std::string(back, 3), "abc");
}

// Stores in the callback run: what 1102 said.
int32_t Store(Client& client) {
  int32_t result = -1;
  const SubscriptionId s = client.Subscribe(kUserStatsStored, [&](const CallbackData& d) { result = d.result; });
  EXPECT_TRUE(client.StoreStats());
  EXPECT_EQ(result, -1) << "told outside the callback run";
  client.RunCallbacks();
  // The callback writes to a local variable, so it must be gone before this function returns. A
  // later store would otherwise call it with a dead reference.
  client.Unsubscribe(s);
  return result;
}

TEST(HubRecords, AStoreMadeOnOlderValuesIsRefusedWithTheKeptOnes) {
  LocalHub hub;
  Config config;
  config.achievement_names = {"ACH_WIN", "ACH_LOSE"};
  {
    Client a(hub.MakeBackend(kA));
    ASSERT_TRUE(a.Init(config));
    ASSERT_TRUE(a.SetStat("wins", 3));
    ASSERT_TRUE(a.SetStat("ratio", 0.5f));
    ASSERT_TRUE(a.SetAchievement("ACH_WIN"));
    std::vector<std::string> unlocked;
    a.Subscribe(kUserAchievementStored, [&](const CallbackData& d) { unlocked.push_back(d.name); });
    EXPECT_EQ(Store(a), kResultOk);
    // The unlock is reported by name in the same callback run as the store's result, and ACH_LOSE,
    // which was not set, is not reported.
    EXPECT_EQ(unlocked, std::vector<std::string>{"ACH_WIN"});
    a.Shutdown();
  }
  Client a(hub.MakeBackend(kA));
  ASSERT_TRUE(a.Init(config));
  int32_t wins = 0;
  float ratio = 0;
  bool achieved = false;
  ASSERT_TRUE(a.GetStat("wins", &wins));
  EXPECT_EQ(wins, 3) << "kept across sessions";
  EXPECT_FALSE(a.GetStat("wins", &ratio)) << "an integer is not read as a float";
  ASSERT_TRUE(a.GetStat("ratio", &ratio));
  EXPECT_EQ(ratio, 0.5f);
  ASSERT_TRUE(a.GetAchievement("ACH_WIN", &achieved));
  EXPECT_TRUE(achieved);
  ASSERT_TRUE(a.GetAchievement("ACH_LOSE", &achieved));
  EXPECT_FALSE(achieved);
  ASSERT_EQ(a.AchievementCount(), 2u);
  EXPECT_EQ(a.AchievementName(0), "ACH_WIN");

  // Another device stores first: this session's copy is stale.
  hub.StoreStatElsewhere(kA, "wins", 10);
  // Setting succeeds because it changes the session's own copy. That copy was read when 3 was kept
  // and the hub now holds 10, so the conflict appears at the store.
  ASSERT_TRUE(a.SetStat("wins", 4));
  ASSERT_TRUE(a.SetAchievement("ACH_LOSE"));
  EXPECT_EQ(Store(a), kResultInvalidParam);
  ASSERT_TRUE(a.GetStat("wins", &wins));
  EXPECT_EQ(wins, 10) << "the kept value came back";
  ASSERT_TRUE(a.GetAchievement("ACH_LOSE", &achieved));
  // The achievement did not conflict with anything itself, but it was part of the refused store
  // and is taken back with the statistic.
  EXPECT_FALSE(achieved) << "nothing of the stale store was kept";
  // Made again on what is kept, the store goes through.
  ASSERT_TRUE(a.SetStat("wins", 11));
  // The refusal left the session with the kept 10, so this store is based on current values and is
  // accepted.
  EXPECT_EQ(Store(a), kResultOk);
  Client b(hub.MakeBackend(kB));
  ASSERT_TRUE(b.Init(config));
  EXPECT_FALSE(b.GetStat("wins", &wins)) << "statistics are their user's";

  // These three are refused when set, before any store: a name of 129 characters, a value that is
  // not a number, and an empty achievement name.
  EXPECT_FALSE(a.SetStat(std::string(129, 's'), 1));
  EXPECT_FALSE(a.SetStat("nan", std::numeric_limits<float>::quiet_NaN()));
  EXPECT_FALSE(a.SetAchievement(""));
}

}  // namespace
