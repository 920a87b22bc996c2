// The blocks of the battle state image kept above the battle: the real
// achievement queue and cockpit travel in the image and come back on load;
// the fades in it are the battle's own.
#include "app/battle_state_blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "audio/sound_fade.h"
#include "battle/battle_state.h"
#include "battle/battle_state_image.h"
#include "battle/battle_fades.h"
#include "battle/battle_proc.h"
#include "battle/headless_hosts.h"
#include "battle/battle_stats.h"
#include "hud/battle_cockpit.h"
#include "hud/cockpit_gauges.h"
#include "save/achievement_queue.h"
#include "scene/color_fade.h"
#include "support/offline_presenter.h"

using namespace audio;
using namespace scene;
using namespace battle;

namespace {

// The music, effect and screen fades in the image (blocks 26, 27 and 35)
// are the battle's own: a load gives the battle's record its fades back and
// leaves the sound layer's copies (which follow the battle as it steps) and
// the screens' fade alone.
TEST(BattleStateBlocks, FadesComeBackWithTheImage) {
  app::InstallBattleActivityKeeper();
  GetBgmFade().current = 40;
  BtlState().sound_fades.music.current = 40;
  BtlState().sound_fades.effects[1].target = 70;
  ScreenColorFade.frame = 9;
  BtlState().screen_fade.frame = 9;
  std::vector<uint8_t> image(kBtlStateBufferSize);
  const size_t n = BtlState_Save(false, image.data(), image.size());
  ASSERT_GT(n, 0u);
  const auto spans = BtlState_Layout(false, image.data(), n);
  size_t fade_bytes = 0;
  for (const BtlStateBlockSpan& s : spans) {
    if (s.number == 26 || s.number == 27 || s.number == 35) fade_bytes += s.size;
  }
  EXPECT_EQ(fade_bytes, 20u + 48u + 22u);

  GetBgmFade().current = 100;
  BtlState().sound_fades = battle::BtlSoundFades{};
  ScreenColorFade.frame = 0;
  BtlState().screen_fade = battle::BtlScreenFade{};
  ASSERT_TRUE(BtlState_Load(false, image.data(), n));
  EXPECT_EQ(BtlState().sound_fades.music.current, 40);
  EXPECT_EQ(BtlState().sound_fades.effects[1].target, 70);
  EXPECT_EQ(BtlState().screen_fade.frame, 9);
  EXPECT_EQ(GetBgmFade().current, 100);
  EXPECT_EQ(ScreenColorFade.frame, 0);

  Btl_SetActivityCounters(nullptr);
  BtlState().sound_fades = battle::BtlSoundFades{};
  BtlState().screen_fade = battle::BtlScreenFade{};
  GetBgmFade().Reset();
  ResetSeFades();
  ScreenFade_Reset();
}

// The windowed presentation's sounds take the battle's fades over as they
// stand, the effects' and the voices' each under its own volume type.
TEST(BattleStateBlocks, TheSoundsFollowTheBattlesFades) {
  battle::BtlSoundFades fades;
  fades.Start(battle::kBtlFadeMusic, 20, 10);
  fades.Step();
  fades.Step();
  fades.Start(battle::kBtlFadeVoices, 0, 6);
  test_support::OfflinePresenter().FollowSoundFades(fades);
  EXPECT_EQ(static_cast<const core::PercentFade&>(GetBgmFade()), fades.music);
  EXPECT_EQ(static_cast<const core::PercentFade&>(*GetSeFade(0)), fades.effects[0]);
  EXPECT_EQ(static_cast<const core::PercentFade&>(*GetSeFade(1)), fades.effects[1]);
  EXPECT_EQ(GetSeFade(1)->target, 0);
  EXPECT_EQ(GetSeFade(1)->volume_type, 1);
  GetBgmFade().Reset();
  ResetSeFades();
}

// An event queued after the save is gone again when the image loads, as a
// rollback over the frame that queued it must take it back.
TEST(BattleStateBlocks, AchievementQueueComesBackWithTheImage) {
  app::InstallBattleActivityKeeper();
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

  Btl_SetActivityCounters(nullptr);
  save::AchievementQueue_Reset();
}

// What this machine's player earned as the match ran (an online match's
// statistics, queued with the battle) is part of the battle's state but
// not of the match: its replay, which earns nothing, sums to the same
// match checksum.
TEST(BattleStateBlocks, TheAchievementQueueIsNoPartOfTheMatchChecksum) {
  app::InstallBattleActivityKeeper();
  save::AchievementQueue_Reset();
  std::vector<uint8_t> empty(kBtlStateBufferSize);
  const size_t empty_size = BtlState_Save(false, empty.data(), empty.size());
  ASSERT_GT(empty_size, 0u);
  save::AchievementQueue_QueueAdd(30, 1200);
  std::vector<uint8_t> queued(kBtlStateBufferSize);
  const size_t queued_size = BtlState_Save(false, queued.data(), queued.size());
  ASSERT_GT(queued_size, 0u);
  EXPECT_NE(BtlState_Checksum(empty.data(), empty_size), BtlState_Checksum(queued.data(), queued_size));
  EXPECT_EQ(BtlState_MatchChecksum(empty.data(), empty_size), BtlState_MatchChecksum(queued.data(), queued_size));
  Btl_SetActivityCounters(nullptr);
  save::AchievementQueue_Reset();
}

// The head-up display goes back with the battle (a rollback redraws it as
// it was); a battle without one writes a single byte, and a saved cockpit
// that meets no cockpit on load is read past.
TEST(BattleStateBlocks, CockpitComesBackWithTheImage) {
  app::InstallBattleActivityKeeper();
  // The display's block is written by the battle's presenter.
  const BtlHosts before = BtlProc_Hosts();
  BtlHosts hosts = before;
  hosts.presenter = &test_support::OfflinePresenter();
  BtlProc_SetHosts(hosts);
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
  Btl_SetActivityCounters(nullptr);

  // A presenter that keeps no display (the headless one) writes no block.
  BtlProc_SetHosts(before);
  hosts.presenter = HeadlessHosts().presenter;
  BtlProc_SetHosts(hosts);
  const size_t headless_n = BtlState_Save(false, image.data(), image.size());
  ASSERT_GT(headless_n, 0u);
  EXPECT_EQ(cockpit_span(image, headless_n).size, 0u);
  BtlProc_SetHosts(before);
}

}  // namespace
