/*
 * Builds a lesson set out of script tables and side files, and runs the success functions a set
 * can bring. Load runs the shared definitions, the set's own and its info script in a short-lived
 * VM, copies the resulting table into plain structs, then reads each lesson's input lists and
 * opponent AI from the same folder. Success functions live in the battle VM's root table instead,
 * so a separate call loads them, and it must come after Load because Load releases them. Counts
 * written in scripts are capped, and missing entries become default ones so that indexes keep
 * their place.
 */
#include "tutorial/lesson_set.h"

#include <algorithm>
#include <cstdio>

#include "battle/battle_state.h"
#include "battle/objects/script_call.h"
#include "core/game_file.h"
#include "core/main_script_vm.h"
#include "core/ini_file.h"
#include "core/script_handle.h"
#include "core/script_host.h"
#include "core/text_format.h"
#include "squirrel/sqstdlib.h"
#include "tutorial/tutorial_talk_parser.h"

using namespace core;
using squirrel::OT_ARRAY;
using squirrel::OT_STRING;

namespace tutorial {
namespace {

constexpr size_t kStringIdLimit = 32;
// A set holds fewer than 10,000 lessons, a lesson at most 100 steps.
constexpr int32_t kLessonLimit = 9999;
constexpr int32_t kLessonStepLimit = 100;
// The lesson sets' folder, and "tutorialdefine.ini"'s limits: eight
// definition scripts, paths of 127 characters.
constexpr const char* kLessonRoot = "./grpdat/tutorial/";
constexpr int32_t kDefineLimit = 8;
constexpr size_t kDefineValueLimit = 127;
constexpr int32_t kLessonVmStack = 1024;
// The hint sets' success functions: the battle VM's root table their script
// fills, and the names the scripts run under.
constexpr const char* kSuccessTable = "Tutorial_SuccesFuncTable";
constexpr const char* kSuccessMakeScript = "SuccessFunc_Make_Begin";
constexpr const char* kSuccessScript = "TutorialSuccessFunc";

std::string SlotText(const Sqrat::Object& table, const char* name) {
  const char* text = GetSlotString(table, name, "");
  return text != nullptr ? std::string(text) : std::string();
}

// A text under the text-key rule.
std::string SlotKeyedText(const Sqrat::Object& table, const char* name) {
  return Tutorial_ResolveText(SlotText(table, name));
}

// A slot set to null counts as absent, one set to 0 as present; ReadStep relies on that difference
// for its mvcode keys.
bool HasSlot(const Sqrat::Object& table, const char* name) { return !GetSlotObject(table, name).IsNull(); }

// "pat": an array (a null element never matches, -1) or one pattern (kept
// only when 0 or more).
std::vector<int32_t> ReadPatterns(const Sqrat::Object& step) {
  std::vector<int32_t> pats;
  Sqrat::Object value = GetSlotObject(step, "pat");
  SQ_ObjectArray list(value);
  if (list.GetType() == OT_ARRAY) {
    const int32_t n = list.GetLength();
    // Each element keeps its position: [120, null, 7] becomes 120, -1, 7, and negative numbers in
    // an array are kept as they are. A single -1 leaves the list empty instead.
    for (int32_t i = 0; i < n; ++i) {
      Sqrat::Object element;
      pats.push_back(list.GetAt(&element, i) && !element.IsNull() ? GetObjectInt(element) : -1);
    }
  } else if (!value.IsNull()) {
    const int32_t pat = GetObjectInt(value);
    if (pat >= 0) pats.push_back(pat);
  }
  return pats;
}

// "mvflag": an array whose nonzero numbers are kept, or one nonzero number.
std::vector<int32_t> ReadMoveFlags(const Sqrat::Object& step) {
  std::vector<int32_t> flags;
  Sqrat::Object value = GetSlotObject(step, "mvflag");
  SQ_ObjectArray list(value);
  if (list.GetType() == OT_ARRAY) {
    const int32_t n = list.GetLength();
    for (int32_t i = 0; i < n; ++i) {
      Sqrat::Object element;
      if (list.GetAt(&element, i) && !element.IsNull() && GetObjectInt(element) != 0)
        flags.push_back(GetObjectInt(element));
    }
  } else if (!value.IsNull() && GetObjectInt(value) != 0) {
    flags.push_back(GetObjectInt(value));
  }
  return flags;
}

// A failure list: only an array counts; a null element is an empty name.
std::vector<std::string> ReadNameList(const Sqrat::Object& table, const char* name) {
  std::vector<std::string> names;
  SQ_ObjectArray list(GetSlotObject(table, name));
  if (list.GetType() != OT_ARRAY) return names;
  const int32_t n = list.GetLength();
  for (int32_t i = 0; i < n; ++i) {
    Sqrat::Object element;
    names.push_back(list.GetAt(&element, i) ? GetObjectString(element) : std::string());
  }
  return names;
}

// "mvname": an array of strings (null elements skipped) or one string.
std::vector<std::string> ReadMoveNames(const Sqrat::Object& step) {
  std::vector<std::string> names;
  Sqrat::Object value = GetSlotObject(step, "mvname");
  if (value.GetType() == OT_STRING) {
    names.push_back(GetObjectString(value));
    return names;
  }
  SQ_ObjectArray list(value);
  if (list.GetType() != OT_ARRAY) return names;
  const int32_t n = list.GetLength();
  for (int32_t i = 0; i < n; ++i) {
    Sqrat::Object element;
    if (list.GetAt(&element, i) && !element.IsNull()) names.push_back(GetObjectString(element));
  }
  return names;
}

// Reads only the keys its kind uses and returns early, so the other fields stay at the struct's
// defaults. A table without a type becomes a kStepSpace step; a type outside the known range
// returns the untouched item, with exists never set here.
CTutorialInfo_SkillItem ReadStep(const Sqrat::Object& step) {
  CTutorialInfo_SkillItem item;
  const int32_t kind = GetSlotInt(step, "type", kStepSpace);
  if (kind < kStepSpace || kind > kStepMemberSwitch) return item;  // not a step
  item.exists = true;
  item.kind = kind;
  if (kind == kStepSpace) return item;
  if (kind == kStepMemberSwitch) {
    item.player = GetSlotInt(step, "player", 0);
    return item;
  }
  item.text = SlotKeyedText(step, "text");
  item.reset = GetSlotInt(step, "reset", 1);
  item.resetX = GetSlotInt(step, "resetX", 0);
  item.reset_time = GetSlotInt(step, "reset_time", 0);
  item.successfuncnum = GetSlotInt(step, "successfuncnum", 0);
  item.player = GetSlotInt(step, "player", -1);
  if (kind == kStepGauge) {
    item.gaugetype = GetSlotInt(step, "gaugetype", 0);
    item.checktype = GetSlotInt(step, "checktype", 0);
    item.checkvalue = GetSlotInt(step, "checkvalue", 0);
    return item;
  }
  item.time = GetSlotInt(step, "time", 0);
  item.postype = GetSlotInt(step, "postype", 0);
  if (kind == kStepMoveFlag) {
    item.mvflag = ReadMoveFlags(step);
    return item;
  }
  item.mvname = ReadMoveNames(step);
  item.pat = ReadPatterns(step);
  char key[32];
  // Presence decides the kind and the value is stored beside it, so an explicit 0 still fills its
  // slot. mvcode2 = 5 gives kind 1 and value 5 in slot 2; mvcodeX2 = 5 gives kind 2 only when
  // mvcode2 is absent. The key buffer is reused, so each lookup must directly follow its own
  // snprintf.
  for (int32_t i = 0; i < 8; ++i) {
    // The plain key (some bit in common) wins over the exact one.
    std::snprintf(key, sizeof key, "mvcode%d", i);
    if (HasSlot(step, key)) {
      item.mvcode_kind[i] = 1;
      item.mvcode_value[i] = GetSlotInt(step, key, 0);
    } else {
      std::snprintf(key, sizeof key, "mvcodeX%d", i);
      if (HasSlot(step, key)) {
        item.mvcode_kind[i] = 2;
        item.mvcode_value[i] = GetSlotInt(step, key, 0);
      }
    }
    std::snprintf(key, sizeof key, "ng_mvcode%d", i);
    if (HasSlot(step, key)) {
      item.ng_kind[i] = 1;
      item.ng_value[i] = GetSlotInt(step, key, 0);
    }
  }
  return item;
}

void ReadLesson(const Sqrat::Object& t, CTutorialInfo_Item* item) {
  item->title = SlotKeyedText(t, "title");
  item->explanation = SlotKeyedText(t, "explanation");
  struct IntKey {
    const char* name;
    int32_t CTutorialInfo_Item::*field;
    int32_t def;
  };
  static const IntKey kKeys[] = {
      {"titlechara", &CTutorialInfo_Item::titlechara, 0},
      {"category", &CTutorialInfo_Item::category, 0},
      {"itemtype", &CTutorialInfo_Item::itemtype, 0},
      {"filter", &CTutorialInfo_Item::filter, 0},
      {"endtype", &CTutorialInfo_Item::endtype, 0},
      {"lastattempt_replay", &CTutorialInfo_Item::lastattempt_replay, 0},
      {"startpos", &CTutorialInfo_Item::startpos, 0},
      {"hptype", &CTutorialInfo_Item::hptype, 0},
      {"exmtype", &CTutorialInfo_Item::exmtype, 0},
      {"grvtype", &CTutorialInfo_Item::grvtype, 0},
      {"counterhit", &CTutorialInfo_Item::counterhit, 0},
      {"player", &CTutorialInfo_Item::player, 0},
      {"enemy", &CTutorialInfo_Item::enemy, 1},
      {"enemytype", &CTutorialInfo_Item::enemytype, 0},
      {"enemyguard", &CTutorialInfo_Item::enemyguard, 0},
      {"reversal_bound", &CTutorialInfo_Item::reversal_bound, 0},
      {"reversal_down", &CTutorialInfo_Item::reversal_down, 0},
      {"startdistance", &CTutorialInfo_Item::startdistance, 0},
      {"fightcall", &CTutorialInfo_Item::fightcall, 0},
      {"tsvalue", &CTutorialInfo_Item::tsvalue, 0},
      {"startgrv_p", &CTutorialInfo_Item::startgrv_p, 0},
      {"startgrv_e", &CTutorialInfo_Item::startgrv_e, 0},
      {"starttagpos", &CTutorialInfo_Item::starttagpos, 0},
      {"saveslot", &CTutorialInfo_Item::saveslot, -1},
      {"recover_air", &CTutorialInfo_Item::recover_air, 0},
      {"recover_ground", &CTutorialInfo_Item::recover_ground, 0},
      {"recover_emergency", &CTutorialInfo_Item::recover_emergency, 0},
      {"failedtype", &CTutorialInfo_Item::failedtype, 0},
      {"failed_time", &CTutorialInfo_Item::failed_time, 0},
  };
  // Two defaults differ from 0: enemy is 1, and saveslot is -1, the mark LessonInfo_Read later
  // replaces with a number.
  for (const IntKey& k : kKeys) item->*k.field = GetSlotInt(t, k.name, k.def);
  item->ko = GetSlotInt(t, "ko", 0) != 0 ? 1 : 0;
  // An id of 32 or more characters is dropped whole rather than cut, and the lesson's files then
  // go by its number (see GetLessonStem).
  const std::string id = SlotText(t, "stringID");
  if (id.size() < kStringIdLimit) item->stringID = id;
  item->failed_damage = ReadNameList(t, "failed_damage");
  item->failed_guard = ReadNameList(t, "failed_guard");
  item->failed_guarded = ReadNameList(t, "failed_guarded");
  item->failed_mv = ReadNameList(t, "failed_mv");
  item->failed_exceptmv = ReadNameList(t, "failed_exceptmv");
  item->hint = SlotText(t, "hint");
  SQ_ObjectArray steps(GetSlotObject(t, "skill"));
  if (steps.GetType() != OT_ARRAY) return;
  item->viewtype = GetSlotInt(t, "viewtype", 0);
  item->skilltype = GetSlotInt(t, "skilltype", 0);
  // Steps past the progress entries the manager keeps are not read.
  const int32_t count = std::min(GetSlotInt(t, "skillcount", 0), kLessonStepLimit);
  for (int32_t k = 0; k < count; ++k) {
    Sqrat::Object step;
    if (steps.GetAt(&step, k) && !step.IsNull()) {
      item->skill.push_back(ReadStep(step));
    } else {
      // An element that is null or cannot be fetched still takes a place, so step k of the script
      // stays step k here.
      item->skill.emplace_back();
    }
  }
}

// A "menu" or "filter" list: `count` entries, read only from an array.
template <class T, class Fn>
void ReadEntries(const Sqrat::Object& table, const char* list_name, const char* count_name, std::vector<T>* out,
                 Fn read) {
  SQ_ObjectArray list(GetSlotObject(table, list_name));
  if (list.GetType() != OT_ARRAY) return;
  const int32_t count = std::min(GetSlotInt(table, count_name, 0), kLessonLimit);
  for (int32_t i = 0; i < count; ++i) {
    // Built fresh for each index and pushed even when the element is null, so the list gains count
    // entries whatever the array held. A negative count adds none.
    T entry;
    Sqrat::Object element;
    if (list.GetAt(&element, i) && !element.IsNull()) read(element, &entry);
    out->push_back(std::move(entry));
  }
}

std::string LineBreaks(std::string text) {
  // Scripts write a line break as a backslash and an n. Each pair shrinks to one character, so the
  // search resumes at at + 1, just past the new break.
  for (size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1)) text.replace(at, 2, "\n");
  return text;
}

}  // namespace

