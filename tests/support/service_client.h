// A test's client of the online service: a gRPC channel that trusts the
// server's certificate, a device key, sign-in and an event stream whose
// events the test waits for.
#pragma once

#include <grpcpp/grpcpp.h>
#include <sodium.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "service.h"
#include "vrkgame_service.grpc.pb.h"

namespace servertest {

namespace pb = ::vrkgame::service;

// A signing key pair from libsodium, kept as raw bytes in strings so that they go straight into
// the request fields. The strings are binary, may hold zero bytes and are not for printing.
// Whoever holds the same pair signs in as the same device.
struct DeviceKey {
  std::string public_key;
  std::string secret_key;
  static DeviceKey Make() {
    DeviceKey k;
    // Both strings get their full size first, because crypto_sign_keypair writes a fixed number of
    // bytes into each and knows nothing of their length.
    k.public_key.resize(crypto_sign_PUBLICKEYBYTES);
    k.secret_key.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(k.public_key.data()),
                        reinterpret_cast<unsigned char*>(k.secret_key.data()));
    return k;
  }
  std::string Sign(const std::string& message) const {
    std::string sig(crypto_sign_BYTES, '\0');
    // The detached signature is always crypto_sign_BYTES long, so the length output can be null
    // and sig is already the right size. The message itself is not part of the result.
    crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                         reinterpret_cast<const unsigned char*>(secret_key.data()));
    return sig;
  }
};

inline std::shared_ptr<grpc::Channel> TrustingChannel(int port, const std::string& certificate_pem) {
  grpc::SslCredentialsOptions ssl;
  // The given certificate is the only root, so a server showing one that does not chain to it
  // fails the handshake.
  ssl.pem_root_certs = certificate_pem;
  grpc::ChannelArguments args;
  // The channel dials the loopback address but checks the certificate against this name. Without
  // the override the check would be made against 127.0.0.1.
  args.SetSslTargetNameOverride("vrkgame-server");
  return grpc::CreateCustomChannel("127.0.0.1:" + std::to_string(port), grpc::SslCredentials(ssl), args);
}

// One simulated player. Challenge, signature and sign-in yield a session, which Do() then puts
// into each lobby call. Those calls block the test's thread and leave their outcome in
// last_status_. Events come in on a second thread, which queues them under mutex_ until WaitFor
// takes them. Only the queue and the end flag are locked, so calls on one client belong on one
// thread.
class ServiceClient {
 public:
  // A client given no key makes its own, so two clients are two devices; pass the key() of one to
  // another to sign in again as the same device.
  ServiceClient(int port, const std::string& certificate_pem, DeviceKey key = DeviceKey::Make())
      : key_(std::move(key)), stub_(pb::GameService::NewStub(TrustingChannel(port, certificate_pem))) {}
  // Many simulated clients over one connection.
  ServiceClient(const std::shared_ptr<grpc::Channel>& channel, DeviceKey key = DeviceKey::Make())
      : key_(std::move(key)), stub_(pb::GameService::NewStub(channel)) {}
  // The reader thread uses this object's members and must be joined before they go; destroying a
  // joinable std::thread would also end the process.
  ~ServiceClient() { CloseEvents(); }

  pb::GameService::Stub& stub() { return *stub_; }
  const DeviceKey& key() const { return key_; }
  // 0 until a sign-in or set_session has stored an account.
  uint64_t id() const { return session_.account_id(); }
  const pb::Session& session() const { return session_; }
  // Later calls and the next OpenEvents carry this session; a stream already open keeps the one it
  // was opened with.
  void set_session(const pb::Session& s) { session_ = s; }

