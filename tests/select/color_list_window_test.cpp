// The select's colour windows: their fades, the offered list and the
// window's place in it, the counter and name texts, and a custom colour
// shown by the colour it was built on.
#include <gtest/gtest.h>

#include <string>

#include "battle_view/color_bar.h"
#include "select/chara_select.h"
#include "select/color_list_window.h"
#include "select/select_colors.h"

using namespace selection;

namespace {

int32_t UpdatesUntil(ColorListWindow* w, int32_t state) {
  int32_t n = 0;
  do {
    ColorListWindow_Update(w);
    ++n;
  } while (w->fadeState != state && n < 100);
  return n;
}

TEST(ColorListWindowTest, FadesInOverNineUpdatesAndOutOverThree) {
  ColorListWindows pair;
  ColorListWindows_Reset(&pair);
  ColorListWindow& w = pair.window[1];
  EXPECT_EQ(w.side, 1);
  ColorListWindow_SetFade(&w, kColorWindowOpening);
  EXPECT_EQ(UpdatesUntil(&w, kColorWindowShown), 9);
  EXPECT_EQ(w.alpha, 255);
  ColorListWindow_SetFade(&w, kColorWindowClosing);
  EXPECT_EQ(UpdatesUntil(&w, kColorWindowHidden), 3);
  EXPECT_EQ(w.alpha, 0);
}

TEST(ColorListWindowTest, TheCounterShowsThePlaceAmongTheOfferedColours) {
  ColorListWindows pair;
  ColorListWindows_Reset(&pair);
  ColorListWindow& w = pair.window[0];
  for (int32_t c : {0, 1, 2, 5, 9, 42, 44}) ColorListWindow_Offer(&w, c);
  // Colours past the 47 a list holds are left out, not written past it.
  ColorListWindow_Offer(&w, 47);
  ColorListWindow_Offer(&w, 49);
  ColorListWindow_Offer(&w, -1);
  w.color = 9;
  ColorListWindow_Update(&w);
  EXPECT_EQ(w.count, 7);
  EXPECT_EQ(w.position, 4);
  EXPECT_EQ(ColorListWindow_CounterText(w), "(005/007)");
  w.color = 44;
  ColorListWindow_Update(&w);
  EXPECT_EQ(ColorListWindow_CounterText(w), "(007/007)");
}

// Custom slot k of every fighter was built on colour 3 + k.
class BuiltOnThree : public SelectColorProfiles {
 public:
  bool IsColorUnlocked(int32_t, int32_t, int32_t) override { return false; }
  int32_t FavouriteColor(int32_t, int32_t) override { return 0; }
  int32_t CustomColorFirst(int32_t, int32_t slot) override { return 3 + slot; }
};

TEST(ColorListWindowTest, ACustomColourIsNamedByItsSlotAndShowsItsBaseColour) {
  BuiltOnThree profiles;
  online::SelectMatchLinkNotBuilt offline;
  SelectRules rules(profiles, offline);
  battle_view::CharaColorBarStore& store = battle_view::g_CharaColorBarStore;
  store.Reset();
  ASSERT_TRUE(store.Load(7));
  battle_view::CharaColorBarStore::FillFromText(
      const_cast<battle_view::CharaColorBarSlot*>(store.GetSlot(7)),
      "Color <- [ {name = \"A\"}, {name = \"B\"}, {name = \"C\"}, {name = \"D\"}, {name = \"E\"},"
      " {name = \"Sea\", rgb = [[1, 2, 3], [4, 5, 6], [7, 8, 9]]} ]",
      "test");
  ColorListWindow w;
  w.chara = 7;
  w.color = 44;  // custom slot 2: built on colour 5
  const ColorSwatchEntry entry = ColorList_Entry(rules, 7, 44);
  ASSERT_TRUE(entry.valid);
  EXPECT_EQ(entry.name, "Sea");
  EXPECT_EQ(entry.rgb[0], 0x010203u);
  EXPECT_EQ(entry.rgb[2], 0x070809u);
  EXPECT_EQ(ColorListWindow_LabelText(w, entry), "Custom Color 3");
  w.color = 5;
  EXPECT_EQ(ColorListWindow_LabelText(w, ColorList_Entry(rules, 7, 5)), "006  Sea");
  // A fighter without a colour bar has no entry: no window, no swatch.
  EXPECT_FALSE(ColorList_Entry(rules, 8, 0).valid);
  store.Reset();
}

}  // namespace