// One key list serves all sets, loaded at first use. The flag is set before the load, so a file
// that can't be read is not tried again on every lookup.
CExStringKeyList& TutorialTextKeys() {
  static CExStringKeyList keys;
  static bool loaded = false;
  if (!loaded) {
    loaded = true;
    keys.LoadStringFiles("./System/stringfile.csv");
  }
  return keys;
}

// A text starting with a slash is a key: /abc looks up abc. A key that is missing or has an empty
// entry gives *, so the result is empty only for an empty input.
std::string Tutorial_ResolveText(const std::string& text) {
  if (text.empty() || text[0] != '/') return text;
  const char* found = TutorialTextKeys().Find(text.c_str() + 1);
  return found != nullptr && found[0] != '\0' ? std::string(found) : std::string("*");
}

CTutorialInfo LessonInfo_Read(const Sqrat::Object& table) {
  CTutorialInfo info;
  ReadEntries(table, "menu", "menucount", &info.menus, [](const Sqrat::Object& t, CTutorialInfo_Menu* m) {
    m->title = SlotKeyedText(t, "title");
    m->explanation = SlotKeyedText(t, "explanation");
    m->category = GetSlotInt(t, "category", 0);
  });
  ReadEntries(table, "filter", "filtercount", &info.filters, [](const Sqrat::Object& t, CTutorialInfo_ItemFilter* f) {
    f->title = SlotKeyedText(t, "title");
    f->explanation = SlotKeyedText(t, "explanation");
    f->compmessage = LineBreaks(SlotKeyedText(t, "compmessage"));
    f->filter = GetSlotInt(t, "filter", 0);
    f->titlechara = GetSlotInt(t, "titlechara", 0);
  });
  SQ_ObjectArray list(GetSlotObject(table, "list"));
  if (list.GetType() != OT_ARRAY) return info;
  // A script's count is not trusted to size the set.
  const int32_t count = std::min(GetSlotInt(table, "listcount", 0), kLessonLimit);
  for (int32_t i = 0; i < count; ++i) {
    CTutorialInfo_Item item;
    Sqrat::Object element;
    if (list.GetAt(&element, i) && !element.IsNull()) ReadLesson(element, &item);
    info.lessons.push_back(std::move(item));
  }
  // Lessons without a slot are numbered among themselves from 0, so saveslots of -1, 7, -1 become
  // 0, 7, 1. Inserting such a lesson in the middle shifts every later automatic slot, and with it
  // the save byte that holds the lesson's status.
  int32_t next_slot = 0;
  for (CTutorialInfo_Item& item : info.lessons) {
    if (item.saveslot < 0) item.saveslot = next_slot++;
  }
  return info;
}