  // A ClientContext serves a single call, so each call makes a new one. The deadline turns a
  // server that never answers into an error status after 20 seconds instead of a hung test.
  static std::unique_ptr<grpc::ClientContext> Context() {
    auto ctx = std::make_unique<grpc::ClientContext>();
    ctx->set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(20));
    return ctx;
  }

  pb::ChallengeReply Challenge() {
    pb::ChallengeRequest req;
    req.set_device_public_key(key_.public_key);
    pb::ChallengeReply reply;
    auto ctx = Context();
    // The reply is returned whatever the status, so a failed transport has to be read from
    // last_status().
    last_status_ = stub_->GetChallenge(ctx.get(), req, &reply);
    return reply;
  }
  // Sends the request as it stands and stores no session, so a test can alter a field of a
  // SignedRequest first and look at the answer.
  pb::SignInReply SignInWith(const pb::SignInRequest& req) {
    pb::SignInReply reply;
    auto ctx = Context();
    last_status_ = stub_->SignIn(ctx.get(), req, &reply);
    return reply;
  }
  pb::SignInRequest SignedRequest(const pb::ChallengeReply& ch, const std::string& name) const {
    pb::SignInRequest req;
    req.set_device_public_key(key_.public_key);
    req.set_challenge(ch.challenge());
    // The signature covers the challenge together with the server's identity. The bytes come from
    // the server's own SignInMessage, so both sides agree on what was signed.
    req.set_signature(key_.Sign(vrkserver::SignInMessage(ch.challenge(), ch.server_identity())));
    req.set_persona_name(name);
    return req;
  }
  // Signs in and opens the event stream; false when either fails.
  bool SignIn(const std::string& name, bool events = true) {
    const auto ch = Challenge();
    if (ch.result() != pb::RESULT_OK) return false;
    const auto reply = SignInWith(SignedRequest(ch, name));
    if (reply.result() != pb::RESULT_OK) return false;
    // The session is stored before OpenEvents, which sends it. When only the stream fails, SignIn
    // returns false but the session stays set.
    session_.set_account_id(reply.account_id());
    session_.set_token(reply.session_token());
    // The name the server answered with, which need not be the one asked for.
    persona_ = reply.persona_name();
    return !events || OpenEvents();
  }
  const std::string& persona() const { return persona_; }

  bool OpenEvents() {
    // An earlier stream must be gone first: assigning to events_thread_ while it is joinable would
    // end the process.
    CloseEvents();
    // Not made by Context(), whose 20 second deadline would cut the stream off in the middle of a
    // longer test.
    auto ctx = std::make_unique<grpc::ClientContext>();
    pb::EventsRequest req;
    *req.mutable_session() = session_;
    auto reader = stub_->Events(ctx.get(), req);
    pb::Event first;
    // Blocks for the server's first message, which must be an event of no kind. It is consumed
    // here and never queued, so after a true return the server is known to have answered on this
    // stream.
    if (!reader->Read(&first) || first.kind_case() != pb::Event::KIND_NOT_SET) {
      // Cancelled first, so that Finish does not wait on a stream the server still holds open.
      ctx->TryCancel();
      reader->Finish();
      return false;
    }
    // Context and reader move into the members before the thread starts, since the thread reads
    // through events_reader_ and the reader needs its context alive.
    events_ctx_ = std::move(ctx);
    events_reader_ = std::move(reader);
    events_thread_ = std::thread([this] {
      pb::Event e;
      // Read blocks without the lock, so waiters can search the queue meanwhile. It returns false
      // once the server ends the stream or CloseEvents cancels it.
      while (events_reader_->Read(&e)) {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(e);
        cv_.notify_all();
      }
      std::lock_guard<std::mutex> lock(mutex_);
      stream_ended_ = true;
      cv_.notify_all();
    });
    return true;
  }
  void CloseEvents() {
    // A joinable thread stands for an open stream. It stays joinable after the server has ended
    // the stream, so the clean-up below still runs then; a second call does nothing.
    if (!events_thread_.joinable()) return;
    // The order matters: the cancel makes the blocked Read return, the join waits for the thread
    // to leave the reader, and only then may Finish be called and the reader be dropped ahead of
    // its context.
    events_ctx_->TryCancel();
    events_thread_.join();
    events_reader_->Finish();
    events_reader_.reset();
    events_ctx_.reset();
    // No lock is needed with the thread gone. Events still queued are kept and can match a later
    // WaitFor.
    stream_ended_ = false;
  }

  // Takes the first waiting event that matches, waiting up to the time
  // given for one to come.
  bool WaitFor(const std::function<bool(const pb::Event&)>& match, pb::Event* out = nullptr,
               std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Fixed once, so events that do not match cannot stretch the wait.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
      for (auto it = events_.begin(); it != events_.end(); ++it) {
        // Runs with mutex_ held, so a matcher must not call this client's waits. Events it turns
        // down stay queued in order: with data then chat waiting, a wait for chat takes the chat
        // and leaves the data for the next wait.
        if (match(*it)) {
          if (out) *out = *it;
          events_.erase(it);
          return true;
        }
      }
      // Any wake-up, even a spurious one, leads to a new search of the whole queue. The end of the
      // stream does not cut the wait short.
      if (cv_.wait_until(lock, deadline) == std::cv_status::timeout) return false;
    }
  }
  // No matching event within a short while: for what must not happen.
  bool NoneWithin(const std::function<bool(const pb::Event&)>& match,
                  std::chrono::milliseconds wait = std::chrono::milliseconds(300)) {
    // A matching event queued before the call counts as well, and is taken out. A true result
    // costs the full wait.
    return !WaitFor(match, nullptr, wait);
  }
  bool StreamEnded(std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Returns at once when the stream has already ended. After CloseEvents the flag is down again.
    return cv_.wait_for(lock, timeout, [&] { return stream_ended_; });
  }

  // Calls with this client's session filled in.
  template <typename Req, typename Reply, typename Call>
  Reply Do(Req req, Call call) {
    *req.mutable_session() = session_;
    Reply reply;
    auto ctx = Context();
    // `call` points to a Stub method. Reply cannot be deduced from the arguments, so callers name
    // both types; req is a copy, so the caller's own request stays without a session.
    last_status_ = ((*stub_).*call)(ctx.get(), req, &reply);
    return reply;
  }
  pb::CreateLobbyReply Create(pb::LobbyType type, int limit) {
    pb::CreateLobbyRequest req;
    req.set_type(type);
    req.set_member_limit(limit);
    return Do<pb::CreateLobbyRequest, pb::CreateLobbyReply>(req, &pb::GameService::Stub::CreateLobby);
  }
  pb::JoinLobbyReply Join(uint64_t lobby) {
    pb::JoinLobbyRequest req;
    req.set_lobby_id(lobby);
    return Do<pb::JoinLobbyRequest, pb::JoinLobbyReply>(req, &pb::GameService::Stub::JoinLobby);
  }
  pb::Result Leave(uint64_t lobby) {
    pb::LeaveLobbyRequest req;
    req.set_lobby_id(lobby);
    return Do<pb::LeaveLobbyRequest, pb::LeaveLobbyReply>(req, &pb::GameService::Stub::LeaveLobby).result();
  }
  pb::Result SetData(uint64_t lobby, const std::string& key, const std::string& value) {
    pb::SetLobbyDataRequest req;
    req.set_lobby_id(lobby);
    req.set_key(key);
    req.set_value(value);
    return Do<pb::SetLobbyDataRequest, pb::SetLobbyDataReply>(req, &pb::GameService::Stub::SetLobbyData).result();
  }
  // The request names no member, only the lobby, key and value; the session says who is calling.
  pb::Result SetMemberData(uint64_t lobby, const std::string& key, const std::string& value) {
    pb::SetMemberDataRequest req;
    req.set_lobby_id(lobby);
    req.set_key(key);
    req.set_value(value);
    return Do<pb::SetMemberDataRequest, pb::SetMemberDataReply>(req, &pb::GameService::Stub::SetMemberData)
        .result();
  }
  pb::GetLobbyReply Get(uint64_t lobby) {
    pb::GetLobbyRequest req;
    req.set_lobby_id(lobby);
    return Do<pb::GetLobbyRequest, pb::GetLobbyReply>(req, &pb::GameService::Stub::GetLobby);
  }
  pb::Result Chat(uint64_t lobby, const std::string& message) {
    pb::SendChatRequest req;
    req.set_lobby_id(lobby);
    req.set_message(message);
    return Do<pb::SendChatRequest, pb::SendChatReply>(req, &pb::GameService::Stub::SendChat).result();
  }
  pb::Result Invite(uint64_t lobby, uint64_t who) {
    pb::InviteRequest req;
    req.set_lobby_id(lobby);
    req.set_invitee_id(who);
    return Do<pb::InviteRequest, pb::InviteReply>(req, &pb::GameService::Stub::Invite).result();
  }
  pb::Result Kick(uint64_t lobby, uint64_t who) {
    pb::KickMemberRequest req;
    req.set_lobby_id(lobby);
    req.set_member_id(who);
    return Do<pb::KickMemberRequest, pb::KickMemberReply>(req, &pb::GameService::Stub::KickMember).result();
  }
  pb::Result Settings(uint64_t lobby, std::optional<bool> joinable, std::optional<int> limit = std::nullopt) {
    pb::SetLobbySettingsRequest req;
    req.set_lobby_id(lobby);
    // Tests whether a value was given, not the value: Settings(id, false) sends joinable = false,
    // while Settings(id, std::nullopt, 4) sends only the limit.
    if (joinable) req.set_joinable(*joinable);
    if (limit) req.set_member_limit(*limit);
    return Do<pb::SetLobbySettingsRequest, pb::SetLobbySettingsReply>(req, &pb::GameService::Stub::SetLobbySettings)
        .result();
  }
  pb::ListLobbiesReply List(const std::vector<pb::LobbyFilter>& filters, int max_results = 0) {
    pb::ListLobbiesRequest req;
    for (const auto& f : filters) *req.add_filters() = f;
    req.set_max_results(max_results);
    return Do<pb::ListLobbiesRequest, pb::ListLobbiesReply>(req, &pb::GameService::Stub::ListLobbies);
  }
  // The status of the latest call that returned a reply; opening or closing the event stream
  // leaves it alone.
  const grpc::Status& last_status() const { return last_status_; }

 private:
  DeviceKey key_;
  std::unique_ptr<pb::GameService::Stub> stub_;
  pb::Session session_;
  std::string persona_;
  grpc::Status last_status_;
  std::unique_ptr<grpc::ClientContext> events_ctx_;
  std::unique_ptr<grpc::ClientReader<pb::Event>> events_reader_;
  std::thread events_thread_;
  // Guards events_ and stream_ended_, which the reader thread shares with the waiting test.
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<pb::Event> events_;
  bool stream_ended_ = false;
};

