/*
 * Runs three percentage fades, one for the music and two for the sound effects, and saves,
 * restores or overwrites them. The arithmetic lives in core::PercentFade; the classes here add
 * what has to follow a change. The music fade pushes its volume out again by itself, while the
 * effect fades touch no volume: stepping or following them returns whether the caller has to. All
 * three are file-level objects, so every function here acts on the same shared state.
 */
#include "audio/sound_fade.h"

#include "audio/bgm_player.h"
#include "core/byte_order.h"

using namespace core;

namespace audio {

namespace {

CSoundProc_Fade_Bgm g_bgm_fade;
CSoundProc_Fade_SE g_se_fades[2] = {CSoundProc_Fade_SE(0), CSoundProc_Fade_SE(1)};

// Hands the player back its own current volume and scale, so that the stream's volume is worked
// out again under the fade's new words.
void ReapplyBgmVolume() { SetBgmVolume(GetBgmVolumeValue(), GetBgmScaleValue()); }

}  // namespace

void CSoundProc_Fade::Reset() { Rest(); }

void CSoundProc_Fade::Start(int32_t frames, int32_t new_target) { Begin(frames, new_target); }

bool CSoundProc_Fade::Step() { return Advance(); }

int32_t CSoundProc_Fade::SaveState(uint8_t* out, size_t room) const { return Put(out, room); }

int32_t CSoundProc_Fade::LoadStateFrom(const uint8_t* in, size_t available) { return LoadState(in, available); }

int32_t CSoundProc_Fade::LoadState(const uint8_t* in, size_t available) { return Get(in, available); }

void CSoundProc_Fade_Bgm::Reset() {
  CSoundProc_Fade::Reset();
  ReapplyBgmVolume();
}

bool CSoundProc_Fade_Bgm::Step() {
  const bool changed = CSoundProc_Fade::Step();
  if (changed) ReapplyBgmVolume();
  return changed;
}

int32_t CSoundProc_Fade_Bgm::LoadState(const uint8_t* in, size_t available) {
  // The copy keeps just the base part, enough to compare the five words; a short input gives 0 in
  // `read` and leaves the volume alone.
  const CSoundProc_Fade before = *this;
  const int32_t read = CSoundProc_Fade::LoadState(in, available);
  if (read && (before.frames_left != frames_left || before.total_frames != total_frames || before.target != target ||
               before.start != start || before.current != current))
    ReapplyBgmVolume();
  return read;
}

int32_t CSoundProc_Fade_SE::SaveState(uint8_t* out, size_t room) const {
  if (room < static_cast<size_t>(kImageBytes)) return 0;
  PutBe32(out, volume_type);
  CSoundProc_Fade::SaveState(out + 4, room - 4);
  return kImageBytes;
}

// The type is stored but takes no part in the comparison; input under 24 bytes leaves `changed`
// unwritten.
int32_t CSoundProc_Fade_SE::LoadStateChanged(const uint8_t* in, size_t available, bool* changed) {
  if (available < static_cast<size_t>(kImageBytes)) return 0;
  const int32_t before[5] = {frames_left, total_frames, target, start, current};
  volume_type = GetBe32(in);
  LoadState(in + 4, available - 4);
  const int32_t after[5] = {frames_left, total_frames, target, start, current};
  bool differs = false;
  for (int i = 0; i < 5; ++i) differs = differs || before[i] != after[i];
  if (changed) *changed = differs;
  return kImageBytes;
}

int32_t CSoundProc_Fade_SE::LoadStateFrom(const uint8_t* in, size_t available) {
  return LoadStateChanged(in, available, nullptr);
}

CSoundProc_Fade_Bgm& GetBgmFade() { return g_bgm_fade; }

CSoundProc_Fade_SE* GetSeFade(int32_t type) { return (type == 0 || type == 1) ? &g_se_fades[type] : nullptr; }

// Both steps run before the results are joined, since a direct || of the two calls would skip the
// second fade whenever the first changed.
bool StepSeFades() {
  const bool a = g_se_fades[0].Step();
  const bool b = g_se_fades[1].Step();
  return a || b;
}

void ResetSeFades() {
  g_se_fades[0].Reset();
  g_se_fades[1].Reset();
}

// The parts lie at offsets 0, 20 and 44: 20 + 24 + 24 = 68 bytes.
int32_t SaveSoundState(uint8_t* out, size_t room) {
  if (!out || room < static_cast<size_t>(kSoundStateBytes)) return 0;
  int32_t n = g_bgm_fade.SaveState(out, room);
  n += g_se_fades[0].SaveState(out + n, room - n);
  n += g_se_fades[1].SaveState(out + n, room - n);
  return n;
}

void FollowBgmFade(const core::PercentFade& words) {
  core::PercentFade& fade = g_bgm_fade;
  if (fade == words) return;
  fade = words;
  ReapplyBgmVolume();
}

bool FollowSeFade(int32_t type, const core::PercentFade& words) {
  CSoundProc_Fade_SE* fade = GetSeFade(type);
  if (fade == nullptr || static_cast<const core::PercentFade&>(*fade) == words) return false;
  // Assigning through the base reference replaces the five words and keeps volume_type.
  static_cast<core::PercentFade&>(*fade) = words;
  return true;
}

int32_t LoadSoundState(const uint8_t* in, size_t available) {
  if (!in || available < static_cast<size_t>(kSoundStateBytes)) return 0;
  int32_t n = g_bgm_fade.LoadState(in, available);
  bool changed0 = false, changed1 = false;
  n += g_se_fades[0].LoadStateChanged(in + n, available - n, &changed0);
  n += g_se_fades[1].LoadStateChanged(in + n, available - n, &changed1);
  return n;
}

}  // namespace audio
