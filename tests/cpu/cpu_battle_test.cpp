// Whole demo battles with the computer on both sides: the demo fighters'
// AI walks, punches, guards and uses the special move; the same seed is the
// same battle, and a rollback over the CPU's decisions lands where the
// straight run did. The golden file keeps the checksums of one battle:
// rewrite it after a meant change with
//   BATTLE_WRITE_GOLDEN=1 build/test/tests/cpu/cpu_tests --gtest_filter='*Golden*'
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "battle/battle_finish.h"
#include "battle/battle_proc.h"
#include "battle/net_battle.h"
#include "battle/net_battle_start.h"
#include "battle/base/runner_input.h"
#include "battle/battle_result.h"
#include "battle/battle_setup.h"
#include "battle/battle_state_image.h"
#include "battle/battle_words.h"
#include "battle/hits/chara_bound.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/chara_frame.h"
#include "battle/input/chara_input.h"
#include "battle/records/frame_input.h"
#include "battle/objects/pc_after_image.h"
#include "battle/records/battle_random.h"
#include "battle_view/battle_pads.h"
#include "cpu/btl_com.h"
#include "core/mode_words.h"
#include "core/settings.h"
#include "cpu/cpu_controller.h"
#include "input/pad_input.h"
#include "rollback/sync_test_backend.h"
#include "support/cpu_host.h"
#include "support/demo_battle.h"
#include "battle/records/round_timer.h"
#include "select/fighter_load.h"
#include "battle/battle_state.h"
#include "support/self_test_session.h"

using namespace selection;
using namespace core;
using namespace battle;

namespace {

// A demo battle of two computer players, with the CPU block in the image.
class CpuBattle {
 public:
  explicit CpuBattle(int32_t seed) {
    // A fighter's after-image trail keeps its range and delay through the
    // reset between battles, so a battle that follows one with a lunge saves
    // other bytes than the process's first; every battle here starts from
    // the same trail.
    for (PLAYER_DATA& p : BtlState().PlayerData) {
      PcAfterImage_Clear(&p.after_image);
      p.after_image.range = 0;
    }
    SetQuickBattleCpuSides(3);
    started_ = battle_.Start();
    MasterRandSeed(seed);
  }
  ~CpuBattle() {
    SetQuickBattleCpuSides(0);
  }
  bool started() const { return started_; }
  DemoBattle& battle() { return battle_; }
  // Frames with nobody at the pads; the checksum after each.
  std::vector<uint64_t> Run(int32_t frames) {
    std::vector<uint64_t> sums;
    for (int32_t f = 0; f < frames; ++f) {
      battle_.Step(battle::FrameInput{});
      sums.push_back(battle_.Checksum());
      gaps_.push_back(std::abs(BtlState().PlayerData[1].pos_x - BtlState().PlayerData[0].pos_x));
      for (int32_t s = 0; s < 2; ++s) {
        moves_[s].insert(BtlState().PlayerData[s].move.name);
        const CHARA_STATUS_REC& r = BtlState().PlayerData[s].guard_rec;
        if (r.words[CHARA_STATUS_REC::kBoundKind] != 0 && r.words[CHARA_STATUS_REC::kGuardMarker] != 0)
          guarded_[s] = true;
      }
    }
    return sums;
  }
  const std::set<std::string>& Moves(int32_t side) const { return moves_[side]; }
  // The distance between the fighters after each frame.
  const std::vector<int32_t>& Gaps() const { return gaps_; }
  // Whether the side was ever in guard stun: it guarded an attack.
  bool Guarded(int32_t side) const { return guarded_[side]; }

