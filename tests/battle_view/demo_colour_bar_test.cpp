// The demo fighters' colour bars against the palettes they name: the select
// shows each colour's name and swatches beside the fighter wearing it, so
// both must tell the colour the fighter is drawn in.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "battle_view/color_bar.h"

namespace {

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t Word(const std::vector<uint8_t>& b, size_t at) {
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 | static_cast<uint32_t>(b[at + 2]) << 16 |
         static_cast<uint32_t>(b[at + 3]) << 24;
}

TEST(DemoColourBars, EveryColourIsNamedAndShownAsTheFighterWearsIt) {
  // A few colours by eye: the body's hue leads the name.
  struct Seen {
    const char* fighter;
    int32_t colour;
    const char* starts;
  };
  const Seen seen[] = {{"demo_a", 0, "Red"}, {"demo_a", 1, "Green"}, {"demo_b", 0, "Blue"}, {"demo_b", 1, "Red"}};
  for (const char* fighter : {"demo_a", "demo_b"}) {
    const std::string root = GAME_DATA_ROOT;
    const std::vector<uint8_t> pal = ReadBytes(root + "/data/" + fighter + "/" + fighter + ".pal");
    ASSERT_GE(pal.size(), 16u) << fighter;
    ASSERT_EQ(Word(pal, 0), 0xFFFFu);
    const uint32_t colours = Word(pal, 12);
    ASSERT_EQ(pal.size(), 16u + colours * 1024u) << fighter;
    std::ifstream in(root + "/grpdat/CharaColorBar/cb_" + std::string(fighter) + ".txt", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty()) << fighter;
    battle_view::CharaColorBarSlot slot;
    battle_view::CharaColorBarStore::FillFromText(&slot, text, fighter);
    for (uint32_t c = 0; c < colours && c < static_cast<uint32_t>(battle_view::kColorBarEntries); ++c) {
      const battle_view::CharaColorBarEntry& e = slot.entries[c];
      ASSERT_EQ(e.valid, 1) << fighter << " colour " << c;
      EXPECT_NE(e.name[0], '\0') << fighter << " colour " << c;
      // The swatches: the body (palette entry 1) and the trim (entry 2).
      const uint8_t* p = pal.data() + 16 + c * 1024;
      for (int32_t swatch = 0; swatch < 2; ++swatch)
        for (int32_t k = 0; k < 3; ++k)
          EXPECT_EQ(e.colours[swatch][k], p[(1 + swatch) * 4 + k]) << fighter << " colour " << c << " swatch " << swatch;
    }
    for (const Seen& s : seen) {
      if (std::string(s.fighter) != fighter) continue;
      EXPECT_EQ(std::string(slot.entries[s.colour].name).rfind(s.starts, 0), 0u)
          << fighter << " colour " << s.colour << ": " << slot.entries[s.colour].name;
    }
  }
}

}  // namespace
