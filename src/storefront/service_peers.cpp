// The service backend's peer links (service_peers.h).
//
// One thread of its own runs every link's path: pairing requests (unary
// calls with short deadlines, made without the lock held), the move from
// the direct path to the relays, and the session requests. The game's calls
// read and send under the lock and never wait on the network.
#include "storefront/service_peers.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sodium.h>
#include <sys/socket.h>
#include <unistd.h>

#include <grpcpp/grpcpp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "storefront/peer_backends.h"
#include "vrkgame_peer.grpc.pb.h"

namespace storefront {

namespace {

namespace svc = vrkgame::service;
namespace peer = vrkgame::peer;

// Packets and messages share one link and one socket. On the wire, packet channels keep their
// numbers and message channels start right above them, so a message on channel 2 travels as
// kPeerChannels + 2.
constexpr int32_t kMessageChannelBase = kPeerChannels;
constexpr int32_t kLinkChannels = kPeerChannels + kMessageChannels;
// Links made for lobby members on our own; more members are reached when
// the game sends to them.
constexpr size_t kMaxAutoLinks = 16;
// The ceiling for all links, those made on our own included. At this count LinkFor makes no more
// and the game's send or accept fails.
constexpr size_t kMaxLinks = 64;
// Counts sends that wait for a path. With 256 waiting, the next Send returns false instead of
// growing the queue.
constexpr size_t kMaxPendingPerLink = 256;
// Used in two ways: a pairing reply with more relays than this is refused whole, while the list of
// relays to ping is merely cut off here.
constexpr size_t kMaxRelayOffers = 8;
constexpr uint32_t kMaxReliableMessageBytes = 512 * 1024;
constexpr int64_t kTickMs = 10;
// The pace of pairing requests until the first success. A link that has failed asks at the slower
// kRepairEveryMs.
constexpr int64_t kPairEveryMs = 200;
constexpr int64_t kRepairEveryMs = 2000;
constexpr int64_t kProbeWaitMs = 500;
constexpr int32_t kProbeTries = 3;
// Paired compares each ticket's size with this exactly, 65 bytes, and refuses the whole reply on
// any difference.
constexpr size_t kOfferTicketBytes = 16 + 8 + 1 + 8 + 32;
constexpr size_t kLinkNonceBytes = 16;
// Rounds go out at about 0, 200 and 400 ms. The last one gets its 200 ms as well, so a measurement
// closes at about 600 ms.
constexpr int32_t kPingRounds = 3;
constexpr int64_t kPingRoundMs = 200;
constexpr int64_t kPingAgainMs = 60000;
constexpr int64_t kRelayListAgainMs = 5000;
constexpr int32_t kMaxPingMs = 60000;
// sizeof counts the closing zero byte, hence the "- 1" wherever the prefix length of 5 is needed.
constexpr char kPingPrefix[] = "vrk1;";

// The steady clock does not jump when the system time is set, so differences stay true. The values
// mean nothing outside this run of the machine and must not be sent to a peer.
int64_t LinkClockMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Dotted IPv4 only; host names and IPv6 fail. The longest such text has 15 characters. Callers
// narrow the port to uint16_t after this check, so its range must be tested here.
bool ValidEndpoint(const peer::Endpoint& e) {
  in_addr addr{};
  return e.port() >= 1 && e.port() <= 65535 && e.address().size() <= 15 &&
         inet_pton(AF_INET, e.address().c_str(), &addr) == 1;
}

// This machine's own IPv4 addresses, loopback aside: a peer on the same
// network may reach us there when the public address does not loop back.
std::vector<std::string> LocalAddresses() {
  // At most 8 addresses are gathered, the same number Paired accepts in a reply's peer_local list.
  // A failed lookup gives an empty list, and pairing goes on without local addresses.
  std::vector<std::string> out;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return out;
  for (ifaddrs* a = list; a != nullptr && out.size() < 8; a = a->ifa_next) {
    // An interface may be listed without an address, so the null test has to come before the
    // family is read.
    if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET || (a->ifa_flags & IFF_LOOPBACK) ||
        !(a->ifa_flags & IFF_UP)) {
      continue;
    }
    char text[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
    if (inet_ntop(AF_INET, &in->sin_addr, text, sizeof text)) out.emplace_back(text);
  }
  freeifaddrs(list);
  return out;
}

struct RelayOffer {
  std::string address;
  uint16_t port = 0;
  std::string ticket, bind_key;
};

struct Pending {
  int32_t channel = 0;
  P2PSend type = P2PSend::kUnreliable;
  std::vector<uint8_t> bytes;
};

// A link moves forward through these: kProbe learns the public address, kPair asks until the
// service has a pairing ready, kPath sends and receives. With a hidden address it starts at kPair.
// A failed link asks for a pairing again without leaving kPath.
enum class Stage { kProbe, kPair, kPath };

struct PingedRelay {
  std::string name;  // "ADDRESS:PORT"
  sockaddr_in to{};
  uint8_t nonce[8] = {};
  // -1 while no answer is awaited. An answer sets it back to -1, so a repeated copy of the same
  // answer is not counted.
  int64_t sent_ms = -1;
  int32_t best_ms = -1;  // this measurement's
};

// "ADDRESS:PORT=MS,..." after the prefix, as relay name -> ms; false for
// anything else.
bool ParsePingLocation(const std::string& text, std::map<std::string, int32_t>* out) {
  // The prefix alone is valid and gives an empty map. When a later entry is bad, the earlier ones
  // are already in *out, so callers must not use the map after false.
  if (text.size() > kMaxPingLocationBytes || text.rfind(kPingPrefix, 0) != 0) return false;
  size_t at = sizeof kPingPrefix - 1;
  while (at < text.size()) {
    size_t end = text.find(',', at);
    if (end == std::string::npos) end = text.size();
    const std::string entry = text.substr(at, end - at);
    const size_t eq = entry.rfind('=');
    // The "=" and what follows may take 6 characters, so there are at most five digits and ms
    // stays below 100000, well within int32_t. For "a:1=45", eq is 3 and the size 6; 6 - 3 = 3
    // passes, and the digits add up as 4, then 45.
    if (eq == std::string::npos || eq == 0 || eq + 1 >= entry.size() || entry.size() - eq > 6) return false;
    int32_t ms = 0;
    for (size_t i = eq + 1; i < entry.size(); ++i) {
      if (entry[i] < '0' || entry[i] > '9') return false;
      ms = ms * 10 + (entry[i] - '0');
    }
    if (ms > kMaxPingMs) return false;
    (*out)[entry.substr(0, eq)] = ms;
    // Steps over the comma. For the last entry end is the text's size, so this lands past it and
    // the loop ends.
    at = end + 1;
  }
  return true;
}

struct Link {
  uint64_t user = 0;
  std::unique_ptr<UdpPeerBackend> udp;
  std::shared_ptr<std::atomic<bool>> lost = std::make_shared<std::atomic<bool>>(false);
  Stage stage = Stage::kProbe;
  int64_t created_ms = 0;
  int64_t next_ms = 0;  // the next probe or pair request
  int32_t probe_tries = 0;
  std::string probe_ticket;  // the ticket this link's socket was probed with
  // This link's own random id, named in every pair request: a link made
  // anew is a new pairing, with a key of its own.
  std::string nonce;
  bool rpc_running = false;
  // Once paired.
  PairKey key{};
  bool has_direct = false;
  std::string direct_address;
  uint16_t direct_port = 0;
  std::vector<RelayOffer> relays;
  int32_t path = -2;  // -2 none, -1 direct, else a relay's index
  int64_t path_since_ms = 0;
  // The last moment the link was known to work; creation and pairing set it too. give_up_ms is
  // counted from here, so a newly paired link gets the full time before it is called failed.
  int64_t last_good_ms = 0;
  bool ever_connected = false;
  int32_t path_changes = 0;
  bool failed = false;       // the game was told
  // While failed, the link asks for a new pairing no sooner than this.
  int64_t repair_ms = 0;
  // Holds wire channel numbers and copies of the bytes. SetPath empties it, oldest first, as soon
  // as the link has a path.
  std::deque<Pending> pending;  // sent before any path was set
  // Sessions.
  bool p2p_open = false, p2p_requested = false;
  // "open" means the game has accepted or sent, so it may read from this user. "requested" means
  // the game has been asked and keeps it from being asked again until Close clears it. Packets and
  // messages have separate pairs of flags over the same link.
  bool msg_open = false, msg_requested = false;
};

}  // namespace

// Two sides meet here under mutex_: the game's calls, and the thread in Run, which ticks every
// kTickMs. The lock is let go around service calls and host_.state, so after each such gap the
// code must check stopped_, the sign-in and the lobby again before it goes on.
class ServicePeers::Impl {
 public:
  Impl(const std::shared_ptr<grpc::Channel>& channel, Client& client, ServicePeersHost host,
       ServicePeersConfig config)
      : client_(client), host_(std::move(host)), config_(std::move(config)),
        stub_(peer::PeerService::NewStub(channel)) {
    // Must succeed before the first randombytes_buf call. It returns 1 when the library was
    // already set up, so a second instance passes this test.
    if (sodium_init() < 0) std::abort();
    // Non-blocking, because TakePings reads it under the lock until nothing is left. If it cannot
    // be opened, Ping does nothing and pairing still works.
    ping_fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // Started last, when every member is ready for Run to use.
    thread_ = std::thread([this] { Run(); });
  }
  ~Impl() {
    // The thread uses ping_fd_, so it has to be joined before the descriptor is closed.
    Stop();
    if (ping_fd_ >= 0) ::close(ping_fd_);
  }

