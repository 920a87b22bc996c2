/*
 * Carries out the game's sign-in, persona and lobby calls as transactions on the storage, and
 * queues the events they cause inside those same transactions. A client first gets a random
 * challenge, signs it and receives a token; later calls are matched to an account by the token's
 * hash. Owner and member changes to a lobby go through ChangeLobby, while RemoveFromLobby is the
 * common way out for leaving, kicks, sign-outs, moves to another lobby, lost streams and silent
 * processes. Where several processes share the database, the sessions table also records which
 * process holds a client's stream, and Beat uses that to find clients whose process fell silent.
 */
#include "service.h"

#include <sodium.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <utility>

#include "ids.h"

namespace vrkserver {

namespace {

// Put in front of the signed bytes so that a signature the device key made for another purpose
// does not pass as a sign-in. Clients sign the same text, so changing it makes their signatures
// fail.
constexpr char kSignInDomain[] = "vrkgame-sign-in-v1";
// Authenticate refuses a token of any other length, so changing this ends the sessions of clients
// that hold a token of the old size.
constexpr size_t kTokenBytes = 32;
constexpr size_t kChallengeBytes = 32;

Bytes RandomBytes(size_t n) {
  Bytes out(n, '\0');
  randombytes_buf(out.data(), n);
  return out;
}

// An unkeyed hash: the same token gives the same bytes each time, which lets a session be looked
// up by it. The sessions table gets this hash, and the token itself goes only to the client.
Bytes HashToken(const Bytes& token) {
  Bytes out(crypto_generichash_BYTES, '\0');
  crypto_generichash(reinterpret_cast<unsigned char*>(out.data()), out.size(),
                     reinterpret_cast<const unsigned char*>(token.data()), token.size(), nullptr, 0);
  return out;
}

// The limit counts bytes, not characters. An empty key is refused, whereas ValidValue accepts an
// empty value.
bool ValidKey(const std::string& key) {
  return !key.empty() && key.size() <= kMaxKeyBytes && key.find('\0') == std::string::npos;
}
bool ValidValue(const std::string& value) {
  return value.size() <= kMaxValueBytes && value.find('\0') == std::string::npos;
}

// Null when the key is missing, which callers tell apart from a present but empty value. The
// pointer leads into rows, so it holds only while that vector lives and is not changed.
const std::string* Find(const std::vector<KeyValueRow>& rows, const std::string& key) {
  for (const auto& r : rows) {
    if (r.key == key) return &r.value;
  }
  return nullptr;
}

// A lobby value read as a whole number; anything else matches no
// numerical filter.
std::optional<int64_t> AsNumber(const std::string* text) {
  // Twenty characters are enough for the longest 64-bit number, -9223372036854775808.
  if (!text || text->empty() || text->size() > 20) return std::nullopt;
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an old error would
  // otherwise make a good number look out of range.
  errno = 0;
  const long long v = std::strtoll(text->c_str(), &end, 10);
  // The end pointer must have reached the end of the text: "12a" stops at the letter and is no
  // number, rather than 12.
  if (errno != 0 || end != text->c_str() + text->size()) return std::nullopt;
  return static_cast<int64_t>(v);
}

// The lobby's value is the left operand, so COMPARISON_LESS keeps lobbies below the wanted value.
// Strings compare byte by byte, which puts "10" before "9"; numbers need the numerical filter.
template <typename T>
bool Compare(const T& lobby_value, const T& wanted, proto::Comparison cmp) {
  switch (cmp) {
    case proto::COMPARISON_EQUAL_OR_LESS: return lobby_value <= wanted;
    case proto::COMPARISON_LESS: return lobby_value < wanted;
    case proto::COMPARISON_EQUAL: return lobby_value == wanted;
    case proto::COMPARISON_GREATER: return lobby_value > wanted;
    case proto::COMPARISON_EQUAL_OR_GREATER: return lobby_value >= wanted;
    case proto::COMPARISON_NOT_EQUAL: return lobby_value != wanted;
    default: return false;
  }
}

// A protobuf enum field can carry a number that has no name. Compare would answer false for it and
// the search would come back empty, so ValidFilters uses this to refuse the request instead.
bool KnownComparison(int cmp) { return cmp >= -2 && cmp <= 3; }

void FillPairs(const std::vector<KeyValueRow>& rows, google::protobuf::RepeatedPtrField<proto::KeyValue>* out) {
  for (const auto& r : rows) {
    auto* kv = out->Add();
    kv->set_key(r.key);
    kv->set_value(r.value);
  }
}

// Shared by Snapshot and ListLobbies, which differ in how they fill the members and so do that
// themselves.
void FillLobbyFields(const LobbyRow& l, proto::LobbySnapshot* s) {
  s->set_lobby_id(l.id);
  s->set_type(static_cast<proto::LobbyType>(l.type));
  s->set_member_limit(l.member_limit);
  s->set_joinable(l.joinable);
  s->set_owner_id(l.owner);
}

// Reads through the transaction, so it shows the changes made in it so far. Callers therefore
// write first and take the snapshot afterwards. Member data is read with one query per member.
proto::LobbySnapshot Snapshot(Tx& tx, const LobbyRow& l) {
  proto::LobbySnapshot s;
  FillLobbyFields(l, &s);
  FillPairs(tx.LobbyData(l.id), s.mutable_data());
  for (const auto& m : tx.Members(l.id)) {
    auto* member = s.add_members();
    member->set_account_id(m.account);
    member->set_persona_name(m.persona);
    FillPairs(tx.MemberData(l.id, m.account), member->mutable_data());
  }
  return s;
}

std::vector<uint64_t> MemberIds(const std::vector<MemberRow>& members) {
  std::vector<uint64_t> ids;
  for (const auto& m : members) ids.push_back(m.account);
  return ids;
}

bool IsMember(const std::vector<MemberRow>& members, uint64_t account) {
  for (const auto& m : members) {
    if (m.account == account) return true;
  }
  return false;
}

// The event's sequence number stays unset here, because each stream numbers its events itself as
// it writes them. With no recipients nothing is stored, as when the last member has left a lobby.
void EmitEvent(Tx& tx, std::vector<uint64_t> recipients, const proto::Event& event) {
  if (recipients.empty()) return;
  StoredEvent e;
  e.recipients = std::move(recipients);
  event.SerializeToString(&e.body);
  tx.Emit(e);
}

// The member id tells what changed: the lobby's own id stands for the lobby's data or settings, an
// account id for that member's data. Either way the whole lobby is sent along, so this must come
// after the write it reports.
void EmitData(Tx& tx, const LobbyRow& lobby, uint64_t member, const std::vector<MemberRow>& members) {
  proto::Event event;
  auto* data = event.mutable_data();
  data->set_lobby_id(lobby.id);
  data->set_member_id(member);
  *data->mutable_lobby() = Snapshot(tx, lobby);
  EmitEvent(tx, MemberIds(members), event);
}

// Takes the account out of the lobby; the others hear of it, the owner
// passes to the member who entered first, and the last one out closes
// the lobby. A kicked member is told too.
void RemoveFromLobby(Tx& tx, uint64_t lobby_id, uint64_t account, proto::MemberChange change, uint64_t changed_by) {
  // A lobby that is gone, or an account that is not in it, ends here without an event, so leaving
  // twice does no more than leaving once.
  auto lobby = tx.LockLobby(lobby_id);
  if (!lobby) return;
  auto members = tx.Members(lobby_id);
  if (!IsMember(members, account)) return;
  tx.RemoveMember(lobby_id, account);
  // The list read above is brought in line by hand; from here on it holds those who stay, and it
  // serves for the owner's choice and for both events.
  members.erase(std::remove_if(members.begin(), members.end(),
                               [&](const MemberRow& m) { return m.account == account; }),
                members.end());
  bool owner_changed = false;
  // Relies on Members listing in order of entry. With A as owner, then B and C, A's leaving makes
  // B the owner, while C's leaving changes no owner.
  if (members.empty()) {
    tx.DeleteLobby(lobby_id);
  } else if (lobby->owner == account) {
    lobby->owner = members.front().account;
    tx.UpdateLobby(*lobby);
    owner_changed = true;
  }
  proto::Event event;
  auto* m = event.mutable_member();
  m->set_lobby_id(lobby_id);
  m->set_member_id(account);
  m->set_changed_by_id(changed_by);
  m->set_change(change);
  auto recipients = MemberIds(members);
  // The kicked account is no longer in the list, so it has to be added to hear of its own removal.
  if (change == proto::MEMBER_KICKED) recipients.push_back(account);
  // Goes out before the snapshot below, so members hear who left before they are told of a new
  // owner.
  EmitEvent(tx, recipients, event);
  // The snapshot names the new owner.
  if (owner_changed) EmitData(tx, *lobby, lobby_id, members);
}

// Takes the account out of the lobby it is in, unless that is except_lobby. Callers that want no
// exception pass 0; JoinLobby passes the lobby being entered.
void LeaveCurrent(Tx& tx, uint64_t account, uint64_t except_lobby) {
  auto current = tx.LobbyOf(account);
  if (current && *current != except_lobby) RemoveFromLobby(tx, *current, account, proto::MEMBER_LEFT, account);
}

}  // namespace

// Walks the name one UTF-8 character at a time, drops broken bytes and control characters, and
// stops at the first character that no longer fits. Length counts in UTF-16 units, so a character
// is never split. The result may be empty, which callers have to handle.
std::string CutPersonaName(const std::string& name) {
  std::string out;
  size_t units = 0;
  size_t i = 0;
  const auto* s = reinterpret_cast<const unsigned char*>(name.data());
  const size_t n = name.size();
  while (i < n) {
    const unsigned char c = s[i];
    size_t len = 0;
    uint32_t cp = 0;
    // The lead byte gives the length and the top bits, and each following byte adds six more. E2
    // 82 AC has length 3 and starts with 2, then becomes 0x82 and finally 0x20AC, the euro sign.
    if (c < 0x80) {
      len = 1;
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    } else {
      // A continuation byte without a lead, or a byte that can start no character, is dropped
      // alone.
      ++i;
      continue;
    }
    // A sequence cut off by the end of the name is bad from the start, and the loop tests good
    // before it reads, so it never looks past the last byte.
    bool good = i + len <= n;
    for (size_t k = 1; good && k < len; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) {
        good = false;
      } else {
        cp = (cp << 6) | (s[i + k] & 0x3F);
      }
    }
    // Overlong forms, surrogates and values past Unicode are not text.
    static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    // kMin is indexed by length: C0 80 decodes to 0, below the 0x80 that two bytes need, and is
    // refused. Only one byte is skipped, not len, so in E2 41 the stray E2 goes and the letter A
    // stays.
    if (!good || cp < kMin[len] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
      ++i;
      continue;
    }
    // Covers the range below 0x20, DEL and 0x80 to 0x9F. Such characters are left out without
    // using up any units.
    const bool control = cp < 0x20 || (cp >= 0x7F && cp < 0xA0);
    if (!control) {
      const size_t need = cp >= 0x10000 ? 2 : 1;
      // Stops rather than skips: with one unit left, a character that needs two ends the name even
      // if a shorter one follows, so the result is always a beginning of the cleaned text.
      if (units + need > kMaxPersonaUnits) break;
      units += need;
      out.append(name, i, len);
    }
    i += len;
  }
  return out;
}

