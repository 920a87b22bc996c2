/*
 * Forwards UDP datagrams between the two sides of a pair, and makes the key, tickets and bind
 * datagrams this rests on. One thread reads datagrams in batches, handles them under the mutex,
 * which queues the answers, and flushes that queue before the next batch. An accepted bind records
 * the sender's address in two tables that must agree: the pair's sides, and the map from address
 * to pair and side. Ordinary datagrams are looked up in that map and go to the opposite side.
 * RunRelay loads the key, starts the relay, waits for a signal and stops it.
 */
#include "relay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sodium.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "server.h"

namespace vrkserver {

namespace {

constexpr char kBindMagic[4] = {'V', 'R', 'K', 'B'};
constexpr char kBoundMagic[4] = {'V', 'R', 'K', 'b'};
// A pair with no datagram for this long gives its sides up.
constexpr int64_t kIdleSeconds = 120;
constexpr size_t kMaxPairs = 100000;
constexpr int kReceiveBufferBytes = 8 << 20;

void PutU64(uint8_t* out, uint64_t v) {
  // Filled from the last byte back, so the result is big-endian: 258 ends in 01 02.
  for (int i = 7; i >= 0; --i, v >>= 8) out[i] = static_cast<uint8_t>(v);
}
uint64_t GetU64(const uint8_t* in) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = (v << 8) | in[i];
  return v;
}
const uint8_t* U(const Bytes& b) { return reinterpret_cast<const uint8_t*>(b.data()); }

// The ticket's tag: the relay key's MAC over the ticket's fields.
void TicketTag(const Bytes& relay_key, const uint8_t* fields, size_t size, uint8_t out[32]) {
  // A keyed hash serves as the MAC, so whoever holds the relay key can recompute a tag without any
  // record of the ticket.
  crypto_generichash(out, 32, fields, size, U(relay_key), relay_key.size());
}
// The bind key: what the ticket's tag gives under the relay key, so the
// relay needs to keep nothing per ticket.
void BindKey(const Bytes& relay_key, const uint8_t tag[32], uint8_t out[32]) {
  // The prefix keeps this input apart from a ticket's fields, hashed under the same key: 36 bytes
  // here, 33 there.
  uint8_t input[36] = {'b', 'i', 'n', 'd'};
  std::memcpy(input + 4, tag, 32);
  crypto_generichash(out, 32, input, sizeof input, U(relay_key), relay_key.size());
}

int64_t WallSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

bool LoadOrCreateRelayKey(const std::string& path, Bytes* key, std::string* error) {
  if (sodium_init() < 0) {
    *error = "libsodium cannot start";
    return false;
  }
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    uint8_t fresh[kRelayKeyBytes];
    randombytes_buf(fresh, sizeof fresh);
    // O_EXCL makes the open fail when another process has created the file meanwhile, so its key
    // is not overwritten.
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      const bool ok = ::write(fd, fresh, sizeof fresh) == static_cast<ssize_t>(sizeof fresh);
      ::close(fd);
      sodium_memzero(fresh, sizeof fresh);
      if (!ok) {
        *error = "cannot write the relay key file " + path;
        return false;
      }
    }
    // Made here or by another process that got there first: read it back.
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      *error = "cannot make the relay key file " + path;
      return false;
    }
  }
  struct stat st {};
  // 077 covers the group and other bits: mode 0600 or 0400 passes, 0640 is refused. Checking the
  // open descriptor means the file checked is the file read.
  if (::fstat(fd, &st) != 0 || (st.st_mode & 077) != 0) {
    ::close(fd);
    *error = "the relay key file " + path + " must be readable by its owner only";
    return false;
  }
  key->assign(kRelayKeyBytes, '\0');
  const ssize_t n = ::read(fd, key->data(), kRelayKeyBytes);
  char extra = 0;
  // One more byte is asked for to tell a file of exactly 32 bytes, where this read returns 0, from
  // a longer one.
  const ssize_t more = ::read(fd, &extra, 1);
  ::close(fd);
  if (n != static_cast<ssize_t>(kRelayKeyBytes) || more != 0) {
    key->clear();
    *error = "the relay key file " + path + " is not 32 bytes";
    return false;
  }
  return true;
}