  int32_t RelayStatus() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Zero when signed out or before a relay is known. After that, attempting lasts until the
    // first measurement closes. A location, once there, keeps the status current while the next
    // measurement runs.
    if (my_id_ == 0 || pinged_.empty()) return 0;
    if (!location_.empty()) return kRelayCurrent;
    return measured_ms_ < 0 ? kRelayAttempting : kRelayFailed;
  }

  bool PingLocation(std::string* location, float* age_seconds) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (my_id_ == 0 || location_.empty()) return false;
    *location = location_;
    *age_seconds = static_cast<float>(LinkClockMs() - measured_ms_) / 1000.0f;
    return true;
  }

  int32_t EstimatePing(const std::string& location) {
    std::map<std::string, int32_t> theirs;
    if (!ParsePingLocation(location, &theirs)) return -1;
    std::lock_guard<std::mutex> lock(mutex_);
    int32_t best = -1;
    // The estimate is the cheapest way through a relay both sides measured. With ours a=20, b=50
    // and theirs a=70, b=10, the sums are 90 and 60, so the answer is 60. Without a common relay
    // it stays -1, the same as for unreadable text.
    for (const auto& [name, ms] : mine_) {
      auto it = theirs.find(name);
      if (it != theirs.end() && (best < 0 || ms + it->second < best)) best = ms + it->second;
    }
    return best;
  }

  void Stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // Lets the destructor call Stop again after the owner already has.
      if (stopped_) return;
      stopped_ = true;
    }
    wake_.notify_all();
    // Joined with the lock free: the thread needs mutex_ to see stopped_ and leave its loop.
    if (thread_.joinable()) thread_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    // Only once the thread has ended, since its tick works on these links. No session failures are
    // queued for links dropped this way.
    links_.clear();
  }

  // ---- the game's calls ----

  bool Send(uint64_t user, const void* data, uint32_t size, P2PSend type, int32_t channel, bool message) {
    Where where;
    // Asked before the lock is taken, because it calls out to host_.state.
    if (!LobbyMember(user, &where)) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopped_) return false;
    // Brings the links in line with the lobby just checked. Without it, a send right after a lobby
    // change would use a link of the old lobby, or make one that the next tick clears.
    Follow(&where.session, where.lobby);
    Link* link = LinkFor(user, true);
    if (link == nullptr) return false;
    if (message) {
      // Sending counts as accepting: from now on the game can read this user's messages without a
      // session request.
      link->msg_open = true;
    } else {
      link->p2p_open = true;
    }
    const int32_t wire_channel = message ? kMessageChannelBase + channel : channel;
    // No path yet, so the bytes are copied and kept. True then means queued, not sent.
    if (link->path == -2) {
      if (link->pending.size() >= kMaxPendingPerLink) return false;
      const auto* bytes = static_cast<const uint8_t*>(data);
      link->pending.push_back(Pending{wire_channel, type, std::vector<uint8_t>(bytes, bytes + size)});
      return true;
    }
    return link->udp->SendP2PPacket(user, data, size, type, wire_channel);
  }

  bool Available(uint32_t* size, int32_t wire_channel, bool message) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [user, link] : links_) {
      // Data from a user whose session is not open stays hidden from the game. Requests sees it
      // and asks the game about it.
      if (!(message ? link->msg_open : link->p2p_open) || link->path == -2) continue;
      if (link->udp->IsP2PPacketAvailable(size, wire_channel)) return true;
    }
    return false;
  }

  bool Read(void* buffer, uint32_t capacity, uint32_t* size, uint64_t* sender, int32_t wire_channel, bool message) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (links_.empty()) return false;
    // Round the links so one chatty peer cannot keep the others waiting.
    auto start = links_.upper_bound(last_read_);
    // Starts at the user after the one served last and tries every link once. With links 3, 5 and
    // 9 and last_read_ 5, the order is 9, 3, 5. The wrap test comes first in the body because
    // upper_bound may already give end().
    for (size_t i = 0; i < links_.size(); ++i, ++start) {
      if (start == links_.end()) start = links_.begin();
      Link& link = *start->second;
      if (!(message ? link.msg_open : link.p2p_open) || link.path == -2) continue;
      uint32_t waiting = 0;
      if (!link.udp->IsP2PPacketAvailable(&waiting, wire_channel)) continue;
      last_read_ = start->first;
      return link.udp->ReadP2PPacket(buffer, capacity, size, sender, wire_channel);
    }
    return false;
  }

  // The next waiting message of the channel, whole.
  bool Take(int32_t wire_channel, NetMessage* out) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& [user, link] : links_) {
      if (!link->msg_open || link->path == -2) continue;
      uint32_t size = 0;
      if (!link->udp->IsP2PPacketAvailable(&size, wire_channel)) continue;
      // Sized from the waiting packet so it fits whole, then cut to what was really read.
      out->data.resize(size);
      uint32_t got = 0;
      if (!link->udp->ReadP2PPacket(out->data.data(), size, &got, &out->sender, wire_channel)) continue;
      out->data.resize(got);
      return true;
    }
    return false;
  }

  bool Accept(uint64_t user, bool message) {
    Where where;
    if (!LobbyMember(user, &where)) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopped_) return false;
    Follow(&where.session, where.lobby);
    // Accepting makes the link when there is none yet, so the game may accept a lobby member who
    // has not sent anything.
    Link* link = LinkFor(user, true);
    if (link == nullptr) return false;
    (message ? link->msg_open : link->p2p_open) = true;
    return true;
  }

  bool Close(uint64_t user, bool message) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = links_.find(user);
    // The link itself stays, since the other kind of session may still use it. Only this kind's
    // flags, unread data and queued sends go. Clearing "requested" lets later data from the user
    // ask the game anew.
    if (it == links_.end()) return false;
    Link& link = *it->second;
    if (message) {
      link.msg_open = link.msg_requested = false;
      link.udp->DropWaiting(kMessageChannelBase, kLinkChannels - 1);
    } else {
      link.p2p_open = link.p2p_requested = false;
      link.udp->DropWaiting(0, kPeerChannels - 1);
    }
    // Pending channels are wire numbers, so comparing with the base tells messages from packets.
    link.pending.erase(std::remove_if(link.pending.begin(), link.pending.end(),
                                      [&](const Pending& p) { return (p.channel >= kMessageChannelBase) == message; }),
                       link.pending.end());
    return true;
  }

  bool Describe(uint64_t user, PeerPathInfo* info) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = links_.find(user);
    if (it == links_.end()) return false;
    const Link& link = *it->second;
    *info = PeerPathInfo{};
    // 0 is no path, 1 direct, 2 through a relay.
    info->kind = link.path == -2 ? 0 : link.path == -1 ? 1 : 2;
    info->relay_index = link.path >= 0 ? link.path : -1;
    info->connected = link.path != -2 && link.udp->IsConnected();
    info->path_changes = link.path_changes;
    const PeerSeal::Counters seal = link.udp->seal_counters();
    info->sealed = seal.sealed;
    info->opened = seal.opened;
    info->dropped = seal.dropped() + static_cast<uint64_t>(link.udp->unsealed_dropped());
    info->strangers = link.udp->strangers_dropped();
    link.udp->Throttle(&info->unreliable_share, &info->lowest_unreliable_share, &info->transport_round_trip);
    info->local_port = link.udp->bound_port();
    if (link.path == -1) {
      info->peer_address = link.direct_address;
      info->peer_port = link.direct_port;
    } else if (link.path >= 0) {
      const RelayOffer& relay = link.relays[static_cast<size_t>(link.path)];
      info->peer_address = relay.address;
      info->peer_port = relay.port;
    }
    return true;
  }

 private:
  // Whether user shares our lobby now; the lobby and session as the
  // service backend knows them go into *where for Follow.
  struct Where {
    svc::Session session;
    uint64_t lobby = 0;
  };
  bool LobbyMember(uint64_t user, Where* where) {
    std::vector<uint64_t> members;
    // The host fills *where even when the answer is no, but callers use it only after true. Being
    // in no lobby counts as no member, and so does our own id.
    if (!host_.state || !host_.state(&where->session, &where->lobby, &members) || where->lobby == 0) return false;
    return user != where->session.account_id() && std::find(members.begin(), members.end(), user) != members.end();
  }

  // A new lobby, a new sign-in or none: every link goes, and with it every
  // seal (the next pairing brings fresh ones).
  void Follow(const svc::Session* session, uint64_t lobby) {
    const uint64_t me = session ? session->account_id() : 0;
    // Same user, same lobby: the links stay and only the session is renewed, so that later
    // requests carry the latest one.
    if (me == my_id_ && lobby == lobby_) {
      if (session) session_ = *session;
      return;
    }
    // Before the clear, because TellLost reads each link's open flags.
    for (auto& [user, link] : links_) TellLost(*link);
    links_.clear();
    // Relay measurements belong to the sign-in, not the lobby: changing lobbies keeps them, while
    // another user starts over with a new relay list at the next tick.
    if (me != my_id_) {
      pinged_.clear();
      mine_.clear();
      location_.clear();
      relays_asked_ = false;
      measured_ms_ = -1;
      next_ping_ms_ = 0;
    }
    my_id_ = me;
    lobby_ = lobby;
    session_ = session ? *session : svc::Session{};
  }

  // The link to user, made when `make` and there is room.
  Link* LinkFor(uint64_t user, bool make) {
    auto it = links_.find(user);
    if (it != links_.end()) return it->second.get();
    // Without a signed-in user there is no local id to give the backend, so no link is made.
    if (!make || links_.size() >= kMaxLinks || my_id_ == 0) return nullptr;
    auto link = std::make_unique<Link>();
    link->user = user;
    // A hidden address is not even told to the service.
    link->stage = config_.hide_address ? Stage::kPair : Stage::kProbe;
    link->created_ms = LinkClockMs();
    link->last_good_ms = link->created_ms;
    link->nonce.assign(kLinkNonceBytes, '\0');
    randombytes_buf(link->nonce.data(), link->nonce.size());
    UdpPeerConfig config;
    config.local_user_id = my_id_;
    config.peer_user_id = user;
    // Named, but nowhere yet: no one connecting in is taken for the peer
    // before the pair's key says who it is.
    config.peer_address = "0.0.0.0";
    config.channel_count = kLinkChannels;
    // The callback holds the flag weakly: should it run after the link is gone, it finds nothing
    // and does nothing. It only raises the flag; Drive acts on it at the next tick.
    std::weak_ptr<std::atomic<bool>> lost = link->lost;
    config.on_lost = [lost] {
      if (auto flag = lost.lock()) flag->store(true);
    };
    link->udp = std::make_unique<UdpPeerBackend>(config);
    Config unused;
    // A link whose backend does not start never enters links_, so the next call for this user
    // tries again from scratch.
    if (!link->udp->Init(unused, client_)) return nullptr;
    Link* raw = link.get();
    links_[user] = std::move(link);
    return raw;
  }

  // ---- the links' thread ----

  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopped_) {
      // The host is asked with the lock free, as in LobbyMember, so mutex_ is never held while the
      // host's code runs.
      lock.unlock();
      svc::Session session;
      uint64_t lobby = 0;
      std::vector<uint64_t> members;
      const bool signed_in = host_.state && host_.state(&session, &lobby, &members);
      lock.lock();
      // Stop may have come while the lock was free.
      if (stopped_) break;
      Tick(signed_in ? &session : nullptr, lobby, members, &lock);
      // The predicate lets Stop end the wait at once instead of after the rest of the tick.
      wake_.wait_for(lock, std::chrono::milliseconds(kTickMs), [this] { return stopped_; });
    }
  }

  void Tick(const svc::Session* session, uint64_t lobby, const std::vector<uint64_t>& members,
            std::unique_lock<std::mutex>* lock) {
    const uint64_t me = session ? session->account_id() : 0;
    Follow(session, lobby);
    if (me == 0) return;
    // Runs before the lobby test, so relays are measured as soon as the user is signed in and a
    // location can be ready before any lobby is joined.
    Ping(lock);
    // Ping may have let go of the lock, and a game call may have followed another sign-in
    // meanwhile. This tick's member list would then be out of date.
    if (stopped_ || my_id_ != me) return;
    if (lobby == 0) return;
    // Members who left take their links along.
    for (auto it = links_.begin(); it != links_.end();) {
      if (std::find(members.begin(), members.end(), it->first) == members.end()) {
        TellLost(*it->second);
        it = links_.erase(it);
      } else {
        ++it;
      }
    }
    // Counts places in the list, our own included: if we are among the first 16 members, 15 links
    // are made here.
    for (size_t i = 0; i < members.size() && i < kMaxAutoLinks; ++i) {
      if (members[i] != me) LinkFor(members[i], true);
    }
    const int64_t now = LinkClockMs();
    // The ids are copied because Ask frees the lock, and a game call may change links_ during that
    // time. An iterator kept across the call could be invalid, so each id is looked up again.
    std::vector<uint64_t> users;
    for (auto& [user, link] : links_) users.push_back(user);
    for (uint64_t user : users) {
      auto it = links_.find(user);
      if (it == links_.end()) continue;
      Link& link = *it->second;
      // Ask is due in two cases: the link is not paired yet, or it has failed and its repair time
      // has come.
      if (link.stage != Stage::kPath || (link.failed && now >= link.repair_ms)) {
        if (now >= link.next_ms && !link.rpc_running) Ask(link, lock);
        if (stopped_ || lobby_ != lobby || !links_.count(user)) return;
      }
      if (link.stage == Stage::kPath) Drive(link, now);
      Requests(link);
    }
  }

  // The relays' list once per sign-in (again a while later when the first
  // ask failed), then rounds of pings; answers are taken every tick.
  void Ping(std::unique_lock<std::mutex>* lock) {
    if (ping_fd_ < 0) return;
    const int64_t now = LinkClockMs();
    // Before the time test, so answers are read on every tick and not just when a round is due.
    // Times are taken at the tick, so a measured value may run about one tick over the real one.
    TakePings(now);
    if (now < next_ping_ms_) return;
    if (!relays_asked_) {
      const svc::Session session = session_;
      lock->unlock();
      peer::ProbeTicketRequest request;
      *request.mutable_session() = session;
      peer::ProbeTicketReply reply;
      grpc::ClientContext context;
      SetDeadline(&context);
      const bool ok = stub_->ProbeTicket(&context, request, &reply).ok() && reply.result() == svc::RESULT_OK;
      lock->lock();
      // The reply belongs to the user who asked. After another sign-in it is dropped, and Follow
      // has already reset the state for a new ask.
      if (stopped_ || session.account_id() != my_id_) return;
      // On success the first round can go out at the next tick; on failure the list is asked for
      // again after kRelayListAgainMs.
      next_ping_ms_ = LinkClockMs() + (ok ? 0 : kRelayListAgainMs);
      if (!ok) return;
      relays_asked_ = true;
      pinged_.clear();
      for (const peer::Endpoint& e : reply.relays()) {
        if (pinged_.size() >= kMaxRelayOffers || !ValidEndpoint(e)) continue;
        PingedRelay relay;
        relay.name = e.address() + ":" + std::to_string(e.port());
        relay.to.sin_family = AF_INET;
        relay.to.sin_port = htons(static_cast<uint16_t>(e.port()));
        inet_pton(AF_INET, e.address().c_str(), &relay.to.sin_addr);
        pinged_.push_back(relay);
      }
      rounds_left_ = kPingRounds;
      return;
    }
    // The service named no usable relay, so there is nothing to measure and RelayStatus stays 0.
    if (pinged_.empty()) return;
    // Tested before sending, so the last round has had its full wait when the measurement closes.
    if (rounds_left_ == 0) {
      // The measurement is over: what answered makes the location.
      mine_.clear();
      std::string text = kPingPrefix;
      for (const PingedRelay& relay : pinged_) {
        if (relay.best_ms < 0) continue;
        mine_[relay.name] = relay.best_ms;
        const std::string entry = relay.name + "=" + std::to_string(relay.best_ms);
        // The + 1 leaves room for the comma. Staying within this limit matters because
        // ParsePingLocation refuses longer text.
        if (text.size() + entry.size() + 1 > kMaxPingLocationBytes) break;
        if (text.size() > sizeof kPingPrefix - 1) text += ",";
        text += entry;
      }
      // An empty location with measured_ms_ set is what RelayStatus reports as failed.
      location_ = mine_.empty() ? std::string() : text;
      measured_ms_ = now;
      next_ping_ms_ = now + kPingAgainMs;
      rounds_left_ = kPingRounds;
      // Each measurement stands alone: without this, an old low value would hide that a relay has
      // become slower. The published location_ and mine_ stay until the next one closes.
      for (PingedRelay& relay : pinged_) relay.best_ms = -1;
      return;
    }
    for (PingedRelay& relay : pinged_) {
      uint8_t ping[12];
      std::memcpy(ping, "VRKQ", 4);
      // A new nonce for each round replaces the last, so an answer counts only until the next
      // round goes out.
      randombytes_buf(relay.nonce, sizeof relay.nonce);
      std::memcpy(ping + 4, relay.nonce, sizeof relay.nonce);
      relay.sent_ms = now;
      ::sendto(ping_fd_, ping, sizeof ping, 0, reinterpret_cast<const sockaddr*>(&relay.to), sizeof relay.to);
    }
    --rounds_left_;
    next_ping_ms_ = now + kPingRoundMs;
  }

  void TakePings(int64_t now) {
    // A limit per tick, so a flood of datagrams cannot keep the lock from the game's calls.
    for (int i = 0; i < 64; ++i) {
      // Larger than the 12 bytes of a proper answer, so a longer datagram shows up with another
      // length and is skipped instead of being cut to fit.
      uint8_t answer[16];
      sockaddr_in from{};
      socklen_t len = sizeof from;
      const ssize_t n =
          ::recvfrom(ping_fd_, answer, sizeof answer, 0, reinterpret_cast<sockaddr*>(&from), &len);
      if (n < 0) return;
      if (n != 12 || std::memcmp(answer, "VRKq", 4) != 0) continue;
      for (PingedRelay& relay : pinged_) {
        // Only the relay asked, with this round's nonce, counts.
        if (relay.sent_ms < 0 || from.sin_addr.s_addr != relay.to.sin_addr.s_addr ||
            from.sin_port != relay.to.sin_port || std::memcmp(answer + 4, relay.nonce, 8) != 0) {
          continue;
        }
        const int32_t ms = static_cast<int32_t>(std::min<int64_t>(now - relay.sent_ms, kMaxPingMs));
        if (relay.best_ms < 0 || ms < relay.best_ms) relay.best_ms = ms;
        relay.sent_ms = -1;
      }
    }
  }

  // One probe or pair step, the call made without the lock.
  void Ask(Link& link, std::unique_lock<std::mutex>* lock) {
    const uint64_t user = link.user, lobby = lobby_;
    const svc::Session session = session_;
    link.rpc_running = true;
    if (link.stage == Stage::kProbe) {
      // Each try has had kProbeWaitMs by the time we return here. With no answer, tries go out at
      // about 0, 500 and 1000 ms and pairing starts at about 1500 ms, without a public address.
      // next_ms = 0 lets the pair request go at the next tick.
      if (link.probe_tries > 0) {
        std::string address;
        uint16_t port = 0;
        if (link.udp->public_address(&address, &port) || link.probe_tries >= kProbeTries) {
          link.stage = Stage::kPair;
          link.next_ms = 0;
          link.rpc_running = false;
          return;
        }
      }
      ++link.probe_tries;
      UdpPeerBackend* udp = link.udp.get();
      lock->unlock();
      peer::ProbeTicketRequest request;
      *request.mutable_session() = session;
      peer::ProbeTicketReply reply;
      grpc::ClientContext context;
      SetDeadline(&context);
      const bool ok = stub_->ProbeTicket(&context, request, &reply).ok() && reply.result() == svc::RESULT_OK &&
                      reply.probe_port() > 0 && reply.probe_port() <= 65535;
      // The link is the thread's own: no one else removes it.
      if (ok) udp->ProbePublicAddress(config_.server_host, static_cast<uint16_t>(reply.probe_port()), reply.ticket());
      lock->lock();
      if (ok) link.probe_ticket = reply.ticket();
      link.next_ms = LinkClockMs() + kProbeWaitMs;
      link.rpc_running = false;
      return;
    }
    peer::PairRequest request;
    *request.mutable_session() = session;
    request.set_lobby_id(lobby);
    request.set_peer_id(user);
    request.set_hide_address(config_.hide_address);
    request.set_link_nonce(link.nonce);
    // When hiding, neither the probe ticket nor any local address goes into the request.
    if (!config_.hide_address) {
      request.set_probe_ticket(link.probe_ticket);
      // The port of this link's own socket, so a peer on the same network reaches the link
      // directly.
      const uint16_t port = link.udp->bound_port();
      for (const std::string& address : LocalAddresses()) {
        peer::Endpoint* e = request.add_local();
        e->set_address(address);
        e->set_port(port);
      }
    }
    lock->unlock();
    peer::PairReply reply;
    grpc::ClientContext context;
    SetDeadline(&context);
    // A reply that is not ready counts like a failed call: the link stays as it is and asks again
    // at next_ms.
    const bool ok = stub_->Pair(&context, request, &reply).ok() && reply.result() == svc::RESULT_OK && reply.ready();
    lock->lock();
    link.rpc_running = false;
    link.next_ms = LinkClockMs() + (link.failed ? kRepairEveryMs : kPairEveryMs);
    // The lobby may have changed during the call, and a pairing made for the old one must not be
    // applied.
    if (stopped_ || lobby_ != lobby || links_.find(user) == links_.end()) return;
    if (ok) Paired(link, reply);
  }

  void SetDeadline(grpc::ClientContext* context) const {
    // The clamp keeps a setting of 0 from failing every call at once, and a huge one from holding
    // the links' thread for more than 10 seconds per call.
    context->set_deadline(std::chrono::system_clock::now() +
                          std::chrono::milliseconds(std::clamp(config_.deadline_ms, 100, 10000)));
  }

  // The pair's key and ways: checked whole before any is used.
  void Paired(Link& link, const peer::PairReply& reply) {
    // Everything is read into locals first. Any return on the way leaves the link untouched, and
    // Ask tries again later.
    if (reply.key().size() != kPairKeyBytes || reply.relays_size() > static_cast<int>(kMaxRelayOffers) ||
        reply.peer_local_size() > 8) {
      return;
    }
    std::vector<RelayOffer> relays;
    for (const peer::RelayOffer& offer : reply.relays()) {
      if (!ValidEndpoint(offer.relay()) || offer.ticket().size() != kOfferTicketBytes ||
          offer.bind_key().size() != 32) {
        return;
      }
      relays.push_back(RelayOffer{offer.relay().address(), static_cast<uint16_t>(offer.relay().port()),
                                  offer.ticket(), offer.bind_key()});
    }
    PairKey key{};
    std::memcpy(key.data(), reply.key().data(), key.size());
    if (link.stage == Stage::kPath) {
      // Asked again after a long failure: the same key keeps the link and
      // its seal; a new one (the peer signed in again) starts it afresh.
      link.repair_ms = LinkClockMs() + kRepairEveryMs;
      if (key == link.key) {
        link.relays = std::move(relays);
        return;
      }
    }
    link.key = key;
    link.relays = std::move(relays);
    link.has_direct = false;
    // One side hiding is enough to rule out the direct path for both. Otherwise the public address
    // is preferred, and the first valid local one serves only when there is no valid public one.
    if (!config_.hide_address && !reply.peer_hides_address()) {
      const peer::Endpoint* direct = nullptr;
      if (reply.has_peer_public() && ValidEndpoint(reply.peer_public())) {
        direct = &reply.peer_public();
      } else {
        for (const peer::Endpoint& e : reply.peer_local()) {
          if (ValidEndpoint(e)) {
            direct = &e;
            break;
          }
        }
      }
      if (direct != nullptr) {
        link.has_direct = true;
        link.direct_address = direct->address();
        link.direct_port = static_cast<uint16_t>(direct->port());
      }
    }
    const bool fresh = link.stage != Stage::kPath;
    link.stage = Stage::kPath;
    link.failed = false;
    if (!fresh) link.path = -2;  // a new key: a new seal, set by the path below
    link.path_since_ms = LinkClockMs();
    link.last_good_ms = link.path_since_ms;
    // Direct first when there is an address, else the first relay. With neither, SetPath gets -2
    // and leaves the link without a path.
    SetPath(link, link.has_direct ? -1 : (link.relays.empty() ? -2 : 0));
  }

  void SetPath(Link& link, int32_t path) {
    if (path == -2) return;
    // Counts moves after the link has worked at least once. Falling back from direct to a relay
    // while first connecting is not a change.
    if (link.path != -2 && path != link.path && link.ever_connected) ++link.path_changes;
    link.path = path;
    link.path_since_ms = LinkClockMs();
    // The flag was raised by the old path. Left set, it would make Drive drop the new path at its
    // next tick.
    link.lost->store(false);
    if (path == -1) {
      link.udp->SetPeer(link.direct_address, link.direct_port, link.user, link.key);
    } else {
      const RelayOffer& relay = link.relays[static_cast<size_t>(path)];
      // The relay's endpoint stands in for the peer's address, while the user and the pair's key
      // stay the same as on the direct path.
      link.udp->SetPeer(relay.address, relay.port, link.user, link.key);
      link.udp->UseRelay(relay.address, relay.port, relay.ticket, relay.bind_key);
    }
    while (!link.pending.empty()) {
      const Pending& p = link.pending.front();
      // p refers to the queue's front, so it may be popped only after the send.
      link.udp->SendP2PPacket(link.user, p.bytes.data(), static_cast<uint32_t>(p.bytes.size()), p.type, p.channel);
      link.pending.pop_front();
    }
  }

  // Keeps the link on a path that works.
  void Drive(Link& link, int64_t now) {
    if (link.path == -2) {
      // Paired, but neither a direct way nor a relay: only failure to tell.
      if (now - link.last_good_ms >= config_.give_up_ms) Fail(link, now);
      return;
    }
    // The game's reads and sends take what came, but a game frame may take
    // seconds (a battle's loads): the silence read below must be the
    // peer's, not the game's. Taken here every tick, the peer is heard and
    // answered whatever the game thread does.
    link.udp->Service();
    const bool connected = link.udp->IsConnected();
    const int64_t silent = link.udp->ms_since_heard();
    // Silence counts only on a connected path. One still connecting is judged by the time since
    // path_since_ms instead.
    const bool dead = link.lost->load() || (connected && silent >= config_.dead_after_ms);
    if (connected && !dead) {
      link.ever_connected = true;
      link.last_good_ms = now;
      // Clearing it stops the repair requests and lets a later failure be reported to the game
      // again.
      if (link.failed) link.failed = false;
      return;
    }
    const int64_t wait = link.path == -1 ? config_.direct_wait_ms : config_.relay_wait_ms;
    // A dead path is left at once; one that has not connected gets its full wait first.
    if (dead || now - link.path_since_ms >= wait) {
      if (!link.relays.empty()) {
        // With three relays the path goes -1, 0, 1, 2, 0 and so on: once on the relays, it does
        // not return to direct. With a single relay, (0 + 1) % 1 = 0 sets that same relay up
        // again.
        SetPath(link, link.path < 0 ? 0 : (link.path + 1) % static_cast<int32_t>(link.relays.size()));
      } else if (link.has_direct) {
        SetPath(link, -1);
      }
    }
    // The test of failed keeps the game from being told on every tick. Paths go on being tried
    // after the failure, so the link may still recover.
    if (!link.failed && now - link.last_good_ms >= config_.give_up_ms) Fail(link, now);
  }

  void Fail(Link& link, int64_t now) {
    link.failed = true;
    link.repair_ms = now + kRepairEveryMs;
    // next_ms is moved along with repair_ms because Tick tests both before it calls Ask.
    link.next_ms = link.repair_ms;
    TellLost(link);
  }

  // Tells only sessions the game has open; one that was requested but not accepted ends silently.
  // An open message session gets two callbacks, the session's failure and the connection's changed
  // status, both for the same user.
  void TellLost(const Link& link) {
    if (link.p2p_open) {
      CallbackData d;
      d.id = kP2PSessionConnectFail;
      d.user_id = link.user;
      client_.Queue(d);
    }
    if (link.msg_open) {
      CallbackData d;
      d.id = kMessagesSessionFailed;
      d.user_id = link.user;
      client_.Queue(d);
      d.id = kNetConnectionStatusChanged;
      d.value = kNetProblemDetectedLocally;
      client_.Queue(d);
    }
  }

  // Packets from a member we have no session with wait; the game is asked
  // once.
  void Requests(Link& link) {
    if (link.path == -2) return;
    // Asked only while the session is neither open nor already requested. The data stays in the
    // backend and can be read once the game accepts.
    if (!link.p2p_open && !link.p2p_requested && link.udp->HasWaiting(0, kPeerChannels - 1)) {
      link.p2p_requested = true;
      CallbackData d;
      d.id = kP2PSessionRequest;
      d.user_id = link.user;
      client_.Queue(d);
    }
    if (!link.msg_open && !link.msg_requested && link.udp->HasWaiting(kMessageChannelBase, kLinkChannels - 1)) {
      link.msg_requested = true;
      CallbackData d;
      d.id = kMessagesSessionRequest;
      d.user_id = link.user;
      client_.Queue(d);
    }
  }

  Client& client_;
  ServicePeersHost host_;
  ServicePeersConfig config_;
  std::unique_ptr<peer::PeerService::Stub> stub_;
  // Guards the state below it. host_, config_ and stub_ are set in the constructor and used
  // without it.
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopped_ = false;
  uint64_t my_id_ = 0;
  uint64_t lobby_ = 0;
  svc::Session session_;
  std::map<uint64_t, std::unique_ptr<Link>> links_;
  // The user served last by Read; the id need not have a link any more.
  uint64_t last_read_ = 0;
  // Ping locations.
  int ping_fd_ = -1;
  bool relays_asked_ = false;
  std::vector<PingedRelay> pinged_;
  int32_t rounds_left_ = 0;
  int64_t next_ping_ms_ = 0;
  // When the last measurement closed, or -1 before the first one of this sign-in.
  int64_t measured_ms_ = -1;
  std::map<std::string, int32_t> mine_;
  std::string location_;
  std::thread thread_;
};

