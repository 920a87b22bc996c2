/*
 * Plays PCM through one process-wide OpenAL device. Opening stores the device, its context and its
 * rate in a single mutex-guarded state; the voices then work through OpenAL's current context
 * without taking that mutex. A static voice is a source attached to a PCM buffer its duplicates
 * share, while a streaming voice queues one buffer per segment. The feeder of a stream releases
 * finished segments, queues new ones and then calls KeepStreaming, which restarts a source that
 * ran out. The device has to be open before a voice is created.
 */
#include "platform/al_sound.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cmath>
#include <cstdio>
#include <mutex>

namespace vrk {
namespace {

// The struct has no destructor of its own, so the raw handles are freed by CloseLocked alone. A
// non-null context is what counts as an open device.
struct DeviceState {
  std::mutex mutex;
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  bool loopback = false;
  int32_t rate = 0;
  LPALCRENDERSAMPLESSOFT render = nullptr;
};

DeviceState& State() {
  static DeviceState state;
  return state;
}

// Zero means no match, which makes both Create functions refuse the format before any OpenAL
// object exists.
ALenum AlFormat(const PcmFormat& f) {
  if (f.channels == 1 && f.bits_per_sample == 8) return AL_FORMAT_MONO8;
  if (f.channels == 1 && f.bits_per_sample == 16) return AL_FORMAT_MONO16;
  if (f.channels == 2 && f.bits_per_sample == 8) return AL_FORMAT_STEREO8;
  if (f.channels == 2 && f.bits_per_sample == 16) return AL_FORMAT_STEREO16;
  return 0;
}

// The caller holds s.mutex. The context is made non-current, then destroyed, and the device closed
// last. Each handle is checked by itself, so a device left without a context is closed too.
void CloseLocked(DeviceState& s) {
  if (s.context) {
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(s.context);
    s.context = nullptr;
  }
  if (s.device) {
    alcCloseDevice(s.device);
    s.device = nullptr;
  }
  s.loopback = false;
  s.rate = 0;
  s.render = nullptr;
}

}  // namespace

// Held by shared_ptr, so the buffer is deleted when the last voice over it goes. That voice's
// source must have let go first: OpenAL does not delete a buffer still attached to a source.
struct SoundVoice::SharedPcm {
  ALuint buffer = 0;
  ~SharedPcm() {
    if (buffer) alDeleteBuffers(1, &buffer);
  }
};

int OpenSoundDevice(SoundOutput output, int32_t samples_per_sec, int32_t channels) {
  DeviceState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  CloseLocked(s);
  if (output == SoundOutput::kLoopback) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return -1;
    auto open_loopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    s.render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open_loopback || !s.render) return -1;
    s.device = open_loopback(nullptr);
    if (!s.device) return -1;
    // The list is pairs of name and value ended by a zero. A loopback device renders exactly this
    // layout, so RenderSoundLoopback writes 16-bit samples, one per frame for a mono device and
    // two otherwise.
    const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, channels == 1 ? ALC_MONO_SOFT : ALC_STEREO_SOFT,
                            ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT, ALC_FREQUENCY, samples_per_sec, 0};
    s.context = alcCreateContext(s.device, attrs);
    s.loopback = true;
  } else {
    s.device = alcOpenDevice(nullptr);
    if (!s.device) return -1;
    const ALCint attrs[] = {ALC_FREQUENCY, samples_per_sec, 0};
    s.context = alcCreateContext(s.device, attrs);
  }
  if (!s.context || !alcMakeContextCurrent(s.context)) {
    CloseLocked(s);
    return 0;
  }
  // The requested rate is a wish that the device may not follow, so the rate in effect is read
  // back, with the request as fallback.
  ALCint rate = 0;
  alcGetIntegerv(s.device, ALC_FREQUENCY, 1, &rate);
  s.rate = rate > 0 ? rate : samples_per_sec;
  return 1;
}

void CloseSoundDevice() {
  DeviceState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  CloseLocked(s);
}

bool IsSoundDeviceOpen() {
  DeviceState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.context != nullptr;
}

int32_t SoundDeviceRate() {
  DeviceState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.rate;
}

bool RenderSoundLoopback(int16_t* out, int32_t frames) {
  DeviceState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.loopback || !s.device || !s.render || frames < 0) return false;
  s.render(s.device, out, frames);
  return true;
}

// 2000 hundredths of a decibel are a factor of ten in amplitude: -2000 gives 10^-1 = 0.1. The
// formula would still give 0.00001 at -10000, so the lower end is cut to true silence.
float AttenuationToGain(int32_t millibels) {
  if (millibels <= -10000) return 0.0f;
  if (millibels >= 0) return 1.0f;
  return static_cast<float>(std::pow(10.0, millibels / 2000.0));
}

