// The fighters' aura records: which fighter has one, what a script's set
// stores, the pulse and the end of a timed glow, and the record in the
// fighter's block of the state image (its 100-byte form).
#include "battle/objects/pc_aura_effect.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "battle/records/battle_state_stream.h"
#include "battle/objects/chara_data.h"
#include "battle/chara_state_image.h"
#include "core/byte_order.h"
#include "battle/battle_state.h"

using namespace core;
using namespace battle;

namespace {

class PcAuraEffectTest : public ::testing::Test {
 protected:
  // Only fighters 1 and 4 exist (a battle earlier in the process may have
  // left others).
  void SetUp() override {
    for (int i = 0; i <= 4; ++i) {
      BtlState().PlayerData[i].ReleaseAll();
      BtlState().PlayerData[i].exist = i == 1 || i == 4 ? 1 : 0;
    }
  }
  void TearDown() override {
    for (int i = 0; i <= 4; ++i) {
      BtlState().PlayerData[i].ReleaseAll();
      BtlState().PlayerData[i].exist = 0;
    }
    for (PcAuraEffect& a : BtlState().PcAuraEffect) {
      a.Reset();
      a.owner = nullptr;
    }
  }
};

TEST_F(PcAuraEffectTest, TheFirstFourFighterSlotsHaveOneRecordEach) {
  EXPECT_EQ(PcAuraEffect_Get(0), &BtlState().PcAuraEffect[0]);
  EXPECT_EQ(PcAuraEffect_Get(3), &BtlState().PcAuraEffect[3]);
  EXPECT_EQ(PcAuraEffect_Get(4), nullptr);
  EXPECT_EQ(PcAuraEffect_Get(-1), nullptr);
  PcAuraEffect_AttachFighters(BtlState());
  EXPECT_EQ(BtlState().PlayerData[1].aura, &BtlState().PcAuraEffect[1]);
  EXPECT_EQ(BtlState().PcAuraEffect[1].owner, &BtlState().PlayerData[1]);
  EXPECT_EQ(BtlState().PlayerData[0].aura, nullptr);  // no fighter there
  EXPECT_EQ(BtlState().PlayerData[4].aura, nullptr);  // beyond the four records
  EXPECT_EQ(PcAuraEffect_ForFighter(BtlState(), &BtlState().PlayerDataSpare), nullptr);
  BtlState().PlayerData[1].ReleaseAll();
  EXPECT_EQ(BtlState().PlayerData[1].aura, nullptr);
  EXPECT_EQ(BtlState().PcAuraEffect[1].owner, nullptr);
}

TEST_F(PcAuraEffectTest, SetFillsTheRecordAndStepsItOnce) {
  PcAuraEffect& a = BtlState().PcAuraEffect[2];
  PcAuraEffectRequest r;
  r.type = 2;
  r.time = 120;
  r.priority_type = 1;
  r.power = 3.5f;
  r.blend = 1;
  r.delay = 60;
  r.colour = 0x80FF0000u;
  r.colour_b = 0xFF0000FFu;
  r.chara_colour = 0x00336699u;
  ASSERT_EQ(PcAuraEffect_Set(&a, r), 1);
  EXPECT_EQ(a.type, 2);
  EXPECT_EQ(a.priority_type, 1);
  EXPECT_EQ(a.blend, 1);
  EXPECT_EQ(a.count, 1);  // stepped once
  EXPECT_FLOAT_EQ(a.colour[0], 128.0f / 255.0f);
  EXPECT_FLOAT_EQ(a.colour[1], 1.0f);
  EXPECT_FLOAT_EQ(a.colour_b[3], 1.0f);
  EXPECT_FLOAT_EQ(a.chara_colour[0], 1.0f);  // the character colour is always opaque
  EXPECT_FLOAT_EQ(a.chara_colour[2], 0x66 / 255.0f);
  // At count 0 the pulse is 1: all of colour B.
  EXPECT_EQ(a.current_colour, 0xFF0000FFu);
  EXPECT_FLOAT_EQ(a.current_power, 3.5f);  // type 2 keeps the power steady

  r.type = -1;
  EXPECT_EQ(PcAuraEffect_Set(&a, r), 0);
  EXPECT_EQ(a.type, -1);
  EXPECT_EQ(a.priority, 349);
  EXPECT_EQ(PcAuraEffect_Set(nullptr, r), 0);
  EXPECT_EQ(PcAuraEffect_Clear(nullptr), 0);
}

TEST_F(PcAuraEffectTest, PulseFallsToZeroAtHalfPeriodAndATimedGlowEnds) {
  PcAuraEffect& a = BtlState().PcAuraEffect[2];
  PcAuraEffectRequest r;
  r.type = 1;
  r.time = 120;
  r.power = 2.0f;
  PcAuraEffect_Set(&a, r);
  while (a.count < 31) PcAuraEffect_Update(&a);  // the step of count 30 was the last
  EXPECT_FLOAT_EQ(a.pulse, 0.0f);
  EXPECT_FLOAT_EQ(a.current_power, 0.0f);
  while (a.count < 61) PcAuraEffect_Update(&a);
  EXPECT_FLOAT_EQ(a.pulse, 1.0f);
  while (a.count < 120) PcAuraEffect_Update(&a);
  EXPECT_EQ(a.type, 1);
  PcAuraEffect_Update(&a);
  EXPECT_EQ(a.type, -1);
}

// A glow that ended on its own leaves its count, colour and pulse behind;
// the next round (or battle) starts from a fresh record, saved as one.
TEST_F(PcAuraEffectTest, ARoundStartsWithAFreshRecord) {
  PcAuraEffect_AttachFighters(BtlState());
  PcAuraEffect& a = BtlState().PcAuraEffect[1];
  PcAuraEffectRequest r;
  r.type = 1;
  r.time = 10;
  r.colour = 0xFF123456u;
  PcAuraEffect_Set(&a, r);
  while (a.type != -1) PcAuraEffect_Update(&a);
  PcAuraEffect fresh;
  fresh.Reset();
  uint8_t left[kPcAuraEffectSavedBytes], want[kPcAuraEffectSavedBytes];
  PcAuraEffect_SaveState(a, left);
  PcAuraEffect_SaveState(fresh, want);
  EXPECT_NE(std::memcmp(left, want, sizeof left), 0);
  PcAuraEffect_AttachFighters(BtlState());
  PcAuraEffect_SaveState(a, left);
  EXPECT_EQ(std::memcmp(left, want, sizeof left), 0);
  EXPECT_EQ(a.owner, &BtlState().PlayerData[1]);
  EXPECT_FLOAT_EQ(a.pulse, 0.0f);
}

TEST_F(PcAuraEffectTest, SavedFormIs100BytesInItsOrder) {
  PcAuraEffect a;
  a.Reset();
  a.count = 7;
  a.type = 3;
  a.delay = 40;
  a.power = 1.25f;
  a.current_colour = 0x11223344u;
  a.priority = 338;
  a.pulse = 0.5f;
  a.chara_colour[3] = 0.75f;
  uint8_t form[kPcAuraEffectSavedBytes];
  PcAuraEffect_SaveState(a, form);
  EXPECT_EQ(GetBe32(form), 7u);
  EXPECT_EQ(GetBe32(form + 4), 3u);
  EXPECT_EQ(GetBe32(form + 16), 40u);
  float f;
  std::memcpy(&f, form + 20, 4);
  EXPECT_EQ(f, 1.25f);
  EXPECT_EQ(GetBe32(form + 28), 0x11223344u);
  EXPECT_EQ(GetBe32(form + 32), 338u);
  std::memcpy(&f, form + 44, 4);
  EXPECT_EQ(f, 0.5f);
  std::memcpy(&f, form + 96, 4);
  EXPECT_EQ(f, 0.75f);
  PcAuraEffect back;
  PcAuraEffect_LoadState(&back, form);
  uint8_t again[kPcAuraEffectSavedBytes];
  PcAuraEffect_SaveState(back, again);
  EXPECT_EQ(std::memcmp(form, again, sizeof form), 0);
}

TEST_F(PcAuraEffectTest, TheRecordTravelsInTheFightersBlock) {
  PcAuraEffect_AttachFighters(BtlState());
  PLAYER_DATA& f = BtlState().PlayerData[1];
  PcAuraEffectRequest r;
  r.type = 3;
  r.power = 4.0f;
  r.colour = 0xFF00FF00u;
  PcAuraEffect_Set(f.aura, r);
  for (int i = 0; i < 9; ++i) PcAuraEffect_Update(f.aura);
  std::vector<uint8_t> image(1 << 16);
  BtlStateWriter w(image.data(), image.size());
  ASSERT_GT(PLAYER_DATA_SaveState(w, f), 0u);
  image.resize(w.size());
  const PcAuraEffect saved = *f.aura;

  PcAuraEffect_Clear(f.aura);
  f.aura = nullptr;  // a fighter that lost its link gets its own record back
  BtlStateReader rd(image.data(), image.size());
  ASSERT_EQ(PLAYER_DATA_LoadState(rd, &f), image.size());
  ASSERT_EQ(f.aura, &BtlState().PcAuraEffect[1]);
  EXPECT_EQ(f.aura->count, saved.count);
  EXPECT_EQ(f.aura->type, 3);
  EXPECT_EQ(f.aura->current_colour, saved.current_colour);
  EXPECT_EQ(f.aura->current_power, saved.current_power);

  // A fighter beyond the four reads the form and keeps no record.
  PLAYER_DATA& other = BtlState().PlayerData[4];
  BtlStateReader rd2(image.data(), image.size());
  ASSERT_EQ(PLAYER_DATA_LoadState(rd2, &other), image.size());
  EXPECT_EQ(other.aura, nullptr);

  // An image without a record takes the link away.
  f.aura = nullptr;
  std::vector<uint8_t> bare(1 << 16);
  BtlStateWriter w2(bare.data(), bare.size());
  ASSERT_GT(PLAYER_DATA_SaveState(w2, f), 0u);
  bare.resize(w2.size());
  EXPECT_EQ(image.size(), bare.size() + kPcAuraEffectSavedBytes);
  f.aura = &BtlState().PcAuraEffect[1];
  BtlStateReader rd3(bare.data(), bare.size());
  ASSERT_EQ(PLAYER_DATA_LoadState(rd3, &f), bare.size());
  EXPECT_EQ(f.aura, nullptr);
}

}  // namespace
