// The user card list in process: a slot driven frame by frame with given
// inputs over a scratch save folder, the rows it builds from the card
// files, the names of new cards, and which sides take a card at the select.
#include "cards/user_card_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "support/temp_game_folder.h"
#include "core/settings.h"
#include "ranking/member_rank_lists.h"
#include "save/player_result.h"
#include "select/select_user_cards.h"

namespace {

using namespace cards;

constexpr UserCardInput kNone{};
constexpr UserCardInput kDecide{0, true, true};
constexpr UserCardInput kOther{0, true, false};  // a button that is not decide
constexpr UserCardInput kDown{2, false, false};
constexpr UserCardInput kUp{8, false, false};
constexpr UserCardInput kRight{6, false, false};

class UserCardListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::make_unique<TempGameFolder>();
    save::ResetProfileSlots();
    UserCardList_Construct();
    slot_ = &GetUserCardList().slots[0];
    UserCardSlot_SetEnabled(slot_, 1);
  }
  void TearDown() override {
    save::ResetProfileSlots();
    folder_.reset();
  }
  // A stored card with its name in its INI (none when empty).
  void PutCard(const std::string& stem, const std::string& name, int32_t wins) {
    CPlayerResult p;
    p.Reset(0, 0);
    p.user_name = stem;
    p.Begin(1);
    p.AddCharaCount(3, CPlayerResult::kTotalRow, 1);
    for (int32_t i = 1; i < wins; ++i) p.AddCharaCount(3, CPlayerResult::kTotalRow, 1);
    ASSERT_EQ(p.Save(), 1);
    if (name.empty()) std::filesystem::remove(folder_->root() + "/winsave/userdata/" + stem + ".ini");
    else folder_->Put("winsave/userdata/" + stem + ".ini", "[data]\r\nplayername=" + name + "\r\n");
  }
  // Frames with no input until the slot's list is up.
  void RunToList() {
    for (int i = 0; i < 100 && slot_->state != kCardList; ++i) UserCardSlot_Update(slot_, kNone);
    ASSERT_EQ(slot_->state, kCardList);
  }
  int RunToDone(const UserCardInput& every = kNone) {
    for (int i = 1; i <= 3000; ++i) {
      if (UserCardSlot_Update(slot_, every) == kCardResultDone) return i;
    }
    return -1;
  }
  const CPlayerResult& Profile() { return save::GetProfileSlot(0).profile; }
  std::unique_ptr<TempGameFolder> folder_;
  UserCardSlot* slot_ = nullptr;
};

TEST_F(UserCardListTest, TheRowsAreGuestNewCardThenTheStoredCardsByName) {
  EXPECT_EQ(UserCardList_BuildRows().size(), 2u);  // no card folder yet
  PutCard("_pdata_260101120000", "Alice", 1);
  PutCard("_pdata_250101120000", "", 1);  // no INI: its stem
  folder_->MakeFolder("winsave/userdata/_pdata_dir.dat");
  folder_->Put("winsave/userdata/other.dat", "x");
  folder_->Put("winsave/userdata/_pdata_x.txt", "x");
  const std::vector<UserCardRow> rows = UserCardList_BuildRows();
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].label, UserCardText(kCardTextGuest));
  EXPECT_TRUE(rows[0].key.empty());
  EXPECT_EQ(rows[1].label, UserCardText(kCardTextNew));
  EXPECT_EQ(rows[2].key, "_pdata_250101120000");
  EXPECT_EQ(rows[2].label, "_pdata_250101120000");
  EXPECT_EQ(rows[3].key, "_pdata_260101120000");
  EXPECT_EQ(rows[3].label, "Alice");
}

// Row 0, a button that is not decide once a second has passed, or no
// answer in 20 seconds: each plays as a guest. The button earlier does
// nothing.
TEST_F(UserCardListTest, EveryWayToAGuestProfile) {
  struct Case {
    const char* what;
    int early;                // frames of the other button before the second has passed
    UserCardInput answer;     // then every frame
  };
  const Case cases[] = {{"decide on the guest row", 0, kDecide},
                        {"another button after a second", 20, kOther},
                        {"no answer", 0, kNone}};
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    PutCard("_pdata_260101120000", "Alice", 1);
    RunToList();
    for (int i = 0; i < c.early; ++i) UserCardSlot_Update(slot_, kOther);
    EXPECT_EQ(slot_->state, kCardList) << c.what;
    EXPECT_GT(RunToDone(c.answer), 0) << c.what;
    EXPECT_EQ(slot_->chosen, -1) << c.what;
    EXPECT_EQ(Profile().fresh, 1) << c.what;
    EXPECT_EQ(Profile().guest, 1) << c.what;
    EXPECT_TRUE(Profile().user_name.empty()) << c.what;
    EXPECT_FALSE(UserCardSlot_HasCardProfile(*slot_)) << c.what;
  }
}

