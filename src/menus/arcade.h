// src/menus (namespace menus): the arcade result object (scenes 7, 8 and
// 9) as its scene procedure drives it (the arcade menu, scene 6, is
// arcade_menu.h).
//
// The result object keeps the run's records on its first frame
// (match::AcResult_ComputeRecord), shows the run's stages, total, best and
// grade, and waits for a button. Game thread.
#pragma once

#include <cstdint>

#include "scene/scene_step.h"

namespace battle {
struct BtlCarriedRecords;
}

namespace menus {

// The result object of one run: kind 0 score, 1 time, 2 survival (the
// records' kinds). On its first update it keeps the run's records; the
// run's lines show over 333 frames, then the scene waits 1,199 frames (any
// button ends the wait) and fades to black over 30 frames before it is
// done. The grade (0 best to 4) and whether a best was beaten go into the
// win demo's status record for the result script. The result's music (98)
// is opened at the start unless a music plays, and started on the first
// update; each line shown, each win counted up and the total have their
// sound. The upload to the online boards is not offered: no online service
// runs.
struct CAcResultScene {
  int32_t kind = 0;
  int32_t state = 0;
  int32_t frames = 0;
  int32_t done = 0;
  int32_t fade = 10000;
  int32_t wait_timer = 10000;
  int32_t draw_frames = 0;
  int32_t rank = -1;
  bool new_record = false;
  int32_t wins = 0;
  int64_t value = 0;  // the score key, the total time (frames) or the wins
  bool cleared = false;
  int64_t best = 0;   // the character's best after the run
  int32_t shown_count = 0;  // survival: the wins counted up on screen so far
  // The per-stage lines: the scores (times 100) or the stage times.
  static constexpr int32_t kLines = 16;
  int32_t line_count = 0;
  int64_t line_values[kLines] = {};
  // The run's records as the battle carries them (the side's team record).
  const battle::BtlCarriedRecords* carried = nullptr;
};
// Creates the object and starts it for `kind`, over the run's records as
// the battle carries them, which must outlive it.
void AcResultScene_Create(const battle::BtlCarriedRecords& carried, int32_t kind);
void AcResultScene_Update();
void AcResultScene_Draw();
int32_t AcResultScene_State();
bool AcResultScene_IsDone();
// Releases and deletes the object.
void AcResultScene_Delete();
// The running object; null when there is none.
CAcResultScene* AcResultScene_Get();

// The active player's run was cleared.
bool ActiveSideCleared(const battle::BtlCarriedRecords& carried);
// The end of a run: game clear (scene 19, variant 0) or game over (scene
// 18), with the active side's credit line reset.
scene::SceneChange AcResult_GoToGameClear(const battle::BtlCarriedRecords& carried);
scene::SceneChange AcResult_GoToGameOver();

}  // namespace menus
