// The spectator session beside a host and a guest on the in-process hub: it
// receives both players' confirmed inputs frame by frame and replays the
// same battle; it waits for a frame that has not arrived, and one far
// behind the host is sent every frame all the same.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "rollback/p2p_backend.h"
#include "rollback/spectator_backend.h"
#include "storefront/peer_backends.h"
#include "storefront/storefront.h"

namespace rollback {
namespace {

constexpr int32_t kWatchedInputSize = 4;
constexpr uint64_t kWatchHostId = 0x0110000100000101ull;
constexpr uint64_t kWatchGuestId = 0x0110000100000102ull;
constexpr uint64_t kWatcherId = 0x0110000100000103ull;

// A game whose every confirmed frame's sum is kept, to compare machines.
struct WatchedGame {
  struct State {
    int32_t frame = 0;
    uint32_t a = 3;
  };
  State state;
  Session* session = nullptr;
  std::map<int32_t, uint32_t> sums;  // state after frame f (the last simulation of it)
  std::vector<SessionEvent> events;
  // A fault of this machine's game only: from this frame on its state parts
  // from the players'.
  int32_t corrupt_at = -1;
  std::vector<std::string> logged;  // state logs written, by file name

  static uint32_t Checksum(const State& s) { return s.a ^ static_cast<uint32_t>(s.frame); }

  bool Saw(int32_t code) const {
    for (const SessionEvent& e : events) {
      if (e.code == code) return true;
    }
    return false;
  }

  void Step(const uint8_t* inputs) {
    uint32_t p1 = 0, p2 = 0;
    std::memcpy(&p1, inputs, 4);
    std::memcpy(&p2, inputs + kWatchedInputSize, 4);
    state.a = (state.a ^ (p1 * 2654435761u)) * 33u + p2;
    if (state.frame == corrupt_at) state.a ^= 0x40;
    ++state.frame;
    sums[state.frame - 1] = state.a ^ static_cast<uint32_t>(state.frame);
  }

  bool Advance() {
    uint8_t inputs[kWatchedInputSize * 2];
    if (session->ReadFrameInputs(inputs, sizeof inputs, nullptr) != kOk) return false;
    Step(inputs);
    session->EndFrame();
    return true;
  }

