// src/menus (namespace menus): the arcade menu, scene 6, the hinge of the
// single-player modes of game mode 0.
//
// Whenever such a mode needs its next battle set up, the flow enters scene
// 6 (character select after the players are chosen, with no single-play
// kind current). The scene takes the pending single-play kind of the battle
// settings, makes it current, prepares the active player's route and leaves
// for the battle preparation (scene 15); score attack, time attack and
// survival load their lesson hints first. For those kinds the scene is
// never seen: it acts on its first frames and leaves.
//
// Only with no kind pending (or a kind the scene does not serve) does it
// show its menu of four rows: normal play, the score-attack route, the
// time-attack route and the timed training against a chosen opponent, with
// a route picker, a character picker and a question that leads back to the
// title on cancel.
//
// Game thread only; the framework registers the scene procedure.
#pragma once

#include <cstdint>
#include <memory>

#include "gfx/dx_texture.h"
#include "scene/part_anime_manager.h"
#include "scene/scene_object.h"
#include "scene/scene_step.h"

namespace battle {
struct BtlCarriedRecords;
}
namespace talk { class TalkSystem; }

namespace input { struct CPadSnapshot; }
namespace scene {
class CSceneMessageDlg;
class SceneSessionProvider;
}

namespace menus {

enum AcMenuState : int32_t {
  kAcMenuLoad = 0,
  kAcMenuEntered = 1,
  kAcMenuFadeIn = 2,
  kAcMenuIdle = 3,
  kAcMenuRows = 4,
  kAcMenuToTitle = 5,
  kAcMenuLeave = 6,
  kAcMenuCharaPick = 7,
  kAcMenuScoreRoutePick = 8,
  kAcMenuTimeRoutePick = 9,
};

// What the scene does when it leaves (CScene_AcMenu::Leave).
enum AcMenuAction : int32_t {
  kAcActionNormal = 0,
  kAcActionScoreRoute = 1,
  kAcActionTimeRoute = 2,
  kAcActionTimedTraining = 3,
  kAcActionNothing = 4,
  kAcActionSurvival = 5,
  kAcActionBossRush1 = 6,
  kAcActionBossRush2 = 7,
};

inline constexpr int32_t kAcMenuRowCount = 4;
inline constexpr int32_t kAcMenuFadeStep = 333;
inline constexpr int32_t kAcMenuFadeFull = 10000;
inline constexpr int32_t kAcMenuMusic = 99;
// "normal_se" numbers of the menu.
inline constexpr int32_t kAcSeCancel = 143;
inline constexpr int32_t kAcSeDecide = 151;
inline constexpr int32_t kAcSeMove = 152;

class AcMenuPlateHost;

class CScene_AcMenu {
 public:
  // The plate host, the game's talk and the records the battle carries
  // (none owned) must outlive the menu.
  CScene_AcMenu(AcMenuPlateHost& plates, talk::TalkSystem& talk, battle::BtlCarriedRecords& carried);
  ~CScene_AcMenu();
  CScene_AcMenu(const CScene_AcMenu&) = delete;
  CScene_AcMenu& operator=(const CScene_AcMenu&) = delete;

  int32_t entered = 0;
  int32_t done = 0;  // 1 left for the battle preparation, 255 for the title
  int32_t state = kAcMenuLoad;
  int32_t action = kAcActionNormal;
  int32_t drawMode = 4;  // 4 rows, 7 characters, 8 and 9 the routes
  int32_t cursor = 0;
  int32_t sceneFrames = 0;
  int32_t stateFrames = 0;
  int32_t fade = kAcMenuFadeFull;
  int32_t picked = 0;
  int32_t sinceMove = 0;
  int32_t rowLight[kAcMenuRowCount] = {};
  int32_t slideDir = 0;
  int32_t loadStep = 0;
  int32_t loadState = 0;  // 0 not started, 10 loading, -1 ready
  uint8_t needsModeData = 0;
  uint8_t actAtOnce = 0;
  // The option sheet (rows, highlight band, the pickers' frame, arrow and
  // step marks), the label sheet (help strips), the portrait sheet and
  // seven more the menu leaves empty; freed with the scene. A picture that
  // is missing leaves its part of the menu in the plain look.
  gfx::DxTexHandle pictures[10] = {};
  gfx::DxTexHandle headerPicture = nullptr;
  scene::CPaniData_AnimeManager animations;
  std::unique_ptr<scene::CSceneMessageDlg> dialog;
  AcMenuPlateHost& plates;
  talk::TalkSystem& talk;
  // The sides' team records the menu sets the run up in (its route, the
  // timed training's countdown).
  battle::BtlCarriedRecords& carried;

