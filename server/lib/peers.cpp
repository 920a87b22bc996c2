/*
 * Brings two members of a lobby together so their games can talk directly or through a relay. A
 * client first gets a ticket from ProbeTicket and sends it over UDP; HandleProbe notes the address
 * it came from and sends it back. Each side then calls Pair, and once both requests stand, each
 * gets the same key, its relay tickets and, if both allow, the other's addresses. The gRPC calls
 * and the UdpProbe thread share the directory's maps, guarded by one mutex.
 */
#include "peers.h"

#include <arpa/inet.h>
#include <grpcpp/grpcpp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sodium.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "relay.h"

namespace vrkserver {

namespace {

// A ticket is good for one probe within this minute; after that the client needs a new one.
constexpr int64_t kTicketMs = 60000;
// Long enough for any match; a new pairing gives new tickets.
constexpr int64_t kRelayTicketSeconds = 4 * 3600;
// A request stands this long; the game asks again while it waits.
constexpr int64_t kRequestMs = 10 * 60 * 1000;
// Old entries are swept at most this often, except when tickets or requests are at their bound.
constexpr int64_t kPruneEveryMs = 10000;
// Bounds on what strangers can make this process keep.
constexpr size_t kMaxTickets = 100000;
constexpr size_t kMaxRequests = 200000;
constexpr size_t kMaxLinkNonceBytes = 16;
// Character arrays and not strings: there is no closing zero, so sizeof is exactly the 4 bytes
// sent.
constexpr char kProbeMagic[4] = {'V', 'R', 'K', 'P'};
constexpr char kAnswerMagic[4] = {'V', 'R', 'K', 'A'};

// Only IPv4 in dotted form passes, so host names and IPv6 are refused. 15 is the length of the
// longest such text, 255.255.255.255.
bool ValidEndpoint(const peerproto::Endpoint& e) {
  in_addr addr{};
  return e.port() >= 1 && e.port() <= 65535 && e.address().size() <= 15 &&
         inet_pton(AF_INET, e.address().c_str(), &addr) == 1;
}

// Takes ip in host byte order, as Run hands it on, and turns it back to network order for
// inet_ntop: 0x7F000001 becomes 127.0.0.1.
peerproto::Endpoint EndpointOf(uint32_t ip, uint16_t port) {
  in_addr addr{};
  addr.s_addr = htonl(ip);
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &addr, text, sizeof text);
  peerproto::Endpoint e;
  e.set_address(text);
  e.set_port(port);
  return e;
}

}  // namespace

PeerDirectory::PeerDirectory(Service& service, Bytes relay_key, std::vector<peerproto::Endpoint> relays)
    : service_(service), relay_key_(std::move(relay_key)), relays_(std::move(relays)) {
  // Relay tickets are made with this key, so without one no relay is offered, even if some are
  // configured.
  if (relay_key_.empty()) relays_.clear();
}

// Wipes the key before its memory is given back; sodium_memzero is used because a plain memset
// here could be optimized away.
PeerDirectory::~PeerDirectory() { sodium_memzero(relay_key_.data(), relay_key_.size()); }

// Call with mutex_ held. Requests are swept before pairs, because a pair is kept only as long as a
// request for it stands.
void PeerDirectory::Prune(int64_t now) {
  if (now - last_prune_ms_ < kPruneEveryMs && tickets_.size() < kMaxTickets && requests_.size() < kMaxRequests) {
    return;
  }
  last_prune_ms_ = now;
  for (auto it = tickets_.begin(); it != tickets_.end();) {
    it = it->second.expires_ms <= now ? tickets_.erase(it) : std::next(it);
  }
  for (auto it = requests_.begin(); it != requests_.end();) {
    it = now - it->second.at_ms >= kRequestMs ? requests_.erase(it) : std::next(it);
  }
  for (auto it = probed_.begin(); it != probed_.end();) {
    it = now - it->second.at_ms >= kRequestMs ? probed_.erase(it) : std::next(it);
  }
  // A pair's key goes once neither member still asks for it.
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    // pairs_ is keyed by the lower account first, requests_ by the asker first, so both directions
    // have to be looked up.
    const auto [lobby, lower, higher] = it->first;
    const bool asked = requests_.count({lobby, lower, higher}) || requests_.count({lobby, higher, lower});
    it = asked ? std::next(it) : pairs_.erase(it);
  }
}

