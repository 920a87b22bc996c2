// The device volumes the sound options give: a percentage with the master
// percentage M becomes trunc(value x (M / 100)) x 100, in 0..10,000 (the
// device's linear scale; 50 at master 33 gives 1,600, 100 at master 150
// stays 10,000).
//
// Two option channels drive the sound-effect categories: channel 0 (the
// effects) category 0 and channel 1 (the voices) category 1. The music
// stream follows the music percentage through the music fade.
//
// Game thread only.
#pragma once

#include <cstdint>

namespace audio {

// The device volume of a percentage at a master percentage.
int32_t SoundVolumeOf(int32_t master, int32_t percent);
// Channel 0: the effects' volume; 1: the voices'; 0 for any other channel.
int32_t GetChannelVolume(int32_t channel);
// The music stream's volume from the options (before its fade).
int32_t GetMusicVolume();
// The effects' volume from the options (channel 0).
int32_t GetSeVolume();
// Sets each (category, volume) pair on the effects of that category
// (category -1: every effect) and remembers it for effects loaded later.
// The number of pairs applied.
int32_t SetSeCategoryVolumes(const int32_t (*pairs)[2], int32_t count);
// Channels 0 and 1 to categories 0 and 1.
int32_t ApplyBgmVolume();
// The music stream's volume through the music fade (silent while the
// program is in the background with mute-in-background set).
void ApplySeVolume();
// Both: the stream, then the categories.
void ApplySoundVolumes();

}  // namespace audio
