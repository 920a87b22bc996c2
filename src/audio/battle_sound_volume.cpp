#include "audio/battle_sound_volume.h"

#include "audio/sound_volumes.h"

void ApplyBattleSoundVolume() { ApplySoundVolumes(); }
