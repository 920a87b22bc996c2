// The online request base and its slot table: starting, polling, the
// cancel that waits for the worker, the poll budget, the bounded waits and
// the service-code table; the game-session requests against the in-process
// hub (two players in one process, each with a layer of its own).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "online/game_session_requests.h"
#include "online/np_request.h"
#include "online/online_layer.h"
#include "online/session_manager.h"
#include "storefront/peer_backends.h"
#include "storefront/storefront.h"

namespace online {
namespace np_request_test {

// Checks the online requests from the bottom up: the base class through a request the test holds
// open, the slot table, the hex text, then real session requests of two players on one hub. Start
// validates a request and hands it to a worker, while the test's thread polls it and runs the
// callbacks that bring the worker its answers. Without those callbacks a wait runs into its
// time-out. The result is read once polling ends, and Terminate releases it so that the request
// can start again. What one player writes to a lobby the other reads through the shared hub.
constexpr uint64_t kUserA = 0x0110000100000A01ull;
constexpr uint64_t kUserB = 0x0110000100000B02ull;

// A request whose work waits for the test to let it go (or for its cancel).
class HeldRequest : public CNpCppWebApiBase {
 public:
  // The worker reads this class's members, which are gone by the time the base destructor runs, so
  // the worker has to be stopped here.
  ~HeldRequest() override { ReleaseResult(); }
  std::atomic<bool> release{false};
  // Tells a cancelled wait from one that timed out, since the worker stores the same failure code
  // for both.
  std::atomic<bool> saw_cancel{false};
  std::atomic<bool> finished{false};
  bool need_busy_check = true;

