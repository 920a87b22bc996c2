// The battle runner's input files, random play and the feed into the pads.
#include <gtest/gtest.h>

#include <string>

#include "battle/input/chara_input.h"
#include "battle/base/runner_input.h"
#include "battle/records/frame_input.h"
#include "battle_view/battle_pads.h"
#include "battle/base/state_checksum.h"
#include "input/pad_config.h"
#include "input/pad_input.h"
#include "battle/battle_state.h"

using namespace input;
using namespace battle;

namespace {

using battle::FrameInput;
using battle::InputScript;
using battle::PlayerInput;

FrameInput Frame(uint8_t d1, uint8_t b1, uint8_t d2, uint8_t b2) {
  FrameInput f;
  f.players[0] = PlayerInput{d1, b1};
  f.players[1] = PlayerInput{d2, b2};
  return f;
}

TEST(RunnerInputFile, ReadsRunsCommentsAndBlankLines) {
  InputScript script;
  std::string error;
  ASSERT_TRUE(script.Parse("# both stand\n60 5 5\n\n  2\t6A   4  # p1 punches walking\r\n1 2bd 8\n", &error)) << error;
  ASSERT_EQ(script.Runs().size(), 3u);
  EXPECT_EQ(script.Length(), 63);
  EXPECT_EQ(script.Runs()[1].line, 4);
  EXPECT_EQ(script.At(0), Frame(5, 0, 5, 0));
  EXPECT_EQ(script.At(59), Frame(5, 0, 5, 0));
  EXPECT_EQ(script.At(60), Frame(6, battle::kRunnerButtonA, 4, 0));
  EXPECT_EQ(script.At(61), Frame(6, battle::kRunnerButtonA, 4, 0));
  EXPECT_EQ(script.At(62), Frame(2, battle::kRunnerButtonB | battle::kRunnerButtonD, 8, 0));
  // Past the end both players let go.
  EXPECT_EQ(script.At(63), FrameInput{});
  EXPECT_EQ(script.At(-1), FrameInput{});
}

TEST(RunnerInputFile, WriterRoundTrips) {
  InputScript script;
  script.Append(3, Frame(6, 1, 4, 0));
  script.Append(1, Frame(9, 15, 1, 6));
  EXPECT_EQ(script.Write(), "3 6A 4\n1 9ABCD 1BC\n");
  InputScript back;
  std::string error;
  ASSERT_TRUE(back.Parse(script.Write(), &error)) << error;
  for (int64_t f = 0; f < 5; ++f) EXPECT_EQ(back.At(f), script.At(f)) << f;
}

TEST(RunnerInputFile, EmptyFileHoldsNoFrames) {
  InputScript script;
  std::string error;
  ASSERT_TRUE(script.Parse("", &error));
  EXPECT_EQ(script.Length(), 0);
  ASSERT_TRUE(script.Parse("# nothing\n\n", &error));
  EXPECT_EQ(script.Length(), 0);
}

TEST(RunnerInputFile, BadLinesAreNamedAndNothingIsKept) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"10 5 5\n5 6H 4\n", "line 2: player 1's input \"6H\": 'H' is not a button (A, B, C, D, P, E, F, G or R)"},
      {"10 5\n", "line 1: wants a frame count and both players' inputs (\"60 5 5\"), found 2 fields"},
      {"10 5 5 5\n", "line 1: wants a frame count and both players' inputs (\"60 5 5\"), found 4 fields"},
      {"0 5 5\n", "line 1: the frame count \"0\" is not a number from 1 to 1000000"},
      {"-3 5 5\n", "line 1: the frame count \"-3\" is not a number from 1 to 1000000"},
      {"1000001 5 5\n", "line 1: the frame count \"1000001\" is not a number from 1 to 1000000"},
      {"x 5 5\n", "line 1: the frame count \"x\" is not a number from 1 to 1000000"},
      {"# c\n\n1 5 0\n", "line 3: player 2's input \"0\" does not start with a direction 1 to 9"},
      {"1 5 A\n", "line 1: player 2's input \"A\" does not start with a direction 1 to 9"},
      {"1 6AA 5\n", "line 1: player 1's input \"6AA\": button A is given twice"},
      // The file's bytes are shown, never sent to the terminal.
      {"\x1b[2J 5 5\n", "line 1: the frame count \"\\x1b[2J\" is not a number from 1 to 1000000"},
      {"1 6\x1b]0;x\x07 5\n", "line 1: player 1's input \"6\\x1b]0;x\\x07\": '\\x1b' is not a button (A, B, C, D, P, E, F, G or R)"},
      {"1 5 5\n2 5 5\n3 5 5", nullptr},
  };
  for (const Case& c : cases) {
    InputScript script;
    script.Append(7, Frame(6, 0, 6, 0));
    std::string error;
    const bool ok = script.Parse(c.text, &error);
    if (c.error == nullptr) {
      EXPECT_TRUE(ok) << c.text << ": " << error;
      continue;
    }
    EXPECT_FALSE(ok) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    // A refused text leaves the script as it was.
    EXPECT_EQ(script.Length(), 7) << c.text;
  }
}

TEST(RunnerInputFile, MissingFileNamesIt) {
  InputScript script;
  std::string error;
  EXPECT_FALSE(script.Load("/nonexistent/inputs.txt", &error));
  EXPECT_EQ(error, "/nonexistent/inputs.txt: cannot be read");
}

