#include "audio/battle_sound_volume.h"

#include "audio/bgm_player.h"
#include "audio/se_manager.h"

void ApplyBattleSoundVolume() {
  const SoundOptionPercents o = GetSoundOptionPercents();
  // The whole music volume is the pair's; the music fade and the mute rule
  // apply on the way to the stream.
  SetBgmVolume(OptionVolume(o.master, o.music), 10000);
  ApplySoundOptionVolumes();
}
