// Commands in whole demo battles: each demo fighter's command list (a
// quarter circle forward plus A for its special move, A alone for a button
// move) read at load and tried every frame against the input the battle
// hands it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "battle/battle_words.h"
#include "battle/objects/chara_data.h"
#include "battle/input/chara_input.h"
#include "battle/input/command_check.h"
#include "battle/base/runner_input.h"
#include "support/demo_battle.h"
#include "battle/battle_state.h"

using namespace battle;

namespace {

struct CommandRun {
  int64_t a_frame = -1;      // the first frame the fighter's input shows A
  std::string move_then;     // its move after that frame
  int64_t skill_frame = -1;  // the first frame its move is the special
};

// Runs the input text and watches one player.
CommandRun RunCommandScript(const std::string& text, int player) {
  DemoBattle b;
  EXPECT_TRUE(b.Start());
  battle::InputScript script;
  std::string error;
  EXPECT_TRUE(script.Parse(text, &error)) << error;
  battle::BattleInputs inputs = battle::BattleInputs::FromScript(std::move(script));
  const PLAYER_DATA* p = &BtlState().PlayerData[player];
  CommandRun out;
  for (int64_t f = 0; f < inputs.ScriptLength(); ++f) {
    b.Step(inputs.At(f));
    if (out.a_frame < 0 && (InputRecord_Word(p->input_a, 0) & 1u) != 0) {
      out.a_frame = f;
      out.move_then = p->move.name;
    }
    if (out.skill_frame < 0 && p->move.name == "Mv_Skill236A") out.skill_frame = f;
  }
  return out;
}

// The motion for one player, the other standing: 60 frames of standing,
// then the listed runs, then 30 frames more.
std::string Motion(int player, const std::vector<std::pair<int, std::string>>& runs) {
  std::string text = "60 5 5\n";
  for (const auto& [frames, input] : runs) {
    text += std::to_string(frames) + (player == 0 ? " " + input + " 5\n" : " 5 " + input + "\n");
  }
  return text + "30 5 5\n";
}

TEST(CommandBattle, SpecialStartsOnTheFrameItsCommandCompletes) {
  const struct {
    const char* name;
    int player;
    std::vector<std::pair<int, std::string>> runs;
    const char* want;  // the move on the frame A arrives
  } cases[] = {
      {"236A facing right", 0, {{1, "2"}, {1, "3"}, {1, "6"}, {1, "6A"}}, "Mv_Skill236A"},
      {"A on the 6 itself", 0, {{2, "2"}, {2, "3"}, {1, "6A"}}, "Mv_Skill236A"},
      // Player 2 faces left: its forward is 4 on the screen.
      {"214A facing left", 1, {{1, "2"}, {1, "1"}, {1, "4"}, {1, "4A"}}, "Mv_Skill236A"},
      {"236A facing left is backwards", 1, {{1, "2"}, {1, "3"}, {1, "6"}, {1, "6A"}}, "Mv_5A"},
      // Seven frames may pass between two inputs of the motion, not eight.
      {"7 neutral frames after the 2", 0, {{1, "2"}, {7, "5"}, {1, "3"}, {1, "6A"}}, "Mv_Skill236A"},
      {"8 neutral frames: one too slow", 0, {{1, "2"}, {8, "5"}, {1, "3"}, {1, "6A"}}, "Mv_5A"},
      {"A alone", 0, {{1, "5A"}}, "Mv_5A"},
      {"no A, no move", 0, {{1, "2"}, {1, "3"}, {1, "6"}}, ""},
  };
  for (const auto& c : cases) {
    const CommandRun run = RunCommandScript(Motion(c.player, c.runs), c.player);
    if (std::string(c.want).empty()) {
      EXPECT_EQ(run.a_frame, -1) << c.name;
      EXPECT_EQ(run.skill_frame, -1) << c.name;
      continue;
    }
    ASSERT_GE(run.a_frame, 0) << c.name;
    EXPECT_EQ(run.move_then, c.want) << c.name;
    if (std::string(c.want) == "Mv_Skill236A") {
      EXPECT_EQ(run.skill_frame, run.a_frame) << c.name;
    }
  }
}

TEST(CommandBattle, TheDemoListLoadsForBothFighters) {
  DemoBattle b;
  ASSERT_TRUE(b.Start());
  for (int side = 0; side < 2; ++side) {
    const CmdCheckTable* t = BtlState().PlayerData[side].cmd_table.get();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->loaded, 1);
    // The specials first, then the crouching normals and the jump attack
    // before the standing normals that share their buttons.
    const char* moves[] = {"Mv_Skill236A", "Mv_Skill236B", "Mv_2A", "Mv_2B", "Mv_2C", "Mv_JumpA",
                           "Mv_5A",        "Mv_Throw",     "Mv_5B", "Mv_5C"};
    ASSERT_EQ(t->records.size(), std::size(moves));
    EXPECT_EQ(t->records[0].name, "Skill236A");
    EXPECT_EQ(t->records[0].commands.size(), 1u);
    for (size_t i = 0; i < std::size(moves); ++i) EXPECT_EQ(t->records[i].move_template.name, moves[i]) << i;
  }
}

