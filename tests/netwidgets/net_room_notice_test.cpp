// The room's notice bar taking turns between the status notice and the
// second notice on its owner's requests: which request wins when two come
// together, which kind each opening shows, and that a finish is for good.
#include "netwidgets/net_room_notice.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_quads.h"
#include "netwidgets/net_text_cells.h"
#include "support/fake_net_fonts.h"

namespace netwidgets {
namespace {

struct NoticeDelay final : NetInputDelaySource {
  uint8_t InputDelay() const override { return 2; }
};

struct RoomStatus final : RoomStatusNotice {
  int32_t StatusNoticeKind() override { return kind; }
  int32_t kind = 5;
};

gfx::DxTexHandle NoGuide() { return nullptr; }

class RoomNotice : public ::testing::Test {
 protected:
  RoomNotice() {
    std::string key;
    for (int32_t r = 0; r < 91; ++r) key += "key " + std::to_string(r) + "\r\n";
    cells.LoadTableFromImage(kKeyTable, key.data(), key.size());
  }
  // Frames until the sequence leaves `state` (at most 100).
  int32_t FramesIn(int32_t state) {
    int32_t n = 0;
    while (seq.GetState() == state && n < 100) {
      seq.Update();
      ++n;
    }
    return n;
  }
  // Opened and shown with the status notice.
  void ShowStatus(bool second_set) {
    seq.Start(second_set);
    seq.RequestOpen();
    seq.Update();
    ASSERT_EQ(seq.GetState(), CRoomNoticeSequence::kOpening);
    FramesIn(CRoomNoticeSequence::kOpening);
    ASSERT_EQ(seq.GetState(), CRoomNoticeSequence::kStatus);
  }
  // From the status notice to the second one.
  void ShowSecond() {
    seq.RequestSecond();
    seq.Update();
    ASSERT_EQ(seq.GetState(), CRoomNoticeSequence::kToSecond);
    FramesIn(CRoomNoticeSequence::kToSecond);
    ASSERT_EQ(seq.GetState(), CRoomNoticeSequence::kSecond);
  }

  FakeNetTextFonts fonts;
  NetworkText text{fonts};
  FakeQuadSink quads;
  NetworkMenuTextCells cells;
  NoticeDelay delay;
  RoomStatus status;
  CRoomNoticeSequence seq{text, quads, cells, delay, NoGuide, status};
};

TEST_F(RoomNotice, OpensWithTheStatusOfThatFrameAndSwitchesToTheSecondKind) {
  seq.Start(true);
  EXPECT_EQ(seq.Layer(), kRoomNoticeLayer);
  for (int i = 0; i < 5; ++i) seq.Update();
  EXPECT_EQ(seq.GetState(), CRoomNoticeSequence::kWaiting);
  EXPECT_EQ(seq.Bar().state(), CNoticeBar::kIdle) << "the closed bar is not stepped";
  EXPECT_FALSE(seq.IsBusy());
  ShowStatus(true);
  EXPECT_EQ(seq.Bar().kind(), 5);
  status.kind = 7;  // shown only when asked for again
  for (int i = 0; i < 5; ++i) seq.Update();
  EXPECT_EQ(seq.Bar().kind(), 5);
  ShowSecond();
  EXPECT_EQ(seq.Bar().kind(), kRoomSecondNoticeSet);
  // Back to the status notice: the kind of that moment.
  seq.RequestStatus();
  seq.Update();
  EXPECT_EQ(seq.GetState(), CRoomNoticeSequence::kToStatus);
  FramesIn(CRoomNoticeSequence::kToStatus);
  EXPECT_EQ(seq.GetState(), CRoomNoticeSequence::kStatus);
  EXPECT_EQ(seq.Bar().kind(), 7);

  // Started with the flag clear, the second notice is kind 22.
  ShowStatus(false);
  ShowSecond();
  EXPECT_EQ(seq.Bar().kind(), kRoomSecondNoticeClear);
}

TEST_F(RoomNotice, ASwitchWinsOverACloseAndACloseWithAStatusRequestCloses) {
  ShowStatus(true);
  // Both in one frame on the status notice: the switch first.
  seq.RequestSecond();
  seq.RequestClose();
  seq.Update();
  EXPECT_EQ(seq.GetState(), CRoomNoticeSequence::kToSecond);
  FramesIn(CRoomNoticeSequence::kToSecond);
  ASSERT_EQ(seq.GetState(), CRoomNoticeSequence::kSecond);
  // The close still asked for now closes the second notice; closed, the
  // bar is still stepped and drawn, and an open brings the second notice
  // straight back.
  seq.Update();
  EXPECT_EQ(seq.GetState(), CRoomNoticeSequence::kClosingSecond);
  FramesIn(CRoomNoticeSequence::kClosingSecond);
  ASSERT_EQ(seq.GetState(), CRoomNoticeSequence::kWaitingSecond);
  EXPECT_TRUE(seq.IsBusy());
  seq.RequestOpen();
  seq.Update();
  EXPECT_EQ(seq.GetState(), CRoomNoticeSequence::kSecond);
  EXPECT_EQ(seq.Bar().kind(), kRoomSecondNoticeSet);
  for (int i = 0; i < 20; ++i) seq.Update();
  EXPECT_EQ(seq.Bar().state(), CNoticeBar::kShown);

  // A status request with a close on the second notice closes the bar,
  // back to waiting for an open with the status notice.
  seq.RequestStatus();
  seq.RequestClose();
  seq.Update();
  EXPECT_EQ(seq.GetState(), CRoomNoticeSequence::kClosing);
  FramesIn(CRoomNoticeSequence::kClosing);
  EXPECT_EQ(seq.GetState(), CRoomNoticeSequence::kWaiting);
  EXPECT_EQ(seq.Bar().state(), CNoticeBar::kClosed);
  for (int i = 0; i < 5; ++i) seq.Update();
  EXPECT_EQ(seq.GetState(), CRoomNoticeSequence::kWaiting) << "both requests were used up";
}

TEST_F(RoomNotice, AFinishIsForGoodUntilTheNextStart) {
  for (bool from_second : {false, true}) {
    ShowStatus(true);
    if (from_second) ShowSecond();
    seq.RequestFinish();
    seq.Update();
    EXPECT_EQ(seq.GetState(), CRoomNoticeSequence::kFinishing) << from_second;
    FramesIn(CRoomNoticeSequence::kFinishing);
    EXPECT_EQ(seq.GetState(), CRoomNoticeSequence::kFinished);
    seq.RequestOpen();
    quads.quads.clear();
    fonts.draws.clear();
    for (int i = 0; i < 5; ++i) {
      seq.Update();
      seq.Draw();
    }
    EXPECT_EQ(seq.GetState(), CRoomNoticeSequence::kFinished) << "no request leaves it";
    EXPECT_TRUE(quads.quads.empty()) << "nothing drawn once finished";
    EXPECT_TRUE(fonts.draws.empty());
    EXPECT_TRUE(seq.FinishRequested()) << "the sequence never clears it";
    seq.Start(true);
    EXPECT_FALSE(seq.FinishRequested());
    EXPECT_EQ(seq.GetState(), CRoomNoticeSequence::kWaiting);
  }
}

}  // namespace
}  // namespace netwidgets
