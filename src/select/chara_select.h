// Public header of src/select (namespace selection).
// The character select (scene 24): both sides pick a fighter on the grid
// (select_grid.h) and a colour (select_colors.h), pass the control-type
// step (control_type.h), and the picks go to the selection records that
// the fighter loaders read (battle_slot_list.h). Versus then runs the stage
// and music select; single play goes straight to the battle preparation,
// the lessons to the lesson select.
//
// The scene runs on the game thread. What it asks of the screens it hands
// over to (the stage and music select, the lesson select), of the online
// match and of the players' profiles comes through the providers the
// select object is built with (`CharaSelect`); nothing reaches them any
// other way.
// The screen's own look (sprites, part animations, colour windows, voices)
// is drawn by the plain parts in chara_select_view.cpp until it is built.
#pragma once

#include <cstdint>
#include <memory>

#include "battle/view.h"
#include "online/select_link.h"
#include "save/sysdata_save_request.h"
#include "scene/scene_object.h"
#include "scene/scene_step.h"
#include "select/colour_profiles.h"
#include "select/select_colors.h"
#include "select/select_sides.h"
#include "tutorial/select_lessons.h"

namespace battle {
struct BtlCarriedRecords;
struct BtlChoices;
}
namespace save::sysdata {
struct SysSaveData;
}  // namespace save::sysdata
namespace save {
class SysDataSaveFlow;
}  // namespace save
namespace scene {
class CSceneMessageDlg;
}  // namespace scene

