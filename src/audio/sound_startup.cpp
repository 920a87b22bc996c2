/*
 * Starts the sound in a fixed order, device, effect list, then effect files, and stops early when
 * CreateSoundDevice fails.
 */
#include "audio/sound_startup.h"

#include "audio/bgm_player.h"
#include "audio/se_manager.h"
#include "audio/sound_device.h"

namespace audio {

void StartGameSound() {
  if (!CreateSoundDevice(vrk::SoundOutput::kDefault)) return;
  SetSeListStrParam("");
  LoadNormalSeList();
  ReloadNormalSeFiles();
}

void ReleaseGameSound() { ReleaseSoundDevice(); }

}  // namespace audio
