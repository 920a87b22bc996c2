#include "battle/battle_slots.h"

#include <algorithm>

#include "battle/battle_proc.h"
#include "battle/battle_setup.h"
#include "battle/battle_state_image.h"
#include "battle/battle_words.h"
#include "battle/records/input_log.h"
#include "core/mode_words.h"
#include "battle/battle_state.h"

namespace battle {

using namespace core;

namespace {

bool SlotKeyHeld() { return Btl_GetHoldKind() != 0; }

void EnsureImage(std::vector<uint8_t>& image) {
  if (image.size() != kBtlStateBufferSize) image.assign(kBtlStateBufferSize, 0);
}

// The pause words as the running battle has them. The tutorial's retry
// point is saved while the pause menu holds the battle and loaded once it
// runs again: the image's pause would hold the loaded battle with no menu
// open to end it, so the running battle keeps its own.
struct PauseWords {
  int32_t pause_state, pause_state_request, pause_counter, pausing_player, pause_source;
  static PauseWords Take() {
    return {BtlState().BtlHoldWords.pause_state, BtlScene().pause_state_request, BtlScene().pause_counter,
            BtlState().mode_flow.pausing_player, BtlState().mode_flow.pause_source};
  }
  void Put() const {
    BtlState().BtlHoldWords.pause_state = pause_state;
    BtlScene().pause_state_request = pause_state_request;
    BtlScene().pause_counter = pause_counter;
    BtlState().mode_flow.pausing_player = pausing_player;
    BtlState().mode_flow.pause_source = pause_source;
  }
};

// The training slot's image also carries the dummy recorder's block.
bool SaveImage(std::vector<uint8_t>& image, bool training) {
  EnsureImage(image);
  BtlState().BtlStateSlotFlags.training_slot = training;
  const size_t size = BtlState_Save(false, image.data(), image.size());
  BtlState().BtlStateSlotFlags.training_slot = false;
  return size != 0;
}

bool LoadImage(const std::vector<uint8_t>& image, bool training) {
  if (image.size() != kBtlStateBufferSize) return false;
  if (BtlProc_GetSounds() != nullptr) BtlProc_GetSounds()->StopSoundEffects();
  BtlState().BtlStateSlotFlags.training_slot = training;
  const bool ok = BtlState_Load(false, image.data(), image.size());
  BtlState().BtlStateSlotFlags.training_slot = false;
  return ok;
}

}  // namespace

void BtlSlots_AllocTutorial() {
  BtlTutorialSlot& t = BtlState().BtlTutorialSlot;
  t.allocated = true;
  EnsureImage(t.image);
  std::fill(t.image.begin(), t.image.end(), uint8_t{0});
  t.request = kSlotRequestNone;
  t.wait_while_held = t.busy = t.loaded = t.has_data = 0;
  t.held_frames = 0;
}

void BtlSlots_FreeTutorial() { BtlState().BtlTutorialSlot = BtlTutorialSlot{}; }

void BtlSlots_ClearTraining() {
  BtlTrainingSlot& t = BtlState().BtlTrainingSlot;
  t.request = kSlotRequestNone;
  t.has_data = t.pending = t.busy = t.slot_load = 0;
}

bool BtlTraining_DummyReplays() { return BtlState().TrainingRec.slot_state[1] == kInputLogPlaying; }

void BtlSlots_RunTutorial() {
  BtlTutorialSlot& t = BtlState().BtlTutorialSlot;
  if (!t.allocated) return;
  if (t.request == kSlotRequestSave || t.request == kSlotRequestLoad) {
    if (SlotKeyHeld() && t.wait_while_held != 0) return;
    const bool load = t.request == kSlotRequestLoad;
    if (load && t.has_data == 0) {
      t.request = kSlotRequestNone;
      t.wait_while_held = 0;
      return;
    }
    t.busy = 1;
    // The lesson's own block rides along in this slot's image only.
    BtlState().BtlStateSlotFlags.tutorial_in_save = true;
    bool done = false;
    if (load) {
      const PauseWords running = PauseWords::Take();
      done = LoadImage(t.image, false);
      if (done) running.Put();
      if (!done) WriteLogWithTime("Tutorial retry point does not load", BtlLogKind::kError);
    } else {
      done = SaveImage(t.image, false);
      if (done) t.has_data = 1;
    }
    BtlState().BtlStateSlotFlags.tutorial_in_save = false;
    t.busy = 0;
    t.wait_while_held = 0;
    t.request = kSlotRequestNone;
    if (load && done) t.loaded = 1;
  } else if (t.request != kSlotRequestNone) {
    t.request = kSlotRequestNone;
  }
  if (t.request != kSlotRequestNone) return;
  if (Btl_GetHoldKind() == 1 && ++t.held_frames > kTutorialHoldFrames) BtlState().BtlHoldWords.tutorial_hold = 0;
  if (t.loaded != 0) {
    // The retry point is the battle of a running scene: no creation follows.
    BtlEntryCode() = 0;
    BtlProc_Tutorial().RestoreTutorialLesson();
    t.held_frames = 0;
    BtlState().BtlHoldWords.tutorial_hold = 1;
    t.loaded = 0;
  }
}

void BtlSlots_RunTraining() {
  BtlTrainingSlot& t = BtlState().BtlTrainingSlot;
  if (t.request == kSlotRequestNone) return;
  if (SlotKeyHeld()) {
    // A request the menu marked pending waits for the hold's end; any other
    // is dropped.
    if (t.pending == 0) t.request = kSlotRequestNone;
    return;
  }
  const int32_t request = t.request;
  t.request = kSlotRequestNone;
  if (request == kSlotRequestSave) {
    t.busy = 1;
    const bool ok = SaveImage(t.image, true);
    t.busy = 0;
    t.pending = 0;
    if (ok) t.has_data = 1;
    return;
  }
  if (request != kSlotRequestLoad || t.has_data == 0) return;
  t.busy = 1;
  const bool ok = LoadImage(t.image, true);
  t.busy = 0;
  t.pending = 0;
  if (!ok) {
    WriteLogWithTime("Training position does not load", BtlLogKind::kError);
    return;
  }
  t.slot_load = 1;
  BtlTrainingHost& host = BtlProc_Training();
  const int32_t local = BtlSetting().GetMainSide();
  host.ApplyTrainingRoundSettings(local, 0);
  if (BtlTraining_DummyReplays()) host.BeginTrainingRound();
  t.slot_load = 0;
}

}  // namespace battle
