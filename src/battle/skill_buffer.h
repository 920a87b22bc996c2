// A fighter's skill buffers: the names of the moves and the pattern sets it
// used in the running combo.
#pragma once

struct PLAYER_DATA;

// Adds a move name to the fighter's move-name buffer; the buffer keeps the
// newest 32 names (its reserved size), dropping the oldest.
void SkillBuffer_AddMoveName(PLAYER_DATA* player, const char* name);