namespace selection {

struct ColorListWindows;
class SelectSettingWindow;

// A side's state after reset: the side on its default character.
void CharaSelectPlayer_Reset(int32_t side);

// ---- the scene record ----

struct CharaSelectScene {
  int32_t state = 0;
  int32_t stateFrames = 0;
  int32_t stateEntered = 1;
  int32_t frameCount = 0;
  int32_t timerShown = 0;
  int32_t inputEnabled = 0;
  float timeLeft = -100.0f;
  int32_t timeUp = 0;
  int32_t timerRunning = 0;
  int32_t activeSide = 0;
  bool directStart = false;
  bool quickEntry = false;
  bool introPlayed = false;
  bool exitDialogOpen = false;
  int32_t roomStage = -1;
  int32_t helpFrames = 0;
  // The leave fade.
  int32_t fadeState = 0;
  int32_t fadeCount = 0;
  int32_t fadeLevel = 0;
  bool fadeDone = false;
  // The first frame after loading has run.
  bool begun = false;
  // The scene's set-up ran for this visit (entry codes 1 and 90).
  bool prepared = false;
  // The visit picks the fighter of a network menu's match: the active
  // side picks alone and the select goes back to that menu.
  bool menuMatch = false;
  // A room's select gave its picks to the room, which makes the battle of
  // the picks every member holds alike and leads the scene on to it: the
  // select holds its last frame until then.
  bool roomHanded = false;
  // Carry-over actions prepared at commit, applied when the scene leaves.
  int32_t carryAction[2] = {0, 0};
};

// Scene states.
enum : int32_t {
  kSelStateStartLoading = 0,
  kSelStateSaving = 1,
  kSelStateLoading = 2,
  kSelStateChoosing = 3,
  kSelStateStageSelect = 4,
  kSelStateLessonSelect = 5,
  kSelStateWaitCards = 7,
  kSelStateDecided = 8,
};

// Frames of a visit before the time shows and before input is read.
inline constexpr int32_t kSelTimerShownFrame = 90;
inline constexpr int32_t kSelInputEnabledFrame = 120;
// The time limit by the online setting 0-5 (seconds; below -10 none).
inline constexpr float kSelTimeTable[6] = {-100.0f, 15.0f, 20.0f, 30.0f, 40.0f, 60.0f};
inline constexpr float kSelNoLimit = -10.0f;
// The time left after a decision made late, and after the time ran out.
inline constexpr float kSelLateDecisionTime = 8.0f;
inline constexpr float kSelAfterTimeUpTime = 10.0f;
// The roulette on the random cell shows a new face this often.
inline constexpr int32_t kSelRouletteFrames = 8;
// The leave fade: frames of stillness, then steps of the 0-10000 level.
inline constexpr int32_t kSelFadeStillFrames = 40;
inline constexpr int32_t kSelFadeStep = 500;

// ---- what the select asks of others ----

// The remote side's pick as the peer last sent it.
using NetVsPick = online::SelectPick;

// The stage and music select the versus modes pass through (state 4):
// started with side 0's character, then stepped with the driving side's
// direction, decide and cancel, and drawn while it runs.
class StageSelectPanel {
 public:
  virtual ~StageSelectPanel() = default;
  virtual void Start(int32_t chara) = 0;
  // 1 decided (its stage in *stage, a stage number), -1 cancelled, 0 still
  // choosing.
  virtual int32_t Step(int32_t direction, bool decide, bool cancel, int32_t* stage) = 0;
  virtual void Draw() = 0;
};

// What the scene object is built with, each outliving it: the online match
// (online/select_link.h), the stage and music select (stage_music_select.h),
// the lesson select (tutorial/select_lessons.h), the players' profiles'
// colours (colour_profiles.h) and the line of a search under the select
// (online/select_link.h), which the select draws every frame.
struct CharaSelectProviders {
  online::SelectMatchLink& match;
  StageSelectPanel& stage;
  tutorial::SelectLessons& lessons;
  SelectColorProfiles& colours;
  online::SelectSearchLine& search;
  // The battle the select sets up: its view, and the records it carries
  // into the match (the picks it is given, the music chosen).
  battle::BattleView battle;
  battle::BtlCarriedRecords& carried;
  // The system data the setting window's pages edit.
  save::sysdata::SysSaveData& sysdata;
  // The system data's save flow: before the challenges' select loads, what
  // is waiting to be saved is saved (none: nothing is saved there).
  save::SysDataSaveFlow* save_flow = nullptr;
};

// ---- the select ----

// One character select: its visit record, its exit question, and the
// rules (select_colors.h) built from the providers it was made with. The
// scene object for scene 24 owns one (the shell builds it at start-up and
// registers it with the dispatcher); its parts read the providers only
// through it.
class CharaSelect {
 public:
  explicit CharaSelect(const CharaSelectProviders& providers);
  ~CharaSelect();
  CharaSelect(const CharaSelect&) = delete;
  CharaSelect& operator=(const CharaSelect&) = delete;

  // One frame of scene 24: where the select goes next (the arcade menu or
  // the battle preparation once decided, the title on the exit question's
  // yes), or stay.
  scene::SceneChange Step();
  // Tears the visit down (the exit dialog, the visit's records).
  void Release();
  // Back to the start-up values.
  void ResetAll();

  CharaSelectScene& Record() { return record_; }
  const CharaSelectScene& Record() const { return record_; }
  // The input a controller (0 or 1) read this frame.
  CharaSelectInput& Input(int32_t controller) { return input_[controller & 1]; }
  SelectRules& Rules() { return rules_; }

  // Starts a visit: timer, players, counters and leave fade.
  void Begin(bool allocateSlots, bool refreshUser);
  // Both sides back to choosing on their picks, the timer running.
  void ResetSelection();
  // The way back to the title (scene 3).
  scene::SceneChange ReturnToTitle();
  void SetState(int32_t state);
  // Set by the menu that opens the scene: start at once on the remembered
  // picks.
  void SetDirectStart(bool on) { record_.directStart = on; }
  bool IsSelecting() const { return record_.state == kSelStateChoosing; }
  bool IsLoading() const { return record_.state < kSelStateChoosing; }
  // 0 after the time ran out.
  float TimeLeft() const;
  // The time the screen shows: 1000 (infinite) before the time is shown, 0
  // after time-up, else the time left.
  float ShownTime() const;
  // The limit banner's text ("" when none).
  const char* LimitBanner(char out[32]);
  // The time limit's countdown for one frame (the scene calls it).
  void TimerStep(bool windowOpen, bool cardsInUse);
  // One step of the leave fade; true once it is done.
  bool LeaveFadeStep();

