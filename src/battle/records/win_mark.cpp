/*
 * Keeps the match score and feeds the cockpit's win panel. AddWin and AddRoundResult only store
 * what happened; Update works out the match-point and deciding-draw flags from it, so it has to
 * run after both. The panel sees a copy of the battle's own record, and the gap between the copy's
 * shown count and the record's tells ShowNewMarks whether a side has a new mark.
 */
#include "battle/records/win_mark.h"

#include <cstdio>

#include "core/byte_order.h"
#include "core/mode_words.h"
#include "battle/records/records_state.h"

namespace battle {

using namespace core;

namespace {

// The win-mark pictures sit beside the round timer: side 0's grow to the
// right of x 470, side 1's to the left of x 786.
constexpr int32_t kWinMarkSide0X = 470, kWinMarkSide1X = 786, kWinMarkStep = 20, kWinMarkCentre = 18;
constexpr int32_t kWinMarkY = 90;

bool WinMarkTrainingBattle(BtlRecordsState& records) {
  return BtlSetting(records).IsTraining();
}

// Compared by address, so changing a CBtlWinMark held elsewhere leaves the panel alone.
void WinMarkRefreshPanelCopy(BtlRecordsState& records, const CBtlWinMark& record) {
  if (records.win_mark_panel.present != 0 && &record == &records.win_mark) records.win_mark_panel.copy = record;
}

void WinMarkRestartPanel(BtlRecordsState& records, const CBtlWinMark& record) {
  if (records.win_mark_panel.present != 0 && &record == &records.win_mark) records.win_mark_panel.restart = 1;
}

}  // namespace

// Both match-point flags also keep their values; Update recomputes them after it clears the slots.
void WinMarkSlot_Clear(WinMarkSlot* slot) {
  slot->shown = 0;
  slot->wins = 0;
  for (int32_t& k : slot->kinds) k = 0;
}

// Four words, ten kinds, one word and one byte: 16 + 40 + 4 + 1 = 61 bytes. WinMarkSlot_LoadState
// reads the same order.
int32_t WinMarkSlot_SaveState(const WinMarkSlot& slot, uint8_t* out) {
  int32_t at = 0;
  for (int32_t v : {slot.side, slot.shown, slot.wins, slot.rounds_to_win}) {
    PutBe32(out + at, static_cast<uint32_t>(v));
    at += 4;
  }
  for (int32_t k : slot.kinds) {
    PutBe32(out + at, static_cast<uint32_t>(k));
    at += 4;
  }
  PutBe32(out + at, static_cast<uint32_t>(slot.match_point));
  at += 4;
  out[at++] = slot.opponent_match_point != 0 ? 1 : 0;
  return at;
}

int32_t WinMarkSlot_LoadState(WinMarkSlot* slot, const uint8_t* in) {
  int32_t at = 0;
  for (int32_t* v : {&slot->side, &slot->shown, &slot->wins, &slot->rounds_to_win}) {
    *v = static_cast<int32_t>(GetBe32(in + at));
    at += 4;
  }
  for (int32_t& k : slot->kinds) {
    k = static_cast<int32_t>(GetBe32(in + at));
    at += 4;
  }
  slot->match_point = static_cast<int32_t>(GetBe32(in + at));
  at += 4;
  slot->opponent_match_point = in[at++] != 0 ? 1 : 0;
  return at;
}

// The results and rounds_to_win stay. With rounds_played at 0, StoredRounds returns 0, so Update
// does not read the old results.
void WinMarkPair_Clear(CBtlWinMark* record) {
  for (int32_t i = 0; i < 2; ++i) {
    WinMarkSlot_Clear(&record->slots[i]);
    record->slots[i].side = i;
  }
  record->rounds_played = 0;
  record->deciding_draw = 0;
  for (int32_t& w : record->flow_words) w = 0;
}

// Unlike WinMarkPair_Clear, this leaves rounds_played, deciding_draw and the flow words as they
// are.
void WinMarkPair_Init(CBtlWinMark* record, int32_t rounds_to_win) {
  for (int32_t i = 0; i < 2; ++i) {
    WinMarkSlot_Clear(&record->slots[i]);
    record->slots[i].side = i;
    record->slots[i].rounds_to_win = rounds_to_win;
  }
}

void CBtlWinMark::Reset(BtlRecordsState& records) {
  for (int32_t i = 0; i < 2; ++i) {
    slots[i] = WinMarkSlot{};
    slots[i].side = i;
    slots[i].rounds_to_win = records.rounds_to_win;
  }
  rounds_played = 0;
  deciding_draw = 0;
  for (int32_t& w : flow_words) w = 0;
  for (int32_t& r : results) r = 0;
  WinMarkRefreshPanelCopy(records, *this);
}

void CBtlWinMark::AddWin(BtlRecordsState& records, int32_t side, int32_t kind) {
  if (side < 0 || side > 1) return;
  WinMarkSlot& s = slots[side];
  // wins is also the index of the next mark, so this check keeps the write below inside kinds.
  if (s.wins < 0 || s.wins >= kWinMarkSlots) return;
  s.kinds[s.wins] = kind >= 0 && kind <= kWinMarkKindMax ? kind : 1;
  // Set before the count goes up, so shown stays one behind: a second win stores kinds[1], leaves
  // shown at 1 and makes wins 2. SnapToTarget then raises shown to 2 while the panel copy still
  // has 1, which makes the mark new.
  s.shown = s.wins;
  ++s.wins;
  WinMarkRefreshPanelCopy(records, *this);
}

void CBtlWinMark::AddRoundResult(int32_t winner) {
  const int32_t stored = StoredRounds();
  if (stored == kWinMarkRounds) {
    // rounds_played keeps counting past ten, so the results move down one and the newest takes the
    // last place.
    for (int32_t i = 1; i < kWinMarkRounds; ++i) results[i - 1] = results[i];
    results[kWinMarkRounds - 1] = winner;
  } else {
    results[stored] = winner;
  }
  if (rounds_played < INT32_MAX) ++rounds_played;
}

int32_t CBtlWinMark::StoredRounds() const {
  if (rounds_played <= 0) return 0;
  return rounds_played < kWinMarkRounds ? rounds_played : kWinMarkRounds;
}

int32_t CBtlWinMark::StoredResult(int32_t i) const { return results[i]; }

void CBtlWinMark::Update(BtlRecordsState& records) {
  // 1. Training plays round after round: a side that won the match starts
  // the record over.
  if (WinMarkTrainingBattle(records)) {
    WinMarkRefreshPanelCopy(records, *this);
    for (const WinMarkSlot& s : slots) {
      if (s.wins >= s.rounds_to_win) {
        // The stored results stay, but a count of 0 makes n 0 below, so steps 3 and 4 pass over
        // them.
        rounds_played = 0;
        for (WinMarkSlot& t : slots) WinMarkSlot_Clear(&t);
        break;
      }
    }
  }
  // 2. Match points.
  for (WinMarkSlot& s : slots) s.match_point = s.wins + 1 >= s.rounds_to_win ? 1 : 0;
  // 3. Opponent match point: the other side came within one win of victory
  // with the last played round (draws count as its rounds).
  const int32_t n = StoredRounds();
  for (int32_t a = 0; a < 2; ++a) {
    const WinMarkSlot& b = slots[1 - a];
    slots[a].opponent_match_point = 0;
    if (b.match_point == 0 || n == 0) continue;
    int32_t c = 0;
    bool stopped = false;
    for (int32_t r = 0; r < n; ++r) {
      // Stops if the other side was already one short before round r, so only the round that
      // brought it there raises the flag. With 2 rounds to win, results {1} leave c at 1 and flag
      // side 0; results {1, 0} stop at r = 1 and do not.
      if (c + 1 >= b.rounds_to_win) {
        stopped = true;
        break;
      }
      const int32_t w = results[r];
      if (w == 1 - a || w < 0) ++c;
    }
    if (!stopped && c + 1 >= b.rounds_to_win) slots[a].opponent_match_point = 1;
  }
  // 4. Deciding draw: a draw when both sides were one win short.
  deciding_draw = 0;
  if (n > 0 && results[n - 1] < 0) {
    int32_t count[2] = {0, 0};
    bool short_one[2] = {false, false};
    for (int32_t r = 0; r < n; ++r) {
      for (int32_t s = 0; s < 2; ++s) {
        // Checked before round r is counted, and never lowered again within the replay. With 2
        // rounds to win, results {0, 1, -1} make side 0 short at r = 1 and side 1 at r = 2, so
        // that draw is the deciding one.
        if (count[s] + 1 == slots[s].rounds_to_win) short_one[s] = true;
      }
      const int32_t w = results[r];
      if (w >= 0) {
        if (w <= 1) ++count[w];
      } else if (short_one[0] && short_one[1]) {
        deciding_draw = 1;
      } else {
        // A draw counts as a round for a side not yet one short; a side already there gains
        // nothing from it.
        for (int32_t s = 0; s < 2; ++s) {
          if (!short_one[s]) ++count[s];
        }
      }
    }
  }
  // 5. and 6.
  for (WinMarkSlot& s : slots) s.shown = s.wins;
  WinMarkRefreshPanelCopy(records, *this);
  WinMarkRestartPanel(records, *this);
  // Cleared after the panel copy is taken, so the copy still holds the word's previous value.
  flow_words[3] = 0;
}

void CBtlWinMark::SnapToTarget(BtlRecordsState& records, bool animate) {
  for (WinMarkSlot& s : slots) s.shown = s.wins;
  ShowNewMarks(records, animate, false);
}

void CBtlWinMark::ShowNewMarks(BtlRecordsState& records, bool animate, bool restart_panel) {
  if (records.win_mark_panel.present == 0 || this != &records.win_mark) return;
  if (animate) {
    for (int32_t i = 0; i < 2; ++i) {
      const WinMarkSlot& s = slots[i];
      const int32_t a = s.shown;
      // Only the newest mark of a side is asked for: if shown goes from 0 to 2, mark 2 animates
      // and mark 1 just appears in the copy.
      if (records.win_mark_panel.copy.slots[i].shown >= a) continue;
      if (s.rounds_to_win > 3 || a < 1 || a > 4) continue;
      const int32_t k = s.kinds[a - 1];
      char name[24];
      std::snprintf(name, sizeof name, "winmk_%d_%d", i, k >= 4 && k <= 6 ? 1 : 0);
      // Mark 2 lands at 470 + 40 + 18 = 528 for side 0 and at 786 - 40 + 18 = 764 for side 1.
      const int32_t x = i == 0 ? kWinMarkSide0X + kWinMarkStep * a + kWinMarkCentre
                               : kWinMarkSide1X - kWinMarkStep * a + kWinMarkCentre;
      records.win_mark_panel.marks.push_back({name, x, kWinMarkY});
    }
  }
  // Has to follow the loop, which compares against the old copy.
  records.win_mark_panel.copy = *this;
  if (restart_panel) records.win_mark_panel.restart = 1;
}

// 4 + 1 + 16 + 40 + 2 * 61 = 183 bytes; out must have room for them all.
int32_t CBtlWinMark::SaveState(uint8_t* out) const {
  int32_t at = 0;
  PutBe32(out, static_cast<uint32_t>(rounds_played));
  at += 4;
  out[at++] = deciding_draw != 0 ? 1 : 0;
  for (int32_t w : flow_words) {
    PutBe32(out + at, static_cast<uint32_t>(w));
    at += 4;
  }
  for (int32_t r : results) {
    PutBe32(out + at, static_cast<uint32_t>(r));
    at += 4;
  }
  for (const WinMarkSlot& s : slots) at += WinMarkSlot_SaveState(s, out + at);
  return at;
}

// The panel copy follows the loaded record, but no restart or mark animation is asked for.
int32_t CBtlWinMark::LoadState(BtlRecordsState& records, const uint8_t* in) {
  int32_t at = 0;
  rounds_played = static_cast<int32_t>(GetBe32(in));
  at += 4;
  deciding_draw = in[at++] != 0 ? 1 : 0;
  for (int32_t& w : flow_words) {
    w = static_cast<int32_t>(GetBe32(in + at));
    at += 4;
  }
  for (int32_t& r : results) {
    r = static_cast<int32_t>(GetBe32(in + at));
    at += 4;
  }
  for (WinMarkSlot& s : slots) at += WinMarkSlot_LoadState(&s, in + at);
  WinMarkRefreshPanelCopy(records, *this);
  return at;
}

CBtlWinMark& Btl_GetWinMark(BtlRecordsState& records) { return records.win_mark; }
void Btl_SetRoundsToWin(BtlRecordsState& records, int32_t rounds) { records.rounds_to_win = rounds; }
int32_t Btl_GetRoundsToWin(BtlRecordsState& records) { return records.rounds_to_win; }
BtlWinMarkPanel& Btl_GetWinMarkPanel(BtlRecordsState& records) { return records.win_mark_panel; }

// Leaves present alone. The record has to be reset first, since the copy takes it as it stands.
void Btl_ResetWinMarkPanel(BtlRecordsState& records) {
  records.win_mark_panel.marks.clear();
  records.win_mark_panel.restart = 0;
  records.win_mark_panel.copy = records.win_mark;
}

}  // namespace battle
