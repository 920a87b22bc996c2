// Public header of src/audio (namespace audio).
// The lowest game sound layer: the process's sound device with its ring of
// 32 duplicated voices, the buffer wrapper every sound plays through, the
// linear-volume law, sound kinds and static buffers built from file images.
//
// Volumes are linear 0..10000 (10000 = unchanged) and reach the voice as an
// attenuation in hundredths of a decibel. Created once at start-up by
// CreateSoundDevice and released by ReleaseSoundDevice.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/al_sound.h"

namespace audio {

// Result of an operation on a wrapper that holds no voice.
constexpr int32_t kSoundNotInitialized = static_cast<int32_t>(0x800401F0u);
constexpr int32_t kSilentAttenuation = -10000;

// Linear volume (0..10000) to attenuation in hundredths of a decibel.
int32_t LinearVolumeToAttenuation(int32_t volume);

enum SoundKind : int32_t {
  kSoundKindWave = 1,
  kSoundKindOgg = 2,
  kSoundKindMsf = 3,
  kSoundKindAt3 = 4,
  kSoundKindAt9 = 5,
  kSoundKindVag = 6,
};

// -1 no image; 2 "OggS"; 1 "RIFF" with "WAVE" at 8 and "fmt" at 12; else 0.
int32_t DetectSoundKind(const uint8_t* image, size_t size);
// The same test on the first 64 bytes of a game file; -1 when it cannot be
// opened or is shorter than 64 bytes.
int32_t DetectSoundFileKind(const std::string& path);
// Appends the kind's extension; false (path unchanged) for unknown kinds.
bool AppendSoundExtension(int32_t kind, std::string* path);

class CDSoundBuffer {
 public:
  explicit CDSoundBuffer(std::unique_ptr<vrk::SoundVoice> voice = nullptr);
  virtual ~CDSoundBuffer();
  CDSoundBuffer(const CDSoundBuffer&) = delete;
  CDSoundBuffer& operator=(const CDSoundBuffer&) = delete;

  virtual int32_t Stop();
  int32_t Attach(std::unique_ptr<vrk::SoundVoice> voice);
  int32_t Play();
  int32_t PlayFromStart();
  int32_t PlayKeepState();
  int32_t SetVolume(int32_t linear);
  int32_t SetVolumeDb(int32_t attenuation);
  int32_t SetPan(int32_t pan);
  int32_t SetFrequency(int32_t samples_per_sec);
  int32_t SetLoop(int32_t flag);
  bool IsPlaying() const;
  int32_t Rewind();
  void ReleaseInterface();
  bool HasInterface() const { return buffer != nullptr; }

  std::unique_ptr<vrk::SoundVoice> buffer;
  std::atomic<int32_t> state{0};
  int32_t size = 0;
  int32_t pan = 0;
  int32_t volume = 0;
  int32_t attenuation = kSilentAttenuation;
  int32_t loop = 0;

 protected:
  void InitOver(std::unique_ptr<vrk::SoundVoice> voice);
};

class CSoundDevice {
 public:
  static constexpr int32_t kVoiceSlots = 32;

  void ReleaseVoices();
  void ReleaseFinishedVoices();
  void StopVoice(int32_t slot);
  // Plays a copy of `source` in the next ring slot; false (no slot) when the
  // copy could not be made.
  bool PlayDuplicate(const CDSoundBuffer& source, int32_t* slot_out);
  // Bumped every time a slot gets a new voice, so a holder of an old slot
  // number can tell that the slot has since been reused.
  uint32_t VoiceSerial(int32_t slot) const;

  std::array<std::unique_ptr<CDSoundBuffer>, kVoiceSlots> voices;
  int32_t next_voice = 0;
  bool has_output = false;
  int32_t channels = 2;
  int32_t samples_per_sec = 44100;
  int32_t bits_per_sample = 16;

 private:
  std::array<uint32_t, kVoiceSlots> serial_{};
};

// Opens the device (output: the system default, or the loopback device the
// tests render), loads the music list and hands the device to the
// sound-effect manager. False when a device exists but cannot be used.
bool CreateSoundDevice(vrk::SoundOutput output = vrk::SoundOutput::kDefault);
// The opening steps on the existing device object: -1 no device, 0 unusable, 1 ready.
int32_t InitDirectSound(vrk::SoundOutput output = vrk::SoundOutput::kDefault);
void ReleaseSoundDevice();
CSoundDevice* GetSoundDevice();

// Builds a static buffer from a whole wave or Ogg Vorbis file image; null on
// anything else, a damaged header, a rejected stream or no device.
std::unique_ptr<CDSoundBuffer> CreateStaticBufferFromImage(CSoundDevice* device, const uint8_t* image, size_t size);
// The size in bytes of the samples such a buffer holds (the same number as
// its `size`), worked out without a device: 0 for what no buffer is made of.
int32_t PlayableSoundBytes(const uint8_t* image, size_t size);

}  // namespace audio