// The client has to build the same bytes in the same order. Including the server's identity ties
// the signature to this server, so one made for a server with another identity does not verify
// here. The challenge has a fixed length, so the parts need no separators.
Bytes SignInMessage(const Bytes& challenge, const Bytes& server_identity) {
  return Bytes(kSignInDomain) + challenge + server_identity;
}

Service::Service(Storage& storage, EventHub& hub, ServiceOptions options)
    : storage_(storage), hub_(hub), options_(std::move(options)) {
  if (sodium_init() < 0) std::abort();  // no random source: nothing here is safe
  // Zero in the sessions table means that no process holds the stream, so the id must not be zero.
  // The mask clears the sign bit, and the loop draws again in the rare case that nothing is left.
  while (process_id_ <= 0) {
    randombytes_buf(&process_id_, sizeof process_id_);
    process_id_ &= std::numeric_limits<int64_t>::max();
  }
  // A caller may bring its own clock. The default is wall-clock time because Beat compares times
  // written by other processes, and a steady clock has no common starting point between machines.
  if (!options_.now_ms) {
    options_.now_ms = [] {
      return std::chrono::duration_cast<std::chrono::milliseconds>(
                 std::chrono::system_clock::now().time_since_epoch())
          .count();
    };
  }
}

int64_t Service::Now() const { return options_.now_ms(); }

