// Public header of src/match (namespace match).
// The scenes the framework owns itself: the mode dispatch after the main
// menu (4), the arcade map (6), the arcade results (7, 8, 9), the continue
// scene (13), game over (18), game clear (19), the unlock messages (20) and
// the tutorial menu (40). Each follows the dispatcher's pattern: set up while
// `SceneEntryCode` is nonzero and clear it, then update and draw once per
// frame, then change the scene. InstallFrameworkScenes registers them with
// the dispatcher by number. What they ask of the screens above this layer (the
// main menu, the arcade screens, the ending scripts, the tutorial) goes
// through the hosts below, which the shell hands in.
#pragma once

#include <cstdint>
#include <string>

#include "scene/part_anime_manager.h"
#include "scene/scene_loader.h"

namespace match {

// The arcade map's record. The map screen fills it and decides the next
// scene; the scene procedure only owns its lifetime.
struct ArcadeMapRecord {
  scene::CPaniData_AnimeManager anime;
  int32_t done = 0;        // set by the map when it has changed the scene
  int32_t music_keep = 0;  // set when the next scene keeps the music playing
};

// What these scenes ask of the screens above them. Each interface is owned
// here and implemented by its screen once built; the shell hands the
// implementations in at start-up, and null puts the default back. The
// default does the least (nothing, or the neutral answer) and says once on
// stderr that the screen is not built yet, so that a scene reaching it idles
// visibly. At shutdown only the hosts handed in are asked to release.

// Scene 4: the main menu's mode list and the game-mode set-up it starts.
class MainMenuHost {
 public:
  virtual ~MainMenuHost() = default;
  virtual void BuildMainMenuList();
  // One frame of the list's input; true once a mode was chosen.
  virtual bool MainMenuScene_UpdateInput();
  virtual void MainMenuScene_DrawEntries();
  virtual void MainMenuScene_ReleaseEntries();
  virtual std::string MainMenu_ChosenModeName();
  virtual int32_t MainMenu_ChosenSide();  // -1 when no side chose
  // Stores the game mode words and changes the scene itself.
  virtual void SetupGameMode(int32_t side, int32_t game_mode, int32_t a, int32_t sub_mode, int32_t b, int32_t c,
                             int32_t d);
  virtual void ClearBattleStartByte();
};
void SetMainMenuHost(MainMenuHost* host);

// Scenes 6 to 9: the arcade map and the result object (constructor and
// Init, then Release and delete).
class ArcadeHost {
 public:
  virtual ~ArcadeHost() = default;
  virtual void AcMapScene_Begin(ArcadeMapRecord& map);
  virtual void AcMapScene_Update(ArcadeMapRecord& map);
  virtual void AcMapScene_Draw(ArcadeMapRecord& map);
  // Frees the map's owned objects and its ten textures (unregistered from
  // the lost-device registry first).
  virtual void AcMapScene_ReleaseObjects(ArcadeMapRecord& map);
  virtual void AcResultScene_Create(int32_t kind);
  virtual void AcResultScene_Update();
  virtual void AcResultScene_Draw();
  virtual int32_t AcResultScene_State();
  virtual bool AcResultScene_IsDone();
  virtual void AcResultScene_Delete();
  virtual void LoadBgmSelectList();
  // The active player's run was cleared.
  virtual bool ActiveSideCleared();
  virtual void AcResult_GoToGameClear();
  virtual void AcResult_GoToGameOver();
};
void SetArcadeHost(ArcadeHost* host);

// Scenes 18, 19 and 20: the game-over and game-clear scripts and the
// unlock messages. The load calls run on the scenes' loader threads.
class EndingHost {
 public:
  virtual ~EndingHost() = default;
  virtual bool GameOverScene_Load();
  virtual void GameOverScene_Init();
  virtual void GameOverScene_Update();  // "Update" and "Render" of its script
  virtual int32_t GameOverScene_GetSceneEnd();
  virtual void GameOverScene_Finalize();  // "Finalize", handle released
  virtual bool GameClearScene_Load();
  virtual void GameClearScene_Init();
  virtual void GameClearScene_Update();
  virtual void GameClearScene_Render();
  virtual int32_t GameClearScene_GetSceneEnd();
  virtual void GameClearScene_Finalize();
  virtual bool IsSkipRequested();
  virtual void OpenSecChar_LoadWinMessage();
  // Builds the message texture from the loaded layout (once per message).
  virtual void OpenSecChar_BuildMessage();
  virtual void OpenSecChar_DrawMessage();
  virtual void OpenSecChar_ReleaseMessage();
};
void SetEndingHost(EndingHost* host);

// Scene 40: the lesson launcher of the tutorial.
class TutorialHost {
 public:
  virtual ~TutorialHost() = default;
  virtual void TutorialMenuLesson_Start();  // lesson -1, count 10, state 0, result 1
  virtual void TutorialMenuLesson_Update();
  virtual void TutorialMenuLesson_DrawFade();
  virtual int32_t TutorialMenuLesson_LoadingState();
  virtual int32_t TutorialMenuLesson_Result();
  virtual void TutorialMenuLesson_Release(int32_t mode);
  virtual void TutorialLesson_Begin();
  virtual void Tutorial_SetupBattle(int32_t mode);
  virtual void Tutorial_ReleaseOnExit();
  virtual void SetLessonTimer(int32_t frames);
};
void SetTutorialHost(TutorialHost* host);

// Shutdown: the other scenes' bodies and the battle-side resources, in the
// shutdown order. The defaults release nothing, quietly.
class SceneReleaseHost {
 public:
  virtual ~SceneReleaseHost() = default;
  // Ranking body, VS screen, title, select, talk, win demo...
  virtual void ReleaseSceneBodies() {}
  // Training, cut-ins, stage, character sets, tables.
  virtual void ReleaseBattleResources() {}
};
void SetSceneReleaseHost(SceneReleaseHost* host);

// Scene words of these procedures.
struct FrameworkSceneState {
  // Loader state of scenes 18, 19 and 20 (index 0, 1, 2): 0 start loading,
  // 1 waiting for the loader thread, 2 running; and their frame counters.
  int32_t loader_state[3] = {0, 0, 0};
  int32_t frames[3] = {0, 0, 0};
  // The unlock scene's pending flags (one per unlockable item), its
  // message-built byte and its no-message word.
  uint8_t unlock_pending[4] = {0, 0, 0, 0};
  uint8_t message_built = 0;
  int32_t no_message = 0;
  // Words of other scenes these procedures write.
  int32_t main_menu_guide_word = 0;
  int32_t game_over_words[4] = {0, 0, 0, 0};
  int32_t music_keep = 0;     // set by the scene before when the music goes on
  int32_t shutdown_flag = 0;  // set by ReleaseAllSceneResources
  // True while a result object or an arcade map record exists.
  bool result_alive = false;
  bool map_alive = false;
};
FrameworkSceneState& GetFrameworkSceneState();
void ResetFrameworkSceneState();

// The procedures; each returns 1.
int32_t SceneProc_ModeDispatch();
int32_t SceneProc_ArcadeMap();
int32_t SceneProc_ArcadeResult(int32_t kind);
int32_t SceneProc_Continue();
int32_t SceneProc_GameOver();
int32_t SceneProc_GameClear();
int32_t SceneProc_OpenSecChar();
int32_t SceneProc_TutorialMenu();

// The music volume from the master and music options, as 0..10000.
int32_t MusicOptionVolume();
// Applies the options' music volume and the effect volumes.
void RestoreMusicVolume();
// Starts a versus battle from a menu: music at the options' volume (0 in the
// attract loop unless sound is allowed there), attract flag cleared, the
// side's player active, battle start parameters, game mode 1.
void StartVersusBattleFromMenu(int32_t side);
// The attract flag in the scenes the attract loop runs (1, 10 to 18, 24 to
// 30); in the title, true when neither player's credit line is active.
bool IsAttractScene();
// Shutdown: every scene's resources, loader threads first.
void ReleaseAllSceneResources();

// Loaders of scenes 18, 19 and 20.
class CGameOverResourceThread : public scene::CSceneResourceThread {
 public:
  ~CGameOverResourceThread() override { Join(); }

 protected:
  int32_t Run() override;
};
class CGameClearResourceThread : public scene::CSceneResourceThread {
 public:
  ~CGameClearResourceThread() override { Join(); }

 protected:
  int32_t Run() override;
};
class COpenSecCharResourceThread : public scene::CSceneResourceThread {
 public:
  ~COpenSecCharResourceThread() override { Join(); }

 protected:
  int32_t Run() override;
};

// Registers these scenes with the dispatcher (a number that already has a
// scene keeps it). Their opaque screen quads go on the default draw list
// with screen scaling on.
void InstallFrameworkScenes();

}  // namespace match
