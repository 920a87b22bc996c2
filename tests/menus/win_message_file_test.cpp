// A character's win messages: the keys, the text format's block (type
// lines, at most ten text lines, the end mark), its CSV companion, the
// vertical alignment and the script format.
#include "menus/win_message_file.h"
#include "menus/win_message_texture.h"

#include <gtest/gtest.h>

#include <string>

#include "support/temp_game_folder.h"
#include "core/main_script_vm.h"

using namespace menus;

namespace {

// One file in two spellings: kPath, with its "./", is what WinMesScriptPath builds for demo_a and
// what the loaders are given; kFile is what folder_.Put takes. Change them together.
constexpr const char* kPath = "./BattleRes/win_mes/script/demo_a/winmes.txt";
constexpr const char* kFile = "BattleRes/win_mes/script/demo_a/winmes.txt";

// Only the place and the alignment are set. The sizes keep WinMesLayout's defaults, and the
// expected heights and y values in the tests below rest on those defaults.
WinMesLayout Sizes32(int32_t align) {
  WinMesLayout l;
  l.x = 100;
  l.y = 400;
  l.align_type = align;
  return l;
}

TEST(WinMesKeys, SectionsNumbersAndPaths) {
  EXPECT_EQ(WinMesKey(WinMesSectionKindOf(3), 12), "WinMesArcadeWin12:");
  EXPECT_EQ(WinMesKey(WinMesSectionKindOf(0), 3), "WinMes03:");
  // Kinds 5 and -1 both fall back to the plain "WinMes" section here, while the next check passes
  // 5 straight to WinMesKey and so reaches the unlock section.
  EXPECT_EQ(WinMesKey(WinMesSectionKindOf(5), 1), "WinMes01:");  // the win demo has no unlock kind
  EXPECT_EQ(WinMesKey(5, 1), "UnlockMes01:");
  // Numbers are padded to two digits but not cut: 3 gives "03", 100 stays "100".
  EXPECT_EQ(WinMesKey(WinMesSectionKindOf(-1), 100), "WinMes100:");
  EXPECT_EQ(WinMesScriptPath(""), "./BattleRes/win_mes/script/chr000/winmes.txt");
  EXPECT_EQ(WinMesScriptPath("demo_a"), kPath);
}

// Tests load several times into the same rec_, types_ and found_, so a later expectation also
// shows that a load replaces what the one before it left.
class WinMesFileTest : public ::testing::Test {
 protected:
  TempGameFolder folder_;
  WinMessageRecord rec_;
  WinMesTypes types_;
  bool found_ = false;
};

TEST_F(WinMesFileTest, TheBlockReadsTypesAndAtMostTenLines) {
  std::string twelve;
  for (int i = 1; i <= 12; ++i) twelve += "line " + std::to_string(i) + "\r\n";
  // A type line is taken out wherever it stands in the block: chara_type_sub1 comes after "Hello"
  // and still does not become text.
  folder_.Put(kFile, "WinMesScript demo\r\nWinMes00:\r\nchara_type 2\r\nHello\r\nchara_type_sub1 7\r\n\\e\r\n"
                     "WinMesArcadeWin12:\r\n" + twelve + "\\e\r\n");
  EXPECT_EQ(rec_.LoadText(kPath, 0, 0, Sizes32(0), &types_, &found_), kWinMesTextFormat);
  EXPECT_TRUE(found_);
  EXPECT_EQ(rec_.text_lines, std::vector<std::string>{"Hello"});
  EXPECT_EQ(types_.type, 2);
  EXPECT_EQ(types_.sub_type[1], 7);
  EXPECT_EQ(types_.sub_type[0], 0);
  // Fields that the block does not name read 0.
  EXPECT_EQ(types_.switch_frame[0] + types_.switch_frame[1] + types_.switch_frame[2] + types_.sub_type[2], 0);
  EXPECT_EQ(rec_.face_name, "");
  EXPECT_EQ(rec_.line_height, 64);

  EXPECT_EQ(rec_.LoadText(kPath, 3, 12, Sizes32(0), &types_, &found_), kWinMesTextFormat);
  EXPECT_TRUE(found_);
  ASSERT_EQ(rec_.text_lines.size(), 10u);
  EXPECT_EQ(rec_.text_lines[9], "line 10");

  // A missing block still returns the text format, as the file itself was readable; only found_
  // tells the caller. The ten lines of the previous load must be gone.
  EXPECT_EQ(rec_.LoadText(kPath, 1, 4, Sizes32(0), &types_, &found_), kWinMesTextFormat);
  EXPECT_FALSE(found_);
  EXPECT_TRUE(rec_.text_lines.empty());
}

TEST_F(WinMesFileTest, VerticalAlignmentMovesShortMessagesDown) {
  folder_.Put(kFile, "WinMesScript\nWinMes00:\none\n\\e\nWinMes01:\none\ntwo\n\\e\nWinMes02:\na\nb\nc\n\\e\n");
  // With h = 96, type 2 moves the text down by (3 - lines) * h and type 1 by half of that: two
  // lines give 96 or 48, three lines give 0. Message 9 does not exist, so y stays at 400 instead
  // of moving by three heights.
  struct Case {
    int32_t align, number, y;
  };
  // Sizes 32, 32, 32: h = 96.
  const Case cases[] = {{2, 0, 400 + 192}, {2, 1, 400 + 96}, {1, 0, 400 + 96}, {1, 1, 448},
                        {1, 2, 400},       {0, 0, 400},      {2, 9, 400}};
  for (const Case& c : cases) {
    // Each load starts again from the layout's y of 400, so the shifts of earlier cases do not add
    // up in the shared record.
    rec_.LoadText(kPath, 0, c.number, Sizes32(c.align), &types_, &found_);
    EXPECT_EQ(rec_.y, c.y) << c.align << " " << c.number;
  }
}

TEST_F(WinMesFileTest, TheCompanionGivesTheTextAndTheBlockItsTypes) {
  folder_.Put(kFile, "WinMesScript\r\nWinMes00:\r\nchara_type 3\r\nignored\r\n\\e\r\nWinMes01:\r\n\\e\r\n");
  folder_.Put("BattleRes/win_mes/script/demo_a/winmes.csv",
              "WinMes00,\"First line\r\nsecond, with a comma\"\r\nWinMes01,Other\r\n");
  // The quoted cell keeps its comma and its line break splits it into two text lines. The block's
  // own "ignored" gives way to the cell, but its chara_type still counts.
  EXPECT_EQ(rec_.LoadText(kPath, 0, 0, Sizes32(0), &types_, &found_), kWinMesTextFormat);
  EXPECT_TRUE(found_);
  EXPECT_EQ(rec_.text_lines, (std::vector<std::string>{"First line", "second, with a comma"}));
  EXPECT_EQ(types_.type, 3);
  rec_.LoadText(kPath, 0, 5, Sizes32(0), &types_, &found_);
  EXPECT_FALSE(found_);
}

TEST_F(WinMesFileTest, OtherFormatsAndMissingFilesReadNothingAsText) {
  EXPECT_EQ(rec_.LoadText(kPath, 0, 0, Sizes32(0), &types_, &found_), 0);
  // The file exists but does not begin with "WinMesScript" as the text files above do, so it gives
  // the same 0 as no file.
  folder_.Put(kFile, "WinMes");
  EXPECT_EQ(rec_.LoadText(kPath, 0, 0, Sizes32(0), &types_, &found_), 0);
}

TEST_F(WinMesFileTest, TheScriptFormatTakesTextsAndColoursButNotSizes) {
  core::BattleScript_CreateVM();
  folder_.Put(kFile,
              "WinMessage <- { fontname = \"Face\", fontheight = 48, color0 = 0xFF112233,\n"
              "  Mes = [ { text = \"one\" }, { text = \"a\\nb\\n\", chara_type = 4, chara_type_sub1 = 2 } ] }\n");
  // Number 1 picks the second entry of Mes, counted from 0.
  EXPECT_EQ(rec_.LoadScript(core::BattleScript_GetVM(), kPath, 1, Sizes32(0), &types_), 2);
  // The newline at the end of the text opens a third, empty line.
  EXPECT_EQ(rec_.text_lines, (std::vector<std::string>{"a", "b", ""}));
  EXPECT_EQ(types_.type, 4);
  EXPECT_EQ(types_.sub_type[1], 2);
  // The script's fontheight of 48 is ignored and the layout's 32 stays, while its face name and
  // color0 are taken.
  EXPECT_EQ(rec_.font_height, 32);
  EXPECT_EQ(rec_.face_name, "Face");
  EXPECT_EQ(rec_.colour0, 0xFF112233u);
  EXPECT_EQ(rec_.colour1, 0xFF000000u);
  // Past the end of Mes the result is still 2, with no lines; 0 is left for a file that cannot be
  // read, as in the next check.
  EXPECT_EQ(rec_.LoadScript(core::BattleScript_GetVM(), kPath, 7, Sizes32(0), &types_), 2);
  EXPECT_TRUE(rec_.text_lines.empty());
  EXPECT_EQ(rec_.LoadScript(core::BattleScript_GetVM(), "./BattleRes/win_mes/script/none/winmes.txt", 0,
                            Sizes32(0), &types_),
            0);
  core::BattleScript_Release();
}

// A "@LINE_CG@" tag stores a strip and draws no glyphs: the text goes on
// after its ">".
TEST(WinMesLineCgTag, StoresItsStripAndSkipsToTheTagsEnd) {
  struct Case {
    const char* text;
    int32_t slot;        // the strip that changed, -1 none
    WinMesLineCg strip;  // what it holds
    const char* rest;    // the text after the tag (null: not a tag)
  };
  const Case cases[] = {
      {"@LINE_CG@<0,2,10,4,64,16,0,0,64,16>go on", 0, {2, 10, 4, 64, 16, 0, 0, 64, 16}, "go on"},
      {"@LINE_CG@<9,1,5>x", 9, {1, 5, 0, 0, 0, 0, 0, 0, 0}, "x"},       // the rest keep 0
      {"@LINE_CG@ clears strip 0>y", 0, {-1, 0, 0, 0, 0, 0, 0, 0, 0}, "y"},  // no "<"
      {"@LINE_CG@<10,1,1,1,1,1,1,1,1,1>z", -1, {}, "z"},                  // no slot 10
      {"@LINE_CG@<3,1", 3, {1, 0, 0, 0, 0, 0, 0, 0, 0}, ""},             // no ">": the end
      {"@CG_IMAGE@<1>", -1, {}, nullptr},
  };
  for (const Case& c : cases) {
    WinMesLineCgs strips;
    // Filling with 7 lets a field the parser set to 0 be told from one it never touched.
    for (WinMesLineCg& s : strips) s = WinMesLineCg{7, 7, 7, 7, 7, 7, 7, 7, 7};
    const char* rest = ParseLineCgTag(c.text, &strips);
    if (c.rest == nullptr) {
      EXPECT_EQ(rest, nullptr) << c.text;
    } else {
      ASSERT_NE(rest, nullptr) << c.text;
      EXPECT_STREQ(rest, c.rest) << c.text;
    }
    // Every slot is compared, not just the expected one, so a write to the wrong strip, or any
    // write for slot 10, shows up.
    for (int32_t k = 0; k < kWinMesLineCgSlots; ++k) {
      const WinMesLineCg& s = strips[static_cast<size_t>(k)];
      const WinMesLineCg want = k == c.slot ? c.strip : WinMesLineCg{7, 7, 7, 7, 7, 7, 7, 7, 7};
      EXPECT_EQ(s.line, want.line) << c.text << " slot " << k;
      EXPECT_EQ(s.x, want.x) << c.text << " slot " << k;
      EXPECT_EQ(s.y, want.y) << c.text << " slot " << k;
      EXPECT_EQ(s.w, want.w) << c.text << " slot " << k;
      EXPECT_EQ(s.src_w, want.src_w) << c.text << " slot " << k;
      EXPECT_EQ(s.src_h, want.src_h) << c.text << " slot " << k;
    }
  }
}

}  // namespace
