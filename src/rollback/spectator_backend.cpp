/*
 * Follows a running battle as a spectator by taking both players' inputs from a single host link
 * and handing them to the game one frame at a time. PollSession moves packets into the link and
 * the link's events into a ring of frames; ReadFrameInputs takes the next frame from that ring and
 * advances next_input_frame_, which in turn opens room for later frames. The host's checksum
 * reports and this machine's own sums are kept in two parallel tables, and CompareChecksums judges
 * a frame once both tables hold it.
 */
#include "rollback/spectator_backend.h"

#include <algorithm>
#include <cstring>

#include "rollback/desync_log.h"

namespace rollback {

SpectatorBackend::SpectatorBackend(const SessionCallbacks& callbacks, const SessionEnvironment& environment,
                                   const char* game, int32_t input_size, const SpectatorHost& host)
    : callbacks_(callbacks), environment_(environment), host_id_(host.user_id), input_size_(input_size) {
  // The link's context points at the session's own copy of the environment, so it has to be set
  // before host_.Init receives it.
  context_.environment = &environment_;
  for (FrameInput& input : inputs_) input.frame = kNullFrame;
  udp_.Init(environment_.storefront, this, &transport_stats_);
  // One input on this link carries both players: at 17 bytes each for two players that is 34,
  // exactly kMaxInputBytes.
  host_.Init(&udp_, context_, 0, host.ip_address != nullptr ? host.ip_address : "", host.port, host.user_id,
             connect_status_, input_size_ * num_players_);
  host_.Synchronize();
  if (callbacks_.begin_game) callbacks_.begin_game(game != nullptr ? game : "");
}

SpectatorBackend::~SpectatorBackend() = default;

// Word 0 is the handle, 0 for the one host. The desync event is built separately because its word
// 0 is a frame.
void SpectatorBackend::SendEvent(int32_t code, int32_t word1, int32_t word2) {
  SessionEvent event;
  event.code = code;
  event.words[0] = 0;
  event.words[1] = word1;
  event.words[2] = word2;
  if (callbacks_.on_event) callbacks_.on_event(event);
}

int32_t SpectatorBackend::PollSession(bool /*timeout*/, int32_t /*reason*/) {
  // Only frames the ring has a free slot for are taken (and acknowledged):
  // the host keeps the rest and sends them again, so a spectator that falls
  // behind (a late handshake, a stalled machine) waits for them instead of
  // losing the frame it needs next for good.
  host_.SetReceiveLimit(next_input_frame_ + kSpectatorFrameRing - 1);
  // Packets and timers run before the events are drained, so what they queue is handled in this
  // same call.
  udp_.Poll();
  host_.OnLoopPoll();
  HandleHostEvents();
  return kOk;
}

void SpectatorBackend::HandleHostEvents() {
  EndpointEvent event;
  while (host_.GetEvent(&event)) {
    switch (event.type) {
      case EndpointEvent::kConnected:
        SendEvent(kEventConnected);
        break;
      case EndpointEvent::kSynchronizing:
        SendEvent(kEventSynchronizing, event.count, event.total);
        break;
      case EndpointEvent::kSynchronized:
        // Running is announced once. The flag falls only after both events, so a ReadFrameInputs
        // made from inside on_event still gets kNotSynchronized.
        if (synchronizing_) {
          SendEvent(kEventSynchronized);
          SendEvent(kEventRunning);
          synchronizing_ = false;
        }
        break;
      case EndpointEvent::kNetworkInterrupted:
        SendEvent(kEventInterrupted, event.disconnect_timeout);
        break;
      case EndpointEvent::kNetworkResumed:
        SendEvent(kEventResumed);
        break;
      case EndpointEvent::kDisconnected:
        SendEvent(kEventDisconnected);
        break;
      case EndpointEvent::kSetupMismatch:
        SendEvent(kEventSetupMismatch, event.count);
        break;
      case EndpointEvent::kChecksum: {
        // Slots are picked by frame / kChecksumInterval, so a report for frame 25 would land in
        // the slot of frame 20.
        if (event.frame < 0 || event.frame % kChecksumInterval != 0) break;
        Sum& remote = remote_sums_[static_cast<size_t>(event.frame / kChecksumInterval) % kKeptSums];
        remote.frame = event.frame;
        remote.checksum = event.checksum;
        CompareChecksums(event.frame);
        break;
      }
      case EndpointEvent::kInput: {
        const int32_t frame = event.input.frame;
        if (frame < 0) break;
        host_.SetLocalFrameNumber(frame);
        host_.SendInputAck();
        // The receive limit set in PollSession keeps this from replacing a frame that is still
        // unread.
        inputs_[frame % kSpectatorFrameRing] = event.input;
        break;
      }
      default:
        break;
    }
  }
}

int32_t SpectatorBackend::ReadFrameInputs(void* buffer, int32_t size, int32_t* disconnect_flags) {
  if (synchronizing_) return kNotSynchronized;
  const FrameInput& input = inputs_[next_input_frame_ % kSpectatorFrameRing];
  // The slot still holds an earlier lap. In a ring of 64, frame 70 shares slot 6 with frame 6
  // until it arrives.
  if (input.frame < next_input_frame_) return kSpectatorFrameNotYet;
  // The host ran more than a ring ahead: this frame was overwritten.
  if (input.frame > next_input_frame_) return kFrameLost;
  const int32_t frame_bytes = input_size_ * num_players_;
  // Bytes past the input read as zero: with size 40 and 5 bytes per player, 10 are copied and 30
  // stay zero.
  std::memset(buffer, 0, static_cast<size_t>(std::max(size, 0)));
  std::memcpy(buffer, input.bits, static_cast<size_t>(std::clamp(std::min(size, frame_bytes), 0, kMaxInputBytes)));
  if (disconnect_flags != nullptr) *disconnect_flags = 0;
  // Must come before the caller simulates: the state is now that of the frame's start, as
  // save_game_state expects.
  if (next_input_frame_ > 0 && next_input_frame_ % kChecksumInterval == 0) TakeChecksum(next_input_frame_);
  ++next_input_frame_;
  return kOk;
}

// Counts frames ready without a gap: with 10 due and 10, 11 and 13 held, the answer is 2.
int32_t SpectatorBackend::FramesWaiting() const {
  if (synchronizing_) return 0;
  int32_t n = 0;
  while (n < kSpectatorFrameRing && inputs_[(next_input_frame_ + n) % kSpectatorFrameRing].frame == next_input_frame_ + n) ++n;
  return n;
}

void SpectatorBackend::TakeChecksum(int32_t frame) {
  if (desynced_ || !callbacks_.save_game_state) return;
  uint8_t* buffer = nullptr;
  int32_t length = 0;
  int32_t checksum = 0;
  if (!callbacks_.save_game_state(&buffer, &length, &checksum, frame)) {
    if (callbacks_.free_buffer) callbacks_.free_buffer(buffer);
    return;
  }
  // The players report the low 32 bits of their saved states' checksums.
  Sum& local = local_sums_[static_cast<size_t>(frame / kChecksumInterval) % kKeptSums];
  local.frame = frame;
  local.checksum = static_cast<uint32_t>(checksum);
  if (buffer != nullptr && length > 0) {
    // Only the newest state is kept. If the report for frame 10 comes after frame 20 was saved, a
    // mismatch is still raised but no state is written.
    local_state_.assign(buffer, buffer + length);
  } else {
    local_state_.clear();
  }
  local_state_frame_ = frame;
  if (callbacks_.free_buffer) callbacks_.free_buffer(buffer);
  // The host's report may have arrived first, so this side compares too.
  CompareChecksums(frame);
}

void SpectatorBackend::CompareChecksums(int32_t frame) {
  if (desynced_) return;
  const size_t index = static_cast<size_t>(frame / kChecksumInterval) % kKeptSums;
  const Sum& local = local_sums_[index];
  const Sum& remote = remote_sums_[index];
  // Slots are reused, so both frame numbers must match before the sums mean anything; until then
  // the later arrival makes the comparison.
  if (local.frame != frame || remote.frame != frame || local.checksum == remote.checksum) return;
  // Set ahead of the callbacks, which keeps the event to one per session and stops further
  // checksum saves.
  desynced_ = true;
  if (local_state_frame_ == frame) WriteDesyncState(environment_, callbacks_, frame, local_state_);
  SessionEvent event;
  event.code = kEventDesync;
  event.words[0] = frame;
  event.words[1] = static_cast<int32_t>(static_cast<uint32_t>(local.checksum));
  event.words[2] = static_cast<int32_t>(static_cast<uint32_t>(remote.checksum));
  if (callbacks_.on_event) callbacks_.on_event(event);
}

// Nothing is saved or rolled back here; the poll just fetches inputs for the next read.
int32_t SpectatorBackend::EndFrame() {
  PollSession(false, kReasonEndFrame);
  return kOk;
}

int32_t SpectatorBackend::SayLeaving() {
  host_.SayLeaving();
  return kOk;
}

int32_t SpectatorBackend::SetDropTimeout(int32_t ms) {
  host_.SetDisconnectTimeout(ms);
  return kOk;
}

int32_t SpectatorBackend::SetSyncTimeout(int32_t ms) {
  host_.SetSyncTimeout(ms);
  return kOk;
}

// The sender's user id alone decides; packets from anyone else are counted and dropped.
void SpectatorBackend::DeliverMessage(uint64_t sender, const UdpProtocolMsg& msg, int32_t length) {
  if (host_.IsInitialized() && sender == host_id_) {
    host_.OnMsg(msg, length);
    return;
  }
  ++transport_stats_.unknown_sender_dropped;
}

std::unique_ptr<SpectatorBackend> StartSpectatorSession(const SessionCallbacks& callbacks,
                                                        const SessionEnvironment& environment, const char* game,
                                                        int32_t input_size, const SpectatorHost& host) {
  if (!environment.storefront || !environment.now_ms || !environment.random) return nullptr;
  if (input_size < 1 || input_size > kMaxInputBytesPerPlayer) return nullptr;
  return std::make_unique<SpectatorBackend>(callbacks, environment, game, input_size, host);
}

}  // namespace rollback