std::unique_ptr<SoundVoice> SoundVoice::CreateStatic(const PcmFormat& format, const void* pcm, size_t bytes) {
  if (!IsSoundDeviceOpen()) return nullptr;
  const ALenum al_format = AlFormat(format);
  if (al_format == 0 || format.samples_per_sec <= 0 || bytes > 0x7FFFFFFF) return nullptr;
  // OpenAL wants whole sample frames; a trailing partial frame cannot sound.
  const size_t usable = bytes - bytes % static_cast<size_t>(format.BlockAlign());
  auto shared = std::make_shared<SharedPcm>();
  // Clears an error left by earlier calls, so that the checks below judge these calls alone.
  alGetError();
  alGenBuffers(1, &shared->buffer);
  if (alGetError() != AL_NO_ERROR) {
    shared->buffer = 0;
    return nullptr;
  }
  // An empty buffer is legal for the game (a wave of no samples); OpenAL
  // takes a zero-length upload as well.
  static const uint8_t kSilence[4] = {0, 0, 0, 0};
  alBufferData(shared->buffer, al_format, usable ? pcm : kSilence, static_cast<ALsizei>(usable), format.samples_per_sec);
  if (alGetError() != AL_NO_ERROR) return nullptr;
  std::unique_ptr<SoundVoice> voice(new SoundVoice());
  alGenSources(1, &voice->source_);
  if (alGetError() != AL_NO_ERROR) {
    voice->source_ = 0;
    return nullptr;
  }
  alSourcei(voice->source_, AL_BUFFER, static_cast<ALint>(shared->buffer));
  alSourcei(voice->source_, AL_SOURCE_RELATIVE, AL_TRUE);
  voice->pcm_ = std::move(shared);
  voice->format_ = format;
  voice->size_bytes_ = static_cast<uint32_t>(bytes);
  voice->frequency_ = format.samples_per_sec;
  return voice;
}

std::unique_ptr<SoundVoice> SoundVoice::CreateStreaming(const PcmFormat& format) {
  if (!IsSoundDeviceOpen()) return nullptr;
  if (AlFormat(format) == 0 || format.samples_per_sec <= 0) return nullptr;
  std::unique_ptr<SoundVoice> voice(new SoundVoice());
  alGetError();
  alGenSources(1, &voice->source_);
  if (alGetError() != AL_NO_ERROR) {
    voice->source_ = 0;
    return nullptr;
  }
  alSourcei(voice->source_, AL_SOURCE_RELATIVE, AL_TRUE);
  voice->format_ = format;
  voice->streaming_ = true;
  voice->frequency_ = format.samples_per_sec;
  return voice;
}

// Stopping first marks the queued segments as processed, so they can be unqueued and deleted.
// Setting buffer 0 detaches a static voice from its PCM before pcm_ is released, which happens
// after this body.
SoundVoice::~SoundVoice() {
  if (source_) {
    alSourceStop(source_);
    if (streaming_) ReleaseFinishedSegments();
    alSourcei(source_, AL_BUFFER, 0);
    alDeleteSources(1, &source_);
  }
}

// The copy shares pcm_ and uploads nothing. format_ has to be copied before the setters run,
// because SetPan looks at its channels and SetFrequency divides by its rate.
std::unique_ptr<SoundVoice> SoundVoice::Duplicate() const {
  if (!source_ || streaming_ || !pcm_) return nullptr;
  std::unique_ptr<SoundVoice> voice(new SoundVoice());
  alGetError();
  alGenSources(1, &voice->source_);
  if (alGetError() != AL_NO_ERROR) {
    voice->source_ = 0;
    return nullptr;
  }
  alSourcei(voice->source_, AL_BUFFER, static_cast<ALint>(pcm_->buffer));
  alSourcei(voice->source_, AL_SOURCE_RELATIVE, AL_TRUE);
  voice->pcm_ = pcm_;
  voice->format_ = format_;
  voice->size_bytes_ = size_bytes_;
  voice->SetAttenuation(attenuation_);
  voice->SetPan(pan_);
  voice->SetFrequency(frequency_);
  return voice;
}

void SoundVoice::Play(bool loop) {
  if (!source_) return;
  want_playing_ = true;
  // A streaming source never loops: OpenAL would repeat the whole queue and not report its buffers
  // as processed, so none could be released.
  alSourcei(source_, AL_LOOPING, (loop && !streaming_) ? AL_TRUE : AL_FALSE);
  ALint state = 0;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  if (state != AL_PLAYING) alSourcePlay(source_);
}

