#include "platform/single_instance.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>

#include "platform/threading.h"

namespace {

std::string TempDir() {
  char templ[] = "/tmp/vrk_instance_XXXXXX";
  return mkdtemp(templ);
}

TEST(SingleInstance, SecondStartIsRefusedAndRaisesTheFirst) {
  const std::string dir = TempDir();
  vrk::Event raised;
  std::atomic<int> knocks{0};
  vrk::SingleInstance first;
  ASSERT_EQ(first.Acquire(dir, "Game Name:1", [&] {
    ++knocks;
    raised.Set();
  }),
            vrk::InstanceResult::kFirst);

  vrk::SingleInstance second;
  EXPECT_EQ(second.Acquire(dir, "Game Name:1", [] {}), vrk::InstanceResult::kAlreadyRunning);
  // The knock is answered before the second start returns.
  EXPECT_TRUE(raised.IsSet());
  EXPECT_EQ(knocks.load(), 1);

  // Another name is another game.
  vrk::SingleInstance other;
  EXPECT_EQ(other.Acquire(dir, "Other", [] {}), vrk::InstanceResult::kFirst);

  first.Release();
  vrk::SingleInstance third;
  EXPECT_EQ(third.Acquire(dir, "Game Name:1", [] {}), vrk::InstanceResult::kFirst);
}

TEST(SingleInstance, AMissingFolderIsAnErrorNotASecondStart) {
  vrk::SingleInstance instance;
  EXPECT_EQ(instance.Acquire("/nonexistent/folder/for/sure", "x", [] {}), vrk::InstanceResult::kError);
}

}  // namespace
