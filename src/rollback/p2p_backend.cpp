/*
 * Runs a two-player rollback session in which each remote player and each spectator has a link of
 * its own over one shared transport. PollSession drives it: packets reach the links through
 * DeliverMessage, the links queue events, and the poll turns those into inputs, connect states and
 * session events before it corrects the simulation, confirms frames, feeds the spectators and
 * compares checksums. The array local_connect_status_ ties the parts together: the sync object and
 * the links are handed it, and the code here updates it. Input is accepted only once
 * CheckInitialSync has cleared synchronizing_.
 */
#include "rollback/p2p_backend.h"

#include <algorithm>
#include <cstring>

#include "rollback/desync_log.h"

namespace rollback {

// The context, the sync configuration and the transport are given addresses inside this object, so
// it must stay where it was built. begin_game runs last, but still inside the constructor, when
// the caller does not hold the session yet.
Peer2PeerBackend::Peer2PeerBackend(const SessionCallbacks& callbacks, const SessionEnvironment& environment,
                                   const char* game, uint16_t local_port, int32_t input_size)
    : callbacks_(callbacks), environment_(environment), input_size_(input_size) {
  context_.environment = &environment_;
  throttle_ = environment_.throttle ? environment_.throttle : &own_throttle_;
  RollbackStats* stats = environment_.stats ? environment_.stats : &own_stats_;
  Sync::Config config;
  config.callbacks = &callbacks_;
  config.num_players = num_players_;
  config.input_size = input_size_;
  config.prediction_frames = kMaxPredictionFrames;
  config.stats = stats;
  config.connect_status = local_connect_status_;
  sync_.Init(config);
  // The local port is kept for the caller's records only: every message
  // travels on the storefront channel, never on a socket of our own.
  (void)local_port;
  udp_.Init(environment_.storefront, this, &transport_stats_);
  if (callbacks_.begin_game) callbacks_.begin_game(game ? game : "");
}

Peer2PeerBackend::~Peer2PeerBackend() = default;

void Peer2PeerBackend::SendEvent(const SessionEvent& event) {
  if (callbacks_.on_event) callbacks_.on_event(event);
}

// Player handles count from 1 and queues from 0: handle 1 is queue 0, while handle 0 or
// num_players_ + 1 gives -1.
int32_t Peer2PeerBackend::PlayerHandleToQueue(int32_t handle) const {
  const int32_t queue = handle - 1;
  if (queue < 0 || queue >= num_players_) return -1;
  return queue;
}

// A spectator can join only while the session is synchronizing, and its handle is not written
// back. A local player gets no link at all, and DropPlayer relies on that: an endpoint that is not
// initialized marks the queue as the local player's.
int32_t Peer2PeerBackend::RegisterPlayer(const RollbackPlayer& player, int32_t* handle) {
  if (player.type == kPlayerSpectator) {
    if (num_spectators_ == kMaxSpectators) return kTooManySpectators;
    if (!synchronizing_) return kSpectatorTooLate;
    const int32_t index = num_spectators_++;
    UdpProtocol& link = spectators_[static_cast<size_t>(index)];
    // Spectators receive both players' confirmed inputs in one frame.
    link.Init(&udp_, context_, kSpectatorHandleBase + index, player.ip_address, player.port, player.user_id,
              local_connect_status_, input_size_ * num_players_);
    link.SetSyncTimeout(sync_timeout_);
    link.SetDisconnectTimeout(disconnect_timeout_);
    link.SetDisconnectNotifyStart(disconnect_notify_start_);
    link.Synchronize();
    return kOk;
  }
  if (player.player_num < 1 || player.player_num > num_players_) return kPlayerOutOfRange;
  const int32_t queue = player.player_num - 1;
  if (handle) *handle = player.player_num;
  if (player.type == kPlayerRemote) {
    synchronizing_ = true;
    UdpProtocol& link = endpoints_[static_cast<size_t>(queue)];
    link.Init(&udp_, context_, queue, player.ip_address, player.port, player.user_id, local_connect_status_,
              input_size_);
    link.SetSyncTimeout(0);  // a player link waits for its peer as long as it takes
    link.SetDisconnectTimeout(disconnect_timeout_);
    link.SetDisconnectNotifyStart(disconnect_notify_start_);
    link.Synchronize();
  }
  return kOk;
}

int32_t Peer2PeerBackend::SubmitLocalInput(int32_t handle, const void* bits, int32_t size) {
  if (sync_.InRollback()) return kInRollback;
  if (synchronizing_) return kNotSynchronized;
  const int32_t queue = PlayerHandleToQueue(handle);
  if (queue < 0) return kInvalidPlayerHandle;
  FrameInput input;
  input.size = input_size_;
  // Never more than one player's input, whatever size the caller claims.
  const int32_t n = std::clamp(size, 0, input_size_);
  if (bits && n > 0) std::memcpy(input.bits, bits, static_cast<size_t>(n));
  if (!sync_.AddLocalInput(queue, input)) return kPredictionThreshold;
  if (input.frame == kNullFrame) return kOk;  // dropped by a lowered frame delay
  // Recorded before the sends, so a link that reads the shared status array while sending finds
  // this frame already counted.
  local_connect_status_[queue].set_last_frame(input.frame);
  for (UdpProtocol& link : endpoints_) {
    if (link.IsInitialized()) link.SendInput(input);
  }
  return kOk;
}

int32_t Peer2PeerBackend::ReadFrameInputs(void* buffer, int32_t size, int32_t* disconnect_flags) {
  if (synchronizing_) return kNotSynchronized;
  uint8_t none = 0;
  // Without a buffer the call still goes through with zero bytes, so a caller can ask for the
  // disconnect mask alone.
  if (!buffer || size < 0) {
    buffer = &none;
    size = 0;
  }
  const int32_t mask = sync_.SynchronizeInputs(buffer, size);
  if (disconnect_flags) *disconnect_flags = mask;
  return kOk;
}

int32_t Peer2PeerBackend::EndFrame() {
  sync_.IncrementFrame();
  PollSession(false, kReasonEndFrame);
  return kOk;
}

int32_t Peer2PeerBackend::PollSession(bool timeout, int32_t reason) {
  // EndFrame polls too, so a game that ends frames while they are replayed comes back in here;
  // returning keeps polls and rollbacks from nesting.
  if (sync_.InRollback()) return kOk;
  // The transport is read first, so the events drained below already include what this poll's
  // packets brought.
  udp_.Poll();
  for (UdpProtocol& link : endpoints_) link.OnLoopPoll();
  for (int32_t j = 0; j < num_spectators_; ++j) spectators_[static_cast<size_t>(j)].OnLoopPoll();

  EndpointEvent event;
  for (int32_t i = 0; i < num_players_; ++i) {
    while (endpoints_[static_cast<size_t>(i)].GetEvent(&event)) HandlePlayerEndpointEvent(event, i);
  }
  for (int32_t j = 0; j < num_spectators_; ++j) {
    while (spectators_[static_cast<size_t>(j)].GetEvent(&event)) HandleSpectatorEndpointEvent(event, j);
  }
  // The events just drained may have cleared this flag through CheckInitialSync, and then the same
  // poll goes on to the simulation.
  if (synchronizing_) return kOk;

  // Mispredictions are corrected before frames are confirmed: ReportConfirmedChecksums takes saved
  // states as final, which holds only once this rollback is done.
  sync_.CheckSimulation(reason);
  const int32_t current_frame = sync_.frame_count();
  for (UdpProtocol& link : endpoints_) {
    if (link.IsInitialized()) link.SetLocalFrameNumber(current_frame);
  }
  const int32_t total_min_confirmed = Poll2Players(current_frame);
  if (total_min_confirmed >= 0) {
    if (num_spectators_ > 0) {
      // A player who left confirms nothing past his last frame: the frames
      // this machine plays on alone are no battle the players fought.
      const int32_t shown = std::min(total_min_confirmed, LastFrameOfEveryPlayer());
      // If one player left at frame 100 and the other has reached 130, total_min_confirmed is 130
      // but shown is 100, and the spectators stop there.
      while (next_spectator_frame_ <= shown) {
        FrameInput input;
        input.frame = next_spectator_frame_;
        input.size = input_size_ * num_players_;
        int32_t mask = 0;
        sync_.GetConfirmedInputs(input.bits, input.size, next_spectator_frame_, &mask);
        for (int32_t j = 0; j < num_spectators_; ++j) {
          UdpProtocol& link = spectators_[static_cast<size_t>(j)];
          // A running spectator that left a whole queue of frames
          // unacknowledged cannot be sent this one: it would miss it for
          // good and wait on it forever. It is dropped instead, as one that
          // left.
          if (!link.SendInput(input) && link.IsRunning()) DropSpectator(j);
        }
        ++next_spectator_frame_;
      }
    }
    sync_.SetLastConfirmedFrame(total_min_confirmed);
    ReportConfirmedChecksums(total_min_confirmed);
  }
  // The longest wait that a link recommends goes to the throttle, and the links are then not asked
  // again for kRecommendationInterval frames. A recommendation of 0 does not start that pause, so
  // the next poll asks again.
  if (current_frame > next_recommended_sleep_) {
    int32_t interval = 0;
    for (const UdpProtocol& link : endpoints_) {
      if (link.IsInitialized()) interval = std::max(interval, link.RecommendFrameDelay());
    }
    if (interval > 0) {
      throttle_->Set(static_cast<uint32_t>(interval));
      next_recommended_sleep_ = current_frame + kRecommendationInterval;
    }
  }
  if (timeout && environment_.sleep_ms) environment_.sleep_ms(1);
  return kOk;
}

void Peer2PeerBackend::ReportConfirmedChecksums(int32_t confirmed) {
  // A saved state is final once every input before its frame is confirmed:
  // the state at the start of frame F follows from the inputs of frames
  // before F, and every rollback they caused is done by now.
  const int32_t final_frame = std::min(confirmed + 1, sync_.frame_count());
  while (next_checksum_frame_ <= final_frame) {
    const int32_t frame = next_checksum_frame_;
    // Moved on before the lookup, so the loop cannot get stuck on a frame whose state is gone.
    next_checksum_frame_ += kChecksumInterval;
    const SavedFrame* saved = nullptr;
    for (int32_t slot = 0; slot < kSavedFrames; ++slot) {
      if (sync_.saved(slot).frame == frame && sync_.saved(slot).buffer != nullptr) saved = &sync_.saved(slot);
    }
    // Gone from the ring already (a long stall): the next one is reported.
    if (saved == nullptr) continue;
    const uint64_t sum = static_cast<uint32_t>(saved->checksum);
    // The slot is the report's number modulo kKeptSums, so report 33 reuses the slot of report 1.
    // The stored frame number tells them apart when sums are compared.
    LocalSum& local = local_sums_[static_cast<size_t>(frame / kChecksumInterval) % kKeptSums];
    local.frame = frame;
    local.checksum = sum;
    local.state.assign(saved->buffer, saved->buffer + saved->length);
    for (UdpProtocol& link : endpoints_) {
      if (link.IsInitialized() && link.IsRunning()) link.SendChecksum(frame, sum);
    }
    // Spectators check the same reports against the battle they replay.
    for (int32_t j = 0; j < num_spectators_; ++j) {
      UdpProtocol& link = spectators_[static_cast<size_t>(j)];
      if (link.IsInitialized() && link.IsRunning()) link.SendChecksum(frame, sum);
    }
    CompareChecksums(frame);
  }
}

// Runs after our own report and after the peer's, so whichever comes second finds both sums in
// place. A differing frame number means the other report is not there yet or was overwritten, and
// nothing is concluded. Only the first mismatch is logged and announced, because desynced_ stays
// set.
void Peer2PeerBackend::CompareChecksums(int32_t frame) {
  if (desynced_ || frame < 0 || frame % kChecksumInterval != 0) return;
  const size_t index = static_cast<size_t>(frame / kChecksumInterval) % kKeptSums;
  const LocalSum& local = local_sums_[index];
  const RemoteSum& remote = remote_sums_[index];
  if (local.frame != frame || remote.frame != frame || local.checksum == remote.checksum) return;
  desynced_ = true;
  WriteDesyncState(environment_, callbacks_, frame, local.state);
  SessionEvent event;
  event.code = kEventDesync;
  event.words[0] = frame;
  event.words[1] = static_cast<int32_t>(static_cast<uint32_t>(local.checksum));
  event.words[2] = static_cast<int32_t>(static_cast<uint32_t>(remote.checksum));
  SendEvent(event);
}

// Returns the lowest last frame among the players still connected: 120 and 117 give 117, but 120
// once the second player is marked as gone. With nobody left it returns kMinConfirmedStart, which
// is no real frame, so the spectator and checksum steps cap the result.
int32_t Peer2PeerBackend::Poll2Players(int32_t current_frame) {
  int32_t total_min_confirmed = kMinConfirmedStart;
  for (int32_t i = 0; i < num_players_; ++i) {
    bool queue_connected = true;
    const UdpProtocol& link = endpoints_[static_cast<size_t>(i)];
    if (link.IsRunning()) {
      int32_t ignore = 0;
      queue_connected = link.GetPeerConnectStatus(i, &ignore);
    }
    if (!local_connect_status_[i].disconnected()) {
      total_min_confirmed = std::min(total_min_confirmed, local_connect_status_[i].last_frame());
    }
    if (!queue_connected && !local_connect_status_[i].disconnected()) {
      // The queue's own last frame is already part of the minimum, so the cut never lies past
      // input received from it.
      DisconnectPlayerQueue(i, total_min_confirmed);
    }
  }
  return total_min_confirmed;
}

int32_t Peer2PeerBackend::LastFrameOfEveryPlayer() const {
  int32_t last = kMinConfirmedStart;
  for (int32_t i = 0; i < num_players_; ++i) last = std::min(last, local_connect_status_[i].last_frame());
  return last;
}

// Ends a player's queue at the given frame. With a frame count of 100, a cut at 95 adjusts the
// simulation from 95, while a cut at 100 or at kNullFrame leaves the simulation as it is.
void Peer2PeerBackend::DisconnectPlayerQueue(int32_t queue, int32_t frame) {
  const int32_t frame_count = sync_.frame_count();
  endpoints_[static_cast<size_t>(queue)].Disconnect();
  // Set before the rollback, because the sync object was handed this array and the replay has to
  // count the player as gone already.
  local_connect_status_[queue].set(true, frame);
  // Both machines go on from the leaver's last confirmed input.
  if (frame != kNullFrame && frame < frame_count) sync_.AdjustSimulation(frame, kReasonDisconnect);
  SessionEvent event;
  event.code = kEventDisconnected;
  event.words[0] = queue + 1;
  SendEvent(event);
  CheckInitialSync();
}

// Runs when a link synchronizes or drops, so a lost link cannot hold up the start. It passes over
// links that were given up and the local player's unused one, and opens the session once no other
// link is pending.
void Peer2PeerBackend::CheckInitialSync() {
  if (!synchronizing_) return;
  for (int32_t i = 0; i < num_players_; ++i) {
    const UdpProtocol& link = endpoints_[static_cast<size_t>(i)];
    if (link.IsInitialized() && !link.IsSynchronized() && !local_connect_status_[i].disconnected()) return;
  }
  for (int32_t j = 0; j < num_spectators_; ++j) {
    const UdpProtocol& link = spectators_[static_cast<size_t>(j)];
    if (link.IsInitialized() && !link.IsSynchronized() && link.state() != UdpProtocol::kDisconnected) return;
  }
  SessionEvent event;
  event.code = kEventRunning;
  SendEvent(event);
  // The flag falls after the callback returns, so SubmitLocalInput called from inside the running
  // event still gives kNotSynchronized.
  synchronizing_ = false;
}

void Peer2PeerBackend::HandleEndpointEvent(const EndpointEvent& event, int32_t handle) {
  SessionEvent out;
  out.words[0] = handle;
  switch (event.type) {
    case EndpointEvent::kConnected:
      out.code = kEventConnected;
      SendEvent(out);
      break;
    case EndpointEvent::kSynchronizing:
      out.code = kEventSynchronizing;
      out.words[1] = event.count;
      out.words[2] = event.total;
      SendEvent(out);
      break;
    case EndpointEvent::kSynchronized:
      out.code = kEventSynchronized;
      SendEvent(out);
      CheckInitialSync();
      break;
    case EndpointEvent::kNetworkInterrupted:
      out.code = kEventInterrupted;
      out.words[1] = event.disconnect_timeout;
      SendEvent(out);
      break;
    case EndpointEvent::kNetworkResumed:
      out.code = kEventResumed;
      SendEvent(out);
      break;
    case EndpointEvent::kSetupMismatch:
      out.code = kEventSetupMismatch;
      out.words[1] = event.count;
      SendEvent(out);
      break;
    // Inputs, checksums and disconnects are left to the callers. DisconnectPlayerQueue and
    // DropSpectator send the disconnect event themselves, so sending it here would report it
    // twice.
    default:
      break;
  }
}

void Peer2PeerBackend::HandlePlayerEndpointEvent(const EndpointEvent& event, int32_t queue) {
  HandleEndpointEvent(event, queue + 1);
  switch (event.type) {
    case EndpointEvent::kInput:
      // Input still queued from a dropped player is ignored, as his last frame is fixed at the cut
      // and spectators are served only up to it.
      if (!local_connect_status_[queue].disconnected()) {
        FrameInput input = event.input;
        sync_.AddRemoteInput(queue, input);
        local_connect_status_[queue].set_last_frame(input.frame);
      }
      break;
    case EndpointEvent::kDisconnected:
      DropPlayer(queue + 1);
      break;
    case EndpointEvent::kChecksum: {
      // A frame between two reports would share a slot with the report before it: if the interval
      // were 60, frame 61 would overwrite what is kept for frame 60.
      if (event.frame % kChecksumInterval != 0) break;
      RemoteSum& remote = remote_sums_[static_cast<size_t>(event.frame / kChecksumInterval) % kKeptSums];
      remote.frame = event.frame;
      remote.checksum = event.checksum;
      CompareChecksums(event.frame);
      break;
    }
    default:
      break;
  }
}

void Peer2PeerBackend::HandleSpectatorEndpointEvent(const EndpointEvent& event, int32_t index) {
  HandleEndpointEvent(event, kSpectatorHandleBase + index);
  // A spectator whose battle would be another (or a stranger on its port)
  // is refused alone, as one that never came: the players' battle is theirs.
  if (event.type == EndpointEvent::kDisconnected || event.type == EndpointEvent::kSetupMismatch) DropSpectator(index);
}

void Peer2PeerBackend::DropSpectator(int32_t index) {
  UdpProtocol& link = spectators_[static_cast<size_t>(index)];
  // A repeated drop ends here, so the event goes out once even when the poll and a link event both
  // ask for it.
  if (link.state() == UdpProtocol::kDisconnected) return;
  link.Disconnect();
  SessionEvent out;
  out.code = kEventDisconnected;
  out.words[0] = kSpectatorHandleBase + index;
  SendEvent(out);
  CheckInitialSync();
}

int32_t Peer2PeerBackend::SayLeaving() {
  for (UdpProtocol& link : endpoints_) link.SayLeaving();
  for (int32_t j = 0; j < num_spectators_; ++j) spectators_[static_cast<size_t>(j)].SayLeaving();
  return kOk;
}

int32_t Peer2PeerBackend::DropPlayer(int32_t handle) {
  const int32_t queue = PlayerHandleToQueue(handle);
  if (queue < 0) return kInvalidPlayerHandle;
  if (local_connect_status_[queue].disconnected()) return kPlayerDisconnected;
  if (!endpoints_[static_cast<size_t>(queue)].IsInitialized()) {
    // The local player leaves: every remote queue ends here.
    const int32_t current_frame = sync_.frame_count();
    for (int32_t i = 0; i < num_players_; ++i) {
      // Passing the frame count as the cut avoids a rollback, since DisconnectPlayerQueue replays
      // only from a frame below it.
      if (endpoints_[static_cast<size_t>(i)].IsInitialized()) DisconnectPlayerQueue(i, current_frame);
    }
  } else {
    DisconnectPlayerQueue(queue, local_connect_status_[queue].last_frame());
  }
  return kOk;
}

int32_t Peer2PeerBackend::GetPeerStats(PeerStats* stats, int32_t handle) {
  const int32_t queue = PlayerHandleToQueue(handle);
  if (queue < 0 || !stats) return kInvalidPlayerHandle;
  endpoints_[static_cast<size_t>(queue)].GetNetworkStats(stats);
  return kOk;
}

int32_t Peer2PeerBackend::SetInputDelay(int32_t handle, int32_t frames) {
  const int32_t queue = PlayerHandleToQueue(handle);
  if (queue < 0) return kInvalidPlayerHandle;
  sync_.SetFrameDelay(queue, frames);
  return kOk;
}

int32_t Peer2PeerBackend::SetDropTimeout(int32_t ms) {
  disconnect_timeout_ = ms;
  for (UdpProtocol& link : endpoints_) {
    if (link.IsInitialized()) link.SetDisconnectTimeout(ms);
  }
  return kOk;
}

int32_t Peer2PeerBackend::SetDropNoticeStart(int32_t ms) {
  disconnect_notify_start_ = ms;
  for (UdpProtocol& link : endpoints_) {
    if (link.IsInitialized()) link.SetDisconnectNotifyStart(ms);
  }
  return kOk;
}

// Concerns spectators only: RegisterPlayer gives player links a timeout of 0, and this call leaves
// them alone.
int32_t Peer2PeerBackend::SetSyncTimeout(int32_t ms) {
  sync_timeout_ = ms;
  for (int32_t j = 0; j < num_spectators_; ++j) {
    UdpProtocol& link = spectators_[static_cast<size_t>(j)];
    if (link.IsInitialized()) link.SetSyncTimeout(ms);
  }
  return kOk;
}

// Routes a message by the sender's user id, not by the magic in its header. Player links are
// searched first, so a user who is both player and spectator reaches the player link.
void Peer2PeerBackend::DeliverMessage(uint64_t sender, const UdpProtocolMsg& msg, int32_t length) {
  auto deliver = [&](UdpProtocol& link) {
    // The link keeps a running total of its rejects, so only the growth is added: a count going
    // from 3 to 5 adds 2.
    const int32_t rejected = link.rejected_inputs();
    link.OnMsg(msg, length);
    transport_stats_.rejected_input += link.rejected_inputs() - rejected;
  };
  for (UdpProtocol& link : endpoints_) {
    if (link.IsInitialized() && link.user_id() == sender) return deliver(link);
  }
  for (int32_t j = 0; j < num_spectators_; ++j) {
    UdpProtocol& link = spectators_[static_cast<size_t>(j)];
    if (link.IsInitialized() && link.user_id() == sender) return deliver(link);
  }
  ++transport_stats_.unknown_sender_dropped;
}

std::unique_ptr<Session> StartPeerToPeerSession(const SessionCallbacks& callbacks,
                                                const SessionEnvironment& environment, const char* game,
                                                uint16_t local_port, int32_t input_size) {
  // These three are required, while the throttle, the stats and the sleep function may be missing
  // because the session checks for them.
  if (!environment.storefront || !environment.now_ms || !environment.random) return nullptr;
  if (input_size < 1 || input_size > kMaxInputBytesPerPlayer) return nullptr;
  return std::make_unique<Peer2PeerBackend>(callbacks, environment, game, local_port, input_size);
}

}  // namespace rollback
