// The matchmaking watch over the in-process hub: the rank records the
// members put into their lobby member data, what a scan and a link check
// read of them, and the linked opponent in the online user cache.
#include "online/matchmaking_watch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "online/network_layer.h"
#include "online/online_layer.h"
#include "online/online_player_record.h"
#include "online/session_manager.h"
#include "online/user_cache.h"
#include "storefront/peer_backends.h"
#include "storefront/storefront.h"

namespace online {
namespace matchmaking_watch_test {

constexpr uint64_t kOwner = 0x0110000100000D01ull;
constexpr uint64_t kGuest = 0x0110000100000D02ull;
constexpr uint64_t kStranger = 0x0110000100000D03ull;

TEST(RankRecordMemberText, RoundTripsBigEndianAndRefusesAnythingElse) {
  RankRecord r;
  r.kind = 1;
  r.ranked = 1;
  r.points = 32000;
  // Nine bytes as eighteen hex digits: kind 1 gives 00000001, ranked 1 gives 01, and 32000, which
  // is 0x7D00, gives 00007d00.
  const std::string text = RankRecord_ToMemberText(r);
  EXPECT_EQ(text, "000000010100007d00");
  RankRecord back;
  ASSERT_TRUE(RankRecord_FromMemberText(text, &back));
  EXPECT_EQ(back.kind, 1);
  EXPECT_EQ(back.ranked, 1);
  EXPECT_EQ(back.points, 32000u);
  // What another player put there is read only in that one form.
  const char* const refused[] = {"", "000000010100007d0", "000000010100007d000", "000000010100007d0000",
                                 "00000001010000zz00", "00000001010 007d00"};
  // The list holds the empty text, lengths of 17, 19 and 20 where 18 are needed, and two texts of
  // the right length with characters that are no hex digits.
  for (const char* bad : refused) {
    RankRecord untouched;
    // The 7 is a marker: it would show a refused text writing points into the caller's record
    // before the parse failed.
    untouched.points = 7;
    EXPECT_FALSE(RankRecord_FromMemberText(bad, &untouched)) << bad;
    EXPECT_EQ(untouched.points, 7u) << bad;
  }
}

TEST(RankRecordMemberText, TheOwnRecordIsRankedOnceACharacterIsChosen) {
  auto own = std::make_unique<OnlinePlayerRecord>();
  EXPECT_EQ(OwnRankRecord(*own).ranked, 0) << "no character chosen: not rated yet";
  EXPECT_EQ(RankRecord_GetGradeIndex(OwnRankRecord(*own)), -1);
  own->select.valid = 1;
  own->select.chara = 3;
  own->SetRankingPoints(3, 32000);
  const RankRecord r = OwnRankRecord(*own);
  EXPECT_EQ(r.kind, 1);
  EXPECT_EQ(r.ranked, 1);
  EXPECT_EQ(r.points, 32000u);
  EXPECT_EQ(RankRecord_GetGradeIndex(r), 4);
  // select.valid is still 1 here, so the range check on the character alone has to turn the record
  // back to not rated.
  own->select.chara = kNetCharas;
  EXPECT_EQ(OwnRankRecord(*own).ranked, 0) << "a character out of the table is none";
}

// One player on the shared hub with its own online stack. The layer is built on the client, the
// network on the layer, and the watch on the network and own, so the declaration order matters:
// destruction runs backwards and takes the watch down before what it was given.
struct HubPlayer {
  HubPlayer(storefront::LocalHub& hub, uint64_t id, const std::string& name)
      : client(hub.MakeBackend(id)), own(std::make_unique<OnlinePlayerRecord>()) {
    EXPECT_TRUE(client.Init({}));
    client.friends().SetPersonaName(name);
    layer = std::make_unique<OnlineLayer>(client);
    network = std::make_unique<CNetwork>(*layer);
    watch = std::make_unique<MatchmakingWatch>(*network, *own);
  }
  // Runs callbacks until the pending session call has its answer, at most ten times so that a lost
  // answer cannot hang the test. The extra run happens even when no call is pending, as after
  // PublishOwnRank. Reaching the limit is not reported here; the assertions that follow have to
  // notice.
  void Settle() {
    for (int i = 0; i < 10 && layer->sessions().IsCallPending(); ++i) client.RunCallbacks();
    client.RunCallbacks();
  }
  storefront::Client client;
  std::unique_ptr<OnlinePlayerRecord> own;
  std::unique_ptr<OnlineLayer> layer;
  std::unique_ptr<CNetwork> network;
  std::unique_ptr<MatchmakingWatch> watch;
};

TEST(MatchmakingWatch, MembersAreScannedByTheRankRecordsTheyPutInTheLobby) {
  storefront::LocalHub hub;
  HubPlayer owner(hub, kOwner, "Owner");
  HubPlayer guest(hub, kGuest, "Guest");
  HubPlayer stranger(hub, kStranger, "Stranger");
  int32_t grade = 0;
  uint64_t id = 0;
  EXPECT_FALSE(guest.watch->MemberGrade(kOwner, &grade)) << "in no lobby, nobody is a member";
  EXPECT_FALSE(guest.watch->MemberAt(0, &id, &grade));
  ASSERT_TRUE(owner.layer->sessions().CreateLobby(4));
  owner.Settle();
  const uint64_t lobby = owner.layer->sessions().GetCurrentLobby();
  ASSERT_TRUE(storefront::IsLobbyIdValue(lobby));
  ASSERT_TRUE(guest.layer->sessions().JoinLobby(lobby));
  guest.Settle();
  ASSERT_EQ(guest.layer->sessions().GetCurrentLobby(), lobby);

  // Nothing put there yet: the owner is a member not rated yet.
  ASSERT_TRUE(guest.watch->MemberGrade(kOwner, &grade));
  EXPECT_EQ(grade, -1);
  owner.own->select.valid = 1;
  owner.own->select.chara = 2;
  owner.own->SetRankingPoints(2, 32000);
  owner.watch->PublishOwnRank();
  guest.watch->PublishOwnRank();
  owner.Settle();
  guest.Settle();
  ASSERT_TRUE(guest.watch->MemberGrade(kOwner, &grade));
  EXPECT_EQ(grade, 4);
  ASSERT_TRUE(owner.watch->MemberGrade(kGuest, &grade));
  EXPECT_EQ(grade, -1) << "the guest chose no character";
  // False says that the id is no member, which differs from true with grade -1, the answer for a
  // member not rated yet.
  EXPECT_FALSE(owner.watch->MemberGrade(kStranger, &grade)) << "no member of the lobby";

  // The scan: every member by its index, no index past the lobby's.
  int32_t found = 0;
  for (int32_t i = 0; i < kSessionMemberSlots; ++i) {
    // The lobby has room for four but holds two, and the loop assumes nothing about which indexes
    // they take.
    if (!guest.watch->MemberAt(i, &id, &grade)) continue;
    ++found;
    EXPECT_TRUE(id == kOwner || id == kGuest) << id;
    EXPECT_EQ(grade, id == kOwner ? 4 : -1);
  }
  EXPECT_EQ(found, 2);
  EXPECT_FALSE(guest.watch->MemberAt(-1, &id, &grade));
  EXPECT_FALSE(guest.watch->MemberAt(kSessionMemberSlots, &id, &grade));

  // A change of the record is put there again; with points 0 (a
  // newcomer) the grade value is the lowest grade's.
  owner.own->SetRankingPoints(2, 0);
  owner.watch->PublishOwnRank();
  owner.Settle();
  guest.Settle();
  ASSERT_TRUE(guest.watch->MemberGrade(kOwner, &grade));
  EXPECT_EQ(grade, 2);

  // Member data that is no rank record is never taken for one.
  guest.client.lobbies().SetLobbyMemberData(lobby, kMemberRankRecordKey, "zz");
  guest.Settle();
  owner.Settle();
  // Unreadable data is not the same as none. A member who has put nothing there reads as true with
  // grade -1, while the bad text makes the check fail although the guest is still in the lobby.
  EXPECT_FALSE(owner.watch->MemberGrade(kGuest, &grade));
  for (int32_t i = 0; i < kSessionMemberSlots; ++i) {
    if (owner.watch->MemberAt(i, &id, &grade)) {
      EXPECT_NE(id, kGuest);
    }
  }
}

TEST(MatchmakingWatch, TheLinkedOpponentGoesIntoTheUserCacheWithItsName) {
  storefront::LocalHub hub;
  HubPlayer owner(hub, kOwner, "Owner");
  HubPlayer guest(hub, kGuest, "Guest");
  ASSERT_TRUE(owner.layer->sessions().CreateLobby(4));
  owner.Settle();
  ASSERT_TRUE(guest.layer->sessions().JoinLobby(owner.layer->sessions().GetCurrentLobby()));
  guest.Settle();
  guest.watch->CacheOpponent(kOwner);
  UserCacheEntry entry;
  ASSERT_TRUE(guest.layer->users().Lookup(kOwner, &entry));
  EXPECT_EQ(std::string(entry.name), "Owner");
  EXPECT_EQ(entry.state, 2u) << "resolved";
  // The entry counts in microseconds, the constant in seconds. Widening to 64 bits comes first, as
  // a 32-bit product would overflow from 4295 seconds on.
  EXPECT_EQ(entry.validity_us, uint64_t{kProfileValiditySeconds} * 1000000u);
  guest.watch->CacheOpponent(0);
  // The one entry is the owner's from the call before, so id 0 neither added an entry nor removed
  // that one.
  EXPECT_EQ(guest.layer->users().CountUsed(), 1) << "no id, no entry";
}

}  // namespace matchmaking_watch_test
}  // namespace online
