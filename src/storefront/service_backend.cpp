// The backend in front of our own online service.
//
// Two threads of its own: one runs the requests in the order the game made
// them (each a unary call with a deadline), the other holds the session's
// event stream open. Replies and events change the lobby cache under one
// mutex and queue their callbacks and call results; the game's getters read
// the cache, so no getter ever waits on the network.
//
// The server is trusted only by its certificate's fingerprint, which must be
// the one the settings name; it must also be the identity the server signs
// its sign-in challenges under. Everything the server sends is bounded
// before it is kept: a reply or event out of bounds is dropped whole.
#include <sodium.h>

#include <grpcpp/grpcpp.h>
#include <grpcpp/security/tls_certificate_verifier.h>
#include <grpcpp/security/tls_credentials_options.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "storefront/lobby_filters.h"
#include "storefront/service_peers.h"
#include "storefront/storefront.h"
#include "vrkgame_service.grpc.pb.h"
#include "vrkgame_storage.grpc.pb.h"

namespace storefront {

namespace {

namespace svc = vrkgame::service;

using Fingerprint = std::array<uint8_t, 32>;

// Largest message the server may send; every field is bounded again below.
constexpr int kMaxServerMessageBytes = 4 << 20;
// Signed, because it is compared with the data_size() of protobuf messages. The same limit holds
// for a lobby's own data and for the data of one member in it.
constexpr int kMaxLobbyDataKeys = 256;
constexpr size_t kMaxChatKept = 64;          // chat entries kept per lobby
constexpr size_t kMaxLobbiesSeen = 512;      // listed lobbies whose data we keep
constexpr size_t kMaxPersonasKept = 4096;
constexpr int kMaxSignInWaitMs = 60000;
// The service's limits for statistics and achievements.
constexpr size_t kMaxServiceStatNameBytes = 128;
constexpr int kMaxStatsSent = 1000;

// SHA-256 of the DER inside a PEM certificate.
bool PemFingerprint(const std::string& pem, Fingerprint* out) {
  static const std::string kBegin = "-----BEGIN CERTIFICATE-----";
  static const std::string kEnd = "-----END CERTIFICATE-----";
  const size_t begin = pem.find(kBegin);
  if (begin == std::string::npos) return false;
  const size_t body = begin + kBegin.size();
  const size_t end = pem.find(kEnd, body);
  // The search for the end marker starts behind the begin marker, so end is not below body and the
  // subtraction cannot wrap. More than 64 KiB between the markers is refused before a buffer is
  // made for it.
  if (end == std::string::npos || end - body > 64 * 1024) return false;
  // Four base64 characters carry three bytes, so 1000 characters need at most 750; the 3 on top
  // covers the rounding of the division. Line breaks are counted as well, which makes the buffer
  // larger than needed, not smaller.
  std::vector<uint8_t> der((end - body) * 3 / 4 + 3);
  size_t der_size = 0;
  // The whitespace list lets the decoder step over the PEM line breaks. With no end pointer
  // passed, sodium fails if it stops before the end of the text, so a stray character in the block
  // makes the certificate unreadable instead of giving the hash of a part.
  if (sodium_base642bin(der.data(), der.size(), pem.data() + body, end - body, " \t\r\n", &der_size, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0) {
    return false;
  }
  crypto_hash_sha256(out->data(), der.data(), der_size);
  return true;
}

// Accepts exactly the pinned certificate, whoever signed it and whatever
// host name it carries: the pin is the whole of the trust.
class PinnedCertificate final : public grpc::experimental::ExternalCertificateVerifier {
 public:
  explicit PinnedCertificate(Fingerprint pin) : pin_(pin) {}
  // Answers at once: the outcome goes into sync_status, and returning true tells gRPC that the
  // check is finished. The callback argument is therefore left uncalled, and Cancel has nothing to
  // stop.
  bool Verify(grpc::experimental::TlsCustomVerificationCheckRequest* request, std::function<void(grpc::Status)>,
              grpc::Status* sync_status) override {
    const grpc::string_ref cert = request->peer_cert();
    Fingerprint got{};
    if (!PemFingerprint(std::string(cert.data(), cert.size()), &got) ||
        sodium_memcmp(got.data(), pin_.data(), got.size()) != 0) {
      *sync_status = grpc::Status(grpc::StatusCode::UNAUTHENTICATED, "not the certificate the settings trust");
    } else {
      *sync_status = grpc::Status::OK;
    }
    return true;
  }
  void Cancel(grpc::experimental::TlsCustomVerificationCheckRequest*) override {}

 private:
  Fingerprint pin_;
};

bool KeyValueFits(const svc::KeyValue& kv) {
  return !kv.key().empty() && kv.key().size() <= kMaxLobbyKeyBytes && kv.value().size() <= kMaxLobbyValueBytes;
}

// A lobby as the server describes it, within the limits the game keeps.
bool SnapshotFits(const svc::LobbySnapshot& lobby) {
  // The id, the member limit and both list lengths are tested before the loops below, which bounds
  // the work of the loops. A member limit of 0 passes.
  if (!IsLobbyIdValue(lobby.lobby_id()) || lobby.member_limit() < 0 || lobby.member_limit() > kMaxLobbyMembers ||
      lobby.members_size() > kMaxLobbyMembers || lobby.data_size() > kMaxLobbyDataKeys) {
    return false;
  }
  for (const svc::KeyValue& kv : lobby.data()) {
    if (!KeyValueFits(kv)) return false;
  }
  // One bad member or pair refuses the whole snapshot, so a caller does not store a part of one;
  // it answers with a failure, passes the lobby over or ignores the event.
  for (const svc::LobbyMember& m : lobby.members()) {
    if (!IsValidStorefrontId(m.account_id()) || m.persona_name().size() > kMaxPersonaNameBytes ||
        m.data_size() > kMaxLobbyDataKeys) {
      return false;
    }
    for (const svc::KeyValue& kv : m.data()) {
      if (!KeyValueFits(kv)) return false;
    }
  }
  return true;
}

// The pointer leads into the message itself and does not outlive a change to it, so callers copy
// the string while they still hold mutex_. Null means the key is absent, which differs from a key
// present with an empty value. If a key was sent twice, the first one counts.
const std::string* FindValue(const google::protobuf::RepeatedPtrField<svc::KeyValue>& data, const std::string& key) {
  for (const svc::KeyValue& kv : data) {
    if (kv.key() == key) return &kv.value();
  }
  return nullptr;
}

// Replaces the first pair with this key, the one FindValue would read, and adds a pair only when
// there is none. Setting the same key twice therefore leaves one pair with the second value.
void PutValue(google::protobuf::RepeatedPtrField<svc::KeyValue>* data, const std::string& key,
              const std::string& value) {
  for (svc::KeyValue& kv : *data) {
    if (kv.key() == key) {
      kv.set_value(value);
      return;
    }
  }
  svc::KeyValue* kv = data->Add();
  kv->set_key(key);
  kv->set_value(value);
}

// Returns a pointer into the snapshot. Adding or removing members may leave it dangling, so it is
// used under mutex_ and not kept.
svc::LobbyMember* FindMember(svc::LobbySnapshot* lobby, uint64_t user) {
  for (svc::LobbyMember& m : *lobby->mutable_members()) {
    if (m.account_id() == user) return &m;
  }
  return nullptr;
}

// The cast carries the number over unchanged, so the values of the two enums have to agree; a
// comparison added to one needs the same number in the other.
svc::Comparison ToComparison(LobbyComparison c) { return static_cast<svc::Comparison>(static_cast<int32_t>(c)); }

struct ChatEntry {
  int32_t id = 0;
  uint64_t sender = 0;
  std::string bytes;
};

// A cached lobby is in one of two states. With member set we are in it, and its chat is collected.
// Otherwise it was listed or asked about, and its data can be read until SeeLocked pushes it out;
// a higher seen_order was seen later.
struct KnownLobby {
  svc::LobbySnapshot snapshot;
  bool member = false;
  std::deque<ChatEntry> chat;
  uint64_t seen_order = 0;
};

class ServiceBackend final : public Backend {
 public:
  // The offline backend is made whatever the settings say: it keeps the statistics and
  // achievements, answers for clock and language, and supplies the user id while no account is
  // known.
  explicit ServiceBackend(const ServiceConfig& config) : config_(config), offline_(MakeOfflineBackend()) {}
  ~ServiceBackend() override { Shutdown(); }

  // The order matters to the threads: offline backend, pin and key, channel and stubs, flags,
  // peers, remembered id, and then the two threads. False is returned only when the offline
  // backend fails. An unusable service leaves configured_ false, and requests are then answered
  // with a failure instead of being sent.
  bool Init(const Config& config, Client& client) override {
    client_ = &client;
    app_id_ = config.app_id;
    if (!offline_->Init(config, client)) return false;
    // The name the player chose; without one the account keeps the name
    // it has (a new account is "Player").
    asked_name_ = CutPersonaName(config_.persona_name);
    persona_name_ = asked_name_.empty() ? std::string("Player") : asked_name_;
    std::string error;
    // Pin runs first, so without a usable server setting no device key is read or made.
    if (!Pin(&error) || !LoadOrCreateDeviceKey(config.save_dir, &key_, &error)) {
      // The game goes on offline; the player is told why.
      std::fprintf(stderr, "storefront: the online service cannot be used: %s\n", error.c_str());
      return true;
    }
    grpc::experimental::TlsChannelCredentialsOptions options;
    options.set_verify_server_certs(false);  // the pin below is stricter than any chain
    options.set_check_call_host(false);
    options.set_certificate_verifier(grpc::experimental::ExternalCertificateVerifier::Create<PinnedCertificate>(pin_));
    grpc::ChannelArguments args;
    args.SetMaxReceiveMessageSize(kMaxServerMessageBytes);
    args.SetMaxSendMessageSize(kMaxServerMessageBytes);
    // Making the channel does not connect yet; gRPC connects when a call needs it, so a server
    // that is away shows up in TrySignIn and not here. Both stubs and the peers share this one
    // channel.
    channel_ = grpc::CreateCustomChannel(config_.address, grpc::experimental::TlsCredentials(options), args);
    stub_ = svc::GameService::NewStub(channel_);
    data_stub_ = svc::DataService::NewStub(channel_);
    // Both flags must be set before the first Post below. With configured_ still false, Post would
    // run SignIn right here on the caller's thread instead of handing it to the worker.
    stopping_ = false;
    configured_ = true;
    // peers_ is set before the worker and event threads exist and is not replaced afterwards,
    // which is why the methods below test and use it without taking mutex_.
    StartPeers(client);
    account_path_ = config.save_dir + "/device.account";
    remembered_ = ReadRememberedAccount(account_path_);
    worker_ = std::thread([this] { RunRequests(); });
    events_ = std::thread([this] { RunEvents(); });
    Post([this] { SignIn(); });
    if (remembered_ == 0) {
      // The first sign-in of a save folder names its user (the per-user save
      // folder follows the id): it is waited for, within the deadline.
      std::unique_lock<std::mutex> lock(mutex_);
      // This wait has no time limit of its own. It ends because SignIn counts an attempt whether
      // it succeeded or not, and the three steps of TrySignIn (challenge, sign-in, opening the
      // event stream) each stop at the deadline. After a failed attempt the game starts with the
      // offline id.
      wake_.wait(lock, [this] { return sign_in_attempts_ > 0; });
    }
    return true;
  }

  // Runs again from the destructor after the game has called it. The network part is entered only
  // while configured_ is set and clears that flag at its end, so the threads are joined and the
  // sign-out is sent once.
  void Shutdown() override {
    if (configured_) {
      // The peers ask the backend's state on a thread of their own: they go
      // first, with no lock held.
      if (peers_) peers_->Stop();
      {
        // The flag and the cancel belong under one lock: either the event thread has published its
        // context, and it is cancelled here, or it sees stopping_ before it makes one. Without the
        // cancel its Read could block for as long as the server keeps the stream open.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        if (stream_context_) stream_context_->TryCancel();
      }
      wake_.notify_all();
      if (worker_.joinable()) worker_.join();
      if (events_.joinable()) events_.join();
      // Only this thread is left.
      if (have_session_) {
        // A last word so the others see us leave now, not after a grace.
        svc::SignOutRequest request;
        *request.mutable_session() = session_;
        svc::SignOutReply reply;
        grpc::ClientContext context;
        // One second and not the configured deadline, so that a server that no longer answers does
        // not hold up the end of the game for longer.
        context.set_deadline(std::chrono::system_clock::now() + std::chrono::milliseconds(1000));
        stub_->SignOut(&context, request, &reply);
      }
      std::lock_guard<std::mutex> lock(mutex_);
      signed_in_ = false;
      have_session_ = false;
      lobbies_.clear();
      current_ = 0;
      configured_ = false;
    }
    // The secret key is wiped only here because SignIn signs with it on the worker, which was
    // joined above.
    sodium_memzero(&key_, sizeof key_);
    offline_->Shutdown();
  }

  // The account's id, known from the last sign-in of this save folder even
  // while the service is away, so that what the game keeps per user stays
  // in one place.
  uint64_t UserId() const override {
    // Three sources in order: the live session, the id kept from the last sign-in, the offline
    // backend's id. This takes mutex_, so it must not be called with that lock held.
    std::lock_guard<std::mutex> lock(mutex_);
    if (signed_in_) return session_.account_id();
    return remembered_ != 0 ? remembered_ : offline_->UserId();
  }
  uint32_t ServerRealTime() const override { return offline_->ServerRealTime(); }
  std::string CurrentBetaName() const override { return offline_->CurrentBetaName(); }
  std::string UiLanguage() const override { return offline_->UiLanguage(); }
  // Statistics and achievements: the save folder's file keeps them as in
  // single play, and while signed in the account's values on the service
  // follow. A request reads the service's values into the file's; a store
  // sends what changed since, made on the version last read, and a store
  // made on older values (another device stored first) is refused with
  // code 8 and the service's values taken in its place. Without the
  // service both go to the file alone, and what changed goes up with the
  // next store that reaches it.
  bool RequestCurrentStats() override {
    // Signed out, the file answers and its result is returned. Signed in, true says only that the
    // request is queued, and kUserStatsReceived tells the outcome.
    if (!SignedIn()) {
      std::lock_guard<std::mutex> lock(stats_mutex_);
      return offline_->RequestCurrentStats();
    }
    Post([this] {
      svc::GetStatsRequest request;
      svc::GetStatsReply reply;
      CallbackData received;
      bool read = false;
      // stats_mutex_ is taken only after the answer is in. Held over the call, it would stop the
      // game's GetStat and SetStat for up to the deadline.
      if (Ask(&request, [&](grpc::ClientContext* c) { return data_stub_->GetStats(c, request, &reply); },
              &received) &&
          reply.result() == svc::RESULT_OK) {
        std::lock_guard<std::mutex> lock(stats_mutex_);
        TakeServiceValues(reply.version(), reply.stats(), reply.achievements());
        read = true;
      }
      std::lock_guard<std::mutex> lock(stats_mutex_);
      // UserId takes mutex_ inside stats_mutex_. This is the nesting order the class uses; taking
      // stats_mutex_ while holding mutex_ could deadlock against it.
      if (read) {
        CallbackData d;
        d.id = kUserStatsReceived;
        d.game_id = app_id_;
        d.user_id = UserId();
        client_->Queue(d);
      } else if (!offline_->RequestCurrentStats()) {
        CallbackData d;
        d.id = kUserStatsReceived;
        d.result = kResultFail;
        d.user_id = UserId();
        client_->Queue(d);
      }
    });
    return true;
  }
  bool SetAchievement(const std::string& name) override {
    std::lock_guard<std::mutex> lock(stats_mutex_);
    bool had = false;
    // The state before the change decides whether the name goes on the unsent list: an achievement
    // the file already held is not listed again.
    offline_->GetAchievement(name, &had);
    if (!offline_->SetAchievement(name)) return false;
    if (!had) unsent_achievements_.insert(name);
    return true;
  }
  bool GetAchievement(const std::string& name, bool* achieved) const override {
    std::lock_guard<std::mutex> lock(stats_mutex_);
    return offline_->GetAchievement(name, achieved);
  }
  bool StoreStats() override {
    if (!SignedIn()) {
      std::lock_guard<std::mutex> lock(stats_mutex_);
      return offline_->StoreStats();
    }
    // Signed in, true means queued. StoreOnService does the sending and, unless the service
    // refuses the store as stale, has the file stored as well.
    Post([this] { StoreOnService(); });
    return true;
  }
  uint32_t AchievementCount() const override {
    std::lock_guard<std::mutex> lock(stats_mutex_);
    return offline_->AchievementCount();
  }
  std::string AchievementName(uint32_t index) const override {
    std::lock_guard<std::mutex> lock(stats_mutex_);
    return offline_->AchievementName(index);
  }
  bool GetStat(const std::string& name, int32_t* value) const override {
    std::lock_guard<std::mutex> lock(stats_mutex_);
    return offline_->GetStat(name, value);
  }
  bool GetStat(const std::string& name, float* value) const override {
    std::lock_guard<std::mutex> lock(stats_mutex_);
    return offline_->GetStat(name, value);
  }
  bool SetStat(const std::string& name, int32_t value) override {
    std::lock_guard<std::mutex> lock(stats_mutex_);
    // The file must accept the value before it is listed as unsent. The list holds one value for a
    // name, so setting a stat to 5 and then to 6 before a store sends the 6 alone.
    if (!StatNameFits(name) || !offline_->SetStat(name, value)) return false;
    svc::StatValue v;
    v.set_name(name);
    v.set_int_value(value);
    unsent_stats_[name] = v;
    return true;
  }
  bool SetStat(const std::string& name, float value) override {
    std::lock_guard<std::mutex> lock(stats_mutex_);
    // NaN and the infinities are stopped before they reach the file or the unsent list, just as
    // TakeServiceValues passes them over when they come from the service.
    if (!StatNameFits(name) || !std::isfinite(value) || !offline_->SetStat(name, value)) return false;
    svc::StatValue v;
    v.set_name(name);
    v.set_float_value(value);
    unsent_stats_[name] = v;
    return true;
  }
  bool IsPersistent() const override { return offline_->IsPersistent(); }

  // ---- Leaderboards and files, over the records service ----
  CallHandle FindLeaderboard(const std::string& name) override {
    return FindBoard(name, false, BoardSort::kNone, BoardDisplay::kNone);
  }
  CallHandle FindOrCreateLeaderboard(const std::string& name, BoardSort sort, BoardDisplay display) override {
    return FindBoard(name, true, sort, display);
  }
  std::string GetLeaderboardName(uint64_t board) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // A board is known here once a find has succeeded in this run; for other handles the name is
    // empty and the count below is 0. The count comes from the find or from the latest download
    // and is not a live number.
    auto it = boards_.find(board);
    return it == boards_.end() ? std::string() : it->second.name;
  }
  int32_t GetLeaderboardEntryCount(uint64_t board) override {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = boards_.find(board);
    return it == boards_.end() ? 0 : it->second.entry_count;
  }
  CallHandle UploadLeaderboardScore(uint64_t board, UploadMethod method, int32_t score, const int32_t* details,
                                    int32_t count) override {
    // The handle is made before the job is posted because, without a service, the job runs inside
    // Post and queues its result before this method has returned.
    const CallHandle call = client_->NewCall();
    svc::UploadScoreRequest request;
    request.set_board_id(board);
    request.set_method(static_cast<svc::UploadMethod>(method));
    request.set_score(score);
    // The details are copied on the caller's thread, since the job may run when the caller's array
    // is gone. A bad count or a null array is remembered in fits and answered as
    // kResultInvalidParam through the call result, so the returned handle is still resolved.
    const bool fits = count >= 0 && count <= kMaxBoardDetails && (count == 0 || details != nullptr);
    for (int32_t i = 0; fits && i < count; ++i) request.add_details(details[i]);
    Post([this, call, board, score, fits, request]() mutable {
      CallbackData result;
      result.board = board;
      result.score = score;
      result.result = kResultInvalidParam;
      svc::UploadScoreReply reply;
      if (fits && Ask(&request, [&](grpc::ClientContext* c) { return data_stub_->UploadScore(c, request, &reply); },
                      &result)) {
        // Ask succeeding means only that an answer came; whether the score was taken is the
        // server's own result, passed on as it is.
        result.result = reply.result();
        result.value = reply.score_changed() ? 1 : 0;
        result.rank_new = reply.global_rank_new();
        result.rank_previous = reply.global_rank_previous();
      }
      client_->QueueCallResult(call, kLeaderboardScoreUploaded, result);
    });
    return call;
  }
  CallHandle DownloadLeaderboardEntries(uint64_t board, BoardRequest request, int32_t start, int32_t end) override {
    svc::DownloadEntriesRequest req;
    req.set_board_id(board);
    req.set_kind(static_cast<svc::DownloadKind>(request));
    req.set_start(start);
    req.set_end(end);
    return Download(board, [this, req](svc::DownloadEntriesReply* reply, CallbackData* result) mutable {
      return Ask(&req, [&](grpc::ClientContext* c) { return data_stub_->DownloadEntries(c, req, reply); }, result);
    });
  }
  CallHandle DownloadLeaderboardEntriesForUsers(uint64_t board, const uint64_t* users, int32_t count) override {
    svc::DownloadEntriesForUsersRequest req;
    req.set_board_id(board);
    const bool fits = count >= 0 && count <= kMaxBoardUsers && (count == 0 || users != nullptr);
    for (int32_t i = 0; fits && i < count; ++i) req.add_account_ids(users[i]);
    return Download(board, [this, req, fits](svc::DownloadEntriesReply* reply, CallbackData* result) mutable {
      // Returning false with the result already set is how Ask reports a failure too, so Download
      // needs no case of its own for bad arguments.
      if (!fits) {
        result->result = kResultInvalidParam;
        return false;
      }
      return Ask(&req, [&](grpc::ClientContext* c) { return data_stub_->DownloadEntriesForUsers(c, req, reply); },
                 result);
    });
  }
  bool GetDownloadedLeaderboardEntry(uint64_t entries, int32_t index, BoardEntry* entry, int32_t* details,
                                     int32_t max) override {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = downloads_.find(entries);
    if (it == downloads_.end() || index < 0 || index >= static_cast<int32_t>(it->second.size())) return false;
    const DownloadedEntry& e = it->second[static_cast<size_t>(index)];
    if (entry != nullptr) *entry = e.entry;
    // At most max words are copied, while entry->details still gives the full number: with 5
    // details and a max of 3, three are written and the entry says 5.
    for (int32_t i = 0; details != nullptr && i < max && i < static_cast<int32_t>(e.details.size()); ++i) {
      details[i] = e.details[static_cast<size_t>(i)];
    }
    return true;
  }
  CallHandle AttachLeaderboardUGC(uint64_t board, uint64_t ugc) override {
    const CallHandle call = client_->NewCall();
    Post([this, call, board, ugc] {
      CallbackData result;
      result.board = board;
      svc::AttachBoardFileRequest request;
      request.set_board_id(board);
      request.set_ugc(ugc);
      svc::AttachBoardFileReply reply;
      if (Ask(&request, [&](grpc::ClientContext* c) { return data_stub_->AttachBoardFile(c, request, &reply); },
              &result)) {
        result.result = reply.result();
      }
      client_->QueueCallResult(call, kLeaderboardUGCSet, result);
    });
    return call;
  }

  bool IsCloudEnabledForAccount() override { return SignedIn(); }
  bool IsCloudEnabledForApp() override { return true; }
  bool FileWrite(const std::string& name, const void* data, int32_t size) override {
    // An empty file is allowed, and data may then be null. The upload runs on the calling thread,
    // which waits until the server has answered.
    if (!ValidFileName(name) || size < 0 || size > kMaxFileBytes || (size > 0 && data == nullptr)) return false;
    svc::Session session;
    // A streamed upload does not fit Ask, which sends a single request, so the session is fetched
    // here and put into the first piece by hand.
    if (!CurrentSession(&session)) return false;
    grpc::ClientContext context;
    SetDeadline(&context, size);
    svc::FileWriteReply reply;
    auto writer = data_stub_->WriteFile(&context, &reply);
    const auto* bytes = static_cast<const char*>(data);
    size_t at = 0;
    bool open = true;
    // The loop tests at its end so that an empty file still sends one piece, with its name and a
    // size of 0. A file of 2.5 MiB goes as pieces of 1, 1 and 0.5 MiB; at is 0 just for the first,
    // which alone carries session, name and size.
    do {
      svc::FileWritePiece piece;
      if (at == 0) {
        *piece.mutable_session() = session;
        piece.set_name(name);
        piece.set_size(static_cast<uint64_t>(size));
      }
      const size_t n = std::min(kFilePieceBytes, static_cast<size_t>(size) - at);
      if (n > 0) piece.set_data(bytes + at, n);
      at += n;
      open = writer->Write(piece);
    } while (open && at < static_cast<size_t>(size));
    writer->WritesDone();
    // Kept only when the server says every byte is: anything else, the old
    // file stands and the caller hears of the failure.
    return writer->Finish().ok() && reply.result() == svc::RESULT_OK;
  }
  int32_t FileRead(const std::string& name, void* data, int32_t capacity) override {
    // Returns 0 for a failure as well as for an empty file; FileExists tells the two apart. The
    // calling thread waits for the server.
    if (!ValidFileName(name) || capacity < 0 || (capacity > 0 && data == nullptr)) return 0;
    std::string out;
    uint64_t size = 0;
    do {
      // The offset is what has arrived so far, so the pieces join without a gap: with full pieces,
      // a file of 2.5 MiB is asked for at 0, 1 MiB and 2 MiB.
      svc::FileReadRequest request;
      request.set_name(name);
      request.set_offset(out.size());
      request.set_length(kFilePieceBytes);
      svc::FileReadReply reply;
      CallbackData ignored;
      if (!Ask(&request, [&](grpc::ClientContext* c) { return data_stub_->ReadFile(c, request, &reply); }, &ignored) ||
          reply.result() != svc::RESULT_OK || reply.data().size() > kFilePieceBytes) {
        return 0;
      }
      size = reply.info().size();
      // Nothing past what fits is read, and nothing is cut short.
      if (size > static_cast<uint64_t>(capacity)) return 0;
      // Without this, a server that answers with no bytes would keep the loop going forever. The
      // check after the loop then turns the short result into a failure.
      if (reply.data().empty()) break;
      out += reply.data();
    } while (out.size() < size);
    // Also catches a file that shrank below what was already read, since size is taken anew from
    // each reply.
    if (out.size() != size) return 0;
    if (!out.empty()) std::memcpy(data, out.data(), out.size());
    return static_cast<int32_t>(out.size());
  }
  bool FileExists(const std::string& name) override {
    svc::FileInfoReply reply;
    return Stat(name, &reply) && reply.exists();
  }
  bool FileDelete(const std::string& name) override {
    if (!ValidFileName(name)) return false;
    svc::FileRequest request;
    request.set_name(name);
    svc::FileDeleteReply reply;
    CallbackData ignored;
    return Ask(&request, [&](grpc::ClientContext* c) { return data_stub_->DeleteFile(c, request, &reply); },
               &ignored) &&
           reply.result() == svc::RESULT_OK;
  }
  int32_t GetFileSize(const std::string& name) override {
    svc::FileInfoReply reply;
    if (!Stat(name, &reply) || !reply.exists() || reply.info().size() > static_cast<uint64_t>(kMaxFileBytes)) return 0;
    return static_cast<int32_t>(reply.info().size());
  }
  int64_t GetFileTimestamp(const std::string& name) override {
    svc::FileInfoReply reply;
    return Stat(name, &reply) && reply.exists() ? reply.info().timestamp() : 0;
  }
  int32_t GetFileCount() override {
    svc::ListFilesReply reply;
    return List(&reply) ? reply.files_size() : 0;
  }
  bool GetQuota(uint64_t* total, uint64_t* available) override {
    svc::ListFilesReply reply;
    const bool ok = List(&reply);
    // The outputs are set to 0 on failure too, so a caller that ignores the return value does not
    // read an unset number. The comparison before the subtraction keeps the unsigned result from
    // wrapping: a quota of 100 with 120 used leaves 0.
    if (total != nullptr) *total = ok ? reply.quota_bytes() : 0;
    if (available != nullptr) {
      *available = ok && reply.quota_bytes() > reply.used_bytes() ? reply.quota_bytes() - reply.used_bytes() : 0;
    }
    return ok;
  }
  CallHandle FileShare(const std::string& name) override {
    const CallHandle call = client_->NewCall();
    Post([this, call, name] {
      CallbackData result;
      result.ugc = kNoUgcHandle;
      result.name = name;
      // This value stands when the name is refused before Ask is reached; otherwise Ask or the
      // reply replaces it. The job checks the name, not the caller's side, so a bad name is
      // answered through the handle as well.
      result.result = kResultInvalidParam;
      svc::FileRequest request;
      request.set_name(name);
      svc::ShareFileReply reply;
      if (ValidFileName(name) &&
          Ask(&request, [&](grpc::ClientContext* c) { return data_stub_->ShareFile(c, request, &reply); }, &result)) {
        result.result = reply.result();
        if (reply.result() == svc::RESULT_OK) result.ugc = reply.ugc();
      }
      client_->QueueCallResult(call, kRemoteStorageFileShareResult, result);
    });
    return call;
  }
  CallHandle UGCDownload(uint64_t ugc) override {
    const CallHandle call = client_->NewCall();
    Post([this, call, ugc] {
      CallbackData result;
      result.ugc = ugc;
      SharedCopy copy;
      uint64_t size = 0;
      bool ok = ugc != kNoUgcHandle;
      if (!ok) result.result = kResultInvalidParam;
      // Collects the shared file piece by piece and keeps it only when whole. A round that goes on
      // has added at least one byte, and the sum cannot pass kMaxFileBytes, so the loop ends.
      while (ok) {
        svc::ReadSharedRequest request;
        request.set_ugc(ugc);
        request.set_offset(copy.bytes.size());
        request.set_length(kFilePieceBytes);
        svc::ReadSharedReply reply;
        ok = Ask(&request, [&](grpc::ClientContext* c) { return data_stub_->ReadShared(c, request, &reply); },
                 &result);
        if (!ok) break;
        // The last test refuses a piece that would carry the copy past the size its reply names,
        // for instance 900 bytes held, 200 more and a size of 1000.
        if (reply.result() != svc::RESULT_OK || reply.size() > static_cast<uint64_t>(kMaxFileBytes) ||
            reply.data().size() > kFilePieceBytes || reply.name().size() > kMaxFileNameBytes ||
            copy.bytes.size() + reply.data().size() > reply.size()) {
          // A reply that says OK but breaks a limit would otherwise hand its OK to the game, so it
          // becomes kResultFail; a refusal keeps the server's own code.
          result.result = reply.result() == svc::RESULT_OK ? static_cast<int32_t>(kResultFail)
                                                           : static_cast<int32_t>(reply.result());
          ok = false;
          break;
        }
        size = reply.size();
        copy.name = reply.name();
        copy.owner = reply.owner_id();
        copy.bytes += reply.data();
        // Comes before the test for an empty piece, so that an empty shared file, whose first
        // reply has size 0 and no data, counts as whole.
        if (copy.bytes.size() == size) break;
        if (reply.data().empty()) {
          result.result = kResultFail;  // it changed under us: not whole
          ok = false;
        }
      }
      if (ok) {
        result.result = kResultOk;
        result.value = static_cast<int32_t>(size);
        result.name = copy.name;
        result.user_id = copy.owner;
        std::lock_guard<std::mutex> lock(mutex_);
        // Room is made only for a handle not yet held; downloading the same file again replaces
        // its copy. The map is ordered by handle, so the copy that goes is the one with the lowest
        // handle.
        if (shared_.size() >= kMaxSharedKept && shared_.find(ugc) == shared_.end()) shared_.erase(shared_.begin());
        shared_[ugc] = std::move(copy);
      }
      client_->QueueCallResult(call, kRemoteStorageDownloadUGCResult, result);
    });
    return call;
  }
  int32_t UGCRead(uint64_t ugc, void* data, int32_t capacity, uint32_t offset, bool close) override {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = shared_.find(ugc);
    if (it == shared_.end() || capacity < 0 || (capacity > 0 && data == nullptr)) return -1;
    const std::string& bytes = it->second.bytes;
    int32_t n = 0;
    // The offset is tested first because the subtraction is unsigned and would wrap for an offset
    // past the end. With 10 bytes held, offset 8 and capacity 4 give the last 2; an offset of 10
    // or more gives 0, while -1 is kept for unknown handles and bad arguments.
    if (offset < bytes.size()) {
      n = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(capacity), bytes.size() - offset));
      if (n > 0) std::memcpy(data, bytes.data() + offset, static_cast<size_t>(n));
    }
    // The copy is freed after the bytes were taken. bytes refers into it and must not be used from
    // here on.
    if (close) shared_.erase(it);
    return n;
  }

