// A part animation that a script builds and plays through tPAni, rendered
// headless: its third frame must match the reference picture kept beside
// this test. After a meant change, regenerate the picture with:
//   GFX_WRITE_REFERENCE=1 build/test/tests/scene/scene_tests --gtest_filter='*ScriptAnimationThirdFrame*'
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/gfx_fixture.h"
#include "support/mrv6_fixture.h"
#include "support/reference_image.h"
#include "gfx/image_codec.h"
#include "gfx/pat_file.h"
#include "scene/pani_drawer.h"
#include "scene/pani_script.h"
#include "scene/part_anime.h"
#include "squirrel/bind/sqrat.h"

using namespace gfx;
using namespace squirrel;
using namespace scene;

namespace gfx {
namespace {

// A 4 x 4 checker of four colours.
DxTexHandle CheckerTexture() {
  DxTexHandle tex = CreateManagedTexture(4, 4, vrk::kFmtA8R8G8B8);
  const uint32_t colours[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
  auto* bits = static_cast<uint8_t*>(LockDxTex(tex));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) vrk::EncodePixel(vrk::kFmtA8R8G8B8, colours[(x + y) % 4], bits + (y * 4 + x) * 4);
  UnlockDxTex(tex);
  return tex;
}

// Cells "cell0".."cell2": the checker part placed once each, at its own
// place, size and colour, so every frame of the animation looks different.
CPatData* ThreeCells(DxTexHandle texture) {
  auto* d = new CPatData();
  mrv6test::AddPart(d, 0, 4, 4);
  d->pages[0]->texture = texture;
  struct Place {
    int32_t x, y;
    float scale;
    uint32_t colour;
  };
  const Place places[3] = {{100, 100, 16.0f, 0xFFFFFFFFu}, {400, 200, 24.0f, 0xFFFFFF00u}, {700, 300, 40.0f, 0xFF80FFFFu}};
  for (int i = 0; i < 3; ++i) {
    PatPlacement* p = mrv6test::AddPlacement(d, i, 0);
    std::snprintf(d->patterns[static_cast<size_t>(i)]->name, sizeof d->patterns[0]->name, "cell%d", i);
    p->x = places[i].x;
    p->y = places[i].y;
    p->scale_x = p->scale_y = places[i].scale;
    p->colour = places[i].colour;
  }
  return d;
}

bool RunScript(HSQUIRRELVM vm, const std::string& src) {
  const SQInteger top = sq_gettop(vm);
  bool ok = SQ_SUCCEEDED(sq_compilebuffer(vm, src.c_str(), static_cast<SQInteger>(src.size()), "test", SQTrue));
  if (ok) {
    sq_pushroottable(vm);
    ok = SQ_SUCCEEDED(sq_call(vm, 1, SQFalse, SQTrue));
  }
  sq_settop(vm, top);
  return ok;
}


class PaniScriptScreenTest : public GfxDeviceTest {};

TEST_F(PaniScriptScreenTest, ScriptAnimationThirdFrameMatchesReference) {
  DxTexHandle checker = CheckerTexture();
  std::vector<std::vector<uint32_t>> frames;
  {
    CPaniData shared;
    shared.Adopt(ThreeCells(checker));
    HSQUIRRELVM vm = sq_open(1024);
    RegisterScriptPAni(vm);
    const SQInteger top = sq_gettop(vm);
    sq_pushroottable(vm);
    sq_pushstring(vm, "shared", -1);
    ASSERT_TRUE(Sqrat::PushInstance<CPaniData>(vm, &shared, false));
    sq_newslot(vm, -3, SQFalse);
    sq_settop(vm, top);
    ASSERT_TRUE(RunScript(vm,
                          "mgr <- tPAni.CAniManager();"
                          "a <- mgr.Add(shared, \"main\");"
                          "a.AddFrame(\"cell0\", 1.0 / 60);"
                          "a.AddFrame(\"cell1\", 1.0 / 60);"
                          "a.AddFrame(\"cell2\", 1.0 / 60);"
                          "a.SetPrio(40);"
                          "function Frame() { mgr.Render(); mgr.Update(); }"));
    for (int i = 0; i < 3; ++i) {
      // Each frame starts on black, as the game's frame does.
      DrawColorQuad(nullptr, 0, 0, 1280, 720, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0, 0);
      ASSERT_TRUE(RunScript(vm, "Frame();"));
      frames.push_back(RenderScreen());
    }
    sq_close(vm);
    shared.cut_data->pages[0]->texture = nullptr;  // the test owns the texture
  }
  DeleteDxTexture(checker);

  ASSERT_EQ(frames.size(), 3u);
  EXPECT_NE(frames[0], frames[1]);
  EXPECT_NE(frames[1], frames[2]);
  // The third cell covers 700..859 x 300..459 in its tint.
  EXPECT_EQ(At(frames[2], 705, 305) & 0xFFFFFFu, 0x800000u);  // red checker texel under 0x80FFFF
  EXPECT_EQ(At(frames[2], 105, 105) & 0xFFFFFFu, 0u);         // the first cell is gone

  const std::vector<uint32_t> small = QuarterSize(frames[2]);
  EXPECT_EQ(CompareWithReference(small, std::string(GAME_SOURCE_DIR) + "/tests/scene/data/pani_script_third_frame.png"), 0);
}

}  // namespace
}  // namespace gfx