 protected:
  bool Validate() override {
    // The busy mark outlasts the worker and falls only in ReleaseResult, so a second start is
    // refused until the first result has been released.
    if (need_busy_check && busy_) return false;
    busy_ = true;
    return true;
  }
  void ReleaseResult() override {
    // The worker is stopped before the mark falls; the other way round, a new start could pass
    // while the old worker still runs.
    OnCancel();
    busy_ = false;
  }
  void Execute() override {
    // The wait ends in one of three ways: the test sets the flag, the request is cancelled, or the
    // layer's wait time-out passes.
    const WaitEnd end = WaitFor([&] { return release.load(); });
    saw_cancel = end == WaitEnd::kCancelled;
    SetResult(end == WaitEnd::kDone ? kNpOk : kNpCallFailed);
    // Set last, so a test that sees it knows the worker has already stored its result.
    finished = true;
  }
};

// One player: a hub client, its layer, and a pump that runs the callbacks
// the way the game thread does while a request runs.
struct Player {
  Player(storefront::LocalHub& hub, uint64_t id, const std::string& name) : client(hub.MakeBackend(id)) {
    EXPECT_TRUE(client.Init({}));
    client.friends().SetPersonaName(name);
    layer = std::make_unique<OnlineLayer>(client);
    // Well below the 20 seconds Drive allows, so a stuck request ends with its own failure code
    // before the loop gives up on it.
    layer->set_wait_timeout_ms(5000);
  }
  // Polls until the request ends, running the callbacks between polls.
  int32_t Drive(CNpCppWebApiBase& request) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (request.Poll() && std::chrono::steady_clock::now() < end) {
      client.RunCallbacks();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // One more round for callbacks queued between the last round and the request's end, so that
    // the caller's checks see them handled.
    client.RunCallbacks();
    return request.result();
  }
  int32_t Run(CNpCppWebApiBase& request) {
    // A refused start has no worker to wait for, and its reason is already in the result.
    if (!request.Start(layer.get())) return request.result();
    return Drive(request);
  }
  // Declared before the layer, which is built on it, so that the layer is destroyed first.
  storefront::Client client;
  std::unique_ptr<OnlineLayer> layer;
};

TEST(OnlineRequestBase, StartPollCancelAndTheBusyMark) {
  storefront::LocalHub hub;
  Player a(hub, kUserA, "a");
  {
    HeldRequest r;
    EXPECT_FALSE(r.Poll()) << "never started";
    EXPECT_FALSE(r.Start(nullptr));
    EXPECT_EQ(r.result(), kNpRefused);
    EXPECT_FALSE(r.Poll());
  }
  {
    HeldRequest r;
    ASSERT_TRUE(r.Start(a.layer.get()));
    EXPECT_EQ(r.result(), kNpNone);
    EXPECT_TRUE(r.Poll());
    // Started again before its result was released: refused, the first
    // worker goes on.
    EXPECT_FALSE(r.Start(a.layer.get()));
    // The refusal overwrites the running request's result, so kNpRefused does not prove that
    // nothing runs; IsRunning does.
    EXPECT_EQ(r.result(), kNpRefused);
    EXPECT_TRUE(r.IsRunning());
    // Cancel waits for the worker: it has seen the cancel and ended by the
    // time Cancel returns, so the request can go.
    r.Cancel();
    EXPECT_TRUE(r.finished);
    EXPECT_TRUE(r.saw_cancel);
    // The cancelled worker itself stores kNpCallFailed, so this code shows that Cancel puts its
    // own result over the worker's.
    EXPECT_EQ(r.result(), kNpCancelled);
    EXPECT_FALSE(r.Poll());
    r.Terminate();
    EXPECT_EQ(r.result(), kNpNone);
    EXPECT_EQ(r.context(), nullptr);
    // Released: it starts again.
    r.release = true;
    EXPECT_EQ(a.Run(r), kNpOk);
    r.Terminate();
  }
  {
    // Deleted while its worker waits: the destructor waits for it.
    auto r = std::make_unique<HeldRequest>();
    ASSERT_TRUE(r->Start(a.layer.get()));
    r.reset();
  }
}

TEST(OnlineRequestBase, ThePollBudgetCancelsAndAStuckWaitTimesOut) {
  storefront::LocalHub hub;
  Player a(hub, kUserA, "a");
  HeldRequest budget;
  ASSERT_TRUE(budget.Start(a.layer.get()));
  // Counted in calls, not in time: polls one and two return true, the third cancels the request
  // and returns false.
  budget.set_poll_budget(3);
  EXPECT_TRUE(budget.Poll());
  EXPECT_TRUE(budget.Poll());
  EXPECT_FALSE(budget.Poll()) << "the third poll spends the budget";
  EXPECT_EQ(budget.result(), kNpCancelled);
  EXPECT_TRUE(budget.saw_cancel);

  // Nothing releases this request or cancels it, so only the time-out can end it. The short wait
  // keeps the test quick.
  a.layer->set_wait_timeout_ms(50);
  HeldRequest stuck;
  EXPECT_EQ(a.Run(stuck), kNpCallFailed);
  EXPECT_FALSE(stuck.saw_cancel);
}

TEST(OnlineRequestBase, ServiceCodesMapAsTabled) {
  storefront::LocalHub hub;
  Player a(hub, kUserA, "a");
  struct Case {
    // 64 bits wide, so that codes such as 0x8222100D stay positive and cannot run into the small
    // negative ones.
    int64_t code;
    int32_t result;
    bool mapped;
  };
  // The code counts as a whole, not by its last digits: 0x82230402 maps to 1 while 0x8222F402 is
  // not in the table. Unlisted codes give false and -9999, and 0 and 1 are among them, so the
  // mapping is for failures only.
  const Case cases[] = {
      {0x8222100D, -9988, true}, {0x8222109D, -9989, true}, {0x8222A09D, -9989, true}, {0x8222F09D, -9989, true},
      {0x8223009D, -9989, true}, {0x82221402, -9984, true}, {0x82221407, -9987, true}, {0x82221429, -9986, true},
      {0x82221430, -9985, true}, {0x8222F404, 2, true},     {0x8222F407, 3, true},     {0x82230402, 1, true},
      {-3, -2, true},            {-2, -2, true},            {0x8222F402, -9999, false}, {-1, -9999, false},
      {0, -9999, false},         {1, -9999, false},
  };
  for (const Case& c : cases) {
    HeldRequest r;
    r.Start(a.layer.get());
    r.release = true;
    // Run to its end first, so that no worker can write the result while MapResult sets it.
    a.Drive(r);
    EXPECT_EQ(r.MapResult(c.code, kNpCallFailed), c.mapped) << std::hex << c.code;
    EXPECT_EQ(r.result(), c.result) << std::hex << c.code;
    r.Terminate();
  }
  // -4: the connection is gone, and the online status says so.
  a.layer->set_status_flags(kOnlineStatusOnline);
  HeldRequest lost;
  lost.Start(a.layer.get());
  lost.release = true;
  a.Drive(lost);
  EXPECT_TRUE(lost.MapResult(-4, kNpCallFailed));
  EXPECT_EQ(lost.result(), kNpConnectionLost);
  EXPECT_EQ(a.layer->status_flags(), kOnlineStatusLost);
  lost.Terminate();
}

TEST(OnlineRequestSlots, OwnDeleteAndRefuseTakenSlots) {
  storefront::LocalHub hub;
  Player a(hub, kUserA, "a");
  CNpRequestSlotTable table;
  table.set_context(a.layer.get());
  // An empty slot answers like a request that never ran, so callers need not ask first whether it
  // holds one.
  EXPECT_EQ(table.SlotResult(0), kNpNone);
  EXPECT_FALSE(table.StartSlot(0));
  EXPECT_FALSE(table.PollSlot(0));
  EXPECT_EQ(table.NewSetMultiVariables(), 0);
  EXPECT_EQ(table.SlotKind(0), CNpRequestSlotTable::kKindSetMultiVariables);
  EXPECT_EQ(table.NewSetMultiVariables(), CNpRequestSlotTable::kSlotBusy);
  // Setting and getting variables share slot 0, so either one keeps the other out until the slot
  // is released.
  EXPECT_EQ(table.NewGetMultiVariables(), CNpRequestSlotTable::kSlotBusy);
  EXPECT_EQ(table.SlotKind(0), CNpRequestSlotTable::kKindSetMultiVariables) << "nothing replaced";
  EXPECT_FALSE(table.StartSlot(0)) << "no variables set: refused";
  EXPECT_EQ(table.SlotResult(0), kNpRefused);
  // A running request in a slot: releasing the slot waits for it.
  auto* held = new HeldRequest();
  ASSERT_EQ(table.Put(3, 9, held), 0);
  ASSERT_TRUE(table.StartSlot(3));
  EXPECT_TRUE(table.PollSlot(3));
  table.ReleaseSlot(3);
  EXPECT_EQ(table.SlotRequest(3), nullptr);
  EXPECT_EQ(table.NewSetDataInfoThenUploadData(5), 0);
  EXPECT_EQ(table.SlotKind(5), CNpRequestSlotTable::kKindUploadData);
  table.ReleaseAll();
  EXPECT_EQ(table.SlotRequest(0), nullptr);
  EXPECT_EQ(table.SlotRequest(5), nullptr);
  // Releasing the slots also drops the context, so the table needs set_context again before a slot
  // can start.
  EXPECT_EQ(table.context(), nullptr);
}

TEST(OnlineHexText, OtherPlayersTextIsBoundedAndChecked) {
  const uint8_t bytes[3] = {0x0a, 0xB0, 0xff};
  EXPECT_EQ(BytesToHexText(bytes, 3), "0ab0ff");
  uint8_t out[4];
  EXPECT_EQ(HexTextToBytes(out, sizeof out, "0ab0ff"), 3);
  EXPECT_EQ(out[1], 0xB0);
  // The buffer starts out uninitialised and the text fills only three of its four bytes, so this
  // zero was written by the call.
  EXPECT_EQ(out[3], 0);
  EXPECT_EQ(HexTextToBytes(out, sizeof out, "0AB0FF"), 3) << "upper case reads too";
  EXPECT_EQ(HexTextToBytes(out, sizeof out, ""), 0);
  // An odd number of digits, a letter beyond f, no digit at all, five bytes for a buffer of four,
  // and a leading space. The five-byte text begins with a good 0a, and even that byte must not be
  // left behind.
  for (const char* bad : {"0ab", "0g", "zz", "0a0b0c0d0e", " 0a"}) {
    EXPECT_EQ(HexTextToBytes(out, sizeof out, bad), -1) << bad;
    EXPECT_EQ(out[0], 0) << "nothing of a refused text is kept: " << bad;
  }
}

// ---- Game sessions against the hub ----

struct TwoPlayers : ::testing::Test {
  // Declared before the players, whose clients are made from it, so that it outlives them.
  storefront::LocalHub hub;
  Player a{hub, kUserA, "Alice"};
  Player b{hub, kUserB, "Bob"};
  // Only its address is used: the create and join requests want an owner record.
  int owner_record = 0;