ServicePeers::ServicePeers(const std::shared_ptr<grpc::Channel>& channel, Client& client, ServicePeersHost host,
                           ServicePeersConfig config)
    : impl_(std::make_unique<Impl>(channel, client, std::move(host), std::move(config))) {}

// Defined here, where Impl is a complete type, as the unique_ptr needs to delete it.
ServicePeers::~ServicePeers() = default;

void ServicePeers::Stop() { impl_->Stop(); }

bool ServicePeers::SendP2PPacket(uint64_t user, const void* data, uint32_t size, P2PSend type, int32_t channel) {
  const bool reliable = type == P2PSend::kReliable || type == P2PSend::kReliableWithBuffering;
  // Null data is fine for an empty packet. The size limit depends on the send type, and both
  // reliable types share the larger check.
  if (channel < 0 || channel >= kPeerChannels || (data == nullptr && size > 0) ||
      size > (reliable ? kMaxReliablePacketBytes : kMaxUnreliablePacketBytes)) {
    return false;
  }
  return impl_->Send(user, data, size, type, channel, false);
}

bool ServicePeers::IsP2PPacketAvailable(uint32_t* size, int32_t channel) {
  if (channel < 0 || channel >= kPeerChannels) return false;
  return impl_->Available(size, channel, false);
}