void SoundVoice::Stop() {
  if (!source_) return;
  want_playing_ = false;
  ALint state = 0;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  if (state == AL_PLAYING) alSourcePause(source_);
}

void SoundVoice::Rewind() {
  if (!source_) return;
  if (streaming_) want_playing_ = false;
  alSourceRewind(source_);
}

void SoundVoice::ClearSegments() {
  if (!source_ || !streaming_) return;
  want_playing_ = false;
  // A stopped source reports every queued segment as finished.
  alSourceStop(source_);
  ReleaseFinishedSegments();
  alSourcei(source_, AL_BUFFER, 0);
  alSourceRewind(source_);
}

bool SoundVoice::IsPlaying() const {
  if (!source_) return false;
  if (streaming_) return want_playing_;
  ALint state = 0;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

void SoundVoice::SetAttenuation(int32_t millibels) {
  attenuation_ = millibels;
  if (source_) alSourcef(source_, AL_GAIN, AttenuationToGain(millibels));
}

// The value is kept even for stereo, where it has no effect. A pan of 6000 gives x = 0.6 and z =
// -0.8, a point at distance 1, so moving the voice sideways does not change its distance from the
// listener.
void SoundVoice::SetPan(int32_t pan) {
  pan_ = pan;
  if (!source_ || format_.channels != 1) return;
  // A mono voice is placed on a half circle in front of the listener.
  const float x = static_cast<float>(pan < -10000 ? -10000 : (pan > 10000 ? 10000 : pan)) / 10000.0f;
  alSource3f(source_, AL_POSITION, x, 0.0f, -std::sqrt(1.0f - x * x));
}

// Zero or less restores the format's own rate. The change is made as pitch: 22050 on a 44100 voice
// plays at 0.5.
void SoundVoice::SetFrequency(int32_t samples_per_sec) {
  if (samples_per_sec <= 0) samples_per_sec = format_.samples_per_sec;
  frequency_ = samples_per_sec;
  if (!source_ || format_.samples_per_sec <= 0) return;
  alSourcef(source_, AL_PITCH, static_cast<float>(samples_per_sec) / static_cast<float>(format_.samples_per_sec));
}

// A trailing partial frame is cut off, and a segment with no whole frame is refused. Once queued,
// the buffer belongs to the source's queue until ReleaseFinishedSegments deletes it; on a failure
// it is deleted here.
bool SoundVoice::QueueSegment(const void* pcm, size_t bytes) {
  if (!source_ || !streaming_) return false;
  const size_t usable = bytes - bytes % static_cast<size_t>(format_.BlockAlign());
  if (usable == 0 || usable > 0x7FFFFFFF) return false;
  alGetError();
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  if (alGetError() != AL_NO_ERROR) return false;
  alBufferData(buffer, AlFormat(format_), pcm, static_cast<ALsizei>(usable), format_.samples_per_sec);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &buffer);
    return false;
  }
  alSourceQueueBuffers(source_, 1, &buffer);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &buffer);
    return false;
  }
  return true;
}

// Buffers leave the queue oldest first. A failed unqueue leaves the name at 0, which is neither
// deleted nor counted.
int32_t SoundVoice::ReleaseFinishedSegments() {
  if (!source_ || !streaming_) return 0;
  ALint processed = 0;
  alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
  int32_t released = 0;
  for (ALint i = 0; i < processed; ++i) {
    ALuint buffer = 0;
    alSourceUnqueueBuffers(source_, 1, &buffer);
    if (buffer) {
      alDeleteBuffers(1, &buffer);
      ++released;
    }
  }
  return released;
}

// While playing, 5 queued with 2 processed leaves 3 to be heard.
int32_t SoundVoice::QueuedSegments() const {
  if (!source_ || !streaming_) return 0;
  ALint queued = 0, processed = 0, state = 0;
  alGetSourcei(source_, AL_BUFFERS_QUEUED, &queued);
  alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  // A stopped source counts every queued segment as processed, also those
  // queued after it ran dry; they are all still to be heard once it restarts.
  if (state == AL_STOPPED) return queued;
  return queued - processed;
}

// Does nothing after Stop, Rewind or ClearSegments, since those clear want_playing_ for a stream.
void SoundVoice::KeepStreaming() {
  if (!source_ || !streaming_ || !want_playing_) return;
  ALint state = 0, queued = 0;
  alGetSourcei(source_, AL_SOURCE_STATE, &state);
  alGetSourcei(source_, AL_BUFFERS_QUEUED, &queued);
  // Ran dry (the refill came late): play on from the segments queued since.
  if (state != AL_PLAYING && queued > 0) alSourcePlay(source_);
}

}  // namespace vrk
