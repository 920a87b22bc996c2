// The sound table: SE_Play asks for a sound of the shared list "normal_se"
// or of the current character's own list. The battle plays nothing itself:
// the request goes to the presenter with a rollback key (a script's request
// kind, and for the character's own list the character's move and frame),
// so that a re-simulated frame does not start the sound twice.
#include "battle/chara_data.h"
#include "battle/rand_state.h"
#include "battle/sound_request_key.h"
#include "battle_script/families.h"
#include "battle_script/script_bindings.h"
#include "core/script_handle.h"

namespace battle_script {

namespace {

constexpr int32_t kSeTypeAll = -2;
constexpr int32_t kSeTypeNormal = -1;
constexpr int32_t kSeTypePlayer = 0;
constexpr int32_t kMaxSoundChoices = 10;
constexpr int32_t kAlwaysPlays = 100;

// The sound number `num` names: an integer as it is, or one of the integers
// of 0 or more among the first ten elements of an array (one more draw);
// -1 for anything else.
int32_t ChooseSound(const Sqrat::Object& num) {
  if (num.GetType() == OT_INTEGER) return GetObjectInt(num);
  if (num.GetType() != OT_ARRAY) return -1;
  SQ_ObjectArray choices(num);
  int32_t kept[kMaxSoundChoices];
  int32_t count = 0;
  for (int32_t i = 0; i < choices.GetLength() && i < kMaxSoundChoices; ++i) {
    Sqrat::Object element;
    if (!choices.GetAt(&element, i) || element.GetType() != OT_INTEGER) continue;
    const int32_t value = GetObjectInt(element);
    if (value >= 0) kept[count++] = value;
  }
  if (count == 0) return -1;
  return kept[MasterRandStep() % count];
}

int32_t SE_Play(ScriptTable args) {
  const int32_t avg = GetSlotInt(args, "avg", kAlwaysPlays);
  // The generator's raw values are never negative.
  if (avg < kAlwaysPlays && avg < MasterRandStep() % 100) return 0;
  const int32_t number = ChooseSound(GetSlotObject(args, "num"));
  if (number < 0) return 0;
  if (GetSlotInt(args, "type", kSeTypeNormal) == kSeTypePlayer) {
    const CHARA_DATA* c = CurrentChara();
    if (c == nullptr) return 0;
    Btl_RequestSound(c, c->player_no, number, kSoundRequestScript);
  } else {
    Btl_RequestSound(nullptr, kBtlSoundNormalList, number, kSoundRequestScript);
  }
  return 0;
}

const ScriptFunction kSoundFunctions[] = {
    Fn("SE_Play", &SE_Play),
};

const ScriptConstant kSoundConstants[] = {
    {"_SeType_All", kSeTypeAll},
    {"_SeType_Normal", kSeTypeNormal},
    {"_SeType_Player", kSeTypePlayer},
};

}  // namespace

extern const BindingFamily kSoundFamily{.table = "BSound", .functions = kSoundFunctions};
extern const BindingFamily kSoundConstFamily{.constants = kSoundConstants, .constant_alias = "BMvSoundConst"};

}  // namespace battle_script
