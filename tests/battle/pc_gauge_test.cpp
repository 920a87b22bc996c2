// The character special gauge: what a frame reads from the fighter's player
// variables, its events, and its image in the fighter's block.
#include "battle/pc_gauge.h"

#include <gtest/gtest.h>

#include <vector>

#include "battle/chara_state_image.h"
#include "battle/battle_state.h"

using namespace battle;

namespace {

class PcGaugeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (PLAYER_DATA* f : {&fighter(), &other()}) {
      f->ReleaseAll();
      f->exist = 1;
    }
    fighter().side = 1;
    ASSERT_TRUE(PcGauge_Set(&fighter(), kPcGaugeTypeMarvek, 321));
    gauge = dynamic_cast<CBtlPCGauge_Marvek*>(fighter().pc_gauge);
    ASSERT_NE(gauge, nullptr);
  }
  void TearDown() override {
    for (PLAYER_DATA* f : {&fighter(), &other()}) {
      f->ReleaseAll();
      f->exist = 0;
    }
  }
  static PLAYER_DATA& fighter() { return BtlState().PlayerData[8]; }
  static PLAYER_DATA& other() { return BtlState().PlayerData[9]; }
  void Values(int32_t empty, int32_t high, int32_t value, int32_t code) {
    int32_t* pp = fighter().script_values;
    pp[0] = empty;
    pp[1] = high;
    pp[2] = value;
    pp[3] = code;
  }
  std::vector<uint8_t> Save(const PLAYER_DATA& f) {
    std::vector<uint8_t> b(1 << 16);
    BtlStateWriter w(b.data(), b.size());
    EXPECT_GT(PLAYER_DATA_SaveState(w, f), 0u);
    b.resize(w.size());
    return b;
  }
  CBtlPCGauge_Marvek* gauge = nullptr;
};

TEST_F(PcGaugeTest, SetUpAndOneFrame) {
  EXPECT_EQ(gauge->GetKind(), 2);
  EXPECT_EQ(gauge->side, 1);
  EXPECT_EQ(gauge->priority, 321);
  EXPECT_EQ(gauge->owner, &fighter());
  Values(3, 2, 20, 0);
  gauge->Update();
  EXPECT_EQ(gauge->empty_pips, 3);
  EXPECT_EQ(gauge->highlighted_pips, 2);
  EXPECT_EQ(gauge->value, 20);
  EXPECT_EQ(gauge->blink_counter, 1);
  EXPECT_EQ(gauge->marker_shown, 0);  // only during its move
  fighter().move.name = kPcGaugeMarkerMove;
  gauge->Update();
  EXPECT_EQ(gauge->marker_shown, 1);
  // At the limit the marker stays hidden even in that move.
  Values(3, 2, 59, 0);
  gauge->Update();
  EXPECT_EQ(gauge->marker_shown, 0);
  // Another type, or none, takes the gauge away.
  EXPECT_TRUE(PcGauge_Set(&fighter(), 0, 321));
  EXPECT_EQ(fighter().pc_gauge, nullptr);
  EXPECT_FALSE(PcGauge_Set(nullptr, kPcGaugeTypeMarvek, 321));
}

TEST_F(PcGaugeTest, TheRedEventRunsUntilTheValueReturnsToZero) {
  Values(0, 0, 30, 100);
  gauge->Update();
  EXPECT_EQ(gauge->event, kPcGaugeEventRed);
  EXPECT_EQ(gauge->event_value, 30);
  EXPECT_EQ(gauge->event_frames, 1);
  Values(0, 0, 40, 0);
  for (int i = 0; i < 50; ++i) gauge->Update();
  EXPECT_EQ(gauge->event, kPcGaugeEventRed);
  EXPECT_EQ(gauge->event_frames, 51);
  EXPECT_EQ(gauge->event_value, 30);
  Values(0, 0, 0, 0);
  gauge->Update();
  EXPECT_EQ(gauge->event, 0);
  Values(0, 0, 5, 10);
  gauge->Update();
  EXPECT_EQ(gauge->event, kPcGaugeEventFlash);
}

TEST_F(PcGaugeTest, ImageIsAPresenceByteAnd76Bytes) {
  Values(3, 2, 20, 100);
  gauge->Update();
  gauge->SetOffsetX(-4);
  gauge->marker_shown = 1;
  const std::vector<uint8_t> with = Save(fighter());
  fighter().pc_gauge = nullptr;
  const std::vector<uint8_t> without = Save(fighter());
  fighter().pc_gauge = gauge;
  EXPECT_EQ(with.size(), without.size() + 76);

  // A fighter without a gauge gets the saved one back (with its owner), and
  // every word of it.
  BtlStateReader r(with.data(), with.size());
  ASSERT_EQ(PLAYER_DATA_LoadState(r, &other()), with.size());
  auto* back = dynamic_cast<CBtlPCGauge_Marvek*>(other().pc_gauge);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->owner, &other());
  auto words = [](const CBtlPCGauge_Marvek& g) {
    return std::vector<int32_t>{g.pip_count, g.value,        g.event,      g.event_value,      g.event_code,
                                g.marker_shown, g.empty_pips, g.highlighted_pips, g.side, g.priority, g.offset_x};
  };
  EXPECT_EQ(words(*back), words(*gauge));
  // A fighter whose gauge came after the saved frame loses it.
  BtlStateReader r2(without.data(), without.size());
  ASSERT_EQ(PLAYER_DATA_LoadState(r2, &other()), without.size());
  EXPECT_EQ(other().pc_gauge, nullptr);
}

TEST_F(PcGaugeTest, TheGaugeAloneTravelsTheSameWay) {
  Values(3, 2, 20, 100);
  gauge->Update();
  uint8_t block[128] = {};
  BtlStateWriter w(block, sizeof block);
  ASSERT_EQ(PcGauge_SaveState(w, fighter()), 77u);
  EXPECT_EQ(block[0], 1);
  BtlStateReader r(block, 77);
  ASSERT_EQ(PcGauge_LoadState(r, &other()), 77u);
  auto* back = dynamic_cast<CBtlPCGauge_Marvek*>(other().pc_gauge);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->value, gauge->value);
  EXPECT_EQ(back->owner, &other());
  // Without a gauge: the byte 0, which takes a loaded gauge away.
  BtlStateWriter w0(block, sizeof block);
  ASSERT_EQ(PcGauge_SaveState(w0, BtlState().PlayerData[10]), 1u);
  EXPECT_EQ(block[0], 0);
  BtlStateReader r0(block, 1);
  ASSERT_EQ(PcGauge_LoadState(r0, &other()), 1u);
  EXPECT_EQ(other().pc_gauge, nullptr);
  // A short block is refused.
  block[0] = 1;
  BtlStateReader short_block(block, 20);
  EXPECT_EQ(PcGauge_LoadState(short_block, &other()), 0u);
}

}  // namespace
