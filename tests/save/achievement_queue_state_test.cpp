// The deferred achievement queue's block of the battle state image: what a
// rollback or a slot load takes back.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "save/achievement_queue.h"

using namespace save;

namespace {

using QueueImage = std::vector<uint8_t>;

class AchievementQueueStateTest : public ::testing::Test {
 protected:
  void SetUp() override { AchievementQueue_Reset(); }
  void TearDown() override { AchievementQueue_Reset(); }

  static QueueImage Save() {
    QueueImage image(4096);
    const int32_t n = AchievementQueue_SaveState(image.data(), image.size());
    image.resize(static_cast<size_t>(n));
    return image;
  }
};

TEST_F(AchievementQueueStateTest, EmptyQueueIsItsTwoCounts) {
  EXPECT_EQ(Save(), QueueImage(8, 0));
}

TEST_F(AchievementQueueStateTest, EntriesComeBackAsTheyWere) {
  AchievementQueue_Push(AchievementQueueEntry::kSet, 4, 1234);
  AchievementQueue_Push(AchievementQueueEntry::kAdd, 7, -2);
  AchievementQueue_Step();
  AchievementQueue_ClearEntry(&AchievementQueue()[0]);  // a free slot keeps its kind
  AchievementQueue()[1].value2 = 99;
  const QueueImage image = Save();
  ASSERT_EQ(image.size(), 8u + 2u * 19u);
  EXPECT_EQ(image[3], 2);  // N
  EXPECT_EQ(image[7], 0);  // F: free slots are the inactive entries
  // Entry 1: active, kind 3, index 7, value -2, delay 59, value2 99.
  const uint8_t want[19] = {1, 0, 0, 0, 3, 0, 0, 0, 7, 0xFF, 0xFF, 0xFF, 0xFE, 0, 59, 0, 0, 0, 99};
  EXPECT_EQ(QueueImage(image.begin() + 27, image.end()), QueueImage(std::begin(want), std::end(want)));

  AchievementQueue_Reset();
  AchievementQueue_Push(AchievementQueueEntry::kUnlock, 1, 0);
  ASSERT_EQ(AchievementQueue_CheckState(image.data(), image.size()), static_cast<int32_t>(image.size()));
  ASSERT_EQ(AchievementQueue_LoadState(image.data(), image.size()), static_cast<int32_t>(image.size()));
  ASSERT_EQ(AchievementQueue().size(), 2u);
  EXPECT_EQ(AchievementQueue()[0].active, 0);
  EXPECT_EQ(AchievementQueue()[0].kind, AchievementQueueEntry::kSet);
  EXPECT_EQ(AchievementQueue()[1].delay, 59);
  EXPECT_EQ(AchievementQueue()[1].value, -2);
  EXPECT_EQ(Save(), image);
}

TEST_F(AchievementQueueStateTest, ShortImagesAndRoomAreRefused) {
  AchievementQueue_Push(AchievementQueueEntry::kIncrement, 2, 0);
  const QueueImage image = Save();
  QueueImage out(image.size() - 1);
  EXPECT_EQ(AchievementQueue_SaveState(out.data(), out.size()), 0);
  for (size_t len = 0; len < image.size(); ++len) {
    const QueueImage prefix(image.begin(), image.begin() + static_cast<long>(len));
    EXPECT_EQ(AchievementQueue_CheckState(prefix.data(), prefix.size()), 0) << len;
    EXPECT_EQ(AchievementQueue_LoadState(prefix.data(), prefix.size()), 0) << len;
  }
  EXPECT_EQ(Save(), image) << "a refused load changed the queue";
  // Counts far beyond the bytes there.
  QueueImage huge = image;
  huge[0] = 0x7F;
  EXPECT_EQ(AchievementQueue_LoadState(huge.data(), huge.size()), 0);
  huge = image;
  huge[4] = 0xFF;
  EXPECT_EQ(AchievementQueue_LoadState(huge.data(), huge.size()), 0);
}

TEST_F(AchievementQueueStateTest, SavedFreeSlotIndicesArePassedOver) {
  AchievementQueue_Push(AchievementQueueEntry::kIncrement, 2, 0);
  const QueueImage image = Save();
  // The same entry behind a free-slot list of two indices.
  QueueImage with_free(image.begin(), image.begin() + 8);
  with_free[7] = 2;
  for (int i = 0; i < 8; ++i) with_free.push_back(static_cast<uint8_t>(i == 3 ? 5 : 0));
  with_free.insert(with_free.end(), image.begin() + 8, image.end());
  AchievementQueue_Reset();
  ASSERT_EQ(AchievementQueue_LoadState(with_free.data(), with_free.size()), static_cast<int32_t>(with_free.size()));
  EXPECT_EQ(Save(), image);
}

TEST_F(AchievementQueueStateTest, DelayOutsideSixteenBitsFailsTheSave) {
  AchievementQueue_Push(AchievementQueueEntry::kIncrement, 2, 0);
  AchievementQueue()[0].delay = 40000;
  QueueImage out(4096);
  EXPECT_EQ(AchievementQueue_SaveState(out.data(), out.size()), 0);
}

}  // namespace
