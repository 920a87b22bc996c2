// A player-match room as its members see it, from the demo set's own part
// data, sheets, tables, font and the demo fighters' dot faces, on a
// grey-blue backdrop, in two pictures:
//   members: the member list window with two players (Aki with demo_a in
//            its first colour, who has just entered: the date shows; Bruno
//            with demo_b in its fourth colour, ready to fight), a spectator
//            (Chidi, watching without a character) and six vacant slots;
//   log:     the member log of the same room: the room's own line, the
//            three joins, two fixed chat messages, the newest line still
//            tinted cyan, the scroll bar at the left.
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
#include "gfx/chara_shaders.h"
#include "gfx/draw_list.h"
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

}  // namespace
}  // namespace netwidgets