  // Lobbies.
  CallHandle CreateLobby(LobbyType type, int32_t max_members) override {
    const CallHandle call = client_->NewCall();
    Post([this, call, type, max_members] {
      CallbackData result;
      svc::CreateLobbyRequest request;
      request.set_type(static_cast<svc::LobbyType>(static_cast<int32_t>(type)));
      request.set_member_limit(max_members);
      svc::CreateLobbyReply reply;
      if (!Ask(&request, [&](grpc::ClientContext* c) { return stub_->CreateLobby(c, request, &reply); }, &result)) {
        client_->QueueCallResult(call, kLobbyCreated, result);
        return;
      }
      result.result = reply.result() == svc::RESULT_UNSPECIFIED ? static_cast<int32_t>(kResultFail) : static_cast<int32_t>(reply.result());
      // The lock is held from entering the cache until both answers are queued. The event thread
      // handles its events under the same lock, so a change to the new lobby cannot be told to the
      // game before its creation.
      std::lock_guard<std::mutex> lock(mutex_);
      if (result.result == kResultOk) {
        if (!SnapshotFits(reply.lobby()) || reply.lobby_id() != reply.lobby().lobby_id()) {
          result.result = kResultFail;
        } else {
          result.lobby_id = reply.lobby_id();
          EnterLocked(reply.lobby());
          CallbackData entered;
          entered.id = kLobbyEnter;
          entered.lobby_id = reply.lobby_id();
          entered.value = kEnterSuccess;
          client_->Queue(entered);
        }
      }
      client_->QueueCallResult(call, kLobbyCreated, result);
    });
    return call;
  }

