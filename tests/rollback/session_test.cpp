// Two peer-to-peer sessions in one process over the in-process hub, each
// running a tiny deterministic game, on the hub's virtual clock.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "rollback/p2p_backend.h"
#include "rollback/rollback.h"
#include "storefront/peer_backends.h"
#include "storefront/storefront.h"

namespace rollback {
namespace {

// Step copies each player's input into a 32-bit word, so this must stay 4.
constexpr int32_t kInputSize = 4;
constexpr uint64_t kHostId = 0x0110000100000011ull;
constexpr uint64_t kGuestId = 0x0110000100000022ull;

// A game whose state is two words that every input changes; a wrong input
// anywhere shows in every later checksum.
struct TinyGame {
  // Plain words without pointers, so a byte copy is a complete save and copying the bytes back is
  // a complete load.
  struct State {
    int32_t frame = 0;
    uint32_t a = 1;
    uint32_t b = 2;
  };
  State state;
  Session* session = nullptr;
  // Simulating a frame again overwrites its entry. Once all inputs are confirmed, the map
  // therefore holds the corrected history and no trace of the mispredictions.
  std::map<int32_t, uint32_t> checksums;  // state after frame f, last simulated
  std::vector<SessionEvent> events;
  // Counts the states loaded back, which is how the tests see that a rollback took place.
  int32_t loads = 0;
  // Goes up for each saved buffer and down for each one freed, so it is the number the session
  // still holds.
  int32_t live_buffers = 0;
  bool submit_in_step = false;
  int32_t submit_in_step_result = -100;
  // A fault of this side's game only: from this frame on its state parts
  // from the peer's, as a battle reading other data would.
  int32_t corrupt_at = -1;
  std::vector<std::string> logged;  // state logs written, by file name

  // The frame number is mixed in, so two sides holding equal words at different frames do not
  // compare equal.
  static uint32_t Checksum(const State& s) {
    return (s.a * 2654435761u) ^ (s.b + 0x9E3779B9u) ^ static_cast<uint32_t>(s.frame);
  }

  void Step(const uint8_t* inputs) {
    uint32_t p1 = 0;
    uint32_t p2 = 0;
    std::memcpy(&p1, inputs, 4);
    std::memcpy(&p2, inputs + kInputSize, 4);
    // Multiplying by an odd number loses nothing modulo 2^32, so two different values of `a` stay
    // different for as long as the inputs agree.
    state.a = state.a * 31u + p1 + 7u;
    // The shift depends on the frame, so an input applied one frame late gives another result.
    // Adding the new `a` carries player 1's input into `b` too.
    state.b = (state.b ^ (p2 << (state.frame % 8))) * 17u + state.a;
    // The test is on the state's own frame number, so a rollback across this frame brings the
    // fault back in the same place.
    if (state.frame == corrupt_at) state.b ^= 0x40;
    ++state.frame;
    // The frame has already been counted up, so the one just simulated is the frame number less
    // one.
    checksums[state.frame - 1] = Checksum(state);
  }

  // One frame: read both inputs, simulate, end. Also the re-simulation step.
  bool AdvanceFrame() {
    // Player 1's four bytes come first and player 2's follow, the order in which Step reads them.
    uint8_t inputs[kInputSize * 2];
    int32_t flags = 0;
    // When the inputs cannot be read, neither the game nor the session moves on, which keeps their
    // frame numbers in step.
    if (session->ReadFrameInputs(inputs, sizeof inputs, &flags) != kOk) return false;
    Step(inputs);
    // The step must be finished before the session is told. The save callback copies whatever
    // `state` holds when it is called, and a save from before the step would lack this frame.
    session->EndFrame();
    return true;
  }