// Each account has a separate budget for each kind, so heavy chatting does not use up the joins.
// kNone is not limited at all; signing out and leaving a lobby use it, so a client over its
// budgets can still go.
bool Service::Allow(uint64_t account, RequestKind kind) {
  const RateLimits& l = options_.limits;
  const RateLimit* limit = &l.other;
  switch (kind) {
    case RequestKind::kChallenge: limit = &l.challenge; break;
    case RequestKind::kCreate: limit = &l.create; break;
    case RequestKind::kJoin: limit = &l.join; break;
    case RequestKind::kList: limit = &l.list; break;
    case RequestKind::kData: limit = &l.data; break;
    case RequestKind::kChat: limit = &l.chat; break;
    case RequestKind::kInvite: limit = &l.invite; break;
    case RequestKind::kOther: break;
    case RequestKind::kNone: return true;
    case RequestKind::kRecords: limit = &l.records; break;
  }
  return limiter_.Allow(std::to_string(account), static_cast<int>(kind), *limit, Now());
}

// Writes account and hash only on success. hash may be null when the caller has no use for it.
proto::Result Service::Authenticate(const proto::Session& session, uint64_t* account, Bytes* hash) {
  // Decided by length alone, before any hashing or database work.
  if (session.token().size() != kTokenBytes) return proto::RESULT_NOT_LOGGED_ON;
  const Bytes token_hash = HashToken(session.token());
  std::optional<uint64_t> owner;
  if (!storage_.ReadOne([&](Tx& tx) {
        owner = tx.SessionAccount(token_hash);
        return true;
      })) {
    // Kept apart from an unknown token: the event stream reports this as unavailable storage, and
    // other refusals as not signed in, so a database failure does not look like a lost session.
    return proto::RESULT_FAIL;
  }
  if (!owner) return proto::RESULT_NOT_LOGGED_ON;
  // A token is only good for the account it was given to.
  if (*owner != session.account_id()) return proto::RESULT_ACCESS_DENIED;
  *account = *owner;
  if (hash) *hash = token_hash;
  return proto::RESULT_OK;
}

// The order matters: an unknown session cannot spend an account's budget, and a malformed request
// is refused before it is counted.
proto::Result Service::Admit(const proto::Session& session, RequestKind kind, bool valid, uint64_t* account,
                             Bytes* session_hash) {
  const auto result = Authenticate(session, account, session_hash);
  if (result != proto::RESULT_OK) return result;
  if (!valid) return proto::RESULT_INVALID_PARAM;
  if (!Allow(*account, kind)) return proto::RESULT_RATE_LIMITED;
  return proto::RESULT_OK;
}

proto::ChallengeReply Service::GetChallenge(const proto::ChallengeRequest& req, const std::string& peer) {
  proto::ChallengeReply reply;
  if (req.device_public_key().size() != crypto_sign_PUBLICKEYBYTES) {
    reply.set_result(proto::RESULT_INVALID_PARAM);
    return reply;
  }
  // There is no account yet to charge, so the budget is the peer's. The transport passes the host
  // without its port, so opening more connections gains nothing.
  if (!limiter_.Allow(peer, static_cast<int>(RequestKind::kChallenge), options_.limits.challenge, Now())) {
    reply.set_result(proto::RESULT_RATE_LIMITED);
    return reply;
  }
  const Bytes challenge = RandomBytes(kChallengeBytes);
  const int64_t now = Now();
  static std::atomic<int64_t> last_prune{0};
  // Expired challenges are swept at most about every ten seconds, on the back of a request. The
  // time is noted before the transaction, so a sweep that fails is not tried again until the next
  // interval.
  const bool prune = now - last_prune.load() > 10000;
  if (prune) last_prune = now;
  if (!storage_.Transact([&](Tx& tx) {
        if (prune) tx.PruneChallenges(now);
        // Stored with the key it was issued for, which SignIn hands back to TakeChallenge together
        // with the time. It is committed before the client sees it, so an answer cannot arrive
        // ahead of it.
        tx.PutChallenge(challenge, req.device_public_key(), now + options_.challenge_ms);
        return true;
      })) {
    reply.set_result(proto::RESULT_FAIL);
    return reply;
  }
  reply.set_result(proto::RESULT_OK);
  reply.set_challenge(challenge);
  reply.set_server_identity(options_.server_identity);
  reply.set_expires_in_ms(static_cast<uint32_t>(options_.challenge_ms));
  return reply;
}

proto::SignInReply Service::SignIn(const proto::SignInRequest& req) {
  proto::SignInReply reply;
  const Bytes& key = req.device_public_key();
  // The name may take 16 bytes per allowed unit, while UTF-8 needs at most three bytes for a
  // UTF-16 unit. A name that fits therefore passes, and only the work on oversized text is
  // avoided.
  if (key.size() != crypto_sign_PUBLICKEYBYTES || req.challenge().size() != kChallengeBytes ||
      req.signature().size() != crypto_sign_BYTES || req.persona_name().size() > 4 * kMaxPersonaUnits * 4) {
    reply.set_result(proto::RESULT_INVALID_PARAM);
    return reply;
  }
  const Bytes message = SignInMessage(req.challenge(), options_.server_identity);
  // The outcome is only noted here. Returning at once on a bad signature would leave the challenge
  // unspent; instead TakeChallenge runs first in the transaction and this is combined with its
  // result.
  const bool signed_well =
      crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(req.signature().data()),
                                  reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                                  reinterpret_cast<const unsigned char*>(key.data())) == 0;
  const std::string wanted_name = CutPersonaName(req.persona_name());
  const Bytes token = RandomBytes(kTokenBytes);
  const Bytes token_hash = HashToken(token);
  const int64_t now = Now();
  bool admitted = false;
  AccountRow account;
  if (!storage_.Transact([&](Tx& tx) {
        // The challenge is spent whatever follows: a refused attempt cannot
        // be tried again with another signature.
        admitted = tx.TakeChallenge(req.challenge(), key, now) && signed_well;
        // True although the attempt is refused: false would roll back and give the challenge back.
        if (!admitted) return true;
        auto found = tx.FindAccountByKey(key);
        if (found) {
          account = *found;
          // An empty wanted name leaves the stored one as it is; only a new account falls back to
          // "Player".
          if (!wanted_name.empty() && wanted_name != account.persona) {
            tx.SetPersona(account.number, wanted_name);
            account.persona = wanted_name;
          }
        } else {
          account.number = tx.CreateAccount(key, wanted_name.empty() ? "Player" : wanted_name);
          account.device_key = key;
          account.persona = wanted_name.empty() ? "Player" : wanted_name;
          // Zero means no account was made; the transaction is given up and the client gets
          // RESULT_FAIL.
          if (account.number == 0) return false;
        }
        // Account rows are found by number, while sessions, lobbies and events use the public id.
        // AccountIdOf and NumberOf convert between the two, and mixing them up would address the
        // wrong rows.
        const uint64_t id = AccountIdOf(account.number);
        // One session an account: a new sign-in ends the earlier ones.
        tx.DeleteSessionsOf(id);
        // Has to follow the deletion above, which would otherwise remove the new session as well.
        tx.PutSession(token_hash, id, now);
        proto::Event ended;
        ended.mutable_ended()->set_reason(proto::RESULT_ACCESS_DENIED);
        StoredEvent e;
        e.recipients = {id};
        // Addressed to the account, but naming the session just made as the one to keep: the
        // notice is for the streams of the earlier sign-ins. EmitEvent has no place for this
        // field, so the event is stored by hand.
        e.keep_session_hash = token_hash;
        ended.SerializeToString(&e.body);
        tx.Emit(e);
        return true;
      })) {
    reply.set_result(proto::RESULT_FAIL);
    return reply;
  }
  if (!admitted) {
    reply.set_result(proto::RESULT_ACCESS_DENIED);
    return reply;
  }
  reply.set_result(proto::RESULT_OK);
  reply.set_account_id(AccountIdOf(account.number));
  // The only time the token itself is handed out. It cannot be read back from the stored hash, so
  // a client that loses it has to sign in again.
  reply.set_session_token(token);
  reply.set_persona_name(account.persona);
  return reply;
}

