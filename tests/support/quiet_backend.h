// A storefront backend with no service behind it and no stats, for a test
// to build on: it keeps nothing, has no achievements and answers every
// online call "not online". A test overrides what it looks at.
#pragma once

#include <cstdint>
#include <string>

#include "storefront/storefront.h"

namespace testsupport {

class QuietBackend : public storefront::NotOnlineBackend {
 public:
  bool Init(const storefront::Config&, storefront::Client&) override { return true; }
  void Shutdown() override {}
  uint64_t UserId() const override { return 1; }
  uint32_t ServerRealTime() const override { return 0; }
  std::string CurrentBetaName() const override { return {}; }
  std::string UiLanguage() const override { return "english"; }
  bool RequestCurrentStats() override { return false; }
  bool GetAchievement(const std::string&, bool*) const override { return false; }
  bool StoreStats() override { return true; }
  uint32_t AchievementCount() const override { return 0; }
  std::string AchievementName(uint32_t) const override { return {}; }
  bool GetStat(const std::string&, int32_t*) const override { return false; }
  bool GetStat(const std::string&, float*) const override { return false; }
  bool SetStat(const std::string&, int32_t) override { return false; }
  bool SetStat(const std::string&, float) override { return false; }
  bool IsPersistent() const override { return false; }
  bool SetAchievement(const std::string&) override { return false; }
};

}  // namespace testsupport