 private:
  cpu::CpuController controller_{battle::BtlState()};
  test_support::WithCpuHost cpu_host_{controller_};
  DemoBattle battle_;
  bool started_ = false;
  std::set<std::string> moves_[2];
  std::vector<int32_t> gaps_;
  bool guarded_[2] = {};
};

std::string GoldenPath() { return std::string(GAME_SOURCE_DIR) + "/tests/cpu/data/cpu_battle_checksums.txt"; }

constexpr int32_t kGoldenFrames = 420;

TEST(CpuBattle, CpuAgainstCpuPlaysItsSkillsAndMatchesTheGoldenFile) {
  std::vector<uint64_t> sums;
  {
    // A seed whose battle shows every kind of play within the frames (the
    // CPUs start from it once the round call lets them go).
    CpuBattle b(1);
    ASSERT_TRUE(b.started());
    ASSERT_EQ(BtlState().PlayerData[0].control_kind, 1);
    ASSERT_EQ(BtlState().PlayerData[1].control_kind, 1);
    ASSERT_NE(cpu::BtlCom_GetSlot(battle::BtlState(), 0)->GetReader(), nullptr);
    EXPECT_EQ(cpu::BtlCom_GetSlot(battle::BtlState(), 0)->GetReader()->active, 1) << "the demo AI file did not load";
    sums = b.Run(kGoldenFrames);
    // A quick battle is the first stage of a single-player run.
    EXPECT_EQ(cpu::BtlCom_GetSlot(battle::BtlState(), 0)->GetReader()->stageIndex, 0);
    // They walked in, punched, guarded and lunged; somebody got hit. (They
    // start at their start positions, but the computer walks in as soon as
    // the round call lets the fighters take their round-start moves, before
    // the frames counted here: the frames start with them close, pushed
    // apart by their bodies, and walking in shows as closing again after
    // the widest gap.)
    const std::vector<int32_t>& gaps = b.Gaps();
    const auto widest = std::max_element(gaps.begin(), gaps.end());
    EXPECT_LE(*std::min_element(widest, gaps.end()), *widest - 16 * 128);
    for (int32_t s = 0; s < 2; ++s) {
      SCOPED_TRACE(s);
      EXPECT_TRUE(b.Moves(s).count("Mv_WalkFront"));
      EXPECT_TRUE(b.Moves(s).count("Mv_5A"));
    }
    EXPECT_TRUE(b.Moves(0).count("Mv_Skill236A") || b.Moves(1).count("Mv_Skill236A"));
    EXPECT_TRUE(b.Guarded(0) || b.Guarded(1)) << "nobody guarded an attack";
    EXPECT_LT(std::min(BtlState().PlayerData[0].hp, BtlState().PlayerData[1].hp), 10000);
  }
  if (std::getenv("BATTLE_WRITE_GOLDEN") != nullptr) {
    std::FILE* f = std::fopen(GoldenPath().c_str(), "w");
    ASSERT_NE(f, nullptr);
    for (size_t i = 0; i < sums.size(); ++i) std::fprintf(f, "%zu %016" PRIx64 "\n", i + 1, sums[i]);
    std::fclose(f);
    GTEST_SKIP() << "golden file written";
  }
  std::ifstream in(GoldenPath());
  ASSERT_TRUE(in) << GoldenPath();
  size_t frame = 0;
  std::string hex;
  for (size_t i = 0; i < sums.size(); ++i) {
    ASSERT_TRUE(in >> frame >> hex) << "the golden file ends at frame " << i;
    char mine[17];
    std::snprintf(mine, sizeof mine, "%016" PRIx64, sums[i]);
    ASSERT_EQ(hex, mine) << "first difference at frame " << frame;
  }
}

// Every way into a battle puts the fighters at their start positions: the
// battle's creation places each side's fighter its "StartPosition" left or
// right of the centre, facing the other, whether the computer or the pads
// play it, and the next round of a match puts them back there.
TEST(CpuBattle, EveryBattleStartsTheFightersAtTheirStartPositions) {
  for (const int32_t cpu_sides : {0, 3}) {
    SCOPED_TRACE(cpu_sides);
    SetQuickBattleCpuSides(cpu_sides);
    cpu::CpuController controller{battle::BtlState()};
    std::optional<test_support::WithCpuHost> cpu_host;
    if (cpu_sides != 0) cpu_host.emplace(controller);
    {
      DemoBattle b;
      ASSERT_TRUE(b.Start("demo_a", "demo_b", GAME_DATA_ROOT, false));
      for (const bool next_round : {false, true}) {
        SCOPED_TRACE(next_round);
        if (next_round) {
          // The fighters moved; the finish sequence hands over the next round.
          BtlState().PlayerData[0].pos_x = 40 * 128;
          BtlState().PlayerData[1].pos_x = 90 * 128;
          BtlRound_SetRoundEndAction(kNextReentry);
          SceneEntryCode = 1;
          b.Step(battle::FrameInput{});
        }
        for (int32_t side = 0; side < 2; ++side) {
          const PLAYER_DATA& p = BtlState().PlayerData[side];
          ASSERT_NE(p.status, nullptr);
          const int32_t x = p.status->words[CHARA_STATUS::kStartPosition] * 128;
          EXPECT_GT(x, 0);
          EXPECT_EQ(p.pos_x, side == 0 ? -x : x) << side;
          EXPECT_EQ(p.pos_y, 0) << side;
          EXPECT_EQ(static_cast<int32_t>(p.muki), side) << side;
        }
      }
    }
    SetQuickBattleCpuSides(0);
  }
}

// The same seed is the same battle, another seed another one; a battle saved
// and loaded in the middle of the CPUs' skills goes on as it did.
TEST(CpuBattle, SeedsRepeatAndRollbackLandsWhereTheRunDid) {
  constexpr int32_t kFrames = 200;
  std::set<uint64_t> ends;
  for (int32_t seed : {3, 11}) {
    SCOPED_TRACE(seed);
    std::vector<uint64_t> first;
    {
      CpuBattle b(seed);
      ASSERT_TRUE(b.started());
      first = b.Run(kFrames);
    }
    CpuBattle b(seed);
    ASSERT_TRUE(b.started());
    std::vector<uint64_t> second = b.Run(120);
    const std::vector<uint8_t> image = b.battle().Save();
    b.Run(15);
    ASSERT_TRUE(b.battle().Load(image));
    const std::vector<uint64_t> rest = b.Run(kFrames - 120);
    second.insert(second.end(), rest.begin(), rest.end());
    EXPECT_EQ(first, second);
    ends.insert(first.back());
  }
  EXPECT_EQ(ends.size(), 2u) << "two seeds played the same battle";
}

// A round starts every CPU from rest with the new round's situation in its
// record, and the CPU plays at the level the battle settings give for the
// mode unless the shell fixes one.
TEST(CpuBattle, RoundStartRefreshesTheRecordAndTheSettingsGiveTheLevel) {
  const BattleSettings saved_settings = GetSystemSettings().Battle;
  const CBtlSetting saved_mode = g_BtlSetting;
  g_BtlSetting.game_mode = 1;  // versus: the settings' level as it stands
  GetSystemSettings().Battle.CpuLevel = 0;
  {
    CpuBattle b(5);
    ASSERT_TRUE(b.started());
    const cpu::CBtlComDat_Reader* r = cpu::BtlCom_GetSlot(battle::BtlState(), 0)->GetReader();
    ASSERT_NE(r, nullptr);
    // The height to the enemy is signed: the own height minus the enemy's,
    // whichever is higher.
    for (const int32_t rise : {-40000, 25000}) {
      CHARA_DATA& f = BtlState().PlayerData[0];
      CHARA_DATA& e = BtlState().PlayerData[1];
      const int32_t kept = f.pos_y;
      f.pos_y = e.pos_y + e.ofs_y - f.ofs_y + rise;
      cpu::CBtlComDat_Reader probe;
      probe.UpdateSituation(&f);
      EXPECT_EQ(probe.status.GetELenY(), rise);
      f.pos_y = kept;
    }
    // Before the first frame the record already shows the fighter standing
    // in its entrance move, at full health (a reset alone shows no posture).
    EXPECT_EQ(r->status.CheckPosState(1), 1);
    EXPECT_EQ(r->status.GetHPP(), 100);
    // The battle's six start-up frames already ran the CPU's first
    // decisions: a skill is under way, not ended.
    EXPECT_EQ(r->skillEnd, 0);
    b.Run(1);
    EXPECT_EQ(r->level, 0);
    EXPECT_EQ(r->stageIndex, -1) << "a versus battle is no stage of a single-player run";
    cpu::Cpu_SetLevel(3);
    b.Run(1);
    EXPECT_EQ(r->level, 3);
    cpu::Cpu_SetLevel(-1);
    b.Run(1);
    EXPECT_EQ(r->level, 0);
    // An arcade run grows harder by its stage, unless its variant keeps the
    // stored set-up.
    const CBtlSetting saved_setting = g_BtlSetting;
    const int32_t saved_route = BtlState().BtlPcInfo[0].route_index;
    g_BtlSetting.SetMode(0, kSinglePlayNormal);
    g_BtlSetting.main_side = 0;
    BtlState().BtlPcInfo[0].route_index = 3;
    b.Run(1);
    EXPECT_EQ(r->stageIndex, 3);
    g_BtlSetting.arcade_variant[1] = 1;
    b.Run(1);
    EXPECT_EQ(r->stageIndex, -1) << "the stored set-up";
    BtlState().BtlPcInfo[0].route_index = saved_route;
    g_BtlSetting = saved_setting;
  }
  g_BtlSetting = saved_mode;
  GetSystemSettings().Battle = saved_settings;
}

// A reversal in a whole battle: while side 1's fighter reels from a hit its
// reversal code is set to the lunge's entry, and the lunge is the first
// move it makes once free.
TEST(CpuBattle, AReversalCodeLungesOnTheFirstFreeFrame) {
  CpuBattle b(3);
  ASSERT_TRUE(b.started());
  const PLAYER_DATA& fighter = BtlState().PlayerData[1];
  cpu::CBtlComDat_Reader* r = cpu::BtlCom_GetSlot(battle::BtlState(), 1)->reader.get();
  ASSERT_NE(r, nullptr);
  int32_t f = 0;
  for (; f < 900 && (Btl_GetRoundCallState() != kMoveModeEnable || Chara_IsMoveAble(&fighter) || !Chara_IsInBound(&fighter)); ++f) b.Run(1);
  ASSERT_TRUE(Chara_IsInBound(&fighter)) << "side 1 was never hit";
  // Command 1, no direction: demo_b's lunge.
  const std::string reel = fighter.move.name;
  r->reversalCode = 100000;
  for (f = 0; f < 120 && fighter.move.name == reel; ++f) {
    EXPECT_EQ(r->reversalCode, 100000) << "kept while reeling";
    b.Run(1);
  }
  EXPECT_EQ(fighter.move.name, "Mv_Skill236A") << "the first move after the " << reel;
  EXPECT_EQ(r->reversalCode, 0);
}

// Whole matches, computer against computer, with nobody at the pads: each
// seed is fought to its result twice. The settings shorten the matches (one
// round to win, the 45-second timer, the highest damage; the fighters begin
// at a third of their health) so that twenty of them stay cheap under the
// sanitizers; a round that times out still ends.
class ShortMatchSettings {
 public:
  ShortMatchSettings() : saved_(GetSystemSettings().Battle) {
    BattleSettings& b = GetSystemSettings().Battle;
    b.Rounds = b.VsRounds = 1;
    b.RoundTime = b.VsRoundTime = 0;
    b.DamageLevel = 4;
  }
  ~ShortMatchSettings() { GetSystemSettings().Battle = saved_; }
  ShortMatchSettings(const ShortMatchSettings&) = delete;
  ShortMatchSettings& operator=(const ShortMatchSettings&) = delete;

