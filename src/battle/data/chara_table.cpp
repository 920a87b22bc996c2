/*
 * Runs the character script in a Squirrel VM, copies its values into plain entries and answers
 * questions about a character by number. A character's number is its position in the script's
 * "Status" array, so elements that are left out become holes and the later ones keep their
 * numbers. The display order is built once the entries stand, and the names file then overwrites
 * the display names, so it has to be read after the table. Most queries start from ValidChara,
 * which turns holes and numbers out of range into null, and add their own conditions to it.
 */
#include "battle/data/chara_table.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "core/script_handle.h"
#include "core/script_host.h"
#include "core/string_list.h"

namespace battle {

using namespace squirrel;
using namespace core;

namespace {

constexpr const char* kCharaTableScript = "_CBtlCharaTable";
constexpr size_t kCharaTableReserve = 100;

// The pointer goes into the entries vector, so it must not be kept across a load or release of the
// table.
const CBtlCharaTable::Entry* ValidChara(const CBtlCharaTable* table, int32_t no) {
  const auto index = static_cast<uint32_t>(no);
  if (index >= table->entries.size()) return nullptr;
  const CBtlCharaTable::Entry& e = table->entries[index];
  return e.valid != 0 ? &e : nullptr;
}
const CBtlCharaTable::Entry* ValidChara(int32_t no) { return ValidChara(&BtlCharaTable(), no); }

bool IsTextObject(const Sqrat::Object& o) { return o.GetType() == OT_STRING; }

// One "Status" element; false (the number stays a hole) when a required name
// is missing or the short name is too long for the file names built from it.
bool ReadCharaEntry(const Sqrat::Object& element, int32_t no, CBtlCharaTable::Entry* e) {
  const Sqrat::Object short_name = GetSlotObject(element, "name_short");
  const Sqrat::Object long_name = GetSlotObject(element, "name_long");
  const Sqrat::Object display = GetSlotObject(element, "name_str");
  if (short_name.GetType() == OT_NULL || long_name.GetType() == OT_NULL || display.GetType() == OT_NULL) {
    std::fprintf(stderr, "BtlCharaTbl: [%s] character %d lacks a name; left out\n", kBtlCharaTblPath, no);
    return false;
  }
  // A short name that is not a string object still goes through GetSlotString, so only a null one
  // counts as missing.
  std::string name = IsTextObject(short_name) ? GetObjectString(short_name) : GetSlotString(element, "name_short", "");
  if (name.size() > kBtlCharaShortNameMax) {
    std::fprintf(stderr, "BtlCharaTbl: [%s] character %d: name_short \"%s\" is longer than %zu characters; left out\n",
                 kBtlCharaTblPath, no, name.c_str(), kBtlCharaShortNameMax);
    return false;
  }
  // Stored in lower case because BtlCharaTbl_FindByName compares exactly. The cast to unsigned
  // char is needed since tolower is undefined for negative char values.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  e->name_short = name;
  e->name_long = GetSlotString(element, "name_long", "");
  e->name_display = GetSlotString(element, "name_str", "");
  e->name_master = GetSlotString(element, "name_master", "");
  e->alive = GetSlotInt(element, "isAlive", 1);
  e->unselect = GetSlotInt(element, "unselect", 0);
  e->norandom = GetSlotInt(element, "norandom", 0);
  e->secret_flag = GetSlotInt(element, "SecretFlag", 0);
  e->draw_type = GetSlotInt(element, "drawtype", 0);
  e->order = GetSlotInt(element, "order", 9999);
  e->stage = GetSlotInt(element, "stage", 0);
  e->bgm = GetSlotInt(element, "bgm", 0);
  e->hide = GetSlotInt(element, "hide", -1);
  e->release[0] = GetSlotInt(element, "release", -1);
  e->release[1] = GetSlotInt(element, "release2", -1);
  e->release[2] = GetSlotInt(element, "release3", -1);
  e->hide_scenario = GetSlotInt(element, "hideScenario", -1);
  e->release_scenario = GetSlotInt(element, "releaseScenario", -1);
  e->release_scenario2 = GetSlotInt(element, "releaseScenario2", -1);
  e->tag = GetSlotInt(element, "tag", 0);
  e->tag_chara_no[0] = GetSlotInt(element, "tag_chara_no0", 0);
  e->tag_chara_no[1] = GetSlotInt(element, "tag_chara_no1", 0);
  e->release_color = GetSlotInt(element, "releaseColor", -1);
  e->release_color2 = GetSlotInt(element, "releaseColor2", -1);
  e->init = GetSlotInt(element, "init", 0);
  e->cpart_flag = GetSlotInt(element, "CPartFlag", 0);
  e->valid = 1;
  e->in_use = 1;
  e->chara_no = no;
  // What the select and unlock code read under their own names.
  for (int i = 0; i < 3; ++i) e->required[i] = e->release[i];
  e->unlock_slot = e->hide;
  // This follows "isAlive", not "tag": a single living character also gets pair_flag 1, and
  // pair_kind tells it from a two-body one.
  e->pair_flag = e->alive != 0 ? 1 : 0;
  e->pair_kind = e->tag;
  e->pair_bodies[0] = e->tag_chara_no[0];
  e->pair_bodies[1] = e->tag_chara_no[1];
  return true;
}

// Reads the rows first and cuts them afterwards, because the width is known only once every row
// has been seen. Rows of 5, 4 and 6 cells give a grid of 4 columns, and the cells beyond the
// fourth are dropped. An unreadable row does not narrow the grid but still counts as a row, so the
// rows below it keep their positions.
void ReadSelectGrid(const Sqrat::Object& root, CBtlCharaTable* table) {
  SQ_ObjectArray rows(GetSlotObject(root, "SelectTable"));
  const int32_t count = rows.GetType() == OT_ARRAY ? rows.GetLength() : 0;
  std::vector<std::vector<int32_t>> read;
  int32_t columns = -1;
  for (int32_t r = 0; r < count; ++r) {
    Sqrat::Object row_object;
    std::vector<int32_t> cells;
    if (rows.GetAt(&row_object, r) && row_object.GetType() == OT_ARRAY) {
      SQ_ObjectArray row(row_object);
      const int32_t n = row.GetLength();
      for (int32_t c = 0; c < n; ++c) {
        Sqrat::Object cell;
        cells.push_back(row.GetAt(&cell, c) && cell.GetType() != OT_NULL ? GetObjectInt(cell) : -1);
      }
      // The grid is as wide as its shortest row.
      columns = columns < 0 ? n : std::min(columns, n);
    }
    read.push_back(std::move(cells));
  }
  // No row, or a row without cells: no grid.
  if (columns <= 0) return;
  table->select_columns = columns;
  table->select_rows = static_cast<int32_t>(read.size());
  for (std::vector<int32_t>& cells : read) {
    // A row that could not be read stands as empty cells.
    cells.resize(static_cast<size_t>(columns), -1);
    table->select_grid.push_back(std::move(cells));
  }
}

}  // namespace

// The text lives in the entry and goes away when the table is loaded again. A valid entry that is
// not alive also gives null, so CBtlPcString::Load leaves such a character's texts empty.
const char* BtlCharaTbl_GetName(int32_t no) {
  if (no < 0 || static_cast<size_t>(no) >= BtlCharaTable().entries.size()) return nullptr;
  const CBtlCharaTable::Entry& entry = BtlCharaTable().entries[static_cast<size_t>(no)];
  return entry.valid != 0 && entry.alive != 0 ? entry.name_short.c_str() : nullptr;
}

// The slots have no initializer of their own, so the constructor has to fill them with -1.
CharaIndexMap::CharaIndexMap() { CharaIndexMap_Reset(this); }

void CharaIndexMap_Reset(CharaIndexMap* map) {
  map->count[0] = map->count[1] = 0;
  for (auto& side : map->slots) std::fill(std::begin(side), std::end(side), -1);
}

void CBtlCharaTable_Release(CBtlCharaTable* t) {
  // The secret mask comes from the settings and not from the table file, so it is carried over the
  // reset; without this a reload would fail every character that has a secret flag.
  const int32_t mask = t->secret_mask;
  *t = CBtlCharaTable{};
  t->secret_mask = mask;
}

// Fills the table in stages: the entries, the select grid and defaults, the messages, and last the
// display order, which needs the finished entries. The old contents go first, so a script that
// fails to run leaves an empty table with `loaded` at 0.
bool CBtlCharaTable_Load(CBtlCharaTable* t, CSquirrel* vm, const char* path) {
  CBtlCharaTable_Release(t);
  t->entries.reserve(kCharaTableReserve);
  t->display_order.reserve(kCharaTableReserve);
  if (vm == nullptr || !vm->LoadScriptFile(path, kCharaTableScript)) {
    std::fprintf(stderr, "BtlCharaTbl: [%s] cannot be read; no characters\n", path);
    return false;
  }
  const Sqrat::Object root = GetSlotObject(Sqrat::RootTable(vm->GetVM()), "Chara_Table");
  if (root.GetType() == OT_TABLE) {
    SQ_ObjectArray status(GetSlotObject(root, "Status"));
    const int32_t count = status.GetType() == OT_ARRAY ? status.GetLength() : 0;
    for (int32_t i = 0; i < count; ++i) {
      Sqrat::Object element;
      if (!status.GetAt(&element, i) || element.GetType() != OT_TABLE) continue;
      CBtlCharaTable::Entry e;
      if (!ReadCharaEntry(element, i, &e)) continue;
      // Grows only for an accepted element: if 0 and 3 are good and 1 and 2 are not, the table has
      // four entries, with 1 and 2 left at valid 0. Rejected elements after the last good one add
      // nothing.
      if (t->entries.size() < static_cast<size_t>(i) + 1) t->entries.resize(static_cast<size_t>(i) + 1);
      if (e.alive != 0) ++t->alive_count;
      t->entries[static_cast<size_t>(i)] = std::move(e);
    }
    ReadSelectGrid(root, t);
    SQ_ObjectArray defaults(GetSlotObject(root, "SelectDefault"));
    const int32_t n = defaults.GetType() == OT_ARRAY ? defaults.GetLength() : 0;
    for (int32_t i = 0; i < n; ++i) {
      Sqrat::Object cell;
      t->select_default.push_back(defaults.GetAt(&cell, i) ? GetObjectInt(cell) : 0);
    }
    t->file_type = GetSlotInt(root, "_FileType", 0);
    for (int i = 0; i < 3; ++i) {
      const std::string key = "AcVsMes" + std::to_string(i);
      t->vs_messages[i] = GetSlotString(root, key.c_str(), "");
    }
  }
  vm->UnloadScript(kCharaTableScript);
  t->loaded = 1;
  // Holes are skipped here, but valid entries that are not alive are included.
  for (const CBtlCharaTable::Entry& e : t->entries)
    if (e.valid != 0) t->display_order.push_back(e.chara_no);
  // Equal keys keep the file's order, so the menus never shuffle.
  std::stable_sort(t->display_order.begin(), t->display_order.end(), [t](int32_t a, int32_t b) {
    // An entry's chara_no is also its index, so the numbers being sorted can look up their own
    // keys. With orders 20, 10 and 10 for characters 0, 1 and 2 the result is 1, 2, 0.
    return t->entries[static_cast<size_t>(a)].order < t->entries[static_cast<size_t>(b)].order;
  });
  return true;
}

// Works on the entries already loaded and picks each text by character number, holes included in
// the count: character 3 takes text 3 even when 1 and 2 are absent.
bool BtlCharaTbl_LoadNames(const char* path) {
  CExStringList names;
  if (!names.Load(path)) return false;
  for (CBtlCharaTable::Entry& e : BtlCharaTable().entries)
    if (e.valid != 0) e.name_display = names.Get(e.chara_no);
  return true;
}

bool BtlCharaTbl_Init() {
  bool loaded = false;
  {
    // The VM lives only for this block; the table keeps copies of the script's values, so nothing
    // in it depends on the VM afterwards.
    CSquirrel vm(1024);
    loaded = CBtlCharaTable_Load(&BtlCharaTable(), &vm);
  }
  // The result is ignored on purpose of the return value: without a names file the script's
  // "name_str" texts stay and the table still counts as loaded.
  BtlCharaTbl_LoadNames();
  return loaded;
}

bool BtlCharaTbl_IsAvailable(int32_t no) {
  if (no < 0 || no >= kBtlCharaAvailableCount) return false;
  const CBtlCharaTable::Entry* e = ValidChara(no);
  return e != nullptr && e->norandom == 0 && e->unselect == 0 && BtlCharaTbl_IsSelectable(no);
}

bool BtlCharaTbl_Exists(int32_t no) { return ValidChara(no) != nullptr; }

bool BtlCharaTbl_CopyName(int32_t no, std::string* out) {
  const CBtlCharaTable::Entry* e = ValidChara(no);
  const bool ok = e != nullptr && e->alive != 0;
  if (out != nullptr) *out = ok ? e->name_short : std::string();
  return ok;
}

std::string BtlCharaTbl_GetLongName(int32_t no) {
  if (const CBtlCharaTable::Entry* e = ValidChara(no)) return e->name_long;
  char text[32];
  // Printed as unsigned, so -1 shows as 4294967295; even that fits the buffer.
  std::snprintf(text, sizeof text, "[CharaNo.%u]", static_cast<uint32_t>(no));
  return text;
}

int32_t BtlCharaTbl_FindByName(const CBtlCharaTable* table, const char* name) {
  if (name == nullptr || name[0] == '\0') return -1;
  for (const CBtlCharaTable::Entry& e : table->entries)
    if (e.valid != 0 && e.alive != 0 && e.name_short == name) return e.chara_no;
  return -1;
}
int32_t BtlCharaTbl_FindByName(const char* name) { return BtlCharaTbl_FindByName(&BtlCharaTable(), name); }

// False only for a hole, or for an entry that has both an unlock flag and a nonzero `unselect`.
// The flag's saved state is not looked at here; BtlCharaTbl_IsUnlocked does that.
bool BtlCharaTbl_IsReleased(int32_t no) {
  const CBtlCharaTable::Entry* e = ValidChara(no);
  return e != nullptr && (e->hide == -1 || e->unselect == 0);
}

bool BtlCharaTbl_IsUnlocked(int32_t no, const uint8_t* unlock_flags, int32_t flag_count) {
  const CBtlCharaTable::Entry* e = ValidChara(no);
  if (e == nullptr) return false;
  if (e->hide == -1) return true;
  // A `hide` outside the given flags counts as not set. With hide 5, flag_count must be at least 6
  // and flag 5 nonzero, and the entry must also pass BtlCharaTbl_IsReleased.
  const bool set = unlock_flags != nullptr && e->hide >= 0 && e->hide < flag_count && unlock_flags[e->hide] != 0;
  return BtlCharaTbl_IsReleased(no) && set;
}

bool BtlCharaTbl_IsSelectable(int32_t no) {
  const CBtlCharaTable::Entry* e = ValidChara(no);
  if (e == nullptr || e->alive == 0 || e->unselect != 0) return false;
  // One common bit is enough: flag 2 passes with mask 6 but not with mask 4. A flag of 0 needs no
  // mask at all.
  if (e->secret_flag != 0 && (e->secret_flag & BtlCharaTable().secret_mask) == 0) return false;
  return BtlCharaTbl_IsReleased(no);
}

bool BtlCharaTbl_IsUsable(int32_t no) { return ValidChara(no) != nullptr && BtlCharaTbl_IsSelectable(no); }

// Adds `norandom` to the selectable test, so a character can be open to choice and still be kept
// out of random draws.
bool BtlCharaTbl_IsListed(int32_t no) {
  const CBtlCharaTable::Entry* e = ValidChara(no);
  return e != nullptr && e->norandom == 0 && e->unselect == 0 && BtlCharaTbl_IsUsable(no);
}

// Unlike BtlCharaTbl_IsSelectable this ignores the secret flag, so a secret character passes
// whatever the mask is.
bool BtlCharaTbl_IsAliveSelectable(int32_t no) {
  const CBtlCharaTable::Entry* e = ValidChara(no);
  return e != nullptr && e->alive != 0 && e->unselect == 0;
}

bool BtlCharaTbl_IsTagChara(int32_t no) {
  const CBtlCharaTable::Entry* e = ValidChara(no);
  return e != nullptr && e->alive != 0 && e->tag == 1;
}

int32_t BtlCharaTbl_GetTagCharaNo(int32_t no, int32_t i) {
  if (!BtlCharaTbl_IsTagChara(no) || i < 0 || i > 1) return -1;
  // BtlCharaTbl_IsTagChara has already proved the entry valid, so the pointer cannot be null here.
  return ValidChara(no)->tag_chara_no[i];
}

// For a character that is no tag pair out[1] is left untouched, so the caller must check the
// result before reading it.
bool BtlCharaTbl_GetTagMembers(int32_t no, int32_t out[2]) {
  if (!BtlCharaTbl_IsTagChara(no)) {
    out[0] = no;
    return false;
  }
  out[0] = BtlCharaTbl_GetTagCharaNo(no, 0);
  out[1] = BtlCharaTbl_GetTagCharaNo(no, 1);
  return true;
}

int32_t BtlCharaTbl_GetDisplayOrderCount() { return static_cast<int32_t>(BtlCharaTable().display_order.size()); }

int32_t BtlCharaTbl_GetDisplayOrderAt(int32_t position) {
  const auto i = static_cast<uint32_t>(position);
  return i < BtlCharaTable().display_order.size() ? BtlCharaTable().display_order[i] : -1;
}

// Searches the list from the front, the reverse of BtlCharaTbl_GetDisplayOrderAt; holes are not in
// the list and give -1.
int32_t BtlCharaTbl_GetDisplayOrderPos(int32_t no) {
  const std::vector<int32_t>& order = BtlCharaTable().display_order;
  const auto it = std::find(order.begin(), order.end(), no);
  return it == order.end() ? -1 : static_cast<int32_t>(it - order.begin());
}

}  // namespace battle