  CallHandle JoinLobby(uint64_t lobby) override {
    const CallHandle call = client_->NewCall();
    Post([this, call, lobby] {
      CallbackData result;
      result.lobby_id = lobby;
      svc::JoinLobbyRequest request;
      request.set_lobby_id(lobby);
      svc::JoinLobbyReply reply;
      if (!Ask(&request, [&](grpc::ClientContext* c) { return stub_->JoinLobby(c, request, &reply); }, &result)) {
        // When no answer came, only the call result is given, with kEnterError as the response;
        // the kLobbyEnter callback further down is not queued.
        result.value = kEnterError;
        client_->QueueCallResult(call, kLobbyEnter, result);
        return;
      }
      result.value = reply.response();
      // A response number outside the known range becomes kEnterError, so the game does not meet a
      // code it has no case for.
      if (result.value < kEnterSuccess || result.value > kEnterRateLimitExceeded) result.value = kEnterError;
      std::lock_guard<std::mutex> lock(mutex_);
      if (result.value == kEnterSuccess) {
        if (!SnapshotFits(reply.lobby()) || reply.lobby().lobby_id() != lobby) {
          result.value = kEnterError;
        } else {
          EnterLocked(reply.lobby());
        }
      }
      client_->QueueCallResult(call, kLobbyEnter, result);
      // The same outcome goes out twice, to the caller by its handle and as a plain kLobbyEnter
      // callback, also when the server refused the join.
      CallbackData entered = result;
      entered.id = kLobbyEnter;
      client_->Queue(entered);
    });
    return call;
  }

  void LeaveLobby(uint64_t lobby) override {
    {
      // The cache forgets the lobby at once, before the server knows. Getters answer as for an
      // unknown lobby from here on, and events still under way no longer find it and are dropped.
      // Leaving a lobby we are not in sends nothing.
      std::lock_guard<std::mutex> lock(mutex_);
      auto it = lobbies_.find(lobby);
      if (it == lobbies_.end() || !it->second.member) return;
      lobbies_.erase(it);
      if (current_ == lobby) current_ = 0;
    }
    // Post takes mutex_ itself and may run the job on this thread, so the block holding the lock
    // has to close first. The same holds for the other methods that change the cache and then
    // post.
    Post([this, lobby] {
      svc::LeaveLobbyRequest request;
      request.set_lobby_id(lobby);
      svc::LeaveLobbyReply reply;
      CallbackData ignored;
      Ask(&request, [&](grpc::ClientContext* c) { return stub_->LeaveLobby(c, request, &reply); }, &ignored);
    });
  }

  bool InviteUserToLobby(uint64_t lobby, uint64_t invitee) override {
    // True says that the invitation was queued, not that the server took it; a refusal is not
    // passed on.
    if (!IsValidStorefrontId(invitee) || !IsMember(lobby)) return false;
    Post([this, lobby, invitee] {
      svc::InviteRequest request;
      request.set_lobby_id(lobby);
      request.set_invitee_id(invitee);
      svc::InviteReply reply;
      CallbackData ignored;
      Ask(&request, [&](grpc::ClientContext* c) { return stub_->Invite(c, request, &reply); }, &ignored);
    });
    return true;
  }