RelayTicket MakeRelayTicket(const Bytes& relay_key, const Bytes& pair_id, uint64_t account, int side,
                            int64_t expires_s) {
  RelayTicket t;
  // Offsets: pair id 0, account 16, side 24, expiry 25, tag 33, 65 bytes in all. Bind reads the
  // same offsets, so both must change together.
  t.ticket.assign(kRelayTicketBytes, '\0');
  auto* p = reinterpret_cast<uint8_t*>(t.ticket.data());
  // The ticket starts zeroed, so a short pair id is padded with zeros; a long one is cut to 16
  // bytes.
  std::memcpy(p, pair_id.data(), std::min(pair_id.size(), kRelayPairIdBytes));
  PutU64(p + kRelayPairIdBytes, account);
  p[kRelayPairIdBytes + 8] = static_cast<uint8_t>(side & 1);
  PutU64(p + kRelayPairIdBytes + 9, static_cast<uint64_t>(expires_s));
  const size_t fields = kRelayTicketBytes - 32;
  TicketTag(relay_key, p, fields, p + fields);
  t.bind_key.assign(32, '\0');
  BindKey(relay_key, p + fields, reinterpret_cast<uint8_t*>(t.bind_key.data()));
  return t;
}

Bytes MakeRelayBind(const RelayTicket& ticket, uint64_t counter) {
  Bytes out(kRelayBindBytes, '\0');
  auto* p = reinterpret_cast<uint8_t*>(out.data());
  std::memcpy(p, kBindMagic, 4);
  std::memcpy(p + 4, ticket.ticket.data(), std::min(ticket.ticket.size(), kRelayTicketBytes));
  PutU64(p + 4 + kRelayTicketBytes, counter);
  // The MAC covers the first 77 of 109 bytes: magic, ticket and counter. Bind repeats the same
  // sum.
  const size_t signed_bytes = kRelayBindBytes - 32;
  crypto_generichash(p + signed_bytes, 32, p, signed_bytes, U(ticket.bind_key), ticket.bind_key.size());
  return out;
}

Relay::~Relay() { Stop(); }

void Relay::Stop() {
  // The exchange lets only the first call through, so Stop followed by the destructor closes the
  // socket once. The join comes before closing and wiping because Run uses both the socket and the
  // key.
  if (stop_.exchange(true)) return;
  if (thread_.joinable()) thread_.join();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  sodium_memzero(key_.data(), key_.size());
}

int OpenBoundUdp(const std::string& host, uint16_t port, bool* bad_address) {
  *bad_address = false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  if (host.empty() || host == "0.0.0.0") {
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
  } else if (inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1) {
    *bad_address = true;
    return -1;
  }
  const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  return fd;
}

std::unique_ptr<Relay> Relay::Start(const std::string& host, uint16_t port, const Bytes& relay_key,
                                    std::string* error, std::function<int64_t()> now_s) {
  if (relay_key.size() != kRelayKeyBytes) {
    *error = "the relay key is not 32 bytes";
    return nullptr;
  }
  bool bad_address = false;
  const int fd = OpenBoundUdp(host, port, &bad_address);
  if (fd < 0) {
    *error = bad_address ? "a relay listens on an IPv4 address, not " + host
                         : "cannot open the relay's UDP port " + std::to_string(port);
    return nullptr;
  }
  ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &kReceiveBufferBytes, sizeof kReceiveBufferBytes);
  // The system is asked for the port because a requested 0 has been replaced by a free one.
  sockaddr_in addr{};
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  std::unique_ptr<Relay> relay(new Relay());
  relay->fd_ = fd;
  relay->port_ = ntohs(addr.sin_port);
  relay->key_ = relay_key;
  relay->now_s_ = now_s ? std::move(now_s) : WallSeconds;
  // The thread starts last: Run uses the socket, key and clock without a lock, so they must be set
  // before it begins.
  relay->thread_ = std::thread([r = relay.get()] { r->Run(); });
  return relay;
}

RelayCounters Relay::counters() const {
  // The copy is made under the mutex, so its numbers belong to one moment even while the thread is
  // counting.
  std::lock_guard<std::mutex> lock(mutex_);
  return counters_;
}

// Datagrams are read and sent in batches, a system call for many: at a
// match's rate from hundreds of pairs the relay's thread keeps up on a
// busy machine, where one call per datagram fell behind whenever it lost
// its core for a moment.
constexpr size_t kRelayBatch = 64;
constexpr size_t kMaxDatagram = 2048;  // Relay::Outgoing::data holds one

