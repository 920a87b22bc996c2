// The vector table reader and the motion records' saved form.
#include "battle/data/vector_table.h"

#include <gtest/gtest.h>

#include <string>

#include "core/script_host.h"

using namespace core;
using namespace battle;

namespace {

// Each test gets its own table and script machine, so nothing read in one test reaches another.
// Only the load test further down works on the table shared by the process.
class VectorTableTest : public ::testing::Test {
protected:
  CBtlVectorTable table;
  CSquirrel vm{1024};
  // A failed ASSERT returns from Read alone; the calling test carries on after it.
  void Read(const char *text) { ASSERT_TRUE(table.ReadText(&vm, text)); }
};

// Numbers past any sensible table (a typo) are left out instead of sizing
// the arrays by them; values that are no numbers take their defaults.
TEST_F(VectorTableTest, OutOfRangeAndNonNumericValuesTakeDefaults) {
  // The first value of a row is its number, and the array is sized by the highest number kept plus
  // one. With 2000000000 left out, row 1 gives a size of 2, and the statuses follow the same rule.
  Read("VectorList <- { Tbl = [[2000000000, 1, 2, 3, 4], [1, 5, 6, 7, 8]], SetTbl = [\n"
       "  { number = 1500000000, name = \"huge\" },\n"
       "  { number = 1, name = \"typed\", prio_vector = \"high\", tbl = [ { vector_num = \"one\" } ] } ] }");
  const BTLVECTORSET &set = *table.GetSet();
  EXPECT_EQ(set.rows.size(), 2u);
  ASSERT_EQ(set.statuses.size(), 2u);
  EXPECT_EQ(set.statuses[1].name, "typed");
  EXPECT_EQ(set.statuses[1].prio, 100);
  ASSERT_EQ(set.statuses[1].steps.size(), 1u);
  EXPECT_EQ(set.statuses[1].steps[0].vector_num, 0);
}

TEST_F(VectorTableTest, OnlyVectorListGivesEmptyStopsAndBuiltInMarks) {
  Read("VectorList <- { Tbl = [[2, 10, 20, 30, 40]], SetTbl = [] }");
  EXPECT_EQ(table.GetHitStops()->count, 0);
  const CBtlHitMarkList &marks = *table.GetHitMarks();
  // With no HitMarkList in the script the 26 built-in marks are used, one of which, entry 14, has
  // an empty word.
  ASSERT_EQ(marks.entries.size(), 26u);
  EXPECT_EQ(marks.entries[0].word, "Eff_Hit_PunchA");
  EXPECT_EQ(marks.entries[14].word, "");
  EXPECT_EQ(marks.entries[25].word, "Eff_Hit_ThrustC");
  EXPECT_EQ(marks.entries[25].word_pattern, -1);
  EXPECT_EQ(marks.guard.word, "Eff_Hit_Guard");
  EXPECT_EQ(marks.guard_ex.word, "Eff_Hit_GuardEx");
  EXPECT_EQ(marks.counter_hit.word, "Eff_Hit_Counter");
  // Rows keep their numbers; the file's y speed moves to the third word.
  const BTLVECTORSET &set = *table.GetSet();
  // Only row 2 is given, so rows 0 and 1 are there as fillers and row 0 reads as zeros.
  ASSERT_EQ(set.rows.size(), 3u);
  EXPECT_EQ(set.rows[0].words[0], 0);
  const int32_t want[6] = {10, 30, 20, 40, 0, 0};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(set.rows[2].words[i], want[i]) << i;
  EXPECT_TRUE(set.statuses.size() == 1u); // an empty SetTbl still sizes one
}

TEST_F(VectorTableTest, ListWithoutCounterHitFallsBackToBuiltIn) {
  // The file's marks are used as a whole or not at all: lacking CounterHit, even the valid List
  // entry "W" is discarded and all 26 built-in marks return.
  Read("HitMarkList <- { List = [{name = \"a\", word = \"W\"}], Guard = {}, "
       "GuardEx = {} }");
  ASSERT_EQ(table.GetHitMarks()->entries.size(), 26u);
  EXPECT_EQ(table.GetHitMarks()->guard.word, "Eff_Hit_Guard");
}

TEST_F(VectorTableTest, FileMarksStayWhenComplete) {
  // An empty table is enough for a key to count as present. A null in List still takes up its
  // number, so later marks would not shift, and an entry without a name gets the placeholder.
  Read("HitMarkList <- { List = [{word = \"W\", limit = 3, wordex = \"X\"}, "
       "null], Guard = {word = \"G\"},"
       " GuardEx = {}, CounterHit = {} }");
  const CBtlHitMarkList &m = *table.GetHitMarks();
  ASSERT_EQ(m.entries.size(), 2u);
  EXPECT_EQ(m.entries[0].name, "XXXXXXXXX");
  EXPECT_EQ(m.entries[0].limit, 3);
  EXPECT_EQ(m.entries[0].wordex, "X");
  EXPECT_EQ(m.entries[1].word, "");
  EXPECT_EQ(m.guard.word, "G");
}

TEST_F(VectorTableTest, HitStopsNumberByPresence) {
  // Each stop present takes the next number: Light 0, Heavy 1, None 2, then the EX entries 3 and
  // 4. Unlike in the mark list, a null takes no number here, so the count is 5.
  Read("HitStopList <- { Light = {value = 4}, Heavy = {value = 9, name = "
       "\"big\"}, None = {},"
       " EX = [{value = 30}, null, {value = 31, countervalue = 7}] }");
  const CBtlHitStopList &s = *table.GetHitStops();
  ASSERT_EQ(s.count, 5);
  EXPECT_STREQ(s.entries[0].name, "Light");
  EXPECT_STREQ(s.entries[1].name, "big"); // Heavy is 1 without Middle
  EXPECT_EQ(s.entries[1].value, 9);
  EXPECT_STREQ(s.entries[2].name, "None");
  EXPECT_STREQ(s.entries[3].name, "XXX");
  // Without a countervalue it is derived from the value, here 11 from 9. A given one is used as it
  // stands, even when it is below the value, as 7 is below 31.
  EXPECT_EQ(HitStop_CounterValue(s.entries[1]), 11);
  EXPECT_EQ(HitStop_CounterValue(s.entries[4]), 7);
}

TEST_F(VectorTableTest, TooManyHitStopsAreDroppedNotOverrun) {
  Read("local ex = []; for (local i = 0; i < 40; ++i) ex.append({value = i}); "
       "HitStopList <- { EX = ex }");
  EXPECT_EQ(table.GetHitStops()->count, CBtlHitStopList::kMaxEntries);
}

TEST_F(VectorTableTest, StatusesAndSteps) {
  Read(R"(VectorList <- { Tbl = [], SetTbl = [
    { number = 3, name = "first" },
    { number = -1, name = "dropped" },
    { number = 3, name = "later", ukemitime = 12, reflexhit_vector = 10005, tbl = [
      { flags = ["down", "nope", 5], flag_boundwall = true, hit_pattern = "Pat", guard_pattern = 2.5 },
      { ukemitime = 4, vector_num = 7, hit_pattern = 40 },
      7 ] },
    { name = 1 } ] })");
  const BTLVECTORSET &set = *table.GetSet();
  // The highest number is 3, hence four slots. The later of the two entries numbered 3 replaces
  // the first, and neither the negative number nor the entry without a number adds a slot.
  ASSERT_EQ(set.statuses.size(), 4u);
  const BTLVECTORSTATUS *skipped = table.GetStatus(0);
  ASSERT_NE(skipped, nullptr);
  // A slot the file skips has priority 0, while an entry that is given without one gets 100.
  EXPECT_EQ(skipped->prio, 0);
  EXPECT_EQ(skipped->counter_hit, -1);
  const BTLVECTORSTATUS *s = table.GetStatus(3);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->name, "later");
  EXPECT_EQ(s->prio, 100);
  EXPECT_EQ(s->reflex_hit, 10005);
  ASSERT_EQ(s->steps.size(), 3u);
  // Two bits are set, one by "down" and one by flag_boundwall; the unknown word and the number in
  // the list add nothing.
  EXPECT_EQ(s->steps[0].flags, 0x801u);
  // A pattern written as text goes to the name field and an integer to the number field. The
  // fraction 2.5 is neither and leaves 0.
  EXPECT_EQ(s->steps[0].hit_pattern_name, "Pat");
  EXPECT_EQ(s->steps[0].guard_pattern, 0);
  // A step takes the status's ukemitime of 12 unless it has its own, as the next step does with 4.
  EXPECT_EQ(s->steps[0].ukemi_time, 12);
  EXPECT_EQ(s->steps[1].ukemi_time, 4);
  EXPECT_EQ(s->steps[1].hit_pattern, 40);
  // The bare 7 in tbl is no table, yet it keeps its place as a step made of defaults.
  EXPECT_EQ(s->steps[2].vector_type, 1);
  EXPECT_EQ(s->steps[2].return_value, 100);
  EXPECT_EQ(s->steps[2].ground_ukemi_num, -1);
  EXPECT_TRUE(table.TestStepFlag(3, 0, kVecFlag_Down));
  // A step past the end answers 10000, which differs from the 100 of a default step.
  EXPECT_EQ(table.GetStepReturnValue(3, 9), 10000);
  EXPECT_EQ(table.GetStepRow(3, 1), nullptr); // row 7 does not exist
  EXPECT_EQ(table.GetStatus(kNoVector), nullptr);
  EXPECT_EQ(table.GetStatus(4), nullptr);
  EXPECT_EQ(table.GetStatus(2)->name, "");
}

