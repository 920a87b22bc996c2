/*
 * Turns the option percentages into device volumes and hands them to the music stream and the
 * sound-effect categories. The options are read afresh on each call and nothing is kept here, so a
 * changed option is heard only after one of the Apply functions runs again.
 */
#include "audio/sound_volumes.h"

#include "audio/bgm_player.h"
#include "audio/se_manager.h"

namespace audio {

int32_t SoundVolumeOf(int32_t master, int32_t percent) { return OptionVolume(master, percent); }

int32_t GetChannelVolume(int32_t channel) {
  const SoundOptionPercents o = GetSoundOptionPercents();
  if (channel == 0) return SoundVolumeOf(o.master, o.effect);
  if (channel == 1) return SoundVolumeOf(o.master, o.voice);
  return 0;
}

int32_t GetMusicVolume() {
  const SoundOptionPercents o = GetSoundOptionPercents();
  return SoundVolumeOf(o.master, o.music);
}

int32_t GetSeVolume() { return GetChannelVolume(0); }

int32_t SetSeCategoryVolumes(const int32_t (*pairs)[2], int32_t count) {
  if (pairs == nullptr || count <= 0) return 0;
  SoundEffectManager().SetSeVolumeTypeVolumes(pairs, count);
  return count;
}

// Sets the effects and voices categories, not the music stream, which ApplySeVolume handles;
// returns 2, the number of pairs.
int32_t ApplyBgmVolume() {
  const int32_t pairs[2][2] = {{0, GetChannelVolume(0)}, {1, GetChannelVolume(1)}};
  return SetSeCategoryVolumes(pairs, 2);
}

void ApplySeVolume() {
  // The whole volume is the option's; the music fade and the background
  // mute apply on the way to the stream.
  SetBgmVolume(GetMusicVolume(), 10000);
}

void ApplySoundVolumes() {
  ApplySeVolume();
  ApplyBgmVolume();
}

}  // namespace audio
