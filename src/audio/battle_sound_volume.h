// Public header of src/audio (namespace audio).
// The battle's sound volumes from the sound options, re-applied after the
// pause menu's or the options' sound page changed them. A percentage pair
// gives a linear volume of 0..10,000 (OptionVolume, se_manager.h: 100 and
// 100 give 10,000, 99 and 100 give 9,900).
//
// Game thread only.
#pragma once

namespace audio {

// The music at the volume of (master, music), through the music fade and the
// mute rule; the effects' category 0 at (master, effect) and category 1 at
// (master, voice).
void ApplyBattleSoundVolume();

}  // namespace audio
