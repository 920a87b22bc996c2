// The command table's functions (BCMDTbl) that a command record's Check
// calls while the battle tries the fighter's command list, and the
// constants of BCMDConst. The character is the fighter whose list is tried.
#include <cstdint>
#include <string>

#include "battle/chara_data.h"
#include "battle/command_check.h"
#include "battle_script/families.h"
#include "battle_script/script_bindings.h"

namespace battle_script {

namespace {

// A string, or any string of an array, equal to the text.
bool AnyTextEquals(const Sqrat::Object& value, const std::string& text) {
  if (value.GetType() == OT_STRING) return GetObjectString(value) == text;
  if (value.GetType() != OT_ARRAY) return false;
  SQ_ObjectArray list(value);
  const int32_t n = list.GetLength();
  for (int32_t i = 0; i < n; ++i) {
    Sqrat::Object e;
    if (list.GetAt(&e, i) && e.GetType() == OT_STRING && GetObjectString(e) == text) return true;
  }
  return false;
}

// One value of CheckPattern: a name against the pattern's name, a number
// against its index.
bool PatternMatches(const CHARA_DATA* c, const Sqrat::Object& e, const std::string& name) {
  if (e.GetType() == OT_STRING) return GetObjectString(e) == name;
  if (e.GetType() == OT_INTEGER) return GetObjectInt(e) == c->anim.pattern;
  return false;
}

int32_t GetHP() {
  const CHARA_DATA* c = CurrentChara();
  return c ? c->hp : 0;
}

int32_t IsMoveAble() {
  const CHARA_DATA* c = CurrentChara();
  return c && c->IsMoveAble() ? 1 : 0;
}

int32_t IsAddCommand() { return g_BtlStatusStack.Top().value; }

int32_t CommandCheckPattern(Sqrat::Object value) {
  const CHARA_DATA* c = CurrentChara();
  if (!c) return 0;
  const Mrv6DataList* data = c->anim.patterns;
  if (data == nullptr || c->anim.pattern < 0 || static_cast<size_t>(c->anim.pattern) >= data->patterns.size() ||
      data->patterns[static_cast<size_t>(c->anim.pattern)] == nullptr)
    return 0;
  const std::string name = data->patterns[static_cast<size_t>(c->anim.pattern)]->name;
  if (value.GetType() != OT_ARRAY) return PatternMatches(c, value, name) ? 1 : 0;
  SQ_ObjectArray list(value);
  const int32_t n = list.GetLength();
  for (int32_t i = 0; i < n; ++i) {
    Sqrat::Object e;
    if (list.GetAt(&e, i) && PatternMatches(c, e, name)) return 1;
  }
  return 0;
}

int32_t CommandGetFrameID() {
  const CHARA_DATA* c = CurrentChara();
  const Mrv6Frame* f = c ? c->CurrentFrame() : nullptr;
  return f ? static_cast<int16_t>(f->image.afid) : 0;
}

int32_t CheckCancel(int32_t mask) {
  CHARA_DATA* c = CurrentChara();
  return c ? c->CheckCancel(mask) : 0;
}

int32_t CheckSeedCost(int32_t) { return 0; }

int32_t CheckMoveName(Sqrat::Object value) {
  const CHARA_DATA* c = CurrentChara();
  return c && AnyTextEquals(value, c->move.name) ? 1 : 0;
}

// The fighter's list hands the value to the move request of the record it
// takes this frame.
int32_t SetSpUseBufferTmp(Sqrat::Object args) {
  if (args.GetType() != OT_TABLE) return 0;
  CHARA_DATA* c = CurrentChara();
  PLAYER_DATA* f = nullptr;
  if (c != nullptr) f = c->object_no == 0 && c->GetObjectKind() == 1 ? static_cast<PLAYER_DATA*>(c) : c->player;
  const Sqrat::Object value = GetSlotObject(args, "value");
  if (f != nullptr && f->cmd_table != nullptr && !value.IsNull()) f->cmd_table->step_word = GetObjectInt(value);
  return 1;
}

int32_t IsDirectCommand() { return Cmd_GetForcedFlag() != 0 ? 1 : 0; }
int32_t GetSuccessButton() { return g_CmdSubCommand.value; }
int32_t GetSuccessButtonPos() { return g_CmdSubCommand.index; }

const ScriptFunction kCommandTableFunctions[] = {
    Fn("GetHP", &GetHP),
    Fn("CheckPosState", &CheckPosState),
    Fn("IsMoveAble", &IsMoveAble),
    Fn("IsAddCommand", &IsAddCommand),
    Fn("CheckPattern", &CommandCheckPattern),
    Fn("GetFrameID", &CommandGetFrameID),
    Fn("CheckCancel", &CheckCancel),
    Fn("CheckSeedCost", &CheckSeedCost),
    Fn("CheckMoveName", &CheckMoveName),
    Fn("SetSpUseBufferTmp", &SetSpUseBufferTmp),
    Fn("IsDirectCommand", &IsDirectCommand),
    Fn("GetSuccessButton", &GetSuccessButton),
    Fn("GetSuccessButtonPos", &GetSuccessButtonPos),
};

const ScriptConstant kConstants[] = {
    {"_PosState_Stand", 1},     {"_PosState_Air", 2},         {"_PosState_Crouch", 4},
    {"_PosState_Ground", 5},    {"_PosState_Always", 7},      {"_SkillType_None", 0},
    {"_SkillType_Normal", 1},   {"_SkillType_Special", 2},    {"_SkillType_ExSpecial", 6},
    {"_SkillType_Ex", 4},       {"_SkillType_ChainShift", 8}, {"_State_Guard", 1},
    {"_State_GuardCancel", 2},  {"_SpCommandFlag_2AB", 0},    {"_SpCommandFlag_BC", 1},
};

}  // namespace

extern const BindingFamily kCommandTableFamily{.table = "BCMDTbl", .functions = kCommandTableFunctions};
extern const BindingFamily kCommandConstFamily{.constants = kConstants, .constant_alias = "BCMDConst"};

}  // namespace battle_script
