// Public header of src/battle/input (namespace battle).
// Command check: each step a fighter that may act looks through its command
// table for the first command whose input it has performed (against its
// input history, within the table's input window) and whose script check
// passes, and offers that command's move. Earlier records win: the request's
// priority is the number of records minus the chosen index.
//
// The records are filled by the battle script interface from the fighter's
// command list (battle_script/command_list.h): their motion commands and
// their "Check" / "CheckAlive" closures. A record matches its commands with
// the command recogniser (battle/input/cmd_recognizer.h) unless it brings a matcher
// of its own (`input_check`, which tests use).
//
// The fighter owns its table (`PLAYER_DATA::cmd_table`); the table's delay
// words, the CPU's chosen command and the records' counters are the part of
// it the battle state image keeps.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "battle/objects/chara_data.h"
#include "battle/input/input_words.h"
#include "battle/objects/command_table.h"
#include "core/motion_command.h"

namespace battle {

struct BtlInputState;

// The record's own input match (`CBtlCmdRecord::Check`): its commands in
// order against the fighter's history, with the record's flags and facing,
// the last input within window frames (-1: 255). The first command that
// matches gives its position and its final buttons (*value); -1 when none
// does or the fighter's input is locked (`PLAYER_DATA::cmd_state`).
int32_t CmdRecord_MatchInput(const PLAYER_DATA* fighter, const CBtlCmdRecord& record, int32_t window, int32_t* value);

struct CBtlCmdFilter {
  PLAYER_DATA* fighter = nullptr;
  int32_t posture_mask = 0;
  const CmdCheckTable* table = nullptr;
  int32_t window = -1;
  int32_t air_skill_frames = 0;
};
// Input window: 8 for delay kind 1, 2 for kind 2, else -1.
int32_t CmdInputWindow(int32_t delay_kind);
CBtlCmdFilter CmdFilter_Build(PLAYER_DATA* fighter, const CmdCheckTable* table);
bool CmdFilter_Accepts(const BtlInputState& input, const CBtlCmdFilter& filter, const CBtlCmdRecord& record);

int32_t Input_CheckCommands(BtlInputState& input, PLAYER_DATA* fighter, CmdCheckTable* table, int32_t forced);
int32_t Input_CheckCommandById(BtlInputState& input, PLAYER_DATA* fighter, CmdCheckTable* table, int32_t number);
// The search without choosing a move; the Ex form also sets the part's CmdSubCommand.
int32_t Input_FindCommand(BtlInputState& input, PLAYER_DATA* fighter, const CmdCheckTable* table, CmdSubCommand* out);
int32_t Input_FindCommandEx(BtlInputState& input, PLAYER_DATA* fighter, const CmdCheckTable* table, CmdSubCommand* out);
int32_t CmdRecord_IsStillValid(PLAYER_DATA* fighter, const CmdCheckTable* table, int32_t index);
void Chara_ClearPendingCommand(BtlInputState& input, CHARA_DATA* object);
int32_t Chara_RequestMoveById(PLAYER_DATA* fighter, CmdCheckTable* table, CHARA_DATA* object, int32_t number);
// -1 for effect objects, else the command check of the object's fighter
// (its own, or its owner's) with the fighter's own table.
int32_t Chara_CheckObjectCommands(BtlInputState& input, CHARA_DATA* object, int32_t forced);
void Cmd_SetForcedFlag(BtlInputState& input, int32_t value);
int32_t Cmd_GetForcedFlag(const BtlInputState& input);

// ---- the fighter's command step ----

// The command snapshot the training displays and `CmdInfo` read (the ten
// first words of a `TrainRecord`): command number, moveable (255 or 0), the
// cancel tests for masks 1, 2, 4, 8 and 6, the normal and the special cancel
// kind (timed override first), the matched command's final buttons.
enum CmdSnapshotWord : int32_t {
  kSnapNumber = 0, kSnapMoveable = 1, kSnapCancel1 = 2, kSnapCancelData0 = 7, kSnapCancelData1 = 8,
  kSnapLastButton = 9, kSnapWords = 10,
};
// Where the snapshot before it and the frames since the last command sit.
inline constexpr int kTrainPrevious = 10;
inline constexpr int kTrainFrames = 20;
// Fills words 1 to 8 of the snapshot for the object now; the number and the
// buttons are the caller's.
void Chara_FillCommandSnapshot(int32_t snapshot[kSnapWords], CHARA_DATA* object);
// The current frame's cancel byte of a kind (0 normal, else special); with
// the override, the running timed cancel override's byte unless it is 255.
// 0 without frame data.
int32_t Chara_GetCancelFlagByte(const CHARA_DATA* object, int32_t kind, bool with_override);
// A forced command for the body this step: the training dummy's reaction,
// else the CPU's chosen command code, else a tutorial's request; the code
// is decoded into its command number (0 none). *skip is set when the
// dummy's input had to be read again at once (the result is then 0).
int32_t Chara_GetForcedCommand(BtlInputState& input, PLAYER_DATA* body, int32_t* skip);
// The body's command step: the forced command or the command search, and
// the move it starts. The second pass (after the motion pass) also runs the
// body's animation again when a command was taken. 1 when one was taken.
int32_t Chara_CheckCommandInput(BtlInputState& input, PLAYER_DATA* body, int32_t second);
// Reserves the named move at priority 0; 0 for no name.
int32_t Chara_ReserveMoveName(CHARA_DATA* object, const char* name);

}  // namespace battle
