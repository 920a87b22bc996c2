#include "battle/battle_state_image.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <type_traits>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "battle/announcers.h"
#include "battle/objects/battle_camera.h"
#include "battle/battle_finish.h"
#include "battle/battle_mode.h"
#include "battle/battle_proc.h"
#include "battle/battle_result.h"
#include "battle/battle_round.h"
#include "battle/battle_setup.h"
#include "battle/records/battle_status_stack.h"
#include "battle/objects/battle_stop.h"
#include "battle/battle_words.h"
#include "battle/objects/chara_frame.h"
#include "battle/input/chara_input.h"
#include "battle/objects/chara_ops.h"
#include "battle/chara_state_image.h"
#include "battle/hits/combo_disp.h"
#include "battle/cutin_blackout.h"
#include "battle/grv_gauge.h"
#include "battle/records/input_log.h"
#include "battle/objects/move_phase.h"
#include "battle/capture_bound.h"
#include "battle/records/battle_random.h"
#include "battle/score_calc.h"
#include "battle/score_bonus_list.h"
#include "battle/snapshot_seal.h"
#include "battle/records/side_block.h"
#include "battle/data/stage_list.h"
#include "battle/base/state_checksum.h"
#include "battle/objects/update_list.h"
#include "battle/records/win_mark.h"
#include "battle/records/round_timer.h"
#include "battle/battle_start.h"
#include "battle/battle_stats.h"
#include "battle/input_display.h"
#include "battle/training_words.h"
#include "battle/net_battle.h"
#include "battle/battle_exit.h"
#include "battle/battle_intro.h"
#include "battle/battle_start_setup.h"
#include "battle/view.h"
#include "core/byte_order.h"
#include "core/mode_words.h"
#include "battle/battle_state.h"

namespace battle {

using namespace core;

namespace {

struct Conditions {
  bool network = false;
  bool training_slot = false;
  bool tutorial_slot = false;
  // A lesson battle (game modes 4 and 5): the lesson's own state rides in
  // every image, so a rollback or a seek gives the lesson back as it was.
  bool lesson = false;
  // A training battle (or its state slot): the dummy's control words and
  // the training read-outs ride in every image, so a rollback, the
  // self-test and the state slot give them back as they were.
  bool training = false;
  // The tutorial manager's block asks to ride along outside the lesson modes
  // (a hint set's steps that follow the player's hits).
  bool tutorial_asks = false;
  // A room's battle: its network images carry the input display it shares
  // with its watchers.
  bool room = false;
};

// One block: its save, and its load that with commit false reads into
// scratch records and changes nothing of the battle.
struct Block {
  BtlStateBlockInfo info;
  void (*save)(BtlStateWriter& w);
  void (*load)(BtlStateReader& r, bool commit);
  // Present only under these conditions. The training recorder's block is
  // in training slots and in every rollback image: a re-simulated frame
  // steps the dummy's log again, so the log's place has to go back with
  // the rest or the recording doubles and the playback runs ahead.
  bool training_slot_or_network = false;
  bool tutorial_slot_only = false;
  bool training_only = false;
  // The rollback snapshot's own form of the block, where it has one: the
  // same state kept as it lies in memory (see BtlSnapshot_Save).
  void (*snap_save)(BtlStateWriter& w) = nullptr;
  void (*snap_load)(BtlStateReader& r, bool commit) = nullptr;
  // Present only in a room's battle (the input display it shares, in that
  // battle's network images alone).
  bool room_only = false;
};

// A record copied as it lies, for the snapshot's own forms: only records
// whose every field the block's image carries, so that both forms restore
// the same state. Moved by the seal's word moves (SnapshotSeal_Move), as
// are the other records of a known size below.
template <class T>
void SnapSaveRaw(BtlStateWriter& w, const T& record) {
  static_assert(std::is_trivially_copyable_v<T>);
  if (uint8_t* at = w.Reserve(sizeof record)) SnapshotSeal_Move(at, &record, sizeof record);
}

// Reads one into scratch; the caller puts it in place when committing.
template <class T>
bool SnapReadRaw(BtlStateReader& r, T* scratch) {
  static_assert(std::is_trivially_copyable_v<T>);
  const uint8_t* at = r.Take(sizeof(T));
  if (at == nullptr) return false;
  SnapshotSeal_Move(scratch, at, sizeof(T));
  return true;
}

// ---- parts written by their owners' raw saves ----

// A part of a known size written by a save that takes only a position: the
// room is checked first, and the save must write exactly that much.
template <class SaveFn>
void SaveSized(BtlStateWriter& w, size_t size, SaveFn save) {
  uint8_t* at = w.Reserve(size);
  if (at == nullptr) return;
  if (static_cast<size_t>(save(at)) != size) w.Fail();
}

// A part whose owner tells, changing nothing, how many bytes its load would
// read (0: it would refuse); the load runs only when committing.
template <class CheckFn, class LoadFn>
void LoadChecked(BtlStateReader& r, bool commit, CheckFn check, LoadFn load) {
  const uint8_t* at = r.Here();
  if (at == nullptr) return;
  const int32_t n = check(at, r.left());
  if (n <= 0) {
    r.Fail();
    return;
  }
  if (commit && load(at) != n) {
    r.Fail();
    return;
  }
  r.Advance(static_cast<size_t>(n));
}

template <class LoadFn>
void LoadFixed(BtlStateReader& r, bool commit, size_t size, LoadFn load) {
  LoadChecked(
      r, commit, [size](const uint8_t*, size_t left) { return left < size ? 0 : static_cast<int32_t>(size); }, load);
}

// ---- 4: the update list ----

// The list is 2,048 entries and a battle holds a few dozen objects: both
// directions take eight entries at a time and pass an empty eight with one
// test. An empty entry is no object and no flags; in the image it is five
// zero bytes.
constexpr int32_t kEntryRun = 8;
static_assert(BtlUpdateList::kCapacity % kEntryRun == 0);

bool EmptyEntries(const BtlUpdateEntry* e) {
  uintptr_t any = 0;
  for (int32_t k = 0; k < kEntryRun; ++k) any |= reinterpret_cast<uintptr_t>(e[k].object) | e[k].flags;
  return any == 0;
}

// Eight entries' image (40 bytes) all zero. Five loads straight from the
// image: copied into an array first, the words went through the stack and
// each load waited on the copy's store, 256 times a pass.
bool EmptyImage(const uint8_t* at) {
  uint64_t any = 0;
  for (int k = 0; k < 5; ++k) {
    uint64_t word;
    std::memcpy(&word, at + 8 * k, 8);
    any |= word;
  }
  return any == 0;
}

// An entry's reference as the list holds it: null, a fighter, the spare or
// an effect object; false when it names none of them.
bool EntryObject(BattleState& s, uint32_t handle, CHARA_DATA** out) {
  if (handle == 0) {
    *out = nullptr;
  } else if (handle <= static_cast<uint32_t>(kPlayerDataCount)) {
    *out = &s.PlayerData[handle - 1];
  } else if (handle == kObjectHandleSpare) {
    *out = &s.PlayerDataSpare;
  } else if (handle - kObjectHandleEffectBase < static_cast<uint32_t>(kPlEffectCount)) {
    *out = &s.PlEffect[handle - kObjectHandleEffectBase];
  } else {
    return false;
  }
  return true;
}

void SaveUpdateList(BtlStateWriter& w) {
  const BtlUpdateList& list = BtlState().BtlUpdateList;
  w.I32(BtlUpdateList::kCapacity);
  w.I32(list.count);
  // Every entry, live or not, in one piece.
  uint8_t* at = w.Reserve(static_cast<size_t>(BtlUpdateList::kCapacity) * 5);
  if (at == nullptr) return;
  // The whole block is cleared at once and only the flags and the live
  // references are written over it (a 5-byte store per entry would
  // straddle words all the way).
  std::memset(at, 0, static_cast<size_t>(BtlUpdateList::kCapacity) * 5);
  bool named = true;
  const PL_EFFECT* const effects = BtlState().PlEffect;
  for (int32_t i = 0; i < BtlUpdateList::kCapacity; i += kEntryRun, at += 5 * kEntryRun) {
    const BtlUpdateEntry* run = list.entries + i;
    if (EmptyEntries(run)) continue;
    for (int32_t k = 0; k < kEntryRun; ++k) {
      const BtlUpdateEntry& e = run[k];
      at[5 * k] = e.flags;
      if (e.object != nullptr) {
        const uint32_t ref = BtlObject_HandleIn(effects, e.object);
        named = named && ref != kObjectHandleUnknown;
        PutBe32(at + 5 * k + 1, ref);
      }
    }
  }
  if (!named) w.Fail();
}

// Where the processor has AVX2, a load passes the list's empty stretches
// 32 entries at a time (160 bytes of image, 512 of memory), each tested as
// one run of 32-byte pieces OR'd together: the runs of eight below cost a
// test and a branch per 40 bytes, and were the most of a normal battle's
// list (a few dozen live entries in 2,048), which the load reads twice.
constexpr int32_t kEntryStretch = 32;
static_assert(BtlUpdateList::kCapacity % kEntryStretch == 0 && kEntryStretch % kEntryRun == 0);
static_assert(sizeof(BtlUpdateEntry) == 16 && offsetof(BtlUpdateEntry, object) == 0 &&
                  offsetof(BtlUpdateEntry, flags) == 8 && sizeof(BtlUpdateEntry::flags) == 1,
              "an entry is its object's word, then a word whose low byte is its flags");

#if defined(__x86_64__)
#define GAME_LIST_STRETCH_TARGET "avx2"

// Asked on each load: a bit of the processor record the C runtime fills at
// start-up.
bool HasListStretch() { return __builtin_cpu_supports("avx2"); }

[[gnu::target(GAME_LIST_STRETCH_TARGET)]] bool EmptyImageStretch(const uint8_t* at) {
  static_assert(kEntryStretch == 32, "a stretch's image is five 32-byte pieces");
  __m256i any = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
#pragma GCC unroll 4
  for (size_t k = 1; k < 5; ++k) any = _mm256_or_si256(any, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32 * k)));
  return _mm256_testz_si256(any, any) != 0;
}

// Every entry OR'd whole, two to a piece, then the padding after the flags
// (no part of an entry) masked off once.
[[gnu::target(GAME_LIST_STRETCH_TARGET)]] bool EmptyEntryStretch(const BtlUpdateEntry* e) {
  const auto* at = reinterpret_cast<const uint8_t*>(e);
  __m256i any = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
#pragma GCC unroll 16
  for (size_t k = 1; k < kEntryStretch / 2; ++k) {
    any = _mm256_or_si256(any, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32 * k)));
  }
  const __m256i entry = _mm256_set_epi64x(0xFF, -1, 0xFF, -1);
  return _mm256_testz_si256(any, entry) != 0;
}
#else
bool HasListStretch() { return false; }
bool EmptyImageStretch(const uint8_t*) { return false; }
bool EmptyEntryStretch(const BtlUpdateEntry*) { return false; }
#endif

void LoadUpdateList(BtlStateReader& r, bool commit) {
  const int32_t capacity = r.I32();
  const int32_t count = r.I32();
  if (capacity != BtlUpdateList::kCapacity || count < 0 || count > BtlUpdateList::kCapacity) r.Fail();
  if (r.left() < static_cast<size_t>(BtlUpdateList::kCapacity) * 5) r.Fail();
  if (!r.ok()) return;
  // The check pass refuses a bad reference before anything changes, so the
  // commit pass reads each entry once, straight into the list.
  BattleState& s = BtlState();
  const uint8_t* at = r.Here();
  const bool stretch = HasListStretch();
  for (int32_t i = 0; i < BtlUpdateList::kCapacity; i += kEntryRun, at += 5 * kEntryRun) {
    BtlUpdateEntry* run = s.BtlUpdateList.entries + i;
    if (stretch && i % kEntryStretch == 0 && EmptyImageStretch(at)) {
      // Most of the list is empty in memory too: a stretch already clear
      // is only read, not written again.
      if (commit && !EmptyEntryStretch(run)) std::fill(run, run + kEntryStretch, BtlUpdateEntry{});
      i += kEntryStretch - kEntryRun;
      at += 5 * (kEntryStretch - kEntryRun);
      continue;
    }
    if (EmptyImage(at)) {
      // Most of the list is empty in memory too: a run already clear is
      // only read, not written again.
      if (commit && !EmptyEntries(run)) std::fill(run, run + kEntryRun, BtlUpdateEntry{});
      continue;
    }
    for (int32_t k = 0; k < kEntryRun; ++k) {
      CHARA_DATA* object = nullptr;
      if (!EntryObject(s, GetBe32(at + 5 * k + 1), &object)) {
        r.Fail();
        return;
      }
      if (commit) run[k] = BtlUpdateEntry{object, at[5 * k]};
    }
  }
  if (commit) {
    s.BtlUpdateList.count = count;
    UpdateList_NoteRewritten();
  }
  r.Advance(static_cast<size_t>(BtlUpdateList::kCapacity) * 5);
}

// ---- 6: the battle camera ----

void SaveCamera(BtlStateWriter& w) { SaveSized(w, BtlCamera_Size(), [](uint8_t* at) { return BtlCamera_Save(BtlState(), at); }); }
void LoadCamera(BtlStateReader& r, bool commit) { LoadChecked(r, commit, BtlCamera_Check, [](const uint8_t* at) { return BtlCamera_Load(BtlState(), at); }); }

// The snapshot's form: the camera's words as they lie, its elements' from
// their followed object on (their dispatch words stay as they are), the
// quake table, then both lists as a count and their entries. Every field
// but the one word the image leaves out (extra_word) rides along; an
// element's followed object is its address, put back into the same battle.
static_assert(std::is_trivially_copyable_v<BtlCameraPoint> && std::is_trivially_copyable_v<BtlMatrix>);

template <class E>
auto* ElementData(E& e) {
  using Byte = std::conditional_t<std::is_const_v<E>, const uint8_t, uint8_t>;
  return reinterpret_cast<Byte*>(&e.object);
}
template <class E>
size_t ElementDataBytes(const E& e) {
  return sizeof(E) - static_cast<size_t>(reinterpret_cast<const uint8_t*>(&e.object) -
                                         reinterpret_cast<const uint8_t*>(&e));
}

