// Public header of src/battle (namespace battle).
// The battle tables every fighter shares, loaded once at start-up (the shell's
// data-table step): the vector table (knock-back vectors, hit stops, hit
// marks; battle/vector_table.h) and the bound effect table
// (battle/hits/bound_effect_table.h).
//
// Bad data never stops the game: a file that does not load leaves a message
// naming it and what the battle does instead. Without a vector table the
// battle runs with no knock-back vectors or hit stops and the built-in hit
// marks; without bound effects, characters show none.
#pragma once

namespace battle {

// Returns true when both files loaded.
bool BattleTables_Load(const char* vector_path = "data/VectorTable.txt",
                       const char* bound_path = "./data/BoundEff.txt");
// Releases both (process end).
void BattleTables_Release();

}  // namespace battle
