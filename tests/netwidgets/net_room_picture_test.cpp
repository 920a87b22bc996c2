// A player-match room as its members see it, from the demo set's own part
// data, sheets, tables, font and the demo fighters' dot faces, on a
// grey-blue backdrop, in two pictures:
//   members: the member list window with two players (Aki with demo_a in
//            its first colour, who has just entered: the date shows; Bruno
//            with demo_b in its fourth colour, ready to fight), a spectator
//            (Chidi, watching without a character) and six vacant slots;
//   log:     the member log of the same room: the room's own line, the
//            three joins, two fixed chat messages, the newest line still
//            tinted cyan, the scroll bar at the left;
//   avatars: the two seats' avatar cards (demo_a in its first colour on the
//            left facing right, demo_b in its fourth on the right facing
//            left), a few frames into their first pattern.
// Each must match its reference picture beside this test (quarter size).
// After a meant change, rewrite it and look at it before committing:
//   GFX_WRITE_REFERENCE=1 build/test/tests/netwidgets/netwidgets_tests --gtest_filter='NetRoomPicture*'
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fake_sounds.h"
#include "gfx/bmfont.h"
#include "gfx/cell_texture_cache.h"
#include "gfx/chara_shaders.h"
#include "gfx/draw_list.h"
#include "netwidgets/net_avatar_card.h"
#include "netwidgets/net_member_log.h"
#include "netwidgets/net_member_rows.h"
#include "netwidgets/net_widget_set.h"
#include "support/demo_chara_files.h"
#include "support/gfx_fixture.h"
#include "support/reference_image.h"

namespace netwidgets {
namespace {

struct RoomNames final : NetPersonaNames {
  std::string PersonaName(uint64_t id) override {
    static const std::map<uint64_t, std::string> names = {{101, "Aki"}, {102, "Bruno"}, {103, "Chidi"}};
    auto it = names.find(id);
    return it != names.end() ? it->second : "";
  }
};

struct SilentSounds final : ChatSoundFactory {
  std::unique_ptr<ChatSound> Load(const std::string&) override { return nullptr; }
};

class NetRoomPicture : public gfx::GfxDeviceTest {
 protected:
  void SetUp() override {
    gfx::GfxDeviceTest::SetUp();
    gfx::RegisterCharaShaders();
    ASSERT_EQ(gfx::LoadBMFont("./grpdat/Font/NewCezanne-B_30.fnt", 0, 0, 0), 1);
    set_.resources.StepList() = {1, 2, 3, 15, 20, 26};
    testing::internal::CaptureStderr();
    set_.resources.LoadInCaller(false, false);
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("cannot be read"), std::string::npos);
    ASSERT_TRUE(messages_.Load());
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  }
  void TearDown() override {
    set_.resources.ResetAll();
    gfx::UnloadAllBMFonts();
    gfx::GfxDeviceTest::TearDown();
  }

  void Expect(const char* name) {
    const std::vector<uint32_t> screen = RenderScreen();
    EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(screen),
                                        std::string(GAME_SOURCE_DIR) + "/tests/netwidgets/data/" + name),
              0)
        << name;
  }

  gfx::DemoDataRoot demo_;
  AudioMenuMusic music_;
  DemoCharaHost host_;
  GfxPictureSource pictures_;
  NetworkWidgetSet set_{music_, host_, pictures_};
  NetMessageTable messages_;
};

NetMemberRow Member(int32_t row, uint64_t id, int32_t chara, int32_t colour, int32_t state, int32_t grade) {
  NetMemberRow r;
  r.row = row;
  r.stateIconKind = state == 3 ? 2 : 0;
  r.stateValues[0] = 0;
  r.stateValues[1] = 5;
  r.chara = chara;
  r.colour.colour = colour;
  r.name.valid = 1;
  r.name.iconKind = grade;
  r.name.iconVariant = 1;
  r.name.name.valid = 1;
  r.name.name.userId = id;
  r.stateKind = state;
  return r;
}

