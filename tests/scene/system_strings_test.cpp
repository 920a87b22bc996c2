// System string table: ids, comments and blanks, missing keys, release.
#include "scene/system_strings.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/game_file.h"
#include "core/system_text.h"

using namespace core;
using namespace scene;

namespace {

class SystemStrings : public ::testing::Test {
 protected:
  void TearDown() override { SystemStringTable_FreeAll(); }
};

TEST_F(SystemStrings, KeysMapToFixedIds) {
  EXPECT_STREQ(SystemStringKeyName(0), "YES");
  EXPECT_STREQ(SystemStringKeyName(2), "ACCEPT");
  EXPECT_STREQ(SystemStringKeyName(151), "EN_TIME");
  EXPECT_STREQ(SystemStringKeyName(200), "EN_RANK");
  EXPECT_EQ(SystemStringKeyName(99), nullptr);
  EXPECT_EQ(SystemStringKeyName(145), nullptr);
  EXPECT_EQ(SystemStringKeyName(201), nullptr);
  int keys = 0;
  for (uint32_t i = 0; i < kSystemStringCount; ++i) keys += SystemStringKeyName(i) != nullptr;
  EXPECT_EQ(keys, 199);
}

TEST_F(SystemStrings, ValuesLoadTrimmedAndMissingReadAsterisk) {
  const std::string long_value(300, 'x');
  const std::string text =
      "[OTHER]\r\nNO=elsewhere\r\n"
      "[STRINGTABLE]\r\n"
      "YES=Yes\r\n"
      "ACCEPT=Accept   \t // the button\r\n"
      "CANCEL=\r\n"
      "EN_TIME=" + long_value + "\r\n";
  EXPECT_EQ(LoadSystemStringTableFromText(text.c_str()), 1);
  struct Case {
    uint32_t id;
    const char* expected;
  };
  const Case cases[] = {{0, "Yes"}, {1, "*"}, {2, "Accept"}, {3, "*"}, {4, "*"}, {99, nullptr}, {145, nullptr}};
  for (const Case& c : cases) {
    if (c.expected == nullptr) {
      EXPECT_EQ(GetSystemText(c.id), nullptr) << c.id;
    } else {
      EXPECT_STREQ(GetSystemText(c.id), c.expected) << c.id;
    }
  }
  EXPECT_EQ(std::string(GetSystemText(151)), long_value.substr(0, 255));
  EXPECT_EQ(GetSystemText(201), nullptr);
}

TEST_F(SystemStrings, MissingFileMakesEveryIdOutOfRange) {
  LoadSystemStringTableFromText(nullptr);
  EXPECT_EQ(GetSystemText(0), nullptr);
  EXPECT_EQ(SystemStringTable_Get(2), nullptr);
}

TEST_F(SystemStrings, SetResizeAndRelease) {
  LoadSystemStringTableFromText("[STRINGTABLE]\r\nYES=y\r\n");
  SystemStringTable_Set(0, "changed");
  EXPECT_STREQ(GetSystemText(0), "changed");
  SystemStringTable_Set(0, "");
  EXPECT_EQ(GetSystemText(0), nullptr);
  SystemStringTable_Set(500, "ignored");
  SystemStringTable_Resize(300);
  SystemStringTable_Set(250, "late");
  EXPECT_STREQ(SystemStringTable_Get(250), "late");
  SystemStringTable_FreeAll();
  for (uint32_t id : {0u, 2u, 250u, 1000u}) EXPECT_STREQ(GetSystemText(id), "") << id;
  EXPECT_EQ(SystemStringTable_Get(0), nullptr);
}

// The key's words capitalised, as a text made from the key alone reads:
// "EN_LIFEBONUS" -> "En Lifebonus".
std::string KeyWords(std::string key) {
  if (key.size() > 2 && key.compare(key.size() - 2, 2, "_E") == 0) key.resize(key.size() - 2);
  std::string text;
  bool start = true;
  for (char c : key) {
    if (c == '_') {
      text.push_back(' ');
      start = true;
      continue;
    }
    text.push_back(static_cast<char>(start ? std::toupper(static_cast<unsigned char>(c))
                                           : std::tolower(static_cast<unsigned char>(c))));
    start = false;
  }
  return text;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Every system text of the demo data set is words a player reads: none
// is missing, none is its key (plain or capitalised, the "En ..." and
// "Cv ..." forms) and none names a fighter by its data folder.
TEST_F(SystemStrings, TheDemoDataSetGivesEveryKeyWordsOfItsOwn) {
  const std::string old_root = GetDataRoot();
  SetDataRoot(GAME_DATA_ROOT);
  std::vector<std::string> folders;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(GAME_DATA_ROOT) + "/data")) {
    const std::string name = entry.path().filename().string();
    if (entry.is_directory() && !name.empty() && name[0] != '_') folders.push_back(Lower(name));
  }
  ASSERT_FALSE(folders.empty()) << "the demo data set has no fighters";
  ASSERT_EQ(LoadSystemStringTable(), 1);
  for (uint32_t id = 0; id < kSystemStringCount; ++id) {
    const char* key = SystemStringKeyName(id);
    if (key == nullptr) continue;
    const char* text = GetSystemText(id);
    ASSERT_NE(text, nullptr) << key;
    const std::string t = text;
    EXPECT_NE(t, "*") << key << " is missing";
    // A few keys are an English word and may read as themselves.
    const std::string word = KeyWords(key);
    bool own_word = false;
    for (const char* w : {"Yes", "No", "Accept", "Cancel", "Select", "Change"}) own_word = own_word || word == w;
    if (!own_word) {
      EXPECT_NE(t, word) << key << " reads as its key";
      EXPECT_NE(Lower(t), Lower(key)) << key << " reads as its key";
    }
    for (const char* raw : {"En ", "Cv ", "Vs ", "Tm "}) EXPECT_NE(t.rfind(raw, 0), 0u) << key << ": " << t;
    for (const std::string& folder : folders) EXPECT_EQ(Lower(t).find(folder), std::string::npos) << key << ": " << t;
  }
  // One question is asked by ways out that lead to the title screen (the
  // pause and training menus, the selects, the arcade menu) and by the
  // end-of-match menu's "Back to the main menu": it names neither place,
  // the item the player chose does.
  const std::string leave = GetSystemText(15);
  for (const char* place : {"title", "main menu", "character select"})
    EXPECT_EQ(Lower(leave).find(place), std::string::npos) << leave;
  SetDataRoot(old_root);
}