peerproto::ProbeTicketReply PeerDirectory::ProbeTicket(const peerproto::ProbeTicketRequest& req) {
  peerproto::ProbeTicketReply reply;
  uint64_t account = 0;
  Bytes hash;
  // Admitted before the lock is taken. The session hash goes into the ticket, so an address
  // learned from it can later be matched to the sign-in it belongs to.
  auto result = service_.Admit(req.session(), RequestKind::kOther, true, &account, &hash);
  if (result == proto::RESULT_OK) {
    const int64_t now = service_.Now();
    std::lock_guard<std::mutex> lock(mutex_);
    Prune(now);
    // Still full after the sweep: the call is refused rather than pushing out a ticket someone
    // else is about to use.
    if (tickets_.size() >= kMaxTickets) {
      result = proto::RESULT_LIMIT_EXCEEDED;
    } else {
      Bytes ticket(kProbeTicketBytes, '\0');
      randombytes_buf(ticket.data(), ticket.size());
      tickets_[ticket] = Ticket{account, now + kTicketMs, hash};
      reply.set_ticket(ticket);
      reply.set_probe_port(probe_port_);
      reply.set_expires_in_ms(static_cast<uint32_t>(kTicketMs));
      for (const auto& relay : relays_) *reply.add_relays() = relay;
    }
  }
  reply.set_result(result);
  return reply;
}

Bytes PeerDirectory::HandleProbe(const uint8_t* data, size_t size, uint32_t ip, uint16_t port) {
  // Anything but the exact length and magic yields an empty answer, for which Run sends nothing.
  if (size != sizeof kProbeMagic + kProbeTicketBytes || std::memcmp(data, kProbeMagic, sizeof kProbeMagic) != 0) {
    return {};
  }
  const Bytes ticket(reinterpret_cast<const char*>(data) + sizeof kProbeMagic, kProbeTicketBytes);
  const int64_t now = service_.Now();
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = tickets_.find(ticket);
  if (it == tickets_.end() || it->second.expires_ms <= now) return {};
  // Kept in two ways: public_ holds the latest address of the account, probed_ the address seen
  // for this very ticket. Pair prefers the second, as one account may have probed from several
  // sockets.
  public_[it->second.account] = AccountAddress{PublicAddress{ip, port}, it->second.session_hash};
  // At the bound one entry makes room. A Pair that would have used it falls back to public_.
  if (probed_.size() >= kMaxTickets) probed_.erase(probed_.begin());
  probed_[ticket] = ProbedAddress{it->second.account, PublicAddress{ip, port}, now};
  // Erased only after the last use of the iterator. The ticket is spent now, so a second datagram
  // with it gets no answer.
  tickets_.erase(it);
  Bytes answer(kAnswerMagic, sizeof kAnswerMagic);
  answer += ticket;
  // The answer is the magic, the ticket, 4 address bytes and 2 port bytes, high byte first: port
  // 5000 is sent as 0x13 0x88. The ticket lets the client match the answer to its probe.
  for (int shift = 24; shift >= 0; shift -= 8) answer.push_back(static_cast<char>(ip >> shift));
  answer.push_back(static_cast<char>(port >> 8));
  answer.push_back(static_cast<char>(port));
  return answer;
}

