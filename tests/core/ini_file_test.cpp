/*
 * Checks how CIniFile reads settings text and how the profile writer changes it. Text comes in
 * through LoadFromMemory or Load, and lookups then go by section and key; BeginWrite turns the
 * same object to writing, where lookups no longer find anything. The two sides follow different
 * rules: reading needs CR LF line ends and exact case, while the writer accepts other line ends,
 * ignores case and puts out CR LF. Several tests feed written text back to the reader to show that
 * the two agree.
 */
#include "core/ini_file.h"

#include <gtest/gtest.h>

#include <string>

#include "core/save_file.h"
#include "gamefiles_temp_dir.h"
#include "writers.h"

using namespace core;

namespace {

// Shared by several tests. A comma separates key and value just as '=' does, a tab does not, and
// blanks, tabs and a trailing // comment are stripped from the value.
const char* const kSample =
    "// settings sample\r\n"
    "\r\n"
    "[System]\r\n"
    "Language = English // comment\r\n"
    "UseVSync=1\r\n"
    "\r\n"
    "[Display]\r\n"
    "PosX , 100\r\n"
    "Tabbed\tvalue\r\n"
    "Empty=\r\n"
    "Scale=1.5\r\n"
    "// a comment line\r\n"
    "Width=  640 \t \r\n"
    "[NameThatIsMuchLongerThanThirtyTwoCharacters]\r\n"
    "Deep=7\r\n";

// A length of 0 can mean an empty value or a missing key. The difference shows in the buffer,
// which becomes "" for Empty but stays "untouched" for a missing key, and in FindKey, which
// returns null for the latter.
TEST(IniFileTest, LookupCases) {
  CIniFile ini;
  ASSERT_TRUE(ini.LoadFromMemory(kSample));
  struct Case {
    const char* section;
    const char* key;
    bool found;
    std::string value;
  };
  const Case cases[] = {
      {"System", "Language", true, "English"},
      {"System", "UseVSync", true, "1"},
      {"System", "usevsync", false, ""},
      {"system", "UseVSync", false, ""},
      {"Display", "PosX", true, "100"},
      {"Display", "Tabbed", false, ""},
      {"Display", "Empty", true, ""},
      {"Display", "Width", true, "640"},
      {"Display", "Language", false, ""},
      {"NameThatIsMuchLongerThanThirtyTwoCharacters", "Deep", true, "7"},
      {"Missing", "Key", false, ""},
  };
  for (const Case& c : cases) {
    char out[64] = "untouched";
    uint32_t len = ini.GetString(c.section, c.key, out, sizeof out);
    if (c.found) {
      EXPECT_STREQ(out, c.value.c_str()) << c.section << "/" << c.key;
      EXPECT_EQ(len, c.value.size());
    } else {
      EXPECT_EQ(ini.FindKey(c.section, c.key), nullptr) << c.section << "/" << c.key;
      EXPECT_STREQ(out, "untouched") << c.section << "/" << c.key;
      EXPECT_EQ(len, 0u);
    }
  }
  EXPECT_EQ(ini.GetInt("Display", "PosX", -5), 100);
  EXPECT_EQ(ini.GetInt("Display", "Nothing", -5), -5);
  EXPECT_FLOAT_EQ(ini.GetFloat("Display", "Scale", 0.0f), 1.5f);
  // The long name is left out of the list but still found in the text.
  EXPECT_EQ(ini.section_count(), 2u);
  EXPECT_EQ(ini.FindSectionInList("NameThatIsMuchLongerThanThirtyTwoCharacters"), nullptr);
}

// With no CR LF the whole text counts as a single line starting with [A]. Neither [B] nor Key then
// stands at the start of a line, so neither is found.
TEST(IniFileTest, LfOnlyTextIsOneLine) {
  CIniFile ini;
  ini.LoadFromMemory("[A]\nKey=1\n[B]\nOther=2\n");
  EXPECT_TRUE(ini.HasSection("A"));
  EXPECT_FALSE(ini.HasSection("B"));
  EXPECT_EQ(ini.FindKey("A", "Key"), nullptr);
}

// Four bytes hold three characters and the terminator. The return value is the length written, 3,
// not the full length of 8.
TEST(IniFileTest, ValueIsCutToTheOutputSize) {
  CIniFile ini;
  ini.LoadFromMemory("[S]\r\nK=abcdefgh\r\n");
  char out[4];
  EXPECT_EQ(ini.GetString("S", "K", out, sizeof out), 3u);
  EXPECT_STREQ(out, "abc");
}

// After the edit the header reads [X], so a new search for S would miss it. Getting the same
// pointer back shows that the earlier answer was reused.
TEST(IniFileTest, SecondLookupOfASectionUsesTheCache) {
  std::string text = "[S]\r\nK=1\r\n";
  CIniFile ini;
  ini.LoadFromMemory(text.c_str());
  const char* first = ini.FindSection("S");
  ASSERT_NE(first, nullptr);
  text[1] = 'X';  // the borrowed text changes; the cached line still answers
  EXPECT_EQ(ini.FindSection("S"), first);
}

// The key in the text is cut to 63 characters before comparing, but the name asked for is not. So
// the 63-character name matches the 70-character key in [T], while the full 70-character name
// matches nothing. Separate sections keep the two keys from hiding each other.
TEST(IniFileTest, LongKeysCompareOnSixtyThreeCharacters) {
  std::string k63(63, 'k');
  std::string k70(70, 'k');
  std::string text = "[S]\r\n" + k63 + "=short\r\n[T]\r\n" + k70 + "=long\r\n";
  CIniFile ini;
  ini.LoadFromMemory(text.c_str());
  char out[16];
  EXPECT_EQ(ini.GetString("S", k63.c_str(), out, sizeof out), 5u);
  EXPECT_EQ(ini.GetString("T", k63.c_str(), out, sizeof out), 4u);
  EXPECT_STREQ(out, "long");
  EXPECT_EQ(ini.FindKey("T", k70.c_str()), nullptr);
}

TEST(IniFileTest, NextKeyWalksASection) {
  CIniFile ini;
  ini.LoadFromMemory(kSample);
  // Has to come before the loop: the section found here is the one NextKey walks.
  ASSERT_NE(ini.FindSection("Display"), nullptr);
  std::vector<std::pair<std::string, std::string>> seen;
  char key[512];
  char value[4096];
  while (ini.NextKey(key)) {
    // Without this reset, the "100" from PosX could show up under Tabbed if GetCurrentValue leaves
    // the buffer alone for a line with no separator.
    value[0] = '\0';
    ini.GetCurrentValue(value);
    seen.emplace_back(key, value);
  }
  // The walk skips the comment line and stops at the next section header. It does report Tabbed as
  // a key, although FindKey does not find it.
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"PosX", "100"}, {"Tabbed", ""}, {"Empty", ""}, {"Scale", "1.5"}, {"Width", "640"}};
  EXPECT_EQ(seen, expected);
}

