// The bound effect table and the character text table.
#include "battle/hits/bound_effect_table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "battle/objects/chara_data.h"
#include "battle/data/chara_string.h"
#include "battle/objects/effect_object.h"
#include "support/demo_battle.h"
#include "battle/battle_state.h"

using namespace battle;

namespace {

struct TestChara : CHARA_DATA {
  uint8_t GetExist() const override { return 1; }
  int32_t CheckEraseByEvent(battle::BtlObjectsState&, battle::CharaEraseEvent*) override { return 0; }
};

constexpr const char *kTable = R"(Chara_BoundEff_Table <- { Status = [
  null,
  { times = 300, effinterval = 4, effname = "Eff_Burn", colortype = 2, colorinterval = 10,
    color = [0xFF0000, 0x0000FF] },
  { effpos = 12, effname = "Ignored", color = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10] },
  { color = [null] },
  5 ] })";

TEST(BoundEffTable, ReadsEntries) {
  CPcBoundEff t;
  ASSERT_TRUE(t.LoadText(kTable));
  ASSERT_EQ(t.GetCount(), 5);
  EXPECT_EQ(t.GetEntry(0), nullptr);
  EXPECT_EQ(t.GetEntry(4), nullptr);
  const BoundEffEntry *burn = t.GetEntry(1);
  ASSERT_NE(burn, nullptr);
  EXPECT_EQ(burn->pattern, -1);
  EXPECT_EQ(burn->name, "Eff_Burn");
  const BoundEffEntry *fixed = t.GetEntry(2);
  EXPECT_EQ(fixed->pattern, 12);
  EXPECT_EQ(fixed->name, ""); // a pattern number wins over a name
  EXPECT_EQ(fixed->colour_count, 8);
  EXPECT_EQ(fixed->colours[7], 8);
  EXPECT_EQ(t.GetEntry(3)->colours[0], -1);
}

TEST(BoundEffTable, SelectStoresLowByteOfTimes) {
  CPcBoundEff t;
  ASSERT_TRUE(t.LoadText(kTable));
  TestChara c;
  t.Select(&c, 1);
  EXPECT_EQ(c.bound_eff_no, 1);
  EXPECT_EQ(c.bound_eff_count, 44); // 300 in 8 bits
  t.Select(&c, 5);                  // past the end: nothing
  EXPECT_EQ(c.bound_eff_no, 1);
  t.Select(&c, 4); // an empty slot: no steps
  EXPECT_EQ(c.bound_eff_no, 4);
  EXPECT_EQ(c.bound_eff_count, 0);
  EXPECT_EQ(t.Colour(&c, 0), -1);
}

TEST(BoundEffTable, Colours) {
  CPcBoundEff t;
  ASSERT_TRUE(t.LoadText(kTable));
  struct Case {
    int32_t index, count, frame;
    uint32_t want;
  } cases[] = {
      {1, 5, 0, 0xFFFF0000u},  // red
      {1, 5, 5, 0xFF7F007Fu},  // halfway to blue
      {1, 5, 15, 0xFF7F007Fu}, // halfway from blue back to red
      {1, 0, 5, 0xFFFFFFFFu},  // no steps left: none
      {0, 5, 5, 0xFFFFFFFFu},  // entry 0: none
      {2, 1, 99, 0xFF000001u}, // no interval: the first colour
      {3, 1, 0, 0xFFFFFFFFu},  // a null colour is all ones
  };
  for (const Case &c : cases)
    EXPECT_EQ(static_cast<uint32_t>(t.Colour(c.index, c.count, c.frame)),
              c.want)
        << c.index << " " << c.frame;
}

TEST(BoundEffTable, LoadFailures) {
  CPcBoundEff t;
  EXPECT_FALSE(t.LoadText("Chara_BoundEff_Table <- {"));
  EXPECT_FALSE(t.IsLoaded());
  EXPECT_FALSE(t.LoadText(
      "Chara_BoundEff_Table <- { NotUse = 1, Status = [{ times = 3 }] }"));
  EXPECT_EQ(t.GetCount(), 0);
  EXPECT_TRUE(t.LoadText("Other <- 1"));
  EXPECT_EQ(t.GetCount(), 0);
  EXPECT_FALSE(t.Load("./data/NoSuchBoundEff.txt"));
  TestChara c;
  t.Select(&c, 0);
  EXPECT_EQ(c.bound_eff_no, 0);
}