proto::SignOutReply Service::SignOut(const proto::SignOutRequest& req) {
  proto::SignOutReply reply;
  uint64_t account = 0;
  Bytes hash;
  auto result = Admit(req.session(), RequestKind::kNone, true, &account, &hash);
  if (result == proto::RESULT_OK) {
    const bool ok = storage_.Transact([&](Tx& tx) {
      // Leaving and ending the session commit together, and the others hear that the member left.
      // When the stream closes later, StreamLost finds no session and does nothing more.
      LeaveCurrent(tx, account, 0);
      tx.DeleteSession(hash);
      return true;
    });
    result = ok ? proto::RESULT_OK : proto::RESULT_FAIL;
  }
  reply.set_result(result);
  return reply;
}

proto::SetPersonaNameReply Service::SetPersonaName(const proto::SetPersonaNameRequest& req) {
  using Reply = proto::SetPersonaNameReply;
  const std::string name = CutPersonaName(req.persona_name());
  // Tested after the cut, so a name made only of control characters or broken bytes is refused as
  // well.
  const bool valid = !name.empty() && req.persona_name().size() <= 4 * kMaxPersonaUnits * 4;
  return Answer<Reply>(req.session(), RequestKind::kOther, valid, [&](uint64_t account, Reply& reply) {
    const bool ok = storage_.Transact([&](Tx& tx) {
      tx.SetPersona(NumberOf(account), name);
      // The account hears of its own change too, whether or not it is in a lobby. It is skipped
      // among the members below so that it is not told twice.
      std::vector<uint64_t> told = {account};
      if (auto lobby = tx.LobbyOf(account)) {
        for (const auto& m : tx.Members(*lobby)) {
          if (m.account != account) told.push_back(m.account);
        }
      }
      proto::Event event;
      auto* p = event.mutable_persona()->mutable_persona();
      p->set_account_id(account);
      p->set_persona_name(name);
      p->set_online(true);
      EmitEvent(tx, told, event);
      return true;
    });
    if (ok) reply.set_persona_name(name);
    return ok ? proto::RESULT_OK : proto::RESULT_FAIL;
  });
}

proto::GetPersonasReply Service::GetPersonas(const proto::GetPersonasRequest& req) {
  using Reply = proto::GetPersonasReply;
  const bool valid = req.account_ids_size() <= kMaxPersonaQuery;
  return Answer<Reply>(req.session(), RequestKind::kOther, valid, [&](uint64_t, Reply& reply) {
    const bool ok = storage_.Transact([&](Tx& tx) {
      // Starts the list afresh, so that a second run of this body would not add the same personas
      // again.
      reply.clear_personas();
      for (uint64_t id : req.account_ids()) {
        // Ids that are no account, or belong to nobody, are passed over. The reply can be shorter
        // than the request, so it has to be matched by account id and not by position.
        if (!IsAccountId(id)) continue;
        auto found = tx.FindAccount(NumberOf(id));
        if (!found) continue;
        auto* p = reply.add_personas();
        p->set_account_id(id);
        p->set_persona_name(found->persona);
        // Online means here that the account has a session, not that an event stream is open.
        p->set_online(tx.HasSession(id));
      }
      return true;
    });
    return ok ? proto::RESULT_OK : proto::RESULT_FAIL;
  });
}

proto::CreateLobbyReply Service::CreateLobby(const proto::CreateLobbyRequest& req) {
  using Reply = proto::CreateLobbyReply;
  // A range test on the enum: it counts on LOBBY_PRIVATE being the lowest type and LOBBY_INVISIBLE
  // the highest.
  const bool valid = req.type() >= proto::LOBBY_PRIVATE && req.type() <= proto::LOBBY_INVISIBLE &&
                     req.member_limit() >= 1 && req.member_limit() <= kMaxMembers;
  return Answer<Reply>(req.session(), RequestKind::kCreate, valid, [&](uint64_t account, Reply& reply) {
    const bool ok = storage_.Transact([&](Tx& tx) {
      // An account is in one lobby at a time. The leaving is part of this transaction, so if no
      // new lobby can be made the account stays where it was.
      LeaveCurrent(tx, account, 0);
      const uint32_t number = tx.NextLobbyNumber();
      if (number == 0) return false;
      LobbyRow lobby;
      lobby.id = LobbyIdOf(number);
      lobby.type = req.type();
      lobby.member_limit = req.member_limit();
      lobby.joinable = true;
      lobby.owner = account;
      tx.InsertLobby(lobby);
      // Before the snapshot, so that the creator finds itself among the members.
      tx.AddMember(lobby.id, account);
      reply.set_lobby_id(lobby.id);
      *reply.mutable_lobby() = Snapshot(tx, lobby);
      return true;
    });
    if (!ok) {
      // The reply was filled inside the transaction, so a failure to commit would otherwise send
      // out a lobby that does not exist.
      reply.Clear();
      return proto::RESULT_FAIL;
    }
    return proto::RESULT_OK;
  });
}

