// The demo data set's talk picture: every cell the talk's window, marks,
// title plate and stage board ask for is there, on a page that exists.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gfx/pat_file.h"

namespace {

// Follows each wanted name from its pattern through the first placement, the part slot and the
// part to a page number, checking each link before the next lookup uses it.
TEST(TalkDemoPicture, HoldsTheCellsOfEveryAnimatedPart) {
  std::ifstream in(std::string(GAME_DATA_ROOT) + "/BattleRes/talk/st_pat/story_a00.pat", std::ios::binary);
  // The extra parentheses around the first argument keep this from being parsed as a function
  // declaration. A file that did not open yields no bytes, which the next check catches.
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(bytes.empty());
  gfx::CPatData* pat = gfx::ParsePatImage(bytes.data(), bytes.size());
  ASSERT_NE(pat, nullptr);
  std::vector<std::string> wanted = {"mes_bgkakushi_000", "tk_win000", "tk_win103", "tk_win304", "icon003",
                                     "icon103",           "mes_cinesco100"};
  // Adds title_st000 to title_st006.
  for (int i = 0; i < 7; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "title_st%03d", i);
    wanted.push_back(name);
  }
  for (const std::string& name : wanted) {
    const gfx::PatPattern* found = nullptr;
    // Null entries are skipped, and with duplicate names the last match wins.
    for (const gfx::PatPattern* p : pat->patterns)
      if (p != nullptr && name == p->name) found = p;
    ASSERT_NE(found, nullptr) << name;
    const gfx::PatPlacement* first = found->placements[0];
    ASSERT_NE(first, nullptr) << name;
    ASSERT_GE(first->part_slot, 0) << name;
    ASSERT_LT(first->part_slot, gfx::kPatPartSlots) << name;
    // The slot holds an index into parts, not the part itself.
    const int32_t part = pat->part_slots[first->part_slot];
    ASSERT_GE(part, 0) << name;
    ASSERT_LT(static_cast<size_t>(part), pat->parts.size()) << name;
    // The cast makes a negative page huge, so one comparison covers both bounds.
    EXPECT_LT(static_cast<size_t>(pat->parts[static_cast<size_t>(part)]->page), pat->pages.size()) << name;
  }
  gfx::FreePatData(pat);
}

}  // namespace
