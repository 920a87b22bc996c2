// Public header of src/battle/records (namespace battle).
// Win marks: each side's round wins in a match, with the kind of every win
// (a knock-out, a perfect, a time-up...), the rounds a side needs, the
// match-point states and the winner of every played round. The round flow
// adds wins and played rounds; the cockpit's win-count panel draws from its
// copy of the record (the panel feed below), which every change refreshes.
// The record is part of the battle state image (183 bytes, big-endian).
//
// Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace battle {

struct BtlRecordsState;

inline constexpr int32_t kWinMarkSlots = 10;     // marks a side can hold
inline constexpr int32_t kWinMarkRounds = 10;    // round results kept
inline constexpr int32_t kWinMarkKindMax = 6;    // kinds 0..6; others store as 1
inline constexpr int32_t kWinMarkImageSize = 183;
inline constexpr int32_t kWinMarkSlotImageSize = 61;

struct WinMarkSlot {
  int32_t side = 0;
  int32_t shown = 0;          // wins the panel has caught up with
  int32_t wins = 0;
  int32_t rounds_to_win = 3;
  int32_t kinds[kWinMarkSlots] = {};
  int32_t match_point = 0;    // wins + 1 >= rounds_to_win
  // The other side came within one win of victory with the last played round.
  uint8_t opponent_match_point = 0;
};
// Shown count, wins and kinds back to 0 (side and rounds to win stay).
void WinMarkSlot_Clear(WinMarkSlot* slot);
int32_t WinMarkSlot_SaveState(const WinMarkSlot& slot, uint8_t* out);  // 61
int32_t WinMarkSlot_LoadState(WinMarkSlot* slot, const uint8_t* in);   // 61

struct CBtlWinMark {
  WinMarkSlot slots[2];
  int32_t rounds_played = 0;
  uint8_t deciding_draw = 0;   // the last drawn round decided nothing: both were one short
  int32_t flow_words[4] = {};  // the round flow's; Update clears the last
  // Per stored round the winning side, negative for a draw. Only the last
  // ten rounds are kept: a longer run of draws drops the oldest.
  int32_t results[kWinMarkRounds] = {};

  // Both slots cleared with side numbers 0 and 1 and the rounds to win of the
  // battle start parameters; every other word 0; the panel copy refreshed.
  void Reset(BtlRecordsState& records);
  // A side's win of a kind (kinds outside 0..6 store as 1): nothing once the
  // side holds ten; the panel copy refreshed.
  void AddWin(BtlRecordsState& records, int32_t side, int32_t kind);
  // A played round: its winner (negative: a draw) joins the results.
  void AddRoundResult(int32_t winner);
  // Match points, opponent match points, the deciding draw, shown counts; in
  // training a side that reached its rounds to win starts the record over.
  void Update(BtlRecordsState& records);
  // Shown counts jump to the wins, then ShowNewMarks(animate, false).
  void SnapToTarget(BtlRecordsState& records, bool animate);
  // With the panel present: the new marks' animations are asked for (when
  // animate), then the panel copy takes the record.
  void ShowNewMarks(BtlRecordsState& records, bool animate, bool restart_panel);
  void ClearSecondFlowWord() { flow_words[1] = 0; }
  // Number of stored results (min(rounds played, 10)) and the i-th of them
  // in play order.
  int32_t StoredRounds() const;
  int32_t StoredResult(int32_t i) const;

  int32_t SaveState(uint8_t* out) const;  // 183
  int32_t LoadState(BtlRecordsState& records, const uint8_t* in);   // 183
};
// Both slots cleared with side numbers 0 and 1, rounds played, the deciding
// draw flag and the round-flow words 0 (the cockpit's fresh copy).
void WinMarkPair_Clear(CBtlWinMark* record);
void WinMarkPair_Init(CBtlWinMark* record, int32_t rounds_to_win);

// The one record of the battle.
CBtlWinMark& Btl_GetWinMark(BtlRecordsState& records);
// Rounds a side needs to win the match, from the battle start parameters
// (the match set-up writes it; 2 until it does).
void Btl_SetRoundsToWin(BtlRecordsState& records, int32_t rounds);
int32_t Btl_GetRoundsToWin(BtlRecordsState& records);

// What the cockpit's win-count panel reads. The battle writes it and never
// reads it back, so it is not battle state: the panel redraws from the
// record after a state load.
struct WinMarkAnimRequest {
  std::string name;  // "winmk_<side>_0", or "_1" for kinds 4 to 6
  int32_t x = 0;
  int32_t y = 0;
};
struct BtlWinMarkPanel {
  uint8_t present = 0;   // the cockpit built its win-count panel
  CBtlWinMark copy;      // what the panel shows
  // A restart of the panel's animation (state 2, speed 1.0, counters 0) is
  // asked for; the panel clears the word as it restarts.
  uint8_t restart = 0;
  // New marks to animate, taken by the panel.
  std::vector<WinMarkAnimRequest> marks;
};
BtlWinMarkPanel& Btl_GetWinMarkPanel(BtlRecordsState& records);
// A new battle's panel: nothing left to flash from the battle before, the
// copy the record as it starts. The panel is in the state image, so it
// starts every battle alike.
void Btl_ResetWinMarkPanel(BtlRecordsState& records);

}  // namespace battle
