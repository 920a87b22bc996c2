// The storefront's semantics over the storage: accounts and sign-in,
// personas, lobbies with their data, filters, chat and invitations. Each
// call takes the request message and gives the reply message of the
// protocol (vrkgame_service.proto); the transport only carries them. Calls
// may come from any thread.
//
// Limits kept here (the game relies on them): a lobby holds 1 to 250
// members; an account is in one lobby at a time (creating or joining
// another leaves the first); lobby data keys 1 to 255 bytes, values up to
// 8,192, at most 256 keys a lobby and 64 a member; chat messages 1 to
// 4,096 bytes; a search returns up to 50 lobbies. Refusals answer with the
// storefront's codes and change nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "event_hub.h"
#include "rate_limit.h"
#include "storage.h"
#include "vrkgame_service.pb.h"

namespace vrkserver {

namespace proto = ::vrkgame::service;

constexpr int32_t kMaxMembers = 250;
constexpr size_t kMaxKeyBytes = 255;
constexpr size_t kMaxValueBytes = 8192;
constexpr size_t kMaxLobbyKeys = 256;
constexpr size_t kMaxMemberKeys = 64;
constexpr size_t kMaxChatBytes = 4096;
constexpr int32_t kMaxSearchResults = 50;
constexpr int kMaxFilters = 64;
constexpr int kMaxPersonaQuery = 100;
// Persona names are kept to 32 UTF-16 code units, the longest the game
// converts; it cuts them further (to 20 or 16) where it shows them.
constexpr size_t kMaxPersonaUnits = 32;

// Requests a client may make; the README lists the defaults.
enum class RequestKind : int {
  kChallenge,
  kCreate,
  kJoin,
  kList,
  kData,
  kChat,
  kInvite,
  kOther,
  kNone,  // charged to no budget
  kRecords,  // boards, statistics, cloud files
};

struct RateLimits {
  RateLimit challenge{10, 1};    // per peer address
  RateLimit create{5, 0.5};
  RateLimit join{10, 1};
  RateLimit list{20, 5};
  RateLimit data{100, 50};        // lobby data, member data, settings, owner
  RateLimit chat{20, 5};
  RateLimit invite{20, 1};
  RateLimit other{100, 50};
  RateLimit records{100, 50};  // boards, statistics, cloud files

  // Load tests and test servers: every budget unlimited.
  static RateLimits Unlimited() {
    RateLimits none;
    for (RateLimit* l : {&none.challenge, &none.create, &none.join, &none.list, &none.data, &none.chat,
                         &none.invite, &none.other, &none.records}) {
      *l = RateLimit{};
    }
    return none;
  }
};

struct ServiceOptions {
  // What clients sign together with their challenge: the SHA-256 of this
  // server's certificate (32 bytes), so a sign-in made for one server is
  // worth nothing at another.
  Bytes server_identity;
  int64_t challenge_ms = 30000;
  RateLimits limits;
  // Wall clock in milliseconds; tests give their own.
  std::function<int64_t()> now_ms;
};

// Strips what is not valid UTF-8 and control characters, and cuts the name
// to kMaxPersonaUnits UTF-16 code units at a character's edge.
std::string CutPersonaName(const std::string& name);

// The text a client signs for sign-in.
Bytes SignInMessage(const Bytes& challenge, const Bytes& server_identity);

class Service {
 public:
  Service(Storage& storage, EventHub& hub, ServiceOptions options);

  proto::ChallengeReply GetChallenge(const proto::ChallengeRequest& req, const std::string& peer);
  proto::SignInReply SignIn(const proto::SignInRequest& req);
  proto::SignOutReply SignOut(const proto::SignOutRequest& req);
  proto::SetPersonaNameReply SetPersonaName(const proto::SetPersonaNameRequest& req);
  proto::GetPersonasReply GetPersonas(const proto::GetPersonasRequest& req);

  proto::CreateLobbyReply CreateLobby(const proto::CreateLobbyRequest& req);
  proto::ListLobbiesReply ListLobbies(const proto::ListLobbiesRequest& req);
  proto::JoinLobbyReply JoinLobby(const proto::JoinLobbyRequest& req);
  proto::LeaveLobbyReply LeaveLobby(const proto::LeaveLobbyRequest& req);
  proto::GetLobbyReply GetLobby(const proto::GetLobbyRequest& req);
  proto::SetLobbyDataReply SetLobbyData(const proto::SetLobbyDataRequest& req);
  proto::DeleteLobbyDataReply DeleteLobbyData(const proto::DeleteLobbyDataRequest& req);
  proto::SetMemberDataReply SetMemberData(const proto::SetMemberDataRequest& req);
  proto::SetLobbySettingsReply SetLobbySettings(const proto::SetLobbySettingsRequest& req);
  proto::SetLobbyOwnerReply SetLobbyOwner(const proto::SetLobbyOwnerRequest& req);
  proto::KickMemberReply KickMember(const proto::KickMemberRequest& req);
  proto::SendChatReply SendChat(const proto::SendChatRequest& req);
  proto::InviteReply Invite(const proto::InviteRequest& req);

  // The session's account for its event stream: RESULT_OK and the
  // account and session hash, or the refusal.
  proto::Result OpenStream(const proto::Session& session, uint64_t* account, Bytes* session_hash);
  // The stream of a session ended and none took its place: the account
  // leaves its lobby as disconnected, if the session is still its own.
  void StreamLost(uint64_t account, const Bytes& session_hash);

  // Several processes on one database: each says it is alive every so
  // often, and the streams a process held that fell silent for longer than
  // timeout_ms (a crash: nobody else would take its clients out of their
  // lobbies) are lost there. Their accounts leave their lobbies as
  // disconnected, once, whichever process sees it first. Returns how many
  // streams were let go; nothing on an unshared database.
  int Beat(int64_t timeout_ms);
  // A process that stops cleanly says so at once.
  void EndBeat();

  // The opening every call shares: the session is the account's own, the
  // request passed its own checks (valid), and the account has budget left
  // for this kind of request. RESULT_OK with *account set, or the refusal.
  proto::Result Admit(const proto::Session& session, RequestKind kind, bool valid, uint64_t* account,
                      Bytes* session_hash = nullptr);

  // Admit, then body(account, reply) gives the result the reply carries.
  template <typename Reply, typename Body>
  Reply Answer(const proto::Session& session, RequestKind kind, bool valid, Body body) {
    Reply reply;
    uint64_t account = 0;
    proto::Result result = Admit(session, kind, valid, &account);
    if (result == proto::RESULT_OK) result = body(account, reply);
    reply.set_result(result);
    return reply;
  }

  Storage& storage() { return storage_; }
  EventHub& hub() { return hub_; }
  int64_t Now() const;

 private:
  proto::Result Authenticate(const proto::Session& session, uint64_t* account, Bytes* hash = nullptr);
  bool Allow(uint64_t account, RequestKind kind);

  Storage& storage_;
  EventHub& hub_;
  ServiceOptions options_;
  RateLimiter limiter_;
  int64_t process_id_ = 0;  // this process among those sharing the database
};

}  // namespace vrkserver