// Calls f(address, bytes) for each plain part of the camera, in one order.
template <class Camera, class F>
void CameraParts(Camera& cam, F&& f) {
  auto* base = reinterpret_cast<std::conditional_t<std::is_const_v<Camera>, const uint8_t*, uint8_t*>>(&cam);
  const auto part = [&](auto& from, auto& to) {
    const auto a = reinterpret_cast<const uint8_t*>(&from) - reinterpret_cast<const uint8_t*>(&cam);
    const auto b = reinterpret_cast<const uint8_t*>(&to) - reinterpret_cast<const uint8_t*>(&cam);
    f(base + a, static_cast<size_t>(b - a));
  };
  part(cam.zoom_dir, cam.focus[0]);
  part(cam.stage_width, cam.points);
  f(base + (reinterpret_cast<const uint8_t*>(&cam.history_shift) - reinterpret_cast<const uint8_t*>(&cam)),
    sizeof cam.history_shift);
  f(base + (reinterpret_cast<const uint8_t*>(&cam.history_saved) - reinterpret_cast<const uint8_t*>(&cam)),
    sizeof cam.history_saved);
  for (auto* e : {&cam.display, &cam.smoothed, &cam.view, &cam.offset}) {
    f(ElementData(*e), ElementDataBytes(*e));
  }
  for (auto* e : {&cam.focus[0], &cam.focus[1], &cam.clip_transition}) {
    f(ElementData(*e), ElementDataBytes(*e));
  }
}

size_t CameraPartBytes(const CBtlCamera& cam) {
  size_t bytes = 0;
  CameraParts(cam, [&](const uint8_t*, size_t n) { bytes += n; });
  return bytes;
}

void SnapSaveCamera(BtlStateWriter& w) {
  const CBtlCamera& cam = BtlState().BtlCamera;
  const auto points = static_cast<uint32_t>(cam.points.size());
  const auto history = static_cast<uint32_t>(cam.history.size());
  const size_t bytes = CameraPartBytes(cam) + sizeof BtlState().BtlQuakeTable + 8 +
                       points * sizeof(BtlCameraPoint) + history * sizeof(BtlMatrix);
  uint8_t* at = w.Reserve(bytes);
  if (at == nullptr) return;
  CameraParts(cam, [&](const uint8_t* from, size_t n) {
    std::memcpy(at, from, n);
    at += n;
  });
  std::memcpy(at, BtlState().BtlQuakeTable, sizeof BtlState().BtlQuakeTable);
  at += sizeof BtlState().BtlQuakeTable;
  std::memcpy(at, &points, 4);
  std::memcpy(at + 4, &history, 4);
  at += 8;
  if (points != 0) std::memcpy(at, cam.points.data(), points * sizeof(BtlCameraPoint));
  at += points * sizeof(BtlCameraPoint);
  if (history != 0) std::memcpy(at, cam.history.data(), history * sizeof(BtlMatrix));
}

void SnapLoadCamera(BtlStateReader& r, bool commit) {
  CBtlCamera& cam = BtlState().BtlCamera;
  const size_t head = CameraPartBytes(cam) + sizeof BtlState().BtlQuakeTable;
  const uint8_t* at = r.Take(head + 8);
  if (at == nullptr) return;
  uint32_t points = 0, history = 0;
  std::memcpy(&points, at + head, 4);
  std::memcpy(&history, at + head + 4, 4);
  // Each count held to the bytes left before anything is read behind it.
  if (points > r.left() / sizeof(BtlCameraPoint) ||
      history > (r.left() - points * sizeof(BtlCameraPoint)) / sizeof(BtlMatrix)) {
    r.Fail();
    return;
  }
  const uint8_t* lists = r.Take(points * sizeof(BtlCameraPoint) + history * sizeof(BtlMatrix));
  if (!commit || !r.ok()) return;
  CameraParts(cam, [&](uint8_t* to, size_t n) {
    std::memcpy(to, at, n);
    at += n;
  });
  std::memcpy(BtlState().BtlQuakeTable, at, sizeof BtlState().BtlQuakeTable);
  cam.points.resize(points);
  if (points != 0) std::memcpy(cam.points.data(), lists, points * sizeof(BtlCameraPoint));
  cam.history.resize(history);
  if (history != 0) std::memcpy(cam.history.data(), lists + points * sizeof(BtlCameraPoint), history * sizeof(BtlMatrix));
}

// ---- 7: the round timer ----

void SaveRoundTimer(BtlStateWriter& w) { SaveSized(w, kRoundTimerImageSize, [](uint8_t* at) { return RoundTimer_SaveState(BtlState(), at); }); }
void LoadRoundTimer(BtlStateReader& r, bool commit) {
  LoadFixed(r, commit, kRoundTimerImageSize, [](const uint8_t* at) { return RoundTimer_LoadState(BtlState(), at); });
}

// ---- 11: the battle settings record (the start parameters at its end) ----

int32_t SaveSettingRecord(uint8_t* out) { return BtlSetting().SaveState(out); }
int32_t LoadSettingRecord(const uint8_t* in) { return BtlSetting().LoadState(in); }
void SaveBattleSetting(BtlStateWriter& w) { SaveSized(w, CBtlSetting::kImageSize, SaveSettingRecord); }
// Whether the battle trains and whether it runs a lesson decide which blocks
// an image holds (CurrentConditions), and no battle frame changes either:
// an image whose mode or kind says otherwise was not read under its own
// layout, and taking it would leave the battle unable to read its own
// images again.
bool TrainingOf(int32_t mode, int32_t kind) { return (mode == 0 && kind == kSinglePlayTrainingAC) || mode == 3; }
bool LessonOf(int32_t mode) { return mode == 4 || mode == 5; }
// The mode is the block's 22nd word (CBtlSetting::SaveState).
constexpr size_t kSettingGameModeOffset = 84;
int32_t CheckSettingRecord(const uint8_t* in, size_t left) {
  if (left < static_cast<size_t>(CBtlSetting::kImageSize)) return 0;
  const int32_t mode = static_cast<int32_t>(core::GetBe32(in + kSettingGameModeOffset));
  const int32_t kind = BtlSetting().GetSinglePlayKind();
  const int32_t now = BtlSetting().GetGameMode();
  const bool same = TrainingOf(mode, kind) == TrainingOf(now, kind) && LessonOf(mode) == LessonOf(now);
  return same ? CBtlSetting::kImageSize : 0;
}
void LoadBattleSetting(BtlStateReader& r, bool commit) {
  LoadChecked(r, commit, CheckSettingRecord, LoadSettingRecord);
}

// ---- 44: the mode words a battle frame may change ----
//
// A challenger who wins a versus match takes the main side and ends the
// single-play run inside the frame that decides the match; a frame stepped
// again from before it must see the side and the kind as they were.

int32_t SaveModeRecord(uint8_t* out) { return BtlSetting().SaveModeState(out); }
int32_t LoadModeRecord(const uint8_t* in) { return BtlSetting().LoadModeState(in); }
void SaveModeWords(BtlStateWriter& w) { SaveSized(w, CBtlSetting::kModeImageSize, SaveModeRecord); }
// The same for the kind: a frame may end a single-play run (a challenger's
// win), never turn a battle into training or out of it.
int32_t CheckModeRecord(const uint8_t* in, size_t left) {
  const int32_t n = CBtlSetting::CheckModeState(in, left);
  if (n <= 0) return n;
  const int32_t kind = static_cast<int32_t>(core::GetBe32(in + 4));
  const int32_t mode = BtlSetting().GetGameMode();
  return TrainingOf(mode, kind) == TrainingOf(mode, BtlSetting().GetSinglePlayKind()) ? n : 0;
}
void LoadModeWords(BtlStateReader& r, bool commit) {
  LoadChecked(r, commit, CheckModeRecord, LoadModeRecord);
}

// ---- 10: the battle state words of the round flow ----

void SaveStateWords(BtlStateWriter& w) {
  w.Name("round_call_state", 'i');
  SaveSized(w, 4, Btl_SaveRoundCallState);
  w.Name("chara_view_off", 'i');
  SaveSized(w, 4, Btl_SaveCharaViewOff);
  w.Name("round_words", 'i');
  SaveSized(w, 32, BtlRoundWords_Save);
  w.Name("pause_state");
  SaveSized(w, kPauseStateImageSize, PauseState_SaveState);
}

void LoadStateWords(BtlStateReader& r, bool commit) {
  LoadFixed(r, commit, 4, Btl_LoadRoundCallState);
  LoadFixed(r, commit, 4, Btl_LoadCharaViewOff);
  LoadFixed(r, commit, 32, BtlRoundWords_Load);
  LoadFixed(r, commit, kPauseStateImageSize, PauseState_LoadState);
}

// ---- 21: the win marks ----

// Then the cockpit's win-count panel: the marks it shows and the marks it
// is still to animate. The round flow hands a new mark over on the frame it
// is won and the panel takes it on the next frame the display runs, which a
// held knock-out puts frames later; a frame stepped again from between the
// two must find the hand-over as it was, not the panel's copy remade from
// the record (which would show the new mark as already there and never
// flash it).
constexpr uint32_t kMaxWinMarkRequests = 16;

void SaveWinMarks(BtlStateWriter& w) {
  w.Name("record");
  SaveSized(w, kWinMarkImageSize, [](uint8_t* at) { return Btl_GetWinMark().SaveState(at); });
  const BtlWinMarkPanel& panel = Btl_GetWinMarkPanel();
  w.Name("panel.copy");
  SaveSized(w, kWinMarkImageSize, [&panel](uint8_t* at) { return panel.copy.SaveState(at); });
  w.Name("panel.restart", 'i');
  w.U8(panel.restart);
  w.Name("panel.marks", 'i');
  w.U32(static_cast<uint32_t>(std::min<size_t>(panel.marks.size(), kMaxWinMarkRequests)));
  for (size_t i = 0; i < panel.marks.size() && i < kMaxWinMarkRequests; ++i) {
    w.String(panel.marks[i].name);
    w.I32(panel.marks[i].x);
    w.I32(panel.marks[i].y);
  }
}
void LoadWinMarks(BtlStateReader& r, bool commit) {
  LoadFixed(r, commit, kWinMarkImageSize, [](const uint8_t* at) { return Btl_GetWinMark().LoadState(BtlState(), at); });
  const uint8_t* copy = r.Take(kWinMarkImageSize);
  const uint8_t restart = r.U8();
  std::vector<WinMarkAnimRequest> marks(r.Count(12, kMaxWinMarkRequests));
  for (WinMarkAnimRequest& m : marks) {
    r.String(&m.name);
    m.x = r.I32();
    m.y = r.I32();
  }
  if (!commit || !r.ok()) return;
  BtlWinMarkPanel& panel = Btl_GetWinMarkPanel();
  panel.copy.LoadState(BtlState(), copy);
  panel.restart = restart;
  panel.marks = std::move(marks);
}

// ---- 17: the stop list ----

void SaveStopList(BtlStateWriter& w) {
  SaveSized(w, 6 + 15 * BtlState().StopTimeList.entries.size(), [](uint8_t* at) { return StopTimeList_Save(at); });
}
void LoadStopList(BtlStateReader& r, bool commit) {
  LoadChecked(r, commit, StopTimeList_Check, [](const uint8_t* at) { return StopTimeList_Load(at); });
}

// ---- 22: the draw focus (the render-order filter) ----

void SaveDrawFocus(BtlStateWriter& w) { SaveSized(w, 12, BtlDrawFocus_Save); }
void LoadDrawFocus(BtlStateReader& r, bool commit) { LoadFixed(r, commit, 12, BtlDrawFocus_Load); }

// ---- 30: the cut-in process serial ----

void SaveCutInSerial(BtlStateWriter& w) { SaveSized(w, 4, Btl_SaveCutInSerial); }
void LoadCutInSerial(BtlStateReader& r, bool commit) { LoadFixed(r, commit, 4, Btl_LoadCutInSerial); }

// ---- 13: the hit and combo displays ----

void SaveHitDisplays(BtlStateWriter& w) { HitDisp_SaveAll(BtlState(), w); }
// The commit pass reads bytes the check pass has read cleanly.
void LoadHitDisplays(BtlStateReader& r, bool commit) {
  if (commit) {
    HitDisp_LoadChecked(BtlState(), r);
  } else {
    HitDisp_LoadAll(BtlState(), r, false);
  }
}

// The snapshot's form: each side's hit display with its words as they lie
// and its texts behind them, then the combo displays as they lie (their one
// word the image leaves out, a copy of the recent counter, is written and
// never read). A rollback goes back a few frames, so most texts are as they
// are now: a load compares before it assigns.

// Its words: seven of its own, its two sub-records', the list's two and four
// a line. A save that walks another number fails (see below).
constexpr size_t kHitDispWords = 7 + 2 * 6 + 2 + 4 * HitDispTextList::kSlots;

template <class Hit, class F>
void HitDispWords(Hit& hit, F&& f) {
  for (auto* word : {&hit.side, &hit.indicator_index, &hit.update_count, &hit.indicator_kind, &hit.indicator_frames,
                     &hit.announce.active, &hit.announce.side, &hit.announce.kind, &hit.announce.restart,
                     &hit.announce.frame, &hit.announce.reserved, &hit.window.active, &hit.window.side,
                     &hit.window.kind, &hit.window.restart, &hit.window.frame, &hit.window.reserved,
                     &hit.text_list.mode, &hit.text_list.display_time}) {
    f(word);
  }
  f(&hit.indicator_alpha);
  f(&hit.reserved);
  for (auto& slot : hit.text_list.slots) {
    for (auto* word : {&slot.state, &slot.timer, &slot.shown_frames, &slot.colour}) f(word);
  }
}

void SnapAssignText(std::string& text, const char* from, uint32_t n) {
  if (text.size() != n || (n != 0 && std::memcmp(text.data(), from, n) != 0)) text.assign(from, n);
}

// An entry's five words.
constexpr size_t kHitDispEntryWords = 5;
constexpr size_t kHitDispEntryBytes = 4 * kHitDispEntryWords;
constexpr size_t kHitDispSlots = HitDispTextList::kSlots;

