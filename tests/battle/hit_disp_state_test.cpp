// The hit and combo displays draw one drawing behind the battle: each
// drawing sees the displays as they stood at the drawing before, and leaves
// them as the battle left them.
#include <gtest/gtest.h>

#include <vector>

#include "battle/hits/combo_disp.h"
#include "battle/records/hit_disp.h"
#include "battle/hit_disp_state.h"
#include "battle/battle_state.h"
#include "battle/view.h"

using namespace battle;

namespace {

// What the drawing saw: side 0's hit count and its first text line.
std::vector<int32_t> g_seen_hits;
std::vector<std::string> g_seen_text;

void RecordDraw(const BattleView& view) {
  g_seen_hits.push_back(view.Record().BtlComboDisp[0].record.hits);
  g_seen_text.push_back(view.Record().BtlHitDisp[0].text_list.slots[0].text);
}

TEST(HitDispState, DrawingSeesThePreviousDrawingsStateAndLeavesTheCurrentOne) {
  BtlHitDisp_InitSlots();
  g_seen_hits.clear();
  g_seen_text.clear();
  const int32_t hit[10] = {120, 0, 120, 0, 0, 0, 0, 0, 0, 0};
  BtlState().BtlComboDisp[0].record.AddHit(BtlState(), 1, hit, true);
  BtlState().BtlHitDisp[0].SetInfoText("first", 0);
  // The first drawing after set-up has no previous state: it draws the
  // current one.
  HitDisp_DrawDelayed(RecordDraw);
  BtlState().BtlComboDisp[0].record.AddHit(BtlState(), 1, hit, true);
  BtlState().BtlHitDisp[0].SetInfoText("second", 0);
  HitDisp_DrawDelayed(RecordDraw);
  HitDisp_DrawDelayed(RecordDraw);
  EXPECT_EQ(g_seen_hits, (std::vector<int32_t>{1, 1, 2}));
  EXPECT_EQ(g_seen_text, (std::vector<std::string>{"first", "first", "second"}));
  // The battle's own state is what it left, however often it was drawn.
  EXPECT_EQ(BtlState().BtlComboDisp[0].record.hits, 2);
  EXPECT_EQ(BtlState().BtlComboDisp[0].record.damage[2], 240);
  EXPECT_EQ(BtlState().BtlHitDisp[0].text_list.slots[0].text, "second");
  // Set-up forgets the buffers: nothing older than the new battle draws.
  BtlHitDisp_InitSlots();
  EXPECT_FALSE(HitDisp_RestorePrevious());
  EXPECT_FALSE(HitDisp_RestoreCurrent());
  HitDisp_DrawDelayed(RecordDraw);
  EXPECT_EQ(g_seen_hits.back(), 0);
  BtlHitDisp_InitSlots();
}

}  // namespace