void Relay::SendTo(uint64_t address, const uint8_t* data, size_t size) {
  if (size > kMaxDatagram) return;
  // The queue gets its 128 slots on first use and keeps them; outgoing_count_ says how many are
  // filled. One received datagram queues at most two sends (a bind that completes a pair), so a
  // batch of 64 fits.
  if (outgoing_.size() < 2 * kRelayBatch) outgoing_.resize(2 * kRelayBatch);
  if (outgoing_count_ == outgoing_.size()) FlushSends();
  Outgoing& out = outgoing_[outgoing_count_++];
  out.address = address;
  out.size = size;
  std::memcpy(out.data, data, size);
}

void Relay::FlushSends() {
  mmsghdr msgs[2 * kRelayBatch];
  iovec iovs[2 * kRelayBatch];
  sockaddr_in tos[2 * kRelayBatch];
  size_t done = 0;
  while (done < outgoing_count_) {
    const size_t count = std::min(outgoing_count_ - done, 2 * kRelayBatch);
    for (size_t i = 0; i < count; ++i) {
      Outgoing& out = outgoing_[done + i];
      tos[i] = sockaddr_in{};
      tos[i].sin_family = AF_INET;
      tos[i].sin_addr.s_addr = htonl(static_cast<uint32_t>(out.address >> 16));
      tos[i].sin_port = htons(static_cast<uint16_t>(out.address));
      iovs[i].iov_base = out.data;
      iovs[i].iov_len = out.size;
      msgs[i] = mmsghdr{};
      msgs[i].msg_hdr.msg_name = &tos[i];
      msgs[i].msg_hdr.msg_namelen = sizeof tos[i];
      msgs[i].msg_hdr.msg_iov = &iovs[i];
      msgs[i].msg_hdr.msg_iovlen = 1;
    }
    // sendmmsg stops at the first datagram it cannot send and returns how many went before it.
    // With five queued and the third refused, it sends two, then fails and one is skipped, then
    // sends the last two.
    const int sent = ::sendmmsg(fd_, msgs, static_cast<unsigned>(count), 0);
    // A datagram the system refuses (a full buffer, an unreachable
    // address) is lost, as UDP may; the rest still go.
    done += sent > 0 ? static_cast<size_t>(sent) : 1;
  }
  outgoing_count_ = 0;
}

void Relay::Prune(int64_t now) {
  // Walking the whole table is kept to once in ten seconds, though Run calls this far more often
  // under traffic.
  if (now - last_prune_s_ < 10) return;
  last_prune_s_ = now;
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    if (it->second.expires_s > now && now - it->second.last_s < kIdleSeconds) {
      ++it;
      continue;
    }
    // Both tables must lose the pair together: an address left in bound_ would be refused when it
    // tries to bind to another pair.
    for (const Side& s : it->second.sides) {
      if (s.address) bound_.erase(s.address);
    }
    it = pairs_.erase(it);
  }
}