namespace {

// Refuses the whole request for one bad filter. max_results may be 0, which ListLobbies reads as
// the most it gives.
bool ValidFilters(const proto::ListLobbiesRequest& req) {
  if (req.filters_size() > kMaxFilters || req.max_results() < 0) return false;
  for (const auto& f : req.filters()) {
    bool good = true;
    switch (f.kind_case()) {
      case proto::LobbyFilter::kString:
        good = ValidKey(f.string().key()) && ValidValue(f.string().value()) && KnownComparison(f.string().comparison());
        break;
      case proto::LobbyFilter::kNumerical:
        good = ValidKey(f.numerical().key()) && KnownComparison(f.numerical().comparison());
        break;
      case proto::LobbyFilter::kNear:
        good = ValidKey(f.near().key());
        break;
      case proto::LobbyFilter::kSlotsAvailable:
        good = f.slots_available() >= 0;
        break;
      case proto::LobbyFilter::kDistance:
        good = f.distance() >= 0 && f.distance() <= 3;
        break;
      case proto::LobbyFilter::KIND_NOT_SET:
        // Also reached by a kind of filter this server does not know. Ignoring it would return
        // lobbies the client had meant to leave out.
        good = false;
        break;
    }
    if (!good) return false;
  }
  return true;
}

// The lobbies that pass every filter, nearest first, at most max_results.
std::vector<OpenLobbyRow> Search(std::vector<OpenLobbyRow> open, const proto::ListLobbiesRequest& req,
                                 int32_t max_results) {
  struct Match {
    // Points into open, which must not grow or shrink until the rows are moved out at the end.
    OpenLobbyRow* row;
    // Vectors compare element by element, so {2, 9} sorts before {3, 0}. Without a near filter
    // they are all empty and equal, and the order from the storage stays.
    std::vector<uint64_t> distances;  // one per near filter, in order
  };
  std::vector<Match> matches;
  for (auto& row : open) {
    // A full lobby is never listed, whatever the filters ask.
    bool pass = row.member_count < row.lobby.member_limit;
    Match match{&row, {}};
    for (const auto& f : req.filters()) {
      if (!pass) break;
      switch (f.kind_case()) {
        case proto::LobbyFilter::kString: {
          const std::string* v = Find(row.data, f.string().key());
          // A missing key counts as an empty string, so a filter for "mode" not equal to "ranked"
          // lets a lobby without a mode pass.
          pass = Compare(v ? *v : std::string(), f.string().value(), f.string().comparison());
          break;
        }
        case proto::LobbyFilter::kNumerical: {
          const auto v = AsNumber(Find(row.data, f.numerical().key()));
          // Unlike the string filter, a missing or non-numeric value fails every comparison,
          // not-equal included.
          pass = v && Compare(*v, f.numerical().value(), f.numerical().comparison());
          break;
        }
        case proto::LobbyFilter::kNear: {
          const auto v = AsNumber(Find(row.data, f.near().key()));
          // A lobby without the value sorts after every one with it.
          uint64_t d = std::numeric_limits<uint64_t>::max();
          if (v) {
            const int64_t a = *v, b = f.near().value();
            // Subtracts as unsigned because the signed difference of two far-apart values can
            // overflow. For a = -5 and b = 3 the result wraps around to 8.
            d = a > b ? static_cast<uint64_t>(a) - static_cast<uint64_t>(b)
                      : static_cast<uint64_t>(b) - static_cast<uint64_t>(a);
          }
          match.distances.push_back(d);
          break;
        }
        case proto::LobbyFilter::kSlotsAvailable:
          // With a limit of 4 and 3 members one place is free, so a request for 2 drops the lobby.
          pass = row.lobby.member_limit - row.member_count >= f.slots_available();
          break;
        case proto::LobbyFilter::kDistance:
          // All lobbies of one service are in one region.
          break;
        case proto::LobbyFilter::KIND_NOT_SET:
          break;
      }
    }
    if (pass) matches.push_back(std::move(match));
  }
  // The first near filter weighs most; ties keep the lobbies' age order.
  std::stable_sort(matches.begin(), matches.end(),
                   [](const Match& a, const Match& b) { return a.distances < b.distances; });
  // Cut only after sorting, so the nearest matches are the ones kept.
  if (static_cast<int32_t>(matches.size()) > max_results) matches.resize(static_cast<size_t>(max_results));
  std::vector<OpenLobbyRow> out;
  out.reserve(matches.size());
  for (auto& m : matches) out.push_back(std::move(*m.row));
  return out;
}

}  // namespace

proto::ListLobbiesReply Service::ListLobbies(const proto::ListLobbiesRequest& req) {
  using Reply = proto::ListLobbiesReply;
  return Answer<Reply>(req.session(), RequestKind::kList, ValidFilters(req), [&](uint64_t, Reply& reply) {
    const int32_t max_results =
        req.max_results() == 0 ? kMaxSearchResults : std::min(req.max_results(), kMaxSearchResults);
    // The search loads only the values that the filters look at. LobbyDetails then completes the
    // rows that are left after the cut.
    std::vector<std::string> keys;
    for (const auto& f : req.filters()) {
      if (f.has_string()) keys.push_back(f.string().key());
      if (f.has_numerical()) keys.push_back(f.numerical().key());
      if (f.has_near()) keys.push_back(f.near().key());
    }
    std::vector<OpenLobbyRow> found;
    if (!storage_.ReadOne([&](Tx& tx) {
          found = Search(tx.OpenLobbies(keys), req, max_results);
          tx.LobbyDetails(&found);
          return true;
        })) {
      return proto::RESULT_FAIL;
    }
    for (const auto& row : found) {
      // Gone or filled up since it was found.
      if (row.members.empty() || static_cast<int32_t>(row.members.size()) >= row.lobby.member_limit) continue;
      auto* s = reply.add_lobbies();
      FillLobbyFields(row.lobby, s);
      FillPairs(row.data, s->mutable_data());
      // Members are listed by id alone here; their names and data come with the snapshot on
      // joining or GetLobby.
      for (uint64_t id : row.members) s->add_members()->set_account_id(id);
    }
    return proto::RESULT_OK;
  });
}


