// The start of an online battle: two machines joined by a loopback wire
// agree on the first frame only once the session has synchronised and
// both are ready; a watcher waits for the session only; a start whose peer
// never answers gives up; the wire's other packets change nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <vector>

#include "vs_screen/net_start_handshake.h"

using namespace vs_screen;

namespace {

using Packet = std::vector<uint8_t>;

// One end of a loopback wire: what it sends lands in the other end's queue.
class LoopLink : public NetStartLink {
 public:
  bool Synchronising() override { return sync_frames_left > 0 && sync_frames_left-- > 0; }
  void Send(const Packet& packet) override {
    sent.push_back(packet);
    if (peer != nullptr) peer->inbox.push_back(packet);
  }
  bool Receive(Packet* packet) override {
    if (inbox.empty()) return false;
    *packet = inbox.front();
    inbox.pop_front();
    return true;
  }
  bool PacerReady() override { return pacer_ready; }

  LoopLink* peer = nullptr;
  std::deque<Packet> inbox;
  std::vector<Packet> sent;
  int32_t sync_frames_left = 0;
  bool pacer_ready = true;
};

struct Pair {
  Pair() {
    host_link.peer = &guest_link;
    guest_link.peer = &host_link;
  }
  LoopLink host_link, guest_link;
  NetStartHandshake host, guest;
};

// Steps both until both may begin; the frame each began on (-1 never).
void RunBoth(Pair& p, bool room, int32_t frames, int32_t* host_frame, int32_t* guest_frame) {
  *host_frame = *guest_frame = -1;
  for (int32_t f = 0; f < frames; ++f) {
    if (p.host.Step(p.host_link, 0, room) && *host_frame < 0) *host_frame = f;
    if (p.guest.Step(p.guest_link, 1, room) && *guest_frame < 0) *guest_frame = f;
  }
}

}  // namespace

TEST(NetStartHandshakeTest, BothBeginOnlyAfterTheSessionSynchronisedAndTheGuestWasHeard) {
  Pair p;
  p.host_link.sync_frames_left = 10;  // the host's session synchronises later
  int32_t host_frame = 0, guest_frame = 0;
  RunBoth(p, false, 40, &host_frame, &guest_frame);
  // The guest told the host once; the host answered once it had heard it.
  EXPECT_EQ(p.guest_link.sent, (std::vector<Packet>{{kNetStartGuestReady, 0}}));
  EXPECT_EQ(p.host_link.sent, (std::vector<Packet>{{kNetStartHostGo, 0}}));
  EXPECT_GE(host_frame, 10) << "never before the host's session is through";
  EXPECT_GT(guest_frame, host_frame - 1) << "the guest begins on the host's answer";
  EXPECT_EQ(p.host.state(), kNetStartDone);
  EXPECT_EQ(p.guest.state(), kNetStartDone);
  EXPECT_TRUE(p.guest.host_ready() && p.guest.guest_ready());
}

TEST(NetStartHandshakeTest, ARoomBattleAlsoSendsTheRoomNoticesInNetworkByteOrder) {
  Pair p;
  int32_t host_frame = 0, guest_frame = 0;
  RunBoth(p, true, 10, &host_frame, &guest_frame);
  ASSERT_GE(guest_frame, 0);
  EXPECT_EQ(p.guest_link.sent, (std::vector<Packet>{{kNetStartGuestReady, 0}, {0, 151}}));
  EXPECT_EQ(p.host_link.sent, (std::vector<Packet>{{0, 152}, {kNetStartHostGo, 0}}));
}

// The battle begins on the first frame the pacer lets go.
TEST(NetStartHandshakeTest, TheBattleWaitsForTheFramePacer) {
  Pair p;
  p.host_link.pacer_ready = false;
  int32_t host_frame = 0, guest_frame = 0;
  RunBoth(p, false, 20, &host_frame, &guest_frame);
  EXPECT_EQ(host_frame, -1);
  EXPECT_EQ(p.host.state(), kNetStartPacing);
  p.host_link.pacer_ready = true;
  EXPECT_TRUE(p.host.Step(p.host_link, 0, false));
}

// Anything but the peer's own start packet is dropped: a guest's packet
// never makes a guest ready, a host never takes its own answer, and a
// packet of the wrong length or tail counts for nothing.
TEST(NetStartHandshakeTest, PacketsThatAreNotThePeersStartPacketAreDropped) {
  LoopLink host_link;
  NetStartHandshake host;
  for (const Packet& bad : std::vector<Packet>{{kNetStartHostGo, 0}, {kNetStartGuestReady}, {kNetStartGuestReady, 1},
                                               {kNetStartGuestReady, 0, 0}, {}, {0, 151}}) {
    host_link.inbox.push_back(bad);
  }
  for (int32_t f = 0; f < 30; ++f) EXPECT_FALSE(host.Step(host_link, 0, false));
  EXPECT_FALSE(host.guest_ready());
  EXPECT_TRUE(host_link.sent.empty()) << "no answer to a guest that never spoke";
  host_link.inbox.push_back({kNetStartGuestReady, 0});
  EXPECT_TRUE(host.Step(host_link, 0, false));
  EXPECT_EQ(host_link.sent, (std::vector<Packet>{{kNetStartHostGo, 0}}));
}

// A peer that never answers: the start gives up after the limit and stays
// given up; a session that never synchronises does too.
TEST(NetStartHandshakeTest, AStartWhosePeerNeverAnswersGivesUpAtTheLimit) {
  for (int32_t sync : {0, 100000}) {
    LoopLink guest_link;
    guest_link.sync_frames_left = sync;
    NetStartHandshake guest;
    int32_t frames = 0;
    while (!guest.gave_up() && frames < kNetStartLimitFrames + 10) {
      EXPECT_FALSE(guest.Step(guest_link, 1, false));
      ++frames;
    }
    EXPECT_EQ(frames, kNetStartLimitFrames + 1) << sync;
    EXPECT_FALSE(guest.Step(guest_link, 1, false));
    EXPECT_TRUE(guest.gave_up());
  }
}

// A member without a number (a watcher) waits for the session, sends
// nothing and begins with the pacer.
TEST(NetStartHandshakeTest, AWatcherWaitsForTheSessionOnly) {
  LoopLink link;
  link.sync_frames_left = 3;
  NetStartHandshake watcher;
  int32_t began = -1;
  for (int32_t f = 0; f < 10 && began < 0; ++f) {
    if (watcher.Step(link, -1, true)) began = f;
  }
  EXPECT_EQ(began, 3);
  EXPECT_TRUE(link.sent.empty());
}
