// The demo data set's talk scripts as the game reads them: the end of a
// script part ("\e") does not wait for the player, so a part's last page
// must end in a key wait of its own (a blank line, or "\k", "\l", "\p"), or
// the talk closes the moment its last line is typed, before anyone reads it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace talk {
namespace {

std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

bool EndsWithKeyWait(const std::string& line) {
  for (const char* code : {"\\k", "\\l", "\\p"}) {
    const std::string c(code);
    if (line.size() >= c.size() && line.compare(line.size() - c.size(), c.size(), c) == 0) return true;
  }
  return false;
}

// The part ends that follow shown text with no key wait between: "file:line".
std::vector<std::string> UnwaitedEnds(const std::string& path) {
  const std::vector<std::string> lines = Lines(path);
  std::vector<std::string> found;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("\\e", 0) != 0) continue;
    // Back over commands and comments to what the part showed last.
    size_t j = i;
    while (j > 0 && (lines[j - 1].rfind("\\@", 0) == 0 || lines[j - 1].rfind("//", 0) == 0)) --j;
    if (j == 0 || lines[j - 1].empty() || EndsWithKeyWait(lines[j - 1])) continue;
    found.push_back(path + ":" + std::to_string(i + 1));
  }
  return found;
}

TEST(TalkDemoScripts, EveryPartWaitsForThePlayerBeforeItEnds) {
  const std::filesystem::path root = std::filesystem::path(GAME_DATA_ROOT) / "BattleRes/talk/script";
  ASSERT_TRUE(std::filesystem::is_directory(root)) << root;
  int32_t scripts = 0;
  std::vector<std::string> found;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
    if (!e.is_regular_file() || e.path().extension() != ".txt") continue;
    ++scripts;
    for (const std::string& at : UnwaitedEnds(e.path().string())) found.push_back(at);
  }
  EXPECT_GT(scripts, 0);
  std::ostringstream list;
  for (const std::string& at : found) list << at << "\n";
  EXPECT_TRUE(found.empty()) << "a part ends right after its text:\n" << list.str();
}

}  // namespace
}  // namespace talk
