// Public header of src/rollback (namespace rollback).
// The rollback session: both machines run the same deterministic battle; each
// adds its own input at once, predicts the other's, and when the real remote
// input arrives and differs from the prediction, loads the last correct frame
// and steps forward again inside one displayed frame.
//
// How the game uses it (all on the game thread):
//   1. Fill a SessionCallbacks record and a SessionEnvironment, and call
//      StartPeerToPeerSession. The session keeps its own copy of both.
//   2. RegisterPlayer for the local player (type 0) and the remote one
//      (type 1). The session then handshakes over the storefront's channel 1
//      during PollSession; events 1000-1003 report progress, 1003 = running.
//   3. Every frame: PollSession(false, 0) when idle; SubmitLocalInput; then
//      ReadFrameInputs, simulate one frame, EndFrame. A rollback calls
//      load_game_state once and advance_frame once per frame to re-simulate,
//      from inside PollSession or EndFrame; advance_frame reads with
//      ReadFrameInputs and ends with EndFrame, exactly like a normal frame.
//   4. Ask the session's FrameWaitThrottle once per displayed frame whether
//      this is a wait frame (the machine that runs ahead skips an update).
//   5. Delete the session; every saved state goes back through free_buffer.
//
// Nothing here is process-wide: clock, sleep, random, the storefront client,
// the throttle and the statistics come in per session, so a host, a guest and
// a spectator can run side by side in one process.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace storefront {
class Client;
}

namespace rollback {

// Bytes of one frame's input for both players together (2 x up to 17).
constexpr int32_t kMaxInputBytes = 34;
constexpr int32_t kMaxInputBytesPerPlayer = kMaxInputBytes / 2;
constexpr int32_t kMaxPlayers = 2;
constexpr int32_t kMaxSpectators = 32;
constexpr int32_t kSpectatorHandleBase = 1000;
// The storefront channel every rollback message travels on (unreliable).
constexpr int32_t kRollbackChannel = 1;
// Confirmed frames between two checksum reports.
constexpr int32_t kChecksumInterval = 10;

// What operations answer. Problems are reported only through these.
enum SessionResult : int32_t {
  kOk = 0,
  kFrameLost = -1,             // spectator: the host is more than 64 frames ahead
  kNoSession = 1,              // only from wrappers holding no session
  kInvalidPlayerHandle = 2,
  kPlayerOutOfRange = 3,
  kPredictionThreshold = 4,    // 15 frames past the last confirmed one
  kNotSupported = 5,
  kNotSynchronized = 6,
  kInRollback = 7,
  kPlayerDisconnected = 9,
  kTooManySpectators = 10,
  kSpectatorTooLate = 11,      // spectators join only while synchronising
};

// Events the session reports to the game through on_event.
enum SessionEventCode : int32_t {
  kEventConnected = 1000,          // words[0] handle
  kEventSynchronizing = 1001,      // handle, round trips done, round trips in total
  kEventSynchronized = 1002,       // handle
  kEventRunning = 1003,            // every link synchronised: inputs may be added
  kEventDisconnected = 1004,       // handle
  kEventTimeSync = 1005,           // never raised: wait frames go to the throttle
  kEventInterrupted = 1006,        // handle, ms left before the disconnect
  kEventResumed = 1007,            // handle
  // The peer's battle is set up otherwise (before the first frame): handle,
  // a bit per set-up digest that differs (all bits when the peer sends
  // another number of them). The link is not synchronised.
  kEventSetupMismatch = 1008,
  // A confirmed frame's state differs between the two machines: the frame,
  // the low 32 bits of this side's checksum and of the peer's. Raised once;
  // the battles have parted and nothing after that frame can be trusted.
  kEventDesync = 1009,
};

struct SessionEvent {
  int32_t code = 0;
  int32_t words[3] = {0, 0, 0};
};

// Why a saved frame is being loaded (passed through to load_game_state).
enum RollbackReason : int32_t {
  kReasonIdle = 0,          // from an idle PollSession
  kReasonEndFrame = 1,      // from the poll at the end of a frame
  kReasonDisconnect = 2,    // a player dropped: back to his last confirmed frame
  kReasonSelfTest = -1,     // the self-test session's check
};

// The game's side of the session, copied into the session at construction.
// Every callback runs synchronously inside a session operation on the game
// thread. The state callbacks know nothing about the battle: a state is an
// opaque buffer the game allocates, fills and frees.
struct SessionCallbacks {
  // Called once at construction with the game's name. Result unused.
  std::function<bool(const char* game)> begin_game;
  // Save the whole game state as it is at the start of `frame`: allocate a
  // buffer, fill it, hand back buffer, length and a checksum of the bytes.
  std::function<bool(uint8_t** buffer, int32_t* length, int32_t* checksum, int32_t frame)> save_game_state;
  // Restore a state saved earlier. frames_back counts the frames undone.
  std::function<bool(const uint8_t* buffer, int32_t length, int32_t frames_back, int32_t reason)> load_game_state;
  // After every rollback, once the present frame is reached again. May be empty.
  std::function<void()> rollback_finished;
  // Write a state to a log file; only the self-test session calls it. May be empty.
  std::function<bool(const char* file_name, const uint8_t* buffer, int32_t length)> log_game_state;
  // What differs between a frame's saved state and its re-simulated one,
  // in lines a reader can act on; only the self-test session calls it. May
  // be empty.
  std::function<std::string(const uint8_t* original, int32_t original_length, const uint8_t* replay,
                            int32_t replay_length)>
      describe_mismatch;
  // Release a buffer from save_game_state (also called with null for empty
  // slots when the session ends).
  std::function<void(uint8_t* buffer)> free_buffer;
  // Re-simulate one frame during a rollback: ReadFrameInputs, simulate,
  // EndFrame. flags are always 0. Must not call PollSession.
  std::function<bool(int32_t flags)> advance_frame;
  // A session event (the codes above).
  std::function<bool(const SessionEvent& event)> on_event;
};

// Spreads wait frames over the coming frames when this machine runs ahead
// of its peer. One per battle; the session feeds it, the frame step asks it.
class FrameWaitThrottle {
 public:
  // A recommendation of n wait frames (0 continues the current series with
  // half of it). A smaller one than the current is averaged with it.
  void Set(uint32_t frames);
  // Once per displayed frame: true when this frame must not update the game.
  bool Tick();
  void Reset();
  uint32_t recommendation() const { return recommendation_; }
  int32_t wait_frames_left() const { return wait_frames_left_; }

