// Public header of src/battle/data (namespace battle).
// The battle stage tables: a single-player route (arcade, score attack, time
// attack, story, boss rush) as a list of at most 100 battles: opponent,
// stage, music, boss and hidden flags, win demo and talk window colour. Each
// character has its route file "./BattleRes/BattleTable/battle_table_<short
// name>.txt", a script with one root table per route kind, each holding
// "List", whose first element holds "InvalidCharaList" (characters never
// drawn as opponents) and "StageTable" (the entries).
//
// Entries that ask for a random opponent or stage (-1, or an unknown
// character name) are filled at load time from the battle's master random
// generator, so a route drawn in a recorded battle draws the same again.
// A missing file, table, list or an empty "StageTable" leaves the route not
// loaded. Lists longer than 100 keep their first 100 elements.
#pragma once

#include <cstdint>
#include <string>

namespace core { class CSquirrel; }
namespace Sqrat {
class Object;
}

namespace battle {

struct BtlRecordsState;

struct CBtlStageEntry {
  int32_t number = 0;      // 1-based position in the route
  int32_t bg = 0;          // stage number; -1 in the file: random
  int32_t bgm = -1;        // music number; -1 the usual one
  int32_t enemy = 0;       // opponent character; -1 in the file: random
  int32_t view_enemy = 0;  // shown in the opponent's place before the battle
  int32_t boss = 0;
  int32_t kakusi = 0;      // hidden battle
  int32_t windemo = 0;
  int32_t color = -1;
  int32_t demo = -1;
  int32_t enemy_type = -1;
  int32_t talk_color = 0;  // 0xFFRRGGBB, 0 when the file gives none
  int32_t view_bg = 0;

  // The values of an entry made without a file.
  void Init() { *this = CBtlStageEntry{}; }
};

// The talk window colour of the three keys (-1 each when absent):
// B | (G | (0xFF00 | R) << 8) << 8, and 0 when all three are -1.
int32_t BtlStage_TalkColor(int32_t r, int32_t g, int32_t b);
// A character value of a route file: an integer, or a short name looked up
// in the character table (-1 unknown); anything else -1.
int32_t BtlStage_CharaValue(const Sqrat::Object& value);

inline constexpr int32_t kBtlStageMaxEntries = 100;

// A random character of the select grid (BtlCharaTable().select_grid, in row
// order): empty cells, the random cell (99), `exclude` (-1 excludes none)
// and characters that are not random candidates (valid, selectable, neither
// "norandom" nor "unselect") are left out; one step of the
// battle's master generator picks among the rest (its value modulo their
// count). 0 when none is left.
int32_t PickRandomCharaFromGrid(BtlRecordsState& records, int32_t exclude);

// The route held by a side's battle information.
struct CBtlStageTable {
  int32_t loaded = 0;
  int32_t count = 0;
  CBtlStageEntry entries[kBtlStageMaxEntries];

  // Runs the character's route file in `vm` (emptied first), reads the
  // route of `kind` and removes the script again; returns whether loaded.
  bool LoadForChara(BtlRecordsState& records, core::CSquirrel* vm, int32_t kind, int32_t chara_no);
  // Reads the route of `kind` from what `vm` already holds and fills the
  // random entries for a player of character `self_chara`; the table is
  // untouched when the route does not read.
  bool Load(BtlRecordsState& records, int32_t kind, core::CSquirrel* vm, int32_t self_chara);
  // One init entry: the route kind that needs no file.
  void SetSingleDefault();
  // The random-stage step of the load on its own.
  void FillRandomBg(BtlRecordsState& records);
  // Entry 0 becomes an init entry with a random character of the select
  // grid (0 when none), a different one from the old opponent when asked.
  void RerollFirst(BtlRecordsState& records, bool keep_different);
  // With n >= 3 entries and start < n - 1: the first n - 1 entries are
  // reordered start, start + 1, ..., n - 2, 0, ..., start - 1; the last
  // stays last and entries keep their `number`.
  void Rotate(int32_t start);
};

// The table name of a route kind; false for a kind above 7.
// `arcade_kind_1` is the game-mode kind test ("Stage01_Table"), `boss_rush`
// the boss-rush variant (sub-mode 1 to 3).
bool BtlStageTable_GetName(int32_t kind, std::string* out, bool arcade_kind_1 = false, int32_t boss_rush = 0);
// "./BattleRes/BattleTable/battle_table_<name>.txt"; the name empty for a
// missing character.
std::string BtlStageTable_GetFileName(int32_t chara_no);

// The candidates of a random draw: (used, number) pairs.
class CBtlStageTableMakeRandom {
 public:
  struct Exclusion {
    int32_t count = 0;
    int32_t numbers[kBtlStageMaxEntries] = {};
    // Skips -1, numbers already listed and numbers past the capacity.
    void Add(int32_t number);
    bool Has(int32_t number) const;
  };
  virtual ~CBtlStageTableMakeRandom() = default;
  virtual void Make(const Exclusion& excluded) = 0;
  // The first unused candidate from a random start, cyclically, marked used;
  // -1 when all are used.
  int32_t PickUnused(BtlRecordsState& records);
  void ClearUsed();

  int32_t count = 0;
  struct Candidate {
    uint8_t used = 0;
    int32_t number = 0;
  } candidates[kBtlStageMaxEntries];
};
// Characters 0 to 39 that may be drawn at random.
class CBtlStageTableMakeCharaID : public CBtlStageTableMakeRandom {
 public:
  void Make(const Exclusion& excluded) override;
};
// Stages 1 to 70 of the stage list that may be drawn at random, each put
// forward through StagePickList_Add.
class CBtlStageTableMakeBgNo : public CBtlStageTableMakeRandom {
 public:
  void Make(const Exclusion& excluded) override;
};

// One stage put forward for a random draw: appended (unused) to `list`
// only when `stage` is 0 to 99, the stage list holds it (BtlBg_IsValid),
// its "RandomDisable" is 0, it is not in `excluded` and the list has room.
void StagePickList_Add(CBtlStageTableMakeRandom* list, int32_t stage, const CBtlStageTableMakeRandom::Exclusion& excluded);

// The reader of one route: the root table `name` of what the VM holds,
// its "List"'s first element with "InvalidCharaList" (unknown names and -1
// dropped) and "StageTable" (at most 100 entries kept). False when any of
// them is missing or the route has no battle.
class CBtlStageTableLoader {
 public:
  bool Load(core::CSquirrel* vm, const std::string& name);

  CBtlStageTableMakeRandom::Exclusion invalid;
  int32_t count = 0;
  CBtlStageEntry entries[kBtlStageMaxEntries];
};

}  // namespace battle