TEST_F(NetRoomPicture, TwoPlayersAndASpectator) {
  RoomNames names;
  NetNameDrawer drawer(set_.text, set_.sheets, names);
  NetMemberRowDrawer rows(set_.text, set_.sheets, drawer, set_.textCells);
  NetMemberListWindow window(set_.resources);
  window.Open();
  ASSERT_TRUE(window.Loaded());

  std::vector<NetMemberRow> members = {Member(0, 101, 0, 0, 4, 2), Member(1, 102, 1, 3, 4, 6),
                                       Member(2, 103, -1, 0, 3, 0)};
  members[0].entered.valid = true;
  members[0].entered.year = 2026;
  members[0].entered.month = 12;
  members[0].entered.day = 20;
  members[0].entered.hour = 14;
  members[0].entered.minute = 2;
  members[0].entered.second = 9;
  std::vector<std::unique_ptr<CNetworkCharaSprite>> sprites;
  for (int i = 0; i < kNetMemberRows; ++i)
    sprites.push_back(std::make_unique<CNetworkCharaSprite>(set_.resources.DotFaces(), nullptr));

  ChatSoundSets sets;
  SilentSounds factory;
  CNetworkSeLoadThread loader(sets, factory);
  CChatSeQueue queue(loader);
  CountingSounds sounds;
  NetMemberLog log;
  MemberLogPanel panel(log, set_.text, drawer, set_.textCells, messages_, set_.resources, queue, sounds);
  panel.Open();
  ASSERT_TRUE(panel.FrameLoaded());
  NetLogTime t;
  t.valid = true;
  t.hour = 14;
  const char* room = set_.textCells.TableCell(kPlayerMatchTable, 53);
  ASSERT_NE(room, nullptr);
  t.minute = 1;
  log.AddTextRow(t, room, -1, -1);
  for (int i = 0; i < 3; ++i) {
    t.minute = static_cast<uint16_t>(2 + i);
    log.AddMemberRow(t, members[static_cast<size_t>(i)].name.name, i, 0, -1, -1, messages_, &queue);
  }
  t.minute = 6;
  log.AddMemberRow(t, members[1].name.name, 1, 0, 0, 0, messages_, &queue);
  t.minute = 7;
  log.AddMemberRow(t, members[0].name.name, 0, 0, 1, 1, messages_, &queue);
  for (int i = 0; i < 10; ++i) panel.Update();

  gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, 0xFF304060u, 0xFF304060u, 0xFF506070u, 0xFF506070u, 0, 0);
  window.Draw(0, 550);
  for (int r = 0; r < kNetMemberRows; ++r) {
    if (r < static_cast<int>(members.size()))
      rows.DrawTexts(members[static_cast<size_t>(r)], *sprites[static_cast<size_t>(r)], 0);
    else
      rows.DrawEmpty(r, 0);
  }
  EXPECT_TRUE(sprites[0]->HasPaletteData());
  EXPECT_FALSE(sprites[2]->IsSet()) << "the spectator has no character";
  Expect("net_room_members.png");
  gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, 0xFF304060u, 0xFF304060u, 0xFF506070u, 0xFF506070u, 0, 0);
  panel.Draw(0);
  Expect("net_room_log.png");
  panel.Release();
  loader.Join();
}

TEST_F(NetRoomPicture, TheSeatsShowThePlayersAvatarsEachFromAnEntryOfItsOwn) {
  set_.resources.StepList() = {25, 29};
  set_.resources.LoadInCaller(false, false);
  NetAvatarSet& avatars = set_.resources.Avatars();
  ASSERT_EQ(avatars.ReadyCount(), 4) << "both demo fighters' two avatars";
  NetAvatarCard left(avatars), right(avatars);
  // One fighter at both seats: each seat draws from its own entry (its own
  // sheet and colours).
  left.Assign(0, 0, 101, 0);
  right.Assign(0, 2, 102, 1);
  EXPECT_EQ(left.Entry(), 0);
  EXPECT_EQ(right.Entry(), 1);
  // The seat's player picks the other fighter; the same assignment again
  // builds nothing.
  right.Assign(1, 3, 102, 1);
  EXPECT_EQ(right.Entry(), 3);
  const int32_t builds = right.PaletteBuilds();
  right.Assign(1, 3, 102, 1);
  EXPECT_EQ(right.PaletteBuilds(), builds);
  ASSERT_FALSE(left.Patterns().empty());
  EXPECT_EQ(left.Anim().pattern, left.Patterns()[0]);
  EXPECT_FALSE(left.PlayPattern(static_cast<int32_t>(left.Patterns().size())));
  // A character without an avatar, or no pick yet, shows nothing.
  NetAvatarCard none(avatars);
  none.Assign(7, 0, 103, 0);
  EXPECT_FALSE(none.Shown());
  none.Assign(-1, 0, 103, 0);
  EXPECT_FALSE(none.Draw(kAvatarCardX[0], kAvatarCardY, false, set_.resources.AvatarOffsets()));
  for (int i = 0; i < 8; ++i) {
    left.Advance();
    right.Advance();
  }
  gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, 0xFF304060u, 0xFF304060u, 0xFF506070u, 0xFF506070u, 0, 0);
  EXPECT_TRUE(left.Draw(kAvatarCardX[0], kAvatarCardY, false, set_.resources.AvatarOffsets()));
  EXPECT_TRUE(right.Draw(kAvatarCardX[1], kAvatarCardY, true, set_.resources.AvatarOffsets()));
  Expect("net_room_avatar_cards.png");
  // The cells the drawn frame built go with the frame's end.
  gfx::UpdateMrv6TextureCache();

  // The menu lets its resources go around a battle while the room may
  // still be drawn: the cards let their entries go, and take them again
  // from the new load.
  set_.resources.Unload(0, false);
  EXPECT_FALSE(left.Shown());
  EXPECT_FALSE(left.Draw(kAvatarCardX[0], kAvatarCardY, false, set_.resources.AvatarOffsets()));
  left.Advance();
  left.Assign(0, 0, 101, 0);
  EXPECT_FALSE(left.Shown());
  set_.resources.StepList() = {25};
  set_.resources.LoadInCaller(false, false);
  left.Assign(0, 0, 101, 0);
  EXPECT_TRUE(left.Shown());
  EXPECT_EQ(left.Entry(), 0);
}

}  // namespace
}  // namespace netwidgets
