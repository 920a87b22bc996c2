// The black between rounds, as the battle's records give it.
#include "battle_view/round_fades.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "battle/announcers.h"
#include "battle/battle_intro.h"
#include "battle/battle_result.h"
#include "battle/battle_state.h"
#include "battle/headless_hosts.h"
#include "battle/view.h"
#include "gfx/draw_list.h"
#include "support/queued_quads.h"

using namespace battle;

namespace {

CBtlAnnounce_Round CalledRound(int32_t frame) {
  CBtlAnnounce_Round round;
  round.has_holder = 1;
  round.active = 1;
  round.kind = 1;
  round.frame = frame;
  return round;
}

// 333 of 10000 a frame: black at the round's start, a frame of faint cover
// at its 30th, none from its 31st on, however long the round runs.
TEST(RoundFades, TheRoundComesOutOfBlackInThirtyFrames) {
  const struct {
    int32_t frame;
    int32_t alpha;
  } cases[] = {{0, 255}, {1, 247}, {15, 128}, {30, 1}, {31, 0}, {5400, 0}, {2147483647, 0}};
  for (const auto& c : cases) EXPECT_EQ(battle_view::RoundStartFadeAlpha(CalledRound(c.frame)), c.alpha) << c.frame;
}

// A round without a call never leaves its frame count at 0 behind a black
// screen: the training's rounds (no call), a lesson (no call built) and a
// call that is over show the battle.
TEST(RoundFades, RoundsWithoutACallAreNotCovered) {
  CBtlAnnounce_Round training = CalledRound(0);
  training.kind = -3;
  CBtlAnnounce_Round lesson = CalledRound(0);
  lesson.lesson_mode = 1;
  CBtlAnnounce_Round idle = CalledRound(0);
  idle.active = 0;
  for (const CBtlAnnounce_Round& round : {training, lesson, idle}) EXPECT_EQ(battle_view::RoundStartFadeAlpha(round), 0);
}

TEST(RoundFades, TheFinishFadeTakesItsColourAndAlpha) {
  BtlResultRecord r;
  EXPECT_EQ(battle_view::FinishFadeColour(r), 0u) << "no fade";
  r.fade_active = 0;
  r.fade_colour = 0xFF000000u;
  r.fade_alpha = 128;
  EXPECT_EQ(battle_view::FinishFadeColour(r), 0x80000000u) << "to black before the next round";
  r.fade_colour = 0xFFFFFFFFu;
  r.fade_alpha = 255;
  EXPECT_EQ(battle_view::FinishFadeColour(r), 0xFFFFFFFFu) << "to white into an arcade event";
}

// The covers drawn are those of the battle drawn: its finish fade, its
// round call and its intro, whatever the current battle holds.
TEST(RoundFades, TheCoversAreThoseOfTheBattleDrawn) {
  gfx::CDrawList::Create(gfx::GetDefaultDrawList(), 1600, 64);
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  const auto drawn = std::make_unique<BattleState>(HeadlessHosts());
  const BtlResultRecord kept = BtlResult_Get();
  BtlResult_Get().fade_active = 0;
  BtlResult_Get().fade_colour = 0xFFFFFFFFu;
  BtlResult_Get().fade_alpha = 255;
  battle_view::DrawRoundFades(BattleView(*drawn));
  EXPECT_TRUE(quads_test::QueuedQuads().empty()) << "the battle drawn covers nothing";
  BtlResult_Get() = kept;
  drawn->result.fade_active = 0;
  drawn->result.fade_colour = 0xFF000000u;
  drawn->result.fade_alpha = 64;
  drawn->ann_records.round = CalledRound(15);
  drawn->BtlIntro.fade_mode = kIntroFadeToBlack;
  drawn->BtlIntro.fade = kIntroFadeFull;
  battle_view::DrawRoundFades(BattleView(*drawn));
  std::vector<uint32_t> colours;
  for (const quads_test::QueuedQuad& q : quads_test::QueuedQuads()) colours.push_back(q.colour);
  std::sort(colours.begin(), colours.end());
  // The finish fade's, the round call's and the intro's.
  EXPECT_EQ(colours, (std::vector<uint32_t>{64u << 24, 128u << 24, 255u << 24}));
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
}

}  // namespace
