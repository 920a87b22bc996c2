// The user card list: before a match each player takes the profile the
// match is recorded under (a guest, a new card, or one of the cards kept as
// files in ./winsave/userdata). Two panels, one a side, slide in over the
// select, list the cards, count 20 seconds down, ask before making a new
// card, begin the chosen profile as the side's profile and slide out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace cards {

// Slot states.
enum UserCardState : int32_t {
  kCardStart = 0,
  kCardSlideIn = 1,
  kCardListSetUp = 2,
  kCardList = 4,
  kCardRowChosen = 7,
  kCardExisting = 9,
  kCardNewQuestion = 10,
  kCardNotTaking = 11,
  kCardApply = 12,
  kCardGuest = 13,
  kCardTransition = 15,
  kCardSlideOut = 16,
  kCardDone = 17,
};

// Panel modes.
inline constexpr int32_t kCardPanelHidden = 0;
inline constexpr int32_t kCardPanelSlidingIn = 1;
inline constexpr int32_t kCardPanelShown = 100;
inline constexpr int32_t kCardPanelSlidingOut = 255;

inline constexpr int32_t kCardResultBusy = 1;
inline constexpr int32_t kCardResultDone = 100;
// 20 seconds to answer; the any-button guest answer counts from the 60th.
inline constexpr int32_t kCardTimeLimit = 1200;
inline constexpr int32_t kCardAnyButtonFrom = 60;
inline constexpr int32_t kCardVisibleRows = 6;
inline constexpr int32_t kCardGuestRow = 0;
inline constexpr int32_t kCardNewRow = 1;

struct UserCardRow {
  std::string key;    // the file stem; empty for the guest and new-card rows
  std::string label;  // the player's name
};

// One frame of a slot's pad: a direction pushed this frame (numpad 2, 4, 6,
// 8, else 0), any button of the pad's any-button mask pushed, decide pushed.
struct UserCardInput {
  int32_t direction = 0;
  bool any = false;
  bool decide = false;
};

struct UserCardSlot {
  int32_t side = 0;
  int32_t activity = 0;  // nonzero while the slot reads or writes a profile
  int32_t done = 0;
  int32_t enabled = 0;
  int32_t state = kCardStart;
  int32_t next_state = kCardStart;
  int32_t state_frames = 0;
  int32_t choice = 0;  // the new-card question: 0 yes, 1 no
  int32_t timer = 0;
  int32_t result = kCardResultBusy;
  int32_t panel_mode = kCardPanelHidden;
  int32_t panel_frames = 0;
  int32_t alpha_select = 0;
  int32_t alpha[2] = {0, 0};
  int32_t strip_kind = 0;
  int32_t strip_frames = 0;
  int32_t skip_request = 0;
  int32_t pad = 0;  // the player whose pad drives the slot, -1 none
  std::vector<UserCardRow> rows;
  int32_t cursor = 0;
  int32_t chosen = -1;
  int32_t top = 0;
  int32_t visible = kCardVisibleRows;
};

struct UserCardList {
  int32_t busy = 0;
  UserCardSlot slots[2];
};

UserCardList& GetUserCardList();
// Start-up: both slots reset, each on its own side.
void UserCardList_Construct();
// Pad number = side; counters, flags and the panel cleared; result 1,
// state 0. The rows stay until the list is built again.
void UserCardSlot_Reset(UserCardSlot* slot);
void UserCardList_ResetSlot(int32_t side);
void UserCardList_ResetAll();
bool UserCardList_BothDone();
void UserCardSlot_SetEnabled(UserCardSlot* slot, int32_t flag);
// Through the transition state (15) to `state` on the next step.
void UserCardSlot_GoTo(UserCardSlot* slot, int32_t state);
void UserCardSlot_SetState(UserCardSlot* slot, int32_t state);
// Done with a profile that is not fresh: a card user.
bool UserCardSlot_HasCardProfile(const UserCardSlot& slot);

// The pad reading of a player (ReadPlayerPad, level 0).
UserCardInput UserCardInput_ReadPlayer(int32_t player);
// One frame of a slot; returns 1 while busy, 100 when done.
int32_t UserCardSlot_Update(UserCardSlot* slot, const UserCardInput& in);
// Both slots, each with its own pad (no input for a pad of -1); the list is
// busy while either slot reports activity.
void UserCardList_Update();
// The same with given inputs (the owner scene's, or a test's).
void UserCardList_UpdateWith(const UserCardInput in[2]);
void UserCardList_DrawAll();

// The rows: the guest, the new card, then one per "_pdata_*.dat" in
// ./winsave/userdata (by name; folders skipped), labelled by its INI's
// player name (cut to 32 bytes), else by its stem.
std::vector<UserCardRow> UserCardList_BuildRows();
// A new card's file stem from a local time "YYYYMMDDhhmmss": "_pdata_"
// and the year's last two digits, month, day, hour, minute, second.
std::string UserCard_NewName(const std::string& stamp14);
// The stem for a card made now: a second card made in the same second gets
// "_2", "_3"... so it never writes over the first.
std::string UserCard_UniqueNewName(const std::string& stamp14);
// The side profile begun for the slot: from its card file when a card was
// chosen, else as a guest (fresh, keeping the character record's first
// byte); a rated character's run-time word the first open entry of its
// member-card ranking list, every other -1.
void UserCardSlot_LoadProfile(const UserCardSlot& slot);

// The texts: the guest and new-card labels, the panel title, the strips,
// yes and no, the hint. Read from "System/str_jp/UserCardText.csv" once;
// a missing file is named and the built-in English words stand.
const std::string& UserCardText(int32_t row);
void UserCardText_Load();
inline constexpr int32_t kCardTextGuest = 0;
inline constexpr int32_t kCardTextNew = 1;
inline constexpr int32_t kCardTextTitle = 2;
inline constexpr int32_t kCardTextStrip = 3;  // strips 1..5 at 3..7
inline constexpr int32_t kCardTextYes = 8;
inline constexpr int32_t kCardTextNo = 9;
inline constexpr int32_t kCardTextHint = 10;
inline constexpr int32_t kCardTextRows = 11;

// Side profile helpers: the play counted in the time-of-day band of the
// hour (only for an active profile) and the profile saved.
void Profile_CountPlayTimeBand(int32_t side);
int32_t SaveProfileSlot(int32_t n);

}  // namespace cards
