// The game's achievements on the online service: an unlock made in a run
// without the service is kept in the save folder and reaches the account
// at the next sign-in; one earned in an online battle goes through the
// deferred queue to the service. Another device of the same account then
// reads both from the server (its own save folder holds nothing). Runs
// against a vrkgame-server the test starts on loopback.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "online/online_state.h"
#include "save/achievement_queue.h"
#include "scene/scene_control.h"
#include "storefront/steam_achievements.h"
#include "storefront/storefront.h"
#include "support/vrkgame_server_process.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

bool Pump(storefront::Client& client, const std::function<bool()>& done, int ms = 20000) {
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (Clock::now() < end) {
    client.RunCallbacks();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return done();
}

// The test's achievements object stands in for the game's while it lives.
class InstalledAchievements {
 public:
  explicit InstalledAchievements(storefront::Client& client) : object_(client) {
    saved_ = vrk::ReplaceSteamAchievements(&object_);
  }
  ~InstalledAchievements() { vrk::ReplaceSteamAchievements(saved_); }
  vrk::SteamAchievements& operator*() { return object_; }
  vrk::SteamAchievements* operator->() { return &object_; }

 private:
  vrk::SteamAchievements object_;
  vrk::SteamAchievements* saved_ = nullptr;
};

storefront::Config SaveIn(const fs::path& folder) {
  storefront::Config c;
  c.save_dir = folder.string();
  return c;
}

TEST(AchievementsOnTheService, UnlocksKeptOfflineAndEarnedOnlineReachTheAccount) {
  const fs::path root = fs::temp_directory_path() / ("vrk-achievements-e2e-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "one");
  fs::create_directories(root / "two");
  testsupport::VrkgameServerProcess server(root / "server");
  if (!server.why_not.empty()) {
    fs::remove_all(root);
    if (const char* ci = std::getenv("CI"); ci != nullptr && std::string(ci) == "true") FAIL() << server.why_not;
    GTEST_SKIP() << server.why_not;
  }
  storefront::ServiceConfig config;
  config.address = server.address;
  config.fingerprint = server.fingerprint;

  // A run with no service: the unlock waits for the statistics, then the
  // save folder keeps it.
  {
    storefront::Client offline(storefront::MakeOfflineBackend());
    ASSERT_TRUE(offline.Init(SaveIn(root / "one")));
    InstalledAchievements achievements(offline);
    save::UnlockAchievement(7);
    EXPECT_EQ(achievements->PendingUnlockCount(), 1u) << "no statistics yet: kept, not dropped";
    EXPECT_FALSE(achievements->IsUnlocked("007"));
    ASSERT_TRUE(achievements->RequestStats());
    offline.RunCallbacks();
    EXPECT_EQ(achievements->PendingUnlockCount(), 0u);
    EXPECT_TRUE(achievements->IsUnlocked("007"));
    offline.Shutdown();
  }

  // The same save folder signed in: an award of an online battle waits in
  // the deferred queue for 60 frames, then goes to the service.
  {
    storefront::Client online(storefront::MakeServiceBackend(config));
    ASSERT_TRUE(online.Init(SaveIn(root / "one")));
    ASSERT_TRUE(Pump(online, [&] { return online.friends().BLoggedOn(); }));
    InstalledAchievements achievements(online);
    ASSERT_TRUE(achievements->RequestStats());
    ASSERT_TRUE(Pump(online, [&] { return achievements->StatsReceived(); }));
    save::AchievementQueue_Reset();
    const int32_t scene_was = scene::g_SceneControl.scene_no;
    scene::g_SceneControl.scene_no = scene::scene_no::kBattle;
    online::NetSessionRunning = 1;
    save::UnlockAchievement(8);
    int32_t stored = -1;
    const storefront::SubscriptionId s =
        online.Subscribe(storefront::kUserStatsStored, [&](const storefront::CallbackData& d) { stored = d.result; });
    for (int32_t frame = 1; frame <= 60; ++frame) {
      EXPECT_FALSE(achievements->IsUnlocked("008")) << "frame " << frame << ": still in the queue";
      save::AchievementQueue_Step();
    }
    online::NetSessionRunning = 0;
    scene::g_SceneControl.scene_no = scene_was;
    EXPECT_TRUE(achievements->IsUnlocked("008"));
    EXPECT_TRUE(Pump(online, [&] { return stored != -1; }));
    EXPECT_EQ(stored, storefront::kResultOk);
    online.Unsubscribe(s);
    save::AchievementQueue_Reset();
    online.Shutdown();
  }

  // Another device of the account, with nothing of its own, reads both.
  fs::copy_file(root / "one" / "device.key", root / "two" / "device.key");
  {
    storefront::Client other(storefront::MakeServiceBackend(config));
    ASSERT_TRUE(other.Init(SaveIn(root / "two")));
    ASSERT_TRUE(Pump(other, [&] { return other.friends().BLoggedOn(); }));
    int32_t received = -1;
    other.Subscribe(storefront::kUserStatsReceived, [&](const storefront::CallbackData& d) { received = d.result; });
    ASSERT_TRUE(other.RequestCurrentStats());
    ASSERT_TRUE(Pump(other, [&] { return received != -1; }));
    ASSERT_EQ(received, storefront::kResultOk);
    for (const char* name : {"007", "008"}) {
      bool achieved = false;
      EXPECT_TRUE(other.GetAchievement(name, &achieved));
      EXPECT_TRUE(achieved) << name << " is on the server for the account";
    }
    other.Shutdown();
  }
  server.Stop();
  fs::remove_all(root);
}

}  // namespace
