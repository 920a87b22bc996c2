// The search table: filters, their order, what is never listed and what a
// listed lobby carries, against whichever server new_client signs in to.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/service_client.h"

namespace servertest {

// Builds a fixed set of lobbies on a live server and checks what a separate searching client gets
// back for a table of filter lists. MadeLobby creates each one, and CheckSearchFilters tags them
// with a number and a room type, keeps the listable ones in creation order, and adds decoys that
// share the number 5. Each reply is translated from lobby ids back to those numbers, so an
// expected result reads as a plain ordered list. The lobbies must all stand before the first
// search, since every case runs against the same set.
inline uint64_t MadeLobby(ServiceClient& owner, pb::LobbyType type = pb::LOBBY_PUBLIC, int limit = 4) {
  auto reply = owner.Create(type, limit);
  EXPECT_EQ(reply.result(), pb::RESULT_OK);
  return reply.lobby_id();
}

// References from new_client must stay valid across later calls: extra is still read at the very
// end, after the searcher was made. A failed ASSERT only returns from this function, so the
// calling test goes on unless it checks for fatal failures.
inline void CheckSearchFilters(const std::function<ServiceClient&(const std::string&)>& new_client) {
  // Lobbies with a number and a text; one full, one not joinable, one
  // private: never listed.
  struct Made {
    uint64_t id;
    int number;
  };
  std::vector<Made> made;
  const int numbers[] = {1, 5, 9, 12, 20};
  for (int n : numbers) {
    auto& owner = new_client("O" + std::to_string(n));
    const uint64_t id = MadeLobby(owner, pb::LOBBY_PUBLIC, n == 12 ? 3 : 4);
    ASSERT_EQ(owner.SetData(id, "RoomSearchKey_SearchAttributes_Int_7", std::to_string(n)), pb::RESULT_OK);
    // Odd numbers become RANK_MATCH (1, 5, 9) and even ones PLAYER_MATCH (12, 20), the split the
    // text cases rely on.
    ASSERT_EQ(owner.SetData(id, "RoomSearchKey_RoomType", n % 2 ? "RANK_MATCH" : "PLAYER_MATCH"), pb::RESULT_OK);
    made.push_back({id, n});
  }
  auto& full_owner = new_client("Full");
  // With a limit of 1 the owner alone fills it. Its number 5 would make it show up in the "equal"
  // case if it were listed.
  const uint64_t full = MadeLobby(full_owner, pb::LOBBY_PUBLIC, 1);
  ASSERT_EQ(full_owner.SetData(full, "RoomSearchKey_SearchAttributes_Int_7", "5"), pb::RESULT_OK);
  auto& closed_owner = new_client("Closed");
  const uint64_t closed = MadeLobby(closed_owner);
  ASSERT_EQ(closed_owner.SetData(closed, "RoomSearchKey_SearchAttributes_Int_7", "5"), pb::RESULT_OK);
  ASSERT_EQ(closed_owner.Settings(closed, false), pb::RESULT_OK);
  for (auto type : {pb::LOBBY_PRIVATE, pb::LOBBY_FRIENDS_ONLY}) {
    auto& hidden_owner = new_client("Hidden");
    const uint64_t hidden = MadeLobby(hidden_owner, type);
    ASSERT_EQ(hidden_owner.SetData(hidden, "RoomSearchKey_SearchAttributes_Int_7", "5"), pb::RESULT_OK);
  }
  // One member more in the lobby with 12: one slot left of three.
  auto& extra = new_client("Extra");
  // Index 3 is the lobby numbered 12, so reordering numbers breaks this. The others keep three
  // free slots, which is why asking for two leaves out only 12.
  ASSERT_EQ(extra.Join(made[3].id).response(), pb::JOIN_SUCCESS);
  auto& searcher = new_client("Searcher");

  const std::string key = "RoomSearchKey_SearchAttributes_Int_7";
  // Near filters sort by distance and drop nothing: from 11 the distances are 12:1, 9:2, 5:6,
  // 20:9, 1:10, and from 10 they are 9:1, 12:2, 5:5, 1:9, 20:10. No lobby sets
  // RoomSearchKey_Other, so that filter leaves them all tied.
  struct Case {
    const char* what;
    std::vector<pb::LobbyFilter> filters;
    std::vector<int> want;  // the numbers of the lobbies, in order
  } cases[] = {
      {"no filter", {}, {1, 5, 9, 12, 20}},
      {"equal", {NumberFilter(key, 5, pb::COMPARISON_EQUAL)}, {5}},
      {"not equal", {NumberFilter(key, 5, pb::COMPARISON_NOT_EQUAL)}, {1, 9, 12, 20}},
      {"greater", {NumberFilter(key, 9, pb::COMPARISON_GREATER)}, {12, 20}},
      {"equal or greater", {NumberFilter(key, 9, pb::COMPARISON_EQUAL_OR_GREATER)}, {9, 12, 20}},
      {"less", {NumberFilter(key, 9, pb::COMPARISON_LESS)}, {1, 5}},
      {"equal or less", {NumberFilter(key, 9, pb::COMPARISON_EQUAL_OR_LESS)}, {1, 5, 9}},
      {"missing key never matches a number", {NumberFilter("RoomSearchKey_None", 0, pb::COMPARISON_NOT_EQUAL)}, {}},
      {"string equal", {TextFilter("RoomSearchKey_RoomType", "PLAYER_MATCH", pb::COMPARISON_EQUAL)}, {12, 20}},
      {"string not equal", {TextFilter("RoomSearchKey_RoomType", "PLAYER_MATCH", pb::COMPARISON_NOT_EQUAL)},
       {1, 5, 9}},
      {"both", {TextFilter("RoomSearchKey_RoomType", "RANK_MATCH", pb::COMPARISON_EQUAL),
                NumberFilter(key, 1, pb::COMPARISON_GREATER)}, {5, 9}},
      {"near", {NearFilter(key, 11)}, {12, 9, 5, 20, 1}},
      {"second near breaks ties", {NearFilter("RoomSearchKey_Other", 0), NearFilter(key, 11)}, {12, 9, 5, 20, 1}},
      {"first near weighs most",
       {NearFilter(key, 10), NearFilter("RoomSearchKey_Other", 0)}, {9, 12, 5, 1, 20}},
      {"slots available", {SlotsFilter(2)}, {1, 5, 9, 20}},
  };
  std::map<uint64_t, int> number_of;
  for (const auto& m : made) number_of[m.id] = m.number;
  for (const auto& c : cases) {
    auto reply = searcher.List(c.filters);
    ASSERT_EQ(reply.result(), pb::RESULT_OK) << c.what;
    std::vector<int> got;
    for (const auto& l : reply.lobbies()) {
      // Looked up before the index below, which would quietly insert 0 for an unknown id.
      ASSERT_TRUE(number_of.count(l.lobby_id())) << c.what << ": an unlisted lobby came back";
      got.push_back(number_of[l.lobby_id()]);
    }
    EXPECT_EQ(got, c.want) << c.what;
  }
  // Filters do not carry over: the next plain request lists all again.
  EXPECT_EQ(searcher.List({}).lobbies_size(), 5);
  // The second argument caps the reply: five lobbies match, two come back.
  EXPECT_EQ(searcher.List({}, 2).lobbies_size(), 2);
  pb::LobbyFilter bad_cmp = NumberFilter(key, 1, static_cast<pb::Comparison>(7));
  // An unknown comparison fails the whole request instead of being skipped.
  EXPECT_EQ(searcher.List({bad_cmp}).result(), pb::RESULT_INVALID_PARAM);
  EXPECT_EQ(ValueOf(searcher.List({NumberFilter(key, 5, pb::COMPARISON_EQUAL)}).lobbies(0), "RoomSearchKey_RoomType"),
            "RANK_MATCH");
  // A listed lobby comes whole: all its data, every member.
  const auto twelve = searcher.List({NumberFilter(key, 12, pb::COMPARISON_EQUAL)});
  ASSERT_EQ(twelve.lobbies_size(), 1);
  EXPECT_EQ(ValueOf(twelve.lobbies(0), "RoomSearchKey_RoomType"), "PLAYER_MATCH");
  ASSERT_EQ(twelve.lobbies(0).members_size(), 2);
  // Members come in join order, the owner first.
  EXPECT_EQ(twelve.lobbies(0).members(1).account_id(), extra.id());
}

}  // namespace servertest
