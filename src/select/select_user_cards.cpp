#include "select/select_user_cards.h"

#include "cards/user_card_list.h"
#include "save/player_result.h"

namespace selection {
namespace {

constexpr int32_t kGradeGameStart = 0;
constexpr int32_t kGradeVersusStart = 2;

bool g_keep_next = false;

enum FinishState : int32_t {
  kFinishStart = 0,
  kFinishWaitIdle = 10,
  kFinishIdle = 11,
  kFinishListAStart = 20,
  kFinishListA = 21,
  kFinishListBStart = 30,
  kFinishListB = 31,
  kFinishLast = -1,
};

struct FinishWait {
  int32_t state = kFinishStart;
  int32_t result = 0;
};
FinishWait g_finish;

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

// The save flow writes whole within the frames of the scene that runs it
// (and the main menu lets nobody leave for a select while it runs), so a
// profile in the middle of its read or write can only be a card's.
bool CharaSelCards_IsBusy() {
  const cards::UserCardList& list = cards::GetUserCardList();
  return list.busy != 0 || list.slots[0].activity != 0 || list.slots[1].activity != 0;
}

void CharaSelStart_Finish() {
  FinishWait& f = g_finish;
  switch (f.state) {
    case kFinishStart: f.state = kFinishWaitIdle; break;
    case kFinishWaitIdle:
      if (!CharaSelCards_IsBusy()) f.state = kFinishIdle;
      break;
    case kFinishIdle: f.state = kFinishListAStart; break;
    case kFinishListAStart: f.state = kFinishListA; break;
    // The pending notice lists: nothing in this program queues a notice,
    // so each is walked to its end at once, though never while busy.
    case kFinishListA:
      if (!CharaSelCards_IsBusy()) f.state = kFinishListBStart;
      break;
    case kFinishListBStart: f.state = kFinishListB; break;
    case kFinishListB:
      if (!CharaSelCards_IsBusy()) f.state = kFinishLast;
      break;
    case kFinishLast:
      if (!CharaSelCards_IsBusy()) f.result = 1;
      break;
    default: break;
  }
}

void CharaSelStart_RunFinish() {
  for (int32_t step = 0; step < 8 && g_finish.result != 1; ++step) {
    const int32_t before = g_finish.state;
    CharaSelStart_Finish();
    if (g_finish.state == before && g_finish.result != 1) break;
  }
}

int32_t CharaSelStart_Result() { return g_finish.result; }
int32_t CharaSelStart_FinishState() { return g_finish.state; }

void CharaSelStart_Bookkeeping(int32_t game_mode) {
  g_finish = FinishWait{};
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
