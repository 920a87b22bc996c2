#include "audio/sound_startup.h"

#include "audio/bgm_player.h"
#include "audio/se_manager.h"
#include "audio/sound_device.h"
#include "core/random.h"
#include "core/wave_source.h"

void StartGameSound() {
  SetSeBattlePathHook(IgnoreSeListBattlePath);
  SetSeListRandomSource([] { return RandGen_Step(GetMasterRandGen()); });
  if (!CreateSoundDevice(vrk::SoundOutput::kDefault)) return;
  SetSeListStrParam("");
  LoadNormalSeList();
  ReloadNormalSeFiles();
}

void ReleaseGameSound() { ReleaseSoundDevice(); }
