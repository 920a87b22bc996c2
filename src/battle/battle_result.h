// The battle's result record: how the last round finished and who won. The
// finish sequence and the result screens fill it when they are built; until
// then the battle set-up only resets it, at the start of every battle and
// every new match.
#pragma once

#include <cstdint>

struct BtlResultRecord {
  int32_t finish_kind = 0;
  int32_t winner = -1;       // the winning side; -1: no winner yet
  uint8_t result_flag = 0;   // the result's first flag
  int32_t stage_count = 0;   // stages fought in the mode's route
  uint8_t in_use[2] = {0, 0};
  int32_t chara[2] = {0, 0};
  int32_t stage_value[2] = {0, 0};  // each side's stage reached
  int32_t finish_state = 0;  // 0: no finish under way
  int32_t frames_since_finish = 0;
  int32_t finish_count = 0;
};
BtlResultRecord& BtlResult_Get();
// Every field to its reset value.
void BtlResult_Reset();
