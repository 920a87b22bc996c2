// An 8-bit cell drawn on the headless device through the palette technique:
// the colour comes from the palette picture's row for the chosen palette,
// and a mirrored sprite takes the partner palette of the second half.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "gfx/cell_texture_cache.h"
#include "gfx/chara_shaders.h"
#include "gfx/chara_sprite.h"
#include "gfx/part_layers.h"
#include "gfx/pat_file.h"
#include "support/gfx_fixture.h"
#include "support/mrv6_fixture.h"
#include "writers.h"

using namespace chardata;
using namespace gfx;

namespace gfx {
namespace {

// One type-0 cell, 32 x 16: index 5 on the left half, index 9 on the right,
// with its last column and last row back to index 5 so that a drawing that
// loses them shows.
std::vector<uint8_t> IndexedSheet() {
  chardata::SheetSource src;
  src.chip = 16;
  chardata::SheetCellSource c;
  c.number = 3;
  c.type = 0;
  c.left = 128;
  c.top = 224;
  c.width = 32;
  c.height = 16;
  c.pixels.assign(32 * 16, 5);
  for (int y = 0; y < 16; ++y)
    for (int x = 16; x < 31; ++x) c.pixels[static_cast<size_t>(y) * 32 + x] = y < 15 ? 9 : 5;
  src.cells.push_back(c);
  return chardata::WriteBmpCutSheet(src);
}

bool Near(uint32_t got, uint32_t want) {
  for (int s = 0; s < 24; s += 8)
    if (std::abs(static_cast<int>((got >> s) & 0xFF) - static_cast<int>((want >> s) & 0xFF)) > 4) return false;
  return true;
}

class PaletteDraw : public GfxDeviceTest {};

TEST_F(PaletteDraw, IndexedCellTakesItsPaletteRowAndMirroredPartner) {
  RegisterDemoShaders();
  SetSheetFormatFacts(true, false);  // indexed pages as A8: the palette technique path
  {
    std::vector<uint8_t> bytes = IndexedSheet();
    CBmpCutSheet* sheet = CBmpCutSheet::Parse(bytes.data(), bytes.size());
    ASSERT_NE(sheet, nullptr);
    // Four palettes: 0 and 1 in the first half, their partners 2 and 3 in
    // the second. Entries 5 and 9 differ in every palette.
    const uint32_t colour5[4] = {0xC81E14u, 0x14C81Eu, 0x1E14C8u, 0xC8C814u};
    const uint32_t colour9[4] = {0x3C78B4u, 0xB4783Cu, 0x78B43Cu, 0x643CF0u};
    std::vector<std::vector<uint8_t>> pals(4, std::vector<uint8_t>(1024, 0));
    uint8_t* ptrs[4];
    for (int i = 0; i < 4; ++i) {
      for (int e = 1; e < 256; ++e) pals[i][e * 4 + 3] = 255;
      const uint32_t c[2] = {colour5[i], colour9[i]};
      const int entry[2] = {5, 9};
      for (int k = 0; k < 2; ++k) {
        uint8_t* p = &pals[i][static_cast<size_t>(entry[k]) * 4];
        p[0] = static_cast<uint8_t>(c[k] >> 16);
        p[1] = static_cast<uint8_t>(c[k] >> 8);
        p[2] = static_cast<uint8_t>(c[k]);
      }
      ptrs[i] = pals[i].data();
    }
    ASSERT_TRUE(CBmpCutSheet::CreatePages(sheet, ptrs, 4));
    ASSERT_NE(sheet->palette_texture, nullptr);
    EnableMrv6TextureCache();

    Mrv6DataList* list = Mrv6DataList_New();
    mrv6test::AddPattern(list, 0, {{4, 1, 0, 0, 0, 0, 0, 3}});
    Mrv6FrameDrawInfo info;
    DrawColorQuad(nullptr, 0, 0, 1280, 720, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 10, 1);

    struct Case {
      int32_t palette;
      int32_t facing;
      float x, y;
      int want;  // palette whose colours must show
    };
    const Case cases[] = {
        {0, 0, 100, 100, 0},
        {1, 0, 300, 100, 1},
        {0, 1, 100, 300, 2},
        {1, 1, 300, 300, 3},
    };
    std::vector<Mrv6Matrix> mats(std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
      CharaDrawParam param;
      InitCharaDrawParam(&param);
      for (auto& l : param.layers) l.colour = 0xFFFFFFFFu;
      param.patterns = list;
      param.sheet = sheet;
      param.frameInfo = &info;
      param.priorities[0] = 100;
      param.paletteIndex = cases[i].palette;
      param.facing = cases[i].facing;
      mats[i].m[3][0] = cases[i].x;
      mats[i].m[3][1] = cases[i].y;
      param.matrix2D = &mats[i];
      CMrv6LayerDrawer::DrawFrame(param);
    }
    std::vector<uint32_t> px = RenderScreen();
    for (const Case& c : cases) {
      // The cell's top left lands at the translation (left 128, top 224).
      const int x = static_cast<int>(c.x), y = static_cast<int>(c.y);
      const uint32_t left = At(px, x + 4, y + 8), right = At(px, x + 28, y + 8);
      EXPECT_TRUE(Near(left, colour5[c.want])) << c.palette << "/" << c.facing << " " << std::hex << left;
      EXPECT_TRUE(Near(right, colour9[c.want])) << c.palette << "/" << c.facing << " " << std::hex << right;
      EXPECT_EQ(At(px, x + 40, y + 8) & 0xFFFFFFu, 0u);  // beside the cell: the backdrop
      // The cell's last column and last row are drawn, one texel to a pixel.
      const uint32_t last_column = At(px, x + 31, y + 8), last_row = At(px, x + 28, y + 15);
      EXPECT_TRUE(Near(last_column, colour5[c.want])) << c.palette << "/" << c.facing << " " << std::hex << last_column;
      EXPECT_TRUE(Near(last_row, colour5[c.want])) << c.palette << "/" << c.facing << " " << std::hex << last_row;
    }
    ClearMrv6TextureCache();
    FreeMrv6Data(list);
    delete sheet;
  }
  ResetMrv6TextureCache();
  SetSheetFormatFacts(false, false);
}

// The battle's path: the layer goes through world, view and projection.
// The projection maps canvas pixels to clip space, so a world translation
// lands the cell's origin on that pixel and a view zoom scales it.
TEST_F(PaletteDraw, ThreeDLayersGoThroughWorldViewAndProjection) {
  RegisterDemoShaders();
  SetSheetFormatFacts(true, false);
  {
    std::vector<uint8_t> bytes = IndexedSheet();
    CBmpCutSheet* sheet = CBmpCutSheet::Parse(bytes.data(), bytes.size());
    ASSERT_NE(sheet, nullptr);
    std::vector<std::vector<uint8_t>> pals(2, std::vector<uint8_t>(1024, 0));
    const uint32_t colour5[2] = {0xC81E14u, 0x14C81Eu}, colour9[2] = {0x3C78B4u, 0xB4783Cu};
    uint8_t* ptrs[2];
    for (int i = 0; i < 2; ++i) {
      for (int e = 1; e < 256; ++e) pals[i][e * 4 + 3] = 255;
      for (int k = 0; k < 3; ++k) {
        pals[i][5 * 4 + k] = static_cast<uint8_t>(colour5[i] >> (16 - 8 * k));
        pals[i][9 * 4 + k] = static_cast<uint8_t>(colour9[i] >> (16 - 8 * k));
      }
      ptrs[i] = pals[i].data();
    }
    ASSERT_TRUE(CBmpCutSheet::CreatePages(sheet, ptrs, 2));
    EnableMrv6TextureCache();
    Mrv6DataList* list = Mrv6DataList_New();
    mrv6test::AddPattern(list, 0, {{4, 1, 0, 0, 0, 0, 0, 3}});
    Mrv6FrameDrawInfo info;
    DrawColorQuad(nullptr, 0, 0, 1280, 720, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 10, 1);

    Mrv6Matrix proj;
    proj.m[0][0] = 1.0f / 640.0f;
    proj.m[1][1] = -1.0f / 360.0f;
    proj.m[2][2] = 0.0f;
    proj.m[3][0] = -1.0f;
    proj.m[3][1] = 1.0f;
    Mrv6Matrix behind = proj;  // puts every corner behind the eye
    behind.m[3][3] = -1.0f;
    struct Case {
      float wx, wy, zoom;
      int32_t facing;  // two palettes: the mirrored one is the second half's
      const Mrv6Matrix* proj;
      int px, py;  // where the cell's origin must land; -1: nothing drawn
    };
    const Case cases[] = {
        {200, 300, 1.0f, 0, &proj, 200, 300},
        {400, 100, 2.0f, 1, &proj, 800, 200},
        {600, 500, 1.0f, 0, &behind, -1, -1},
    };
    std::vector<Mrv6Matrix> worlds(std::size(cases)), views(std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
      CharaDrawParam param;
      InitCharaDrawParam(&param);
      for (auto& l : param.layers) l.colour = 0xFFFFFFFFu;
      param.patterns = list;
      param.sheet = sheet;
      param.frameInfo = &info;
      param.priorities[0] = 100;
      param.paletteIndex = 0;
      param.facing = cases[i].facing;
      worlds[i].m[3][0] = cases[i].wx;
      worlds[i].m[3][1] = cases[i].wy;
      views[i].m[0][0] = cases[i].zoom;
      views[i].m[1][1] = cases[i].zoom;
      param.world = &worlds[i];
      param.view = &views[i];
      param.proj = cases[i].proj;
      CMrv6LayerDrawer::DrawFrame(param);
    }
    std::vector<uint32_t> px = RenderScreen();
    for (const Case& c : cases) {
      if (c.px < 0) {
        EXPECT_EQ(At(px, static_cast<int>(c.wx) + 4, static_cast<int>(c.wy) + 8) & 0xFFFFFFu, 0u);
        continue;
      }
      const int z = static_cast<int>(c.zoom);
      const uint32_t left = At(px, c.px + 4 * z, c.py + 8 * z), right = At(px, c.px + 28 * z, c.py + 8 * z);
      EXPECT_TRUE(Near(left, colour5[c.facing])) << c.px << " " << std::hex << left;
      EXPECT_TRUE(Near(right, colour9[c.facing])) << c.px << " " << std::hex << right;
      EXPECT_EQ(At(px, c.px + 40 * z, c.py + 8 * z) & 0xFFFFFFu, 0u);  // past the right edge
      EXPECT_EQ(At(px, c.px + 4 * z, c.py + 20 * z) & 0xFFFFFFu, 0u);  // below the bottom edge
    }
    ClearMrv6TextureCache();
    FreeMrv6Data(list);
    delete sheet;
  }
  ResetMrv6TextureCache();
  SetSheetFormatFacts(false, false);
}

// A part layer on the 3D path: the part's page picture lands where world,
// view and projection put it.
TEST_F(PaletteDraw, ThreeDPartLayersGoThroughWorldViewAndProjection) {
  CPatData d;
  mrv6test::AddPart(&d, 2, 16, 16);
  d.pages[0]->texture = SolidTexture(32, 32, 0xFF20C040u);
  mrv6test::AddPlacement(&d, 1, 2)->x = 8;
  Mrv6DataList* list = Mrv6DataList_New();
  mrv6test::AddPartLayerPattern(list, 0, 1);
  Mrv6FrameDrawInfo info;
  CharaDrawParam param;
  mrv6test::InitPartDrawParam(&param, list, &d, &info);
  param.priorities[0] = 100;
  Mrv6Matrix world, view, proj;
  world.m[3][0] = 250;
  world.m[3][1] = 150;
  view.m[0][0] = view.m[1][1] = 2.0f;
  proj.m[0][0] = 1.0f / 640.0f;
  proj.m[1][1] = -1.0f / 360.0f;
  proj.m[2][2] = 0.0f;
  proj.m[3][0] = -1.0f;
  proj.m[3][1] = 1.0f;
  param.world = &world;
  param.view = &view;
  param.proj = &proj;
  DrawColorQuad(nullptr, 0, 0, 1280, 720, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 10, 1);
  CMrv6LayerDrawer::DrawFrame(param);
  std::vector<uint32_t> px = RenderScreen();
  // Placement x 8 in the layer, then world (250, 150), then the view's zoom 2:
  // the part spans x 516..548, y 300..332.
  EXPECT_TRUE(Near(At(px, 520, 304), 0x20C040u)) << std::hex << At(px, 520, 304);
  EXPECT_TRUE(Near(At(px, 544, 328), 0x20C040u)) << std::hex << At(px, 544, 328);
  EXPECT_EQ(At(px, 512, 304) & 0xFFFFFFu, 0u);
  EXPECT_EQ(At(px, 552, 304) & 0xFFFFFFu, 0u);
  EXPECT_EQ(At(px, 520, 336) & 0xFFFFFFu, 0u);
  DeleteDxTexture(d.pages[0]->texture);
  d.pages[0]->texture = nullptr;
  FreeMrv6Data(list);
}

}  // namespace
}  // namespace gfx
