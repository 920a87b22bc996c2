/*
 * Plays one global movie whose position is computed from a clock, not counted in frames.
 * CreateMovie, LoadFile and RunMovie start it; from then on Service, reached through
 * IsMoviePlaying and CopyMovieFrame, decodes up to the current position and passes the sound to
 * the voice. At the end Service queues one completion event and posts a message, and
 * Movie_PumpEvents answers it by stopping or rewinding the movie. The event queue and the movie's
 * creation and deletion share one recursive lock.
 */
#include "movie/movie_player.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/al_sound.h"
#include "platform/gl_device.h"
#include "platform/movie_decoder.h"
#include "platform/window.h"

namespace movie {
namespace {

CDxDShowMovie* g_movie = nullptr;
void* g_owner = nullptr;
uint32_t g_notify_message = 0;
// Kept apart from the movie's `play_state`: it is raised by SetMoviePlayingFlag or by the pump's
// restart, and IsMoviePlaying only lowers it.
bool g_playing = false;
bool g_loop = false;
MovieClock g_clock = nullptr;

// Recursive: the pump runs the movie again while it holds the lock, and a
// run may raise an event.
std::recursive_mutex& MovieLock() {
  static std::recursive_mutex lock;
  return lock;
}

double SteadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// A run that has just completed is within this of the end: RunMovie starts
// it again from the beginning.
constexpr double kRestartWindow = 1.0;

}  // namespace

void SetMovieClock(MovieClock clock) { g_clock = clock; }
double MovieClockNow() { return g_clock != nullptr ? g_clock() : SteadySeconds(); }

CDxDShowMovie::CDxDShowMovie(void* owner) : window(owner) {}

CDxDShowMovie::~CDxDShowMovie() { Close(); }

int32_t CDxDShowMovie::LoadFile(const char* path) {
  Close();
  reopen_requested = false;
  if (path == nullptr) return kE_FAIL;
  // Set before the open; on failure Close puts it back to kNoGraph.
  play_state = kBuilt;
  std::string error;
  decoder_ = vrk::MovieDecoder::Open(path, &error);
  if (decoder_ == nullptr) {
    std::fprintf(stderr, "movie: %s\n", error.c_str());
    Close();
    return kE_FILE_NOT_RENDERABLE;
  }
  const vrk::MovieInfo& info = decoder_->Info();
  width = info.width;
  height = info.height;
  format = kFormatRgb24;
  stride = width * 3;
  // Rows are packed without padding: 640 x 480 gives a stride of 1920 and a size of 921654, and
  // the buffer adds 16 more rows (30720 bytes).
  buffer_size = stride * height + 54;
  frame_buffer.assign(static_cast<size_t>(buffer_size) + 16u * static_cast<size_t>(stride), 0);
  // Only the stored name is cut to 255 characters; the decoder was given the whole path.
  file_name.assign(path, strnlen(path, 255));
  frame_path = 1;
  last_frame = -1;
  base_position_ = 0.0;
  clock_running_ = false;
  completion_raised_ = false;
  ClearEvents();
  if (info.has_audio && vrk::IsSoundDeviceOpen()) {
    vrk::PcmFormat pcm;
    pcm.channels = info.audio_channels;
    pcm.samples_per_sec = info.audio_rate;
    pcm.bits_per_sample = 16;
    voice_ = vrk::SoundVoice::CreateStreaming(pcm);
    // `volume_` outlives Close, so a volume set before this voice existed still applies.
    if (voice_ != nullptr) voice_->SetAttenuation(volume_);
  }
  // The result tells whether the file has sound, not whether a voice was made; without a voice the
  // movie plays silently.
  return info.has_audio ? kS_OK : kAudioNotRendered;
}

void CDxDShowMovie::Close() {
  // Must come before the decoder is dropped, because Stop does nothing without one and the voice
  // would not be stopped.
  Stop();
  play_state = kNoGraph;
  voice_.reset();
  decoder_.reset();
  frame_buffer.clear();
  frame_buffer.shrink_to_fit();
  frame_path = 2;
  last_frame = -1;
  // A completion left from the old file must not stop the next one.
  ClearEvents();
  pcm_.clear();
  base_position_ = 0.0;
  clock_running_ = false;
}

// Keeps the position, so a later Run goes on from there. Pause differs in the state it leaves:
// IsMovieAtEnd counts a paused movie but not a stopped one.
int32_t CDxDShowMovie::Stop() {
  if (decoder_ == nullptr) return 1;
  // Read while the clock still counts; clearing `clock_running_` first would lose the time since
  // the last start.
  base_position_ = GetPositionSeconds();
  clock_running_ = false;
  if (voice_ != nullptr) voice_->Stop();
  play_state = kStopped;
  return 1;
}

bool CDxDShowMovie::Pause() {
  if (decoder_ == nullptr) return false;
  base_position_ = GetPositionSeconds();
  clock_running_ = false;
  if (voice_ != nullptr) voice_->Stop();
  play_state = kPaused;
  return true;
}

bool CDxDShowMovie::Run() {
  if (decoder_ == nullptr) return false;
  // A second Run must not move the start time: with base 10 and 5 seconds run, the position would
  // fall from 15 back to 10.
  if (!clock_running_) {
    clock_start_ = MovieClockNow();
    clock_running_ = true;
  }
  play_state = kRunning;
  // Decodes and queues sound before the voice plays; FeedSound relies on `play_state` being
  // kRunning already.
  Service();
  if (voice_ != nullptr) voice_->Play(false);
  return true;
}

// Restarts the position from `position` and drops sound that belongs to the old place, both queued
// in the voice and waiting in `pcm_`.
void CDxDShowMovie::Resync(double position) {
  base_position_ = position;
  clock_start_ = MovieClockNow();
  if (voice_ != nullptr) voice_->ClearSegments();
  pcm_.clear();
}

bool CDxDShowMovie::SetPosition(double seconds, bool refresh) {
  // Clamping does not remove a NaN, so non-finite times are refused first.
  if (decoder_ == nullptr || !std::isfinite(seconds)) return false;
  const double duration = GetDurationSeconds();
  seconds = std::clamp(seconds, 0.0, duration);
  // A failed seek returns before anything changes, so position, clock and queued sound stay as
  // they were.
  if (!decoder_->Seek(seconds)) return false;
  Resync(seconds);
  // Lets the end raise its event again, which a looping movie needs on every round.
  completion_raised_ = false;
  // Makes CopyMovieFrame take the next picture even if its index equals the last one copied.
  last_frame = -1;
  if (clock_running_) {
    if (voice_ != nullptr) voice_->Play(false);
  } else if (refresh) {
    // A stopped movie shows the new frame at once.
    decoder_->Advance(seconds, 0.0);
    if (play_state != kNoGraph) play_state = kStopped;
  }
  return true;
}

// With base 10, a clock started at 100 and now at 102.5, the position is 12.5. It stops at the
// duration, so the end tests with >= hold however late they run.
double CDxDShowMovie::GetPositionSeconds() const {
  if (decoder_ == nullptr) return 0.0;
  double position = base_position_;
  if (clock_running_) position += MovieClockNow() - clock_start_;
  return std::clamp(position, 0.0, GetDurationSeconds());
}

double CDxDShowMovie::GetDurationSeconds() const { return decoder_ != nullptr ? decoder_->Info().duration : 0.0; }

// Rounds down: 2.5 seconds at 0.04 seconds a frame is frame 62. A frame time that is not positive
// counts as 1/60 second.
int32_t CDxDShowMovie::GetFrameIndex() const {
  if (decoder_ == nullptr) return 0;
  double frame_time = decoder_->Info().frame_time;
  if (frame_time <= 0) frame_time = 1.0 / 60.0;
  return static_cast<int32_t>(GetPositionSeconds() / frame_time);
}

int32_t CDxDShowMovie::GetState() const { return decoder_ != nullptr ? play_state : kStopped; }

void CDxDShowMovie::Service() {
  if (decoder_ == nullptr) return;
  const double position = GetPositionSeconds();
  if (clock_running_) {
    decoder_->Advance(position);
    FeedSound();
  }
  // The clock runs on past the end until someone stops it, so `completion_raised_` keeps later
  // calls from queuing the event again.
  if (play_state == kRunning && !completion_raised_ && position >= GetDurationSeconds()) {
    completion_raised_ = true;
    PushEvent(kEventComplete);
  }
}

void CDxDShowMovie::FeedSound() {
  // Taken even without a voice, and then thrown away, so `pcm_` does not grow in a silent movie.
  decoder_->TakeAudio(&pcm_);
  if (voice_ == nullptr) {
    pcm_.clear();
    return;
  }
  voice_->ReleaseFinishedSegments();
  if (!pcm_.empty()) {
    voice_->QueueSegment(pcm_.data(), pcm_.size() * sizeof(int16_t));
    pcm_.clear();
  }
  if (play_state == kRunning) voice_->KeepStreaming();
}

void CDxDShowMovie::PushEvent(int32_t code) {
  {
    std::lock_guard<std::recursive_mutex> lock(MovieLock());
    events_.push_back(code);
  }
  // The event is queued before the message is posted, so the pump finds it. Without a window it
  // waits in the queue for GetMovieEvent or a later pump.
  if (notify_window_ == nullptr) return;
  vrk::PostUiMessage(kMovieNotifyMessage, 0, 0);
}

void CDxDShowMovie::ClearEvents() {
  std::lock_guard<std::recursive_mutex> lock(MovieLock());
  events_.clear();
}

bool CDxDShowMovie::PopEvent(int32_t* code) {
  std::lock_guard<std::recursive_mutex> lock(MovieLock());
  if (events_.empty()) return false;
  *code = events_.front();
  events_.pop_front();
  return true;
}

bool CDxDShowMovie::CopyNewestFrame() {
  if (decoder_ == nullptr) return false;
  Service();
  // Service decodes only while the clock runs; a paused or stopped movie gets its picture here.
  if (!clock_running_) decoder_->Advance(GetPositionSeconds(), 0.0);
  const std::vector<uint8_t>& frame = decoder_->Frame();
  if (frame.empty()) return false;
  const size_t n = std::min(frame.size(), frame_buffer.size());
  std::memcpy(frame_buffer.data(), frame.data(), n);
  return true;
}

void CDxDShowMovie::SetVolume(int32_t hundredths_db) {
  volume_ = std::clamp(hundredths_db, -10000, 0);
  if (voice_ != nullptr) voice_->SetAttenuation(volume_);
}

void CDxDShowMovie::SetNotify(void* notify_window) { notify_window_ = notify_window; }

void CreateMovie(void* window) {
  std::lock_guard<std::recursive_mutex> lock(MovieLock());
  // Takes the same lock again, which works because the mutex is recursive.
  DestroyMovie();
  g_owner = window;
  g_movie = new CDxDShowMovie(window);
  g_notify_message = kMovieNotifyMessage;
}

void DestroyMovie() {
  // The pump holds this lock for its whole run, so the movie cannot be deleted while the pump uses
  // it.
  std::lock_guard<std::recursive_mutex> lock(MovieLock());
  if (g_movie == nullptr) return;
  g_movie->Stop();
  g_playing = false;
  g_movie->SetNotify(nullptr);
  delete g_movie;
  g_movie = nullptr;
}

CDxDShowMovie* GetMovie() { return g_movie; }
uint32_t GetMovieNotifyMessage() { return g_notify_message; }

void SetMovieNotifyWindow(void* window) {
  if (g_movie != nullptr) g_movie->SetNotify(window);
}

bool RunMovie() {
  if (g_movie == nullptr || !g_movie->HasGraph()) return false;
  // A 30 second movie at 29.2 starts over, while at 28.5 it goes on. One of a second or less
  // starts from the beginning on every call.
  if (g_movie->GetPositionSeconds() >= g_movie->GetDurationSeconds() - kRestartWindow) g_movie->SetPosition(0.0, false);
  return g_movie->Run();
}

bool IsMoviePlaying() {
  if (g_movie == nullptr) {
    g_playing = false;
    return false;
  }
  // The movie runs on whether or not anyone counts it as playing (a looping
  // movie goes on after its completion cleared the flag).
  g_movie->Service();
  if (!g_playing) return false;
  // Tested here directly, so the flag falls at the end without waiting for the pump to stop the
  // movie.
  g_playing = !IsMovieAtEnd();
  if (RefreshMovieState() != kRunning) g_playing = false;
  return g_playing;
}

bool IsMovieAtEnd() {
  if (g_movie == nullptr || !g_movie->HasGraph()) return false;
  const int32_t state = g_movie->play_state;
  return (state == kRunning || state == kPaused) && g_movie->GetPositionSeconds() >= g_movie->GetDurationSeconds();
}

void SetMoviePlayingFlag(bool playing) { g_playing = playing; }

void SetMovieVolume(int32_t hundredths_db) {
  if (g_movie != nullptr) g_movie->SetVolume(hundredths_db);
}

int32_t CopyMovieFrame(vrk::GpuTexture* destination) {
  CDxDShowMovie* m = g_movie;
  if (m == nullptr || destination == nullptr || m->format == 0 || m->window_mode != 4) return kE_FAIL;
  const int32_t index = m->GetFrameIndex();
  if (index == m->last_frame) return kE_FAIL;
  // Stored before the copy so the same index is not copied twice; a failed decode below takes it
  // back.
  m->last_frame = index;
  if (m->frame_buffer.empty()) return 1;
  if (!m->CopyNewestFrame()) {
    m->last_frame = -1;  // nothing decoded yet: try again next frame
    return kE_FAIL;
  }
  const uint32_t dest_format = destination->Format();
  if (dest_format != static_cast<uint32_t>(kFormatRgb24) && dest_format != static_cast<uint32_t>(kFormatArgb32) &&
      dest_format != static_cast<uint32_t>(kFormatXrgb32)) {
    return kE_FAIL;
  }
  vrk::LockedRect locked{};
  if (destination->LockRect(&locked) != vrk::kGpuOk || locked.bits == nullptr) return kE_FAIL;
  // The smaller size on each axis keeps the copy inside both the frame and the texture.
  const int32_t rows = std::min<int32_t>(m->height, static_cast<int32_t>(destination->Height()));
  const int32_t cols = std::min<int32_t>(m->width, static_cast<int32_t>(destination->Width()));
  auto* dst = static_cast<uint8_t*>(locked.bits);
  for (int32_t y = 0; y < rows; ++y) {
    const uint8_t* src = m->frame_buffer.data() + static_cast<size_t>(y) * static_cast<size_t>(m->stride);
    uint8_t* out = dst + static_cast<size_t>(y) * static_cast<size_t>(locked.pitch);
    if (dest_format == static_cast<uint32_t>(kFormatRgb24)) {
      std::memcpy(out, src, static_cast<size_t>(cols) * 3);
    } else {
      // Widens 3 bytes to 4 with full alpha: pixel 2 goes from bytes 6 to 8 into bytes 8 to 10,
      // and byte 11 becomes 255.
      for (int32_t x = 0; x < cols; ++x) {
        out[x * 4 + 0] = src[x * 3 + 0];
        out[x * 4 + 1] = src[x * 3 + 1];
        out[x * 4 + 2] = src[x * 3 + 2];
        out[x * 4 + 3] = 255;
      }
    }
  }
  destination->UnlockRect();
  return kS_OK;
}

// Reads the same queue as Movie_PumpEvents, so an event taken here no longer stops or rewinds the
// movie.
int32_t GetMovieEvent() {
  int32_t code = 0;
  if (g_movie == nullptr || !g_movie->PopEvent(&code)) return 0;
  return code;
}

// Gives the raw state, kNoGraph without a movie, where GetState answers kStopped when no file is
// open.
int32_t RefreshMovieState() {
  if (g_movie == nullptr) return kNoGraph;
  return g_movie->play_state;
}

void SetMovieFlag(bool on) {
  if (g_movie != nullptr) g_movie->reopen_requested = on;
}
bool GetMovieFlag() { return g_movie != nullptr && g_movie->reopen_requested; }
// Belongs to the player, not to a movie: creating or destroying one leaves it as it is.
void SetMovieLoop(bool on) { g_loop = on; }
void ClearMovieLoop() { g_loop = false; }
bool GetMovieLoop() { return g_loop; }

int32_t Movie_PumpEvents() {
  std::lock_guard<std::recursive_mutex> lock(MovieLock());
  int32_t code = 0;
  while (g_movie != nullptr && g_movie->PopEvent(&code)) {
    if (code == 0) break;
    if (code == kEventComplete) {
      if (!g_loop) {
        g_movie->Stop();
        // On a successful rewind the clock is still running, so the movie plays on without another
        // Run.
        g_playing = false;
      } else if (!g_movie->SetPosition(0.0, true)) {
        // The rewind failed: start it over from the stop.
        g_movie->Stop();
        g_playing = false;
        // The stop left the position at the end, so RunMovie tries the rewind once more before
        // running.
        RunMovie();
        g_playing = true;
      }
    } else if (code == kEventUserAbort) {
      g_movie->Stop();
      g_playing = false;
    }
  }
  return 0;
}

}  // namespace movie
