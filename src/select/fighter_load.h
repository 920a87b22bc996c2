// Public header of src/select (namespace selection).
// Loading the fighters a battle slot list names: each slot's character data
// set (its pattern table, sheet and part pictures) and palette files into the
// battle's data set of that slot, then its scripts into the battle VM, and the
// player record set up to fight with them. The file names are
// fighter_files.h's.
//
// The two halves run on a loader thread (CFighterLoader) while the game
// thread waits or draws: the data half with one thread per occupied slot,
// the script half on the loader thread itself, since the battle VM is one.
// Nothing of the battle state is touched until the loader is joined, so how
// the threads were timed never reaches a battle.
//
// A fighter is whole or not at all: a slot whose character data, palettes,
// move list or command list is missing or does not load, or whose definition
// script (optional: without one the player keeps its status record) does not
// compile, records which file and why (CBattleSlotList::failure), and the
// list is not Ready(). Each slot's CPU AI is loaded with its scripts
// (LoadSlotComFile). The text table (chara_string.h, per slot), the finish
// list and the voices are optional. The loader makes the battle's head-up
// display before the data half (CBattleSlotList::PrepareBattleHud), which
// loads its pictures first and its portraits of sides 0 and 1 with their
// slots (LoadHudPortrait); the training displays are rebuilt for the battle
// last (training/training_mode.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "scene/scene_loader.h"
#include "select/battle_slot_list.h"
#include "select/fighter_files.h"

namespace battle { struct CCharaDataSet; }
namespace battle { struct PLAYER_DATA; }
namespace battle { class CBtlMoveList; }

namespace selection {

// The battle's character data sets: 0-11 one per battle player, 12 the spare.
inline constexpr int32_t kCharaDataSetCount = 13;
battle::CCharaDataSet* CharaDataSet_Get(int32_t index);

// A fighter's palette files as loaded for its battle slot: part 0 from
// "<base>.pal", parts 1-7 from "<base>_p<k>.pal" (parts 0-7 when there is no
// "<base>.pal"); an empty part had no file. `count` is the palette file's
// colour count (at least 65), `current` the slot's colour when the file has
// it, else 0.
struct FighterPalette {
  static constexpr int32_t kParts = 8;
  std::vector<uint8_t> parts[kParts];
  int32_t count = 0;
  int32_t current = 0;
  // The eight colour values the slot's palettes are built from
  // (BuildCustomColorRow, select_helpers.h) and whether they were built.
  int32_t customRow[8] = {};
  bool customRowValid = false;
};
const FighterPalette* GetFighterPalette(int32_t slot);

// Reads a fighter's palette files into *out. False with *why when no file
// loaded or a file is cut short (the header's count needs more bytes than
// the file has).
bool LoadFighterPaletteFiles(const std::string& base, FighterPalette* out, std::string* why);

// Runs the move list file in the battle VM under "<NAME>_MoveTable" and binds
// the player's script object to that table. The object is the player's either
// way; false (and an unbound script object) when the file does not run.
bool LoadMoveList(battle::PLAYER_DATA* player, const std::string& path, const std::string& name);
// The player's script object (null before LoadMoveList).
battle::CBtlMoveList* GetPlayerMoveList(const battle::PLAYER_DATA* player);

// The HUD portrait of slot 0 or 1 (side slot mod 2) into the current
// cockpit: the pick's picture (baseChara when set), its colour, the shake
// counters cleared; nothing without a cockpit. A picture that does not load
// leaves the portrait empty (character -1). Called by the slot's data thread.
void LoadHudPortrait(const CCharaSelectSlot& record, int32_t slot);

// The character whose scripts are being loaded: the two-body pick while one
// of its bodies loads (what the script function VsScreen_GetCharaNo answers).
int32_t GetVsLoadingChara();

// Runs both loader halves for one slot list on its own thread. The owner
// fills `list`, calls Start, polls GetState() (or Join()s) and reads the
// list only after Join.
class CFighterLoader : public scene::CSceneResourceThread {
 public:
  CFighterLoader() = default;
  // Run works on the members below: the thread ends before they go.
  ~CFighterLoader() override { Join(); }
  CBattleSlotList list;
  // 1 when both halves ran, 0 when the load was aborted.
  int32_t result = 0;