TEST_F(UserCardListTest, AStoredCardIsBegunFromItsFile) {
  PutCard("_pdata_260101120000", "Alice", 3);
  RunToList();
  UserCardSlot_Update(slot_, kDown);
  UserCardSlot_Update(slot_, kDown);
  UserCardSlot_Update(slot_, kDecide);
  EXPECT_GT(RunToDone(), 0);
  EXPECT_EQ(slot_->chosen, 2);
  EXPECT_TRUE(UserCardSlot_HasCardProfile(*slot_));
  CPlayerResult& p = save::GetProfileSlot(0).profile;
  EXPECT_EQ(p.user_name, "_pdata_260101120000");
  EXPECT_EQ(p.guest, 0);
  EXPECT_EQ(p.Wins(3, CPlayerResult::kTotalRow), 3);
  EXPECT_EQ(PlayerRecord_GetDisplayName(&p), "Alice");
  EXPECT_EQ(p.runtime_words[3], -1);
}

// The list never wraps: up on the first row stays, a page right stops on
// the last row.
TEST_F(UserCardListTest, TheCursorStopsAtBothEnds) {
  for (int i = 0; i < 9; ++i) PutCard("_pdata_2601011200" + std::to_string(10 + i), "P" + std::to_string(i), 1);
  RunToList();
  UserCardSlot_Update(slot_, kUp);
  EXPECT_EQ(slot_->cursor, 0);
  UserCardSlot_Update(slot_, kRight);
  EXPECT_EQ(slot_->cursor, 6);
  EXPECT_EQ(slot_->top, 1);
  UserCardSlot_Update(slot_, kRight);
  EXPECT_EQ(slot_->cursor, 10);
  EXPECT_EQ(slot_->top, 5);
  UserCardSlot_Update(slot_, kDown);
  EXPECT_EQ(slot_->cursor, 10);
}

// The new-card question opens on "no"; yes makes a card file under a name
// of the time, no (or no answer) plays as a guest.
TEST_F(UserCardListTest, ANewCardIsMadeOnlyOnYes) {
  RunToList();
  UserCardSlot_Update(slot_, kDown);
  UserCardSlot_Update(slot_, kDecide);
  UserCardSlot_Update(slot_, kNone);
  ASSERT_EQ(slot_->state, kCardNewQuestion);
  UserCardSlot_Update(slot_, kNone);
  EXPECT_EQ(slot_->choice, 1);
  UserCardSlot_Update(slot_, kDecide);  // too early to answer
  EXPECT_EQ(slot_->state, kCardNewQuestion);
  UserCardSlot_Update(slot_, kUp);
  EXPECT_EQ(slot_->choice, 0);
  for (int i = 0; i < 30; ++i) UserCardSlot_Update(slot_, kNone);
  UserCardSlot_Update(slot_, kDecide);
  EXPECT_GT(RunToDone(), 0);
  ASSERT_TRUE(UserCardSlot_HasCardProfile(*slot_));
  const std::string name = Profile().user_name;
  EXPECT_EQ(name.rfind("_pdata_", 0), 0u) << name;
  EXPECT_EQ(name.size(), 19u) << name;
  EXPECT_TRUE(folder_->Exists("winsave/userdata/" + name + ".dat"));
  EXPECT_TRUE(folder_->Exists("winsave/userdata/" + name + ".ini"));
  EXPECT_EQ(Profile().Wins(3, CPlayerResult::kTotalRow), 0);

  // No answer to the question: a guest, and no file.
  TearDown();
  SetUp();
  RunToList();
  UserCardSlot_Update(slot_, kDown);
  UserCardSlot_Update(slot_, kDecide);
  EXPECT_GT(RunToDone(), 0);
  EXPECT_EQ(Profile().fresh, 1);
  EXPECT_EQ(UserCardList_BuildRows().size(), 2u);
}

TEST_F(UserCardListTest, ANewCardsNameIsTheTimeAndNeverAnotherCards) {
  EXPECT_EQ(UserCard_NewName("20260307091503"), "_pdata_260307091503");
  EXPECT_EQ(UserCard_UniqueNewName("20260307091503"), "_pdata_260307091503");
  folder_->Put("winsave/userdata/_pdata_260307091503.dat", "x");
  EXPECT_EQ(UserCard_UniqueNewName("20260307091503"), "_pdata_260307091503_2");
  folder_->Put("winsave/userdata/_pdata_260307091503_2.dat", "x");
  EXPECT_EQ(UserCard_UniqueNewName("20260307091503"), "_pdata_260307091503_3");
}

