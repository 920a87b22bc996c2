// src/menus (namespace menus): the arcade result object (scenes 7, 8 and
// 9) as its scene procedure drives it (the arcade menu, scene 6, is
// arcade_menu.h).
//
// The result object keeps the run's records on its first frame
// (match::AcResult_ComputeRecord) and, having no screen to show yet, is
// done on the next. Game thread.
#pragma once

#include <cstdint>


namespace menus {

// The result object of one run: kind 0 score, 1 time, 2 survival (the
// records' kinds), its state word and its done word.
struct CAcResultScene {
  int32_t kind = 0;
  int32_t state = 0;
  int32_t frames = 0;
  int32_t done = 0;
};
// Creates the object and starts it for `kind`.
void AcResultScene_Create(int32_t kind);
void AcResultScene_Update();
void AcResultScene_Draw();
int32_t AcResultScene_State();
bool AcResultScene_IsDone();
// Releases and deletes the object.
void AcResultScene_Delete();
// The running object; null when there is none.
CAcResultScene* AcResultScene_Get();

// The list of music the result screens offer.
void LoadBgmSelectList();
// The active player's run was cleared.
bool ActiveSideCleared();
// The end of a run: game clear (scene 19, variant 0) or game over (scene
// 18), with the active side's credit line reset.
void AcResult_GoToGameClear();
void AcResult_GoToGameOver();

}  // namespace menus
