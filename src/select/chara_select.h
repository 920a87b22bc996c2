// Public header of src/select (namespace selection).
// The character select (scene 24): both sides pick a fighter on the grid
// (select_grid.h) and a colour (select_colors.h), pass the control-type
// step (control_type.h), and the picks go to the selection records that
// the fighter loaders read (battle_slot_list.h). Versus then runs the stage
// and music select; single play goes straight to the battle preparation,
// the lessons to the lesson select.
//
// The scene runs on the game thread. What it asks of the screens it hands
// over to (the stage and music select, the lesson select) and of the
// online match comes through the providers its scene object is built with;
// while none is built the select runs offline, a stage decision is
// immediate and the lesson stands as the tutorial menu chose it.
// The screen's own look (sprites, part animations, colour windows, voices)
// is drawn by the plain parts in chara_select_view.cpp until it is built.
#pragma once

#include <cstdint>
#include <memory>

#include "online/select_link.h"
#include "scene/scene_object.h"
#include "scene/scene_step.h"
#include "select/colour_profiles.h"
#include "tutorial/select_lessons.h"

namespace selection {

// ---- the per-side records ----

// Controller words of a side.
inline constexpr int32_t kControllerNone = -1;       // waits to be lent one
inline constexpr int32_t kControllerLent = -2;       // lent to the other side
inline constexpr int32_t kControllerAbsent = -10000;  // the side is not chosen in this mode

struct CharaSelectPlayer {
  int32_t selecting = 0;
  int32_t locked = 0;
  int32_t refreshChara = 0;
  int32_t controller = kControllerNone;
  int32_t lender = -1;
  int32_t cursor = -1;
  int32_t chara = 0;
  int32_t color = 0;
  int32_t option = 0;
  int32_t keepPick = 0;
  int32_t roulette = 0;
  int32_t roulettePick = 0;
  int32_t state = 0;
  int32_t nextState = 0;
  int32_t wait = 0;
  int32_t entered = 1;
  int32_t followsRemote = 0;
};
inline constexpr int32_t kCharaSelectPlayers = 12;
extern CharaSelectPlayer g_CharaSelectPlayer[kCharaSelectPlayers];

// Button bits of a side's input.
inline constexpr uint32_t kSelDecide = 1u << 0;
inline constexpr uint32_t kSelKeyConfig = 1u << 29;
inline constexpr uint32_t kSelCancel = 1u << 30;
inline constexpr uint32_t kSelStartKind = 1u << 31;
// Bits 0-28: any of them decides.
inline constexpr uint32_t kSelAnyDecide = (1u << 29) - 1;

struct CharaSelectInput {
  int32_t holdOff = 0;
  int32_t direction = 0;
  uint32_t buttons = 0;
  uint32_t extra = 0;
  int32_t forceDecide = 0;
};
extern CharaSelectInput g_CharaSelectInput[2];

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
  // Carry-over actions prepared at commit, applied when the scene leaves.
  int32_t carryAction[2] = {0, 0};
};
extern CharaSelectScene g_CharaSelect;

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

// Player step results (also the scene's routing codes).
inline constexpr int32_t kSelGoLessonSelect = 253;
inline constexpr int32_t kSelGoStageSelect = 254;
inline constexpr int32_t kSelGoDecided = 255;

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
// the lesson select (tutorial/select_lessons.h) and the players' profiles'
// colours (colour_profiles.h).
struct CharaSelectProviders {
  online::SelectMatchLink& match;
  StageSelectPanel& stage;
  tutorial::SelectLessons& lessons;
  SelectColorProfiles& colours;
};

// The online match as the select's parts read it: the one the live scene
// object was built with. While no scene object lives (a part checked on its
// own) there is no match: offline, no peer.
bool CharaSelect_IsOnline();
int32_t CharaSelect_NetworkMode();
int32_t CharaSelect_LocalMemberSide();
NetVsPick CharaSelect_RemotePick(int32_t side);
void CharaSelect_PublishPick(int32_t side, int32_t chara, int32_t color);
// The stage and music select's own drawing, while it runs.
void CharaSelect_DrawStageSelect();
// The live scene object's colour profiles (null while none lives).
SelectColorProfiles* CharaSelect_ColorProfiles();

