#include "battle/net_battle.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "battle/battle_proc.h"
#include "battle/battle_state_image.h"
#include "battle/battle_words.h"
#include "battle/chara_data.h"
#include "battle/chara_input.h"
#include "battle/frame_input.h"
#include "core/byte_order.h"
#include "rollback/p2p_backend.h"
#include "rollback/peer_message.h"
#include "rollback/spectator_backend.h"
#include "rollback/sync_test_backend.h"

namespace battle {

using namespace core;

namespace {

struct NetBattleGlue {
  std::unique_ptr<rollback::Session> session;
  rollback::SyncTestBackend* self_test = nullptr;  // the session, when it is a self-test
  RollbackPeerEntry peers[kNetBattlePeerEntries];
  int32_t peer_count = 0;
  int32_t local_handle = -1;
  bool both_sides_local = false;
  int32_t cpu_sides = 0;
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
  // Where each save is written before it is copied to a buffer of its own
  // length: the image's size varies from frame to frame.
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
};

NetBattleGlue g_glue;

void ResetPeers() {
  for (RollbackPeerEntry& e : g_glue.peers) e = RollbackPeerEntry();
  g_glue.peer_count = 0;
  g_glue.local_handle = -1;
}

RollbackPeerEntry* FindPeer(int32_t handle, int32_t limit) {
  for (int32_t i = 0; i < limit && i < kNetBattlePeerEntries; ++i) {
    if (g_glue.peers[i].in_use != 0 && g_glue.peers[i].handle == handle) return &g_glue.peers[i];
  }
  return nullptr;
}

// ---- the battle's input ----

void ReadSideInput(int32_t side, uint8_t out[kNetBattleInputSize]) {
  // A side the computer plays sends the flag alone: a word that never
  // changes is never mispredicted.
  if ((g_glue.cpu_sides >> side & 1) != 0) {
    NetBattle_PackInput(0, 0, 0, kNetInputCpuFlag, out);
    return;
  }
  const BtlFrameInput& input = Btl_FrameInput();
  const BtlPlayerInput& player = input.players[side & 1];
  uint8_t held[kFramePadButtons] = {};
  for (int32_t i = 0; i < kFramePadButtons; ++i) held[i] = player.fighter.buttons[i] & 1;
  const int32_t pad = player.pad;
  // The pad's own button settings, read without the keyboard-block countdown
  // the offline reader keeps: that countdown is battle state, and only the
  // simulation may change battle state.
  const int32_t buttons = FrameInput_HeldAttackBits(input, pad, held);
  NetBattle_PackInput(player.fighter.direction, 0, static_cast<uint32_t>(buttons), 0, out);
}

// In a room match (online mode 2) a seat below 0 is a member who watches.
bool RoomWatcher() { return g_BtlSessionWords.network_kind == 2 && g_BtlProc.room_seat < 0; }

// Runs one battle frame on the frame's inputs (both players, 16 bytes each)
// and ends the session's frame.
void NetStep(const uint8_t* inputs, int32_t mode) {
  for (int32_t side = 0; side < 2; ++side) {
    const uint8_t* word = inputs + side * kNetBattleInputSize;
    uint32_t direction = 0, buttons = 0;
    NetBattle_UnpackInput(word, &direction, &buttons);
    g_BattleInput.net_direction[side] = static_cast<uint8_t>(direction);
    g_BattleInput.net_buttons[side] = static_cast<int32_t>(buttons);
    // The side's fighters are the computer's on every machine alike, taken
    // from the frame's own words (a re-simulated frame takes them again);
    // without the flag the battle's own set-up decides, as a training
    // dummy's does.
    if ((NetBattle_InputFlags(word) & kNetInputCpuFlag) != 0) {
      for (PLAYER_DATA& p : g_PlayerData) {
        if (p.exist != 0 && p.object_no == 0 && (p.side & 1) == side) p.control_kind = 1;
      }
    }
  }
  if (mode <= 2) g_glue.step_mode = mode;
  if (BtlPresenter* presenter = BtlProc_GetPresenter()) {
    presenter->SetSoundRollbackFrames(true, g_glue.battle_frame, mode == 2 ? g_glue.restored_frame : g_glue.battle_frame);
  }
  BtlProc_Run(1, 0, 0);
  if (g_glue.session) g_glue.session->EndFrame();
}

// ---- session callbacks ----

void RecordChecksum(int32_t frame, uint64_t sum) {
  if (frame < 0) return;
  NetBattleGlue::SavedSum& slot = g_glue.sums[frame % NetBattleGlue::kSavedChecksums];
  slot.frame = frame;
  slot.checksum = sum;
}

bool SaveState(uint8_t** buffer, int32_t* length, int32_t* checksum, int32_t frame) {
  *buffer = nullptr;
  *length = 0;
  *checksum = 0;
  if (g_glue.scratch.size() != kBtlStateBufferSize) g_glue.scratch.assign(kBtlStateBufferSize, 0);
  const size_t size = BtlState_Save(true, g_glue.scratch.data(), g_glue.scratch.size());
  if (size == 0) return false;
  uint8_t* copy = new (std::nothrow) uint8_t[size];
  if (copy == nullptr) return false;
  std::memcpy(copy, g_glue.scratch.data(), size);
  *buffer = copy;
  *length = static_cast<int32_t>(size);
  // A checksum of the bytes written, so that the self-test compares states
  // and not only frame numbers.
  const uint64_t sum = BtlState_Checksum(copy, size);
  *checksum = static_cast<int32_t>(static_cast<uint32_t>(sum));
  RecordChecksum(frame, sum);
  ++g_glue.counters.saves;
  ++g_glue.counters.live_buffers;
  return true;
}

bool LoadState(const uint8_t* buffer, int32_t length, int32_t frames_back, int32_t /*reason*/) {
  ++g_glue.counters.loads;
  const int32_t target = g_glue.battle_frame - frames_back;
  if (!g_glue.apply_rollback || g_glue.suspend) {
    g_glue.restored_frame = target;
    return true;
  }
  if (buffer == nullptr || length <= 0 || !BtlState_Load(true, buffer, static_cast<size_t>(length))) {
    std::fprintf(stderr, "rollback: the saved battle state of frame %d does not load\n", target);
    return false;
  }
  g_glue.restored_frame = target;
  if (BtlPresenter* presenter = BtlProc_GetPresenter()) presenter->RollbackSoundsLoaded(target);
  return true;
}

void RollbackFinished() {
  if (BtlPresenter* presenter = BtlProc_GetPresenter()) presenter->RollbackSoundsFinished();
}

bool LogState(const char* file_name, const uint8_t* buffer, int32_t length) {
  std::FILE* f = std::fopen(file_name, "wb");
  if (f == nullptr) return false;
  if (buffer != nullptr && length > 0) std::fwrite(buffer, 1, static_cast<size_t>(length), f);
  std::fclose(f);
  return true;
}

void FreeState(uint8_t* buffer) {
  if (buffer == nullptr) return;
  delete[] buffer;
  ++g_glue.counters.frees;
  --g_glue.counters.live_buffers;
}

bool AdvanceFrame(int32_t /*flags*/) {
  if (g_glue.apply_rollback && !g_glue.suspend) {
    uint8_t inputs[kNetBattleInputSize * 2] = {};
    int32_t flags = 0;
    g_glue.session->ReadFrameInputs(inputs, sizeof inputs, &flags);
    ++g_glue.restored_frame;
    NetStep(inputs, 2);
  } else {
    g_glue.session->EndFrame();
    ++g_glue.restored_frame;
  }
  return true;
}

bool OnEvent(const rollback::SessionEvent& event) {
  const int32_t handle = event.words[0];
  switch (event.code) {
    case rollback::kEventConnected:
      if (RollbackPeerEntry* e = FindPeer(handle, kNetBattlePeerEntries)) e->state = RollbackPeerEntry::kConnected;
      break;
    case rollback::kEventSynchronizing:
      if (RollbackPeerEntry* e = FindPeer(handle, g_glue.peer_count)) {
        e->progress = event.words[2] > 0 ? event.words[1] * 100 / event.words[2] : 0;
      }
      break;
    case rollback::kEventSynchronized:
      if (RollbackPeerEntry* e = FindPeer(handle, g_glue.peer_count)) e->progress = 100;
      break;
    case rollback::kEventRunning:
      // A player dropped while the others synchronised stays dropped: the
      // session runs on without him.
      for (int32_t i = 0; i < g_glue.peer_count; ++i) {
        if (g_glue.peers[i].state != RollbackPeerEntry::kDisconnected) g_glue.peers[i].state = RollbackPeerEntry::kRunning;
      }
      break;
    case rollback::kEventDisconnected:
      if (RollbackPeerEntry* e = FindPeer(handle, kNetBattlePeerEntries)) {
        if (e->kind == RollbackPeerEntry::kSpectatorLink) rollback::GlobalPeerTable().CloseByAddress(e->user_id);
        e->state = RollbackPeerEntry::kDisconnected;
      }
      break;
    case rollback::kEventInterrupted:
      if (RollbackPeerEntry* e = FindPeer(handle, g_glue.peer_count)) {
        e->interrupt_time = g_glue.now_ms ? g_glue.now_ms() : 0;
        e->interrupt_timeout = event.words[1];
        e->state = RollbackPeerEntry::kInterrupted;
      }
      break;
    case rollback::kEventResumed:
      if (RollbackPeerEntry* e = FindPeer(handle, kNetBattlePeerEntries)) e->state = RollbackPeerEntry::kRunning;
      break;
    case rollback::kEventSetupMismatch:
      g_glue.desync.setup_differs |= event.words[1] != 0 ? event.words[1] : 1;
      break;
    case rollback::kEventDesync:
      if (g_glue.desync.frame < 0) {
        g_glue.desync.frame = event.words[0];
        g_glue.desync.local_checksum = static_cast<uint32_t>(event.words[1]);
        g_glue.desync.remote_checksum = static_cast<uint32_t>(event.words[2]);
      }
      break;
    default:
      break;
  }
  return true;
}

rollback::SessionCallbacks MakeCallbacks() {
  rollback::SessionCallbacks cb;
  cb.begin_game = [](const char*) { return true; };
  cb.save_game_state = SaveState;
  cb.load_game_state = LoadState;
  cb.rollback_finished = RollbackFinished;
  cb.log_game_state = LogState;
  cb.describe_mismatch = [](const uint8_t* original, int32_t original_length, const uint8_t* replay,
                            int32_t replay_length) {
    return BtlState_DescribeDifference(true, original, static_cast<size_t>(std::max(original_length, 0)), replay,
                                       static_cast<size_t>(std::max(replay_length, 0)));
  };
  cb.free_buffer = FreeState;
  cb.advance_frame = AdvanceFrame;
  cb.on_event = OnEvent;
  return cb;
}

void ResetForStart(const NetBattleStartOptions& options) {
  g_glue.throttle.Reset();
  g_glue.stats.Reset();
  g_glue.battle_frame = 0;
  g_glue.restored_frame = 0;
  g_glue.session_active = true;
  g_glue.apply_rollback = true;
  g_glue.suspend = false;
  g_glue.step_mode = 0;
  g_glue.waiting = false;
  g_glue.counters = NetBattleCounters();
  for (NetBattleGlue::SavedSum& sum : g_glue.sums) sum = NetBattleGlue::SavedSum();
  g_glue.spectator = false;
  g_glue.spectated_frames = 0;
  g_glue.hold_at = -1;
  g_glue.desync = NetBattleDesync();
  g_glue.both_sides_local = options.both_sides_local;
  g_glue.cpu_sides = options.cpu_sides & 3;
  g_glue.now_ms = options.environment.now_ms;
  ResetPeers();
  g_glue.peer_count = 2;
  // From here on the battle takes its inputs from the session's words.
  g_BtlProc.net_input[0] = g_BtlProc.net_input[1] = 1;
  g_BattleInput.network_input = 1;
}

rollback::SessionEnvironment SharedEnvironment(const NetBattleStartOptions& options) {
  rollback::SessionEnvironment env = options.environment;
  env.throttle = &g_glue.throttle;
  env.stats = &g_glue.stats;
  return env;
}

void SetPeer(int32_t i, int32_t kind, int32_t handle, const rollback::RollbackPlayer& player, int32_t progress) {
  if (i < 0 || i >= kNetBattlePeerEntries) return;
  RollbackPeerEntry& e = g_glue.peers[i];
  e = RollbackPeerEntry();
  e.in_use = 1;
  e.kind = kind;
  e.handle = handle;
  e.progress = progress;
  e.port = player.port;
  // The peer's id is kept, so that a spectator link's disconnection closes
  // that spectator's entry of the peer message table and no other.
  e.user_id = kind == RollbackPeerEntry::kLocal ? 0 : player.user_id;
}

}  // namespace

// ---- input words ----

void NetBattle_PackInput(uint32_t direction, uint32_t pad_word, uint32_t held_buttons, uint8_t flag_byte,
                         uint8_t out[kNetBattleInputSize]) {
  std::memset(out, 0, kNetBattleInputSize);
  PutBe32(out, direction);
  PutBe32(out + 4, pad_word);
  PutBe32(out + 8, held_buttons);
  out[12] = flag_byte;
}

void NetBattle_UnpackInput(const uint8_t in[kNetBattleInputSize], uint32_t* direction, uint32_t* held_buttons) {
  *direction = GetBe32(in);
  *held_buttons = GetBe32(in + 8);
}

uint8_t NetBattle_InputFlags(const uint8_t in[kNetBattleInputSize]) { return in[12]; }

// ---- start and close ----

bool StartRollbackSession(uint16_t local_port, const rollback::RollbackPlayer* players, int32_t spectators,
                          bool self_test, int32_t frame_delay, const NetBattleStartOptions& options) {
  if (g_glue.session || players == nullptr || spectators < 0 || spectators > rollback::kMaxSpectators) return false;
  const rollback::SessionCallbacks callbacks = MakeCallbacks();
  std::unique_ptr<rollback::Session> session;
  rollback::SyncTestBackend* self_test_session = nullptr;
  if (self_test) {
    std::unique_ptr<rollback::SyncTestBackend> s =
        rollback::StartSyncTestSession(callbacks, "battle", options.check_distance);
    if (!s) return false;
    s->SetLogFolder(options.sync_log_folder);
    self_test_session = s.get();
    session = std::move(s);
  } else {
    session = rollback::StartPeerToPeerSession(callbacks, SharedEnvironment(options), "battle", local_port,
                                               kNetBattleInputSize);
    if (!session) return false;
  }
  ResetForStart(options);
  g_glue.session = std::move(session);
  g_glue.self_test = self_test_session;
  rollback::Session& s = *g_glue.session;
  s.SetDropTimeout(kNetBattleDropTimeoutMs);
  s.SetDropNoticeStart(kNetBattleDropNoticeMs);
  s.SetSyncTimeout(kNetBattleSyncTimeoutMs);
  for (int32_t i = 0; i < 2 + spectators; ++i) {
    const rollback::RollbackPlayer& p = players[i];
    int32_t handle = -1;
    if (s.RegisterPlayer(p, &handle) != rollback::kOk) {
      std::fprintf(stderr, "rollback: player %d was refused by the session\n", i + 1);
      CloseRollbackSession();
      return false;
    }
    // The session numbers spectator links from 1000 in their order.
    if (p.type == rollback::kPlayerSpectator) handle = rollback::kSpectatorHandleBase + (i - 2);
    if (p.type == rollback::kPlayerLocal) {
      SetPeer(i, RollbackPeerEntry::kLocal, handle, p, 100);
      g_glue.local_handle = handle;
      s.SetInputDelay(handle, frame_delay);
    } else {
      SetPeer(i, p.type == rollback::kPlayerRemote ? RollbackPeerEntry::kRemote : RollbackPeerEntry::kSpectatorLink,
              handle, p, 0);
    }
  }
  return true;
}

bool StartSpectatorSession(uint16_t /*local_port*/, const rollback::RollbackPlayer& host,
                           const NetBattleStartOptions& options) {
  if (g_glue.session) return false;
  rollback::SpectatorHost at;
  at.ip_address = host.ip_address;
  at.port = host.port;
  at.user_id = host.user_id;
  std::unique_ptr<rollback::Session> session =
      rollback::StartSpectatorSession(MakeCallbacks(), SharedEnvironment(options), "battle", kNetBattleInputSize, at);
  if (!session) return false;
  ResetForStart(options);
  g_glue.spectator = true;
  g_glue.local_handle = 0;
  rollback::RollbackPlayer own;
  SetPeer(0, RollbackPeerEntry::kSpectatorLink, 0, own, 100);
  g_glue.session = std::move(session);
  g_glue.session->SetDropTimeout(kNetBattleDropTimeoutMs);
  g_glue.session->SetSyncTimeout(0);
  return true;
}

void CloseRollbackSession() {
  g_glue.step_mode = 0;
  ResetPeers();
  g_glue.session.reset();
  g_glue.self_test = nullptr;
  rollback::GlobalPeerTable().Reset();
  g_glue.session_active = false;
  g_glue.battle_frame = -1;
  g_glue.restored_frame = -1;
  g_glue.apply_rollback = true;
  g_glue.suspend = false;
  g_glue.waiting = false;
  g_glue.cpu_sides = 0;
  g_glue.throttle.Reset();
  g_BtlProc.net_input[0] = g_BtlProc.net_input[1] = 0;
  g_BattleInput.network_input = 0;
  g_glue.scratch.clear();
  g_glue.scratch.shrink_to_fit();
  if (BtlPresenter* presenter = BtlProc_GetPresenter()) presenter->SetSoundRollbackFrames(false, -1, -1);
}

bool NetBattle_SessionActive() { return g_glue.session_active; }
rollback::Session* NetBattle_Session() { return g_glue.session.get(); }

// ---- per frame ----

void NetBattle_Idle() {
  if (g_glue.session) g_glue.session->PollSession(false, rollback::kReasonIdle);
}

int32_t NetBattle_AddAndSyncInput() {
  bool waiting = true;
  int32_t result = kNetBattleWaiting;
  rollback::Session* s = g_glue.session.get();
  if (s != nullptr && g_glue.hold_at >= 0 && g_glue.battle_frame >= g_glue.hold_at) {
    g_glue.waiting = false;
    return kNetBattleWaiting;
  }
  if (s != nullptr) {
    bool submitted = true;
    if (g_glue.both_sides_local) {
      for (int32_t side = 0; side < 2; ++side) {
        uint8_t input[kNetBattleInputSize];
        ReadSideInput(side, input);
        submitted = submitted && s->SubmitLocalInput(side, input, kNetBattleInputSize) == rollback::kOk;
      }
    } else if (g_glue.local_handle != -1 && !g_glue.spectator) {
      // Player numbers are handles from 1; the side is the number less one.
      const int32_t side = std::clamp(g_glue.local_handle - 1, 0, 1);
      uint8_t input[kNetBattleInputSize] = {};
      // A room member who only watches still adds a frame, with no input.
      if (!RoomWatcher()) ReadSideInput(side, input);
      submitted = s->SubmitLocalInput(g_glue.local_handle, input, kNetBattleInputSize) == rollback::kOk;
    }
    uint8_t inputs[kNetBattleInputSize * 2] = {};
    int32_t flags = 0;
    if (submitted && s->ReadFrameInputs(inputs, sizeof inputs, &flags) == rollback::kOk && !g_glue.suspend) {
      ++g_glue.battle_frame;
      NetStep(inputs, 1);
      waiting = false;
      result = 0;
      if (g_glue.spectator) {
        // Nothing saves a spectator's frames: each is final as it is stepped.
        ++g_glue.spectated_frames;
        if (g_glue.scratch.size() != kBtlStateBufferSize) g_glue.scratch.assign(kBtlStateBufferSize, 0);
        const size_t size = BtlState_Save(true, g_glue.scratch.data(), g_glue.scratch.size());
        RecordChecksum(g_glue.spectated_frames, BtlState_Checksum(g_glue.scratch.data(), size));
      }
    }
    if (g_glue.self_test != nullptr && !g_glue.self_test->sync_error().empty()) result = -1;
  }
  if (waiting && !g_glue.waiting) {
    if (BtlPresenter* presenter = BtlProc_GetPresenter()) presenter->StartNetWaitOverlay();
  }
  if (waiting) {
    if (BtlPresenter* presenter = BtlProc_GetPresenter()) presenter->DrawNetWaitOverlay();
  }
  g_glue.waiting = waiting;
  if (BtlPresenter* presenter = BtlProc_GetPresenter()) presenter->DropOldSoundRequests();
  return result;
}

bool NetBattle_IsWaitFrame() { return g_glue.session != nullptr && g_glue.throttle.Tick(); }

void NetBattle_PollWithApply(bool apply) {
  g_glue.apply_rollback = apply;
  NetBattle_Idle();
  g_glue.apply_rollback = true;
}

void NetBattle_SetSuspend(bool suspend) { g_glue.suspend = suspend; }
void NetBattle_HoldAtFrame(int32_t frame) { g_glue.hold_at = frame; }

bool NetBattle_IsSynchronizing() { return g_glue.session != nullptr && g_glue.session->IsSynchronizing(); }

int32_t NetBattle_StepMode() { return g_glue.step_mode; }
int32_t NetBattle_BattleFrame() { return g_glue.battle_frame; }
int32_t NetBattle_RestoredFrame() { return g_glue.restored_frame; }
bool NetBattle_Waiting() { return g_glue.waiting; }

int32_t NetBattle_GetPeerDropState(int32_t online_mode) {
  if (!g_glue.session_active) return 0;
  for (int32_t i = 0; i < 2; ++i) {
    const RollbackPeerEntry& e = g_glue.peers[i];
    if (e.in_use == 0 || e.handle == g_glue.local_handle || e.state != RollbackPeerEntry::kDisconnected) continue;
    if (online_mode == 1) return 1;
    if (online_mode == 2 && e.kind != RollbackPeerEntry::kSpectatorLink) return 2;
  }
  if (online_mode == 2) {
    const RollbackPeerEntry& own = g_glue.peers[0];
    if (own.in_use != 0 && own.kind == RollbackPeerEntry::kSpectatorLink &&
        own.state == RollbackPeerEntry::kDisconnected) {
      return 2;
    }
  }
  return 0;
}

const RollbackPeerEntry& NetBattle_PeerEntry(int32_t i) {
  static const RollbackPeerEntry kNone;
  return i >= 0 && i < kNetBattlePeerEntries ? g_glue.peers[i] : kNone;
}
int32_t NetBattle_PeerCount() { return g_glue.peer_count; }
int32_t NetBattle_LocalHandle() { return g_glue.local_handle; }
std::string NetBattle_SyncError() { return g_glue.self_test != nullptr ? g_glue.self_test->sync_error() : ""; }
NetBattleCounters NetBattle_Counters() { return g_glue.counters; }
NetBattleDesync NetBattle_Desync() { return g_glue.desync; }

int32_t NetBattle_ConfirmedFrame() {
  if (!g_glue.session) return -1;
  if (g_glue.spectator) return g_glue.spectated_frames;
  if (auto* p2p = dynamic_cast<rollback::Peer2PeerBackend*>(g_glue.session.get())) {
    // Every input up to the last confirmed frame is final, so is the state
    // after it (state n is the one after n frames).
    const int32_t confirmed = p2p->sync().last_confirmed_frame();
    return confirmed < 0 ? 0 : std::min(confirmed + 1, p2p->sync().frame_count());
  }
  return g_glue.battle_frame;
}

bool NetBattle_SavedChecksum(int32_t frame, uint64_t* checksum) {
  if (frame < 0) return false;
  const NetBattleGlue::SavedSum& slot = g_glue.sums[frame % NetBattleGlue::kSavedChecksums];
  if (slot.frame != frame) return false;
  *checksum = slot.checksum;
  return true;
}

}  // namespace battle
