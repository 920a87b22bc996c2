// Public header of src/cpu (namespace cpu).
// The fixed tables of the decision step, by CPU level (0 easiest to 4
// hardest) and by stage of a single-player run (0 the first). A level
// outside 0..4 takes no level adjustment; stages 10 and on take the "late"
// values.
#pragma once

#include <cstdint>

namespace cpu {

// Percent chance that a move's request for the next move is honoured; a
// failed chain ends the skill. Above 100 always chains.
inline constexpr int32_t kChainChanceByLevel[5] = {70, 85, 90, 125, 145};
inline constexpr int32_t kChainStagePenalty[10] = {60, 56, 52, 42, 38, 34, 24, 20, 16, 0};
inline constexpr int32_t kChainStagePenaltyLate = 10;
// Added to a skill's fail percentage ("lotfailedavg").
inline constexpr int32_t kFailBonusByLevel[5] = {20, 15, 0, -5, -10};
inline constexpr int32_t kFailStageBonus[10] = {20, 15, 10, 8, 5, 2, 0, 0, 0, 0};
inline constexpr int32_t kFailStageBonusLate = 10;
// Percent of a skill's "lotwait" before it may be drawn again.
inline constexpr int32_t kLotWaitPercentByLevel[5] = {200, 150, 100, 90, 80};
inline constexpr int32_t kLotWaitPercentByStage[10] = {150, 140, 120, 110, 100, 100, 100, 100, 100, 100};
// The idle skill's (skill 0) move waits: base + draw(spread).
inline constexpr int32_t kIdleWaitBaseByLevel[5] = {20, 8, 0, 0, 0};
inline constexpr int32_t kIdleWaitSpreadByLevel[5] = {20, 10, 0, 0, 0};
// The guard roll: percent of "guardavg" by level, then added by stage.
inline constexpr int32_t kGuardPercentByLevel[5] = {50, 80, 100, 110, 120};
inline constexpr int32_t kGuardStageBonus[10] = {-25, -20, -12, -8, 0, 0, 0, 2, 3, 5};
inline constexpr int32_t kGuardStageBonusLate = 10;
// Percent chance of each recovery choice being taken at all.
inline constexpr int32_t kRecoveryOddsByLevel[5] = {100, 100, 100, 95, 90};

// A bad position (a skill or move index outside the set) is reset to skill
// 0, move 0 and tried again at most this many times a frame.
inline constexpr int32_t kPositionPasses = 33;

// The chain chance of a level at a stage (-1: no single-player run).
int32_t ComChainChance(int32_t level, int32_t stage);

}  // namespace cpu
