// Header of src/battle/objects (namespace battle).
// A fighter's command table, the list of commands its command list names
// (battle_script/command_list.h), which the fighter owns
// (`PLAYER_DATA::cmd_table`) and the command check (battle/input/command_check.h)
// looks through each step. Its delay words, the CPU's chosen command and the
// records' counters are the part of it the battle state image keeps.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "battle/records/move_request.h"
#include "core/motion_command.h"

namespace battle {

struct PLAYER_DATA;

enum CmdFlag : int32_t {
  kCmdRoundStart = 0x01, kCmdAddCommand = 0x02, kCmdLastDelay = 0x04, kCmdAirSkill = 0x08,
  kCmdCpuSkill = 0x80, kCmdPartnerCommand = 0x100, kCmdFailedKo = 0x200,
  kCmdStickHoldEx = 0x400, kCmdButtonHoldEx = 0x800,
};
enum CmdPosture : int32_t { kPostureStand = 1, kPostureAir = 2, kPostureCrouch = 4 };

struct CBtlCmdRecord {
  int32_t number = 0;
  int32_t word2 = 0;         // the record's commandcheckmuki
  int32_t flags = 0;
  int32_t posture_mask = 0;
  int32_t cooldown = 0;      // the record's counter; skipped while above 0
  std::string name;
  // The motion commands, each parsed (only those that parsed are kept).
  std::vector<core::CCommandParser> commands;
  // A matcher of its own instead of the commands (tests): matches the
  // fighter's input history within window frames (-1: the matcher's own);
  // returns the matched alternative's index or -1, and its value through
  // *value.
  std::function<int32_t(const PLAYER_DATA* fighter, int32_t window, int32_t* value)> input_check;
  std::function<int32_t(PLAYER_DATA* fighter)> check;        // "Check"; empty = none
  std::function<int32_t(PLAYER_DATA* fighter)> check_alive;  // "CheckAlive"; empty = none
  CBtlMoveRequest move_template;
};

struct CmdCheckTable {
  std::vector<CBtlCmdRecord> records;
  int32_t loaded = 0;
  int32_t delay_kind = 0;   // the window mode: 1 long (8 frames), 2 short (2), else 255
  int32_t short_delay = 0;  // the delay's frame count (kept, not read here)
  int32_t step_word = 0;    // the buffered SP-use value, handed to the request taken
  // The command number the CPU controller asks its fighter for (-1 none):
  // that record skips the input match and is decided by its check alone.
  int32_t cpu_command = -1;

  // Counters and delay words back to their start (the fighter's reset).
  void ResetState();
};

}  // namespace battle