// The throw in a whole battle: player 1 walks up to player 2 and enters
// forward and C. The grab takes hold, lifts player 2 in front of player 1
// for 24 frames and lets go with the throw's knock-back, which slides
// player 2 away; a rollback in the middle of the throw replays it exactly.
TEST(CommandBattle, ThrowCatchesLiftsAndReleases) {
  DemoBattle b;
  ASSERT_TRUE(b.Start());
  battle::InputScript script;
  std::string error;
  ASSERT_TRUE(script.Parse("60 5 5\n100 6 5\n1 6C 5\n80 5 5\n", &error)) << error;
  battle::BattleInputs inputs = battle::BattleInputs::FromScript(std::move(script));
  const PLAYER_DATA* thrower = &BtlState().PlayerData[0];
  const PLAYER_DATA* held = &BtlState().PlayerData[1];
  const auto world_x = [](const PLAYER_DATA* p) { return p->pos_x + p->ofs_x; };
  int64_t caught = -1, released = -1;
  int32_t highest = 0, gap_at_release = 0;
  bool hung = false, knocked_back = false;
  std::vector<uint8_t> mid_throw;
  std::vector<uint64_t> after_save;
  int64_t saved_at = -1;
  for (int64_t f = 0; f < inputs.ScriptLength(); ++f) {
    b.Step(inputs.At(f));
    if (saved_at >= 0 && f > saved_at && f <= saved_at + 30) after_save.push_back(b.Checksum());
    if (caught < 0 && held->obj_flag_byte != 0) {
      caught = f;
      EXPECT_EQ(thrower->move.name, "Mv_Throw");
      EXPECT_EQ(thrower->capture_chara, held);
      // A catch holds neither side: the throw times itself from here.
      EXPECT_EQ(thrower->hit_stop, 0);
      EXPECT_EQ(held->hit_stop, 0);
    }
    if (caught >= 0 && released < 0) {
      if (held->obj_flag_byte != 0) {
        hung = hung || held->move.name == "Mv_Bound_Capture";
        highest = std::min(highest, held->pos_y + held->ofs_y);
        if (f == caught + 5) {
          mid_throw = b.Save();
          saved_at = f;
        }
      } else {
        released = f;
        gap_at_release = world_x(held) - world_x(thrower);
        EXPECT_EQ(thrower->capture_chara, nullptr);
      }
    }
    knocked_back = knocked_back || (released >= 0 && held->move.name == "Mv_Bound");
  }
  ASSERT_GE(caught, 0) << "the grab took nothing";
  ASSERT_GT(released, caught) << "never let go";
  EXPECT_GE(released - caught, 20);
  EXPECT_LE(released - caught, 30);
  EXPECT_TRUE(hung);
  EXPECT_LT(highest, -10 * 128);  // lifted off the ground
  EXPECT_TRUE(knocked_back);
  EXPECT_GT(world_x(held) - world_x(thrower), gap_at_release + 24 * 128);  // slid away
  EXPECT_EQ(thrower->move.name, "Mv_Neutral");
  // The same frames again from the image saved while player 2 was held.
  ASSERT_GE(saved_at, 0);
  ASSERT_TRUE(b.Load(mid_throw));
  EXPECT_EQ(b.Run(&inputs, saved_at + 1, saved_at + 31), after_save);
}