// A side: its words, its entry count, each entry's words, then the length
// of every text (the entries', then the slots') and all their bytes, so
// that a side is written through one reservation and read with one bound
// per text.
void SnapSaveHitDisplays(BtlStateWriter& w) {
  for (const CBtlHitDisp& hit : BtlState().BtlHitDisp) {
    const size_t entries = hit.entries.size();
    size_t text_bytes = 0;
    for (const HitDispEntry& e : hit.entries) text_bytes += e.text.size();
    for (const HitDispTextList::Slot& slot : hit.text_list.slots) text_bytes += slot.text.size();
    if (entries > UINT32_MAX || text_bytes > UINT32_MAX) {
      w.Fail();
      return;
    }
    uint8_t* at = w.Reserve(4 * kHitDispWords + 4 + entries * kHitDispEntryBytes + 4 * (entries + kHitDispSlots) +
                            text_bytes);
    if (at == nullptr) return;
    size_t k = 0;
    HitDispWords(hit, [&](const auto* word) {
      if (k < kHitDispWords) std::memcpy(at + 4 * k, word, 4);
      ++k;
    });
    if (k != kHitDispWords) {
      w.Fail();
      return;
    }
    at += 4 * kHitDispWords;
    const auto count = static_cast<uint32_t>(entries);
    std::memcpy(at, &count, 4);
    at += 4;
    for (const HitDispEntry& e : hit.entries) {
      const int32_t words[kHitDispEntryWords - 1] = {e.active, e.reserved, e.state, e.frame};
      std::memcpy(at, words, sizeof words);
      std::memcpy(at + sizeof words, &e.alpha, sizeof e.alpha);
      at += kHitDispEntryBytes;
    }
    uint8_t* text = at + 4 * (entries + kHitDispSlots);
    const auto put = [&](const std::string& t) {
      const auto n = static_cast<uint32_t>(t.size());
      std::memcpy(at, &n, 4);
      at += 4;
      if (n != 0) std::memcpy(text, t.data(), n);
      text += n;
    };
    for (const HitDispEntry& e : hit.entries) put(e.text);
    for (const HitDispTextList::Slot& slot : hit.text_list.slots) put(slot.text);
  }
  SnapSaveRaw(w, BtlState().BtlComboDisp);
}

void SnapLoadHitDisplays(BtlStateReader& r, bool commit) {
  for (CBtlHitDisp& hit : BtlState().BtlHitDisp) {
    const uint8_t* words = r.Take(4 * kHitDispWords);
    uint32_t entries = 0;
    r.Bytes(&entries, sizeof entries);
    // Each entry takes at least its words and its text's length.
    if (!r.ok() || entries > r.left() / (kHitDispEntryBytes + 4)) {
      r.Fail();
      return;
    }
    const uint8_t* entry_words = r.Take(entries * kHitDispEntryBytes);
    const uint8_t* lengths = r.Take(4 * (static_cast<size_t>(entries) + kHitDispSlots));
    if (!r.ok()) return;
    // Every length held to the bytes left before any text is read.
    const size_t texts = entries + kHitDispSlots;
    size_t text_bytes = 0;
    for (size_t i = 0; i < texts; ++i) {
      uint32_t n = 0;
      std::memcpy(&n, lengths + 4 * i, 4);
      if (n > r.left() - text_bytes) {
        r.Fail();
        return;
      }
      text_bytes += n;
    }
    const auto* text = reinterpret_cast<const char*>(r.Take(text_bytes));
    if (!r.ok() || !commit) continue;
    size_t k = 0;
    HitDispWords(hit, [&](auto* word) {
      if (k < kHitDispWords) std::memcpy(word, words + 4 * k, 4);
      ++k;
    });
    hit.entries.resize(entries);
    const auto take = [&](std::string& t) {
      uint32_t n = 0;
      std::memcpy(&n, lengths, 4);
      lengths += 4;
      SnapAssignText(t, text, n);
      text += n;
    };
    for (HitDispEntry& e : hit.entries) {
      int32_t w[kHitDispEntryWords - 1];
      std::memcpy(w, entry_words, sizeof w);
      e.active = w[0], e.reserved = w[1], e.state = w[2], e.frame = w[3];
      std::memcpy(&e.alpha, entry_words + sizeof w, sizeof e.alpha);
      entry_words += kHitDispEntryBytes;
      take(e.text);
    }
    for (HitDispTextList::Slot& slot : hit.text_list.slots) take(slot.text);
  }
  const uint8_t* combo = r.Take(sizeof BtlState().BtlComboDisp);
  if (commit && combo != nullptr) SnapshotSeal_Move(BtlState().BtlComboDisp, combo, sizeof BtlState().BtlComboDisp);
}
static_assert(std::is_trivially_copyable_v<CBtlComboDisp>);

// ---- 19: the GRV gauge and its judge ----

void SaveGrvGauge(BtlStateWriter& w) { SaveSized(w, kGrvGaugeStateSize, GrvGauge_SaveState); }
void LoadGrvGauge(BtlStateReader& r, bool commit) { LoadFixed(r, commit, kGrvGaugeStateSize, GrvGauge_LoadState); }

// The snapshot's form: the gauges and the judge as they lie. Of what the
// image leaves out, the gauges' character parameters are written by the
// battle step alone (from the fighters' status, every frame) and the
// forced-even word only by the round's reset, so a frame taken back gives
// them back as that frame had them; the image's load reads no word it could
// refuse.
void SnapSaveGrvGauge(BtlStateWriter& w) { SnapSaveRaw(w, BtlState().GrvGaugeState); }
void SnapLoadGrvGauge(BtlStateReader& r, bool commit) {
  const uint8_t* at = r.Take(sizeof(GrvGaugeState));
  if (commit && at != nullptr) SnapshotSeal_Move(&BtlState().GrvGaugeState, at, sizeof(GrvGaugeState));
}
static_assert(std::is_trivially_copyable_v<GrvGaugeState>);

// ---- 32: the battle process: fast-forward flag and frame counters ----

void SaveBattleProcess(BtlStateWriter& w) { SaveSized(w, kBtlProcStateSize, BtlProc_SaveState); }
void LoadBattleProcess(BtlStateReader& r, bool commit) { LoadFixed(r, commit, kBtlProcStateSize, BtlProc_LoadState); }

// ---- 16: the cut-in blackout ----

void SaveCutIn(BtlStateWriter& w) { SaveSized(w, BtlCutIn_Size(), BtlCutIn_Save); }
void LoadCutIn(BtlStateReader& r, bool commit) { LoadChecked(r, commit, BtlCutIn_Check, BtlCutIn_Load); }

// ---- 33: the stage colours the scripts set ----

void SaveStageColours(BtlStateWriter& w) { SaveSized(w, kBtlBgStateSize, BtlBg_SaveState); }
void LoadStageColours(BtlStateReader& r, bool commit) { LoadFixed(r, commit, kBtlBgStateSize, BtlBg_LoadState); }

// ---- 2: the move serial counter ----

// The move serial counter, then the pattern serial counter.
void SaveMoveSerial(BtlStateWriter& w) {
  SaveSized(w, 8, [](uint8_t* at) { return MoveSerial_Save(at) + PatternSerial_Save(at + 4); });
}
void LoadMoveSerial(BtlStateReader& r, bool commit) {
  LoadFixed(r, commit, 8, [](const uint8_t* at) { return MoveSerial_Load(at) + PatternSerial_Load(at + 4); });
}

// ---- 12: the announcers ----

void SaveAnnouncers(BtlStateWriter& w) { SaveSized(w, kBtlAnnouncersImageSize, BtlAnnounce_SaveState); }
void LoadAnnouncers(BtlStateReader& r, bool commit) {
  LoadFixed(r, commit, kBtlAnnouncersImageSize, BtlAnnounce_LoadState);
}

// ---- 14: the round and match result, then the round flow's words ----

// The round result, the round flow's words, then the round-end action the
// finish sequence hands over: the battle's next set-up reads it to keep the
// match for its next round, so a frame rolled back from behind the hand-over
// must take it back too (the scene entry code that asks for the set-up is
// block 20's). Then the round ledger: the round ends and decided matches
// the records above the battle take once each, so a frame stepped again
// must find them as it left them. Last the score bonus rows, which the
// stage-result state waits on.
void SaveRoundFlow(BtlStateWriter& w) {
  w.Name("result");
  SaveSized(w, kBtlResultImageSize, BtlResult_SaveState);
  w.Name("round_flow", 'i');
  SaveSized(w, 12, BtlRoundFlow_Save);
  w.Name("round_end_action", 'i');
  w.I32(BtlRound_GetRoundEndAction());
  w.Name("round_ledger");
  SaveSized(w, kBtlRoundLedgerImageSize, BtlRoundLedger_Save);
  w.Name("score_bonus");
  SaveSized(w, kScoreBonusImageSize, ScoreBonus_SaveState);
}
void LoadRoundFlow(BtlStateReader& r, bool commit) {
  LoadFixed(r, commit, kBtlResultImageSize, BtlResult_LoadState);
  LoadFixed(r, commit, 12, BtlRoundFlow_Load);
  const int32_t end_action = r.I32();
  if (commit && r.ok()) BtlRound_SetRoundEndAction(end_action);
  LoadFixed(r, commit, kBtlRoundLedgerImageSize, BtlRoundLedger_Load);
  LoadChecked(r, commit, ScoreBonus_CheckState, ScoreBonus_LoadState);
}

// The snapshot's form: the result record's head as it lies (every field
// the image carries, and only those), then the rest as the image has it.
static_assert(std::is_trivially_copyable_v<BtlResultRecord>);
constexpr size_t kResultHead = offsetof(BtlResultRecord, finish_count);
static_assert(kResultHead == kBtlResultImageSize, "the snapshot carries what the image carries of the result");

void SnapSaveRoundFlow(BtlStateWriter& w) {
  w.Bytes(&BtlState().result, kResultHead);
  SaveSized(w, 12, BtlRoundFlow_Save);
  w.I32(BtlRound_GetRoundEndAction());
  SaveSized(w, kBtlRoundLedgerImageSize, BtlRoundLedger_Save);
  SaveSized(w, kScoreBonusImageSize, ScoreBonus_SaveState);
}

void SnapLoadRoundFlow(BtlStateReader& r, bool commit) {
  const uint8_t* head = r.Take(kResultHead);
  if (commit && head != nullptr) {
    BtlResultRecord& result = BtlState().result;
    std::memcpy(static_cast<void*>(&result), head, kResultHead);
    // As the image's load: a winner is a side or nobody (it indexes the
    // side tables).
    if (result.winner < -1 || result.winner > 1) result.winner = -1;
  }
  LoadFixed(r, commit, 12, BtlRoundFlow_Load);
  const int32_t end_action = r.I32();
  if (commit && r.ok()) BtlRound_SetRoundEndAction(end_action);
  LoadFixed(r, commit, kBtlRoundLedgerImageSize, BtlRoundLedger_Load);
  LoadChecked(r, commit, ScoreBonus_CheckState, ScoreBonus_LoadState);
}

// ---- 25: the per-side battle blocks ----

// The sides' battle information (side 0, then side 1), the side blocks,
// the score fields, then the sides' script variables.
void SaveSideBlocks(BtlStateWriter& w) {
  int32_t side = 0;
  for (const CBtlPcInfo& info : BtlState().BtlPcInfo) {
    const BtlStateFieldScope scope("side info", side++);
    w.Name("");
    SaveSized(w, CBtlPcInfo::kImageSize, [&info](uint8_t* at) { return info.SaveState(at); });
  }
  w.Name("side_blocks");
  SaveSized(w, kBtlSideBlockBytes, [](uint8_t* at) { return BtlSideBlock_Save(BtlState(), at); });
  w.Name("score");
  SaveSized(w, kBtlScoreImageSize, BtlScore_Save);
  w.Name("side_vars");
  SaveSized(w, kBtlSideVarsBytes, [](uint8_t* at) { return BtlSideVars_Save(BtlState(), at); });
}
void LoadSideBlocks(BtlStateReader& r, bool commit) {
  for (CBtlPcInfo& info : BtlState().BtlPcInfo) {
    LoadFixed(r, commit, CBtlPcInfo::kImageSize, [&info](const uint8_t* at) { return info.LoadState(at); });
  }
  LoadFixed(r, commit, kBtlSideBlockBytes, [](const uint8_t* at) { return BtlSideBlock_Load(BtlState(), at); });
  LoadFixed(r, commit, kBtlScoreImageSize, BtlScore_Load);
  LoadFixed(r, commit, kBtlSideVarsBytes, [](const uint8_t* at) { return BtlSideVars_Load(BtlState(), at); });
}

// The snapshot's form: each side's battle part of its information and the
// sides' script variables (over two thousand bytes of plain words) as they
// lie; the side timer, of which the image keeps part, as the image has it.
void SnapSaveSideBlocks(BtlStateWriter& w) {
  for (const CBtlPcInfo& info : BtlState().BtlPcInfo) {
    SnapSaveRaw(w, static_cast<const CBtlPcInfoState&>(info));
    SaveSized(w, kSideTimerImageSize, [&info](uint8_t* at) { return SideTimer_SaveState(info.timer, at); });
  }
  SnapSaveRaw(w, BtlState().BtlSideBlock);
  SaveSized(w, kBtlScoreImageSize, BtlScore_Save);
  SnapSaveRaw(w, BtlState().BtlSideVars);
}
void SnapLoadSideBlocks(BtlStateReader& r, bool commit) {
  for (CBtlPcInfo& info : BtlState().BtlPcInfo) {
    const uint8_t* part = r.Take(sizeof(CBtlPcInfoState));
    if (commit && part != nullptr) SnapshotSeal_Move(static_cast<CBtlPcInfoState*>(&info), part, sizeof(CBtlPcInfoState));
    LoadFixed(r, commit, kSideTimerImageSize, [&info](const uint8_t* at) { return SideTimer_LoadState(&info.timer, at); });
  }
  const uint8_t* side_blocks = r.Take(sizeof BtlState().BtlSideBlock);
  if (commit && side_blocks != nullptr) {
    std::memcpy(static_cast<void*>(BtlState().BtlSideBlock), side_blocks, sizeof BtlState().BtlSideBlock);
  }
  LoadFixed(r, commit, kBtlScoreImageSize, BtlScore_Load);
  const uint8_t* vars = r.Take(sizeof BtlState().BtlSideVars);
  if (commit && vars != nullptr) SnapshotSeal_Move(BtlState().BtlSideVars, vars, sizeof BtlState().BtlSideVars);
}
static_assert(std::is_trivially_copyable_v<BtlSideVars>);
static_assert(std::is_trivially_copyable_v<CBtlPcInfoState>);
// Each side's battle time and guard record: every word rides in the image.
static_assert(std::is_trivially_copyable_v<BtlSideBlock>);
static_assert(sizeof BtlState().BtlSideBlock == kBtlSideBlockBytes, "the image carries every word of the side blocks");
// The battle part is copied whole over a side's information: no field of
// the rest may sit in its tail (a record placed after it in a larger one
// starts beyond its size only when it has no tail padding to lend).
struct PcInfoTailProbe : CBtlPcInfoState {
  char after;
};
static_assert(sizeof(PcInfoTailProbe) > sizeof(CBtlPcInfoState), "the battle part has no tail padding");
static_assert(sizeof(BtlSideVars) == kBtlSideVarsBytes / 2, "the image carries every word of the side variables");