  // The fade-out and the leave action; every frame of state 6. Hands back
  // the battle preparation once the fade is full.
  scene::SceneChange Leave();
  // True once the pending kind's lesson data are in (at once when it needs
  // none).
  bool UpdateModeDataLoad();
  void OpenReturnTitleDialog();
  // Steps the route picker: the last entry (the final opponent) is never
  // picked, and a route of two entries or fewer does not move.
  void MoveRouteCursor(int32_t dir);
};

// The active player's player plate, under the menu at (64, 512). Plates are
// drawn by the plates' layer above the menus: the shell builds the scene
// with a host that loads a side's plate pictures by its profile's part ids
// (once: a loaded plate keeps them), draws the plate of the side's profile
// and frees the pictures when the scene ends.
//
// The same host resets the training settings for a timed training, which
// starts from the training's defaults, not from the dummy settings the
// last training session left (the training layer stands above the menus).
class AcMenuPlateHost {
 public:
  virtual ~AcMenuPlateHost() = default;
  virtual void Load(int32_t side) = 0;
  virtual void Draw(int32_t side, int32_t x, int32_t y, int32_t alpha, int32_t priority) = 0;
  virtual void Release() = 0;
  virtual void ResetTrainingSettings() = 0;
};
inline constexpr int32_t kAcPlateX = 64;
inline constexpr int32_t kAcPlateY = 512;
inline constexpr int32_t kAcPlatePriority = 513;

// The menu's pictures below the data root (each name without its ".png").
inline constexpr const char* kAcOptionSheet = "./grpdat/acmenu/acmenu_option00";
inline constexpr const char* kAcLabelSheet = "./grpdat/acmenu/acmenu_label00";
inline constexpr const char* kAcPortraitSheet = "./grpdat/acmenu/acmenu_chara00";
inline constexpr const char* kAcHeaderPicture = "./grpdat/acmenu/acmenu_header00";
enum AcMenuPicture : int32_t { kAcPictureOptions = 0, kAcPictureLabels = 1, kAcPicturePortraits = 2 };
// Loads the pictures of a menu that shows (Begin does it); a picture that
// cannot be read is named on stderr. Frees them again.
void AcMenu_LoadPictures(CScene_AcMenu& m);
void AcMenu_ReleasePictures(CScene_AcMenu& m);

// The scene object while scene 6 runs; null otherwise.
CScene_AcMenu* AcMenuScene_Get();
void AcMenuScene_Begin();
// One frame of the menu; the scene it leaves for, once decided.
scene::SceneChange AcMenuScene_Update();
void AcMenuScene_Draw();
// The scene's frame (the dispatcher's scene 6), the menu of a new entry
// built with the plate host, the game's talk and the records the battle
// carries; the scene it leaves for.
scene::SceneChange AcMenuScene_Proc(scene::SceneSessionProvider& online, AcMenuPlateHost& plates,
                                    talk::TalkSystem& talk, battle::BtlCarriedRecords& carried);
// The object for scene 6 (the framework scenes' set holds it).
std::unique_ptr<scene::SceneObject> MakeAcMenuScene(scene::SceneSessionProvider& online, AcMenuPlateHost& plates,
                                                    talk::TalkSystem& talk, battle::BtlCarriedRecords& carried);
// Frees the scene object and what it holds (shutdown, tests).
void AcMenuScene_Release();

// The battle preparation with the mode's opening talk when a route starts
// (the talk asks for its start words): also called by the flow after a
// battle for the next route battle. Hands back the change to the
// preparation. The route is the active side's as the battle carries it.
scene::SceneChange GoToBattlePreparation(const battle::BtlCarriedRecords& carried, talk::TalkSystem& talk);

// Seconds of the timed training by the arcade option (0 counts as 4; an
// option outside the table plays the default, 600 seconds).
int32_t AcMenu_TrainingSeconds(int32_t option);
// The timed training: `side`'s countdown from the arcade option, with the
// side's character twice, its colour twice and the opponent kept in it.
void AcMenu_StartTrainingTimer(battle::BtlCarriedRecords& carried, int32_t side, int32_t opponent);
// The next selectable character from `current` in direction `dir` through
// the character table's display order, wrapping; `current` when none is.
int32_t AcMenu_StepCharaList(int32_t current, int32_t dir);
// Numpad direction 2 and 8 give vertical +1 and -1, 4 and 6 horizontal -1
// and +1, anything else 0.
void AcMenu_ReadDirection(const input::CPadSnapshot& snapshot, int32_t* horizontal, int32_t* vertical);

}  // namespace menus
