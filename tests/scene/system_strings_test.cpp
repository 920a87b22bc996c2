// System string table: ids, comments and blanks, missing keys, release.
#include "scene/system_strings.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