  // The callbacks capture `this`, so the game must stay at its address and outlive the session
  // that holds them.
  SessionCallbacks Callbacks() {
    SessionCallbacks c;
    c.begin_game = [](const char*) { return true; };
    c.save_game_state = [this](uint8_t** buffer, int32_t* length, int32_t* checksum, int32_t frame) {
      *buffer = new uint8_t[sizeof(State)];
      std::memcpy(*buffer, &state, sizeof(State));
      *length = sizeof(State);
      *checksum = static_cast<int32_t>(Checksum(state));
      ++live_buffers;
      return true;
    };
    c.load_game_state = [this](const uint8_t* buffer, int32_t length, int32_t, int32_t) {
      EXPECT_EQ(length, static_cast<int32_t>(sizeof(State)));
      // The frame number is restored with the rest, so the steps that follow count up again from
      // the loaded frame and overwrite its checksums.
      std::memcpy(&state, buffer, sizeof(State));
      ++loads;
      return true;
    };
    // Only the name is recorded and no file is written here, so the tests judge the choice of
    // frame and tag by the name alone.
    c.log_game_state = [this](const char* name, const uint8_t*, int32_t length) {
      EXPECT_EQ(length, static_cast<int32_t>(sizeof(State)));
      logged.push_back(name);
      return true;
    };
    c.free_buffer = [this](uint8_t* buffer) {
      // A null buffer is accepted and not counted, since no save produced it. `delete[]` matches
      // the `new[]` in the save callback.
      if (buffer) --live_buffers;
      delete[] buffer;
    };
    // The session calls this to simulate frames again after a load. With submit_in_step set, it
    // first tries to submit an input from inside the rollback and keeps the answer for the test.
    c.advance_frame = [this](int32_t) {
      if (submit_in_step) {
        uint32_t zero = 0;
        submit_in_step_result = session->SubmitLocalInput(1, &zero, kInputSize);
      }
      return AdvanceFrame();
    };
    c.on_event = [this](const SessionEvent& e) {
      events.push_back(e);
      return true;
    };
    return c;
  }

  bool Saw(int32_t code) const {
    for (const SessionEvent& e : events) {
      if (e.code == code) return true;
    }
    return false;
  }
};

// One player's machine: a storefront client, a game and a session joined by pointers and captured
// references. A Side must therefore not be copied or moved, and the hub, captured by reference for
// the clock, has to outlive it.
struct Side {
  Side(storefront::LocalHub& hub, uint64_t id, uint32_t seed, int32_t latency = 0, int32_t oop = 0,
       std::vector<uint64_t> setup = {})
      : client(hub.MakeBackend(id)), random(seed) {
    client.Init({});
    environment.setup_digests = std::move(setup);
    environment.sync_log_folder = ::testing::TempDir() + "rollback_desync";
    // The tag ends up in the name of a state log, which keeps the two sides' files apart in the
    // folder they share.
    environment.sync_log_tag = id == kHostId ? "host" : "guest";
    environment.storefront = &client;
    environment.now_ms = [&hub] { return hub.Now(); };
    // Each side draws from its own seeded generator, so a run repeats exactly.
    environment.random = [this] { return static_cast<uint32_t>(random()); };
    environment.send_latency_ms = latency;
    environment.out_of_order_percent = oop;
    session = StartPeerToPeerSession(game.Callbacks(), environment, "tiny", 3658, kInputSize);
    // The game can only learn of the session after it has been created. Until this line the
    // pointer is null, so no frame may be advanced before it.
    game.session = session.get();
  }

  void Register(int32_t local_number, uint64_t peer_id) {
    RollbackPlayer local;
    local.type = kPlayerLocal;
    local.player_num = local_number;
    int32_t handle = 0;
    ASSERT_EQ(session->RegisterPlayer(local, &handle), kOk);
    // The local handle is put aside first, because the next registration writes into the same
    // variable.
    local_handle = handle;
    RollbackPlayer remote;
    remote.type = kPlayerRemote;
    // With two players, 3 less one number gives the other: 1 becomes 2, and 2 becomes 1.
    remote.player_num = 3 - local_number;
    remote.user_id = peer_id;
    ASSERT_EQ(session->RegisterPlayer(remote, &handle), kOk);
    EXPECT_EQ(handle, remote.player_num);
  }

