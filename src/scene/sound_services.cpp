/*
 * Reads the sound option percentages, sets the music volume from master and music, then applies
 * the other option volumes.
 */
#include "scene/sound_services.h"

#include "audio/bgm_player.h"
#include "audio/se_manager.h"

namespace scene {

using namespace audio;

void RestoreSceneMusicVolume() {
  const SoundOptionPercents o = GetSoundOptionPercents();
  SetBgmVolume(OptionVolume(o.master, o.music), 10000);
  ApplySoundOptionVolumes();
}

}  // namespace scene