// ---- the scene ----

// The object for scene 24 (the shell builds it at start-up and registers
// it with the dispatcher). The select's frames reach the providers through
// it while it lives; one object lives at a time.
std::unique_ptr<scene::SceneObject> MakeCharaSelectScene(const CharaSelectProviders& providers);
// One frame of scene 24: where the select goes next (the arcade menu or
// the battle preparation once decided, the title on the exit question's
// yes), or stay.
scene::SceneChange CharaSelect_Step();
// Tears the scene down (the exit dialog, the visit's records).
void CharaSelectRelease();
// Starts a visit: timer, players, counters and leave fade.
void CharaSelect_Begin(bool allocateSlots, bool refreshUser);
// Both sides back to choosing on their picks, the timer running.
void CharaSelect_ResetSelection();
// The way back to the title (scene 3).
scene::SceneChange CharaSelect_ReturnToTitle();
void CharaSelect_SetState(int32_t state);
// Set by the menu that opens the scene: start at once on the remembered
// picks.
void CharaSelect_SetDirectStart(bool on);

bool CharaSelect_IsSelecting();
bool CharaSelect_IsLoading();
// 0 after the time ran out.
float CharaSelect_TimeLeft();
// The time the screen shows: 1000 (infinite) before the time is shown, 0
// after time-up, else the time left.
float CharaSelect_ShownTime();
// The limit banner's text ("" when none).
const char* CharaSelect_LimitBanner(char out[32]);

// The time limit's countdown for one frame (the scene calls it).
void CharaSelect_TimerStep(bool windowOpen, bool cardsInUse);
// One step of the leave fade; true once it is done.
bool CharaSelect_LeaveFadeStep();

// ---- the players ----

// Start of a visit: each side reset, on the character of its selection
// record (the remembered pick) when it has one, else on its default, with
// its controller by game mode; `restore` also keeps the picks' colours.
void CharaSelect_InitPlayers(bool restore);
// Reads both controllers' input records from the sides' pads.
void CharaSelect_ReadInput();
// Steps both sides; 1 while a side is still choosing, else the routing
// code (253, 254 or 255).
int32_t CharaSelect_StepPlayers();
// Counts down waits, opens and closes colour windows.
void CharaSelect_PostStep();
// The picks into selection records 0 and 1 and the battle players.
void CharaSelect_CommitPicks();
// Online: each local side's pick into its network pick record, until the
// side has decided its colour (net_vs_picks.h).
void CharaSelect_SyncNetPicks();
// Local: the side's picks are made on this machine.
bool CharaSelect_IsLocalSide(int32_t side);
// The side state's time-up rule: the lowest state among active sides.
int32_t CharaSelect_LowestActiveState();

// ---- exit confirmation ----

// The question for the current mode.
const char* ExitDialog_Question();
void ExitDialog_Open();
// One frame; result 2 returns to the title (the change handed back). The
// dialog closes on any answer.
scene::SceneChange ExitDialog_Update();
void ExitDialog_Draw();
bool ExitDialog_IsOpen();
void ExitDialog_Close();
// Tests: answer the open dialog as if its pads had (2 leave, 1 stay).
void ExitDialog_Answer(int32_t result);

// ---- random stage ----

// A stage for the battle under filter 0-4, stored as the battle's stage;
// the battle's music becomes 1 offline. Stage 1 and no draw when nothing
// is allowed. Returns the stage.
int32_t PickRandomBattleStage(int32_t filter);
// The stage ids 0-99 the filter does not allow, ascending, ended by -1.
void BuildStageExclusionList(int32_t out[101], int32_t filter);
int32_t PickRandomStageExcluding(const int32_t* exclusions);

// The screen's plain look (chara_select_view.cpp).
void CharaSelect_Draw();

// Back to the start-up values (tests).
void CharaSelect_ResetAll();

}  // namespace selection
