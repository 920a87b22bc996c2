// Long runs of seeded random input through the pages and the panel: however
// the keys fall, a key or a pad button is never bound twice, and a side
// never holds two pads.
#include <random>
#include <set>

#include "save/sysdata_settings.h"
#include "screens/pad_select.h"
#include "screens/setting_screens.h"
#include "screens_fixture.h"

using namespace input;
using namespace screens;

namespace {

// Feeds random key presses, frame by frame, to two settings pages and the controller select panel,
// and checks the result after each update. The page tests read the bindings back from data_, the
// settings the screens were built on, while the panel test reads the panel's own fields. Random
// keys also leave a page, so the page tests call KeepOpen before each frame; the panel test opens
// its panel once per run and plays until a result appears. Each std::mt19937 has a fixed seed, so
// its sequence of numbers repeats from one execution to the next.
class RandomInput : public screenstest::ScreenTest {
 protected:
  // Keys a player would press on these pages, and a few others.
  static int PickKey(std::mt19937& rng) {
    static const int kKeys[] = {kUp, kDown, kLeft, kRight, kDecideKey, kCancelKey, 'Q', 'W', 'C', 'V', 'K', 0x1B, 0};
    return kKeys[rng() % (sizeof kKeys / sizeof kKeys[0])];
  }
};

// Starts the screen again whenever the player left it, so the run keeps
// going for all its frames.
template <typename Screen>
void KeepOpen(Screen& screen) {
  if (!screen.IsFinished() && screen.state() != SettingScreenBase::kIdle) return;
  screen.Release();
  // gtest's fatal asserts can only be used in a function returning void, so the outcome is not
  // passed back to the caller.
  ASSERT_TRUE(screen.StartLoad());
  screenstest::ScreenTest_WaitLoaded(screen);
  ASSERT_EQ(screen.state(), SettingScreenBase::kRunning);
}

TEST_F(RandomInput, KeyPageNeverBindsAKeyTwice) {
  data_.settings[save::sysdata::kSetSecondRowInUse] = 1;
  std::mt19937 rng(20261214);
  CKeyboardSetCS screen(data_);
  screen.InitPageOptions();
  int changes = 0;
  int32_t before[2][kKeyboardBindingKeys] = {};
  for (int frame = 0; frame < 6000; ++frame) {
    KeepOpen(screen);
    Frame({PickKey(rng)});
    screen.Update();
    // One set spans both rows, so a key shared between the two players fails just like a repeat
    // within one row.
    std::set<int32_t> seen;
    for (int32_t p = 0; p < 2; ++p) {
      uint8_t keys[16];
      save::sysdata::GetBattleKeys(data_, keys, p);
      for (int32_t k = 0; k < kKeyboardBindingKeys; ++k) {
        const int32_t code = keys[k];
        // Counts slots that differ from the previous frame: two slots exchanging keys add 2. The
        // array starts at zero, so nonzero bindings also count on the first frame.
        changes += code != before[p][k] ? 1 : 0;
        before[p][k] = code;
        // Code 0 may stand in several slots at once, so it stays out of the uniqueness check.
        if (code == 0) continue;
        ASSERT_TRUE(seen.insert(code).second) << "key " << code << " bound twice at frame " << frame;
      }
    }
  }
  EXPECT_GT(changes, 50);  // the run really rebinds keys
}

TEST_F(RandomInput, PadPageNeverAssignsAButtonTwice) {
  std::mt19937 rng(77);
  // Keyboard player 1 presses pad buttons 4..11 through the upper keys.
  const int32_t upper[8] = {'1', '2', '3', '4', '5', '6', '7', '8'};
  for (int k = 0; k < 8; ++k) KeyboardBindings(0)[8 + k] = upper[k];
  CPadSetCS screen(data_);
  int changes = 0;
  int32_t before[options::COptionController::kSlots] = {};
  for (int frame = 0; frame < 6000; ++frame) {
    KeepOpen(screen);
    const int key = (rng() % 3 == 0) ? upper[rng() % 8] : PickKey(rng);
    Frame({key});
    screen.Update();
    const uint8_t* row = save::sysdata::PadButtonMap(data_, 0);
    std::set<int32_t> seen;
    for (int32_t j = 0; j < options::COptionController::kSlots; ++j) {
      // The map stores bytes, and the signed cast turns 255 into -1, the one negative value
      // accepted below; it may repeat, while 0 to 11 may not.
      const int32_t b = static_cast<int8_t>(row[j]);
      changes += b != before[j] ? 1 : 0;
      before[j] = b;
      ASSERT_GE(b, -1);
      ASSERT_LT(b, 12);
      if (b >= 0) {
        ASSERT_TRUE(seen.insert(b).second) << "button " << b << " twice at frame " << frame;
      }
    }
  }
  EXPECT_GT(changes, 50);
}

class RandomPanel : public RandomInput {
 protected:
  void SetUp() override {
    RandomInput::SetUp();
    ASSERT_TRUE(device_.Start());
    const int32_t keys[16] = {'I', 'L', 'K', 'J', 'G', 'H', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    std::copy(keys, keys + 16, KeyboardBindings(1));
  }
  void TearDown() override {
    panel_.Release();
    panel_.Reset(0);
    device_.Stop();
    RandomInput::TearDown();
  }
  screenstest::HeadlessDevice device_;
  CPadSelect panel_;
};

TEST_F(RandomPanel, ASideNeverHoldsTwoPadsAndEveryRunEnds) {
  SetSecondKeyboardPad(1);
  std::mt19937 rng(5);
  static const int kKeys[] = {kLeft, kRight, kDecideKey, kCancelKey, 'J', 'L', 'H', 'G', 0, 0};
  for (int run = 0; run < 12; ++run) {
    // Twelve runs pass through modes 1 to 4 three times; run 5, for example, gives 1 + 5 % 4 = 2.
    const int32_t mode = 1 + run % 4;
    CPadSelect& p = panel_;
    p.Reset(mode);
    ASSERT_TRUE(p.Open());
    int frame = 0;
    for (; frame < 5000 && p.result == CPadSelect::kNone; ++frame) {
      // Two draws per frame let both keyboard players act in the same frame. Frames spent loading
      // use up draws too.
      const int a = kKeys[rng() % 10], b = kKeys[rng() % 10];
      Frame({a, b});
      p.Update();
      p.Draw();
      for (int32_t side = 0; side < 2; ++side) {
        int holders = 0;
        for (int32_t pad = 0; pad < 4; ++pad) holders += p.pad_side[pad] == side ? 1 : 0;
        ASSERT_LE(holders, 1) << "mode " << mode << " frame " << frame;
      }
      // The mode test sits in the loop condition, so the body runs in mode 4 only, where side 1
      // must stay empty.
      for (int32_t pad = 0; pad < 4 && mode == 4; ++pad) {
        ASSERT_NE(p.pad_side[pad], 1) << "frame " << frame;
      }
      if (p.state == CPadSelect::kOpening) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_NE(p.result, CPadSelect::kNone) << "mode " << mode << " never ended";
    if (p.result == CPadSelect::kResultDecided) {
      EXPECT_TRUE(mode == 3 || p.IsComplete()) << "mode " << mode;
    }
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  }
}

}  // namespace
