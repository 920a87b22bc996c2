// The sound table: SE_Play asks for a sound of the shared list "normal_se"
// or of the current character's own list, SE_Stop stops sounds, two reads
// answer an element's user value and sound size (from the loaded data,
// battle/sound_facts.h), and the fades and the battle music number. The battle plays nothing itself: everything goes to
// the presenter. A play request carries a rollback key (a script's request
// kind, and for the character's own list the character's move and frame),
// so that a re-simulated frame does not start the sound twice.
#include "battle/battle_proc.h"
#include "battle/battle_state.h"
#include "battle/battle_words.h"
#include "battle/objects/chara_data.h"
#include "battle/records/battle_random.h"
#include "battle/battle_fades.h"
#include "battle/sound_request_key.h"
#include "battle_script/families.h"
#include "battle_script/script_bindings.h"
#include "core/script_handle.h"

using namespace squirrel;
using namespace core;
using namespace battle;

namespace battle_script {

namespace {

static_assert(kBtlSoundFactNormalList == kBtlSoundNormalList, "the facts name the lists as a sound request does");

constexpr int32_t kSeTypeAll = -2;
constexpr int32_t kSeTypeNormal = -1;
constexpr int32_t kSeTypePlayer = 0;
constexpr int32_t kMaxSoundChoices = 10;
constexpr int32_t kAlwaysPlays = 100;
constexpr int32_t kFullVolume = 100;
// SE_Stop's category below -1 stops by element number instead.
constexpr int32_t kSeCategoryAny = -2;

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

// The play and stop calls, the music number and the fades answer nothing
// (null to the script).
void SE_Play(ScriptTable args) {
  const int32_t avg = GetSlotInt(args, "avg", kAlwaysPlays);
  // The generator's raw values are never negative.
  if (avg < kAlwaysPlays && avg < MasterRandStep() % 100) return;
  const int32_t number = ChooseSound(GetSlotObject(args, "num"));
  if (number < 0) return;
  if (GetSlotInt(args, "type", kSeTypeNormal) == kSeTypePlayer) {
    const CHARA_DATA* c = CurrentChara();
    if (c == nullptr) return;
    Btl_RequestSound(c, c->player_no, number, kSoundRequestScript);
  } else {
    Btl_RequestSound(nullptr, kBtlSoundNormalList, number, kSoundRequestScript);
  }
}

// The list a type names for SE_Stop: the character's own, "normal_se", or
// every list for the other types.
int32_t StopList(int32_t type, const CHARA_DATA* c) {
  if (type == kSeTypePlayer) return c->player_no;
  return type == kSeTypeNormal ? kBtlSoundNormalList : kBtlSoundAllLists;
}

void SE_Stop(ScriptTable args) {
  const CHARA_DATA* c = CurrentChara();
  BtlSounds* presenter = BtlProc_GetSounds();
  if (c == nullptr || presenter == nullptr) return;
  presenter->StopSe(StopList(GetSlotInt(args, "type", kSeTypeNormal), c), GetSlotInt(args, "num", -1),
                    GetSlotInt(args, "category", kSeCategoryAny), GetSlotInt(args, "fadetime", 0));
}

// The element a read names: its list (the character's own for type 0, else
// "normal_se") and number; false when there is none to read.
bool ReadTarget(const ScriptTable& args, int32_t* list, int32_t* number) {
  const Sqrat::Object num = GetSlotObject(args, "num");
  if (num.GetType() != OT_INTEGER || GetObjectInt(num) < 0) return false;
  *number = GetObjectInt(num);
  if (GetSlotInt(args, "type", kSeTypeNormal) != kSeTypePlayer) {
    *list = kBtlSoundNormalList;
    return true;
  }
  const CHARA_DATA* c = CurrentChara();
  if (c == nullptr) return false;
  *list = c->player_no;
  return true;
}

// The two reads come from the lists' facts the battle was loaded with, not
// from whatever presents it: a script that branches on them plays alike
// with and without a window or a sound device.
int32_t SE_GetUserParam(ScriptTable args) {
  int32_t list = 0, number = 0;
  if (!ReadTarget(args, &list, &number)) return 0;
  return Btl_SoundFact(list, number).user_value;
}

int32_t SE_GetBufferSize(ScriptTable args) {
  int32_t list = 0, number = 0;
  if (!ReadTarget(args, &list, &number)) return 0;
  return Btl_SoundFact(list, number).bytes;
}

// Music is muted by the options alone; the call stays for the scripts.
void BGM_Mute() {}

void BGM_SetNum(int32_t number) { BattleBgmNumber_Set(number); }

void StartFade(BtlSoundFade kind, const ScriptTable& args) {
  Btl_StartSoundFade(kind, GetSlotInt(args, "val", kFullVolume), GetSlotInt(args, "time", 0));
}
void BGM_SetFade(ScriptTable args) { StartFade(kBtlFadeMusic, args); }
void SE_SetFade(ScriptTable args) { StartFade(kBtlFadeEffects, args); }
void Voice_SetFade(ScriptTable args) { StartFade(kBtlFadeVoices, args); }

const ScriptFunction kSoundFunctions[] = {
    Fn("SE_Play", &SE_Play),
    Fn("SE_Stop", &SE_Stop),
    Fn("SE_GetUserParam", &SE_GetUserParam),
    Fn("SE_GetBufferSize", &SE_GetBufferSize),
    Fn("BGM_Mute", &BGM_Mute),
    Fn("BGM_SetNum", &BGM_SetNum),
    Fn("BGM_SetFade", &BGM_SetFade),
    Fn("SE_SetFade", &SE_SetFade),
    Fn("Voice_SetFade", &Voice_SetFade),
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
