#include "netwidgets/net_illust.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/game_file.h"
#include "fake_quads.h"
#include "netwidgets/net_menu_loaders.h"
#include "netwidgets/net_resources.h"
#include "support/fake_net_fonts.h"
#include "support/net_menu_fakes.h"

namespace netwidgets {
namespace {

// No illustration file exists here: a slot still loads, with poses that
// show nothing but run their frames, which is all the pose machine needs.
class Illust : public ::testing::Test {
 protected:
  void SetUp() override { testing::internal::CaptureStderr(); }
  void TearDown() override { said = testing::internal::GetCapturedStderr(); }
  static int32_t StepUntil(NetIllustPart& part, int32_t state) {
    for (int i = 1; i <= 600; ++i) {
      NetIllustPart_Update(part);
      if (part.state == state) return i;
    }
    return -1;
  }
  std::string said;
};

TEST_F(Illust, PosesFollowTheirRequests) {
  NetIllustPart part;
  NetIllustPart_Load(part, 7);
  EXPECT_EQ(part.loaded.load(), 2);
  EXPECT_EQ(part.character, 7);
  EXPECT_EQ(part.layer, kIllustLayer);
  NetIllustPart_RequestExit(part);
  EXPECT_EQ(part.exit, 0) << "a hidden part ignores an exit";
  // Focus on a hidden part: the focus pose at once.
  part.focus = 1;
  NetIllustPart_Update(part);
  EXPECT_EQ(part.state, kIllustFocused);
  part.back = 1;
  NetIllustPart_Update(part);
  EXPECT_EQ(part.state, kIllustTurningBack);
  EXPECT_GT(StepUntil(part, kIllustStill), 0);
  // Turn from still: the turn plays, then the part stays focused.
  part.turn = 1;
  NetIllustPart_Update(part);
  EXPECT_EQ(part.state, kIllustTurning);
  EXPECT_GT(StepUntil(part, kIllustFocused), 8) << "the four turn frames play first";
  for (int i = 0; i < 60; ++i) NetIllustPart_Update(part);
  EXPECT_EQ(part.state, kIllustFocused);
  part.exit = 1;
  NetIllustPart_Update(part);
  EXPECT_EQ(part.state, kIllustHidden);
  // Enter, then still; exit from still leaves through its animation.
  NetIllustPart_RequestEnter(part);
  NetIllustPart_Update(part);
  EXPECT_EQ(part.state, kIllustEntering);
  EXPECT_GT(StepUntil(part, kIllustStill), 0);
  NetIllustPart_RequestExit(part);
  NetIllustPart_Update(part);
  EXPECT_EQ(part.state, kIllustLeaving);
  EXPECT_GT(StepUntil(part, kIllustHidden), 0);
  NetIllustPart_Unload(part);
  EXPECT_EQ(part.loaded.load(), 0);
  EXPECT_EQ(part.character, -1);
}

// The demo fighters' illustrations hold every cell their six poses play,
// so each pose shows its character; a character without a file is named
// and loads with nothing to show.
TEST_F(Illust, TheDemoFightersIllustrationsHaveEveryCellTheirPosesPlay) {
  core::SetDataRoot(GAME_DATA_ROOT);
  for (int32_t chara : {0, 1}) {
    NetIllustPart part;
    NetIllustPart_Load(part, chara);
    ASSERT_NE(part.data.cut_data, nullptr) << chara;
    int32_t cells = 0;
    for (scene::CPaniData_AnimeManager& manager : part.managers) {
      scene::CPaniData_Anime* anime = manager.FindByName("Illust");
      ASSERT_NE(anime, nullptr) << chara;
      for (scene::CPaniData_AniFrameTag* item : anime->items) {
        const char* name = item->GetCellName();
        if (name == nullptr || name[0] == '\0') continue;
        EXPECT_TRUE(part.data.ResolveCell(item)) << chara << " " << name;
        ++cells;
      }
    }
    EXPECT_EQ(cells, 15) << "still 1, entry 3, exit 2, turn 4, focus 1, back 4";
  }
  const std::string demo = testing::internal::GetCapturedStderr();
  EXPECT_EQ(demo.find("cannot be read"), std::string::npos) << demo;
  testing::internal::CaptureStderr();
  NetIllustPart missing;
  NetIllustPart_Load(missing, 2);
  EXPECT_EQ(missing.loaded.load(), 2);
  const std::string named = testing::internal::GetCapturedStderr();
  EXPECT_NE(named.find("net_chr002.pat cannot be read"), std::string::npos) << named;
  testing::internal::CaptureStderr();
}

TEST_F(Illust, AnUnloadedPartDoesNotMove) {
  NetIllustPart part;
  part.enter = 1;
  NetIllustPart_Update(part);
  EXPECT_EQ(part.state, kIllustHidden);
  EXPECT_EQ(part.enter, 1);
}

// Steps the switcher until it waits again, a frame a millisecond (the
// loader thread takes real time); the frames it took.
int32_t RunSwitch(CIllustSwitcher& switcher) {
  for (int i = 1; i <= 5000; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(switcher.Update());
    if (switcher.GetState() == CIllustSwitcher::kWaiting) return i;
  }
  return -1;
}

TEST_F(Illust, TheSwitcherSwapsInTheAskedCharacter) {
  NetIllustrations ill;
  EXPECT_FALSE(ill.switcher.Update()) << "not started";
  ill.switcher.Start();
  ill.choice.Request(3, false);
  EXPECT_TRUE(ill.switcher.Update());
  EXPECT_EQ(ill.switcher.GetState(), CIllustSwitcher::kLoading);
  EXPECT_EQ(ill.switcher.Outgoing(), nullptr) << "nothing shown yet";
  EXPECT_GT(RunSwitch(ill.switcher), 0);
  NetIllustPart& first = ill.slots.parts[0];
  EXPECT_EQ(first.character, 3);
  EXPECT_EQ(first.shown, 1);
  EXPECT_EQ(first.state, kIllustStill);
  // The same character without force: nothing to do.
  ill.choice.Request(3, false);
  EXPECT_EQ(ill.choice.switchPending, 0);
  // With force: loaded again into the other slot and swapped in.
  ill.choice.Request(3, true);
  ill.switcher.Update();
  EXPECT_EQ(ill.switcher.Incoming(), &ill.slots.parts[1]);
  EXPECT_EQ(ill.switcher.Outgoing(), &first);
  // A stop asked during the switch waits for its end.
  ill.switcher.RequestStop();
  EXPECT_GT(RunSwitch(ill.switcher), 0);
  EXPECT_EQ(first.loaded.load(), 0) << "the old one released";
  EXPECT_EQ(ill.slots.parts[1].character, 3);
  EXPECT_EQ(ill.slots.parts[1].shown, 1);
  EXPECT_TRUE(ill.switcher.Update());  // the stop is taken
  EXPECT_EQ(ill.switcher.GetState(), CIllustSwitcher::kStopped);
  EXPECT_FALSE(ill.switcher.Update());
}

TEST_F(Illust, WithNoFreeSlotTheShownOneStillLeavesAndNothingComes) {
  NetIllustrations ill;
  NetIllustPart_Load(ill.slots.parts[0], 1);
  NetIllustPart_Load(ill.slots.parts[1], 2);
  IllustPart_Restart(ill.slots.parts[0]);
  ill.slots.parts[0].shown = 1;
  ill.switcher.Start();
  ill.choice.Request(5, false);
  ill.switcher.Update();
  EXPECT_EQ(ill.switcher.Incoming(), nullptr);
  EXPECT_GT(RunSwitch(ill.switcher), 0);
  EXPECT_EQ(ill.slots.parts[0].loaded.load(), 0);
  EXPECT_EQ(ill.slots.parts[1].character, 2) << "untouched";
  EXPECT_EQ(ill.choice.current, 5);
}

TEST_F(Illust, HideAllSendsEveryShownPartOutAndKeepsWaiting) {
  NetIllustrations ill;
  ill.choice.SetNow(4);
  ill.ShowCharacterNow();
  NetIllustPart& part = ill.slots.parts[0];
  ASSERT_EQ(part.shown, 1);
  IllustPart_Restart(part);
  ill.switcher.Start();
  ill.switcher.RequestHideAll();
  ill.switcher.Update();
  EXPECT_EQ(part.exit, 1);
  EXPECT_EQ(ill.switcher.GetState(), CIllustSwitcher::kWaiting);
  // Back: the part that went out plays its entry; one never meant to be
  // shown stays out.
  ill.switcher.RequestEnterShown();
  EXPECT_EQ(part.enter, 0) << "still on its way out";
  for (int i = 0; i < 120 && part.state != kIllustHidden; ++i) ill.switcher.Update();
  ASSERT_EQ(part.state, kIllustHidden);
  NetIllustPart& other = ill.slots.parts[1];
  NetIllustPart_Load(other, 5);
  ill.switcher.RequestEnterShown();
  EXPECT_EQ(part.enter, 1);
  EXPECT_EQ(other.enter, 0) << "loaded but not shown";
  ill.switcher.Update();
  EXPECT_EQ(part.state, kIllustEntering);
  for (int i = 0; i < 120 && part.state != kIllustStill; ++i) ill.switcher.Update();
  EXPECT_EQ(part.state, kIllustStill);
  EXPECT_EQ(other.state, kIllustHidden);
}

using net_menu_fakes::BlankCard;
using net_menu_fakes::NoSounds;

TEST_F(Illust, TheLeaveWaitsForTheCardsTheIllustrationsAndTheChatSounds) {
  NoSounds sounds;
  ChatSoundSets sets;
  NetMenuLoaders loaders([] { return std::make_unique<BlankCard>(); }, sets, sounds);
  EXPECT_TRUE(loaders.StepCardLoaderClosed()) << "a table never opened has nothing to wait for";
  loaders.Open();
  EXPECT_EQ(loaders.boards.Lists().idCount, 144);
  loaders.boards.QueuePlayerBoardTexture(9);
  loaders.boards.SubmitPlayerBoardRequests();
  int frames = 0;
  while (!loaders.StepCardLoaderClosed() && ++frames < 5000) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(loaders.boards.IsBoardTableClosed());
  EXPECT_EQ(loaders.boards.Item(9).state.load(), kBoardReady);
  // A switch under way finishes before the switcher stops.
  loaders.illustrations.choice.Request(2, false);
  loaders.illustrations.switcher.Update();
  frames = 0;
  while (!loaders.StepIllustrationsStopped() && ++frames < 5000) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_GT(frames, 2);
  EXPECT_EQ(loaders.illustrations.switcher.GetState(), CIllustSwitcher::kStopped);
  EXPECT_FALSE(loaders.illustrations.loader.IsRunning());
  EXPECT_TRUE(loaders.ChatLoaderIdle());
}

}  // namespace
}  // namespace netwidgets

