// The peer ping bookkeeping and the overlays of an online battle that read
// it: the records and their statistics, the status text, and that offline
// nothing is taken or drawn.
#include "online/net_ping.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "battle/input/chara_input.h"
#include "support/gfx_fixture.h"
#include "gfx/draw_list.h"
#include "gfx/gfx_frame.h"
#include "gfx/image_codec.h"
#include "gfx/sys_font.h"
#include "online/online_state.h"
#include "scene/sys_window.h"
#include "support/reference_image.h"
#include "battle/battle_state.h"

using namespace online;
using namespace battle;

namespace {

int32_t QueuedQuads() {
  int32_t n = 0;
  gfx::GetDefaultDrawList()->ForEachCommand([&](gfx::CDrawCmd* c) { n += c->kind == gfx::kCmdQuad2D ? 1 : 0; });
  return n;
}

class NetPingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetNetOnlineState();
    gfx::StartUpCreateDefaultDrawList();
    gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
    std::lock_guard<std::mutex> lock(PingTableMutex());
    ClearPingTable();
  }
  void TearDown() override {
    ResetNetOnlineState();
    BtlState().BattleInput.input_delay = 0;
    SetNetDelayNoticeHidden(false);
  }
  static int32_t Queued() { return QueuedQuads(); }
};

TEST_F(NetPingTest, EveryThirtyPingsMakeAPeriodOfStatistics) {
  std::lock_guard<std::mutex> lock(PingTableMutex());
  // 29 pings: no period has ended.
  for (int32_t i = 0; i < kPingPeriod - 1; ++i) PingTable_Add(i % 3 == 0 ? -1 : 40);
  EXPECT_EQ(GetPingTable().average, -1);
  EXPECT_EQ(GetPingTable().lost, -1);
  PingTable_Add(100);
  // Ten of thirty unanswered; the others 19 x 40 and one 100.
  EXPECT_EQ(GetPingTable().lost, 33);
  EXPECT_EQ(GetPingTable().average, (19 * 40 + 100) / 20);
  EXPECT_EQ(GetPingTable().no_answer, 0);
  EXPECT_EQ(GetPingTable().next_sequence, kPingPeriod);
  // The ring wraps after 120 records and a silent peer counts up.
  for (int32_t i = 0; i < kPingRecords; ++i) PingTable_Add(-1);
  EXPECT_EQ(GetPingTable().write_index, kPingPeriod);
  EXPECT_EQ(GetPingTable().no_answer, kPingRecords);
  EXPECT_EQ(GetPingTable().lost, 100);
  EXPECT_EQ(GetPingTable().average, -1);
  ClearPingTable();
  EXPECT_EQ(GetPingTable().write_index, 0);
  EXPECT_EQ(GetPingTable().next_sequence, 0);
  EXPECT_EQ(GetPingTable().period_left, kPingPeriod);
  EXPECT_EQ(GetPingTable().records[5].round_trip, -1);
}

// The status bar tells what it drew last: the newest record's round trip.
TEST_F(NetPingTest, TheLastRoundTripIsTheNewestRecords) {
  std::lock_guard<std::mutex> lock(PingTableMutex());
  EXPECT_EQ(PingTable_LastRoundTrip(), -1) << "nothing drawn yet";
  for (int32_t i = 0; i < kPingRecords + 3; ++i) PingTable_Add(200 + i);
  EXPECT_EQ(PingTable_LastRoundTrip(), 200 + kPingRecords + 2) << "across the ring's wrap";
  PingTable_Add(-1);
  EXPECT_EQ(PingTable_LastRoundTrip(), -1) << "unanswered";
  ClearPingTable();
  EXPECT_EQ(PingTable_LastRoundTrip(), -1);
}

TEST_F(NetPingTest, PingTextKeepsItsFieldsWidths) {
  struct Case {
    int32_t rtt, jitter, loss;
    const char* text;
  };
  const Case cases[] = {
      {-5, -1, -1, "---ms +-   (--%)"},
      {400, -2, -2, "  1ms"},
      {2500000, 250000, 150, "999ms +-99 (99%)"},
      {48000, 3000, 0, " 48ms +-3  ( 0%)"},
      {0, 12999, 7, "  1ms +-12 ( 7%)"},
      {-1, -2, 33, "---ms (33%)"},
  };
  for (const Case& c : cases) {
    char out[32];
    const int32_t n = FormatPingText(out, sizeof out, c.rtt, c.jitter, c.loss);
    EXPECT_STREQ(out, c.text) << c.rtt << " " << c.jitter << " " << c.loss;
    EXPECT_EQ(n, static_cast<int32_t>(std::string(c.text).size()));
  }
  // A short buffer keeps what fits and stays terminated.
  char small[6];
  EXPECT_EQ(FormatPingText(small, sizeof small, 2500000, 250000, 150), 5);
  EXPECT_STREQ(small, "999ms");
}

TEST_F(NetPingTest, StatusTextShowsThePingAndTheFrameDelay) {
  EXPECT_EQ(NetPingStatusText(48, -1, -1, 2), " 48ms +-   (--%) 2F");
  EXPECT_EQ(NetPingStatusText(-1, 4, 10, 0), "---ms +-4  (10%) 0F");
  EXPECT_EQ(NetPingStatusText(123456, 120, 100, 7), "999ms +-99 (99%) 7F");
}

