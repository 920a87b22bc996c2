/*
 * Drives the chat sound queue frame by frame against a real loader thread. A pushed request is
 * taken by one Update() (state 2), started on the loader by a later one (3) and played once the
 * loader has ended (4), after which the slot returns to ready (1). The loader handles one request
 * at a time, so other slots wait, and a ring start decides which slot is looked at first. The
 * factory can hold the loader inside a load, which makes the waiting states observable without
 * timing.
 */
#include "netwidgets/net_chat_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace netwidgets {
namespace {

using namespace std::chrono_literals;

struct Plays {
  std::atomic<int> count{0};
};

class PlayedSound final : public ChatSound {
 public:
  explicit PlayedSound(Plays& plays) : plays_(plays) {}
  void Play(int32_t) override { ++plays_.count; }
  void Stop() override {}

 private:
  // Refers to the factory's counter, so plays stay countable whatever becomes of the sound itself.
  Plays& plays_;
};

class GatedFactory final : public ChatSoundFactory {
 public:
  // Runs on the loader thread and blocks it while `held` is set. The list of names has no lock, so
  // tests read it after the loader has ended.
  std::unique_ptr<ChatSound> Load(const std::string& name) override {
    while (held.load()) std::this_thread::sleep_for(1ms);
    loaded.push_back(name);
    return std::make_unique<PlayedSound>(plays);
  }
  std::vector<std::string> loaded;
  std::atomic<bool> held{false};
  Plays plays;
};

class ChatQueue : public ::testing::Test {
 protected:
  // The loader uses sets and factory, and the queue uses the loader, so the members must be
  // declared in this order.
  ChatQueue() : loader(sets, factory), queue(loader) {
    const std::string list = "1,hello\r\n2,bye\r\n";
    sets.LoadSetFromImage(0, list.data(), list.size());
    queue.ResetAll();
  }
  // Joined here because the thread may still be using the factory, which is destroyed with the
  // members right after.
  ~ChatQueue() override { loader.Join(); }
  // Updates until the loader has ended between two of them.
  void UpdateAfterLoad() {
    while (loader.IsRunning()) std::this_thread::sleep_for(1ms);
    queue.Update();
  }

  ChatSoundSets sets;
  GatedFactory factory;
  CNetworkSeLoadThread loader;
  CChatSeQueue queue;
};

TEST_F(ChatQueue, TheSecondOfTwoRequestsWaitsUntilTheFirstHasPlayed) {
  factory.held = true;
  queue.Push(2, 0, 1);
  queue.Push(5, 0, 2);
  queue.Update();  // both taken (2)
  EXPECT_EQ(queue.Slot(2).state, 2);
  queue.Update();  // the first started (3)
  EXPECT_EQ(queue.Slot(2).state, 3);
  EXPECT_EQ(queue.Slot(5).state, 2);
  for (int i = 0; i < 3; ++i) queue.Update();
  EXPECT_EQ(queue.Slot(5).state, 2) << "waits while the loader runs";
  factory.held = false;
  UpdateAfterLoad();
  EXPECT_EQ(queue.Slot(2).state, 4);
  EXPECT_EQ(factory.plays.count.load(), 1);
  // The next scan begins one past the slot that played, 2 + 1, so a low slot cannot keep the
  // higher ones waiting.
  EXPECT_EQ(queue.RingStart(), 3);
  queue.Update();  // from slot 3: slot 5 starts; slot 2 back to ready
  EXPECT_EQ(queue.Slot(5).state, 3);
  EXPECT_EQ(queue.Slot(2).state, 1);
  UpdateAfterLoad();
  EXPECT_EQ(factory.plays.count.load(), 2);
  EXPECT_EQ(factory.loaded, (std::vector<std::string>{"hello", "bye"}));
}

TEST_F(ChatQueue, SlotNineIsIgnoredAndAnUnknownSetPlaysNothing) {
  queue.Push(9, 0, 1);
  queue.Push(-1, 0, 1);
  for (int32_t i = 0; i < kChatSeSlots; ++i) EXPECT_EQ(queue.Slot(i).pending.flag, 0) << i;
  // Set 39 does not exist, so the loader finds no name and the factory is not asked. The slot
  // still has to reach state 4, or it would block the queue.
  queue.Push(0, 39, 1);
  queue.Update();
  queue.Update();
  UpdateAfterLoad();
  EXPECT_EQ(queue.Slot(0).state, 4) << "passes through played without a sound";
  EXPECT_EQ(factory.plays.count.load(), 0);
  EXPECT_TRUE(factory.loaded.empty());
}

TEST_F(ChatQueue, AfterSlotEightPlaysTheScanStartsAtZeroAndAQuietFrameResetsIt) {
  queue.Push(8, 0, 1);
  queue.Update();
  queue.Update();
  UpdateAfterLoad();
  EXPECT_EQ(queue.RingStart(), 0) << "9 wraps to 0";
  queue.Push(3, 0, 2);
  queue.Update();
  queue.Update();
  UpdateAfterLoad();
  EXPECT_EQ(queue.RingStart(), 4);
  queue.Update();  // nothing plays
  EXPECT_EQ(queue.RingStart(), 0);
}

}  // namespace
}  // namespace netwidgets
