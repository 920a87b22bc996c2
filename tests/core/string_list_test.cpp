/*
 * Exercises two text tables: one addressed by slot number and filled from an ini file's "data"
 * section, the other addressed by text key and filled by single calls, ini sections or CSV files.
 * Inputs are written to a temporary directory or built in memory, loaded, then read back through
 * the lookup calls. A lookup that finds nothing gives an empty string, not null, so the tests
 * compare text without a null check.
 */
#include "core/string_list.h"

#include <gtest/gtest.h>

#include <string>

#include "core/ini_file.h"
#include "gamefiles_temp_dir.h"
#include "writers.h"

using namespace core;

namespace {

TEST(ExStringListTest, NumberedKeysWithGaps) {
  GameFilesTempDir dir;
  // Keys need three digits: "5" does not overwrite the "B" stored under "005", and "1000" lies
  // past the last slot, 999.
  std::string path = dir.Write("names.ini", gamefiles::WriteIniText({{"data",
                                                                     {{"000", "A"},
                                                                      {"005", "B"},
                                                                      {"5", "not a key"},
                                                                      {"007", ""},
                                                                      {"1000", "beyond"}}}}));
  CExStringList list;
  ASSERT_TRUE(list.Load(path.c_str()));
  // The count is one past the highest slot holding text: slot 5 gives 6, and the empty value under
  // "007" does not raise it.
  EXPECT_EQ(list.GetCount(), 6);
  EXPECT_STREQ(list.Get(0), "A");
  for (int i : {1, 2, 3, 4, 6, 7, 999, 1000, -1}) EXPECT_STREQ(list.Get(i), "") << i;
  EXPECT_STREQ(list.Get(5), "B");
  EXPECT_EQ(list.GetCapacity(), 1000);
}

TEST(ExStringListTest, LongValuesAreCutAndMissingFilesFail) {
  GameFilesTempDir dir;
  std::string long_value(600, 'v');
  std::string path = dir.Write("l.ini", gamefiles::WriteIniText({{"data", {{"999", long_value}}}}));
  CExStringList list;
  ASSERT_TRUE(list.Load(path.c_str()));
  EXPECT_EQ(std::string(list.Get(999)), std::string(511, 'v'));
  // A failed load also drops what the previous load stored, so the count falls to 0. A readable
  // file without a "data" section is a success with no entries.
  EXPECT_FALSE(list.Load(dir.File("missing.ini").c_str()));
  EXPECT_EQ(list.GetCount(), 0);
  ASSERT_TRUE(list.Load(dir.Write("nodata.ini", "[other]\r\n000=x\r\n").c_str()));
  EXPECT_EQ(list.GetCount(), 0);
}

TEST(ExStringKeyListTest, SetAndFind) {
  CExStringKeyList list;
  // Set returns 1 for a new key, 2 when it replaces a value and 0 for an empty or null key. Case
  // counts, so "Jump" and "jump" are separate entries.
  EXPECT_EQ(list.Set("Jump", "first"), 1);
  EXPECT_EQ(list.Set("Jump", "second"), 2);
  EXPECT_EQ(list.Set("jump", "lower"), 1);
  EXPECT_EQ(list.Set("", "x"), 0);
  EXPECT_EQ(list.Set(nullptr, "x"), 0);
  EXPECT_STREQ(list.Find("Jump"), "second");
  EXPECT_STREQ(list.Find("jump"), "lower");
  EXPECT_STREQ(list.Find("JUMP"), "");
  EXPECT_STREQ(list.Find(nullptr), "");
  list.Clear();
  EXPECT_STREQ(list.Find("Jump"), "");
}

TEST(ExStringKeyListTest, ManyKeysShareBucketsSafely) {
  CExStringKeyList list;
  // Values are three times the key number, so a lookup that lands on a neighbouring entry shows
  // up: "k37" must give "111".
  for (int i = 0; i < 2000; ++i) list.Set(("k" + std::to_string(i)).c_str(), std::to_string(i * 3).c_str());
  for (int i = 0; i < 2000; i += 37) EXPECT_EQ(std::string(list.Find(("k" + std::to_string(i)).c_str())), std::to_string(i * 3));
}

TEST(ExStringKeyListTest, HashStartsFromTheLength) {
  EXPECT_EQ(ExStringKeyHash("", 0), 0u);
  // One byte b: h = (1 >> 8) ^ T[(b ^ 1) & 0xFF]; for b = 0 that is T[1].
  EXPECT_EQ(ExStringKeyHash("\0", 1), 0x818D8E34u);
  // By the same formula byte 2 reads T[3], byte 3 reads T[2], and byte 1 reads T[0], which is 0.
  EXPECT_EQ(ExStringKeyHash("\x02", 1), 0xA5B47B27u);
  EXPECT_EQ(ExStringKeyHash("\x03", 1), 0xC00A453Fu);
  EXPECT_EQ(ExStringKeyHash("\x01", 1), 0u);
}

TEST(ExStringKeyListTest, LoadFromIniSectionsInOrder) {
  const char* text =
      "[Cmd]\r\nA=alpha\r\nB=beta\r\nEmpty=\r\n"
      "[Name]\r\nB=bravo\r\nC=charlie\r\n";
  CIniFile ini;
  ini.LoadFromMemory(text);
  CExStringKeyList list;
  // Sections load in array order and later ones win, so B ends as "bravo" from Name. The absent
  // section is passed over without failing the load.
  const char* const sections[] = {"Cmd", "Missing", "Name"};
  EXPECT_EQ(list.LoadFromIni(&ini, sections, 3, false), 1);
  EXPECT_STREQ(list.Find("A"), "alpha");
  EXPECT_STREQ(list.Find("B"), "bravo");
  EXPECT_STREQ(list.Find("C"), "charlie");
  EXPECT_STREQ(list.Find("Empty"), "");
  const char* const again[] = {"Cmd"};
  // The last argument decides whether old entries stay: true keeps C while B is overwritten, false
  // empties the list first, so C is gone.
  EXPECT_EQ(list.LoadFromIni(&ini, again, 1, true), 1);
  EXPECT_STREQ(list.Find("B"), "beta");
  EXPECT_STREQ(list.Find("C"), "charlie");
  EXPECT_EQ(list.LoadFromIni(&ini, again, 1, false), 1);
  EXPECT_STREQ(list.Find("C"), "");
  EXPECT_EQ(list.LoadFromIni(nullptr, again, 1, false), 0);
}

TEST(ExStringKeyListTest, StringFilesListedByAnIndex) {
  GameFilesTempDir dir;
  std::string a = dir.Write("a.csv", gamefiles::WriteCsvText({{"hello", "Hello, world"}, {"bye", "Bye"}}));
  std::string b = dir.Write("b.csv", gamefiles::WriteCsvText({{"bye", "See you"}}));
  // The index holds one path per row. The missing file in the middle does not stop the load, and
  // b.csv comes last, so its "bye" replaces the one from a.csv.
  std::string index = dir.Write("stringfile.csv", gamefiles::WriteCsvText({{a}, {dir.File("missing.csv")}, {b}}));
  CExStringKeyList list;
  ASSERT_TRUE(list.LoadStringFiles(index.c_str()));
  EXPECT_STREQ(list.Find("hello"), "Hello, world");
  EXPECT_STREQ(list.Find("bye"), "See you");
}

}  // namespace
