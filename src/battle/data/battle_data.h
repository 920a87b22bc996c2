// Public header of src/battle/data (namespace battle).
// The battle's loaded data: what is read from the data files once and then
// only looked up while battles run (the character table, the knock-back
// vector table, the fighters' string tables, the stage list). It is kept
// apart from BattleState, the per-frame record: no frame changes it, no state
// image carries it, and every battle of the process reads the same copy.
// Reached through BtlData(); game thread only, but for the loaders, which
// write it while the game thread waits for them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "battle/data/chara_table.h"
#include "battle/data/chara_string.h"
#include "battle/data/stage_list.h"
#include "battle/data/vector_table.h"

namespace battle {

struct BtlLoadedData {
  // The characters' table (data/CharaTable.txt, or the entries the runner
  // fills in).
  CBtlCharaTable chara_table;
  // The knock-back vectors, hit stops and hit marks; null until loaded.
  // VectorTable_Load and VectorTable_Release make and free it (a test may
  // lend its own for a while and put the loaded one back).
  CBtlVectorTable* vector_table = nullptr;
  // Each player slot's fighter string table (its _string.txt).
  CBtlPcString pc_strings[12];
  // The stage list and the stage picked for the coming battle.
  BtlStageListState stages;
};

// The process's loaded data, made at its first use.
BtlLoadedData& BtlData();

}  // namespace battle