 private:
  BattleSettings saved_;
};

struct CpuMatchEnd {
  int64_t frames = 0;
  int32_t winner = -2;  // -2: still running when the limit came
  uint64_t checksum = 0;
};

// One round of the short settings runs 45 seconds at most; a match that has
// not ended after several such rounds has stalled.
constexpr int64_t kMatchFrameLimit = 5 * kRoundTimerSeconds[0] * 60;

// A match from its seed: the battle as it stood when it began (its state
// image), with the seed's generator. All a battle is lies in its image, so
// this is the match a fresh start with that seed fights (the seed test above
// starts afresh), without loading the fighters forty times.
CpuMatchEnd PlayCpuMatch(CpuBattle& b, const std::vector<uint8_t>& start, int32_t seed) {
  CpuMatchEnd end;
  EXPECT_TRUE(b.battle().Load(start));
  MasterRandSeed(seed);
  // Both begin at a third of their health: the same fight to a knock-out
  // in a third of the frames.
  for (int32_t s = 0; s < 2; ++s) {
    PLAYER_DATA& p = BtlState().PlayerData[s];
    p.hp /= 3;
    p.hp_source = std::min(p.hp_source, p.hp);
  }
  while (end.frames < kMatchFrameLimit && !BtlRound_IsMatchOver()) {
    b.battle().Step(battle::FrameInput{});
    ++end.frames;
  }
  if (BtlRound_IsMatchOver()) end.winner = BtlResult_Get().winner;
  end.checksum = b.battle().Checksum();
  return end;
}

TEST(CpuMatch, TwentySeedsEachFoughtToItsResultTwiceAlike) {
  ShortMatchSettings settings;
  CpuBattle b(0);
  ASSERT_TRUE(b.started());
  const std::vector<uint8_t> start = b.battle().Save();
  std::set<uint64_t> ends;
  int32_t decided = 0;
  for (int32_t seed = 100; seed < 120; ++seed) {
    SCOPED_TRACE(seed);
    const CpuMatchEnd first = PlayCpuMatch(b, start, seed);
    ASSERT_NE(first.winner, -2) << "the match stalled: not over after " << first.frames << " frames";
    ASSERT_GT(first.frames, 0);
    const CpuMatchEnd second = PlayCpuMatch(b, start, seed);
    EXPECT_EQ(second.frames, first.frames);
    EXPECT_EQ(second.winner, first.winner);
    EXPECT_EQ(second.checksum, first.checksum);
    ends.insert(first.checksum);
    if (first.winner >= 0) ++decided;
    std::printf("seed %d: %lld frames, winner %d\n", seed, static_cast<long long>(first.frames), first.winner);
  }
  EXPECT_EQ(ends.size(), 20u) << "two seeds played the same match";
  EXPECT_GT(decided, 0) << "no match had a winner";
}

// Whole matches, computer against computer, under the rollback self-test:
// every few frames the session loads the state of a few frames back and
// steps them again, and every frame stepped again must come out as it did
// the first time, to the match's end. A table spreads the levels 0 to 4 and
// the check distances 1 to 8 over a few matches, with the fighters in either
// order (each is a short match, as above).
struct SelfTestedMatch {
  const char* side0;
  const char* side1;
  int32_t level;
  int32_t distance;
  int32_t seed;
};

class CpuMatchUnderSelfTest : public ::testing::TestWithParam<SelfTestedMatch> {};

TEST_P(CpuMatchUnderSelfTest, RunsToTheMatchsEndWithoutMismatch) {
  const SelfTestedMatch& c = GetParam();
  ShortMatchSettings settings;
  cpu::Cpu_SetLevel(c.level);
  for (PLAYER_DATA& p : BtlState().PlayerData) {
    PcAfterImage_Clear(&p.after_image);
    p.after_image.range = 0;
  }
  SetQuickBattleCpuSides(3);
  cpu::CpuController controller{battle::BtlState()};
  test_support::WithCpuHost cpu_host(controller);
  {
    DemoBattle b;
    ASSERT_TRUE(b.Start(c.side0, c.side1));
    MasterRandSeed(c.seed);
    for (int32_t s = 0; s < 2; ++s) {
      PLAYER_DATA& p = BtlState().PlayerData[s];
      p.hp /= 3;
      p.hp_source = std::min(p.hp_source, p.hp);
    }
    NetBattleStartOptions options;
    options.check_distance = c.distance;
    ASSERT_TRUE(StartSelfTestSession(options));
    int64_t frames = 0;
    int32_t result = 0;
    while (result == 0 && frames < kMatchFrameLimit && !BtlRound_IsMatchOver()) {
      battle_view::FeedFrameInput(battle::FrameInput{});
      input::UpdatePadInputsStep(1);
      Btl_SetFrameInput(battle_view::ReadBattlePads());
      NetBattle_Idle();
      result = NetBattle_AddAndSyncInput();
      ++frames;
    }
    const std::string error = NetBattle_SyncError();
    const auto* self_test = dynamic_cast<rollback::SyncTestBackend*>(NetBattle_Session());
    const int32_t verified = self_test != nullptr ? self_test->frames_verified() : 0;
    CloseRollbackSession();
    EXPECT_EQ(result, 0) << "frame " << frames << ": " << error;
    EXPECT_TRUE(BtlRound_IsMatchOver()) << "not over after " << frames << " frames";
    EXPECT_GT(verified, frames - 2 * c.distance);
  }
  cpu::Cpu_SetLevel(-1);
  SetQuickBattleCpuSides(0);
}

INSTANTIATE_TEST_SUITE_P(
    LevelsAndDistances, CpuMatchUnderSelfTest,
    ::testing::Values(SelfTestedMatch{"demo_a", "demo_b", 0, 1, 201}, SelfTestedMatch{"demo_b", "demo_a", 1, 3, 202},
                      SelfTestedMatch{"demo_a", "demo_b", 2, 5, 203}, SelfTestedMatch{"demo_b", "demo_a", 3, 7, 204},
                      SelfTestedMatch{"demo_a", "demo_b", 4, 8, 205}, SelfTestedMatch{"demo_b", "demo_a", 4, 2, 206},
                      SelfTestedMatch{"demo_a", "demo_b", 3, 4, 207}, SelfTestedMatch{"demo_b", "demo_a", 2, 6, 208}),
    [](const ::testing::TestParamInfo<SelfTestedMatch>& info) {
      return std::string(info.param.side0) + "_" + info.param.side1 + "_level" + std::to_string(info.param.level) +
             "_distance" + std::to_string(info.param.distance);
    });

}  // namespace
