#include "battle/net_battle.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "battle/battle_proc.h"
#include "battle/battle_state_image.h"
#include "battle/battle_words.h"
#include "battle/objects/chara_data.h"
#include "battle/input/chara_input.h"
#include "battle/records/frame_input.h"
#include "battle/base/replay_file.h"
#include "battle/replay_recorder.h"
#include "core/byte_order.h"
#include "rollback/p2p_backend.h"
#include "rollback/peer_message.h"
#include "rollback/spectator_backend.h"
#include "rollback/sync_test_backend.h"
#include "battle/battle_state.h"

namespace battle {

using namespace core;

namespace {

void ResetPeers() {
  for (RollbackPeerEntry& e : BtlState().glue.peers) e = RollbackPeerEntry();
  BtlState().glue.peer_count = 0;
  BtlState().glue.local_handle = -1;
}

RollbackPeerEntry* FindPeer(int32_t handle, int32_t limit) {
  for (int32_t i = 0; i < limit && i < kNetBattlePeerEntries; ++i) {
    if (BtlState().glue.peers[i].in_use != 0 && BtlState().glue.peers[i].handle == handle) return &BtlState().glue.peers[i];
  }
  return nullptr;
}

// ---- the battle's input ----

void ReadSideInput(int32_t side, uint8_t out[kNetBattleInputSize]) {
  // A side the computer plays sends the flag alone: a word that never
  // changes is never mispredicted.
  if ((BtlState().glue.cpu_sides >> side & 1) != 0) {
    NetBattle_PackInput(0, 0, 0, kNetInputCpuFlag, out);
    return;
  }
  NetBattle_PackSide(Btl_FrameInput(), side, out);
}

// In a room match (online mode 2) a seat below 0 is a member who watches.
bool RoomWatcher() { return BtlState().BtlSessionWords.network_kind == 2 && BtlState().BtlProc.room_seat < 0; }

// Runs one battle frame on the frame's inputs (both players, 16 bytes each)
// and ends the session's frame.
void NetStep(const uint8_t* inputs, int32_t mode) {
  for (int32_t side = 0; side < 2; ++side) {
    const uint8_t* word = inputs + side * kNetBattleInputSize;
    // The side's fighters are the computer's on every machine alike, taken
    // from the frame's own words (a re-simulated frame takes them again);
    // without the flag the battle's own set-up decides, as a training
    // dummy's does.
    if ((NetBattle_InputFlags(word) & kNetInputCpuFlag) != 0) {
      for (PLAYER_DATA& p : BtlState().PlayerData) {
        if (p.exist != 0 && p.object_no == 0 && (p.side & 1) == side) p.control_kind = 1;
      }
      // The computer's inputs are not the recorded ones: the replay plays
      // the side by the computer again, as an offline match's does.
      if (ReplayRec_IsRecording()) Replay_GetHeader().players[side].kind = 1;
    }
  }
  if (mode <= 2) BtlState().glue.step_mode = mode;
  if (BtlSounds* presenter = BtlProc_GetSounds()) {
    presenter->SetSoundRollbackFrames(true, BtlState().glue.battle_frame, mode == 2 ? BtlState().glue.restored_frame : BtlState().glue.battle_frame);
  }
  // The step reads the frame's input the words make, as a straight battle
  // reads its pads'; around it the scene keeps its own pads' (this
  // machine's next words are read from them).
  const BtlFrameInput pads = Btl_FrameInput();
  BtlFrameInput frame = NetBattle_FrameInput(inputs);
  // The pause and the training's reset are this machine's own keys: they
  // open its menus and travel in no word.
  for (int32_t side = 0; side < 2; ++side) {
    frame.players[side].menu = pads.players[side].menu;
    frame.players[side].reset_button = pads.players[side].reset_button;
  }
  Btl_SetFrameInput(frame);
  BtlProc_Run(1, 0, 0);
  Btl_SetFrameInput(pads);
  if (BtlState().glue.session) BtlState().glue.session->EndFrame();
}

// ---- session callbacks ----

void RecordChecksum(int32_t frame, uint64_t sum) {
  if (frame < 0) return;
  NetBattleGlue::SavedSum& slot = BtlState().glue.sums[frame % NetBattleGlue::kSavedChecksums];
  slot.frame = frame;
  slot.checksum = sum;
  if (BtlState().glue.on_checksum) BtlState().glue.on_checksum(frame);
}

// A saved frame is the battle's snapshot, then, on the frames whose
// checksum someone reads, the image the checksum is taken of: peers compare
// images, and the snapshot holds addresses of this process.
bool ChecksumWanted(int32_t frame) {
  const NetBattleGlue& g = BtlState().glue;
  return g.self_test != nullptr || g.checksum_every_frame || g.spectator || frame % rollback::kChecksumInterval == 0;
}

// The image part of a saved frame (empty when the frame kept none).
std::pair<const uint8_t*, size_t> ImagePart(const uint8_t* buffer, int32_t length) {
  if (buffer == nullptr || length <= 0) return {nullptr, 0};
  const size_t snapshot = BtlSnapshot_Size(buffer, static_cast<size_t>(length));
  if (snapshot == 0) return {nullptr, 0};
  return {buffer + snapshot, static_cast<size_t>(length) - snapshot};
}

bool SaveState(uint8_t** buffer, int32_t* length, int32_t* checksum, int32_t frame) {
  *buffer = nullptr;
  *length = 0;
  *checksum = 0;
  std::vector<std::unique_ptr<uint8_t[]>>& spare = BtlState().glue.spare_saves;
  std::unique_ptr<uint8_t[]> copy;
  if (!spare.empty()) {
    copy = std::move(spare.back());
    spare.pop_back();
  } else {
    // Left uninitialised: a save writes the bytes it hands on, and a
    // buffer's unused tail never becomes resident.
    copy.reset(new (std::nothrow) uint8_t[kNetBattleSaveBufferSize]);
    if (copy == nullptr) return false;
  }
  size_t size = BtlSnapshot_Save(true, copy.get(), kNetBattleSaveBufferSize);
  if (size != 0 && ChecksumWanted(frame)) {
    // A checksum of the image, so that the self-test compares states and
    // not only frame numbers, and peers compare the same bytes.
    uint64_t sum = 0;
    const size_t image = BtlState_SaveAndChecksum(true, copy.get() + size, kNetBattleSaveBufferSize - size, &sum);
    if (image != 0) {
      *checksum = static_cast<int32_t>(static_cast<uint32_t>(sum));
      RecordChecksum(frame, sum);
    }
    size = image != 0 ? size + image : 0;
  }
  if (size == 0) {
    spare.push_back(std::move(copy));
    return false;
  }
  *buffer = copy.release();
  *length = static_cast<int32_t>(size);
  ++BtlState().glue.counters.saves;
  ++BtlState().glue.counters.live_buffers;
  return true;
}

bool LoadState(const uint8_t* buffer, int32_t length, int32_t frames_back, int32_t /*reason*/) {
  ++BtlState().glue.counters.loads;
  const int32_t target = BtlState().glue.battle_frame - frames_back;
  if (!BtlState().glue.apply_rollback || BtlState().glue.suspend) {
    BtlState().glue.restored_frame = target;
    return true;
  }
  if (buffer == nullptr || length <= 0 || !BtlSnapshot_Load(true, buffer, static_cast<size_t>(length))) {
    std::fprintf(stderr, "rollback: the saved battle state of frame %d does not load\n", target);
    return false;
  }
  BtlState().glue.restored_frame = target;
  if (BtlSounds* presenter = BtlProc_GetSounds()) presenter->RollbackSoundsLoaded(target);
  return true;
}

void RollbackFinished() {
  if (BtlSounds* presenter = BtlProc_GetSounds()) presenter->RollbackSoundsFinished();
}

// A log holds the frame's image, which tools and the other side can read.
bool LogState(const char* file_name, const uint8_t* buffer, int32_t length) {
  std::FILE* f = std::fopen(file_name, "wb");
  bool written = f != nullptr;
  const auto [image, size] = ImagePart(buffer, length);
  if (written && image != nullptr && size > 0) written = std::fwrite(image, 1, size, f) == size;
  if (f != nullptr && std::fclose(f) != 0) written = false;
  // The messages that name the log are printed all the same: say it is not there.
  if (!written) std::fprintf(stderr, "rollback: the state log %s could not be written\n", file_name);
  return written;
}

void FreeState(uint8_t* buffer) {
  if (buffer == nullptr) return;
  BtlState().glue.spare_saves.emplace_back(buffer);
  ++BtlState().glue.counters.frees;
  --BtlState().glue.counters.live_buffers;
}

bool AdvanceFrame(int32_t /*flags*/) {
  if (BtlState().glue.apply_rollback && !BtlState().glue.suspend) {
    uint8_t inputs[kNetBattleInputSize * 2] = {};
    int32_t flags = 0;
    BtlState().glue.session->ReadFrameInputs(inputs, sizeof inputs, &flags);
    ++BtlState().glue.restored_frame;
    NetStep(inputs, 2);
  } else {
    BtlState().glue.session->EndFrame();
    ++BtlState().glue.restored_frame;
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
      if (RollbackPeerEntry* e = FindPeer(handle, BtlState().glue.peer_count)) {
        e->progress = event.words[2] > 0 ? event.words[1] * 100 / event.words[2] : 0;
      }
      break;
    case rollback::kEventSynchronized:
      if (RollbackPeerEntry* e = FindPeer(handle, BtlState().glue.peer_count)) e->progress = 100;
      break;
    case rollback::kEventRunning:
      // A player dropped while the others synchronised stays dropped: the
      // session runs on without him.
      for (int32_t i = 0; i < BtlState().glue.peer_count; ++i) {
        if (BtlState().glue.peers[i].state != RollbackPeerEntry::kDisconnected) BtlState().glue.peers[i].state = RollbackPeerEntry::kRunning;
      }
      break;
    case rollback::kEventDisconnected:
      if (RollbackPeerEntry* e = FindPeer(handle, kNetBattlePeerEntries)) {
        if (e->kind == RollbackPeerEntry::kSpectatorLink) rollback::GlobalPeerTable().CloseByAddress(e->user_id);
        e->state = RollbackPeerEntry::kDisconnected;
      }
      break;
    // A link that is gone stays gone: no later word on it brings it back.
    case rollback::kEventInterrupted:
      if (RollbackPeerEntry* e = FindPeer(handle, BtlState().glue.peer_count);
          e != nullptr && e->state != RollbackPeerEntry::kDisconnected) {
        e->interrupt_time = BtlState().glue.now_ms ? BtlState().glue.now_ms() : 0;
        e->interrupt_timeout = event.words[1];
        e->state = RollbackPeerEntry::kInterrupted;
      }
      break;
    case rollback::kEventResumed:
      if (RollbackPeerEntry* e = FindPeer(handle, kNetBattlePeerEntries);
          e != nullptr && e->state != RollbackPeerEntry::kDisconnected) {
        e->state = RollbackPeerEntry::kRunning;
      }
      break;
    case rollback::kEventSetupMismatch: {
      const int32_t differs = event.words[1] != 0 ? event.words[1] : 1;
      // A host's spectator link set up otherwise is that spectator's
      // trouble alone; the session drops it and the battle goes on.
      RollbackPeerEntry* e = BtlState().glue.spectator ? nullptr : FindPeer(handle, kNetBattlePeerEntries);
      if (e != nullptr && e->kind == RollbackPeerEntry::kSpectatorLink) {
        e->setup_differs |= differs;
      } else {
        BtlState().glue.desync.setup_differs |= differs;
      }
      break;
    }
    case rollback::kEventDesync:
      if (BtlState().glue.desync.frame < 0) {
        BtlState().glue.desync.frame = event.words[0];
        BtlState().glue.desync.local_checksum = static_cast<uint32_t>(event.words[1]);
        BtlState().glue.desync.remote_checksum = static_cast<uint32_t>(event.words[2]);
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
    const auto [a, a_size] = ImagePart(original, original_length);
    const auto [b, b_size] = ImagePart(replay, replay_length);
    return BtlState_DescribeDifference(true, a, a_size, b, b_size);
  };
  cb.free_buffer = FreeState;
  cb.advance_frame = AdvanceFrame;
  cb.on_event = OnEvent;
  return cb;
}

void ResetForStart(const NetBattleStartOptions& options) {
  BtlState().glue.throttle.Reset();
  BtlState().glue.stats.Reset();
  BtlState().glue.battle_frame = 0;
  BtlState().glue.restored_frame = 0;
  BtlState().glue.session_active = true;
  BtlState().glue.apply_rollback = true;
  BtlState().glue.suspend = false;
  BtlState().glue.step_mode = 0;
  BtlState().glue.waiting = false;
  BtlState().glue.counters = NetBattleCounters();
  for (NetBattleGlue::SavedSum& sum : BtlState().glue.sums) sum = NetBattleGlue::SavedSum();
  BtlState().glue.spectator = false;
  BtlState().glue.spectated_frames = 0;
  BtlState().glue.hold_at = -1;
  BtlState().glue.desync = NetBattleDesync();
  BtlState().glue.both_sides_local = options.both_sides_local;
  BtlState().glue.cpu_sides = options.cpu_sides & 3;
  BtlState().glue.checksum_every_frame = options.checksum_every_frame;
  BtlState().glue.now_ms = options.environment.now_ms;
  BtlState().glue.on_checksum = options.on_checksum;
  ResetPeers();
  BtlState().glue.peer_count = 2;
}

rollback::SessionEnvironment SharedEnvironment(const NetBattleStartOptions& options) {
  rollback::SessionEnvironment env = options.environment;
  env.throttle = &BtlState().glue.throttle;
  env.stats = &BtlState().glue.stats;
  return env;
}

void SetPeer(int32_t i, int32_t kind, int32_t handle, const rollback::RollbackPlayer& player, int32_t progress) {
  if (i < 0 || i >= kNetBattlePeerEntries) return;
  RollbackPeerEntry& e = BtlState().glue.peers[i];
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

namespace {

// A numpad direction from a peer: anything else is no direction at all
// (the input history shifts by it).
uint8_t PeerDirection(uint32_t direction) { return direction <= 9 ? static_cast<uint8_t>(direction) : 0; }

}  // namespace

void NetBattle_PackSide(const BtlFrameInput& input, int32_t side, uint8_t out[kNetBattleInputSize]) {
  const BtlPlayerInput& player = input.players[side & 1];
  // What a side's delay line takes of the pad (its first buttons), under
  // the pad's own button settings; a player without a pad presses none, as
  // the battle reads him offline.
  uint8_t held[kFramePadButtons] = {};
  for (int32_t i = 0; i < kSideLineButtons; ++i) held[i] = player.fighter.buttons[i] & kFrameButtonHeld;
  const int32_t pad = player.pad;
  const int32_t buttons = pad >= 0 ? FrameInput_HeldAttackBits(input, pad, held) : 0;
  uint32_t pad_word = player.function_buttons & kNetPadFunctionBits;
  if (held[kFrameStartButton] != 0) pad_word |= kNetPadStartBit;
  NetBattle_PackInput(player.fighter.direction, pad_word, static_cast<uint32_t>(buttons), 0, out);
  // The keyboard player's keys travel as they are: the battle's own rule
  // between keys and pad (the keys win, and hold the pad off a while) runs
  // on every machine from them.
  out[kNetKeyDirectionByte] = static_cast<uint8_t>(FrameInput_KeyDirection(input, pad));
  out[kNetKeyButtonsByte] = static_cast<uint8_t>(FrameInput_KeyButtons(input, pad));
}

BtlFrameInput NetBattle_FrameInput(const uint8_t inputs[kNetBattleInputSize * 2]) {
  BtlFrameInput frame;
  // Every side plays a pad of its own number under the settings a pad has
  // when they are left as they are (attack n on button n), so the words'
  // attacks come out as they went in, on every machine alike.
  for (int32_t b = 0; b < kNetAttackButtons; ++b) {
    for (int32_t pad = 0; pad < kFramePadSlots; ++pad) frame.attack_bits[pad][b] = 1 << b;
    frame.system_attack_bits[b] = 1 << b;
  }
  for (int32_t side = 0; side < 2; ++side) {
    const uint8_t* word = inputs + side * kNetBattleInputSize;
    uint32_t direction = 0, buttons = 0;
    NetBattle_UnpackInput(word, &direction, &buttons);
    const uint32_t pad_word = GetBe32(word + 4);
    BtlPlayerInput& player = frame.players[side];
    player.pad = side;
    player.fighter.readable = true;
    player.fighter.direction = PeerDirection(direction);
    for (int32_t b = 0; b < kNetAttackButtons; ++b) {
      if ((buttons >> b & 1u) != 0) player.fighter.buttons[b] = kFrameButtonHeld;
    }
    if ((pad_word & kNetPadStartBit) != 0) player.fighter.buttons[kFrameStartButton] = kFrameButtonHeld;
    player.function_buttons = static_cast<uint8_t>(pad_word & kNetPadFunctionBits);
    // The function buttons on the buttons those settings give them, as a
    // straight battle's pad holds them.
    if ((pad_word & 1u) != 0) player.fighter.buttons[kFrameFn1Button] = kFrameButtonHeld;
    if ((pad_word & 2u) != 0) player.fighter.buttons[kFrameFn2Button] = kFrameButtonHeld;
    frame.key_direction[side] = PeerDirection(word[kNetKeyDirectionByte]);
    frame.key_buttons[side] = word[kNetKeyButtonsByte] & ((1 << kNetAttackButtons) - 1);
  }
  return frame;
}

// ---- start and close ----

bool StartRollbackSession(uint16_t local_port, const rollback::RollbackPlayer* players, int32_t spectators,
                          bool self_test, int32_t frame_delay, const NetBattleStartOptions& options) {
  if (BtlState().glue.session || players == nullptr || spectators < 0 || spectators > rollback::kMaxSpectators) return false;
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
  BtlState().glue.session = std::move(session);
  BtlState().glue.self_test = self_test_session;
  if (options.online_rules && !self_test && BtlState().BtlSessionWords.online == 0) {
    BtlState().BtlSessionWords.online = 1;
    BtlState().glue.raised_online = true;
  }
  rollback::Session& s = *BtlState().glue.session;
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
      BtlState().glue.local_handle = handle;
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
  if (BtlState().glue.session) return false;
  rollback::SpectatorHost at;
  at.ip_address = host.ip_address;
  at.port = host.port;
  at.user_id = host.user_id;
  std::unique_ptr<rollback::Session> session =
      rollback::StartSpectatorSession(MakeCallbacks(), SharedEnvironment(options), "battle", kNetBattleInputSize, at);
  if (!session) return false;
  ResetForStart(options);
  // A watcher of an online match plays its battle by the same rules as
  // the players', whose state it must keep alike.
  if (options.online_rules && BtlState().BtlSessionWords.online == 0) {
    BtlState().BtlSessionWords.online = 1;
    BtlState().glue.raised_online = true;
  }
  BtlState().glue.spectator = true;
  BtlState().glue.local_handle = 0;
  rollback::RollbackPlayer own;
  SetPeer(0, RollbackPeerEntry::kSpectatorLink, 0, own, 100);
  BtlState().glue.session = std::move(session);
  BtlState().glue.session->SetDropTimeout(kNetBattleDropTimeoutMs);
  BtlState().glue.session->SetSyncTimeout(0);
  return true;
}

void CloseRollbackSession() {
  if (BtlState().glue.raised_online) BtlState().BtlSessionWords.online = 0;
  BtlState().glue.raised_online = false;
  BtlState().glue.step_mode = 0;
  ResetPeers();
  BtlState().glue.session.reset();
  BtlState().glue.self_test = nullptr;
  rollback::GlobalPeerTable().Reset();
  BtlState().glue.session_active = false;
  BtlState().glue.battle_frame = -1;
  BtlState().glue.restored_frame = -1;
  BtlState().glue.apply_rollback = true;
  BtlState().glue.suspend = false;
  BtlState().glue.waiting = false;
  BtlState().glue.cpu_sides = 0;
  BtlState().glue.checksum_every_frame = false;
  BtlState().glue.on_checksum = nullptr;
  BtlState().glue.throttle.Reset();
  BtlState().glue.scratch.clear();
  BtlState().glue.scratch.shrink_to_fit();
  BtlState().glue.spare_saves.clear();
  BtlState().glue.spare_saves.shrink_to_fit();
  if (BtlSounds* presenter = BtlProc_GetSounds()) presenter->SetSoundRollbackFrames(false, -1, -1);
}

bool NetBattle_SessionActive() { return BtlState().glue.session_active; }
rollback::Session* NetBattle_Session() { return BtlState().glue.session.get(); }

// ---- per frame ----

void NetBattle_Idle() {
  if (BtlState().glue.session) BtlState().glue.session->PollSession(false, rollback::kReasonIdle);
}

int32_t NetBattle_AddAndSyncInput() {
  bool waiting = true;
  int32_t result = kNetBattleWaiting;
  rollback::Session* s = BtlState().glue.session.get();
  if (s != nullptr && BtlState().glue.hold_at >= 0 && BtlState().glue.battle_frame >= BtlState().glue.hold_at) {
    BtlState().glue.waiting = false;
    return kNetBattleWaiting;
  }
  if (s != nullptr) {
    bool submitted = true;
    if (BtlState().glue.both_sides_local) {
      for (int32_t side = 0; side < 2; ++side) {
        uint8_t input[kNetBattleInputSize];
        ReadSideInput(side, input);
        submitted = submitted && s->SubmitLocalInput(side, input, kNetBattleInputSize) == rollback::kOk;
      }
    } else if (BtlState().glue.local_handle != -1 && !BtlState().glue.spectator) {
      // Player numbers are handles from 1; the side is the number less one.
      const int32_t side = std::clamp(BtlState().glue.local_handle - 1, 0, 1);
      uint8_t input[kNetBattleInputSize] = {};
      // A room member who only watches still adds a frame, with no input.
      if (!RoomWatcher()) ReadSideInput(side, input);
      submitted = s->SubmitLocalInput(BtlState().glue.local_handle, input, kNetBattleInputSize) == rollback::kOk;
    }
    uint8_t inputs[kNetBattleInputSize * 2] = {};
    int32_t flags = 0;
    if (submitted && s->ReadFrameInputs(inputs, sizeof inputs, &flags) == rollback::kOk && !BtlState().glue.suspend) {
      ++BtlState().glue.battle_frame;
      NetStep(inputs, 1);
      waiting = false;
      result = 0;
      if (BtlState().glue.spectator) {
        // Nothing saves a spectator's frames: each is final as it is stepped.
        ++BtlState().glue.spectated_frames;
        if (BtlState().glue.scratch.size() != kBtlStateBufferSize) BtlState().glue.scratch.assign(kBtlStateBufferSize, 0);
        uint64_t sum = 0;
        BtlState_SaveAndChecksum(true, BtlState().glue.scratch.data(), BtlState().glue.scratch.size(), &sum);
        RecordChecksum(BtlState().glue.spectated_frames, sum);
      }
    }
    if (BtlState().glue.self_test != nullptr && !BtlState().glue.self_test->sync_error().empty()) result = -1;
  }
  if (waiting && !BtlState().glue.waiting) {
    if (BtlDrawing* presenter = BtlProc_GetDrawing()) presenter->StartNetWaitOverlay();
  }
  if (waiting) {
    if (BtlDrawing* presenter = BtlProc_GetDrawing()) presenter->DrawNetWaitOverlay();
  }
  BtlState().glue.waiting = waiting;
  if (BtlSounds* presenter = BtlProc_GetSounds()) presenter->DropOldSoundRequests();
  return result;
}

bool NetBattle_IsWaitFrame() {
  NetBattleGlue& glue = BtlState().glue;
  if (glue.session == nullptr) return false;
  // The frame step asks once per displayed frame, wait frames included:
  // the rollback counts fold their window here.
  glue.stats.WindowTick();
  return glue.throttle.Tick();
}

void NetBattle_PollWithApply(bool apply) {
  BtlState().glue.apply_rollback = apply;
  NetBattle_Idle();
  BtlState().glue.apply_rollback = true;
}

void NetBattle_SetSuspend(bool suspend) { BtlState().glue.suspend = suspend; }
void NetBattle_HoldAtFrame(int32_t frame) { BtlState().glue.hold_at = frame; }

bool NetBattle_HeldThere() {
  const NetBattleGlue& glue = BtlState().glue;
  return glue.session != nullptr && glue.hold_at >= 0 && glue.battle_frame >= glue.hold_at;
}

bool NetBattle_IsSynchronizing() { return BtlState().glue.session != nullptr && BtlState().glue.session->IsSynchronizing(); }

int32_t NetBattle_StepMode() { return BtlState().glue.step_mode; }
int32_t NetBattle_BattleFrame() { return BtlState().glue.battle_frame; }
int32_t NetBattle_RestoredFrame() { return BtlState().glue.restored_frame; }
bool NetBattle_Waiting() { return BtlState().glue.waiting; }

int32_t NetBattle_GetPeerDropState(int32_t online_mode) {
  if (!BtlState().glue.session_active) return 0;
  for (int32_t i = 0; i < 2; ++i) {
    const RollbackPeerEntry& e = BtlState().glue.peers[i];
    if (e.in_use == 0 || e.handle == BtlState().glue.local_handle || e.state != RollbackPeerEntry::kDisconnected) continue;
    if (online_mode == 1) return 1;
    if (online_mode == 2 && e.kind != RollbackPeerEntry::kSpectatorLink) return 2;
  }
  if (online_mode == 2) {
    const RollbackPeerEntry& own = BtlState().glue.peers[0];
    if (own.in_use != 0 && own.kind == RollbackPeerEntry::kSpectatorLink &&
        own.state == RollbackPeerEntry::kDisconnected) {
      return 2;
    }
  }
  return 0;
}

const RollbackPeerEntry& NetBattle_PeerEntry(int32_t i) {
  static const RollbackPeerEntry kNone;
  return i >= 0 && i < kNetBattlePeerEntries ? BtlState().glue.peers[i] : kNone;
}
int32_t NetBattle_PeerCount() { return BtlState().glue.peer_count; }
int32_t NetBattle_LocalHandle() { return BtlState().glue.local_handle; }
std::string NetBattle_SyncError() { return BtlState().glue.self_test != nullptr ? BtlState().glue.self_test->sync_error() : ""; }
NetBattleCounters NetBattle_Counters() { return BtlState().glue.counters; }
NetBattleDesync NetBattle_Desync() { return BtlState().glue.desync; }

int32_t NetBattle_ConfirmedFrame() {
  if (!BtlState().glue.session) return -1;
  if (BtlState().glue.spectator) return BtlState().glue.spectated_frames;
  if (auto* p2p = dynamic_cast<rollback::Peer2PeerBackend*>(BtlState().glue.session.get())) {
    // Every input up to the last confirmed frame is final, so is the state
    // after it (state n is the one after n frames).
    const int32_t confirmed = p2p->sync().last_confirmed_frame();
    return confirmed < 0 ? 0 : std::min(confirmed + 1, p2p->sync().frame_count());
  }
  return BtlState().glue.battle_frame;
}

bool NetBattle_SavedChecksum(int32_t frame, uint64_t* checksum) {
  if (frame < 0) return false;
  const NetBattleGlue::SavedSum& slot = BtlState().glue.sums[frame % NetBattleGlue::kSavedChecksums];
  if (slot.frame != frame) return false;
  *checksum = slot.checksum;
  return true;
}

// ---- the input display a room's battle shares ----

namespace {

constexpr int32_t kRoomNetworkKind = 2;

}  // namespace

bool NetBattle_RoomBattle() { return BtlState().BtlSessionWords.network_kind == kRoomNetworkKind; }

void NetBattle_StartRoomInputDisplay() {
  if (!NetBattle_RoomBattle()) return;
  BtlState().room_input_display.Setup(Btl_GetActiveFighter(0), Btl_GetActiveFighter(1));
}

void NetBattle_StepRoomInputDisplay() {
  if (!NetBattle_RoomBattle()) return;
  CNetworkInputDisplay& d = BtlState().room_input_display;
  d.Follow(Btl_GetActiveFighter(0), Btl_GetActiveFighter(1));
  d.Update();
}

const CBtlInputDisp& NetBattle_RoomInputDisplay() { return BtlState().room_input_display.display(); }

}  // namespace battle