// Event matchers.
inline std::function<bool(const pb::Event&)> MemberChanged(uint64_t lobby, uint64_t member, pb::MemberChange change) {
  // Captures by copy, so the matcher can outlive this call. The has_ check comes first because
  // reading an unset protobuf message gives one of default values, which ids of 0 would match.
  return [=](const pb::Event& e) {
    return e.has_member() && e.member().lobby_id() == lobby && e.member().member_id() == member &&
           e.member().change() == change;
  };
}
inline std::function<bool(const pb::Event&)> ChatFrom(uint64_t lobby, uint64_t sender) {
  return [=](const pb::Event& e) {
    return e.has_chat() && e.chat().lobby_id() == lobby && e.chat().sender_id() == sender;
  };
}
inline std::function<bool(const pb::Event&)> DataOf(uint64_t lobby, uint64_t member) {
  return [=](const pb::Event& e) {
    return e.has_data() && e.data().lobby_id() == lobby && e.data().member_id() == member;
  };
}
inline std::function<bool(const pb::Event&)> AnyChat() {
  return [](const pb::Event& e) { return e.has_chat(); };
}
inline std::function<bool(const pb::Event&)> AnyData() {
  return [](const pb::Event& e) { return e.has_data(); };
}

// The first entry with the key wins. A missing key and an empty value both give "".
inline std::string ValueOf(const pb::LobbySnapshot& s, const std::string& key) {
  for (const auto& kv : s.data()) {
    if (kv.key() == key) return kv.value();
  }
  return "";
}

inline pb::LobbyFilter NumberFilter(const std::string& key, int64_t value, pb::Comparison cmp) {
  pb::LobbyFilter f;
  // The first mutable_numerical() creates the sub-message and so makes this a numerical filter;
  // the next calls fill the same one.
  f.mutable_numerical()->set_key(key);
  f.mutable_numerical()->set_value(value);
  f.mutable_numerical()->set_comparison(cmp);
  return f;
}
inline pb::LobbyFilter TextFilter(const std::string& key, const std::string& value, pb::Comparison cmp) {
  pb::LobbyFilter f;
  f.mutable_string()->set_key(key);
  f.mutable_string()->set_value(value);
  f.mutable_string()->set_comparison(cmp);
  return f;
}
// Takes no comparison, unlike the number and text filters: key and value are all it carries.
inline pb::LobbyFilter NearFilter(const std::string& key, int64_t value) {
  pb::LobbyFilter f;
  f.mutable_near()->set_key(key);
  f.mutable_near()->set_value(value);
  return f;
}
inline pb::LobbyFilter SlotsFilter(int n) {
  pb::LobbyFilter f;
  f.set_slots_available(n);
  return f;
}

}  // namespace servertest
