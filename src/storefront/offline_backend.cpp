// Offline backend: one local user, no branch, the system clock as the
// server's; statistics requests and stores succeed at once and their
// callbacks arrive in the next callback run.
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "storefront/storefront.h"

namespace storefront {
namespace {

// Individual account, public universe: the id layout the store uses, with a
// fixed local account number.
constexpr uint64_t kLocalUserId = 0x0110000100000001ULL;

class OfflineBackend final : public Backend {
 public:
  bool Init(const Config& config, Client& client) override {
    client_ = &client;
    config_ = config;
    return true;
  }
  void Shutdown() override { client_ = nullptr; }
  uint64_t UserId() const override { return kLocalUserId; }
  uint32_t ServerRealTime() const override { return static_cast<uint32_t>(std::time(nullptr)); }
  std::string CurrentBetaName() const override { return std::string(); }
  std::string UiLanguage() const override { return "japanese"; }

  bool RequestCurrentStats() override {
    if (config_.fail_stats || client_ == nullptr) return false;
    CallbackData data;
    data.id = kUserStatsReceived;
    data.game_id = config_.app_id;
    data.user_id = kLocalUserId;
    client_->Queue(data);
    return true;
  }

  bool SetAchievement(const std::string& name) override {
    if (name.empty()) return false;
    if (achieved_.insert(name).second) unstored_.push_back(name);
    return true;
  }

  bool GetAchievement(const std::string& name, bool* achieved) const override {
    if (achieved != nullptr) *achieved = achieved_.count(name) != 0;
    return !name.empty();
  }

  bool StoreStats() override {
    if (client_ == nullptr) return false;
    CallbackData stored;
    stored.id = kUserStatsStored;
    stored.game_id = config_.app_id;
    stored.user_id = kLocalUserId;
    client_->Queue(stored);
    for (const std::string& name : unstored_) {
      CallbackData ach;
      ach.id = kUserAchievementStored;
      ach.game_id = config_.app_id;
      ach.user_id = kLocalUserId;
      ach.name = name;
      client_->Queue(ach);
    }
    unstored_.clear();
    return true;
  }

  uint32_t AchievementCount() const override { return static_cast<uint32_t>(achieved_.size()); }
  std::string AchievementName(uint32_t index) const override {
    if (index >= achieved_.size()) return std::string();
    auto it = achieved_.begin();
    std::advance(it, index);
    return *it;
  }

 private:
  Client* client_ = nullptr;
  Config config_;
  std::set<std::string> achieved_;
  std::vector<std::string> unstored_;
};

}  // namespace

std::unique_ptr<Backend> MakeOfflineBackend() { return std::make_unique<OfflineBackend>(); }

}  // namespace storefront