bool ServicePeers::ReadP2PPacket(void* buffer, uint32_t capacity, uint32_t* size, uint64_t* sender,
                                 int32_t channel) {
  if (channel < 0 || channel >= kPeerChannels) return false;
  return impl_->Read(buffer, capacity, size, sender, channel, false);
}

bool ServicePeers::AcceptP2PSessionWithUser(uint64_t user) { return impl_->Accept(user, false); }
bool ServicePeers::CloseP2PSessionWithUser(uint64_t user) { return impl_->Close(user, false); }

namespace {
bool ValidIdentity(const NetIdentity& who) {
  // The id is looked at only after type and size fit.
  return who.type == 16 && who.size == 8 && IsValidStorefrontId(who.id);
}
}  // namespace

int32_t ServicePeers::SendMessageToUser(const NetIdentity& to, const void* data, uint32_t size, int32_t flags,
                                        int32_t channel) {
  const bool reliable = (flags & kMessageSendReliable) != 0;
  if (!ValidIdentity(to) || channel < 0 || channel >= kMessageChannels || (data == nullptr && size > 0) ||
      size > (reliable ? kMaxReliableMessageBytes : kMaxUnreliablePacketBytes)) {
    return kResultInvalidParam;
  }
  // Of the flags only the reliable bit decides the send type. A false from Send, be it a user
  // outside the lobby, no room for a link or a full queue, comes back as no connection.
  return impl_->Send(to.id, data, size, reliable ? P2PSend::kReliable : P2PSend::kUnreliableNoDelay,
                     channel, true)
             ? kResultOk
             : kResultNoConnection;
}

