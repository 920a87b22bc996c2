// Fitting the 16:9 picture to the window's shape, and the screen-size modes.
#include "gfx/screen_fit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using gfx::ApplyScreenSizeMode;
using gfx::FitRecord;
using gfx::FitToAspect;

// Runs a table of window sizes and kinds through FitToAspect and then checks the modes of
// ApplyScreenSizeMode. Both work in place on a FitRecord: width and height go in as the window's
// size and come out as the picture's, with x and y as its offset.
struct FitCase {
  const char* name;
  int32_t w, h, kind, custom_w, custom_h;
  int result;
  int32_t x, y, fit_w, fit_h;
};

// gtest finds this by its name and signature; without it a failure would print the raw bytes of
// the struct.
void PrintTo(const FitCase& c, std::ostream* os) { *os << c.w << "x" << c.h << " kind " << c.kind; }

class FitToAspectTable : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitToAspectTable, FitsTheSixteenByNinePicture) {
  const FitCase& c = GetParam();
  FitRecord fit;
  fit.width = c.w;
  fit.height = c.h;
  fit.kind = c.kind;
  fit.custom_width = c.custom_w;
  fit.custom_height = c.custom_h;
  EXPECT_EQ(FitToAspect(&fit), c.result);
  EXPECT_EQ(fit.x, c.x);
  EXPECT_EQ(fit.y, c.y);
  EXPECT_EQ(fit.width, c.fit_w);
  EXPECT_EQ(fit.height, c.fit_h);
}

// The result is 1 in the rows whose rectangle changes and 0 in the others. For 1024 x 768 the
// height is 1024 * 9 / 16 = 576 and y is (768 - 576) / 2 = 96.
INSTANTIATE_TEST_SUITE_P(
    Table, FitToAspectTable,
    ::testing::Values(FitCase{"Wide", 1920, 1080, 3, 0, 0, 0, 0, 0, 1920, 1080},
                      FitCase{"FourByThree", 1024, 768, 2, 0, 0, 1, 0, 96, 1024, 576},
                      FitCase{"SixteenByTen", 1920, 1200, 4, 0, 0, 1, 0, 60, 1920, 1080},
                      FitCase{"TwentyOneByNine", 2560, 1080, 7, 0, 0, 1, 305, 0, 1950, 1080},
                      FitCase{"Unchanged", 800, 600, 1, 0, 0, 0, 0, 0, 800, 600},
                      FitCase{"Custom", 1280, 1024, 0, 1280, 1024, 1, 0, 152, 1280, 720},
                      FitCase{"CustomWithoutSize", 1280, 720, 8, 0, 0, 0, 0, 0, 1280, 720}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

TEST(ScreenSizeMode, CropAndScaleKeepTheRectangleCentred) {
  FitRecord fit;
  fit.width = 1280;
  fit.height = 720;
  ApplyScreenSizeMode(&fit, 0);
  EXPECT_EQ(fit.width, 1280);
  // The crop moves y to (720 - 540) / 2 = 90, and the scale adds (540 - 459) / 2 = 40, rounded
  // down. The width is 1280 * 0.85 = 1088, which leaves 96 on either side.
  ApplyScreenSizeMode(&fit, 3);  // crop, then 85 %
  EXPECT_EQ(fit.height, 459);    // 720 * 3 / 4 = 540, * 0.85
  EXPECT_EQ(fit.width, 1088);
  EXPECT_EQ(fit.x, 96);
  EXPECT_EQ(fit.y, 90 + 40);
  ApplyScreenSizeMode(&fit, 10);  // unknown: unchanged
  EXPECT_EQ(fit.width, 1088);
}

}  // namespace
