#include "audio/sound_fade.h"

#include "audio/bgm_player.h"
#include "core/byte_order.h"

using namespace core;

namespace audio {

namespace {

CSoundProc_Fade_Bgm g_bgm_fade;
CSoundProc_Fade_SE g_se_fades[2] = {CSoundProc_Fade_SE(0), CSoundProc_Fade_SE(1)};

void ReapplyBgmVolume() { SetBgmVolume(GetBgmVolumeValue(), GetBgmScaleValue()); }

}  // namespace

void CSoundProc_Fade::Reset() {
  frames_left = 0;
  total_frames = 0;
  target = 100;
  start = 100;
  current = 100;
}

void CSoundProc_Fade::Start(int32_t frames, int32_t new_target) {
  target = new_target < 0 ? 0 : (new_target > 100 ? 100 : new_target);
  start = current;
  frames_left = total_frames = frames < 0 ? 0 : frames;
}

bool CSoundProc_Fade::Step() {
  if (current == target) return false;
  // Start never leaves a count below 0 or above the total; a loaded state
  // that does ends its fade now rather than counting down two billion steps.
  if (frames_left < 0 || total_frames < frames_left) frames_left = 0;
  if (frames_left != 0) {
    current = start;
    if (total_frames > 0) {
      // Wide product: a loaded state may hold any words; the fades the game
      // starts (targets 0..100) come out exactly as in 32 bits.
      const __int128 done = static_cast<__int128>(total_frames) - frames_left;
      const __int128 value = (static_cast<__int128>(target) - start) * done / total_frames + start;
      current = static_cast<int32_t>(static_cast<int64_t>(value));
    }
    --frames_left;
    return true;
  }
  current = target;
  Start(0, target);
  return true;
}

int32_t CSoundProc_Fade::SaveState(uint8_t* out, size_t room) const {
  if (room < static_cast<size_t>(kImageBytes)) return 0;
  PutBe32(out, frames_left);
  PutBe32(out + 4, total_frames);
  PutBe32(out + 8, target);
  PutBe32(out + 12, start);
  PutBe32(out + 16, current);
  return kImageBytes;
}

int32_t CSoundProc_Fade::LoadStateFrom(const uint8_t* in, size_t available) { return LoadState(in, available); }

int32_t CSoundProc_Fade::LoadState(const uint8_t* in, size_t available) {
  if (available < static_cast<size_t>(kImageBytes)) return 0;
  frames_left = GetBe32(in);
  total_frames = GetBe32(in + 4);
  target = GetBe32(in + 8);
  start = GetBe32(in + 12);
  current = GetBe32(in + 16);
  return kImageBytes;
}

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

bool StepSeFades() {
  const bool a = g_se_fades[0].Step();
  const bool b = g_se_fades[1].Step();
  return a || b;
}

void ResetSeFades() {
  g_se_fades[0].Reset();
  g_se_fades[1].Reset();
}

int32_t SaveSoundState(uint8_t* out, size_t room) {
  if (!out || room < static_cast<size_t>(kSoundStateBytes)) return 0;
  int32_t n = g_bgm_fade.SaveState(out, room);
  n += g_se_fades[0].SaveState(out + n, room - n);
  n += g_se_fades[1].SaveState(out + n, room - n);
  return n;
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
