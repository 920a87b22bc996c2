/*
 * Runs the UI message pump headless, with the test thread as the UI thread and RecordingProc as
 * its window procedure. Posted messages wait until the pump peeks and dispatches them, while a
 * send from another thread blocks until the pump answers it or its stop flag is raised. The
 * procedure copies what it handles into seen_, which the tests then read for order and content.
 */
#include "platform/window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "platform/threading.h"

namespace {

// The window procedure is a plain function without a context argument, so the fixture lends it
// seen_ through this pointer. While it is null nothing is recorded.
std::vector<vrk::UiMessage>* g_seen = nullptr;

int64_t RecordingProc(const vrk::UiMessage& msg) {
  if (g_seen != nullptr) g_seen->push_back(msg);
  // Twice wparam ties the reply to its message: 21 comes back as 42, 5 as 10.
  if (msg.id == vrk::kMsgApp + 7) return static_cast<int64_t>(msg.wparam) * 2;
  return vrk::DefWindowProc(msg);
}

class UiPump : public ::testing::Test {
 protected:
  void SetUp() override {
    g_seen = &seen_;
    vrk::SetHeadless(true);
    vrk::SetWindowProc(RecordingProc);
    ASSERT_TRUE(vrk::InitVideo());
  }
  void TearDown() override {
    vrk::ShutdownVideo();
    vrk::SetWindowProc(nullptr);
    g_seen = nullptr;
  }
  // Pumps until no message is left.
  void Drain() {
    vrk::UiMessage msg;
    while (vrk::PeekUiMessage(&msg)) vrk::DispatchUiMessage(msg);
  }
  std::vector<vrk::UiMessage> seen_;
};

TEST_F(UiPump, PostedMessagesArriveInOrderOnThePump) {
  vrk::Thread poster;
  poster.Start([] {
    vrk::PostUiMessage(vrk::kMsgApp + 1, 10, -1);
    vrk::PostUiMessage(vrk::kMsgApp + 2, 20, -2);
  });
  poster.Join();
  Drain();
  ASSERT_EQ(seen_.size(), 2u);
  EXPECT_EQ(seen_[0].id, vrk::kMsgApp + 1);
  EXPECT_EQ(seen_[0].wparam, 10u);
  EXPECT_EQ(seen_[0].lparam, -1);
  EXPECT_EQ(seen_[1].id, vrk::kMsgApp + 2);
}

TEST_F(UiPump, SendWaitsForTheUiThreadAndReturnsTheResult) {
  std::atomic<bool> sent{false};
  std::atomic<int64_t> result{0};
  vrk::Thread sender;
  sender.Start([&] {
    int64_t r = 0;
    sent = vrk::SendUiMessage(vrk::kMsgApp + 7, 21, 0, &r, nullptr);
    result = r;
  });
  // The pump has to run while the sender does: the send blocks with no stop flag, so joining first
  // would hang.
  while (!sender.Finished()) {
    vrk::UiMessage msg;
    if (vrk::PeekUiMessage(&msg)) vrk::DispatchUiMessage(msg);
  }
  sender.Join();
  EXPECT_TRUE(sent.load());
  EXPECT_EQ(result.load(), 42);
  ASSERT_EQ(seen_.size(), 1u);
}

TEST_F(UiPump, SendGivesUpWhenAskedToStopAndTheMessageIsNeverHandled) {
  std::atomic<bool> stop{false};
  // Starts true, so that only a send that gave up can make it false.
  std::atomic<bool> sent{true};
  vrk::Thread sender;
  sender.Start([&] { sent = vrk::SendUiMessage(vrk::kMsgApp + 7, 1, 0, nullptr, &stop); });
  // The UI thread does not pump (as during shutdown); the stop flag frees
  // the sender.
  stop = true;
  sender.Join();
  EXPECT_FALSE(sent.load());
  // Pumping after the sender has left shows that no message of its stayed in the queue.
  Drain();
  EXPECT_TRUE(seen_.empty());
}

TEST_F(UiPump, SendFromTheUiThreadCallsTheProcedureDirectly) {
  int64_t r = 0;
  EXPECT_TRUE(vrk::SendUiMessage(vrk::kMsgApp + 7, 5, 0, &r, nullptr));
  EXPECT_EQ(r, 10);
}

TEST_F(UiPump, WindowLifeAndCloseRequest) {
  ASSERT_TRUE(vrk::CreateMainWindow("title one", 320, 200));
  EXPECT_TRUE(vrk::HasMainWindow());
  ASSERT_FALSE(seen_.empty());
  EXPECT_EQ(seen_.front().id, vrk::kMsgCreate);
  EXPECT_EQ(vrk::MainWindowTitle(), "title one");
  vrk::SetMainWindowTitle("title two");
  EXPECT_EQ(vrk::MainWindowTitle(), "title two");
  int x = 0, y = 0, w = 0, h = 0;
  EXPECT_TRUE(vrk::GetMainWindowRect(&x, &y, &w, &h));
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 200);
  // Drops the creation messages, so that only those of the close are looked at below.
  seen_.clear();
  vrk::RequestMainWindowClose();
  Drain();  // the default procedure destroys the window on close
  EXPECT_FALSE(vrk::HasMainWindow());
  bool saw_close = false, saw_destroy = false;
  for (const vrk::UiMessage& m : seen_) {
    saw_close |= m.id == vrk::kMsgClose;
    saw_destroy |= m.id == vrk::kMsgDestroy;
  }
  EXPECT_TRUE(saw_close);
  EXPECT_TRUE(saw_destroy);
}

TEST_F(UiPump, QuitMessageCarriesItsExitValue) {
  vrk::PostQuitMessage(3);
  vrk::UiMessage msg;
  ASSERT_TRUE(vrk::PeekUiMessage(&msg));
  EXPECT_EQ(msg.id, vrk::kMsgQuit);
  EXPECT_EQ(msg.wparam, 3u);
}

}  // namespace
