// The settings file across a whole run: read before the window, written at
// shutdown below the save root.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/run_game.h"

namespace {

std::string SettingsReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(SettingsRun, ReadAtStartAndWrittenAtShutdown) {
  const std::string dir = MakeTempDir("settings");
  std::filesystem::create_directories(dir + "/Save");
  {
    std::ofstream out(dir + "/Save/zavpw.ini", std::ios::binary);
    out << "[System]\r\nLanguage=German\r\n[Display]\r\nBrightness= 2\r\n";
  }
  const GameRun run = RunGame({"--runtime-dir", dir, "--save", dir, "--frames", "1"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string text = SettingsReadFile(dir + "/Save/zavpw.ini");
  // What was read comes back; missing keys take their defaults, not 0.
  EXPECT_NE(text.find("Language=German\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Brightness= 2\r\n"), std::string::npos) << text;
  EXPECT_NE(text.find("UseVSync= 1\r\n"), std::string::npos) << text;
  const size_t stamp = text.find("UpdateTime=");
  ASSERT_NE(stamp, std::string::npos) << text;
  EXPECT_EQ(text.find("\r\n", stamp) - stamp, std::string("UpdateTime=").size() + 14);
  // The per-user folder was made beside the settings file.
  bool user_folder = false;
  for (const auto& entry : std::filesystem::directory_iterator(dir + "/Save")) {
    const std::string name = entry.path().filename().string();
    if (entry.is_directory() && name.size() > 2 && name.front() == '{' && name.back() == '}') user_folder = true;
  }
  EXPECT_TRUE(user_folder);
}

}  // namespace
