// The network menus' plain records: the mode switch's phase-gated queues,
// the player and match records, the player-match data, the sorted row
// lists, the rank-match records and the lobby member list.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "netmenu/net_match_records.h"
#include "netmenu/net_mode_switch.h"
#include "netmenu/net_player_match_data.h"
#include "netmenu/net_row_lists.h"

namespace netmenu {
namespace match_records_test {

// Most cases here fill a record by hand, then check what a setter copies or reorders, what a reset
// keeps and where a full list refuses a row. The mode switch is the one with a flow: messages for
// the room list wait in queue 1 and those for the result list in queue 0. ProcessRequests handles
// the first queue and Process the second, passing or dropping each message by the current phase,
// and Drain collects what came through on one side. Nothing moves before Start, which also empties
// the queues.
std::vector<std::pair<int32_t, int32_t>> Drain(CPlayerMatchSearchResultSwitch& s, bool room_side) {
  std::vector<std::pair<int32_t, int32_t>> out;
  // No message posted in these cases carries -9, so an output that a successful pop failed to
  // write would show up in the pairs.
  int32_t kind = -9;
  int32_t value = -9;
  while (room_side ? s.PopForRoomList(&kind, &value) : s.PopForResultList(&kind, &value)) out.push_back({kind, value});
  return out;
}

using Pairs = std::vector<std::pair<int32_t, int32_t>>;

// Phase 1 is the list and phase 2 the join. A chosen room turns 1 into 2, yet rooms 17 and 18 both
// pass in one call, because the phase read at its start holds for the whole batch.
TEST(ModeSwitch, RequestsPassOrDropByThePhaseReadOncePerCall) {
  struct Case {
    const char* name;
    int32_t phase;
    Pairs posted;  // from the result list
    Pairs arrived;
    int32_t phase_after;
  };
  const std::vector<Case> cases = {
      {"list: move then choose, both pass; a second choice in the same call too", 1,
       {{kCursorMoved, 4}, {kRoomChosen, 17}, {kRoomChosen, 18}},
       {{kCursorMoved, 4}, {kRoomChosen, 17}, {kRoomChosen, 18}}, 2},
      {"list: closed-after-entering is dropped", 1, {{kListClosedEntered, 3}}, {}, 1},
      {"list: back and search again pass with value 0", 1, {{kListLeft, 5}, {kSearchAgain, 6}},
       {{kListLeft, 0}, {kSearchAgain, 0}}, 1},
      {"join: search again and cursor moves are dropped", 2, {{kSearchAgain, 0}, {kCursorMoved, 2}, {kRoomChosen, 1}},
       {}, 2},
      {"join: closed-after-entering passes with value 0", 2, {{kListClosedEntered, 9}}, {{kListClosedEntered, 0}}, 2},
      {"unknown kinds are dropped", 1, {{7, 1}, {-1, 1}}, {}, 1},
  };
  for (const Case& c : cases) {
    CPlayerMatchSearchResultSwitch s;
    s.Start();
    if (c.phase == 2) s.SetJoinPhase();
    // The values go into the queue as given, so the 0 that arrives for kListLeft, posted with 5,
    // was set on the way through.
    for (const auto& [k, v] : c.posted) s.mode_switch().queue(1).Push(k, v);
    s.ProcessRequests();
    EXPECT_EQ(Drain(s, true), c.arrived) << c.name;
    EXPECT_EQ(s.GetPhase(), c.phase_after) << c.name;
  }

  // A choice posted in a later call than the first is dropped.
  CPlayerMatchSearchResultSwitch s;
  s.Start();
  s.PostToRoomList(kRoomChosen, 3);
  // This call passes room 3 and moves the switch to the join phase, which is why room 4 in the
  // next call is dropped.
  s.ProcessRequests();
  s.PostToRoomList(kRoomChosen, 4);
  s.ProcessRequests();
  EXPECT_EQ(Drain(s, true), (Pairs{{kRoomChosen, 3}}));

  // The room list's side: "entered" in the list phase is dropped; in the
  // join phase it passes, and back-to-list returns the phase to 1.
  s.SetListPhase();
  // Of these two only kSearchRunning gets through in the list phase.
  s.PostToResultList(kRoomEntered);
  s.PostToResultList(kSearchRunning);
  s.Process();
  EXPECT_EQ(Drain(s, false), (Pairs{{kSearchRunning, 0}}));
  s.SetJoinPhase();
  // The 77 arrives as 0. kBackToList sets the phase to 1, but kSearchRestarts behind it is still
  // judged by the join phase and dropped.
  s.mode_switch().queue(0).Push(kRoomEntered, 77);
  s.mode_switch().queue(0).Push(kBackToList, 0);
  s.mode_switch().queue(0).Push(kSearchRestarts, 0);
  s.Process();
  EXPECT_EQ(Drain(s, false), (Pairs{{kRoomEntered, 0}, {kBackToList, 0}})) << "the phase is read once";
  EXPECT_EQ(s.GetPhase(), CPlayerMatchSearchResultSwitch::kPhaseList);

  // Idle: nothing moves until the next start, which empties the queues.
  s.Stop();
  // While stopped, the message is neither passed nor dropped but stays in its queue; the next
  // Start discards it, so a new session gets no message from the old one.
  s.PostToRoomList(kCursorMoved, 1);
  s.ProcessRequests();
  EXPECT_EQ(s.mode_switch().queue(1).size(), 1u);
  s.Start();
  EXPECT_EQ(s.mode_switch().queue(1).size(), 0u);
  int32_t kind = 55;
  EXPECT_FALSE(s.PopForRoomList(&kind, nullptr));
  EXPECT_EQ(kind, 55) << "an empty pop leaves the outputs";
}

TEST(MatchRecords, ClearsCopiesAndTheKeptValue) {
  CNetEntry a;
  a.Set(0x1100000000000001ull, 1, 1, 0);
  // Set to something other than 0 so that a copy of it would be noticed.
  a.extra = 9;
  CNetEntry b;
  b.CopyFrom(a);
  EXPECT_EQ(b.valid, 1);
  EXPECT_EQ(b.extra, 0) << "extra is not copied";
  CNetEntry c;
  // The other three arguments all differ from those of the first entry.
  c.Set(a.user_id, 0, 0, 1);
  EXPECT_TRUE(c.SameUser(a)) << "only the id counts";

  CMenuItem item;
  item.value = 42;
  // The entry and the two item numbers are replaced, while the value has to survive both this and
  // Clear, which sets the numbers to -1.
  item.Init(a, 3, 4);
  EXPECT_EQ(item.value, 42) << "Init without a value keeps it";
  item.Clear();
  EXPECT_EQ(item.value, 42);
  EXPECT_EQ(item.item_a, -1);
  EXPECT_EQ(item.item_b, -1);

  CMatchCondition cond;
  // The 7 is there to be overwritten: Set brings in the item's 42, and that is what Clear then
  // leaves.
  cond.item.value = 7;
  const int32_t header[4] = {1, 2, 3, 4};
  CMatchSetting setting;
  const uint8_t kinds[3] = {1, 0, 2};
  const int32_t values[3][3] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
  setting.Set(kinds, values, "");
  for (char ch : setting.text) ASSERT_EQ(ch, 0) << "an empty text leaves it all zero";
  cond.Set(header, setting, item, 1);
  cond.Clear();
  EXPECT_EQ(cond.item.item_a, -1);
  EXPECT_EQ(cond.item.item_b, -1);
  EXPECT_EQ(cond.item.value, 42) << "the item's value stays";
  EXPECT_EQ(cond.header[0], 0);
  EXPECT_EQ(cond.setting.slot_kind[0], 0);

  // Texts are cut at 255 and end.
  CMenuItemText t;
  const std::string long_text(400, 'x');
  t.Set(a, long_text.c_str());
  EXPECT_EQ(std::strlen(t.text), 255u);
}

// A room detail is complete once value, name, counts, rules and owner part have all been set. It
// is the setting that counts, not the content, since rules of all zeros are enough.
TEST(PlayerMatchData, BoundsAndResets) {
  PlayerMatchRoomDetail d;
  const int32_t counts[4] = {1, 2, 3, 4};
  const int32_t rules[15] = {};
  d.SetValue(1);
  d.SetName(std::string(300, 'n'));
  d.SetCounts(counts);
  d.SetRules(rules);
  EXPECT_FALSE(d.IsComplete()) << "four of five parts";
  d.SetOwnerPart(2, online::CNetMemberId(), CMenuItem(), NetDateRecord(), 5);
  EXPECT_TRUE(d.IsComplete());
  EXPECT_EQ(d.name().size(), 255u);
  d.Reset();
  // Rule 4 goes back to 9, not to 0; the search results' settings[4] below has the same default.
  EXPECT_EQ(d.rule(4), 9);
  EXPECT_EQ(d.date_value(), -1);

  CPlayerMatchSearchMenuResult search;
  const int32_t rows[7] = {5, 6, 7, 8, 9, 10, 11};
  search.Close(CPlayerMatchSearchMenuResult::kDecided, rows, 3);
  EXPECT_EQ(search.condition[7], 0);
  EXPECT_EQ(search.condition[8], 1);
  EXPECT_EQ(search.condition[9], 0);
  // The last argument of Close ends up in word 10 of the condition.
  EXPECT_EQ(search.condition[10], 3);

  CPlayerMatchRootMenuResult root;
  root.Choose(3);
  // The result is the chosen number plus one.
  EXPECT_EQ(root.result, 4);

  std::vector<PlayerMatchRoomEntry> many(40);
  // Numbering the rooms shows which ones survive the cut from 40: the first 32, in order, so the
  // last one shown is 31.
  for (size_t i = 0; i < many.size(); ++i) many[i].room_index = static_cast<int32_t>(i);
  PlayerMatchSearchResults results;
  EXPECT_EQ(results.ApplyToRows(many.data(), 40), kSearchResultRooms);
  PlayerMatchRoomEntry shown[kSearchResultRooms];
  EXPECT_EQ(results.Copy(shown), kSearchResultRooms) << "at most 32";
  EXPECT_EQ(shown[31].room_index, 31);
  results.Reset();
  EXPECT_EQ(results.entry(0).member_slots[8], -1);
  EXPECT_EQ(results.entry(0).settings[4], 9);

  PlayerMatchRoomData room;
  // The first argument is stored fifth and the next four each move up one place: 1, 2, 3, 4, 5
  // becomes 2, 3, 4, 5, 1, while 6 and 7 stay put.
  room.SetRules(1, 2, 3, 4, 5, 6, 7);
  EXPECT_EQ(std::vector<int32_t>(room.rule_values(), room.rule_values() + 7),
            (std::vector<int32_t>{2, 3, 4, 5, 1, 6, 7}));
  for (int32_t i = 0; i < kRoomMemberRows; ++i) EXPECT_TRUE(room.AddRow(PlayerMatchSlotRow()));
  EXPECT_FALSE(room.AddRow(PlayerMatchSlotRow())) << "a tenth row";
  EXPECT_EQ(room.mode(), 2);
}

// Mode 0 sorts by count1, mode 1 by count2 and mode 2 by rate, which is count2 x 10,000 / count1,
// or 0 when count1 is 0. Row 0 gives 5 x 10,000 / 10 = 5,000. In mode 2, rows 2 and 4 tie at
// 10,000, and the lower index comes first.
TEST(RowLists, SortsDescendingWithTiesByIndexAndRefusesA40thRow) {
  PlayerInfoRowsB rows;
  // id, index, count1, count2
  rows.Add(0, 0, 10, 5);   // rate 5,000
  rows.Add(1, 1, 0, 9);    // count1 0: rate 0
  rows.Add(2, 2, 4, 4);    // rate 10,000
  rows.Add(3, 3, 10, 5);   // ties with row 0
  // The product is 4,000,000,000, above the signed 32-bit limit of 2,147,483,647, so the rate
  // needs a wider intermediate to come out as 10,000.
  rows.Add(4, 4, 400000, 400000);  // 400,000 x 10,000 overflows 32 bits
  struct Case {
    int32_t mode;
    std::vector<int32_t> ids;
  };
  for (const Case& c : {Case{0, {4, 0, 3, 2, 1}}, Case{1, {4, 1, 0, 3, 2}}, Case{2, {2, 4, 0, 3, 1}}}) {
    // Sorting works in place, so each mode gets a fresh copy in the order of adding.
    PlayerInfoRowsB copy = rows;
    copy.Sort(c.mode);
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < copy.count(); ++i) ids.push_back(copy.row(i).id);
    EXPECT_EQ(ids, c.ids) << "mode " << c.mode;
    EXPECT_TRUE(copy.sorted());
  }

