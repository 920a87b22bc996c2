/*
 * Carries small fixed-size packets between lobby members and turns them into connection and peer
 * events and latency figures. PumpSignalling, run once a frame, answers pings and then moves each
 * latency exchange in entries_ one stage on, ending it through its callback. The manager registers
 * its handlers with the transport, also listens to the session manager, and passes both kinds of
 * event to one listener. The ping records at the end use the manager to look up values and
 * estimates. Handlers have to be registered before pings are read, and cleared before the manager
 * goes away.
 */
#include "online/signalling.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "storefront/storefront.h"

namespace online {

namespace {

// Packets of one channel taken per pump at most: a flood waits for the
// next frame instead of holding this one.
constexpr int32_t kPacketsPerPump = 64;

// Writes the low byte first whatever the host's byte order and moves *pos on: 0x0102 in two bytes
// becomes 02 01. The caller makes sure the buffer has room.
void PutLe(uint8_t* out, size_t* pos, uint64_t v, int bytes) {
  for (int b = 0; b < bytes; ++b) out[(*pos)++] = static_cast<uint8_t>(v >> (8 * b));
}

uint64_t GetLe(const uint8_t* in, size_t* pos, int bytes) {
  uint64_t v = 0;
  // The cast to 64 bits comes before the shift; a plain byte is promoted to int, which cannot be
  // shifted by 32 or more.
  for (int b = 0; b < bytes; ++b) v |= static_cast<uint64_t>(in[(*pos)++]) << (8 * b);
  return v;
}

// Only the first eight of the sixteen address bytes form the id.
uint64_t AddressId(const uint8_t address[16]) {
  size_t pos = 0;
  return GetLe(address, &pos, 8);
}

}  // namespace

void SignalPacket::Write(uint8_t out[kSignalPacketBytes]) const {
  // The fields fill bytes 0 to 19. Clearing first keeps leftover stack bytes out of 20 to 31,
  // since callers pass uninitialised buffers.
  std::memset(out, 0, kSignalPacketBytes);
  size_t pos = 0;
  PutLe(out, &pos, value, 8);
  PutLe(out, &pos, target, 8);
  PutLe(out, &pos, time_stamp, 4);
}

void SignalPacket::Read(const uint8_t in[kSignalPacketBytes]) {
  size_t pos = 0;
  value = GetLe(in, &pos, 8);
  target = GetLe(in, &pos, 8);
  time_stamp = static_cast<uint32_t>(GetLe(in, &pos, 4));
}

SignalTransport::SignalTransport(storefront::Client& client, SteamSessionManager& sessions)
    : client_(client), sessions_(sessions) {}

// The count is cut to 32 bits and wraps after about 49.7 days, so stamps may be subtracted from
// each other but not compared by size.
uint32_t SignalTransport::Now() const {
  if (clock_) return clock_();
  return static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

// Replaces any earlier set. The handlers may capture their owner, so the owner has to call
// ClearHandlers before it is destroyed.
void SignalTransport::RegisterHandlers(ConnectionHandler connection, PeerHandler peer) {
  connection_ = std::move(connection);
  peer_ = std::move(peer);
  active_context_ = 1;
}

void SignalTransport::ClearHandlers() {
  connection_ = nullptr;
  peer_ = nullptr;
  active_context_ = 0;
}

bool SignalTransport::FromMember(uint64_t sender) {
  if (sessions_.IsLobbyMember(sender)) return true;
  ++strangers_dropped_;
  return false;
}

bool SignalTransport::SendSignalPacket(uint64_t peer, const uint8_t data[kSignalPacketBytes], int32_t channel) {
  return client_.SendP2PPacket(peer, data, kSignalPacketBytes, storefront::P2PSend::kReliable, channel);
}

// The content is all zeros because the receiver checks only size and sender. The result is 0 even
// when the send is refused.
int32_t SignalTransport::SendSignalPing(uint64_t peer) {
  const uint8_t zeros[kSignalPacketBytes] = {};
  SendSignalPacket(peer, zeros, kSignalPingChannel);
  return 0;
}

bool SignalTransport::ReadSignalPacket(int32_t channel, uint64_t* sender) {
  uint32_t size = 0;
  if (!client_.IsP2PPacketAvailable(&size, channel)) return false;
  // Checked before the read, so with no active session the packet stays queued instead of being
  // consumed.
  if (!sessions_.IsSessionActive()) return false;
  uint8_t buffer[kSignalPacketBytes];
  uint64_t from = 0;
  if (!client_.ReadP2PPacket(buffer, sizeof buffer, &size, &from, channel) || size != kSignalPacketBytes) return false;
  // Anyone can send a packet; only a member of our lobby is a peer.
  if (!FromMember(from)) return false;
  const uint64_t room = sessions_.GetCurrentLobby();
  // One packet raises four events in a fixed order. With the manager registered, its listener gets
  // contact, signalling started, peer session started, then peer available.
  if (connection_) {
    connection_(room, kSignalEventContact, from);
    connection_(room, kSignalEventStarted, from);
  }
  if (peer_) {
    peer_(room, from, kPeerEventSessionStarted);
    peer_(room, from, kPeerEventAvailable);
  }
  *sender = from;
  return true;
}

void SignalTransport::PumpSignalPing() {
  if (!peer_) return;
  uint64_t sender = 0;
  if (ReadSignalPacket(kSignalPingChannel, &sender)) {
    const uint8_t zeros[kSignalPacketBytes] = {};
    SendSignalPacket(sender, zeros, kSignalPingAnswerChannel);
  }
  // An answer is read but not answered in turn; otherwise two peers would send packets back and
  // forth without end.
  ReadSignalPacket(kSignalPingAnswerChannel, &sender);
}

int32_t SignalTransport::PumpSignalling() {
  PumpSignalPing();
  PumpSignalHandshake();
  return 0;
}

// At most one entry exists per target, because StartSignalHandshake refuses a second, so the first
// match is the only one.
int32_t SignalTransport::FindEntry(uint64_t target) const {
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].packet.target == target) return static_cast<int32_t>(i);
  }
  return -1;
}