  // A frame of the real game loop: poll, then input and a frame when allowed.
  int32_t Frame(uint32_t input) {
    // Polling comes first so that inputs which have arrived, and any rollback they cause, are
    // dealt with before the new frame is built on that state.
    session->PollSession(false, kReasonIdle);
    if (session->IsSynchronizing()) return kNotSynchronized;
    const int32_t result = session->SubmitLocalInput(local_handle, &input, kInputSize);
    // The game steps only when the input was taken. After a refusal such as kPredictionThreshold
    // its frame number stands still, and the caller can simply try again on a later tick.
    if (result == kOk) game.AdvanceFrame();
    return result;
  }

  storefront::Client client;
  std::mt19937 random;
  SessionEnvironment environment;
  TinyGame game;
  // Declared after the client, the environment and the game, so it is destroyed before them and
  // never outlives what it points to.
  std::unique_ptr<Session> session;
  int32_t local_handle = 0;
};

// Both sides are polled on every tick because each needs the other's replies. The limit is 2000
// ticks of 16 ms, 32 seconds of virtual time. A failed assertion here leaves only this helper, not
// the test that called it.
void Handshake(storefront::LocalHub& hub, Side& host, Side& guest) {
  for (int i = 0; i < 2000 && (host.session->IsSynchronizing() || guest.session->IsSynchronizing()); ++i) {
    hub.Advance(16);
    host.session->PollSession(false, kReasonIdle);
    guest.session->PollSession(false, kReasonIdle);
  }
  ASSERT_FALSE(host.session->IsSynchronizing());
  ASSERT_FALSE(guest.session->IsSynchronizing());
}

// A host and a guest whose sessions have finished the handshake, a second
// into the hub's clock.
class ConnectedRollbackSession : public ::testing::Test {
 protected:
  void SetUp() override {
    host.Register(1, kGuestId);
    guest.Register(2, kHostId);
    Handshake(hub, host, guest);
  }
  // Moves the clock to 1000 while the members are still being constructed, so the host's session
  // already starts at that time. The hub is declared ahead of both sides because their
  // constructors use it.
  static storefront::LocalHub& Started(storefront::LocalHub& hub) {
    hub.Advance(1000);
    return hub;
  }
  storefront::LocalHub hub;
  Side host{Started(hub), kHostId, 1};
  Side guest{hub, kGuestId, 2};
};

// The handshake takes five rounds. The first four are reported as progress and the fifth as
// kEventSynchronized, so the event at index 4 reads 4 of 5.
TEST(RollbackSession, HandshakeReportsProgressThenRunning) {
  storefront::LocalHub hub;
  hub.Advance(1000);
  Side host(hub, kHostId, 1);
  Side guest(hub, kGuestId, 2);
  host.Register(1, kGuestId);
  guest.Register(2, kHostId);
  uint32_t input = 5;
  EXPECT_EQ(host.session->SubmitLocalInput(1, &input, kInputSize), kNotSynchronized);
  uint8_t buffer[kInputSize * 2];
  EXPECT_EQ(host.session->ReadFrameInputs(buffer, sizeof buffer, nullptr), kNotSynchronized);
  Handshake(hub, host, guest);
  std::vector<int32_t> codes;
  for (const SessionEvent& e : host.game.events) codes.push_back(e.code);
  const std::vector<int32_t> expected = {kEventConnected,     kEventSynchronizing, kEventSynchronizing,
                                         kEventSynchronizing, kEventSynchronizing, kEventSynchronized,
                                         kEventRunning};
  EXPECT_EQ(codes, expected);
  EXPECT_EQ(host.game.events[0].words[0], 2);  // the guest's handle
  EXPECT_EQ(host.game.events[4].words[1], 4);
  EXPECT_EQ(host.game.events[4].words[2], 5);
  EXPECT_EQ(host.session->SubmitLocalInput(1, &input, kInputSize), kOk);
  // The session is running by now, so this refusal can only be about the handle, which was never
  // given out.
  EXPECT_EQ(host.session->SubmitLocalInput(7, &input, kInputSize), kInvalidPlayerHandle);
}

// Player numbers run from 1 to 2, so 0 and 3 are the nearest values outside on either side.
TEST(RollbackSession, RegisterChecksNumbersAndSpectatorLimits) {
  storefront::LocalHub hub;
  Side host(hub, kHostId, 1);
  RollbackPlayer player;
  player.type = kPlayerRemote;
  player.player_num = 3;
  int32_t handle = 0;
  EXPECT_EQ(host.session->RegisterPlayer(player, &handle), kPlayerOutOfRange);
  player.player_num = 0;
  EXPECT_EQ(host.session->RegisterPlayer(player, &handle), kPlayerOutOfRange);
  RollbackPlayer spectator;
  spectator.type = kPlayerSpectator;
  for (int i = 0; i < kMaxSpectators; ++i) {
    spectator.user_id = 5000 + static_cast<uint64_t>(i);
    EXPECT_EQ(host.session->RegisterPlayer(spectator, &handle), kOk);
  }
  // One more than kMaxSpectators, after every slot was filled by the loop.
  EXPECT_EQ(host.session->RegisterPlayer(spectator, &handle), kTooManySpectators);
}

TEST_F(ConnectedRollbackSession, SpectatorAfterRunningIsTooLate) {
  RollbackPlayer spectator;
  spectator.type = kPlayerSpectator;
  spectator.user_id = 77;
  int32_t handle = 0;
  EXPECT_EQ(host.session->RegisterPlayer(spectator, &handle), kSpectatorTooLate);
}

// The host may play 15 frames, 0 to 14, on predicted inputs. The sixteenth submission is refused
// and his state stays at frame 15.
TEST_F(ConnectedRollbackSession, PredictionThresholdStopsTheSideThatRunsAhead) {
  // The guest polls but plays no frame: nothing of his is ever confirmed.
  for (int32_t f = 0; f < 15; ++f) {
    hub.Advance(16);
    // The guest is polled so that the link stays alive; if he were silent, the host would be
    // dealing with an interrupted peer and not with the prediction limit.
    guest.session->PollSession(false, kReasonIdle);
    EXPECT_EQ(host.Frame(1), kOk) << f;
  }
  EXPECT_EQ(host.game.state.frame, 15);
  hub.Advance(16);
  EXPECT_EQ(host.Frame(1), kPredictionThreshold);
  EXPECT_EQ(host.game.state.frame, 15);
  // Once the guest catches up, the host goes on.
  for (int32_t f = 0; f < 15; ++f) {
    hub.Advance(16);
    guest.Frame(2);
  }
  bool moved = false;
  for (int i = 0; i < 20 && !moved; ++i) {
    hub.Advance(16);
    guest.session->PollSession(false, kReasonIdle);
    // The guest's inputs need a few ticks to arrive and be confirmed, so the host tries again on
    // each tick until one submission is taken.
    moved = host.Frame(1) == kOk;
  }
  EXPECT_TRUE(moved);
}

TEST_F(ConnectedRollbackSession, SubmitDuringARollbackIsRefused) {
  // The guest presses something the host did not predict.
  hub.SetLink(kGuestId, kHostId, {0, 100, 0, 0, 0});
  // Four ticks take 64 ms, less than the delay of 100 on the guest's packets, so the host plays
  // all four frames before the first 0xFF can reach him.
  for (int f = 0; f < 4; ++f) {
    hub.Advance(16);
    host.Frame(0);
    guest.Frame(0xFF);
  }
  host.game.submit_in_step = true;
  // The loop ends at the first load. The attempt to submit is made in the simulation that follows
  // this load, inside the same poll.
  for (int i = 0; i < 20 && host.game.loads == 0; ++i) {
    hub.Advance(16);
    host.session->PollSession(false, kReasonIdle);
  }
  ASSERT_GT(host.game.loads, 0);
  EXPECT_EQ(host.game.submit_in_step_result, kInRollback);
}

// The guest is never polled again and so sends nothing. The host reports an interruption after 750
// ms and a disconnection after 5000 ms; the event's 4250 is the time left between the two.
TEST_F(ConnectedRollbackSession, SilentPeerIsInterruptedThenDisconnected) {
  host.game.events.clear();
  const int64_t silent_since = hub.Now();
  // Zero stands for "not seen yet", which cannot clash with a real time because the fixture starts
  // the clock at 1000.
  int64_t interrupted_at = 0;
  int64_t disconnected_at = 0;
  for (int i = 0; i < 800 && disconnected_at == 0; ++i) {
    hub.Advance(10);
    host.session->PollSession(false, kReasonIdle);
    for (const SessionEvent& e : host.game.events) {
      if (e.code == kEventInterrupted && interrupted_at == 0) {
        interrupted_at = hub.Now();
        EXPECT_EQ(e.words[0], 2);
        EXPECT_EQ(e.words[1], 4250);
      }
      if (e.code == kEventDisconnected) {
        disconnected_at = hub.Now();
        EXPECT_EQ(e.words[0], 2);
      }
    }
  }
  // The guest's last packets may land shortly after the handshake.
  EXPECT_GE(interrupted_at - silent_since, 750);
  // The 50 ms of slack allow for the guest's last packets landing after `silent_since` was read
  // and for the 10 ms polling step.
  EXPECT_LE(interrupted_at - silent_since, 800);
  EXPECT_GE(disconnected_at - silent_since, 5000);
  EXPECT_LE(disconnected_at - silent_since, 5050);
  uint32_t input = 0;
  EXPECT_EQ(host.session->DropPlayer(2), kPlayerDisconnected);
  // The host can go on submitting inputs after his peer is gone.
  EXPECT_EQ(host.session->SubmitLocalInput(1, &input, kInputSize), kOk);
}

TEST(RollbackSession, StrangersAndGarbageAreDroppedAndCounted) {
  storefront::LocalHub hub;
  hub.Advance(1000);
  Side host(hub, kHostId, 1);
  Side guest(hub, kGuestId, 2);
  storefront::Client stranger(hub.MakeBackend(999));
  stranger.Init({});
  host.Register(1, kGuestId);
  guest.Register(2, kHostId);
  Handshake(hub, host, guest);
  // A well-formed sync request from someone else, and the guest's id on
  // packets no decoder should accept.
  const uint8_t sync_request[12] = {0x12, 0x34, 0, 0, kMsgSyncRequest, 0, 0, 0, 1, 0, 0, 0};
  stranger.SendP2PPacket(kHostId, sync_request, sizeof sync_request, storefront::P2PSend::kUnreliable, 1);
  // Without this acceptance the storefront might hold the stranger's packet back. With it the
  // packet reaches the session, whose own sender check has to drop it.
  host.client.AcceptP2PSessionWithUser(999);
  storefront::Client& liar = guest.client;
  std::mt19937 random(7);
  for (int i = 0; i < 200; ++i) {
    // Lengths run from 5 to 124 bytes, so each packet has the common header including its type
    // byte.
    std::vector<uint8_t> junk(5 + random() % 120);
    for (uint8_t& b : junk) b = static_cast<uint8_t>(random());
    junk[4] = static_cast<uint8_t>(3 + (i % 2) * 5);  // input or an unknown type
    liar.SendP2PPacket(kHostId, junk.data(), static_cast<uint32_t>(junk.size()), storefront::P2PSend::kUnreliable, 1);
  }
  hub.Advance(1);
  host.session->PollSession(false, kReasonIdle);
  const TransportStats* stats = host.session->transport_stats();
  EXPECT_EQ(stats->unknown_sender_dropped, 1);
  // A few of the 200 are left over because random bytes may happen to form a valid packet; the
  // fixed seed keeps the number the same on every run.
  EXPECT_GE(stats->malformed_dropped, 195);
  // The session goes on as if nothing came.
  for (int f = 0; f < 30; ++f) {
    hub.Advance(16);
    EXPECT_EQ(host.Frame(static_cast<uint32_t>(f)), kOk);
    EXPECT_EQ(guest.Frame(static_cast<uint32_t>(f * 3)), kOk);
  }
}

// Both sides play 600 frames over a poor link and settle, and then each frame's last checksum must
// be equal on both. The hub and the generators have fixed seeds, so a failure can be repeated.
TEST(RollbackSession, LossDelayAndReorderEndWithEqualChecksums) {
  storefront::LocalHub hub(42);
  hub.Advance(1000);
  const storefront::LinkConditions bad{10, 50, 10, 10, 2};
  hub.SetLink(kHostId, kGuestId, bad);
  hub.SetLink(kGuestId, kHostId, bad);
  Side host(hub, kHostId, 11, 0, 0);
  Side guest(hub, kGuestId, 22, 0, 0);
  host.Register(1, kGuestId);
  guest.Register(2, kHostId);
  Handshake(hub, host, guest);

  constexpr int32_t kFrames = 600;
  std::mt19937 pad(99);
  uint32_t host_pad = 0;
  uint32_t guest_pad = 0;
  // A frame may be refused at the prediction limit, so it takes more ticks than frames; the upper
  // bound only keeps a stalled pair from looping forever.
  for (int tick = 0; tick < 20000; ++tick) {
    if (host.game.state.frame >= kFrames && guest.game.state.frame >= kFrames) break;
    hub.Advance(16);
    // Inputs change now and then, like held buttons.
    if (pad() % 8 == 0) host_pad = pad() & 0xFFFF;
    if (pad() % 8 == 0) guest_pad = pad() & 0xFFFF;
    // A side that has reached the last frame is not called again here, so both stop at exactly 600
    // and neither has extra frames to compare.
    if (host.game.state.frame < kFrames) host.Frame(host_pad);
    if (guest.game.state.frame < kFrames) guest.Frame(guest_pad);
  }
  ASSERT_EQ(host.game.state.frame, kFrames);
  ASSERT_EQ(guest.game.state.frame, kFrames);
  // Let the last inputs arrive; idle polls roll back what was mispredicted.
  for (int i = 0; i < 300; ++i) {
    hub.Advance(16);
    host.session->PollSession(false, kReasonIdle);
    guest.session->PollSession(false, kReasonIdle);
  }
  // These three checks show that the run really met rollbacks, loss and reordering; equal
  // checksums over a quiet link would prove little.
  EXPECT_GT(host.game.loads + guest.game.loads, 0);
  EXPECT_GT(hub.counters().lost, 0);
  EXPECT_GT(hub.counters().reordered, 0);
  for (int32_t f = 0; f < kFrames; ++f) {
    // The assertion ends the test at the first frame that differs, which is where the two sides
    // parted.
    ASSERT_EQ(host.game.checksums[f], guest.game.checksums[f]) << "frame " << f;
  }
  EXPECT_EQ(TinyGame::Checksum(host.game.state), TinyGame::Checksum(guest.game.state));
  // Games that agree never hear of a desync, however bad the link.
  EXPECT_FALSE(host.game.Saw(kEventDesync));
  EXPECT_FALSE(guest.game.Saw(kEventDesync));
  auto* host_backend = static_cast<Peer2PeerBackend*>(host.session.get());
  // Frames are numbered 0 to 599, so at least frame 598 must have been confirmed for both players.
  EXPECT_GE(host_backend->sync().last_confirmed_frame(), kFrames - 2);
}

// The handshake carries each side's set-up digests: the same ones
// synchronise, one that differs is refused on both sides before any frame,
// with the differing part named, and the link never runs.
TEST(RollbackSession, SetupDigestsMustMatchBeforeTheFirstFrame) {
  // `differs` is a mask with one bit for each part: digest 1 gives 2, and digests 0 and 2 together
  // give 1 + 4 = 5. Lists of different lengths give 0xFF.
  struct Case {
    std::vector<uint64_t> host, guest;
    int32_t differs;  // -1: they synchronise
  };
  const std::vector<Case> cases = {
      {{11, 22, 33}, {11, 22, 33}, -1},
      {{11, 22, 33}, {11, 99, 33}, 2},
      {{11, 22, 33}, {10, 22, 34}, 5},
      {{11, 22, 33}, {11, 22}, 0xFF},
  };
  for (const Case& c : cases) {
    storefront::LocalHub hub;
    hub.Advance(1000);
    Side host(hub, kHostId, 1, 0, 0, c.host);
    Side guest(hub, kGuestId, 2, 0, 0, c.guest);
    host.Register(1, kGuestId);
    guest.Register(2, kHostId);
    // Handshake cannot be used here because it asserts that both sides finish, which a mismatch
    // must prevent.
    for (int i = 0; i < 1000 && (host.session->IsSynchronizing() || guest.session->IsSynchronizing()); ++i) {
      hub.Advance(16);
      host.session->PollSession(false, kReasonIdle);
      guest.session->PollSession(false, kReasonIdle);
    }
    if (c.differs < 0) {
      EXPECT_FALSE(host.session->IsSynchronizing());
      EXPECT_FALSE(guest.session->IsSynchronizing());
      EXPECT_FALSE(host.game.Saw(kEventSetupMismatch));
      continue;
    }
    EXPECT_TRUE(host.session->IsSynchronizing()) << c.differs;
    EXPECT_TRUE(guest.session->IsSynchronizing()) << c.differs;
    for (const TinyGame* game : {&host.game, &guest.game}) {
      int32_t reports = 0;
      for (const SessionEvent& e : game->events) {
        if (e.code != kEventSetupMismatch) continue;
        ++reports;
        EXPECT_EQ(e.words[1], c.differs);
      }
      // The loop above kept polling for 1000 ticks after a mismatch, so a count of 1 also shows
      // that later polls do not report it again.
      EXPECT_EQ(reports, 1) << "reported once, on each side";
      EXPECT_FALSE(game->Saw(kEventRunning));
    }
  }
}

// Both players report confirmed frames' checksums; when one side's state
// parts from the other's, both stop at the first reported frame after it
// with a desync naming it, once, and write their own state of that frame.
TEST(RollbackSession, PartedStatesRaiseADesyncAtTheFirstReportedFrame) {
  storefront::LocalHub hub(7);
  hub.Advance(1000);
  const storefront::LinkConditions late{0, 30, 0, 0, 0};
  hub.SetLink(kHostId, kGuestId, late);
  hub.SetLink(kGuestId, kHostId, late);
  Side host(hub, kHostId, 1);
  Side guest(hub, kGuestId, 2);
  guest.game.corrupt_at = 25;
  host.Register(1, kGuestId);
  guest.Register(2, kHostId);
  Handshake(hub, host, guest);
  std::mt19937 pad(5);
  for (int tick = 0; tick < 400; ++tick) {
    hub.Advance(16);
    // Host and guest take turns drawing from one generator, so their inputs differ and rollbacks
    // are likely over the delayed link.
    host.Frame(pad() & 0xFF);
    guest.Frame(pad() & 0xFF);
  }
  for (const TinyGame* game : {&host.game, &guest.game}) {
    int32_t desyncs = 0;
    for (const SessionEvent& e : game->events) {
      if (e.code != kEventDesync) continue;
      ++desyncs;
      // The state at the start of frame 30 is the first reported one that
      // holds frame 25's fault.
      EXPECT_EQ(e.words[0], 30);
      // The two words are the checksums that were compared, so they must differ.
      EXPECT_NE(e.words[1], e.words[2]);
    }
    EXPECT_EQ(desyncs, 1);
    ASSERT_EQ(game->logged.size(), 1u);
    // The name carries the frame padded to four digits and the side's own tag, as in
    // state-0030-host.log.
    EXPECT_NE(game->logged[0].find("/state-0030-" + std::string(game == &host.game ? "host" : "guest") + ".log"),
              std::string::npos)
        << game->logged[0];
  }
}

// The peer is a bare client without a session, so the only packets are the host's own, and the
// first to arrive measures the delay. With a latency of 100 it must take between 66 and 100 ms.
TEST(RollbackSession, SendLatencySwitchDelaysEveryMessage) {
  storefront::LocalHub hub;
  hub.Advance(1000);
  Side host(hub, kHostId, 1, 100, 0);
  storefront::Client peer(hub.MakeBackend(kGuestId));
  peer.Init({});
  peer.AcceptP2PSessionWithUser(kHostId);
  RollbackPlayer remote;
  remote.type = kPlayerRemote;
  remote.player_num = 2;
  remote.user_id = kGuestId;
  int32_t handle = 0;
  ASSERT_EQ(host.session->RegisterPlayer(remote, &handle), kOk);
  uint32_t size = 0;
  int waited = 0;
  while (!peer.IsP2PPacketAvailable(&size, kRollbackChannel) && waited < 200) {
    // The clock moves 1 ms at a time, so `waited` is the delay in milliseconds. The host is polled
    // on each step because held messages go out from there.
    hub.Advance(1);
    ++waited;
    host.session->PollSession(false, kReasonIdle);
  }
  EXPECT_GE(waited, 66);
  EXPECT_LE(waited, 100);
}

// Dropping the local player ends the match with the other one: the event names handle 2, and
// dropping that handle afterwards finds it already disconnected.
TEST_F(ConnectedRollbackSession, DroppingTheLocalPlayerDisconnectsTheRemoteQueue) {
  host.game.events.clear();
  EXPECT_EQ(host.session->DropPlayer(1), kOk);
  ASSERT_EQ(host.game.events.size(), 1u);
  EXPECT_EQ(host.game.events[0].code, kEventDisconnected);
  EXPECT_EQ(host.game.events[0].words[0], 2);
  EXPECT_EQ(host.session->DropPlayer(2), kPlayerDisconnected);
  EXPECT_EQ(host.session->DropPlayer(9), kInvalidPlayerHandle);
  // The guest hears of it through the disconnect request on the next input.
  uint32_t input = 0;
  // The request travels in an input message, so the host has to submit an input before the guest
  // can learn of the drop.
  host.session->SubmitLocalInput(1, &input, kInputSize);
  for (int i = 0; i < 20 && !guest.game.Saw(kEventDisconnected); ++i) {
    hub.Advance(16);
    guest.session->PollSession(false, kReasonIdle);
  }
  EXPECT_TRUE(guest.game.Saw(kEventDisconnected));
}

// A session needs a source of random numbers and an input size from 1 to 17 bytes. Refusals return
// null, and 0 and 18 are the nearest sizes outside the range.
TEST(RollbackSession, StartRefusesAnIncompleteEnvironment) {
  storefront::LocalHub hub;
  storefront::Client client(hub.MakeBackend(1));
  SessionEnvironment environment;
  environment.storefront = &client;
  environment.now_ms = [] { return int64_t{0}; };
  EXPECT_EQ(StartPeerToPeerSession({}, environment, "x", 0, 4), nullptr);  // no random
  // A constant is enough, since no handshake is played here.
  environment.random = [] { return 4u; };
  EXPECT_EQ(StartPeerToPeerSession({}, environment, "x", 0, 18), nullptr);
  EXPECT_EQ(StartPeerToPeerSession({}, environment, "x", 0, 0), nullptr);
  EXPECT_NE(StartPeerToPeerSession({}, environment, "x", 0, 17), nullptr);
}

}  // namespace
}  // namespace rollback
