// The command recogniser over recorded input histories: a table of inputs,
// frame by frame, and whether each command text is recognised at the end,
// with the timing edges of its windows.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "battle/input/chara_input.h"
#include "battle/input/cmd_recognizer.h"

using namespace battle;

namespace {

// One run of frames: a numpad direction followed by held buttons ("6A").
struct Held {
  const char* input;
  int frames;
};

// A fighter facing right whose history holds the runs, oldest first, after
// a long stretch of standing.
std::unique_ptr<PLAYER_DATA> FighterWith(const std::vector<Held>& runs) {
  auto f = std::make_unique<PLAYER_DATA>();
  f->Reset(0);
  f->input_history.Clear();
  f->input_history.entries.resize(InputHistory::kEntries);
  std::vector<Held> all{{"5", 30}};
  all.insert(all.end(), runs.begin(), runs.end());
  for (const Held& h : all) {
    const int dir = h.input[0] - '0';
    uint32_t buttons = 0;
    for (const char* p = h.input + 1; *p != '\0'; ++p) buttons |= 1u << (*p - 'A');
    for (int i = 0; i < h.frames; ++i) {
      InputRecord_SetDirection(f->input_a, dir);
      InputRecord_SetButtons(f->input_a, buttons);
      InputHistory_Push(f.get(), 0);
    }
  }
  return f;
}

struct Options {
  int mirror = 0;
  int window = 255;  // the last input's window: 255, 8 (mode 1) or 2 (mode 2)
  bool lastdelay = false;
};

int Recognised(const char* text, const std::vector<Held>& runs, Options o = {}) {
  auto f = FighterWith(runs);
  CmdRecognizerOptions opt;
  opt.mirror = o.mirror;
  opt.first = 1;
  opt.first_long = o.window;
  opt.first_short = o.lastdelay ? 4 : 0;
  return CmdRecognizer_MatchText(f.get(), text, opt);
}

TEST(CmdRecognizer, InputsRecognisedOrNotTable) {
  const struct {
    const char* name;
    const char* text;
    std::vector<Held> runs;
    Options o;
    int want;
  } cases[] = {
      {"236A one frame each", "236A", {{"2", 1}, {"3", 1}, {"6", 1}, {"6A", 1}}, {}, 1},
      {"236A, A with the 6", "236A", {{"2", 1}, {"3", 1}, {"6A", 1}}, {}, 1},
      {"236A, A after letting go", "236A", {{"2", 1}, {"3", 1}, {"6", 1}, {"5A", 1}}, {}, 1},
      {"236A without A", "236A", {{"2", 1}, {"3", 1}, {"6", 1}}, {}, 0},
      {"236A out of order", "236A", {{"3", 1}, {"2", 1}, {"6A", 1}}, {}, 0},
      {"214A read facing left", "236A", {{"2", 1}, {"1", 1}, {"4A", 1}}, {.mirror = 1}, 1},
      {"236A read facing left", "236A", {{"2", 1}, {"3", 1}, {"6A", 1}}, {.mirror = 1}, 0},
      {"214A read facing right", "236A", {{"2", 1}, {"1", 1}, {"4A", 1}}, {}, 0},
      // Seven frames may pass between two inputs, not eight.
      {"7 frames between 2 and 3", "236A", {{"2", 1}, {"5", 7}, {"3", 1}, {"6A", 1}}, {}, 1},
      {"8 frames between 2 and 3", "236A", {{"2", 1}, {"5", 8}, {"3", 1}, {"6A", 1}}, {}, 0},
      // An input held too long is as late as a pause.
      {"3 held 8 frames", "236A", {{"2", 1}, {"3", 8}, {"6A", 1}}, {}, 1},
      {"3 held 9 frames", "236A", {{"2", 1}, {"3", 9}, {"6A", 1}}, {}, 0},
      // The last input's window: 2 frames in mode 2, 8 in mode 1.
      {"A pressed 2 frames ago, mode 2", "236A", {{"2", 1}, {"3", 1}, {"6A", 3}}, {.window = 2}, 1},
      {"A pressed 4 frames ago, mode 2", "236A", {{"2", 1}, {"3", 1}, {"6A", 5}}, {.window = 2}, 0},
      {"A pressed 4 frames ago, mode 1", "236A", {{"2", 1}, {"3", 1}, {"6A", 5}}, {.window = 8}, 1},
      {"A pressed 9 frames ago, mode 1", "236A", {{"2", 1}, {"3", 1}, {"6A", 10}}, {.window = 8}, 0},
      {"A pressed long ago, open window", "236A", {{"2", 1}, {"3", 1}, {"6A", 1}, {"5A", 100}}, {}, 1},
      // Two buttons of one step: the same frame, or 2 apart with "lastdelay".
      {"A+B together", "A+B", {{"5AB", 1}}, {}, 1},
      {"A+B one frame apart", "A+B", {{"5A", 1}, {"5AB", 1}}, {}, 0},
      {"A+B one apart, lastdelay", "A+B", {{"5A", 1}, {"5AB", 1}}, {.lastdelay = true}, 1},
      {"A+B two apart, lastdelay", "A+B", {{"5A", 2}, {"5AB", 1}}, {.lastdelay = true}, 1},
      {"A+B three apart, lastdelay", "A+B", {{"5A", 3}, {"5AB", 1}}, {.lastdelay = true}, 0},
      // "AB" is two steps: A, then B.
      {"AB in order", "AB", {{"5A", 1}, {"5", 1}, {"5B", 1}}, {}, 1},
      {"AB backwards", "AB", {{"5B", 1}, {"5", 1}, {"5A", 1}}, {}, 0},
      {"'!' always", "!", {}, {}, 1},
      {"nothing entered", "6", {}, {}, 0},
      {"a button only", "A", {{"5A", 1}}, {}, 1},
      // Charge: back held more than 30 frames, then forward and A.
      {"charge 31 frames", "@T,4,30@6A", {{"4", 31}, {"6A", 1}}, {}, 1},
      {"charge 20 frames", "@T,4,30@6A", {{"4", 20}, {"6A", 1}}, {}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Recognised(c.text, c.runs, c.o), c.want) << c.name;
}

TEST(CmdRecognizer, CursorWalksFramesAcrossEntriesAndStopsAtTheOldest) {
  // The history keeps the frame an input was pressed as an entry of its
  // own: 2 pressed (1 frame), 2 held (2), 6 pressed (1), 6 held (1).
  auto f = FighterWith({{"2", 3}, {"6", 2}});
  CmdHistoryCursor c = CmdHistoryCursor::AtHead(&f->input_history);
  EXPECT_EQ(c.duration, 1);
  EXPECT_EQ(c.Pressed(), 0u);
  c.Back();
  EXPECT_EQ(c.behind, 1);
  EXPECT_EQ(c.Pressed(), 1u << 26);  // the 6, pressed
  c.Back();
  c.Back();
  EXPECT_EQ(c.behind, 2);
  EXPECT_EQ(c.offset, 1);
  EXPECT_EQ(c.total, 3);
  EXPECT_NE(c.Held() & (1u << 22), 0u);  // the 2, held
  c.Forward();
  c.Forward();
  EXPECT_EQ(c.behind, 1);
  EXPECT_EQ(c.offset, 0);
  EXPECT_EQ(c.total, 1);
  // Walking past the ring's oldest entry ends the walk: the cursor reads
  // empty instead of circling the last entry.
  auto full = std::make_unique<PLAYER_DATA>();
  full->Reset(0);
  full->input_history.entries.resize(InputHistory::kEntries);
  for (int i = 0; i < 300; ++i) {
    InputRecord_SetDirection(full->input_a, i % 2 == 0 ? 4 : 6);
    InputHistory_Push(full.get(), 0);
  }
  CmdHistoryCursor d = CmdHistoryCursor::AtHead(&full->input_history);
  for (int i = 0; i < 119; ++i) d.Back();
  EXPECT_FALSE(d.Empty());
  d.Back();
  EXPECT_TRUE(d.Empty());
}

// A history whose every entry is one frame long: the reference a stretched
// history is walked against. Each stretch of `d` frames becomes `d` entries
// of its held word; the stretch's first frame keeps the press and release,
// and every frame keeps the hold counters it would read (the stretch's
// counters less the frames since its newest).
InputHistory FrameByFrame(const InputHistory& h, int runs) {
  InputHistory out;
  out.entries.resize(InputHistory::kEntries);
  out.index = h.index;
  int at = h.index;
  for (int r = 0; r < runs; ++r) {
    const InputHistory::Entry& e = h.entries[static_cast<size_t>((h.index - r + InputHistory::kEntries) % InputHistory::kEntries)];
    for (int offset = 0; offset < e.words[0]; ++offset) {
      InputHistory::Entry& f = out.entries[static_cast<size_t>(at)];
      f.words[0] = 1;
      f.words[1] = e.words[1];
      f.words[2] = offset == e.words[0] - 1 ? e.words[2] : 0;
      f.words[3] = offset == e.words[0] - 1 ? e.words[3] : 0;
      for (int k = 4; k < 8; ++k) {
        const uint32_t w = static_cast<uint32_t>(e.words[k]);
        const uint32_t lo = (w & 0xFFFFu) - static_cast<uint32_t>(offset);
        const uint32_t hi = (w >> 16) - static_cast<uint32_t>(offset);
        f.words[k] = static_cast<int32_t>((hi << 16) | (lo & 0xFFFFu));
      }
      at = at == 0 ? InputHistory::kEntries - 1 : at - 1;
    }
  }
  return out;
}

// A stretch of a history: its held and pressed words and its frames.
struct Stretch {
  uint32_t held;
  uint32_t pressed;
  int frames;
};
constexpr uint32_t kHeldDir(int numpad) { return 1u << (20 + (numpad == 5 ? 0 : numpad)); }
constexpr uint32_t kHeldA = 1u;

// The stretches, newest first, into a ring whose head is `head`; the hold
// counters are `counters` (each at least the stretch's frames).
InputHistory HistoryOf(const std::vector<Stretch>& stretches, int head, const std::vector<uint32_t>& counters = {}) {
  InputHistory h;
  h.entries.resize(InputHistory::kEntries);
  h.index = head;
  for (size_t r = 0; r < stretches.size(); ++r) {
    InputHistory::Entry& e = h.entries[(static_cast<size_t>(head) + InputHistory::kEntries - r) % InputHistory::kEntries];
    e.words[0] = stretches[r].frames;
    e.words[1] = static_cast<int32_t>(stretches[r].held);
    e.words[2] = static_cast<int32_t>(stretches[r].pressed);
    for (int k = 4; k < 8; ++k) {
      const size_t at = r * 4 + static_cast<size_t>(k - 4);
      e.words[k] = static_cast<int32_t>(at < counters.size() ? counters[at] : 0x01000100u);
    }
  }
  return h;
}

TEST(CmdRecognizer, StretchesWalkedWholeAnswerAsFrameByFrame) {
  // Every command form and window over stretched histories: the recogniser
  // passes a held stretch in one go, and must answer exactly as over the
  // same frames stored one entry a frame.
  const char* const texts[] = {"236A", "623B", "A", "6C", "A+B", "AB", "22C", "41236A", "2A+B", "5", "2",
                               "@T,4,30@6A", "@T,6,15@", "@C,2,3@", "@R,1@A", "6@H,A@", "@H,B@", "6@X,2,C@",
                               "@B,2A,8@", "236@N,4@A", "@D,12@236A", "@D,3@214B", "@L,10,5@236A", "@M,4@236A",
                               "@F,1@236A", "_2_30:8", "_236_6:A", "656", "252C", "454A", "65@N,2@6", "2@N,3@36A",
                               "6@N,4@", "3@N,6@"};
  std::vector<CCommandParser> parsed;
  for (const char* t : texts) {
    ASSERT_TRUE(parsed.emplace_back().Parse(t)) << t;
  }
  int matched = 0, compared = 0;
  const auto compare = [&](const InputHistory& h, int runs, const std::string& name) {
    const InputHistory one = FrameByFrame(h, runs);
    for (const CCommandParser& p : parsed) {
      for (int variant = 0; variant < 6; ++variant) {
        CmdRecognizerOptions o;
        o.mirror = variant & 1;
        o.first = variant == 5 ? 0 : 1;
        o.first_long = variant < 2 ? 255 : (variant < 4 ? 8 : 2);
        o.first_short = variant >= 2 ? 4 : 0;
        o.flags = variant % 3 == 0 ? 0x400 : 0;  // "stickholdex"
        const int percent = variant == 3 ? 60 : 100;
        const int want = CmdRecognizer_Match(p.steps, CmdHistoryCursor::AtHead(&one), o, percent);
        const int got = CmdRecognizer_Match(p.steps, CmdHistoryCursor::AtHead(&h), o, percent);
        ASSERT_EQ(got, want) << p.source << ' ' << name << " variant " << variant;
        matched += want;
        ++compared;
      }
    }
  };
  // The stick-hold tolerance: A, a frame of 2, six of neutral, then 6 held
  // two frames one too long for what the neutral frames left of it.
  const std::vector<Stretch> tolerance = {{kHeldDir(5) | kHeldA, kHeldA, 1}, {kHeldDir(2), 0, 1}, {kHeldDir(5), 0, 6},
                                          {kHeldDir(6), 0, 2},           {kHeldDir(3), 0, 1},  {kHeldDir(2), 0, 1},
                                          {kHeldDir(5), 0, 20}};
  compare(HistoryOf(tolerance, 7), static_cast<int>(tolerance.size()), "tolerance");
  // Two buttons of one step: B pressed four frames before A, two too many.
  const std::vector<Stretch> buttons = {{kHeldA | 2u | kHeldDir(5), kHeldA, 1}, {2u | kHeldDir(5), 2u, 4},
                                        {kHeldDir(5), 0, 20}};
  compare(HistoryOf(buttons, 0), static_cast<int>(buttons.size()), "two buttons");

  // Random histories of long and short stretches.
  std::mt19937 rng(20261218);
  auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int round = 0; round < 300; ++round) {
    // Stretches, newest first, together at most the ring's 120 frames so
    // that the one-a-frame form holds them all.
    std::vector<Stretch> stretches;
    std::vector<uint32_t> counters;
    int frames = 0;
    const bool longs = round % 3 != 0;
    // A few directions a history, so that the commands' inputs recur.
    const int palette[4] = {pick(1, 9), pick(1, 9), 5, round % 2 == 0 ? 6 : pick(1, 9)};
    while (stretches.size() < 40) {
      const int d = longs && pick(0, 2) == 0 ? pick(3, 60) : pick(1, 4);
      if (frames + d > InputHistory::kEntries) break;
      const uint32_t buttons = pick(0, 3) == 0 ? static_cast<uint32_t>(pick(1, 15)) : 0u;
      const uint32_t held = kHeldDir(palette[pick(0, 3)]) | buttons;
      const uint32_t pressed = pick(0, 1) == 0 ? held & static_cast<uint32_t>(pick(0, 0x3FFFFFFF)) : 0u;
      stretches.push_back({held, pressed, d});
      for (int k = 0; k < 4; ++k) {
        counters.push_back((static_cast<uint32_t>(d + pick(0, 90)) << 16) | static_cast<uint32_t>(d + pick(0, 90)));
      }
      frames += d;
    }
    InputHistory h = HistoryOf(stretches, pick(0, InputHistory::kEntries - 1), counters);
    // Releases too, on some stretches.
    for (size_t r = 0; r < stretches.size(); ++r) {
      if (pick(0, 3) == 0) {
        h.entries[(static_cast<size_t>(h.index) + InputHistory::kEntries - r) % InputHistory::kEntries].words[3] =
            static_cast<int32_t>(static_cast<uint32_t>(pick(0, 15)) << pick(0, 20));
      }
    }
    compare(h, static_cast<int>(stretches.size()), "round " + std::to_string(round));
    if (HasFatalFailure()) return;
  }
  // The table means something only if both answers occur often.
  EXPECT_GT(matched, compared / 20);
  EXPECT_LT(matched, compared - compared / 20);
}

TEST(CmdRecognizer, WindowScaleAndMirror) {
  EXPECT_EQ(CmdScaleWindow(7, 100), 7);
  EXPECT_EQ(CmdScaleWindow(7, 50), 3);
  EXPECT_EQ(CmdScaleWindow(1, 10), 1);
  EXPECT_EQ(CmdScaleWindow(0, 50), 0);
  EXPECT_EQ(CmdMirrorDirMask((1u << 1) | (1u << 6) | (1u << 2) | 1u), (1u << 3) | (1u << 4) | (1u << 2) | 1u);
}

}  // namespace
