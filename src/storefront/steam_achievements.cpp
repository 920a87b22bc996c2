#include "storefront/steam_achievements.h"

#include <atomic>
#include <cstdlib>

namespace vrk {
namespace {

SteamAchievements* g_achievements = nullptr;
std::atomic<bool> g_ready{false};
std::atomic<int32_t> g_init_state{kStorefrontFailed};
bool g_exit_handler_installed = false;

}  // namespace

SteamAchievements::SteamAchievements(storefront::Client& client) : client_(client) {
  subscriptions_[0] = client_.Subscribe(storefront::kUserStatsReceived, [this](const auto&) { ++received_; });
  subscriptions_[1] = client_.Subscribe(storefront::kUserStatsStored, [this](const auto&) { ++stored_; });
  subscriptions_[2] =
      client_.Subscribe(storefront::kUserAchievementStored, [this](const auto&) { ++achievement_stored_; });
}

SteamAchievements::~SteamAchievements() {
  for (storefront::SubscriptionId sub : subscriptions_) {
    if (sub != 0) client_.Unsubscribe(sub);
  }
}

bool SteamAchievements::RequestStats() { return client_.RequestCurrentStats(); }

bool SteamAchievements::SetAchievement(const std::string& name) {
  return client_.SetAchievement(name) && client_.StoreStats();
}

bool SteamAchievements::GetAchievement(const std::string& name, bool* achieved) const {
  return client_.GetAchievement(name, achieved);
}

uint32_t SteamAchievements::AchievementCount() const { return client_.AchievementCount(); }
std::string SteamAchievements::AchievementName(uint32_t index) const { return client_.AchievementName(index); }

SteamAchievements* GetSteamAchievements() { return g_achievements; }

SteamAchievements* CreateSteamAchievements() {
  if (g_achievements == nullptr) g_achievements = new SteamAchievements(storefront::Default());
  if (!g_exit_handler_installed) {
    g_exit_handler_installed = true;
    std::atexit(ShutdownStorefrontLayer);
  }
  return g_achievements;
}

void SetStorefrontReady(bool ready) {
  g_ready = ready;
  g_init_state = ready ? kStorefrontReady : kStorefrontFailed;
}
bool IsStorefrontReady() { return g_ready.load(); }
void SetStorefrontInitState(int32_t state) { g_init_state = state; }
int32_t GetStorefrontInitState() { return g_init_state.load(); }

void ShutdownStorefrontLayer() {
  delete g_achievements;
  g_achievements = nullptr;
  g_ready = false;
  storefront::Shutdown();
}

}  // namespace vrk