void CTutorialChara::Release() {
  ReleaseSuccessFuncs();
  info_ = CTutorialInfo{};
  startTalks.clear();
  endTalks.clear();
  exampleLists.clear();
  opponentLists.clear();
  lessonAi.clear();
}

// Keeps the per-lesson lists parallel to the lessons. LoadInputLists calls this again after the
// talks are read; with an unchanged count, resize leaves them alone.
void CTutorialChara::ResizeLessonLists() {
  const auto n = static_cast<size_t>(GetLessonCount());
  startTalks.resize(n);
  endTalks.resize(n);
  exampleLists.resize(n);
  opponentLists.resize(n);
  lessonAi.resize(n);
}

// Side files are named by this stem: the stringID, or else the index padded to three digits, so 7
// gives 007 and 1000 gives 1000. An index without a lesson gives an empty stem.
std::string CTutorialChara::GetLessonStem(int32_t index) const {
  const CTutorialInfo_Item* lesson = GetLesson(index);
  if (lesson == nullptr) return std::string();
  if (!lesson->stringID.empty()) return lesson->stringID;
  char number[16];
  std::snprintf(number, sizeof number, "%03u", static_cast<unsigned>(index));
  return number;
}

// The folder is joined to the file names as it stands, so it must end in a slash, as
// Tutorial_MakeFolderPath returns it. Lesson 7 without a stringID reads 007mvp.dat and 007mvc.dat,
// and also _com_007.txt when its enemytype is kEnemyTypeOwnAi.
void CTutorialChara::LoadInputLists(const std::string& setFolder) {
  ResizeLessonLists();
  for (int32_t i = 0; i < GetLessonCount(); ++i) {
    const std::string stem = setFolder + GetLessonStem(i);
    const auto at = static_cast<size_t>(i);
    exampleLists[at] = InputList{};
    opponentLists[at] = InputList{};
    InputList_LoadFile(stem + "mvp.dat", &exampleLists[at]);
    InputList_LoadFile(stem + "mvc.dat", &opponentLists[at]);
    // A lesson with its own opponent AI; one that cannot be read leaves
    // the opponent on the set's common AI.
    lessonAi[at].clear();
    if (GetLesson(i)->enemytype == kEnemyTypeOwnAi)
      ReadGameFileWhole((setFolder + "_com_" + GetLessonStem(i) + ".txt").c_str(), &lessonAi[at]);
  }
}

