/*
 * Plays the game forward while recording each frame's input, state and checksum, then replays that
 * stretch and compares. Submitted bytes gather in current_input_, ReadFrameInputs hands them out,
 * and EndFrame saves the new state and queues a SavedInfo. At the check distance EndFrame loads
 * the last verified frame and calls advance_frame, which must read its inputs and end its frame
 * through this same session; rolling_back_ marks those nested calls. Of sync_ only the saved
 * states and the frame counter are used, not its input queues.
 */
#include "rollback/sync_test_backend.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace rollback {

SyncTestBackend::SyncTestBackend(const SessionCallbacks& callbacks, const char* game, int32_t check_distance)
    : callbacks_(callbacks), check_distance_(check_distance), game_(game != nullptr ? game : "") {
  Sync::Config config;
  // sync_ keeps pointers to members of this object, so the session must stay at one address.
  config.callbacks = &callbacks_;
  config.num_players = kMaxPlayers;
  config.input_size = kMaxInputBytesPerPlayer;
  config.prediction_frames = kMaxPredictionFrames;
  config.connect_status = connect_status_;
  sync_.Init(config);
  if (callbacks_.begin_game) callbacks_.begin_game(game_.c_str());
}

SyncTestBackend::~SyncTestBackend() = default;

int32_t SyncTestBackend::PollSession(bool /*timeout*/, int32_t /*reason*/) {
  if (!running_) {
    running_ = true;
    SessionEvent event;
    event.code = kEventRunning;
    if (callbacks_.on_event) callbacks_.on_event(event);
  }
  return kOk;
}

int32_t SyncTestBackend::RegisterPlayer(const RollbackPlayer& player, int32_t* handle) {
  if (player.player_num < 1 || player.player_num > kMaxPlayers) return kPlayerOutOfRange;
  if (handle != nullptr) *handle = player.player_num - 1;
  return kOk;
}

int32_t SyncTestBackend::SubmitLocalInput(int32_t handle, const void* bits, int32_t size) {
  if (!running_) return kNotSynchronized;
  if (handle < 0 || handle >= kMaxPlayers) return kInvalidPlayerHandle;
  // Each player's bytes land at handle x size; nothing is written past the
  // frame's input record, whatever size the caller claims.
  const int32_t offset = handle * size;
  if (size <= 0 || offset + size > kMaxInputBytes) return kPlayerOutOfRange;
  const uint8_t* in = static_cast<const uint8_t*>(bits);
  // Bits are ORed, so repeated submissions add up until EndFrame clears them. Both players have to
  // submit the same size or their bytes overlap: with size 4, handle 1 fills bytes 4 to 7.
  for (int32_t i = 0; i < size; ++i) current_input_.bits[offset + i] |= in[i];
  current_input_.size = std::max(current_input_.size, offset + size);
  return kOk;
}

int32_t SyncTestBackend::ReadFrameInputs(void* buffer, int32_t size, int32_t* disconnect_flags) {
  if (rolling_back_) {
    // The front entry pairs a frame with the input that led to it, so it is the input to replay
    // now. EndFrame removes the entry only after comparing.
    last_input_ = saved_frames_.front().input;
  } else {
    // EndFrame saves the later frames; without this save the first check would find no frame 0 to
    // load.
    if (sync_.frame_count() == 0) sync_.SaveCurrentFrame();
    last_input_ = current_input_;
  }
  const int32_t n = std::clamp(size, 0, kMaxInputBytes);
  std::memset(buffer, 0, static_cast<size_t>(std::max(size, 0)));
  std::memcpy(buffer, last_input_.bits, static_cast<size_t>(n));
  if (disconnect_flags != nullptr) *disconnect_flags = 0;
  return kOk;
}

const SavedFrame* SyncTestBackend::LastSaved() const {
  for (int32_t i = 0; i < kSavedFrames; ++i) {
    if (sync_.saved(i).frame == sync_.frame_count()) return &sync_.saved(i);
  }
  return nullptr;
}

