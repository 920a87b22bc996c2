/*
 * Reads the battle's vectors, hit stops and hit marks out of a Squirrel script into C++ lists and
 * answers lookups in them by number. VectorTable_Load fills a fresh table through Read and
 * ReadLoaded, which gives the script's root table to ReadVectorList, ReadHitStops and ReadHitMarks
 * in turn, and makes it the global table only after that succeeds. The readers share one VtWhere,
 * which tells their messages what is being read. The lookups build on each other: GetStepRow asks
 * GetStep, which asks GetStatus. Two savers at the end write motion records as bytes.
 */
#include "battle/data/vector_table.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/byte_order.h"
#include "core/script_handle.h"
#include "core/script_host.h"

namespace battle {

using namespace squirrel;
using namespace core;

// The list belongs to the table in force, so the pointer must not be kept across VectorTable_Load
// or VectorTable_Release, which delete that table.
const CBtlHitStopList *BtlVector_GetHitStopList() {
  return BtlVectorTable() != nullptr ? BtlVectorTable()->GetHitStops() : nullptr;
}

CBtlHitMarkList *BtlVector_GetHitMarkList() {
  return BtlVectorTable() != nullptr ? BtlVectorTable()->GetHitMarks() : nullptr;
}

namespace {

constexpr const char *kVectorTableScriptName = "VectorTable";

// Numbers and booleans read as integers; anything else gives def.
int32_t NumberOf(const Sqrat::Object &slot, int32_t def) {
  if (slot.GetType() != OT_BOOL)
    return slot.GetType() == OT_INTEGER || slot.GetType() == OT_FLOAT
               ? GetObjectInt(slot)
               : def;
  HSQUIRRELVM v = slot.GetVM();
  // The value passes through the VM's stack; the pop below takes it off again, so the stack is as
  // high afterwards as before.
  sq_pushobject(v, slot.GetObject());
  SQBool b = SQFalse;
  sq_getbool(v, -1, &b);
  sq_pop(v, 1);
  return b ? 1 : 0;
}

// What is being read, for the messages: the file and the entry.
struct VtWhere {
  std::string path;
  std::string entry;
};

// A key of the wrong type reads as its default, as a missing one does.

int32_t IntKey(VtWhere &where, const Sqrat::Object &table, const char *key, int32_t def) {
  const Sqrat::Object slot = GetSlotObject(table, key);
  const SQObjectType type = slot.GetType();
  // A missing key is silent, while one of the wrong type is reported: vector_time = "12" prints a
  // message and gives -1.
  if (type != OT_NULL && type != OT_INTEGER && type != OT_FLOAT &&
      type != OT_BOOL)
    std::fprintf(stderr, "VectorTable: [%s] %s%s is not a number; %d used\n",
                 where.path.c_str(), where.entry.c_str(), key, def);
  return NumberOf(slot, def);
}

// Vector and row numbers index arrays sized by the largest: a number past
// this names nothing and is left out, so a typo cannot ask for gigabytes.
constexpr int32_t kVtMaxTableNumber = 0xFFFF;

// Only the upper end is tested. A negative number passes without a message; it cannot raise the
// caller's largest number above its start at -1, and the filling pass skips it.
bool VtNumberInRange(VtWhere &where, int32_t n, const char *what) {
  if (n <= kVtMaxTableNumber)
    return true;
  std::fprintf(stderr, "VectorTable: [%s] %s number %d is past %d; left out\n",
               where.path.c_str(), what, n, kVtMaxTableNumber);
  return false;
}

std::string StringOf(const Sqrat::Object &slot) {
  if (slot.GetType() != OT_STRING)
    return {};
  HSQUIRRELVM v = slot.GetVM();
  sq_pushobject(v, slot.GetObject());
  const SQChar *text = nullptr;
  std::string out;
  // The text is copied into out before the pop, because the pointer from sq_getstring refers to
  // the VM's own string.
  if (SQ_SUCCEEDED(sq_getstring(v, -1, &text)) && text != nullptr)
    out = text;
  sq_pop(v, 1);
  return out;
}

std::string StringKey(const Sqrat::Object &table, const char *key,
                      const char *def) {
  const Sqrat::Object slot = GetSlotObject(table, key);
  if (slot.GetType() != OT_STRING)
    return def;
  return StringOf(slot);
}

bool TrueKey(const Sqrat::Object &table, const char *key) {
  return NumberOf(GetSlotObject(table, key), 0) != 0;
}

struct FlagName {
  uint32_t bit;
  const char *name;
};
// Each name serves two spellings: "down" sets its bit through the key flag_down or as a string in
// the step's flags array.
constexpr FlagName kStepFlags[] = {
    {kVecFlag_BoundWall, "boundwall"},
    {kVecFlag_BoundWallEffect, "boundwalleffect"},
    {kVecFlag_BoundGroundEffect, "boundgroundeffect"},
    {kVecFlag_EraseKasanari, "erasekasanari"},
    {kVecFlag_BoundEnd, "boundend"},
    {kVecFlag_IsGroundVector, "isgroundvector"},
    {kVecFlag_GuardFloat, "guardfloat"},
    {kVecFlag_IsViewHitBackTime, "isviewhitbacktime"},
    {kVecFlag_NoBoundMutekiPlus, "noboundmutekiplus"},
    {kVecFlag_UseComboPoint, "usecombopoint"},
    {kVecFlag_Down, "down"},
    {kVecFlag_BoundWallStageSide, "boundwall_stageside"},
    {kVecFlag_NextNoDown, "nextnodown"},
};

// A pattern key is a number or a pattern name; anything else (a float
// included) leaves both at their defaults.
void ReadPattern(const Sqrat::Object &table, const char *key, int32_t *number,
                 std::string *name) {
  const Sqrat::Object slot = GetSlotObject(table, key);
  if (slot.GetType() == OT_INTEGER)
    *number = GetObjectInt(slot);
  else if (slot.GetType() == OT_STRING)
    *name = StringOf(slot);
}

BTLVECTORSTEP ReadStep(VtWhere &where, const Sqrat::Object &t, int32_t status_ukemi) {
  BTLVECTORSTEP s;
  s.ukemi_time = status_ukemi;
  if (t.GetType() != OT_TABLE)
    return s;
  s.vector_type = IntKey(where, t, "vector_type", 1);
  s.vector_num = IntKey(where, t, "vector_num", 0);
  s.time = IntKey(where, t, "vector_time", -1);
  s.return_time = IntKey(where, t, "vector_returntime", 0);
  s.return_value = IntKey(where, t, "vector_returnvalue", 100);
  // Both spellings only add bits, so flag_down = false does not take away a "down" listed in
  // flags. Names that match no row of kStepFlags are passed over without a message.
  uint32_t flags = 0;
  for (const FlagName &f : kStepFlags) {
    const std::string key = std::string("flag_") + f.name;
    if (TrueKey(t, key.c_str()))
      flags |= f.bit;
  }
  SQ_ObjectArray names(GetSlotObject(t, "flags"));
  if (names.GetType() == OT_ARRAY) {
    const int32_t n = names.GetLength();
    for (int32_t i = 0; i < n; ++i) {
      Sqrat::Object e;
      if (!names.GetAt(&e, i) || e.GetType() != OT_STRING)
        continue;
      const std::string text = StringOf(e);
      for (const FlagName &f : kStepFlags)
        if (text == f.name)
          flags |= f.bit;
    }
  }
  s.flags = flags;
  ReadPattern(t, "hit_pattern", &s.hit_pattern, &s.hit_pattern_name);
  ReadPattern(t, "guard_pattern", &s.guard_pattern, &s.guard_pattern_name);
  s.ground_ukemi_num = IntKey(where, t, "ground_ukemi_num", -1);
  s.ukemi_time = IntKey(where, t, "ukemitime", status_ukemi);
  s.out_effect_name = StringKey(t, "out_effect_name", "");
  return s;
}

// tblcount is taken as written and is not compared with the length of tbl; GetStep goes by the
// number of steps read.
BTLVECTORSTATUS ReadStatus(VtWhere &where, const Sqrat::Object &t) {
  BTLVECTORSTATUS s;
  s.number = IntKey(where, t, "number", -1);
  s.name = StringKey(t, "name", "");
  s.tblcount = IntKey(where, t, "tblcount", 0);
  s.prio = IntKey(where, t, "prio_vector", 100);
  s.down_prio = IntKey(where, t, "downprio_vector", 100);
  s.ko = IntKey(where, t, "ko_vector", 0);
  s.counter_hit = IntKey(where, t, "counterhit_vector", -1);
  s.reflex_hit = IntKey(where, t, "reflexhit_vector", -1);
  s.wall_bound = IntKey(where, t, "wallbound_vector", -1);
  s.down_hit = IntKey(where, t, "downhit_vector", -1);
  s.hit_flag_on = IntKey(where, t, "hitflag_on", 0);
  s.hit_flag_set = IntKey(where, t, "hitflag_set", -1);
  s.hit_flag_check = IntKey(where, t, "hitflag_check", -1);
  s.hit_flag_vector = IntKey(where, t, "hitflag_vector", -1);
  s.power = IntKey(where, t, "power", 0);
  s.finalize_hit = StringKey(t, "Finalize_Hit", "");
  s.finalize_guard = StringKey(t, "Finalize_Guard", "");
  s.failed_guard = IntKey(where, t, "isFailedGuardVec", 0);
  // This is not stored in the status: it is the default handed to its steps. With 20 here, a step
  // without its own ukemitime gets 20 and one that says 5 gets 5.
  const int32_t ukemi = IntKey(where, t, "ukemitime", 0);
  SQ_ObjectArray tbl(GetSlotObject(t, "tbl"));
  if (tbl.GetType() == OT_ARRAY) {
    const int32_t n = tbl.GetLength();
    for (int32_t i = 0; i < n; ++i) {
      Sqrat::Object e;
      tbl.GetAt(&e, i);
      // An element that is not a table still adds a step, made of defaults, so a step's number
      // stays its position in tbl.
      s.steps.push_back(ReadStep(where, e, ukemi));
    }
  }
  return s;
}

// Reads element i of an array; a null object when it is missing.
Sqrat::Object At(SQ_ObjectArray &a, int32_t i) {
  Sqrat::Object e;
  a.GetAt(&e, i);
  return e;
}

int32_t Length(SQ_ObjectArray &a) {
  return a.GetType() == OT_ARRAY ? std::max(a.GetLength(), 0) : 0;
}

// Works in two passes, since the numbers may come in any order and with gaps: the first finds the
// largest, the second puts each entry at the index equal to its number. Rows numbered 2 and 5 give
// six rows, with 0, 1, 3 and 4 left zero. Of two entries with the same number the later one wins.
void ReadVectorList(VtWhere &where, const Sqrat::Object &root, BTLVECTORSET *set) {
  const Sqrat::Object list = GetSlotObject(root, "VectorList");
  if (list.GetType() != OT_TABLE)
    return;
  SQ_ObjectArray rows(GetSlotObject(list, "Tbl"));
  const int32_t row_count = Length(rows);
  int32_t largest = -1;
  for (int32_t i = 0; i < row_count; ++i) {
    SQ_ObjectArray row(At(rows, i));
    if (Length(row) < 1)
      continue;
    const int32_t number = GetObjectInt(At(row, 0));
    if (VtNumberInRange(where, number, "Tbl row"))
      largest = std::max(largest, number);
  }
  set->rows.assign(static_cast<size_t>(largest + 1), BTLVECTORVALUE{});
  for (int32_t i = 0; i < row_count; ++i) {
    SQ_ObjectArray row(At(rows, i));
    const int32_t n = Length(row);
    if (n < 1)
      continue;
    // A short row is reported but still used; the numbers it lacks stay 0.
    int32_t v[5] = {};
    for (int32_t k = 0; k < 5 && k < n; ++k)
      v[k] = GetObjectInt(At(row, k));
    if (v[0] < 0 || v[0] > kVtMaxTableNumber)
      continue; // a negative row number has no place
    if (n < 5)
      std::fprintf(stderr, "VectorTable: row %d has %d of its 5 numbers\n",
                   v[0], n);
    // The file writes y speed before x acceleration; the record the other way.
    set->rows[static_cast<size_t>(v[0])] =
        BTLVECTORVALUE{{v[1], v[3], v[2], v[4], 0, 0}};
  }

  SQ_ObjectArray sets(GetSlotObject(list, "SetTbl"));
  const int32_t set_count = Length(sets);
  // With SetTbl absent or empty the size becomes 1, so vector 0 exists with default values. With
  // entries but no usable number it becomes 0, and no vector exists.
  largest = set_count == 0 ? 0 : -1;
  for (int32_t i = 0; i < set_count; ++i) {
    where.entry = "SetTbl[" + std::to_string(i) + "].";
    const int32_t number = IntKey(where, At(sets, i), "number", -1);
    if (VtNumberInRange(where, number, "SetTbl vector"))
      largest = std::max(largest, number);
  }
  set->statuses.assign(static_cast<size_t>(largest + 1), BTLVECTORSTATUS{});
  for (int32_t i = 0; i < set_count; ++i) {
    const Sqrat::Object e = At(sets, i);
    if (e.GetType() != OT_TABLE)
      continue;
    where.entry = "SetTbl[" + std::to_string(i) + "].";
    BTLVECTORSTATUS s = ReadStatus(where, e);
    if (s.number >= 0 && s.number <= kVtMaxTableNumber)
      set->statuses[static_cast<size_t>(s.number)] = std::move(s);
  }
}

// Entries are stored in the order of the calls, so count is both the length and the next free
// index. The message gives default_name, so a dropped EX entry shows as "XXX" whatever its own
// name is.
void AppendHitStop(VtWhere &where, CBtlHitStopList *list, const Sqrat::Object &t,
                   const char *default_name) {
  if (list->count >= CBtlHitStopList::kMaxEntries) {
    std::fprintf(stderr,
                 "VectorTable: more than %d hit stops, \"%s\" dropped\n",
                 CBtlHitStopList::kMaxEntries, default_name);
    return;
  }
  BTLHITSTOP &e = list->entries[list->count++];
  e.value = IntKey(where, t, "value", 0);
  const std::string name = StringKey(t, "name", default_name);
  // Names longer than 31 bytes are cut, since the array of 32 must hold the closing zero too.
  std::snprintf(e.name, sizeof e.name, "%s", name.c_str());
  e.countervalue = IntKey(where, t, "countervalue", 0);
}

void ReadHitStops(VtWhere &where, const Sqrat::Object &root, CBtlHitStopList *list) {
  list->count = 0;
  const Sqrat::Object stops = GetSlotObject(root, "HitStopList");
  if (stops.GetType() != OT_TABLE)
    return;
  // The order here fixes the positions in the list, and an absent key takes none: with Light
  // present but no Middle, Heavy moves to index 1. These keys use at most 7 of the 32 entries,
  // which leaves EX at least 25.
  for (const char *key :
       {"Light", "Middle", "Heavy", "None", "S_Heavy", "SS_Heavy", "S_Light"}) {
    const Sqrat::Object e = GetSlotObject(stops, key);
    if (!e.IsNull())
      AppendHitStop(where, list, e, key);
  }
  SQ_ObjectArray ex(GetSlotObject(stops, "EX"));
  const int32_t n = Length(ex);
  for (int32_t i = 0; i < n; ++i) {
    const Sqrat::Object e = At(ex, i);
    if (!e.IsNull())
      AppendHitStop(where, list, e, "XXX");
  }
}

BTLHITMARK ReadMark(VtWhere &where, const Sqrat::Object &t) {
  BTLHITMARK m;
  m.name = StringKey(t, "name", "XXXXXXXXX");
  m.word = StringKey(t, "word", "");
  m.limit = IntKey(where, t, "limit", 0);
  m.wordex = StringKey(t, "wordex", "");
  return m;
}

// Some names below are split into two literals because a hex escape takes in each hex digit that
// follows it: "\x83b" would be a single escape, not a byte and the letter b.
struct BuiltInMark {
  const char *name; // cp932, as the attack data's labels are
  const char *word;
};
// The built-in list ends at the row named "end", which is not copied.
constexpr BuiltInMark kBuiltInMarks[] = {
    {"\x83p\x83\x93\x83` \x8E\xE3", "Eff_Hit_PunchA"},
    {"\x83p\x83\x93\x83` \x92\x86", "Eff_Hit_PunchB"},
    {"\x83p\x83\x93\x83` \x8B\xAD", "Eff_Hit_PunchC"},
    {"\x83L\x83"
     "b\x83N \x8E\xE3",
     "Eff_Hit_KickA"},
    {"\x83L\x83"
     "b\x83N \x92\x86",
     "Eff_Hit_KickB"},
    {"\x83L\x83"
     "b\x83N \x8B\xAD",
     "Eff_Hit_KickC"},
    {"\x83p\x83\x93\x83` \x93\xC1", "Eff_Hit_PunchD"},
    {"\x83L\x83"
     "b\x83N \x93\xC1",
     "Eff_Hit_KickD"},
    {"\x8B\x8C\x8E"
     "a\x82\xE8",
     "Eff_Hit_SlashOld"},
    {"\x94R\x82\xA6", "Eff_Hit_Fire"},
    {"\x93\x80\x8C\x8B", "Eff_Hit_Freeze"},
    {"\x93"
     "d\x8C\x82",
     "Eff_Hit_Thunder"},
    {"\x94\xAD\x8C\xF5 A", "Eff_Hit_FlashA"},
    {"\x94\xAD\x8C\xF5 B", "Eff_Hit_FlashB"},
    {"\x82\xC8\x82\xB5", ""},
    {"\x94\xAD\x8C\xF5\x81H", "Eff_Hit_Flash"},
    {"\x8E"
     "a\x82\xE8",
     "Eff_Hit_Slash"},
    {"\x8E"
     "a\x82\xE8 \x93\xC1",
     "Eff_Hit_SlashD"},
    {"\x8E"
     "a\x82\xE8 \x8E\xE3",
     "Eff_Hit_SlashA"},
    {"\x8E"
     "a\x82\xE8 \x92\x86",
     "Eff_Hit_SlashB"},
    {"\x8E"
     "a\x82\xE8 \x8B\xAD",
     "Eff_Hit_SlashC"},
    {"\x93\xCB\x82\xAB", "Eff_Hit_Thrust"},
    {"\x93\xCB\x82\xAB \x93\xC1", "Eff_Hit_ThrustD"},
    {"\x93\xCB\x82\xAB \x8E\xE3", "Eff_Hit_ThrustA"},
    {"\x93\xCB\x82\xAB \x92\x86", "Eff_Hit_ThrustB"},
    {"\x93\xCB\x82\xAB \x8B\xAD", "Eff_Hit_ThrustC"},
    {"end", ""},
};

BTLHITMARK BuiltIn(const char *name, const char *word) {
  BTLHITMARK m;
  m.name = name;
  m.word = word;
  return m;
}

// Keeps the script's marks only if List has at least one element and Guard, GuardEx and CounterHit
// are all present. A script without HitMarkList leaves keep false and so gets the built-in set as
// well.
void ReadHitMarks(VtWhere &where, const Sqrat::Object &root, CBtlHitMarkList *list) {
  bool keep = false;
  const Sqrat::Object marks = GetSlotObject(root, "HitMarkList");
  if (marks.GetType() == OT_TABLE) {
    SQ_ObjectArray entries(GetSlotObject(marks, "List"));
    const int32_t n = Length(entries);
    if (n > 0) {
      // Null elements leave a blank mark in their place, so the marks after them keep their
      // numbers.
      list->entries.assign(static_cast<size_t>(n), BTLHITMARK{});
      for (int32_t i = 0; i < n; ++i) {
        const Sqrat::Object e = At(entries, i);
        if (!e.IsNull())
          list->entries[static_cast<size_t>(i)] = ReadMark(where, e);
      }
    }
    const Sqrat::Object g = GetSlotObject(marks, "Guard");
    const Sqrat::Object gx = GetSlotObject(marks, "GuardEx");
    const Sqrat::Object c = GetSlotObject(marks, "CounterHit");
    // These may be read from null objects; keep then comes out false and the three marks are
    // overwritten below.
    list->guard = ReadMark(where, g);
    list->guard_ex = ReadMark(where, gx);
    list->counter_hit = ReadMark(where, c);
    keep = n > 0 && !g.IsNull() && !gx.IsNull() && !c.IsNull();
  }
  if (keep)
    return;
  // A partial list would leave hit numbers pointing at the wrong sparks, so
  // the whole built-in set replaces it.
  list->entries.clear();
  for (const BuiltInMark &m : kBuiltInMarks) {
    // The closing row is found by its name, so no real mark in the array may be called "end".
    if (std::strcmp(m.name, "end") == 0)
      break;
    list->entries.push_back(BuiltIn(m.name, m.word));
  }
  list->guard = BuiltIn("", "Eff_Hit_Guard");
  list->guard_ex = BuiltIn("", "Eff_Hit_GuardEx");
  list->counter_hit = BuiltIn("", "Eff_Hit_Counter");
}

} // namespace

bool CBtlVectorTable::Read(CSquirrel *vm, const char *path) {
  if (vm == nullptr)
    return false;
  return ReadLoaded(vm, vm->LoadScriptFile(path, kVectorTableScriptName), path != nullptr ? path : "");
}

bool CBtlVectorTable::ReadText(CSquirrel *vm, const char *text) {
  if (vm == nullptr || text == nullptr)
    return false;
  // The length comes from strlen, so the text must end in a zero byte and is read up to the first
  // one.
  return ReadLoaded(
      vm, vm->LoadScriptBuffer(text, static_cast<int32_t>(std::strlen(text)),
                               kVectorTableScriptName),
      "text");
}

bool CBtlVectorTable::ReadLoaded(CSquirrel *vm, bool loaded, const char *path) {
  // This comes before Release, so a failed load leaves the lists of an earlier read in place.
  if (!loaded)
    return false;
  VtWhere where{path, ""};
  Release();
  // The lists are looked up in the VM's root table, so VectorList, HitStopList and HitMarkList
  // must be globals of the script.
  const Sqrat::Object root = Sqrat::RootTable(vm->GetVM());
  set_ = new BTLVECTORSET;
  where.entry = "VectorList.";
  ReadVectorList(where, root, set_);
  hit_stops_ = new CBtlHitStopList;
  where.entry = "HitStopList.";
  ReadHitStops(where, root, hit_stops_);
  hit_marks_ = new CBtlHitMarkList;
  where.entry = "HitMarkList.";
  ReadHitMarks(where, root, hit_marks_);
  // Release does nothing while this is 0, so without this line the destructor would leave the
  // three lists allocated.
  loaded_ = 1;
  vm->UnloadScript(kVectorTableScriptName);
  return true;
}

void CBtlVectorTable::Release() {
  if (loaded_ == 0)
    return;
  delete set_;
  delete hit_stops_;
  delete hit_marks_;
  set_ = nullptr;
  hit_stops_ = nullptr;
  hit_marks_ = nullptr;
  loaded_ = 0;
}

// A number in range that the script skipped gives a default status rather than null. That status
// has no steps, so GetStep answers null for it.
const BTLVECTORSTATUS *CBtlVectorTable::GetStatus(int32_t vector) const {
  if (set_ == nullptr || vector < 0 || vector == kNoVector)
    return nullptr;
  if (static_cast<size_t>(vector) >= set_->statuses.size())
    return nullptr;
  return &set_->statuses[static_cast<size_t>(vector)];
}

const BTLVECTORSTEP *CBtlVectorTable::GetStep(int32_t vector,
                                              int32_t step) const {
  const BTLVECTORSTATUS *s = GetStatus(vector);
  if (s == nullptr || step < 0 || static_cast<size_t>(step) >= s->steps.size())
    return nullptr;
  return &s->steps[static_cast<size_t>(step)];
}

// set_ needs no check of its own here: a step was found, so GetStatus has already seen that set_
// is not null.
const BTLVECTORVALUE *CBtlVectorTable::GetStepRow(int32_t vector,
                                                  int32_t step) const {
  const BTLVECTORSTEP *s = GetStep(vector, step);
  if (s == nullptr || s->vector_num < 0 ||
      static_cast<size_t>(s->vector_num) >= set_->rows.size())
    return nullptr;
  return &set_->rows[static_cast<size_t>(s->vector_num)];
}

// flag may be a mask of several bits; one of them being set is enough.
bool CBtlVectorTable::TestStepFlag(int32_t vector, int32_t step,
                                   uint32_t flag) const {
  const BTLVECTORSTEP *s = GetStep(vector, step);
  return s != nullptr && (s->flags & flag) != 0;
}

int32_t CBtlVectorTable::GetStepReturnValue(int32_t vector,
                                            int32_t step) const {
  const BTLVECTORSTEP *s = GetStep(vector, step);
  // The 10000 is for a step that does not exist; a step that merely lacks vector_returnvalue gives
  // 100.
  return s != nullptr ? s->return_value : 10000;
}

bool VectorTable_Load(const char *path) {
  CSquirrel vm(1024);
  auto *table = new CBtlVectorTable;
  if (!table->Read(&vm, path)) {
    std::fprintf(stderr,
                 "VectorTable: \"%s\" did not load; the table in force stays\n",
                 path);
    delete table;
    return false;
  }
  // An empty list is only reported; the load still counts as a success.
  if (table->GetHitStops()->count == 0)
    std::fprintf(stderr, "VectorTable: [%s] has no hit-stop list\n", path);
  if (table->GetHitMarks()->entries.empty())
    std::fprintf(stderr, "VectorTable: [%s] has no hit-mark list\n", path);
  // Pointers taken from the old table end here. BtlVectorTable returns a reference, so the
  // assignment below changes the global pointer itself.
  delete BtlVectorTable();
  BtlVectorTable() = table;
  return true;
}

void VectorTable_Release() {
  delete BtlVectorTable();
  BtlVectorTable() = nullptr;
}

int32_t HitStop_CounterValue(const BTLHITSTOP &stop) {
  // The division drops the fraction: value 10 gives 13, and value 8 gives 104 / 10 = 10.
  return stop.countervalue != 0 ? stop.countervalue : stop.value * 13 / 10;
}

// out needs room for 25 bytes: a flag byte and six words of four bytes at offsets 1, 5, 9, 13, 17
// and 21. The size varies, so the return value tells where the next record starts.
int32_t VectorValue_Save(const CHARA_VECTOR_SET &v, uint8_t *out) {
  if (v.words[0] == 0 && v.words[1] == 0 && v.words[2] == 0 &&
      v.words[3] == 0) {
    out[0] = 0;
    return 1;
  }
  out[0] = 1;
  for (int32_t i = 0; i < 6; ++i)
    PutBe32(out + 1 + 4 * i, static_cast<uint32_t>(v.words[i]));
  return 25;
}

// The flag byte is active itself rather than a fixed 1. The words of an inactive record are not
// written, and BoundRec_Load sets them to 0. An active one takes 1 + 4 x 4 = 17 bytes.
int32_t BoundRec_Save(const CHARA_BOUND_REC &r, uint8_t *out) {
  out[0] = r.active;
  if (r.active == 0)
    return 1;
  for (int32_t i = 0; i < 4; ++i)
    PutBe32(out + 1 + 4 * i, static_cast<uint32_t>(r.words[i]));
  return 17;
}

}  // namespace battle
