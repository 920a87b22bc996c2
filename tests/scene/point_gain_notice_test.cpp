// The point-gain notice: its texts, its message and the cleared total.
#include "scene/point_gain_notice.h"

#include <gtest/gtest.h>

#include <string>

#include "scene/scene_dlg.h"

using namespace scene;

namespace {

uint32_t g_notice_total = 0;
uint32_t* NoticeTotal() { return &g_notice_total; }
std::string g_opened;
int g_opens = 0;
// What the notice's own dialog shows after a ShowPointGainDialog, counted as
// one opening; the dialog is ended again for the next one.
void TakeOpenedDialog() {
  CSceneMessageDlg& d = GetPointGainDialog();
  if (d.state == kDlgOpening && d.MessageLineCount() == 1) {
    g_opened = d.lines.At(0)->GetText();
    ++g_opens;
  }
  d.Close(true);
  d.Reset();
}

class PointGainTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_notice_total = 0;
    g_opened.clear();
    g_opens = 0;
    PointGain_SetTotalAccess(NoticeTotal);
  }
  void TearDown() override {
    PointGain_SetTotalAccess(nullptr);
    GetPointGainDialog().Close(true);
    GetPointGainDialog().Reset();
    FreeIpPlusDialogText();
  }
};

TEST_F(PointGainTest, MessageFromTheTextFileOrTheBuiltInText) {
  struct Case {
    const char* image;  // null: no file loaded
    uint32_t total;
    const char* message;
  };
  const Case cases[] = {
      {nullptr, 1234567, "Gained 1,234,567."},
      {nullptr, 999, "Gained 999."},
      {"You got ,x\r\n PP!,y\r\n", 1000, "You got 1,000 PP!"},
      {"You got \r\n", 5, "You got 5"},   // no suffix row
      {"\r\n PP\r\n", 5, "5 PP"},         // a blank prefix row
      {"", 42, "42"},                    // an empty file is still a loaded text
  };
  for (const Case& c : cases) {
    FreeIpPlusDialogText();
    if (c.image != nullptr) LoadIpPlusDialogTextFrom(c.image, std::char_traits<char>::length(c.image));
    g_notice_total = c.total;
    ShowPointGainDialog();
    TakeOpenedDialog();
    EXPECT_EQ(g_opened, c.message) << c.total;
    EXPECT_STREQ(GetPointGainMessage(), c.message);
    EXPECT_EQ(g_notice_total, 0u);
  }
  EXPECT_EQ(g_opens, 6);
}

TEST_F(PointGainTest, LongTextsAreCutToTheMessageBuffer) {
  const std::string prefix(400, 'p');
  const std::string image = prefix + "\r\nsuffix\r\n";
  LoadIpPlusDialogTextFrom(image.data(), image.size());
  char out[256];
  FormatPointGainMessage(7, out);
  EXPECT_EQ(std::string(out), std::string(255, 'p'));
}

TEST_F(PointGainTest, MissingFileKeepsTheBuiltInText) {
  LoadIpPlusDialogTextFrom("a\r\nb\r\n", 6);
  ASSERT_TRUE(IsIpPlusDialogTextLoaded());
  // No data root is set up here, so the file cannot be found: the old texts go.
  EXPECT_FALSE(LoadIpPlusDialogText());
  EXPECT_FALSE(IsIpPlusDialogTextLoaded());
  char out[256];
  FormatPointGainMessage(3, out);
  EXPECT_STREQ(out, "Gained 3.");
}

}  // namespace