  bool KickLobbyMember(uint64_t lobby, uint64_t member) override {
    // The member stays in the cache for now and is removed by Handle when the server's event about
    // it arrives. Ownership of the lobby is not checked on this side.
    if (!IsValidStorefrontId(member) || !IsMember(lobby)) return false;
    Post([this, lobby, member] {
      svc::KickMemberRequest request;
      request.set_lobby_id(lobby);
      request.set_member_id(member);
      svc::KickMemberReply reply;
      CallbackData ignored;
      Ask(&request, [&](grpc::ClientContext* c) { return stub_->KickMember(c, request, &reply); }, &ignored);
    });
    return true;
  }

  void AddRequestLobbyListStringFilter(const std::string& key, const std::string& value,
                                       LobbyComparison comparison) override {
    AddFilter({LobbyFilter::Kind::kString, key, value, 0, comparison});
  }
  void AddRequestLobbyListNumericalFilter(const std::string& key, int32_t value, LobbyComparison comparison) override {
    AddFilter({LobbyFilter::Kind::kNumerical, key, {}, value, comparison});
  }
  void AddRequestLobbyListNearValueFilter(const std::string& key, int32_t value) override {
    // This kind has no comparison; kEqual only fills the field and is not sent. The same goes for
    // the three kinds below.
    AddFilter({LobbyFilter::Kind::kNearValue, key, {}, value, LobbyComparison::kEqual});
  }
  void AddRequestLobbyListFilterSlotsAvailable(int32_t slots) override {
    AddFilter({LobbyFilter::Kind::kSlotsAvailable, {}, {}, slots, LobbyComparison::kEqual});
  }
  void AddRequestLobbyListDistanceFilter(LobbyDistance distance) override {
    AddFilter({LobbyFilter::Kind::kDistance, {}, {}, static_cast<int32_t>(distance), LobbyComparison::kEqual});
  }
  void AddRequestLobbyListResultCountFilter(int32_t max_results) override {
    AddFilter({LobbyFilter::Kind::kResultCount, {}, {}, max_results, LobbyComparison::kEqual});
  }

