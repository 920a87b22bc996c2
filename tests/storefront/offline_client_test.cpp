/*
 * Tests of the storefront client on the offline backend, and of the achievements object that works
 * through it. Requests and stores put callbacks in a queue, and RunCallbacks hands them to the
 * subscribed handlers, so the callback tests act, run the callbacks and then look at what arrived.
 * The client has to be initialised before it takes requests, and switches in Config make chosen
 * steps fail. The achievements object holds back trophy unlocks until a successful statistics
 * callback has been delivered.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storefront/steam_achievements.h"
#include "storefront/storefront.h"

namespace {

// The two lists grow together, so an id and the name at the same index come from one callback.
struct Seen {
  std::vector<int32_t> ids;
  std::vector<std::string> names;
};

class OfflineClient : public ::testing::Test {
 protected:
  void SetUp() override {
    // The handlers go in before Init. Subscriptions made on a client that is not yet running must
    // therefore survive its initialisation, or the id lists would stay empty.
    for (int32_t id : {storefront::kUserStatsReceived, storefront::kUserStatsStored,
                       storefront::kUserAchievementStored}) {
      client_.Subscribe(id, [this](const storefront::CallbackData& d) {
        seen_.ids.push_back(d.id);
        seen_.names.push_back(d.name);
      });
    }
  }
  storefront::Client client_{storefront::MakeOfflineBackend()};
  Seen seen_;
};

TEST_F(OfflineClient, CallbacksArriveOnlyInTheCallbackRun) {
  ASSERT_TRUE(client_.Init(storefront::Config{}));
  ASSERT_TRUE(client_.RequestCurrentStats());
  // A true result means the request was taken, not that the statistics came; the answer waits in
  // the queue.
  EXPECT_TRUE(seen_.ids.empty());
  client_.RunCallbacks();
  EXPECT_EQ(seen_.ids, (std::vector<int32_t>{1101}));
  client_.RunCallbacks();
  EXPECT_EQ(seen_.ids.size(), 1u);
}

TEST_F(OfflineClient, StoringAnAchievementGivesStoredThenAchievementStored) {
  ASSERT_TRUE(client_.Init(storefront::Config{}));
  EXPECT_TRUE(client_.SetAchievement("FIRST_WIN"));
  EXPECT_TRUE(client_.SetAchievement("FIRST_WIN"));  // already set: stored once
  ASSERT_TRUE(client_.StoreStats());
  client_.RunCallbacks();
  // One 1102 for the store, then one 1103 for the one newly set name. The repeated SetAchievement
  // adds no second 1103.
  EXPECT_EQ(seen_.ids, (std::vector<int32_t>{1102, 1103}));
  EXPECT_EQ(seen_.names.back(), "FIRST_WIN");
  bool achieved = false;
  EXPECT_TRUE(client_.GetAchievement("FIRST_WIN", &achieved));
  EXPECT_TRUE(achieved);
  EXPECT_EQ(client_.AchievementCount(), 1u);
  EXPECT_EQ(client_.AchievementName(0), "FIRST_WIN");
  EXPECT_EQ(client_.AchievementName(1), "");
}

TEST_F(OfflineClient, FailuresAreReportedAndNothingRunsWithoutInit) {
  EXPECT_FALSE(client_.RequestCurrentStats());
  storefront::Config fail;
  fail.fail_init = true;
  EXPECT_FALSE(client_.Init(fail));
  EXPECT_FALSE(client_.IsRunning());
  storefront::Config stats_fail;
  stats_fail.fail_stats = true;
  // A failed Init does not use the client up: the same one can be initialised again with another
  // configuration.
  ASSERT_TRUE(client_.Init(stats_fail));
  EXPECT_FALSE(client_.RequestCurrentStats());
  client_.RunCallbacks();
  EXPECT_TRUE(seen_.ids.empty());
}

TEST_F(OfflineClient, NoBetaBranchOfflineAndTheBufferStaysTerminated) {
  ASSERT_TRUE(client_.Init(storefront::Config{}));
  // Filled beforehand, so an empty name afterwards shows that the call wrote the terminator
  // although it returned false.
  char name[64] = "junk";
  EXPECT_FALSE(client_.GetCurrentBetaName(name, sizeof(name)));
  EXPECT_EQ(name[0], '\0');
  EXPECT_NE(client_.UserId(), 0u);
  EXPECT_NE(client_.ServerRealTime(), 0u);
}

TEST_F(OfflineClient, AnAskForTheInvitationDialogIsKeptForTheGamesWindowOnce) {
  client_.ActivateGameOverlay("LobbyInvite");
  EXPECT_FALSE(client_.TakeInviteDialogAsk()) << "nothing is asked of a client that is not running";
  ASSERT_TRUE(client_.Init(storefront::Config{}));
  client_.ActivateGameOverlay("");
  client_.ActivateGameOverlay("Friends");
  // This also covers the ask made before Init: had it been held rather than dropped, it would turn
  // up here.
  EXPECT_FALSE(client_.TakeInviteDialogAsk()) << "other dialogs are not the invitation's";
  client_.ActivateGameOverlay("LobbyInvite");
  EXPECT_TRUE(client_.TakeInviteDialogAsk());
  EXPECT_FALSE(client_.TakeInviteDialogAsk()) << "taken once";
}

TEST(SteamAchievementsObject, CountsItsCallbacksAndUnsubscribesWhenDeleted) {
  storefront::Client client(storefront::MakeOfflineBackend());
  ASSERT_TRUE(client.Init(storefront::Config{}));
  int after_delete = 0;
  client.Subscribe(storefront::kUserStatsReceived, [&](const auto&) { ++after_delete; });
  {
    vrk::SteamAchievements achievements(client);
    ASSERT_TRUE(achievements.RequestStats());
    // No StoreStats call follows, yet the run below counts one store and one stored achievement,
    // so setting through this object includes the store.
    ASSERT_TRUE(achievements.SetAchievement("A"));
    client.RunCallbacks();
    EXPECT_EQ(achievements.StatsReceivedCount(), 1);
    EXPECT_EQ(achievements.StatsStoredCount(), 1);
    EXPECT_EQ(achievements.AchievementStoredCount(), 1);
  }
  EXPECT_EQ(after_delete, 1);
  ASSERT_TRUE(client.RequestCurrentStats());
  client.RunCallbacks();  // the deleted object's handlers are gone
  EXPECT_EQ(after_delete, 2);
}

// Names the game's achievements 000 to 009, none unlocked.
storefront::Config TenAchievements() {
  storefront::Config c;
  for (int i = 0; i < 10; ++i) c.achievement_names.push_back(vrk::SteamAchievements::TrophyName(i));
  return c;
}

TEST(SteamAchievementsObject, UnlocksWaitForTheStatisticsAndAreNamedWithThreeDigits) {
  EXPECT_EQ(vrk::SteamAchievements::TrophyName(7), "007");
  // Three digits is a minimum width: 7 is padded to 007, while 1234 keeps its four digits.
  EXPECT_EQ(vrk::SteamAchievements::TrophyName(1234), "1234");
  storefront::Client client(storefront::MakeOfflineBackend());
  ASSERT_TRUE(client.Init(TenAchievements()));
  vrk::SteamAchievements achievements(client);
  achievements.UnlockTrophy(7);
  achievements.UnlockTrophy(7);
  EXPECT_FALSE(achievements.IsUnlocked("007")) << "not set before the statistics came";
  EXPECT_EQ(achievements.PendingUnlockCount(), 1u) << "kept once";
  ASSERT_TRUE(achievements.RequestStats());
  client.RunCallbacks();
  EXPECT_TRUE(achievements.StatsReceived());
  EXPECT_TRUE(achievements.IsUnlocked("007")) << "made once they did";
  EXPECT_EQ(achievements.PendingUnlockCount(), 0u);
  achievements.UnlockTrophy(3);
  EXPECT_TRUE(achievements.IsUnlocked("003")) << "at once from then on";
  EXPECT_FALSE(achievements.IsUnlocked("")) << "a query that fails is no unlock";
  EXPECT_FALSE(achievements.IsUnlocked("000"));
}

TEST(SteamAchievementsObject, StatisticsThatNeverCameKeepTheUnlocksWaiting) {
  storefront::Config c = TenAchievements();
  c.fail_stats = true;
  storefront::Client client(storefront::MakeOfflineBackend());
  ASSERT_TRUE(client.Init(c));
  vrk::SteamAchievements achievements(client);
  EXPECT_FALSE(achievements.RequestStats());
  achievements.UnlockTrophy(5);
  // With fail_stats the request queues no callback, so a failed one is built by hand to reach the
  // handler's check of the result.
  storefront::CallbackData failed;
  failed.id = storefront::kUserStatsReceived;
  failed.result = storefront::kResultFail;
  client.Queue(failed);
  client.RunCallbacks();
  EXPECT_FALSE(achievements.StatsReceived());
  EXPECT_EQ(achievements.PendingUnlockCount(), 1u);
  EXPECT_FALSE(achievements.IsUnlocked("005"));
}

TEST(SteamAchievementsObject, TheCompletionAwardFollowsTheLastOtherAchievement) {
  for (const bool all : {false, true}) {
    storefront::Client client(storefront::MakeOfflineBackend());
    ASSERT_TRUE(client.Init(TenAchievements()));
    vrk::SteamAchievements achievements(client);
    // The client is called directly, past the object, so 000 has to follow from the check made
    // when the statistics arrive. One round sets 001 to 008 and leaves 009 open, the other sets
    // 001 to 009.
    for (int i = 1; i <= (all ? 9 : 8); ++i) ASSERT_TRUE(client.SetAchievement(vrk::SteamAchievements::TrophyName(i)));
    ASSERT_TRUE(achievements.RequestStats());
    client.RunCallbacks();
    EXPECT_EQ(achievements.IsUnlocked("000"), all) << "on the statistics' arrival";
    if (!all) {
      // The last one, stored: 000 follows.
      achievements.UnlockTrophy(9);
      client.RunCallbacks();
      EXPECT_TRUE(achievements.IsUnlocked("000")) << "on the store of the last";
    }
  }
}

}  // namespace
