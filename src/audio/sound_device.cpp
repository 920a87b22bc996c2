/*
 * Turns WAV and Ogg images into static voices and plays them through one global device. An image
 * is recognised by its header, converted or decoded to PCM, and wrapped in a CDSoundBuffer, which
 * keeps attenuation, pan and loop and hands them to the voice at each start. PlayDuplicate copies
 * such a buffer into a ring of voice slots, so one sound can overlap itself. CreateSoundDevice
 * must succeed in opening an output before buffers can be made, and ReleaseSoundDevice drops their
 * users before closing it.
 */
#include "audio/sound_device.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "audio/bgm_player.h"
#include "audio/ogg_source.h"
#include "audio/wave_format.h"
#include "audio/se_manager.h"
#include "audio/sound_files.h"

using namespace core;

namespace audio {

namespace {

std::unique_ptr<CSoundDevice>& DeviceSlot() {
  static std::unique_ptr<CSoundDevice> device;
  return device;
}

// The factor is the single-precision number nearest 33.2, widened: the
// attenuation table of our sound levels is tuned against it.
constexpr double kVolumeLawFactor = static_cast<double>(33.2f);

// Wave data of other widths is turned into 16-bit samples for the voice.
bool ToPlayablePcm(const WaveSource& wave, vrk::PcmFormat* format, std::vector<uint8_t>* converted,
                   bool* use_converted) {
  *use_converted = false;
  WavePcmFields f;
  if (!ReadWaveFormat(wave, &f) || !IsPlayableWave(f)) return false;
  format->channels = f.channels;
  format->samples_per_sec = static_cast<int32_t>(f.samples_per_sec);
  if (f.bits_per_sample == 8 || f.bits_per_sample == 16) {
    // These widths need no conversion, so the caller hands the wave's own bytes to the voice.
    format->bits_per_sample = f.bits_per_sample;
    return true;
  }
  const uint32_t width = f.bits_per_sample / 8u;
  // The division drops a trailing partial sample: at 24 bits the width is 3, so 3001 bytes give
  // 1000 samples and 2000 converted bytes.
  const uint32_t samples = wave.data_length / width;
  converted->resize(static_cast<size_t>(samples) * 2);
  for (uint32_t i = 0; i < samples; ++i) {
    // The top two bytes of a little-endian sample are its 16-bit value.
    const uint8_t* s = wave.data + static_cast<size_t>(i) * width + (width - 2);
    (*converted)[i * 2] = s[0];
    (*converted)[i * 2 + 1] = s[1];
  }
  format->bits_per_sample = 16;
  *use_converted = true;
  return true;
}

}  // namespace

int32_t LinearVolumeToAttenuation(int32_t volume) {
  if (volume <= 0) return kSilentAttenuation;
  if (volume >= 10000) return 0;
  // Volume 5000 gives log10(0.5) * 33.2 * 100, about -999.4, and the cast truncates it to -999;
  // volume 1000 gives -3320. Zero and below were handled earlier because log10 has no finite value
  // there.
  const double value = std::log10(static_cast<double>(volume) / 10000.0) * kVolumeLawFactor * 100.0;
  const int32_t attenuation = static_cast<int32_t>(value);
  return attenuation < kSilentAttenuation ? kSilentAttenuation : attenuation;
}

int32_t DetectSoundKind(const uint8_t* image, size_t size) {
  if (!image) return -1;
  if (size >= 4 && std::memcmp(image, "OggS", 4) == 0) return kSoundKindOgg;
  // The last comparison reads bytes 12 to 14, hence the minimum of 15. Anything unrecognised gives
  // 0, while -1 is kept for a null image.
  if (size >= 15 && std::memcmp(image, "RIFF", 4) == 0 && std::memcmp(image + 8, "WAVE", 4) == 0 &&
      std::memcmp(image + 12, "fmt", 3) == 0)
    return kSoundKindWave;
  return 0;
}

int32_t DetectSoundFileKind(const std::string& path) {
  auto file = OpenSoundFile(path);
  if (!file) return -1;
  uint8_t head[64];
  // A file shorter than 64 bytes gives -1, the same as one that cannot be opened, whatever its
  // header holds.
  if (file->Read(head, 64) < 64) return -1;
  return DetectSoundKind(head, sizeof head);
}

bool AppendSoundExtension(int32_t kind, std::string* path) {
  static const char* const kExtensions[] = {".wav", ".ogg", ".msf", ".at3", ".at9", ".vag"};
  // Kinds count from 1, so kind 2 appends ".ogg". Outside 1 to 6 the path is left as it was.
  if (kind < 1 || kind > 6) return false;
  path->append(kExtensions[kind - 1]);
  return true;
}

// ---------------------------------------------------------------------------

CDSoundBuffer::CDSoundBuffer(std::unique_ptr<vrk::SoundVoice> voice) { InitOver(std::move(voice)); }

CDSoundBuffer::~CDSoundBuffer() { ReleaseInterface(); }

void CDSoundBuffer::InitOver(std::unique_ptr<vrk::SoundVoice> voice) {
  buffer = std::move(voice);
  state = 0;
  loop = 0;
  if (buffer) {
    size = static_cast<int32_t>(buffer->SizeBytes());
    // A new voice is silent until somebody sets its volume.
    SetPan(0);
    SetVolume(0);
  } else {
    // The setters return early without a voice, so the fields are written directly; volume 10000
    // and attenuation 0 match each other under LinearVolumeToAttenuation.
    size = 0;
    pan = 0;
    volume = 10000;
    attenuation = 0;
  }
}

int32_t CDSoundBuffer::Attach(std::unique_ptr<vrk::SoundVoice> voice) {
  ReleaseInterface();
  InitOver(std::move(voice));
  return 1;
}

int32_t CDSoundBuffer::Stop() {
  if (!buffer) return kSoundNotInitialized;
  buffer->Stop();
  return 0;
}

// Stops and restarts without calling Rewind, which is what sets it apart from PlayFromStart. The
// stored attenuation and pan are sent again before the start.
int32_t CDSoundBuffer::Play() {
  if (!buffer) return kSoundNotInitialized;
  Stop();
  state = 0;
  buffer->SetAttenuation(attenuation);
  buffer->SetPan(pan);
  buffer->Play(loop == 1);
  return 0;
}

int32_t CDSoundBuffer::PlayFromStart() {
  if (!buffer) return kSoundNotInitialized;
  Stop();
  buffer->Rewind();
  state = 0;
  buffer->SetAttenuation(attenuation);
  buffer->SetPan(pan);
  buffer->Play(loop == 1);
  return 0;
}

// Neither stops nor rewinds the voice and leaves state untouched, unlike the other two starts.
int32_t CDSoundBuffer::PlayKeepState() {
  if (!buffer) return kSoundNotInitialized;
  buffer->SetAttenuation(attenuation);
  buffer->SetPan(pan);
  buffer->Play(loop == 1);
  return 0;
}

int32_t CDSoundBuffer::SetVolume(int32_t linear) {
  if (!buffer) return 0;
  attenuation = LinearVolumeToAttenuation(linear);
  volume = linear;
  buffer->SetAttenuation(attenuation);
  return 1;
}

int32_t CDSoundBuffer::SetVolumeDb(int32_t value) {
  if (!buffer) return 0;
  // The linear volume field keeps its old value here; attenuation is the one that later starts
  // send to the voice.
  attenuation = value;
  buffer->SetAttenuation(value);
  return 1;
}

int32_t CDSoundBuffer::SetPan(int32_t value) {
  if (!buffer) return 0;
  pan = value;
  buffer->SetPan(value);
  return 1;
}

int32_t CDSoundBuffer::SetFrequency(int32_t samples_per_sec) {
  if (!buffer) return 0;
  buffer->SetFrequency(samples_per_sec);
  return 1;
}

int32_t CDSoundBuffer::SetLoop(int32_t flag) {
  // Only the flag changes, even without a voice. It reaches the voice at the next start, so a
  // sound already playing is not affected.
  loop = flag != 0 ? 1 : 0;
  return loop;
}

bool CDSoundBuffer::IsPlaying() const { return buffer && buffer->IsPlaying(); }

int32_t CDSoundBuffer::Rewind() {
  // Here 1 means there was no voice and 0 means success, the reverse of the setters.
  if (!buffer) return 1;
  buffer->Rewind();
  return 0;
}

void CDSoundBuffer::ReleaseInterface() {
  if (!buffer) return;
  buffer->Stop();
  buffer.reset();
}

// ---------------------------------------------------------------------------

void CSoundDevice::ReleaseVoices() {
  for (auto& voice : voices) voice.reset();
  // The slot serials are not reset, so a serial remembered from before does not match the next
  // voice started in that slot.
  next_voice = 0;
}

void CSoundDevice::ReleaseFinishedVoices() {
  for (auto& voice : voices) {
    if (voice && !voice->IsPlaying()) voice.reset();
  }
}

void CSoundDevice::StopVoice(int32_t slot) {
  // Also covers the -1 that a play record holds while it has no voice.
  if (slot < 0 || slot >= kVoiceSlots || !voices[slot]) return;
  if (voices[slot]->IsPlaying()) voices[slot]->Stop();
  voices[slot].reset();
}

bool CSoundDevice::PlayDuplicate(const CDSoundBuffer& source, int32_t* slot_out) {
  const int32_t slot = next_voice;
  // The ring's next slot is emptied first, cutting off its sound even if it still plays or the
  // duplication then fails. After a failure next_voice stays, so the next call tries the same
  // slot.
  voices[slot].reset();
  std::unique_ptr<vrk::SoundVoice> copy = source.buffer ? source.buffer->Duplicate() : nullptr;
  if (!copy) return false;
  auto voice = std::make_unique<CDSoundBuffer>(std::move(copy));
  voice->SetLoop(source.loop == 1 ? 1 : 0);
  voice->SetPan(source.pan);
  // The attenuation is copied directly because the new buffer starts silent and the source's
  // linear volume may not match it after SetVolumeDb.
  voice->SetVolumeDb(source.attenuation);
  voice->PlayFromStart();
  voices[slot] = std::move(voice);
  // Slots are reused, so a slot number alone cannot identify a sound; slot and serial together
  // show whether the voice is still the one its caller started.
  ++serial_[slot];
  if (slot_out) *slot_out = slot;
  next_voice = (slot + 1) % kVoiceSlots;
  return true;
}

uint32_t CSoundDevice::VoiceSerial(int32_t slot) const {
  return (slot >= 0 && slot < kVoiceSlots) ? serial_[slot] : 0;
}

int32_t InitDirectSound(vrk::SoundOutput output) {
  CSoundDevice* device = GetSoundDevice();
  if (!device) return -1;
  const int opened = vrk::OpenSoundDevice(output, device->samples_per_sec, device->channels);
  // CreateStaticBufferFromImage checks this flag and makes no buffers while it is false.
  device->has_output = opened == 1;
  if (opened != 1) return opened;
  // The rate is read back after opening, so the device object holds the output's rate and not just
  // the one requested.
  device->samples_per_sec = vrk::SoundDeviceRate();
  return 1;
}

bool CreateSoundDevice(vrk::SoundOutput output) {
  DeviceSlot() = std::make_unique<CSoundDevice>();
  const int32_t opened = InitDirectSound(output);
  // With no device at all the game runs silently: every buffer creation
  // finds no output and returns none.
  if (opened == 0) return false;
  LoadBgmList();
  SoundEffectManager().device = GetSoundDevice();
  return true;
}

void ReleaseSoundDevice() {
  if (!DeviceSlot()) return;
  // Order matters: the lists own elements whose buffers hold voices, so they go first, then the
  // music stream and the ring. The output closes once these are gone, and the manager's pointer is
  // cleared before the device object is destroyed.
  SoundEffectManager().DeleteAllLists();
  ReleaseBgmStream();
  DeviceSlot()->ReleaseVoices();
  SoundEffectManager().device = nullptr;
  vrk::CloseSoundDevice();
  DeviceSlot().reset();
}

CSoundDevice* GetSoundDevice() { return DeviceSlot().get(); }

// Gives the PCM size by the same header checks as CreateStaticBufferFromImage but needs no device.
// The result is 0 for whatever does not play.
int32_t PlayableSoundBytes(const uint8_t* image, size_t size) {
  const int32_t kind = DetectSoundKind(image, size);
  size_t bytes = 0;
  if (kind == kSoundKindWave) {
    // The parser takes a 32-bit length, so a larger image is refused before the cast could cut its
    // size.
    if (size > 0xFFFFFFFFu) return 0;
    WaveSource wave;
    WaveSource_Reset(&wave);
    if (!WaveSource_ParseHeader(&wave, image, static_cast<uint32_t>(size))) return 0;
    WavePcmFields f;
    if (!ReadWaveFormat(wave, &f) || !IsPlayableWave(f)) return 0;
    // Samples wider than 16 bits play as their top 16 (ToPlayablePcm).
    bytes = f.bits_per_sample <= 16 ? wave.data_length : static_cast<size_t>(wave.data_length / (f.bits_per_sample / 8u)) * 2;
  } else if (kind == kSoundKindOgg) {
    OggMemoryImage record{image, size, 0};
    COggSource source;
    if (!source.OpenMemory(&record)) return 0;
    if ((source.format.channels != 1 && source.format.channels != 2) || source.format.samples_per_sec == 0) return 0;
    bytes = static_cast<size_t>(source.total > 0 ? source.total : 0);
  }
  // A size above the int32_t range becomes 0 instead of a negative number.
  return bytes <= 0x7FFFFFFFu ? static_cast<int32_t>(bytes) : 0;
}

std::unique_ptr<CDSoundBuffer> CreateStaticBufferFromImage(CSoundDevice* device, const uint8_t* image, size_t size) {
  if (!device || !device->has_output) return nullptr;
  const int32_t kind = DetectSoundKind(image, size);
  std::unique_ptr<vrk::SoundVoice> voice;
  if (kind == kSoundKindWave) {
    if (size > 0xFFFFFFFFu) return nullptr;
    WaveSource wave;
    WaveSource_Reset(&wave);
    if (!WaveSource_ParseHeader(&wave, image, static_cast<uint32_t>(size))) return nullptr;
    vrk::PcmFormat format;
    std::vector<uint8_t> converted;
    bool use_converted = false;
    if (!ToPlayablePcm(wave, &format, &converted, &use_converted)) return nullptr;
    if (use_converted)
      voice = vrk::SoundVoice::CreateStatic(format, converted.data(), converted.size());
    else
      voice = vrk::SoundVoice::CreateStatic(format, wave.data, wave.data_length);
  } else if (kind == kSoundKindOgg) {
    OggMemoryImage record{image, size, 0};
    COggSource source;
    if (!source.OpenMemory(&record)) return nullptr;
    // A negative total is treated as 0, since the cast to size_t would otherwise ask for a huge
    // allocation.
    std::vector<uint8_t> pcm(static_cast<size_t>(source.total > 0 ? source.total : 0));
    // A stream whose stated length is above what decodes leaves zeros.
    if (!pcm.empty()) source.Decode(pcm.data(), static_cast<int32_t>(pcm.size()), false);
    vrk::PcmFormat format;
    format.channels = source.format.channels;
    format.samples_per_sec = static_cast<int32_t>(source.format.samples_per_sec);
    format.bits_per_sample = 16;
    voice = vrk::SoundVoice::CreateStatic(format, pcm.data(), pcm.size());
  } else {
    return nullptr;
  }
  if (!voice) return nullptr;
  // The constructor sets volume 0, so the returned buffer stays silent until its owner sets a
  // volume.
  auto buffer = std::make_unique<CDSoundBuffer>(std::move(voice));
  buffer->SetLoop(0);
  return buffer;
}

}  // namespace audio
