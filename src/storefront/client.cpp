/*
 * Stands between the game and whichever backend it plays on, with one running switch and one set
 * of queues. While the client is not running, calls meant for the backend are refused or answered
 * empty; after a successful Init they go through. Answers come back the other way: the backend
 * calls Queue for events and QueueCallResult for the answer to one call, and RunCallbacks hands
 * both to the game's handlers on the thread that calls it. The mutex covers queues, subscriptions
 * and handlers, and is not held while a handler or the backend runs.
 */
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "storefront/peer_backends.h"
#include "storefront/storefront.h"

namespace storefront {

Client::Client(std::unique_ptr<Backend> backend) : backend_(std::move(backend)) {}

Client::~Client() { Shutdown(); }

namespace {

// What a client that is not running answers: refusals, with no call results
// (a handle of 0 already says the call was refused). Its statistics and
// achievement refusals are a peer-only backend's.
class StoppedServices final : public PeerOnlyBackend {
 public:
  bool Init(const Config& config, Client& client) override { return false; }
  void Shutdown() override {}
  uint64_t UserId() const override { return 0; }
  uint32_t ServerRealTime() const override { return 0; }
  std::string UiLanguage() const override { return {}; }
  std::string GetPersonaName() override { return {}; }
  bool SetPersonaName(const std::string& name) override { return false; }
  std::string GetFriendPersonaName(uint64_t user) override { return {}; }
};

// Allocated once and not deleted, so a reference from Services stays usable even while static
// objects are being destroyed at exit.
StoppedServices& Stopped() {
  static StoppedServices* stopped = new StoppedServices();
  return *stopped;
}

}  // namespace

// The choice is made on each call: a reference taken before Init keeps refusing after it, and one
// taken while running goes on naming the real backend after Shutdown. Ask again rather than store
// what this gives.
Backend& Client::Services() { return running_ ? *backend_ : static_cast<Backend&>(Stopped()); }
Lobbies& Client::lobbies() { return Services(); }
LobbyChat& Client::chat() { return Services(); }
Friends& Client::friends() { return Services(); }
NetUtils& Client::net_utils() { return Services(); }
NetMessages& Client::messages() { return Services(); }
Leaderboards& Client::leaderboards() { return Services(); }
RemoteStorage& Client::remote_storage() { return Services(); }

bool Client::Init(const Config& config) {
  if (running_) return true;
  if (!backend_ || config.fail_init) return false;
  // Set before the backend starts, so it is in place during the backend's own Init. When that Init
  // fails, running_ stays false: Init may be tried again, and Shutdown does nothing.
  backend_->attached_client_ = this;
  if (!backend_->Init(config, *this)) return false;
  running_ = true;
  return true;
}

bool Client::IsRunning() const { return running_; }

bool Client::ReplaceBackend(std::unique_ptr<Backend> backend) {
  if (running_ || !backend) return false;
  backend_ = std::move(backend);
  return true;
}

// The backend stops first, so whatever it queues while stopping is cleared with the rest below.
// Subscriptions and the handle counter are kept: handlers subscribed once still work after another
// Init, and new calls go on counting from where the old ones ended.
void Client::Shutdown() {
  if (!running_) return;
  backend_->Shutdown();
  running_ = false;
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.clear();
  results_.clear();
  result_handlers_.clear();
}

// Events go out first, then call results. Since results_ is looked at after the events, an answer
// queued by an event handler's own call is delivered in the same run if its handler is registered
// by then; an event queued by that handler waits for the next run.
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
  std::vector<std::pair<CallbackFn, CallbackData>> answers;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<PendingResult> waiting;
    // A handler answers one result and is removed with it. A result nobody has asked about yet
    // goes to waiting and stays in order, so OnCallResult may come after the answer has arrived.
    // With results for calls 5 and 6 and a handler for 6 only, 6 is answered and 5 is kept.
    for (PendingResult& r : results_) {
      auto h = std::find_if(result_handlers_.begin(), result_handlers_.end(),
                            [&](const auto& entry) { return entry.first == r.call; });
      if (h == result_handlers_.end()) {
        waiting.push_back(std::move(r));
        continue;
      }
      answers.emplace_back(std::move(h->second), std::move(r.data));
      result_handlers_.erase(h);
    }
    results_.swap(waiting);
  }
  for (auto& [fn, data] : answers) fn(data);
}

CallHandle Client::NewCall() {
  std::lock_guard<std::mutex> lock(mutex_);
  return next_call_++;
}

// The id and handle are written over whatever data carries, so a backend need not fill them in.
// Handle 0 marks a refused call, which gets no answer.
void Client::QueueCallResult(CallHandle call, int32_t id, const CallbackData& data) {
  if (call == 0) return;
  std::lock_guard<std::mutex> lock(mutex_);
  PendingResult r{call, data};
  r.data.id = id;
  r.data.call = call;
  results_.push_back(std::move(r));
}

