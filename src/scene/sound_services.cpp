#include "scene/sound_services.h"

#include "audio/bgm_player.h"
#include "audio/se_manager.h"
#include "scene/scene_control.h"

namespace scene {

using namespace audio;

void InstallSoundServices() {
  SetSoundAttractSource([] { return g_SceneControl.attract_flag; });
}

void RestoreSceneMusicVolume() {
  const SoundOptionPercents o = GetSoundOptionPercents();
  SetBgmVolume(OptionVolume(o.master, o.music), 10000);
  ApplySoundOptionVolumes();
}

}  // namespace scene
