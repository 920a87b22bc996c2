// The demo now-loading picture and system string table, written by our tool
// and read back by the game's readers.
#include <gtest/gtest.h>

#include <vector>

#include "core/system_text.h"
#include "gfx/pat_file.h"
#include "panim_writers.h"
#include "scene/now_loading.h"
#include "scene/system_strings.h"
#include "writers.h"
#include "support/pani_recorder.h"

using namespace gfx;
using namespace core;
using namespace scene;

namespace {

TEST(PanimData, NowLoadingPictureRoundTripsAndEveryCellDraws) {
  CPatData* made = panim_tools::MakeNowLoadingPicture();
  const std::vector<uint8_t> bytes = chardata::WritePatFile(*made, true);
  FreePatData(made);
  CPatData* read = ParsePatImage(bytes.data(), bytes.size());
  ASSERT_NE(read, nullptr);
  // The cell the animation stands on in every frame whose draw queued its
  // dots (eight a cell).
  std::vector<int32_t> cells;
  {
    pani_test::Recorder rec;
    auto* data = new CPaniData();
    data->Adopt(read);
    CNowLoading overlay;
    overlay.LoadWith(data);
    for (int frame = 0; frame < 200; ++frame) {
      overlay.Update();
      rec.Clear();
      overlay.Draw();
      const std::vector<pani_test::PartDraw> dots = rec.Draws();
      if (dots.empty()) continue;
      EXPECT_EQ(dots.size(), 8u) << frame;
      const CPaniData_Anime* a = overlay.set.FindByName("data");
      ASSERT_NE(a, nullptr);
      cells.push_back(a->items[static_cast<size_t>(a->item_index)]->GetCellIndex());
    }
  }
  ASSERT_FALSE(cells.empty());
  std::vector<bool> seen(8, false);
  for (int32_t c : cells) {
    ASSERT_GE(c, 0);
    ASSERT_LT(c, 8);
    seen[static_cast<size_t>(c)] = true;
  }
  for (size_t i = 0; i < 8; ++i) EXPECT_TRUE(seen[i]) << i;
}

TEST(PanimData, SystemStringIniHasEveryKey) {
  const std::string ini = panim_tools::MakeSystemStringIni();
  LoadSystemStringTableFromText(ini.c_str());
  EXPECT_STREQ(GetSystemText(2), "Accept");
  // The words under the gauges read as words, not as their keys.
  EXPECT_STREQ(GetSystemText(151), "TIME");
  EXPECT_STREQ(GetSystemText(153), "WINS");
  EXPECT_STREQ(GetSystemText(182), "FINAL STAGE");
  for (uint32_t id = 0; id < kSystemStringCount; ++id) {
    if (SystemStringKeyName(id) == nullptr) continue;
    ASSERT_NE(GetSystemText(id), nullptr) << id;
    EXPECT_STRNE(GetSystemText(id), "*") << SystemStringKeyName(id);
  }
  SystemStringTable_FreeAll();
}

}  // namespace
