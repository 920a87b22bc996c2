#include "select/select_user_cards.h"

#include "cards/user_card_list.h"
#include "save/player_result.h"

namespace selection {
namespace {

constexpr int32_t kGradeGameStart = 0;
constexpr int32_t kGradeVersusStart = 2;

bool g_keep_next = false;

}  // namespace

void CharaSelCards_KeepForNextVisit() { g_keep_next = true; }

bool CharaSelCards_TakeKeepRequest() {
  const bool keep = g_keep_next;
  g_keep_next = false;
  return keep;
}

bool CharaSelCards_InUse() { return save::UsesPlayerResults(); }

void CharaSelCards_Init(int32_t game_mode, int32_t active_side, bool online) {
  cards::UserCardList_Construct();
  if (!CharaSelCards_InUse()) {
    // Without cards both sides are done at once with the profiles they hold.
    for (cards::UserCardSlot& s : cards::GetUserCardList().slots) {
      s.state = cards::kCardDone;
      s.done = 1;
      s.result = cards::kCardResultDone;
    }
    return;
  }
  const int32_t a = active_side != 0 ? 1 : 0;
  int32_t enabled[2] = {0, 0};
  if (game_mode == 0) {
    enabled[a] = 1;
  } else if (game_mode == 1) {
    enabled[0] = enabled[1] = online ? 0 : 1;
  } else if (game_mode >= 2 && game_mode <= 5) {
    enabled[0] = enabled[1] = 1;
  }
  for (int32_t side = 0; side < 2; ++side)
    cards::UserCardSlot_SetEnabled(&cards::GetUserCardList().slots[side], enabled[side]);
}

bool CharaSelCards_Step() {
  if (!cards::UserCardList_BothDone()) cards::UserCardList_Update();
  cards::UserCardList_DrawAll();
  return cards::UserCardList_BothDone();
}

void CharaSelStart_Bookkeeping(int32_t game_mode) {
  if (!CharaSelCards_InUse()) return;
  for (int32_t side = 0; side < 2; ++side) {
    if (!cards::UserCardSlot_HasCardProfile(cards::GetUserCardList().slots[side])) continue;
    CPlayerResult& p = save::GetProfileSlot(side).profile;
    p.AddGradePoints(kGradeGameStart);
    if (game_mode == 1) p.AddGradePoints(kGradeVersusStart);
    cards::Profile_CountPlayTimeBand(side);
  }
}

}  // namespace selection