// Takes the leading ../ and ./ parts off the path and applies them to the lesson folder.
// ../../../a.txt steps from ./grpdat/tutorial/ to ./grpdat/ to ./, and the third step changes
// nothing, which leaves ./a.txt. Parts further inside the path are left to NormalizePath.
std::string Tutorial_ResolveDefinePath(const std::string& path) {
  std::string base = kLessonRoot;
  size_t at = 0;
  for (;;) {
    if (path.compare(at, 3, "../") == 0) {
      // One folder up, but no higher than the data root.
      if (base.size() > 2) {
        // The closing slash has to go first; otherwise rfind would find that one and the erase
        // would remove nothing.
        base.pop_back();
        base.erase(base.rfind('/') + 1);
      }
      at += 3;
    } else if (path.compare(at, 2, "./") == 0) {
      at += 2;
    } else {
      break;
    }
  }
  return NormalizePath((base + path.substr(at)).c_str());
}

// Reads data00, data01 and so on. A missing ini gives an empty list, and Load then simply runs no
// shared definitions.
std::vector<std::string> Tutorial_ReadDefineList() {
  std::vector<std::string> paths;
  CIniFile ini;
  if (!ini.Load((std::string(kLessonRoot) + "tutorialdefine.ini").c_str())) return paths;
  const int32_t count = std::min(ini.GetInt("data", "count", 0), kDefineLimit);
  for (int32_t i = 0; i < count; ++i) {
    char key[16];
    char value[kDefineValueLimit + 1] = {};
    std::snprintf(key, sizeof key, "data%02d", i);
    ini.GetString("data", key, value, sizeof value);
    std::string text = value;
    // Everything from // on is a remark, and the blanks before it go too: ../common.txt // shared
    // leaves ../common.txt. A blank entry stays in the list as an empty path, so the others keep
    // their index, which Load uses in the names define0, define1 and on.
    const size_t comment = text.find("//");
    if (comment != std::string::npos) text.erase(comment);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
    paths.push_back(text.empty() ? std::string() : Tutorial_ResolveDefinePath(text));
  }
  return paths;
}

