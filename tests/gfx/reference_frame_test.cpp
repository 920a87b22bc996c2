// A frame of a coloured quad, a textured quad and a line, rendered headless,
// must match the reference picture kept beside this test. After a meant
// change, regenerate it with:
//   GFX_WRITE_REFERENCE=1 build/test/tests/gfx/gfx_tests --gtest_filter='*ReferenceFrame*'
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "gfx/image_codec.h"
#include "support/gfx_fixture.h"
#include "support/reference_image.h"

namespace gfx {
namespace {

TEST_F(GfxDeviceTest, ReferenceFrameMatches) {
  // A 4 x 4 checker of four colours, point-sampled at 16x.
  DxTexHandle tex = CreateManagedTexture(4, 4, vrk::kFmtA8R8G8B8);
  const uint32_t colours[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
  auto* bits = static_cast<uint8_t*>(LockDxTex(tex));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) vrk::EncodePixel(vrk::kFmtA8R8G8B8, colours[(x + y) % 4], bits + (y * 4 + x) * 4);
  UnlockDxTex(tex);
  DrawColorQuad(nullptr, 100, 100, 300, 200, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu, 1, 0);
  DrawTexQuad(nullptr, tex, 500, 100, 64, 64, 0, 0, 4, 4, 0xFFFFFFFFu, 0, 2, 0);
  SetDrawBlendMode(2);
  DrawTexQuad(nullptr, tex, 450, 150, 128, 64, 0, 0, 4, 4, 0x80FFFFFFu, 0, 3, 0);
  SetDrawBlendMode(1);
  QueueLine(50, 600, 1200, 650, 0xFFFFFF00u, 4, 0);
  auto px = RenderScreen();
  DeleteDxTexture(tex);
  // The reference is kept at quarter size: every fourth pixel of every
  // fourth row.
  std::vector<uint32_t> small(320 * 180);
  for (int y = 0; y < 180; ++y)
    for (int x = 0; x < 320; ++x) small[y * 320 + x] = At(px, x * 4 + 1, y * 4 + 1);
  EXPECT_EQ(CompareWithReference(small, std::string(GAME_SOURCE_DIR) + "/tests/gfx/data/reference_frame.png"), 0);
}

}  // namespace
}  // namespace gfx
