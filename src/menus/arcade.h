// src/menus (namespace menus): the arcade map (scene 6) and the arcade
// result object (scenes 7, 8 and 9) as their scene procedures drive them.
//
// No route map is shown yet: the map reports that it is not built and its
// scene waits, except for the arcade-style training, whose kind acts at
// once without a screen (its timed training starts, see
// AcMenu_StartTrainingTimer). The result object keeps the run's records on its first
// frame (match::AcResult_ComputeRecord) and, having no screen to show yet,
// is done on the next. Game thread.
#pragma once

#include <cstdint>

#include "scene/part_anime_manager.h"

namespace menus {

// The arcade map's record. The map screen fills it and decides the next
// scene; the scene procedure only owns its lifetime.
struct ArcadeMapRecord {
  scene::CPaniData_AnimeManager anime;
  int32_t done = 0;        // set by the map when it has changed the scene
  int32_t music_keep = 0;  // set when the next scene keeps the music playing
  // What the scene does when it leaves (3: the timed training), and whether
  // it leaves at once without a screen.
  int32_t action = 0;
  int32_t act_at_once = 0;
  // The character picked on the screen; 0 when the scene acts at once.
  int32_t picked = 0;
};

// The timed training: `side`'s play-time countdown starts from the play
// time of the system settings (0 counts as 4), with the side's character
// and colour and the opponent kept in it (battle::SideTimer_StartTraining).
void AcMenu_StartTrainingTimer(int32_t side, int32_t opponent);

void AcMapScene_Begin(ArcadeMapRecord& map);
void AcMapScene_Update(ArcadeMapRecord& map);
void AcMapScene_Draw(ArcadeMapRecord& map);
// Frees the map's owned objects and textures.
void AcMapScene_ReleaseObjects(ArcadeMapRecord& map);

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
