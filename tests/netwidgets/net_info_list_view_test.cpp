// The information list's lines and scroll, without a device: a line per
// used table row, line 2's second label when the owner's mode asks for it,
// nothing before the first battle; the window moves 8 pixels a frame
// between 10 and -760, sounding only on the frames the held direction
// repeats, and its jumps sound only when they move it.
#include "netwidgets/net_info_list_view.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "fake_sounds.h"
#include "scene/scene_step.h"

namespace netwidgets {
namespace {

struct InfoLineSource final : BattleActivitySource {
  explicit InfoLineSource(const BattleActivityTable& t) : table(t) {}
  const char* Template(int32_t row) override {
    const BattleActivityLine* line = table.Line(row);
    return line != nullptr ? line->value_template.c_str() : nullptr;
  }
  const char* MarkText(int32_t result) override { return result == 0 ? "W" : result == 1 ? "L" : "D"; }
  std::string CharaName(int32_t chara) override { return "chara" + std::to_string(chara); }
  std::string DateText(int32_t y, int32_t mo, int32_t d, int32_t h, int32_t mi) override {
    return std::to_string(y) + "/" + std::to_string(mo) + "/" + std::to_string(d) + " " + std::to_string(h) + ":" +
           std::to_string(mi);
  }
  const BattleActivityTable& table;
};

constexpr const char kInfoViewTable[] =
    "Last battle,,\r\n"
    "Played,,\r\n"
    "Results,,Recent\r\n"
    "Wins,%NUM% wins,\r\n"
    "Rate,%NUM%%%,\r\n";

std::shared_ptr<BattleActivityRecord> InfoTwoBattles() {
  auto r = std::make_shared<BattleActivityRecord>();
  const uint16_t when[5] = {2026, 12, 20, 9, 5};
  for (int32_t c = 0; c < 5; ++c) r->counters[static_cast<size_t>(c)].slots[0] = r->counters[static_cast<size_t>(c)].slots[1] = when[c];
  r->counters[5].slots[0] = 3;
  r->counters[10].slots[0] = 1;
  r->counters[10].slots[1] = 0;
  r->counters[15].total = 1234;
  return r;
}

TEST(NetInfoListView, ALinePerUsedRowAndTheSecondLabelWhenTheModeAsks) {
  BattleActivityTable table;
  table.LoadFromImage(kInfoViewTable, std::strlen(kInfoViewTable));
  ASSERT_EQ(table.Rows(), 5);
  InfoLineSource source(table);
  const auto record = InfoTwoBattles();
  const auto lines = InfoListLines(record.get(), &table, &source, nullptr);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], (std::pair<std::string, std::string>{"Last battle", "2026/12/20 9:5"}));
  EXPECT_EQ(lines[1].second, "chara3");
  EXPECT_EQ(lines[2], (std::pair<std::string, std::string>{"Results", "LW"}));
  EXPECT_EQ(lines[3].second, "1,234 wins");
  const int32_t mode_two = 2, mode_one = 1;
  EXPECT_EQ(InfoListLines(record.get(), &table, &source, &mode_two)[2].first, "Recent");
  EXPECT_EQ(InfoListLines(record.get(), &table, &source, &mode_one)[2].first, "Results");
  // Before the first battle, and without a record, there is no line.
  EXPECT_TRUE(InfoListLines(std::make_shared<BattleActivityRecord>().get(), &table, &source, nullptr).empty());
  EXPECT_TRUE(InfoListLines(nullptr, &table, &source, nullptr).empty());
}

scene::MenuInput InfoHeld(uint8_t dir, bool repeat) {
  scene::MenuInput in;
  in.all.direction = dir;
  in.all.entered = repeat ? dir : 0;
  return in;
}

TEST(NetInfoListView, TheWindowScrollsEightAFrameBetweenItsEndsAndSoundsOnRepeats) {
  CountingSounds sounds;
  CInfoListView view(InfoListParts{nullptr, nullptr, nullptr, &sounds, std::string()});
  EXPECT_EQ(view.scroll(), CInfoListView::kTop);
  // Down held for 120 frames, its direction repeating every fourth frame.
  int32_t repeats_while_moving = 0;
  for (int32_t f = 0; f < 120; ++f) {
    const int32_t before = view.scroll();
    view.HandleScroll(InfoHeld(2, f % 4 == 0), false, false);
    EXPECT_EQ(view.scroll(), std::max(CInfoListView::kBottom, before - 8));
    if (f % 4 == 0 && view.scroll() != before) ++repeats_while_moving;
  }
  EXPECT_EQ(view.scroll(), CInfoListView::kBottom) << "it stops at the end";
  EXPECT_EQ(static_cast<int32_t>(sounds.played.size()), repeats_while_moving);
  EXPECT_EQ(repeats_while_moving, 25) << "770 pixels are 97 frames, 25 of them repeats";
  sounds.played.clear();

  struct Case {
    int32_t from;
    bool top, end;
    int32_t to;
    size_t sounds;
  } cases[] = {
      {CInfoListView::kBottom, false, true, CInfoListView::kBottom, 0},  // the end jump at the end
      {CInfoListView::kBottom, true, true, CInfoListView::kTop, 1},      // the top jump goes first
      {CInfoListView::kTop, true, false, CInfoListView::kTop, 0},        // the top jump at the top
      {CInfoListView::kTop, true, true, CInfoListView::kTop, 0},         // ... takes no end jump either
      {CInfoListView::kTop, false, true, CInfoListView::kBottom, 1},
      {-198, false, false, -198, 0},
  };
  for (const Case& c : cases) {
    // Move to the case's start with the jumps, then clear the log.
    view.ScrollToTop();
    if (c.from == CInfoListView::kBottom) view.HandleScroll(scene::MenuInput{}, false, true);
    while (view.scroll() > c.from) view.HandleScroll(InfoHeld(2, false), false, false);
    ASSERT_EQ(view.scroll(), c.from);
    sounds.played.clear();
    view.HandleScroll(scene::MenuInput{}, c.top, c.end);
    EXPECT_EQ(view.scroll(), c.to) << c.from << " " << c.top << c.end;
    EXPECT_EQ(sounds.played.size(), c.sounds) << c.from << " " << c.top << c.end;
  }
  // Opening again keeps the scroll; the owner takes it to the top.
  view.Open(InfoTwoBattles());
  EXPECT_EQ(view.scroll(), -198);
  EXPECT_FALSE(view.built());
  view.ScrollToTop();
  EXPECT_EQ(view.scroll(), CInfoListView::kTop);
}

}  // namespace
}  // namespace netwidgets
