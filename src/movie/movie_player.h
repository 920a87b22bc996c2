// Public header of src/movie (namespace vrk).
// The movie player: one movie at a time, decoded by the platform layer into
// 24-bit bottom-up frames that callers copy into a texture, its sound played
// on a streaming voice. The frame loop asks every frame whether a movie is
// playing; the window procedure drains the movie's events when the player
// posts its notification message.
//
// Threads: the game thread runs the movie (its events are raised there) and
// the UI thread drains them. The event queue, the global movie's creation
// and deletion, and the event pump are guarded by the movie lock; the pump
// may run the movie again while it holds it.
//
// Time: a running movie's position follows the movie clock (steady time by
// default; tests and headless runs may install their own).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vrk {
class GpuTexture;
class MovieDecoder;
class SoundVoice;
}  // namespace vrk

namespace movie {

// Result codes kept from the platform the game was written for.
inline constexpr int32_t kS_OK = 0;
inline constexpr int32_t kS_FALSE = 1;
inline constexpr int32_t kAudioNotRendered = 0x00040258;  // success: a file without sound
inline constexpr int32_t kE_FAIL = static_cast<int32_t>(0x80004005);
inline constexpr int32_t kE_FILE_NOT_RENDERABLE = static_cast<int32_t>(0x80040218);

// Event codes the player raises.
inline constexpr int32_t kEventComplete = 1;
inline constexpr int32_t kEventUserAbort = 3;

// The player's notification message (the window's user message 2).
inline constexpr uint32_t kMovieNotifyMessage = 1026;

enum MovieState : int32_t { kNoGraph = 0, kBuilt = 1, kRunning = 2, kStopped = 3, kPaused = 4 };

// Frame formats (device format numbers).
inline constexpr int32_t kFormatRgb24 = 20;
inline constexpr int32_t kFormatArgb32 = 21;
inline constexpr int32_t kFormatXrgb32 = 22;

class CDxDShowMovie {
 public:
  explicit CDxDShowMovie(void* window);
  virtual ~CDxDShowMovie();
  CDxDShowMovie(const CDxDShowMovie&) = delete;
  CDxDShowMovie& operator=(const CDxDShowMovie&) = delete;

  // Opens the file; kS_OK or kAudioNotRendered on success, a failure code
  // (negative) otherwise, with a message on stderr.
  int32_t LoadFile(const char* path);
  int32_t Stop();
  bool Pause();
  bool SetPosition(double seconds, bool refresh);
  void Close();
  double GetPositionSeconds() const;
  double GetDurationSeconds() const;
  int32_t GetFrameIndex() const;
  int32_t GetState() const;
  // Runs the clock-driven work: decodes up to the position, feeds the sound
  // and raises the completion event once at the end.
  void Service();

  // Fields the game reads.
  void* window = nullptr;
  int32_t frame_path = 2;  // 2 none, 1 frames through the grabber
  int32_t play_state = kNoGraph;
  int32_t window_mode = 4;
  int32_t width = 0;
  int32_t height = 0;
  int32_t format = 0;
  int32_t buffer_size = 0;
  int32_t stride = 0;
  std::vector<uint8_t> frame_buffer;
  int32_t last_frame = -1;
  bool reopen_requested = false;
  std::string file_name;

  // Internals shared with the free functions of the player.
  bool Run();
  bool HasGraph() const { return decoder_ != nullptr; }
  bool PopEvent(int32_t* code);
  void PushEvent(int32_t code);
  bool CopyNewestFrame();  // into frame_buffer; false when none yet
  void SetVolume(int32_t hundredths_db);
  int32_t Volume() const { return volume_; }  // hundredths of a decibel
  bool HasSound() const { return voice_ != nullptr; }
  void SetNotify(void* notify_window);

 private:
  void Resync(double position);
  void ClearEvents();
  void FeedSound();
  std::unique_ptr<vrk::MovieDecoder> decoder_;
  std::unique_ptr<vrk::SoundVoice> voice_;
  double base_position_ = 0.0;  // position when the clock last started
  double clock_start_ = 0.0;
  bool clock_running_ = false;
  bool completion_raised_ = false;
  [[maybe_unused]] bool graph_stopped_state_ = true;
  std::deque<int32_t> events_;
  void* notify_window_ = nullptr;
  int32_t volume_ = 0;
  std::vector<int16_t> pcm_;
};

// The movie clock in seconds; null restores steady time.
using MovieClock = double (*)();
void SetMovieClock(MovieClock clock);
double MovieClockNow();

// The global movie.
void CreateMovie(void* window);
void DestroyMovie();
CDxDShowMovie* GetMovie();
uint32_t GetMovieNotifyMessage();  // 0 until a movie was created
void SetMovieNotifyWindow(void* window);
bool RunMovie();
bool IsMoviePlaying();
bool IsMovieAtEnd();
void SetMoviePlayingFlag(bool playing);
void SetMovieVolume(int32_t hundredths_db);
// The newest frame into the texture: 0 on success, kE_FAIL when no new frame
// is available, another error when the texture cannot take it.
int32_t CopyMovieFrame(vrk::GpuTexture* destination);
int32_t GetMovieEvent();
int32_t RefreshMovieState();
void SetMovieFlag(bool on);
bool GetMovieFlag();
void SetMovieLoop(bool on);
void ClearMovieLoop();
bool GetMovieLoop();
// Drains the global movie's events under the movie lock (the window
// procedure calls it on the notification message, inside the frame lock).
// A completion rewinds a looping movie (a rewind that fails stops it and
// runs it again) and stops any other; an abort stops it; a code of 0 ends
// the pump, leaving what follows queued; other codes are read and dropped.
// Always 0.
int32_t Movie_PumpEvents();

}  // namespace movie