  CallHandle RequestLobbyList() override {
    std::vector<LobbyFilter> filters;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Taken on the caller's thread at the time of the call, so filters the game adds before the
      // job runs do not slip into this request.
      filters = filters_.Take();
    }
    const CallHandle call = client_->NewCall();
    Post([this, call, filters] {
      CallbackData result;
      svc::ListLobbiesRequest request;
      request.set_max_results(kMaxLobbyListResults);
      for (const LobbyFilter& f : filters) {
        if (f.kind == LobbyFilter::Kind::kResultCount) {
          // The result count is a field of the request, not a filter among the others. A negative
          // number becomes 0 and one above the limit becomes the limit; with 0 the server is not
          // asked.
          request.set_max_results(std::clamp(f.number, 0, kMaxLobbyListResults));
          continue;
        }
        // The server takes at most 64; more could never all be met anyway.
        if (request.filters_size() >= 64) continue;
        svc::LobbyFilter* out = request.add_filters();
        switch (f.kind) {
          case LobbyFilter::Kind::kString:
            out->mutable_string()->set_key(f.key);
            out->mutable_string()->set_value(f.text);
            out->mutable_string()->set_comparison(ToComparison(f.comparison));
            break;
          case LobbyFilter::Kind::kNumerical:
            out->mutable_numerical()->set_key(f.key);
            out->mutable_numerical()->set_value(f.number);
            out->mutable_numerical()->set_comparison(ToComparison(f.comparison));
            break;
          case LobbyFilter::Kind::kNearValue:
            out->mutable_near()->set_key(f.key);
            out->mutable_near()->set_value(f.number);
            break;
          case LobbyFilter::Kind::kSlotsAvailable: out->set_slots_available(f.number); break;
          case LobbyFilter::Kind::kDistance: out->set_distance(static_cast<svc::Distance>(f.number)); break;
          case LobbyFilter::Kind::kResultCount: break;
        }
      }
      std::vector<uint64_t> listed;
      svc::ListLobbiesReply reply;
      if (request.max_results() > 0 &&
          Ask(&request, [&](grpc::ClientContext* c) { return stub_->ListLobbies(c, request, &reply); }, &result) &&
          reply.result() == svc::RESULT_OK) {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const svc::LobbySnapshot& lobby : reply.lobbies()) {
          // The server's order is kept, and an answer longer than asked for is cut. A snapshot out
          // of bounds is left out by itself without failing the list.
          if (static_cast<int32_t>(listed.size()) >= request.max_results()) break;
          if (!SnapshotFits(lobby)) continue;
          listed.push_back(lobby.lobby_id());
          SeeLocked(lobby);
        }
      } else if (result.result == kResultOk) {
        result.result = reply.result() == svc::RESULT_UNSPECIFIED ? static_cast<int32_t>(kResultFail) : static_cast<int32_t>(reply.result());
      }
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // Replaced even when the request failed, so GetLobbyByIndex then gives 0 instead of an id
        // from an older list. It is set before the call result is queued, because the game reads
        // the list by index once that result reaches it.
        listed_ = listed;
      }
      result.value = static_cast<int32_t>(listed.size());
      client_->QueueCallResult(call, kLobbyMatchList, result);
    });
    return call;
  }

  uint64_t GetLobbyByIndex(int32_t index) override {
    std::lock_guard<std::mutex> lock(mutex_);
    return index >= 0 && static_cast<size_t>(index) < listed_.size() ? listed_[static_cast<size_t>(index)] : 0;
  }

  bool RequestLobbyData(uint64_t lobby) override {
    // False means that no callback will come. True is followed by one kLobbyDataUpdate, with
    // kResultFail if the lobby could not be read.
    if (!IsLobbyIdValue(lobby) || !SignedIn()) return false;
    Post([this, lobby] {
      CallbackData told;
      told.id = kLobbyDataUpdate;
      told.lobby_id = lobby;
      told.member_id = lobby;
      svc::GetLobbyRequest request;
      request.set_lobby_id(lobby);
      svc::GetLobbyReply reply;
      if (!Ask(&request, [&](grpc::ClientContext* c) { return stub_->GetLobby(c, request, &reply); }, &told) ||
          reply.result() != svc::RESULT_OK || !SnapshotFits(reply.lobby()) || reply.lobby().lobby_id() != lobby) {
        told.result = kResultFail;
      } else {
        std::lock_guard<std::mutex> lock(mutex_);
        SeeLocked(reply.lobby());
      }
      // Ask sets io_failure when no answer came. This callback tells the failure by its result
      // alone, so the mark is taken back.
      told.io_failure = false;
      client_->Queue(told);
    });
    return true;
  }

  std::string GetLobbyData(uint64_t lobby, const std::string& key) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // Reads a cached lobby whether we are in it or only saw it listed. An unknown lobby and an
    // unset key both read as an empty string.
    auto it = lobbies_.find(lobby);
    if (it == lobbies_.end()) return {};
    const std::string* value = FindValue(it->second.snapshot.data(), key);
    return value ? *value : std::string();
  }

  bool SetLobbyData(uint64_t lobby, const std::string& key, const std::string& value) override {
    if (key.empty() || key.size() > kMaxLobbyKeyBytes || value.size() > kMaxLobbyValueBytes) return false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Only the owner gets past this. The cache is changed before the request goes out, so the
      // owner reads the new value back at once; the next data event brings the server's snapshot,
      // which replaces this one whole.
      KnownLobby* known = MemberLocked(lobby);
      if (known == nullptr || known->snapshot.owner_id() != session_.account_id()) return false;
      PutValue(known->snapshot.mutable_data(), key, value);
    }
    Post([this, lobby, key, value] {
      svc::SetLobbyDataRequest request;
      request.set_lobby_id(lobby);
      request.set_key(key);
      request.set_value(value);
      svc::SetLobbyDataReply reply;
      CallbackData ignored;
      Ask(&request, [&](grpc::ClientContext* c) { return stub_->SetLobbyData(c, request, &reply); }, &ignored);
    });
    return true;
  }

  std::optional<std::string> GetLobbyMemberData(uint64_t lobby, uint64_t member, const std::string& key) override {
    std::lock_guard<std::mutex> lock(mutex_);
    // No value at all means that we are not in the lobby or the member is not; an empty string
    // means a member without this key.
    KnownLobby* known = MemberLocked(lobby);
    if (known == nullptr) return std::nullopt;
    svc::LobbyMember* m = FindMember(&known->snapshot, member);
    if (m == nullptr) return std::nullopt;
    const std::string* value = FindValue(m->data(), key);
    return value ? *value : std::string();
  }

  void SetLobbyMemberData(uint64_t lobby, const std::string& key, const std::string& value) override {
    if (key.empty() || key.size() > kMaxLobbyKeyBytes || value.size() > kMaxLobbyValueBytes) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      KnownLobby* known = MemberLocked(lobby);
      if (known == nullptr) return;
      // Just our own entry is written. If the cache has none for us, the request is sent all the
      // same.
      if (svc::LobbyMember* me = FindMember(&known->snapshot, session_.account_id())) {
        PutValue(me->mutable_data(), key, value);
      }
    }
    Post([this, lobby, key, value] {
      svc::SetMemberDataRequest request;
      request.set_lobby_id(lobby);
      request.set_key(key);
      request.set_value(value);
      svc::SetMemberDataReply reply;
      CallbackData ignored;
      Ask(&request, [&](grpc::ClientContext* c) { return stub_->SetMemberData(c, request, &reply); }, &ignored);
    });
  }

  int32_t GetNumLobbyMembers(uint64_t lobby) override {
    // Member count and limit are answered for listed lobbies too, while member ids and the owner
    // need us to be in the lobby.
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = lobbies_.find(lobby);
    return it == lobbies_.end() ? 0 : it->second.snapshot.members_size();
  }

  uint64_t GetLobbyMemberByIndex(uint64_t lobby, int32_t index) override {
    std::lock_guard<std::mutex> lock(mutex_);
    KnownLobby* known = MemberLocked(lobby);
    if (known == nullptr || index < 0 || index >= known->snapshot.members_size()) return 0;
    return known->snapshot.members(index).account_id();
  }

  int32_t GetLobbyMemberLimit(uint64_t lobby) override {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = lobbies_.find(lobby);
    return it == lobbies_.end() ? 0 : it->second.snapshot.member_limit();
  }

  uint64_t GetLobbyOwner(uint64_t lobby) override {
    std::lock_guard<std::mutex> lock(mutex_);
    KnownLobby* known = MemberLocked(lobby);
    return known == nullptr ? 0 : known->snapshot.owner_id();
  }

  bool SetLobbyJoinable(uint64_t lobby, bool joinable) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      KnownLobby* known = MemberLocked(lobby);
      if (known == nullptr || known->snapshot.owner_id() != session_.account_id()) return false;
      known->snapshot.set_joinable(joinable);
    }
    Post([this, lobby, joinable] {
      svc::SetLobbySettingsRequest request;
      request.set_lobby_id(lobby);
      request.set_joinable(joinable);
      svc::SetLobbySettingsReply reply;
      CallbackData ignored;
      Ask(&request, [&](grpc::ClientContext* c) { return stub_->SetLobbySettings(c, request, &reply); }, &ignored);
    });
    return true;
  }

  // Lobby chat.
  bool SendLobbyChatMsg(uint64_t lobby, const void* data, int32_t size) override {
    // Empty messages are refused here, as Handle refuses them from the server. The message is not
    // added to the cached chat: entries come in through the server's events alone, which is where
    // their ids come from.
    if (data == nullptr || size <= 0 || static_cast<size_t>(size) > kMaxLobbyChatBytes || !IsMember(lobby)) {
      return false;
    }
    std::string message(static_cast<const char*>(data), static_cast<size_t>(size));
    Post([this, lobby, message] {
      svc::SendChatRequest request;
      request.set_lobby_id(lobby);
      request.set_message(message);
      svc::SendChatReply reply;
      CallbackData ignored;
      Ask(&request, [&](grpc::ClientContext* c) { return stub_->SendChat(c, request, &reply); }, &ignored);
    });
    return true;
  }

  int32_t GetLobbyChatEntry(uint64_t lobby, int32_t chat_id, uint64_t* user, void* data, int32_t capacity,
                            int32_t* entry_type) override {
    std::lock_guard<std::mutex> lock(mutex_);
    KnownLobby* known = MemberLocked(lobby);
    if (known == nullptr) return 0;
    // Finds the message by the id given with kLobbyChatMsg, as long as it is among the last 64 of
    // the lobby. A buffer that is too small gets nothing: a message of 100 bytes with a capacity
    // of 64 returns 0 instead of a cut text.
    for (const ChatEntry& entry : known->chat) {
      if (entry.id != chat_id) continue;
      if (data == nullptr || capacity < 0 || entry.bytes.size() > static_cast<size_t>(capacity)) return 0;
      std::memcpy(data, entry.bytes.data(), entry.bytes.size());
      if (user != nullptr) *user = entry.sender;
      if (entry_type != nullptr) *entry_type = 1;
      return static_cast<int32_t>(entry.bytes.size());
    }
    return 0;
  }

  // Personas.
  bool BLoggedOn() override { return SignedIn(); }
  std::string GetPersonaName() override {
    std::lock_guard<std::mutex> lock(mutex_);
    return persona_name_;
  }
  bool SetPersonaName(const std::string& name) override {
    const std::string cut = CutPersonaName(name);
    if (cut.empty()) return false;
    {
      // persona_name_ is what the game reads now, asked_name_ what the next sign-in sends, so a
      // name chosen while the service is away still reaches it.
      std::lock_guard<std::mutex> lock(mutex_);
      persona_name_ = cut;
      asked_name_ = cut;
    }
    Post([this, cut] {
      svc::SetPersonaNameRequest request;
      request.set_persona_name(cut);
      svc::SetPersonaNameReply reply;
      CallbackData ignored;
      if (Ask(&request, [&](grpc::ClientContext* c) { return stub_->SetPersonaName(c, request, &reply); }, &ignored) &&
          reply.result() == svc::RESULT_OK && reply.persona_name().size() <= kMaxPersonaNameBytes) {
        // The server's form of the name has the last word and replaces the one shown since the
        // call.
        std::lock_guard<std::mutex> lock(mutex_);
        persona_name_ = reply.persona_name();
      }
    });
    return true;
  }
  std::string GetFriendPersonaName(uint64_t user) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (signed_in_ && user == session_.account_id()) return persona_name_;
    auto it = personas_.find(user);
    return it == personas_.end() ? std::string() : it->second;
  }
  bool RequestUserInformation(uint64_t user, bool name_only) override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // False when the name is already known, is our own or cannot be asked for, so the caller has
      // nothing to wait for. True is followed by one kPersonaStateChange. name_only makes no
      // difference here.
      if (!signed_in_ || !IsValidStorefrontId(user) || personas_.count(user) || user == session_.account_id()) {
        return false;
      }
    }
    Post([this, user] {
      svc::GetPersonasRequest request;
      request.add_account_ids(user);
      svc::GetPersonasReply reply;
      CallbackData told;
      told.id = kPersonaStateChange;
      told.user_id = user;
      if (Ask(&request, [&](grpc::ClientContext* c) { return stub_->GetPersonas(c, request, &reply); }, &told) &&
          reply.result() == svc::RESULT_OK) {
        std::lock_guard<std::mutex> lock(mutex_);
        // Only the persona asked for is taken from the answer. It is kept before the callback is
        // queued, so the name can be read when the callback arrives.
        for (const svc::Persona& p : reply.personas()) {
          if (p.account_id() == user) KeepPersonaLocked(user, p.persona_name());
        }
      } else {
        told.result = kResultFail;
      }
      told.io_failure = false;
      client_->Queue(told);
    });
    return true;
  }

  // Friends are asked of the service each time: the other side's answer
  // may come at any moment.
  bool AddFriend(uint64_t user) override { return SetFriend(user, true); }
  bool RemoveFriend(uint64_t user) override { return SetFriend(user, false); }
  // This and GetFriendByIndex wait for the server on the calling thread and fetch the whole list
  // anew. Stepping through the friends by index therefore costs one request for each step, and the
  // list may change between two of them.
  int32_t GetFriendCount() override {
    std::vector<uint64_t> friends;
    return ListFriends(&friends) ? static_cast<int32_t>(friends.size()) : 0;
  }
  uint64_t GetFriendByIndex(int32_t index) override {
    std::vector<uint64_t> friends;
    if (index < 0 || !ListFriends(&friends) || static_cast<size_t>(index) >= friends.size()) return 0;
    return friends[static_cast<size_t>(index)];
  }
  // Runs on the caller's thread and not through the request queue, so the return value is the
  // server's answer and not just a note that the request was queued.
  bool SetFriend(uint64_t user, bool add) {
    if (!IsValidStorefrontId(user)) return false;
    svc::SetFriendRequest request;
    request.set_account_id(user);
    request.set_add(add);
    svc::SetFriendReply reply;
    CallbackData ignored;
    return Ask(&request, [&](grpc::ClientContext* c) { return data_stub_->SetFriend(c, request, &reply); },
               &ignored) &&
           reply.result() == svc::RESULT_OK;
  }
  bool ListFriends(std::vector<uint64_t>* out) {
    svc::ListFriendsRequest request;
    svc::ListFriendsReply reply;
    CallbackData ignored;
    if (!Ask(&request, [&](grpc::ClientContext* c) { return data_stub_->ListFriends(c, request, &reply); },
             &ignored) ||
        reply.result() != svc::RESULT_OK || reply.account_ids_size() > kMaxFriends) {
      return false;
    }
    out->assign(reply.account_ids().begin(), reply.account_ids().end());
    return true;
  }

  // The service has no overlay (the game opens its own invitation window)
  // and keeps no list of the players met.
  void ActivateGameOverlay(const std::string&) override {}
  void SetPlayedWith(uint64_t) override {}
  // Nor a text dialog of its own: the game's keyboard entry is the one used.
  bool ShowGamepadTextInput(int32_t, int32_t, const std::string&, uint32_t, const std::string&) override {
    return false;
  }
  std::string EnteredGamepadText() override { return {}; }

  // Peer-to-peer packets and networking messages, with lobby members only.
  bool SendP2PPacket(uint64_t user, const void* data, uint32_t size, P2PSend type, int32_t channel) override {
    // peers_ is null when Init could not set up the service; the methods from here on then answer
    // as if no peer could be reached.
    return peers_ && peers_->SendP2PPacket(user, data, size, type, channel);
  }
  bool IsP2PPacketAvailable(uint32_t* size, int32_t channel) override {
    return peers_ && peers_->IsP2PPacketAvailable(size, channel);
  }
  bool ReadP2PPacket(void* buffer, uint32_t capacity, uint32_t* size, uint64_t* sender, int32_t channel) override {
    return peers_ && peers_->ReadP2PPacket(buffer, capacity, size, sender, channel);
  }
  bool AcceptP2PSessionWithUser(uint64_t user) override { return peers_ && peers_->AcceptP2PSessionWithUser(user); }
  bool CloseP2PSessionWithUser(uint64_t user) override { return peers_ && peers_->CloseP2PSessionWithUser(user); }
  int32_t SendMessageToUser(const NetIdentity& to, const void* data, uint32_t size, int32_t flags,
                            int32_t channel) override {
    return peers_ ? peers_->SendMessageToUser(to, data, size, flags, channel) : kResultNoConnection;
  }
  int32_t ReceiveMessagesOnChannel(int32_t channel, NetMessage* messages, int32_t max) override {
    return peers_ ? peers_->ReceiveMessagesOnChannel(channel, messages, max) : 0;
  }
  bool AcceptSessionWithUser(const NetIdentity& user) override { return peers_ && peers_->AcceptSessionWithUser(user); }
  bool CloseSessionWithUser(const NetIdentity& user) override { return peers_ && peers_->CloseSessionWithUser(user); }
  bool DescribePeerPath(uint64_t user, PeerPathInfo* info) override {
    return peers_ && peers_->DescribePeerPath(user, info);
  }

  // Network utilities. Ping locations are measured against the relays the
  // service offers (service_peers.h); a service without relays gives the
  // round trip to the service instead, and two players' estimate is then
  // the sum of theirs.
  int32_t GetRelayNetworkStatus() override {
    // A status other than 0 from the peers stands. Otherwise the sign-in decides: kRelayCurrent
    // when signed in, kRelayAttempting while it is being tried, kRelayFailed when there is no
    // service or the retry wait has reached its upper limit.
    if (const int32_t relays = peers_ ? peers_->RelayStatus() : 0; relays != 0) return relays;
    std::lock_guard<std::mutex> lock(mutex_);
    if (signed_in_) return kRelayCurrent;
    return configured_ && !gave_up_ ? kRelayAttempting : kRelayFailed;
  }
  float GetLocalPingLocation(std::string* location) override {
    std::string measured;
    float age = 0.0f;
    if (peers_ && peers_->PingLocation(&measured, &age)) {
      if (location != nullptr) *location = measured;
      return age;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (location != nullptr) location->clear();
    if (!signed_in_) return -1.0f;
    // The location is text that other players' games can read. A round trip of 40 ms is written as
    // rtt:40, the form EstimatePingTimeFromLocalHost takes apart.
    if (location != nullptr) *location = "rtt:" + std::to_string(round_trip_ms_);
    return 0.0f;
  }
  int32_t EstimatePingTimeFromLocalHost(const std::string& location) override {
    if (location.size() > kMaxPingLocationBytes) return -1;
    // rfind with position 0 tests the start of the text and nothing else. A location without this
    // prefix is left to the peers, who measured against relays.
    if (location.rfind("rtt:", 0) != 0) return peers_ ? peers_->EstimatePing(location) : -1;
    const std::optional<int64_t> theirs = LobbyNumber(location.substr(4));
    // The bounds keep the cast to int32_t exact. With rtt:35 from the other player and 40 ms of
    // our own, the estimate is 75.
    if (!theirs || *theirs < 0 || *theirs > 60000) return -1;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!signed_in_) return -1;
    return round_trip_ms_ + static_cast<int32_t>(*theirs);
  }
  bool CheckPingDataUpToDate(float max_age_seconds) override {
    std::string measured;
    float age = 0.0f;
    if (peers_ && peers_->PingLocation(&measured, &age)) return age <= max_age_seconds;
    // Relays offered but not measured (yet, or none answered): no data.
    if (peers_ && peers_->RelayStatus() != 0) return false;
    return SignedIn();
  }

 private:
  // Settles which certificate is accepted, by the first setting present: the fingerprint, or else
  // the certificate file. A malformed fingerprint is an error and does not fall back to the file.
  bool Pin(std::string* error) {
    if (config_.address.empty()) {
      *error = "no server address is set";
      return false;
    }
    uint8_t pin[32];
    if (!config_.fingerprint.empty()) {
      if (!ParseFingerprint(config_.fingerprint, pin)) {
        *error = "the server fingerprint is not 64 hexadecimal digits";
        return false;
      }
      std::memcpy(pin_.data(), pin, sizeof pin);
      return true;
    }
    if (config_.certificate_file.empty()) {
      *error = "neither the server's certificate nor its fingerprint is set, and no other is trusted";
      return false;
    }
    std::ifstream file(config_.certificate_file, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    if (!file || !PemFingerprint(text.str(), &pin_)) {
      *error = "the certificate file " + config_.certificate_file + " cannot be read as a PEM certificate";
      return false;
    }
    return true;
  }

  // ---- records: helpers ----
  static constexpr size_t kFilePieceBytes = size_t{1} << 20;
  static constexpr size_t kMaxDownloadsKept = 64;
  static constexpr size_t kMaxSharedKept = 8;

  static bool ValidFileName(const std::string& name) {
    return !name.empty() && name.size() <= kMaxFileNameBytes && name.find('\0') == std::string::npos;
  }
  bool CurrentSession(svc::Session* session) const {
    // Hands out a copy, because a later sign-in may change session_ as soon as the lock is
    // released.
    std::lock_guard<std::mutex> lock(mutex_);
    if (!signed_in_ || stopping_ || !data_stub_) return false;
    *session = session_;
    return true;
  }
  // A large file gets a second more for every 4 MiB.
  void SetDeadline(grpc::ClientContext* context, int32_t bytes) const {
    // The setting is held between 100 ms and 60 s, so a setting of 0 still gives a call a tenth of
    // a second. The division is a whole one: 10 MiB add 2 seconds, 3 MiB add none.
    context->set_deadline(std::chrono::system_clock::now() +
                          std::chrono::milliseconds(std::clamp(config_.deadline_ms, 100, 60000)) +
                          std::chrono::seconds(bytes / (4 << 20)));
  }
  // True means that the server answered about the name, not that the file is there; callers look
  // at exists() as well.
  bool Stat(const std::string& name, svc::FileInfoReply* reply) {
    if (!ValidFileName(name)) return false;
    svc::FileRequest request;
    request.set_name(name);
    CallbackData ignored;
    return Ask(&request, [&](grpc::ClientContext* c) { return data_stub_->FileStat(c, request, reply); }, &ignored) &&
           reply->result() == svc::RESULT_OK;
  }
  bool List(svc::ListFilesReply* reply) {
    svc::ListFilesRequest request;
    CallbackData ignored;
    return Ask(&request, [&](grpc::ClientContext* c) { return data_stub_->ListFiles(c, request, reply); }, &ignored) &&
           reply->result() == svc::RESULT_OK;
  }

  CallHandle FindBoard(const std::string& name, bool create, BoardSort sort, BoardDisplay display) {
    const CallHandle call = client_->NewCall();
    Post([this, call, name, create, sort, display] {
      CallbackData result;
      result.result = kResultInvalidParam;
      svc::FindBoardRequest request;
      request.set_name(name);
      request.set_create(create);
      request.set_sort(static_cast<svc::BoardSort>(sort));
      request.set_display(static_cast<svc::BoardDisplay>(display));
      svc::FindBoardReply reply;
      if (!name.empty() && name.size() <= kMaxBoardNameBytes &&
          Ask(&request, [&](grpc::ClientContext* c) { return data_stub_->FindBoard(c, request, &reply); }, &result)) {
        result.result = reply.result();
        // result.board is set here and nowhere else in the job, so a reply without a usable id or
        // name gives the game no board.
        if (reply.result() == svc::RESULT_OK && reply.board_id() != 0 && reply.name().size() <= kMaxBoardNameBytes) {
          result.board = reply.board_id();
          result.value = reply.entry_count();
          std::lock_guard<std::mutex> lock(mutex_);
          boards_[reply.board_id()] = KnownBoard{reply.name(), reply.entry_count()};
        }
      }
      client_->QueueCallResult(call, kLeaderboardFindResult, result);
    });
    return call;
  }

  // Runs a download; its entries are kept under a handle of their own
  // (every detail word of each), the board's whole count apart from them.
  template <typename Send>
  CallHandle Download(uint64_t board, Send send) {
    const CallHandle call = client_->NewCall();
    Post([this, call, board, send]() mutable {
      CallbackData result;
      result.board = board;
      svc::DownloadEntriesReply reply;
      if (send(&reply, &result)) {
        result.result = reply.result();
        std::vector<DownloadedEntry> kept;
        // fits is the verdict on the whole list: more than 5000 entries, or one entry with too
        // many details, drops all of them and makes the result kResultFail.
        bool fits = reply.entries_size() <= 5000;
        for (const svc::BoardEntry& e : reply.entries()) {
          if (!fits || e.details_size() > kMaxBoardDetails) {
            fits = false;
            break;
          }
          DownloadedEntry d;
          d.entry.user = e.account_id();
          d.entry.rank = e.rank();
          d.entry.score = e.score();
          d.entry.details = e.details_size();
          d.entry.ugc = e.ugc();
          d.details.assign(e.details().begin(), e.details().end());
          kept.push_back(std::move(d));
        }
        if (!fits) result.result = kResultFail;
        if (reply.result() == svc::RESULT_OK && fits) {
          std::lock_guard<std::mutex> lock(mutex_);
          // Handles count up from 1 and the map is ordered by them, so its first element is the
          // oldest download: the 65th pushes out the first.
          const uint64_t handle = ++download_counter_;
          if (downloads_.size() >= kMaxDownloadsKept) downloads_.erase(downloads_.begin());
          result.value = static_cast<int32_t>(kept.size());
          downloads_[handle] = std::move(kept);
          result.entries = handle;
          // The download also refreshes the total that GetLeaderboardEntryCount reports;
          // kept.size() is only how many entries came with this one.
          auto known = boards_.find(board);
          if (known != boards_.end()) known->second.entry_count = reply.entry_count();
        }
      }
      client_->QueueCallResult(call, kLeaderboardScoresDownloaded, result);
    });
    return call;
  }

  struct KnownBoard {
    std::string name;
    int32_t entry_count = 0;
  };
  struct DownloadedEntry {
    BoardEntry entry;
    std::vector<int32_t> details;
  };
  struct SharedCopy {
    std::string name;
    uint64_t owner = 0;
    std::string bytes;
  };

  void SetDeadline(grpc::ClientContext* context) const {
    context->set_deadline(std::chrono::system_clock::now() +
                          std::chrono::milliseconds(std::clamp(config_.deadline_ms, 100, 60000)));
  }

  bool SignedIn() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return signed_in_;
  }

  // The answer may be out of date as soon as the lock is released. It spares requests that have no
  // chance, and the server still decides.
  bool IsMember(uint64_t lobby) {
    std::lock_guard<std::mutex> lock(mutex_);
    return MemberLocked(lobby) != nullptr;
  }

  // Needs mutex_ held, as do the other methods named Locked, and the pointer is good only while it
  // stays held. A lobby merely seen gives null.
  KnownLobby* MemberLocked(uint64_t lobby) {
    auto it = lobbies_.find(lobby);
    return it == lobbies_.end() || !it->second.member ? nullptr : &it->second;
  }

  // We are in this lobby now, and in no other.
  void EnterLocked(const svc::LobbySnapshot& lobby) {
    for (auto it = lobbies_.begin(); it != lobbies_.end();) {
      // erase returns the iterator behind the removed element, so the loop does not step on from a
      // dead one. Lobbies that were merely listed stay in the cache.
      it = it->second.member && it->first != lobby.lobby_id() ? lobbies_.erase(it) : std::next(it);
    }
    KnownLobby& known = lobbies_[lobby.lobby_id()];
    known.snapshot = lobby;
    known.member = true;
    // The state callback made in StartPeers reads current_ to find the lobby whose members it
    // lists for the peers.
    current_ = lobby.lobby_id();
    for (const svc::LobbyMember& m : lobby.members()) KeepPersonaLocked(m.account_id(), m.persona_name());
  }

  // A lobby shown in a list or asked about: its data reads until it is
  // pushed out by newer ones.
  void SeeLocked(const svc::LobbySnapshot& lobby) {
    KnownLobby& known = lobbies_[lobby.lobby_id()];
    // The lobby we are in is kept up to date by events, and the copy in a listing may be older, so
    // it does not overwrite that snapshot.
    if (!known.member) known.snapshot = lobby;
    known.seen_order = ++seen_counter_;
    if (lobbies_.size() <= kMaxLobbiesSeen) return;
    // One call adds at most one lobby and takes at most one away: the one seen longest ago among
    // those we are not in, found by a walk over the map.
    auto oldest = lobbies_.end();
    for (auto it = lobbies_.begin(); it != lobbies_.end(); ++it) {
      if (!it->second.member && (oldest == lobbies_.end() || it->second.seen_order < oldest->second.seen_order)) {
        oldest = it;
      }
    }
    if (oldest != lobbies_.end()) lobbies_.erase(oldest);
  }

  void KeepPersonaLocked(uint64_t user, const std::string& name) {
    if (!IsValidStorefrontId(user) || name.size() > kMaxPersonaNameBytes) return;
    // A new user in a full table pushes out the entry with the lowest id, the first of the map; a
    // new name for a user already there needs no room.
    if (personas_.size() >= kMaxPersonasKept && !personas_.count(user)) personas_.erase(personas_.begin());
    personas_[user] = name;
  }

  void AddFilter(LobbyFilter filter) {
    std::lock_guard<std::mutex> lock(mutex_);
    filters_.Add(std::move(filter));
  }

  static bool StatNameFits(const std::string& name) {
    return !name.empty() && name.size() <= kMaxServiceStatNameBytes && name.find('\0') == std::string::npos;
  }

  // The service's values become the file's (stats_mutex_ held), but for
  // what this run changed and has not sent yet.
  void TakeServiceValues(uint64_t version, const google::protobuf::RepeatedPtrField<svc::StatValue>& stats,
                         const google::protobuf::RepeatedPtrField<svc::AchievementState>& achievements) {
    // The version is sent as the base of the next store, so it is taken together with the values
    // it belongs to, under the same lock.
    stats_version_ = version;
    have_version_ = true;
    for (const svc::StatValue& v : stats) {
      // A stat changed here and not sent yet keeps its local value: with 6 set and unsent, a 5
      // from the service is passed over.
      if (!StatNameFits(v.name()) || unsent_stats_.count(v.name())) continue;
      if (v.value_case() == svc::StatValue::kFloatValue) {
        if (std::isfinite(v.float_value())) offline_->SetStat(v.name(), v.float_value());
      } else {
        offline_->SetStat(v.name(), v.int_value());
      }
    }
    for (const svc::AchievementState& a : achievements) {
      // had starts as true, so the achievement is set only when GetAchievement succeeds and says
      // it is missing. Going to offline_ directly keeps the name off the unsent list and avoids
      // locking stats_mutex_ a second time. Achievements the service lacks are not taken from the
      // file.
      bool had = true;
      if (a.achieved() && StatNameFits(a.name()) && offline_->GetAchievement(a.name(), &had) && !had) {
        offline_->SetAchievement(a.name());
      }
    }
  }

  // On the request thread, once a sign-in's event stream is open: the
  // file's unlocks the account lacks were made without the service
  // (offline, or in a run that never reached it) and go up now, alone, on
  // the version just read. The statistics are left as they are: a store of
  // them made on older values is still refused, as it would have been.
  void SendAchievementsKeptOffline() {
    // The answer is kept in values and not put into the file: only its achievement names and its
    // version are used.
    svc::GetStatsRequest read;
    svc::GetStatsReply values;
    CallbackData ignored;
    if (!Ask(&read, [&](grpc::ClientContext* c) { return data_stub_->GetStats(c, read, &values); }, &ignored) ||
        values.result() != svc::RESULT_OK) {
      return;
    }
    svc::StoreStatsRequest request;
    request.set_base_version(values.version());
    {
      std::lock_guard<std::mutex> lock(stats_mutex_);
      // The names the account already has are collected first, so the loop below sends just the
      // difference: with a, b and c in the file and b on the service, a and c go up.
      std::set<std::string> on_service;
      for (const svc::AchievementState& a : values.achievements()) {
        if (a.achieved() && StatNameFits(a.name())) on_service.insert(a.name());
      }
      const uint32_t count = offline_->AchievementCount();
      // Stops at the limit for one request. Names beyond it are still missing on the service at
      // the next sign-in and are found again then.
      for (uint32_t i = 0; i < count && request.unlock_size() < kMaxStatsSent; ++i) {
        const std::string name = offline_->AchievementName(i);
        bool achieved = false;
        if (StatNameFits(name) && !on_service.count(name) && offline_->GetAchievement(name, &achieved) && achieved) {
          request.add_unlock(name);
        }
      }
    }
    if (request.unlock_size() == 0) return;
    svc::StoreStatsReply reply;
    if (!Ask(&request, [&](grpc::ClientContext* c) { return data_stub_->StoreStats(c, request, &reply); },
             &ignored) ||
        reply.result() != svc::RESULT_OK) {
      return;  // the next sign-in tries again
    }
    // Our version moves on only if it was the one this store was made on: values read at 7 and
    // stored as 8 take ours from 7 to 8. Had the service been at 9, ours would stay at 7, and the
    // next store of statistics would be refused as stale.
    std::lock_guard<std::mutex> lock(stats_mutex_);
    for (const std::string& name : request.unlock()) unsent_achievements_.erase(name);
    // Values that were the service's before this store still are: only
    // achievements it already had from here came on.
    if (have_version_ && stats_version_ == values.version()) stats_version_ = reply.version();
  }

  // On the request thread: what changed goes to the service, then to the
  // file; the file's callbacks tell the game.
  void StoreOnService() {
    svc::StoreStatsRequest request;
    CallbackData ignored;
    {
      std::lock_guard<std::mutex> lock(stats_mutex_);
      if (unsent_stats_.size() > static_cast<size_t>(kMaxStatsSent) ||
          unsent_achievements_.size() > static_cast<size_t>(kMaxStatsSent)) {
        unsent_stats_.clear();  // past what the service keeps: the file alone has them
        unsent_achievements_.clear();
      }
    }
    // Read without stats_mutex_ here and below, which is why have_version_ is atomic.
    if (!have_version_) {
      // Nothing was read from the service yet: read it first, so the store
      // names the version it is made on.
      svc::GetStatsRequest read;
      svc::GetStatsReply values;
      if (Ask(&read, [&](grpc::ClientContext* c) { return data_stub_->GetStats(c, read, &values); }, &ignored) &&
          values.result() == svc::RESULT_OK) {
        std::lock_guard<std::mutex> lock(stats_mutex_);
        TakeServiceValues(values.version(), values.stats(), values.achievements());
      }
    }
    // The request is built from copies, so the call runs without stats_mutex_ and the game can go
    // on setting values. A call without an answer leaves the unsent lists for the next store.
    std::map<std::string, svc::StatValue> sent_stats;
    std::set<std::string> sent_achievements;
    {
      std::lock_guard<std::mutex> lock(stats_mutex_);
      request.set_base_version(stats_version_);
      sent_stats = unsent_stats_;
      sent_achievements = unsent_achievements_;
    }
    for (const auto& [name, v] : sent_stats) *request.add_stats() = v;
    for (const std::string& name : sent_achievements) request.add_unlock(name);
    svc::StoreStatsReply reply;
    // If no version is known even after the read above, nothing is sent, as the store could not
    // say which values it was made on.
    const bool asked =
        have_version_ &&
        Ask(&request, [&](grpc::ClientContext* c) { return data_stub_->StoreStats(c, request, &reply); }, &ignored);
    std::lock_guard<std::mutex> lock(stats_mutex_);
    if (asked && reply.result() == svc::RESULT_OK) {
      stats_version_ = reply.version();
      for (const auto& [name, v] : sent_stats) {
        auto it = unsent_stats_.find(name);
        // Compared by content, because the game may have set the stat again during the call: with
        // 5 sent and 6 set since, the entry stays and the 6 goes with the next store.
        if (it != unsent_stats_.end() && it->second.SerializeAsString() == v.SerializeAsString()) {
          unsent_stats_.erase(it);
        }
      }
      for (const std::string& name : sent_achievements) unsent_achievements_.erase(name);
    } else if (asked && reply.result() == svc::RESULT_INVALID_PARAM) {
      // Stale: nothing of it was kept; the service's values take the
      // statistics' place. Achievements only ever come on: they go up with
      // the next store.
      unsent_stats_.clear();
      // The unsent statistics had to be cleared first, because TakeServiceValues passes over names
      // that are still on that list.
      TakeServiceValues(reply.version(), reply.stats(), reply.achievements());
      CallbackData stored;
      stored.id = kUserStatsStored;
      stored.result = kResultInvalidParam;
      stored.game_id = app_id_;
      stored.user_id = UserId();
      client_->Queue(stored);
      return;
    }
    // Kept by the service, or not reached: the file keeps it either way.
    offline_->StoreStats();
  }

  // Queues a request for the request thread.
  void Post(std::function<void()> job) {
    {
      // Post must be called with neither mutex held: it takes mutex_ itself, and a refused job
      // runs before Post returns and may take both.
      std::lock_guard<std::mutex> lock(mutex_);
      if (!configured_ || stopping_) {
        refused_.push_back(std::move(job));
      } else {
        jobs_.push_back(std::move(job));
      }
    }
    wake_.notify_all();
    RunRefused();
  }

  // Without a service the requests still run, to give their answers: Ask
  // fails at once for each.
  void RunRefused() {
    std::vector<std::function<void()>> refused;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      refused.swap(refused_);
    }
    for (auto& job : refused) job();
  }

  // Sends one request with the session; false with the failure in `result`
  // when it could not be asked (not signed in, no answer in time).
  template <typename Request, typename Send>
  bool Ask(Request* request, Send send, CallbackData* result) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // The flags are tested and the session copied under one lock, so the request carries the
      // token of a session that was live at the test.
      if (!signed_in_ || stopping_ || !stub_) {
        result->result = kResultNoConnection;
        result->io_failure = true;
        return false;
      }
      *request->mutable_session() = session_;
    }
    // The lock is released before the call, which may last until the deadline, so getters do not
    // wait for it. True means that an answer came; the result inside the reply is left to the
    // caller.
    grpc::ClientContext context;
    SetDeadline(&context);
    const grpc::Status status = send(&context);
    if (!status.ok()) {
      // A missed deadline is told apart; other failures of the call read as no connection.
      result->result = status.error_code() == grpc::StatusCode::DEADLINE_EXCEEDED ? kResultTimeout : kResultNoConnection;
      result->io_failure = true;
      return false;
    }
    return true;
  }

  void RunRequests() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      // Taking one job at a time from the front is what keeps the requests in the order they were
      // made. A slow one holds up those behind it.
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) {
        // What was asked still gets its answer ("not online"); nothing is sent.
        std::deque<std::function<void()>> left;
        left.swap(jobs_);
        // The remaining jobs lock mutex_ in Ask, so it has to be released before they run. Once
        // stopping_ is set Post adds nothing to jobs_, so this batch is the last.
        lock.unlock();
        for (auto& job : left) job();
        return;
      }
      std::function<void()> job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      job();
      lock.lock();
    }
  }

  static uint64_t ReadRememberedAccount(const std::string& path) {
    std::ifstream file(path);
    std::string text;
    // 0 stands for no account known. A missing file, an empty one, a line of more than 20
    // characters and a number that is not a valid id all end there.
    if (!file || !std::getline(file, text) || text.size() > 20) return 0;
    const std::optional<int64_t> id = LobbyNumber(text);
    return id && IsValidStorefrontId(static_cast<uint64_t>(*id)) ? static_cast<uint64_t>(*id) : 0;
  }

  // Keeps the signed-in account's id beside the device key.
  void RememberAccount(uint64_t id) {
    // Called with mutex_ held, because UserId reads remembered_ under it. A sign-in that brings
    // the same id writes nothing.
    if (id == remembered_) return;
    if (remembered_ != 0) {
      std::fprintf(stderr, "storefront: the online service gave this device a new account id (%llu, was %llu)\n",
                   static_cast<unsigned long long>(id), static_cast<unsigned long long>(remembered_));
    }
    // The id is written to a second file, which then takes the old one's name, so a write that
    // fails, on a full disk for example, leaves the old id readable.
    const std::string temporary = account_path_ + ".new";
    {
      std::ofstream file(temporary, std::ios::trunc);
      file << id << "\n";
      if (!file.flush()) return;
    }
    // remembered_ changes only when the file did; otherwise the next sign-in tries to write it
    // again.
    if (std::rename(temporary.c_str(), account_path_.c_str()) == 0) remembered_ = id;
  }

  // Runs as a job, posted by Init and by RunEvents. Requests queued behind it wait until it is
  // through, so after a success they find the session open.
  void SignIn() {
    std::string error;
    const bool signed_in = TrySignIn(&error);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Counted before the outcome is looked at, since Init waits for an attempt and not for a
      // success.
      ++sign_in_attempts_;
    }
    wake_.notify_all();
    if (signed_in) {
      std::lock_guard<std::mutex> lock(mutex_);
      RememberAccount(session_.account_id());
      sign_in_wait_ms_ = 1000;
      gave_up_ = false;
      std::fprintf(stderr, "storefront: signed in to %s as %llu\n", config_.address.c_str(),
                   static_cast<unsigned long long>(session_.account_id()));
      wake_.notify_all();
      return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    if (stopping_) return;
    // Retries may go on for long, so a reason equal to the last one printed is not printed again.
    if (error != last_error_) std::fprintf(stderr, "storefront: cannot sign in to %s: %s\n", config_.address.c_str(), error.c_str());
    last_error_ = error;
    // Becomes true at the seventh failure in a row: the waits are 1, 2, 4, 8, 16 and 32 seconds
    // and then 60. It changes what GetRelayNetworkStatus reports; the retries go on.
    gave_up_ = sign_in_wait_ms_ >= kMaxSignInWaitMs;
    // Tries again later; the wait grows, so a server that is away is not
    // asked many times a second.
    const int wait = sign_in_wait_ms_;
    sign_in_wait_ms_ = std::min(sign_in_wait_ms_ * 2, kMaxSignInWaitMs);
    retry_at_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait);
    // The request thread does not sleep through the wait. It leaves the time to RunEvents, which
    // posts SignIn again when it is up, and other jobs get their answers meanwhile.
    retry_pending_ = true;
    wake_.notify_all();
  }

  // Asks for a challenge, checks the identity that came with it, signs both with the device key,
  // and then waits for the event thread to open the stream. The stub is called directly because
  // Ask wants a session, which does not exist yet.
  bool TrySignIn(std::string* error) {
    const auto started = std::chrono::steady_clock::now();
    svc::ChallengeRequest challenge_request;
    challenge_request.set_device_public_key(key_.public_key, sizeof key_.public_key);
    svc::ChallengeReply challenge;
    {
      grpc::ClientContext context;
      SetDeadline(&context);
      const grpc::Status status = stub_->GetChallenge(&context, challenge_request, &challenge);
      if (!status.ok()) {
        *error = status.error_message().empty() ? "no answer" : status.error_message();
        return false;
      }
    }
    // The round trip is the time of the whole challenge call. Once the server accepts the sign-in
    // it is kept in round_trip_ms_, which the rtt ping locations are made from.
    const int32_t round_trip = static_cast<int32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count());
    // A refusal is said as one: many games signing in from one address meet
    // the server's limit on challenges and are asked to come back later,
    // which is not a server answering out of bounds.
    if (challenge.result() == svc::RESULT_RATE_LIMITED) {
      *error = "the server asks to wait: too many sign-ins from this address";
      return false;
    }
    if (challenge.result() != svc::RESULT_OK) {
      *error = "the server refused a challenge (result " + std::to_string(challenge.result()) + ")";
      return false;
    }
    // The lengths are settled before the bytes are used: the comparison below reads pin_.size()
    // bytes of the identity, and the signed text has no separators, so only fixed lengths keep its
    // parts apart.
    if (challenge.challenge().size() != 32 || challenge.server_identity().size() != 32) {
      *error = "the server's challenge is not one";
      return false;
    }
    // The challenge must be signed for the server we trust, so that a
    // signature made for it is worth nothing to any other.
    if (sodium_memcmp(challenge.server_identity().data(), pin_.data(), pin_.size()) != 0) {
      *error = "the server names another identity than its certificate's";
      return false;
    }
    static const std::string kContext = "vrkgame-sign-in-v1";
    // 18 bytes of context, 32 of challenge and 32 of identity, 82 in all. The context ties the
    // signature to this one use, so it cannot stand for another message signed with the same key.
    std::string message = kContext + challenge.challenge() + challenge.server_identity();
    uint8_t signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const uint8_t*>(message.data()), message.size(),
                         key_.secret_key);
    svc::SignInRequest request;
    request.set_device_public_key(key_.public_key, sizeof key_.public_key);
    request.set_challenge(challenge.challenge());
    request.set_signature(signature, sizeof signature);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      request.set_persona_name(asked_name_);
    }
    svc::SignInReply reply;
    grpc::ClientContext context;
    SetDeadline(&context);
    const grpc::Status status = stub_->SignIn(&context, request, &reply);
    if (!status.ok()) {
      *error = status.error_message().empty() ? "no answer" : status.error_message();
      return false;
    }
    if (reply.result() != svc::RESULT_OK) {
      *error = "refused (result " + std::to_string(reply.result()) + ")";
      return false;
    }
    if (!IsValidStorefrontId(reply.account_id()) || reply.session_token().size() != 32 ||
        reply.persona_name().size() > kMaxPersonaNameBytes) {
      *error = "the server's sign-in answer is out of bounds";
      return false;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    session_.set_account_id(reply.account_id());
    session_.set_token(reply.session_token());
    if (!reply.persona_name().empty()) persona_name_ = reply.persona_name();
    round_trip_ms_ = round_trip;
    // Sets off the event thread, which waits for this flag and then opens the stream with
    // session_. Both fields of session_ must be filled in before it.
    have_session_ = true;
    wake_.notify_all();
    // Signed in once the event stream is open: the server sends the session
    // nothing before that, so no request may run ahead of it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::clamp(config_.deadline_ms, 100, 60000));
    // The wait ends when the first event has arrived, when RunEvents clears have_session_ because
    // the stream ended before one, when the backend stops, or at the deadline. In the last case
    // the cancel frees the event thread from its Read.
    if (!wake_.wait_until(lock, deadline, [this] { return stopping_ || signed_in_ || !have_session_; }) || !signed_in_) {
      have_session_ = false;
      if (stream_context_) stream_context_->TryCancel();
      *error = "the session's event stream did not open";
      return false;
    }
    return true;
  }

  // Holds the event stream open while there is a session; signs in again
  // when the server ends it or goes away.
  void RunEvents() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stopping_ || have_session_ || retry_pending_; });
      if (stopping_) return;
      if (!have_session_) {
        // The condition is stopping_ alone, so other notifications do not cut the wait short.
        // False means that the time is up and the sign-in is due.
        if (wake_.wait_until(lock, retry_at_, [this] { return stopping_; })) return;
        // Cleared before SignIn is posted, because a failing SignIn sets it again. Cleared
        // afterwards, the mark of a quick failure could be lost, and no further retry would
        // follow.
        retry_pending_ = false;
        lock.unlock();
        Post([this] { SignIn(); });
        lock.lock();
        continue;
      }
      // Shared with stream_context_ so that Shutdown and TrySignIn can cancel the call from their
      // threads; this copy keeps the context alive until the stream has finished. No deadline is
      // set, since the stream stays open as long as the session.
      auto context = std::make_shared<grpc::ClientContext>();
      stream_context_ = context;
      svc::EventsRequest request;
      *request.mutable_session() = session_;
      lock.unlock();
      std::unique_ptr<grpc::ClientReader<svc::Event>> reader = stub_->Events(context.get(), request);
      svc::Event event;
      bool first = true;
      // Read blocks until an event comes and returns false once the stream is over, whether the
      // server closed it, the connection broke or TryCancel was called.
      while (reader->Read(&event)) {
        // The first event, whatever its kind, is the sign that the stream is open. Setting
        // signed_in_ ends the wait in TrySignIn and lets Ask through.
        if (first) {
          first = false;
          {
            std::lock_guard<std::mutex> up(mutex_);
            signed_in_ = true;
            wake_.notify_all();
          }
          // What this save folder unlocked while the service was away
          // goes up now, not only with the game's next store.
          Post([this] { SendAchievementsKeptOffline(); });
        }
        Handle(event);
      }
      const grpc::Status status = reader->Finish();
      lock.lock();
      stream_context_.reset();
      // Tested before the session is cleared: have_session_ stays set, and Shutdown sees by it
      // that there is a session to sign out of.
      if (stopping_) return;
      const bool was_up = signed_in_;
      // The session is over: what we were in is gone with it.
      signed_in_ = false;
      have_session_ = false;
      lobbies_.clear();
      current_ = 0;
      wake_.notify_all();
      if (!was_up) continue;  // the sign-in that waited for it tries again
      std::fprintf(stderr, "storefront: the online service ended the session (%s); signing in again\n",
                   status.error_message().empty() ? "stream closed" : status.error_message().c_str());
      retry_at_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(sign_in_wait_ms_);
      retry_pending_ = true;
    }
  }

  void Handle(const svc::Event& event) {
    // The cache is changed and the callback queued under one lock, so a getter called for that
    // callback reads the new state. Queue runs with mutex_ held and must not call back into this
    // class, as the mutex is not recursive.
    std::lock_guard<std::mutex> lock(mutex_);
    const uint64_t me = session_.account_id();
    switch (event.kind_case()) {
      case svc::Event::kMember: {
        const svc::LobbyMemberEvent& e = event.member();
        KnownLobby* known = MemberLocked(e.lobby_id());
        if (known == nullptr || !IsValidStorefrontId(e.member_id())) return;
        if (e.change() == svc::MEMBER_ENTERED) {
          if (e.member_id() == me) return;  // our own entry came with the join's answer
          // Someone already listed, for instance because the join's snapshot had them, is not
          // added a second time; the callback is queued all the same.
          if (FindMember(&known->snapshot, e.member_id()) == nullptr) {
            if (known->snapshot.members_size() >= kMaxLobbyMembers) return;
            svc::LobbyMember member = e.member();
            member.set_account_id(e.member_id());
            // Details over the limits are thrown away and the id alone is kept, so the member list
            // still has the one who entered.
            if (member.persona_name().size() > kMaxPersonaNameBytes || member.data_size() > kMaxLobbyDataKeys) {
              member.Clear();
              member.set_account_id(e.member_id());
            }
            KeepPersonaLocked(e.member_id(), member.persona_name());
            *known->snapshot.add_members() = std::move(member);
          }
        } else {
          // A change other than an entry takes the member off the list; which change it was goes
          // to the game in d.value.
          auto* members = known->snapshot.mutable_members();
          for (int i = 0; i < members->size(); ++i) {
            if (members->Get(i).account_id() == e.member_id()) {
              members->DeleteSubrange(i, 1);
              break;
            }
          }
        }
        CallbackData d;
        d.id = kLobbyChatUpdate;
        d.lobby_id = e.lobby_id();
        d.user_id = e.member_id();
        d.member_id = e.changed_by_id();
        d.value = e.change();
        if (e.member_id() == me) {
          // Kicked or dropped by the server: we are in it no more.
          lobbies_.erase(e.lobby_id());
          if (current_ == d.lobby_id) current_ = 0;
        }
        client_->Queue(d);
        return;
      }
      case svc::Event::kData: {
        const svc::LobbyDataEvent& e = event.data();
        // Looked up without asking for membership, so a lobby merely seen is kept fresh too. The
        // snapshot is replaced whole, while the chat and the member flag stay.
        auto it = lobbies_.find(e.lobby_id());
        if (it == lobbies_.end() || !SnapshotFits(e.lobby()) || e.lobby().lobby_id() != e.lobby_id()) return;
        it->second.snapshot = e.lobby();
        for (const svc::LobbyMember& m : e.lobby().members()) KeepPersonaLocked(m.account_id(), m.persona_name());
        CallbackData d;
        d.id = kLobbyDataUpdate;
        d.lobby_id = e.lobby_id();
        d.member_id = e.member_id();
        client_->Queue(d);
        return;
      }
      case svc::Event::kChat: {
        const svc::LobbyChatEvent& e = event.chat();
        KnownLobby* known = MemberLocked(e.lobby_id());
        // The id is kept as int32_t in ChatEntry, so one above INT32_MAX is refused before the
        // cast could make it negative.
        if (known == nullptr || e.message().empty() || e.message().size() > kMaxLobbyChatBytes ||
            e.chat_id() > static_cast<uint32_t>(INT32_MAX)) {
          return;
        }
        ChatEntry entry{static_cast<int32_t>(e.chat_id()), e.sender_id(), e.message()};
        CallbackData d;
        d.id = kLobbyChatMsg;
        d.lobby_id = e.lobby_id();
        d.user_id = e.sender_id();
        d.value = 1;
        d.entry = entry.id;
        d.bytes.assign(e.message().begin(), e.message().end());
        // Stored before the callback is queued, so GetLobbyChatEntry finds the message under
        // d.entry. The id was copied into d earlier because entry is moved from here. The 65th
        // message pushes out the first.
        known->chat.push_back(std::move(entry));
        if (known->chat.size() > kMaxChatKept) known->chat.pop_front();
        client_->Queue(d);
        return;
      }
      case svc::Event::kInvite: {
        const svc::LobbyInviteEvent& e = event.invite();
        // Nothing is cached for an invitation; the lobby becomes known when the game joins it,
        // lists it or asks for its data.
        if (!IsLobbyIdValue(e.lobby_id()) || !IsValidStorefrontId(e.inviter_id())) return;
        CallbackData d;
        d.id = kLobbyInvite;
        d.lobby_id = e.lobby_id();
        d.user_id = e.inviter_id();
        client_->Queue(d);
        return;
      }
      case svc::Event::kPersona: {
        const svc::Persona& p = event.persona().persona();
        if (!IsValidStorefrontId(p.account_id()) || p.persona_name().size() > kMaxPersonaNameBytes) return;
        KeepPersonaLocked(p.account_id(), p.persona_name());
        CallbackData d;
        d.id = kPersonaStateChange;
        d.user_id = p.account_id();
        client_->Queue(d);
        return;
      }
      // RunEvents acts on the end of the stream itself and not on this event, so there is nothing
      // to do here.
      case svc::Event::kEnded:
      case svc::Event::KIND_NOT_SET: return;
    }
  }

  // Gives the peers a callback for the session and the other members of the current lobby. It
  // locks mutex_ and runs on a thread of the peers, so peers_ must not be called with mutex_ held;
  // Shutdown and the ping methods keep to this.
  void StartPeers(Client& client) {
    ServicePeersHost host;
    host.state = [this](svc::Session* session, uint64_t* lobby, std::vector<uint64_t>* members) {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!signed_in_ || stopping_) return false;
      *session = session_;
      *lobby = current_;
      members->clear();
      if (const KnownLobby* known = MemberLocked(current_)) {
        for (const svc::LobbyMember& m : known->snapshot.members()) {
          if (m.account_id() != session_.account_id()) members->push_back(m.account_id());
        }
      }
      return true;
    };
    ServicePeersConfig peers;
    const size_t colon = config_.address.rfind(':');
    // Cuts the port off at the last colon: host:7000 gives host. An address without a colon is
    // taken as it is.
    peers.server_host = colon == std::string::npos ? config_.address : config_.address.substr(0, colon);
    peers.hide_address = config_.hide_address;
    peers.deadline_ms = config_.deadline_ms;
    peers_ = std::make_unique<ServicePeers>(channel_, client, std::move(host), peers);
  }

  ServiceConfig config_;
  std::unique_ptr<Backend> offline_;
  Client* client_ = nullptr;
  // Statistics and achievements; lock order: mutex_ is never taken while
  // this one is held, but for SignedIn/UserId.
  mutable std::mutex stats_mutex_;
  uint32_t app_id_ = 0;
  // The base the next store names to the service; it means nothing until have_version_ is set.
  uint64_t stats_version_ = 0;
  std::atomic<bool> have_version_{false};
  // The latest value for each name the service has not confirmed. It lives in memory only, so a
  // statistic still unsent at the end of a run is not sent by the next one.
  std::map<std::string, svc::StatValue> unsent_stats_;
  std::set<std::string> unsent_achievements_;
  Fingerprint pin_{};
  // Filled in by Init before the threads start and wiped after they are joined, so SignIn reads it
  // without a lock.
  DeviceKey key_{};
  std::shared_ptr<grpc::Channel> channel_;
  std::unique_ptr<svc::GameService::Stub> stub_;
  std::unique_ptr<svc::DataService::Stub> data_stub_;
  std::thread worker_;
  std::thread events_;

  mutable std::mutex mutex_;
  // One condition serves several waits: a new job, the state of the session, the retry time, the
  // first sign-in and the stop. That is why notify_all is used and each wait tests its own
  // condition.
  std::condition_variable wake_;
  bool configured_ = false;
  bool stopping_ = false;
  bool have_session_ = false;  // a token the server gave us
  bool signed_in_ = false;     // and its event stream is open
  bool gave_up_ = false;
  bool retry_pending_ = false;
  std::chrono::steady_clock::time_point retry_at_{};
  int sign_in_wait_ms_ = 1000;
  int sign_in_attempts_ = 0;
  std::string account_path_;
  uint64_t remembered_ = 0;
  std::string last_error_;
  std::deque<std::function<void()>> jobs_;
  // Jobs posted while no service runs; RunRefused takes them out and runs them on a posting
  // thread.
  std::vector<std::function<void()>> refused_;
  // Set while a stream is open or being opened and null otherwise, which is tested before a
  // cancel.
  std::shared_ptr<grpc::ClientContext> stream_context_;
  svc::Session session_;
  std::string persona_name_;
  std::string asked_name_;
  int32_t round_trip_ms_ = 0;
  std::map<uint64_t, KnownLobby> lobbies_;
  // The id of the entry in lobbies_ whose member flag is set, or 0 when there is none; the two are
  // changed together.
  uint64_t current_ = 0;
  uint64_t seen_counter_ = 0;
  // The ids of the last list in the server's order. An id may outlive its entry in lobbies_, and
  // the getters then answer as for an unknown lobby.
  std::vector<uint64_t> listed_;
  std::map<uint64_t, std::string> personas_;
  LobbyFilterList filters_;
  std::map<uint64_t, KnownBoard> boards_;
  std::map<uint64_t, std::vector<DownloadedEntry>> downloads_;
  uint64_t download_counter_ = 0;
  std::map<uint64_t, SharedCopy> shared_;
  // Last: its thread asks the state above until it stops.
  std::unique_ptr<ServicePeers> peers_;
};

}  // namespace

// The backend returned is not set up yet: ServiceBackend starts its threads and makes its channel
// only in Init.
std::unique_ptr<Backend> MakeServiceBackend(const ServiceConfig& config) {
  return std::make_unique<ServiceBackend>(config);
}

}  // namespace storefront
