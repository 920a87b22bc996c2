// The battle's way of drawing a demo fighter, rendered headless: through a
// sprite request with the battle camera, its palette picture, mirrored,
// with a colour effect, and its perspective shadow on the floor. The frame
// must match the reference picture kept beside this test. After a meant
// change, regenerate it with:
//   GFX_WRITE_REFERENCE=1 build/test/tests/gfx/gfx_tests --gtest_filter='*DemoFighterReference*'
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "core/file_buffer.h"
#include "core/game_file.h"
#include "gfx/cell_texture_cache.h"
#include "gfx/chara_set.h"
#include "gfx/chara_shaders.h"
#include "gfx/fbx_render.h"
#include "gfx/image_codec.h"
#include "gfx/sprite_request.h"
#include "support/gfx_fixture.h"
#include "support/reference_image.h"

using namespace chardata;
using namespace gfx;
using namespace core;

namespace gfx {
namespace {

Mrv6Matrix FromFbx(const FbxMatrix& f) {
  Mrv6Matrix m;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) m.m[i][j] = f.m[i][j];
  return m;
}

class DemoFighterReference : public GfxDeviceTest {};

TEST_F(DemoFighterReference, FighterWithPaletteFlipColourAndShadowMatchesTheReference) {
  SetDataRoot(GAME_DATA_ROOT);
  RegisterCharaShaders();
  SetSheetFormatFacts(true, false);  // indexed pages as A8: the palette techniques
  std::vector<uint32_t> small(320 * 180);
  {
    Mrv6Project* project = LoadMrv6ProjectIni("data/demo_a/demo_a_0.txt");
    ASSERT_NE(project, nullptr);
    Mrv6Set set;
    ASSERT_TRUE(Mrv6Set_Load(&set, project));
    std::vector<uint8_t> pal;
    ASSERT_TRUE(ReadGameFileWhole("data/demo_a/demo_a_pal.bin", &pal));
    ASSERT_EQ(pal.size(), 1024u);
    // The palette in both halves: the mirrored sprite takes the second.
    std::vector<uint8_t> partner = pal;
    uint8_t* pals[2] = {pal.data(), partner.data()};
    ASSERT_TRUE(CBmpCutSheet::CreatePages(set.sheet, pals, 2));
    EnableMrv6TextureCache();

    CMrv6AnimState anim;
    anim.Init();
    anim.patterns = set.list;
    anim.pattern = 2;  // punch, the arm stretched out
    anim.frame = 1;
    // A battle camera: eye above and in front of the stage, looking down a
    // little at the fighter, so the shadow on the floor shows.
    const float eye[3] = {0.0f, 420.0f, -700.0f}, at[3] = {0.0f, 90.0f, 0.0f}, up[3] = {0.0f, 1.0f, 0.0f};
    CharaSpriteContext ctx;
    ctx.anim = &anim;
    ctx.patterns = set.list;
    ctx.sheet = set.sheet;
    ctx.parts = set.parts;
    ctx.paletteTexture = set.sheet->palette_texture;
    ctx.livePalette = pal.data();
    ctx.facing = 1;
    ctx.view = FromFbx(FbxLookAtLH(eye, at, up));
    ctx.proj = FromFbx(FbxPerspectiveFovLH(30.0f * 3.14159265f / 180.0f, 16.0f / 9.0f, 10.0f, 5000.0f));
    DrawColorQuad(nullptr, 0, 0, 1280, 720, 0xFF808080u, 0xFF808080u, 0xFF606060u, 0xFF606060u, 10, 1);

    CharaSpriteRequest body;
    body.colour = 0xFFFF8080u;  // colour effect: green and blue halved
    body.paletteSource = &set;
    CharaSprite_BuildDrawMatrices(&body, ctx);
    CharaShadowParam shadow;
    shadow.kind = 0;  // the plain shadow technique
    shadow.heightFactor = 0.6f;
    shadow.alphaFactor = 0.5f;
    CharaSpriteRequest floor = body;
    floor.colour = 0xFF000000u;
    floor.blend = 1;
    floor.shadow = &shadow;
    CharaSprite_BuildDrawMatrices(&floor, ctx);

    std::vector<uint32_t> px = RenderScreen();
    // The reference is kept at quarter size: every fourth pixel of every
    // fourth row.
    for (int y = 0; y < 180; ++y)
      for (int x = 0; x < 320; ++x) small[static_cast<size_t>(y) * 320 + x] = At(px, x * 4 + 1, y * 4 + 1);
    ClearMrv6TextureCache();
    Mrv6Set_Release(&set);
    delete project;
  }
  ResetMrv6TextureCache();
  SetSheetFormatFacts(false, false);

  EXPECT_EQ(CompareWithReference(small, std::string(GAME_SOURCE_DIR) + "/tests/gfx/data/demo_fighter_reference.png"), 0);
}

}  // namespace
}  // namespace gfx
