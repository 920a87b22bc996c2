// Public header of src/battle/objects (namespace battle).
// The part of a battle's record that its objects keep: the fighters and the
// effect pool with its list, the auras, the update list, the camera the
// objects are placed against, the stop and slow-motion lists, the serials
// the objects draw from, and the fighters' script objects. The whole record
// (battle/battle_state.h) is made of it and the parts above; the code here
// is handed this part (and reaches the small records beneath it through
// it), so it builds, and is tested, without the rest of the battle, and a
// part that is not the running battle's steps as well as one that is.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "battle/objects/battle_camera.h"
#include "battle/objects/battle_stop.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/chara_timers.h"
#include "battle/objects/pc_aura_effect.h"
#include "battle/objects/script_call.h"
#include "battle/objects/update_list.h"
#include "battle/records/records_state.h"

namespace battle {

// What the objects ask of the battle above them, handed in with the whole
// record: the side's combo, whose record the hits keep (a move change
// settles the proration its hit left and lists its name while a combo
// runs), the character a side plays and whether the update step lets an
// object act this frame (both for the move's status the scripts read).
class BtlObjectsHost {
 public:
  virtual ~BtlObjectsHost() = default;
  virtual bool ComboRunning(int32_t side) const = 0;
  virtual void SettleProration(CHARA_DATA* object) const = 0;
  virtual int32_t CharaNo(int32_t side) const = 0;
  virtual bool UpdateActive(const CHARA_DATA* object) const = 0;
};

// Its constructor stays defaulted, so that the whole record's
// value-initialisation starts every field zeroed. A base of the rest of
// the record, it is destroyed after it: the fighters' own destruction
// reaches only into this part (their auras, their script objects, the
// lists beside the pools), and the pools still come last here, so that
// they go first.
struct BtlObjectsState : BtlRecordsState {
  BtlObjectsState() = default;
  BtlObjectsState(const BtlObjectsState&) = delete;
  BtlObjectsState& operator=(const BtlObjectsState&) = delete;

  // The battle's answers (never null once the whole record is made; a test
  // of the objects alone hands in its own). Never battle state.
  const BtlObjectsHost* host = nullptr;

  // ---- battle camera ----
  battle::CBtlCamera BtlCamera;
  // The camera's quake offsets; a state image carries them.
  int32_t BtlQuakeTable[8] = {0, 4, 0, -4, 0, 8, 0, -8};

  // ---- battle stop ----
  battle::StopTimeList StopTimeList;
  battle::SlowMotionList SlowMotionList;

  // ---- chara frame ----
  // The battle-wide pattern serial: rises each time an object enters a new
  // pattern; the object's animation keeps the value it got (`anim.stamp`).
  uint32_t PatternSerial = 0;

  // ---- chara ops ----
  // The process-wide 16-bit attack serial: starts at 1, counts up and goes from
  // -1 to 1 (0 is never handed out). Saved in the battle state image.
  int16_t AttackSerial = 1;
  // The battle run mode (2 = key checks off for every object).
  int32_t BtlRunMode = 0;
  // Screen factors of the screen transform (battle presentation sets them).
  float BtlScreenScaleX = 1.0f;
  float BtlScreenScaleY = 1.0f;

  // ---- input record ----
  // The direction tables: a fighter facing left reads its numpad direction
  // through the mirror; an image load may set both anew.
  int32_t DirMirror[10] = {0, 3, 2, 1, 6, 0, 4, 9, 8, 7};
  int32_t DirReverse[10] = {0, 9, 8, 7, 6, 5, 4, 3, 2, 1};

  // ---- chara timers ----
  battle::FighterEntries FacingRun;
  // The fighters' position order, which throws and facing swap.
  int32_t position_order[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

  // ---- effect object ----
  // The shared effect data set the effect objects draw their patterns from
  // (loaded data, not owned: the fighter loader hands it in), null without one.
  CCharaDataSet* shared_effect_data = nullptr;
  // The allocation cursor: the slot the next search starts at (0 after a reset).
  int32_t PlEffectCursor = 0;
  // Set by a search that found every slot alive; cleared whenever a slot is
  // freed (PlEffect_NoteSlotFreed). Only a shortcut: with it set a search
  // would find nothing either.
  bool PlEffectPoolFull = false;

  // ---- move phase ----
  uint32_t MoveSerialCounter = 0;

  // ---- script call ----
  // The VMs whose budget a scope has set: the outermost scope per VM owns it.
  std::vector<squirrel::HSQUIRRELVM> budgeted_vms;

  // ---- update list ----
  battle::BtlUpdateList BtlUpdateList;
  // The global object-creation counter: rises by 1 with every object added and
  // restarts at 1 after the largest positive value.
  int32_t BtlObjectCreateCount = 0;
  uint16_t EntryCounts[kPlayerDataCount + 1 + kPlEffectCount];
  bool EntryCountsValid = false;
  // The effect slots that may hold an object in play, a bit a slot: the
  // list's rebuild reads only these (a pool of 2,000 records of 3 KB is a
  // cache miss a slot, and most frames have a handful in play). Never
  // fewer than are in play: a spawn and a load set the bits of the slots
  // they bring into play, the rebuild clears those of slots it finds
  // ended, and a reset of the pool or of the list (objects may then be
  // made by hand) makes it read every slot again. Never battle state.
  static constexpr int32_t kEffectLiveWords = (kPlEffectCount + 63) / 64;
  uint64_t EffectMaybeLive[kEffectLiveWords] = {};
  bool EffectMaybeLiveValid = false;
  // Work list of the movement pass's walk over the update list, kept only
  // for its buffer (a full effect pool puts 2,000 objects in one). Never
  // battle state; the walk empties it first.
  std::vector<battle::CHARA_DATA*> MovedScratch;

  // The fighters' script objects, one per player slot, which the slot's
  // PLAYER_DATA::script points at: each battle keeps its own, so that loading
  // another battle's fighters leaves this one's alone.
  std::unique_ptr<battle::CBtlMoveList> move_lists[kPlayerDataCount];

  // Last, so that they are destroyed first: a fighter's destructor still
  // reaches into the rest of the objects.
  // ---- chara data ----
  // The lock beside the effect pool (no operation of the records takes it) and
  // the one that guards the loading of character data sets.
  // The effect pool, its list and its lock come first: statics die in reverse
  // order, and a fighter's destructor still walks the effects it owns.
  std::mutex PlEffectPoolMutex;
  battle::PL_EFFECT PlEffect[kPlEffectCount];
  battle::EffectList EffectList;
  // Before the fighters: a fighter's destruction resets the record it points at.
  battle::PcAuraEffect PcAuraEffect[kPcAuraEffectCount];
  battle::PLAYER_DATA PlayerData[kPlayerDataCount];
  battle::PLAYER_DATA PlayerDataSpare;
  std::mutex CharaDataSetLoadLock;
  // The side tables' active fighters (filled by the battle process).
  battle::PLAYER_DATA* BtlActiveFighter[2] = {nullptr, nullptr};
  // Links per slot of the pool: never fewer than the list holds (a link that
  // is emptied or moved by other code leaves its count high, which costs only
  // a walk), exact again after every walk of the whole list.
  uint16_t EffectLinkCounts[kPlEffectCount];
  bool EffectLinkCountsValid = false;
};

}  // namespace battle