TEST_F(NetPingTest, APeriodMeasuresTheJitterOfTheAnsweredPings) {
  std::lock_guard<std::mutex> lock(PingTableMutex());
  // 40, 46, lost, 46, 40, 46, ...: of the 28 changes between answered
  // neighbours one is 0 (across the lost one), the others 6.
  for (int32_t i = 0; i < kPingPeriod; ++i) PingTable_Add(i == 2 ? -1 : i % 2 != 0 ? 46 : 40);
  EXPECT_EQ(GetPingTable().jitter, 27 * 6 / 28);
  // A period with one answer has no jitter.
  for (int32_t i = 0; i < kPingPeriod; ++i) PingTable_Add(i == 5 ? 30 : -1);
  EXPECT_EQ(GetPingTable().jitter, -1);
  ClearPingTable();
  EXPECT_EQ(GetPingTable().jitter, -1);
}

TEST_F(NetPingTest, OfflineNothingIsTakenOrDrawn) {
  EXPECT_EQ(DrawNetPingStatus(true, 0), -1);
  EXPECT_EQ(GetPingTable().next_sequence, 0);
  // Online without a session there is no peer to ask either.
  NetOnlineFlag = 1;
  EXPECT_EQ(DrawNetPingStatus(true, 0), -1);
  EXPECT_EQ(GetPingTable().next_sequence, 0);
  EXPECT_EQ(Queued(), 0);
}

TEST_F(NetPingTest, TheDelayNoticeIsForMatchmakingOnly) {
  EXPECT_EQ(DrawNetDelayNotice(3), 0) << "offline";
  NetOnlineFlag = 1;
  NetOnlineMode = 2;
  EXPECT_EQ(DrawNetDelayNotice(3), 0) << "a room match";
  NetOnlineMode = 1;
  EXPECT_EQ(DrawNetDelayNotice(3), 3);
  SetNetDelayNoticeHidden(true);
  EXPECT_EQ(DrawNetDelayNotice(3), 3) << "hidden, the delay is still told";
  EXPECT_EQ(DrawNetDelayNotice(-4), 0) << "a negative delay counts as none";
}

TEST_F(NetPingTest, TheSearchingAnimationsStepOnlyBuiltAndBeforeTheBattle) {
  EXPECT_FALSE(SearchingAnims_UpdateInBattle()) << "not built";
  GetSearchingAnims().built = 1;
  EXPECT_TRUE(SearchingAnims_UpdateInBattle());
  NetOnlineFlag = 1;
  EXPECT_FALSE(SearchingAnims_UpdateInBattle()) << "the online battle has begun";
  GetSearchingAnims().built = 0;
}

// The status line's characters come from the fixed 16 x 16 system font:
// the text starts a full glyph width per character left of x 1285 and the
// pen moves 14 pixels a character, a space drawing nothing.
class NetPingLineTest : public gfx::GfxDeviceTest {};

TEST_F(NetPingLineTest, TheStatusTextIsDrawnWithTheFixedFont) {
  gfx::TempDataRoot root;
  root.Put("grpdat/System/sys_font00.png", gfx::EncodePng(256, 256, std::vector<uint32_t>(256 * 256, ~0u).data()));
  gfx::SysFontTexture_Load();
  ASSERT_TRUE(gfx::SysFontTexture_IsLoaded());
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  const std::string text = "48ms 2F";
  DrawNetPingStatusLine(text);
  std::vector<std::pair<float, float>> glyphs;  // x, u
  gfx::GetDefaultDrawList()->ForEachCommand([&](gfx::CDrawCmd* c) {
    if (c->kind == gfx::kCmdQuad2D && c->quad2d.v[0].y == 696) glyphs.emplace_back(c->quad2d.v[0].x, c->quad2d.v[0].u);
  });
  std::sort(glyphs.begin(), glyphs.end());
  ASSERT_EQ(glyphs.size(), 6u);
  const float left = 1285 - 16 * 7;
  EXPECT_EQ(glyphs[0].first, left);
  EXPECT_EQ(glyphs[1].first, left + 14);
  EXPECT_EQ(glyphs[4].first, left + 14 * 5) << "the space moved the pen";
  // '4' (52): column 4.
  EXPECT_FLOAT_EQ(glyphs[0].second, (4 * 16 + 0.5f) / 256);
  gfx::SysFontTexture_Release();
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  DrawNetPingStatusLine(text);
  EXPECT_EQ(QueuedQuads(), 0) << "no font and no bar sheet: nothing";
}

// The bar as a player sees it at the lower right of a matchmaking battle,
// from the demo data set's system sheets and fixed font: a 212 ms round
// trip, 14 ms of jitter, 3 % lost and 2 frames of delay, over a grey-blue
// backdrop where the battle would be. It must match its reference picture
// beside this test (quarter size); after a meant change, rewrite it and
// look at it before committing:
//   GFX_WRITE_REFERENCE=1 build/test/tests/online/online_tests --gtest_filter='NetPingLineTest.ThePingBar*'
TEST_F(NetPingLineTest, ThePingBarOfAMatchmakingBattle) {
  gfx::DemoDataRoot demo;
  scene::SysWindowTextures_Load();
  gfx::SysFontTexture_Load();
  ASSERT_TRUE(gfx::SysFontTexture_IsLoaded());
  NetOnlineMode = 1;
  ASSERT_NE(NetPingBarSheet(NetOnlineMode), nullptr);
  gfx::CDrawList::Reset(gfx::GetDefaultDrawList());
  gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, 0xFF304060u, 0xFF304060u, 0xFF506070u, 0xFF506070u, 0, 0);
  DrawNetPingStatusLine(NetPingStatusText(212, 14, 3, 2));
  const std::vector<uint32_t> shot = RenderScreen();
  EXPECT_EQ(gfx::CompareWithReference(gfx::QuarterSize(shot), std::string(GAME_SOURCE_DIR) + "/tests/online/data/net_ping_bar.png"), 0);
  ResetNetOnlineState();
  gfx::SysFontTexture_Release();
  scene::SysWindowTextures_Release();
}

}  // namespace
