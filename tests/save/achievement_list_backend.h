// A storefront backend for the save tests: it hands every achievement the
// game sets to a callback, answers the rest as a storefront that keeps
// nothing, and has no stats (a request for them is answered at once, with
// none).
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "support/quiet_backend.h"

class AchievementListBackend : public testsupport::QuietBackend {
 public:
  explicit AchievementListBackend(std::function<void(const std::string&)> on_set) : on_set_(std::move(on_set)) {}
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
  bool SetAchievement(const std::string& name) override {
    on_set_(name);
    return true;
  }

 private:
  std::function<void(const std::string&)> on_set_;
};