TEST(CharaString, EntriesAndReferences) {
  CBtlPcString s;
  const std::string long_value(600, 'x');
  // The INI reader splits lines at CR LF, as the data files are written.
  const std::string ini =
      "[data]\r\n000=zero\r\n007=seven\r\n003=\r\n010=" + long_value + "\r\n";
  s.LoadText(ini.c_str());
  ASSERT_EQ(s.GetCount(), 11);
  EXPECT_STREQ(s.Get(3), "");
  EXPECT_STREQ(s.Get(99), "");
  EXPECT_EQ(std::string(s.Get(10)).size(), CBtlPcString::kMaxLength);
  struct Case {
    const char *text;
    const char *want; // null: not a reference
  } cases[] = {
      {"@C7", "seven"},   {"@C", "zero"}, {"@C-1", nullptr},
      {"hello", nullptr}, {"@C5", ""},    {"@C99", ""},
  };
  for (const Case &c : cases) {
    const char *got = s.Resolve(c.text);
    if (c.want == nullptr)
      EXPECT_EQ(got, nullptr) << c.text;
    else {
      ASSERT_NE(got, nullptr) << c.text;
      EXPECT_STREQ(got, c.want) << c.text;
    }
  }
  s.Set(12, "twelve");
  EXPECT_STREQ(s.Resolve("@C12"), "twelve");
  s.Set(5000, "beyond the keys");
  EXPECT_EQ(s.GetCount(), 13);
  s.LoadText("[other]\r\n000=x\r\n");
  EXPECT_EQ(s.GetCount(), 0);
}

TEST(CharaString, UnknownCharacterReadsNothing) {
  CBtlPcString s;
  s.Set(0, "old");
  s.Load(-1);
  EXPECT_EQ(s.GetCount(), 0);
}

// The spawn step on a fighter of a demo battle (the common effect data is
// loaded): every interval-th count a spark of the entry's pattern, moving
// through stop time and falling through the floor, on the fighter; a name
// found in the common effect data spawns twice, a name not found nothing.
// The object pass counts the fighter's steps down while the battle runs.
TEST(BoundEffSpawn, SparksOnTheIntervalAndCountsDownInTheBattle) {
  DemoBattle b;
  ASSERT_TRUE(b.Start());
  CPcBoundEff t;
  ASSERT_TRUE(t.LoadText(R"(Chara_BoundEff_Table <- { Status = [ null,
    { times = 8, effinterval = 4, effpos = 1 },
    { times = 8, effname = "Eff_Hit_Guard" },
    { times = 8, effname = "Eff_NoSuchSpark" } ] })"));
  PLAYER_DATA *f = &BtlState().PlayerData[1];
  const auto live = [] {
    std::vector<PL_EFFECT *> out;
    int32_t cursor = -1;
    while (PL_EFFECT *e = EffectList_Next(&cursor))
      out.push_back(e);
    return out;
  };
  const size_t before = live().size();
  t.Select(f, 1);
  ASSERT_EQ(f->bound_eff_count, 8);
  EXPECT_EQ(t.SpawnStep(BtlState(), f), 1);
  std::vector<PL_EFFECT *> now = live();
  ASSERT_EQ(now.size(), before + 1);
  const PL_EFFECT *spark = now.back();
  EXPECT_EQ(spark->object_no, kObjectKindSharedData);
  EXPECT_EQ(spark->anim.pattern, 1);
  EXPECT_EQ(spark->object_flags & kSystemEffectFlags, kSystemEffectFlags);
  EXPECT_LE(std::abs(spark->pos_x - f->pos_x), 200 * 128) << "on the fighter";
  f->bound_eff_count = 7; // not on the interval: steps left to the next spark
  EXPECT_EQ(t.SpawnStep(BtlState(), f), 1);
  EXPECT_EQ(live().size(), before + 1);
  t.Select(f, 2);
  EXPECT_EQ(t.SpawnStep(BtlState(), f), 2);
  EXPECT_EQ(live().size(), before + 3);
  t.Select(f, 3);
  EXPECT_EQ(t.SpawnStep(BtlState(), f), -1);
  EXPECT_EQ(live().size(), before + 3);
  f->bound_eff_count = 0;
  EXPECT_EQ(t.SpawnStep(BtlState(), f), 0);

  // The demo table's entry 1 (60 steps) counts down one step a frame.
  BtlState().PcBoundEff.Select(f, 1);
  ASSERT_EQ(f->bound_eff_no, 1);
  ASSERT_EQ(f->bound_eff_count, 60);
  for (int i = 0; i < 10; ++i)
    b.Step(battle::FrameInput{});
  EXPECT_EQ(f->bound_eff_count, 50);
  // The pass's step on its own: one step fewer while active, nothing
  // without steps left or without an entry.
  EXPECT_TRUE(BoundEffect_IsActive(f));
  EXPECT_TRUE(BoundEffect_Step(BtlState(), f));
  EXPECT_EQ(f->bound_eff_count, 49);
  f->bound_eff_count = 0;
  EXPECT_FALSE(BoundEffect_IsActive(f));
  EXPECT_FALSE(BoundEffect_Step(BtlState(), f));
  EXPECT_EQ(f->bound_eff_count, 0);
  f->bound_eff_count = 5;
  f->bound_eff_no = 0;
  EXPECT_FALSE(BoundEffect_Step(BtlState(), f));
  EXPECT_EQ(f->bound_eff_count, 5);
  EXPECT_FALSE(BoundEffect_IsActive(nullptr));
}

} // namespace