bool Relay::Bind(const uint8_t* data, uint64_t from) {
  // Handle has checked the size, so the fixed offsets are in range. The tag, MAC and expiry are
  // all checked before the tables are touched, so a forged bind leaves nothing behind.
  const uint8_t* ticket = data + 4;
  const size_t fields = kRelayTicketBytes - 32;
  uint8_t tag[32];
  TicketTag(key_, ticket, fields, tag);
  // This comparison takes the same time wherever the bytes differ, so timing does not tell how
  // much of a tag was right.
  if (sodium_memcmp(tag, ticket + fields, 32) != 0) return false;
  uint8_t bind_key[32];
  BindKey(key_, tag, bind_key);
  uint8_t mac[32];
  const size_t signed_bytes = kRelayBindBytes - 32;
  crypto_generichash(mac, 32, data, signed_bytes, bind_key, sizeof bind_key);
  if (sodium_memcmp(mac, data + signed_bytes, 32) != 0) return false;
  const int64_t now = now_s_();
  const int64_t expires = static_cast<int64_t>(GetU64(ticket + kRelayPairIdBytes + 9));
  // A ticket is refused from the very second it names: expiry 100 fails when the clock reads 100.
  if (expires <= now) return false;
  const Bytes pair_id(reinterpret_cast<const char*>(ticket), kRelayPairIdBytes);
  const int side = ticket[kRelayPairIdBytes + 8] & 1;
  const uint64_t counter = GetU64(data + 4 + kRelayTicketBytes);
  auto it = pairs_.find(pair_id);
  if (it == pairs_.end()) {
    // A full table turns away new pairs only; sides of known pairs can still bind again.
    if (pairs_.size() >= kMaxPairs) return false;
    // A new slot has expiry 0, so if the bind is refused below, a later Prune drops it.
    it = pairs_.emplace(pair_id, PairSlot{}).first;
  }
  PairSlot& pair = it->second;
  // An unbound side holds counter 0, so the first bind needs a counter of at least 1.
  Side& mine = pair.sides[side];
  // A bind seen before (or an older one) takes nothing over.
  if (counter <= mine.counter) return false;
  // An address already bound elsewhere stays where it is.
  auto other = bound_.find(from);
  if (other != bound_.end() && (other->second.first != pair_id || other->second.second != side)) return false;
  // The member has moved to another address: the old one is forgotten, or datagrams from it would
  // still be forwarded as this side's.
  if (mine.address && mine.address != from) bound_.erase(mine.address);
  mine.address = from;
  mine.counter = counter;
  bound_[from] = {pair_id, side};
  // The latest accepted bind, from either side, sets the expiry of the whole pair.
  pair.expires_s = expires;
  pair.last_s = now;
  uint8_t answer[4 + kRelayPairIdBytes + 1];
  std::memcpy(answer, kBoundMagic, 4);
  std::memcpy(answer + 4, pair_id.data(), kRelayPairIdBytes);
  const bool both = pair.sides[0].address && pair.sides[1].address;
  answer[4 + kRelayPairIdBytes] = both ? 2 : 1;
  SendTo(from, answer, sizeof answer);
  // The side that was waiting hears it is waiting no more.
  if (both) SendTo(pair.sides[1 - side].address, answer, sizeof answer);
  return true;
}

// The caller holds mutex_.
void Relay::Handle(const uint8_t* data, size_t size, uint64_t from) {
  // Pings and binds are recognised by exact size and prefix before the sender is looked up, so
  // they are answered or counted here and not forwarded, even from a bound address.
  if (size == 12 && std::memcmp(data, "VRKQ", 4) == 0) {
    uint8_t answer[12];
    std::memcpy(answer, "VRKq", 4);
    std::memcpy(answer + 4, data + 4, 8);
    SendTo(from, answer, sizeof answer);
    ++counters_.pings;
    return;
  }
  if (size == kRelayBindBytes && std::memcmp(data, kBindMagic, 4) == 0) {
    if (Bind(data, from)) {
      ++counters_.binds;
    } else {
      ++counters_.bad_binds;
    }
    return;
  }
  auto it = bound_.find(from);
  if (it == bound_.end()) {
    ++counters_.strangers;
    return;
  }
  auto pair = pairs_.find(it->second.first);
  if (pair == pairs_.end()) {
    ++counters_.strangers;
    return;
  }
  const Side& to = pair->second.sides[1 - it->second.second];
  // Set before the check below, so a side that keeps sending while it waits alone keeps its pair
  // from going idle.
  pair->second.last_s = batch_now_s_;
  if (!to.address) return;
  SendTo(to.address, data, size);
  ++counters_.forwarded;
}