// A skip request ends the slot at once as a guest; a side that takes no
// part is done without a profile being begun.
TEST_F(UserCardListTest, ASkipRequestAndASideThatTakesNoPart) {
  save::GetProfileSlot(0).profile.begin_count = 0;
  slot_->skip_request = 1;
  EXPECT_EQ(UserCardSlot_Update(slot_, kNone), kCardResultDone);
  EXPECT_EQ(slot_->state, kCardDone);
  EXPECT_EQ(save::GetProfileSlot(0).profile.begin_count, 1);

  UserCardSlot* other = &GetUserCardList().slots[1];
  UserCardSlot_SetEnabled(other, 0);
  save::GetProfileSlot(1).profile.begin_count = 0;
  EXPECT_EQ(RunToDone(), 1);  // slot 0 is done already
  for (int i = 0; i < 3 && other->done == 0; ++i) UserCardSlot_Update(other, kNone);
  EXPECT_EQ(other->state, kCardDone);
  EXPECT_EQ(save::GetProfileSlot(1).profile.begin_count, 0);
}

// A card begun points each rated character at the first open entry of its
// ranking list; unrated characters and empty lists at none.
TEST_F(UserCardListTest, RatedCharactersPointAtTheirFirstOpenRankingEntry) {
  {
    CPlayerResult p;
    p.Reset(0, 0);
    p.user_name = "_pdata_260101120000";
    p.Begin(1);
    p.SetCharaValueAndTotal(3, 1500);
    p.SetCharaValueAndTotal(5, 1200);
    ASSERT_EQ(p.Save(), 1);
  }
  ranking::MemberRankLists& lists = ranking::RankingLists_Get();
  lists.lists[3] = std::make_unique<std::vector<ranking::MemberRankEntry>>(3);
  (*lists.lists[3])[0].second_word = 7;  // closed
  lists.list_count = 1;
  RunToList();
  UserCardSlot_Update(slot_, kDown);
  UserCardSlot_Update(slot_, kDown);
  UserCardSlot_Update(slot_, kDecide);
  EXPECT_GT(RunToDone(), 0);
  EXPECT_EQ(Profile().runtime_words[3], 1);
  EXPECT_EQ(Profile().runtime_words[5], -1);  // rated, but its list is empty
  EXPECT_EQ(Profile().runtime_words[4], -1);  // not rated
  EXPECT_EQ(ranking::CountRecords232(3), 3);
  EXPECT_EQ(ranking::RankingList_GetEntry(3, 3), nullptr);
  ranking::RankingLists_ReleaseAll();
  EXPECT_EQ(ranking::CountRecords232(3), 0);
  EXPECT_EQ(lists.list_count, 0);
}

TEST(MemberRankLists, TheRefreshCountdown) {
  ranking::MemberRankLists& lists = ranking::RankingLists_Get();
  struct Case {
    int32_t from, to;
  };
  for (const Case c : {Case{300, 299}, Case{1, 0}, Case{0, 0}, Case{5000, 299}}) {
    lists.countdown = c.from;
    EXPECT_EQ(ranking::RankingLists_TickCountdown(), c.to) << c.from;
  }
  lists.countdown = ranking::kMemberRankCountdown;
}

TEST_F(UserCardListTest, WhichSidesTakeACardAtTheSelect) {
  struct Case {
    int32_t mode, active;
    bool online;
    int32_t side0, side1;
  };
  const Case cases[] = {{0, 1, false, 0, 1}, {1, 0, false, 1, 1}, {1, 0, true, 0, 0},
                        {3, 0, false, 1, 1}, {6, 0, false, 0, 0}};
  core::GetSystemSettings().Battle.UserCards = 1;
  for (const Case& c : cases) {
    selection::CharaSelCards_Init(c.mode, c.active, c.online);
    EXPECT_EQ(GetUserCardList().slots[0].enabled, c.side0) << c.mode;
    EXPECT_EQ(GetUserCardList().slots[1].enabled, c.side1) << c.mode;
  }
  // Without cards both are done at once.
  core::GetSystemSettings().Battle.UserCards = 0;
  selection::CharaSelCards_Init(1, 0, false);
  EXPECT_TRUE(UserCardList_BothDone());
}

}  // namespace