bool SignalTransport::IsHandshakePending(uint64_t target) const { return FindEntry(target) >= 0; }

// The entry is stored only after the first send succeeded, so a refused send leaves nothing
// pending and a new attempt can follow at once.
int32_t SignalTransport::StartSignalHandshake(uint64_t value, uint64_t target, SignalDone done) {
  if (FindEntry(target) >= 0) return -1;
  Entry e;
  e.done = std::move(done);
  e.packet.value = value;
  e.packet.target = target;
  e.packet.time_stamp = Now();
  uint8_t bytes[kSignalPacketBytes];
  e.packet.Write(bytes);
  if (!SendSignalPacket(target, bytes, kLatencyRequestChannel)) {
    if (e.done) e.done(-1, 0, 0);
    return -1;
  }
  entries_.push_back(std::move(e));
  return 0;
}

int32_t SignalTransport::ReadHandshakePacket(uint8_t buffer[kSignalPacketBytes], uint64_t* sender, int32_t channel) {
  uint32_t size = 0;
  if (!client_.IsP2PPacketAvailable(&size, channel)) return 0;
  if (!client_.ReadP2PPacket(buffer, kSignalPacketBytes, &size, sender, channel)) return 2;
  return size == kSignalPacketBytes ? 1 : 2;
}

// Sends the bytes back unchanged, so the starter gets its own time stamp again and the two
// machines' clocks are never compared. A failed read or a wrong size ends this channel's turn
// until the next pump.
void SignalTransport::EchoChannel(int32_t in, int32_t out) {
  for (int32_t n = 0; n < kPacketsPerPump; ++n) {
    uint32_t size = 0;
    if (!client_.IsP2PPacketAvailable(&size, in)) return;
    uint8_t buffer[kSignalPacketBytes];
    uint64_t from = 0;
    if (!client_.ReadP2PPacket(buffer, sizeof buffer, &size, &from, in) || size != kSignalPacketBytes) return;
    // A stranger gets no echo: we are nobody's mirror.
    if (!FromMember(from)) continue;
    SendSignalPacket(from, buffer, out);
  }
}

