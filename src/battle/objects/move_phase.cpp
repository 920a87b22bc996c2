#include "battle/objects/move_phase.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "battle/objects/chara_data.h"
#include "battle/objects/chara_end.h"
#include "battle/objects/chara_timers.h"
#include "battle/objects/script_call.h"
#include "battle/objects/update_walk.h"
#include "battle/objects/skill_buffer.h"
#include "core/byte_order.h"
#include "battle/objects/objects_state.h"

namespace battle {

using namespace core;

namespace {

// Words of `mv_unique`: frames in the move, hits the move landed, and the
// move's serial.
constexpr int kMvFrames = 0;
constexpr int kMvHits = 2;
constexpr int kMvSerial = 3;

// The finalize state of the running move: 1 asked for by the script, 255
// after "Finalize" ran.
constexpr int32_t kPhaseFinalizeAsked = 1;
constexpr int32_t kPhaseFinalizeDone = 255;

// A request back to its cleared form (Clear) in place: most objects of a
// frame clear their empty pending request, and Clear builds a zeroed
// temporary and moves a string out of it each time. The binding names
// every member, so a member added to the request stops this building
// until it is cleared here too.
void ClearRequest(CBtlMoveRequest& request) {
  auto& [kind, value, name, move_codes, priority, finalize_flag, finalize_code, keep_flag, reserved,
         spark_disable_attack, spark_disable_move, action, damage_rate] = request;
  kind = value = 0;
  name.clear();
  std::fill(std::begin(move_codes), std::end(move_codes), 0);
  priority = finalize_flag = finalize_code = keep_flag = reserved = 0;
  spark_disable_attack = spark_disable_move = action = 0;
  damage_rate = kDefaultDamageRateCorrect;
}

PLAYER_DATA* OwningPlayer(const CHARA_DATA* object) {
  if (object->player != nullptr) return object->player;
  if (object->owner != nullptr) return object->owner->player;
  return nullptr;
}

enum class Phase { kHitInterrupt, kFrameUpdate, kUpdate };

// The phase's call for an object that runs it. It is out of line so that
// CallFramePhase's checks, which most objects of a full pool end at, need
// only a few registers.
[[gnu::noinline]] int32_t RunFramePhase(BtlObjectsState& objects, CHARA_DATA* object, CBtlMoveList* list, Phase phase) {
  const std::string& move = object->move.name;
  CBtlStatusStack_Auto guard(list, BtlStatusEntry{object, 0});
  switch (phase) {
    case Phase::kHitInterrupt:
      list->CallPhase(move, "HitInterrupt");
      break;
    case Phase::kUpdate:
      list->CallUpdatePhase(move);
      break;
    case Phase::kFrameUpdate:
      if (object->move.finalize_flag == 0) {
        list->CallPhase(move, "FrameUpdate");
        ++object->frame_update_calls;
      }
      break;
  }
  Chara_CallFinalize(objects, object);
  return 1;
}

// CallFramePhase for an object known to exist.
[[gnu::always_inline]] inline int32_t CallExistingFramePhase(BtlObjectsState& objects, CHARA_DATA* object, Phase phase) {
  CBtlMoveList* list = Chara_GetMoveList(object);
  if (list == nullptr || object->move.keep_flag != 0) return 1;
  const std::string& move = object->move.name;
  // A phase the move is known to lack, with no Finalize asked for: nothing
  // would run, so the object is not pushed for it either (most effect
  // moves have no "FrameUpdate", and a full pool asks 2,000 times a frame).
  // "Update" nearly always exists and is not asked about.
  if (phase != Phase::kUpdate && object->move.finalize_flag != kPhaseFinalizeAsked) {
    if (phase == Phase::kFrameUpdate) {
      if (object->move.finalize_flag != 0) return 1;
      if (list->KnownWithoutPhase(move, CBtlMoveList::kFrameUpdatePhase)) {
        ++object->frame_update_calls;
        return 1;
      }
    } else if (list->KnownWithoutPhase(move, CBtlMoveList::kHitInterruptPhase)) {
      return 1;
    }
  }
  return RunFramePhase(objects, object, list, phase);
}

int32_t CallFramePhase(BtlObjectsState& objects, CHARA_DATA* object, Phase phase) {
  if (object == nullptr || !ObjectExistsIn(objects, object)) return 0;
  return CallExistingFramePhase(objects, object, phase);
}

}  // namespace

CBtlMoveList* Chara_GetMoveList(const CHARA_DATA* object) {
  if (object == nullptr) return nullptr;
  PLAYER_DATA* player = OwningPlayer(object);
  return player != nullptr ? player->script : nullptr;
}

int32_t Chara_CallHitInterrupt(BtlObjectsState& objects, CHARA_DATA* object) {
  return CallFramePhase(objects, object, Phase::kHitInterrupt);
}
int32_t Chara_CallFrameUpdate(BtlObjectsState& objects, CHARA_DATA* object) {
  return CallFramePhase(objects, object, Phase::kFrameUpdate);
}
int32_t Chara_CallUpdate(BtlObjectsState& objects, CHARA_DATA* object) { return CallFramePhase(objects, object, Phase::kUpdate); }
int32_t Chara_CallFrameUpdateExisting(BtlObjectsState& objects, CHARA_DATA* object) {
  return CallExistingFramePhase(objects, object, Phase::kFrameUpdate);
}
int32_t Chara_CallUpdateExisting(BtlObjectsState& objects, CHARA_DATA* object) {
  return CallExistingFramePhase(objects, object, Phase::kUpdate);
}

int32_t Chara_CallFinalize(BtlObjectsState& objects, CHARA_DATA* object) {
  if (object == nullptr || object->move.finalize_flag != kPhaseFinalizeAsked) return 1;
  if (!object->move.name.empty()) {
    if (CBtlMoveList* list = Chara_GetMoveList(object)) list->CallPhase(object->move.name.c_str(), "Finalize");
    object->move.finalize_flag = kPhaseFinalizeDone;
  } else {
    Chara_EndObject(objects, object);
  }
  return 1;
}

int32_t Chara_CallLastUpdate(BtlObjectsState& objects, CHARA_DATA* object, int32_t apply) {
  if (object == nullptr) return 0;
  if (apply == 0) return object->next_move.name.empty() ? 0 : 1;
  // Most objects of a frame keep their move: nothing is called for them.
  if (object->next_move.name.empty()) {
    ClearRequest(object->next_move);
    return 0;
  }
  CBtlMoveList* list = Chara_GetMoveList(object);
  // Without a script the move still changes; only the phases have nothing
  // to call.
  CBtlStatusStack scratch;
  CBtlStatusStack* stack = list != nullptr ? static_cast<CBtlStatusStack*>(list) : &scratch;
  CBtlStatusStack_Auto guard(stack, BtlStatusEntry{object, 0});
  PLAYER_DATA* player = OwningPlayer(object);
  if ((object->mv_unique[kMvHits] != 0 || object->object_no >= 240 || object->mv_unique[kMvFrames] > 3) &&
      objects.host->ComboRunning(object->side)) {
    SkillBuffer_AddMoveName(player, object->move.name.c_str());
  }
  if (list != nullptr) list->CallPhase(object->move.name.c_str(), "LastUpdate");
  Chara_ProcessLinkedObjects(objects, object, 0, 2);
  object->cancel_cache[0] = object->IsMoveAble() ? 0xFF : 0;
  const int32_t masks[5] = {1, 2, 4, 8, 6};
  for (int i = 0; i < 5; ++i) object->cancel_cache[i + 1] = static_cast<uint8_t>(object->CheckCancel(masks[i]));
  object->last_move.TakeOver(object->move);
  if (object->GetObjectKind() == 1) {
    auto* fighter = static_cast<PLAYER_DATA*>(object);
    FillMvStatus(objects, &fighter->mv_status_bf, object);
    FillMvHitStatus(&fighter->hit_status_bf, object);
  }
  object->move.action = 0;
  object->move.damage_rate = kDefaultDamageRateCorrect;
  object->move.finalize_code = 0;
  object->skill_lv = 0;
  object->move.Assign(object->next_move, true);
  if (object->move.keep_flag != 0) {
    Chara_EndObject(objects, object);
  } else {
    Chara_ClearTimersByMask(object, 1);
    // The new move's SP-use value goes to the object's SP-use buffer once the
    // gauge code keeps one.
    objects.host->SettleProration(object);
    uint32_t serial = objects.MoveSerialCounter + 1;
    if (serial == 0) serial = 1;
    objects.MoveSerialCounter = serial;
    object->mv_unique[kMvSerial] = static_cast<int32_t>(serial);
    object->hit_check_mv_flag = 0;
    object->tuto_mv_flag = 0;
    CBtlStatusStack_Auto init_guard(stack, BtlStatusEntry{object, 0});
    if (list != nullptr) list->CallPhase(object->move.name.c_str(), "Init");
  }
  object->next_move.Clear();
  return 1;
}

int32_t Chara_ReserveMove(CHARA_DATA* object, const char* name, int32_t priority) {
  if (object == nullptr) return 0;
  CBtlMoveRequest request;
  request.Clear();
  if (name != nullptr) request.name = name;
  request.priority = priority;
  return object->next_move.Assign(request, false);
}

uint32_t Chara_GetMoveSerial(const CHARA_DATA* object) {
  return object != nullptr ? static_cast<uint32_t>(object->mv_unique[kMvSerial]) : 0;
}

int32_t MoveSerial_Save(BtlObjectsState& objects, uint8_t* block) {
  PutBe32(block, objects.MoveSerialCounter);
  return 4;
}

int32_t MoveSerial_Load(BtlObjectsState& objects, const uint8_t* block) {
  objects.MoveSerialCounter = GetBe32(block);
  return 4;
}

}  // namespace battle
