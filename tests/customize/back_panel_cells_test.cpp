// The top menu's back panel asks for cells the demo screen picture has.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "customize/customize_top_menu.h"
#include "gfx/pat_file.h"

namespace {

// Compares whole names, case included, and passes over null entries, since the pattern list may
// hold gaps.
bool HasPattern(const gfx::CPatData& data, const std::string& name) {
  for (const gfx::PatPattern* p : data.patterns)
    if (p != nullptr && name == p->name) return true;
  return false;
}

TEST(TopMenuBackPanel, EveryFrameItShowsIsACellOfTheScreenPicture) {
  std::ifstream in(std::string(GAME_DATA_ROOT) + "/grpdat/Customize/customize00.pat", std::ios::binary);
  // A missing data set skips the test on a developer's machine but fails it where CI is exactly
  // "true", so a build there cannot pass without having checked the cells.
  if (!in) {
    const char* ci = std::getenv("CI");
    if (ci != nullptr && std::strcmp(ci, "true") == 0) FAIL() << "the demo data set is not built: no customize00.pat";
    GTEST_SKIP() << "the demo data set is not built: no customize00.pat";
  }
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  gfx::CPatData* data = gfx::ParsePatImage(bytes.data(), bytes.size());
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(customize::TopMenuBackPanelCell(0), "submenu_listbg000");
  EXPECT_EQ(customize::TopMenuBackPanelCell(101), "submenu_listbg101");
  // The panel opens over 0..2, waits on 2 and closes over 100..101.
  for (const int32_t number : {0, 1, 2, 100, 101}) {
    const std::string cell = customize::TopMenuBackPanelCell(number);
    EXPECT_TRUE(HasPattern(*data, cell)) << cell;
  }
  // The EXPECT checks above do not leave the test when they fail, so the parsed data is still
  // freed here.
  gfx::FreePatData(data);
}

}  // namespace
