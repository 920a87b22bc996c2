/*
 * Runs named functions of an object's character script and turns their answers into plain results
 * or a reserved move. Each call fetches the script through Chara_GetMoveList first and has a fixed
 * outcome when there is none. The two round moves go further: they ask the script for a move name,
 * reserve it if the script defines it, and then run Chara_CallLastUpdate on either path, so the
 * reservation or the fallback has to be in place before that call.
 */
#include "battle/hits/chara_calls.h"

#include "battle/objects/chara_data.h"
#include "battle/objects/move_phase.h"
#include "battle/objects/script_call.h"

namespace battle {

namespace {

// Looks one step up at most: an object whose owner has no fighter either gets null, so callers
// test the result before setting flags.
PLAYER_DATA* Fighter(const CHARA_DATA* object) {
  if (object->player != nullptr) return object->player;
  return object->owner != nullptr ? object->owner->player : nullptr;
}

// Reserves `name` when the script defines it; false (nothing reserved) when
// it does not.
bool ReserveNamedMove(CHARA_DATA* object, const std::string& name, bool named) {
  if (!named || !CharaScript_HasFunction(Chara_GetMoveList(object), name.c_str())) return false;
  Chara_ReserveMove(object, name.c_str(), 0);
  return true;
}

}  // namespace

bool CharaScript_HasFunction(const CBtlMoveList* env, const char* name) {
  return env != nullptr && env->HasMember(name);
}

bool ScriptEnv_GetMember(const CBtlMoveList* env, const char* name, Sqrat::Object* out) {
  return env != nullptr && env->GetMember(name, out);
}

bool Chara_CallGetString(CHARA_DATA* object, const char* name, std::string* out) {
  // Cleared before the tests below, so a failed call cannot leave an older name with the caller.
  if (out) out->clear();
  CBtlMoveList* env = object != nullptr ? Chara_GetMoveList(object) : nullptr;
  if (env == nullptr || name == nullptr || *name == '\0') return false;
  std::string text;
  // An empty text counts as a failure, which sends the round moves to their fallback.
  if (!env->CallString(object, name, &text) || text.empty()) return false;
  if (out) *out = text;
  return true;
}

int32_t Chara_CallCharaFunction(CHARA_DATA* object, const char* name) {
  CBtlMoveList* env = object != nullptr ? Chara_GetMoveList(object) : nullptr;
  int32_t result = 1;
  if (env == nullptr || name == nullptr || !env->CallInt(object, name, &result)) return 1;
  return result;
}

int32_t Chara_CallCharaFunctionWith(CHARA_DATA* object, const char* name, int32_t arg) {
  CBtlMoveList* env = object != nullptr ? Chara_GetMoveList(object) : nullptr;
  int32_t result = 1;
  if (env == nullptr || name == nullptr || !env->CallIntWith(object, name, arg, &result)) return 1;
  return result;
}

int32_t Chara_SetResultMove(BtlObjectsState& objects, CHARA_DATA* object) {
  if (object == nullptr) return 0;
  std::string name;
  const bool named = Chara_CallGetString(object, "GetResultMvName", &name);
  // Without a usable result move no pose will run to its end and set the done bit, so it is set
  // here; the finish sequence waits for it.
  if (!ReserveNamedMove(object, name, named)) {
    if (PLAYER_DATA* fighter = Fighter(object)) fighter->round_move_flags |= kRoundMoveNoResult;
  }
  return Chara_CallLastUpdate(objects, object, 1);
}

int32_t CHARA_DATA::SetEntranceMove(BtlObjectsState& objects) {
  std::string name;
  const bool named = Chara_CallGetString(this, "GetEntranceMvName", &name);
  if (!ReserveNamedMove(this, name, named)) {
    // The fallback goes straight into `next_move` without a look-up in the script, and the
    // entrance counts as over at once.
    CBtlMoveRequest request;
    request.name = kDefaultEntranceMove;
    request.priority = 0;
    next_move.Assign(request, true);
    if (PLAYER_DATA* fighter = Fighter(this)) fighter->round_move_flags |= kRoundMoveEntranceDefault;
  }
  return Chara_CallLastUpdate(objects, this, 1);
}

void Chara_GeneralInterrupt(CHARA_DATA* object, BtlMvFunc::MvInterruptInfo* info) {
  if (CBtlMoveList* env = object != nullptr ? Chara_GetMoveList(object) : nullptr)
    env->CallWithRecord(object, "GeneralInterrupt", info);
}

void Chara_CallHitEffect(CHARA_DATA* object, const char* name, BtlMvFunc::MvHitEffectInfo* info) {
  if (name == nullptr || *name == '\0') return;
  if (CBtlMoveList* env = object != nullptr ? Chara_GetMoveList(object) : nullptr)
    env->CallWithRecord(object, name, info);
}

void Chara_CallHitImpact(CHARA_DATA* object, const char* name, BtlMvFunc::MvHitImpactInfo* info) {
  if (name == nullptr || *name == '\0') return;
  if (CBtlMoveList* env = object != nullptr ? Chara_GetMoveList(object) : nullptr)
    env->CallWithRecord(object, name, info);
}

}  // namespace battle