TEST(RunnerRandomInputs, SameSeedSameInputsInAnyOrder) {
  battle::RandomInputs a(1234), b(1234), c(1235);
  // b is asked out of order: frame n is the same whatever was asked before.
  const FrameInput late = b.At(2999);
  bool differs_from_other_seed = false;
  int walks = 0, jumps = 0, buttons = 0;
  for (int64_t f = 0; f < 3000; ++f) {
    const FrameInput x = a.At(f);
    ASSERT_EQ(x, b.At(f)) << f;
    if (!(x == c.At(f))) differs_from_other_seed = true;
    for (const PlayerInput& p : x.players) {
      ASSERT_GE(p.direction, 1);
      ASSERT_LE(p.direction, 9);
      ASSERT_LE(p.buttons, 15);
      walks += p.direction == 4 || p.direction == 6;
      jumps += p.direction >= 7;
      buttons += p.buttons != 0;
    }
  }
  EXPECT_EQ(late, a.At(2999));
  EXPECT_TRUE(differs_from_other_seed);
  // Play that walks, jumps and presses buttons, not one of them only.
  EXPECT_GT(walks, 600);
  EXPECT_GT(jumps, 300);
  EXPECT_GT(buttons, 600);
}

// The feed reaches the battle through the pads: the side lines the battle
// packs each step carry the fed direction and, through each pad's button
// settings, the fed attack buttons.
class RunnerFeedTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetPadInputState(); }
  void TearDown() override {
    battle_view::StopFeedingInput();
    ResetPadInputState();
    BtlState().BattleInput = BattleInputState{};
  }
  static uint32_t SideWord(int32_t side) {
    UpdatePadInputsStep(1);
    Btl_SetFrameInput(battle_view::ReadBattlePads());
    Input_PackSides(BtlState(), 0);
    uint32_t word = 0;
    Input_ReadSide(BtlState(), &word, side, false);
    return word;
  }
};

TEST_F(RunnerFeedTest, BothSidesReadTheFedInput) {
  battle_view::FeedFrameInput(Frame(6, battle::kRunnerButtonA | battle::kRunnerButtonC, 7, battle::kRunnerButtonD));
  const uint32_t p1 = SideWord(0);
  EXPECT_EQ(p1 >> 24, 6u);
  EXPECT_EQ(p1 & 0xFFFFFFu, static_cast<uint32_t>(battle::kRunnerButtonA | battle::kRunnerButtonC));
  const uint32_t p2 = SideWord(1);
  EXPECT_EQ(p2 >> 24, 7u);
  EXPECT_EQ(p2 & 0xFFFFFFu, static_cast<uint32_t>(battle::kRunnerButtonD));
  // Neutral reads as 0, as a pad at rest does.
  battle_view::FeedFrameInput(Frame(5, 0, 5, 0));
  EXPECT_EQ(SideWord(0), 0u);
  EXPECT_EQ(SideWord(1), 0u);
}

TEST_F(RunnerFeedTest, FollowsThePadsButtonSettings) {
  // Player 1 has A on pad button 5: the feed presses button 5 for A.
  GetPadConfig(GetPlayerPad(0)).SetAssignment(0, 5);
  battle_view::FeedFrameInput(Frame(5, battle::kRunnerButtonA, 5, 0));
  UpdatePadInputsStep(1);
  EXPECT_TRUE(NetPadInput().Pad(GetPlayerPad(0)).buttons[5] & kPadHeld);
  EXPECT_FALSE(NetPadInput().Pad(GetPlayerPad(0)).buttons[0] & kPadHeld);
  Btl_SetFrameInput(battle_view::ReadBattlePads());
  Input_PackSides(BtlState(), 0);
  uint32_t word = 0;
  Input_ReadSide(BtlState(), &word, 0, false);
  EXPECT_EQ(word & 0xFFFFFFu, static_cast<uint32_t>(battle::kRunnerButtonA));
  GetPadConfig(GetPlayerPad(0)).ResetToDefaults();
}

TEST_F(RunnerFeedTest, StoppingGivesThePadsBack) {
  battle_view::FeedFrameInput(Frame(6, 0, 4, 0));
  EXPECT_TRUE(IsPadScripted(GetPlayerPad(0)));
  battle_view::StopFeedingInput();
  EXPECT_FALSE(IsPadScripted(GetPlayerPad(0)));
  EXPECT_EQ(SideWord(0), 0u);
}

// The golden checksum files and every peer rely on these exact values: a
// library that hashed differently would move them all.
TEST(StateChecksum, Xxh3KnownValues) {
  EXPECT_EQ(battle::StateImageChecksum(nullptr, 0), 0x2D06800538D394C2ull);
  const uint8_t a[] = {'a'};
  EXPECT_EQ(battle::StateImageChecksum(a, 1), 0xE6C632B61E964E1Full);
  const uint8_t foobar[] = {'f', 'o', 'o', 'b', 'a', 'r'};
  EXPECT_EQ(battle::StateImageChecksum(foobar, 6), 0xD78FDA63144C5C84ull);
  // Past 240 bytes XXH3 takes its striped path, the one every image takes.
  uint8_t long_input[300];
  for (size_t i = 0; i < sizeof long_input; ++i) long_input[i] = static_cast<uint8_t>(i * 7 + 1);
  EXPECT_EQ(battle::StateImageChecksum(long_input, sizeof long_input), 0x935960848D04785Cull);
  EXPECT_EQ(battle::FormatChecksum(0xE6C632B61E964E1Full), "e6c632b61e964e1f");
  EXPECT_EQ(battle::FormatChecksum(1), "0000000000000001");
}

}  // namespace