// Handles the starter's side of both echoes. With probe false the echo of the request triggers the
// probe; with probe true the echo of the probe gives the latency and ends the exchange.
void SignalTransport::AnswerChannel(int32_t channel, bool probe) {
  for (int32_t n = 0; n < kPacketsPerPump; ++n) {
    uint8_t buffer[kSignalPacketBytes] = {};
    uint64_t from = 0;
    const int32_t r = ReadHandshakePacket(buffer, &from, channel);
    if (r == 0) return;
    const int32_t i = FindEntry(from);
    if (i < 0) continue;  // nobody asked that peer: read and dropped
    SignalPacket packet;
    packet.Read(buffer);
    if (r == 1 && packet.target != from) continue;  // not the echo of our packet
    Entry& e = entries_[static_cast<size_t>(i)];
    if (r == 2) {
      // The callback is moved out and the entry erased before the call: erasing invalidates e, and
      // the callback may then start a new exchange with the same peer.
      SignalDone done = std::move(e.done);
      entries_.erase(entries_.begin() + i);
      if (done) done(-1, 0, 0);
      continue;
    }
    if (!probe) {
      // The probe's echo has as long to come as the request's had: a peer
      // that stops answering fails the exchange instead of blocking every
      // later one to it.
      e.timeout = kLatencyTimeoutTicks;
      // A fresh stamp keeps the first round trip out of the measurement. If this send is refused,
      // the timeout ends the exchange.
      packet.time_stamp = Now();
      packet.Write(buffer);
      SendSignalPacket(from, buffer, kLatencyProbeChannel);
      continue;
    }
    // Unsigned subtraction stays right when the clock wrapped between the probe and its echo.
    const uint32_t elapsed = Now() - packet.time_stamp;
    // Half the round trip in whole milliseconds, then microseconds: 85 ms gives 42, so 42000. A
    // round trip of 1 ms gives 0.
    const uint32_t latency = (elapsed >> 1) * 1000u;
    SignalDone done = std::move(e.done);
    entries_.erase(entries_.begin() + i);
    if (done) done(0, packet.value, latency);
  }
}

int32_t SignalTransport::PumpSignalHandshake() {
  EchoChannel(kLatencyRequestChannel, kLatencyRequestEcho);
  AnswerChannel(kLatencyRequestEcho, false);
  EchoChannel(kLatencyProbeChannel, kLatencyProbeEcho);
  AnswerChannel(kLatencyProbeEcho, true);
  // Timeouts are counted after the channels are read, so an echo waiting in this pump still
  // counts. An entry starting at 600 reaches 0 on its 600th pump and fails on the next; -1 is not
  // counted down.
  for (size_t i = 0; i < entries_.size();) {
    Entry& e = entries_[i];
    if (e.timeout == -1) {
      ++i;
    } else if (e.timeout == 0) {
      SignalDone done = std::move(e.done);
      // i stays put because the next entry moves into this slot. The size is read again each
      // round, so the callback may add entries.
      entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
      if (done) done(-1, 0, 0);
    } else {
      --e.timeout;
      ++i;
    }
  }
  return 0;
}

// ---- Activation record ----

void ActivationRecord::Init() {
  // Layout: byte 0 holds the tag, bytes 1 to 37 the text with its terminator, bytes 38 and 39 the
  // two options.
  std::memset(bytes, 0, sizeof bytes);
  bytes[0] = kActivationTag;
  bytes[38] = 248;
  bytes[39] = 246;
}

