#include "scene/sound_services.h"

#include "audio/bgm_player.h"
#include "audio/se_manager.h"
#include "audio/sound_fade.h"
#include "scene/scene_control.h"
#include "scene/scene_procedures.h"

void InstallSoundServices() {
  SceneProcedures& p = g_SceneProcedures;
  p.PlayNormalSe = [](int32_t element) { SoundEffectManager().PlayNormal(element); };
  p.StopNormalSeAll = [] { SoundEffectManager().StopByName("normal_se", -1, 0); };
  p.StopBgmIfPlaying = [] { StopBgmIfPlaying(); };
  p.RestoreMusicVolume = [] {
    const SoundOptionPercents o = GetSoundOptionPercents();
    SetBgmVolume(OptionVolume(o.master, o.music), 10000);
    ApplySoundOptionVolumes();
  };
  p.ClearPlayRequests = [] { SoundEffectManager().ClearPlayRequests(); };
  p.UpdateSoundRequests = [] { SoundEffectManager().UpdateSoundRequests(); };
  p.CSoundProc_Fade_Bgm = [] { GetBgmFade().Step(); };
  p.CSoundProc_Fade_SE = [](int32_t type) {
    CSoundProc_Fade_SE* fade = GetSeFade(type);
    return fade != nullptr && fade->Step();
  };
  p.ApplyBgmVolume = [] { ApplySoundOptionVolumes(); };
  // The mute rule reads the attract flag of the scene record.
  SetSoundAttractSource([] { return g_SceneControl.attract_flag; });
}