// ---- 31: the slow-motion list ----

void SaveSlowMotion(BtlStateWriter& w) { SaveSized(w, 8 + 24 * BtlState().SlowMotionList.entries.size(), [](uint8_t* at) { return SlowMotionList_Save(BtlState(), at); }); }
void LoadSlowMotion(BtlStateReader& r, bool commit) {
  LoadChecked(r, commit, SlowMotionList_Check, [](const uint8_t* at) { return SlowMotionList_Load(BtlState(), at); });
}

// ---- 3: the twelve fighters, then the sides' active fighter links ----

void SaveFighters(BtlStateWriter& w) {
  int32_t slot = 0;
  for (const PLAYER_DATA& fighter : BtlState().PlayerData) {
    const BtlStateFieldScope scope("fighter", slot++);
    PLAYER_DATA_SaveState(w, fighter);
  }
  w.Name("active_fighters", 'i');
  for (PLAYER_DATA* active : BtlState().BtlActiveFighter) w.U32(BtlObject_Handle(active));
}

void LoadFighters(BtlStateReader& r, bool commit) {
  for (PLAYER_DATA& fighter : BtlState().PlayerData) {
    if (!r.ok()) return;
    if (commit) {
      PLAYER_DATA_LoadState(r, &fighter);
    } else {
      PLAYER_DATA_CheckState(r, fighter);
    }
  }
  for (PLAYER_DATA*& active : BtlState().BtlActiveFighter) {
    CHARA_DATA* object = nullptr;
    const uint32_t handle = r.U32();
    if (!BtlObject_FromHandle(handle, &object) || (object != nullptr && handle > kPlayerDataCount)) r.Fail();
    if (commit && r.ok()) active = static_cast<PLAYER_DATA*>(object);
  }
}

// ---- 5: the battle status stack ----

void SaveStatusStack(BtlStateWriter& w) {
  const std::vector<BtlStatusEntry>& entries = BtlState().BtlStatusStack.Entries();
  w.U32(static_cast<uint32_t>(entries.size()));
  for (const BtlStatusEntry& e : entries) {
    const uint32_t handle = BtlObject_Handle(e.chara);
    if (handle == kObjectHandleUnknown) w.Fail();
    w.U64(handle);
    w.I32(e.value);
  }
}

void LoadStatusStack(BtlStateReader& r, bool commit) {
  const uint32_t n = r.Count(12);
  std::vector<BtlStatusEntry> entries(n);
  for (BtlStatusEntry& e : entries) {
    const uint64_t handle = r.U64();
    if (handle > UINT32_MAX || !BtlObject_FromHandle(static_cast<uint32_t>(handle), &e.chara)) r.Fail();
    e.value = r.I32();
  }
  if (commit && r.ok()) BtlState().BtlStatusStack.Assign(std::move(entries));
}

// ---- 8: the effect objects ----

// The object-creation counter travels with the pool it counts.
void SaveEffects(BtlStateWriter& w) {
  EffectPool_SaveState(w);
  w.Name("object_create_count", 'i');
  w.I32(BtlState().BtlObjectCreateCount);
}

void LoadEffects(BtlStateReader& r, bool commit) {
  EffectPool_LoadState(r, commit);
  const int32_t created = r.I32();
  if (commit && r.ok()) BtlState().BtlObjectCreateCount = created;
}

// ---- 20: the battle input state, the sides' delay lines and the scene entry code ----
//
// The entry code travels with the battle: the finish sequence asks for the
// next round by setting it, and the battle sets itself up again on the next
// frame. A rolled-back frame that asked must not leave the ask behind, or
// the replayed frames start the next round early.

//
// The words ahead of the input state's own held, in an earlier form of the
// record, the input a rollback session handed in apart from the pads (a
// flag, each side's buttons and direction). The session now hands its input
// in as the pads do (net_battle.h), so they are no input state: their
// places in the image stay, and a battle's image is the same whichever way
// its input came (straight, under the self-test, over the network). The
// first holds the view the scripts asked of the head-up display (0, shown,
// unless a script hid it: images kept before still read); the other two
// are always 0 and a load skips them.
inline constexpr int32_t kInputChannelWords = 3;
inline constexpr int32_t kInputChannelBytes = 2;

template <class F>
void InputStateWords(BattleInputState& s, F&& f) {
  for (int32_t* word : {&s.input_delay, &s.round_state, &s.battle_frame, &s.hold_value, &s.startup_frames,
                        &s.local_side, &s.training_delay, &s.training_swap_state, &s.dir_hold_count,
                        &s.dir_hold_side, &s.button_block_count, &s.button_block_pad}) {
    f(*word);
  }
}

void SaveInputState(BtlStateWriter& w) {
  w.I32(BtlState().cockpit_view);
  for (int32_t i = 1; i < kInputChannelWords; ++i) w.I32(0);
  InputStateWords(BtlState().BattleInput, [&](int32_t& word) { w.I32(word); });
  for (int32_t i = 0; i < kInputChannelBytes; ++i) w.U8(0);
  w.Bytes(BtlState().SideLines, sizeof BtlState().SideLines);
  w.I32(BtlEntryCode());
}

// The sides' delay lines are bytes only, each entry its direction then its
// buttons: as they lie in memory they are their image.
static_assert(std::is_trivially_copyable_v<SideInputLine>);
static_assert(sizeof(SideLineEntry) == 1 + sizeof(SideLineEntry::buttons) && offsetof(SideLineEntry, buttons) == 1);
static_assert(sizeof(SideInputLine) == kSideLineEntries * sizeof(SideLineEntry));

void LoadInputState(BtlStateReader& r, bool commit) {
  BattleInputState state = BtlState().BattleInput;
  const int32_t cockpit_view = r.I32();
  for (int32_t i = 1; i < kInputChannelWords; ++i) r.I32();
  InputStateWords(state, [&](int32_t& word) { word = r.I32(); });
  for (int32_t i = 0; i < kInputChannelBytes; ++i) r.U8();
  const uint8_t* lines = r.Take(sizeof BtlState().SideLines);
  const int32_t entry_code = r.I32();
  if (commit && r.ok()) {
    BtlState().BattleInput = state;
    std::memcpy(static_cast<void*>(BtlState().SideLines), lines, sizeof BtlState().SideLines);
    BtlEntryCode() = entry_code;
    BtlState().cockpit_view = cockpit_view;
  }
}

// The snapshot's form: the input record as it lies, then the delay lines,
// the entry code and the scripts' cockpit view.
static_assert(std::is_trivially_copyable_v<BattleInputState>);
// The twelve words the image carries are the whole record. A new field
// fails here first.
static_assert(sizeof(BattleInputState) == 12 * sizeof(int32_t), "the snapshot carries what the image carries of the input record");

// Where the sides' delay lines start in the image's block.
inline constexpr size_t kSideLinesInImage =
    (kInputChannelWords + sizeof(BattleInputState) / sizeof(int32_t)) * sizeof(int32_t) + kInputChannelBytes;

void SnapSaveInputState(BtlStateWriter& w) {
  uint8_t* at = w.Reserve(sizeof(BattleInputState) + sizeof BtlState().SideLines + 2 * sizeof(int32_t));
  if (at == nullptr) return;
  std::memcpy(at, &BtlState().BattleInput, sizeof(BattleInputState));
  SnapshotSeal_Move(at + sizeof(BattleInputState), BtlState().SideLines, sizeof BtlState().SideLines);
  const int32_t words[2] = {BtlEntryCode(), BtlState().cockpit_view};
  std::memcpy(at + sizeof(BattleInputState) + sizeof BtlState().SideLines, words, sizeof words);
}

void SnapLoadInputState(BtlStateReader& r, bool commit) {
  const uint8_t* at = r.Take(sizeof(BattleInputState) + sizeof BtlState().SideLines + 2 * sizeof(int32_t));
  if (!commit || at == nullptr) return;
  BattleInputState& state = BtlState().BattleInput;
  std::memcpy(&state, at, sizeof state);
  SnapshotSeal_Move(BtlState().SideLines, at + sizeof state, sizeof BtlState().SideLines);
  int32_t words[2] = {};
  std::memcpy(words, at + sizeof state + sizeof BtlState().SideLines, sizeof words);
  BtlEntryCode() = words[0];
  BtlState().cockpit_view = words[1];
}

// ---- 24: the replay input ----

// The recorder's mode word, then its replay; a round's seeds and start
// travel with its input logs. Without rounds (a battle not recorded) the
// block is its four words.
void SaveReplayRoundStart(BtlStateWriter& w, const ReplayRoundStart& start) {
  w.I32(start.round_flag);
  for (const ReplaySideStart& side : start.sides) {
    w.I32(side.win_count);
    for (int32_t mark : side.marks) w.I32(mark);
    w.U32(side.flags);
  }
  for (int32_t sp : start.sp_values) w.I32(sp);
}

void LoadReplayRoundStart(BtlStateReader& r, ReplayRoundStart* start) {
  start->round_flag = r.I32();
  for (ReplaySideStart& side : start->sides) {
    side.win_count = r.I32();
    for (int32_t& mark : side.marks) mark = r.I32();
    side.flags = r.U32();
  }
  for (int32_t& sp : start->sp_values) sp = r.I32();
}

void SaveReplayInput(BtlStateWriter& w) {
  const ReplayInputData& d = BtlState().ReplayInput;
  w.I32(BtlState().BtlSessionWords.replay_mode);
  w.I32(d.recording);
  w.I32(d.current_round);
  w.U32(static_cast<uint32_t>(d.rounds.size()));
  for (const ReplayRound& round : d.rounds) {
    for (uint32_t word : round.words) w.U32(word);
    SaveReplayRoundStart(w, round.start);
    w.I32(round.frame_counter);
    for (const ReplayInputStream& s : round.streams) {
      w.U32(static_cast<uint32_t>(s.entries.size()));
      w.Bytes(s.entries.data(), s.entries.size());
      for (int32_t word : {s.last_index, s.recorded_frames, s.recorded_total, s.read_index, s.run_counter,
                           s.played_frames}) {
        w.I32(word);
      }
    }
  }
}

void LoadReplayInput(BtlStateReader& r, bool commit) {
  ReplayInputData d;
  const int32_t mode = r.I32();
  d.recording = r.I32();
  d.current_round = r.I32();
  // A round takes at least its words, its start, its counter and four empty
  // streams (28 bytes each).
  constexpr size_t kRoundStartBytes = 4 + 2 * 48 + 16;
  d.rounds.resize(r.Count(4 * kReplayRecordWords + kRoundStartBytes + 4 + 4 * 28));
  for (ReplayRound& round : d.rounds) {
    for (uint32_t& word : round.words) word = r.U32();
    LoadReplayRoundStart(r, &round.start);
    round.frame_counter = r.I32();
    for (ReplayInputStream& s : round.streams) {
      s.entries.resize(r.Count(1));
      r.Bytes(s.entries.data(), s.entries.size());
      for (int32_t* word : {&s.last_index, &s.recorded_frames, &s.recorded_total, &s.read_index, &s.run_counter,
                            &s.played_frames}) {
        *word = r.I32();
      }
    }
  }
  if (commit && r.ok()) {
    BtlState().BtlSessionWords.replay_mode = mode;
    BtlState().ReplayInput = std::move(d);
  }
}

// ---- 28: the direction tables ----

void SaveDirTables(BtlStateWriter& w) {
  const int32_t n = DirTables_Save(BtlState(), w.Here(), w.room());
  if (n == 0) w.Fail();
  w.Advance(static_cast<size_t>(n));
}

void LoadDirTables(BtlStateReader& r, bool commit) {
  const uint8_t* at = r.Take(80);
  if (at == nullptr) return;
  // Entries are directions used as table indices: 0..9 or nothing loads.
  for (int i = 0; i < 20; ++i) {
    const uint32_t v = static_cast<uint32_t>(at[i * 4]) << 24 | static_cast<uint32_t>(at[i * 4 + 1]) << 16 |
                       static_cast<uint32_t>(at[i * 4 + 2]) << 8 | at[i * 4 + 3];
    if (v > 9) {
      r.Fail();
      return;
    }
  }
  if (commit) DirTables_Load(BtlState(), at, 80);
}

// The snapshot's form: both tables as they lie, held to directions as the
// image's load holds them (they are table indices).
void SnapSaveDirTables(BtlStateWriter& w) {
  w.Bytes(BtlState().DirMirror, sizeof BtlState().DirMirror);
  w.Bytes(BtlState().DirReverse, sizeof BtlState().DirReverse);
}

void SnapLoadDirTables(BtlStateReader& r, bool commit) {
  constexpr size_t kTable = sizeof BtlState().DirMirror;
  const uint8_t* at = r.Take(2 * kTable);
  if (at == nullptr) return;
  int32_t tables[2][10];
  static_assert(sizeof tables == 2 * kTable);
  std::memcpy(tables, at, sizeof tables);
  for (const auto& table : tables) {
    for (int32_t v : table) {
      if (static_cast<uint32_t>(v) > 9) {
        r.Fail();
        return;
      }
    }
  }
  if (!commit) return;
  std::memcpy(BtlState().DirMirror, tables[0], kTable);
  std::memcpy(BtlState().DirReverse, tables[1], kTable);
}

