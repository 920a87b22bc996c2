#include "cpu/cpu_controller.h"

#include "battle/battle_setup.h"
#include "battle/battle_start.h"
#include "battle/battle_start_setup.h"
#include "battle/records/battle_status_stack.h"
#include "battle/battle_words.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/chara_frame.h"
#include "battle/chara_recover.h"
#include "battle/input/command_check.h"
#include "battle/records/cpu_reader.h"
#include "battle/hits/guard_check.h"
#include "battle/hits/training_counters.h"
#include "core/mode_words.h"
#include "cpu/btl_com.h"
#include "tutorial/tutorial_manager.h"
#include "battle/battle_state.h"

using namespace core;
using namespace battle;

namespace cpu {

namespace {

int32_t g_cpu_level = -1;

// The slot of a fighter's body; null for an object or a slot without a reader.
CBtlCom* SlotOf(BattleState& battle, const CHARA_DATA* body) {
  if (body == nullptr || body->object_no != 0) return nullptr;
  CBtlCom* slot = BtlCom_GetSlot(battle, body->player_no);
  return slot != nullptr && slot->reader != nullptr ? slot : nullptr;
}

bool InTutorialModes(const BattleState& battle) {
  return BtlSetting(battle).GetGameMode() == 4 || BtlSetting(battle).GetGameMode() == 5;
}

// The current lesson entry's orders to the opponent (none: no entry).
ComLessonOrders LessonOrders() {
  ComLessonOrders lesson;
  if (const tutorial::TutorialLessonEntry* e = tutorial::TutorialManager().GetCurrentEntry()) {
    lesson.entry = true;
    lesson.enemytype = e->enemytype;
    lesson.enemyguard = e->enemyguard;
    lesson.recover_air = e->recover_air;
    lesson.recover_ground = e->recover_ground;
    lesson.recover_emergency = e->recover_emergency;
  }
  return lesson;
}

// A reversal code names a command-list entry: command number x 100000,
// (stick + 1) x 1000, recovery flags; the battle's forced-command step
// enters a command output of that form with its direction.
constexpr int32_t kReversalCodeUnit = 100000;

// The battle looks for a reversal on each frame the fighter may act: the
// reversal code its scripts set, or in a lesson the opponent's waiting
// reversal (a hit, a guard or a knock-down it has just got free of), is
// taken and cleared and its command entered in place of the step's own.
// A code that names no command is dropped.
void TakeReversal(const BattleState& battle, PLAYER_DATA* body, CBtlComDat_Reader* reader, CBtlCom* slot, bool in_lesson,
                  bool round_start) {
  if (round_start || body->cmd_state.input_lock != 0 || !Chara_IsMoveAble(body)) return;
  if (in_lesson && (body->side & 1) != BtlSetting(battle).GetMainSide()) {
    const int32_t lesson_code = tutorial::TutorialManager().TakeReversal();
    if (lesson_code > 0) reader->reversalCode = lesson_code;
  }
  if (reader->reversalCode == 0) return;
  if (reader->reversalCode >= kReversalCodeUnit) {
    // The step's own presses would start their move first.
    slot->commandOut = reader->reversalCode;
    slot->stickOut = slot->buttonOut = 0;
  }
  reader->reversalCode = 0;
}

}  // namespace

void Cpu_SetLevel(int32_t level) { g_cpu_level = level < 0 ? -1 : level; }
int32_t Cpu_GetLevel(const BattleView& battle) {
  if (g_cpu_level >= 0) return g_cpu_level;
  // A lesson's stance may name the level its dummy plays at.
  const int32_t lesson_level = battle.Record().BtlTutorialSettings.lesson_cpu_level;
  if (InTutorialModes(battle.Record()) && lesson_level >= 0) return lesson_level;
  return BtlSetting_GetCpuLevel();
}

void CpuController::Think(PLAYER_DATA* body, int32_t* direction, int32_t* buttons) {
  *direction = 0;
  *buttons = 0;
  CBtlCom* slot = SlotOf(*battle_, body);
  if (slot == nullptr) return;
  BtlCom_CopyDummySettings(slot);
  CBtlComDat_Reader* reader = slot->reader.get();
  BattleState& battle = *battle_;
  const bool in_lesson = InTutorialModes(battle);
  reader->level = Cpu_GetLevel(BattleView(battle));
  reader->noAdjust = in_lesson ? 1 : 0;
  reader->stageIndex = -1;
  // A single-player run (not its training, nor survival) grows harder stage
  // by stage; an arcade variant that keeps its stored set-up plays every
  // stage alike.
  const core::CBtlSetting& setting = BtlSetting(battle);
  if (setting.GetGameMode() == 0 && setting.GetSinglePlayKind() != kSinglePlayTrainingAC &&
      setting.GetSinglePlayKind() != kSinglePlaySurvival && CheckBattleSetupFlags(setting) == 0)
    reader->stageIndex = battle.BtlPcInfo[setting.GetMainSide()].route_index;
  const bool round_start = battle.BtlStateWords.round_call_state == 2;
  battle::CBtlComDat_Reader* mirror = Btl_GetComDatReader(body->player_no);
  // The battle redraws an undecided air-recovery timer in its own record.
  if (mirror != nullptr && mirror->air_recover_mode != 0) reader->airRecoveryDelay = mirror->air_recover_choice;
  if (slot->loaded != 0) {
    // Whether the fighter could recover in the air now: the recovery timers
    // run only then.
    reader->recoveryWindow = Chara_CheckAirActionAvailable(body, true) != 0 ? 1 : 0;
    ComFighterView view = ComViewOf(BattleView(battle), body);
    int32_t get_up_pair[2] = {0, 0};
    bool get_up = false;
    view.get_up_pair = get_up_pair;
    view.get_up_pair_set = &get_up;
    view.round_start = round_start;
    view.cancel_normal = Chara_CheckCancel(body, 1);
    view.cancel_special = Chara_CheckCancel(body, 2);
    ComDummyWords words;
    tutorial::TutorialDummyControl& control = tutorial::TutorialManager().dummyControl;
    if (in_lesson) {
      view.tutorial = true;
      view.lesson = LessonOrders();
      words = ComDummyWords{control.command, control.stick, control.buttons, control.guard};
      view.lesson_words = &words;
      view.lesson_level = &battle.BtlTutorialSettings.lesson_cpu_level;
    }
    {
      // With the fighter as the current character, as its scripts expect.
      CBtlStatusStack_Auto current(&battle.BtlStatusStack, BtlStatusEntry{body, 0});
      reader->Think(body, view);
    }
    // The get-up move reads its direction from the fighter's start pair.
    if (get_up) body->SetStartPos(get_up_pair);
    if (in_lesson) control = tutorial::TutorialDummyControl{words.command, words.stick, words.buttons, words.guard};
    slot->stickOut = reader->stickOut;
    slot->buttonOut = reader->buttonOut;
    slot->commandOut = reader->commandOut;
    TakeReversal(battle, body, reader, slot, in_lesson, round_start);
    if (round_start || body->cmd_state.input_lock != 0) {
      slot->stickOut = slot->buttonOut = 0;
      slot->commandOut = -1;
    }
  }
  BtlCom_PushRecoveryChoices(*battle_, body->player_no);
  *direction = slot->stickOut;
  *buttons = slot->buttonOut & 0xF;
  // A command number lifts that command's input match for this frame.
  if (body->cmd_table != nullptr) body->cmd_table->cpu_command = slot->commandOut;
}

bool CpuController::WantsGuard(const CHARA_DATA* body) {
  CBtlCom* slot = SlotOf(*battle_, body);
  if (slot == nullptr || slot->loaded == 0 || battle_->BtlStateWords.round_call_state == 2 ||
      BattleView(*battle_).HoldKind() != 0)
    return false;
  // A body is always a fighter's record (SlotOf takes object 0 only).
  if (static_cast<const PLAYER_DATA*>(body)->cmd_state.input_lock != 0) return false;
  return slot->reader->WantsGuard(body);
}

bool CpuController::FilterGuard(const CHARA_DATA* body, const CHARA_DATA* attacker) {
  CBtlCom* slot = SlotOf(*battle_, body);
  if (slot == nullptr) return true;
  const uint32_t attack_bits = Chara_GetFrameAttrFlags(attacker);
  if (InTutorialModes(*battle_)) return LessonDummy_CheckGuard(LessonOrders(), ComViewOf(BattleView(*battle_), body), attack_bits, 0);
  // The guard the attack allows in the dummy's posture: a guard stun that
  // would have to switch between standing and crouching may fail.
  const int32_t guard_kind = Chara_GetGuardKindForAttack(*battle_, body, 0, attack_bits);
  return TrainingDummy_FilterGuard(slot->dummySettings, ComViewOf(BattleView(*battle_), body), Chara_GetPosKind(body), attack_bits, 0,
                                   guard_kind);
}

void CpuController::AttackReached(const CHARA_DATA* body, int32_t outcome) {
  if (CBtlCom* slot = SlotOf(*battle_, body)) slot->reader->NoteAttacked(outcome);
}

void CpuController::AttackContact(const CHARA_DATA* body, int32_t bits) {
  CBtlCom* slot = SlotOf(*battle_, body);
  if (slot != nullptr && slot->loaded != 0) slot->reader->NoteContact(bits);
}

void CpuController::RoundStart(PLAYER_DATA* body) {
  CBtlCom* slot = SlotOf(*battle_, body);
  if (slot == nullptr) return;
  CBtlStatusStack_Auto current(&battle_->BtlStatusStack, BtlStatusEntry{body, 0});
  slot->reader->Reset();
  slot->reader->UpdateSituation(body);
}

// The battle start clears every slot's record before it restarts the
// readers of the fighters in play.
void CpuController::ClearRecord(int32_t slot) { BtlCom_ResetSlot(*battle_, slot); }

int32_t CpuController::SaveRecords(uint8_t* out, size_t room) const { return BtlCom_SaveState(*battle_, out, room); }
int32_t CpuController::LoadRecords(const uint8_t* in, size_t available) { return BtlCom_LoadState(*battle_, in, available); }
int32_t CpuController::CheckRecords(const uint8_t* in, size_t available) const {
  return BtlCom_CheckState(*battle_, in, available);
}

}  // namespace cpu
