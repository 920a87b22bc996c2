/*
 * Fills a fighter's two skill lists, saves the fighter to a byte image, resets it, then loads the
 * image to show that reset empties both lists and loading refills them.
 */
#include "battle/objects/skill_buffer.h"

#include <gtest/gtest.h>

#include "battle/records/battle_state_stream.h"
#include "battle/objects/chara_data.h"
#include "battle/chara_state_image.h"
#include "battle/battle_state.h"

using namespace battle;

namespace {

TEST(SkillBufferTest, FighterResetReleasesBothAndTheImageCarriesThem) {
  PLAYER_DATA& f = BtlState().PlayerData[9];
  f.ReleaseAll();
  f.exist = 1;
  SkillBuffer_AddMoveName(&f, "Mv_A");
  SkillBuffer_AddMoveName(&f, "Mv_B");
  // A repeated name adds no second entry, so the list restored below holds two names, in
  // first-added order.
  SkillBuffer_AddMoveName(&f, "Mv_A");
  f.skill_pat.Add({7, -1});
  std::vector<uint8_t> image(1 << 16);
  BtlStateWriter w(image.data(), image.size());
  const size_t n = PLAYER_DATA_SaveState(w, f);
  ASSERT_GT(n, 0u);
  f.Reset(0);
  EXPECT_TRUE(f.skill_str.Empty());
  EXPECT_TRUE(f.skill_pat.Empty());
  BtlStateReader r(image.data(), n);
  // The load must consume exactly the n bytes saved.
  ASSERT_EQ(PLAYER_DATA_LoadState(r, &f), n);
  EXPECT_EQ(f.skill_str.items, (std::vector<std::string>{"Mv_A", "Mv_B"}));
  EXPECT_TRUE(f.skill_pat.Contains({7, -1}));
  // The fighter lives in the shared battle state, so its lists would outlast this test.
  f.ReleaseAll();
  f.exist = 0;
}

}  // namespace