// A command file with unknown keys, values of the wrong type and 10,000
// records: what is valid loads, the rest is reported, and the battle starts
// and takes the valid command.
TEST(CommandBattle, ABrokenCommandFileStillStartsTheBattle) {
  namespace fs = std::filesystem;
  // A copy of the data of its own: runs of this case at the same time (other
  // build folders, repeats) never write into each other's.
  std::string pattern = (fs::path(testing::TempDir()) / "broken_cmd_data-XXXXXX").string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  ASSERT_NE(::mkdtemp(name.data()), nullptr) << pattern;
  const fs::path root = name.data();
  struct RemoveAtEnd {
    fs::path path;
    ~RemoveAtEnd() {
      std::error_code ec;
      fs::remove_all(path, ec);
    }
  } remove_root{root};
  fs::copy(GAME_DATA_ROOT, root, fs::copy_options::recursive);
  {
    std::ofstream out(root / "data" / "demo_a" / "demo_a_cmd_0.txt", std::ios::trunc);
    out << R"(
::Demo_CanStartSkill <- function() { return BMvTbl.GetMvName() == "Mv_Neutral" ? 1 : 0; }
DEMO_A_CommandTable <- [
  { num = 1, name = "Skill236A", command = "236A", posstatus = 5, colour = 3,
    Check = function() { return ::Demo_CanStartSkill(); }, UpdateTable = { name = "Mv_Skill236A" } },
  { num = "two", name = 5, command = {}, flags = "lastdelay", posstatus = "air", Check = 1, UpdateTable = 7 },
  "not a record",
];
for (local i = 0; i < 10000; ++i) DEMO_A_CommandTable.append({ name = "filler", command = "A" });
)";
  }
  DemoBattle b;
  testing::internal::CaptureStderr();
  const bool started = b.Start("demo_a", "demo_b", root.string());
  const std::string report = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(started) << report;
  const CmdCheckTable* t = BtlState().PlayerData[0].cmd_table.get();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->loaded, 1);
  ASSERT_EQ(t->records.size(), 999u);  // the first 1000 elements, less the string
  EXPECT_EQ(t->records[0].name, "Skill236A");
  EXPECT_EQ(t->records[1].number, 1);  // "two" is no number: its position
  for (const char* what : {"unknown key \"colour\"", "\"num\" is not a number", "\"Check\" is not a function",
                           "not a table", "records past the first 1000 ignored"}) {
    EXPECT_NE(report.find(what), std::string::npos) << what << "\n" << report;
  }
  battle::InputScript script;
  std::string error;
  ASSERT_TRUE(script.Parse(Motion(0, {{1, "2"}, {1, "3"}, {1, "6A"}}), &error)) << error;
  battle::BattleInputs inputs = battle::BattleInputs::FromScript(std::move(script));
  bool skill = false;
  for (int64_t f = 0; f < inputs.ScriptLength() && !skill; ++f) {
    b.Step(inputs.At(f));
    skill = BtlState().PlayerData[0].move.name == "Mv_Skill236A";
  }
  EXPECT_TRUE(skill);
}

}  // namespace

namespace {

// The first round's call holds the fighters: through its intro they take no
// input at all, during the call and the FIGHT call only their round-start
// commands (the demo fighters have none, so a punch does nothing), and
// from the FIGHT call's finish time they move freely.
TEST(CommandBattle, TheRoundCallHoldsTheFightersUntilFight) {
  {
    DemoBattle b;
    ASSERT_TRUE(b.Start("demo_a", "demo_b", GAME_DATA_ROOT, false));
    const PLAYER_DATA& p = BtlState().PlayerData[0];
    const int32_t start_x = p.pos_x;
    // Both fighters open the round in their entrance, which holds its pose
    // through the intro's first 30 frames and then gives way to standing.
    EXPECT_EQ(p.move.name, "Mv_Entry");
    EXPECT_EQ(BtlState().PlayerData[1].move.name, "Mv_Entry");
    battle::FrameInput punch;
    punch.players[0].buttons = battle::kRunnerButtonA;
    int32_t frames = 0;
    while (Btl_GetRoundCallState() == kMoveModeDisable && frames < 1000) {
      b.Step(punch);
      ++frames;
      if (frames == 20) {
        EXPECT_EQ(p.move.name, "Mv_Entry") << "the entrance holds through the intro";
      }
    }
    EXPECT_EQ(frames, 92) << "no input through the intro (its frames 0 to 91)";
    EXPECT_EQ(p.move.name, "Mv_Neutral");
    while (frames < 1000) {
      b.Step(punch);
      ++frames;
      if (Btl_GetRoundCallState() != kMoveModeLimit) break;
      EXPECT_EQ(p.move.name, "Mv_Neutral") << "no punch in the call, frame " << frames;
      EXPECT_EQ(p.pos_x, start_x) << frames;
    }
    EXPECT_EQ(frames, kFirstRoundCallFrames) << "let go when FIGHT reaches its finish time";
    EXPECT_EQ(p.move.name, "Mv_5A") << "the punch starts in the frame the fighters are let go";
  }
  // The helper every whole-battle test starts with waits the same frames.
  DemoBattle c;
  ASSERT_TRUE(c.Start("demo_a", "demo_b", GAME_DATA_ROOT, false));
  EXPECT_EQ(c.WaitForFight(), kFirstRoundCallFrames);
}

}  // namespace
