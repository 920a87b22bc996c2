// A fighter's skill buffers on their own: names held once, pattern pairs
// that conflict on their key.
#include "battle/objects/skill_buffer.h"

#include <gtest/gtest.h>

using namespace battle;

namespace {

// Add answers whether the name was taken in, so both an empty name and a repeated one give false
// and leave the size alone.
TEST(SkillBufferTest, NamesAreHeldOnceAndMatchedExactly) {
  CBtlPcSkillBuffer_Str names;
  EXPECT_FALSE(names.Add(""));
  EXPECT_TRUE(names.Add("Mv_Skill"));
  EXPECT_FALSE(names.Add("Mv_Skill")) << "a second Add of the same name";
  EXPECT_EQ(names.Size(), 1u);
  EXPECT_TRUE(names.Contains("Mv_Skill"));
  // One letter fewer and one more: neither a prefix nor a longer name may match.
  EXPECT_FALSE(names.Contains("Mv_Skil"));
  EXPECT_FALSE(names.Contains("Mv_Skill2"));
  EXPECT_FALSE(names.Contains(""));
  names.Release();
  EXPECT_FALSE(names.Contains("Mv_Skill"));
  // Release has to give the memory back as well, since a plain clear would keep the capacity.
  EXPECT_EQ(names.items.capacity(), 0u);
}

TEST(SkillBufferTest, PatternPairsConflictOnTheirKey) {
  CBtlPcSkillBuffer_PatSet pats;
  EXPECT_FALSE(pats.HasConflict({5, 2}));
  EXPECT_FALSE(pats.Contains({5, 1}));
  EXPECT_TRUE(pats.Add({5, 1}));
  // A conflict is the same key with a different second value. With {5, 1} held, {5, 2} conflicts,
  // {5, 1} itself does not, and {6, 2} has another key.
  EXPECT_TRUE(pats.HasConflict({5, 2}));
  EXPECT_FALSE(pats.HasConflict({5, 1}));
  EXPECT_FALSE(pats.HasConflict({6, 2}));
  EXPECT_TRUE(pats.ContainsKey(5));
  EXPECT_FALSE(pats.ContainsKey(1));
  EXPECT_FALSE(pats.Add({5, 1}));
  // Add refuses only an exact repeat. It does not check for conflicts, so callers that care must
  // ask HasConflict first.
  EXPECT_TRUE(pats.Add({5, 2}));
  ASSERT_EQ(pats.Size(), 2u);
  EXPECT_EQ(pats.items[0], (CBtlSkillBuf_PatSet{5, 1}));
  EXPECT_EQ(pats.items[1], (CBtlSkillBuf_PatSet{5, 2}));
}

}  // namespace
