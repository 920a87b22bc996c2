// The stage objects: how "object.txt" becomes part animations (tags,
// defaults, flags, skipped members, failures), which pass they draw with,
// and how a cut-in darkens those above the blackout's base priority.
#include "battle_view/stage_objects.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "battle/cutin_blackout.h"
#include "gfx/pat_file.h"
#include "scene/part_anime_manager.h"
#include "support/pani_recorder.h"
#include "writers.h"
#include "battle/battle_state.h"

using namespace gfx;
using namespace scene;
using namespace battle;

namespace {

namespace fs = std::filesystem;
using battle_view::BtlBgObject_Manager;

// A picture with two one-part patterns, "a" and "b".
std::string WriteObjectPicture() {
  // Builds the pattern data in memory, writes it to a ".pat" file and returns the path, so that
  // the loader under test reads a real file. The fixture removes the file's folder after the last
  // test.
  auto* d = new CPatData();
  auto* page = new PatPage();
  std::strcpy(page->name, "objects");
  page->width = page->height = 8;
  page->pixels.assign(64, 0xFFFFFFFFu);
  d->pages.push_back(page);
  auto* part = new PatPart();
  std::strcpy(part->name, "p");
  part->w = part->h = part->draw_w = part->draw_h = 8;
  d->parts.push_back(part);
  // Placements name a slot, not a part: slot 0 leads to parts[0], and both patterns place that
  // slot.
  d->part_slots[0] = 0;
  for (int i = 0; i < 2; ++i) {
    auto* pat = new PatPattern();
    std::strcpy(pat->name, i == 0 ? "a" : "b");
    pat->placements[0] = new PatPlacement();
    pat->placements[0]->part_slot = 0;
    d->patterns[static_cast<size_t>(i)] = pat;
  }
  // The bytes are a separate copy, so the data can be freed before the file is written.
  const std::vector<uint8_t> bytes = chardata::WritePatFile(*d, true);
  FreePatData(d);
  // The process number in the folder's name keeps test runs going on at the same time apart.
  const fs::path dir = fs::temp_directory_path() / ("stage_objects_" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path path = dir / "objects.pat";
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  return path.string();
}

// The picture is written once for the whole suite, while the objects and the blackout are global
// state and are cleared after each test.
class StageObjectsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { picture_ = new std::string(WriteObjectPicture()); }
  static void TearDownTestSuite() {
    // The folder is worked out from the path, so it has to be removed before the string is
    // deleted.
    fs::remove_all(fs::path(*picture_).parent_path());
    delete picture_;
  }
  void TearDown() override {
    battle_view::BtlBgObject_Release();
    BtlBlackOut_Reset();
  }
  // Wraps the members in a BgObject table that names the picture. The path goes into the script's
  // string as it is, without escaping. The result says whether the script ran, not whether it gave
  // any objects.
  bool Load(const std::string& members) {
    const std::string text = "BgObject <- { panidata = \"" + *picture_ + "\", " + members + " };";
    return battle_view::BtlBgObject_LoadText(text.c_str(), "test");
  }
  static std::string* picture_;
};
std::string* StageObjectsTest::picture_ = nullptr;

TEST_F(StageObjectsTest, ItemsBuildTheAnimations) {
  // Of data000's items only the two named "frm" and the "jmp" become animation items. Tags are
  // matched by case, so "FRM" adds nothing.
  ASSERT_TRUE(Load(
      "data000 = [{tag = \"frm\", name = \"a\"}, {tag = \"frm\", name = \"b\", wait = 12}, {tag = \"jmp\", val = 0},"
      "           {tag = \"prio\", val = 270}, {tag = \"prio_ex\", val = 5}, {tag = \"startdelay\", val = 30},"
      "           {tag = \"startpos\", x = -40, y = 10, z = 3}, {tag = \"frm\"}, {tag = \"FRM\", name = \"a\"}, {name = \"a\"}],"
      "data003 = [{tag = \"flag\", flag = [\"zenable\", \"alpha\"]}],"
      "data004 = [{tag = \"flag\", flag = [\"alpha\", \"alpha\", 7]}],"
      "data005 = [{tag = \"flag\", flag = [\"alpha\"]}, {tag = \"flag\"}],"
      "data100 = [{tag = \"frm\", name = \"a\"}]"));
  CPaniData_AnimeManager& m = BtlBgObject_Manager();
  ASSERT_EQ(m.Count(), 4u);  // data001, 002 absent; data100 beyond the 100 objects
  EXPECT_EQ(m.NameAt(0), "data000");
  // The manager counts in load order: data003 is index 1, and BtlBgObject_Flags takes this same
  // index.
  EXPECT_EQ(m.NameAt(1), "data003");
  const CPaniData_Anime* a = m.At(0);
  ASSERT_EQ(a->items.size(), 3u);  // a frame without a name, other tags and tagless items add nothing
  // A frame without a wait lasts 3 frames, held in seconds at 60 a second.
  EXPECT_EQ(a->items[0]->GetLength(), 3 * 0.016666668f);
  EXPECT_EQ(a->items[1]->GetLength(), 12 * 0.016666668f);
  EXPECT_EQ(a->items[2]->Kind(), kPaniItemJump);
  EXPECT_EQ(a->priority, 270);
  EXPECT_EQ(a->priority_override, 5);
  // 30 frames of start delay become half a second.
  EXPECT_FLOAT_EQ(a->start_wait, 0.5f);
  EXPECT_EQ(a->matrix.m[12], -40.0f);
  EXPECT_EQ(a->matrix.m[14], 3.0f);
  EXPECT_EQ(battle_view::BtlBgObject_Flags(0), 0);
  // "zenable" is bit 1 and "alpha" bit 2, so both make 3. In data004 the bits are joined, not
  // added: "alpha" twice is still 2, and the 7, which is no string, is passed over.
  EXPECT_EQ(battle_view::BtlBgObject_Flags(1), 3);
  EXPECT_EQ(battle_view::BtlBgObject_Flags(2), 2);
  EXPECT_EQ(battle_view::BtlBgObject_Flags(3), 0);  // a later item without the array clears the word
}

TEST_F(StageObjectsTest, AStageWithoutPictureOrTableHasNoObjects) {
  // A missing picture name, an unreadable picture or a script without the table is still a success
  // with no objects; only a script that cannot run fails.
  EXPECT_TRUE(battle_view::BtlBgObject_LoadText("BgObject <- { data000 = [{tag = \"frm\", name = \"a\"}] };", "t"));
  EXPECT_EQ(BtlBgObject_Manager().Count(), 0u);
  EXPECT_TRUE(battle_view::BtlBgObject_LoadText(
      "BgObject <- { panidata = \"no/such/picture.pat\", data000 = [{tag = \"frm\", name = \"a\"}] };", "t"));
  EXPECT_EQ(BtlBgObject_Manager().Count(), 0u);
  EXPECT_TRUE(battle_view::BtlBgObject_LoadText("Other <- 1;", "t"));
  EXPECT_FALSE(battle_view::BtlBgObject_LoadText("BgObject <- {", "t"));  // does not run
  EXPECT_EQ(BtlBgObject_Manager().Count(), 0u);
}

TEST_F(StageObjectsTest, PassFollowsMonochromeAndSpecular) {
  EXPECT_EQ(battle_view::BtlBgObject_Technique(), nullptr);
  battle_view::BtlBgObject_SetSpecular(static_cast<int32_t>(0x00FF8000u));
  EXPECT_STREQ(battle_view::BtlBgObject_Technique(), "TecBgPaniSpecular");
  // Monochrome wins over the specular pass, and clearing the specular colour afterwards does not
  // change it.
  battle_view::BtlBgObject_SetMono(true);
  EXPECT_STREQ(battle_view::BtlBgObject_Technique(), "TecBgObjectMono");
  battle_view::BtlBgObject_SetSpecular(0);
  EXPECT_STREQ(battle_view::BtlBgObject_Technique(), "TecBgObjectMono");
}

TEST_F(StageObjectsTest, ACutInDarkensObjectsAboveItsBasePriority) {
  // The priorities lie on both sides of the base of 261: 255 must keep its colour and 270 must
  // darken. The object at 280 is left out for its flag, not its priority.
  ASSERT_TRUE(Load("data000 = [{tag = \"prio\", val = 255}, {tag = \"frm\", name = \"a\"}],"
                   "data001 = [{tag = \"prio\", val = 270}, {tag = \"frm\", name = \"b\"}],"
                   "data002 = [{tag = \"prio\", val = 280}, {tag = \"flag\", flag = [\"zenable\"]}, {tag = \"frm\", name = \"a\"}]"));
  pani_test::Recorder rec;  // the objects' parts, as queued
  // -1 is 0xFFFFFFFF, full white, so any change in a drawn colour comes from the cut-in.
  battle_view::BtlBgObject_SetColor(-1);
  battle_view::BtlBgObject_SetSpecular(static_cast<int32_t>(0x00FF8000u));
  BtlCutInProc dark;
  // 0.5 x 255 is cut to 127, leaving 128: white's colour bytes become 0x80 while its alpha stays
  // 0xFF.
  dark.level = 0.5f;
  BtlState().BtlCutIn.processes.push_back(dark);
  // The current value is an index into the processes, so it is set once the entry is there and
  // goes back to -1 when the list is cleared.
  BtlState().BtlCutIn.current = 0;
  battle_view::BtlBgObject_Draw(1.0f, -1, BattleView(BtlState()));
  const std::vector<pani_test::PartDraw> drawn = rec.Draws();
  ASSERT_EQ(drawn.size(), 2u);  // the "zenable" object is not drawn by this pass
  EXPECT_EQ(drawn[0].priority, 255);
  EXPECT_EQ(drawn[0].colour, 0xFFFFFFFFu);  // at or below the base priority (261)
  EXPECT_EQ(drawn[1].priority, 270);
  EXPECT_EQ(drawn[1].colour, 0xFF808080u);  // d = 127: each byte x 128 / 255
  EXPECT_EQ(drawn[1].colour2, 0x00FF8000u);  // the specular colour rides along

  // Paused, the objects stay on their frame.
  BtlState().BtlCutIn.processes.clear();
  BtlState().BtlCutIn.current = -1;
  const int32_t before = BtlBgObject_Manager().frame_counter;
  // The last argument decides here: -1 holds the frame counter and 0 moves it on by one.
  battle_view::BtlBgObject_Update(BattleView(BtlState()), -1);
  EXPECT_EQ(BtlBgObject_Manager().frame_counter, before);
  battle_view::BtlBgObject_Update(BattleView(BtlState()), 0);
  EXPECT_EQ(BtlBgObject_Manager().frame_counter, before + 1);
}

}  // namespace