int32_t SyncTestBackend::EndFrame() {
  if (!sync_error_.empty()) return kSyncError;
  sync_.IncrementFrame();
  current_input_ = FrameInput();
  // A nested call during the replay only counts and saves the frame; the outer call compares.
  if (rolling_back_) return kOk;

  const SavedFrame* last = LastSaved();
  SavedInfo info;
  info.frame = sync_.frame_count();
  info.input = last_input_;
  if (last != nullptr && last->buffer != nullptr && last->length > 0) {
    // Copied because the replay reuses the ring's slots for the same frames.
    info.buffer = std::make_unique<uint8_t[]>(static_cast<size_t>(last->length));
    std::memcpy(info.buffer.get(), last->buffer, static_cast<size_t>(last->length));
    info.length = last->length;
    info.checksum = last->checksum;
  }
  saved_frames_.push_back(std::move(info));

  const int32_t frame = sync_.frame_count();
  // With distance 3 and last_verified_ 0, frames 1 and 2 return here; frame 3 loads 0, replays up
  // to 3 and becomes the next starting point.
  if (frame - last_verified_ != check_distance_) return kOk;
  sync_.LoadFrame(last_verified_, kReasonSelfTest);
  rolling_back_ = true;
  while (!saved_frames_.empty()) {
    if (callbacks_.advance_frame) callbacks_.advance_frame(0);
    const SavedInfo& saved = saved_frames_.front();
    const SavedFrame* replay = LastSaved();
    char message[1024];
    // Catches an advance_frame that is unset or does not end exactly one frame, before states of
    // different frames are compared.
    if (saved.frame != sync_.frame_count()) {
      std::snprintf(message, sizeof message, "Frame number %d does not match saved frame number %d",
                    sync_.frame_count(), saved.frame);
      RaiseSyncError(saved, replay, message);
      break;
    }
    const int32_t checksum = replay != nullptr ? replay->checksum : 0;
    if (saved.checksum != checksum) {
      std::snprintf(message, sizeof message, "Checksum for frame %d does not match saved (%d != %d)", saved.frame,
                    checksum, saved.checksum);
      RaiseSyncError(saved, replay, message);
      break;
    }
    ++frames_verified_;
    saved_frames_.pop_front();
  }
  last_verified_ = frame;
  rolling_back_ = false;
  return sync_error_.empty() ? kOk : kSyncError;
}

void SyncTestBackend::RaiseSyncError(const SavedInfo& info, const SavedFrame* replay, const std::string& message) {
  sync_error_ = message;
  // The game names what differs (block, field, both values): the message
  // then says where to look, not only that something is wrong.
  std::string report;
  // Comes before the files are written, because the fields file holds the message with this report
  // added.
  if (replay != nullptr && callbacks_.describe_mismatch) {
    report = callbacks_.describe_mismatch(info.buffer.get(), info.length, replay->buffer, replay->length);
    while (!report.empty() && report.back() == '\n') report.pop_back();
  }
  if (!report.empty()) sync_error_ += "\n" + report;
  if (!log_folder_.empty() && callbacks_.log_game_state) {
    std::error_code ignored;
    std::filesystem::create_directories(log_folder_, ignored);
    char name[64];
    std::snprintf(name, sizeof name, "/state-%04d-original.log", info.frame);
    callbacks_.log_game_state((log_folder_ + name).c_str(), info.buffer.get(), info.length);
    if (replay != nullptr) {
      std::snprintf(name, sizeof name, "/state-%04d-replay.log", info.frame);
      callbacks_.log_game_state((log_folder_ + name).c_str(), replay->buffer, replay->length);
    }
    std::snprintf(name, sizeof name, "/state-%04d-fields.txt", info.frame);
    if (std::FILE* f = std::fopen((log_folder_ + name).c_str(), "w")) {
      std::fprintf(f, "%s\n", sync_error_.c_str());
      std::fclose(f);
    }
  }
  // Only the short message is printed; the report stays in sync_error_.
  std::fprintf(stdout, "%s\n", message.c_str());
  std::fflush(stdout);
}

std::unique_ptr<SyncTestBackend> StartSyncTestSession(const SessionCallbacks& callbacks, const char* game,
                                                      int32_t check_distance) {
  // At the largest distance, 15, the replay covers 16 saved states, the start included, and the
  // ring holds 17. A distance below 1 would never equal the gap EndFrame tests, which is at least
  // 1.
  if (check_distance < 1 || check_distance > kMaxCheckDistance) return nullptr;
  return std::make_unique<SyncTestBackend>(callbacks, game, check_distance);
}

}  // namespace rollback
