// Whole demo battles with the computer on both sides: the demo fighters'
// AI walks, punches, guards and uses the special move; the same seed is the
// same battle, and a rollback over the CPU's decisions lands where the
// straight run did. The golden file keeps the checksums of one battle:
// rewrite it after a meant change with
//   BATTLE_WRITE_GOLDEN=1 build/test/tests/cpu/cpu_tests --gtest_filter='*Golden*'
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "battle/battle_state_image.h"
#include "battle/chara_data.h"
#include "battle/chara_input.h"
#include "battle/pc_after_image.h"
#include "battle/rand_state.h"
#include "cpu/btl_com.h"
#include "cpu/cpu_controller.h"
#include "demo_battle.h"
#include "select/fighter_load.h"

namespace {

// A demo battle of two computer players, with the CPU block in the image.
class CpuBattle {
 public:
  explicit CpuBattle(int32_t seed) {
    // A fighter's after-image trail keeps its range and delay through the
    // reset between battles, so a battle that follows one with a lunge saves
    // other bytes than the process's first; every battle here starts from
    // the same trail.
    for (PLAYER_DATA& p : g_PlayerData) {
      PcAfterImage_Clear(&p.after_image);
      p.after_image.range = 0;
    }
    SetQuickBattleCpuSides(3);
    cpu::InstallCpuController();
    BtlState_SetHostBlock(kBtlBlockCpuControllers,
                          {cpu::BtlCom_SaveState, cpu::BtlCom_LoadState, cpu::BtlCom_CheckState,
                           cpu::BtlCom_ResetAllReaders});
    started_ = battle_.Start();
    MasterRandSeed(seed);
  }
  ~CpuBattle() {
    SetQuickBattleCpuSides(0);
    Input_SetCpuSource(nullptr);
    BtlState_SetHostBlock(kBtlBlockCpuControllers, {});
  }
  bool started() const { return started_; }
  DemoBattle& battle() { return battle_; }
  // Frames with nobody at the pads; the checksum after each.
  std::vector<uint64_t> Run(int32_t frames) {
    std::vector<uint64_t> sums;
    for (int32_t f = 0; f < frames; ++f) {
      battle_.Step(battle::FrameInput{});
      sums.push_back(battle_.Checksum());
      for (int32_t s = 0; s < 2; ++s) moves_[s].insert(g_PlayerData[s].move.name);
    }
    return sums;
  }
  const std::set<std::string>& Moves(int32_t side) const { return moves_[side]; }

 private:
  DemoBattle battle_;
  bool started_ = false;
  std::set<std::string> moves_[2];
};

std::string GoldenPath() { return std::string(GAME_SOURCE_DIR) + "/tests/cpu/data/cpu_battle_checksums.txt"; }

constexpr int32_t kGoldenFrames = 420;

TEST(CpuBattle, CpuAgainstCpuPlaysItsSkillsAndMatchesTheGoldenFile) {
  std::vector<uint64_t> sums;
  {
    CpuBattle b(24);
    ASSERT_TRUE(b.started());
    ASSERT_EQ(g_PlayerData[0].control_kind, 1);
    ASSERT_EQ(g_PlayerData[1].control_kind, 1);
    ASSERT_NE(cpu::BtlCom_GetSlot(0)->GetReader(), nullptr);
    EXPECT_EQ(cpu::BtlCom_GetSlot(0)->GetReader()->active, 1) << "the demo AI file did not load";
    const int32_t start_gap = g_PlayerData[1].pos_x - g_PlayerData[0].pos_x;
    sums = b.Run(kGoldenFrames);
    // They walked in, punched and lunged; somebody got hit.
    EXPECT_LT(g_PlayerData[1].pos_x - g_PlayerData[0].pos_x, start_gap);
    for (int32_t s = 0; s < 2; ++s) {
      SCOPED_TRACE(s);
      EXPECT_TRUE(b.Moves(s).count("Mv_WalkFront"));
      EXPECT_TRUE(b.Moves(s).count("Mv_5A"));
    }
    EXPECT_TRUE(b.Moves(0).count("Mv_Skill236A") || b.Moves(1).count("Mv_Skill236A"));
    EXPECT_LT(std::min(g_PlayerData[0].hp, g_PlayerData[1].hp), 10000);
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

}  // namespace