// Records the caller's request and, if the peer's stands too, completes the pairing. Whoever asks
// first gets OK without ready and has to ask again; each repeat also renews the time its request
// stands.
peerproto::PairReply PeerDirectory::Pair(const peerproto::PairRequest& req) {
  peerproto::PairReply reply;
  bool valid = req.lobby_id() != 0 && req.peer_id() != 0 && req.local_size() <= kMaxPublishedEndpoints &&
               req.link_nonce().size() <= kMaxLinkNonceBytes;
  for (const auto& e : req.local()) valid = valid && ValidEndpoint(e);
  uint64_t account = 0;
  Bytes hash;
  auto result = service_.Admit(req.session(), RequestKind::kOther, valid && req.peer_id() != req.session().account_id(),
                               &account, &hash);
  if (result != proto::RESULT_OK) {
    reply.set_result(result);
    return reply;
  }
  // Both must be members of the lobby named, now.
  bool members = false;
  const uint64_t lobby = req.lobby_id(), peer = req.peer_id();
  if (!service_.storage().Transact([&](Tx& tx) {
        members = tx.LobbyOf(account) == lobby && tx.LobbyOf(peer) == lobby;
        return true;
      })) {
    reply.set_result(proto::RESULT_FAIL);
    return reply;
  }
  if (!members) {
    reply.set_result(proto::RESULT_ACCESS_DENIED);
    return reply;
  }
  const int64_t now = service_.Now();
  std::lock_guard<std::mutex> lock(mutex_);
  Prune(now);
  // A repeat of a standing request adds no entry, so it is let through even when the table is
  // full.
  if (requests_.size() >= kMaxRequests && !requests_.count({lobby, account, peer})) {
    reply.set_result(proto::RESULT_LIMIT_EXCEEDED);
    return reply;
  }
  Request& mine = requests_[{lobby, account, peer}];
  mine.session_hash = hash;
  mine.local.assign(req.local().begin(), req.local().end());
  mine.hide = req.hide_address();
  // A ticket of the wrong length is stored as empty, which makes the peer's side use the latest
  // known address.
  mine.probe_ticket = req.probe_ticket().size() == kProbeTicketBytes ? req.probe_ticket() : Bytes();
  mine.link_nonce = req.link_nonce();
  mine.at_ms = now;
  reply.set_result(proto::RESULT_OK);
  auto theirs_it = requests_.find({lobby, peer, account});
  if (theirs_it == requests_.end()) return reply;
  // A request left by the peer's earlier sign-in (a game that was closed
  // and started again) speaks for a socket and a session that are gone:
  // pairing with it would hand this member a dead address and a key the
  // peer's new session never gets. It waits for the peer's new request.
  bool live = false;
  // mutex_ is held across this read, so theirs_it stays valid until it is used or erased below.
  if (!service_.storage().ReadOne([&](Tx& tx) {
        live = tx.SessionAccount(theirs_it->second.session_hash) == std::optional<uint64_t>(peer);
        return true;
      })) {
    reply.set_result(proto::RESULT_FAIL);
    return reply;
  }
  if (!live) {
    requests_.erase(theirs_it);
    return reply;
  }
  const Request& theirs = theirs_it->second;

  // Both sides have to arrive at the same PairState, so everything is ordered by account id and
  // not by who calls. For accounts 5 and 9, 5 is the lower one in either call, and the key is
  // {lobby, 5, 9}.
  const bool lower = account < peer;
  const Bytes& lower_hash = lower ? hash : theirs.session_hash;
  const Bytes& higher_hash = lower ? theirs.session_hash : hash;
  const Bytes& lower_link = lower ? mine.link_nonce : theirs.link_nonce;
  const Bytes& higher_link = lower ? theirs.link_nonce : mine.link_nonce;
  PairState& pair = pairs_[{lobby, std::min(account, peer), std::max(account, peer)}];
  // A new sign-in on either side is a new session of the pair, and a link
  // made anew a new pairing: a new key, so nothing sealed for the last one
  // opens in this one, and a new link's seal (its counters start over)
  // never uses a nonce twice under one key.
  if (pair.key.empty() || pair.lower_hash != lower_hash || pair.higher_hash != higher_hash ||
      pair.lower_link != lower_link || pair.higher_link != higher_link) {
    // Key and relay pair id are renewed together. When nothing has changed this block is skipped,
    // which is how the second caller gets the key the first was given.
    pair.key.assign(32, '\0');
    randombytes_buf(pair.key.data(), pair.key.size());
    pair.lower_hash = lower_hash;
    pair.higher_hash = higher_hash;
    pair.lower_link = lower_link;
    pair.higher_link = higher_link;
    pair.relay_pair.assign(kRelayPairIdBytes, '\0');
    randombytes_buf(pair.relay_pair.data(), pair.relay_pair.size());
  }
  reply.set_ready(true);
  reply.set_key(pair.key);
  reply.set_peer_hides_address(theirs.hide);
  for (const auto& relay : relays_) {
    // The lower account takes side 0 and the higher side 1, so the two tickets of a pair differ.
    // The expiry is in seconds, hence now / 1000, plus 14400.
    const RelayTicket t =
        MakeRelayTicket(relay_key_, pair.relay_pair, account, lower ? 0 : 1, now / 1000 + kRelayTicketSeconds);
    auto* offer = reply.add_relays();
    *offer->mutable_relay() = relay;
    offer->set_ticket(t.ticket);
    offer->set_bind_key(t.bind_key);
  }
  // Addresses travel only between two members who both let them.
  if (!theirs.hide && !mine.hide) {
    for (const auto& e : theirs.local) *reply.add_peer_local() = e;
    // The socket the peer asks from, when it says which probe was its own
    // (and that probe was the peer's); else the peer's latest.
    auto probed = theirs.probe_ticket.empty() ? probed_.end() : probed_.find(theirs.probe_ticket);
    if (probed != probed_.end() && probed->second.account == peer) {
      *reply.mutable_peer_public() = EndpointOf(probed->second.address.ip, probed->second.address.port);
    } else if (auto pub = public_.find(peer);
               pub != public_.end() && pub->second.session_hash == theirs.session_hash) {
      // The address of the peer's earlier sign-in is a socket that is gone.
      *reply.mutable_peer_public() = EndpointOf(pub->second.address.ip, pub->second.address.port);
    }
  }
  return reply;
}

