// A fighter's command list: the script array "<NAME>_CommandTable" read into
// the command records the battle's command check walks every frame.
//
// The file is the character author's, so nothing in it may stop a battle: a
// record that is not a table, a key of the wrong type, a command that does
// not parse or an unknown flag word is reported on stderr (record number and
// name, at most kMaxReports lines a list) and skipped; what is valid loads.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "battle/objects/chara_data.h"
#include "battle/input/command_check.h"
#include "battle_script/battle_script.h"
#include "core/script_handle.h"
#include "battle/battle_state.h"

using namespace squirrel;
using namespace core;
using namespace battle;

namespace battle_script {

namespace {

// A real list holds a few dozen records; every record is tried every frame,
// so a runaway generated list is cut here rather than slowing the battle.
constexpr int32_t kMaxCommandRecords = 1000;
// This limits the lines printed, not the problems counted; the Reporter's destructor prints how
// many were left out.
constexpr int32_t kMaxReports = 20;
// 7 is 1 + 2 + 4, the same value as _PosState_Always, so a record without "posstatus" has the
// stand, air and crouch bits all set.
constexpr int32_t kDefaultPosStatus = 7;

struct FlagWord {
  const char* word;
  int32_t bit;
};
// Words must match exactly, including case. Each bit is ORed into the record's flags, so order and
// repeats in the script do not matter.
constexpr FlagWord kFlagWords[] = {
    {"roundstart", kCmdRoundStart}, {"addcommand", kCmdAddCommand},         {"cpuskill", kCmdCpuSkill},
    {"lastdelay", kCmdLastDelay},   {"airskill", kCmdAirSkill},             {"partnercommand", kCmdPartnerCommand},
    {"failedko", kCmdFailedKo},     {"stickholdex", kCmdStickHoldEx},       {"buttonholdex", kCmdButtonHoldEx},
};

// This list only decides which keys are reported as unknown. A new key read in ReadRecord must be
// added here too, or every record that uses it produces a report.
constexpr const char* kKnownKeys[] = {"num",   "name",     "command",   "commandcheckmuki", "flags",
                                      "posstatus", "Check", "CheckAlive", "UpdateTable"};

// One Reporter lives as long as the reading of one list, and its summary line is printed when it
// goes out of scope. Copying is disabled because each copy would print that summary again.
class Reporter {
 public:
  explicit Reporter(std::string list) : list_(std::move(list)) {}
  ~Reporter() {
    // With 23 problems, 20 lines have been printed and this adds "3 more problems not shown".
    if (count_ > kMaxReports)
      std::fprintf(stderr, "command list %s: %d more problems not shown\n", list_.c_str(), count_ - kMaxReports);
  }
  Reporter(const Reporter&) = delete;
  Reporter& operator=(const Reporter&) = delete;
  void Say(int32_t num, const std::string& name, const std::string& what) {
    // The count goes up even when nothing is printed, because the summary is worked out from it.
    if (++count_ <= kMaxReports)
      std::fprintf(stderr, "command list %s: record %d \"%s\": %s\n", list_.c_str(), num, name.c_str(), what.c_str());
  }
  void SayList(const std::string& what) {
    if (++count_ <= kMaxReports) std::fprintf(stderr, "command list %s: %s\n", list_.c_str(), what.c_str());
  }
  int32_t Count() const { return count_; }