// Three headers stay out of the section list: one with no closing bracket, one with an empty name
// and one with a name of 32 characters.
TEST(IniFileTest, SectionLinesLeftOutOfTheList) {
  const std::string long_name = "[" + std::string(32, 'n') + "]\r\nK=1\r\n";
  const char* const texts[] = {"[Open\r\nK=1\r\n", "[]\r\nK=1\r\n", long_name.c_str()};
  for (const char* text : texts) {
    CIniFile ini;
    ini.LoadFromMemory(text);
    EXPECT_EQ(ini.section_count(), 0u) << text;
  }
  // A name of 32 characters is still found by the text search.
  CIniFile ini;
  ini.LoadFromMemory(long_name.c_str());
  EXPECT_EQ(ini.GetInt(std::string(32, 'n').c_str(), "K", 0), 1);
}

// Writing before BeginWrite returns 0. After BeginWrite even a loaded key is not seen: UseVSync is
// 1 in the text, yet GetInt gives the default, -1.
TEST(IniFileTest, WriteModeAnswersAsAbsentAndReadModeDoesNotWrite) {
  GameFilesTempDir dir;
  CIniFile ini;
  ini.LoadFromMemory(kSample);
  EXPECT_EQ(ini.WriteInt("S", "K", 1), 0);
  ini.BeginWrite(dir.File("w.ini").c_str());
  EXPECT_EQ(ini.GetInt("System", "UseVSync", -1), -1);
  EXPECT_FALSE(ini.HasSection("System"));
}