// The VM lasts only for this call, so nothing kept afterwards may refer to it; LessonInfo_Read
// copies the table into plain values. A missing definition file is passed over, but an info script
// that fails returns false and leaves the set empty, since Release has already run.
bool CTutorialChara::Load(const std::string& setFolder) {
  Release();
  CSquirrel vm(kLessonVmStack);
  if (vm.GetVM() == nullptr) return false;
  // The shared definitions first, then the set's own.
  const std::vector<std::string> defines = Tutorial_ReadDefineList();
  for (size_t i = 0; i < defines.size(); ++i) {
    if (defines[i].empty() || !FileExists(defines[i].c_str())) continue;
    char name[16];
    std::snprintf(name, sizeof name, "define%d", static_cast<int>(i));
    vm.LoadScriptFile(defines[i].c_str(), name);
  }
  const std::string define = setFolder + "_charadefine.txt";
  if (FileExists(define.c_str())) vm.LoadScriptFile(define.c_str(), "CharaDefine");
  const std::string infoPath = setFolder + "_info.txt";
  if (!vm.LoadScriptFile(infoPath.c_str(), "TutorialChara")) return false;
  {
    // The inner block ends these table handles while the VM is still open. A script that sets no
    // Table still counts as loaded, with zero lessons.
    Sqrat::RootTable root(vm.GetVM());
    Sqrat::Object table = GetSlotObject(root, "Table");
    if (!table.IsNull()) {
      info_ = LessonInfo_Read(table);
      ResizeLessonLists();
      TutorialTalk_LoadTable(table, &startTalks, &endTalks);
    }
  }
  LoadInputLists(setFolder);
  return true;
}