// ---- 29: the global input record ----

void SaveGlobalInputRecord(BtlStateWriter& w) {
  if (uint8_t* at = w.Reserve(kGlobalInputRecordImageSize)) GlobalInputRecord_Save(BtlState(), at);
}

void LoadGlobalInputRecord(BtlStateReader& r, bool commit) {
  const uint8_t* at = r.Take(kGlobalInputRecordImageSize);
  if (at != nullptr && commit) GlobalInputRecord_Load(BtlState(), at);
}

// ---- 34: the battle random generator ----

void SaveRandom(BtlStateWriter& w) {
  if (uint8_t* at = w.Reserve(kRandStateImageSize)) SaveMasterRandState(at, kRandStateImageSize);
}

void LoadRandom(BtlStateReader& r, bool commit) {
  const uint8_t* at = r.Take(kRandStateImageSize);
  if (at == nullptr) return;
  RandGenState scratch;
  RandGenState* target = commit ? BtlMasterGen() : &scratch;
  if (LoadRandState(target, at, kRandStateImageSize) == 0) r.Fail();
}

// The snapshot's form: the generator as it lies, its words checked as the
// image's load checks them.
void SnapSaveRandom(BtlStateWriter& w) { SnapSaveRaw(w, *BtlMasterGen()); }
void SnapLoadRandom(BtlStateReader& r, bool commit) {
  // The commit pass reads what the check pass found sound.
  if (commit) {
    SnapReadRaw(r, BtlMasterGen());
    return;
  }
  RandGenState gen;
  if (!SnapReadRaw(r, &gen)) return;
  for (int i = 1; i <= 55; ++i) {
    if (gen.table[i] < 0 || gen.table[i] >= kRandMBig) r.Fail();
  }
}
static_assert(sizeof(RandGenState) == kRandStateImageSize, "the image carries every word of the generator");

// ---- 39: the bound-capture records ----

void SaveBoundCapture(BtlStateWriter& w) {
  if (uint8_t* at = w.Reserve(kBoundCaptureImageSize)) BoundCapture_Save(at);
}

void LoadBoundCapture(BtlStateReader& r, bool commit) {
  const uint8_t* at = r.Take(kBoundCaptureImageSize);
  if (at != nullptr && commit) BoundCapture_Load(at);
}

// ---- 42: the side order (the push pass refreshes it, a throw release swaps it) ----

void SavePositionOrder(BtlStateWriter& w) {
  if (uint8_t* at = w.Reserve(kBtlPositionOrderImageSize)) Btl_PositionOrder_Save(at);
}

void LoadPositionOrder(BtlStateReader& r, bool commit) {
  const uint8_t* at = r.Take(kBtlPositionOrderImageSize);
  if (at == nullptr) return;
  for (int32_t i = 0; i < 12; ++i) {
    const uint32_t v = static_cast<uint32_t>(at[i * 4]) << 24 | static_cast<uint32_t>(at[i * 4 + 1]) << 16 |
                       static_cast<uint32_t>(at[i * 4 + 2]) << 8 | at[i * 4 + 3];
    // Places 0 to 11, or 12 for a player not in the fight.
    if (v > 12) {
      r.Fail();
      return;
    }
  }
  if (commit) Btl_PositionOrder_Load(at);
}

// The snapshot's form: the order as it lies, each place held to a slot.
void SnapSavePositionOrder(BtlStateWriter& w) {
  w.Bytes(BtlState().position_order, sizeof BtlState().position_order);
}

void SnapLoadPositionOrder(BtlStateReader& r, bool commit) {
  int32_t order[12];
  static_assert(sizeof order == sizeof BtlState().position_order);
  const uint8_t* at = r.Take(sizeof order);
  if (at == nullptr) return;
  std::memcpy(order, at, sizeof order);
  for (int32_t v : order) {
    if (static_cast<uint32_t>(v) > 12) {
      r.Fail();
      return;
    }
  }
  if (commit) std::memcpy(BtlState().position_order, order, sizeof order);
}

// ---- 40: the training dummy recorder (training slots and rollback) ----

// Then both input logs' places: each recording or playback step moves a
// log on by a frame, so a slot loaded while the dummy plays (or records)
// goes on from the loaded frame. The logged frames themselves stay out: a
// recording loaded back writes its frames again from there.
template <class Log, class F>
void InputLogWords(Log& log, F&& f) {
  for (auto* word : {&log.state, &log.counting, &log.slot, &log.count, &log.length, &log.maximum, &log.full,
                     &log.slot_in_use}) {
    f(*word);
  }
  for (auto& slot : log.slots) {
    f(slot.start);
    f(slot.length);
  }
}

// The log places of the training recorder's block (the logs' words and
// their inputs); the recorder's own record comes before them.
void SaveLogPlaces(BtlStateWriter& w) {
  for (int32_t id : {kInputLogAssist, kInputLogDummy}) {
    const InputLog& log = InputLog_Get(id);
    w.Name(id == kInputLogAssist ? "assist_log" : "dummy_log", 'i');
    InputLogWords(log, [&](const int32_t& word) { w.I32(word); });
    w.Name(id == kInputLogAssist ? "assist_log.input" : "dummy_log.input");
    w.U16(log.input[0]);
    w.U16(log.input[1]);
  }
}

void SaveTrainingRecorder(BtlStateWriter& w) {
  const TrainingRecorder& t = BtlState().TrainingRec;
  w.I32("slot_state[0]", t.slot_state[0]);
  w.I32("slot_state[1]", t.slot_state[1]);
  w.I32("pause", t.pause);
  w.I32("side", t.side);
  w.I32("side_flag", t.side_flag);
  w.I32("second_buffer_active", t.second_buffer_active);
  w.Name("words");
  for (const auto& slot : t.words) {
    for (uint16_t word : slot) w.U16(word);
  }
  SaveLogPlaces(w);
}

void LoadLogPlacesThenCommit(BtlStateReader& r, bool commit, const TrainingRecorder& t);

void LoadTrainingRecorder(BtlStateReader& r, bool commit) {
  TrainingRecorder t = BtlState().TrainingRec;
  for (int32_t* word : {&t.slot_state[0], &t.slot_state[1], &t.pause, &t.side, &t.side_flag,
                        &t.second_buffer_active}) {
    *word = r.I32();
  }
  for (auto& slot : t.words) {
    for (uint16_t& word : slot) word = r.U16();
  }
  LoadLogPlacesThenCommit(r, commit, t);
}

// Reads the log places; when committing and the whole block read, puts them
// and the recorder's record t in place.
void LoadLogPlacesThenCommit(BtlStateReader& r, bool commit, const TrainingRecorder& t) {
  // Plain words that any value may take: the check pass needs only their
  // room.
  constexpr size_t kPlacesBytes = 2 * (4 * (8 + 2 * static_cast<size_t>(kInputLogSlots)) + 2 * 2);
  if (!commit) {
    r.Take(kPlacesBytes);
    return;
  }
  // The logs' places into copies of their words only (the logged frames are
  // 64 KiB a log and stay as they are).
  struct Place {
    int32_t state, counting, slot, count, length, maximum, full, slot_in_use;
    struct {
      int32_t start, length;
    } slots[kInputLogSlots];
    uint16_t input[2];
  } places[2];
  for (Place& p : places) {
    InputLogWords(p, [&](int32_t& word) { word = r.I32(); });
    p.input[0] = r.U16();
    p.input[1] = r.U16();
  }
  if (!r.ok()) return;
  BtlState().TrainingRec = t;
  for (int32_t id : {kInputLogAssist, kInputLogDummy}) {
    InputLog& log = InputLog_Get(id);
    const Place& p = places[id];
    log.state = p.state;
    log.counting = p.counting;
    log.slot = p.slot;
    log.count = p.count;
    log.length = p.length;
    log.maximum = p.maximum;
    log.full = p.full;
    log.slot_in_use = p.slot_in_use;
    for (int32_t i = 0; i < kInputLogSlots; ++i) {
      log.slots[i].start = p.slots[i].start;
      log.slots[i].length = p.slots[i].length;
    }
    log.input[0] = p.input[0];
    log.input[1] = p.input[1];
  }
}

// The snapshot's form: the recorder's record as it lies, then each log's
// place as it lies: its words before its slots, then each slot's start and
// length (a slot's settings stay out, as in the image).
static_assert(std::is_trivially_copyable_v<InputLog>);
constexpr size_t kLogHead = offsetof(InputLog, slots);
// The head is the eight words and the two input words the image carries,
// nothing else: a new field there fails here first.
static_assert(kLogHead == 8 * 4 + 2 * 2, "the snapshot carries what the image carries of a log's place");
constexpr size_t kLogPlace = kLogHead + 8 * static_cast<size_t>(kInputLogSlots);

void SnapSaveTrainingRecorder(BtlStateWriter& w) {
  uint8_t* at = w.Reserve(sizeof(TrainingRecorder) + 2 * kLogPlace);
  if (at == nullptr) return;
  SnapshotSeal_Move(at, &BtlState().TrainingRec, sizeof(TrainingRecorder));
  at += sizeof(TrainingRecorder);
  for (int32_t id : {kInputLogAssist, kInputLogDummy}) {
    const InputLog& log = InputLog_Get(id);
    std::memcpy(at, &log, kLogHead);
    for (int32_t i = 0; i < kInputLogSlots; ++i) {
      std::memcpy(at + kLogHead + 8 * i, &log.slots[i].start, 4);
      std::memcpy(at + kLogHead + 8 * i + 4, &log.slots[i].length, 4);
    }
    at += kLogPlace;
  }
}

void SnapLoadTrainingRecorder(BtlStateReader& r, bool commit) {
  // Plain words that any value may take.
  const uint8_t* at = r.Take(sizeof(TrainingRecorder) + 2 * kLogPlace);
  if (!commit || at == nullptr) return;
  SnapshotSeal_Move(&BtlState().TrainingRec, at, sizeof(TrainingRecorder));
  at += sizeof(TrainingRecorder);
  for (int32_t id : {kInputLogAssist, kInputLogDummy}) {
    InputLog& log = InputLog_Get(id);
    std::memcpy(static_cast<void*>(&log), at, kLogHead);
    for (int32_t i = 0; i < kInputLogSlots; ++i) {
      std::memcpy(&log.slots[i].start, at + kLogHead + 8 * i, 4);
      std::memcpy(&log.slots[i].length, at + kLogHead + 8 * i + 4, 4);
    }
    at += kLogPlace;
  }
}

// ---- the round record and the stage-talk flag of the start set-up ----

void SaveStartRecord(BtlStateWriter& w) { SaveSized(w, kBtlStartRecordImageSize, BtlStartRecord_Save); }
void LoadStartRecord(BtlStateReader& r, bool commit) {
  LoadFixed(r, commit, kBtlStartRecordImageSize, BtlStartRecord_Load);
}

// ---- the exit request ----

void SaveExitRequest(BtlStateWriter& w) { SaveSized(w, kBtlExitRequestImageSize, BtlExitRequest_Save); }
void LoadExitRequest(BtlStateReader& r, bool commit) {
  LoadFixed(r, commit, kBtlExitRequestImageSize, BtlExitRequest_Load);
}

// ---- the battle intro ----

void SaveIntro(BtlStateWriter& w) { SaveSized(w, kBtlIntroImageSize, BtlIntro_Save); }
void LoadIntro(BtlStateReader& r, bool commit) { LoadFixed(r, commit, kBtlIntroImageSize, BtlIntro_Load); }

// ---- 26 and 27: the scripts' fades of the music, the effects and the voices ----

void SaveMusicFade(BtlStateWriter& w) {
  SaveSized(w, core::PercentFade::kImageBytes,
            [](uint8_t* at) { return BtlState().sound_fades.music.Put(at, core::PercentFade::kImageBytes); });
}
void LoadMusicFade(BtlStateReader& r, bool commit) {
  LoadFixed(r, commit, core::PercentFade::kImageBytes,
            [](const uint8_t* at) { return BtlState().sound_fades.music.Get(at, core::PercentFade::kImageBytes); });
}

// Each effect fade is its volume type word (0 the effects, 1 the voices)
// and then its five fade words.
constexpr int32_t kEffectFadeBytes = 4 + core::PercentFade::kImageBytes;

int32_t SaveEffectFades(uint8_t* at) {
  for (int32_t type = 0; type < 2; ++type) {
    uint8_t* fade = at + type * kEffectFadeBytes;
    core::PutBe32(fade, static_cast<uint32_t>(type));
    BtlState().sound_fades.effects[type].Put(fade + 4, core::PercentFade::kImageBytes);
  }
  return 2 * kEffectFadeBytes;
}
// An image whose fades name other types than their places is damaged.
int32_t CheckEffectFades(const uint8_t* at, size_t left) {
  if (left < static_cast<size_t>(2 * kEffectFadeBytes)) return 0;
  for (int32_t type = 0; type < 2; ++type) {
    if (core::GetBe32(at + type * kEffectFadeBytes) != static_cast<uint32_t>(type)) return 0;
  }
  return 2 * kEffectFadeBytes;
}
int32_t LoadEffectFades(const uint8_t* at) {
  for (int32_t type = 0; type < 2; ++type) {
    BtlState().sound_fades.effects[type].Get(at + type * kEffectFadeBytes + 4, core::PercentFade::kImageBytes);
  }
  return 2 * kEffectFadeBytes;
}
void SaveEffectFadesBlock(BtlStateWriter& w) { SaveSized(w, 2 * kEffectFadeBytes, SaveEffectFades); }
void LoadEffectFadesBlock(BtlStateReader& r, bool commit) {
  LoadChecked(r, commit, CheckEffectFades, LoadEffectFades);
}

// ---- 35: the battle's screen fade ----