// Every other text table the screens read (the menus' and screens' CSV
// tables, the pause and training menus' words): no cell is a key turned
// into words (the "En Total" and "Cv Basiccommand" forms) and none names a
// fighter by its data folder.
TEST_F(SystemStrings, TheDemoDataSetsTextTablesHoldNoRawKeysNorFolderNames) {
  const std::string root = GAME_DATA_ROOT;
  std::vector<std::string> folders;
  for (const auto& entry : std::filesystem::directory_iterator(root + "/data")) {
    const std::string name = entry.path().filename().string();
    if (entry.is_directory() && !name.empty() && name[0] != '_') folders.push_back(Lower(name));
  }
  ASSERT_FALSE(folders.empty()) << "the demo data set has no fighters";
  const auto raw_key = [](const std::string& cell) {
    for (const char* raw : {"En ", "Cv "})
      if (cell.rfind(raw, 0) == 0 && cell.size() > 3 && std::isupper(static_cast<unsigned char>(cell[3]))) return true;
    return false;
  };
  int tables = 0;
  for (const auto& entry : std::filesystem::directory_iterator(root + "/System/str_jp")) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".csv" && ext != ".ini") continue;
    ++tables;
    std::ifstream in(entry.path(), std::ios::binary);
    std::string line;
    for (int row = 1; std::getline(in, line); ++row) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::string cell;
      std::vector<std::string> cells;
      for (char c : line) {
        if (c == ',' || c == '=' || c == '\t') {
          cells.push_back(cell);
          cell.clear();
        } else if (c != '"') {
          cell += c;
        }
      }
      cells.push_back(cell);
      for (std::string c : cells) {
        while (!c.empty() && c.front() == ' ') c.erase(c.begin());
        const std::string where = entry.path().filename().string() + ":" + std::to_string(row) + ": " + c;
        EXPECT_FALSE(raw_key(c)) << where;
        // A file's path (a sound's, a picture's) is read, never shown.
        if (c.find('/') != std::string::npos) continue;
        for (const std::string& folder : folders) EXPECT_EQ(Lower(c).find(folder), std::string::npos) << where;
      }
    }
  }
  EXPECT_GT(tables, 10) << "the text tables were not found";
}

}  // namespace