UdpProbe::UdpProbe(PeerDirectory& directory, int fd) : directory_(directory), fd_(fd) {
  // Started in the body, once directory_ and fd_ are set, as the thread uses both at once.
  thread_ = std::thread([this] { Run(); });
}

UdpProbe::~UdpProbe() {
  // The order matters: the thread has to be gone before the socket is closed, or it could poll a
  // descriptor number that already belongs to something else. Its poll wakes every 100 ms, so the
  // join is short.
  stop_ = true;
  thread_.join();
  ::close(fd_);
}

// Returns null with the reason in *error if the socket cannot be opened. Otherwise the probe owns
// the socket and is already listening when this returns.
std::unique_ptr<UdpProbe> UdpProbe::Start(PeerDirectory& directory, const std::string& host, uint16_t port,
                                          std::string* error) {
  bool bad_address = false;
  const int fd = OpenBoundUdp(host, port, &bad_address);
  if (fd < 0) {
    *error = bad_address ? "the probe port needs an IPv4 address, not " + host
                         : "cannot open the UDP probe port " + std::to_string(port);
    return nullptr;
  }
  auto probe = std::make_unique<UdpProbe>(directory, fd);
  // Tells the directory the port the socket is really bound to, which ProbeTicket then hands to
  // clients.
  directory.set_probe_port(probe->port());
  return probe;
}

uint16_t UdpProbe::port() const {
  sockaddr_in addr{};
  socklen_t len = sizeof addr;
  if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return 0;
  return ntohs(addr.sin_port);
}

void UdpProbe::Run() {
  uint8_t buffer[512];
  while (!stop_) {
    pollfd p{fd_, POLLIN, 0};
    // The timeout lets the loop look at stop_ again when no datagram comes; a poll error simply
    // leads to another try.
    if (::poll(&p, 1, 100) <= 0) continue;
    sockaddr_in from{};
    socklen_t len = sizeof from;
    const ssize_t n = ::recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &len);
    if (n <= 0 || from.sin_family != AF_INET) continue;
    const Bytes answer =
        directory_.HandleProbe(buffer, static_cast<size_t>(n), ntohl(from.sin_addr.s_addr), ntohs(from.sin_port));
    if (!answer.empty()) {
      ::sendto(fd_, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&from), len);
    }
  }
}

namespace {

// Passes the two calls on to the directory. A refusal is in the reply's result, so the gRPC status
// stays OK. The directory is only referenced and must outlive the service.
class PeerTransport final : public peerproto::PeerService::Service {
 public:
  explicit PeerTransport(PeerDirectory& directory) : directory_(directory) {}
  grpc::Status ProbeTicket(grpc::ServerContext*, const peerproto::ProbeTicketRequest* req,
                           peerproto::ProbeTicketReply* reply) override {
    *reply = directory_.ProbeTicket(*req);
    return grpc::Status::OK;
  }
  grpc::Status Pair(grpc::ServerContext*, const peerproto::PairRequest* req, peerproto::PairReply* reply) override {
    *reply = directory_.Pair(*req);
    return grpc::Status::OK;
  }

 private:
  PeerDirectory& directory_;
};

}  // namespace

std::unique_ptr<peerproto::PeerService::Service> MakePeerTransport(PeerDirectory& directory) {
  return std::make_unique<PeerTransport>(directory);
}

}  // namespace vrkserver
