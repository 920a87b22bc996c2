/*
 * Builds a single-player route from a character's script and settles its random opponents and
 * stages. LoadForChara runs the script in the VM; Load then has a CBtlStageTableLoader read it
 * into plain entries, copies them over, fills the missing opponents and calls FillRandomBg. Both
 * fills work the same way: gather the numbers already fixed, make a candidate list without them,
 * then draw and mark candidates used. These draws consume the battle's master generator, so their
 * number and order must stay fixed for a recorded battle to give the same route.
 */
#include "battle/data/stage_table.h"

#include <algorithm>
#include <cstdio>

#include "battle/data/chara_table.h"
#include "battle/records/battle_random.h"
#include "battle/records/records_state.h"
#include "battle/data/stage_list.h"
#include "core/mode_words.h"
#include "core/script_handle.h"
#include "core/script_host.h"

namespace battle {

using namespace squirrel;
using namespace core;

namespace {

constexpr int32_t kRandomCharaLimit = 40;  // characters 0 to 39
constexpr int32_t kRandomBgFirst = 1;
constexpr int32_t kRandomBgLast = 70;
constexpr int32_t kMaxRouteKind = 7;

int32_t StageCharaSlot(const Sqrat::Object& table, const char* key) {
  const Sqrat::Object v = GetSlotObject(table, key);
  return v.GetType() == OT_NULL ? -1 : BtlStage_CharaValue(v);
}

// The fallbacks here are not those of Init(): an absent "bg" or "enemy" becomes -1, which asks for
// a random fill, while Init() leaves both at 0. `position` is the place in the file's array.
CBtlStageEntry ReadStageEntry(const Sqrat::Object& t, int32_t position) {
  CBtlStageEntry e;
  e.number = position + 1;
  e.bg = GetSlotInt(t, "bg", -1);
  e.bgm = GetSlotInt(t, "bgm", -1);
  e.enemy = StageCharaSlot(t, "enemy");
  e.view_enemy = StageCharaSlot(t, "view_enemy");
  e.boss = GetSlotInt(t, "boss", 0);
  e.kakusi = GetSlotInt(t, "kakusi", 0);
  e.windemo = GetSlotInt(t, "windemo", 1);
  e.color = GetSlotInt(t, "color", -1);
  e.demo = StageCharaSlot(t, "demo");
  e.enemy_type = GetSlotInt(t, "enemy_type", -1);
  e.talk_color = BtlStage_TalkColor(GetSlotInt(t, "talkR", -1), GetSlotInt(t, "talkG", -1),
                                    GetSlotInt(t, "talkB", -1));
  e.view_bg = GetSlotInt(t, "view_bg", -1);
  return e;
}

// Draws from the battle's master generator; 0 for an empty range.
int32_t StageDraw(BtlRecordsState& records, int32_t n) { return n > 0 ? MasterRandDraw(records, n) : 0; }

// One random stage: 1 without candidates; when all are used they all become
// free again; a uniform draw among the free ones.
int32_t PickStageBg(BtlRecordsState& records, CBtlStageTableMakeBgNo* bg) {
  if (bg->count <= 0) return 1;
  int32_t free = 0;
  for (int32_t i = 0; i < bg->count; ++i) free += bg->candidates[i].used == 0 ? 1 : 0;
  if (free == 0) {
    bg->ClearUsed();
    free = bg->count;
  }
  // k counts free candidates only. With used flags 0, 1, 0 and k = 1, the first is passed over (k
  // drops to 0), the second is skipped without counting, and the third is taken.
  int32_t k = StageDraw(records, free);
  for (int32_t i = 0; i < bg->count; ++i) {
    CBtlStageTableMakeRandom::Candidate& c = bg->candidates[i];
    if (c.used != 0) continue;
    if (k-- == 0) {
      c.used = 1;
      return c.number;
    }
  }
  return 1;
}

}  // namespace

int32_t BtlStage_TalkColor(int32_t r, int32_t g, int32_t b) {
  if (r == -1 && g == -1 && b == -1) return 0;
  // Each colour moves up by whole bytes under a fixed 0xFF alpha: r 0x12, g 0x34, b 0x56 go
  // 0xFF12, 0xFF1234, 0xFF123456. The work is unsigned because the alpha reaches the sign bit.
  const uint32_t v = static_cast<uint32_t>(b) | (static_cast<uint32_t>(g) | (0xFF00u | static_cast<uint32_t>(r)) << 8)
                                                    << 8;
  return static_cast<int32_t>(v);
}

int32_t BtlStage_CharaValue(const Sqrat::Object& value) {
  switch (value.GetType()) {
    case OT_INTEGER:
      return GetObjectInt(value);
    case OT_STRING:
      return BtlCharaTbl_FindByName(GetObjectString(value).c_str());
    default:
      return -1;
  }
}

void CBtlStageTableMakeRandom::Exclusion::Add(int32_t number) {
  // Dropping -1 lets callers pass entries still waiting for a random value. Dropping repeats means
  // the capacity counts distinct numbers.
  if (number == -1 || Has(number) || count >= kBtlStageMaxEntries) return;
  numbers[count++] = number;
}

bool CBtlStageTableMakeRandom::Exclusion::Has(int32_t number) const {
  return std::find(numbers, numbers + count, number) != numbers + count;
}

// With 5 candidates and j = 3 the search order is 3, 4, 0, 1, 2. The generator is drawn from even
// when every candidate turns out used, but not when the list is empty.
int32_t CBtlStageTableMakeRandom::PickUnused(BtlRecordsState& records) {
  if (count <= 0) return -1;
  const int32_t j = StageDraw(records, count);
  for (int32_t k = 0; k < count; ++k) {
    Candidate& c = candidates[(j + k) % count];
    if (c.used == 0) {
      c.used = 1;
      return c.number;
    }
  }
  return -1;
}

void CBtlStageTableMakeRandom::ClearUsed() {
  for (Candidate& c : candidates) c.used = 0;
}

// Starts the list over with all candidates free. No room check is needed, as the character limit
// is below the array's capacity.
void CBtlStageTableMakeCharaID::Make(const Exclusion& excluded) {
  count = 0;
  for (int32_t no = 0; no < kRandomCharaLimit; ++no) {
    if (!BtlCharaTbl_IsListed(no) || excluded.Has(no)) continue;
    candidates[count++] = Candidate{0, no};
  }
}

void StagePickList_Add(CBtlStageTableMakeRandom* list, int32_t stage,
                       const CBtlStageTableMakeRandom::Exclusion& excluded) {
  // The range check comes before the stage list is asked. A stage already in `list` is not looked
  // for, so putting it forward twice would double its chance.
  if (list == nullptr || stage < 0 || stage >= kBtlBgSlots) return;
  if (!BtlBg_IsValid(stage) || !BtlBg_IsPickableA(stage) || excluded.Has(stage)) return;
  if (list->count < 0 || list->count >= kBtlStageMaxEntries) return;
  list->candidates[list->count++] = CBtlStageTableMakeRandom::Candidate{0, stage};
}

void CBtlStageTableMakeBgNo::Make(const Exclusion& excluded) {
  count = 0;
  for (int32_t no = kRandomBgFirst; no <= kRandomBgLast; ++no) StagePickList_Add(this, no, excluded);
}

// Kinds 0, 3 and 4 share the default name, and a boss-rush variant outside 1 to 3 gets the plain
// boss-rush table. `out` is left alone when the kind is refused.
bool BtlStageTable_GetName(int32_t kind, std::string* out, bool arcade_kind_1, int32_t boss_rush) {
  if (kind < 0 || kind > kMaxRouteKind) return false;
  switch (kind) {
    case 1: *out = "ScoreAttack_Table"; break;
    case 2: *out = "TimeAttack_Table"; break;
    case 5: *out = "CsStory_Table"; break;
    case 6:
    case 7:
      *out = boss_rush == 1 ? "BossRush01_Table" : boss_rush == 2 ? "BossRush02_Table"
           : boss_rush == 3 ? "BossRush03_Table" : "BossRush_Table";
      break;
    default: *out = arcade_kind_1 ? "Stage01_Table" : "Stage_Table"; break;
  }
  return true;
}

std::string BtlStageTable_GetFileName(int32_t chara_no) {
  std::string name;
  BtlCharaTbl_CopyName(chara_no, &name);
  return "./BattleRes/BattleTable/battle_table_" + name + ".txt";
}

// Appends to `invalid` and `entries` without resetting them, so it expects a fresh loader, as
// CBtlStageTable::Load gives it. A false return can leave `invalid` partly filled.
bool CBtlStageTableLoader::Load(CSquirrel* vm, const std::string& name) {
  if (vm == nullptr || name.empty()) return false;
  const Sqrat::Object root = GetSlotObject(Sqrat::RootTable(vm->GetVM()), name.c_str());
  if (root.GetType() != OT_TABLE) return false;
  SQ_ObjectArray list(GetSlotObject(root, "List"));
  Sqrat::Object first;
  if (list.GetType() != OT_ARRAY || !list.GetAt(&first, 0) || first.GetType() != OT_TABLE) return false;
  SQ_ObjectArray invalid_list(GetSlotObject(first, "InvalidCharaList"));
  if (invalid_list.GetType() != OT_ARRAY) return false;
  const int32_t n_invalid = invalid_list.GetLength();
  for (int32_t i = 0; i < n_invalid; ++i) {
    Sqrat::Object v;
    if (invalid_list.GetAt(&v, i)) invalid.Add(BtlStage_CharaValue(v));
  }
  SQ_ObjectArray stages(GetSlotObject(first, "StageTable"));
  if (stages.GetType() != OT_ARRAY) return false;
  const int32_t n = stages.GetLength();
  if (n > kBtlStageMaxEntries)
    std::fprintf(stderr, "BattleTable: %s lists %d battles; the first %d are kept\n", name.c_str(), n,
                 kBtlStageMaxEntries);
  for (int32_t i = 0; i < std::min(n, kBtlStageMaxEntries); ++i) {
    Sqrat::Object e;
    // An element that cannot be fetched leaves no gap in `entries`, but numbering follows the
    // file: if the second fails, the third is stored at index 1 with number 3.
    if (!stages.GetAt(&e, i)) continue;
    entries[count++] = ReadStageEntry(e, i);
  }
  return count > 0;
}

bool CBtlStageTable::LoadForChara(BtlRecordsState& records, CSquirrel* vm, int32_t kind, int32_t chara_no) {
  if (loaded != 0) loaded = count = 0;
  const std::string path = BtlStageTable_GetFileName(chara_no);
  if (vm == nullptr || !vm->LoadScriptFile(path.c_str(), path.c_str())) {
    std::fprintf(stderr, "BattleTable: [%s] cannot be read; no route\n", path.c_str());
    return false;
  }
  // The result is read from `loaded` below, so the script is unloaded on success and failure
  // alike. The entries hold plain integers and outlive it.
  Load(records, kind, vm, chara_no);
  vm->UnloadScript(path.c_str());
  return loaded != 0;
}

// On failure only `loaded` is cleared; `count` and `entries` keep their old values, so check
// `loaded` before using them.
bool CBtlStageTable::Load(BtlRecordsState& records, int32_t kind, CSquirrel* vm, int32_t self_chara) {
  std::string name;
  if (!BtlStageTable_GetName(kind, &name, false, BtlSetting(records).GetSinglePlayKind())) return loaded = 0, false;
  CBtlStageTableLoader route;
  if (!route.Load(vm, name)) {
    std::fprintf(stderr, "BattleTable: route %s is missing or empty\n", name.c_str());
    loaded = 0;
    return false;
  }
  count = route.count;
  std::copy(route.entries, route.entries + count, entries);

  // Random opponents: never a listed opponent, an invalid character or (but
  // in score and time attack) the player's own.
  CBtlStageTableMakeRandom::Exclusion excluded;
  for (int32_t i = 0; i < count; ++i) excluded.Add(entries[i].enemy);
  for (int32_t i = 0; i < route.invalid.count; ++i) excluded.Add(route.invalid.numbers[i]);
  if (kind != 1 && kind != 2) excluded.Add(self_chara);
  CBtlStageTableMakeCharaID charas;
  charas.Make(excluded);
  bool self_given = false;
  for (int32_t i = 0; i < count; ++i) {
    if (entries[i].enemy != -1) continue;
    // With candidates 4 and 7, the first two random battles take them in some order, the third is
    // the player's own character, and the fourth frees both and draws again. With no candidates at
    // all, each random battle gets the player's character, which also keeps the draw below from
    // running on an empty list.
    const int32_t pick = charas.PickUnused(records);
    if (pick != -1) {
      entries[i].enemy = pick;
    } else if (!self_given || charas.count == 0) {
      // Every candidate fought: the player meets itself once, then the
      // candidates start over.
      entries[i].enemy = self_chara;
      self_given = true;
    } else {
      charas.ClearUsed();
      CBtlStageTableMakeRandom::Candidate& c = charas.candidates[StageDraw(records, charas.count)];
      c.used = 1;
      entries[i].enemy = c.number;
      self_given = false;
    }
  }
  FillRandomBg(records);
  loaded = 1;
  return true;
}

void CBtlStageTable::FillRandomBg(BtlRecordsState& records) {
  CBtlStageTableMakeRandom::Exclusion excluded;
  // Remembers which entries were random, since the loop below overwrites their -1 and still has to
  // ask about the previous one.
  bool random[kBtlStageMaxEntries] = {};
  for (int32_t i = 0; i < count; ++i) {
    random[i] = entries[i].bg == -1;
    excluded.Add(entries[i].bg);
  }
  CBtlStageTableMakeBgNo bg;
  bg.Make(excluded);
  for (int32_t i = 0; i < count; ++i) {
    if (!random[i]) continue;
    // A repeat can only come up when this pick has just freed all the candidates. It is then
    // already marked used, so the second pick lands on another stage.
    int32_t stage = PickStageBg(records, &bg);
    // Two random neighbours rarely share a stage: one more draw when they do.
    if (i > 0 && bg.count >= 2 && random[i - 1] && stage == entries[i - 1].bg) stage = PickStageBg(records, &bg);
    entries[i].bg = stage;
  }
}

void CBtlStageTable::SetSingleDefault() {
  entries[0].Init();
  count = 1;
  loaded = 1;
}

int32_t PickRandomCharaFromGrid(BtlRecordsState& records, int32_t exclude) {
  std::vector<int32_t> cells;
  for (const std::vector<int32_t>& row : BtlCharaTable().select_grid) {
    for (int32_t no : row) {
      // 99 is the select screen's random cell, not a character. A character
      // standing in two cells is twice as likely.
      // Characters kept out of random picks ("norandom", "unselect") or not
      // selectable are never drawn either.
      if (no < 0 || no == 99 || no == exclude || !BtlCharaTbl_IsListed(no)) continue;
      cells.push_back(no);
    }
  }
  if (cells.empty()) return 0;
  // Unsigned, so the remainder is never negative: a value of 10 over 4 cells picks cells[2]. An
  // empty grid returns earlier without stepping the generator.
  const uint32_t v = static_cast<uint32_t>(MasterRandStep(records));
  return cells[v % cells.size()];
}

void CBtlStageTable::RerollFirst(BtlRecordsState& records, bool keep_different) {
  if (count <= 0) return;
  // Saved first because Init() resets the opponent to 0.
  const int32_t old = entries[0].enemy;
  entries[0].Init();
  entries[0].enemy = PickRandomCharaFromGrid(records, keep_different ? old : -1);
}

void CBtlStageTable::Rotate(int32_t start) {
  const int32_t n = count;
  if (n < 3 || start < 0 || start >= n - 1) return;
  // The end bound leaves out the last battle. With 5 entries and start 2, indices 0 to 4 become 2,
  // 3, 0, 1, 4.
  std::rotate(entries, entries + start, entries + (n - 1));
}

}  // namespace battle
