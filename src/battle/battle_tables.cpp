/*
 * Loads and releases the two tables the fighters share. A failed bound effect load is only passed
 * on in the result, while a failed vector load may put an empty table in place.
 */
#include "battle/battle_tables.h"

#include <cstdio>

#include "battle/hits/bound_effect_table.h"
#include "battle/data/vector_table.h"
#include "core/script_host.h"
#include "battle/battle_state.h"

namespace battle {

using namespace core;

bool BattleTables_Load(const char* vector_path, const char* bound_path) {
  const bool vectors = VectorTable_Load(vector_path);
  // With an earlier table still in place no empty one is made, though the result is false all the
  // same.
  if (!vectors && BtlVectorTable() == nullptr) {
    // An empty table still answers every lookup (nothing found) and carries
    // the built-in hit marks.
    CSquirrel vm(1024);
    auto* table = new CBtlVectorTable;
    table->ReadText(&vm, "local no_vector_table = 0;");
    BtlVectorTable() = table;
    std::fprintf(stderr, "VectorTable: \"%s\": battles run without knock-back vectors or hit stops\n",
                 vector_path);
  }
  const bool bounds = BtlState().PcBoundEff.Load(bound_path);
  return vectors && bounds;
}

void BattleTables_Release() {
  VectorTable_Release();
  BtlState().PcBoundEff.Release();
}

}  // namespace battle