// Longer text is cut to 36 bytes, and the cleared field supplies the terminator. The options stay
// untouched. "12345" returns 7: tag, five characters and the zero.
size_t ActivationRecord::SetText(const std::string& text) {
  bytes[0] = kActivationTag;
  std::memset(bytes + 1, 0, kActivationTextBytes);
  const size_t n = text.size() < kActivationTextBytes - 1 ? text.size() : kActivationTextBytes - 1;
  std::memcpy(bytes + 1, text.data(), n);
  return 1 + n + 1;
}

void ActivationRecord::SetOptions(uint8_t first, uint8_t second) {
  // Two pairs are corrected before storing: 247 with 246 becomes 247 with 245, and 248 always ends
  // up with 246. Other pairs are stored as given.
  if (first == 247 && second == 246) second = 245;
  if (first == 248 && second != 246) second = 246;
  bytes[38] = first;
  bytes[39] = second;
}

// The length limit stops the scan before the option bytes even when the field has no terminator.
std::string ActivationRecord::Text() const {
  const char* p = reinterpret_cast<const char*>(bytes + 1);
  size_t n = 0;
  while (n < kActivationTextBytes && p[n] != '\0') ++n;
  return std::string(p, n);
}

uint32_t PingMsToMicroseconds(int32_t ms) {
  if (ms <= 0) return 0;
  // Takes 28 ms off but leaves at least 1 ms, so a real ping never turns into 0: 100 gives 72000,
  // while 29 and 10 both give 1000.
  return static_cast<uint32_t>(ms - 28 > 1 ? ms - 28 : 1) * 1000u;
}

// ---- Signalling manager ----

CSessionSignalingManager::CSessionSignalingManager(SteamSessionManager& sessions, SignalTransport& transport)
    : sessions_(sessions), transport_(transport) {}

// The registered handlers capture this object, so they have to be gone before it is.
CSessionSignalingManager::~CSessionSignalingManager() { Stop(); }

void CSessionSignalingManager::Reset() {
  peer_id_ = kNone;
  // TerminateContext acts only while context_id_ is still 1, so it has to come before the id is
  // cleared. The session manager registration is kept; only Stop removes it.
  if (context_id_ != kNone) {
    ready_word_ = 32;
    TerminateContext();
  }
  listener_ = nullptr;
  context_id_ = kNone;
  peer_id_ = kNone;
  ready_word_ = 32;
}

int32_t CSessionSignalingManager::Activate() {
  transport_.RegisterHandlers(
      [this](uint64_t room, int32_t event, uint64_t sender) { OnSignalingConnectionEvent(room, event, sender); },
      [this](uint64_t room, uint64_t sender, int32_t kind) { OnSignalingPeerEvent(room, sender, kind); });
  context_id_ = 1;
  // Start can run again without a Stop between, and this flag keeps the manager from being added
  // as a listener twice.
  if (!listening_) {
    sessions_.AddConnectionListener(this);
    listening_ = true;
  }
  return 0;
}

int32_t CSessionSignalingManager::Start(CSessionSignalingManagerCallbackFuncs* listener) {
  Reset();
  Activate();
  // Set last because Reset clears it. Events raised before this point find no listener and are
  // dropped.
  listener_ = listener;
  return 0;
}

void CSessionSignalingManager::Stop() {
  peer_id_ = kNone;
  if (context_id_ != kNone) {
    ready_word_ = 32;
    TerminateContext();
    context_id_ = kNone;
  }
  listener_ = nullptr;
  if (listening_) {
    sessions_.RemoveConnectionListener(this);
    listening_ = false;
  }
}

// Returns -1 when there is nothing to end. It leaves context_id_ alone; the callers clear it.
int32_t CSessionSignalingManager::TerminateContext() {
  if (!transport_.HasHandlers() || context_id_ != 1) return -1;
  transport_.ClearHandlers();
  return 0;
}

