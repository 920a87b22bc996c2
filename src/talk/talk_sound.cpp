/*
 * Turns a sound name into an open stream and keeps that stream's volume, pause and fade state.
 * Play loads the file, fetches the option volume for the player's kind of sound and starts the
 * stream at the asked percentage. The scene, option and current factors are stored here and reach
 * the buffer through ApplyVolume, which does nothing without a stream. A fade advances by one step
 * with each UpdateFade call, so its length in frames holds only if that is called once a frame.
 */
#include "talk/talk_sound.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "audio/bgm_player.h"
#include "audio/sound_device.h"
#include "audio/sound_fade.h"
#include "audio/sound_volumes.h"
#include "audio/stream_buffer.h"
#include "audio/wave_format.h"
#include "core/game_file.h"
#include "core/wave_source.h"

namespace talk {

int32_t FindSoundFile(const std::string& name, std::string* path) {
  // Wave is tried first, so it wins when both files exist; *path is written only on a hit.
  for (const int32_t kind : {audio::kSoundKindWave, audio::kSoundKindOgg}) {
    std::string candidate = name;
    if (!audio::AppendSoundExtension(kind, &candidate)) continue;
    candidate = audio::ResolvePackedBgmPath(candidate);
    if (!core::FileExists(candidate.c_str())) continue;
    *path = candidate;
    return kind;
  }
  return -1;
}

int32_t TalkVoiceFrames(const std::string& path) {
  // Counted from the file, not from the sound device: a mouth that moved
  // while the device played would move for a different number of frames on
  // a busy machine.
  if (path.empty()) return 0;
  core::WaveSource source;
  core::WaveSource_Reset(&source);
  if (!core::WaveSource_OpenMapped(&source, path.c_str())) return 0;
  audio::WavePcmFields f;
  int32_t frames = 0;
  if (audio::ReadWaveFormat(source, &f) && f.avg_bytes_per_sec > 0) {
    const uint64_t bytes = source.data_length;
    // Adding the rate less one rounds up: 100,000 bytes at 176,400 a second are 34.01 frames and
    // count as 35. A result too long for int32_t is capped.
    frames = static_cast<int32_t>(std::min<uint64_t>((bytes * 60 + f.avg_bytes_per_sec - 1) / f.avg_bytes_per_sec,
                                                     INT32_MAX));
  }
  core::MappedFile_Close(&source);
  return frames;
}

bool TalkSoundNameAllowed(const std::string& name) {
  // Refuses an empty name, a leading slash or backslash, a colon anywhere and, below, two dots in
  // a row even inside a word, as in "a..b".
  if (name.empty() || name[0] == '/' || name[0] == '\\' || name.find(':') != std::string::npos) return false;
  for (size_t i = 0; i + 1 < name.size(); ++i)
    if (name[i] == '.' && name[i + 1] == '.') return false;
  return true;
}

// ---- one stream ----

CSoundStreamPlay::CSoundStreamPlay() = default;

CSoundStreamPlay::~CSoundStreamPlay() { Release(); }

void CSoundStreamPlay::Release() {
  paused = false;
  stream.reset();
  playing = false;
}

void CSoundStreamPlay::ResetVolume() {
  optionVolume = 10000;
  ApplyVolume();
  sceneVolume = 10000;
  ApplyVolume();
}

// Dividing after each product keeps it within int32_t: full factors reach 100,000,000, where all
// three multiplied at once would overflow. Scene 5000, option 8000 and volume 5000 give 4000, then
// 2000.
int32_t CSoundStreamPlay::EffectiveVolume() const {
  // Integer steps in this order, as the three factors are kept.
  return sceneVolume * optionVolume / 10000 * volume / 10000;
}

void CSoundStreamPlay::ApplyVolume() {
  if (stream == nullptr || !stream->HasInterface()) return;
  stream->SetVolume(EffectiveVolume());
}

void CSoundStreamPlay::Stop() {
  fadeState = 0;
  paused = false;
  if (stream == nullptr || !stream->HasInterface()) return;
  if (stream->IsPlaying() && playing) {
    stream->Stop();
    playing = false;
    ApplyVolume();
  }
}

void CSoundStreamPlay::Pause() {
  if (stream == nullptr || !stream->HasInterface() || !playing || !stream->IsPlaying()) return;
  stream->Stop();
  // playing stays set, so that IsPlaying can hold again once Resume restarts the stream.
  paused = true;
}

void CSoundStreamPlay::Resume() {
  if (!paused) return;
  paused = false;
  if (stream == nullptr || !stream->HasInterface()) return;
  stream->Play();
  ApplyVolume();
}

void CSoundStreamPlay::PlayFromStart() {
  if (stream == nullptr) return;
  // Silent until ApplyVolume below, so that the start is not heard at a level left from before.
  stream->SetVolume(0);
  stream->Start(0.0);
  stream->PlayFromStart();
  playing = true;
  ApplyVolume();
}

bool CSoundStreamPlay::Load(const std::string& name, double loop_position, int32_t loop, float stream_factor) {
  Stop();
  Release();
  fadeState = 0;
  // optionVolume is kept over a load; Play sets it afresh before it starts the sound.
  volume = 10000;
  sceneVolume = 10000;
  ApplyVolume();
  path.clear();
  std::string file;
  const int32_t found = FindSoundFile(name, &file);
  if (found < 0) {
    std::fprintf(stderr, "talk: no sound %s (.wav or .ogg)\n", name.c_str());
    return false;
  }
  kind = found;
  path = file;
  stream = audio::CDSoundStreamBuffer::OpenFile(audio::GetSoundDevice(), file, found, stream_factor);
  if (stream == nullptr) return false;
  if (stream->source_kind == audio::kSoundKindOgg) stream->SetLoopPosition(loop_position);
  stream->source_loop = loop;
  return true;
}

void CSoundStreamPlay::StartFade(int32_t from_percent, int32_t to_percent, int32_t frames, int32_t stop_at_end) {
  fadeState = 1;
  // Percentages are kept as hundredths, so 50 becomes 5000.
  fadeFrom = from_percent < 0 ? volume : std::clamp(from_percent, 0, 100) * 100;
  volume = fadeFrom;
  fadeTo = std::clamp(to_percent, 0, 100) * 100;
  fadeElapsed = 0;
  fadeTotal = frames;
  stopAtFadeEnd = stop_at_end;
  ApplyVolume();
}

void CSoundStreamPlay::UpdateFade() {
  if (fadeState != 1) return;
  bool ended = false;
  if (fadeTotal <= 0 || ++fadeElapsed >= fadeTotal) {
    // A fade of no frames is at its end at once.
    fadeElapsed = fadeTotal;
    fadeState = 0;
    ended = true;
    volume = fadeTo;
  } else {
    // From 10,000 to 0 over 30 frames the volume is 6667 after 10 calls; the last call takes
    // fadeTo itself, so no rounding remains.
    volume = fadeFrom + (fadeTo - fadeFrom) * fadeElapsed / fadeTotal;
  }
  ApplyVolume();
  if (ended && stopAtFadeEnd == 1) Stop();
}

void CSoundStreamPlay::SetOptionVolume(int32_t v) {
  optionVolume = v;
  ApplyVolume();
}

bool CSoundStreamPlay::IsPlaying() const { return stream != nullptr && stream->IsPlaying() && playing; }

// ---- players ----

void CTalkSoundPlayer::RefreshVolume() {
  // ResetVolume puts the option factor at full too, so the kind's own value must follow it.
  stream.ResetVolume();
  stream.SetOptionVolume(GetOptionVolume());
}

bool CTalkSoundPlayer::Play(const std::string& name, double loop_position, int32_t loop, float stream_factor,
                            int32_t volume_percent) {
  if (!Load(name, loop_position, loop, stream_factor)) return false;
  stream.SetOptionVolume(GetOptionVolume());
  return Start(volume_percent);
}

bool CTalkSoundPlayer::Start(int32_t volume_percent) {
  // The old fade is cleared and the volume set before PlayFromStart, which applies that volume to
  // the buffer.
  stream.stopAtFadeEnd = 0;
  stream.fadeState = 0;
  stream.volume = stream.fadeFrom = std::clamp(volume_percent, 0, 100) * 100;
  stream.fadeTo = 0;
  stream.fadeElapsed = stream.fadeTotal = 0;
  stream.ApplyVolume();
  if (stream.Open()) stream.PlayFromStart();
  return true;
}

int32_t CTalkSoundBGM::GetOptionVolume() const {
  if (!audio::IsSoundAudible()) return 0;
  const int32_t option_percent = audio::GetMusicVolume() / 100;
  // Dividing before the last product moves the result in whole percents: music 7500 and fade 33
  // give 2475, then 24, then 2400.
  const int32_t v = option_percent * audio::GetBgmFade().current / 100 * 100;
  return std::clamp(v, 0, 10000);
}

int32_t CTalkSoundVoice::GetOptionVolume() const {
  return audio::IsSoundAudible() ? audio::GetChannelVolume(1) : 0;
}

int32_t CTalkSoundSE::GetOptionVolume() const { return audio::IsSoundAudible() ? audio::GetChannelVolume(0) : 0; }

}  // namespace talk
