// The move list data: the basic list's rows with their key texts and
// colours, the colour table's hexadecimal values, and the two loading
// steps' order.
#include "menus/command_list.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_game_folder.h"

using namespace menus;

namespace {

constexpr const char* kBasicList =
    "CmdList <- [\n"
    "  { type = 1, text = \"/walk/\", cmd = \"/k6/\", info = \"plain\" },\n"
    "  { type = -100, color = 3 },\n"
    "  { type = 1, text = \"/walk/run/\", cmd = \"/k6//k6/\", info = \"/missing/\" },\n"
    "  { type = 7, text = \"skipped\" },\n"
    "  { type = -100, color = 0xFF102030 },\n"
    "  { type = 1, text = \"/run/\" },\n"
    "];\n";

class CommandListTest : public ::testing::Test {
 protected:
  void TearDown() override { ReleaseCommandLists(); }
  void Files(bool with_def) {
    folder_.Put("grpdat/command/cmd_basic.txt", kBasicList);
    if (with_def) {
      folder_.Put("grpdat/command/cmddef.ini",
                  "[color]\r\n03=FF8000\r\n04=ff8000\r\n05=\r\n[data]\r\nwalk=Walk\r\nk6=6\r\n[basic]\r\nrun=Run\r\n");
      folder_.Put("grpdat/command/cmddef_name.ini", "[basic]\r\nrun=Dash\r\n");
    }
  }
  const CmdList_Word_base& Row(size_t i) { return *GetCommandList(kCommandListBasic)->rows.at(i); }
  TempGameFolder folder_;
};

TEST_F(CommandListTest, KeyTextsAreExpandedAndColourRowsColourWhatFollows) {
  Files(true);
  ReadCommandListFiles();
  LoadCommandLists();
  ASSERT_EQ(GetCommandList(kCommandListBasic)->rows.size(), 3u);
  EXPECT_STREQ(Row(0).GetText(), "Walk");
  EXPECT_STREQ(Row(0).GetCommand(), "6");
  // With key lists, a text without a leading slash is emptied.
  EXPECT_STREQ(Row(0).GetInfo(), "");
  EXPECT_EQ(Row(0).GetColor(), kCommandRowColorStart);
  // cmddef_name.ini's text replaces cmddef.ini's for the same key; an
  // empty key and a missing one add nothing.
  EXPECT_STREQ(Row(1).GetText(), "WalkDash");
  EXPECT_STREQ(Row(1).GetCommand(), "66");
  EXPECT_STREQ(Row(1).GetInfo(), "");
  EXPECT_EQ(Row(1).GetColor(), 0xFFFF8000u);
  EXPECT_EQ(Row(2).GetColor(), 0xFF102030u);
  EXPECT_STREQ(GetCommandRowInfo(kCommandListBasic, 0), "");
  EXPECT_EQ(GetCommandRowInfo(kCommandListBasic, 3), nullptr);
  EXPECT_EQ(GetCommandRowInfo(101, 0), nullptr);
}

// Lower-case digits count as the upper-case ones (they once read as 0).
TEST_F(CommandListTest, ColourValuesAreSixHexadecimalDigits) {
  const struct {
    const char* text;
    uint32_t value;
  } cases[] = {{"FF8000", 0xFF8000u}, {"ff8000", 0xFF8000u}, {"12345678", 0x123456u}, {"G0", 0x00u}, {"", 0u}};
  for (const auto& c : cases) EXPECT_EQ(ParseCommandColor(c.text), c.value) << c.text;
  Files(true);
  ReadCommandListFiles();
  EXPECT_EQ(ColorWithAlpha(3, 0xFF), 0xFFFF8000u);
  EXPECT_EQ(ColorWithAlpha(4, 0x80), 0x80FF8000u);
  EXPECT_EQ(ColorWithAlpha(5, 0xFF), 0xFF808080u);
  EXPECT_EQ(ColorWithAlpha(10, 0xFF), 0xFF808080u);
}

TEST_F(CommandListTest, WithoutCmddefTheTextsStayAsWritten) {
  Files(false);
  ReadCommandListFiles();
  LoadCommandLists();
  ASSERT_EQ(GetCommandList(kCommandListBasic)->rows.size(), 3u);
  EXPECT_STREQ(Row(0).GetText(), "/walk/");
  EXPECT_STREQ(Row(0).GetInfo(), "plain");
  EXPECT_EQ(Row(1).GetColor(), 0xFF808080u);
}

// The second step runs once per first step: run again, it would append
// every row a second time.
TEST_F(CommandListTest, TheSecondStepFollowsAFirstStepOnly) {
  Files(true);
  ReadCommandListFiles();
  EXPECT_TRUE(CommandListFilesPending());
  LoadCommandLists();
  LoadCommandLists();
  EXPECT_EQ(GetCommandList(kCommandListBasic)->rows.size(), 3u);
  EXPECT_FALSE(CommandListFilesPending());
}

TEST_F(CommandListTest, AListThatDoesNotRunHasNoRows) {
  folder_.Put("grpdat/command/cmd_basic.txt", "CmdList <- [ {");
  ReadCommandListFiles();
  LoadCommandLists();
  EXPECT_TRUE(GetCommandList(kCommandListBasic)->rows.empty());
  folder_.Put("grpdat/command/cmd_basic.txt", "Other <- [];");
  ReadCommandListFiles();
  LoadCommandLists();
  EXPECT_TRUE(GetCommandList(kCommandListBasic)->rows.empty());
}

}  // namespace