namespace netwidgets {
namespace {

struct LabelNames final : NetPersonaNames {
  std::string PersonaName(uint64_t id) override { return id == 101 ? "Aki" : ""; }
};

// A focused illustration shows its label: the icon and the name ending at
// the illustration's left, a layer above it, the name in font 4 where the
// language has it; no other pose and no hidden label draws it.
TEST(IllustLabel, AFocusedPartShowsItsLabelEndingAtTheIllustrationsLeft) {
  FakeNetTextFonts fonts;
  NetworkText text{fonts};
  FakeSheets fakes;
  NetResourceSlots slots;
  slots.iconSheets[2] = fakes.Sheet(2);
  FakeQuadSink sink;
  NetSheetPainter sheets(slots, sink);
  LabelNames persona;
  NetNameDrawer names(text, sheets, persona);
  const NetIllustLabelLook look{&text, &sheets, &names};
  NetIllustLabel label;
  label.shown = true;
  label.iconKind = 3;
  label.iconVariant = 1;
  label.text.valid = 1;
  label.text.userId = 101;
  NetIllustPart part;
  part.loaded = 2;
  part.shown = 1;
  part.layer = kIllustLayer;
  struct Case {
    int32_t state;
    bool shown;
    int32_t language;
    bool drawn;
    int32_t slot;
  } cases[] = {{kIllustFocused, true, 0, true, 4},  {kIllustFocused, true, 9, true, 0},
               {kIllustStill, true, 0, false, 0},   {kIllustTurning, true, 0, false, 0},
               {kIllustFocused, false, 0, false, 0}};
  for (const Case& c : cases) {
    part.state = c.state;
    label.shown = c.shown;
    fonts.language = c.language;
    fonts.draws.clear();
    sink.quads.clear();
    NetIllustPart_Draw(part, &label, &look);
    EXPECT_EQ(text.State().itemFont, kItemFontByRule) << "the override is put back";
    if (!c.drawn) {
      EXPECT_TRUE(fonts.draws.empty()) << c.state << c.shown;
      EXPECT_TRUE(sink.quads.empty()) << c.state << c.shown;
      continue;
    }
    // "Aki" measures 30, with its icon 64: the label starts at 312 - 64.
    ASSERT_EQ(sink.quads.size(), 1u);
    EXPECT_EQ(sink.quads[0].x, 312 - 64);
    EXPECT_EQ(sink.quads[0].y, 536);
    EXPECT_EQ(sink.quads[0].layer, kIllustLayer + 1);
    ASSERT_FALSE(fonts.draws.empty());
    EXPECT_EQ(fonts.draws.back().x, 346 - 64);
    EXPECT_EQ(fonts.draws.back().y, 540);
    EXPECT_EQ(fonts.draws.back().slot, c.slot) << c.language;
  }
  part.loaded = 0;
}

}  // namespace
}  // namespace netwidgets