 private:
  uint32_t recommendation_ = 0;
  int32_t wait_frames_left_ = 0;
  int32_t interval_ = 0;
  int32_t countdown_ = 0;
};

// Rollback counts for the battle's debug overlay: every rollback adds its
// frame count; WindowTick once per displayed frame folds the window.
struct RollbackStats {
  int32_t average = 0;      // frames per rollback
  int32_t total = 0;        // frames re-simulated in the current window
  int32_t rollbacks = 0;    // rollbacks in the current window
  int32_t tick = 0;
  void Add(int32_t frames);
  void UpdateAverage();
  void WindowTick();
  void Restart();
  void Reset();
};

// Where the session gets time, sleep and random numbers, and what it sends
// through. All of it is the caller's; tests hand in a virtual clock.
struct SessionEnvironment {
  storefront::Client* storefront = nullptr;  // carries channel 1; required
  std::function<int64_t()> now_ms;           // required: a millisecond clock
  std::function<void(int32_t ms)> sleep_ms;  // empty: PollSession never sleeps
  std::function<uint32_t()> random;          // required
  // Test switches for bad networks on the sending side: each message waits
  // L*2/3 + (random mod L)/3 ms, and with P% one is held back for
  // random mod (10L + 1000) ms so it arrives out of order. 0 = off.
  int32_t send_latency_ms = 0;
  int32_t out_of_order_percent = 0;
  // What this side's battle is set up from (fighters, stage, rules, data,
  // the program), one digest per part in an order both sides agree on. A
  // link exchanges them in its handshake and synchronises only when the
  // peer's are the same. Empty: nothing is checked.
  std::vector<uint64_t> setup_digests;
  // Every kChecksumInterval confirmed frames each player reports its state
  // checksum to its peer; on a disagreement the session writes its own state
  // of that frame, when it still holds it, as
  // "<sync_log_folder>/state-NNNN-<sync_log_tag>.log". Empty folder: none.
  std::string sync_log_folder;
  std::string sync_log_tag = "local";
  // Shared with the frame step; null gives the session one of its own.
  FrameWaitThrottle* throttle = nullptr;
  RollbackStats* stats = nullptr;
};

// A player or spectator for RegisterPlayer.
enum PlayerType : int32_t { kPlayerLocal = 0, kPlayerRemote = 1, kPlayerSpectator = 2 };

struct RollbackPlayer {
  int32_t size = 64;
  int32_t type = kPlayerLocal;
  int32_t player_num = 1;      // from 1
  char ip_address[32] = {};    // dotted IPv4, may be empty; carried, not used
  uint16_t port = 0;
  uint64_t user_id = 0;        // the peer's storefront id: the only identity
};

struct PeerStats {
  int32_t send_queue_len = 0;      // inputs the peer has not acknowledged
  int32_t recv_queue_len = 0;      // always 0
  int32_t ping = 0;                // round trip, ms; -1 before its first measure
  int32_t kbps_sent = 0;
  int32_t local_frames_behind = 0;  // local frame advantage
  int32_t remote_frames_behind = 0; // remote frame advantage
};

// Counters of what arrived on channel 1 and was thrown away.
struct TransportStats {
  int32_t packets_received = 0;
  int32_t malformed_dropped = 0;    // failed the decoder's checks
  int32_t oversize_dropped = 0;     // larger than the receive buffer
  int32_t unknown_sender_dropped = 0;
  int32_t rejected_input = 0;       // input messages refused by an endpoint
};

// The session interface. Operations a session kind does not offer keep the
// defaults noted here.
class Session {
 public:
  virtual ~Session() = default;
  // Reads channel 1, runs the links' timers, reports events, rolls back when
  // a received input differs from its prediction and feeds the throttle.
  // Returns at once during a rollback. Sleeps 1 ms when `timeout` is set.
  virtual int32_t PollSession(bool timeout, int32_t reason) { return kOk; }
  // Adds a player (handle = player number) or a spectator (no handle).
  virtual int32_t RegisterPlayer(const RollbackPlayer& player, int32_t* handle) = 0;
  // This frame's input of a local player; 6 before 1003, 7 in a rollback,
  // 4 at the prediction threshold (the input is then not added).
  virtual int32_t SubmitLocalInput(int32_t handle, const void* bits, int32_t size) = 0;
  // Both players' inputs of the frame about to be simulated, input size
  // bytes each (at most `size` bytes are written). `disconnect_flags` (may
  // be null) gets a bit per player whose input is zero because he left.
  virtual int32_t ReadFrameInputs(void* buffer, int32_t size, int32_t* disconnect_flags) = 0;
  // After the frame was simulated: counts and saves it, then polls.
  virtual int32_t EndFrame() { return kOk; }
  virtual int32_t SendChat(const char* text) { return kOk; }
  virtual int32_t DropPlayer(int32_t handle) { return kOk; }
  // This machine leaves before the battle's end (the run was closed): every
  // running peer is told at once. The session polls no more after it.
  // Every backend says what leaving means for it: a default would let a
  // networked backend added later leave its peers waiting out their drop
  // timer without a word.
  virtual int32_t SayLeaving() = 0;
  virtual int32_t GetPeerStats(PeerStats* stats, int32_t handle) { return kOk; }
  virtual int32_t WriteLog(const char* text) { return kOk; }
  // Frames of delay added to a player's input.
  virtual int32_t SetInputDelay(int32_t handle, int32_t frames) { return kNotSupported; }
  // Silence after which a peer counts as gone (1004), and after which the
  // game is warned (1006). 0 switches either off.
  virtual int32_t SetDropTimeout(int32_t ms) { return kNotSupported; }
  virtual int32_t SetDropNoticeStart(int32_t ms) { return kNotSupported; }
  // How long a spectator's handshake may take (0 = forever).
  virtual int32_t SetSyncTimeout(int32_t ms) { return kNotSupported; }
  virtual bool IsSynchronizing() const { return false; }
  // The throttle this session feeds (its own or the environment's).
  virtual FrameWaitThrottle* frame_wait_throttle() { return nullptr; }
  virtual const TransportStats* transport_stats() const { return nullptr; }
};

// Starts a two-player peer-to-peer session. input_size is bytes per player
// (1 to 17). Returns null, with nothing started, when the environment lacks
// its storefront, clock or random, or input_size is out of range.
std::unique_ptr<Session> StartPeerToPeerSession(const SessionCallbacks& callbacks,
                                                const SessionEnvironment& environment,
                                                const char* game, uint16_t local_port,
                                                int32_t input_size);

}  // namespace rollback
