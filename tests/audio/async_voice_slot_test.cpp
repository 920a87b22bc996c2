// The one-voice slot that loads on a worker: when a voice starts, what a
// repeated or a new request does while a load runs, and what a release
// leaves. The loads are held at a gate the test opens, so every step of
// the worker is seen from the game thread's side.
#include "audio/async_voice_slot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using audio::AsyncVoiceSlot;
using audio::CSoundEffect_Element;

// Loads wait until the gate opens; every load and every start is noted.
class VoiceLog : public audio::VoiceElementLoader {
 public:
  void Load(CSoundEffect_Element& e, const std::string& name) override {
    std::unique_lock<std::mutex> lock(mutex_);
    loaded_.push_back(name);
    names_[&e] = name;
    opened_.wait(lock, [this] { return open_; });
  }
  void Restart(CSoundEffect_Element& e) override {
    std::lock_guard<std::mutex> lock(mutex_);
    played_.push_back(names_[&e]);
  }
  void Open() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }
  void Close() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = false;
  }
  // Waits until the worker has begun its n-th load (it may not have run yet).
  void WaitForLoadStarted(size_t n) {
    for (int i = 0; i < 5000 && Loaded().size() < n; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::vector<std::string> Loaded() {
    std::lock_guard<std::mutex> lock(mutex_);
    return loaded_;
  }
  std::vector<std::string> Played() {
    std::lock_guard<std::mutex> lock(mutex_);
    return played_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
  std::vector<std::string> loaded_, played_;
  std::map<const CSoundEffect_Element*, std::string> names_;
};

// Waits (a wall-clock bound only against a hang) until the worker is over.
void WaitForLoad(const AsyncVoiceSlot& slot) {
  for (int i = 0; i < 5000 && slot.LoadRunning(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_FALSE(slot.LoadRunning());
}

using Names = std::vector<std::string>;

TEST(AsyncVoiceSlot, AVoiceStartsOnTheUpdateAfterItsLoadEndedAndOnlyOnce) {
  VoiceLog log;
  AsyncVoiceSlot slot(log);
  slot.Request("v1");
  EXPECT_EQ(slot.LoadingName(), "");  // nothing happens before the update
  slot.Update();
  EXPECT_EQ(slot.LoadingName(), "v1");
  EXPECT_EQ(log.Played(), Names{});  // never on the update that starts the load
  slot.Update();                     // still loading
  EXPECT_EQ(log.Played(), Names{});
  log.Open();
  WaitForLoad(slot);
  slot.Update();
  EXPECT_EQ(log.Played(), Names{"v1"});
  EXPECT_EQ(slot.LoadingName(), "");
  EXPECT_TRUE(slot.HasElement());  // the voice keeps sounding
  slot.Update();
  EXPECT_EQ(log.Played(), Names{"v1"});
}

TEST(AsyncVoiceSlot, TheSameNameAgainWhileItLoadsChangesNothingAndAfterItStartedPlaysAgain) {
  VoiceLog log;
  AsyncVoiceSlot slot(log);
  slot.Request("v1");
  slot.Update();
  slot.Request("v1");  // while it loads
  slot.Update();
  EXPECT_EQ(slot.RequestedName(), "");
  log.Open();
  WaitForLoad(slot);
  slot.Request("v1");  // loaded, not started yet
  slot.Update();
  EXPECT_EQ(log.Loaded(), Names{"v1"});
  EXPECT_EQ(log.Played(), Names{"v1"});
  slot.Request("v1");  // after it started: loaded and played again
  slot.Update();
  WaitForLoad(slot);
  slot.Update();
  EXPECT_EQ(log.Loaded(), (Names{"v1", "v1"}));
  EXPECT_EQ(log.Played(), (Names{"v1", "v1"}));
}

TEST(AsyncVoiceSlot, AnotherNameWaitsForTheRunningLoadWhoseVoiceIsDroppedUnplayed) {
  VoiceLog log;
  AsyncVoiceSlot slot(log);
  slot.Request("v1");
  slot.Update();
  slot.Request("v2");
  slot.Update();  // v1 still loads: v2 waits
  EXPECT_EQ(slot.RequestedName(), "v2");
  log.WaitForLoadStarted(1);
  EXPECT_EQ(log.Loaded(), Names{"v1"});
  log.Open();
  WaitForLoad(slot);
  slot.Update();  // v1 is over: v2 takes the slot, v1 never plays
  EXPECT_EQ(slot.LoadingName(), "v2");
  WaitForLoad(slot);
  slot.Update();
  EXPECT_EQ(log.Loaded(), (Names{"v1", "v2"}));
  EXPECT_EQ(log.Played(), Names{"v2"});
}

TEST(AsyncVoiceSlot, AReleaseWaitsForTheLoadAndLeavesNothingToStart) {
  VoiceLog log;
  {
    AsyncVoiceSlot idle(log);
    idle.Request("v0");
    idle.Release();  // an idle slot: only the request goes
    EXPECT_EQ(idle.RequestedName(), "");
    EXPECT_FALSE(idle.HasElement());
  }
  AsyncVoiceSlot slot(log);
  slot.Request("v1");
  slot.Update();
  std::thread opener([&log] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    log.Open();
  });
  slot.Release();  // returns only once the worker let go of the element
  opener.join();
  EXPECT_FALSE(slot.LoadRunning());
  EXPECT_FALSE(slot.HasElement());
  EXPECT_EQ(slot.LoadingName(), "");
  slot.Update();
  EXPECT_EQ(log.Played(), Names{});
  // The slot takes a new voice after a release.
  slot.Request("v2");
  slot.Update();
  WaitForLoad(slot);
  slot.Update();
  EXPECT_EQ(log.Played(), Names{"v2"});
}

// A file that cannot be read leaves the element silent; the slot goes idle
// as usual and takes the next voice.
TEST(AsyncVoiceSlot, AVoiceThatCannotBeReadPlaysNothingAndTheSlotGoesOn) {
  AsyncVoiceSlot slot;
  slot.Request("se/tutorial/no_such_voice");
  slot.Update();
  WaitForLoad(slot);
  slot.Update();
  EXPECT_EQ(slot.LoadingName(), "");
  EXPECT_TRUE(slot.HasElement());
  slot.Release();
}

}  // namespace
