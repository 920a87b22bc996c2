/*
 * Checks the chat sound lists and the loading of a sound from them. A set is parsed from CSV text
 * into number and name pairs, a lookup by set and number gives the name, and the factory turns
 * that name into a sound owned by a handle. The same load is tested directly and through the
 * loader thread, which accepts one request at a time. Fake sounds count their stops and a fake
 * factory records the names, so no audio is needed.
 */
#include "netwidgets/net_chat_sounds.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_game_folder.h"

namespace netwidgets {
namespace {

class CountingSound final : public ChatSound {
 public:
  // Stops are counted outside the sound, because the handle destroys the sound when it releases
  // it.
  explicit CountingSound(std::atomic<int>& stops) : stops_(stops) {}
  void Play(int32_t) override { ++plays; }
  void Stop() override { ++stops_; }
  int plays = 0;

 private:
  std::atomic<int>& stops_;
};

class FakeFactory final : public ChatSoundFactory {
 public:
  // While `held` is set the loader thread waits here, which keeps a load in progress for as long
  // as the test needs.
  std::unique_ptr<ChatSound> Load(const std::string& name) override {
    while (held.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    loaded.push_back(name);
    return std::make_unique<CountingSound>(stops);
  }
  std::vector<std::string> loaded;
  std::atomic<int> stops{0};
  std::atomic<bool> held{false};
};

void Load(ChatSoundSets& sets, int32_t set, const std::string& text) { sets.LoadSetFromImage(set, text.data(), text.size()); }

TEST(ChatSoundSets, ASetKeepsItsFirstFiveRowsUpToTheFirstWithoutAName) {
  ChatSoundSets sets;
  // Seven rows for five entries: numbers 6 and 7 are dropped, not wrapped onto the first ones.
  Load(sets, 0, "1,a\r\n2,b\r\n3,c\r\n4,d\r\n5,e\r\n6,f\r\n7,g\r\n");
  for (int32_t i = 0; i < kChatSoundsPerSet; ++i) EXPECT_TRUE(sets.Entry(0, i)->used) << i;
  EXPECT_EQ(sets.FindChatSound(0, 6), nullptr);
  EXPECT_STREQ(sets.FindChatSound(0, 5), "e");
  // The row without a name ends the set, so number 12 is not found although its own row is
  // complete.
  Load(sets, 1, "10,a\r\n11,\r\n12,c\r\n");
  EXPECT_STREQ(sets.FindChatSound(1, 10), "a");
  EXPECT_EQ(sets.FindChatSound(1, 12), nullptr);  // after the row that ended the set
  EXPECT_FALSE(sets.Entry(1, 1)->used);
  Load(sets, 2, "1," + std::string(64, 'n') + "\r\n");
  EXPECT_EQ(sets.FindChatSound(2, 1), nullptr);  // a name too long for its entry
  EXPECT_EQ(sets.FindChatSound(39, 1), nullptr);
  EXPECT_EQ(sets.FindChatSound(-1, 1), nullptr);
  Load(sets, 39, "1,a\r\n");  // no such set: nothing happens
  sets.ReleaseSet(0);
  EXPECT_EQ(sets.FindChatSound(0, 5), nullptr);
}

TEST(ChatSoundSets, EveryMissingListIsNamed) {
  TempGameFolder folder;
  folder.Put("grpdat/Network/csv/chat_se/chat_se_07.csv", "3,seven\r\n");
  ChatSoundSets sets;
  testing::internal::CaptureStderr();
  sets.LoadAll();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_STREQ(sets.FindChatSound(7, 3), "seven");
  // LoadAll() goes on after a missing list: set 7 is loaded and the last set, 38, is still
  // reported.
  EXPECT_NE(said.find("chat_se_38.csv"), std::string::npos);
  EXPECT_EQ(said.find("chat_se_07.csv"), std::string::npos);
}

TEST(ChatSoundLoader, LoadsTheRequestedSoundIntoItsHandleAndNothingOutOfRange) {
  ChatSoundSets sets;
  Load(sets, 3, "1,hello\r\n2,bye\r\n");
  FakeFactory factory;
  NetSeHandle handle;
  NetSeHandle_Load(handle, sets, factory, 3, 2);
  ASSERT_NE(handle.sound, nullptr);
  EXPECT_EQ(factory.loaded, std::vector<std::string>{"bye"});
  // The old sound is stopped and released before the new request is checked, so a request that
  // cannot be met leaves the handle empty instead of keeping the previous sound.
  NetSeHandle_Load(handle, sets, factory, 39, 2);  // released, nothing loaded
  EXPECT_EQ(handle.sound, nullptr);
  EXPECT_EQ(factory.stops.load(), 1);
  NetSeHandle_Load(handle, sets, factory, 3, 9);
  EXPECT_EQ(handle.sound, nullptr);
  NetSeHandle_Play(handle, 0);  // an empty handle plays nothing
}

TEST(ChatSoundLoader, OneLoadAtATime) {
  ChatSoundSets sets;
  Load(sets, 0, "1,first\r\n2,second\r\n");
  FakeFactory factory;
  // Set before the first start, otherwise that load could finish before the second request is made
  // and the refusal would not be seen.
  factory.held = true;
  CNetworkSeLoadThread loader(sets, factory);
  NetSeHandle a, b;
  ASSERT_TRUE(loader.StartChatSoundLoad({7, 0, 1, &a}));
  EXPECT_FALSE(loader.StartChatSoundLoad({8, 0, 2, &b}));
  // A refused request must not overwrite the running one, whose flag and handle are still in use.
  EXPECT_EQ(loader.Request().flag, 7);
  factory.held = false;
  loader.Join();
  // State 1 is the finished state, and a new load can be started from it.
  EXPECT_EQ(loader.GetState(), 1);
  ASSERT_NE(a.sound, nullptr);
  EXPECT_EQ(b.sound, nullptr);
  ASSERT_TRUE(loader.StartChatSoundLoad({8, 0, 2, &b}));
  loader.Join();
  EXPECT_NE(b.sound, nullptr);
  EXPECT_EQ(factory.loaded, (std::vector<std::string>{"first", "second"}));
}

}  // namespace
}  // namespace netwidgets