int32_t SaveScreenFade(uint8_t* at) {
  const BtlScreenFade& f = BtlState().screen_fade;
  at[0] = f.active != 0 ? 1 : 0;
  core::PutBe32(at + 1, f.colour);
  at[5] = f.red;
  at[6] = f.green;
  at[7] = f.blue;
  core::PutBe32(at + 8, static_cast<uint32_t>(f.priority));
  at[12] = f.start_alpha;
  at[13] = f.end_alpha;
  core::PutBe32(at + 14, static_cast<uint32_t>(f.frame));
  core::PutBe32(at + 18, static_cast<uint32_t>(f.length));
  return BtlScreenFade::kImageBytes;
}
int32_t LoadScreenFade(const uint8_t* at) {
  BtlScreenFade& f = BtlState().screen_fade;
  f.active = at[0] != 0 ? 1 : 0;
  f.colour = core::GetBe32(at + 1);
  f.red = at[5];
  f.green = at[6];
  f.blue = at[7];
  f.priority = static_cast<int32_t>(core::GetBe32(at + 8));
  f.start_alpha = at[12];
  f.end_alpha = at[13];
  f.frame = static_cast<int32_t>(core::GetBe32(at + 14));
  f.length = static_cast<int32_t>(core::GetBe32(at + 18));
  return BtlScreenFade::kImageBytes;
}
void SaveScreenFadeBlock(BtlStateWriter& w) { SaveSized(w, BtlScreenFade::kImageBytes, SaveScreenFade); }
void LoadScreenFadeBlock(BtlStateReader& r, bool commit) {
  LoadFixed(r, commit, BtlScreenFade::kImageBytes, LoadScreenFade);
}

// ---- the input displays ----

void SaveDisplay(BtlStateWriter& w, const CBtlInputDisp& disp) {
  if (!w.ok()) return;
  const int32_t n = disp.Save(w.Here(), w.room());
  if (n <= 0) {
    w.Fail();
    return;
  }
  w.Advance(static_cast<size_t>(n));
}

void LoadDisplay(BtlStateReader& r, bool commit, CBtlInputDisp& disp) {
  if (!r.ok()) return;
  CBtlInputDisp scratch;
  const int32_t n = (commit ? disp : scratch).Load(r.Here(), r.left());
  if (n <= 0) {
    r.Fail();
    return;
  }
  r.Advance(static_cast<size_t>(n));
}

// The training's, in a training or lesson battle.
void SaveTrainingDisplay(BtlStateWriter& w) { SaveDisplay(w, BtlState().training_input_display); }
void LoadTrainingDisplay(BtlStateReader& r, bool commit) { LoadDisplay(r, commit, BtlState().training_input_display); }

// The one a room's battle shares.
void SaveRoomDisplay(BtlStateWriter& w) {
  if (!w.ok()) return;
  const int32_t n = BtlState().room_input_display.Save(w.Here(), w.room());
  if (n <= 0) {
    w.Fail();
    return;
  }
  w.Advance(static_cast<size_t>(n));
}

void LoadRoomDisplay(BtlStateReader& r, bool commit) {
  if (!r.ok()) return;
  CBtlInputDisp scratch;
  const int32_t n =
      commit ? BtlState().room_input_display.Load(r.Here(), r.left()) : scratch.Load(r.Here(), r.left());
  if (n <= 0) {
    r.Fail();
    return;
  }
  r.Advance(static_cast<size_t>(n));
}

// ---- the award queue ----

// Kept with a keeper of the counters only: a battle that counts nothing
// holds nothing back.
void SaveAwards(BtlStateWriter& w) {
  if (!Btl_KeepsAwards() || !w.ok()) return;
  const int32_t n = BtlState().awards.Save(w.Here(), w.room());
  if (n <= 0) {
    w.Fail();
    return;
  }
  w.Advance(static_cast<size_t>(n));
}

void LoadAwards(BtlStateReader& r, bool commit) {
  if (!Btl_KeepsAwards() || !r.ok()) return;
  const int32_t n = commit ? BtlState().awards.Load(r.Here(), r.left()) : BtlAwardQueue::Check(r.Here(), r.left());
  if (n <= 0) {
    r.Fail();
    return;
  }
  r.Advance(static_cast<size_t>(n));
}

// ---- 41: the training dummy and read-outs ----

// The training's words in their order, big-endian: the dummy's, the
// control word, the playback and reaction words, the reaction counters,
// the round call and the CPU level the menu chose (they decide how a round
// starts and how the computer plays it), then both frame-data panels, the
// damage panel and the training log its figures are read from (a frame
// stepped again logs its events again, so the log goes back with them).
struct TrainingModeParts {
  BtlTrainingDummyWords& dummy;
  int32_t& control;
  BtlTrainingCounters& counters;
  int32_t& round_call;
  int32_t& cpu_level;
  BtlTrainingReadouts& readouts;
  BtlTrainingLog& log;
};

template <class F>
void TrainingModeWords(const TrainingModeParts& p, F&& f) {
  BtlTrainingDummyWords& d = p.dummy;
  for (int32_t* w : {&d.fn_hold[0], &d.fn_hold[1], &d.fn_held[0], &d.fn_held[1], &d.fn_pushed[0], &d.fn_pushed[1],
                     &d.fn_hold_frames, &d.re_press_latch, &d.shortcut_lock, &d.reaction_word, &p.control,
                     &d.replay_phase, &d.replay_ready, &d.reaction_armed, &d.reaction_is_guard}) {
    f(*w);
  }
  for (int32_t& w : p.counters.reaction) f(w);
  for (int32_t& w : p.counters.other) f(w);
  f(p.round_call);
  f(p.cpu_level);
  for (int32_t s = 0; s < 2; ++s) {
    TmFramePanel& q = p.readouts.panel[s];
    for (int32_t* w : {&p.readouts.panel_shown[s], &q.active, &q.side, &q.phase, &q.startup, &q.total, &q.curStartup,
                       &q.curFrames, &q.contact, &q.advantage, &q.advCounter, &q.lastAdvValid, &q.lastAdv,
                       &q.lastAdvRunning, &q.trackedCount}) {
      f(*w);
    }
    for (int32_t& w : q.tracked) f(w);
    f(q.guardKinds);
    f(q.attackAttr);
  }
  CBtlTmDamageInfo& m = p.readouts.damage;
  for (int32_t* w : {&m.shown, &m.active, &m.hitSerial, &m.storedComboDamage, &m.storedComboBracket, &m.hitDamage,
                     &m.hitBracket, &m.bestDamage, &m.bestBracket, &m.comboDamage, &m.comboBracket, &m.comboSerial,
                     &m.hitRatio, &m.comboRatio, &m.bestRatio, &m.hitPercent, &m.comboPercent, &m.bestPercent,
                     &m.resetRequest, &m.seenEvents, &m.seenRunning}) {
    f(*w);
  }
  f(p.log.count);
  for (BtlTrainingEvent& e : p.log.entries) {
    for (int32_t& w : e.words) f(w);
    f(e.kind);
  }
}
static_assert(sizeof(BtlTrainingEvent) == (6 + 1) * sizeof(int32_t), "every word of an event is in the log's words");

void SaveTrainingMode(BtlStateWriter& w) {
  BattleStateFields& b = BtlState();
  const TrainingModeParts parts{b.training_dummy, b.BattleInput.training_swap_state, b.BtlTrainingCounters,
                                b.BtlTrainingSettings.round_call, b.BtlTrainingSettings.cpu_level,
                                b.training_readouts, b.BtlTrainingLog};
  w.Name("training mode", 'i');
  TrainingModeWords(parts, [&](int32_t& v) { w.I32(v); });
}

void LoadTrainingMode(BtlStateReader& r, bool commit) {
  BattleStateFields& b = BtlState();
  BtlTrainingDummyWords dummy = b.training_dummy;
  int32_t control = b.BattleInput.training_swap_state;
  BtlTrainingCounters counters = b.BtlTrainingCounters;
  int32_t round_call = b.BtlTrainingSettings.round_call, cpu_level = b.BtlTrainingSettings.cpu_level;
  BtlTrainingReadouts readouts = b.training_readouts;
  BtlTrainingLog log = b.BtlTrainingLog;
  TrainingModeWords(TrainingModeParts{dummy, control, counters, round_call, cpu_level, readouts, log},
                    [&](int32_t& v) { v = r.I32(); });
  if (!r.ok() || !commit) return;
  for (TmFramePanel& p : readouts.panel) {
    // A pool index is only kept when it names a pool slot: a damaged image
    // must not send the panel outside the pool.
    p.trackedCount = std::clamp(p.trackedCount, 0, TmFramePanel::kMaxTracked);
    for (int32_t& t : p.tracked) {
      if (t < -1 || t >= kPlEffectCount) t = -1;
    }
  }
  // The count places the next event in the ring: never below 0.
  log.count = std::max(log.count, 0);
  b.training_dummy = dummy;
  b.BattleInput.training_swap_state = control;
  b.BtlTrainingCounters = counters;
  b.BtlTrainingSettings.round_call = round_call;
  b.BtlTrainingSettings.cpu_level = cpu_level;
  b.training_readouts = readouts;
  b.BtlTrainingLog = log;
}

// ---- the lesson's words ----

// The round's words are words only (its names are whole words too), so the
// block writes them word by word, as they lie.
static_assert(std::is_trivially_copyable_v<BtlLessonRound>);
static_assert(sizeof(BtlLessonRound) % 4 == 0);
constexpr size_t kLessonRoundWords = sizeof(BtlLessonRound) / 4;

// The talk's place in the image's order.
template <class Fn>
void TalkPlaceWords(BtlTalkPlace& t, Fn fn) {
  for (int32_t* v : {&t.active, &t.finished, &t.item_index, &t.item_entered, &t.item_frames, &t.page, &t.page_count,
                     &t.back_count, &t.came_back, &t.pad_kind, &t.input, &t.gauge_view, &t.highlight_frames})
    fn(*v);
  for (BtlTalkWindow* win : {&t.message, &t.talk_box}) {
    for (int32_t* v : {&win->shown, &win->alpha, &win->state, &win->sub_counter}) fn(*v);
  }
  for (int32_t& v : t.highlight) fn(v);
}

// Two forms. The tutorial slot's image keeps the step word and the pending
// reversal alone (the slot's load takes the rest from the lesson's saved
// progress copy). Every other image keeps the step and lesson indices, the
// talk row, the round, the down status the opponent's scripts reported
// (taken by the next frame's step pass), the talk's place, the three input
// cursors and the recording's length.
template <class Fn>
void LessonWords(BtlLessonWords& l, int32_t& down_status, Fn fn) {
  uint32_t words[kLessonRoundWords];
  std::memcpy(words, &l.round, sizeof words);
  auto step = static_cast<int32_t>(l.step_index);
  fn(step);
  fn(l.lesson_index);
  fn(l.talk_row);
  for (uint32_t& w : words) {
    auto v = static_cast<int32_t>(w);
    fn(v);
    w = static_cast<uint32_t>(v);
  }
  fn(down_status);
  TalkPlaceWords(l.talk, fn);
  for (BtlInputCursorWords& c : l.cursors) {
    for (int32_t* v : {&c.reading, &c.position, &c.length, &c.set}) fn(*v);
  }
  fn(l.recording_length);
  l.step_index = static_cast<uint32_t>(step);
  std::memcpy(&l.round, words, sizeof words);
}

void SaveLessonWords(BtlStateWriter& w) {
  BattleStateFields& b = BtlState();
  w.Name("tutorial manager", 'i');
  if (b.BtlStateSlotFlags.tutorial_in_save) {
    w.I32(b.lesson_words.round.step_word);
    w.I32(b.lesson_words.round.pending_reversal);
    return;
  }
  BtlLessonWords lesson = b.lesson_words;
  int32_t down_status = b.BtlTutorialSettings.down_status;
  LessonWords(lesson, down_status, [&](int32_t& v) { w.I32(v); });
}

void LoadLessonWords(BtlStateReader& r, bool commit) {
  BattleState& b = BtlState();
  if (b.BtlStateSlotFlags.tutorial_in_save) {
    const int32_t step_word = r.I32();
    const int32_t pending_reversal = r.I32();
    if (!r.ok() || !commit) return;
    b.lesson_words.round.step_word = step_word;
    b.lesson_words.round.pending_reversal = pending_reversal;
    return;
  }
  // Read whole before any of it is taken: a short image changes nothing.
  auto lesson = std::make_unique<BtlLessonWords>(b.lesson_words);
  int32_t down_status = b.BtlTutorialSettings.down_status;
  LessonWords(*lesson, down_status, [&](int32_t& v) { v = r.I32(); });
  if (!r.ok() || !commit) return;
  // Not the image's: which blocks ride along.
  lesson->hint_set_bound = b.lesson_words.hint_set_bound;
  b.lesson_words = *lesson;
  b.BtlTutorialSettings.down_status = down_status;
  b.hosts.tutorial->AfterLessonLoad();
}

// ---- blocks kept by the battle's hosts ----

// The display's own state and the online flows' network status, each
// written by the host that keeps it; a host that keeps none (the headless
// set's) writes no block.
void SaveCockpit(BtlStateWriter& w) {
  const BtlHud* hud = BtlState().hosts.presenter;
  if (hud == nullptr || !hud->KeepsCockpitImage() || !w.ok()) return;
  const int32_t n = hud->SaveCockpitImage(w.Here(), w.room());
  if (n <= 0) {
    w.Fail();
    return;
  }
  w.Advance(static_cast<size_t>(n));
}

void LoadCockpit(BtlStateReader& r, bool commit) {
  BtlHud* hud = BtlState().hosts.presenter;
  if (hud == nullptr || !hud->KeepsCockpitImage() || !r.ok()) return;
  const int32_t n = commit ? hud->LoadCockpitImage(r.Here(), r.left()) : hud->CheckCockpitImage(r.Here(), r.left());
  if (n <= 0) {
    r.Fail();
    return;
  }
  r.Advance(static_cast<size_t>(n));
}

void SaveNetworkStatus(BtlStateWriter& w) {
  const BtlOnlineHost* online = BtlState().hosts.online;
  if (online == nullptr || !online->KeepsNetworkStatus() || !w.ok()) return;
  const int32_t n = online->SaveNetworkStatus(w.Here(), w.room());
  if (n <= 0) {
    w.Fail();
    return;
  }
  w.Advance(static_cast<size_t>(n));
}

