// The shell's blocks of the battle state image: the real achievement queue,
// music, effect and screen fades travel in the image and come back on load.
#include "app/battle_state_blocks.h"

#include <gtest/gtest.h>

#include <vector>

#include "audio/sound_fade.h"
#include "battle/battle_state_image.h"
#include "save/achievement_queue.h"
#include "scene/color_fade.h"

namespace {

TEST(BattleStateBlocks, FadesComeBackWithTheImage) {
  app::InstallBattleStateHostBlocks();
  GetBgmFade().current = 40;
  GetSeFade(1)->target = 70;
  ScreenColorFade.frame = 9;
  std::vector<uint8_t> image(kBtlStateBufferSize);
  const size_t n = BtlState_Save(false, image.data(), image.size());
  ASSERT_GT(n, 0u);
  const auto spans = BtlState_Layout(false, image.data(), n);
  size_t fade_bytes = 0;
  for (const BtlStateBlockSpan& s : spans) {
    if (s.number == kBtlBlockMusicFade || s.number == kBtlBlockSoundEffectFades || s.number == kBtlBlockScreenFade) {
      fade_bytes += s.size;
    }
  }
  EXPECT_EQ(fade_bytes, 20u + 48u + 22u);

  GetBgmFade().current = 100;
  GetSeFade(1)->target = 100;
  ScreenColorFade.frame = 0;
  ASSERT_TRUE(BtlState_Load(false, image.data(), n));
  EXPECT_EQ(GetBgmFade().current, 40);
  EXPECT_EQ(GetSeFade(1)->target, 70);
  EXPECT_EQ(ScreenColorFade.frame, 9);
  EXPECT_EQ(GetSeFade(1)->volume_type, 1);

  for (int32_t block : {kBtlBlockAchievementQueue, kBtlBlockMusicFade, kBtlBlockSoundEffectFades,
                        kBtlBlockScreenFade}) {
    BtlState_SetHostBlock(block, {});
  }
  GetBgmFade().Reset();
  ResetSeFades();
  ScreenFade_Reset();
}

// An event queued after the save is gone again when the image loads, as a
// rollback over the frame that queued it must take it back.
TEST(BattleStateBlocks, AchievementQueueComesBackWithTheImage) {
  app::InstallBattleStateHostBlocks();
  save::AchievementQueue_Reset();
  save::AchievementQueue_QueueAdd(3, 5);
  std::vector<uint8_t> image(kBtlStateBufferSize);
  const size_t n = BtlState_Save(false, image.data(), image.size());
  ASSERT_GT(n, 0u);
  const auto spans = BtlState_Layout(false, image.data(), n);
  ASSERT_FALSE(spans.empty());
  EXPECT_EQ(spans[0].number, kBtlBlockAchievementQueue);
  EXPECT_EQ(spans[0].size, 8u + 19u);

  save::AchievementQueue_QueueIncrement(9);
  ASSERT_TRUE(BtlState_Load(false, image.data(), n));
  ASSERT_EQ(save::AchievementQueue().size(), 1u);
  EXPECT_EQ(save::AchievementQueue()[0].statistic, 3);
  EXPECT_EQ(save::AchievementQueue()[0].value, 5);

  BtlState_SetHostBlock(kBtlBlockAchievementQueue, {});
  for (int32_t block : {kBtlBlockMusicFade, kBtlBlockSoundEffectFades, kBtlBlockScreenFade}) {
    BtlState_SetHostBlock(block, {});
  }
  save::AchievementQueue_Reset();
}

}  // namespace