  // A created session of A's, with one integer, one boolean and one string
  // attribute and custom data 1.
  std::string CreateRoom(int32_t tag, bool custom = true) {
    CNpCppWebApiSessionManagerCreateGameSession create;
    create.SetOwnerRecord(&owner_record);
    create.SetKind(3);
    create.SetMaxMembers(4);
    create.SetMaxSpectators(2);
    create.SetRoomType("PLAYER_MATCH");
    const uint8_t data[3] = {1, 2, 0xfe};
    if (custom) create.SetCustomData(0, data, 3);
    IntAttributes& ints = create.PrepareIntAttributes();
    // A value counts only with its set mark; a slot without the mark writes no lobby key.
    ints.set[0] = true;
    ints.value[0] = tag;
    BoolAttributes& bools = create.PrepareBoolAttributes();
    bools.set[9] = true;
    bools.value[9] = 1;
    StringAttributes& strings = create.PrepareStringAttributes();
    strings.set[0] = true;
    strings.value[0][0] = 'A';
    strings.value[0][1] = 'B';
    EXPECT_EQ(a.Run(create), kNpOk);
    // The id is copied out before Terminate releases the result it belongs to.
    const std::string id = create.session_id();
    create.Terminate();
    return id;
  }
};

TEST_F(TwoPlayers, CreateChecksItsLimitsAndWritesTheLobbyKeys) {
  {
    CNpCppWebApiSessionManagerCreateGameSession c;
    c.SetOwnerRecord(&owner_record);
    c.SetKind(3);
    c.SetRoomType("RANK_MATCH");
    c.SetMaxMembers(4);
    c.SetMaxSpectators(61);
    EXPECT_FALSE(c.Start(a.layer.get())) << "4 + 61 is more than 64";
    EXPECT_EQ(c.result(), kNpRefused);
    // The same request is corrected and started again without a Terminate: a refused start leaves
    // no busy mark behind.
    c.SetMaxSpectators(60);
    std::vector<uint8_t> big(512, 7);
    c.SetCustomData(1, big.data(), 512);
    EXPECT_FALSE(c.Start(a.layer.get())) << "512 bytes do not fit the lobby's text";
    // A size of zero takes the oversized data back out, so the third start can pass.
    c.SetCustomData(1, big.data(), 0);
    EXPECT_EQ(a.Run(c), kNpOk) << "4 + 60";
    const uint64_t lobby = std::stoull(c.session_id());
    // This one was never set and the next was set to nothing. Both read as empty text, so a reader
    // cannot tell an empty value from a missing key.
    EXPECT_EQ(a.client.lobbies().GetLobbyData(lobby, "RoomSearchKey_CustomData1"), "");
    EXPECT_EQ(a.client.lobbies().GetLobbyData(lobby, "RoomSearchKey_CustomData2"), "") << "empty: no key";
    c.Terminate();
  }
  const std::string id = CreateRoom(4242);
  const uint64_t lobby = std::stoull(id);
  ASSERT_TRUE(storefront::IsLobbyIdValue(lobby));
  EXPECT_EQ(a.layer->sessions().GetCurrentLobby(), lobby);
  storefront::Lobbies& l = a.client.lobbies();
  EXPECT_EQ(l.GetLobbyData(lobby, "RoomSearchKey_MaxMemberNum"), "4");
  EXPECT_EQ(l.GetLobbyData(lobby, "RoomSearchKey_MaxSpectatorNum"), "2");
  EXPECT_EQ(l.GetLobbyData(lobby, "RoomSearchKey_CustomData1"), "0102fe");
  EXPECT_EQ(l.GetLobbyData(lobby, "RoomSearchKey_RoomType"), "PLAYER_MATCH");
  // The key numbers run on across the kinds: integers start at 7, booleans at 17 and strings at
  // 27. Integer 0 therefore gets 7 and boolean 9 gets 26.
  EXPECT_EQ(l.GetLobbyData(lobby, "RoomSearchKey_SearchAttributes_Int_7"), "4242");
  EXPECT_EQ(l.GetLobbyData(lobby, "RoomSearchKey_SearchAttributes_Bool_26"), "1");
  // 'A' and 'B' are 41 and 42 in hex, and the zeros after them are the unused rest: 130 digits for
  // 65 bytes, so the full length is written however short the string is.
  EXPECT_EQ(l.GetLobbyData(lobby, "RoomSearchKey_SearchAttributes_String_27"), "4142" + std::string(126, '0'));
  EXPECT_EQ(l.GetLobbyData(lobby, "RoomSearchKey_SearchAttributes_Int_8"), "") << "unset slots write nothing";
  EXPECT_EQ(l.GetLobbyData(lobby, "RoomPropertyKey_OwnerId"), std::to_string(kUserA));
  EXPECT_FALSE(l.GetLobbyData(lobby, "RoomPropertyKey_PingLocation").empty());
  EXPECT_EQ(a.layer->sessions().LobbyGetMemberPingLocation(lobby, kUserA),
            l.GetLobbyData(lobby, "RoomPropertyKey_PingLocation"));
  EXPECT_EQ(a.layer->sessions().LobbyGetOwnerId(lobby), kUserA);
}

TEST_F(TwoPlayers, AnotherPlayersSearchFindsTheRoomByItsFiltersAndReadsIt) {
  const std::string id = CreateRoom(777);
  const auto search = [&](Player& p, int32_t tag, int32_t code, int32_t max_results) {
    CNpCppWebApiSessionManagerPostGameSessionsSearch s;
    s.PrepareFilters();
    // The arguments are the filter's place, the attribute's index, the comparison and the value.
    // Comparison 1 is equal, 2 not equal and 3 greater than, and a room has to pass all the
    // filters.
    s.SetIntFilter(0, 0, code, tag);
    s.SetBoolFilter(1, 9, 1, true);
    s.SetStringFilter(2, 1, "AB");
    s.SetRoomType("PLAYER_MATCH");
    s.SetMaxResults(max_results);
    // 0 and 51 lie outside the accepted range and fall back to 20; they are not cut to the nearest
    // limit.
    EXPECT_EQ(s.max_results(), max_results == 0 || max_results == 51 ? 20 : max_results);
    EXPECT_EQ(p.Run(s), kNpOk);
    std::vector<std::string> ids;
    for (int32_t i = 0; i < s.result_count(); ++i) ids.push_back(s.result_id(i));
    s.Terminate();
    return ids;
  };
  EXPECT_EQ(search(b, 777, 1, 0), std::vector<std::string>{id});
  EXPECT_EQ(search(b, 777, 9, 51), std::vector<std::string>{id}) << "an unknown code filters as equal";
  EXPECT_TRUE(search(b, 778, 1, 5).empty());
  EXPECT_EQ(search(b, 776, 3, 5), std::vector<std::string>{id}) << "greater than 776";
  EXPECT_TRUE(search(b, 777, 2, 5).empty()) << "not equal";
  EXPECT_TRUE(search(a, 777, 1, 5).empty()) << "one's own room is not offered";

  CNpCppWebApiSessionManagerGetGameSessions details;
  // The entries have to exist before ids and fields can be set on them.
  details.PrepareEntries(1);
  details.SetSessionId(0, id);
  // The first argument has one bit for each field to read, the second is the room for member
  // records in each entry.
  ASSERT_TRUE(details.PrepareEntryFields(0xff, 4));
  ASSERT_EQ(b.Run(details), kNpOk);
  ASSERT_EQ(details.filled_count(), 1);
  const SessionEntry& e = *details.GetFilledEntry(0);
  EXPECT_EQ(e.max_members, 4);
  EXPECT_EQ(e.owner.id, kUserA);
  EXPECT_STREQ(e.owner_name, "Alice");
  EXPECT_EQ(e.custom[0][0], 1);
  EXPECT_EQ(e.custom[0][2], 0xfe);
  EXPECT_TRUE(e.attributes.ints.set[0]);
  EXPECT_EQ(e.attributes.ints.value[0], 777);
  // A reader must look at the set mark first, because a value of 0 could also be a real attribute.
  EXPECT_FALSE(e.attributes.ints.set[1]) << "a missing key is no attribute";
  EXPECT_TRUE(e.attributes.bools.set[9]);
  EXPECT_EQ(e.attributes.strings.value[0][1], 'B');
  // Not in the lobby: every member record holds the owner.
  EXPECT_EQ(e.member_count, 1);
  EXPECT_EQ(e.members[0].user.user.id, kUserA);
  details.Terminate();

  // B joins; the owner's data then changes to text that is no hex: the
  // details read refuses it rather than decode half of it.
  CNpCppWebApiSessionManagerJoinGameSessionAsPlayer join;
  join.SetOwnerRecord(&owner_record);
  join.SetSessionId(id);
  EXPECT_EQ(b.Run(join), kNpOk);
  EXPECT_TRUE(join.admitted());
  join.Terminate();
  const uint64_t lobby = std::stoull(id);
  EXPECT_EQ(b.layer->sessions().GetCurrentLobby(), lobby);
  // It begins with two good bytes, so a reader that stopped at the first bad digit would return
  // half an answer.
  ASSERT_TRUE(a.client.lobbies().SetLobbyData(lobby, "RoomSearchKey_CustomData1", "0102x4"));
  a.client.RunCallbacks();
  CNpCppWebApiSessionManagerGetGameSessions bad;
  bad.PrepareEntries(1);
  bad.SetSessionId(0, id);
  bad.PrepareEntryFields(0xff, 4);
  EXPECT_EQ(b.Run(bad), kNpMissingData);
  bad.Terminate();
  ASSERT_TRUE(a.client.lobbies().SetLobbyData(lobby, "RoomSearchKey_CustomData1", std::string(2050, 'a')));
  CNpCppWebApiSessionManagerGetGameSessions longer;
  longer.PrepareEntries(1);
  longer.SetSessionId(0, id);
  // Only three fields are asked for, so the failure comes from the long custom data: 2050 digits
  // make 1025 bytes.
  longer.PrepareEntryFields(CNpCppWebApiSessionManagerGetGameSessions::kCustom1 |
                                CNpCppWebApiSessionManagerGetGameSessions::kOwner |
                                CNpCppWebApiSessionManagerGetGameSessions::kMaxMembers,
                            4);
  EXPECT_EQ(b.Run(longer), kNpMissingData) << "1,025 bytes do not fit 1,024";
  longer.Terminate();
}

TEST_F(TwoPlayers, AtMostTwentyRoomsAreExamined) {
  // The owners stay in the vector until the end, so that their rooms are still there when B
  // searches.
  std::vector<std::unique_ptr<Player>> owners;
  for (int i = 0; i < 25; ++i) {
    owners.push_back(std::make_unique<Player>(hub, 0x0110000100001000ull + static_cast<uint64_t>(i), "p"));
    CNpCppWebApiSessionManagerCreateGameSession c;
    c.SetOwnerRecord(&owner_record);
    c.SetKind(3);
    c.SetMaxMembers(2);
    c.SetRoomType("RANK_MATCH");
    // The value is left at its default and the search below asks for equal to 0, so all 25 rooms
    // match.
    c.PrepareIntAttributes().set[3] = true;
    ASSERT_EQ(owners.back()->Run(c), kNpOk);
    c.Terminate();
  }
  CNpCppWebApiSessionManagerPostGameSessionsSearch s;
  s.PrepareFilters();
  s.SetIntFilter(0, 3, 1, 0);
  s.SetRoomType("RANK_MATCH");
  // 50 is within the accepted range, so the 20 results come from the limit on examined rooms and
  // not from this number.
  s.SetMaxResults(50);
  ASSERT_EQ(b.Run(s), kNpOk);
  EXPECT_EQ(s.result_count(), 20);
  s.Terminate();
}

TEST_F(TwoPlayers, JoinLeavePatchAndMessagesReportWhatHappened) {
  CNpCppWebApiSessionManagerJoinGameSessionAsPlayer none;
  none.SetOwnerRecord(&owner_record);
  // Has the form of a lobby id, but the hub has no such room; the join gets as far as asking and
  // fails there, where a refusal would give kNpRefused.
  none.SetSessionId(std::to_string(0x0184000100000099ull));
  EXPECT_EQ(b.Run(none), kNpCallFailed) << "a room that is not there does not admit";
  EXPECT_FALSE(none.admitted());
  none.Terminate();

  CNpCppWebApiSessionManagerLeaveGameSession bad_leave;
  bad_leave.SetSessionId("12345");
  EXPECT_EQ(a.Run(bad_leave), kNpCallFailed);
  bad_leave.Terminate();

  const std::string id = CreateRoom(5);
  const uint64_t lobby = std::stoull(id);
  CNpCppWebApiSessionManagerPatchGameSessionSearchAttributes ints_only;
  ints_only.PrepareIntAttributes().set[0] = true;
  EXPECT_EQ(a.Run(ints_only), kNpOk) << "validates, writes nothing";
  ints_only.Terminate();
  // The patch marked integer 0 as set with another value, yet the room keeps the 5 it was made
  // with.
  EXPECT_EQ(a.client.lobbies().GetLobbyData(lobby, "RoomSearchKey_SearchAttributes_Int_7"), "5");
  CNpCppWebApiSessionManagerPatchGameSessionSearchAttributes patch;
  BoolAttributes& bools = patch.PrepareBoolAttributes();
  bools.set[2] = true;
  bools.value[2] = 1;
  EXPECT_EQ(a.Run(patch), kNpOk);
  patch.Terminate();
  EXPECT_EQ(a.client.lobbies().GetLobbyData(lobby, "RoomSearchKey_SearchAttributes_Bool_19"), "1");
  CNpCppWebApiSessionManagerPatchGameSessionSearchAttributes empty;
  EXPECT_FALSE(empty.Start(a.layer.get())) << "no block at all";

  CNpCppWebApiSessionManagerSendGameSessionMessage msg;
  // The size counts one byte for the text's end: 8031 characters make 8032, the most allowed. One
  // more leaves the message empty instead of cut.
  msg.SetMessage(std::string(8032, 'x'));
  EXPECT_EQ(msg.message_size(), 0u);
  msg.SetMessage(std::string(8031, 'x'));
  EXPECT_EQ(msg.message_size(), 8032u);
  std::vector<storefront::CallbackData> chats;
  // A listens on its own client, because the sender is in the lobby too and gets its own message
  // back.
  a.client.Subscribe(storefront::kLobbyChatMsg, [&](const storefront::CallbackData& d) { chats.push_back(d); });
  msg.SetRecipients(CNpUserId::FromU64(kUserB), 2);
  EXPECT_EQ(a.Run(msg), kNpOk);
  msg.Terminate();
  a.client.RunCallbacks();
  ASSERT_EQ(chats.size(), 1u);
  ASSERT_EQ(chats[0].bytes.size(), 24u);
  uint64_t target = 0, in_lobby = 0;
  for (int i = 0; i < 8; ++i) {
    // Put together from single bytes, lowest first: the lobby is in bytes 8 to 15 and the
    // recipient in 16 to 23.
    target |= uint64_t{chats[0].bytes[16 + static_cast<size_t>(i)]} << (8 * i);
    in_lobby |= uint64_t{chats[0].bytes[8 + static_cast<size_t>(i)]} << (8 * i);
  }
  EXPECT_EQ(target, kUserB);
  EXPECT_EQ(in_lobby, lobby);

  CNpCppWebApiSessionManagerLeaveGameSession leave;
  leave.SetSessionId(id);
  EXPECT_EQ(a.Run(leave), kNpOk);
  leave.Terminate();
  EXPECT_EQ(a.layer->sessions().GetCurrentLobby(), 0u);
}

TEST_F(TwoPlayers, ACallThatNeverAnswersTimesOut) {
  // The game thread runs no callbacks: the lobby's answer never arrives.
  a.layer->set_wait_timeout_ms(100);
  CNpCppWebApiSessionManagerCreateGameSession c;
  c.SetOwnerRecord(&owner_record);
  c.SetKind(3);
  c.SetMaxMembers(2);
  c.SetRoomType("RANK_MATCH");
  ASSERT_TRUE(c.Start(a.layer.get()));
  // Polled by hand, because Drive would run the callbacks and so let the create succeed. The 10
  // seconds only guard against a hang; the request's own wait ends after 100 ms.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (c.Poll() && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(c.result(), kNpCallFailed);
  c.Terminate();
}

TEST_F(TwoPlayers, HellosComeOnlyFromMembersOfOurLobby) {
  // Records who each event names. Here the B list fills on the side that gets a hello, and the A
  // list on the side that gets the answer.
  struct Seen : SteamSessionManager::ConnectionEventListener {
    std::vector<uint64_t> a, b;
    void OnConnectionEventA(PeerIdentity id) override { a.push_back(id.user); }
    void OnConnectionEventB(PeerIdentity id) override { b.push_back(id.user); }
  } seen_a, seen_b;
  a.layer->sessions().AddConnectionListener(&seen_a);
  b.layer->sessions().AddConnectionListener(&seen_b);
  const std::string id = CreateRoom(1);
  // B is no member yet: its hello is dropped.
  uint64_t room = 0;
  b.layer->sessions().ConnectPeer(kUserA, &room);
  EXPECT_EQ(room, kUserB) << "not in the peer's lobby: our own id";
  // Two rounds of messages and callbacks, so that a hello wrongly let through would have time to
  // show up in the list.
  for (int i = 0; i < 2; ++i) {
    a.layer->sessions().PollSessionMessages();
    a.client.RunCallbacks();
  }
  EXPECT_TRUE(seen_a.b.empty()) << "no session with a stranger";

  CNpCppWebApiSessionManagerJoinGameSessionAsPlayer join;
  join.SetOwnerRecord(&owner_record);
  join.SetSessionId(id);
  ASSERT_EQ(b.Run(join), kNpOk);
  join.Terminate();
  a.client.RunCallbacks();
  // The hello goes out again now that B is a member; the only thing changed since the dropped one
  // is the join.
  ASSERT_TRUE(b.layer->sessions().ConnectLobbyMembers(std::stoull(id), &room));
  a.client.RunCallbacks();
  a.layer->sessions().PollSessionMessages();
  ASSERT_FALSE(seen_a.b.empty());
  for (uint64_t u : seen_a.b) EXPECT_EQ(u, kUserB);
  // Each hello A accepts raises both events at A, so the two lists must grow together.
  EXPECT_EQ(seen_a.a.size(), seen_a.b.size());
  b.client.RunCallbacks();
  b.layer->sessions().PollSessionMessages();
  ASSERT_FALSE(seen_b.a.empty()) << "the answer on channel 3";
  for (uint64_t u : seen_b.a) EXPECT_EQ(u, kUserA);
  // The listeners are locals registered by address, so they are taken out before they go out of
  // scope; the layers belong to the fixture and live longer.
  a.layer->sessions().RemoveConnectionListener(&seen_a);
  b.layer->sessions().RemoveConnectionListener(&seen_b);
}

}  // namespace np_request_test
}  // namespace online