  SessionCallbacks Callbacks() {
    SessionCallbacks c;
    c.begin_game = [](const char*) { return true; };
    c.save_game_state = [this](uint8_t** buffer, int32_t* length, int32_t* checksum, int32_t) {
      *buffer = new uint8_t[sizeof(State)];
      std::memcpy(*buffer, &state, sizeof(State));
      *length = sizeof(State);
      *checksum = static_cast<int32_t>(Checksum(state));
      return true;
    };
    c.log_game_state = [this](const char* name, const uint8_t*, int32_t length) {
      EXPECT_EQ(length, static_cast<int32_t>(sizeof(State)));
      logged.push_back(name);
      return true;
    };
    c.load_game_state = [this](const uint8_t* buffer, int32_t, int32_t, int32_t) {
      std::memcpy(&state, buffer, sizeof(State));
      return true;
    };
    c.free_buffer = [](uint8_t* buffer) { delete[] buffer; };
    c.advance_frame = [this](int32_t) { return Advance(); };
    c.on_event = [this](const SessionEvent& e) {
      events.push_back(e);
      return true;
    };
    return c;
  }
};

struct WatchSide {
  WatchSide(storefront::LocalHub& hub, uint64_t id, uint32_t seed) : client(hub.MakeBackend(id)), random(seed) {
    client.Init({});
    environment.storefront = &client;
    environment.now_ms = [&hub] { return hub.Now(); };
    environment.random = [this] { return static_cast<uint32_t>(random()); };
    environment.sync_log_folder = ::testing::TempDir() + "spectator_desync";
    environment.sync_log_tag = id == kWatcherId ? "spectator" : id == kWatchHostId ? "host" : "guest";
  }
  storefront::Client client;
  std::mt19937 random;
  SessionEnvironment environment;
  WatchedGame game;
  std::unique_ptr<Session> session;
  int32_t handle = 0;
};

class SpectatedBattle : public ::testing::Test {
 protected:
  void SetUp() override {
    hub.Advance(1000);
    host.session = StartPeerToPeerSession(host.game.Callbacks(), host.environment, "watched", 0, kWatchedInputSize);
    guest.session = StartPeerToPeerSession(guest.game.Callbacks(), guest.environment, "watched", 0, kWatchedInputSize);
    host.game.session = host.session.get();
    guest.game.session = guest.session.get();
    RollbackPlayer p;
    p.type = kPlayerLocal, p.player_num = 1;
    ASSERT_EQ(host.session->RegisterPlayer(p, &host.handle), kOk);
    p.type = kPlayerRemote, p.player_num = 2, p.user_id = kWatchGuestId;
    ASSERT_EQ(host.session->RegisterPlayer(p, nullptr), kOk);
    p.type = kPlayerSpectator, p.player_num = 3, p.user_id = kWatcherId;
    ASSERT_EQ(host.session->RegisterPlayer(p, nullptr), kOk);
    p.type = kPlayerLocal, p.player_num = 2, p.user_id = 0;
    ASSERT_EQ(guest.session->RegisterPlayer(p, &guest.handle), kOk);
    p.type = kPlayerRemote, p.player_num = 1, p.user_id = kWatchHostId;
    ASSERT_EQ(guest.session->RegisterPlayer(p, nullptr), kOk);
    SpectatorHost at;
    at.user_id = kWatchHostId;
    auto spectator = StartSpectatorSession(watcher.game.Callbacks(), watcher.environment, "watched",
                                           kWatchedInputSize, at);
    ASSERT_NE(spectator, nullptr);
    spectator_ = spectator.get();
    watcher.session = std::move(spectator);
    watcher.game.session = watcher.session.get();
    for (int i = 0; i < 2000 && (host.session->IsSynchronizing() || guest.session->IsSynchronizing() ||
                                 watcher.session->IsSynchronizing());
         ++i) {
      hub.Advance(16);
      host.session->PollSession(false, kReasonIdle);
      guest.session->PollSession(false, kReasonIdle);
      watcher.session->PollSession(false, kReasonIdle);
    }
    ASSERT_FALSE(watcher.session->IsSynchronizing());
  }

  // One frame of both players; the spectator does not step.
  void PlayersFrame(int32_t f) {
    hub.Advance(16);
    for (WatchSide* side : {&host, &guest}) {
      side->session->PollSession(false, kReasonIdle);
      uint32_t input = static_cast<uint32_t>(f * 7 + side->handle);
      if (side->session->SubmitLocalInput(side->handle, &input, kWatchedInputSize) == kOk) side->game.Advance();
    }
  }