 protected:
  int32_t Run() override;
};

// The quick way into a battle (the battle runner, tests): the character
// table's first two entries name the two fighters, the selection records
// pick them for sides 0 and 1, and the slot list built from them is loaded
// on a fighter loader thread; the two fighters then stand 160 pixels either
// side of the middle, facing each other, as their sides' active fighters.
// The list is built for `battle`. False, with what failed in *why (and on
// stderr), when either fighter does not load whole; no fighter is then left
// in play.
bool LoadQuickBattleFighters(battle::BattleState& battle, const std::string& side0,
                             const std::string& side1, std::string* why = nullptr);
// The same in steps, for a caller that shows a loading screen meanwhile:
// the table and selection records set up for the two names; then, with a
// loader built from them (CBattleSlotList::Build) started and joined, the
// fighters put in place, or false with the report as above.
void SetUpQuickBattleSelection(const std::string& side0, const std::string& side1, int32_t color0 = 0,
                               int32_t color1 = 0);
bool FinishQuickBattleLoad(const CFighterLoader& loader, std::string* why = nullptr);
// The battle's master generator seeded as every battle started from the
// loaded fighters starts (the battle runner's and the plain battle
// preparation's alike): the same picks and inputs give the same battle.
inline constexpr int32_t kQuickBattleRandomSeed = 24;
void QuickBattle_SeedBattle();
// The sides the quick battles that follow give to the computer: bit 0 side
// 0, bit 1 side 1 (0, both human, until set). A computer side is played by
// its CPU AI and reads no pad.
void SetQuickBattleCpuSides(int32_t sides);

// Installs battle player slot's CPU AI: the file by mode and the side's
// variant in its team's player settings (SelectComFileKind,
// MakeComFilePath) run under "_com_<slot>" into
// the slot's CPU record in `battle`. In a lesson (game modes 4 and 5) a slot of the
// side the player does not play gives the opponent's CPU record the
// lesson's AI instead (tutorial/tutorial_manager.h) when there is one. 0
// when chara names no character-table entry.
int32_t LoadSlotComFile(battle::BattleState& battle, int32_t slot, int32_t team, int32_t chara,
                        const battle::BtlPlayerSettings& teamSettings);

// The common effect data (the shared sparks, "./data/effect.txt", a
// character-data project) into the spare data set, and handed to the battle
// (PlEffect_SetSharedEffectData). Loaded once and kept while it is the same
// file; when it does not load the battle runs without shared effects and the
// reason is on stderr. The fighter loader runs it after the fighters' data.
// Returns 1 either way.
int32_t LoadCommonEffectData();
// The common effect data released (the battle first stops using it): the
// next LoadCommonEffectData reads the file again.
void CommonEffectDataSet_ReleaseData();

// The fighters' script objects released (before the battle VM goes) with
// the AI files in the CPU slots of `battle`, and the fighters taken out of
// play; their data sets stay for the next battle.
void ReleaseFighterScripts(battle::BattleState& battle);
// Every loaded data set and script object released, the players reset;
// the battle's head-up display and training displays go with them.
void ReleaseLoadedFighters(battle::BattleState& battle);

// The custom colour table (64 characters x 8 slots x 8 bytes) of the
// profile that plays team 0 or 1, kept by the profile's owner while that
// profile is loaded; null (the default) when none is. Custom colours of a
// team without one build all-zero rows.
void FighterLoad_SetCustomColorTable(int32_t team, const uint8_t* table);
const uint8_t* FighterLoad_CustomColorTable(int32_t team);

// The abort flag the loaders read between steps: the game thread raises it
// when the loading screen is left early and at shutdown.
void FighterLoad_Abort();
void FighterLoad_ClearAbort();
bool FighterLoad_IsAborted();

}  // namespace selection
