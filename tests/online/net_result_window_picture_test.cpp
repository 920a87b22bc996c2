// The result window as a player sees it once it is open, from the demo data
// set's own font and text tables (the texts the room list gives it), with
// the cursor on its second line and the countdown in its red pulse. It must
// match its reference picture beside this test (quarter size). After a
// meant change, rewrite it and look at it before committing:
//   GFX_WRITE_REFERENCE=1 build/test/tests/online/online_tests --gtest_filter='NetResultWindowPicture*'
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "netmenu/net_player_match_screen.h"
#include "netmenu/net_result_window.h"
#include "netmenu/net_room_list.h"
#include "save/save_data_network.h"
#include "scene/sys_window.h"
#include "support/gfx_fixture.h"
#include "net_menu_fake_online.h"
#include "net_menu_picture_kit.h"

namespace netmenu {
namespace result_window_picture {

class NetResultWindowPicture : public gfx::GfxDeviceTest {};

struct NoEntry final : RoomTextEntry {
  bool Open(const std::string&, int32_t) override { return false; }
  bool Step() override { return false; }
  bool Confirmed() const override { return false; }
  std::string Text() const override { return std::string(); }
  int32_t Caret() const override { return 0; }
  void Cancel() override {}
};

TEST_F(NetResultWindowPicture, OpenWithTheCursorOnTheSecondLine) {
  picture_kit::NetMenuPictureKit kit;
  ASSERT_TRUE(kit.Load({1, 6, 20}));
  ASSERT_EQ(scene::SysWindowTextures_Load(), 1);
  netwidgets::NetworkWidgetSet& set = kit.set;
  // The texts as the room list reads them from the tables.
  fake_online::FakeOnline online;
  save::CSaveDataNetwork save;
  NoEntry entry;
  PlayerMatchCreateFlowStep create(online, PlayerMatchMenuParts{MenuPanelLook{}, nullptr, save, nullptr, entry},
                                   kit.sounds);
  PlayerMatchSearchFlowStep search(online, PlayerMatchMenuParts{MenuPanelLook{}, nullptr, save, nullptr, entry},
                                   kit.sounds);
  struct NoRooms final : RoomListLink {
    int32_t Version() override { return 0; }
    int32_t Level() override { return 0; }
    void StartCreate(const online::SessionPublication&, int32_t) override {}
    void StartSearch(const online::MatchSearchConditions&) override {}
    void StartJoin(int32_t) override {}
    void StartPendingJoin() override {}
    void DropPendingJoin() override {}
    bool BattlePlayers(BattleRoomPlayers*) override { return false; }
    void StartBattleRoom(const BattleRoom&) override {}
    bool StepTask() override { return false; }
    int32_t TaskResult() override { return 0; }
    std::vector<RoomListEntry> Rooms() override { return {}; }
    int32_t RoomPhase() override { return 0; }
    int32_t RoomMembers() override { return 0; }
    int32_t RoomError() override { return 0; }
    RoomScreenLink* ScreenLink() override { return nullptr; }
    bool ScreenStart(bool, RoomScreenStart*) override { return false; }
    bool KeepBattleReplay(std::string*) override { return false; }
    void Leave() override {}
    void WithdrawFromBattle() override {}
    bool Busy() override { return false; }
    bool BattlePlayedOut() override { return true; }
    void ReturnAfterBrokenBattle() override {}
    int32_t RoomNotice() override { return 0; }
    void SetRoomNotice(int32_t) override {}
    void AnswerRoomNotice(int32_t) override {}
  } rooms;
  RoomListProcess process(rooms, online.dialog, kit.sounds,
                          MenuPanelLook{&set.text, &set.sheets, &set.textCells, nullptr}, create, search);
  const NetResultTexts texts = process.ResultTexts();
  EXPECT_FALSE(texts.guide.empty());
  // The window asks its own question: the first-entry level choice's title
  // and first level share the table and must not stand in for its lines.
  EXPECT_FALSE(texts.title.empty());
  EXPECT_FALSE(texts.label.empty());
  for (const std::string& line : texts.lines) {
    EXPECT_FALSE(line.empty());
    for (int32_t row : {14, 15}) EXPECT_NE(line, set.textCells.TableCell(netwidgets::kRootMenuTable, row)) << row;
  }
  NetResultWindow window(kit.sounds, &set.text);
  window.Open(texts);
  for (int i = 0; i < 20 && window.state() != NetResultWindow::kChoosing; ++i) window.Update(scene::MenuInput{});
  scene::MenuInput down;
  down.all.direction = 2;
  window.Update(down);
  // Into the countdown's last five seconds, on a red frame.
  while (window.countdown() > 288) window.Update(scene::MenuInput{});
  ASSERT_EQ(window.choice(), 1);
  ASSERT_EQ(window.SecondsShown(), 5);
  kit.ExpectPicture([&] { window.Draw(); }, [&] { return RenderScreen(); }, "net_result_window.png");
  scene::SysWindowTextures_Release();
}

}  // namespace result_window_picture
}  // namespace netmenu
