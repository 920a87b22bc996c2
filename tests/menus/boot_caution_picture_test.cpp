// The boot caution as a player sees it on the third start-up of a run: the
// warning texts over black, in the demo data set's font, must match the
// reference picture kept beside this test (quarter size). The last line
// carries the build's date and time, so the rows from it down are left out
// of the comparison. After a meant change, rewrite the picture and look at
// it before committing:
//   GFX_WRITE_REFERENCE=1 build/test/tests/menus/menus_tests --gtest_filter='BootCautionPicture*'
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/gfx_fixture.h"
#include "support/reference_image.h"
#include "gfx/bmfont.h"
#include "gfx/font_texture.h"
#include "menus/boot_sequence.h"

namespace {

using namespace menus;

class BootCautionPicture : public gfx::GfxDeviceTest {};

// Quarter-size rows from the build stamp's line (screen y 288) down.
constexpr int kStampRow = 72;

std::vector<uint32_t> WithoutBuildStamp(std::vector<uint32_t> small) {
  for (size_t i = static_cast<size_t>(kStampRow) * gfx::kRefW; i < small.size(); ++i) small[i] = 0xFF000000u;
  return small;
}

TEST_F(BootCautionPicture, TheThirdRunShowsTheWarningTexts) {
  gfx::DemoDataRoot demo;
  gfx::CreateTextDrawList();
  ASSERT_EQ(gfx::LoadBMFont("./grpdat/Font/NewCezanne-B_18.fnt", 0, 0, 0), 1);
  BootSequenceState state;
  // The first two runs are one black frame each: nothing but the backdrop.
  for (int run = 0; run < 2; ++run) {
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
    BootCaution_Run(state);
  }
  std::vector<uint32_t> black = gfx::QuarterSize(RenderScreen());
  for (size_t i = 0; i < black.size(); ++i) ASSERT_EQ(black[i] & 0xFFFFFFu, 0u) << i;
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  BootCaution_Run(state);
  const std::vector<uint32_t> screen = RenderScreen();
  EXPECT_EQ(gfx::CompareWithReference(WithoutBuildStamp(gfx::QuarterSize(screen)),
                                      std::string(GAME_SOURCE_DIR) + "/tests/menus/data/boot_caution.png"),
            0);
  BootLogo_FreePictures(state);
  gfx::UnloadAllBMFonts();
  gfx::ReleaseTextDrawList();
}

}  // namespace
