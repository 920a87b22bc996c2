#include "tutorial/lesson_set.h"

#include "core/game_file.h"
#include "core/script_handle.h"
#include "core/script_host.h"

using namespace core;
using squirrel::OT_ARRAY;
using squirrel::OT_STRING;

namespace tutorial {
namespace {

constexpr size_t kStringIdLimit = 32;
constexpr int32_t kLessonVmStack = 1024;

std::string SlotText(const Sqrat::Object& table, const char* name) {
  const char* text = GetSlotString(table, name, "");
  return text != nullptr ? std::string(text) : std::string();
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

CTutorialInfo_SkillItem ReadStep(const Sqrat::Object& step) {
  CTutorialInfo_SkillItem item;
  const int32_t kind = GetSlotInt(step, "type", kStepSpace);
  if (kind < kStepSpace || kind > kStepMemberSwitch) return item;  // not a step
  item.exists = true;
  item.kind = kind;
  item.text = SlotText(step, "text");
  item.reset = GetSlotInt(step, "reset", 1);
  item.resetX = GetSlotInt(step, "resetX", 0);
  item.reset_time = GetSlotInt(step, "reset_time", 0);
  item.successfuncnum = GetSlotInt(step, "successfuncnum", 0);
  item.time = GetSlotInt(step, "time", 0);
  item.postype = GetSlotInt(step, "postype", 0);
  item.player = GetSlotInt(step, "player", -1);
  item.mvname = ReadMoveNames(step);
  return item;
}

void ReadLesson(const Sqrat::Object& t, CTutorialInfo_Item* item) {
  item->title = SlotText(t, "title");
  item->explanation = SlotText(t, "explanation");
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
  for (const IntKey& k : kKeys) item->*k.field = GetSlotInt(t, k.name, k.def);
  item->ko = GetSlotInt(t, "ko", 0) != 0 ? 1 : 0;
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
  const int32_t count = GetSlotInt(t, "skillcount", 0);
  for (int32_t k = 0; k < count; ++k) {
    Sqrat::Object step;
    if (steps.GetAt(&step, k) && !step.IsNull()) {
      item->skill.push_back(ReadStep(step));
    } else {
      item->skill.emplace_back();
    }
  }
}

}  // namespace

CTutorialInfo LessonInfo_Read(const Sqrat::Object& table) {
  CTutorialInfo info;
  SQ_ObjectArray list(GetSlotObject(table, "list"));
  if (list.GetType() != OT_ARRAY) return info;
  const int32_t count = GetSlotInt(table, "listcount", 0);
  for (int32_t i = 0; i < count; ++i) {
    CTutorialInfo_Item item;
    Sqrat::Object element;
    if (list.GetAt(&element, i) && !element.IsNull()) ReadLesson(element, &item);
    info.lessons.push_back(std::move(item));
  }
  int32_t next_slot = 0;
  for (CTutorialInfo_Item& item : info.lessons) {
    if (item.saveslot < 0) item.saveslot = next_slot++;
  }
  return info;
}

bool CTutorialChara::Load(const std::string& setFolder) {
  Release();
  CSquirrel vm(kLessonVmStack);
  if (vm.GetVM() == nullptr) return false;
  const std::string define = setFolder + "_charadefine.txt";
  if (FileExists(define.c_str())) vm.LoadScriptFile(define.c_str(), "CharaDefine");
  const std::string infoPath = setFolder + "_info.txt";
  if (!vm.LoadScriptFile(infoPath.c_str(), "TutorialChara")) return false;
  {
    Sqrat::RootTable root(vm.GetVM());
    Sqrat::Object table = GetSlotObject(root, "Table");
    if (!table.IsNull()) info_ = LessonInfo_Read(table);
  }
  return true;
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
    default:
      return base + charaFolder + "/";
  }
}

}  // namespace tutorial