// The reply carries a join response instead of a result, so the outcome of Admit is translated
// here: only a storage failure or a spent budget is named, and other refusals become
// JOIN_NOT_ALLOWED.
proto::JoinLobbyReply Service::JoinLobby(const proto::JoinLobbyRequest& req) {
  proto::JoinLobbyReply reply;
  uint64_t account = 0;
  const auto admitted = Admit(req.session(), RequestKind::kJoin, true, &account);
  if (admitted != proto::RESULT_OK) {
    reply.set_response(admitted == proto::RESULT_RATE_LIMITED ? proto::JOIN_RATE_LIMITED
                       : admitted == proto::RESULT_FAIL       ? proto::JOIN_ERROR
                                                              : proto::JOIN_NOT_ALLOWED);
    return reply;
  }
  if (!IsLobbyId(req.lobby_id())) {
    reply.set_response(proto::JOIN_DOES_NOT_EXIST);
    return reply;
  }
  proto::JoinResponse response = proto::JOIN_ERROR;
  const bool ok = storage_.Transact([&](Tx& tx) {
    // Reply and response live outside the transaction body, so both are reset at its start and a
    // repeated run would begin clean.
    reply.Clear();
    response = proto::JOIN_ERROR;
    auto lobby = tx.LockLobby(req.lobby_id());
    if (!lobby) {
      response = proto::JOIN_DOES_NOT_EXIST;
      return false;
    }
    auto members = tx.Members(lobby->id);
    // Comes before the checks for closed and full, so a member who asks again gets the current
    // lobby even then. Nobody is told, since nothing changed.
    if (IsMember(members, account)) {
      response = proto::JOIN_SUCCESS;
      *reply.mutable_lobby() = Snapshot(tx, *lobby);
      return true;
    }
    const bool by_invitation = lobby->type == proto::LOBBY_PRIVATE || lobby->type == proto::LOBBY_FRIENDS_ONLY;
    if (!lobby->joinable || (by_invitation && !tx.HasInvite(lobby->id, account))) {
      response = proto::JOIN_NOT_ALLOWED;
      return false;
    }
    if (static_cast<int32_t>(members.size()) >= lobby->member_limit) {
      response = proto::JOIN_FULL;
      return false;
    }
    // Only after every refusal above, so a failed join does not cost the player the lobby it is
    // in. Passing the new lobby's id keeps that one out of the leaving.
    LeaveCurrent(tx, account, lobby->id);
    tx.AddMember(lobby->id, account);
    proto::Event event;
    auto* m = event.mutable_member();
    m->set_lobby_id(lobby->id);
    m->set_member_id(account);
    m->set_changed_by_id(account);
    m->set_change(proto::MEMBER_ENTERED);
    auto* who = m->mutable_member();
    who->set_account_id(account);
    if (auto a = tx.FindAccount(NumberOf(account))) who->set_persona_name(a->persona);
    // members was read before the account was added, so this reaches those already inside. The
    // newcomer gets the snapshot in the reply instead.
    EmitEvent(tx, MemberIds(members), event);
    *reply.mutable_lobby() = Snapshot(tx, *lobby);
    response = proto::JOIN_SUCCESS;
    return true;
  });
  // The body had set success before the commit, and a commit that fails must not be reported as a
  // join.
  if (!ok && response == proto::JOIN_SUCCESS) response = proto::JOIN_ERROR;
  if (response != proto::JOIN_SUCCESS) reply.clear_lobby();
  reply.set_response(response);
  return reply;
}

// Answers OK even when the account was not in that lobby, so a client can repeat the call after a
// lost reply.
proto::LeaveLobbyReply Service::LeaveLobby(const proto::LeaveLobbyRequest& req) {
  using Reply = proto::LeaveLobbyReply;
  return Answer<Reply>(req.session(), RequestKind::kNone, true, [&](uint64_t account, Reply&) {
    const bool ok = storage_.Transact([&](Tx& tx) {
      RemoveFromLobby(tx, req.lobby_id(), account, proto::MEMBER_LEFT, account);
      return true;
    });
    return ok ? proto::RESULT_OK : proto::RESULT_FAIL;
  });
}

proto::GetLobbyReply Service::GetLobby(const proto::GetLobbyRequest& req) {
  using Reply = proto::GetLobbyReply;
  return Answer<Reply>(req.session(), RequestKind::kOther, true, [&](uint64_t account, Reply& reply) {
    proto::Result result = proto::RESULT_FAIL;
    storage_.Transact([&](Tx& tx) {
      reply.Clear();
      auto lobby = tx.LockLobby(req.lobby_id());
      if (!lobby) {
        result = proto::RESULT_FAIL;
        return false;
      }
      // An invisible lobby can be read by anyone signed in who has its id. The other types need
      // membership or an invitation.
      const bool listed = lobby->type == proto::LOBBY_PUBLIC || lobby->type == proto::LOBBY_INVISIBLE;
      if (!listed && !IsMember(tx.Members(lobby->id), account) && !tx.HasInvite(lobby->id, account)) {
        result = proto::RESULT_ACCESS_DENIED;
        return false;
      }
      *reply.mutable_lobby() = Snapshot(tx, *lobby);
      result = proto::RESULT_OK;
      return true;
    });
    if (result != proto::RESULT_OK) reply.clear_lobby();
    return result;
  });
}

namespace {

// The shape of every owner-only or member-only change: check, change,
// tell the members. change() returns the result; only RESULT_OK commits.
template <typename Fn>
proto::Result ChangeLobby(Storage& storage, uint64_t lobby_id, Fn change) {
  // Lives outside the transaction so that the reason for a refusal survives the rollback. The row
  // is handed to change by reference, but editing it stores nothing: change has to call
  // UpdateLobby itself, and emit after writing.
  proto::Result result = proto::RESULT_FAIL;
  const bool ok = storage.Transact([&](Tx& tx) {
    auto lobby = tx.LockLobby(lobby_id);
    if (!lobby) {
      result = proto::RESULT_FAIL;
      return false;
    }
    auto members = tx.Members(lobby_id);
    result = change(tx, *lobby, members);
    return result == proto::RESULT_OK;
  });
  // change succeeded but the commit did not, so the client must not hear OK.
  if (!ok && result == proto::RESULT_OK) result = proto::RESULT_FAIL;
  return result;
}

}  // namespace

