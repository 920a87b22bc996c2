// Public header of src/battle (namespace battle).
// The battle's side of an online battle: the glue between the rollback
// session and the battle. It starts a session (peer-to-peer, spectator or
// self-test), hands the session the battle's save-all and load-all as its
// state callbacks and the battle step as its advance, packs each local pad
// into the 16-byte input of a frame, turns session events into the peer
// table the network screens show, and closes everything at the end.
//
// One session at a time, reached through these calls only. Game thread only.
//
// How a battle uses it: the shell starts a session once the battle exists;
// then, once per displayed frame, the frame loop asks NetBattle_IsWaitFrame
// (the machine that runs ahead skips an update) and the battle scene calls
// NetBattle_Idle and NetBattle_AddAndSyncInput, which steps the battle when
// both players' inputs of the frame are known. A rollback happens inside it:
// load, re-simulated steps (step mode 2), rollback finished.
//
// The frame's input (16 bytes a player, big-endian words): word 0 the numpad
// direction, word 1 the pad word (bits 0 and 1 the training's function
// buttons, bit 2 the start button held), word 2 the held attack bits under
// the player's button settings, byte 12 the network flag byte, byte 13 the
// keyboard player's key direction and byte 14 the attack bits of his keys
// (0 when none is down or the player's pad has no keyboard), byte 15 zero.
// The glue turns both sides' words into the frame's input the battle reads
// (NetBattle_FrameInput), the one way in a straight battle's pads take, and
// from the flag byte whether the computer plays the side
// (kNetInputCpuFlag). A room member who only watches (room match, seat
// below 0) adds an all-zero input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "battle/records/frame_input.h"
#include "rollback/rollback.h"

namespace rollback {
class SyncTestBackend;
}
#include <functional>

