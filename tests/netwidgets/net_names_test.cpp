/*
 * Checks the colours of member names and how they are drawn. The tests fill a name item or entry,
 * hand it to NetNameDrawer and read what the fake fonts and the fake quad sink recorded, while
 * Personas supplies names by user id. The text state is shared by whatever draws next, so the
 * drawing tests also check that the drawer leaves it at its defaults.
 */
#include "netwidgets/net_names.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "fake_quads.h"
#include "netwidgets/net_resources.h"
#include "netwidgets/net_sheets.h"
#include "support/fake_net_fonts.h"

namespace netwidgets {
namespace {

TEST(NetNameColours, YellowBeatsRedAndDimmingHalvesTheColour) {
  struct Case {
    uint32_t base;
    bool yellow, red, dimmed;
    uint32_t out;
  };
  // Dimming halves red, green and blue, rounding down, and leaves alpha alone: yellow 0xFFE800
  // becomes 0x7F7400, since 0xE8 / 2 is 0x74. Yellow and red replace the base colour but keep its
  // alpha, as 0x80 shows.
  for (const Case c : {Case{0xFFFFFFFF, true, true, false, 0xFFFFE800}, Case{0x80FFFFFF, false, true, false, 0x80FF4040},
                       Case{0x80FFFFFF, false, false, true, 0x807F7F7F}, Case{0xFF123456, false, false, false, 0xFF123456},
                       Case{0xFFFFFFFF, true, false, true, 0xFF7F7400}})
    EXPECT_EQ(NetNameColour(c.base, c.yellow, c.red, c.dimmed), c.out) << std::hex << c.base;
  EXPECT_EQ(NetNameColourFromAlpha(128, false, false, true), 0x807F7F7Fu);
}

class Personas final : public NetPersonaNames {
 public:
  // The count comes first because names[id] alone would insert an empty entry for an unknown id.
  std::string PersonaName(uint64_t id) override { return names.count(id) ? names[id] : ""; }
  std::map<uint64_t, std::string> names;
};

class NetNames : public ::testing::Test {
 protected:
  FakeNetTextFonts fonts;
  NetworkText text{fonts};
  NetResourceSlots slots;
  FakeSheets fake;
  FakeQuadSink sink;
  NetSheetPainter icons{slots, sink};
  Personas personas;
  // Members are initialised in the order they are declared, so the drawer must stay below the
  // text, icons and personas it is built from.
  NetNameDrawer drawer{text, icons, personas};

  void ExpectDefaultsBack() {
    EXPECT_EQ(text.State().textColour, 0xFFFFFFFFu);
    EXPECT_EQ(text.State().mainFont, 0);
    EXPECT_FALSE(text.State().rawText);
    EXPECT_FALSE(fonts.typed);
    EXPECT_TRUE(text.State().glyphMode);
    EXPECT_TRUE(text.State().glyphOutline);
    EXPECT_EQ(text.State().scaleX, 100);
  }
};

TEST_F(NetNames, APersonaNameIsDrawnRawInItsStateColour) {
  // The name looks like text markup on purpose: raw drawing must show it unchanged. Its 15
  // characters at the fake font's ten pixels each give the width of 150.
  personas.names[7] = "%COLOR_S% <key>";
  NetNameItem item;
  item.valid = 1;
  item.userId = 7;
  item.red = item.yellow = 1;
  // A font other than 0 is set beforehand, so the check below shows that the drawer resets it to 0
  // rather than putting the caller's value back.
  text.State().mainFont = 3;
  const int32_t w = drawer.DrawNetworkTextItem(10, 20, item, 0xFFFFFFFF, 1);
  ASSERT_EQ(fonts.draws.size(), 1u);
  EXPECT_EQ(fonts.draws[0].text, "%COLOR_S% <key>");
  EXPECT_EQ(fonts.draws[0].colour, 0xFFFFE800u);
  EXPECT_EQ(w, 150);
  ExpectDefaultsBack();
}

TEST_F(NetNames, InvalidItemsAndUnknownSizesDrawNothing) {
  personas.names[1] = "Ann";
  NetNameItem item;
  item.userId = 1;
  EXPECT_EQ(drawer.DrawNetworkTextItem(0, 0, item, 0xFFFFFFFF, 1), 0);
  item.valid = 1;
  item.sizeMode = 2;
  EXPECT_EQ(drawer.DrawNetworkTextItem(0, 0, item, 0xFFFFFFFF, 1), 0);
  // An icon sheet is in place, and still neither icon nor text may be drawn when the name's size
  // is unknown.
  slots.iconSheets[2] = fake.Sheet(0);
  NetIconNameItem icon;
  icon.iconVariant = 1;
  icon.name = item;
  EXPECT_EQ(drawer.DrawIconTextItem(0, 0, icon, 255, 1), 0);
  EXPECT_TRUE(fonts.draws.empty());
  EXPECT_TRUE(sink.quads.empty());
}

TEST_F(NetNames, AnEntryWithoutItsOwnNameShowsThePersonaNameLarge) {
  personas.names[9] = "Persona";
  NetEntryName entry;
  entry.userId = 9;
  entry.dimmed = 1;
  drawer.DrawNetEntryNameText(0, 0, 1, entry, 1);
  ASSERT_EQ(fonts.draws.size(), 1u);
  EXPECT_EQ(fonts.draws[0].text, "Persona");
  EXPECT_EQ(fonts.draws[0].colour, 0xFF7F7F7Fu);
  ExpectDefaultsBack();
  entry.name = "Own %COLOR_A%";
  entry.red = 1;
  fonts.draws.clear();
  drawer.DrawNetEntryNameText(0, 0, 0, entry, 1);
  ASSERT_EQ(fonts.draws.size(), 1u);
  EXPECT_EQ(fonts.draws[0].text, "Own %COLOR_A%");
  // The entry is still dimmed from above, so the red 0xFF4040 is halved to 0x7F2020.
  EXPECT_EQ(fonts.draws[0].colour, 0xFF7F2020u);
  ExpectDefaultsBack();
}

TEST_F(NetNames, AnOverlongPersonaNameIsCut) {
  personas.names[3] = std::string(1000, 'x');
  // At ten pixels a character the width tells how many of the 1000 characters were kept.
  EXPECT_EQ(drawer.GetPersonaNameWidth(3), static_cast<int32_t>(kNetPersonaNameMax) * 10);
}

}  // namespace
}  // namespace netwidgets
