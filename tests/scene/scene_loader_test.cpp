// Scene loader threads: start, poll, join, the current loader, failures.
#include "scene/scene_loader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace scene;

namespace {

// A loader whose Run waits until the test releases it, so the test decides
// when the work ends without any timing.
class GateLoader : public CSceneResourceThread {
 public:
  ~GateLoader() override {
    Open();
    Join();
  }
  void Open() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    cond_.notify_all();
  }
  int runs = 0;
  int result = 0;

 protected:
  int32_t Run() override {
    std::unique_lock<std::mutex> lock(mutex_);
    cond_.wait(lock, [this] { return open_; });
    ++runs;
    result = 42;
    SetDone();
    return 0;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cond_;
  bool open_ = false;
};

class SceneLoaderTest : public ::testing::Test {
 protected:
  void TearDown() override {
    SceneLoader_SetFailThreadCreation(false);
    JoinCurrentSceneLoader();
  }
};

TEST_F(SceneLoaderTest, StartPollJoin) {
  GateLoader loader;
  EXPECT_EQ(loader.GetTag(), 1111);
  ASSERT_TRUE(loader.Start());
  EXPECT_EQ(loader.GetState(), 0);
  EXPECT_TRUE(loader.IsRunning());
  EXPECT_EQ(GetCurrentSceneLoader(), &loader);
  loader.Open();
  loader.Join();
  EXPECT_EQ(loader.GetState(), 1);
  EXPECT_EQ(loader.result, 42);
  EXPECT_FALSE(loader.IsRunning());
  EXPECT_EQ(GetCurrentSceneLoader(), nullptr);
  EXPECT_EQ(loader.GetThreadId(), 0u);
}

TEST_F(SceneLoaderTest, WaitKeepsTheThreadUntilJoin) {
  GateLoader loader;
  ASSERT_TRUE(loader.Start());
  loader.Open();
  loader.Wait();
  EXPECT_EQ(loader.GetState(), 1);
  EXPECT_FALSE(loader.IsRunning());
  EXPECT_EQ(GetCurrentSceneLoader(), &loader);
  loader.Reset();
  EXPECT_EQ(loader.GetState(), 0);
  EXPECT_EQ(GetCurrentSceneLoader(), nullptr);
}

TEST_F(SceneLoaderTest, RestartRunsAgainFromStateZero) {
  GateLoader loader;
  loader.Open();
  ASSERT_TRUE(loader.Start());
  ASSERT_TRUE(loader.Start());  // joins the first run before starting
  loader.Join();
  EXPECT_EQ(loader.runs, 2);
  EXPECT_EQ(loader.GetState(), 1);
}

// Joining one loader must not hide another that still runs from the
// shutdown join, which releases what that loader may be filling.
TEST_F(SceneLoaderTest, JoiningAnotherLoaderLeavesTheCurrentOne) {
  GateLoader a, b;
  a.Open();
  b.Open();
  ASSERT_TRUE(a.Start());
  ASSERT_TRUE(b.Start());
  EXPECT_EQ(GetCurrentSceneLoader(), &b);
  a.Join();
  EXPECT_EQ(GetCurrentSceneLoader(), &b);
  EXPECT_EQ(JoinCurrentSceneLoader(), 1);
  EXPECT_EQ(GetCurrentSceneLoader(), nullptr);
  EXPECT_EQ(b.GetState(), 1);
  EXPECT_EQ(b.runs, 1);
}

TEST_F(SceneLoaderTest, ShutdownJoinsEveryLiveLoader) {
  GateLoader a, b, c;
  for (GateLoader* l : {&a, &b, &c}) l->Open();
  ASSERT_TRUE(a.Start());
  ASSERT_TRUE(b.Start());
  ASSERT_TRUE(c.Start());
  c.Join();  // the one started last is already joined: the others still count
  EXPECT_EQ(GetCurrentSceneLoader(), nullptr);
  EXPECT_EQ(JoinCurrentSceneLoader(), 1);
  EXPECT_EQ(JoinLiveSceneLoaders(), 2);
  EXPECT_EQ(a.GetState(), 1);
  EXPECT_EQ(b.GetState(), 1);
  EXPECT_FALSE(a.IsRunning());
  EXPECT_FALSE(b.IsRunning());
  EXPECT_EQ(JoinLiveSceneLoaders(), 0);
  // A loader that could not start never counts as live.
  SceneLoader_SetFailThreadCreation(true);
  EXPECT_FALSE(a.Start());
  EXPECT_EQ(JoinLiveSceneLoaders(), 0);
}

TEST_F(SceneLoaderTest, NeverStartedLoaderIsIdle) {
  GateLoader loader;
  EXPECT_FALSE(loader.IsRunning());
  loader.Join();
  EXPECT_EQ(loader.GetState(), 0);
}

TEST_F(SceneLoaderTest, FailedStartReportsMinusOneAndTheSceneTakesItsErrorPath) {
  GateLoader loader;
  SceneLoader_SetFailThreadCreation(true);
  EXPECT_FALSE(loader.Start());
  EXPECT_EQ(loader.GetState(), -1);
  EXPECT_FALSE(loader.IsRunning());
  EXPECT_EQ(GetCurrentSceneLoader(), nullptr);
  // The polling pattern of a scene: wait while running, then branch on state.
  int frames = 0;
  while (loader.IsRunning() && loader.GetState() == 0) ++frames;
  EXPECT_EQ(frames, 0);
  EXPECT_EQ(loader.GetState(), -1);
  EXPECT_EQ(loader.runs, 0);
}

// A loader slower than the frame that polls it.
class SlowLoader : public CSceneResourceThread {
 public:
  ~SlowLoader() override { Join(); }
  int result = 0;

 protected:
  int32_t Run() override {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    result = 7;
    SetDone();
    return 0;
  }
};

// A scripted run presses its pads by frame number: a load that ends a frame
// later on a busy machine would shift every press after it.
TEST_F(SceneLoaderTest, AScriptedRunsLoaderHasFinishedWhenStartReturns) {
  vrk::SetLoadersFinishOnStart(true);
  SlowLoader loader;
  const bool started = loader.Start();
  vrk::SetLoadersFinishOnStart(false);
  ASSERT_TRUE(started);
  EXPECT_EQ(loader.GetState(), 1);
  EXPECT_FALSE(loader.IsRunning());
  EXPECT_EQ(loader.result, 7);
  loader.Join();
}

}  // namespace
