// A storefront backend for the save tests: it hands every achievement the
// game sets to a callback, answers the rest as a storefront that keeps
// nothing, and has no stats (a request for them is answered at once, with
// none).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "storefront/storefront.h"

class AchievementListBackend : public storefront::NotOnlineBackend {
 public:
  explicit AchievementListBackend(std::function<void(const std::string&)> on_set) : on_set_(std::move(on_set)) {}
  bool Init(const storefront::Config&, storefront::Client&) override { return true; }
  void Shutdown() override {}
  uint64_t UserId() const override { return 1; }
  uint32_t ServerRealTime() const override { return 0; }
  std::string CurrentBetaName() const override { return {}; }
  std::string UiLanguage() const override { return "english"; }
  bool RequestCurrentStats() override {
    storefront::CallbackData received;
    received.id = storefront::kUserStatsReceived;
    attached_client()->Queue(received);
    return true;
  }
  bool GetAchievement(const std::string&, bool* achieved) const override {
    *achieved = false;
    return true;
  }
  bool StoreStats() override { return true; }
  uint32_t AchievementCount() const override { return 0; }
  std::string AchievementName(uint32_t) const override { return {}; }
  bool GetStat(const std::string&, int32_t*) const override { return false; }
  bool GetStat(const std::string&, float*) const override { return false; }
  bool SetStat(const std::string&, int32_t) override { return false; }
  bool SetStat(const std::string&, float) override { return false; }
  bool IsPersistent() const override { return false; }
  bool SetAchievement(const std::string& name) override {
    on_set_(name);
    return true;
  }

 private:
  std::function<void(const std::string&)> on_set_;
};
