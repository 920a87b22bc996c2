// The option percentages as device volumes, and the categories they set.
#include <gtest/gtest.h>

#include "audio/battle_sound_volume.h"
#include "audio/se_manager.h"
#include "audio/sound_volumes.h"

using namespace audio;

namespace {

TEST(SoundVolumes, PercentagesAtAMasterPercentage) {
  struct Case {
    int32_t master, percent, volume;
  };
  // The two percentages multiply to a whole percent, which then becomes hundredths: 33 x 50 gives
  // 16.5, cut to 16, then 1600. The result stays within 0 to 10000, so 150 x 100 gives 10000 and
  // -5 gives 0.
  const Case cases[] = {
      {100, 100, 10000}, {100, 99, 9900}, {150, 100, 10000}, {33, 50, 1600},
      {99, 101, 9900},  // 99.99 truncates
      {0, 100, 0},      {100, -5, 0},     {100, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(SoundVolumeOf(c.master, c.percent), c.volume) << c.master << " " << c.percent;
}

TEST(SoundVolumes, ChannelsSetTheirCategories) {
  // The percentages are shared state, so they are kept here, then put back and applied again at
  // the end.
  const SoundOptionPercents saved = GetSoundOptionPercents();
  SoundOptionPercents o;
  o.master = 33;
  o.effect = 50;
  o.voice = 100;
  o.music = 99;
  SetSoundOptionPercents(o);
  // Channel 0 follows the effect option and channel 1 the voice option: 33 x 100 gives 3300.
  EXPECT_EQ(GetChannelVolume(0), 1600);
  EXPECT_EQ(GetChannelVolume(1), 3300);
  EXPECT_EQ(GetChannelVolume(2), 0);
  EXPECT_EQ(GetMusicVolume(), 3200) << "0.33 x 99 = 32.67";
  EXPECT_EQ(GetSeVolume(), 1600) << "the effects' own option, not the music's";
  EXPECT_EQ(ApplyBgmVolume(), 2);
  EXPECT_EQ(SoundEffectManager().TypeVolume(0), 1600);
  EXPECT_EQ(SoundEffectManager().TypeVolume(1), 3300);
  o.master = o.effect = o.voice = 100;
  SetSoundOptionPercents(o);
  ApplyBattleSoundVolume();
  EXPECT_EQ(SoundEffectManager().TypeVolume(0), 10000) << "100 and 100 give 10,000";
  EXPECT_EQ(SetSeCategoryVolumes(nullptr, 2), 0);
  SetSoundOptionPercents(saved);
  ApplyBgmVolume();
}

}  // namespace