// Works in the battle VM, not the one Load used, so that VM must exist by now. A set without the
// file returns false.
bool CTutorialChara::LoadSuccessFuncs(const std::string& setFolder) {
  ReleaseSuccessFuncs();
  CSquirrel* vm = BattleScript_GetVM();
  const std::string path = setFolder + "_successfunc.txt";
  if (vm == nullptr || vm->GetVM() == nullptr || !FileExists(path.c_str())) return false;
  // The table starts empty, whatever an earlier set's script left.
  const std::string make = std::string(kSuccessTable) + " <- {}";
  vm->LoadScriptBuffer(make.c_str(), static_cast<int32_t>(make.size()), kSuccessMakeScript);
  vm->UnloadScript(kSuccessMakeScript);
  bool ran = false;
  {
    battle::RunningScriptBudget budget(vm->GetVM());
    ran = vm->LoadScriptFile(path.c_str(), kSuccessScript);
  }
  if (!ran) {
    std::fprintf(stderr, "lessons: %s did not run; its hints call no success function\n", path.c_str());
    // Removed by hand because successFuncCount_ is still 0 here, and ReleaseSuccessFuncs deletes
    // the table only for a count above 0.
    vm->DeleteRootEntry(kSuccessTable);
    return false;
  }
  Sqrat::RootTable root(vm->GetVM());
  const Sqrat::Object table = GetSlotObject(root, kSuccessTable);
  SQ_ObjectArray list(GetSlotObject(table, "successfunclist"));
  // The list's length bounds the script's count: successfunccount 5 with three entries gives 3.
  // Raising a negative length to 0 keeps the upper bound from falling under the lower one, which
  // std::clamp requires.
  const int32_t length = list.GetLength();
  // Entries past the end of the list are skipped.
  successFuncCount_ = std::clamp(GetSlotInt(table, "successfunccount", 0), 0, std::max(length, 0));
  successFuncPath_ = path;
  return successFuncCount_ > 0;
}