  // ---- the players (chara_select_players.cpp) ----
  // Start of a visit: each side reset, on the character of its selection
  // record (the remembered pick) when it has one, else on its default,
  // with its controller by game mode; `restore` also keeps the picks'
  // colours.
  void InitPlayers(bool restore);
  // Reads both controllers' input records from the sides' pads.
  void ReadInput();
  // Steps both sides; 1 while a side is still choosing, else the routing
  // code (253, 254 or 255).
  int32_t StepPlayers();
  // Counts down waits, opens and closes colour windows.
  void PostStep();
  // The picks into selection records 0 and 1 and the battle players.
  void CommitPicks();
  // Online: each local side's pick into its network pick record, until
  // the side has decided its colour (net_vs_picks.h).
  void SyncNetPicks();
  // A shared select's side at the start of a visit: its controller and
  // the pick its cursor starts on.
  void StartSharedSide(int32_t side);
  // The local sides' records to the peer.
  void PublishNetPicks();
  // The side state's time-up rule: the lowest state among active sides.
  int32_t LowestActiveState();

  // ---- exit confirmation ----
  // The question for the current mode.
  static const char* ExitQuestion();
  void OpenExit();
  // One frame; result 2 returns to the title (the change handed back). The
  // dialog closes on any answer.
  scene::SceneChange UpdateExit();
  void DrawExit();
  bool ExitOpen() const;
  void CloseExit();
  // Tests: answer the open dialog as if its pads had (2 leave, 1 stay).
  void AnswerExit(int32_t result);

  // The screen's plain look (chara_select_view.cpp).
  void Draw();

  // The providers it was built with.
  StageSelectPanel& Stage() { return providers_.stage; }
  tutorial::SelectLessons& Lessons() { return providers_.lessons; }
  online::SelectMatchLink& Match() { return providers_.match; }
  const battle::BattleView& Battle() const { return providers_.battle; }
  battle::BtlCarriedRecords& Carried() { return providers_.carried; }
  // The setting window a side opens over the select.
  const SelectSettingWindow& SettingWindow() const { return *setting_window_; }

 private:
  void PrepareVisit();
  void LoadingStep();
  void TakeDirectPicks();
  void ApplyDirectPicks();
  scene::SceneChange NextScene();
  scene::SceneChange StateStep();

  CharaSelectProviders providers_;
  SelectRules rules_;
  CharaSelectScene record_;
  CharaSelectInput input_[2];
  // The colour windows of the sides choosing their colours.
  std::unique_ptr<ColorListWindows> colour_windows_;
  std::unique_ptr<scene::CSceneMessageDlg> exit_dialog_;
  // The save the challenges' select runs before it loads.
  save::SysDataSaveRequest save_request_;
  std::unique_ptr<SelectSettingWindow> setting_window_;
};

// The object for scene 24, owning its select.
std::unique_ptr<scene::SceneObject> MakeCharaSelectScene(const CharaSelectProviders& providers);

// ---- random stage ----

// A stage for the battle under filter 0-4, stored as the battle's stage;
// an offline battle's choices (`offline_choices`, its own) take music 1,
// while an online one (null) keeps the music its players agreed. Stage 1
// and no draw when nothing is allowed. Returns the stage.
int32_t PickRandomBattleStage(int32_t filter, battle::BtlChoices* offline_choices);
// The stage ids 0-99 the filter does not allow, ascending, ended by -1.
void BuildStageExclusionList(int32_t out[101], int32_t filter);
int32_t PickRandomStageExcluding(const int32_t* exclusions, battle::BtlChoices* offline_choices);

}  // namespace selection
