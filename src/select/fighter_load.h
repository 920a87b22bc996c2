// Loading the fighters a battle slot list names: each slot's character data
// set (its pattern table, sheet and part pictures) into the battle's data set
// of that slot, then its scripts into the battle VM, and the player record
// set up to fight with them.
//
// File names: a character's folder is "./data/<name>" (the character table's
// folder name); its move list "<folder>/<name>_mv_0.txt" defines the root
// entry "<NAME>_MoveTable" (the name in upper case). The character-data
// project of the demo set is "./chara/<name>/<name>.ini".
//
// So far the first version of both loaders: one slot after another on the
// calling thread, the data set and the move list. Palettes, custom colours,
// sound lists, the HUD portrait, the definition script (status and life),
// the text table, the command list, the finish list and the CPU AI come with
// the select screens and the systems that read them.
#pragma once

#include <cstdint>
#include <string>

#include "select/battle_slot_list.h"

struct CCharaDataSet;
struct PLAYER_DATA;
class CBtlMoveList;

// "./data/<name>" (kind 999: "./data/_talk/npc%03d"); empty when the
// character has no name.
std::string MakeCharaFolder(int32_t chara, int32_t kind);
// The script file of a kind: "sc", "mv" or "cmd" ("%s/%s_mv_0.txt" for kind
// 0, "_9" or "_%d" for kind 9, none for 999).
std::string MakeCharaScriptPath(int32_t chara, const char* file, int32_t kind, int32_t number);

// The battle's character data sets: 0-11 one per battle player, 12 the spare.
inline constexpr int32_t kCharaDataSetCount = 13;
CCharaDataSet* GetCharaDataSet(int32_t index);

// Runs the move list file in the battle VM under "<NAME>_MoveTable" and binds
// the player's script object to that table. The object is the player's either
// way; false (and an unbound script object) when the file does not run.
bool LoadMoveList(PLAYER_DATA* player, const std::string& path, const std::string& name);
// The player's script object (null before LoadMoveList).
CBtlMoveList* GetPlayerMoveList(const PLAYER_DATA* player);

// The quick way into a battle (the battle runner, tests): the character
// table's first two entries name the two fighters, the selection records
// pick them for sides 0 and 1, and the slot list built from them is loaded;
// the two fighters then stand 160 pixels either side of the middle, facing
// each other, as their sides' active fighters. False, with a message on
// stderr, when either fighter's data does not load.
bool LoadQuickBattleFighters(const std::string& side0, const std::string& side1);

// The fighters' script objects released (before the battle VM goes) and the
// fighters taken out of play; their data sets stay for the next battle.
void ReleaseFighterScripts();
// Every loaded data set and script object released, the players reset.
void ReleaseLoadedFighters();

// The abort flag the loaders read between steps.
void FighterLoad_Abort();
void FighterLoad_ClearAbort();
bool FighterLoad_IsAborted();
