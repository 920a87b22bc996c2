// The command recogniser over recorded input histories: a table of inputs,
// frame by frame, and whether each command text is recognised at the end,
// with the timing edges of its windows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/chara_input.h"
#include "battle/cmd_recognizer.h"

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

TEST(CmdRecognizer, WindowScaleAndMirror) {
  EXPECT_EQ(CmdScaleWindow(7, 100), 7);
  EXPECT_EQ(CmdScaleWindow(7, 50), 3);
  EXPECT_EQ(CmdScaleWindow(1, 10), 1);
  EXPECT_EQ(CmdScaleWindow(0, 50), 0);
  EXPECT_EQ(CmdMirrorDirMask((1u << 1) | (1u << 6) | (1u << 2) | 1u), (1u << 3) | (1u << 4) | (1u << 2) | 1u);
}

}  // namespace