int32_t ServicePeers::ReceiveMessagesOnChannel(int32_t channel, NetMessage* messages, int32_t max) {
  if (channel < 0 || channel >= kMessageChannels || messages == nullptr || max <= 0) return 0;
  int32_t count = 0;
  const int32_t wire = kMessageChannelBase + channel;
  // Each Take locks for itself, so the links' thread can run between messages. Fewer than max are
  // returned when nothing more is waiting.
  while (count < max && impl_->Take(wire, &messages[count])) {
    // The caller gets its own channel number back, not the wire number.
    messages[count].channel = channel;
    ++count;
  }
  return count;
}

bool ServicePeers::AcceptSessionWithUser(const NetIdentity& user) {
  return ValidIdentity(user) && impl_->Accept(user.id, true);
}

bool ServicePeers::CloseSessionWithUser(const NetIdentity& user) {
  return ValidIdentity(user) && impl_->Close(user.id, true);
}

int32_t ServicePeers::RelayStatus() { return impl_->RelayStatus(); }
bool ServicePeers::PingLocation(std::string* location, float* age_seconds) {
  return impl_->PingLocation(location, age_seconds);
}
int32_t ServicePeers::EstimatePing(const std::string& location) { return impl_->EstimatePing(location); }

bool ServicePeers::DescribePeerPath(uint64_t user, PeerPathInfo* info) { return info && impl_->Describe(user, info); }

}  // namespace storefront
