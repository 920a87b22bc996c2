/*
 * Wraps the battle's own tutorial slot and keeps no state here: each call goes through Slot() to
 * the record in the running battle. A request is only a mark left in that record, and
 * TutorialStateSlot_Process gives BtlSlots_RunTutorial the chance to act on it. Asking therefore
 * needs a created slot before it and Process calls after it.
 */
#include "tutorial/tutorial_state_slot.h"

#include <algorithm>
#include <cstdint>

#include "battle/battle_slots.h"
#include "battle/battle_state.h"
#include "tutorial/tutorial_manager.h"

namespace tutorial {

namespace {

battle::BtlTutorialSlot& Slot() { return TutorialManager().Battle().BtlTutorialSlot; }

bool CanAsk() { return Slot().allocated && Slot().request == battle::kSlotRequestNone; }

}  // namespace

void TutorialStateSlot_Create() {
  if (!Slot().allocated) battle::BtlSlots_AllocTutorial();
}

void TutorialStateSlot_Clear() {
  if (Slot().allocated) battle::BtlSlots_AllocTutorial();
}

void TutorialStateSlot_Delete() { battle::BtlSlots_FreeTutorial(); }

bool TutorialStateSlot_Exists() { return Slot().allocated; }

bool TutorialStateSlot_RequestSave() {
  if (!CanAsk()) return false;
  Slot().request = battle::kSlotRequestSave;
  Slot().wait_while_held = 0;
  return true;
}

bool TutorialStateSlot_RequestLoad() {
  if (!CanAsk()) return false;
  Slot().request = battle::kSlotRequestLoad;
  Slot().wait_while_held = 1;
  return true;
}

bool TutorialStateSlot_IsBusy() { return Slot().allocated && Slot().busy != 0; }

void TutorialStateSlot_Process() {
  battle::BtlSlots_RunTutorial();
  // The lesson shows how far the hold after a load has gone; it is over
  // (0) once the battle lets the fighters go.
  const battle::BtlTutorialSlot& t = Slot();
  // Without a slot the round's hold count keeps its last value; it is not set to 0.
  if (!t.allocated) return;
  const bool holding = TutorialManager().Battle().BtlHoldWords.tutorial_hold != 0;
  // The count stops at the limit: with a limit of 60, a held_frames of 75 is stored as 60.
  TutorialManager().Round().reload_hold_frames = holding ? std::min(t.held_frames, battle::kTutorialHoldFrames) : 0;
}

}  // namespace tutorial
