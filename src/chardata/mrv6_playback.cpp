/*
 * Steps an animation play head one game frame at a time and turns it into a 65-byte image and
 * back. Advance takes a landing, a queued request or the current frame's end action, then works
 * out the next frame and the blend factor from wherever play ended up. An image cannot hold a
 * pointer, so pattern tables are numbered by a process-wide registry behind a mutex. A per-thread
 * memory of the last pair sits in front of that lock, and a generation counter tells a thread when
 * its memory is stale.
 */
#include "chardata/mrv6_playback.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>

#include "core/byte_order.h"

using namespace core;

namespace chardata {

namespace {

// The two maps are inverses of each other and change together under the mutex. Numbering starts at
// 1 because handle 0 stands for a null table.
struct TableRegistry {
  std::mutex mutex;
  std::map<uint32_t, const Mrv6DataList*> by_handle;
  std::map<const Mrv6DataList*, uint32_t> by_table;
  uint32_t next = 1;
  // Moves on whenever a table leaves: a pair remembered before then may
  // name a table that is gone, or an address a new table has taken since.
  // A table coming in changes no pair already known.
  std::atomic<uint64_t> generation{0};
};
TableRegistry& Registry() {
  static TableRegistry r;
  return r;
}

// The last pair this thread asked about. A state image asks once per battle
// object and nearly every object shares its fighter's table, so a save or
// a load of a full effect pool would otherwise take the lock thousands of
// times for the same answer.
struct RememberedPair {
  // The registry's count starts at 0, so this value keeps a thread that has asked nothing yet from
  // matching.
  uint64_t generation = UINT64_MAX;
  const Mrv6DataList* table = nullptr;
  uint32_t handle = 0;
};
thread_local RememberedPair t_last;

// Called with the registry's mutex held. The generation also moves under that mutex, so the pair
// and the generation stored with it belong together.
void Remember(const TableRegistry& r, const Mrv6DataList* table, uint32_t handle) {
  t_last = RememberedPair{r.generation.load(std::memory_order_acquire), table, handle};
}

bool Remembered(const TableRegistry& r) {
  return t_last.generation == r.generation.load(std::memory_order_acquire);
}

}  // namespace

uint32_t Mrv6_TableHandle(const Mrv6DataList* list) {
  if (list == nullptr) return 0;
  TableRegistry& r = Registry();
  // The path without the lock: the pair holds as long as no table has left since it was stored.
  if (t_last.table == list && Remembered(r)) return t_last.handle;
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.by_table.find(list);
  uint32_t h = 0;
  if (it != r.by_table.end()) {
    h = it->second;
  } else {
    // A table gets its number the first time it is asked about, so the order of the questions
    // decides the numbers: after a renumbering the first table met is 1, the second 2.
    h = r.next++;
    r.by_table[list] = h;
    r.by_handle[h] = list;
  }
  Remember(r, list, h);
  return h;
}

const Mrv6DataList* Mrv6_TableFromHandle(uint32_t handle, bool* known) {
  if (handle == 0) {
    *known = true;
    return nullptr;
  }
  TableRegistry& r = Registry();
  // The null test keeps an empty memory from answering.
  if (t_last.handle == handle && t_last.table != nullptr && Remembered(r)) {
    *known = true;
    return t_last.table;
  }
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.by_handle.find(handle);
  *known = it != r.by_handle.end();
  // A miss is not remembered: a table coming in later may be given this very number, and that does
  // not move the generation.
  if (it == r.by_handle.end()) return nullptr;
  Remember(r, it->second, handle);
  return it->second;
}

// The number is not handed out again until a renumbering, because `next` stays where it is. If the
// same address is asked about later it counts as a new table with a new handle, and images holding
// the old handle do not reach it.
void Mrv6_ForgetTable(const Mrv6DataList* list) {
  TableRegistry& r = Registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.by_table.find(list);
  if (it == r.by_table.end()) return;
  r.by_handle.erase(it->second);
  r.by_table.erase(it);
  r.generation.fetch_add(1, std::memory_order_acq_rel);
}

void Mrv6_RenumberTables() {
  TableRegistry& r = Registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.by_handle.clear();
  r.by_table.clear();
  // Handle 1 may name a different table from here on, so the generation has to move as well, or a
  // thread could go on answering with its old pair.
  r.next = 1;
  r.generation.fetch_add(1, std::memory_order_acq_rel);
}

// Also drops the table binding and both requests and sets the speed back to 128, so the owner has
// to bind `patterns` again before stepping.
void CMrv6AnimState::Init() { *this = CMrv6AnimState(); }

const Mrv6Frame* CMrv6AnimState::GetFrame(int32_t pattern_no, int32_t frame_no) const {
  if (patterns == nullptr) return nullptr;
  // The stored position may itself be negative. The cast turns -1 into 4294967295, which then
  // fails the size checks below, so one comparison covers both ends of the range.
  const uint32_t p = static_cast<uint32_t>(pattern_no < 0 ? pattern : pattern_no);
  const uint32_t f = static_cast<uint32_t>(frame_no < 0 ? frame : frame_no);
  if (p >= patterns->patterns.size() || patterns->patterns[p] == nullptr) return nullptr;
  const Mrv6Pattern& pat = *patterns->patterns[p];
  if (f >= pat.frames.size()) return nullptr;
  return pat.frames[f];
}

// A frame without a loop count leaves `loopsLeft` alone. That lets a count set on a loop's first
// frame survive the frames in between, up to the one that jumps back.
void CMrv6AnimState::EnterFrame() {
  elapsed = 0;
  ticks = 0;
  const Mrv6Frame* f = GetFrame(-1, -1);
  if (f != nullptr && f->image.loop_count != 0) loopsLeft = f->image.loop_count;
}

// Takes a queued request without letting time pass. A pattern request wins and discards the frame
// request queued with it. Unlike Advance it does not look at `elapsed`, so a request taken here
// also releases a stopped head, as EnterFrame sets `elapsed` back to 0.
int32_t CMrv6AnimState::ApplyRequests(Mrv6AdvanceInfo* info) {
  if (patternRequest >= 0) {
    pattern = patternRequest;
    frame = 0;
    patternRequest = -1;
    frameRequest = -1;
    info->patternChanged = 1;
    info->frameChanged = 1;
  } else if (frameRequest >= 0) {
    frame = frameRequest;
    frameRequest = -1;
    info->frameChanged = 1;
  } else {
    return 0;
  }
  EnterFrame();
  return 1;
}

namespace {

// The frame play goes to after `f`, frame `frame_no` of its pattern, with
// `loops_left` loops left.
int32_t NextFrameAfter(const Mrv6Frame* f, int32_t frame_no, int32_t loops_left) {
  if (f == nullptr) return frame_no;
  const Mrv6FrameImage& im = f->image;
  switch (im.end_action) {
    case 1:
      return frame_no + 1;
    case 2:
      // Advance takes one loop off before it tests for 0, while this runs ahead of that: 1 loop
      // left here means the coming end of the frame is the one that leaves the loop.
      if ((im.flags_ex & _FrameFlagEx_LoopCheck) && loops_left == 1)
        return (im.flags_ex & _FrameFlagEx_LEJumpRel) ? frame_no + im.loop_exit_target : im.loop_exit_target;
      return (im.flags_ex & _FrameFlagEx_JumpRel) ? frame_no + im.jump_target : im.jump_target;
    // A pattern change or a stop has no next frame within this pattern, so the frame names itself.
    default:
      return frame_no;
  }
}

}  // namespace

int32_t CMrv6AnimState::PredictNextFrame(int32_t pattern_no, int32_t frame_no) const {
  return NextFrameAfter(GetFrame(pattern_no, frame_no), frame_no, loopsLeft);
}

// 0 is also a real end action, so the result alone does not tell a missing frame from one that
// ends its pattern.
int32_t CMrv6AnimState::GetFrameEndAction() const {
  const Mrv6Frame* f = GetFrame(-1, -1);
  return f != nullptr ? f->image.end_action : 0;
}

// Returns 1 when a landing or a request was taken or the frame's time ran out, otherwise 0. The
// flags in `info` are set here but not cleared, so the caller clears them between steps. Without a
// current frame nothing changes, not even the step counts.
int32_t CMrv6AnimState::Advance(Mrv6AdvanceInfo* info) {
  const Mrv6Frame* f = GetFrame(-1, -1);
  if (f == nullptr) return 0;
  // Most steps stay on their frame: the frame found here is then the one
  // the prediction and the blend below read, without looking it up again.
  const Mrv6Frame* const first = f;
  const int32_t first_pattern = pattern, first_frame = frame;
  int32_t result = 0;
  if (info->mode == 1) {
    // Landing: taken even while stopped; no time passes.
    if (f->image.flags_ex & _FrameFlagEx_ChakutiEnd) {
      pattern = f->image.landing_target;
      patternRequest = -1;
      info->patternChanged = 1;
      frame = 0;
    } else {
      frame = f->image.landing_target;
    }
    // A frame request still queued would pull play off the landing frame at the next step.
    frameRequest = -1;
    info->frameChanged = 1;
    result = 1;
  } else if (elapsed >= 0) {
    bool applied = false;
    if (patternRequest >= 0) {
      pattern = patternRequest;
      frame = 0;
      patternRequest = -1;
      frameRequest = -1;
      info->patternChanged = 1;
      info->frameChanged = 1;
      applied = true;
    } else if (frameRequest >= 0) {
      frame = frameRequest;
      frameRequest = -1;
      info->frameChanged = 1;
      applied = true;
    }
    if (applied) {
      elapsed = 0;
      ticks = 0;
      // Does what EnterFrame does, but keeps the frame it finds: the duration test below must
      // measure against the frame just entered, which already receives this step's time.
      const Mrv6Frame* nf = GetFrame(-1, -1);
      if (nf != nullptr) {
        if (nf->image.loop_count != 0) loopsLeft = nf->image.loop_count;
        f = nf;
      }
      result = 1;
    }
    ticks += speed;
    // At speed 128 each step counts one frame. At speed 64 the first step leaves 64 ticks and the
    // second reaches 128, which counts one frame and leaves 0.
    if (ticks >= 128) {
      ticks %= 128;
      elapsed += 1;
      info->frameCounted = 1;
    }
    // A begun frame counts as a whole one. With duration 4 and speed 128, four steps from 0 stay
    // and the fifth reads 5 and leaves; at speed 64 the ninth step has `elapsed` 4 and 64 ticks,
    // reads 5 and leaves.
    const uint16_t used = static_cast<uint16_t>(elapsed + (ticks > 0 ? 1 : 0));
    if (used > static_cast<uint16_t>(f->image.duration)) {
      const Mrv6FrameImage& im = f->image;
      result = 1;
      switch (im.end_action) {
        case 0:
          // From pattern 10 a jump target of 2 leads to pattern 12 with the relative flag and to
          // pattern 2 without it.
          pattern = (im.flags_ex & _FrameFlagEx_JumpRel) ? pattern + im.jump_target : im.jump_target;
          patternRequest = -1;
          info->patternChanged = 1;
          frame = 0;
          frameRequest = -1;
          info->frameChanged = 1;
          info->patternEnded = 1;
          EnterFrame();
          break;
        case 1:
          frame += 1;
          frameRequest = -1;
          info->frameChanged = 1;
          EnterFrame();
          break;
        case 2:
          // With loop checking and 3 loops left, play jumps back at 2 and at 1 and takes the exit
          // at 0, provided no frame entered on the way loads the count again.
          if (loopsLeft > 0) loopsLeft -= 1;
          if ((im.flags_ex & _FrameFlagEx_LoopCheck) && loopsLeft == 0)
            frame = (im.flags_ex & _FrameFlagEx_LEJumpRel) ? frame + im.loop_exit_target : im.loop_exit_target;
          else
            frame = (im.flags_ex & _FrameFlagEx_JumpRel) ? frame + im.jump_target : im.jump_target;
          frameRequest = -1;
          info->frameChanged = 1;
          EnterFrame();
          break;
        case 3:
          info->stopped = 1;
          // Later normal steps then skip the timing branch, queued requests included; a landing
          // step still gets through.
          elapsed = -1;
          ticks = 0;
          break;
        default:
          break;
      }
    }
  }
  blendPattern = pattern;
  const Mrv6Frame* cur = pattern == first_pattern && frame == first_frame ? first : GetFrame(-1, -1);
  nextFrame = NextFrameAfter(cur, frame, loopsLeft);
  blendFactor = 0.0f;
  duration = 0;
  if (cur != nullptr) {
    duration = cur->image.duration;
    // This step's own speed is taken off so that a frame starts at 0. With duration 4 and speed
    // 128, `elapsed` 1 to 4 gives 0, 0.25, 0.5 and 0.75. Just after an entry or a stop the value
    // is negative and the factor stays 0.
    const int32_t d = elapsed * 128 + ticks - speed;
    // A zero duration can only be passed by an unknown end action; its
    // factor stays 0 rather than dividing by zero.
    if (d > 0 && duration > 0) blendFactor = static_cast<float>(d) / static_cast<float>(duration * 128);
  }
  stepCount += 1;
  stepCount2 += 1;
  stepped = 1;
  return result;
}

// `image` must have room for 65 bytes. The single byte at 56 puts the last two words at the odd
// offsets 57 and 61. Saving can also give the table its handle, so the order in which objects are
// saved affects the numbering.
int32_t CMrv6AnimState::SaveState(uint8_t* image) const {
  const int32_t words[11] = {pattern, frame, duration, patternRequest, frameRequest, elapsed,
                             ticks, loopsLeft, speed, blendPattern, nextFrame};
  for (int i = 0; i < 11; ++i) PutBe32(image + 4 * i, static_cast<uint32_t>(words[i]));
  uint32_t bits;
  std::memcpy(&bits, &blendFactor, 4);
  // The factor's bytes go in little-endian order, unlike every other word.
  image[44] = static_cast<uint8_t>(bits);
  image[45] = static_cast<uint8_t>(bits >> 8);
  image[46] = static_cast<uint8_t>(bits >> 16);
  image[47] = static_cast<uint8_t>(bits >> 24);
  PutBe32(image + 48, static_cast<uint32_t>(stepCount));
  PutBe32(image + 52, static_cast<uint32_t>(stamp));
  image[56] = stepped != 0 ? 1 : 0;
  PutBe32(image + 57, static_cast<uint32_t>(stepCount2));
  PutBe32(image + 61, Mrv6_TableHandle(patterns));
  return kImageSize;
}

int32_t CMrv6AnimState::LoadState(const uint8_t* image) {
  // Must list the fields in the order SaveState does, since position alone ties a word to its
  // field.
  int32_t* words[11] = {&pattern, &frame, &duration, &patternRequest, &frameRequest, &elapsed,
                        &ticks, &loopsLeft, &speed, &blendPattern, &nextFrame};
  for (int i = 0; i < 11; ++i) *words[i] = static_cast<int32_t>(GetBe32(image + 4 * i));
  const uint32_t bits = static_cast<uint32_t>(image[44]) | static_cast<uint32_t>(image[45]) << 8 |
                        static_cast<uint32_t>(image[46]) << 16 | static_cast<uint32_t>(image[47]) << 24;
  std::memcpy(&blendFactor, &bits, 4);
  stepCount = static_cast<int32_t>(GetBe32(image + 48));
  stamp = static_cast<int32_t>(GetBe32(image + 52));
  stepped = image[56] != 0 ? 1 : 0;
  stepCount2 = static_cast<int32_t>(GetBe32(image + 57));
  bool known = false;
  const Mrv6DataList* table = Mrv6_TableFromHandle(GetBe32(image + 61), &known);
  // Handle 0 counts as known, so an image saved without a table clears the binding.
  if (known) patterns = table;
  return kImageSize;
}

}  // namespace chardata