void Client::OnCallResult(CallHandle call, CallbackFn fn) {
  if (call == 0) return;
  std::lock_guard<std::mutex> lock(mutex_);
  result_handlers_.emplace_back(call, std::move(fn));
}

// Removes both halves: the handler, and an answer that has already arrived, which would otherwise
// wait in results_ until Shutdown.
void Client::CancelCallResult(CallHandle call) {
  std::lock_guard<std::mutex> lock(mutex_);
  result_handlers_.erase(std::remove_if(result_handlers_.begin(), result_handlers_.end(),
                                        [&](const auto& entry) { return entry.first == call; }),
                         result_handlers_.end());
  results_.erase(std::remove_if(results_.begin(), results_.end(),
                                [&](const PendingResult& r) { return r.call == call; }),
                 results_.end());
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

// Once the arguments pass, the buffer is made an empty string before anything else can fail. A
// name that does not fit is cut: "public" into 5 bytes gives "publ" and the terminator.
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

bool Client::GetStat(const std::string& name, int32_t* value) const {
  return running_ && backend_->GetStat(name, value);
}
bool Client::GetStat(const std::string& name, float* value) const {
  return running_ && backend_->GetStat(name, value);
}
bool Client::SetStat(const std::string& name, int32_t value) { return running_ && backend_->SetStat(name, value); }
bool Client::SetStat(const std::string& name, float value) { return running_ && backend_->SetStat(name, value); }
bool Client::IsPersistent() const { return running_ && backend_->IsPersistent(); }

void Client::ActivateGameOverlay(const std::string& dialog) {
  if (!running_) return;
  if (dialog == "LobbyInvite") invite_dialog_asked_.store(true);
  backend_->ActivateGameOverlay(dialog);
}

void Client::AcceptLobbyInvite(uint64_t lobby, uint64_t inviter) {
  if (!running_ || !IsLobbyIdValue(lobby)) return;
  CallbackData d;
  d.id = kGameLobbyJoinRequested;
  d.lobby_id = lobby;
  d.user_id = inviter;
  Queue(d);
}

bool Client::ShowGamepadTextInput(int32_t input_mode, int32_t line_mode, const std::string& description,
                                  uint32_t max_chars, const std::string& existing_text) {
  return running_ && backend_->ShowGamepadTextInput(input_mode, line_mode, description, max_chars, existing_text);
}

uint32_t Client::GetEnteredGamepadTextLength() {
  if (!running_) return 0;
  const std::string text = backend_->EnteredGamepadText();
  // Counts the terminator, so five characters give 6, the smallest size GetEnteredGamepadTextInput
  // accepts for them; no text gives 0. The cap before the + 1 keeps the sum from wrapping to 0.
  return text.empty() ? 0 : static_cast<uint32_t>(std::min<size_t>(text.size(), UINT32_MAX - 1) + 1);
}

bool Client::GetEnteredGamepadTextInput(char* text, uint32_t size) {
  if (!running_ || text == nullptr) return false;
  const std::string entered = backend_->EnteredGamepadText();
  if (entered.empty() || entered.size() >= size) return false;
  std::memcpy(text, entered.c_str(), entered.size() + 1);
  return true;
}
void Client::SetPlayedWith(uint64_t user) {
  if (running_) backend_->SetPlayedWith(user);
}

bool Client::SendP2PPacket(uint64_t user, const void* data, uint32_t size, P2PSend type, int32_t channel) {
  if (!running_ || (!data && size > 0)) return false;
  return backend_->SendP2PPacket(user, data, size, type, channel);
}

bool Client::IsP2PPacketAvailable(uint32_t* size, int32_t channel) {
  uint32_t ignored = 0;
  // Backends may write through size without checking it, since a null pointer is replaced here;
  // the value is zeroed even when the call is refused.
  if (!size) size = &ignored;
  *size = 0;
  return running_ && backend_->IsP2PPacketAvailable(size, channel);
}

bool Client::ReadP2PPacket(void* buffer, uint32_t capacity, uint32_t* size, uint64_t* sender, int32_t channel) {
  uint32_t ignored_size = 0;
  uint64_t ignored_sender = 0;
  if (!size) size = &ignored_size;
  if (!sender) sender = &ignored_sender;
  *size = 0;
  *sender = 0;
  // No buffer means no room, so the backend is not told it may write bytes through a null pointer.
  if (!buffer) capacity = 0;
  return running_ && backend_->ReadP2PPacket(buffer, capacity, size, sender, channel);
}

bool Client::AcceptP2PSessionWithUser(uint64_t user) { return running_ && backend_->AcceptP2PSessionWithUser(user); }
bool Client::CloseP2PSessionWithUser(uint64_t user) { return running_ && backend_->CloseP2PSessionWithUser(user); }
bool Client::DescribePeerPath(uint64_t user, PeerPathInfo* info) {
  return running_ && info != nullptr && backend_->DescribePeerPath(user, info);
}

Client& Default() {
  // Kept until the process ends without being destroyed, so no shutdown happens on its own:
  // Shutdown has to be called.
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
