// src/tutorial (namespace tutorial): the lesson launcher, the one object
// every way into a lesson set goes through (the tutorial menu scene, the
// challenge entries, the single-play menus and continue screens), and the
// lesson calls the tutorial menu scene makes.
//
// A start loads the set in two phases on a loader thread, with the set's
// scripts run on the game thread between them (they use the script VM),
// binds the set to the manager and, unless it starts at once, opens the
// lesson menu over the animated background until a lesson is chosen
// (result 1) or the menu is left (result 2). Game thread; the loader thread
// only reads the set's files while the game thread waits for it to end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/thread_wrapper.h"
#include "scene/part_anime_manager.h"

namespace scene {
class CPaniData;
}

#include "tutorial/lesson_battle_setup.h"

namespace tutorial {

class CTutorialChara;
class LessonStagePanel;
class MessageTextOps;

// Launcher states.
enum : int32_t {
  kLauncherIdle = 0,
  kLauncherStart = 1,
  kLauncherFirstLoad = 2,
  kLauncherSecondLoad = 3,
  kLauncherMenu = 100,
};
inline constexpr const char* kTutorialBackgroundPath = "./grpdat/tutorial/tutorial_bg00.pat";
// Each background cell's time: the single-precision value just above 3.
inline constexpr float kBackgroundCellSeconds = 3.0000002f;

class CTutorialMenuLesson {
 public:
  CTutorialMenuLesson() = default;
  CTutorialMenuLesson(const CTutorialMenuLesson&) = delete;
  CTutorialMenuLesson& operator=(const CTutorialMenuLesson&) = delete;
  ~CTutorialMenuLesson();

  // Set by the caller before Start.
  int32_t lesson_set = -1;  // -1 the common tutorial, -2 to -4 the hint sets, 0+ a character
  int32_t priority = 999;   // draw priority of its background and fades
  int32_t play_kind = 0;    // 0 lessons, 1 challenges, 2 hints
  int32_t fade_kind = 0;    // 0 none, 1 black cover, 2 dimmed menu backdrop
  uint8_t start_at_once = 0;  // no menu: the result is 1 once loading is done
  // The stage and music panel its menu offers (null: none).
  LessonStagePanel* stage_panel = nullptr;
  // The launcher's own words.
  int32_t load_phase = 0;  // the loader's phase; a failed phase goes back to 0
  int32_t state = kLauncherIdle;
  int32_t frames = 0;  // frames in the current state
  int32_t result = 0;  // 0 none yet, 1 a lesson was chosen, 2 the menu was left

  // Picks the set's record and empties it; result 0, state 1.
  void Start();
  // One step a game frame.
  void Update();
  // The background and the menu while it is open (its texts through `ops`),
  // and the fades.
  void DrawFade(MessageTextOps& ops);
  // Back to idle; with `reset_all` every lesson ends too (Tutorial_ResetAll).
  void Release(int32_t reset_all);
  // Released, and every caller's word back to its start value.
  void Reset();
  bool IsLoading() const { return state >= kLauncherStart && state <= kLauncherSecondLoad; }
  // The set record being loaded (null before Start).
  CTutorialChara* Record() const { return record_; }
  // Whether the background loaded (only with fade kind 1).
  bool HasBackground() const { return background_ != nullptr; }
  scene::CPaniData_AnimeManager& Animations() { return anims_; }

  // The loader thread's body.
  static uint32_t LoaderThread(void* launcher);

 private:
  void LoadBackground();
  void StartLoader();

  CTutorialChara* record_ = nullptr;
  core::CThread thread_;
  bool thread_made_ = false;
  scene::CPaniData* background_ = nullptr;
  scene::CPaniData_AnimeManager anims_;
  // The set's folder and the files the first phase read (name, bytes).
  std::string folder_;
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files_;
};
// The process's launcher.
CTutorialMenuLesson& LessonLauncher();

// The lesson set record of an index: 0 and above the character's, -2 to -4
// the modes' shared one, any other value the common tutorial's.
CTutorialChara& TutorialChara_GetSet(int32_t index);

// The start-up count of every lesson set's lessons, into the manager
// (commonLessonTotal, characterLessonTotal and the per-character counts):
// the common tutorial's, then those of characters 0 to `charaCount` - 1
// (39 at most) whose set folder has an info script. A character's set
// folder is its name in the battle's character table (its number while the
// table does not name it). Each set is read and
// released again; a set that does not load counts nothing.
void TutorialLessons_CountAll(int32_t charaCount);

// Starts the lesson under the menu's cursor.
void TutorialLesson_Begin();
// The tutorial is left: every lesson ends.
void Tutorial_ReleaseOnExit();

// From a challenge to the training mode and back. Going, the lesson is
// remembered (its set, kind, challenger, game mode and the menu's place)
// and every lesson ends; the training side sets its own battle up.
void Tutorial_GoToTraining();
// Whether a training battle was opened from a challenge it can go back to.
bool Tutorial_CanReturnFromTraining();
// Back to the remembered challenge, fought on `stage` with `music` (the
// training's current ones): its game mode again, the menu's cursor on its
// place (past a group header) and the lesson started afresh; the caller
// then loads the fighters anew (the battle preparation), as the training's
// may be others. False (nothing done) without a challenge to go back to.
bool Tutorial_ReturnFromTraining(TutorialBattleHost& host, int32_t stage, int32_t music);
// The training menu's mission entry, once the launcher has bound the
// fighter's set: the challenge the training came from when it is of that
// set, else the set's first challenge, fought by `chara` on `stage` with
// `music` in the challenges' game mode; the caller then loads the fighters
// anew. False (the way back forgotten, nothing started) when the set has no
// challenges.
bool Tutorial_ChallengesFromTraining(TutorialBattleHost& host, int32_t chara, int32_t stage, int32_t music);
// Whether a fighter has challenges to go to (the start-up count).
bool Tutorial_HasChallenges(int32_t chara);
// The way back is forgotten (the training left for elsewhere).
void Tutorial_ForgetMenuPosition();
// The battle's lesson timer word, set when the tutorial menu starts.
void SetLessonTimer(int32_t frames);
int32_t LessonTimer();

}  // namespace tutorial
