// The broken-session check and its exits, the cloud variables of the
// shared request slot, and the network battle entry notice.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "online/battle_entry_notice.h"
#include "online/cloud_slots.h"
#include "online/cloud_storage.h"
#include "online/network_layer.h"
#include "online/online_layer.h"
#include "online/session_checks.h"
#include "storefront/peer_backends.h"
#include "storefront/storefront.h"

namespace online {
namespace session_checks_test {

// The baseline of the break checks: an active session in an online battle in progress, with no
// fault set. Each case then adds its own facts, so a case that changes nothing has to come out
// unbroken.
SessionBreakFacts InMatch() {
  SessionBreakFacts f;
  f.session_active = true;
  f.online_battle = true;
  f.match_in_progress = true;
  return f;
}

TEST(SessionBreakCheck, ReasonsAndExemptions) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture. They edit the baseline
    // in place or replace it as a whole.
    void (*set)(SessionBreakFacts&);
    bool broken;
    // The reason expected in the record, where 0 means that none was stored. A case can be broken
    // and still expect 0, so the two columns are checked apart.
    int32_t reason;
    bool drop_invitation;
  };
  const Case cases[] = {
      {"nothing wrong", [](SessionBreakFacts&) {}, false, 0, false},
      {"no session: nothing counts",
       [](SessionBreakFacts& f) {
         // With the session inactive, neither the lost lobby nor the network error may break
         // anything, though the lobby loss alone breaks an active session.
         f.session_active = false;
         f.lobby_lost = true;
         f.network_error = true;
       },
       false, 0, false},
      {"lobby and own link lost: the first row wins",
       [](SessionBreakFacts& f) {
         f.lobby_lost = true;
         // Both losses hold at once, yet the record must name the lobby, so the order in which the
         // check tests its causes matters.
         f.own_flags = kLinkLostFlag;
       },
       true, kBreakLobbyLost, false},
      {"a connection failure counts as the lobby", [](SessionBreakFacts& f) { f.connect_failure_b = true; }, true,
       kBreakLobbyLost, false},
      {"own link lost", [](SessionBreakFacts& f) { f.own_flags = kLinkLostFlag | 1u; }, true, kBreakOwnLinkLost,
       false},
      {"peer link lost", [](SessionBreakFacts& f) { f.peer_flags = kLinkLostFlag; }, true, kBreakPeerLinkLost, false},
      {"peer lost while it is leaving",
       [](SessionBreakFacts& f) {
         f.peer_flags = kLinkLostFlag;
         // The same peer flag breaks the session in the case before. Only the leaving state makes
         // the difference here.
         f.peer_state = kPeerStateLeaving;
       },
       false, 0, false},
      {"the battle aborted", [](SessionBreakFacts& f) { f.battle_abort = 1; }, true, 0, false},
      {"the room failed", [](SessionBreakFacts& f) { f.room_kind = -2; }, true, 0, false},
      {"the training wait faded out",
       [](SessionBreakFacts& f) {
         // Starting over from default facts takes the battle and the match out of the baseline,
         // which leaves the training wait state as the only thing that can break the session.
         f = SessionBreakFacts();
         f.session_active = true;
         f.training_wait_state = 4;
       },
       true, 0, false},
      {"an invitation in the menu",
       [](SessionBreakFacts& f) {
         f = SessionBreakFacts();
         f.session_active = true;
         f.invitation_pending = true;
       },
       true, 0, false},
      {"an invitation in a room is dropped",
       [](SessionBreakFacts& f) {
         f = SessionBreakFacts();
         f.session_active = true;
         f.invitation_pending = true;
         // This one fact turns the outcome of the case before around: the session stays whole and
         // the caller is told to drop the invitation.
         f.in_room = true;
       },
       false, 0, true},
      {"an invitation during a rank match is dropped",
       [](SessionBreakFacts& f) {
         f.invitation_pending = true;
         f.rank_match_running = true;
       },
       false, 0, true},
      {"outside a match the reason is not kept",
       [](SessionBreakFacts& f) {
         // Losing the lobby still breaks the session, but with no match in progress nothing is
         // written to the record, so the reason stays 0.
         f.match_in_progress = false;
         f.lobby_lost = true;
       },
       true, 0, false},
      {"an online replay: the peer alone breaks it",
       [](SessionBreakFacts& f) {
         f = SessionBreakFacts();
         f.session_active = true;
         f.scene = 20;
         f.replay_kind = kOnlineReplayKind;
         f.replay_sub_mode = 1;
         // The peer flag that stores kBreakPeerLinkLost during a match breaks the replay as well,
         // but here the reason stays 0.
         f.peer_flags = kLinkLostFlag;
       },
       true, 0, false},
      {"an online replay: a fatal error",
       [](SessionBreakFacts& f) {
         f = SessionBreakFacts();
         f.session_active = true;
         f.scene = 20;
         f.replay_kind = kOnlineReplayKind;
         f.replay_sub_mode = 2;
         f.fatal_error = true;
       },
       true, 0, false},
      {"a fatal error outside a replay does not count",
       [](SessionBreakFacts& f) {
         f = SessionBreakFacts();
         f.session_active = true;
         // The fatal error that breaks the session in the replay case above is set here without
         // the scene and replay fields, and it must be ignored.
         f.fatal_error = true;
       },
       false, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SessionBreakFacts f = InMatch();
    c.set(f);
    // A new record for each case is needed because a stored reason keeps later checks broken. A
    // shared one would carry the first stored reason into the cases after it.
    SessionBreakRecord record;
    const SessionBreakResult r = CheckNetworkSessionBreak(f, record);
    EXPECT_EQ(r.broken, c.broken);
    EXPECT_EQ(record.reason, c.reason);
    EXPECT_EQ(record.reason_set, c.reason != 0 ? 1 : 0);
    EXPECT_EQ(r.drop_invitation, c.drop_invitation);
  }
}

// One record passes through three checks. The own link is lost first and its reason stored; then
// the link recovers while the lobby goes, which must not overwrite the reason; then no fault is
// left at all and the stored reason alone still reports a broken session.
TEST(SessionBreakCheck, TheFirstReasonStaysAndKeepsTheSessionBroken) {
  SessionBreakFacts f = InMatch();
  f.own_flags = kLinkLostFlag;
  SessionBreakRecord record;
  EXPECT_TRUE(CheckNetworkSessionBreak(f, record).broken);
  f.own_flags = 0;
  f.lobby_lost = true;
  EXPECT_TRUE(CheckNetworkSessionBreak(f, record).broken);
  EXPECT_EQ(record.reason, kBreakOwnLinkLost) << "the cause the player is told of";
  f.lobby_lost = false;
  f.online_battle = false;
  EXPECT_TRUE(CheckNetworkSessionBreak(f, record).broken) << "a stored reason";
}

// Each row gives the scene, kind, sub mode and two flags, then the exit expected. From scene 20
// with kind 2, sub modes 0 and 1 lead to the replay menu, while sub mode 2 leads to the title with
// entry 100. The host counters are cleared in the kind 0 row with both flags set, but not in the
// kind 2 row that also sets both.
TEST(SessionBreakCheck, WhereABrokenSessionIsLeftTo) {
  struct Case {
    int32_t scene, kind, sub_mode;
    bool room, rank;
    int32_t to_scene, entry;
    bool clear;
  };
  const Case cases[] = {
      {20, 2, 1, false, false, kSceneReplayMenu, 1, false},
      {20, 2, 0, true, true, kSceneReplayMenu, 1, false},
      {20, 2, 2, false, false, kSceneTitle, 100, false},
      {kSceneNetworkMenu, 2, 1, false, false, kSceneTitle, 1, false},
      {kSceneReplayMenu, 2, 1, false, false, kSceneTitle, 1, false},
      {20, 0, 1, true, true, kSceneTitle, 1, true},
      {20, 1, 0, true, false, kSceneTitle, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.scene << " " << c.kind << " " << c.sub_mode);
    const BrokenSessionExit e = BrokenSessionDestination(c.scene, c.kind, c.sub_mode, c.room, c.rank);
    EXPECT_EQ(e.scene, c.to_scene);
    EXPECT_EQ(e.entry, c.entry);
    EXPECT_EQ(e.clear_host_counters, c.clear);
  }
}

// ---- cloud variables ----

struct CloudPlayer {
  explicit CloudPlayer(storefront::LocalHub& hub) : client(hub.MakeBackend(0x0110000100001201ull)) {
    EXPECT_TRUE(client.Init({}));
    layer = std::make_unique<OnlineLayer>(client);
    layer->set_wait_timeout_ms(5000);
    network = std::make_unique<CNetwork>(*layer);
    // The query has to be in place before the online services start, and the value 1 goes with the
    // expected start result of 0.
    network->set_network_query([] { return 1; });
    EXPECT_EQ(network->StartOnlineServices(), 0);
    network->FillLocalUser();
  }
  // Takes the objects down in reverse order of construction, since the network was built on the
  // layer and the layer on the client. The client goes last, as a member.
  ~CloudPlayer() {
    network.reset();
    layer.reset();
  }
  // Runs the client's callbacks before each poll so that a reply can reach the slot. True only
  // means that the slot is no longer pending, not that the request succeeded; false means it was
  // still pending after 5000 rounds of at least a millisecond each.
  bool RunSlot() {
    for (int i = 0; i < 5000; ++i) {
      client.RunCallbacks();
      if (!network->cloud_slots().PollSlot(kSharedCloudSlot)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
  // Stores id and value pairs for the local user through the shared slot. The slot is released
  // first, because the reads use the same one. A failed ASSERT leaves only this method, so the
  // caller has to check for a fatal failure itself.
  void Write(const std::vector<std::pair<int32_t, int64_t>>& values) {
    CNpRequestSlotTable& table = network->cloud_slots();
    table.ReleaseSlot(kSharedCloudSlot);
    ASSERT_EQ(table.NewSetMultiVariables(), 0);
    // The cast is unchecked and relies on the call just above having put a set request into this
    // slot.
    auto* w = static_cast<CNpCppWebApiTitleCloudStorageSetMultiVariablesByUser*>(table.SlotRequest(kSharedCloudSlot));
    // The size is set before the loop, which then fills the entries by position, from 0 to size -
    // 1.
    w->Resize(static_cast<int32_t>(values.size()));
    for (size_t i = 0; i < values.size(); ++i) w->SetVariable(static_cast<int32_t>(i), values[i].first, values[i].second);
    w->SetTargetUser(&network->local_user().user);
    ASSERT_TRUE(table.StartSlot(kSharedCloudSlot));
    ASSERT_TRUE(RunSlot());
    ASSERT_GE(table.SlotResult(kSharedCloudSlot), 0);
  }
  storefront::Client client;
  std::unique_ptr<OnlineLayer> layer;
  std::unique_ptr<CNetwork> network;
};

// Kinds 0, 1 and 4 share variables 1 to 3, kind 3 has its own three, and kind 7 repeats the single
// id 7 in all three places.
TEST(CloudSlots, VariableIdsByKind) {
  using Ids = std::array<int32_t, 3>;
  EXPECT_EQ(CloudVariableIdsForKind(3), (Ids{21, 22, 23}));
  EXPECT_EQ(CloudVariableIdsForKind(1), (Ids{1, 2, 3}));
  EXPECT_EQ(CloudVariableIdsForKind(4), (Ids{1, 2, 3}));
  EXPECT_EQ(CloudVariableIdsForKind(0), (Ids{1, 2, 3}));
  EXPECT_EQ(CloudVariableIdsForKind(7), (Ids{7, 7, 7}));
}

TEST(CloudSlots, CountersReadFromTheServiceAndNeverWrap) {
  storefront::LocalHub hub;
  CloudPlayer p(hub);
  CNetwork& net = *p.network;
  EXPECT_EQ(CloudVariablesComplete(net), -1) << "no request";
  // Starting from 5 shows that the read without a request really writes the counter: a must come
  // back as 0, not keep its old value.
  CloudCounters c{5, 5};
  EXPECT_TRUE(CloudVariables_ReadCounters(net, &c));
  EXPECT_EQ(c.a, 0);

  // Kind 1 reads variables 1, 2 and 3 as entries 0, 1 and 2, so entry 1 holds -7, which becomes 0
  // in a, and entry 2 holds 41, which becomes b. Variable 22 is left for the board request further
  // down.
  p.Write({{1, 1}, {2, -7}, {3, 41}, {22, 9}});
  if (testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(Board_StartVariablesRequest(net, net.local_user().user, 1));
  ASSERT_TRUE(p.RunSlot());
  EXPECT_EQ(CloudVariablesComplete(net), 1);
  EXPECT_FALSE(CloudVariables_ReadCounters(net, &c)) << "variable 1 left at 1";
  EXPECT_EQ(c.a, 0) << "a negative counter reads 0";
  EXPECT_EQ(c.b, 41);
  // The index is the entry's position in the reply, not the variable's id: entry 2 is variable 3.
  EXPECT_EQ(CloudVariableValue(net, 2), 41);
  EXPECT_EQ(CloudVariableValue(net, 3), 0) << "past the entries";

  // A board's variables are 21 to 23.
  ASSERT_TRUE(Board_StartVariablesRequest(net, net.local_user().user, kBoardVariablesKind));
  ASSERT_TRUE(p.RunSlot());
  EXPECT_EQ(CloudVariableValue(net, 0), 0) << "21 was never written";
  EXPECT_EQ(CloudVariableValue(net, 1), 9);
  EXPECT_EQ(CloudVariablesComplete(net), 0);

  // At the top of the range a stays where it is while b still goes from 3 to 4, so each counter
  // stops on its own. Adding one to the largest int64_t would be signed overflow, which is
  // undefined.
  CloudCounters top{std::numeric_limits<int64_t>::max(), 3};
  top.BumpBoth();
  EXPECT_EQ(top.a, std::numeric_limits<int64_t>::max());
  EXPECT_EQ(top.b, 4);
  top.b = std::numeric_limits<int64_t>::max();
  top.BumpB();
  EXPECT_EQ(top.b, std::numeric_limits<int64_t>::max());
}

// ---- the battle entry notice ----

struct EntryHost : BattleEntryHost {
  bool NoticeWordSet() override { return notice_word; }
  int32_t OnlineMode() override { return mode; }
  int32_t OnlineSubMode() override { return sub_mode; }
  int32_t StoredMessageId() override { return stored; }
  int32_t BattleWaitState() override { return wait_state; }
  bool BattleFlag() override { return battle_flag; }
  void ResetBattleWaitValues() override { ++wait_resets; }
  void StepBorrowed() override { ++borrowed_steps; }
  void ClearDialogBusy() override { ++busy_cleared; }
  void OpenDialog(int32_t message, int32_t layer) override {
    opened.push_back(message);
    EXPECT_EQ(layer, kBattleEntryDialogLayer);
    // StepDialog counts down before it compares, so a dialog opened with 3 answers true, true,
    // false and closes on its third step.
    frames_left = 3;
  }
  bool StepDialog() override { return --frames_left > 0; }
  int32_t DialogAnswer() override { return answer; }
  bool DialogIsTextWindow() override { return text_window; }

  bool notice_word = false;
  int32_t mode = 2, sub_mode = 0, stored = 88, wait_state = 0, answer = 1;
  bool battle_flag = false, text_window = false;
  int32_t wait_resets = 0, borrowed_steps = 0, busy_cleared = 0, frames_left = 0;
  std::vector<int32_t> opened;
};

// Counts the updates that returned true, so the closing update is not included. The limit of 100
// keeps an entry that never finishes from hanging the test.
int RunEntry(NetBattleEntry& e) {
  int frames = 0;
  while (e.Update() && frames < 100) ++frames;
  return frames;
}

TEST(NetBattleEntry, MessagesByKind) {
  struct Case {
    int32_t kind, mode, sub_mode, message;
  };
  // The last argument of the call, 88, is the stored message id, and only the row of kind 12
  // expects it back.
  const Case cases[] = {
      {1, 2, 0, 69}, {2, 2, 0, 67}, {3, 2, 0, 68}, {5, 2, 0, 58},  {17, 1, 2, 190}, {11, 1, 1, 58},
      {12, 2, 0, 88}, {18, 1, 2, 178}, {4, 2, 0, 59}, {9, 1, 2, 191}, {21, 1, 0, 59},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NetBattleEntry::MessageForKind(c.kind, c.mode, c.sub_mode, 88), c.message) << c.kind;
  }
}

TEST(NetBattleEntry, SpecialKindsAndTheFinalStep) {
  EntryHost host;
  NetBattleEntry e(host);
  // Kind 20: no dialog, result 3.
  e.OpenDialog(1, kEntryNoDialog, true);
  EXPECT_EQ(e.state(), NetBattleEntry::kFinished);
  EXPECT_EQ(e.result(), 3);
  EXPECT_FALSE(e.Update());
  EXPECT_TRUE(host.opened.empty());

  // Kind 0 without the notice word: settled from the wait state at once.
  struct Case {
    int32_t wait_state;
    bool battle_flag;
    int32_t result;
    int32_t resets;
  };
  // Wait state 2 depends on the battle flag: 1 without it, 0 with it. States 0 and 3 also reset
  // the wait values once. State 7 settles nothing, and with showResult false it ends as 0 without
  // a dialog.
  const Case cases[] = {{0, false, 0, 1}, {1, false, 1, 0}, {3, false, 1, 1}, {2, false, 1, 0}, {2, true, 0, 0},
                        {7, false, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wait_state);
    host.wait_state = c.wait_state;
    host.battle_flag = c.battle_flag;
    // The host is shared by all the cases, so its count has to start again for each one.
    host.wait_resets = 0;
    e.OpenDialog(1, kEntryAfterBattle, false);
    EXPECT_EQ(e.state(), NetBattleEntry::kFinished);
    EXPECT_EQ(e.result(), c.result);
    EXPECT_EQ(host.wait_resets, c.resets);
  }
  EXPECT_TRUE(host.opened.empty());

  // With the notice word message 60, then the final step; with showResult
  // and an unsettled wait state the result dialog follows.
  host.notice_word = true;
  host.wait_state = 7;
  host.battle_flag = false;
  e.OpenDialog(1, kEntryAfterBattle, true);
  EXPECT_EQ(e.state(), NetBattleEntry::kEntryDialog);
  RunEntry(e);
  EXPECT_EQ(host.opened, (std::vector<int32_t>{60, 55}));
  EXPECT_EQ(e.state(), NetBattleEntry::kFinished);
  EXPECT_EQ(e.result(), 1);
  // Two dialogs were opened, the entry message and the result, and the busy mark was cleared once
  // for each.
  EXPECT_EQ(host.busy_cleared, 2);
  EXPECT_GT(host.borrowed_steps, 0);
  host.opened.clear();
  host.answer = 2;
  // With 0 as the first argument the result dialog is message 56 instead of 55.
  e.OpenDialog(0, kEntryAfterBattle, true);
  RunEntry(e);
  EXPECT_EQ(host.opened, (std::vector<int32_t>{60, 56}));
  EXPECT_EQ(e.result(), 0) << "answered 2";
  host.opened.clear();
  // With the battle flag set and another unsettled wait state, the result dialog becomes message
  // 57, although the first argument is 1 again.
  host.battle_flag = true;
  host.wait_state = 9;
  e.OpenDialog(1, kEntryAfterBattle, true);
  RunEntry(e);
  EXPECT_EQ(host.opened, (std::vector<int32_t>{60, 57}));
}

// For kinds 1 to 3 the result is -1 while the dialog is open and then the raw answer, so answer 2
// gives 2, not the 0 it gives in a result dialog. Wait state 7 with showResult true would open a
// result dialog if these kinds reached the final step.
TEST(NetBattleEntry, LostLinkKindsSettleOnTheAnswer) {
  EntryHost host;
  host.wait_state = 7;
  NetBattleEntry e(host);
  for (int32_t kind : {1, 2, 3}) {
    host.opened.clear();
    host.answer = 2;
    e.OpenDialog(1, kind, true);
    EXPECT_EQ(e.result(), -1);
    EXPECT_EQ(RunEntry(e), 2) << "three dialog frames";
    EXPECT_EQ(e.result(), 2);
    EXPECT_EQ(host.opened.size(), 1u) << "no result dialog";
  }
  // Another kind goes on to the final step.
  host.opened.clear();
  // The answer is still 2 from the loop, so the result 1 can only come from the wait state, which
  // settles it without a second dialog.
  host.wait_state = 1;
  e.OpenDialog(1, 5, true);
  RunEntry(e);
  EXPECT_EQ(e.result(), 1);
  EXPECT_EQ(host.opened, (std::vector<int32_t>{58}));
}

}  // namespace session_checks_test
}  // namespace online
