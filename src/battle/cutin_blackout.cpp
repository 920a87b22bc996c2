/*
 * Runs timed darkening processes through fade-in, hold and fade-out and derives the blackout level
 * from them. Requests become processes in a list or replace one of three fixed fade slots.
 * BtlCutIn_Update advances the list, drops what has finished, picks the dominant process and lets
 * it drive the background and hold counters, then advances the fade slots. The level getters
 * combine the dominant process with the unfinished slots. All state lives in the battle state's
 * BtlCutIn record, which the save, load, size and check functions treat as one block of variable
 * length, so the four must agree on its layout.
 */
#include "battle/cutin_blackout.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "battle/battle_words.h"
#include "battle/objects/chara_data.h"
#include "battle/objects/effect_object.h"
#include "core/byte_order.h"
#include "battle/battle_state.h"

namespace battle {

using namespace core;

namespace {

constexpr int32_t kHoldFadeFrames = 30;  // the hold level falls over the hold's last 30 frames
constexpr int32_t kFadePriority[3] = {588, 101, 404};
constexpr size_t kHeadWords = 14;
constexpr size_t kPlayStateBytes = 16;  // background and finish: visible, frame
// 14 words (56 bytes), two floats (8) and the name's length word (4).
constexpr size_t kProcBytes = 68;       // without the name

// Loads the counter of the current state, stepping over states of 0 or fewer frames. Times 0, 60,
// 0 entered at the fade-in land in the hold with counter 60; times 0, 0, 0 run through to kOver
// and finish at once. A process already marked finished is forced to kOver, so callers clear that
// flag before a restart.
void EnterState(BtlCutInProc* p) {
  if (p->finished != 0 && p->state != BtlCutInProc::kOver) p->state = BtlCutInProc::kOver;
  for (;;) {
    if (p->state >= BtlCutInProc::kOver) {
      p->state = BtlCutInProc::kOver;
      p->finished = 1;
      return;
    }
    p->counter = p->frames[p->state];
    if (p->counter > 0) return;
    ++p->state;
  }
}

// Leaves the process parked: the state is the fade-in with counter 6, but finished is set last, so
// updates skip it. Setting it before EnterState would send the state to kOver instead.
void StopWithDefaultTimes(BtlCutInProc* p) {
  p->frames[0] = 6;
  p->frames[1] = 60;
  p->frames[2] = 6;
  p->finished = 0;
  p->state = BtlCutInProc::kFadeIn;
  EnterState(p);
  p->level = p->hold_level = 0.0f;
  p->start_pending = 0;
  p->state_changed = 0;
  p->finished = 1;
}

// No times or two times leave the frames as they were; values past the third are ignored.
void SetTimes(BtlCutInProc* p, const std::vector<int32_t>& times) {
  if (times.size() == 1) {
    p->frames[0] = 0;
    p->frames[1] = times[0];
    p->frames[2] = 0;
  } else if (times.size() >= 3) {
    for (int i = 0; i < 3; ++i) p->frames[i] = times[static_cast<size_t>(i)];
  }
}

// The hold makes the cut-in graphics: an effect object of the side's fighter
// running the process's move, through stop time and left out of the camera.
void HoldAction(const BtlCutInProc& p) {
  // A process without a move name, or a side without an active fighter, runs its timing with no
  // object.
  if (p.move.empty()) return;
  PlEffectSpawnRequest r;
  r.owner = Btl_GetActiveFighter(p.side);
  if (r.owner == nullptr) return;
  r.move = p.move;
  r.value = p.erase_type;
  if (PL_EFFECT* o = PlEffect_SpawnFromRequest(r))
    o->object_flags |= static_cast<uint32_t>(_ObjFlags_MoveTimeStop) | static_cast<uint32_t>(_ObjFlags_NoCamera);
}

// Compares serials, not addresses or sides, so two cut-ins of the same side still count as
// different processes.
bool OtherInHold(const CBtlCutInBlackOut& b, const BtlCutInProc& p) {
  for (const BtlCutInProc& q : b.processes)
    if (q.serial != p.serial && q.kind == kCutInKindCutIn && q.state == BtlCutInProc::kHold) return true;
  return false;
}

// Between equal kinds the later process wins ties and loses only if the earlier one has a higher
// level or hold level. Between different kinds the smaller number wins whatever the levels, so a
// cut-in (0) beats a half-strength one (1). The exception is kind 255, which wins at once and ends
// the search, so the first of several such processes is chosen. An empty list gives -1.
int32_t ChooseDominant(const std::vector<BtlCutInProc>& list) {
  int32_t cand = -1;
  for (int32_t i = 0; i < static_cast<int32_t>(list.size()); ++i) {
    const BtlCutInProc& p = list[static_cast<size_t>(i)];
    if (cand < 0) {
      cand = i;
    } else {
      const BtlCutInProc& c = list[static_cast<size_t>(cand)];
      if (p.kind == c.kind) {
        if (!(c.level > p.level) && !(c.hold_level > p.hold_level)) cand = i;
      } else if (p.kind == kCutInKindDominant || c.kind > p.kind) {
        cand = i;
      }
    }
    if (cand == i && p.kind == kCutInKindDominant) break;
  }
  return cand;
}

uint8_t* PutWord(uint8_t* p, int32_t v) {
  PutBe32(p, static_cast<uint32_t>(v));
  return p + 4;
}
const uint8_t* GetWord(const uint8_t* p, int32_t* v) {
  *v = static_cast<int32_t>(GetBe32(p));
  return p + 4;
}

uint8_t* PutProc(uint8_t* p, const BtlCutInProc& c) {
  for (int32_t w : {c.start_pending, c.state_changed, c.finished, c.serial, c.side, c.kind, c.state, c.frames[0],
                    c.frames[1], c.frames[2], c.counter, static_cast<int32_t>(c.colour), c.priority, c.erase_type})
    p = PutWord(p, w);
  // The two floats are copied in the host's own byte order, unlike the big-endian words around
  // them.
  std::memcpy(p, &c.level, 4);
  std::memcpy(p + 4, &c.hold_level, 4);
  p = PutWord(p + 8, static_cast<int32_t>(c.move.size()));
  std::memcpy(p, c.move.data(), c.move.size());
  return p + c.move.size();
}

// Reads the fields in the order PutProc wrote them and takes the name length as it stands. The
// bytes must be known to be there, which BtlCutIn_Check establishes beforehand.
const uint8_t* GetProc(const uint8_t* p, BtlCutInProc* c) {
  int32_t colour = 0;
  for (int32_t* w : {&c->start_pending, &c->state_changed, &c->finished, &c->serial, &c->side, &c->kind, &c->state,
                     &c->frames[0], &c->frames[1], &c->frames[2], &c->counter, &colour, &c->priority, &c->erase_type})
    p = GetWord(p, w);
  c->colour = static_cast<uint32_t>(colour);
  std::memcpy(&c->level, p, 4);
  std::memcpy(&c->hold_level, p + 4, 4);
  const uint32_t n = GetBe32(p + 8);
  p += 12;
  c->move.assign(reinterpret_cast<const char*>(p), n);
  return p + n;
}

// Bytes of one stored process at p within `left` bytes; 0 when it does not fit.
size_t ProcSize(const uint8_t* p, size_t left) {
  if (left < kProcBytes) return 0;
  const uint32_t n = GetBe32(p + kProcBytes - 4);
  // Comparing with the remainder, not adding to n, avoids an overflow for huge lengths. A size of
  // 0 can mean failure because a stored process takes at least 68 bytes.
  if (n > left - kProcBytes) return 0;
  return kProcBytes + n;
}

}  // namespace

BtlCutInProc BtlCutInProc_Init(int32_t side) {
  BtlCutInProc p;
  // Taking a serial changes saved battle state, so the number of calls to this function matters to
  // the state image.
  p.serial = ++BtlState().BtlStateWords.cutin_serial;
  p.side = side;
  StopWithDefaultTimes(&p);
  return p;
}

void BtlCutInProc_Restart(BtlCutInProc* p) {
  p->finished = 0;
  p->state = BtlCutInProc::kFadeIn;
  EnterState(p);
  p->level = p->hold_level = 0.0f;
  // The pending start makes the next update load the counter again before it counts down the first
  // frame.
  p->start_pending = 1;
  p->state_changed = 1;
}

// Falls from 1 at a state's start towards 0 at its end. The zero-frame test keeps the division
// defined.
float BtlCutInProc_Progress(const BtlCutInProc& p) {
  if (p.state < 0 || p.state >= BtlCutInProc::kOver || p.frames[p.state] == 0) return 0.0f;
  return static_cast<float>(p.counter) / static_cast<float>(p.frames[p.state]);
}

// Advances one frame and computes the levels from the state reached. With times 6, 60, 6 the first
// update takes the counter from 6 to 5 and gives level 1 - 5/6; the sixth reaches 0, enters the
// hold with counter 60 and gives full level. The change is marked there but handled on the
// following update, which is when the hold's object is spawned and true is returned.
bool BtlCutInProc_Update(BtlCutInProc* p, bool spawn) {
  if (p->finished != 0) return false;
  if (p->start_pending != 0) {
    EnterState(p);
    p->start_pending = 0;
  }
  bool handled = false;
  if (p->state_changed != 0) {
    if (p->state == BtlCutInProc::kHold && spawn) HoldAction(*p);
    p->state_changed = 0;
    handled = true;
  }
  // Starts as true so that a state whose counter is already 0 moves on instead of waiting.
  bool ends = true;
  if (p->counter >= 1) ends = --p->counter == 0;
  if (ends) {
    ++p->state;
    EnterState(p);
    p->state_changed = 1;
  }
  const float m = p->kind == kCutInKindHalf ? 0.5f : 1.0f;
  switch (p->state) {
    case BtlCutInProc::kFadeIn:
      p->hold_level = 0.0f;
      p->level = (1.0f - BtlCutInProc_Progress(*p)) * m;
      break;
    case BtlCutInProc::kHold:
      p->level = m;
      // The hold level stays 1.0 down to counter 30, then falls: counter 15 gives 0.5. A hold
      // shorter than 30 frames therefore starts below 1.0.
      p->hold_level = p->counter < kHoldFadeFrames ? static_cast<float>(p->counter) / kHoldFadeFrames : 1.0f;
      break;
    case BtlCutInProc::kFadeOut:
      p->hold_level = 0.0f;
      p->level = BtlCutInProc_Progress(*p) * m;
      break;
    // In kOver the levels keep their last values, so readers have to test finished.
    default:
      break;
  }
  return handled;
}

// Cutting the hold to 30 frames starts the hold level's fall from its top, without a jump. Before
// the hold, zeroing its frames makes EnterState pass straight on to the fade-out, so no object is
// spawned.
void BtlCutInProc_Erase(BtlCutInProc* p) {
  if (p->state == BtlCutInProc::kHold)
    p->counter = std::min(p->counter, kHoldFadeFrames);
  else
    p->frames[BtlCutInProc::kHold] = 0;
}

void BtlCutIn_Setup() {
  CBtlCutInBlackOut& b = BtlState().BtlCutIn;
  if (b.resources_built != 0) BtlCutIn_ReleaseResources();
  for (int i = 0; i < 3; ++i) {
    // The whole slot is replaced here, so priority and kind are set afterwards. One set-up uses up
    // three serials.
    b.fades[i] = BtlCutInProc_Init(0);
    b.fades[i].priority = kFadePriority[i];
    b.fades[i].kind = kCutInKindFade0 + i;
  }
  b.fades_exist = true;
  b.resources_built = 1;
}

void BtlCutIn_ReleaseResources() {
  CBtlCutInBlackOut& b = BtlState().BtlCutIn;
  b.bg_visible = b.finish_visible = 0;
  b.resources_built = 0;
  b.fades_exist = false;
}

void BtlBlackOut_Reset() {
  CBtlCutInBlackOut& b = BtlState().BtlCutIn;
  b.render_flag = 1;
  b.processes.clear();
  b.current = -1;
  b.hold_count = b.dim_alpha = 0;
  b.base_priority = kCutInBasePriority;
  b.bg_frame = b.finish_frame = 0;
  // Stopping a slot keeps its kind, priority, colour and serial; only timing, levels and flags
  // change.
  for (BtlCutInProc& f : b.fades) StopWithDefaultTimes(&f);
  for (int32_t& w : b.stage_prio) w = 0;
}

void BtlCutIn_StartSpecialFinish() {
  if (BtlState().BtlCutIn.resources_built == 0) return;
  BtlState().BtlCutIn.finish_frame = 0;
  BtlState().BtlCutIn.finish_visible = 1;
}

// The frame counter is left alone, so a background shown again continues from where its count
// stands.
void BtlCutIn_SetBackgroundVisible(int32_t flag) {
  if (BtlState().BtlCutIn.resources_built == 0) return;
  BtlState().BtlCutIn.bg_visible = flag != 0 ? 1 : 0;
}

void BtlCutIn_HideAll() {
  CBtlCutInBlackOut& b = BtlState().BtlCutIn;
  if (b.resources_built == 0) return;
  b.bg_frame = b.finish_frame = 0;
  b.bg_visible = b.finish_visible = 0;
}

namespace {
// A process made from a request and entered into its first state.
BtlCutInProc StartedProcess(const BtlCutInRequest& r, int32_t kind) {
  BtlCutInProc p = BtlCutInProc_Init(r.side);
  // Times and the cleared finished flag must be in place before EnterState, which reads both;
  // BtlCutInProc_Init returns a stopped process.
  SetTimes(&p, r.times);
  p.kind = kind;
  p.start_pending = p.state_changed = 1;
  p.state = BtlCutInProc::kFadeIn;
  p.finished = 0;
  EnterState(&p);
  p.level = p.hold_level = 0.0f;
  return p;
}
}  // namespace

void BtlCutIn_Set(const BtlCutInRequest& r) {
  BtlCutInProc p = StartedProcess(r, r.kind);
  p.move = r.move;
  p.erase_type = r.erase_type;
  BtlCutIn_AddProcess(p);
}

void BtlCutIn_AddProcess(const BtlCutInProc& process) {
  CBtlCutInBlackOut& b = BtlState().BtlCutIn;
  if (b.processes.empty()) b.fade_in_count = 0;
  b.processes.push_back(process);
  // Set on the stored copy, so a priority in the caller's process has no effect.
  b.processes.back().priority = b.base_priority;
}

// Only shortens the side's processes; BtlCutIn_Update removes them when they finish. The fade
// slots are not touched.
void BtlCutIn_EraseSide(int32_t side) {
  for (BtlCutInProc& p : BtlState().BtlCutIn.processes)
    if (p.side == side) BtlCutInProc_Erase(&p);
}

void BtlCutIn_SetFade(int32_t type, const BtlCutInRequest& r) {
  // Tested before a process is made, so a refused request does not use up a serial.
  if (type < 0 || type > 2 || !BtlState().BtlCutIn.fades_exist) return;
  BtlCutInProc p = StartedProcess(r, kCutInKindFade0 + type);
  p.colour = r.colour;
  p.erase_type = r.erase_type;
  BtlCutIn_RestartFade(p.kind, p);
}

void BtlCutIn_RestartFade(int32_t kind, const BtlCutInProc& process) {
  CBtlCutInBlackOut& b = BtlState().BtlCutIn;
  if (kind < kCutInKindFade0 || kind > kCutInKindFade0 + 2 || !b.fades_exist) return;
  BtlCutInProc& f = b.fades[kind - kCutInKindFade0];
  // Priority and move name are taken out first because the assignment below overwrites the whole
  // slot, serial and kind included.
  const int32_t priority = f.priority;
  std::string move = std::move(f.move);
  f = process;
  f.priority = priority;
  f.move = std::move(move);
}

void BtlCutIn_EraseFade(int32_t type) {
  if (type < 0 || type > 2 || !BtlState().BtlCutIn.fades_exist) return;
  BtlCutInProc_Erase(&BtlState().BtlCutIn.fades[type]);
}

void BtlCutIn_SetRenderFlag(int32_t flag) { BtlState().BtlCutIn.render_flag = flag; }

void BtlCutIn_SetStagePriorityWord(int32_t index, int32_t value) {
  if (index >= 0 && index < 3) BtlState().BtlCutIn.stage_prio[index] = value;
}

bool BtlCutIn_HasStagePriority(const CBtlCutInBlackOut& cutin) {
  // Zero and negative words count as no priority.
  for (int32_t w : cutin.stage_prio)
    if (w > 0) return true;
  return false;
}

bool BtlCutIn_HasStagePriority() { return BtlCutIn_HasStagePriority(BtlState().BtlCutIn); }

namespace {
float Level(const CBtlCutInBlackOut& b, bool stage_only) {
  float level = 0.0f;
  // Of the listed processes only the dominant one counts, even if another has a higher level. The
  // range test covers -1 and an index past the list's end.
  if (b.current >= 0 && b.current < static_cast<int32_t>(b.processes.size()))
    level = b.processes[static_cast<size_t>(b.current)].level;
  if (b.fades_exist)
    for (const BtlCutInProc& f : b.fades) {
      // A finished slot still holds its last level, which would otherwise keep the screen
      // darkened.
      if (f.finished != 0) continue;
      if (stage_only && (f.kind == kCutInKindFade0 || f.kind == kCutInKindFade0 + 1)) continue;
      level = std::max(level, f.level);
    }
  return level;
}
}  // namespace

float BtlBlackOut_GetLevel() { return Level(BtlState().BtlCutIn, false); }
float BtlBlackOut_GetStageLevel() { return Level(BtlState().BtlCutIn, true); }
float BtlBlackOut_GetStageLevel(const CBtlCutInBlackOut& cutin) { return Level(cutin, true); }

void BtlCutIn_Update() {
  CBtlCutInBlackOut& b = BtlState().BtlCutIn;
  // The index moves on only when nothing is erased, since erasing shifts the next process into the
  // same place.
  for (size_t i = 0; i < b.processes.size();) {
    BtlCutInProc& p = b.processes[i];
    if (BtlCutInProc_Update(&p, true) && p.state == BtlCutInProc::kHold && p.kind == kCutInKindCutIn) {
      // A cut-in joining one already in its hold must not restart the background that is playing.
      if (!OtherInHold(b, p)) b.bg_frame = 0;
      b.bg_visible = 1;
    }
    if (p.finished != 0)
      b.processes.erase(b.processes.begin() + static_cast<std::ptrdiff_t>(i));
    else
      ++i;
  }
  // Chosen after the erasing, because current is an index into the list as it now stands.
  b.current = ChooseDominant(b.processes);
  if (b.current < 0) {
    b.fade_in_count = b.dim_alpha = b.hold_count = 0;
  } else {
    const BtlCutInProc& d = b.processes[static_cast<size_t>(b.current)];
    if (d.kind == kCutInKindCutIn) {
      const int32_t level = static_cast<int32_t>(d.hold_level * 255.0f);
      const int32_t before = b.dim_alpha;
      // The inverse of the hold level: 255 outside the hold, 0 while it is full, and 128 at hold
      // level 0.5, since 127.5 is cut to 127. A step from 255 straight to 0 marks a hold just
      // begun and restarts the background.
      b.dim_alpha = std::max(0, 255 - level);
      if (before == 255 && b.dim_alpha == 0) b.bg_frame = 0;
    }
    if (d.state == BtlCutInProc::kFadeIn) ++b.fade_in_count;
    const bool hold = d.state == BtlCutInProc::kHold && d.kind != kCutInKindHalf;
    // The background plays on while a process rules, shown or not: a
    // script that shows it mid-way sees it where its loop has got to.
    if (b.resources_built != 0) ++b.bg_frame;
    if (hold) {
      // Half-strength processes do not add to this count, as the hold test above leaves them out.
      ++b.hold_count;
    } else if (b.hold_count != 0) {
      if (d.kind == kCutInKindCutIn) {
        b.bg_frame = 0;
        b.bg_visible = 0;
      }
      bool other = false;
      for (const BtlCutInProc& q : b.processes)
        if (q.serial != d.serial && (q.kind == kCutInKindCutIn || q.kind == kCutInKindDominant)) other = true;
      // The count survives while another cut-in or kind 255 process is listed, so this branch runs
      // again on later frames until none is left or a hold resumes.
      if (!other) b.hold_count = 0;
    }
  }
  // The counter only runs while the overlay shows. The pictures add up to 40 + 96 + 52 = 188
  // frames, and the overlay hides when the counter gets there.
  if (b.finish_visible != 0 && ++b.finish_frame >= kSpecialFinishFrames) b.finish_visible = 0;
  // The slots spawn no objects and stay in place once finished, ready for BtlCutIn_RestartFade.
  if (b.fades_exist)
    for (BtlCutInProc& f : b.fades) BtlCutInProc_Update(&f, false);
}

// ---- state image: 14 words, the processes, the two play states, the fade
// slots (when made) ----

size_t BtlCutIn_Size() {
  const CBtlCutInBlackOut& b = BtlState().BtlCutIn;
  size_t n = kHeadWords * 4 + kPlayStateBytes;
  for (const BtlCutInProc& p : b.processes) n += kProcBytes + p.move.size();
  if (b.fades_exist)
    for (const BtlCutInProc& f : b.fades) n += kProcBytes + f.move.size();
  return n;
}

int32_t BtlCutIn_Save(uint8_t* block) {
  const CBtlCutInBlackOut& b = BtlState().BtlCutIn;
  uint8_t* p = block;
  const int32_t exist = b.fades_exist ? 1 : 0;
  // The exist word is written three times, one per slot, although the slots are only made and
  // released together; the load goes by the first.
  for (int32_t w : {b.current, static_cast<int32_t>(b.processes.size()), b.fade_in_count, b.base_priority, exist,
                    exist, exist, b.render_flag, b.resources_built, b.hold_count, b.dim_alpha, b.stage_prio[0],
                    b.stage_prio[1], b.stage_prio[2]})
    p = PutWord(p, w);
  for (const BtlCutInProc& c : b.processes) p = PutProc(p, c);
  for (int32_t w : {b.bg_visible, b.bg_frame, b.finish_visible, b.finish_frame}) p = PutWord(p, w);
  if (b.fades_exist)
    for (const BtlCutInProc& f : b.fades) p = PutProc(p, f);
  return static_cast<int32_t>(p - block);
}

// Does no bounds checks, so the block has to pass BtlCutIn_Check first. If the slots were not
// saved, their old contents stay in memory but fades_exist turns them off.
int32_t BtlCutIn_Load(const uint8_t* block) {
  CBtlCutInBlackOut& b = BtlState().BtlCutIn;
  const uint8_t* p = block;
  int32_t count = 0, slots[3] = {0, 0, 0};
  for (int32_t* w : {&b.current, &count, &b.fade_in_count, &b.base_priority, &slots[0], &slots[1], &slots[2],
                     &b.render_flag, &b.resources_built, &b.hold_count, &b.dim_alpha, &b.stage_prio[0],
                     &b.stage_prio[1], &b.stage_prio[2]})
    p = GetWord(p, w);
  b.processes.resize(static_cast<uint32_t>(count));
  for (BtlCutInProc& c : b.processes) p = GetProc(p, &c);
  for (int32_t* w : {&b.bg_visible, &b.bg_frame, &b.finish_visible, &b.finish_frame}) p = GetWord(p, w);
  // The fade slots travel when they were made (once per battle).
  b.fades_exist = slots[0] != 0;
  if (b.fades_exist)
    for (BtlCutInProc& f : b.fades) p = GetProc(p, &f);
  return static_cast<int32_t>(p - block);
}

int32_t BtlCutIn_Check(const uint8_t* block, size_t available) {
  if (block == nullptr || available < kHeadWords * 4) return 0;
  // The process count is the second head word (offset 4), and the first slot word is the fifth
  // (offset 16).
  const uint32_t count = GetBe32(block + 4);
  const bool slots = GetBe32(block + 16) != 0;
  size_t at = kHeadWords * 4;
  // Rejects an impossible count before the walk: with 200 bytes available, 144 follow the head,
  // room for at most 2 processes of 68 bytes.
  if (count > (available - at) / kProcBytes) return 0;
  for (uint32_t i = 0; i < count; ++i) {
    const size_t n = ProcSize(block + at, available - at);
    if (n == 0) return 0;
    at += n;
  }
  if (available - at < kPlayStateBytes) return 0;
  at += kPlayStateBytes;
  if (slots) {
    for (int i = 0; i < 3; ++i) {
      const size_t n = ProcSize(block + at, available - at);
      if (n == 0) return 0;
      at += n;
    }
  }
  // Equals the byte count BtlCutIn_Load returns for the same block; bytes beyond it are allowed.
  return static_cast<int32_t>(at);
}

}  // namespace battle