namespace battle {

class CBtlInputDisp;

// ---- constants the online flows rely on ----
inline constexpr int32_t kNetBattleInputSize = 16;
inline constexpr uint16_t kNetBattleDefaultPort = 3658;
inline constexpr int32_t kNetBattleDropTimeoutMs = 8000;
inline constexpr int32_t kNetBattleDropNoticeMs = 1000;
inline constexpr int32_t kNetBattleSyncTimeoutMs = 3000;
inline constexpr int32_t kNetBattlePeerEntries = 64;
// The per-frame step's result while no frame was simulated.
inline constexpr int32_t kNetBattleWaiting = 0x7fffffff;
// The flag byte's bit for a side the computer plays: the CPU that plays it
// runs on every machine from that side's own words, so its decisions never
// need to travel and the other machines never mispredict them.
inline constexpr uint8_t kNetInputCpuFlag = 0x01;
// The pad word's bits, and the key bytes' places.
inline constexpr uint32_t kNetPadFunctionBits = 0x03;
inline constexpr uint32_t kNetPadStartBit = 0x04;
inline constexpr int32_t kNetKeyDirectionByte = 13;
inline constexpr int32_t kNetKeyButtonsByte = 14;
// Attacks A to D: the attack bits a word carries.
inline constexpr int32_t kNetAttackButtons = 4;

// One row of the connection table the network screens display.
struct RollbackPeerEntry {
  enum Kind : int32_t { kLocal = 0, kRemote = 1, kSpectatorLink = 2 };
  enum State : int32_t { kInitial = 0, kConnected = 1, kRunning = 2, kDisconnected = 3, kInterrupted = 4 };
  uint8_t in_use = 0;
  int32_t kind = kLocal;
  int32_t handle = -1;
  int32_t state = kInitial;
  int32_t progress = 0;          // synchronisation, percent
  int32_t interrupt_timeout = 0; // ms
  int64_t interrupt_time = 0;    // ms clock of the interruption
  uint16_t port = 0;
  uint64_t user_id = 0;
  // A spectator link refused because its battle would be set up otherwise:
  // the digests that differ, a bit each (0: none).
  int32_t setup_differs = 0;
};

// What a session start needs beyond the players.
// The room of one saved frame: the snapshot (a full effect pool copied as
// it lies is about 6 MB) and the image beside it (about 3 MB). Only the
// bytes written become resident.
inline constexpr size_t kNetBattleSaveBufferSize = 12u * 1024u * 1024u;

struct NetBattleStartOptions {
  // The storefront client, clock and random of a peer-to-peer or spectator
  // session (unused by the self-test).
  rollback::SessionEnvironment environment;
  // Frames between the self-test's checks (1 to 15).
  int32_t check_distance = 1;
  // Where the self-test writes the two states of a mismatched frame (empty:
  // nowhere).
  std::string sync_log_folder;
  // Both sides' pads are read each frame (the self-test, where both players
  // sit at this machine).
  bool both_sides_local = false;
  // The sides this machine gives to the computer (bit 0 side 0, bit 1 side
  // 1): their input words carry kNetInputCpuFlag and no pad.
  int32_t cpu_sides = 0;
  // Every saved frame keeps its image and checksum (NetBattle_SavedChecksum
  // answers for each frame). Otherwise only the frames peers compare do:
  // every rollback::kChecksumInterval-th, all of them in a self-test.
  bool checksum_every_frame = false;
  // Called as each saved frame's checksum is taken (a rollback takes it
  // again), with the battle in that frame's state: what a caller wants to
  // know of the frame once it is confirmed. May be empty.
  std::function<void(int32_t frame)> on_checksum;
  // The battle plays by an online battle's rules while the session runs (a
  // peer-to-peer session's only): nobody may pause it, since a pause is one
  // machine's alone and would hold one side's battle but not the other's.
  // The battle's online word is raised at the start and lowered again when
  // the session closes, unless it was raised before.
  bool online_rules = false;
};

// Starts a session. players holds the 2 players, then `spectators`
// spectator links (a host's). With self_test a self-test session runs
// instead of a peer-to-peer one. False when a session already runs, the
// environment lacks what a network session needs, or the session refused.
bool StartRollbackSession(uint16_t local_port, const rollback::RollbackPlayer* players, int32_t spectators,
                          bool self_test, int32_t frame_delay, const NetBattleStartOptions& options);
// Watches a host's battle: `host` names the host's address, port and id.
bool StartSpectatorSession(uint16_t local_port, const rollback::RollbackPlayer& host,
                           const NetBattleStartOptions& options);
// Ends the session: peer table cleared, counters back to -1, the battle's
// network input off.
void CloseRollbackSession();
bool NetBattle_SessionActive();
rollback::Session* NetBattle_Session();

// The session's idle work (network polling), time-out 0.
void NetBattle_Idle();
// Adds this frame's local input and synchronises with the peer: 0 when the
// frame was simulated, kNetBattleWaiting while an input is missing (the
// battle did not advance), -1 when the session failed (a self-test found a
// mismatch).
int32_t NetBattle_AddAndSyncInput();
// Once per displayed frame while a session runs: true when this frame must
// not update the game (the machine runs ahead of its peer).
bool NetBattle_IsWaitFrame();
// Polls once with the apply-rollback flag set to `apply` (a rollback during
// this poll leaves the battle untouched when false).
void NetBattle_PollWithApply(bool apply);
void NetBattle_SetSuspend(bool suspend);
// Holds the battle at live frame `frame` (-1: no hold): the per-frame step
// then adds no input and steps nothing, while polls and rollbacks go on, so
// a run that ends there ends on a state both machines agree on.
void NetBattle_HoldAtFrame(int32_t frame);
// The battle stands at the frame it is held at.
bool NetBattle_HeldThere();
bool NetBattle_IsSynchronizing();

// ---- The input display a room's battle shares ----
// A room's battle (its set-up's network kind 2) keeps the display its
// watchers see in its network images, on every machine of the room alike,
// so that it rewinds with a rollback. Each round lists both fighters in
// play afresh; each simulated frame follows the fighters now in play (a
// tag's partner comes in on its side's rows), then steps. Nothing outside a
// room's battle.
bool NetBattle_RoomBattle();
void NetBattle_StartRoomInputDisplay();
void NetBattle_StepRoomInputDisplay();
// The display as the battle keeps it (what the watchers' overlay draws).
const CBtlInputDisp& NetBattle_RoomInputDisplay();

// 1 a live frame, 2 a re-simulated frame, 0 outside a session.
int32_t NetBattle_StepMode();
// Live frames simulated since the start (-1 after close), and the frame the
// battle is at during a rollback.
int32_t NetBattle_BattleFrame();
int32_t NetBattle_RestoredFrame();
bool NetBattle_Waiting();
// 1 (matchmaking) or 2 (room) when a player's link is disconnected, else 0.
// online_mode is the online mode of the match (1 or 2).
int32_t NetBattle_GetPeerDropState(int32_t online_mode);
const RollbackPeerEntry& NetBattle_PeerEntry(int32_t i);
int32_t NetBattle_PeerCount();
int32_t NetBattle_LocalHandle();
// The last state that is final on this machine (state n is the battle after
// n session frames): every input before it is confirmed for a player; for a
// spectator every state it reached is. -1 without a session.
int32_t NetBattle_ConfirmedFrame();
// The 64-bit checksum of the battle state at the start of `frame` as last
// saved (re-saved by a rollback); false when it is no longer kept (the last
// 64 saves are).
bool NetBattle_SavedChecksum(int32_t frame, uint64_t* checksum);
// The message of a self-test that found a mismatch (empty otherwise).
std::string NetBattle_SyncError();
// What a peer-to-peer session found wrong with the other side: a mask of
// the set-up digests that differ (0: none found), and the first confirmed
// frame whose state differs with both sides' checksums (low 32 bits).
struct NetBattleDesync {
  int32_t setup_differs = 0;
  int32_t frame = -1;
  uint32_t local_checksum = 0;
  uint32_t remote_checksum = 0;
};
NetBattleDesync NetBattle_Desync();

struct NetBattleCounters {
  int32_t saves = 0;
  int32_t loads = 0;
  int32_t frees = 0;
  int32_t live_buffers = 0;
};
NetBattleCounters NetBattle_Counters();

// Packs one player's input words into the 16-byte frame input and back.
void NetBattle_PackInput(uint32_t direction, uint32_t pad_word, uint32_t held_buttons, uint8_t flag_byte,
                         uint8_t out[kNetBattleInputSize]);
void NetBattle_UnpackInput(const uint8_t in[kNetBattleInputSize], uint32_t* direction, uint32_t* held_buttons);
// The flag byte of a player's frame input.
uint8_t NetBattle_InputFlags(const uint8_t in[kNetBattleInputSize]);
// One side's words of the frame's input (its player's pad, his keys and
// his pad's button settings), the CPU flag aside.
void NetBattle_PackSide(const BtlFrameInput& input, int32_t side, uint8_t out[kNetBattleInputSize]);
// The frame's input both sides' words (side 0's first) make: each side a
// pad of its own number under the settings pads come with, so every
// machine steps the battle on the same value, and a battle played on those
// settings fills its input lines as it does played straight.
BtlFrameInput NetBattle_FrameInput(const uint8_t inputs[kNetBattleInputSize * 2]);

struct NetBattleGlue {
  // Buffers the session gave back, each kNetBattleSaveBufferSize long, for the
  // next saves: a save per frame that allocated its own buffer cost more
  // than hashing it. Declared before the session, which hands its buffers
  // back here when it goes.
  std::vector<std::unique_ptr<uint8_t[]>> spare_saves;
  std::unique_ptr<rollback::Session> session;
  rollback::SyncTestBackend* self_test = nullptr;  // the session, when it is a self-test
  RollbackPeerEntry peers[kNetBattlePeerEntries];
  int32_t peer_count = 0;
  int32_t local_handle = -1;
  bool both_sides_local = false;
  int32_t cpu_sides = 0;
  bool checksum_every_frame = false;
  int32_t battle_frame = -1;
  int32_t restored_frame = -1;
  bool apply_rollback = true;
  bool suspend = false;
  bool session_active = false;
  int32_t step_mode = 0;
  bool waiting = false;
  NetBattleCounters counters;
  rollback::FrameWaitThrottle throttle;
  rollback::RollbackStats stats;
  std::function<int64_t()> now_ms;
  std::function<void(int32_t frame)> on_checksum;
  // Where a spectator's frames are written to be hashed.
  std::vector<uint8_t> scratch;
  // The checksum of each save by frame, the last kSavedChecksums of them.
  struct SavedSum {
    int32_t frame = -1;
    uint64_t checksum = 0;
  };
  static constexpr int32_t kSavedChecksums = 64;
  SavedSum sums[kSavedChecksums];
  bool spectator = false;
  int32_t spectated_frames = 0;
  int32_t hold_at = -1;
  NetBattleDesync desync;
  // The session raised the battle's online word (online_rules).
  bool raised_online = false;
};

}  // namespace battle
