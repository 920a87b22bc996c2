// Public header of src/tutorial (namespace tutorial): the tutorial's one
// snapshot of the running battle, kept for the assisted try. The battle is
// saved when the pause menu opens while the example plays; an assisted try
// in which the player takes over restarts its rounds from that moment,
// loading the battle back once it runs again.
//
// The slot is the battle's (battle/battle_slots.h: its image, its request
// word, and the hold of 60 frames after a load); these are the tutorial's
// ways to make, clear, ask and read it. The battle's frame prologue runs
// TutorialStateSlot_Process through the lesson host. Game thread only.
#pragma once

namespace tutorial {

// Makes the slot when there is none (nothing asked, nothing saved).
void TutorialStateSlot_Create();
// A slot that exists forgets its request and what it saved.
void TutorialStateSlot_Clear();
void TutorialStateSlot_Delete();
bool TutorialStateSlot_Exists();
// A save, done in the next prologue even while the battle is held; a load
// (forced), done once the battle runs normally (not paused, not seeking,
// not held after an earlier load). Refused (false) without a slot and while
// another request waits.
bool TutorialStateSlot_RequestSave();
bool TutorialStateSlot_RequestLoad();
// Whether the slot is writing or reading the battle's image now (the
// lesson's words then ride in it in their short form).
bool TutorialStateSlot_IsBusy();
// Once a battle frame, before the frame: the request is served, and after a
// load the lesson counts the hold's frames (its assisted-try bar).
void TutorialStateSlot_Process();

}  // namespace tutorial
