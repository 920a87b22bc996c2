// Commands in whole demo battles: each demo fighter's command list (a
// quarter circle forward plus A for its special move, A alone for a button
// move) read at load and tried every frame against the input the battle
// hands it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "battle/chara_data.h"
#include "battle/chara_input.h"
#include "battle/command_check.h"
#include "battle/runner_input.h"
#include "demo_battle.h"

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
  const PLAYER_DATA* p = &g_PlayerData[player];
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
    const CmdCheckTable* t = g_PlayerData[side].cmd_table.get();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->loaded, 1);
    ASSERT_EQ(t->records.size(), 2u);
    EXPECT_EQ(t->records[0].name, "Skill236A");
    EXPECT_EQ(t->records[0].commands.size(), 1u);
    EXPECT_EQ(t->records[1].move_template.name, "Mv_5A");
  }
}

// A command file with unknown keys, values of the wrong type and 10,000
// records: what is valid loads, the rest is reported, and the battle starts
// and takes the valid command.
TEST(CommandBattle, ABrokenCommandFileStillStartsTheBattle) {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(testing::TempDir()) / "broken_cmd_data";
  fs::remove_all(root);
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
  const CmdCheckTable* t = g_PlayerData[0].cmd_table.get();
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
    skill = g_PlayerData[0].move.name == "Mv_Skill236A";
  }
  EXPECT_TRUE(skill);
  fs::remove_all(root);
}

}  // namespace
