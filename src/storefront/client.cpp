#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "storefront/storefront.h"

namespace storefront {

Client::Client(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {}

Client::~Client() { Shutdown(); }

bool Client::Init(const Config& config) {
  if (running_) return true;
  if (!backend_ || config.fail_init) return false;
  if (!backend_->Init(config, *this)) return false;
  running_ = true;
  return true;
}

bool Client::IsRunning() const { return running_; }

void Client::Shutdown() {
  if (!running_) return;
  backend_->Shutdown();
  running_ = false;
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.clear();
}

void Client::RunCallbacks() {
  std::vector<CallbackData> batch;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    batch.swap(queue_);
  }
  for (const CallbackData& data : batch) {
    std::vector<CallbackFn> targets;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (const Subscription& s : subscriptions_) {
        if (s.callback == data.id) targets.push_back(s.fn);
      }
    }
    // Called without the lock, so a handler may subscribe, unsubscribe or
    // make calls that queue further callbacks (delivered next run).
    for (const CallbackFn& fn : targets) fn(data);
  }
}

SubscriptionId Client::Subscribe(int32_t id, CallbackFn fn) {
  std::lock_guard<std::mutex> lock(mutex_);
  const SubscriptionId sub = next_subscription_++;
  subscriptions_.push_back(Subscription{sub, id, std::move(fn)});
  return sub;
}

void Client::Unsubscribe(SubscriptionId subscription) {
  std::lock_guard<std::mutex> lock(mutex_);
  subscriptions_.erase(std::remove_if(subscriptions_.begin(), subscriptions_.end(),
                                      [&](const Subscription& s) { return s.id == subscription; }),
                       subscriptions_.end());
}

void Client::Queue(const CallbackData& data) {
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.push_back(data);
}

uint64_t Client::UserId() const { return running_ ? backend_->UserId() : 0; }
uint32_t Client::ServerRealTime() const { return running_ ? backend_->ServerRealTime() : 0; }

bool Client::GetCurrentBetaName(char* buf, int size) const {
  if (buf == nullptr || size <= 0) return false;
  buf[0] = '\0';
  if (!running_) return false;
  const std::string name = backend_->CurrentBetaName();
  if (name.empty()) return false;
  const size_t n = std::min(name.size(), static_cast<size_t>(size - 1));
  std::memcpy(buf, name.data(), n);
  buf[n] = '\0';
  return true;
}

std::string Client::UiLanguage() const { return running_ ? backend_->UiLanguage() : std::string(); }

bool Client::RequestCurrentStats() { return running_ && backend_->RequestCurrentStats(); }
bool Client::SetAchievement(const std::string& name) { return running_ && backend_->SetAchievement(name); }
bool Client::GetAchievement(const std::string& name, bool* achieved) const {
  return running_ && backend_->GetAchievement(name, achieved);
}
bool Client::StoreStats() { return running_ && backend_->StoreStats(); }
uint32_t Client::AchievementCount() const { return running_ ? backend_->AchievementCount() : 0; }
std::string Client::AchievementName(uint32_t index) const {
  return running_ ? backend_->AchievementName(index) : std::string();
}

Client& Default() {
  static Client* client = new Client(MakeOfflineBackend());
  return *client;
}

bool Init(const Config& config) {
  Config effective = config;
  if (const char* fail = std::getenv("VRKGAME_STOREFRONT_FAIL")) {
    if (std::strcmp(fail, "init") == 0) effective.fail_init = true;
    if (std::strcmp(fail, "stats") == 0) effective.fail_stats = true;
  }
  return Default().Init(effective);
}

void RunCallbacks() { Default().RunCallbacks(); }
void Shutdown() { Default().Shutdown(); }

}  // namespace storefront
