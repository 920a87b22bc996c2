// The select's finish wait: a decided match leaves the select only once no
// card is reading or writing its profile, one state a call.
#include <gtest/gtest.h>

#include "cards/user_card_list.h"
#include "save/player_result.h"
#include "select/select_user_cards.h"

using namespace selection;

namespace {

// Calls of CharaSelStart_Finish until its result is 1 (at most `limit`).
int32_t CallsUntilFinished(int32_t limit) {
  for (int32_t call = 1; call <= limit; ++call) {
    CharaSelStart_Finish();
    if (CharaSelStart_Result() == 1) return call;
  }
  return -1;
}

}  // namespace

TEST(CharaSelFinishWait, WithNothingBusyTheResultComesOnTheEighthCall) {
  cards::UserCardList_Construct();
  CharaSelStart_Bookkeeping(1);
  EXPECT_EQ(CharaSelStart_Result(), 0);
  EXPECT_EQ(CallsUntilFinished(20), 8);
  // A new match starts the wait over.
  CharaSelStart_Bookkeeping(1);
  EXPECT_EQ(CharaSelStart_Result(), 0);
  EXPECT_EQ(CharaSelStart_FinishState(), 0);
  // The select's own frame runs the steps as far as they go: nothing busy,
  // it is through at once, so a select that leaves straight away is not
  // held back.
  CharaSelStart_RunFinish();
  EXPECT_EQ(CharaSelStart_Result(), 1);
  // A busy card stops it where it waits.
  CharaSelStart_Bookkeeping(1);
  cards::GetUserCardList().slots[0].activity = 1;
  CharaSelStart_RunFinish();
  EXPECT_EQ(CharaSelStart_Result(), 0);
  EXPECT_EQ(CharaSelStart_FinishState(), 10);
  cards::GetUserCardList().slots[0].activity = 0;
  CharaSelStart_RunFinish();
  EXPECT_EQ(CharaSelStart_Result(), 1);
}

// A card still writing its profile holds the wait where it is, however
// many calls come; once it is through the wait goes on from there.
TEST(CharaSelFinishWait, ACardWritingItsProfileHoldsTheSelect) {
  for (int32_t busy_after : {1, 4, 6, 7}) {
    cards::UserCardList_Construct();
    CharaSelStart_Bookkeeping(1);
    for (int32_t call = 0; call < busy_after; ++call) CharaSelStart_Finish();
    cards::GetUserCardList().slots[1].activity = 1;
    EXPECT_TRUE(CharaSelCards_IsBusy());
    const int32_t held = CharaSelStart_FinishState();
    for (int32_t call = 0; call < 50; ++call) CharaSelStart_Finish();
    EXPECT_EQ(CharaSelStart_Result(), 0) << busy_after;
    // The states that do not look at the cards pass on to one that does.
    EXPECT_NE(CharaSelStart_FinishState(), 0) << busy_after;
    cards::GetUserCardList().slots[1].activity = 0;
    EXPECT_GT(CallsUntilFinished(20), 0) << busy_after << " held in state " << held;
  }
  cards::UserCardList_Construct();
}

// The start's time-of-day band: 6 to 11 o'clock the first, 12 to 15 the
// second, 16 to 19 the third, every other hour (the night past midnight
// too) the fourth.
TEST(CharaSelStartBookkeeping, ThePlayIsCountedInItsTimeOfDayBand) {
  const struct {
    int32_t hour, band;
  } cases[] = {{23, 3}, {6, 0}, {5, 3}, {0, 3}, {11, 0}, {12, 1}, {15, 1}, {16, 2}, {19, 2}, {20, 3}};
  for (const auto& c : cases) {
    CPlayerResult p;
    p.active = 1;
    p.CountTimeOfDayPlayAt(c.hour);
    for (int32_t band = 0; band < 4; ++band) EXPECT_EQ(p.TimeOfDayCount(band), band == c.band ? 1u : 0u) << c.hour;
  }
}
