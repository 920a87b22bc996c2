// Versus matches under the rollback self-test at every check distance, with
// the battle view's head-up display in the state image as the game has it:
// across a knock-out that ends a round and the next round's set-up, a
// knock-out and a time-up that end the match, with the records taking the
// round ends and the match after every frame as the frame loop takes them.
// Each case plays once without a session up to its end, then runs the last
// stretch before and after the end again under the self-test: the session
// starts a few frames before the end from the state the plain run had there.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <ostream>
#include <string>
#include <vector>

#include "battle/battle_proc.h"
#include "battle/battle_round.h"
#include "battle/battle_setup.h"
#include "battle/battle_state.h"
#include "battle/battle_state_image.h"
#include "battle/objects/chara_data.h"
#include "battle/net_battle.h"
#include "battle/records/round_timer.h"
#include "battle/base/runner_input.h"
#include "battle_view/battle_pads.h"
#include "battle_view/battle_presenter.h"
#include "core/battle_setting.h"
#include "core/settings.h"
#include "hud/battle_cockpit.h"
#include "hud/cockpit_panels.h"
#include "input/pad_input.h"
#include "rollback/sync_test_backend.h"
#include "support/demo_battle.h"
#include "support/offline_presenter.h"
#include "support/self_test_session.h"
#include "support/use_host.h"

using namespace battle;

