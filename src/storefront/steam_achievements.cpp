/*
 * Turns the game's trophy numbers into achievement names, unlocks them through the storefront
 * client and awards achievement 0 once the others are unlocked. Unlocks asked for before the
 * statistics arrive sit in a queue, which the statistics callback empties through the same path as
 * direct unlocks. Each stored achievement triggers another look at the completion award. A
 * process-wide pointer, the ready flag and the start-up state live here too, and an exit handler
 * takes the object down before the storefront.
 */
#include "storefront/steam_achievements.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <cstdlib>

namespace vrk {
namespace {

SteamAchievements* g_achievements = nullptr;
std::atomic<bool> g_ready{false};
// Reads as failed until start-up reports otherwise.
std::atomic<int32_t> g_init_state{kStorefrontFailed};
bool g_exit_handler_installed = false;
std::atomic<std::FILE*> g_log_stream{nullptr};

}  // namespace

// The handlers capture this, so the object must not be moved or outlive its client; the destructor
// withdraws them.
SteamAchievements::SteamAchievements(storefront::Client& client) : client_(client) {
  subscriptions_[0] = client_.Subscribe(storefront::kUserStatsReceived,
                                        [this](const storefront::CallbackData& d) { OnUserStatsReceived(d); });
  subscriptions_[1] = client_.Subscribe(storefront::kUserStatsStored, [this](const auto&) { ++stored_; });
  subscriptions_[2] =
      client_.Subscribe(storefront::kUserAchievementStored, [this](const auto&) { OnAchievementStored(); });
}

void SteamAchievements::OnUserStatsReceived(const storefront::CallbackData& d) {
  ++received_;
  if (d.result == storefront::kResultOk) {
    // Set before the queue is emptied and left set by a later failed callback, so from here on
    // UnlockTrophy goes straight to Unlock.
    stats_received_ = true;
    std::vector<std::string> waiting;
    // Swapping leaves the member empty, so a second arrival of the statistics does not repeat
    // these unlocks.
    waiting.swap(pending_);
    for (const std::string& name : waiting) Unlock(name);
  }
  CheckCompletionAchievement();
}

void SteamAchievements::OnAchievementStored() {
  ++achievement_stored_;
  CheckCompletionAchievement();
}

std::string SteamAchievements::TrophyName(int32_t trophy_id) {
  // Room for the longest 32-bit value: "-2147483648" is 11 characters plus the terminator.
  char name[16];
  std::snprintf(name, sizeof name, "%03d", static_cast<int>(trophy_id));
  return name;
}

void SteamAchievements::UnlockTrophy(int32_t trophy_id) {
  const std::string name = TrophyName(trophy_id);
  if (stats_received_) {
    Unlock(name);
    return;
  }
  // The game's achievements number well under a hundred: a longer queue
  // than this is a caller gone wrong, not an award to keep.
  constexpr size_t kMaxPending = 256;
  if (pending_.size() < kMaxPending && std::find(pending_.begin(), pending_.end(), name) == pending_.end()) {
    pending_.push_back(name);
  }
}

void SteamAchievements::CheckCompletionAchievement() {
  const std::string award = AchievementName(0);
  // Stops the cycle: storing the award can bring another stored callback, which finds it unlocked
  // here and returns.
  if (award.empty() || IsUnlocked(award)) return;
  for (uint32_t i = 1; i < AchievementCount(); ++i) {
    const std::string name = AchievementName(i);
    if (name.empty() || !IsUnlocked(name)) return;
  }
  // A failed statistics callback also leads here, so the award waits until one has succeeded.
  // SetAchievement writes no log line, unlike Unlock.
  if (stats_received_) SetAchievement(award);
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

// The log line is written before the storefront is asked, so it records the attempt even when the
// unlock is refused.
bool SteamAchievements::Unlock(const std::string& name) {
  if (std::FILE* log = g_log_stream.load()) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    // The part of the second that time_t drops: 1234567 ms since the epoch gives 567.
    const int ms = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    std::tm local{};
    localtime_r(&t, &local);
    // tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    const std::string line = UnlockLogLine(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                           local.tm_min, local.tm_sec, ms);
    std::fprintf(log, "%s\r\n", line.c_str());
    std::fflush(log);
  }
  if (!client_.SetAchievement(name)) return false;
  return client_.StoreStats();
}

bool SteamAchievements::IsUnlocked(const std::string& name) const {
  bool achieved = false;
  // The flag counts only when the query itself succeeded.
  return client_.GetAchievement(name, &achieved) && achieved;
}

void SetStartupLogStream(std::FILE* stream) { g_log_stream = stream; }

std::string UnlockLogLine(int year, int month, int day, int hour, int minute, int second, int millisecond) {
  char buf[160];
  std::snprintf(buf, sizeof(buf), "[%04d/%02d/%02d %02d:%02d:%02d.%03d][%s:%d]UnlockAhievement", year, month, day,
                hour, minute, second, millisecond, "vrk::SteamAchievements::Unlock", 31);
  return buf;
}

SteamAchievements* GetSteamAchievements() { return g_achievements; }

int32_t GetAchievementsState() {
  if (g_achievements == nullptr) return 1;
  return g_achievements->StatsReceived() ? 0 : 2;
}

SteamAchievements* CreateSteamAchievements() {
  if (g_achievements == nullptr) g_achievements = new SteamAchievements(storefront::Default());
  // Registered once per process, even if the object is deleted and made again.
  if (!g_exit_handler_installed) {
    g_exit_handler_installed = true;
    std::atexit(ShutdownStorefrontLayer);
  }
  return g_achievements;
}

SteamAchievements* ReplaceSteamAchievements(SteamAchievements* object) {
  SteamAchievements* old = g_achievements;
  g_achievements = object;
  return old;
}

void SetStorefrontReady(bool ready) {
  g_ready = ready;
  g_init_state = ready ? kStorefrontReady : kStorefrontFailed;
}
bool IsStorefrontReady() { return g_ready.load(); }
// Changes the state alone; the ready flag keeps its value.
void SetStorefrontInitState(int32_t state) { g_init_state = state; }
int32_t GetStorefrontInitState() { return g_init_state.load(); }

void ShutdownStorefrontLayer() {
  // The object goes first because its destructor still unsubscribes from the client. Clearing the
  // pointer makes a second delete harmless.
  delete g_achievements;
  g_achievements = nullptr;
  g_ready = false;
  storefront::Shutdown();
}

}  // namespace vrk