  RoomMemberInfoTable table;
  RoomMemberRow r;
  r.id = 0;
  r.index = 0;
  r.key.key_a = 500000;
  r.key.key_b = 500000;  // rate 10,000; 32-bit arithmetic would wrap it
  table.Add(r);
  r.id = 1;
  r.index = 1;
  r.key.key_a = 0;
  r.key.key_b = 7;
  table.Add(r);
  r.id = 2;
  r.index = 2;
  r.key.key_a = 2;
  // This row's rate is 1 x 10,000 / 2 = 5,000, which puts it between the 10,000 of id 0 and the 0
  // of id 1.
  r.key.key_b = 1;
  table.Add(r);
  table.Sort(2);
  EXPECT_EQ(table.row(0).id, 0);
  EXPECT_EQ(table.row(1).id, 2);
  EXPECT_EQ(table.row(2).id, 1) << "key_a 0: rate 0";
  EXPECT_EQ(RoomMemberInfoTable::Rate(table.row(0)), 10000);

  PlayerInfoRows info;
  // The table has room for 39 rows, indexes 0 to 38; the refused row leaves the count as it was.
  for (int32_t i = 0; i < kCharaRows; ++i) EXPECT_TRUE(info.Add(i, i, 1, online::CNetMemberId()));
  EXPECT_FALSE(info.Add(39, 39, 1, online::CNetMemberId()));
  EXPECT_EQ(info.count(), kCharaRows);
  PlayerInfoRows empty;
  // Sorting no rows is allowed and still marks the list as sorted.
  empty.Sort();
  EXPECT_TRUE(empty.sorted());
  EXPECT_EQ(empty.count(), 0);