// Clears the peer first, so a record that is turned down leaves no peer. PingLobbyMembers called
// directly keeps the earlier one in that case.
int32_t CSessionSignalingManager::ConnectLobby(const ActivationRecord& record) {
  peer_id_ = kNone;
  return PingLobbyMembers(record);
}

int32_t CSessionSignalingManager::PingLobbyMembers(const ActivationRecord& record) {
  const std::string text = record.Text();
  // strtoull sets errno on overflow but does not clear it, so an old ERANGE would reject a good
  // number. Base 0 also accepts hexadecimal with 0x and octal with a leading 0.
  errno = 0;
  char* end = nullptr;
  const unsigned long long lobby = std::strtoull(text.c_str(), &end, 0);
  if (text.empty() || end == text.c_str() || errno == ERANGE) return 0;
  // Only the lobby we are in now is accepted. The zero test matters when there is no current lobby
  // and both sides are 0.
  if (lobby != sessions_.GetCurrentLobby() || lobby == 0) return 0;
  // Set before connecting, so IsPeer already holds for the lobby if the call raises events.
  peer_id_ = lobby;
  sessions_.ConnectLobbyMembers(lobby, nullptr);
  return 0;
}

// Asked for once and then kept; kNone marks an id not yet fetched.
uint64_t CSessionSignalingManager::LocalId() {
  if (local_id_ == kNone) local_id_ = sessions_.GetLocalUserId();
  return local_id_;
}

void CSessionSignalingManager::OnConnectionEventB(PeerIdentity identity) {
  const uint64_t local = LocalId();
  // An identity that is not a user id is reported as peer 0 rather than dropped.
  const uint64_t peer = identity.type == PeerIdentity::kUserIdType ? identity.user : 0;
  if (listener_ != nullptr) listener_->OnPeerContact(context_id_, local, peer);
}

void CSessionSignalingManager::OnConnectionEventA(PeerIdentity identity) {
  const uint64_t peer = identity.type == PeerIdentity::kUserIdType ? identity.user : 0;
  const uint64_t lobby = sessions_.GetPeerRoomId(peer);
  if (listener_ == nullptr) return;
  // One connection event becomes three listener calls, in the same order as for a ping packet.
  listener_->OnSignalingStarted(context_id_);
  listener_->OnPeerSessionStarted(context_id_, lobby, peer);
  listener_->OnPeerAvailable(context_id_, lobby, peer);
}

void CSessionSignalingManager::OnSignalingPeerEvent(uint64_t a, uint64_t b, int32_t kind) {
  if (listener_ == nullptr) return;
  switch (kind) {
    case kPeerEventUnavailable: listener_->OnPeerUnavailable(context_id_, a, b); break;
    case kPeerEventAvailable: listener_->OnPeerAvailable(context_id_, a, b); break;
    case kPeerEventSessionStarted: listener_->OnPeerSessionStarted(context_id_, a, b); break;
    default: break;
  }
}

void CSessionSignalingManager::OnSignalingConnectionEvent(uint64_t id, int32_t event, uint64_t data) {
  if (listener_ == nullptr) return;
  // Only the low byte selects the event, so 0x1F0 is handled like 240.
  switch (event & 0xFF) {
    case kSignalEventContact: listener_->OnPeerContact(context_id_, id, data); break;
    case kSignalEventNotice: listener_->OnSignalingNotice(context_id_, id); break;
    case kSignalEventStarted: listener_->OnSignalingStarted(context_id_); break;
    default: break;
  }
}

int32_t CSessionSignalingManager::ActivateConnection(uint64_t peer, uint64_t* out_lobby) {
  sessions_.ConnectPeer(peer, out_lobby);
  return 0;
}

