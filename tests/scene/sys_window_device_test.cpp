// The system sheet set loaded from a data folder (present, missing, damaged)
// and rendered headless: window pieces, arrows and key cells read back from
// the screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/gfx_fixture.h"
#include "core/file_buffer.h"
#include "core/game_file.h"
#include "core/system_text.h"
#include "gfx/image_codec.h"
#include "gfx/pat_file.h"
#include "scene/glyph_draw.h"
#include "scene/glyph_text.h"
#include "scene/key_sheet.h"
#include "scene/pani_drawer.h"
#include "scene/select_cursor.h"
#include "scene/part_anime.h"
#include "scene/sys_window.h"
#include "syssheets_writers.h"
#include "writers.h"

using namespace gfx;
using namespace core;
using namespace scene;

namespace {

namespace fs = std::filesystem;

bool NearColour(uint32_t a, uint32_t b, int tolerance) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d > tolerance || d < -tolerance) return false;
  }
  return true;
}

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class SysWindowDeviceTest : public gfx::GfxDeviceTest {
 protected:
  void SetUp() override {
    GfxDeviceTest::SetUp();
    root_ = fs::temp_directory_path() / ("syswin_sheets_" + std::to_string(getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
    SetDataRoot(root_.string());
  }
  void TearDown() override {
    SysWindowTextures_Release();
    SetDataRoot(".");
    fs::remove_all(root_);
    GfxDeviceTest::TearDown();
  }
  void WriteDemoSheets() {
    for (int32_t sheet = 0; sheet < kSysSheetCount; ++sheet) {
      const gfx::DecodedImage img = syssheets::MakeSheet(sheet);
      WriteBytes(root_ / (std::string(SysSheetPath(sheet)) + ".png"),
                 gfx::EncodePng(img.width, img.height, img.pixels.data()));
    }
    CPatData* cursor = syssheets::MakeCursorPicture();
    WriteBytes(root_ / kSysCursorPath, chardata::WritePatFile(*cursor, true));
    FreePatData(cursor);
    const std::string ini = "[STRINGTABLE]\r\nYES=Yes\r\n";
    WriteBytes(root_ / "System/str_jp/sysstring.ini", std::vector<uint8_t>(ini.begin(), ini.end()));
  }
  fs::path root_;
};

TEST_F(SysWindowDeviceTest, PresentSheetsLoadOnceWithCursorAndStrings) {
  WriteDemoSheets();
  EXPECT_EQ(SysWindowTextures_Load(), 1);
  const SysWindowSheets& s = GetSysWindowSheets();
  EXPECT_EQ(s.loaded, 1);
  for (int32_t i = 0; i < kSysSheetCount; ++i) EXPECT_NE(s.sheets[i], nullptr) << SysSheetPath(i);
  EXPECT_EQ(gfx::GetDxTexWidth(GetSysSheet(kSysSheetWindowA)), 1024);
  EXPECT_EQ(gfx::GetDxTexWidth(GetKeySheet()), 512);
  EXPECT_EQ(GetGuideIconTexture(), GetSysSheet(kSysSheetButtonType1));
  ASSERT_NE(GetSysCursorData(), nullptr);
  ASSERT_NE(GetSysCursorData()->cut_data, nullptr);
  // Every cell the selection cursor animates is in the cursor picture.
  std::vector<std::string> names;
  for (const PatPattern* p : GetSysCursorData()->cut_data->patterns)
    if (p != nullptr) names.emplace_back(p->name);
  for (const std::string& cell : syssheets::CursorCellNames())
    EXPECT_NE(std::find(names.begin(), names.end(), cell), names.end()) << cell;
  EXPECT_STREQ(GetSystemText(0), "Yes");

  // A second load keeps the same set.
  const gfx::DxTexHandle first = GetSysSheet(kSysSheetWindowB);
  EXPECT_EQ(SysWindowTextures_Load(), 1);
  EXPECT_EQ(GetSysSheet(kSysSheetWindowB), first);

  SysWindowTextures_Release();
  EXPECT_EQ(GetSysWindowSheets().loaded, 0);
  EXPECT_EQ(GetSysSheet(kSysSheetWindowB), nullptr);
  EXPECT_EQ(GetSysCursorData(), nullptr);
  EXPECT_STREQ(GetSystemText(0), "");
  // The language reload loads the set again.
  EXPECT_EQ(SysWindowTextures_Load(), 1);
  EXPECT_NE(GetSysSheet(kSysSheetWindowB), nullptr);
}

TEST_F(SysWindowDeviceTest, MissingSheetsAreReportedAndDrawNothing) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(SysWindowTextures_Load(), 1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("grpdat/System/sys_win00"), std::string::npos) << err;
  EXPECT_NE(err.find("cursor_ef00.pat"), std::string::npos) << err;
  EXPECT_EQ(GetSysWindowSheets().loaded, 1);
  for (int32_t i = 0; i < kSysSheetCount; ++i) EXPECT_EQ(GetSysSheet(i), nullptr);
  EXPECT_EQ(GetSysCursorData(), nullptr);
  CSceneWindowFrame f;
  f.centre_x = 640;
  f.centre_y = 360;
  f.width = 800;
  f.height = 400;
  f.open = 1.0f;
  f.colour = 0xFFFFFFFFu;
  f.Draw();
  DrawListArrows(100, 100, 100, 0, 0xFFFFFFFFu, 1);
  size_t queued = 0;
  gfx::GetDefaultDrawList()->ForEachCommand([&](gfx::CDrawCmd* c) { queued += c->kind == gfx::kCmdQuad2D; });
  EXPECT_EQ(queued, 0u);
}

TEST_F(SysWindowDeviceTest, DamagedSheetAndCursorLeaveTheRestLoaded) {
  WriteDemoSheets();
  const std::vector<uint8_t> junk = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R', 1};
  WriteBytes(root_ / "grpdat/System/sys_win01.png", junk);
  WriteBytes(root_ / kSysCursorPath, {'P', 'A', 'T', '!', 1, 2, 3});
  testing::internal::CaptureStderr();
  EXPECT_EQ(SysWindowTextures_Load(), 1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("sys_win01"), std::string::npos) << err;
  EXPECT_EQ(GetSysSheet(kSysSheetWindowB), nullptr);
  EXPECT_EQ(GetSysCursorData(), nullptr);
  EXPECT_NE(GetSysSheet(kSysSheetWindowA), nullptr);
  EXPECT_NE(GetKeySheet(), nullptr);
}

TEST_F(SysWindowDeviceTest, WindowPiecesArrowsAndKeyCellsOnScreen) {
  WriteDemoSheets();
  SysWindowTextures_Load();
  const std::vector<uint32_t> empty = RenderScreen();
  const uint32_t background = At(empty, 640, 300) & 0xFFFFFFu;

  DrawWideBandWindow(0xFFFFFFFFu, 10);
  DrawArrowRight(100, 100, 0xFFFFFFFFu, 5);
  DrawArrowLeft(200, 100, 0xFFFFFFFFu, 5);
  DrawGlyphImageCell(nullptr, 400, 80, 100, 100, 0, GetKeySheet(), 0xFFFFFFFFu, 5);
  const std::vector<uint32_t> px = RenderScreen();
  // The band's top edge line and its bottom edge line.
  EXPECT_EQ(At(px, 640, 161) & 0xFFFFFFu, 0xB0C8FFu);
  EXPECT_EQ(At(px, 20, 519) & 0xFFFFFFu, 0xB0C8FFu);
  // Inside the band: the body colour, not the background.
  EXPECT_NE(At(px, 640, 300) & 0xFFFFFFu, background);
  // Arrows: white at their middles, nothing in their outer corners.
  EXPECT_EQ(At(px, 116, 100) & 0xFFFFFFu, 0xFFFFFFu);
  EXPECT_EQ(At(px, 184, 100) & 0xFFFFFFu, 0xFFFFFFu);
  EXPECT_EQ(At(px, 101, 85) & 0xFFFFFFu, At(empty, 101, 85) & 0xFFFFFFu);
  // Key cell "A" centred at (400, 80): its grey face, the shade along its
  // bottom and the sheet's empty margin around it.
  EXPECT_EQ(At(px, 389, 70) & 0xFFFFFFu, 0xE8E8E8u);
  EXPECT_EQ(At(px, 394, 91) & 0xFFFFFFu, 0xB0B0B0u);
  EXPECT_EQ(At(px, 384, 64) & 0xFFFFFFu, At(empty, 384, 64) & 0xFFFFFFu);
}

TEST_F(SysWindowDeviceTest, GlyphTextDrawsButtonsAndKeysFromTheDemoSheets) {
  WriteDemoSheets();
  SysWindowTextures_Load();
  KeyGuide_ResetAll();
  const std::vector<uint32_t> empty = RenderScreen();
  uint32_t width = 0;
  // Button pictures: "%OK%" is the cross of the glyph sheet in use.
  DrawGlyphText(100, 300, "%OK%", GetGuideIconTexture(), 0xFFFFFFFFu, 5, nullptr, &width, false, -1, -1, -1);
  EXPECT_EQ(width, 32u);
  // Keyboard keys: block 0 binds the B button ("%OK%") to X.
  SetKeyGuideMode(2, KeyGuideInputs{});
  ASSERT_EQ(GetKeyGuideDisplay(), 1);
  DrawGlyphText(200, 300, "%OK%", GetGuideIconTexture(), 0xFFFFFFFFu, 5, nullptr, &width, false, -1, -1, -1);
  EXPECT_EQ(width, 32u);
  KeyGuide_ResetAll();
  const std::vector<uint32_t> px = RenderScreen();
  // The cross picture at (100, 296): its blue stroke in the middle, its dark
  // disc beside it.
  EXPECT_EQ(At(px, 116, 312) & 0xFFFFFFu, 0x4080E0u);
  EXPECT_EQ(At(px, 104, 312) & 0xFFFFFFu, 0x303030u);
  // The X key at (200, 296): its grey face; nothing where the picture was not.
  EXPECT_EQ(At(px, 205, 302) & 0xFFFFFFu, 0xE8E8E8u);
  EXPECT_EQ(At(px, 250, 312) & 0xFFFFFFu, At(empty, 250, 312) & 0xFFFFFFu);
}

TEST_F(SysWindowDeviceTest, SelectionCursorAnimatesTheDemoCursorPictures) {
  WriteDemoSheets();
  SysWindowTextures_Load();
  ASSERT_EQ(GetCursorCutData(), GetSysCursorData());
  const std::vector<uint32_t> empty = RenderScreen();
  {
    CSelectCursor cursor;
    cursor.SetKind(0);
    EXPECT_EQ(cursor.cursor_width, 384);
    cursor.x = 640;
    cursor.y = 360;
    cursor.priority = 10;
    cursor.visible = 1;
    cursor.Update();
    cursor.Render();
    const std::vector<uint32_t> px = RenderScreen();
    // A 384-pixel bar centred on the cursor: bright top edge (already
    // fading a little toward the next, dimmer frame), nothing past its ends.
    EXPECT_TRUE(NearColour(At(px, 640, 337), 0xFFE080u, 8)) << std::hex << At(px, 640, 337);
    EXPECT_TRUE(NearColour(At(px, 460, 337), 0xFFE080u, 8)) << std::hex << At(px, 460, 337);
    EXPECT_EQ(At(px, 840, 337) & 0xFFFFFFu, At(empty, 840, 337) & 0xFFFFFFu);
  }
  SysWindowTextures_Release();
}

}  // namespace
