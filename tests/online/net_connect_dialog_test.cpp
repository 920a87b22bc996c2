// Going online from outside the network menu, in-process over a fake flow:
// the dialog starts finished, signs in, watches the connection (a loss
// while connected opens 69, the session's event bit is no error during the
// sign-in) and shuts the flow down after every error; then the screen-side
// notice's slide, hold and line position.
#include <gtest/gtest.h>

#include <vector>

#include "netmenu/net_connect_dialog.h"

namespace netmenu {
namespace connect_dialog_test {

struct FakeFlow : ConnectDialogLink {
  bool BeginSignIn() override { return start_ok; }
  bool SignInSilent() override { return false; }
  bool StepFlow() override { return flow_steps-- > 0; }
  int32_t FlowResult() override { return result; }
  int32_t FlowState() override { return flow_state; }
  bool ConnectionLost() override { return lost; }
  bool NetworkStatusBit() override { return status; }
  bool SessionEventBit() override { return event; }
  void BeginShutdown() override {
    ++shutdowns;
    flow_steps = 2;
  }
  void OpenMessage(int32_t id, int32_t layer) override {
    opened.push_back(id);
    last_layer = layer;
  }
  bool StepMessage() override { return message_steps-- > 0; }
  void CloseMessage() override { ++closes; }

  bool start_ok = true, lost = false, status = false, event = false;
  int32_t flow_steps = 3, result = 0, flow_state = 1, message_steps = 2;
  int shutdowns = 0, closes = 0;
  int32_t last_layer = 0;
  std::vector<int32_t> opened;
};

TEST(NetworkConnectDialog, StartsFinishedSignsInAndALossWhileConnectedOpensSixtyNine) {
  FakeFlow flow;
  CNetworkConnectDialog d(flow);
  EXPECT_TRUE(d.finished());
  EXPECT_EQ(d.state(), CNetworkConnectDialog::kIdle);
  d.Start();
  EXPECT_FALSE(d.finished());
  EXPECT_EQ(d.layer(), kConnectDialogLayer);
  ASSERT_EQ(flow.opened, std::vector<int32_t>{kConnectMsgSigningIn});
  // The sign-in raises the session's event bit: no error yet.
  flow.event = true;
  for (int i = 0; i < 5; ++i) d.Update();
  EXPECT_TRUE(d.connected());
  EXPECT_EQ(d.state(), CNetworkConnectDialog::kWatching);
  flow.event = false;
  flow.flow_state = 9;
  flow.lost = true;
  d.Update();
  EXPECT_EQ(flow.opened.back(), kConnectMsgLost);
  EXPECT_FALSE(d.connected());
  EXPECT_TRUE(d.error());
  EXPECT_EQ(d.state(), CNetworkConnectDialog::kErrorShown);
  // The message runs out; the flow shuts down and the dialog finishes.
  for (int i = 0; i < 10; ++i) d.Update();
  EXPECT_EQ(flow.closes, 1);
  EXPECT_EQ(flow.shutdowns, 1);
  EXPECT_EQ(d.state(), CNetworkConnectDialog::kFinished);
  EXPECT_TRUE(d.finished());
  EXPECT_FALSE(d.active());
}

TEST(NetworkConnectDialog, FlowResultsAndChecksOpenTheirMessages) {
  struct Case {
    int32_t result;
    bool status, event;
    int32_t flow_state;
    int32_t message;  // 0: none, shut down at once
  };
  const Case cases[] = {
      {2, false, false, 1, kConnectMsgFailed},  {7, false, false, 1, kConnectMsgFailed},
      {4, false, false, 1, kConnectMsgSession}, {3, false, false, 1, 0},
      {0, true, false, 1, kConnectMsgStatus},   {0, false, true, 2, kConnectMsgSession},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "result " << c.result << " status " << c.status << " event " << c.event);
    FakeFlow flow;
    flow.result = c.result;
    flow.status = c.status;
    flow.event = c.event;
    flow.flow_state = c.flow_state;
    flow.message_steps = 100;
    CNetworkConnectDialog d(flow);
    d.Start();
    for (int i = 0; i < 5; ++i) d.Update();
    if (c.message != 0) {
      EXPECT_EQ(flow.opened.back(), c.message);
      EXPECT_EQ(d.state(), CNetworkConnectDialog::kErrorShown);
    } else {
      EXPECT_EQ(flow.opened.size(), 1u);
      EXPECT_EQ(flow.shutdowns, 1);
    }
    EXPECT_TRUE(d.error());
    EXPECT_FALSE(d.connected());
  }
}

TEST(NetworkConnectDialog, CancelWhileConnectedShutsDownWithoutAnError) {
  FakeFlow flow;
  CNetworkConnectDialog d(flow);
  d.Start();
  for (int i = 0; i < 5; ++i) d.Update();
  ASSERT_EQ(d.state(), CNetworkConnectDialog::kWatching);
  d.Cancel();
  d.Update();
  EXPECT_EQ(d.state(), CNetworkConnectDialog::kShuttingDown);
  EXPECT_FALSE(d.error());
}

TEST(ScreenSideDialog, TypesHoldNinetyFramesOrUntilClosed) {
  for (int32_t type = -1; type <= 6; ++type) {
    SCOPED_TRACE(type);
    CScreenSideDialog n;
    n.Open(100, {"A line"}, ScreenSideHoldFrames(type), 300);
    int frames = 0;
    while (n.Update() && frames < 1000) ++frames;
    const bool stays = type == 4 || type < 0 || type > 5;
    if (stays) {
      EXPECT_EQ(n.state(), CScreenSideDialog::kHolding);
      EXPECT_EQ(frames, 1000);
      n.Close();
      frames = 0;
      while (n.Update() && frames < 1000) ++frames;
      EXPECT_EQ(frames, 10);
    } else {
      // 10 frames in, 90 held, 10 out; the update after reports the end.
      EXPECT_EQ(frames, 110);
    }
    EXPECT_TRUE(n.finished());
  }
  // A second close during the slide-out starts it over from 100.
  CScreenSideDialog n;
  n.Open(0, {"x"}, -1, 0);
  n.Close();
  n.Update();
  n.Update();
  EXPECT_EQ(n.percent(), 80);
  n.Close();
  EXPECT_EQ(n.percent(), 100);
}

TEST(ScreenSideDialog, LinesStartOutsideTheScreenAndTheWidestEndsAt1264) {
  EXPECT_EQ(ScreenSideLineX(200, 0), 1328);
  EXPECT_EQ(ScreenSideLineX(200, 100), 1064);
  EXPECT_EQ(ScreenSideLineX(200, 100) + 200, 1264);
  EXPECT_EQ(ScreenSideLineX(200, 50), 1328 - 132);
  EXPECT_EQ(ScreenSideLineX(37, 33), 1328 - (101 * 33) / 100);
}

}  // namespace connect_dialog_test
}  // namespace netmenu