TEST(IniFileTest, WriteIntWritesABlankBeforeTheNumberWithCrLf) {
  GameFilesTempDir dir;
  CIniFile ini;
  ini.BeginWrite(dir.File("w.ini").c_str());
  EXPECT_EQ(ini.WriteInt("Display", "Brightness", 5), 1);
  EXPECT_EQ(ini.WriteString("System", "Language", "German"), 1);
  EXPECT_EQ(ini.WriteInt("Display", "Brightness", -3), 1);  // replaces, keeps one line
  // Read while ini is still in write mode, so a write must be on disk when it returns. Brightness
  // stays in its own section although [System] was added in between, and reading skips the blank
  // before -3.
  EXPECT_EQ(dir.Read("w.ini"), "[Display]\r\nBrightness= -3\r\n[System]\r\nLanguage=German\r\n");
  CIniFile back;
  ASSERT_TRUE(back.Load(dir.File("w.ini").c_str()));
  EXPECT_EQ(back.GetInt("Display", "Brightness", 0), -3);
  char out[32] = {};
  back.GetString("System", "Language", out, sizeof out);
  EXPECT_STREQ(out, "German");
}

// "sec" finds [Sec], and "B" finds b=2 and rewrites the line under the new spelling. A new key
// goes after the last key, ahead of the blank line. A null value deletes the key; a null key
// deletes the whole section, including its trailing blank line.
TEST(IniFileTest, ProfileWriterKeepsOtherContentAndMatchesWithoutCase) {
  GameFilesTempDir dir;
  std::string path = dir.Write("p.ini", "; kept\r\n[Sec]\r\nA=1\r\nb=2\r\n\r\n[Next]\r\nC=3\n");
  EXPECT_EQ(WriteProfileString(path, "sec", "B", "20"), 1);
  EXPECT_EQ(WriteProfileString(path, "Sec", "New", "n"), 1);
  EXPECT_EQ(WriteProfileString(path, "Next", "C", nullptr), 1);
  EXPECT_EQ(dir.Read("p.ini"), "; kept\r\n[Sec]\r\nA=1\r\nB=20\r\nNew=n\r\n\r\n[Next]\r\n");
  EXPECT_EQ(WriteProfileString(path, "Sec", nullptr, nullptr), 1);
  EXPECT_EQ(dir.Read("p.ini"), "; kept\r\n[Next]\r\n");
}

TEST(IniFileTest, WriterTextReadsBack) {
  std::string text = gamefiles::WriteIniText({{"data", {{"000", "Alpha"}, {"002", "Gamma"}}}, {"x", {{"k", " 9"}}}});
  CIniFile ini;
  ini.LoadFromMemory(text.c_str());
  EXPECT_EQ(ini.GetInt("x", "k", 0), 9);
  char out[16] = {};
  ini.GetString("data", "002", out, sizeof out);
  EXPECT_STREQ(out, "Gamma");
}

TEST(IniFileTest, LoadMissingFileFails) {
  GameFilesTempDir dir;
  CIniFile ini;
  EXPECT_FALSE(ini.Load(dir.File("none.ini").c_str()));
  // A failed load leaves an object that can still be asked and answers that the section is absent.
  EXPECT_FALSE(ini.HasSection("System"));
  auto* heap = new CIniFile;
  heap->LoadFromMemory("[A]\r\n");
  DeleteIniFile(heap);
}

}  // namespace

namespace {

// UpdateProfileText maps old text to new text with no file involved. Deleting from an empty text
// leaves it empty, while setting a key creates the section. LF or lone CR ends become CR LF, and a
// missing final line end is added. An existing header keeps its blanks, but the key line is
// rewritten without any around '='. A key new to [A] goes in before [B], and deleting K from [B]
// leaves the K in [A].
TEST(IniFileTest, ProfileUpdateCases) {
  struct Case {
    std::string old_text;
    const char* section;
    const char* key;
    const char* value;
    std::string expected;
  };
  const Case cases[] = {
      {"", "S", "K", "v", "[S]\r\nK=v\r\n"},
      {"", "S", "K", nullptr, ""},
      {"", "S", nullptr, nullptr, ""},
      {"[S]\nK=old\n", "S", "K", "new", "[S]\r\nK=new\r\n"},
      {"[S]\rK=old", "S", "k", " 1", "[S]\r\nk= 1\r\n"},  // the line takes the name as written now
      {"  [S]  \r\nK = 1\r\n", "S", "K", "2", "  [S]  \r\nK=2\r\n"},
      {"[A]\r\n[B]\r\n", "A", "K", "v", "[A]\r\nK=v\r\n[B]\r\n"},
      {"[A]\r\nK=1\r\n[B]\r\nK=2\r\n", "B", "K", nullptr, "[A]\r\nK=1\r\n[B]\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UpdateProfileText(c.old_text, c.section, c.key, c.value), c.expected) << c.old_text;
  }
}

}  // namespace