void LoadNetworkStatus(BtlStateReader& r, bool commit) {
  BtlOnlineHost* online = BtlState().hosts.online;
  if (online == nullptr || !online->KeepsNetworkStatus() || !r.ok()) return;
  const int32_t n =
      commit ? online->LoadNetworkStatus(r.Here(), r.left()) : online->CheckNetworkStatus(r.Here(), r.left());
  if (n <= 0) {
    r.Fail();
    return;
  }
  r.Advance(static_cast<size_t>(n));
}

// ---- the computer players' records ----

// Kept and written by the battle's CPU host; a host that keeps none (the
// headless set's) writes no block.
void SaveCpuRecords(BtlStateWriter& w) {
  const CpuInputSource* cpu = BtlState().hosts.cpu;
  if (cpu == nullptr || !cpu->KeepsRecords() || !w.ok()) return;
  const int32_t n = cpu->SaveRecords(w.Here(), w.room());
  if (n <= 0) {
    w.Fail();
    return;
  }
  w.Advance(static_cast<size_t>(n));
}

void LoadCpuRecords(BtlStateReader& r, bool commit) {
  CpuInputSource* cpu = BtlState().hosts.cpu;
  if (cpu == nullptr || !cpu->KeepsRecords() || !r.ok()) return;
  const int32_t n = commit ? cpu->LoadRecords(r.Here(), r.left()) : cpu->CheckRecords(r.Here(), r.left());
  if (n <= 0) {
    r.Fail();
    return;
  }
  r.Advance(static_cast<size_t>(n));
}

const std::vector<Block>& Blocks() {
  static const std::vector<Block> blocks = {
      {{1, "achievement queue", false, false}, SaveAwards, LoadAwards},
      {{2, "move and pattern serials", false, false}, SaveMoveSerial, LoadMoveSerial},
      {{3, "fighters", false, false}, SaveFighters, LoadFighters},
      {{4, "update list", false, false}, SaveUpdateList, LoadUpdateList},
      {{5, "status stack", false, false}, SaveStatusStack, LoadStatusStack},
      {{6, "battle camera", false, false}, SaveCamera, LoadCamera, false, false, false, SnapSaveCamera, SnapLoadCamera},
      {{7, "round timer", false, false}, SaveRoundTimer, LoadRoundTimer},
      {{8, "effect objects", false, false}, SaveEffects, LoadEffects},
      {{10, "battle state words", false, false}, SaveStateWords, LoadStateWords},
      {{11, "battle settings", false, false}, SaveBattleSetting, LoadBattleSetting},
      {{12, "announcers", false, false}, SaveAnnouncers, LoadAnnouncers},
      {{13, "hit and combo displays", false, false}, SaveHitDisplays, LoadHitDisplays, false, false, false, SnapSaveHitDisplays, SnapLoadHitDisplays},
      {{14, "round result", false, false}, SaveRoundFlow, LoadRoundFlow, false, false, false, SnapSaveRoundFlow, SnapLoadRoundFlow},
      {{16, "cut-in blackout", false, false}, SaveCutIn, LoadCutIn},
      {{17, "stop list", false, false}, SaveStopList, LoadStopList},
      {{18, "cockpit", false, true}, SaveCockpit, LoadCockpit},
      {{19, "GRV gauge", false, false}, SaveGrvGauge, LoadGrvGauge, false, false, false, SnapSaveGrvGauge, SnapLoadGrvGauge},
      {{20, "battle input state", false, false}, SaveInputState, LoadInputState, false, false, false, SnapSaveInputState, SnapLoadInputState},
      {{21, "win marks", false, false}, SaveWinMarks, LoadWinMarks},
      {{22, "draw focus", false, false}, SaveDrawFocus, LoadDrawFocus},
      {{23, "network status", true, true}, SaveNetworkStatus, LoadNetworkStatus},
      {{24, "replay input", false, false}, SaveReplayInput, LoadReplayInput},
      {{25, "side blocks", false, false}, SaveSideBlocks, LoadSideBlocks, false, false, false, SnapSaveSideBlocks, SnapLoadSideBlocks},
      {{26, "music fade", false, false}, SaveMusicFade, LoadMusicFade},
      {{27, "sound-effect fades", false, false}, SaveEffectFadesBlock, LoadEffectFadesBlock},
      {{28, "direction tables", false, false}, SaveDirTables, LoadDirTables, false, false, false, SnapSaveDirTables, SnapLoadDirTables},
      {{29, "global input record", false, false}, SaveGlobalInputRecord, LoadGlobalInputRecord},
      {{30, "cut-in serial", false, false}, SaveCutInSerial, LoadCutInSerial},
      {{31, "slow motion", false, false}, SaveSlowMotion, LoadSlowMotion},
      {{32, "battle process", false, false}, SaveBattleProcess, LoadBattleProcess},
      {{33, "stage colours", false, false}, SaveStageColours, LoadStageColours},
      {{34, "battle random generator", false, false}, SaveRandom, LoadRandom, false, false, false, SnapSaveRandom, SnapLoadRandom},
      {{35, "screen fade", false, false}, SaveScreenFadeBlock, LoadScreenFadeBlock},
      {{36, "input display", false, false}, SaveTrainingDisplay, LoadTrainingDisplay, false, false, true},
      {{37, "CPU controllers", false, false}, SaveCpuRecords, LoadCpuRecords},
      {{38, "network input display", true, false}, SaveRoomDisplay, LoadRoomDisplay, false, false, false, nullptr, nullptr, true},
      {{39, "bound capture", false, false}, SaveBoundCapture, LoadBoundCapture},
      {{40, "training recorder", false, false}, SaveTrainingRecorder, LoadTrainingRecorder, true, false, false, SnapSaveTrainingRecorder, SnapLoadTrainingRecorder},
      {{41, "training mode", false, false}, SaveTrainingMode, LoadTrainingMode, false, false, true},
      {{42, "position order", false, false}, SavePositionOrder, LoadPositionOrder, false, false, false, SnapSavePositionOrder, SnapLoadPositionOrder},
      {{43, "tutorial manager", false, false}, SaveLessonWords, LoadLessonWords, false, true},
      {{44, "mode words", false, false}, SaveModeWords, LoadModeWords},
      {{45, "start record", false, false}, SaveStartRecord, LoadStartRecord},
      {{46, "exit request", false, false}, SaveExitRequest, LoadExitRequest},
      {{47, "battle intro", false, false}, SaveIntro, LoadIntro},
  };
  return blocks;
}

bool Present(const Block& b, const Conditions& c) {
  if (b.info.network_only && !c.network) return false;
  if (b.training_slot_or_network && !c.training_slot && !c.network) return false;
  if (b.tutorial_slot_only && !c.tutorial_slot && !c.lesson && !c.tutorial_asks) return false;
  if (b.training_only && !c.training) return false;
  if (b.room_only && !c.room) return false;
  return true;
}

// A hint set's steps follow the player's hits in the single-play battles of
// score attack, time attack and survival.
bool HintStepsFollowHits() {
  const core::CBtlSetting& setting = BtlSetting();
  return BtlState().lesson_words.hint_set_bound != 0 &&
         (setting.IsScoreAttack() || setting.IsTimeAttack() || setting.IsSurvival());
}

Conditions CurrentConditions(bool network) {
  const int32_t mode = BtlSetting().GetGameMode();
  const bool lesson = mode == 4 || mode == 5;
  const bool training_slot = BtlState().BtlStateSlotFlags.training_slot;
  return Conditions{network,
                    training_slot,
                    BtlState().BtlStateSlotFlags.tutorial_in_save,
                    lesson,
                    training_slot || lesson || BtlSetting().IsTraining(),
                    HintStepsFollowHits(),
                    NetBattle_RoomBattle()};
}

// Reads every present block; with commit false nothing of the battle
// changes. Records each block's span when asked.
bool LoadPass(bool network, const uint8_t* buffer, size_t size, bool commit, std::vector<BtlStateBlockSpan>* spans) {
  BtlStateReader r(buffer, size);
  const Conditions c = CurrentConditions(network);
  const int16_t serial = BtlState().AttackSerial;
  for (const Block& b : Blocks()) {
    if (!Present(b, c)) continue;
    const size_t at = r.consumed();
    b.load(r, commit);
    if (!r.ok()) break;
    if (spans != nullptr) spans->push_back(BtlStateBlockSpan{b.info.number, at, r.consumed() - at});
  }
  // The object images carry the process-wide attack serial; a scratch pass
  // must leave it alone.
  if (!commit) BtlState().AttackSerial = serial;
  return r.ok();
}

// ---- the rollback snapshot ----

// The blocks the snapshot holds in its own form (the object pools and the
// update list); of the others, those with a snap_save go in through it and
// the rest as the image writes them.
bool SnapshotOwnForm(int32_t number) { return number == 3 || number == 4 || number == 8; }

constexpr uint32_t kSnapshotMagic = 0x504E5342u;  // "BSNP"
constexpr uint32_t kSnapshotVersion = 1;

struct SnapshotHeader {
  uint32_t magic;
  uint32_t version;
  uint32_t conditions;
  uint32_t reserved;
  uint64_t record;  // the battle record it was taken from
  uint64_t size;    // header included
  uint64_t seal;
};
static_assert(sizeof(SnapshotHeader) == kBtlSnapshotHeaderSize);
static_assert(std::is_trivially_copyable_v<BtlUpdateList>);
static_assert(sizeof(BtlUpdateList) % 8 == 0);
// The update list opens the body, padded with zeros to a seal group so that
// the save can seal it as it copies it (SealAsWritten::SealedRegion).
constexpr size_t kSnapshotListBytes =
    (sizeof(BtlUpdateList) + kSnapshotSealGroup - 1) / kSnapshotSealGroup * kSnapshotSealGroup;

uint32_t ConditionBits(const Conditions& c) {
  return (c.network ? 1u : 0u) | (c.training_slot ? 2u : 0u) | (c.tutorial_slot ? 4u : 0u) | (c.lesson ? 8u : 0u) |
         (c.tutorial_asks ? 16u : 0u) | (c.room ? 64u : 0u);
}

uint64_t RecordWord() { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&BtlState())); }

// The same seal taken as the save goes: each stretch is summed right after
// it is written, while it is still in the cache, instead of in a second
// pass over the whole body once it has been pushed out (a full pool's
// snapshot is megabytes); the effect objects' records are summed by the
// copy that writes them.
class SealAsWritten final : public BtlSnapshotProgress {
 public:
  explicit SealAsWritten(const uint8_t* body) : body_(body) {}
  void Written(const BtlStateWriter& w) override {
    if (w.ok()) Feed(w.size());
  }
  void SealedRegion(size_t from, size_t to, const SnapshotSealLanes& lanes) override {
    // Only a region that follows what is sealed, group for group, can be
    // taken as summed; anything else is summed here.
    if (from != done_ || from % kSnapshotSealGroup != 0 || (to - from) % kSnapshotSealGroup != 0) {
      Feed(to);
      return;
    }
    for (size_t k = 0; k < kSnapshotSealLanes; ++k) lanes_[k] += lanes[k];
    done_ = to;
  }
  void Feed(size_t upto) {
    if (upto <= done_) return;
    const size_t groups = (upto - done_) / kSnapshotSealGroup;
    if (groups == 0) return;
    SnapshotSeal_AddGroups(body_ + done_, groups, lanes_);
    done_ += groups * kSnapshotSealGroup;
  }
  uint64_t Finish(size_t size) {
    Feed(size);
    return SnapshotSeal_Fold(lanes_, body_, done_, size);
  }

 private:
  const uint8_t* body_;
  SnapshotSealLanes lanes_ = {};
  size_t done_ = 0;
};

// The blocks a snapshot holds besides its own-form ones, in order: found
// once for a save, and once for both passes of a load.
struct SnapshotBlocks {
  const Block* table = nullptr;
  const uint8_t* places = nullptr;
  size_t count = 0;
  bool ok = true;
};

// Found from the table on the first save or load under these conditions
// and kept in the battle record beside its key (a rollback session saves
// and loads under one set of conditions for a whole battle).
SnapshotBlocks PresentSnapshotBlocks(const Conditions& c) {
  BattleState& s = BtlState();
  const std::vector<Block>& table = Blocks();
  // Bit 31 marks a key as found: a record starts with none.
  const uint32_t key = ConditionBits(c) | (c.training ? 32u : 0u) | (1u << 31);
  if (s.snapshot_blocks_key != key) {
    s.snapshot_blocks_key = 0;
    size_t count = 0;
    for (size_t i = 0; i < table.size(); ++i) {
      const Block& b = table[i];
      if (!Present(b, c) || SnapshotOwnForm(b.info.number)) continue;
      if (count == sizeof s.snapshot_blocks || i > UINT8_MAX) return SnapshotBlocks{nullptr, nullptr, 0, false};
      s.snapshot_blocks[count++] = static_cast<uint8_t>(i);
    }
    s.snapshot_blocks_count = static_cast<uint8_t>(count);
    s.snapshot_blocks_key = key;
  }
  return SnapshotBlocks{table.data(), s.snapshot_blocks, s.snapshot_blocks_count, true};
}

// Writes the body and returns its seal (meaningless when the writer failed).
uint64_t SaveSnapshotBody(BtlStateWriter& w, const Conditions& c, const uint8_t* body) {
  SealAsWritten seal(body);
  if (uint8_t* at = w.Reserve(kSnapshotListBytes)) {
    SnapshotSealLanes lanes = {};
    SnapshotSeal_CopyWords(at, reinterpret_cast<const uint8_t*>(&BtlState().BtlUpdateList), sizeof(BtlUpdateList),
                           lanes);
    std::memset(at + sizeof(BtlUpdateList), 0, kSnapshotListBytes - sizeof(BtlUpdateList));
    seal.SealedRegion(0, kSnapshotListBytes, lanes);
  }
  Fighters_SaveSnapshot(w);
  seal.Written(w);
  EffectPool_SaveSnapshot(w, &seal);
  const SnapshotBlocks blocks = PresentSnapshotBlocks(c);
  if (!blocks.ok) w.Fail();
  for (size_t i = 0; i < blocks.count && w.ok(); ++i) {
    const Block& b = blocks.table[blocks.places[i]];
    (b.snap_save != nullptr ? b.snap_save : b.save)(w);
  }
  if (!w.ok()) return 0;
  return seal.Finish(w.size());
}

