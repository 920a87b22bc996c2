// Public header of src/battle (namespace battle).
// The battle process's two state slots: the training slot (the training
// menu's "save position" and "load position") and the tutorial slot (a
// lesson's retry point). Each holds one battle state image; a request word,
// written by the menu or the lesson, is served once per frame before the
// step (BtlProc_RunStateSlots), so a save or load never lands in the middle
// of a step.
//
// While the battle is held (paused, a network hold, a replay seek) a request
// waits when its owner asked it to, else it is dropped: a position is never
// saved from, or loaded into, a held battle. A load without saved data is
// dropped.
//
// What a load asks of the training and tutorial modes afterwards (round
// settings, the CPU reader refresh, the lesson's progress) goes through the
// hosts that the shell hands in (battle_proc.h). Game thread only.
#pragma once

#include <cstdint>
#include <vector>

namespace battle {

// Request words.
inline constexpr int32_t kSlotRequestNone = 0;
inline constexpr int32_t kSlotRequestSave = 1;
inline constexpr int32_t kSlotRequestLoad = 2;

struct BtlTrainingSlot {
  // Allocated once, on the first save (1 MiB).
  std::vector<uint8_t> image;
  uint8_t has_data = 0;
  // Set by the menu with a request that must survive a hold.
  uint8_t pending = 0;
  // Set while the image is written or read.
  uint8_t busy = 0;
  int32_t request = kSlotRequestNone;
  // Set while the battle settles after a load (panels keep quiet then).
  uint8_t slot_load = 0;
};

struct BtlTutorialSlot {
  // The tutorial allocates the slot for a lesson and frees it after.
  bool allocated = false;
  std::vector<uint8_t> image;
  int32_t request = kSlotRequestNone;
  // While set and the battle is held, the request waits for the hold's end.
  uint8_t wait_while_held = 0;
  uint8_t busy = 0;
  // Frames counted at hold value 1 since the last load; the tutorial hold
  // ends after 60.
  int32_t held_frames = 0;
  // A load happened and the lesson has not been restored yet.
  uint8_t loaded = 0;
  // A save has been made since the slot was made or cleared: a load of
  // nothing saved is dropped (a blank image is no battle).
  uint8_t has_data = 0;
};

// Frames the tutorial hold lasts after a lesson's retry point is loaded.
inline constexpr int32_t kTutorialHoldFrames = 60;

// Allocates (1 MiB, kept for the lesson) or frees the tutorial slot; an
// allocated slot is cleared (no request, nothing saved, its image blank).
void BtlSlots_AllocTutorial();
void BtlSlots_FreeTutorial();
// Serve the slots' requests (the state-slot steps of BtlProc_RunStateSlots).
void BtlSlots_RunTutorial();
void BtlSlots_RunTraining();
// Clears the training slot's request, data and flags (the image stays
// allocated).
void BtlSlots_ClearTraining();
// Whether the training dummy plays back a recording: its recorder slot
// plays.
bool BtlTraining_DummyReplays();

}  // namespace battle