TEST_F(VectorTableTest, BrokenScriptKeepsNothingAndSaysSo) {
  EXPECT_FALSE(table.ReadText(&vm, "VectorList <- {"));
  EXPECT_FALSE(table.IsLoaded());
  // A script that runs but defines none of the lists counts as loaded, with empty tables; only a
  // script error leaves the table unloaded.
  Read("local nothing = 0;");
  EXPECT_TRUE(table.IsLoaded());
  EXPECT_TRUE(table.GetSet()->rows.empty());
}

TEST(VectorTableLoad, MissingFileKeepsTheTableInForce) {
  // The shared table is released first, so the null pointer afterwards shows that a failed load
  // puts nothing in its place.
  VectorTable_Release();
  EXPECT_FALSE(VectorTable_Load("data/NoSuchVectorTable.txt"));
  EXPECT_EQ(BtlVectorTable(), nullptr);
}

TEST(VectorSave, MotionRecordAndBoundRecord) {
  uint8_t buf[32] = {};
  CHARA_VECTOR_SET v;
  v.words[4] = 77; // in-force words alone are not saved
  EXPECT_EQ(VectorValue_Save(v, buf), 1);
  EXPECT_EQ(buf[0], 0);
  CHARA_VECTOR_SET back;
  back.words[5] = 9;
  // Loading the one-byte form clears the whole record, so the 9 set before does not survive.
  EXPECT_EQ(VectorValue_Load(&back, buf), 1);
  EXPECT_EQ(back.words[5], 0);
  v.words[1] = -2;
  // The full form is a flag byte and six words of four bytes, 1 + 24 = 25. Word 1 fills bytes 5 to
  // 8 with the high byte first, so the 0xFE of -2 is at byte 8.
  EXPECT_EQ(VectorValue_Save(v, buf), 25);
  EXPECT_EQ(buf[8], 0xFE);
  EXPECT_EQ(VectorValue_Load(&back, buf), 25);
  EXPECT_EQ(back.words[1], -2);
  EXPECT_EQ(back.words[4], 77);

  CHARA_BOUND_REC r;
  r.words[0] = 5;
  // Here the active flag decides, not the words: the 5 is left out while active is 0. When active,
  // the form takes 1 + 4 * 4 = 17 bytes.
  EXPECT_EQ(BoundRec_Save(r, buf), 1);
  r.active = 1;
  r.words[3] = 0x01020304;
  EXPECT_EQ(BoundRec_Save(r, buf), 17);
  EXPECT_EQ(buf[13], 1);
  CHARA_BOUND_REC rb;
  EXPECT_EQ(BoundRec_Load(&rb, buf), 17);
  EXPECT_EQ(rb.words[3], 0x01020304);
}

} // namespace
