// The point-gain notice's own dialog: how Show opens it, and when it ends,
// driven frame by frame with decide pushed on an injected frame and pad.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "audio/sound_call_log.h"
#include "input/pad_input.h"
#include "scene/point_gain_notice.h"
#include "scene/scene_dlg.h"
#include "scene/system_strings.h"

using namespace audio;
using namespace input;
using namespace scene;

namespace {

uint32_t g_total = 0;
uint32_t* Total() { return &g_total; }

// One frame of pad input: decide pushed on `pad` (-1: none), the others idle.
void PadFrame(int32_t pad) {
  for (int32_t i = 0; i < kPadCount; ++i) {
    PadRecord raw;
    if (i == pad) raw.raw_buttons[kPadFaceA] = 1;
    MainPadInput().SetRawRecord(i, raw);
  }
  MainPadInput().UpdateLogicalStates();
}

class PointGainDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetPadInputState();
    SetButtonRole(1);
    SetSecondKeyboardPad(1);  // pad 1 present without a device
    LoadSystemStringTableFromText("[STRINGTABLE]\r\nOK_E=OK\r\nSELECT=Select\r\n");
    g_total = 1234567;
    PointGain_SetTotalAccess(Total);
    GetPointGainDialog().Reset();
    GetPointGainDialog().Finish();
  }
  void TearDown() override {
    GetPointGainDialog().Close(true);
    GetPointGainDialog().Reset();
    PointGain_SetTotalAccess(nullptr);
    SystemStringTable_FreeAll();
    ResetPadInputState();
  }
  SoundCallLog sound_log;
};

TEST_F(PointGainDialogTest, ShowOpensTheNoticeOkOnlyForAnyPad) {
  ShowPointGainDialog();
  const CSceneMessageDlg& d = GetPointGainDialog();
  EXPECT_EQ(g_total, 0u);
  EXPECT_EQ(d.kind, kDlgOk);
  EXPECT_EQ(d.layout, 1);
  EXPECT_EQ(d.pad_mask & 0xF, 0xF);
  EXPECT_EQ(d.input_mode, 0);
  EXPECT_EQ(d.alpha_mode, 1);
  EXPECT_EQ(d.state, kDlgOpening);
  EXPECT_EQ(d.frame_counter, 0);
  EXPECT_EQ(d.shown, 1);
  EXPECT_EQ(d.ChoiceCount(), 1);
  ASSERT_EQ(d.MessageLineCount(), 1);
  EXPECT_STREQ(d.lines.At(0)->GetText(), "Gained 1,234,567.");
  EXPECT_STREQ(GetPointGainMessage(), "Gained 1,234,567.");
  EXPECT_TRUE(IsPointGainDialogRunning());
  SetPointGainDialogPriority();
  EXPECT_EQ(d.priority, 50);
  EXPECT_EQ(d.second_priority, 50);
  EXPECT_EQ(DrawPointGainDialog(), 1);
}

TEST_F(PointGainDialogTest, EndsEightFramesAfterDecideOnceOpen) {
  struct Case {
    int32_t decide_frame;  // the update on which decide is pushed
    int32_t pad;
    int32_t ends_after;  // updates until the result, 0: still running at the end
  };
  const Case cases[] = {
      {9, 0, 17},   // first frame that reads input
      {20, 1, 28},  // another pad answers too
      {12, 0, 20},
      {5, 0, 0},    // still opening: the push is not read
      {8, 1, 0},    // the opening's last frame
  };
  constexpr int32_t kFrames = 40;
  for (const Case& c : cases) {
    ShowPointGainDialog();
    const CSceneMessageDlg& d = GetPointGainDialog();
    int32_t ended = 0;
    for (int32_t frame = 1; frame <= kFrames; ++frame) {
      PadFrame(frame == c.decide_frame ? c.pad : -1);
      EXPECT_EQ(UpdatePointGainDialog(), 1);
      if (frame == 8) {
        EXPECT_EQ(d.state, kDlgOpen) << c.decide_frame;
      }
      if (frame <= 8) {
        EXPECT_EQ(d.published_alpha, frame * 31 > 255 ? 255 : frame * 31) << frame;
      }
      if (ended == 0 && !IsPointGainDialogRunning()) ended = frame;
    }
    EXPECT_EQ(ended, c.ends_after) << "decide on frame " << c.decide_frame << " pad " << c.pad;
    if (c.ends_after != 0) {
      EXPECT_EQ(d.result, kDlgResultPositive);
      EXPECT_EQ(d.state, kDlgIdle);
      EXPECT_EQ(d.published_alpha, 0);
    } else {
      EXPECT_EQ(d.state, kDlgOpen);
    }
    GetPointGainDialog().Finish();
    GetPointGainDialog().result = kDlgResultNone;
  }
  const std::vector<int32_t> sounds = sound_log.Elements(SoundCall::kStartAtOnce);
  EXPECT_NE(std::find(sounds.begin(), sounds.end(), kSeDecide), sounds.end());
}

}  // namespace
