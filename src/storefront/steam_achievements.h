// Public header of src/storefront (namespace vrk).
// The game's achievements object and the storefront layer's start-up state.
// WinMain creates the object once the storefront has started; it listens for
// the three statistics callbacks and asks for the current statistics. The
// layer's own process-exit handler deletes it and shuts the storefront down.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "storefront/storefront.h"

namespace vrk {

class SteamAchievements {
 public:
  explicit SteamAchievements(storefront::Client& client);
  ~SteamAchievements();
  SteamAchievements(const SteamAchievements&) = delete;
  SteamAchievements& operator=(const SteamAchievements&) = delete;

  bool RequestStats();
  bool SetAchievement(const std::string& name);  // sets it and stores the statistics
  bool GetAchievement(const std::string& name, bool* achieved) const;
  uint32_t AchievementCount() const;
  std::string AchievementName(uint32_t index) const;  // empty when out of range

  // The game's calls: Unlock logs the unlock to the start-up log, sets the
  // achievement and stores the statistics (its result is the store's).
  bool Unlock(const std::string& name);
  // False as well when the storefront cannot tell: an achievement is never
  // taken for unlocked on a failed query.
  bool IsUnlocked(const std::string& name) const;

  // Unlocks achievement number trophy_id, named with at least three digits
  // ("007"; 1234 is "1234"). Until the statistics have arrived the unlock
  // waits in this object and is made when they do, so nothing the player
  // earned early in a run is lost.
  void UnlockTrophy(int32_t trophy_id);
  static std::string TrophyName(int32_t trophy_id);
  bool StatsReceived() const { return stats_received_; }
  // Unlocks waiting for the statistics.
  size_t PendingUnlockCount() const { return pending_.size(); }
  // Achievement 0 is the completion award: once every other achievement the
  // storefront lists is unlocked, it is unlocked too. Runs when the
  // statistics arrive and whenever an achievement was stored.
  void CheckCompletionAchievement();
  uint32_t GetCount() const { return AchievementCount(); }
  std::string GetName(uint32_t index) const { return AchievementName(index); }

  // How many of each callback arrived (the handlers do nothing else).
  int StatsReceivedCount() const { return received_; }
  int StatsStoredCount() const { return stored_; }
  int AchievementStoredCount() const { return achievement_stored_; }

 private:
  void OnUserStatsReceived(const storefront::CallbackData& d);
  void OnAchievementStored();

  storefront::Client& client_;
  storefront::SubscriptionId subscriptions_[3] = {0, 0, 0};
  bool stats_received_ = false;
  std::vector<std::string> pending_;
  int received_ = 0;
  int stored_ = 0;
  int achievement_stored_ = 0;
};

// Where Unlock writes its log line (null: nowhere). The start-up log's owner
// sets it; the stream is flushed after each line.
void SetStartupLogStream(std::FILE* stream);
// The log line's text for a local time (without the CR LF).
std::string UnlockLogLine(int year, int month, int day, int hour, int minute, int second, int millisecond);

// The process-wide achievements object (null before start-up made it).
SteamAchievements* GetSteamAchievements();
// The process-wide object's state: 1 when there is none, 2 while its
// statistics have not arrived, 0 when it is ready.
int32_t GetAchievementsState();
// Makes the object for the default client and installs the exit handler.
SteamAchievements* CreateSteamAchievements();
// Puts another object in its place (a test's, over a client of its own
// backend; null for none) and returns the one it replaces, which the caller
// then owns. The exit handler deletes whichever object is in place.
SteamAchievements* ReplaceSteamAchievements(SteamAchievements* object);

// Storefront layer state: ready once the storefront and the achievements
// object are up; the initialisation state is 0 when ready, 2 when it failed.
enum StorefrontInitState : int32_t { kStorefrontReady = 0, kStorefrontFailed = 2 };
void SetStorefrontReady(bool ready);
bool IsStorefrontReady();
void SetStorefrontInitState(int32_t state);
int32_t GetStorefrontInitState();

// Deletes the achievements object and shuts the storefront down; runs at
// process exit, and may be called earlier (later calls do nothing).
void ShutdownStorefrontLayer();

}  // namespace vrk