void Relay::Run() {
  std::vector<uint8_t> buffers(kRelayBatch * kMaxDatagram);
  mmsghdr msgs[kRelayBatch];
  iovec iovs[kRelayBatch];
  sockaddr_in froms[kRelayBatch];
  while (!stop_) {
    pollfd p{fd_, POLLIN, 0};
    // The wait is at most 100 ms, so an idle thread soon sees stop_ after Stop sets it.
    if (::poll(&p, 1, 100) <= 0) continue;
    // At most 8 rounds of 64, or 512 datagrams, pass before stop_ is looked at again, so steady
    // traffic cannot hold the thread here.
    for (int round = 0; round < 8; ++round) {
      for (size_t i = 0; i < kRelayBatch; ++i) {
        iovs[i].iov_base = buffers.data() + i * kMaxDatagram;
        iovs[i].iov_len = kMaxDatagram;
        // Headers are rebuilt each round because recvmmsg writes the sender's address length and
        // the message length into them.
        msgs[i] = mmsghdr{};
        msgs[i].msg_hdr.msg_name = &froms[i];
        msgs[i].msg_hdr.msg_namelen = sizeof froms[i];
        msgs[i].msg_hdr.msg_iov = &iovs[i];
        msgs[i].msg_hdr.msg_iovlen = 1;
      }
      const int got = ::recvmmsg(fd_, msgs, kRelayBatch, MSG_DONTWAIT, nullptr);
      if (got <= 0) break;
      // Locked only after receiving, and released at the end of each round, so counters() waits
      // for one batch at most and the lock after the loop can be taken.
      std::lock_guard<std::mutex> lock(mutex_);
      batch_now_s_ = now_s_();
      for (int i = 0; i < got; ++i) {
        const sockaddr_in& from = froms[i];
        if (msgs[i].msg_hdr.msg_namelen != sizeof from || from.sin_family != AF_INET) continue;
        const uint64_t address = (uint64_t{ntohl(from.sin_addr.s_addr)} << 16) | ntohs(from.sin_port);
        Handle(buffers.data() + static_cast<size_t>(i) * kMaxDatagram, msgs[i].msg_len, address);
      }
      // Sent within the round, while the lock that guards the queue is held.
      FlushSends();
      // A batch that is not full means the socket was drained, so another read is not worth a
      // system call.
      if (static_cast<size_t>(got) < kRelayBatch) break;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    Prune(now_s_());
  }
}

}  // namespace vrkserver

namespace vrkserver {

int RunRelay(const ServerConfig& config, const sigset_t& signals) {
  std::string error;
  const std::string key_file = config.relay_key_file.empty() ? config.data_dir + "/relay.key" : config.relay_key_file;
  // Only the default place gets its directory made. The result is not looked at, since an existing
  // directory is fine and any other trouble shows when the key file is opened.
  if (config.relay_key_file.empty()) ::mkdir(config.data_dir.c_str(), 0700);
  Bytes key;
  if (!LoadOrCreateRelayKey(key_file, &key, &error)) {
    std::fprintf(stderr, "vrkgame-server: %s\n", error.c_str());
    return 1;
  }
  // Split at the last colon: ":0" gives an empty host, meaning every address, and port 0, any free
  // one. Without a colon the port text is empty and refused below.
  const auto colon = config.listen.rfind(':');
  const std::string host = colon == std::string::npos ? config.listen : config.listen.substr(0, colon);
  const std::string port_text = colon == std::string::npos ? "" : config.listen.substr(colon + 1);
  char* end = nullptr;
  const long port = std::strtol(port_text.c_str(), &end, 10);
  // A leftover character refuses "80x", and a number too large for long is clamped by strtol and
  // so fails the range check.
  if (port_text.empty() || *end != '\0' || port < 0 || port > 65535) {
    std::fprintf(stderr, "vrkgame-server: --listen takes HOST:PORT, not %s\n", config.listen.c_str());
    return 2;
  }
  auto relay = Relay::Start(host, static_cast<uint16_t>(port), key, &error);
  // The relay holds its own copy by now; this one is wiped before the check so that a failed start
  // clears it too.
  sodium_memzero(key.data(), key.size());
  if (!relay) {
    std::fprintf(stderr, "vrkgame-server: %s\n", error.c_str());
    return 1;
  }
  std::printf("vrkgame-server: relay on %s:%u (UDP)\n", host.c_str(), relay->port());
  std::fflush(stdout);
  int sig = 0;
  // sigwait needs these signals blocked beforehand, and in the relay's thread too, which inherits
  // the mask of the thread that started it.
  sigwait(&signals, &sig);
  // Stopping first joins the thread, so the counters read next are final.
  relay->Stop();
  const RelayCounters c = relay->counters();
  std::printf("vrkgame-server: relay stopped: forwarded %llu, binds %llu, refused binds %llu, strangers %llu\n",
              static_cast<unsigned long long>(c.forwarded), static_cast<unsigned long long>(c.binds),
              static_cast<unsigned long long>(c.bad_binds), static_cast<unsigned long long>(c.strangers));
  return 0;
}

}  // namespace vrkserver
