/*
 * Forwards the battle's volume refresh to the shared routine for volumes.
 */
#include "audio/battle_sound_volume.h"

#include "audio/sound_volumes.h"

namespace audio {

void ApplyBattleSoundVolume() { ApplySoundVolumes(); }

}  // namespace audio