proto::SetLobbyDataReply Service::SetLobbyData(const proto::SetLobbyDataRequest& req) {
  using Reply = proto::SetLobbyDataReply;
  const bool valid = ValidKey(req.key()) && ValidValue(req.value());
  return Answer<Reply>(req.session(), RequestKind::kData, valid, [&](uint64_t account, Reply&) {
    return ChangeLobby(storage_, req.lobby_id(), [&](Tx& tx, LobbyRow& lobby, const std::vector<MemberRow>& members) {
      if (lobby.owner != account) return proto::RESULT_ACCESS_DENIED;
      const auto data = tx.LobbyData(lobby.id);
      // The limit holds for new keys only: a lobby with the full number of keys can still have an
      // existing one overwritten.
      if (!Find(data, req.key()) && data.size() >= kMaxLobbyKeys) return proto::RESULT_LIMIT_EXCEEDED;
      tx.SetLobbyData(lobby.id, req.key(), req.value());
      EmitData(tx, lobby, lobby.id, members);
      return proto::RESULT_OK;
    });
  });
}

proto::DeleteLobbyDataReply Service::DeleteLobbyData(const proto::DeleteLobbyDataRequest& req) {
  using Reply = proto::DeleteLobbyDataReply;
  const bool valid = ValidKey(req.key());
  return Answer<Reply>(req.session(), RequestKind::kData, valid, [&](uint64_t account, Reply&) {
    return ChangeLobby(storage_, req.lobby_id(), [&](Tx& tx, LobbyRow& lobby, const std::vector<MemberRow>& members) {
      if (lobby.owner != account) return proto::RESULT_ACCESS_DENIED;
      // Deleting a key that is not there also succeeds, and the members still get the data event.
      tx.DeleteLobbyData(lobby.id, req.key());
      EmitData(tx, lobby, lobby.id, members);
      return proto::RESULT_OK;
    });
  });
}

proto::SetMemberDataReply Service::SetMemberData(const proto::SetMemberDataRequest& req) {
  using Reply = proto::SetMemberDataReply;
  const bool valid = ValidKey(req.key()) && ValidValue(req.value());
  return Answer<Reply>(req.session(), RequestKind::kData, valid, [&](uint64_t account, Reply&) {
    return ChangeLobby(storage_, req.lobby_id(), [&](Tx& tx, LobbyRow& lobby, const std::vector<MemberRow>& members) {
      if (!IsMember(members, account)) return proto::RESULT_ACCESS_DENIED;
      // Reads and writes go to the caller's own account, so not even the owner can change another
      // member's data.
      const auto data = tx.MemberData(lobby.id, account);
      if (!Find(data, req.key()) && data.size() >= kMaxMemberKeys) return proto::RESULT_LIMIT_EXCEEDED;
      tx.SetMemberData(lobby.id, account, req.key(), req.value());
      EmitData(tx, lobby, account, members);
      return proto::RESULT_OK;
    });
  });
}

proto::SetLobbySettingsReply Service::SetLobbySettings(const proto::SetLobbySettingsRequest& req) {
  using Reply = proto::SetLobbySettingsReply;
  // Only fields that were sent are checked, and only those are changed below; a missing one keeps
  // its value.
  const bool valid = !((req.has_type() && (req.type() < proto::LOBBY_PRIVATE || req.type() > proto::LOBBY_INVISIBLE)) ||
                       (req.has_member_limit() && (req.member_limit() < 1 || req.member_limit() > kMaxMembers)));
  return Answer<Reply>(req.session(), RequestKind::kData, valid, [&](uint64_t account, Reply&) {
    return ChangeLobby(storage_, req.lobby_id(), [&](Tx& tx, LobbyRow& lobby, const std::vector<MemberRow>& members) {
      if (lobby.owner != account) return proto::RESULT_ACCESS_DENIED;
      // The limit may equal the present number but not go below it: with 3 members, 3 is accepted
      // and 2 refused.
      if (req.has_member_limit() && req.member_limit() < static_cast<int32_t>(members.size())) {
        return proto::RESULT_INVALID_PARAM;
      }
      if (req.has_type()) lobby.type = req.type();
      if (req.has_member_limit()) lobby.member_limit = req.member_limit();
      if (req.has_joinable()) lobby.joinable = req.joinable();
      tx.UpdateLobby(lobby);
      EmitData(tx, lobby, lobby.id, members);
      return proto::RESULT_OK;
    });
  });
}

proto::SetLobbyOwnerReply Service::SetLobbyOwner(const proto::SetLobbyOwnerRequest& req) {
  using Reply = proto::SetLobbyOwnerReply;
  return Answer<Reply>(req.session(), RequestKind::kData, true, [&](uint64_t account, Reply&) {
    return ChangeLobby(storage_, req.lobby_id(), [&](Tx& tx, LobbyRow& lobby, const std::vector<MemberRow>& members) {
      if (lobby.owner != account) return proto::RESULT_ACCESS_DENIED;
      // The owner has to be inside the lobby, because RemoveFromLobby passes ownership on only
      // when the owner itself leaves.
      if (!IsMember(members, req.new_owner_id())) return proto::RESULT_INVALID_PARAM;
      lobby.owner = req.new_owner_id();
      tx.UpdateLobby(lobby);
      EmitData(tx, lobby, lobby.id, members);
      return proto::RESULT_OK;
    });
  });
}

proto::KickMemberReply Service::KickMember(const proto::KickMemberRequest& req) {
  using Reply = proto::KickMemberReply;
  return Answer<Reply>(req.session(), RequestKind::kData, true, [&](uint64_t account, Reply&) {
    // An owner who wants to go uses LeaveLobby. This also means that a kick never empties a lobby
    // or changes its owner.
    if (req.member_id() == account) return proto::RESULT_INVALID_PARAM;
    return ChangeLobby(storage_, req.lobby_id(), [&](Tx& tx, LobbyRow& lobby, const std::vector<MemberRow>& members) {
      if (lobby.owner != account) return proto::RESULT_ACCESS_DENIED;
      if (!IsMember(members, req.member_id())) return proto::RESULT_INVALID_PARAM;
      RemoveFromLobby(tx, lobby.id, req.member_id(), proto::MEMBER_KICKED, account);
      return proto::RESULT_OK;
    });
  });
}

