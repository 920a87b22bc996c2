// Public header of src/training (namespace training): the training's side
// of the battle's mode flow. Each battle frame the battle reads the
// training hotkeys (the dummy recorder's function buttons FN1 and FN2, pad
// configuration entries 10 and 11), asks for the quick-restart pad command
// when it looks for the training menu key, and, while training is paused,
// steps the training menu and carries out its result.
//
// The menu itself (its pages, input and results) is training_menu.h; this
// file opens it, steps it and carries its result out. Game thread only.
#pragma once

#include <cstdint>
#include <vector>

namespace battle {
struct BattleState;
class BattleView;
struct BtlFrameInput;
}
namespace save::sysdata {
struct SysSaveData;
}
namespace tutorial {
class TutorialBattleHost;
}

namespace training {

// ---- hotkeys ----

// While set, FN1 reads as neither held nor pushed and the quick restart is
// not recognised (set at every battle start and restart, and by the quick
// restart itself; released once neither function button is held).
void Training_SetShortcutLock(battle::BattleState& battle, int32_t value);
int32_t Training_ShortcutLock(battle::BattleState& battle);
// The frame's hotkeys, from its input: the shortcut lock released when neither function
// button is held; in training, while no training menu waits for a result,
// the dummy's recording is watched. 1 when the recording ran full (the
// battle then pauses and opens the training menu, which ends it).
int32_t Training_ReadHotkeys(battle::BattleState& battle, const battle::BtlFrameInput& input);
// The quick restart: false while the shortcut lock is set; else true when,
// on the local player's pad, FN1 is pushed while FN2 is held or FN2 is
// pushed while FN1 is held.
bool Training_PollPadCommand(battle::BattleState& battle);

// ---- the menu pause ----

// The menu request word of the battle's pause (0 none, 1 open, 2 close).
inline constexpr int32_t kTrainingMenuRequestOpen = 1;
inline constexpr int32_t kTrainingMenuRequestClose = 2;
int32_t Training_MenuRequest();
// When the battle runs (not paused, not held): the pause is requested and
// adopted at once and the training menu asked for (request 1); otherwise
// the end of the pause is asked for (request 2). Returns 1.
int32_t Training_EnterMenuPause(const battle::BattleState& battle);

// Results of the training menu (training_menu.h).
enum TrainingMenuResult : int32_t {
  kTrainingResultNone = 0,
  kTrainingResultContinue = 1,
  kTrainingResultTitle = 2,
  kTrainingResultCharaSelect = 3,
  // The chosen start position (or, from the position item, the kept one).
  kTrainingResultPositionReset = 4,
  kTrainingResultRecord = 5,
  // The menu's characters, stage and music applied: with the same fighters
  // the battle is set up again at once, new fighters load first.
  kTrainingResultCharaChange = 6,
  // To the fighter's challenges (back to the one the training came from).
  kTrainingResultMission = 7,
  kTrainingResultRestart = 8,
  kTrainingResultQuickRestart = 9,
  kTrainingResultStateSave = 10,
};
// The battle's step of the menu while training is paused: on request 1 a
// running recording ends and the menu opens for the pausing player (a
// pause without a request opens it too); the open menu takes its player's
// pad; once it has a result the result is carried out, the menu goes and
// the battle leaves its pause. In the arcade-style training a side timer
// run out while the menu is open counts as continue. A way back to a
// challenge sets its lesson up through `lessons` (the select's records).
// The menu opens over `battle`, whose training slot the results ask to
// save or load and whose fighters a restart changes. The menu's setting
// screens edit `sysdata`, the system data.
void Training_UpdateMenuState(tutorial::TutorialBattleHost& lessons, battle::BattleState& battle,
                              save::sysdata::SysSaveData& sysdata);
// The open menu (null: none).
class CTrainingMenuCS;
struct TrainingMenuPad;
const CTrainingMenuCS* Training_Menu();
CTrainingMenuCS* Training_MenuForTest();
// A frame of the open menu with that input instead of the pad's (its
// result carried out once it has one).
void Training_StepMenuWithPad(tutorial::TutorialBattleHost& lessons, battle::BattleState& battle,
                              const TrainingMenuPad& input);
// The open-flag word the next menu opens with (the quick restart's bits).
void Training_SetMenuOpenFlags(uint32_t flags);
// The menu deleted without a result.
void Training_CloseMenu();
// True while a menu exists without a result.
bool Training_IsMenuBusy();

// The dummy's recording into the record slot, for the player's side's
// opponent, and its end.
void Training_StartRecording(battle::BattleState& battle);
void Training_EndRecording(battle::BattleState& battle);

// Whether the battle restarts (scene entry code 1 given by a result).
int32_t Training_IsRestarting();
void Training_SetRestarting(int32_t value);

// The menu's character, stage and music choices applied for the restart:
// the player's side takes the character the menu chose for it, the dummy's
// side the other; a side whose character changes is marked for reloading
// (its battle information takes the new character); the dummy's reaction
// choices are cleared when its character changed; the stage becomes the
// chosen one when the stage list holds it (the presenter loads its model)
// and the battle's music the chosen piece (played at once when it is a
// piece and another than the battle's); music 0 keeps the battle's, which
// the choice then takes. With `selection` the new fighters also reach the
// select's records, from which the battle preparation loads them: the
// player's side keeps its colour, the dummy's takes one that does not look
// like the player's when the two are the same character, and in the
// arcade-style training the player's start words take both characters and
// the colour, and its stage the current one.
void Training_RestartWithSettings(battle::BattleState& battle, tutorial::TutorialBattleHost* selection = nullptr);
// Whether the last restart changed the side's character.
bool Training_SideNeedsReload(int32_t side);

// The menu's choices handed to the battle's own training records (life
// and its refill, the power and GRV gauges, counter hits, the dummy's
// shield, input delay, the read-outs and the HUD), seen
// from the player's side. Run with the round settings and when a training
// battle is created.
void Training_ApplyBattleSettings(battle::BattleState& battle, int32_t player_side);
// A pending life refill (a start, a restart, or the menu closing with its
// life choices changed): both active fighters take their side's life
// setting at once, which the "keep" choice then leaves alone.
void Training_RefillLife();

// Every word of this file back to rest (a battle reset, tests).
void Training_ResetControl(battle::BattleState& battle);

}  // namespace training
