// The network text's tag and style table as a player sees it: the ten grade
// tags from the demo set's icon sheet, each beside its name, and the style
// presets, a grouped number and a ping text in the demo set's own font,
// drawn whole, must match the reference picture kept beside this test
// (quarter size). After a meant change, rewrite it and look at it before
// committing:
//   GFX_WRITE_REFERENCE=1 build/test/tests/netwidgets/netwidgets_tests --gtest_filter='NetTextPicture*'
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/bmfont.h"
#include "gfx/dx_texture.h"
#include "netwidgets/net_text.h"
#include "netwidgets/net_text_gfx.h"
#include "netwidgets/net_text_style.h"
#include "support/gfx_fixture.h"
#include "support/reference_image.h"

namespace netwidgets {
namespace {

class NetTextPicture : public gfx::GfxDeviceTest {};

TEST_F(NetTextPicture, GradeTagsAndStylePresetsInTheDemoFont) {
  gfx::DemoDataRoot demo;
  ASSERT_EQ(gfx::LoadBMFont("./grpdat/Font/NewCezanne-B_30.fnt", 0, 0, 0), 1);
  gfx::DxTexHandle icons = gfx::LoadTextureFromFile("grpdat/Network/network_icon00");
  ASSERT_NE(icons, nullptr) << "the network icon sheet is missing";
  GfxNetTextFonts fonts;
  fonts.SetIconSheet(icons);
  NetworkText text(fonts);
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());

  // The grades, lowest first: icon, then the tag's name as plain text.
  for (int32_t k = 0; k < kGradeTagCount; ++k) {
    const std::string line = std::string("%") + GradeTagName(k) + "% " + GradeTagName(k);
    EXPECT_GT(text.DrawNetworkText(60, 40 + 64 * k, line.c_str(), 10), 32);
  }

  // The presets, each applied, drawn and restored.
  struct Row {
    const char* label;
    void (*preset)(CNetworkTextStyle&, NetworkText&);
  };
  const Row rows[] = {
      {"Default", [](CNetworkTextStyle& s, NetworkText& t) { s.SetDefault(t); }},
      {"Highlight", [](CNetworkTextStyle& s, NetworkText& t) { s.SetHighlight(t); }},
      {"Highlight half", [](CNetworkTextStyle& s, NetworkText& t) { s.SetHighlightAlpha(t, 0x80); }},
      {"Fade quarter", [](CNetworkTextStyle& s, NetworkText& t) { s.SetFade(t, 0x40); }},
      {"Small", [](CNetworkTextStyle& s, NetworkText& t) { s.SetSmall(t); }},
      {"Small grey", [](CNetworkTextStyle& s, NetworkText& t) { s.SetSmallGrey(t); }},
      {"Small highlight %COLOR_S+%", [](CNetworkTextStyle& s, NetworkText& t) { s.SetSmallHighlight(t); }},
      {"Size 18 %COLOR_EX%", [](CNetworkTextStyle& s, NetworkText& t) { s.ResetToSize18(t); }},
  };
  int32_t y = 40;
  for (const Row& row : rows) {
    CNetworkTextStyle style;
    row.preset(style, text);
    style.Apply(text);
    text.DrawNetworkText(560, y, row.label, 10);
    style.Restore(text);
    y += 56;
  }
  const NetworkTextState defaults;
  EXPECT_EQ(text.State().scaleX, defaults.scaleX);
  EXPECT_EQ(text.State().textColour, defaults.textColour);

  // A grouped number ending at x = 1220 and a ping text.
  CNetworkTextStyle grouped;
  grouped.MarkGrouping(true);
  grouped.Apply(text);
  text.DrawNumberTextRight(1220, y, "1234567");
  grouped.Restore(text);
  char ping[kPingTextSize];
  FormatPingText(ping, sizeof ping, 45000, 3000, 2);
  // Its percent sign is text: drawn raw, as typed texts are.
  text.SetRawText(true);
  text.DrawNetworkText(560, y + 56, ping, 10);
  text.SetRawText(false);

  const std::vector<uint32_t> screen = RenderScreen();
  EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(screen),
                                      std::string(GAME_SOURCE_DIR) + "/tests/netwidgets/data/net_text_table.png"),
            0);
  gfx::DeleteDxTexture(icons);
  gfx::UnloadAllBMFonts();
}

}  // namespace
}  // namespace netwidgets