namespace {

// The versus records both sides start the match with: the plates under the
// gauges show them (wins, then losses and draws).
constexpr int32_t kWonBefore = 2, kPlayedBefore = 3, kDrawnBefore = 1;
// The self-test starts this many frames before the end and runs this many.
// The end's frame is the lead-in's last: with a lead-in that no distance
// from 2 to 8 divides, the stretch that distance steps again starts before
// the end and goes on past the records' take of it.
constexpr int32_t kLeadIn = 23, kStretch = 72;

enum class VersusEnd { kRound, kMatch };

struct VersusCase {
  const char* name;
  int32_t rounds_to_win;
  int32_t life_left;    // side 1's life as the fight starts
  int32_t frames_left;  // the round timer's, as the fight starts (0: as set)
  bool punch;           // player 1 walks in and punches; else both stand
  VersusEnd end;
  // A versus challenge session that ends when a side has won 3 matches in
  // a row, in which player 1 has won this many: the take counts the match
  // into the run of wins and the last match's record too.
  int32_t run_before = -1;
};

void PrintTo(const VersusCase& c, std::ostream* os) { *os << c.name; }

struct KeptFrame {
  std::vector<uint8_t> image;
  int32_t round_ends_taken = 0, matches_taken = 0;
};

battle::FrameInput VersusInput(const char* p1) {
  battle::FrameInput in;
  std::string reason;
  EXPECT_TRUE(ParsePlayerInput(p1, &in.players[0], &reason)) << reason;
  EXPECT_TRUE(ParsePlayerInput("5", &in.players[1], &reason)) << reason;
  return in;
}

// Player 1's input on fight frame f: walking in, a punch every 25 frames.
battle::FrameInput VersusPlayerOne(const VersusCase& c, int64_t f) {
  if (!c.punch) return VersusInput("5");
  return VersusInput(f >= 40 && f % 25 == 15 ? "6A" : "6");
}

// What the records take after a frame, as the frame loop takes it.
void TakeAsTheFrameLoop() {
  BtlRound_TakeRoundEnds();
  BtlMatch_TakeHandOver(nullptr);
}

bool VersusEnded(const VersusCase& c) {
  return c.end == VersusEnd::kRound ? BtlState().ledger.round_ends > 0 : BtlState().ledger.matches > 0;
}

void ResetVersusRecords(const VersusCase& c) {
  for (CBtlPcInfo& info : BtlState().BtlPcInfo) {
    info.vs_won = kWonBefore;
    info.vs_played = kPlayedBefore;
    info.vs_drawn = kDrawnBefore;
    info.vs_streak = info.best_counter = 0;
  }
  BtlState().BtlPcInfo[0].best_counter = std::max(c.run_before, 0);
}

class VersusSelfTest : public ::testing::TestWithParam<VersusCase> {
 protected:
  void SetUp() override {
    kept_settings_ = core::GetSystemSettings().Battle;
    core::GetSystemSettings().Battle.VsRounds = GetParam().rounds_to_win;
    if (GetParam().run_before >= 0) {
      core::GetSystemSettings().Battle.VsWinLimit = 2;
      BtlState().BtlMatchWords.versus_challenge = 1;
    }
    core::g_BtlSetting.SetMode(1, core::kSinglePlayNone);
    BtlState().BtlSessionWords.online = BtlState().BtlSessionWords.stats_off = 0;
    BtlMatch_ClearHandOver();
    ResetVersusRecords(GetParam());
    // The windowed presenter, whose display's state rides in the images.
    test_support::UseHost(&battle::BtlHosts::presenter, &test_support::OfflinePresenter());
  }
  void TearDown() override {
    CloseRollbackSession();
    hud::Cockpit_Destroy();
    test_support::UseHost(&battle::BtlHosts::presenter, nullptr);
    BtlMatch_ClearHandOver();
    BtlState().BtlMatchWords.versus_challenge = 0;
    core::g_BtlSetting.SetMode(0, 0);
    core::GetSystemSettings().Battle = kept_settings_;
  }
  core::BattleSettings kept_settings_;
};

TEST_P(VersusSelfTest, EveryDistanceStepsTheEndAgainAsItWas) {
  const VersusCase& c = GetParam();
  DemoBattle b;
  ASSERT_TRUE(b.Start());
  BtlState().PlayerData[1].hp = c.life_left;
  if (c.frames_left > 0) RoundTimer_Get().framesLeft = c.frames_left;
  // The plain run, keeping the frames before the end as the self-test
  // starts from them.
  std::deque<KeptFrame> kept;
  int64_t f = 0;
  for (; f < 3000 && !VersusEnded(c); ++f) {
    kept.push_back({b.Save(), BtlState().round_ends_taken, BtlState().matches_taken});
    if (kept.size() > static_cast<size_t>(kLeadIn)) kept.pop_front();
    b.Step(VersusPlayerOne(c, f));
    TakeAsTheFrameLoop();
  }
  ASSERT_TRUE(VersusEnded(c)) << "the case never ends";
  ASSERT_EQ(kept.size(), static_cast<size_t>(kLeadIn));
  const int64_t start = f - kLeadIn;
  for (int32_t distance = 1; distance <= 8; ++distance) {
    SCOPED_TRACE("distance " + std::to_string(distance));
    ASSERT_TRUE(b.Load(kept.front().image));
    BtlState().round_ends_taken = kept.front().round_ends_taken;
    BtlState().matches_taken = kept.front().matches_taken;
    ResetVersusRecords(c);
    NetBattleStartOptions options;
    options.check_distance = distance;
    ASSERT_TRUE(StartSelfTestSession(options));
    int32_t result = 0;
    bool ended = false;
    for (int64_t g = start; g < start + kStretch && result == 0; ++g) {
      battle_view::FeedFrameInput(VersusPlayerOne(c, g));
      input::UpdatePadInputsStep(1);
      Btl_SetFrameInput(battle_view::ReadBattlePads());
      NetBattle_Idle();
      result = NetBattle_AddAndSyncInput();
      TakeAsTheFrameLoop();
      ended = ended || VersusEnded(c);
      ASSERT_EQ(result, 0) << "fight frame " << g << ": " << NetBattle_SyncError();
    }
    EXPECT_TRUE(ended);
    const auto* self_test = dynamic_cast<rollback::SyncTestBackend*>(NetBattle_Session());
    ASSERT_NE(self_test, nullptr);
    EXPECT_GT(self_test->frames_verified(), kStretch - 2 * distance);
    CloseRollbackSession();
    // The plates went on showing the records the match started with; the
    // decided match is counted once, into the winner's and the loser's.
    const hud::CBattleCockpit* cockpit = hud::Cockpit_Get();
    ASSERT_NE(cockpit, nullptr);
    EXPECT_EQ(cockpit->PlayerInfo(0)->wins, kWonBefore);
    EXPECT_EQ(cockpit->PlayerInfo(1)->progress_total, kDrawnBefore);
    if (c.end == VersusEnd::kMatch) {
      EXPECT_EQ(BtlState().BtlPcInfo[0].vs_won, kWonBefore + 1);
      EXPECT_EQ(BtlState().BtlPcInfo[1].vs_played, kPlayedBefore + 1);
      if (c.run_before >= 0) {
        EXPECT_EQ(BtlState().BtlPcInfo[0].best_counter, c.run_before + 1);
      }
    } else {
      EXPECT_EQ(BtlState().ledger.matches, 0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ends, VersusSelfTest,
    ::testing::Values(VersusCase{"KnockOutEndsTheFirstRound", 2, 1500, 0, true, VersusEnd::kRound},
                      VersusCase{"KnockOutEndsTheMatch", 1, 1500, 0, true, VersusEnd::kMatch},
                      VersusCase{"TimeUpEndsTheMatch", 1, 5000, 90, false, VersusEnd::kMatch},
                      VersusCase{"KnockOutEndsAChallengersMatch", 1, 1500, 0, true, VersusEnd::kMatch, 1}),
    [](const ::testing::TestParamInfo<VersusCase>& info) { return std::string(info.param.name); });

}  // namespace