bool LoadSnapshotBody(BtlStateReader& r, const SnapshotBlocks& blocks, bool commit) {
  BtlUpdateList& list = BtlState().BtlUpdateList;
  const uint8_t* raw_list = r.Take(kSnapshotListBytes);
  if (raw_list == nullptr) return false;
  int32_t count = 0;
  std::memcpy(&count, raw_list + offsetof(BtlUpdateList, count), sizeof count);
  if (count < 0 || count > BtlUpdateList::kCapacity) return false;
  if (commit) {
    std::memcpy(&list, raw_list, sizeof list);
    UpdateList_NoteRewritten();
  }
  Fighters_LoadSnapshot(r, commit);
  EffectPool_LoadSnapshot(r, commit);
  const int16_t serial = BtlState().AttackSerial;
  for (size_t i = 0; i < blocks.count && r.ok(); ++i) {
    const Block& b = blocks.table[blocks.places[i]];
    (b.snap_load != nullptr ? b.snap_load : b.load)(r, commit);
  }
  if (!commit) BtlState().AttackSerial = serial;
  return r.ok();
}

}  // namespace

namespace {

// Every save of the image, told (when progress is not null) how far it has
// come after each block and inside the long ones.
size_t SaveImage(bool network, uint8_t* buffer, size_t capacity, BtlStateWriteProgress* progress) {
  BtlStateWriter w(buffer, capacity, BtlState_RecordingFieldMap());
  w.SetProgress(progress);
  const Conditions c = CurrentConditions(network);
  for (const Block& b : Blocks()) {
    if (!Present(b, c)) continue;
    const BtlStateFieldScope scope(b.info.name);
    w.Name("");
    b.save(w);
    if (!w.ok()) return 0;
    w.Progress();
  }
  return w.size();
}

// Hashes the image as it is written, a stretch at a time. A stretch is fed
// once it is long enough that the hash's streaming call costs nothing beside
// it (the library's update takes a stretch 256 bytes at a time and keeps
// its tail in a buffer of its own: 8 KB stretches made a full pool's
// checksum half as dear again), and short enough that its bytes are still
// in the core's own cache (1 MB on this game's machines).
class ChecksumAsWritten final : public BtlStateWriteProgress {
 public:
  ChecksumAsWritten(StateChecksumStream& stream, const uint8_t* image) : stream_(stream), image_(image) {}
  void Written(const BtlStateWriter& w) override {
    if (w.size() - done_ >= kStretch) Feed(w.size());
  }
  void Feed(size_t upto) {
    stream_.Update(image_ + done_, upto - done_);
    done_ = upto;
  }

 private:
  static constexpr size_t kStretch = 128 * 1024;
  StateChecksumStream& stream_;
  const uint8_t* image_;
  size_t done_ = 0;
};

}  // namespace

size_t BtlState_Save(bool network, uint8_t* buffer, size_t capacity) {
  return SaveImage(network, buffer, capacity, nullptr);
}

size_t BtlState_SaveAndChecksum(bool network, uint8_t* buffer, size_t capacity, uint64_t* checksum) {
  StateChecksumStream stream;
  if (!stream.ok()) {
    const size_t size = SaveImage(network, buffer, capacity, nullptr);
    *checksum = BtlState_Checksum(buffer, size);
    return size;
  }
  ChecksumAsWritten sum(stream, buffer);
  const size_t size = SaveImage(network, buffer, capacity, &sum);
  if (size == 0) {
    *checksum = BtlState_Checksum(buffer, 0);
    return 0;
  }
  sum.Feed(size);
  *checksum = stream.Digest();
  return size;
}

bool BtlState_Load(bool network, const uint8_t* buffer, size_t size) {
  if (buffer == nullptr) return false;
  if (!LoadPass(network, buffer, size, false, nullptr)) return false;
  return LoadPass(network, buffer, size, true, nullptr);
}

std::vector<BtlStateBlockSpan> BtlState_Layout(bool network, const uint8_t* buffer, size_t size) {
  std::vector<BtlStateBlockSpan> spans;
  if (buffer == nullptr || !LoadPass(network, buffer, size, false, &spans)) spans.clear();
  return spans;
}

size_t BtlSnapshot_Save(bool network, uint8_t* buffer, size_t capacity) {
  if (buffer == nullptr || capacity < sizeof(SnapshotHeader)) return 0;
  const Conditions c = CurrentConditions(network);
  BtlStateWriter w(buffer + sizeof(SnapshotHeader), capacity - sizeof(SnapshotHeader), BtlState_RecordingFieldMap());
  const uint64_t seal = SaveSnapshotBody(w, c, buffer + sizeof(SnapshotHeader));
  if (!w.ok()) return 0;
  SnapshotHeader h{};
  h.magic = kSnapshotMagic;
  h.version = kSnapshotVersion;
  h.conditions = ConditionBits(c);
  h.record = RecordWord();
  h.size = sizeof(SnapshotHeader) + w.size();
  h.seal = seal;
  std::memcpy(buffer, &h, sizeof h);
  return static_cast<size_t>(h.size);
}

size_t BtlSnapshot_Size(const uint8_t* buffer, size_t size) {
  if (buffer == nullptr || size < sizeof(SnapshotHeader)) return 0;
  SnapshotHeader h;
  std::memcpy(&h, buffer, sizeof h);
  if (h.magic != kSnapshotMagic || h.version != kSnapshotVersion || h.size < sizeof h || h.size > size) return 0;
  return static_cast<size_t>(h.size);
}

bool BtlSnapshot_Load(bool network, const uint8_t* buffer, size_t size) {
  const size_t length = BtlSnapshot_Size(buffer, size);
  if (length == 0) return false;
  SnapshotHeader h;
  std::memcpy(&h, buffer, sizeof h);
  const Conditions c = CurrentConditions(network);
  // Another battle's snapshot, or one taken under other conditions, holds
  // another layout of blocks or addresses of objects that are not ours.
  if (h.record != RecordWord() || h.conditions != ConditionBits(c)) return false;
  const uint8_t* body = buffer + sizeof h;
  const size_t body_size = length - sizeof h;
  if (SnapshotSeal_Of(body, body_size) != h.seal) return false;
  const SnapshotBlocks blocks = PresentSnapshotBlocks(c);
  if (!blocks.ok) return false;
  BtlStateReader check(body, body_size);
  if (!LoadSnapshotBody(check, blocks, false) || check.consumed() != body_size) return false;
  BtlStateReader commit(body, body_size);
  return LoadSnapshotBody(commit, blocks, true);
}

uint64_t BtlState_Checksum(const uint8_t* image, size_t size) {
  return battle::StateImageChecksum(image, size);
}

uint64_t BtlState_MatchChecksum(const uint8_t* image, size_t size) {
  constexpr int32_t kReplayBlock = 24;
  constexpr int32_t kInputBlock = 20;
  constexpr int32_t kCockpitBlock = 18;
  const std::vector<BtlStateBlockSpan> spans = BtlState_Layout(false, image, size);
  if (spans.empty()) return 0;
  std::vector<uint8_t> kept;
  kept.reserve(size);
  for (const BtlStateBlockSpan& span : spans) {
    if (span.number == kReplayBlock || span.number == kCockpitBlock || span.number == kBtlBlockAchievementQueue) continue;
    const size_t at = kept.size();
    kept.insert(kept.end(), image + span.offset, image + span.offset + span.size);
    if (span.number == kInputBlock && span.size >= kSideLinesInImage + sizeof BtlState().SideLines) {
      std::fill_n(kept.begin() + static_cast<std::ptrdiff_t>(at + kSideLinesInImage), sizeof BtlState().SideLines,
                  uint8_t{0});
    }
  }
  return battle::StateImageChecksum(kept.data(), kept.size());
}

namespace {

std::string FieldValue(const uint8_t* bytes, size_t size, char kind) {
  std::string text;
  char part[32];
  const size_t shown = std::min<size_t>(size, 16);
  for (size_t i = 0; i < shown; ++i) {
    std::snprintf(part, sizeof part, "%02x", bytes[i]);
    text += part;
  }
  if (shown < size) text += "...";
  if (kind == 'i' && (size == 1 || size == 2 || size == 4 || size == 8)) {
    uint64_t v = 0;
    for (size_t i = 0; i < size; ++i) v = v << 8 | bytes[i];
    const int64_t signed_value = size == 8 ? static_cast<int64_t>(v)
                                           : static_cast<int64_t>(v << (64 - 8 * size)) >> (64 - 8 * size);
    std::snprintf(part, sizeof part, " (%lld)", static_cast<long long>(signed_value));
    text += part;
  } else if (kind == 'f' && size == 4) {
    float f = 0.0f;
    std::memcpy(&f, bytes, 4);
    std::snprintf(part, sizeof part, " (%.9g)", static_cast<double>(f));
    text += part;
  }
  return text;
}

const char* BlockName(int32_t number) {
  for (const BtlStateBlockInfo& info : BtlState_Blocks()) {
    if (info.number == number) return info.name;
  }
  return "?";
}

}  // namespace

std::string BtlState_DescribeDifference(bool network, const uint8_t* original, size_t original_size,
                                        const uint8_t* replay, size_t replay_size, int32_t max_fields) {
  if (original == nullptr || replay == nullptr) return {};
  if (original_size == replay_size && std::memcmp(original, replay, replay_size) == 0) return {};
  // The names: a save of the running battle with its map recorded.
  std::vector<uint8_t> image(kBtlStateBufferSize);
  BtlStateFieldMap map(image.data());
  BtlState().BtlStateFieldMap = &map;
  const size_t size = BtlState_Save(network, image.data(), image.size());
  BtlState().BtlStateFieldMap = nullptr;
  map.Seal();
  // The map reads the image that has the running battle's layout.
  const bool of_replay = size == replay_size && std::memcmp(image.data(), replay, size) == 0;
  const bool of_original = !of_replay && size == original_size && std::memcmp(image.data(), original, size) == 0;
  const bool named = of_replay || of_original || size == replay_size;
  const std::vector<BtlStateBlockSpan> spans =
      BtlState_Layout(network, of_original ? original : replay, of_original ? original_size : replay_size);
  std::string report;
  char line[256];
  if (original_size != replay_size) {
    std::snprintf(line, sizeof line, "the images differ in length: original %zu bytes, replay %zu bytes\n",
                  original_size, replay_size);
    report += line;
  }
  const size_t common = std::min(original_size, replay_size);
  int32_t listed = 0;
  int32_t more = 0;
  for (size_t at = 0; at < common; ++at) {
    if (original[at] == replay[at]) continue;
    int32_t block = -1;
    for (const BtlStateBlockSpan& span : spans) {
      if (at >= span.offset && at < span.offset + span.size) block = span.number;
    }
    const BtlStateField* field = named ? map.FieldAt(at) : nullptr;
    size_t start = at;
    size_t end = at + 1;
    if (field != nullptr) {
      start = field->offset;
      end = std::min(map.FieldEnd(*field, size), common);
    }
    if (listed >= max_fields) {
      ++more;
    } else {
      // Field names start with their block's name, which the line gives.
      std::string name = field != nullptr ? field->name : std::string();
      const std::string block_name = block >= 0 ? BlockName(block) : "";
      if (!block_name.empty() && name.compare(0, block_name.size(), block_name) == 0) name.erase(0, block_name.size());
      if (!name.empty() && name[0] == '.') name.erase(0, 1);
      if (name.empty()) name = "(unnamed part)";
      const char kind = field != nullptr ? field->kind : 0;
      std::snprintf(line, sizeof line, "block %d (%s), field %s at offset %zu: ", block,
                    block >= 0 ? BlockName(block) : "outside every block", name.c_str(), start);
      report += line;
      report += "original " + FieldValue(original + start, end - start, kind) + ", replay " +
                FieldValue(replay + start, end - start, kind) + "\n";
      ++listed;
    }
    at = std::max(at, end - 1);
  }
  if (more > 0) {
    std::snprintf(line, sizeof line, "... and %d more fields differ\n", more);
    report += line;
  }
  return report;
}

void BtlState_StartHostBlocks(BattleState& battle) {
  Btl_StartAwards();
  NetBattle_StartRoomInputDisplay();
  if (BtlHud* hud = battle.hosts.presenter) hud->StartCockpit(BattleView(battle));
}

void BtlState_StepHostBlocks() {
  Btl_StepAwards();
  NetBattle_StepRoomInputDisplay();
}

void BtlState_FinishHostBlocks() { Btl_FinishAwards(); }

const std::vector<BtlStateBlockInfo>& BtlState_Blocks() {
  static const std::vector<BtlStateBlockInfo> infos = [] {
    std::vector<BtlStateBlockInfo> v;
    for (const Block& b : Blocks()) v.push_back(b.info);
    return v;
  }();
  return infos;
}

// ---- snapshot buffers ----

void CBtlStateBuffer::Clear() {
  std::memset(data_, 0, sizeof data_);
  valid_ = 0;
}

void CBtlStateBuffer::Store(const uint8_t* data, size_t size) {
  Clear();
  if (data != nullptr) std::memcpy(data_, data, std::min(size, kDataSize));
  valid_ = 1;
}

void CBtlStateBuffer::CopyFrom(const CBtlStateBuffer& other) {
  std::memcpy(data_, other.data_, sizeof data_);
  valid_ = other.valid_;
}

bool CBtlStateBuffer::Read(uint8_t* out, size_t size) const {
  if (valid_ == 0) return false;
  if (out != nullptr) std::memcpy(out, data_, std::min(size, kDataSize));
  return true;
}

void CBtlStateBufferPair::Push(const uint8_t* data, size_t size) {
  buffers[1].CopyFrom(buffers[0]);
  buffers[0].Store(data, size);
}

void CBtlStateBufferPair::ClearBoth() {
  buffers[0].Clear();
  buffers[1].Clear();
}

}  // namespace battle
