// Command check: each step a fighter that may act looks through its command
// table for the first command whose input it has performed (against its
// input history, within the table's input window) and whose script check
// passes, and offers that command's move. Earlier records win: the request's
// priority is the number of records minus the chosen index.
//
// The records are filled by the battle script interface (the command list
// and its "Check" / "CheckAlive" closures); the input matcher of a record is
// its own (CBtlCmdRecord::input_check).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "battle/chara_data.h"

enum CmdFlag : int32_t {
  kCmdRoundStart = 0x01, kCmdAddCommand = 0x02, kCmdLastDelay = 0x04, kCmdAirSkill = 0x08,
  kCmdCpuSkill = 0x80, kCmdPartnerCommand = 0x100, kCmdFailedKo = 0x200,
  kCmdStickHoldEx = 0x400, kCmdButtonHoldEx = 0x800,
};
enum CmdPosture : int32_t { kPostureStand = 1, kPostureAir = 2, kPostureCrouch = 4 };

struct CBtlCmdRecord {
  int32_t number = 0;
  int32_t word2 = 0;
  int32_t flags = 0;
  int32_t posture_mask = 0;
  int32_t cooldown = 0;
  // Matches the fighter's input history within window frames (-1: the
  // matcher's own); returns the matched alternative's index or -1, and its
  // value through *value.
  std::function<int32_t(const PLAYER_DATA* fighter, int32_t window, int32_t* value)> input_check;
  std::function<int32_t(PLAYER_DATA* fighter)> check;        // "Check"; empty = none
  std::function<int32_t(PLAYER_DATA* fighter)> check_alive;  // "CheckAlive"; empty = none
  CBtlMoveRequest move_template;
};

struct CmdCheckTable {
  std::vector<CBtlCmdRecord> records;
  int32_t delay_kind = 0;
  int32_t short_delay = 0;
  int32_t step_word = 0;
};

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
bool CmdFilter_Accepts(const CBtlCmdFilter& filter, const CBtlCmdRecord& record);

// The last matched alternative (value, index; 0 when none).
struct CmdSubCommand {
  int32_t value = 0;
  int32_t index = 0;
};
extern CmdSubCommand g_CmdSubCommand;

// Calls into subsystems that are built elsewhere.
struct CmdCheckHooks {
  // The CPU reader's chosen command of the fighter's slot, -1 when none.
  int32_t (*cpu_chosen_command)(const PLAYER_DATA* fighter) = nullptr;
  bool (*battle_mode_flags)() = nullptr;  // either flag of the battle mode check
  // Offers a request to the object's pending move; default: taken unless a
  // pending request has a higher priority.
  bool (*offer_move)(CHARA_DATA* object, const CBtlMoveRequest& request) = nullptr;
  // After the search, with the fighter's pending move (training snapshot and
  // the move change of the character update).
  void (*after_search)(PLAYER_DATA* fighter, int32_t chosen, bool taken) = nullptr;
  // The command table of a fighter (the script interface owns it).
  CmdCheckTable* (*table_of)(PLAYER_DATA* fighter) = nullptr;
};
extern CmdCheckHooks g_CmdCheckHooks;

int32_t Input_CheckCommands(PLAYER_DATA* fighter, CmdCheckTable* table, int32_t forced);
int32_t Input_CheckCommandById(PLAYER_DATA* fighter, CmdCheckTable* table, int32_t number);
// The search without choosing a move; the Ex form also sets g_CmdSubCommand.
int32_t Input_FindCommand(PLAYER_DATA* fighter, const CmdCheckTable* table, CmdSubCommand* out);
int32_t Input_FindCommandEx(PLAYER_DATA* fighter, const CmdCheckTable* table, CmdSubCommand* out);
int32_t CmdRecord_IsStillValid(PLAYER_DATA* fighter, const CmdCheckTable* table, int32_t index);
void Chara_ClearPendingCommand(CHARA_DATA* object);
int32_t Chara_RequestMoveById(PLAYER_DATA* fighter, CmdCheckTable* table, CHARA_DATA* object, int32_t number);
// -1 for effect objects, else the command check of the object's fighter
// (its own, or its owner's).
int32_t Chara_CheckObjectCommands(CHARA_DATA* object, int32_t forced);
void Cmd_SetForcedFlag(int32_t value);
int32_t Cmd_GetForcedFlag();
