/*
 * Matches a parsed command against a fighter's input history by walking back in time, newest step
 * first. CmdHistoryCursor turns the run-length coded ring into single frames; MatchSteps goes
 * through the steps, keeps the current windows in a Walk and hands each input, charge, rotation or
 * hold to its own matcher. A matcher that succeeds leaves the cursor on the oldest frame it used,
 * and MatchSteps goes one frame further back before the next step. Steps that only set windows
 * move no frame, so their place in the list decides which inputs they affect.
 */
#include "battle/input/cmd_recognizer.h"

#include <algorithm>
#include <bit>

#include "battle/input/chara_input.h"

namespace battle {

using namespace core;

namespace {

constexpr int32_t kRing = InputHistory::kEntries;
constexpr uint32_t kHistNeutral = 1u << 20;
constexpr uint32_t kHistDirs = 0xFFF00000u;
constexpr int32_t kDefaultWindow = 7;
constexpr int32_t kCmdFlagStickHoldEx = 0x400;
constexpr uint16_t kKindMarker = kCmdStepHoldGroup;

// Step bits to history bits: directions from bit 0 (neutral) up to bit 20
// up; buttons from bit 12 down to bit 0.
uint32_t HistDirs(uint32_t step_dirs) { return (step_dirs & 0xFFFu) << 20; }
// The direction bits fall off in the shift, so no mask is needed: keys 0x1040 give button bit 0
// here and direction 6 (bit 26) in HistDirs.
uint32_t HistButtons(uint32_t step_keys) { return step_keys >> 12; }

// What the steps read so far have set for the older ones. A wc above 0 replaces wb, and it is
// cleared once a step has been consumed; e is the window that wb then falls back to. N, L, M and F
// stay in force until another step sets them. p_btn and p_dir belong to the step entered later in
// time, since the walk runs backwards.
struct Walk {
  int32_t percent = 100;
  int32_t wb = 0, wc = 0, first = 1;
  int32_t e = 1, N = 0, L = 0, M = 0, F = 0;
  bool single = false;
  bool has_p = false;
  uint32_t p_btn = 0, p_dir = 0;  // history bits of the previous input step
  bool neutral_mode = false;
  int32_t extra = 0;
  bool tolerance = false;
  bool marker_open = false;
  int32_t marker_value = 0, marker_total = 0;
};

bool IsNeutralOnly(uint32_t held) { return (held & kHistDirs) == kHistNeutral || (held & kHistDirs) == 0; }

// Step 1 to 5 of one input step at the cursor.
bool MatchInput(Walk& s, CmdHistoryCursor& c, uint32_t btn, uint32_t dir, bool is_last, bool first_step) {
  int32_t g = s.wc > 0 ? s.wc : s.wb;
  // A passage through neutral halves the window, but never below M, and without M a window under
  // 12 gives 6: at 100 percent 7 becomes 6, not 3, while 20 becomes 10.
  if (s.neutral_mode && s.F == 0) {
    int32_t h = g / 2;
    if (!first_step) {
      if (g < 12 && s.M == 0) h = 6;
      else if (s.M > h) h = s.M;
    }
    g = CmdScaleWindow(h, s.percent);
  }
  const int nb = std::popcount(btn);
  int32_t m = g + s.extra + ((s.L != 0 && nb >= 2) ? s.L : 0);
  // How many frames the other buttons of one step may lie behind the newest. A wb of 0 demands one
  // common frame; with 2, presses on frames 0 and 2 pass and on 0 and 3 fail.
  int32_t spread = s.L != 0 ? s.L : std::min(s.wb, 2);
  if (nb >= 2) {
    // The search window only has to reach the newest press; the rest is then timed from there by
    // wb and spread. Without this first search the empty frames before it would use up spread.
    const int32_t limit = s.wc > 0 ? s.wc : m;
    bool found = false;
    for (int32_t k = 0; k <= limit; ++k) {
      if (c.Empty()) return false;
      if ((c.Pressed() & btn) != 0) {
        found = true;
        break;
      }
      c.Back();
    }
    if (!found) return false;
    m = s.wb;
  }
  // A lone direction that ends a command of several steps must be newly entered, so its pressed
  // word is read; elsewhere a direction already held is enough.
  const bool use_held = s.single || !first_step || nb > 0;
  // One button with a direction must be found together with it on one frame; with two or more
  // buttons the direction may come on a different frame.
  const bool same_frame = nb <= 1 && (first_step || (nb == 1 && dir != 0));
  uint32_t remaining = btn;
  bool dirs_done = dir == 0;
  int32_t count = 0;
  int32_t b = s.tolerance ? 5 : 0;
  bool tol_on = s.tolerance;
  int32_t off_run = 0, neutral_run = 0;
  for (;;) {
    if (c.Empty()) return false;
    const uint32_t held = c.Held();
    const uint32_t pressed = c.Pressed();
    const uint32_t dir_word = use_held ? held : pressed;
    if (same_frame) {
      if ((pressed & btn) == btn && (dir == 0 || (dir_word & dir) != 0)) remaining = 0, dirs_done = true;
    } else {
      remaining &= ~pressed;
      if (!dirs_done && (dir_word & dir) != 0) dirs_done = true;
    }
    if (remaining == 0 && dirs_done) break;
    if (nb >= 2 && remaining != 0 && --spread < 0) return false;
    const bool neutral_frame = IsNeutralOnly(held);
    if (s.neutral_mode && s.N != 255) {
      if ((held & (dir | s.p_dir)) == 0) {
        if (++off_run > 3) return false;
      } else {
        off_run = 0;
      }
    }
    // N neutral frames in a row break the motion: with N 3, two pass and the third fails. The rule
    // is off between two steps that both have buttons.
    if (s.N != 0 && (nb == 0 || s.p_btn == 0)) {
      if (neutral_frame) {
        if (++neutral_run >= s.N) return false;
      } else {
        neutral_run = 0;
      }
    }
    bool counted = true;
    if (!dirs_done) {
      // With tolerance on, the first six neutral frames are free while b runs from 5 to -1. A
      // seventh takes 5 off count besides its own frame, so count drops from 0 to -6 at once.
      // Another direction met while b is still 0 or more ends the tolerance.
      if (b >= 0) {
        if (!neutral_frame) {
          if (tol_on) --b, tol_on = false;
          else b = 0;
        } else {
          --b;
          if (tol_on) counted = false;
        }
      } else if (neutral_frame && tol_on) {
        count -= 5;
        tol_on = false;
      }
    }
    if (counted && --count < -m) return false;
    // A stretch held for seconds is walked a stretch at a time: the frames
    // from here back to (not including) the stretch's first frame read this
    // frame's held word and no press or release, so none of them ends the
    // walk with a match, and each counter moves on by one a frame toward a
    // limit that fails the walk as soon as it is passed. Moving each on by
    // all of them at once, and testing it once, answers as walking them one
    // by one. (The tolerance's first neutral frames count differently: they
    // are walked.)
    if (const int32_t same = c.duration - 2 - c.offset; same > 0 && !tol_on) {
      if (nb >= 2 && remaining != 0 && (spread -= same) < 0) return false;
      if (s.neutral_mode && s.N != 255 && (held & (dir | s.p_dir)) == 0 && (off_run += same) > 3) return false;
      if (s.N != 0 && (nb == 0 || s.p_btn == 0) && neutral_frame && (neutral_run += same) >= s.N) return false;
      if (!dirs_done && b >= 0) b = neutral_frame ? std::max(b - same, -1) : 0;
      if ((count -= same) < -m) return false;
      // With a duration of 50 and offset 0, same is 48 and the Back below lands on offset 49, the
      // one frame that can show a press.
      c.offset += same;
      c.total += same;
    }
    c.Back();
  }
  // Moves to the oldest frame of the hold, so that the next step is looked for before the
  // direction was entered. The hold counts against the window: with m 7, b 0 and the match two
  // frames back, five older held frames pass and a sixth fails. The command's oldest direction is
  // exempt unless F is set.
  if (dir != 0 && (!is_last || s.F != 0)) {
    CmdHistoryCursor r = c;
    CmdHistoryCursor oldest = c;
    int32_t run = 0;
    r.Back();
    while (!r.Empty() && (r.Held() & dir) != 0) {
      ++run;
      oldest = r;
      if (-count + run > m + b) return false;
      r.Back();
    }
    if (-count + run > m + b) return false;
    c = oldest;
  }
  return true;
}

bool Holds(const CmdHistoryCursor& c, uint32_t btn, uint32_t dir) {
  const uint32_t held = c.Held();
  return (held & btn) != 0 || (held & dir) != 0;
}

// Kinds 10 and 17.
bool MatchCharge(const Walk& s, CmdHistoryCursor& c, uint32_t btn, uint32_t dir, uint16_t kind, int32_t n) {
  constexpr int32_t kMaxGap = 10;
  constexpr int32_t kMaxResume = 4;
  const int32_t w = s.wc > 0 ? s.wc : s.wb;
  int32_t count = 0, walked = 0, gap = 0, resumed = 0;
  bool tolerated = false;
  for (;;) {
    if (c.Empty()) return false;
    ++walked;
    if (Holds(c, btn, dir)) {
      // Each return to the input after a gap counts once, so the fifth return fails however short
      // the gaps were.
      if (gap > 0 && ++resumed > kMaxResume) return false;
      gap = 0;
      // The charge is complete on held frame n + 1 and the cursor stays there; a longer hold is
      // not consumed.
      if (++count > n) break;
    } else if (walked <= w) {
      // The charge may have been let go up to w frames before the cursor, so a miss this early
      // only restarts the count.
      count = 0;
    } else if (kind == kCmdStepC) {
      return false;
    } else {
      tolerated = true;
      if (++gap > kMaxGap) return false;
    }
    c.Back();
  }
  if (kind != kCmdStepTimed || !tolerated) return true;
  // A charge pieced together across gaps must not be one long hold seen
  // through them: look once more from the frame before.
  CmdHistoryCursor r = c;
  r.Back();
  if (r.Empty()) return false;
  // Twelve more held frames in a row refuse the match, and so do more than n held frames joined
  // across gaps of up to ten.
  int32_t run = 0;
  while (!r.Empty() && Holds(r, btn, dir)) {
    if (++run >= 12) return false;
    r.Back();
  }
  int32_t again = 0, gap_run = 0;
  while (!r.Empty()) {
    if (Holds(r, btn, dir)) {
      gap_run = 0;
      if (++again > n) return false;
    } else if (++gap_run > kMaxGap) {
      break;
    }
    r.Back();
  }
  return true;
}

bool MatchSteps(const std::vector<CommandStep>& steps, CmdHistoryCursor& c, const CmdRecognizerOptions& o,
                int32_t percent);

// Kind 11: any of the group's eight rotations, tried from frames further
// back while the window lasts. The cursor ends on the rotation's oldest input.
bool MatchRotation(const Walk& s, CmdHistoryCursor& c, int32_t group) {
  if (group < 1 || group > kRotationRows) return false;
  int32_t n = s.wc > 0 ? s.wc : s.wb;
  // The rotation may end on the frame of the input after it.
  if (c.total > 0) c.Forward(), ++n;
  for (;;) {
    for (const CCommandParser& rot : RotationCommandTable[group - 1]) {
      CmdHistoryCursor sub = c;
      CmdRecognizerOptions so;
      so.first = 1;
      // The window shrinks by one for each frame the start moves back, so the total reach does not
      // grow. The mirror option is left at 0: rotations are read in screen directions.
      so.first_short = n;
      if (MatchSteps(rot.steps, sub, so, s.percent)) {
        // MatchSteps ends one frame behind the oldest input; this undoes it, because the calling
        // loop steps back once more.
        sub.Forward();
        c = sub;
        return true;
      }
    }
    if (n < 1 || c.Empty()) return false;
    c.Back();
    --n;
  }
}

// Kinds 12 and 15: the inputs held (12) or released (15) at the cursor or a
// frame before it within the window.
bool MatchHold(const Walk& s, CmdHistoryCursor& c, uint32_t btn, uint32_t dir, bool released) {
  int32_t n = s.wc > 0 ? s.wc : s.wb;
  // Going forward lets the hold share the newer input's frame, and the extra n keeps the far end
  // of the window in place.
  if (c.total > 0) c.Forward(), ++n;
  for (;;) {
    if (c.Empty()) return false;
    const uint32_t word = released ? c.Released() : c.Held();
    if ((word & btn) == btn && (dir == 0 || (word & dir) != 0)) return true;
    if (--n < 1) return false;
    c.Back();
  }
}

// Kind 16: the named buttons held together for more than n frames.
bool MatchHoldTime(const Walk& s, CmdHistoryCursor& c, uint32_t btn, int32_t n) {
  int32_t w = s.wc > 0 ? s.wc : s.wb;
  for (;;) {
    if (c.Empty()) return false;
    if (btn != 0 && (c.Held() & btn) == btn) break;
    if (--w < 0) return false;
    c.Back();
  }
  int32_t least = 0x7FFFFFFF;
  for (int k = 0; k < 8; ++k) {
    // The offset is taken off the entry's counter to get the hold as of the cursor's frame: 40 at
    // offset 5 counts as 35. The least of the named buttons decides, which is how long all of them
    // were down together.
    if ((btn >> k) & 1u) least = std::min<int32_t>(least, HistoryHoldCounter(c.Entry(), k) - c.offset);
  }
  return least != 0x7FFFFFFF && least > n;
}

bool MatchSteps(const std::vector<CommandStep>& steps, CmdHistoryCursor& c, const CmdRecognizerOptions& o,
                int32_t percent) {
  if (steps.empty()) return false;
  Walk s;
  s.percent = percent;
  s.first = o.first;
  if (o.first != 0) {
    // A first_long above 0 becomes the search window, while first_short still limits how far apart
    // the buttons of one step may be.
    s.wb = CmdScaleWindow(o.first_short, percent);
    s.wc = CmdScaleWindow(o.first_long, percent);
  } else {
    s.wb = s.wc = kDefaultWindow;
  }
  s.e = std::max(1, CmdScaleWindow(kDefaultWindow, percent));
  s.single = steps.size() == 1;
  bool first_input = true;
  const size_t count = steps.size();
  for (size_t i = 0; i < count; ++i) {
    const CommandStep& st = steps[i];
    const uint32_t btn = HistButtons(st.keys);
    uint32_t step_dirs = st.keys & 0xFFFu;
    if (o.mirror != 0) step_dirs = CmdMirrorDirMask(step_dirs);
    const uint32_t dir = HistDirs(step_dirs);
    // Steps run newest first, so the last one is the oldest input, even when a marker follows it.
    const bool is_last = i + 1 == count || (i + 2 == count && steps[i + 1].kind == kKindMarker);
    bool consuming = true;
    bool input = false;
    bool keep_windows = false;
    switch (st.kind) {
      case kCmdStepKeys: {
        input = true;
        s.neutral_mode = false;
        s.extra = 0;
        s.tolerance = false;
        if (!first_input && s.has_p) {
          const bool p_pure_dirs = s.p_btn == 0 && s.p_dir != 0;
          const bool p_pure_btn = s.p_btn != 0 && s.p_dir == 0;
          // The cursor stands one frame before the newer direction; going forward lets the button
          // fall on the frame where that direction began.
          if (p_pure_dirs && btn != 0 && dir == 0) c.Forward();
          if (p_pure_dirs && btn == 0 && dir != 0 && ((dir | s.p_dir) & kHistNeutral) != 0) s.neutral_mode = true;
          if (p_pure_btn && btn == 0 && dir != 0) {
            // The direction may still be held on the newer button's frame, so that frame is read
            // again; extra makes up for it in the window.
            c.Forward();
            s.extra = 1;
            if ((o.flags & kCmdFlagStickHoldEx) != 0) s.tolerance = true;
          }
        }
        if (!MatchInput(s, c, btn, dir, is_last, first_input)) return false;
        s.has_p = true;
        s.p_btn = btn;
        s.p_dir = dir;
        first_input = false;
        break;
      }
      case kCmdStepTimed:
      case kCmdStepC:
        if (!MatchCharge(s, c, btn, dir, st.kind, st.value)) return false;
        break;
      case kCmdStepRotate:
        if (!MatchRotation(s, c, st.value)) return false;
        break;
      case kCmdStepHold:
      case kCmdStepExact:
        if (!MatchHold(s, c, btn, dir, st.kind == kCmdStepExact)) return false;
        break;
      case kCmdStepB:
        if (!MatchHoldTime(s, c, btn, st.value)) return false;
        break;
      case kCmdStepNeutral: consuming = false, s.N = st.value; break;
      // One less than the value, because the cursor already stands a frame behind the newer input:
      // a value of 10 gives e 9 and lets two single presses lie ten frames apart.
      case kCmdStepDelay: consuming = false, s.e = std::max(1, st.value - 1); break;
      case kCmdStepLimit:
        consuming = false;
        keep_windows = true;
        // The high part is the button spread, the low byte the window: 0x0305 gives L 3 and wb 5.
        // After the first input, any setting step other than another limit resets wb to e, so the
        // limit must come directly before the input it is meant for.
        s.L = st.value >> 8;
        s.wb = std::max(1, st.value & 255);
        s.has_p = false;
        break;
      case kCmdStepM: consuming = false, s.M = st.value; break;
      case kCmdStepF: consuming = false, s.F = st.value != 0 ? 1 : 0; break;
      case kKindMarker:
        consuming = false;
        // Markers work in pairs: the first notes the frames walked, the second fails the command
        // when more than the first one's value have passed since. A value of 0 sets no limit.
        if (!s.marker_open) {
          s.marker_open = true;
          s.marker_value = st.value;
          s.marker_total = c.total;
        } else {
          s.marker_open = false;
          if (s.marker_value != 0 && c.total - s.marker_total > s.marker_value) return false;
        }
        break;
      // Matches at once; steps after this one are not looked at.
      case kCmdStepAlways: return true;
      default: break;
    }
    if (consuming) {
      if (!input) s.has_p = false;
      c.Back();
      s.first = 0;
    } else if (s.first != 0 || keep_windows) {
      // Before the first input, setting steps leave its windows alone; an e set there serves from
      // the second input on.
      continue;
    }
    s.wb = s.e > 0 ? s.e : CmdScaleWindow(kDefaultWindow, percent);
    s.wc = 0;
  }
  return true;
}

}  // namespace

CmdHistoryCursor CmdHistoryCursor::AtHead(const InputHistory* history) {
  CmdHistoryCursor c;
  c.history = history;
  if (history == nullptr || history->entries.size() != static_cast<size_t>(kRing)) return c;
  c.ring = history->entries.data();
  c.index = std::clamp(history->index, 0, kRing - 1);
  c.duration = c.Entry().words[0];
  return c;
}

void CmdHistoryCursor::Back() {
  // An empty cursor does not move and total stays as it is, so Forward undoes only steps that were
  // really taken.
  if (duration <= 0) return;
  ++offset;
  ++total;
  if (offset < duration) return;
  // Past the oldest entry the walk has run out of history: the cursor reads
  // as empty, which ends every walk with no match (rather than circling the
  // ring's last entry for ever).
  if (behind >= kRing - 1) {
    duration = 0;
    offset = 0;
    return;
  }
  index = index == 0 ? kRing - 1 : index - 1;
  ++behind;
  offset = 0;
  duration = Entry().words[0];
}

void CmdHistoryCursor::Forward() {
  if (total <= 0) return;
  --total;
  // Undoes the Back that ran off the oldest entry: the duration is read again and the offset
  // returns to the frame that was left.
  if (duration <= 0 && behind >= kRing - 1) {
    duration = Entry().words[0];
    offset = std::max(0, duration - 1);
    return;
  }
  if (offset > 0) {
    --offset;
    return;
  }
  if (behind == 0) return;
  index = index == kRing - 1 ? 0 : index + 1;
  --behind;
  duration = Entry().words[0];
  // Coming from an older entry, the newer one is entered at its first frame, which has the highest
  // offset: duration 10 gives 9.
  offset = std::max(0, duration - 1);
}

int32_t CmdScaleWindow(int32_t x, int32_t percent) {
  if (percent == 100) return x;
  if (x <= 0) return 0;
  // Multiplied in 64 bits so that a large window cannot overflow. At 50 percent 7 gives 3, and 1
  // gives 0, which is raised to 1.
  return std::max<int32_t>(1, static_cast<int32_t>(static_cast<int64_t>(x) * percent / 100));
}

uint32_t CmdMirrorDirMask(uint32_t dirs) {
  // The paired bits are cleared here and set again from dirs, not from out, so a swap cannot undo
  // itself: bit 6 alone (0x40) comes out as bit 4 (0x10).
  uint32_t out = dirs & ~((1u << 1) | (1u << 3) | (1u << 4) | (1u << 6) | (1u << 7) | (1u << 9));
  auto swap = [&](int a, int b) {
    if (dirs & (1u << a)) out |= 1u << b;
    if (dirs & (1u << b)) out |= 1u << a;
  };
  swap(1, 3);
  swap(4, 6);
  swap(7, 9);
  return out;
}

int32_t CmdRecognizer_Match(const std::vector<CommandStep>& steps, CmdHistoryCursor cursor,
                            const CmdRecognizerOptions& options, int32_t percent) {
  return MatchSteps(steps, cursor, options, percent) ? 1 : 0;
}

int32_t CmdRecognizer_MatchText(const PLAYER_DATA* fighter, const char* text, const CmdRecognizerOptions& options) {
  if (fighter == nullptr) return 0;
  CCommandParser parsed;
  if (!parsed.Parse(text)) return 0;
  return CmdRecognizer_Match(parsed.steps, CmdHistoryCursor::AtHead(&fighter->input_history), options);
}

int32_t Cmd_FacingForCheck(const PLAYER_DATA* fighter, int32_t k) {
  if (fighter == nullptr) return 0;
  switch (k) {
    case 0:
      if (fighter->anim.patterns == nullptr) return 0;
      if (fighter->CurrentFrame() == nullptr || !fighter->IsPosStateAir()) return fighter->muki_req != 0 ? 1 : 0;
      return fighter->muki != 0 ? 1 : 0;
    case 1: return fighter->muki != 0 ? 1 : 0;
    case 2: return fighter->muki_req != 0 ? 1 : 0;
    default: return 0;
  }
}

// ---- command texts against a fighter's history ----

int32_t CmdRecognizer_CheckString(PLAYER_DATA* p, const char* text, int32_t o1, int32_t o2, int32_t o3) {
  if (p == nullptr || text == nullptr) return 0;
  // mirror and first_long keep their 0, so directions are read as on the screen and o3 alone is
  // the first input's window.
  CmdRecognizerOptions o;
  o.flags = o1;
  o.first = o2;
  o.first_short = o3;
  return CmdRecognizer_MatchText(p, text, o);
}

namespace {

// A latch kept in *state. While it is 0 the start text must match within a window of 2; after that
// either hold text, with a window of 0, keeps it at 1, and it drops to 0 when both fail. The
// result is nonzero on each call that finds or keeps the combination.
int32_t StepHoldDetector(PLAYER_DATA* p, int32_t* state, const char* start, const char* hold1, const char* hold2) {
  int32_t r = 0;
  if (*state == 0) {
    r = CmdRecognizer_CheckString(p, start, 0, 1, 2);
    if (r != 0) *state = 1;
  } else {
    r = CmdRecognizer_CheckString(p, hold1, 0, 1, 0);
    if (r == 0) r = CmdRecognizer_CheckString(p, hold2, 0, 1, 0);
    if (r == 0) *state = 0;
  }
  return r;
}

}  // namespace

int32_t Chara_UpdateHoldCombos(PLAYER_DATA* p) {
  // This detector's result shows only in hold_combo_a; the function returns the second one's.
  StepHoldDetector(p, &p->hold_combo_a, "2+A+B", "@H,A@", "@H,B@");
  return StepHoldDetector(p, &p->hold_combo_b, "B+C", "@H,B@", "@H,C@");
}

}  // namespace battle
