// The network session between two machines in one process: the link, the
// set-up exchange that decides the sides, the start agreement, the session
// messages, and each way it ends: a silent host, a missing set-up, an
// agreement that times out, a player who cancels.
#include "online/net_session.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "online/net_bulk_transfer.h"
#include "online/net_game_packets.h"
#include "online/net_select_entry.h"
#include "online/online_standing.h"
#include "online/select_pick_message.h"

namespace online {
namespace session_test {

struct Machine;

// Packets go out during a frame and arrive after it (a handler never runs
// inside the sender's lock); a cut wire loses everything.
struct Wire : PeerPacketLink {
  explicit Wire(uint64_t id) : id(id) {}
  uint64_t LocalId() const override { return id; }
  int32_t SendPeerPacket(uint64_t to, const uint8_t* data, uint32_t length) override {
    if (!cut) outbox.push_back({to, std::vector<uint8_t>(data, data + length)});
    return kPeerSendOk;
  }
  struct Packet {
    uint64_t to;
    std::vector<uint8_t> bytes;
  };
  uint64_t id;
  bool cut = false;
  std::deque<Packet> outbox;
};

struct Host : NetSessionHost {
  uint32_t DrawSeed() override { return seed; }
  bool CancelPushed() override { return cancel; }
  bool DisconnectRequested() override { return false; }
  void PlaySystemSound(int32_t cue) override { sounds.push_back(cue); }
  uint32_t seed = 0;
  bool cancel = false;
  std::vector<int32_t> sounds;
};

struct Game : StandingGameData {
  bool GetCustomColorEntry(int32_t, int32_t, int32_t*) override { return false; }
  bool IsCharaSelectable(int32_t) override { return true; }
  bool IsColourAvailable(int32_t, int32_t) override { return true; }
  void UnlockItemsByPoints(int32_t, int32_t) override {}
  uint32_t LocalPanelFigure(int32_t) override { return 0; }
};

struct Machine {
  Machine(uint64_t id, uint32_t seed) : wire(id), session(wire, host, nullptr, nullptr) {
    host.seed = seed;
    session.SetSessionType(1, 0);
    uint32_t words[kSetUpWords];
    for (int32_t i = 0; i < kSetUpWords; ++i) words[i] = static_cast<uint32_t>(id * 100 + i);
    session.SetLocalSetUp(words);
  }
  void Receive(uint64_t from, const std::vector<uint8_t>& p) {
    if (p.empty()) return;
    switch (p[0]) {
      case NET_REQUEST_TYPE__LINK_REQUEST: {
        LinkRequest r;
        if (DecodeLinkRequest(p.data(), p.size(), from, &r)) session.OnLinkRequest(r);
        return;
      }
      case NET_REQUEST_TYPE__LINK_RESPONSE: {
        LinkResponse r;
        if (DecodeLinkResponse(p.data(), p.size(), from, &r)) session.OnLinkResponse(r);
        return;
      }
      case kPacketKindBulkChunk:
      case kPacketKindBulkAnswer: session.OnBulkPacket(from, p.data(), p.size()); return;
      default: session.OnQueuePacket(from, p.data(), p.size());
    }
  }
  Wire wire;
  Host host;
  NetSession session;
};

// One frame of both machines, then every packet delivered.
void Frame(Machine& a, Machine& b) {
  a.session.UpdateNetworkSession();
  b.session.UpdateNetworkSession();
  for (Machine* from : {&a, &b}) {
    Machine* to = from == &a ? &b : &a;
    while (!from->wire.outbox.empty()) {
      Wire::Packet p = std::move(from->wire.outbox.front());
      from->wire.outbox.pop_front();
      if (p.to == to->wire.id) to->Receive(from->wire.id, p.bytes);
    }
  }
}

// Links the two (a waits, b joins), lets both ask to start as soon as the
// agreement opens, and runs until both rest or `frames` pass.
int32_t LinkAndAgree(Machine& a, Machine& b, int32_t frames = 2000) {
  a.session.BeginNetLink(0, b.wire.id);
  b.session.BeginNetLink(1, a.wire.id);
  for (int32_t f = 0; f < frames; ++f) {
    for (Machine* m : {&a, &b}) {
      if (m->session.state() == kNetSessionStartExchange && m->session.sub_state() == 8) m->session.SetAgreeStage(2);
    }
    Frame(a, b);
    const auto rests = [](const Machine& m) { return m.session.state() >= kNetSessionInSession; };
    if (rests(a) && rests(b)) return f;
  }
  return frames;
}

TEST(OnlineNetSession, TheSmallerSeedIsSideZeroAndBothAgree) {
  Machine a(0x500, 7000), b(0x400, 9000);
  LinkAndAgree(a, b);
  ASSERT_EQ(a.session.state(), kNetSessionInSession) << a.session.end_reason();
  ASSERT_EQ(b.session.state(), kNetSessionInSession) << b.session.end_reason();
  EXPECT_TRUE(a.session.linked());
  EXPECT_EQ(a.session.local_side(), 0) << "seed 7000 < 9000";
  EXPECT_EQ(b.session.local_side(), 1);
  EXPECT_EQ(a.session.peer_side(), 1);
  EXPECT_EQ(a.session.match_seed(), 7000u);
  EXPECT_EQ(b.session.match_seed(), 7000u);
  EXPECT_EQ(a.session.local_choice(), 2);
  EXPECT_EQ(a.session.peer_choice(), 2);
  // Each has the other's set-up.
  const NetSetUpRecord got = a.session.peer_setup();
  EXPECT_EQ(got.valid, 1);
  EXPECT_EQ(got.seed, 9000u);
  EXPECT_EQ(got.words[3], 0x400u * 100 + 3);

  // Equal seeds: the smaller storefront id is side 0.
  Machine c(0x500, 42), d(0x400, 42);
  LinkAndAgree(c, d);
  ASSERT_EQ(c.session.state(), kNetSessionInSession);
  EXPECT_EQ(d.session.local_side(), 0);
  EXPECT_EQ(c.session.local_side(), 1);
}

// With the records: each side's record crosses in the bulk block before
// the match is in session, into the opponent's side of the standing.
struct RecordMachine : Machine {
  RecordMachine(uint64_t id, uint32_t seed) : Machine(id, seed), standing(nullptr, &game) {
    bulk.Init(&wire);
    standing.own().SetStoredId(id);
    session.set_records(&bulk, &standing);
  }
  void Receive(uint64_t from, const std::vector<uint8_t>& p) { Machine::Receive(from, p); }
  Game game;
  OnlineStanding standing;
  NetBulkTransfer bulk;
};

TEST(OnlineNetSession, ThePlayersRecordsCrossBeforeTheMatch) {
  RecordMachine a(0x500, 7000), b(0x400, 9000);
  const int32_t frames = LinkAndAgree(a, b);
  ASSERT_EQ(a.session.state(), kNetSessionInSession);
  ASSERT_EQ(b.session.state(), kNetSessionInSession);
  EXPECT_TRUE(a.session.records_exchanged());
  EXPECT_TRUE(b.session.records_exchanged());
  EXPECT_LT(frames, 600);
  // a is side 0: its own record there, b's in side 1; and the other way.
  EXPECT_EQ(a.standing.side(0).stored.id, 0x500u);
  EXPECT_EQ(a.standing.side(1).stored.id, 0x400u);
  EXPECT_EQ(b.standing.side(1).stored.id, 0x400u);
  EXPECT_EQ(b.standing.side(0).stored.id, 0x500u);
  EXPECT_EQ(a.bulk.send_state(), kBulkIdle) << "both transfers ended";
}

TEST(OnlineNetSession, SessionMessagesAndSyncPoints) {
  Machine a(0x500, 1), b(0x400, 2);
  LinkAndAgree(a, b);
  ASSERT_EQ(b.session.state(), kNetSessionInSession);
  EXPECT_FALSE(a.session.Net_ReachSyncPoint(1));
  for (int i = 0; i < 5; ++i) Frame(a, b);
  EXPECT_TRUE(b.session.Net_ReachSyncPoint(1)) << "a's mark arrived, b marks its own";
  for (int i = 0; i < 5; ++i) Frame(a, b);
  EXPECT_TRUE(a.session.Net_ReachSyncPoint(1));

  // 163 plays its sound once per match; 160 is answered with 161.
  a.session.SendMsg(163);
  a.session.SendMsg(163);
  a.session.SendMsgValue(160, 0xABCD);
  a.session.SendMsg(176);
  for (int i = 0; i < 10; ++i) Frame(a, b);
  EXPECT_TRUE(b.session.series_answer_seen());
  EXPECT_EQ(b.host.sounds, std::vector<int32_t>{153});
  EXPECT_EQ(b.session.msg160_value(), 0xABCD);
  EXPECT_TRUE(b.session.setup_answer(1));
  EXPECT_FALSE(b.session.setup_answer(2));
}

TEST(OnlineNetSession, ASilentHostFailsTheJoinAfterSixHundredFrames) {
  Machine a(0x500, 1), b(0x400, 2);
  a.wire.cut = true;  // the host never answers
  a.session.BeginNetLink(0, b.wire.id);
  b.session.BeginNetLink(1, a.wire.id);
  int32_t frames = 0;
  while (b.session.state() == kNetSessionJoinHost && frames < 1000) {
    Frame(a, b);
    ++frames;
  }
  EXPECT_EQ(b.session.state(), kNetSessionFailed);
  EXPECT_EQ(b.session.error_code(), kErrLinkTimeOut);
  EXPECT_EQ(frames, kLinkFrames + 1);
  EXPECT_FALSE(b.session.linked());
  EXPECT_EQ(a.session.state(), kNetSessionStartExchange) << "the host heard the request";
}

TEST(OnlineNetSession, OnlyTheExpectedOpponentIsLinked) {
  Machine a(0x500, 1), b(0x400, 2), stranger(0x999, 3);
  a.session.BeginNetLink(0, b.wire.id);
  stranger.session.BeginNetLink(1, a.wire.id);
  for (int i = 0; i < 40; ++i) Frame(a, stranger);
  EXPECT_FALSE(a.session.linked());
  EXPECT_EQ(a.session.state(), kNetSessionJoinMember);
  EXPECT_EQ(stranger.session.state(), kNetSessionEnded) << "refused";
  EXPECT_EQ(stranger.session.end_reason(), kEndNoOpponent);
}

TEST(OnlineNetSession, NoSetUpWithinSixHundredFramesEndsWithNoAnswer) {
  Machine a(0x500, 1), b(0x400, 2);
  a.session.BeginNetLink(0, b.wire.id);
  b.session.BeginNetLink(1, a.wire.id);
  for (int i = 0; i < 5 && !b.session.linked(); ++i) Frame(a, b);
  ASSERT_TRUE(a.session.linked());
  ASSERT_TRUE(b.session.linked());
  b.wire.cut = true;  // b's set-up never arrives
  int32_t f = 0;
  while (a.session.state() == kNetSessionStartExchange && f < 1000) {
    Frame(a, b);
    ++f;
  }
  EXPECT_EQ(a.session.state(), kNetSessionEnded);
  EXPECT_EQ(a.session.end_reason(), kEndNoAnswer);
  EXPECT_GE(f, 600);
}

TEST(OnlineNetSession, AnUnansweredStartRequestTimesOutAndGivingUpEndsIt) {
  Machine a(0x500, 1), b(0x400, 2);
  a.session.BeginNetLink(0, b.wire.id);
  b.session.BeginNetLink(1, a.wire.id);
  for (int i = 0; i < 40 && !(a.session.sub_state() == 8 && b.session.sub_state() == 8); ++i) Frame(a, b);
  ASSERT_EQ(a.session.sub_state(), 8);
  a.session.SetAgreeStage(2);
  Frame(a, b);
  b.wire.cut = true;  // b's answer is lost: a's request times out
  int32_t f = 0;
  while (a.session.state() == kNetSessionStartExchange && f < 1000) {
    Frame(a, b);
    ++f;
  }
  EXPECT_EQ(a.session.end_reason(), kEndTimeOut);
  EXPECT_GE(f, 598);
  // The menu giving up the agreement ends it with reason 4.
  b.session.SetAgreeStage(3);
  b.wire.cut = false;
  Frame(a, b);
  EXPECT_EQ(b.session.state(), kNetSessionEnded);
  EXPECT_EQ(b.session.end_reason(), kEndGaveUp);
}

TEST(OnlineNetSession, AnAgreementThatClaimsMoreWordsThanItHoldsIsDropped) {
  Machine a(0x500, 1), b(0x400, 2);
  a.session.BeginNetLink(0, b.wire.id);
  b.session.BeginNetLink(1, a.wire.id);
  for (int i = 0; i < 40 && !(a.session.sub_state() == 8 && b.session.sub_state() == 8); ++i) Frame(a, b);
  ASSERT_EQ(a.session.sub_state(), 8);
  const auto push = [&](std::vector<uint8_t> m) { ASSERT_TRUE(b.session.queue().PushSend(m.data(), m.size())); };
  // A start request whose count says five more words, with none after it.
  push({0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 5});
  // One with a word more than its count.
  push({0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 9, 9, 9, 9});
  for (int i = 0; i < 6; ++i) Frame(a, b);
  EXPECT_EQ(a.session.peer_choice(), 1) << "neither was taken";
  push({0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 9, 9, 9, 9});
  for (int i = 0; i < 3; ++i) Frame(a, b);
  EXPECT_EQ(a.session.peer_choice(), 2) << "the count's word skipped";
}

TEST(OnlineNetSession, TheCancelButtonEndsTheWaitButNotALinkedSession) {
  Machine a(0x500, 1), b(0x400, 2);
  b.session.BeginNetLink(1, a.wire.id);
  b.host.cancel = true;
  Frame(a, b);
  EXPECT_EQ(b.session.state(), kNetSessionEnded);
  EXPECT_EQ(b.session.end_reason(), kEndCancelled);
  EXPECT_EQ(b.host.sounds, std::vector<int32_t>{143});

  Machine c(0x500, 1), d(0x400, 2);
  c.session.BeginNetLink(0, d.wire.id);
  d.session.BeginNetLink(1, c.wire.id);
  for (int i = 0; i < 5 && !d.session.linked(); ++i) Frame(c, d);
  ASSERT_TRUE(d.session.linked());
  d.host.cancel = true;
  Frame(c, d);
  EXPECT_NE(d.session.state(), kNetSessionEnded) << "once linked the pad abort does nothing";
}


// Fighters 0 .. 9.
struct TenFighters : SelectPickCheck {
  bool IsFighter(int32_t chara) override { return chara >= 0 && chara < 10; }
};

// In session, each side's pick reaches the other; the latest one is kept,
// a refused one changes nothing; a machine without a check takes none.
TEST(OnlineNetSession, ThePicksOfASharedSelectCrossAndABadOneIsRefused) {
  Machine a(0x500, 1), b(0x400, 2);
  TenFighters check;
  b.session.set_pick_check(&check);
  SelectPick got;
  EXPECT_FALSE(a.session.SendSelectPick(SelectPick{3, 0, 0})) << "not in session yet";
  LinkAndAgree(a, b);
  ASSERT_EQ(b.session.state(), kNetSessionInSession);
  ASSERT_EQ(a.session.local_side(), 0);
  EXPECT_FALSE(b.session.PeerSelectPick(&got));
  ASSERT_TRUE(a.session.SendSelectPick(SelectPick{3, 2, 0}));
  ASSERT_TRUE(a.session.SendSelectPick(SelectPick{4, 5, 1}));
  for (int i = 0; i < 4; ++i) Frame(a, b);
  ASSERT_TRUE(b.session.PeerSelectPick(&got));
  EXPECT_EQ(got.chara, 4);
  EXPECT_EQ(got.color, 5);
  EXPECT_EQ(got.decided, 1);
  // A fighter b does not have, then a pick sent as side 1's (b's own).
  a.session.SendSelectPick(SelectPick{12, 0, 1});
  uint8_t forged[kSelectPickMessageBytes];
  ASSERT_TRUE(WriteSelectPickMessage(1, SelectPick{2, 0, 1}, forged));
  a.session.queue().PushSend(forged, sizeof forged);
  for (int i = 0; i < 4; ++i) Frame(a, b);
  EXPECT_EQ(b.session.refused_picks(), 2);
  ASSERT_TRUE(b.session.PeerSelectPick(&got));
  EXPECT_EQ(got.chara, 4) << "the last good pick stays";
  // a has no check: b's picks are refused there.
  b.session.SendSelectPick(SelectPick{1, 0, 0});
  for (int i = 0; i < 4; ++i) Frame(a, b);
  EXPECT_FALSE(a.session.PeerSelectPick(&got));
  EXPECT_EQ(a.session.refused_picks(), 1);
  // A new link starts with no pick and no refusals.
  a.session.NetBattle_ResetSession();
  b.session.NetBattle_ResetSession();
  EXPECT_FALSE(b.session.PeerSelectPick(&got));
  EXPECT_EQ(b.session.refused_picks(), 0);
}

// A peer that sends nothing but bad picks: each is refused and counted,
// but only the first few are said, so its flood fills no log.
TEST(OnlineNetSession, AFloodOfBadPicksIsCountedButSaidOnlyAFewTimes) {
  Machine a(0x500, 1), b(0x400, 2);
  TenFighters check;
  b.session.set_pick_check(&check);
  LinkAndAgree(a, b);
  ASSERT_EQ(b.session.state(), kNetSessionInSession);
  testing::internal::CaptureStderr();
  int32_t sent = 0;
  for (int32_t f = 0; f < 120; ++f) {
    // More than the receiver takes in a frame: it reads one message a frame.
    for (int32_t i = 0; i < 3; ++i) sent += a.session.SendSelectPick(SelectPick{40 + i, 0, 1}) ? 1 : 0;
    Frame(a, b);
  }
  for (int32_t f = 0; f < 400; ++f) Frame(a, b);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_GT(sent, 40);
  EXPECT_EQ(b.session.refused_picks(), sent);
  size_t lines = 0;
  for (size_t at = said.find("network session: "); at != std::string::npos; at = said.find("network session: ", at + 1))
    ++lines;
  EXPECT_EQ(lines, 4u) << said;
  EXPECT_NE(said.find("no fighter 40 in the table"), std::string::npos) << said;
  SelectPick got;
  EXPECT_FALSE(b.session.PeerSelectPick(&got));
}

// A cursor that moves every frame over a link that answers nothing: the
// picks that are not final stop once a quarter of the resend list waits,
// so the session's own messages still find room; a final pick still goes.
TEST(OnlineNetSession, AFloodOfPicksIsHeldBackWhileTheResendListFills) {
  Machine a(0x500, 1), b(0x400, 2);
  LinkAndAgree(a, b);
  ASSERT_EQ(a.session.state(), kNetSessionInSession);
  a.wire.cut = true;
  int32_t sent = 0;
  for (int32_t i = 0; i < 200; ++i) sent += a.session.SendSelectPick(SelectPick{i % 10, 0, 0}) ? 1 : 0;
  EXPECT_EQ(sent, 16) << "sent until more than a quarter of the 62 entries wait";
  EXPECT_TRUE(a.session.SendSelectPick(SelectPick{7, 0, 1}));
  EXPECT_TRUE(a.session.SendMsg(163)) << "room left for the session's messages";
}

// The session layer as a matchmaking session sees it: members with their
// grade values, the worker's status and the connection.
struct Watch : NetSessionWatch {
  int32_t WorkerEventStatus() override { return event_status; }
  int32_t WorkerState() override { return worker_state; }
  int32_t WorkerError() override { return -42; }
  bool ConnectionBroken() override { return broken; }
  bool MemberAt(int32_t index, uint64_t* id, int32_t* grade) override {
    if (index < 0 || index >= static_cast<int32_t>(members.size()) || members[index].first == 0) return false;
    *id = members[index].first;
    *grade = members[index].second;
    return true;
  }
  bool MemberGrade(uint64_t id, int32_t* grade) override {
    for (const auto& m : members) {
      if (m.first == id) {
        *grade = m.second;
        return true;
      }
    }
    return false;
  }
  int32_t RankRange() override { return range; }
  NetMatchingRecord MatchingRecord() override {
    NetMatchingRecord r;
    r.account = account;
    return r;
  }
  MatchingSelf MatchingSide() override {
    MatchingSelf self;
    self.account = account;
    return self;
  }
  void PollRequestSlots() override { ++polls; }
  void PatchSearchAttributes() override { ++patches; }
  int32_t ProblemCode() override {
    ++problem_asks;
    return problem;
  }
  void CacheOpponent(uint64_t id) override { cached.push_back(id); }
  std::vector<uint64_t> cached;
  int32_t polls = 0, patches = 0, problem_asks = 0;
  int32_t problem = 0;
  uint64_t account = 0;
  std::vector<std::pair<uint64_t, int32_t>> members;
  int32_t event_status = 0;
  int32_t worker_state = 0;
  int32_t range = 2;
  bool broken = false;
};

TEST(OnlineNetSession, TheHostsWaitBeforeItsSearch) {
  struct Case {
    bool retry;
    uint32_t r;
    int32_t searches_before;
    int32_t limit;
  };
  const Case cases[] = {
      {true, 0, 0, 360},  {true, 1, 0, 540}, {true, 7, 0, 900},
      {false, 5, 0, 425}, {false, 245, 1, 545}, {false, 0, 2, 660}, {false, 239, 3, 899},
      // A raw step is never negative: the top bit is not part of it.
      {true, 0x80000003u, 0, 900},
  };
  for (const Case& c : cases) {
    Machine m(0x500, c.r);
    m.session.SetMatchmakingHost(true, false);
    for (int32_t i = 0; i < c.searches_before; ++i) m.session.MatchingState_BeginWait(false);
    m.session.MatchingState_BeginWait(c.retry);
    EXPECT_EQ(m.session.state(), kNetSessionMatchWait);
    EXPECT_EQ(m.session.sub_state(), 3);
    EXPECT_EQ(m.session.limit(), c.limit) << c.retry << " " << c.r << " " << c.searches_before;
  }
  // The wait runs out: the menu's matchmaking task is asked to search.
  Machine h(0x500, 0);
  h.session.SetMatchmakingHost(true, false);
  h.session.MatchingState_BeginWait(true);
  for (int32_t f = 0; f < 359; ++f) h.session.UpdateNetworkSession();
  EXPECT_EQ(h.session.host_task_state(), kHostTaskIdle);
  h.session.UpdateNetworkSession();
  EXPECT_EQ(h.session.host_task_state(), kHostTaskStart);
  EXPECT_EQ(h.session.sub_state(), 4);
}

TEST(OnlineNetSession, AQuickStartSearchesOnTheFirstFrameAndTheTasksReportEndsTheWait) {
  Machine q(0x500, 77);
  q.session.SetMatchmakingHost(true, true);
  q.session.MatchingState_BeginWait(false);
  EXPECT_EQ(q.session.limit(), 0);
  q.host.cancel = true;  // only a disconnect request ends a quick start's wait
  q.session.UpdateNetworkSession();
  EXPECT_EQ(q.session.host_task_state(), kHostTaskStart);
  EXPECT_EQ(q.session.state(), kNetSessionMatchWait);
  // Used once: the next wait is a random one.
  q.session.MatchingState_BeginWait(false);
  EXPECT_GT(q.session.limit(), 0);

  struct Case {
    int32_t task;
    int32_t state;
    int32_t reason_or_code;
  };
  const Case cases[] = {{kHostTaskMatched, kNetSessionEnded, kEndMatched},
                        {kHostTaskRefused, kNetSessionFailed, kErrHostTaskRefused},
                        {1005, kNetSessionFailed, kErrHostTaskFailed},
                        {1999, kNetSessionFailed, kErrHostTaskFailed},
                        {kHostTaskWait, kNetSessionMatchWait, 0},
                        {500, kNetSessionMatchWait, 0},
                        {kHostTaskRetry, kNetSessionMatchWait, 0}};
  for (const Case& c : cases) {
    Machine m(0x500, 3);
    Watch watch;
    m.session.set_watch(&watch);
    m.session.SetMatchmakingHost(true, true);
    m.session.MatchingState_BeginWait(false);
    m.session.UpdateNetworkSession();
    ASSERT_EQ(m.session.sub_state(), 4);
    m.session.SetHostTaskState(c.task);
    m.session.UpdateNetworkSession();
    EXPECT_EQ(m.session.state(), c.state) << c.task;
    if (c.state == kNetSessionEnded) {
      EXPECT_EQ(m.session.end_reason(), c.reason_or_code);
    }
    if (c.state == kNetSessionFailed) {
      EXPECT_EQ(m.session.error_code(), c.reason_or_code) << c.task;
      EXPECT_EQ(m.session.error_detail(), -42) << "the worker's error";
    }
    if (c.task == kHostTaskRetry) {
      EXPECT_EQ(m.session.sub_state(), 3) << "a new wait";
    }
  }
}

// A host that made the matchmaking session and a guest that joined it:
// the guest scans the members, finds the host in its rank range, links
// with its matching record, and both start the match.
TEST(OnlineNetSession, AGuestFindsTheHostAmongTheMembersAndBothStart) {
  Machine host(0x500, 7000), guest(0x400, 9000);
  Watch host_watch, guest_watch;
  host_watch.members = {{0x500, 4}, {0x400, 3}};
  guest_watch.members = {{0x400, 3}, {0, 0}, {0x500, 4}};
  host_watch.account = 0x500;
  guest_watch.account = 0x400;
  host.session.set_watch(&host_watch);
  guest.session.set_watch(&guest_watch);
  host.session.SetMatchmakingHost(true, false);
  guest.session.SetMatchmakingHost(false, false);
  host.session.MatchingState_BeginWait(false);
  guest.session.MatchingState_BeginWait(false);
  Frame(host, guest);
  EXPECT_EQ(guest.session.state(), kNetSessionSendLink);
  EXPECT_EQ(guest.session.opponent(), 0x500u);
  EXPECT_EQ(guest.session.grade(), 2) << "grade value 4 less two";
  for (int32_t f = 0; f < 600 && guest.session.state() < kNetSessionInSession; ++f) {
    for (Machine* m : {&host, &guest}) {
      if (m->session.state() == kNetSessionStartExchange && m->session.sub_state() == 8) m->session.SetAgreeStage(2);
    }
    Frame(host, guest);
  }
  EXPECT_EQ(host.session.state(), kNetSessionInSession) << host.session.end_reason();
  EXPECT_EQ(guest.session.state(), kNetSessionInSession) << guest.session.end_reason();
  EXPECT_EQ(host.session.opponent(), 0x400u);
  // The host's session stops being found once it has its opponent.
  EXPECT_EQ(host_watch.patches, 1);
  EXPECT_EQ(guest_watch.patches, 0) << "the guest's session is not its own";
  // Each side's opponent went into its user cache, once.
  EXPECT_EQ(host_watch.cached, std::vector<uint64_t>{0x400});
  EXPECT_EQ(guest_watch.cached, std::vector<uint64_t>{0x500});
  NetBattleHandOver a, b;
  ASSERT_TRUE(host.session.TakeBattleHandOver(&a));
  ASSERT_TRUE(guest.session.TakeBattleHandOver(&b));
  EXPECT_EQ(a.local_side, 0) << "the smaller seed";
  EXPECT_EQ(b.local_side, 1);
  EXPECT_EQ(a.match_seed, b.match_seed);
  EXPECT_EQ(b.peer_words[2], 0x500u * 100 + 2);
}

// The network menu's search over the session, as its matching screen runs
// it: the wait begun from the menu, the tick read each frame, the host's
// task asked to search and its report taken.
TEST(OnlineNetSession, AMenusMatchmakingWaitIsBegunAndReadThroughTheTick) {
  Machine host(0x500, 7000), guest(0x400, 9000);
  Watch host_watch, guest_watch;
  host_watch.members = {{0x500, 4}, {0x400, 3}};
  guest_watch.members = {{0x400, 3}, {0x500, 4}};
  host_watch.account = 0x500;
  guest_watch.account = 0x400;
  host.session.set_watch(&host_watch);
  guest.session.set_watch(&guest_watch);
  // Left over from an earlier match: the wait starts from none of it.
  host.session.BeginNetLink(1, 0x999);
  host.session.SetSessionType(2, 0);
  MatchmakingWait wait;
  wait.sub_kind = 2;
  wait.host = true;
  wait.quick_start = true;
  host.session.BeginMatchmakingWait(wait);
  wait.host = wait.quick_start = false;
  guest.session.BeginMatchmakingWait(wait);
  NetSessionTick tick = host.session.Tick();
  EXPECT_EQ(tick.state, kNetSessionMatchWait);
  EXPECT_EQ(tick.sub_state, 3);
  EXPECT_EQ(host.session.opponent(), 0u);
  Frame(host, guest);
  EXPECT_EQ(host.session.Tick().host_task_state, kHostTaskStart) << "a quick start searches at once";
  EXPECT_EQ(guest.session.Tick().state, kNetSessionSendLink) << "the guest found the host among the members";
  for (int32_t f = 0; f < 600 && guest.session.state() < kNetSessionInSession; ++f) {
    for (Machine* m : {&host, &guest}) {
      if (m->session.state() == kNetSessionStartExchange && m->session.sub_state() == 8) m->session.SetAgreeStage(2);
    }
    Frame(host, guest);
  }
  // Linked and agreed: a casual match's start goes on record, which these
  // machines have no services for.
  for (Machine* m : {&host, &guest}) {
    tick = m->session.Tick();
    EXPECT_EQ(tick.state, kNetSessionFailed);
    EXPECT_EQ(tick.error_code, kErrRecordRefused) << "the wait's kind asks for the record";
  }
  EXPECT_EQ(host.session.opponent(), 0x400u);

  // A host whose own search found a match: the tick ends with reason 1;
  // the next wait is quick again when asked so.
  Machine h(0x600, 5);
  h.session.set_watch(&host_watch);
  wait.host = wait.quick_start = true;
  h.session.BeginMatchmakingWait(wait);
  h.session.UpdateNetworkSession();
  ASSERT_EQ(h.session.Tick().host_task_state, kHostTaskStart);
  h.session.SetHostTaskState(kHostTaskMatched);
  h.session.UpdateNetworkSession();
  tick = h.session.Tick();
  EXPECT_EQ(tick.state, kNetSessionEnded);
  EXPECT_EQ(tick.end_reason, kEndMatched);
  h.session.BeginMatchmakingWait(wait);
  EXPECT_EQ(h.session.Tick().host_task_state, kHostTaskIdle);
  EXPECT_EQ(h.session.Tick().end_reason, 0);
  h.session.UpdateNetworkSession();
  EXPECT_EQ(h.session.Tick().host_task_state, kHostTaskStart);
}

TEST(OnlineNetSession, EveryFramePollsTheSessionsRequestSlots) {
  Machine m(0x500, 1);
  Watch watch;
  m.session.set_watch(&watch);
  for (int32_t f = 0; f < 3; ++f) m.session.UpdateNetworkSession();
  EXPECT_EQ(watch.polls, 3) << "idle too";
  m.session.BeginNetLink(1, 0x400);
  for (int32_t f = 0; f < 700; ++f) m.session.UpdateNetworkSession();
  ASSERT_EQ(m.session.state(), kNetSessionFailed);
  EXPECT_EQ(watch.polls, 703) << "joining and failed as well";
  EXPECT_EQ(watch.patches, 0);
}

TEST(OnlineNetSession, TheBattlesFirstProblemIsLatchedWhileTheOnlineBattleRuns) {
  RecordMachine a(0x500, 1), b(0x400, 2);
  Watch watch;
  a.session.set_watch(&watch);
  LinkAndAgree(a, b);
  ASSERT_EQ(a.session.state(), kNetSessionInSession);
  watch.problem = 6;
  Frame(a, b);
  EXPECT_EQ(a.session.problem_code(), 0) << "no battle runs yet";
  EXPECT_EQ(watch.problem_asks, 0);
  a.standing.session().online_battle = true;
  watch.problem = 0;
  Frame(a, b);
  EXPECT_EQ(a.session.problem_code(), 0);
  watch.problem = 18;
  Frame(a, b);
  EXPECT_EQ(a.session.problem_code(), 18);
  watch.problem = 3;
  Frame(a, b);
  EXPECT_EQ(a.session.problem_code(), 18) << "the first one stays";
  EXPECT_EQ(a.session.state(), kNetSessionInSession) << "a problem alone ends nothing";
  // The next match starts without it.
  a.session.NetBattle_ResetSession();
  EXPECT_EQ(a.session.problem_code(), 0);
}

TEST(OnlineNetSession, TheSeriesAnswerWindowShowsInAMatchmakingBattleAfterTheAnswer) {
  RecordMachine a(0x500, 1), b(0x400, 2);
  LinkAndAgree(a, b);
  ASSERT_EQ(a.session.state(), kNetSessionInSession);
  a.standing.SeriesWins_Add(0);
  a.standing.SeriesWins_Add(0);
  b.session.SendMsg(163);
  for (int i = 0; i < 5; ++i) Frame(a, b);
  ASSERT_TRUE(a.session.series_answer_seen());
  EXPECT_FALSE(a.session.IsSeriesAnswerWindowShown()) << "no battle runs yet";
  a.standing.session().online_battle = true;
  EXPECT_TRUE(a.session.IsSeriesAnswerWindowShown());
  // The end-of-battle menu closes it; the next match opens it again.
  a.session.CloseSeriesAnswerWindow();
  EXPECT_TRUE(a.session.series_window().closing());
  a.session.NetBattle_ResetSession();
  EXPECT_FALSE(a.session.series_window().closing());
  EXPECT_FALSE(a.session.IsSeriesAnswerWindowShown()) << "out of session, and the answer is the last match's";
}

TEST(OnlineNetSession, HoldingAButtonFortyFiveFramesAnswersTheOpponentOnceAMatch) {
  RecordMachine a(0x500, 1), b(0x400, 2);
  LinkAndAgree(a, b);
  ASSERT_EQ(a.session.state(), kNetSessionInSession);
  a.standing.session().online_battle = true;
  b.standing.session().online_battle = true;
  // One series win: nothing is watched.
  a.standing.SeriesWins_Add(1);
  for (int i = 0; i < 60; ++i) a.session.WatchSeriesAnswer(1u << 3);
  EXPECT_FALSE(a.session.series_answer_sent());
  a.standing.SeriesWins_Add(1);
  // A frame let go starts the count again.
  for (int i = 0; i < 44; ++i) a.session.WatchSeriesAnswer(1u << 3);
  a.session.WatchSeriesAnswer(0);
  for (int i = 0; i < 44; ++i) a.session.WatchSeriesAnswer(1u << 3);
  EXPECT_FALSE(a.session.series_answer_sent());
  a.session.WatchSeriesAnswer(1u << 3);
  EXPECT_TRUE(a.session.series_answer_sent()) << "the 45th held frame";
  for (int i = 0; i < 5; ++i) Frame(a, b);
  EXPECT_TRUE(b.session.series_answer_seen());
  EXPECT_EQ(std::count(b.host.sounds.begin(), b.host.sounds.end(), 153), 1);
  for (int i = 0; i < 60; ++i) a.session.WatchSeriesAnswer(1u << 3);
  for (int i = 0; i < 5; ++i) Frame(a, b);
  EXPECT_EQ(std::count(b.host.sounds.begin(), b.host.sounds.end(), 153), 1) << "sent once";
  a.session.NetBattle_ResetSession();
  EXPECT_FALSE(a.session.series_answer_sent()) << "the next match answers again";
}

// The series notice shows in a matchmaking battle from two series wins
// on until this side has answered; the counts follow the players through
// the matches against one opponent, and start again against another or
// once online play stops.
TEST(OnlineNetSession, TheSeriesNoticeIsDueFromTwoWinsUntilTheAnswerGoes) {
  RecordMachine a(0x500, 1), b(0x400, 2);
  LinkAndAgree(a, b);
  ASSERT_EQ(a.session.state(), kNetSessionInSession);
  ASSERT_EQ(a.session.local_side(), 0);
  a.standing.SeriesWins_Add(1);
  a.standing.SeriesWins_Add(1);
  EXPECT_FALSE(a.session.IsSeriesNoticeDue()) << "no battle runs yet";
  a.standing.session().online_battle = true;
  EXPECT_TRUE(a.session.IsSeriesNoticeDue());
  for (int i = 0; i < 45; ++i) a.session.WatchSeriesAnswer(1u);
  ASSERT_TRUE(a.session.series_answer_sent());
  EXPECT_FALSE(a.session.IsSeriesNoticeDue()) << "answered";
  a.standing.session().online_battle = false;

  // The next match against b: the seeds give a side 1 now, and the two
  // wins stay b's.
  a.session.NetBattle_ResetSession();
  b.session.NetBattle_ResetSession();
  a.host.seed = 9;
  LinkAndAgree(a, b);
  ASSERT_EQ(a.session.local_side(), 1);
  EXPECT_EQ(a.standing.series_wins()[0], 2) << "b, side 0 now, has the two wins";
  EXPECT_EQ(a.standing.series_wins()[1], 0);
  a.standing.session().online_battle = true;
  EXPECT_TRUE(a.session.IsSeriesNoticeDue()) << "a new match answers again";
  a.standing.session().online_battle = false;

  // Another opponent: a new series.
  a.session.NetBattle_ResetSession();
  RecordMachine c(0x600, 2);
  LinkAndAgree(a, c);
  ASSERT_EQ(a.session.state(), kNetSessionInSession);
  EXPECT_EQ(a.standing.series_wins()[0], 0);
  EXPECT_EQ(a.standing.series_wins()[1], 0);
  a.standing.SeriesWins_Add(0);
  a.session.NetSession_Shutdown();
  EXPECT_EQ(a.standing.series_wins()[0], 0) << "online play stopped";
}

// A room match has no series.
TEST(OnlineNetSession, NoSeriesNoticeOutsideMatchmaking) {
  RecordMachine a(0x500, 1);
  a.standing.SeriesWins_Add(0);
  a.standing.SeriesWins_Add(0);
  a.standing.session().online_battle = true;
  a.session.SetSessionType(2, 0);
  EXPECT_FALSE(a.session.IsSeriesNoticeDue());
  a.session.SetSessionType(1, 1);
  EXPECT_TRUE(a.session.IsSeriesNoticeDue());
}

TEST(OnlineNetSession, TheGuestsScanWaitsForAnUnratedMemberAndRefusesOneOutOfRange) {
  // Not rated yet (grade value -1): scanned again every frame until the
  // guest's 600 frames are up.
  Machine g(0x400, 1);
  Watch w;
  w.members = {{0x400, 3}, {0x500, -1}};
  g.session.set_watch(&w);
  g.session.MatchingState_BeginWait(false);
  int32_t f = 0;
  while (g.session.state() == kNetSessionMatchWait && f < 1000) {
    g.session.UpdateNetworkSession();
    ++f;
  }
  EXPECT_EQ(f, kGuestWaitFrames);
  EXPECT_EQ(g.session.end_reason(), kEndNoOpponent);

  // Rank range 1 takes grades below 3 only.
  for (int32_t grade : {3, -2}) {
    Machine o(0x400, 1);
    Watch x;
    x.range = 1;
    x.members = {{0x500, grade}};
    o.session.set_watch(&x);
    o.session.MatchingState_BeginWait(false);
    o.session.UpdateNetworkSession();
    EXPECT_EQ(o.session.state(), kNetSessionEnded) << grade;
    EXPECT_EQ(o.session.end_reason(), kEndNoOpponent);
  }
  EXPECT_TRUE(IsGradeInRankRange(1, 2));
  EXPECT_FALSE(IsGradeInRankRange(1, 3));
  EXPECT_TRUE(IsGradeInRankRange(4, 8));
  EXPECT_FALSE(IsGradeInRankRange(4, 9));
  EXPECT_FALSE(IsGradeInRankRange(0, 0));
}

TEST(OnlineNetSession, AnOpenHostSilentAfterTheEleventhLinkRequestEndsWithNoAnswer) {
  Machine host(0x500, 1), guest(0x400, 2);
  Watch w;
  w.members = {{0x500, 2}};
  guest.session.set_watch(&w);
  guest.session.MatchingState_BeginWait(false);
  host.wire.cut = true;
  int32_t requests = 0;
  int32_t f = 0;
  while (guest.session.state() != kNetSessionEnded && f < 2000) {
    guest.session.UpdateNetworkSession();
    for (const Wire::Packet& p : guest.wire.outbox) requests += p.bytes[0] == NET_REQUEST_TYPE__LINK_REQUEST;
    guest.wire.outbox.clear();
    ++f;
  }
  EXPECT_EQ(guest.session.end_reason(), kEndNoAnswer);
  EXPECT_EQ(requests, 11);
  EXPECT_EQ(f, 1 + 1 + 11 * 60) << "scan, first request, then 60 frames after each";
}

TEST(OnlineNetSession, TheMatchmakingSessionClosingEndsTheWaitAndTheLinkedMatch) {
  // Closed before the link: reason 0.
  Machine g(0x400, 1);
  Watch w;
  w.members = {{0x500, -1}};
  g.session.set_watch(&w);
  g.session.MatchingState_BeginWait(false);
  g.session.UpdateNetworkSession();
  w.event_status = 4;
  w.worker_state = 8;
  g.session.UpdateNetworkSession();
  EXPECT_EQ(g.session.state(), kNetSessionEnded);
  EXPECT_EQ(g.session.end_reason(), kEndNoOpponent);

  // During the start exchange a broken connection is reason 5.
  Machine a(0x500, 1), b(0x400, 2);
  Watch wa;
  a.session.set_watch(&wa);
  a.session.BeginNetLink(0, b.wire.id);
  b.session.BeginNetLink(1, a.wire.id);
  for (int i = 0; i < 5 && !b.session.linked(); ++i) Frame(a, b);
  ASSERT_EQ(a.session.state(), kNetSessionStartExchange);
  wa.broken = true;
  Frame(a, b);
  EXPECT_EQ(a.session.state(), kNetSessionEnded);
  EXPECT_EQ(a.session.end_reason(), kEndClosedAtStart);
}

// In session, before the battle begins (the two pick on one select), the
// matchmaking session closing or the connection breaking ends the session
// at once, as in the states before it; once the battle runs it only
// latches the battle's problem (the battle ends on its peer's drop). A
// session reset ends the online battle with it.
TEST(OnlineNetSession, InSessionBeforeTheBattleAClosedConnectionEndsItAndDuringTheBattleItIsLatched) {
  struct Case {
    const char* what;
    int32_t event_status, worker_state;
    bool broken;
  };
  const Case cases[] = {{"the connection broke", 0, 0, true},
                        {"the game session was left", 4, 8, false},
                        {"the game session is gone", -1, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordMachine a(0x500, 1), b(0x400, 2);
    Watch watch;
    a.session.set_watch(&watch);
    LinkAndAgree(a, b);
    ASSERT_EQ(a.session.state(), kNetSessionInSession);
    for (int i = 0; i < 30; ++i) Frame(a, b);
    ASSERT_EQ(a.session.state(), kNetSessionInSession) << "a sound connection ends nothing";
    // The battle runs: the same loss is the battle's problem, no end.
    a.standing.session().online_battle = true;
    watch.broken = c.broken;
    watch.event_status = c.event_status;
    watch.worker_state = c.worker_state;
    watch.problem = 1;
    Frame(a, b);
    EXPECT_EQ(a.session.state(), kNetSessionInSession);
    EXPECT_EQ(a.session.problem_code(), 1);
    // Before the battle (the select): the session ends as a linked one.
    a.standing.session().online_battle = false;
    Frame(a, b);
    EXPECT_EQ(a.session.state(), kNetSessionEnded);
    EXPECT_EQ(a.session.end_reason(), kEndClosedLinked);
  }
  // The next match's select is not taken for a running battle.
  RecordMachine a(0x500, 1), b(0x400, 2);
  a.standing.session().online_battle = true;
  a.session.NetBattle_ResetSession();
  EXPECT_FALSE(a.standing.session().online_battle);
}

// A room battle crosses the players' records before it is in session; an
// opponent that goes quiet meanwhile fails it after 1,200 frames.
TEST(OnlineNetSession, ARoomStartCrossesTheRecordsOrFailsAfterTwelveHundredFrames) {
  RecordMachine a(0x500, 1), b(0x400, 2);
  Watch wa, wb;
  for (RecordMachine* m : {&a, &b}) {
    m->session.SetSessionType(2, 0);
    m->session.SetRoomSeed(0xC0FFEE);
    m->session.set_watch(m == &a ? &wa : &wb);
  }
  a.session.BeginNetLink(0, b.wire.id);
  b.session.BeginNetLink(1, a.wire.id);
  int32_t f = 0;
  while ((a.session.state() != kNetSessionInSession || b.session.state() != kNetSessionInSession) && f < 400) {
    Frame(a, b);
    ++f;
  }
  ASSERT_EQ(a.session.state(), kNetSessionInSession);
  ASSERT_EQ(b.session.state(), kNetSessionInSession);
  EXPECT_TRUE(a.session.records_exchanged());
  EXPECT_EQ(a.session.local_side(), 0) << "join mode 0 is side 0";
  EXPECT_TRUE(wa.cached.empty() && wb.cached.empty()) << "a room's members are the room's business";
  EXPECT_EQ(b.session.match_seed(), 0xC0FFEEu);
  EXPECT_EQ(a.standing.side(1).stored.id, 0x400u);
  EXPECT_EQ(b.standing.side(0).stored.id, 0x500u);

  RecordMachine c(0x500, 1), d(0x400, 2);
  for (RecordMachine* m : {&c, &d}) m->session.SetSessionType(2, 0);
  c.session.BeginNetLink(0, d.wire.id);
  d.session.BeginNetLink(1, c.wire.id);
  for (int i = 0; i < 3 && d.session.state() != kNetSessionRoomStart; ++i) Frame(c, d);
  ASSERT_EQ(c.session.state(), kNetSessionRoomStart);
  c.wire.cut = d.wire.cut = true;
  f = 0;
  while (c.session.state() == kNetSessionRoomStart && f < 2000) {
    Frame(c, d);
    ++f;
  }
  EXPECT_EQ(c.session.state(), kNetSessionFailed);
  EXPECT_EQ(c.session.error_code(), kErrLinkTimeOut);
  EXPECT_GE(f, kRoomStartFrames - 2);
  EXPECT_LE(f, kRoomStartFrames + 1);

  // Without the room start mark the records are not crossed.
  RecordMachine e(0x500, 1), g(0x400, 2);
  for (RecordMachine* m : {&e, &g}) {
    m->session.SetSessionType(2, 0);
    m->session.SetRoomStart(false);
  }
  e.session.BeginNetLink(0, g.wire.id);
  g.session.BeginNetLink(1, e.wire.id);
  for (int i = 0; i < 3; ++i) Frame(e, g);
  EXPECT_EQ(g.session.state(), kNetSessionInSession);
  EXPECT_FALSE(g.session.records_exchanged());
}

}  // namespace session_test
}  // namespace online
