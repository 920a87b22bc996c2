// The title's demonstration as the scene log follows it: the battle it
// starts is fought by the fighters its VS screen named, not by the last
// match's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_game.h"

namespace {

// The fighter folder of a demo fighter's display name ("Demo Fighter B").
std::string FolderOf(const std::string& shown) {
  const std::string prefix = "Demo Fighter ";
  if (shown.compare(0, prefix.size(), prefix) != 0 || shown.size() != prefix.size() + 1) return "?" + shown;
  return std::string("demo_") + static_cast<char>(shown.back() - 'A' + 'a');
}

TEST(TitleDemoRun, TheDemonstrationsBattleIsTheMatchItsVsScreenNamed) {
  const std::string dir = MakeTempDir("title_demo");
  const std::string log = dir + "/scenes.txt";
  // Seed 5 picks one fighter twice, which the battle's leftover record (the
  // first character on both sides) would not show.
  const GameRun run = RunGame({"--runtime-dir", dir, "--save", dir, "--headless", "--no-draw", "--verbose",
                               "--seed", "5", "--scene-log", log, "--frames", "3200"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // "[time] Demo Fighter B [0] vs Demo Fighter B [0]": names and colours.
  const size_t vs = run.err.find("] vs ");
  ASSERT_NE(vs, std::string::npos) << run.err;
  const size_t first_end = run.err.rfind(" [", vs);
  const size_t first_start = run.err.rfind("] ", first_end) + 2;
  const size_t second_start = vs + 5;
  const size_t second_end = run.err.find(" [", second_start);
  ASSERT_NE(second_end, std::string::npos) << run.err;
  const std::string first = run.err.substr(first_start, first_end - first_start);
  const std::string second = run.err.substr(second_start, second_end - second_start);
  const std::vector<std::string> battles = BattleLines(ReadWholeFile(log));
  ASSERT_FALSE(battles.empty()) << ReadWholeFile(log);
  EXPECT_EQ(battles[0], "battle start " + FolderOf(first) + " " + FolderOf(second) + " demonstration")
      << run.err;
}

}  // namespace