// Can be called repeatedly: the zeroed count makes a second call do nothing, and with the battle
// VM gone only the count is reset.
void CTutorialChara::ReleaseSuccessFuncs() {
  CSquirrel* vm = BattleScript_GetVM();
  if (successFuncCount_ > 0 && vm != nullptr && vm->GetVM() != nullptr) {
    vm->DeleteRootEntry(kSuccessTable);
    vm->UnloadScript(kSuccessScript);
  }
  successFuncCount_ = 0;
}

bool CTutorialChara::CallSuccessFunc(int32_t n, battle::CHARA_DATA* fighter) const {
  CSquirrel* vm = BattleScript_GetVM();
  // A step without a successfuncnum holds 0, so entry 0 is never called; with a count of 3, only 1
  // and 2 get through.
  if (n <= 0 || n >= successFuncCount_ || fighter == nullptr || vm == nullptr || vm->GetVM() == nullptr) return false;
  Sqrat::RootTable root(vm->GetVM());
  SQ_ObjectArray list(GetSlotObject(GetSlotObject(root, kSuccessTable), "successfunclist"));
  Sqrat::Object function;
  if (!list.GetAt(&function, n)) return false;
  // This object and the budget last until the function returns, so the fighter's entry covers the
  // whole script call.
  battle::CBtlStatusStack_Auto current(&battle::Btl_GlobalStatusStack(), battle::BtlStatusEntry{fighter, 0});
  battle::RunningScriptBudget budget(vm->GetVM());
  // Forgets any earlier error place, so what sqstd_lasterrorwhere reports below can only come from
  // this call.
  squirrel::sqstd_clearerrorwhere();
  if (SqObject_CallInt(function, root, {}, nullptr)) return true;
  // The language's report names the fault; this line names the lesson's
  // file and where in it the call stopped, in the game's words.
  std::string source;
  squirrel::SQInteger line = 0;
  const std::string file = PrintableText(successFuncPath_);
  if (squirrel::sqstd_lasterrorwhere(&source, &line)) {
    std::fprintf(stderr, "lessons: success function %d of %s stopped at %s line %d (its error is above); the step goes on without it\n",
                 static_cast<int>(n), file.c_str(), PrintableText(source).c_str(), static_cast<int>(line));
  } else {
    std::fprintf(stderr, "lessons: success function %d of %s did not run; the step goes on without it\n", static_cast<int>(n),
                 file.c_str());
  }
  return false;
}

// The first menu wins when two share a category. The pointer goes into info_, so it must not be
// kept past the next Load or Release.
const CTutorialInfo_Menu* CTutorialChara::FindMenuByCategory(int32_t category) const {
  for (const CTutorialInfo_Menu& m : info_.menus)
    if (m.category == category) return &m;
  return nullptr;
}

std::string Tutorial_MakeFolderPath(int32_t setKind, const std::string& charaFolder) {
  const std::string base = "./grpdat/tutorial/";
  switch (setKind) {
    case -1:
      return base + "_tutorial/";
    case -2:
      return base + "_scoreattack/";
    case -3:
      return base + "_timeattack/";
    case -4:
      return base + "_survival/";
    // Any kind other than -1 to -4 uses the character's own folder. Each path ends in a slash
    // because the loaders append file names directly.
    default:
      return base + charaFolder + "/";
  }
}

}  // namespace tutorial