 private:
  std::string list_;
  int32_t count_ = 0;
};

bool IsCommandNumber(const Sqrat::Object& o) { return o.GetType() == OT_INTEGER || o.GetType() == OT_FLOAT; }
bool IsCallable(const Sqrat::Object& o) { return o.GetType() == OT_CLOSURE || o.GetType() == OT_NATIVECLOSURE; }

std::string ObjectText(const Sqrat::Object& o) {
  // An integer becomes its decimal digits, so an array entry written as 236 without quotes is
  // parsed like "236".
  if (o.GetType() == OT_INTEGER) return std::to_string(GetObjectInt(o));
  return GetObjectString(o);
}

// The keys of a table that are strings, in the table's order.
std::vector<std::string> TableKeys(const Sqrat::Object& table) {
  std::vector<std::string> keys;
  HSQUIRRELVM v = table.GetVM();
  if (!v || table.GetType() != OT_TABLE) return keys;
  const SQInteger top = sq_gettop(v);
  sq_pushobject(v, table.GetObject());
  // The null is the iterator's starting value. It sits on top of the table, which is why sq_next
  // is given -2 for the table.
  sq_pushnull(v);
  while (SQ_SUCCEEDED(sq_next(v, -2))) {
    const SQChar* s = nullptr;
    // After sq_next the key is at -2 and the value at -1. The type is tested first so that only
    // real string keys are read.
    if (sq_gettype(v, -2) == OT_STRING && SQ_SUCCEEDED(sq_getstring(v, -2, &s)) && s != nullptr) keys.emplace_back(s);
    // Only the key and value are popped; the iterator must stay on top for the next sq_next.
    sq_pop(v, 2);
  }
  // Restoring the saved height removes the table and iterator, so the caller's stack is unchanged.
  sq_settop(v, top);
  return keys;
}

// An integer key: def when absent; a value that is not a number is reported
// and read as def.
int32_t IntKey(const Sqrat::Object& t, const char* key, int32_t def, Reporter& r, int32_t num, const std::string& name) {
  const Sqrat::Object o = GetSlotObject(t, key);
  // A key explicitly set to null counts as absent and is not reported.
  if (o.IsNull()) return def;
  if (!IsCommandNumber(o)) {
    r.Say(num, name, std::string("\"") + key + "\" is not a number");
    return def;
  }
  return GetObjectInt(o);
}

// The report uses the record's number and name, so ReadRecord must fill those before it reads
// commands. A command that fails is left out and the record keeps its others, possibly none.
void AddCommand(CBtlCmdRecord* rec, const std::string& text, Reporter& r) {
  CCommandParser parsed;
  if (text.empty() || !parsed.Parse(text.c_str())) {
    r.Say(rec->number, rec->name, "command \"" + text + "\" does not parse");
    return;
  }
  parsed.result = 1;
  rec->commands.push_back(std::move(parsed));
}

int32_t CallWithFighter(const Sqrat::Object& fn, const Sqrat::Object& env, PLAYER_DATA* fighter) {
  // The fighter is put on the battle's status stack through a local object that lives until the
  // script call has returned. IsAddCommand, when called from the script, reads the top of this
  // same stack.
  CBtlStatusStack_Auto current(&BtlState().BtlStatusStack, BtlStatusEntry{fighter, 0});
  battle::RunningScriptBudget budget(fn.GetVM());
  // Starting from 0 means that a call which writes no result counts as a failed check.
  int32_t result = 0;
  SqObject_CallInt(fn, env, {}, &result);
  return result;
}

// Number and name are read first because later reports quote them. Problems leave defaults in
// place and do not reject the record, so the result is true for any table.
bool ReadRecord(const Sqrat::Object& t, int32_t index, CBtlCmdRecord* rec, Reporter& r) {
  rec->number = index;
  const Sqrat::Object num = GetSlotObject(t, "num");
  if (!num.IsNull()) {
    if (IsCommandNumber(num)) rec->number = GetObjectInt(num);
    else r.Say(index, "", "\"num\" is not a number; the record keeps its position");
  }
  const Sqrat::Object name = GetSlotObject(t, "name");
  if (!name.IsNull()) {
    if (name.GetType() == OT_STRING) rec->name = ObjectText(name);
    else r.Say(rec->number, "", "\"name\" is not a string");
  }
  for (const std::string& key : TableKeys(t)) {
    if (std::none_of(std::begin(kKnownKeys), std::end(kKnownKeys), [&](const char* k) { return key == k; }))
      r.Say(rec->number, rec->name, "unknown key \"" + key + "\" skipped");
  }
  rec->word2 = IntKey(t, "commandcheckmuki", 0, r, rec->number, rec->name);
  rec->posture_mask = IntKey(t, "posstatus", kDefaultPosStatus, r, rec->number, rec->name);

  const Sqrat::Object command = GetSlotObject(t, "command");
  if (command.GetType() == OT_ARRAY) {
    SQ_ObjectArray list(command);
    // A negative length is raised to 0, since the cast to size_t in the reserve below would turn
    // it into an enormous request.
    const int32_t n = std::max(0, list.GetLength());
    rec->commands.reserve(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i) {
      Sqrat::Object e;
      if (!list.GetAt(&e, i)) continue;
      // Integers are accepted as array entries but not as the sole value of "command", which must
      // be a string or an array.
      if (e.GetType() != OT_STRING && e.GetType() != OT_INTEGER) {
        r.Say(rec->number, rec->name, "a command that is not a string skipped");
        continue;
      }
      AddCommand(rec, ObjectText(e), r);
    }
  } else if (command.GetType() == OT_STRING) {
    AddCommand(rec, ObjectText(command), r);
  } else if (!command.IsNull()) {
    r.Say(rec->number, rec->name, "\"command\" is neither a string nor an array; the record never matches");
  }

  const Sqrat::Object flags = GetSlotObject(t, "flags");
  if (flags.GetType() == OT_ARRAY) {
    SQ_ObjectArray list(flags);
    const int32_t n = std::max(0, list.GetLength());
    for (int32_t i = 0; i < n; ++i) {
      Sqrat::Object e;
      // Entries that are not strings are passed over without a report, unlike unknown words, which
      // are reported below.
      if (!list.GetAt(&e, i) || e.GetType() != OT_STRING) continue;
      const std::string word = ObjectText(e);
      const FlagWord* f = std::find_if(std::begin(kFlagWords), std::end(kFlagWords),
                                       [&](const FlagWord& w) { return word == w.word; });
      if (f != std::end(kFlagWords)) rec->flags |= f->bit;
      else r.Say(rec->number, rec->name, "unknown flag \"" + word + "\" skipped");
    }
  } else if (!flags.IsNull()) {
    r.Say(rec->number, rec->name, "\"flags\" is not an array");
  }

  for (const char* key : {"Check", "CheckAlive"}) {
    const Sqrat::Object fn = GetSlotObject(t, key);
    if (fn.IsNull()) continue;
    if (!IsCallable(fn)) {
      r.Say(rec->number, rec->name, std::string("\"") + key + "\" is not a function");
      continue;
    }
    // The function and the record's table are captured by value, so both script objects stay
    // referenced as long as the record exists. The table is passed as the environment, so "this"
    // inside the function is the record itself.
    auto call = [fn, t](PLAYER_DATA* fighter) { return CallWithFighter(fn, t, fighter); };
    // "Check" has five letters, so key[5] is its terminator, while in "CheckAlive" it is 'A'.
    // Adding a key to the loop means changing this test.
    if (key[5] == '\0') rec->check = call;
    else rec->check_alive = call;
  }

  const Sqrat::Object update = GetSlotObject(t, "UpdateTable");
  if (update.GetType() == OT_TABLE) {
    CBtlMoveRequest& q = rec->move_template;
    const Sqrat::Object mv = GetSlotObject(update, "name");
    if (mv.GetType() == OT_STRING) q.name = ObjectText(mv);
    else if (!mv.IsNull()) r.Say(rec->number, rec->name, "\"UpdateTable.name\" is not a string");
    // The flag is derived from the name just read, so it has to be set after q.name. Exactly one
    // name, kKeepMoveName, turns it on.
    q.keep_flag = q.name == kKeepMoveName ? 1 : 0;
    q.value = IntKey(update, "cmdparam", 0, r, rec->number, rec->name);
    q.move_codes[0] = IntKey(update, "code0", 0, r, rec->number, rec->name);
    q.move_codes[1] = IntKey(update, "code1", 0, r, rec->number, rec->name);
    q.spark_disable_attack = IntKey(update, "sparkdisableattack", 0, r, rec->number, rec->name);
    q.spark_disable_move = IntKey(update, "sparkdisablemove", 0, r, rec->number, rec->name);
  } else if (!update.IsNull()) {
    r.Say(rec->number, rec->name, "\"UpdateTable\" is not a table");
  }
  return true;
}

}  // namespace

// The result is never null. A value that is not an array gives an empty table with loaded not set
// here, while an empty array gives an empty table with loaded at 1. A null value is not reported.
std::unique_ptr<CmdCheckTable> ReadCommandList(const Sqrat::Object& array, const std::string& list_name) {
  auto table = std::make_unique<CmdCheckTable>();
  Reporter r(list_name);
  if (array.GetType() != OT_ARRAY) {
    if (!array.IsNull()) r.SayList("not an array; the fighter has no commands");
    return table;
  }
  SQ_ObjectArray list(array);
  const int32_t n = std::max(0, list.GetLength());
  // An array of 1200 entries keeps the first 1000 and reports 200 as ignored.
  const int32_t kept = std::min(n, kMaxCommandRecords);
  if (n > kMaxCommandRecords)
    r.SayList(std::to_string(n - kMaxCommandRecords) + " records past the first " +
              std::to_string(kMaxCommandRecords) + " ignored");
  table->records.reserve(static_cast<size_t>(kept));
  for (int32_t i = 0; i < kept; ++i) {
    Sqrat::Object e;
    // Empty slots are skipped without a report. A record's default number is its position in the
    // script array, so after a gap it no longer equals its index in table->records.
    if (!list.GetAt(&e, i) || e.IsNull()) continue;
    if (e.GetType() != OT_TABLE) {
      r.Say(i, "", "not a table; skipped");
      continue;
    }
    CBtlCmdRecord rec;
    if (ReadRecord(e, i, &rec, r)) table->records.push_back(std::move(rec));
  }
  table->loaded = 1;
  return table;
}

// True means that the script file loaded, not that it defined a usable list: if the named array is
// missing, the result is still true but the table is empty. A non-null fighter ends up with a new
// table in either case.
bool LoadCommandList(PLAYER_DATA* fighter, CSquirrel* vm, const std::string& path, const std::string& name) {
  if (fighter == nullptr) return false;
  // The old records go first, so their references to the previous script's functions are gone
  // before the new script is loaded.
  ReleaseCommandList(fighter, vm);
  bool ok = false;
  std::unique_ptr<CmdCheckTable> table;
  if (vm != nullptr) {
    // Without this, a script that loads but does not define the name could leave the previous
    // array to be read as the new list.
    vm->DeleteRootEntry(name.c_str());
    if (vm->LoadScriptFile(path.c_str(), name.c_str())) {
      Sqrat::RootTable root(vm->GetVM());
      table = ReadCommandList(root.GetSlot(name.c_str()), name);
      ok = true;
    } else {
      std::fprintf(stderr, "command list %s does not load; the fighter has no commands\n", path.c_str());
    }
  }
  // A list that did not load stays empty and unloaded.
  if (table == nullptr) table = std::make_unique<CmdCheckTable>();
  fighter->cmd_table = std::move(table);
  return ok;
}

void ReleaseCommandList(PLAYER_DATA* fighter, CSquirrel* vm) {
  if (fighter == nullptr || fighter->cmd_table == nullptr) return;
  // The table is dropped before the collection because its records hold script functions and
  // tables, which the collector cannot free while they are referenced. A fighter without a table
  // returns earlier and triggers no collection.
  fighter->cmd_table.reset();
  if (vm != nullptr) vm->CollectGarbage();
}

}  // namespace battle_script
