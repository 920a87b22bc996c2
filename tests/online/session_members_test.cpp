// The session's member table and its handles, the line measurement, and
// the signalling packets between lobby members over the in-process hub.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "online/online_layer.h"
#include "online/session_members.h"
#include "online/signalling.h"
#include "storefront/peer_backends.h"
#include "storefront/storefront.h"

namespace online {
namespace session_members_test {

// Only the user id is filled in; the other fields keep the defaults of RoomMemberInfo.
RoomMemberInfo Member(uint64_t id) {
  RoomMemberInfo info;
  info.user = CNpUserId::FromU64WithPlatform(id, 4);
  return info;
}

// Counts exchanges and answers a fixed estimate.
struct FakeLine : LineMeasureServices {
  // Refuses a peer whose exchange is still pending. Peers are remembered only while keep_pending
  // is set, and nothing here takes them out again, so by default each start succeeds and adds its
  // index to started.
  int32_t StartLatencyExchange(uint64_t peer, uint64_t, uint16_t, int32_t index) override {
    if (pending.count(peer) != 0) return -1;
    if (keep_pending) pending.insert(peer);
    started.push_back(index);
    return 0;
  }
  // A negative estimate makes the call fail and leaves *us untouched.
  bool EstimateLatency(uint64_t, uint32_t* us) override {
    if (estimate < 0) return false;
    *us = static_cast<uint32_t>(estimate);
    return true;
  }
  std::set<uint64_t> pending;
  bool keep_pending = false;
  std::vector<int32_t> started;
  // Wider than the uint32_t it is returned as, so a negative value can mean failure without taking
  // away a valid one.
  int64_t estimate = 1000;
};

// A handle carries a member id, a generation and an index. The test fills the table, takes a
// handle for member 7, frees that record and gives it to member 70, and checks that the old handle
// stays invalid through both steps.
TEST(OnlineMemberTable, SixtyFourMembersAbsentRemovalsAndStaleHandles) {
  SessionMemberTable t;
  for (uint64_t i = 1; i <= 64; ++i) ASSERT_EQ(t.AddCode(Member(i), nullptr), 0) << i;
  // AddCode gives the reason where Add only returns false. Neither changes the count of a full
  // table.
  EXPECT_EQ(t.AddCode(Member(65), nullptr), kMemberTableFull);
  EXPECT_FALSE(t.Add(Member(66), nullptr));
  EXPECT_EQ(t.member_count(), 64);
  EXPECT_EQ(t.RemoveByIdCode(99), kMemberAbsent);
  EXPECT_EQ(t.member_count(), 64);

  // Only the id is given; MakeMemberHandle looks up the rest. Member 7 was the seventh added,
  // hence index 6.
  MemberHandle h{7};
  ASSERT_TRUE(t.MakeMemberHandle(&h));
  EXPECT_EQ(h.index, 6);
  EXPECT_TRUE(t.IsMemberHandleValid(h));
  // Valid and ready are two checks: valid means that the record is still the same member's, ready
  // also needs a connection.
  EXPECT_FALSE(t.IsMemberReady(h)) << "not connected yet";
  ASSERT_EQ(t.RemoveByIdCode(7), 0);
  EXPECT_EQ(t.member_count(), 63);
  EXPECT_FALSE(t.IsMemberHandleValid(h)) << "the record was cleared";
  ASSERT_TRUE(t.Add(Member(70), nullptr));
  EXPECT_EQ(t.FindById(70), 6) << "the first free record";
  EXPECT_FALSE(t.IsMemberHandleValid(h)) << "another player took the record: the generation moved on";
  uint8_t address[16];
  EXPECT_FALSE(t.GetMemberAddress(h, address));
  SessionMemberInfo copy;
  EXPECT_FALSE(t.CopyPeerInfoByHandle(h, &copy));
  // The id and index are right here and only the generation is wrong. A cleared record has
  // generation 0, so 0 must never pass as a match.
  EXPECT_FALSE(t.IsMemberReady(MemberHandle{70, 0, 6})) << "generation 0 is never ready";
  // Indices run from 0 to 63.
  EXPECT_FALSE(t.IsMemberHandleValid(MemberHandle{70, 1, 64})) << "an index past the table";

  // The host and the own record.
  t.set_host_id(70);
  ASSERT_NE(t.FindHost(), nullptr);
  EXPECT_EQ(t.FindHost()->member_id, 70u);
  // The host id is taken without a check against the table. FindHost looks it up when called, so
  // an id that is no member gives null and not the earlier host.
  t.set_host_id(5000);
  EXPECT_EQ(t.FindHost(), nullptr);
  MemberHandle self;
  EXPECT_FALSE(t.GetSelfMemberHandle(&self));
  // Member 70 is already in the table, so the own handle points at the record it has, index 6.
  t.SetSelf(Member(70), nullptr);
  ASSERT_TRUE(t.GetSelfMemberHandle(&self));
  EXPECT_EQ(self.index, 6);
}

// Fill raises a record's counter and copies it into generation. The counter outlives Clear and
// Reset, so the next member in a record gets a generation that differs from the last one's.
TEST(OnlineMemberTable, GenerationsWrapToOneAndClearsKeepTheirWords) {
  SessionMemberInfo m;
  // One step below the 16-bit maximum: the first Fill gives 0xFFFF and the second wraps to 1,
  // skipping the 0 that marks a cleared record.
  m.generation_counter = 0xFFFE;
  SessionMemberTable::Fill(m, Member(5), nullptr);
  EXPECT_EQ(m.generation, 0xFFFF);
  SessionMemberTable::Fill(m, Member(5), nullptr);
  EXPECT_EQ(m.generation, 1) << "never 0";
  m.join_value = 77;
  // Clear sets generation to 0 but keeps generation_counter and join_value. If the counter were
  // lost, the next Fill could repeat a generation that an old handle still carries.
  m.Clear();
  EXPECT_EQ(m.generation, 0);
  EXPECT_EQ(m.generation_counter, 1);
  EXPECT_EQ(m.join_value, 77u);
  EXPECT_EQ(m.slot_word, -1);
  EXPECT_EQ(m.connected_id, kNoConnectedId);

  SessionMemberTable t;
  ASSERT_TRUE(t.Add(Member(9), nullptr));
  // Taken as a copy, since Reset and the second Add change the record.
  const uint16_t first = t.members()[0].generation;
  t.Reset();
  ASSERT_TRUE(t.Add(Member(9), nullptr));
  // first + 1 is computed as an int, so it is cast back to 16 bits to wrap as the counter does.
  EXPECT_EQ(t.members()[0].generation, static_cast<uint16_t>(first + 1)) << "a reset keeps the counters";
}

TEST(OnlineMemberTable, LinesAreMeasuredInTurnAndSmoothed) {
  // Declared before the table, which is given its address, so it outlives the table.
  FakeLine line;
  SessionMemberTable t;
  t.set_services(&line);
  for (uint64_t id : {11, 12, 13}) ASSERT_TRUE(t.Add(Member(id), nullptr));
  // Only connected members are measured; 64 broadcasts visit each index once.
  ASSERT_EQ(t.SetConnected(12), 0);
  ASSERT_EQ(t.OnConnectedEvent(12, kPeerConnected), 0);
  // An unknown 99 gets a different code from each call: OnConnectedEvent looks for a connected id,
  // SetConnected for a member.
  EXPECT_EQ(t.OnConnectedEvent(99, kPeerConnected), kNoSuchConnectedId);
  EXPECT_EQ(t.SetConnected(99), kNotAMember);
  // Drops whatever the connecting steps started, so the list holds only what the broadcasts start.
  line.started.clear();
  for (int i = 0; i < 64; ++i) EXPECT_TRUE(t.BroadcastConnect());
  // Each broadcast visits one index, so 64 of them go once around the table. Only member 12 at
  // index 1 is connected, which leaves a single start and the position back at 0.
  EXPECT_EQ(line.started, std::vector<int32_t>{1});
  EXPECT_EQ(t.round_robin(), 0);
  MemberHandle h{12};
  ASSERT_TRUE(t.MakeMemberHandle(&h));
  EXPECT_TRUE(t.IsMemberReady(h));
  uint8_t address[16];
  ASSERT_TRUE(t.GetMemberAddress(h, address));
  EXPECT_EQ(address[0], 12);
  EXPECT_EQ(address[8], 0);

  // The first value is the estimate; then 30 % history, 70 % sample; a
  // sample past a minute counts as one.
  SessionMemberInfo& m = t.members()[1];
  struct Step {
    uint32_t last_latency;
    uint32_t expected;
  };
  // With ready off, the next sample is taken as the first one, without history from the broadcasts
  // above.
  m.peer.line.ready = false;
  // A last_latency of 0 means that nothing was measured, and the estimate of 1000 is the sample.
  // The steps build on each other: 1000; then 300 + 1400 = 1700; then 510 + 42000000 = 42000510,
  // with 70000000 cut to 60000000; then 12600153 + 700 = 12600853.
  for (const Step& s : {Step{0, 1000}, Step{2000, 300 + 1400}, Step{70000000, 510 + 42000000},
                        Step{0, 12600153 + 700}}) {
    m.last_latency = s.last_latency;
    ASSERT_EQ(t.MeasureLine(m, 1), 0);
    EXPECT_EQ(m.peer.line.line_value, s.expected) << s.last_latency;
  }
  // A pending exchange starts no second one but the value still moves.
  line.keep_pending = true;
  line.started.clear();
  ASSERT_EQ(t.MeasureLine(m, 1), 0);
  // The fake refuses this second start with -1, yet MeasureLine still returns 0: a refused start
  // is no error.
  ASSERT_EQ(t.MeasureLine(m, 1), 0);
  EXPECT_EQ(line.started.size(), 1u);

  // An exchange's answer lands only on the record it was for.
  const uint16_t gen = m.generation;
  t.OnExchangeDone(12, gen, 1, 0, 4321);
  EXPECT_EQ(m.last_latency, 4321u);
  // The member and index match but the generation is one too high, as if the answer belonged to
  // another use of the record, so it is ignored.
  t.OnExchangeDone(12, static_cast<uint16_t>(gen + 1), 1, 0, 99);
  EXPECT_EQ(m.last_latency, 4321u);
  // A failed exchange sets the latency to 0, which makes the next measurement use the estimate
  // again.
  t.OnExchangeDone(12, gen, 1, -1, 0);
  EXPECT_EQ(m.last_latency, 0u);

  // A failed estimate stops the broadcast until the next reset.
  line.estimate = -1;
  // The position stands at index 0, whose member isn't connected; with broadcast_all set, this one
  // call reaches member 12 too. Its last_latency is 0, so the failing estimate is needed.
  t.set_broadcast_all(true);
  // The call that meets the failure still returns true. The failure is kept in error(), and the
  // next call is the one refused.
  EXPECT_TRUE(t.BroadcastConnect());
  EXPECT_EQ(t.error(), kMeasureNoEstimate);
  EXPECT_FALSE(t.BroadcastConnect());
  t.Reset();
  // The estimate would still fail, but Reset has emptied the table, so nobody is left to measure.
  EXPECT_TRUE(t.BroadcastConnect());
}

// The output is made of two equal halves, each the six bytes followed by two zeros. The input
// block is exactly six bytes long, so a copy of a full eight-byte half would read past its end.
TEST(OnlineMemberTable, PeerAddressesReadOnlyTheirSixBytes) {
  // Six bytes with guards around them under the sanitizer's eye.
  auto in = std::make_unique<uint8_t[]>(6);
  const uint8_t bytes[6] = {10, 0, 0, 7, 0x16, 0xB2};
  std::memcpy(in.get(), bytes, 6);
  uint8_t out[16];
  MakePeerAddress(in.get(), out);
  const uint8_t expected[16] = {10, 0, 0, 7, 0x16, 0xB2, 0, 0, 10, 0, 0, 7, 0x16, 0xB2, 0, 0};
  EXPECT_EQ(0, std::memcmp(out, expected, 16));
}

// ---- Signalling over the hub ----

constexpr uint64_t kOwner = 0x0110000100000E01ull;
constexpr uint64_t kGuest = 0x0110000100000E02ull;
// On the same hub, but never in the lobby.
constexpr uint64_t kStranger = 0x0110000100000E03ull;

// One user on the hub. Each member is built on the ones declared before it, so their order also
// gives the right order of destruction: transport, layer, client.
struct Peer {
  Peer(storefront::LocalHub& hub, uint64_t id) : hub(hub), client(hub.MakeBackend(id)) {
    EXPECT_TRUE(client.Init({}));
    layer = std::make_unique<OnlineLayer>(client);
    transport = std::make_unique<SignalTransport>(client, layer->sessions());
    // The transport takes its time from the hub, so a test can move it with hub.Advance. The cast
    // cuts it to the 32 bits of a packet's time stamp.
    transport->set_clock([&hub] { return static_cast<uint32_t>(hub.Now()); });
  }
  // One frame: the callbacks, then the exchange's pump.
  void Pump() {
    client.RunCallbacks();
    transport->PumpSignalHandshake();
  }
  // Waits for the own call's answer, then runs one more round for events that answer no call, such
  // as another member's entry.
  void Settle() {
    for (int i = 0; i < 20 && layer->sessions().IsCallPending(); ++i) client.RunCallbacks();
    client.RunCallbacks();
  }
  storefront::LocalHub& hub;
  storefront::Client client;
  std::unique_ptr<OnlineLayer> layer;
  std::unique_ptr<SignalTransport> transport;
};

// The starting point of the signalling tests: owner and guest share a lobby, both sessions are
// active and open to each other, and their ping channels are drained. The stranger stays outside.
struct Room {
  Room() : owner(hub, kOwner), guest(hub, kGuest), stranger(hub, kStranger) {
    // The order matters: the guest needs the lobby id, and the owner settles again after the join
    // to hear of the guest's entry.
    EXPECT_TRUE(owner.layer->sessions().CreateLobby(4));
    owner.Settle();
    lobby = owner.layer->sessions().GetCurrentLobby();
    EXPECT_TRUE(guest.layer->sessions().JoinLobby(lobby));
    guest.Settle();
    owner.Settle();
    // Without an active session the transport leaves incoming pings unread.
    for (Peer* p : {&owner, &guest}) p->layer->sessions().SetSessionActive();
    // Each announces itself once, so both peer sessions are open (a packet
    // from a user not accepted yet waits for the session's acceptance).
    owner.transport->SendSignalPing(kGuest);
    guest.transport->SendSignalPing(kOwner);
    // The callbacks open the sessions and the inner loop throws away the pings. They are read
    // through the client and not the transport, so none of them is answered.
    for (int frame = 0; frame < 3; ++frame) {
      for (Peer* p : {&owner, &guest}) {
        p->client.RunCallbacks();
        uint8_t drop[kSignalPacketBytes];
        uint32_t size = 0;
        uint64_t from = 0;
        while (p->client.ReadP2PPacket(drop, sizeof drop, &size, &from, kSignalPingChannel)) {
        }
      }
    }
  }
  // Declared before the peers that refer to it, so it is built first and destroyed last.
  storefront::LocalHub hub;
  Peer owner, guest, stranger;
  uint64_t lobby = 0;
};

// The value takes bytes 0 to 7, the target 8 to 15 and the time stamp 16 to 19, each with its low
// byte first; the rest is zero.
TEST(OnlineSignalling, PacketsAreThirtyTwoLittleEndianBytes) {
  SignalPacket p;
  p.value = 0x0102030405060708ull;
  p.target = 0x1112131415161718ull;
  p.time_stamp = 0xA1A2A3A4u;
  // The buffer starts uninitialised, so the zero check on bytes 20 to 31 depends on Write filling
  // them.
  uint8_t b[kSignalPacketBytes];
  p.Write(b);
  EXPECT_EQ(b[0], 0x08);
  EXPECT_EQ(b[7], 0x01);
  EXPECT_EQ(b[8], 0x18);
  EXPECT_EQ(b[16], 0xA4);
  EXPECT_EQ(b[19], 0xA1);
  for (int i = 20; i < kSignalPacketBytes; ++i) EXPECT_EQ(b[i], 0) << i;
  SignalPacket q;
  q.Read(b);
  EXPECT_EQ(q.value, p.value);
  EXPECT_EQ(q.target, p.target);
  EXPECT_EQ(q.time_stamp, p.time_stamp);
}

// An exchange takes four packets: a request and its echo, then a probe and its echo. Only the
// probe's trip is timed, so the clock moves between the pump that sends the probe and the one that
// takes its echo.
TEST(OnlineSignalling, TheLatencyIsHalfTheProbesRoundTrip) {
  Room r;
  ASSERT_NE(r.lobby, 0u);
  std::vector<int32_t> results;
  uint32_t latency = 0;
  uint64_t value = 0;
  auto done = [&](int32_t result, uint64_t v, uint32_t us) {
    results.push_back(result);
    latency = us;
    value = v;
  };
  ASSERT_EQ(r.owner.transport->StartSignalHandshake(77, kGuest, done), 0);
  // The refused start leaves the running exchange alone: the callback below brings back 77, not
  // 78.
  EXPECT_EQ(r.owner.transport->StartSignalHandshake(78, kGuest, done), -1) << "one exchange a peer";
  EXPECT_TRUE(results.empty()) << "a refused second start calls nobody";
  r.guest.Pump();  // echoes 20 on 21
  r.owner.Pump();  // probe on 22
  r.hub.Advance(5);
  r.guest.Pump();  // echoes 22 on 23
  r.owner.Pump();
  ASSERT_EQ(results, std::vector<int32_t>{0});
  // Halving comes before the conversion: 5 / 2 is 2 whole milliseconds, which gives 2000 and not
  // 2500.
  EXPECT_EQ(latency, 2000u) << "5 ms round trip: 2 ms a way";
  EXPECT_EQ(value, 77u);
  EXPECT_FALSE(r.owner.transport->IsHandshakePending(kGuest));
}

// The wait is counted in the owner's pumps; hub.Advance isn't called here. The two passes cover a
// peer that never echoes and one that stops after the first echo.
TEST(OnlineSignalling, ExchangesThatGetNoEchoFailInTime) {
  Room r;
  for (bool echo_first : {false, true}) {
    std::vector<int32_t> results;
    ASSERT_EQ(r.owner.transport->StartSignalHandshake(
                  0, kGuest, [&](int32_t result, uint64_t, uint32_t) { results.push_back(result); }),
              0);
    if (echo_first) {
      // The peer echoes the request, then falls silent.
      r.guest.Pump();
      r.owner.Pump();
      // The guest runs its callbacks but doesn't pump, so the probe reaches it without being
      // echoed. Reading it below proves that it arrived.
      for (int i = 0; i < 8; ++i) r.guest.client.RunCallbacks();
      uint8_t drop[kSignalPacketBytes];
      uint32_t size = 0;
      uint64_t from = 0;
      ASSERT_TRUE(r.guest.client.ReadP2PPacket(drop, sizeof drop, &size, &from, kLatencyProbeChannel));
    }
    // 601 pumps from the start, or from the pump that took the echo.
    const int32_t quiet = echo_first ? kLatencyTimeoutTicks - 1 : kLatencyTimeoutTicks;
    // Without an echo, 600 quiet pumps come before the failing one. With an echo, the pump that
    // took it counts as the first, so 599 quiet ones and the failing one follow.
    for (int i = 0; i < quiet; ++i) r.owner.Pump();
    EXPECT_TRUE(results.empty()) << echo_first;
    r.owner.Pump();
    EXPECT_EQ(results, std::vector<int32_t>{-1}) << "echo first " << echo_first;
    EXPECT_EQ(r.owner.transport->StartSignalHandshake(0, kGuest, nullptr), 0) << "the peer can be asked again";
    // The <= runs one pump more than the limit, so this exchange times out too. Otherwise the peer
    // would still be pending and the next pass could not start.
    for (int i = 0; i <= kLatencyTimeoutTicks; ++i) r.owner.Pump();
  }
}

TEST(OnlineSignalling, OnlyLobbyMembersAreHeard) {
  Room r;
  std::vector<std::string> events;
  // Each event becomes a short text: c for the first handler or p for the second, the number, a ?
  // if the room isn't ours, then g for the guest or x for another sender. So c240g is event 240
  // from the guest in our lobby.
  r.owner.transport->RegisterHandlers(
      [&](uint64_t room, int32_t event, uint64_t sender) {
        events.push_back("c" + std::to_string(event) + (room == r.lobby ? "" : "?") +
                         (sender == kGuest ? "g" : "x"));
      },
      [&](uint64_t, uint64_t sender, int32_t kind) {
        events.push_back("p" + std::to_string(kind) + (sender == kGuest ? "g" : "x"));
      });
  // A stranger's packet reaches us (its session accepted as a transport
  // might), yet it is read and dropped: nobody is told of a peer.
  ASSERT_TRUE(r.owner.client.AcceptP2PSessionWithUser(kStranger));
  ASSERT_EQ(r.stranger.transport->SendSignalPing(kOwner), 0);
  r.owner.transport->PumpSignalPing();
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(r.owner.transport->strangers_dropped(), 1);
  uint32_t size = 0;
  EXPECT_FALSE(r.stranger.client.IsP2PPacketAvailable(&size, kSignalPingAnswerChannel)) << "no answer to a stranger";
  // A stranger's latency request gets no echo either.
  const uint8_t zeros[kSignalPacketBytes] = {};
  ASSERT_TRUE(r.stranger.transport->SendSignalPacket(kOwner, zeros, kLatencyRequestChannel));
  r.owner.Pump();
  EXPECT_FALSE(r.stranger.client.IsP2PPacketAvailable(&size, kLatencyRequestEcho));

  // The guest's announcement raises the events in their order and is answered.
  ASSERT_EQ(r.guest.transport->SendSignalPing(kOwner), 0);
  r.owner.transport->PumpSignalPing();
  EXPECT_EQ(events, (std::vector<std::string>{"c240g", "c242g", "p2g", "p1g"}));
  EXPECT_TRUE(r.guest.client.IsP2PPacketAvailable(&size, kSignalPingAnswerChannel));

  // While the session is not active the packet waits.
  events.clear();
  r.owner.layer->sessions().ClearSessionActive();
  ASSERT_EQ(r.guest.transport->SendSignalPing(kOwner), 0);
  r.owner.transport->PumpSignalPing();
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(r.owner.client.IsP2PPacketAvailable(&size, kSignalPingChannel));
}

TEST(OnlineSignalling, PingEstimatesInMicroseconds) {
  struct Case {
    int32_t ms;
    uint32_t us;
  };
  // 100, 30 and 29 each come out 28 ms lower, at 72, 2 and 1 ms. 20 gives 1 ms instead of falling
  // below zero, and 0 and -1 give 0.
  for (const Case& c : {Case{20, 1000}, Case{0, 0}, Case{100, 72000}, Case{29, 1000}, Case{30, 2000}, Case{-1, 0}}) {
    EXPECT_EQ(PingMsToMicroseconds(c.ms), c.us) << c.ms;
  }
  // Through the lobby: a member's ping location, estimated from here.
  Room r;
  SteamSessionManager& sm = r.owner.layer->sessions();
  std::string location;
  r.guest.client.net_utils().GetLocalPingLocation(&location);
  sm.LobbySetMemberPingLocation(r.lobby, location);
  r.guest.layer->sessions().LobbySetMemberPingLocation(r.lobby, location);
  CSessionSignalingManager signalling(sm, *r.owner.transport);
  PingOpResult out;
  ASSERT_EQ(signalling.LobbyPingLocation_Op(kGuest, &out, kPingOpEstimate), 0);
  EXPECT_EQ(out.state, 0);
  EXPECT_EQ(out.value, PingMsToMicroseconds(r.owner.client.net_utils().EstimatePingTimeFromLocalHost(location)));
  // The call returns 0 here as well; only out.state tells that there is no estimate.
  ASSERT_EQ(signalling.LobbyPingLocation_Op(kStranger, &out, kPingOpEstimate), 0);
  EXPECT_NE(out.state, 0) << "no location, no estimate";
  EXPECT_EQ(out.value, 0u);
  ASSERT_EQ(signalling.LobbyPingLocation_Op(kGuest, &out, kPingOpPeerValue), 0);
  EXPECT_EQ(out.value, kGuest);
}

// A record moves from started to peer known, completed and aborted. The later steps take a room id
// and refuse one that isn't the record's own.
TEST(OnlineSignalling, PeerPingRecordsFollowTheirRoom) {
  Room r;
  CSessionSignalingManager signalling(r.owner.layer->sessions(), *r.owner.transport);
  PeerPingRequest p;
  uint8_t address[16] = {};
  // Writes the guest's id into the first eight bytes, low byte first, for Start to read the peer
  // from.
  for (int b = 0; b < 8; ++b) address[b] = static_cast<uint8_t>(kGuest >> (8 * b));
  ASSERT_TRUE(p.Start(r.owner.layer->sessions(), address));
  EXPECT_EQ(p.state, PeerPingRequest::kStarted);
  EXPECT_EQ(p.room_id, r.lobby) << "the guest is in our lobby";
  EXPECT_FALSE(p.SetPeer(r.lobby + 1, 5)) << "another room";
  ASSERT_TRUE(p.SetPeer(r.lobby, 0x0000000500000007ull));
  EXPECT_EQ(p.state, PeerPingRequest::kPeerKnown);
  ASSERT_TRUE(p.Complete(signalling, r.lobby));
  EXPECT_EQ(p.state, PeerPingRequest::kCompleted);
  // The peer value is split into its low word 7 and high word 5, and the pair is stored twice.
  EXPECT_EQ(p.result[0], 7u);
  EXPECT_EQ(p.result[1], 5u);
  EXPECT_EQ(p.result[2], 7u);
  EXPECT_EQ(p.result[3], 5u);
  EXPECT_FALSE(p.Abort(r.lobby + 1));
  EXPECT_TRUE(p.Abort(r.lobby));
  EXPECT_EQ(p.state, PeerPingRequest::kAborted);
  int32_t us = 0;
  EXPECT_FALSE(p.GetLatency(signalling, &us)) << "the peer value names nobody with a ping location";
}

// Turns each callback into a word in calls, so a test can compare which ones came and in what
// order. Contacts also keep their third argument.
struct Recorder : CSessionSignalingManagerCallbackFuncs {
  void OnSignalingStarted(uint64_t) override { calls.push_back("started"); }
  void OnSignalingNotice(uint64_t, uint64_t) override { calls.push_back("notice"); }
  void OnPeerContact(uint64_t, uint64_t, uint64_t third) override {
    calls.push_back("contact " + std::to_string(third));
  }
  void OnPeerUnavailable(uint64_t, uint64_t, uint64_t) override { calls.push_back("unavailable"); }
  void OnPeerAvailable(uint64_t, uint64_t, uint64_t) override { calls.push_back("available"); }
  void OnPeerSessionStarted(uint64_t, uint64_t, uint64_t) override { calls.push_back("session"); }
  std::vector<std::string> calls;
};

TEST(OnlineSignalling, TheManagerRoutesEventsAndPingsOnlyItsLobby) {
  Room r;
  CSessionSignalingManager signalling(r.owner.layer->sessions(), *r.owner.transport);
  EXPECT_FALSE(signalling.IsPeer(CSessionSignalingManager::kNone)) << "none is no peer, even as 32";
  Recorder rec;
  signalling.OnConnectionEventB(PeerIdentity{16, 8, kGuest});
  EXPECT_TRUE(rec.calls.empty()) << "no listener, nothing";
  ASSERT_EQ(signalling.Start(&rec), 0);
  EXPECT_TRUE(r.owner.transport->HasHandlers());
  signalling.OnConnectionEventB(PeerIdentity{16, 8, kGuest});
  // The first field decides what the contact carries: the guest's id with 16, 0 with 7.
  signalling.OnConnectionEventB(PeerIdentity{7, 8, kGuest});
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"contact " + std::to_string(kGuest), "contact 0"}));
  rec.calls.clear();
  signalling.OnConnectionEventA(PeerIdentity{16, 8, kGuest});
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"started", "session", "available"}));

  ActivationRecord record;
  record.Init();
  record.SetText("12345");
  EXPECT_EQ(signalling.PingLobbyMembers(record), 0);
  // A lobby that isn't ours also returned 0 from PingLobbyMembers, so only IsPeer shows that
  // nothing was taken up.
  EXPECT_FALSE(signalling.IsPeer(12345)) << "not our lobby";
  record.SetText(std::to_string(r.lobby));
  ASSERT_EQ(signalling.PingLobbyMembers(record), 0);
  EXPECT_TRUE(signalling.IsPeer(r.lobby));
  // Room for two messages, so a second ping would show up in the count.
  storefront::NetMessage m[2];
  EXPECT_EQ(r.guest.client.messages().ReceiveMessagesOnChannel(kHelloChannel, m, 2), 0) << "its session asks first";
  // The guest's callbacks let it accept the session, after which the waiting message can be
  // received.
  for (int i = 0; i < 2; ++i) r.guest.client.RunCallbacks();
  EXPECT_EQ(r.guest.client.messages().ReceiveMessagesOnChannel(kHelloChannel, m, 2), 1) << "the guest is pinged";
  signalling.Stop();
  EXPECT_FALSE(r.owner.transport->HasHandlers());
  EXPECT_EQ(signalling.TerminateContext(), -1);

  struct Option {
    uint8_t first, second, stored;
  };
  // The first option is stored as given, but it can change the second: 247 turns 246 into 245 and
  // leaves 10, while 248 turns 10 into 246.
  for (const Option& o : {Option{247, 246, 245}, Option{247, 10, 10}, Option{248, 10, 246}, Option{248, 246, 246},
                          Option{1, 2, 2}}) {
    record.SetOptions(o.first, o.second);
    EXPECT_EQ(record.bytes[38], o.first);
    // The casts make the message show numbers; a uint8_t would be printed as a character.
    EXPECT_EQ(record.bytes[39], o.stored) << int(o.first) << " " << int(o.second);
  }
}

}  // namespace session_members_test
}  // namespace online
