// Public header of src/platform (namespace vrk).
// The sound layer: one process-wide OpenAL Soft device and context, voices
// over shared PCM buffers, and queued streaming voices.
//
// Supports: default output device (or OpenAL's null driver when headless),
// a loopback device that the caller renders by hand (tests read the mix),
// static voices with attenuation in hundredths of a decibel, pan, frequency,
// looping, pause-with-position, rewind and duplicates over the same PCM;
// streaming voices fed segment by segment from any thread.
//
// The game's sound code (src/audio) keeps the buffer semantics of the game;
// this layer only says what a voice does.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace vrk {

struct PcmFormat {
  int32_t channels = 2;       // 1 or 2
  int32_t samples_per_sec = 44100;
  int32_t bits_per_sample = 16;  // 8 or 16
  int32_t BlockAlign() const { return channels * bits_per_sample / 8; }
  int32_t BytesPerSec() const { return samples_per_sec * BlockAlign(); }
};

enum class SoundOutput {
  kDefault,   // the system's default device (ALSOFT_DRIVERS=null mixes into nothing)
  kLoopback,  // nothing plays by itself; RenderSoundLoopback pulls the mix
};

// Opens the device and makes its context current for the whole process.
// -1: no device could be opened (the game runs silent); 0: a device exists
// but no context could be made; 1: ready. Opening again closes the old one.
int OpenSoundDevice(SoundOutput output, int32_t samples_per_sec, int32_t channels);
// Releases the context and device. Every voice must be gone first.
void CloseSoundDevice();
bool IsSoundDeviceOpen();
// The mixing rate in effect (0 with no device).
int32_t SoundDeviceRate();
// Loopback only: mixes `frames` stereo 16-bit frames into `out`. False when
// the device is not a loopback device.
bool RenderSoundLoopback(int16_t* out, int32_t frames);

// Converts an attenuation in hundredths of a decibel (-10000 .. 0) to a
// linear gain; -10000 and below is silence.
float AttenuationToGain(int32_t millibels);

// One voice. A static voice plays a PCM block that may be shared with its
// duplicates; a streaming voice plays the segments queued on it.
class SoundVoice {
 public:
  // Null when there is no device or the format is not 8/16-bit mono/stereo.
  static std::unique_ptr<SoundVoice> CreateStatic(const PcmFormat& format, const void* pcm, size_t bytes);
  static std::unique_ptr<SoundVoice> CreateStreaming(const PcmFormat& format);
  ~SoundVoice();
  SoundVoice(const SoundVoice&) = delete;
  SoundVoice& operator=(const SoundVoice&) = delete;

  // A new voice over the same PCM (static voices only), stopped at 0, with
  // the attenuation, pan and frequency of this one.
  std::unique_ptr<SoundVoice> Duplicate() const;

  // Plays from the current position (a finished voice starts again at 0).
  void Play(bool loop);
  // Pauses, keeping the position.
  void Stop();
  // Back to position 0 (a streaming voice: the first segment still queued).
  void Rewind();
  // True while sounding. A streaming voice counts as playing from Play until
  // Stop, even while it waits for its next segment.
  bool IsPlaying() const;

  void SetAttenuation(int32_t millibels);
  void SetPan(int32_t pan);  // -10000 (left) .. 10000 (right); mono voices only
  void SetFrequency(int32_t samples_per_sec);
  uint32_t SizeBytes() const { return size_bytes_; }
  const PcmFormat& Format() const { return format_; }

  // Streaming voices: segments are kept in play order.
  bool QueueSegment(const void* pcm, size_t bytes);
  // Releases the segments that have finished playing; returns how many.
  // A voice that ran dry reports all its segments finished: release them
  // before queueing the next ones.
  int32_t ReleaseFinishedSegments();
  // Segments still to be heard.
  int32_t QueuedSegments() const;
  // Stops a streaming voice and drops every queued segment.
  void ClearSegments();
  // Restarts a streaming voice that ran dry while it should be playing.
  void KeepStreaming();

 private:
  struct SharedPcm;
  SoundVoice() = default;
  uint32_t source_ = 0;
  std::shared_ptr<SharedPcm> pcm_;
  PcmFormat format_;
  uint32_t size_bytes_ = 0;
  bool streaming_ = false;
  std::atomic<bool> want_playing_{false};
  int32_t attenuation_ = 0;
  int32_t pan_ = 0;
  int32_t frequency_ = 0;
};

}  // namespace vrk
