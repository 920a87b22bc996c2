/*
 * Follows a thread wrapper through its life: Poll gives -1 with no thread held, 1 while the
 * routine runs, and 0 once it has ended but is not yet closed. Most tests share one routine that
 * finds its state through a global pointer, so g_work has to be set before that routine starts.
 */
#include "core/thread_wrapper.h"

#include <gtest/gtest.h>

#include <atomic>

#include "platform/perf_counter.h"
#include "platform/threading.h"

using namespace core;

namespace {

struct Work {
  // One Set lets both runs of the restart test through, so the event must stay set after a wait
  // returns.
  vrk::Event release{true, false};
  std::atomic<int> runs{0};
  std::atomic<void*> last_argument{nullptr};
};

Work* g_work = nullptr;

uint32_t Routine(void* argument) {
  g_work->last_argument = argument;
  g_work->release.Wait();
  ++g_work->runs;
  return 7;
}

TEST(CThread, PollFollowsTheThreadFromStartToClose) {
  Work work;
  g_work = &work;
  CThread thread;
  EXPECT_EQ(thread.Poll(), -1);
  int argument = 0;
  ASSERT_TRUE(thread.Start(Routine, &argument));
  EXPECT_NE(thread.ThreadId(), 0u);
  EXPECT_EQ(thread.Poll(), 1);
  EXPECT_FALSE(thread.Start(Routine, nullptr));  // a thread is held
  work.release.Set();
  thread.Wait();
  EXPECT_EQ(thread.Poll(), 0);
  EXPECT_EQ(work.runs.load(), 1);
  EXPECT_EQ(work.last_argument.load(), &argument);
  thread.Close();
  EXPECT_EQ(thread.Poll(), -1);
  EXPECT_EQ(thread.ThreadId(), 0u);
}

TEST(CThread, RestartAfterCloseRunsTheStoredRoutineWithNoArgument) {
  Work work;
  work.release.Set();
  g_work = &work;
  CThread thread;
  int argument = 0;
  ASSERT_TRUE(thread.Start(Routine, &argument));
  thread.Wait();
  thread.Close();
  // The null routine falls back on the stored one, but the null argument is passed on as given.
  ASSERT_TRUE(thread.Start(nullptr, nullptr));
  thread.Wait();
  EXPECT_EQ(work.runs.load(), 2);
  EXPECT_EQ(work.last_argument.load(), nullptr);
  thread.Close();
}

TEST(CThread, NoRoutineMeansNoStart) {
  CThread thread;
  EXPECT_FALSE(thread.Start(nullptr, nullptr));
  EXPECT_EQ(thread.Poll(), -1);
  thread.SetRoutine(Routine);
  Work work;
  work.release.Set();
  g_work = &work;
  ASSERT_TRUE(thread.Start(nullptr, nullptr));
  thread.Wait();
  thread.Close();
  EXPECT_EQ(work.runs.load(), 1);
}

TEST(CThread, CloseOnARunningThreadLetsItFinishAlone) {
  static Work work;  // outlives the test: the thread may still use it
  g_work = &work;
  {
    CThread thread;
    ASSERT_TRUE(thread.Start(Routine, nullptr));
    // The routine is still blocked on release here, so a Close that waited for it would hang the
    // test.
    thread.Close();
    EXPECT_EQ(thread.Poll(), -1);
    thread.SetRoutine(nullptr);  // no thread held now, so this is allowed
  }
  work.release.Set();
  while (work.runs.load() == 0) vrk::SleepMs(1);
  EXPECT_EQ(work.runs.load(), 1);
}

uint32_t SlowRoutine(void* argument) {
  vrk::Event never{true, false};
  never.Wait(50);  // slower than the frame that polls it
  static_cast<std::atomic<int>*>(argument)->store(1);
  return 0;
}

// A scripted run presses its pads by frame number, so its loaders end
// before their Start returns.
TEST(CThread, AScriptedRunsThreadHasEndedWhenStartReturns) {
  std::atomic<int> done{0};
  CThread thread;
  vrk::SetLoadersFinishOnStart(true);
  const bool started = thread.Start(&SlowRoutine, &done);
  // Put back before the assertion, which would otherwise leave the test with the process-wide
  // setting still on.
  vrk::SetLoadersFinishOnStart(false);
  ASSERT_TRUE(started);
  EXPECT_EQ(thread.Poll(), 0);
  EXPECT_EQ(done.load(), 1);
  thread.Close();
}

}  // namespace