  storefront::LocalHub hub;
  WatchSide host{hub, kWatchHostId, 1};
  WatchSide guest{hub, kWatchGuestId, 2};
  WatchSide watcher{hub, kWatcherId, 3};
  SpectatorBackend* spectator_ = nullptr;
};

TEST_F(SpectatedBattle, SpectatorReplaysTheHostsConfirmedFrames) {
  std::vector<int32_t> codes;
  for (const SessionEvent& e : watcher.game.events) codes.push_back(e.code);
  ASSERT_GE(codes.size(), 3u);
  EXPECT_EQ(codes.front(), kEventConnected);
  EXPECT_EQ(codes[codes.size() - 2], kEventSynchronized);
  EXPECT_EQ(codes.back(), kEventRunning);
  for (int32_t f = 0; f < 300; ++f) {
    PlayersFrame(f);
    watcher.session->PollSession(false, kReasonIdle);
    while (watcher.game.Advance()) {
    }
  }
  for (int32_t f = 0; f < 60; ++f) {
    hub.Advance(16);
    host.session->PollSession(false, kReasonIdle);
    guest.session->PollSession(false, kReasonIdle);
    watcher.session->PollSession(false, kReasonIdle);
    while (watcher.game.Advance()) {
    }
  }
  ASSERT_GT(watcher.game.sums.size(), 250u);
  for (const auto& [frame, sum] : watcher.game.sums) {
    ASSERT_EQ(host.game.sums.count(frame), 1u) << frame;
    EXPECT_EQ(sum, host.game.sums[frame]) << "frame " << frame;
    EXPECT_EQ(sum, guest.game.sums[frame]) << "frame " << frame;
  }
  // A spectator whose battle is the players' never hears of a desync.
  for (const WatchSide* side : {&host, &guest, &watcher}) {
    for (const SessionEvent& e : side->game.events) EXPECT_NE(e.code, kEventDesync);
    EXPECT_TRUE(side->game.logged.empty());
  }
}

// The host passes the players' checksum reports on: a spectator whose
// replay parts from the players' battle raises a desync once, at the first
// reported frame after the fault, with both checksums, and writes its own
// state of that frame; the players play on untroubled.
TEST_F(SpectatedBattle, SpectatorWhoseStatePartsRaisesADesync) {
  watcher.game.corrupt_at = 25;
  for (int32_t f = 0; f < 200; ++f) {
    PlayersFrame(f);
    watcher.session->PollSession(false, kReasonIdle);
    while (watcher.game.Advance()) {
    }
  }
  int32_t desyncs = 0;
  for (const SessionEvent& e : watcher.game.events) {
    if (e.code != kEventDesync) continue;
    ++desyncs;
    // The state at the start of frame 30 is the first reported one that
    // holds frame 25's fault.
    EXPECT_EQ(e.words[0], 30);
    EXPECT_EQ(static_cast<uint32_t>(e.words[2]), host.game.sums[29]);
    EXPECT_EQ(static_cast<uint32_t>(e.words[1]), watcher.game.sums[29]);
    EXPECT_NE(e.words[1], e.words[2]);
  }
  EXPECT_EQ(desyncs, 1);
  ASSERT_EQ(watcher.game.logged.size(), 1u);
  EXPECT_NE(watcher.game.logged[0].find("/state-0030-spectator.log"), std::string::npos) << watcher.game.logged[0];
  for (const WatchSide* side : {&host, &guest}) {
    for (const SessionEvent& e : side->game.events) EXPECT_NE(e.code, kEventDesync);
    EXPECT_TRUE(side->game.logged.empty());
  }
}

TEST_F(SpectatedBattle, NextFrameNotArrivedWaitsThenReads) {
  uint8_t inputs[kWatchedInputSize * 2];
  EXPECT_EQ(watcher.session->ReadFrameInputs(inputs, sizeof inputs, nullptr), kSpectatorFrameNotYet);
  EXPECT_EQ(spectator_->next_input_frame(), 0);
  for (int32_t f = 0; f < 6; ++f) PlayersFrame(f);
  for (int32_t i = 0; i < 20; ++i) {
    hub.Advance(16);
    host.session->PollSession(false, kReasonIdle);
    guest.session->PollSession(false, kReasonIdle);
    watcher.session->PollSession(false, kReasonIdle);
  }
  int32_t read = 0;
  while (watcher.session->ReadFrameInputs(inputs, sizeof inputs, nullptr) == kOk) ++read;
  EXPECT_GE(read, 1);
  const int32_t next = spectator_->next_input_frame();
  EXPECT_EQ(watcher.session->ReadFrameInputs(inputs, sizeof inputs, nullptr), kSpectatorFrameNotYet);
  EXPECT_EQ(spectator_->next_input_frame(), next) << "no advance while the frame is missing";
  PlayersFrame(6);
  PlayersFrame(7);
  for (int32_t i = 0; i < 20; ++i) {
    hub.Advance(16);
    host.session->PollSession(false, kReasonIdle);
    guest.session->PollSession(false, kReasonIdle);
    watcher.session->PollSession(false, kReasonIdle);
  }
  EXPECT_EQ(watcher.session->ReadFrameInputs(inputs, sizeof inputs, nullptr), kOk);
  EXPECT_EQ(spectator_->next_input_frame(), next + 1);
}

// A spectator more than its ring behind the host (its handshake ended
// late, or its machine stalled) takes only the frames it has room for; the
// host keeps the rest and sends them again, so it replays every frame from
// the first, in order, on the players' states.
TEST_F(SpectatedBattle, ASpectatorFarBehindTheHostStillGetsEveryFrame) {
  for (int32_t f = 0; f < 150; ++f) {
    PlayersFrame(f);
    watcher.session->PollSession(false, kReasonIdle);
  }
  EXPECT_EQ(spectator_->FramesWaiting(), kSpectatorFrameRing);
  for (int32_t i = 0; i < 200; ++i) {
    hub.Advance(16);
    host.session->PollSession(false, kReasonIdle);
    guest.session->PollSession(false, kReasonIdle);
    watcher.session->PollSession(false, kReasonIdle);
    while (watcher.game.Advance()) {
    }
  }
  ASSERT_FALSE(watcher.game.sums.empty()) << "the spectator never got its first frame";
  EXPECT_EQ(watcher.game.sums.begin()->first, 0);
  EXPECT_GE(watcher.game.sums.rbegin()->first, 140);
  EXPECT_EQ(static_cast<int32_t>(watcher.game.sums.size()), watcher.game.sums.rbegin()->first + 1);
  for (const auto& [frame, sum] : watcher.game.sums) EXPECT_EQ(sum, host.game.sums[frame]) << "frame " << frame;
  EXPECT_FALSE(host.game.Saw(kEventDisconnected));
}

// One so far behind that the host cannot keep its frames any more is
// dropped there, as one that left: never sent a battle with frames missing.
TEST_F(SpectatedBattle, ASpectatorTooFarBehindIsDroppedNotSentAGap) {
  for (int32_t f = 0; f < 260; ++f) {
    PlayersFrame(f);
    watcher.session->PollSession(false, kReasonIdle);
  }
  bool dropped = false;
  for (const SessionEvent& e : host.game.events) {
    dropped = dropped || (e.code == kEventDisconnected && e.words[0] == kSpectatorHandleBase);
  }
  EXPECT_TRUE(dropped) << "the host went on with a spectator it could not send frames to";
  for (int32_t i = 0; i < 100; ++i) {
    hub.Advance(16);
    host.session->PollSession(false, kReasonIdle);
    watcher.session->PollSession(false, kReasonIdle);
    while (watcher.game.Advance()) {
    }
  }
  ASSERT_FALSE(watcher.game.sums.empty());
  EXPECT_EQ(static_cast<int32_t>(watcher.game.sums.size()), watcher.game.sums.rbegin()->first + 1)
      << "the spectator skipped a frame";
  for (const auto& [frame, sum] : watcher.game.sums) EXPECT_EQ(sum, host.game.sums[frame]) << "frame " << frame;
}

// After a player goes silent for good, the host plays on alone until his
// drop; those frames are no battle the players fought, and a spectator is
// sent none of them: its replay stops at the last frame the leaver sent,
// on the same states as the host's.
TEST_F(SpectatedBattle, APlayerWhoLeftEndsTheSpectatorsFramesAtHisLastOne) {
  for (int32_t f = 0; f < 100; ++f) {
    PlayersFrame(f);
    watcher.session->PollSession(false, kReasonIdle);
    while (watcher.game.Advance()) {
    }
  }
  const int32_t guest_last = guest.game.state.frame - 1;
  // The guest is gone: no more polls. The host runs to its prediction
  // threshold, is dropped past its time-out and plays on.
  bool dropped = false;
  for (int32_t f = 0; f < 900; ++f) {
    hub.Advance(16);
    host.session->PollSession(false, kReasonIdle);
    uint32_t input = static_cast<uint32_t>(f);
    if (host.session->SubmitLocalInput(host.handle, &input, kWatchedInputSize) == kOk) host.game.Advance();
    watcher.session->PollSession(false, kReasonIdle);
    while (watcher.game.Advance()) {
    }
    for (const SessionEvent& e : host.game.events) dropped = dropped || (e.code == kEventDisconnected && e.words[0] == 2);
  }
  ASSERT_TRUE(dropped) << "the silent guest was never dropped";
  ASSERT_GT(host.game.state.frame - 1, guest_last + 20) << "the host did not play on alone";
  ASSERT_FALSE(watcher.game.sums.empty());
  EXPECT_EQ(watcher.game.sums.rbegin()->first, guest_last) << "the spectator saw frames the guest never played";
  for (const auto& [frame, sum] : watcher.game.sums) EXPECT_EQ(sum, host.game.sums[frame]) << "frame " << frame;
}

// A machine that leaves says so: its peer drops it at once rather than at
// the drop time-out, the host's spectator hears of its host at once, and
// the host of a spectator that leaves.
TEST_F(SpectatedBattle, ALeaverIsDroppedAtOnceNotAtTheTimeOut) {
  for (int32_t f = 0; f < 30; ++f) {
    PlayersFrame(f);
    watcher.session->PollSession(false, kReasonIdle);
    while (watcher.game.Advance()) {
    }
  }
  auto dropped = [](const WatchSide& side, int32_t handle) {
    for (const SessionEvent& e : side.game.events) {
      if (e.code == kEventDisconnected && e.words[0] == handle) return true;
    }
    return false;
  };
  EXPECT_EQ(watcher.session->SayLeaving(), kOk);
  for (int32_t i = 0; i < 10 && !dropped(host, kSpectatorHandleBase); ++i) {
    hub.Advance(16);
    host.session->PollSession(false, kReasonIdle);
  }
  EXPECT_TRUE(dropped(host, kSpectatorHandleBase)) << "the host never heard its spectator leave";
  EXPECT_EQ(guest.session->SayLeaving(), kOk);
  for (int32_t i = 0; i < 10 && !dropped(host, 2); ++i) {
    hub.Advance(16);
    host.session->PollSession(false, kReasonIdle);
  }
  EXPECT_TRUE(dropped(host, 2)) << "the host never heard its opponent leave";
}

// A peer that fell silent long enough to be reported interrupted and then
// says it leaves is gone: its last message is no sign that it came back.
TEST_F(SpectatedBattle, ALeaverWhoWasInterruptedIsNotTakenBack) {
  for (int32_t f = 0; f < 30; ++f) PlayersFrame(f);
  host.game.events.clear();
  for (int32_t i = 0; i < 100; ++i) {
    hub.Advance(16);
    host.session->PollSession(false, kReasonIdle);
  }
  bool interrupted = false;
  for (const SessionEvent& e : host.game.events) interrupted = interrupted || (e.code == kEventInterrupted && e.words[0] == 2);
  ASSERT_TRUE(interrupted) << "the silent guest was never reported interrupted";
  guest.session->SayLeaving();
  for (int32_t i = 0; i < 10; ++i) {
    hub.Advance(16);
    host.session->PollSession(false, kReasonIdle);
  }
  int32_t last = 0;
  for (const SessionEvent& e : host.game.events) {
    if (e.words[0] == 2 && (e.code == kEventDisconnected || e.code == kEventResumed)) last = e.code;
  }
  EXPECT_EQ(last, kEventDisconnected) << "the leaver was taken back after it left";
}

TEST_F(SpectatedBattle, AHostThatLeavesTellsItsSpectatorAtOnce) {
  for (int32_t f = 0; f < 30; ++f) {
    PlayersFrame(f);
    watcher.session->PollSession(false, kReasonIdle);
  }
  EXPECT_EQ(host.session->SayLeaving(), kOk);
  bool told = false;
  for (int32_t i = 0; i < 10 && !told; ++i) {
    hub.Advance(16);
    watcher.session->PollSession(false, kReasonIdle);
    for (const SessionEvent& e : watcher.game.events) told = told || e.code == kEventDisconnected;
  }
  EXPECT_TRUE(told) << "the spectator never heard its host leave";
}

// A spectator whose battle would be set up otherwise (or a stranger who
// took the spectator's port) is refused alone and at once, named by its
// handle; the players synchronise and play as if it had never come, long
// before a missing spectator's wait would run out. The spectator comes
// late, when what the host first sent it is long lost, and still learns
// why it gets no battle.
TEST(SpectatorSetUp, ASpectatorSetUpOtherwiseIsDroppedAndThePlayersRun) {
  storefront::LocalHub hub;
  hub.Advance(1000);
  WatchSide host{hub, kWatchHostId, 1}, guest{hub, kWatchGuestId, 2};
  host.environment.setup_digests = guest.environment.setup_digests = {11, 22, 33};
  host.session = StartPeerToPeerSession(host.game.Callbacks(), host.environment, "watched", 0, kWatchedInputSize);
  guest.session = StartPeerToPeerSession(guest.game.Callbacks(), guest.environment, "watched", 0, kWatchedInputSize);
  // What the host sends its spectator before the spectator is there is lost.
  storefront::LinkConditions lost;
  lost.loss_percent = 100;
  hub.SetLink(kWatchHostId, kWatcherId, lost);
  RollbackPlayer p;
  p.type = kPlayerLocal, p.player_num = 1;
  ASSERT_EQ(host.session->RegisterPlayer(p, &host.handle), kOk);
  p.type = kPlayerRemote, p.player_num = 2, p.user_id = kWatchGuestId;
  ASSERT_EQ(host.session->RegisterPlayer(p, nullptr), kOk);
  p.type = kPlayerSpectator, p.player_num = 3, p.user_id = kWatcherId;
  ASSERT_EQ(host.session->RegisterPlayer(p, nullptr), kOk);
  host.session->SetSyncTimeout(30000);
  p.type = kPlayerLocal, p.player_num = 2, p.user_id = 0;
  ASSERT_EQ(guest.session->RegisterPlayer(p, &guest.handle), kOk);
  p.type = kPlayerRemote, p.player_num = 1, p.user_id = kWatchHostId;
  ASSERT_EQ(guest.session->RegisterPlayer(p, nullptr), kOk);
  for (WatchSide* side : {&host, &guest}) side->game.session = side->session.get();
  for (int i = 0; i < 10; ++i) {
    hub.Advance(16);
    host.session->PollSession(false, kReasonIdle);
    guest.session->PollSession(false, kReasonIdle);
  }
  hub.SetLink(kWatchHostId, kWatcherId, storefront::LinkConditions{});
  auto late = std::make_unique<WatchSide>(hub, kWatcherId, 3);
  WatchSide& watcher = *late;
  watcher.environment.setup_digests = {11, 22, 34};
  SpectatorHost at;
  at.user_id = kWatchHostId;
  watcher.session = StartSpectatorSession(watcher.game.Callbacks(), watcher.environment, "watched",
                                          kWatchedInputSize, at);
  ASSERT_NE(watcher.session, nullptr);
  watcher.game.session = watcher.session.get();
  // The host hears the spectator's set-up before its own next question is
  // due: the spectator has nothing from it yet.
  hub.Advance(1);
  host.session->PollSession(false, kReasonIdle);
  // Two seconds of the hub's clock, far inside the spectator's wait.
  for (int i = 0; i < 125; ++i) {
    hub.Advance(16);
    host.session->PollSession(false, kReasonIdle);
    guest.session->PollSession(false, kReasonIdle);
    watcher.session->PollSession(false, kReasonIdle);
  }
  EXPECT_FALSE(host.session->IsSynchronizing()) << "the host waits on a spectator it cannot take";
  EXPECT_FALSE(guest.session->IsSynchronizing());
  EXPECT_TRUE(watcher.session->IsSynchronizing());
  int32_t mismatch_at = -1, dropped_at = -1;
  for (size_t i = 0; i < host.game.events.size(); ++i) {
    const SessionEvent& e = host.game.events[i];
    // The players' own set-ups agree: nothing is reported about a player.
    if (e.code == kEventSetupMismatch) {
      EXPECT_EQ(e.words[0], kSpectatorHandleBase);
      EXPECT_EQ(e.words[1], 4);
      mismatch_at = static_cast<int32_t>(i);
    }
    if (e.code == kEventDisconnected) {
      EXPECT_EQ(e.words[0], kSpectatorHandleBase);
      dropped_at = static_cast<int32_t>(i);
    }
  }
  EXPECT_GE(mismatch_at, 0);
  EXPECT_GT(dropped_at, mismatch_at);
  EXPECT_FALSE(guest.game.Saw(kEventSetupMismatch));
  EXPECT_TRUE(watcher.game.Saw(kEventSetupMismatch)) << "the spectator is told why it gets no battle";
  // The players play on.
  for (int32_t f = 0; f < 20; ++f) {
    hub.Advance(16);
    for (WatchSide* side : {&host, &guest}) {
      side->session->PollSession(false, kReasonIdle);
      uint32_t input = static_cast<uint32_t>(f);
      if (side->session->SubmitLocalInput(side->handle, &input, kWatchedInputSize) == kOk) side->game.Advance();
    }
  }
  EXPECT_GE(host.game.state.frame, 10);
}

}  // namespace
}  // namespace rollback
