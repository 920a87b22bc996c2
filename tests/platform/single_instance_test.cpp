#include "platform/single_instance.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "platform/threading.h"

namespace {

// A folder of its own for the locks, gone with the test (made before the
// instances, so it goes after they have let go of their files).
struct TempDir {
  TempDir() {
    char templ[] = "/tmp/vrk_instance_XXXXXX";
    const char* made = mkdtemp(templ);
    path = made != nullptr ? made : "";
  }
  ~TempDir() {
    std::error_code ec;
    if (!path.empty()) std::filesystem::remove_all(path, ec);
  }
  std::string path;
};

TEST(SingleInstance, SecondStartIsRefusedAndRaisesTheFirst) {
  const TempDir folder;
  ASSERT_FALSE(folder.path.empty());
  const std::string& dir = folder.path;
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