// The return value is 0 on every path; out->state carries the outcome: 0 for an estimate, 1 for
// none, 5 for an id handed straight back. An unknown operation leaves out untouched.
int32_t CSessionSignalingManager::LobbyPingLocation_Op(uint64_t id, PingOpResult* out, int32_t op) {
  if (op == kPingOpPeerValue) {
    out->value = id;
    out->state = 5;
    return 0;
  }
  if (op != kPingOpEstimate) return 0;
  // "No estimate" is written first, so each early return below already reports it.
  out->value = 0;
  out->state = 1;
  std::optional<std::string> text;
  const uint64_t current = sessions_.GetCurrentLobby();
  // In a lobby, id is taken as a member and that member's location is read. Otherwise id has to be
  // a lobby in the current match list, and the room's own location is used.
  if (storefront::IsLobbyIdValue(current)) {
    text = sessions_.LobbyGetMemberPingLocation(current, id);
  } else {
    const int32_t n = sessions_.GetLobbyMatchCount();
    bool found = false;
    for (int32_t i = 0; i < n && !found; ++i) {
      const uint64_t lobby = sessions_.GetLobbyByIndex(i);
      if (storefront::IsLobbyIdValue(lobby) && lobby == id) {
        text = sessions_.LobbyGetData(lobby, kRoomPingLocationKey);
        found = true;
      }
    }
    if (!found) return 0;
  }
  if (!text.has_value() || text->empty()) return 0;
  const int32_t ms = sessions_.client().net_utils().EstimatePingTimeFromLocalHost(*text);
  if (ms < 0) return 0;
  out->value = PingMsToMicroseconds(ms);
  out->state = 0;
  return 0;
}

// ---- Peer ping records ----

void PeerPingRequest::Reset() { *this = PeerPingRequest(); }

bool PeerPingRequest::Start(SteamSessionManager& sessions, const uint8_t peer_address[16]) {
  state = kIdle;
  std::memset(address, 0, sizeof address);
  std::memset(result, 0, sizeof result);
  room_id = kUnsetId;
  peer_value = kUnsetId;
  // ConnectPeer gets a pointer to room_id, so the id can already be matched if SetPeer is reached
  // during the call. The check below then keeps that progress instead of falling back to kStarted.
  sessions.ConnectPeer(AddressId(peer_address), &room_id);
  if (state != kPeerKnown && state != kCompleted) state = kStarted;
  std::memcpy(address, peer_address, sizeof address);
  return true;
}

bool PeerPingRequest::SetPeer(uint64_t id, uint64_t value) {
  if (room_id != id) return false;
  peer_value = value;
  state = kPeerKnown;
  return true;
}

bool PeerPingRequest::Complete(CSessionSignalingManager& signalling, uint64_t id) {
  if (room_id != id) return false;
  std::memset(result, 0, sizeof result);
  PingOpResult out;
  if (signalling.LobbyPingLocation_Op(peer_value, &out, kPingOpPeerValue) != 0) {
    state = kFailed;
    return false;
  }
  // The 64-bit value is split and partly repeated: 0x0011223344556677 gives 0x44556677,
  // 0x00112233, 0x44556677 and 0x2233.
  result[0] = static_cast<uint32_t>(out.value);
  result[1] = static_cast<uint32_t>(out.value >> 32);
  result[2] = result[0];
  result[3] = result[1] & 0xFFFF;
  state = kCompleted;
  return true;
}

// Only the state changes; the room and peer value stay, so a later SetPeer for the same room would
// revive the record.
bool PeerPingRequest::Abort(uint64_t id) {
  if (room_id != id) return false;
  state = kAborted;
  return true;
}

bool PeerPingRequest::GetLatency(CSessionSignalingManager& signalling, int32_t* out) const {
  PingOpResult r;
  // Success is judged by r.state, since a missing estimate also returns 0. On false, *out is not
  // written.
  if (signalling.LobbyPingLocation_Op(peer_value, &r, kPingOpEstimate) != 0 || r.state != 0) return false;
  *out = static_cast<int32_t>(r.value);
  return true;
}

}  // namespace online
