// The window that asks a two-way question after an online battle: its
// zoom, its countdown that answers for the player, its cursor and its
// answers.
#include <gtest/gtest.h>

#include <vector>

#include "netmenu/net_result_window.h"
#include "netwidgets/list_cursor.h"

namespace netmenu {
namespace result_window_test {

// Keeps the cue numbers in the order played, so a test can check both the last cue and how many
// there were.
struct SoundLog : netwidgets::MenuSounds {
  void PlayNormal(int32_t element) override { played.push_back(element); }
  std::vector<int32_t> played;
};

// Direction 0 leaves the input's own default in place; the tests pass 8 for up and 2 for down.
scene::MenuInput Pad(uint8_t direction, bool decide = false, bool cancel = false) {
  scene::MenuInput in;
  if (direction != 0) in.all.direction = direction;
  in.all.decide = decide;
  in.all.cancel = cancel;
  return in;
}

// Frames until the window takes input (its zoom open).
int OpenFully(NetResultWindow& w) {
  // The cap of 100 turns a window that never opens into a failed check instead of an endless loop.
  int frames = 0;
  while (w.state() == NetResultWindow::kOpening && frames < 100) {
    w.Update(scene::MenuInput{});
    ++frames;
  }
  return frames;
}

TEST(NetResultWindow, LeftUntouchedItAnswersTheSecondLineAfterItsCountdownAndPause) {
  SoundLog sounds;
  NetResultWindow w(sounds, nullptr);
  w.Open(NetResultTexts{});
  EXPECT_EQ(w.layer(), NetResultWindow::kOpenLayer);
  EXPECT_EQ(OpenFully(w), 10) << "a tenth of the zoom a frame";
  ASSERT_EQ(w.state(), NetResultWindow::kChoosing);
  EXPECT_EQ(w.countdown(), 900);
  EXPECT_EQ(w.CountdownColour(), 0u);
  int frames = 0;
  while (w.state() == NetResultWindow::kChoosing && frames < 2000) {
    // The seconds shown fit countdown / 60 + 1: 899 and 840 both give 14 + 1, 59 and 1 both give 0
    // + 1.
    if (w.countdown() == 899 || w.countdown() == 840) {
      EXPECT_EQ(w.SecondsShown(), 15) << "the first second";
    }
    if (w.countdown() == 59 || w.countdown() == 1) {
      EXPECT_EQ(w.SecondsShown(), 1) << "the last second";
    }
    // Green and blue fit the remainder times 8: 11 * 8 = 88 = 0x58 at 299, and 0 at 288 = 9 * 32.
    // Alpha and red stay full.
    if (w.countdown() == 299) {
      EXPECT_EQ(w.CountdownColour(), 0xFFFF5858u) << "299 mod 32 is 11";
    }
    if (w.countdown() == 288) {
      EXPECT_EQ(w.CountdownColour(), 0xFFFF0000u) << "pure red once every 32 frames";
    }
    // The red starts below 300, so 300 itself still has no colour.
    if (w.countdown() == 300) {
      EXPECT_EQ(w.CountdownColour(), 0u);
    }
    w.Update(scene::MenuInput{});
    ++frames;
  }
  EXPECT_EQ(frames, 900);
  EXPECT_EQ(w.state(), NetResultWindow::kTimedOut);
  EXPECT_EQ(w.choice(), 1) << "the cursor moves to the second line";
  EXPECT_EQ(w.answer(), NetResultWindow::kOpen) << "no answer while it waits";
  EXPECT_EQ(sounds.played, (std::vector<int32_t>{156}));
  // Decide is held on every frame here and must not shorten the pause. The update that returns
  // false is not counted, so 131 updates return true and the next one ends the window.
  frames = 0;
  while (w.Update(Pad(0, true)) && frames < 2000) ++frames;
  EXPECT_EQ(frames, 120 + 11) << "the pause, then the closing zoom";
  EXPECT_EQ(w.state(), NetResultWindow::kAnswered);
  EXPECT_EQ(w.answer(), NetResultWindow::kSecond);
  EXPECT_FALSE(w.Update(scene::MenuInput{}));
}

TEST(NetResultWindow, TheCursorWrapsBetweenItsTwoLinesAndDecideOrCancelAnswers) {
  struct Case {
    const char* name;
    std::vector<uint8_t> moves;  // fresh presses, each followed by a neutral frame
    bool decide, cancel;
    int32_t choice, answer, cue;
  };
  // Cancel gives the second answer without moving the cursor, so its choice stays 0.
  const Case cases[] = {
      {"decide at once", {}, true, false, 0, NetResultWindow::kFirst, 156},
      {"up from the first line: the second", {8}, true, false, 1, NetResultWindow::kSecond, 156},
      {"down twice: back on the first", {2, 2}, true, false, 0, NetResultWindow::kFirst, 156},
      {"down from the second line: the first", {8, 2}, true, false, 0, NetResultWindow::kFirst, 156},
      {"cancel on the first line", {}, false, true, 0, NetResultWindow::kSecond, 143},
  };
  for (const Case& c : cases) {
    SoundLog sounds;
    NetResultWindow w(sounds, nullptr);
    w.Open(NetResultTexts{});
    OpenFully(w);
    for (uint8_t move : c.moves) {
      w.Update(Pad(move));
      w.Update(Pad(move));  // held: no second move
      // The neutral frame releases the direction. Without it the second press of {2, 2} would
      // count as held and the cursor would stay on the second line.
      w.Update(scene::MenuInput{});
    }
    EXPECT_EQ(w.choice(), c.choice) << c.name;
    w.Update(Pad(0, c.decide, c.cancel));
    EXPECT_EQ(w.state(), NetResultWindow::kClosing) << c.name;
    int frames = 0;
    while (w.Update(scene::MenuInput{}) && frames < 100) ++frames;
    // The answer is read only once the closing zoom has run out.
    EXPECT_EQ(w.answer(), c.answer) << c.name;
    ASSERT_FALSE(sounds.played.empty()) << c.name;
    EXPECT_EQ(sounds.played.back(), c.cue) << c.name;
    // One cue for each move and one for the answer: {2, 2} gives 3. A cue from the held frame
    // would make it more.
    EXPECT_EQ(sounds.played.size(), c.moves.size() + 1) << c.name;
  }
}

}  // namespace result_window_test
}  // namespace netmenu
