// The twelve CPU slots, their loading and their block of the battle state
// image.
#include <algorithm>
#include <array>
#include <iterator>
#include <memory>

#include "battle/records/battle_state_stream.h"
#include "battle/objects/chara_data.h"
#include "battle/input/chara_input.h"
#include "battle/records/cpu_reader.h"
#include "battle/hits/training_counters.h"
#include "core/byte_order.h"
#include "cpu/btl_com.h"
#include "training/training.h"
#include "battle/battle_state.h"

using namespace core;
using namespace battle;

namespace cpu {

namespace {

// The CPU's state of one battle, kept in that battle's record.
struct CpuBattleState : battle::BtlOwnedState {
  std::array<CBtlCom, kComSlotCount> slots;
};

CpuBattleState& CpuState(BattleState& battle) {
  std::unique_ptr<BtlOwnedState>& owned = battle.cpu_state;
  if (owned == nullptr) owned = std::make_unique<CpuBattleState>();
  return static_cast<CpuBattleState&>(*owned);
}

std::array<CBtlCom, kComSlotCount>& Slots(BattleState& battle) { return CpuState(battle).slots; }

constexpr int32_t kSlotHeaderSize = 13;  // three words and the loaded-once byte

}  // namespace

void CBtlCom::Release() {
  // The reader points into the file's skill set: it goes first.
  reader.reset();
  file.reset();
  loaded = 0;
}

void CBtlCom::InstallReader() {
  reader = std::make_unique<CBtlComDat_Reader>(this);
  reader->SetSkillSet(file->GetSkillSet());
  reader->Reset();
  loaded = 1;
  loadedOnce = 1;
}

bool CBtlCom::LoadComScript(CSquirrel* vm, const char* path, const char* scriptName) {
  Release();
  file = std::make_unique<CBtlComFile>();
  const bool ran = file->LoadFromFile(vm, path, scriptName);
  InstallReader();
  return ran;
}

bool CBtlCom::LoadComFile(CSquirrel* vm, const char* data, int32_t length) {
  Release();
  file = std::make_unique<CBtlComFile>();
  const bool ran = file->LoadFromBuffer(vm, data, length);
  InstallReader();
  return ran;
}

void CBtlCom::ResetOutputs() {
  stickOut = buttonOut = 0;
  commandOut = -1;
  if (reader != nullptr) reader->Reset();
}

CBtlCom* BtlCom_GetSlot(BattleState& battle, int32_t index) {
  return index >= 0 && index < kComSlotCount ? &Slots(battle)[static_cast<size_t>(index)] : nullptr;
}

void BtlCom_ReleaseAll(BattleState& battle) {
  for (CBtlCom& slot : Slots(battle)) slot.Release();
}

void BtlCom_ResetSlot(BattleState& battle, int32_t index) {
  if (index < 0 || index >= kComSlotCount) return;
  if (index < kPlayerDataCount) {
    InputRecord_Reset(battle.PlayerData[index].input_a);
    battle.PlayerData[index].guard_work2 = 0;
  }
  Slots(battle)[static_cast<size_t>(index)].ResetOutputs();
  BtlCom_PushRecoveryChoices(battle, index);
}

void BtlCom_ResetAllReaders(BattleState& battle) {
  for (int32_t i = 0; i < kComSlotCount; ++i) BtlCom_ResetSlot(battle, i);
}

void BtlCom_CopyDummySettings(CBtlCom* slot) {
  if (slot == nullptr) return;
  std::fill(std::begin(slot->dummySettings), std::end(slot->dummySettings), 0);
  slot->quickRecoverySetting = 0;
  if (!Btl_IsTrainingMode()) return;
  const training::CBtlTrainingSetting& setting = training::TrainingSetting();
  const training::TrainingSettingsBlock& t = setting.block;
  int32_t* d = slot->dummySettings;
  d[dummy::kEnabled] = 1;
  d[dummy::kStatus] = t.dummyStatus;
  d[dummy::kStatusSub] = t.dummyStatusSub;
  d[dummy::kDefense] = t.dummyDefense;
  d[dummy::kDefenseType] = t.dummyDefenseType;
  d[dummy::kGuardSwitchFail] = t.enemyDefTypeRate;
  d[dummy::kThrowEscapePercent] = t.throwRecoveryRate;
  d[dummy::kGuardShield] = t.guardShield;
  d[dummy::kThrowRecovery] = t.throwRecovery;
  d[dummy::kAirRecovery] = setting.AirRecoveryChoice();
  d[dummy::kDownRecovery] = setting.DownRecoveryChoice();
  slot->quickRecoverySetting = setting.QuickRecoveryChoice();
}

// The battle's recoveries read the CPU's choices from records of their own
// (battle/cpu_reader.h) and may redraw the air-recovery timer there: the
// CPU's fields stay the ones saved, the battle's records follow them.
void BtlCom_PushRecoveryChoices(BattleState& battle, int32_t index) {
  const CBtlCom* slot = BtlCom_GetSlot(battle, index);
  battle::CBtlComDat_Reader* mirror = Btl_GetComDatReader(battle, index);
  if (slot == nullptr || slot->reader == nullptr || mirror == nullptr) return;
  mirror->air_recover_mode = slot->reader->airRecoveryChoice;
  mirror->air_recover_choice = slot->reader->airRecoveryDelay;
  mirror->ground_recover_mode = slot->reader->groundRecoveryChoice;
  // The redraw follows the dummy's settings: the training's draws are the
  // player's, not the battle's.
  std::copy(slot->dummySettings, slot->dummySettings + 8, mirror->settings);
}

namespace {

// The air-recovery timer as the battle holds it now: the battle redraws an
// undecided one in its own record, which the CPU's reader takes over only at
// its next step. A save writes this value and leaves the reader alone (a
// save that changed the battle would make a saved run differ from one that
// is not saved), and the load hands it back to the battle's record.
int32_t CurrentAirRecoveryDelay(BattleState& battle, int32_t index, const CBtlComDat_Reader& reader) {
  const battle::CBtlComDat_Reader* mirror = Btl_GetComDatReader(battle, index);
  return mirror != nullptr && mirror->air_recover_mode != 0 ? mirror->air_recover_choice : reader.airRecoveryDelay;
}

}  // namespace

int32_t BtlCom_SaveState(BattleState& battle, uint8_t* out, size_t room) {
  size_t used = 0;
  for (int32_t s = 0; s < kComSavedSlots; ++s) {
    const CBtlCom& slot = Slots(battle)[static_cast<size_t>(s)];
    if (out == nullptr || used + 1 > room) return 0;
    const battle::BtlStateFieldScope scope("slot", s);
    BtlState_NameField(out + used, "loaded", 'i');
    out[used++] = slot.loaded != 0 ? 1 : 0;
    if (slot.loaded == 0) continue;
    if (used + kSlotHeaderSize > room) return 0;
    BtlState_NameField(out + used, "header");
    PutBe32(out + used, static_cast<uint32_t>(slot.reserved));
    PutBe32(out + used + 4, static_cast<uint32_t>(slot.stickOut));
    PutBe32(out + used + 8, static_cast<uint32_t>(slot.buttonOut));
    out[used + 12] = slot.loadedOnce != 0 ? 1 : 0;
    used += kSlotHeaderSize;
    if (slot.reader != nullptr) {
      const battle::BtlStateFieldScope reader_scope("reader");
      const int32_t n = slot.reader->SaveState(out + used, room - used, CurrentAirRecoveryDelay(battle, s, *slot.reader));
      if (n == 0) return 0;
      used += static_cast<size_t>(n);
    }
  }
  return static_cast<int32_t>(used);
}

// The image is read against the slots' current readers: a slot saved loaded
// with a reader must still have one with the same number of skills, which
// holds for an image taken from this battle. Anything else is refused before
// a byte is taken over.
int32_t BtlCom_CheckState(BattleState& battle, const uint8_t* in, size_t available) {
  size_t used = 0;
  for (int32_t s = 0; s < kComSavedSlots; ++s) {
    const CBtlCom& slot = Slots(battle)[static_cast<size_t>(s)];
    if (in == nullptr || used + 1 > available) return 0;
    const bool loaded = in[used++] != 0;
    if (!loaded) continue;
    // A slot saved loaded was saved with its reader's bytes, which only a
    // reader of this slot can measure: without one they cannot be stepped
    // over.
    if (slot.reader == nullptr) return 0;
    used += kSlotHeaderSize + static_cast<size_t>(slot.reader->StateSize());
    if (used > available) return 0;
  }
  return static_cast<int32_t>(used);
}

int32_t BtlCom_LoadState(BattleState& battle, const uint8_t* in, size_t available) {
  const int32_t size = BtlCom_CheckState(battle, in, available);
  if (size == 0) return 0;
  size_t used = 0;
  for (int32_t s = 0; s < kComSavedSlots; ++s) {
    CBtlCom& slot = Slots(battle)[static_cast<size_t>(s)];
    slot.loaded = in[used++] != 0 && slot.file != nullptr ? 1 : 0;
    if (in[used - 1] == 0) continue;
    slot.reserved = static_cast<int32_t>(GetBe32(in + used));
    slot.stickOut = static_cast<int32_t>(GetBe32(in + used + 4));
    slot.buttonOut = static_cast<int32_t>(GetBe32(in + used + 8));
    slot.loadedOnce = in[used + 12] != 0 ? 1 : 0;
    used += kSlotHeaderSize;
    if (slot.reader != nullptr) used += static_cast<size_t>(slot.reader->LoadState(in + used, available - used));
    BtlCom_PushRecoveryChoices(battle, s);
  }
  return size;
}

}  // namespace cpu