  MatchPairRecord pair;
  // Reset sets values[0] to -1 but passes over values[6], so whatever that holds carries over.
  pair.values[6] = 99;
  pair.Reset();
  EXPECT_EQ(pair.values[6], 99);
  EXPECT_EQ(pair.values[0], -1);
  // Set does not keep the order: the fourth input goes to values[6], and the fifth to seventh each
  // move down one place to fill the gap.
  const int32_t v[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  pair.Set(MatchPairPlayer(), MatchPairPlayer(), v);
  EXPECT_EQ(std::vector<int32_t>(pair.values, pair.values + 8), (std::vector<int32_t>{1, 2, 3, 5, 6, 7, 4, 8}));
}

// The list takes 32 members and does not look for duplicates, as the same entry is added each
// time. ResetEntries empties it but leaves the owner in place, while ResetAll clears the owner's
// value and id as well.
TEST(LobbyMembers, ThirtyTwoAndTheTwoResets) {
  LobbyMemberList list;
  online::CNetMemberId owner;
  owner.valid = 1;
  owner.number = 5;
  list.SetOwner(3, owner);
  LobbyMemberEntry e;
  // A new entry is not uniformly filled: values 0, 11 and 12 start at -1, but value 1 starts at 0.
  EXPECT_EQ(e.values[0], -1);
  EXPECT_EQ(e.values[11], -1);
  EXPECT_EQ(e.values[12], -1);
  EXPECT_EQ(e.values[1], 0);
  for (int32_t i = 0; i < kLobbyMemberEntries; ++i) EXPECT_TRUE(list.Add(e));
  EXPECT_FALSE(list.Add(e)) << "a 33rd member";
  EXPECT_EQ(list.count(), kLobbyMemberEntries);
  list.ResetEntries();
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(list.owner_value(), 3) << "the lighter reset keeps the owner";
  list.ResetAll();
  EXPECT_EQ(list.owner_value(), 0);
  EXPECT_EQ(list.owner_id().valid, 0);

  CRankMatchCharaSelectResult result;
  result.value_a = 4;
  result.limit_a = 5;
  // Reset clears the chosen value but not its limit, so a limit set earlier still applies to the
  // next selection.
  result.Reset();
  EXPECT_EQ(result.value_a, 0);
  EXPECT_EQ(result.limit_a, 5) << "limits stay";
  // The default limit is the largest signed 32-bit number, so no int32_t value can exceed it until
  // a lower one is set.
  EXPECT_EQ(CRankMatchCharaSelectResult().limit_b, 2147483647);
  CRankMatchCharaSelectDrawData draw;
  EXPECT_EQ(draw.selected, -1);
}

}  // namespace match_records_test
}  // namespace netmenu
