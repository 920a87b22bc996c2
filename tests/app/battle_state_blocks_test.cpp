// The shell's blocks of the battle state image: the real achievement queue,
// music, effect and screen fades travel in the image and come back on load.
#include "app/battle_state_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "audio/sound_fade.h"
#include "battle/battle_state_image.h"
#include "hud/battle_cockpit.h"
#include "hud/cockpit_gauges.h"
#include "save/achievement_queue.h"
#include "scene/color_fade.h"

using namespace audio;
using namespace scene;
using namespace battle;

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
                        kBtlBlockScreenFade, kBtlBlockCockpit}) {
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
  for (int32_t block : {kBtlBlockMusicFade, kBtlBlockSoundEffectFades, kBtlBlockScreenFade, kBtlBlockCockpit}) {
    BtlState_SetHostBlock(block, {});
  }
  save::AchievementQueue_Reset();
}

// The head-up display goes back with the battle (a rollback redraws it as
// it was); a battle without one writes a single byte, and a saved cockpit
// that meets no cockpit on load is read past.
TEST(BattleStateBlocks, CockpitComesBackWithTheImage) {
  app::InstallBattleStateHostBlocks();
  auto cockpit_span = [](const std::vector<uint8_t>& image, size_t n) {
    for (const BtlStateBlockSpan& s : BtlState_Layout(false, image.data(), n))
      if (s.number == kBtlBlockCockpit) return s;
    return BtlStateBlockSpan{0, 0, 0};
  };
  std::vector<uint8_t> empty(kBtlStateBufferSize);
  const size_t empty_n = BtlState_Save(false, empty.data(), empty.size());
  ASSERT_GT(empty_n, 0u);
  EXPECT_EQ(cockpit_span(empty, empty_n).size, 1u);

  hud::CBattleCockpit* c = hud::Cockpit_Create(0);
  c->BeginHide(1);
  c->Update();
  c->Hp(1)->life_ratio = 0.25f;
  c->Hp(1)->trailing_ratio = 0.5f;
  c->Reactor(0)->value = 15000;
  std::vector<uint8_t> image(kBtlStateBufferSize);
  const size_t n = BtlState_Save(false, image.data(), image.size());
  ASSERT_GT(n, 0u);
  EXPECT_GT(cockpit_span(image, n).size, 1u);

  c->BeginFadeIn(1);
  c->Update();
  c->Hp(1)->life_ratio = 1.0f;
  c->Hp(1)->trailing_ratio = 1.0f;
  c->Reactor(0)->value = 0;
  ASSERT_TRUE(BtlState_Load(false, image.data(), n));
  EXPECT_EQ(c->slide, 1.0f);
  EXPECT_EQ(c->fade_value, 0);
  EXPECT_EQ(c->Hp(1)->life_ratio, 0.25f);
  EXPECT_EQ(c->Hp(1)->trailing_ratio, 0.5f);
  EXPECT_EQ(c->Reactor(0)->value, 15000);
  std::vector<uint8_t> again(kBtlStateBufferSize);
  EXPECT_EQ(BtlState_Save(false, again.data(), again.size()), n);
  EXPECT_TRUE(std::equal(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(n), again.begin()));

  // A short block is refused and the battle's cockpit stays as it is.
  const BtlStateBlockSpan span = cockpit_span(image, n);
  EXPECT_EQ(hud::Cockpit_CheckBlock(image.data() + span.offset, span.size - 1), 0);
  EXPECT_EQ(hud::Cockpit_LoadBlock(image.data() + span.offset, span.size - 1), 0);
  EXPECT_EQ(c->Reactor(0)->value, 15000);

  hud::Cockpit_Destroy();
  EXPECT_TRUE(BtlState_Load(false, image.data(), n));
  EXPECT_EQ(hud::Cockpit_Get(), nullptr);
  for (int32_t block : {kBtlBlockAchievementQueue, kBtlBlockMusicFade, kBtlBlockSoundEffectFades, kBtlBlockScreenFade,
                        kBtlBlockCockpit}) {
    BtlState_SetHostBlock(block, {});
  }
}

}  // namespace
