// Public header of src/battle/input (namespace battle).
// The command recogniser: whether a parsed motion command (core/
// motion_command.h, steps stored newest input first) was entered in a
// fighter's input history, within its frame windows.
//
// The history is run-length coded (one entry per stretch of unchanged input,
// screen directions: 6 is right), so the recogniser walks it one frame at a
// time through a cursor. An entry's pressed and released words belong to the
// first frame of its stretch only: a button pressed four frames ago and held
// since was not pressed in the three frames after.
//
// Windows, at a glance: the command's last input within the first-input
// window (8, 2 or 255 frames by the command list's window mode); each
// earlier input within 7 frames of the next (`@D` changes it, `@L` for one
// step); two buttons of one step at most 2 frames apart (0 for the last
// input unless the record has "lastdelay"); a transition through neutral
// halves the window.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/objects/chara_data.h"
#include "core/motion_command.h"

namespace battle {

// The recogniser's position in a history, walked back one frame at a time.
struct CmdHistoryCursor {
  const InputHistory* history = nullptr;
  // The history's ring once AtHead found it whole, else null (every entry
  // then reads as empty). Every frame of every command's walk reads it, so
  // the reads below are inline.
  const InputHistory::Entry* ring = nullptr;
  int32_t index = 0;     // current entry
  int32_t behind = 0;    // entries behind the head, 0 to 119
  int32_t offset = 0;    // frames into the current entry, from its newest
  int32_t duration = 0;  // the current entry's duration
  int32_t total = 0;     // frames walked back

  // At the history's head, nothing walked.
  static CmdHistoryCursor AtHead(const InputHistory* history);
  const InputHistory::Entry& Entry() const { return ring != nullptr ? ring[index] : kEmptyEntry; }
  // One frame back; at the oldest entry (119 behind the head) it stays on
  // that entry with the offset back at 0.
  void Back();
  // Undoes one Back (nothing when nothing was walked).
  void Forward();
  // The entry's words as seen on the cursor's frame: pressed and released
  // only on the first frame of the stretch.
  uint32_t Held() const { return duration > 0 ? static_cast<uint32_t>(Entry().words[1]) : 0u; }
  uint32_t Pressed() const {
    return duration > 0 && offset == duration - 1 ? static_cast<uint32_t>(Entry().words[2]) : 0u;
  }
  uint32_t Released() const {
    return duration > 0 && offset == duration - 1 ? static_cast<uint32_t>(Entry().words[3]) : 0u;
  }
  bool Empty() const { return duration <= 0; }

 private:
  static constexpr InputHistory::Entry kEmptyEntry{};
};

struct CmdRecognizerOptions {
  int32_t flags = 0;        // the record's flag word ("stickholdex" and so on)
  int32_t mirror = 0;       // 1: mirror left and right (the fighter faces left)
  int32_t first = 1;        // the first-input flag
  int32_t first_short = 0;  // the last input's short window (4 with "lastdelay")
  int32_t first_long = 0;   // the last input's long window (8, 2 or 255)
};

// Windows scaled by a percentage: x at 100, 0 for x <= 0, else at least 1.
int32_t CmdScaleWindow(int32_t x, int32_t percent);
// Bit d of a direction mask (bit 0 neutral) mirrored left to right.
uint32_t CmdMirrorDirMask(uint32_t dirs);

// 1 when the steps were entered ending at the cursor, else 0. An empty step
// list never matches. The cursor is taken by value.
int32_t CmdRecognizer_Match(const std::vector<core::CommandStep>& steps, CmdHistoryCursor cursor,
                            const CmdRecognizerOptions& options, int32_t percent = 100);

// Parses the text and matches it against the fighter's history from its
// head; 0 when it does not parse.
int32_t CmdRecognizer_MatchText(const PLAYER_DATA* fighter, const char* text, const CmdRecognizerOptions& options);

// The facing a command is read with (commandcheckmuki k): 1 = mirror.
// k 0: on the ground (standing, crouching or no frame) the side toward the
// opponent, in the air the current facing; k 1 the current facing; k 2 the
// side toward the opponent; other k 0.
int32_t Cmd_FacingForCheck(const PLAYER_DATA* fighter, int32_t k);

// Parses the command text and matches it against the fighter's input history
// from its head with the recognition options (flag word, first-input flag,
// first input's short window); 0 when it does not parse.
int32_t CmdRecognizer_CheckString(PLAYER_DATA* p, const char* text, int32_t o1, int32_t o2, int32_t o3);
int32_t Chara_UpdateHoldCombos(PLAYER_DATA* p);

}  // namespace battle