proto::SendChatReply Service::SendChat(const proto::SendChatRequest& req) {
  using Reply = proto::SendChatReply;
  const bool valid = !req.message().empty() && req.message().size() <= kMaxChatBytes;
  return Answer<Reply>(req.session(), RequestKind::kChat, valid, [&](uint64_t account, Reply&) {
    return ChangeLobby(storage_, req.lobby_id(), [&](Tx& tx, LobbyRow& lobby, const std::vector<MemberRow>& members) {
      if (!IsMember(members, account)) return proto::RESULT_ACCESS_DENIED;
      // The counter is kept in the lobby's row, so messages stay numbered in one sequence even
      // when members are connected to different processes. The sender is among the recipients and
      // gets the message back with its number.
      lobby.chat_sequence += 1;
      tx.UpdateLobby(lobby);
      proto::Event event;
      auto* chat = event.mutable_chat();
      chat->set_lobby_id(lobby.id);
      chat->set_sender_id(account);
      chat->set_chat_id(lobby.chat_sequence);
      chat->set_message(req.message());
      EmitEvent(tx, MemberIds(members), event);
      return proto::RESULT_OK;
    });
  });
}

proto::InviteReply Service::Invite(const proto::InviteRequest& req) {
  using Reply = proto::InviteReply;
  return Answer<Reply>(req.session(), RequestKind::kInvite, IsAccountId(req.invitee_id()),
                       [&](uint64_t account, Reply&) {
                         if (req.invitee_id() == account) return proto::RESULT_INVALID_PARAM;
                         return ChangeLobby(storage_, req.lobby_id(),
                                            [&](Tx& tx, LobbyRow& lobby, const std::vector<MemberRow>& members) {
                                              if (!IsMember(members, account)) return proto::RESULT_ACCESS_DENIED;
                                              if (!tx.FindAccount(NumberOf(req.invitee_id())))
                                                return proto::RESULT_INVALID_PARAM;
                                              // JoinLobby and GetLobby look for this entry when
                                              // the lobby is private or for friends only. The
                                              // event below goes to the invitee alone; the members
                                              // are not told.
                                              tx.AddInvite(lobby.id, req.invitee_id());
                                              proto::Event event;
                                              event.mutable_invite()->set_lobby_id(lobby.id);
                                              event.mutable_invite()->set_inviter_id(account);
                                              EmitEvent(tx, {req.invitee_id()}, event);
                                              return proto::RESULT_OK;
                                            });
                       });
}

proto::Result Service::OpenStream(const proto::Session& session, uint64_t* account, Bytes* session_hash) {
  const proto::Result result = Authenticate(session, account, session_hash);
  if (result == proto::RESULT_OK && storage_.Shared()) {
    // The stream is held here: should this process fall silent, another
    // lets the account go.
    const Bytes hash = *session_hash;
    storage_.Transact([&](Tx& tx) {
      tx.Query("UPDATE sessions SET process = ? WHERE token_hash = ?",
               {SqlValue::Int(process_id_), SqlValue::Blob(hash)});
      return true;
    });
  }
  return result;
}

void Service::StreamLost(uint64_t account, const Bytes& session_hash) {
  // The client came back within the grace time with a new stream on the same session, so it stays
  // in its lobby.
  if (hub_.HasStream(account, session_hash)) return;
  storage_.Transact([&](Tx& tx) {
    auto owner = tx.SessionAccount(session_hash);
    // The session ended meanwhile through a sign-out or a newer sign-in. The account may be
    // playing on under the new session, so its lobby is left alone.
    if (!owner || *owner != account) return true;
    if (storage_.Shared()) {
      tx.Query("UPDATE sessions SET process = 0 WHERE token_hash = ? AND process = ?",
               {SqlValue::Blob(session_hash), SqlValue::Int(process_id_)});
    }
    if (auto lobby = tx.LobbyOf(account)) {
      RemoveFromLobby(tx, *lobby, account, proto::MEMBER_DISCONNECTED, account);
    }
    return true;
  });
}

// Returns how many clients of silent processes were let go, and 0 where the storage is not shared.
// ProcessBeat calls it every quarter of the time-out within bounds, so 10000 ms gives a beat every
// 2500 ms.
int Service::Beat(int64_t timeout_ms) {
  if (!storage_.Shared()) return 0;
  const int64_t now = Now();
  int lost = 0;
  storage_.Transact([&](Tx& tx) {
    lost = 0;
    // Comes before the sweep: without a fresh row of its own, this process would count its own
    // clients among the orphans.
    tx.Query("INSERT INTO server_processes (id, beat_ms) VALUES (?, ?) ON CONFLICT (id) DO UPDATE SET beat_ms = "
             "excluded.beat_ms",
             {SqlValue::Int(process_id_), SqlValue::Int(now)});
    // With a time-out of 10000 and the clock at 50000, rows whose last beat lies before 40000 go.
    // The times come from each process's own clock, so the clocks must agree to well within the
    // time-out.
    tx.Query("DELETE FROM server_processes WHERE beat_ms < ?", {SqlValue::Int(now - timeout_ms)});
    // Taken once: a second process sweeping at the same moment waits for
    // these rows and then finds them let go already.
    const auto orphans = tx.Query(
        "UPDATE sessions SET process = 0 WHERE process <> 0 AND process NOT IN (SELECT id FROM server_processes) "
        "RETURNING account, token_hash");
    for (const SqlRow& row : orphans) {
      const auto account = static_cast<uint64_t>(row[0].AsInt());
      // A client that already has a stream in this process stays in its lobby and is not counted.
      if (hub_.HasStream(account, row[1].bytes)) continue;
      if (auto lobby = tx.LobbyOf(account)) {
        RemoveFromLobby(tx, *lobby, account, proto::MEMBER_DISCONNECTED, account);
      }
      // Also counts clients that were in no lobby.
      ++lost;
    }
    return true;
  });
  return lost;
}

// Another process's next Beat then finds this process's remaining sessions without an owner at
// once, with no time-out to wait for. It has to come after the last beat, which would put the row
// back; ProcessBeat joins its thread first.
void Service::EndBeat() {
  if (!storage_.Shared()) return;
  storage_.Transact([&](Tx& tx) {
    tx.Query("DELETE FROM server_processes WHERE id = ?", {SqlValue::Int(process_id_)});
    return true;
  });
}

}  // namespace vrkserver
