/*
 * Pins down what thread handles, events and named mutexes answer before, during and after use,
 * with a worker run against the test thread where two threads are needed. Events and joins fix the
 * order, so nothing here sleeps. Results from a worker are read only after Join, which is why
 * plain variables can be written in its lambda.
 */
#include "platform/threading.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

TEST(VrkThread, FinishedWithoutJoiningAndDetachLetsItGo) {
  vrk::Event release;
  vrk::Thread thread;
  EXPECT_FALSE(thread.Finished());
  ASSERT_TRUE(thread.Start([&] { release.Wait(); }));
  EXPECT_TRUE(thread.Held());
  EXPECT_FALSE(thread.Start([] {}));
  EXPECT_FALSE(thread.Finished());
  release.Set();
  thread.WaitUntilFinished();
  EXPECT_TRUE(thread.Finished());
  // Finishing does not give the handle up. Join does, and Finished then reads false again, as
  // before the first Start.
  EXPECT_TRUE(thread.Held());
  thread.Join();
  EXPECT_FALSE(thread.Held());
  EXPECT_FALSE(thread.Finished());
}

TEST(VrkEvent, AutomaticEventLetsOneWaiterThrough) {
  // The arguments are manual reset, then raised at the start.
  vrk::Event event(false, false);
  EXPECT_FALSE(event.Wait(0));
  event.Set();
  EXPECT_TRUE(event.Wait(0));
  EXPECT_FALSE(event.Wait(0));  // lowered again
}

TEST(VrkEvent, ManualEventStaysRaisedUntilReset) {
  vrk::Event event(true, true);
  EXPECT_TRUE(event.Wait(0));
  EXPECT_TRUE(event.Wait(0));
  event.Reset();
  EXPECT_FALSE(event.IsSet());
  std::atomic<bool> woke{false};
  vrk::Thread waiter;
  waiter.Start([&] {
    event.Wait();
    woke = true;
  });
  event.Set();
  waiter.Join();
  EXPECT_TRUE(woke.load());
}

TEST(VrkNamedMutex, SameNameSameMutexAndTheTableForgetsReleasedNames) {
  const size_t before = vrk::NamedMutexCount();
  {
    vrk::NamedMutexHandle a = vrk::OpenNamedMutex("0x1234");
    vrk::NamedMutexHandle b = vrk::OpenNamedMutex("0x1234");
    vrk::NamedMutexHandle c = vrk::OpenNamedMutex("0x5678");
    EXPECT_EQ(a.get(), b.get());
    EXPECT_NE(a.get(), c.get());
    // Three handles on two names add two entries, counted from what the table held before.
    EXPECT_EQ(vrk::NamedMutexCount(), before + 2);
  }
  EXPECT_EQ(vrk::NamedMutexCount(), before);
}

TEST(VrkNamedMutex, OnlyTheOwnerUnlocksAndOthersTimeOut) {
  vrk::NamedMutexHandle m = vrk::OpenNamedMutex("owner-test");
  ASSERT_TRUE(m->Lock());
  // Both start true, so the false results prove that the worker wrote them.
  bool other_locked = true;
  bool other_unlocked = true;
  vrk::Thread other;
  other.Start([&] {
    other_unlocked = m->Unlock();
    other_locked = m->Lock(0);
  });
  other.Join();
  EXPECT_FALSE(other_unlocked);
  EXPECT_FALSE(other_locked);
  EXPECT_TRUE(m->Unlock());
  EXPECT_FALSE(m->Unlock());  // not held any more
}

}  // namespace
