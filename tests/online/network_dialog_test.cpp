// The shared network dialog: its tables (the demo set's and broken ones),
// the serials that tell a screen whether its message is still shown, the
// window laid out from a row, and the self-closing wait.
#include "online/network_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_file.h"
#include "support/temp_game_folder.h"

using namespace online;

namespace {

// A table of `rows` rows; row 5 has only its second line, row 6 is a yes/no
// question with the cursor on "no" (id 1), row 7 takes no input.
std::string Table(int rows) {
  std::string text;
  for (int n = 0; n < rows; ++n) {
    if (n == 5) {
      text += "0,eDlgType_Ok,KEY_TEXT_OK,,second only\r\n";
    } else if (n == 6) {
      text += "1,eDlgType_YesNo,KEY_TEXT_MOVE_H,Really?,\r\n";
    } else if (n == 7) {
      text += "0,eDlgType_NoMenu,KEY_TEXT_NONE,Wait,\r\n";
    } else if (n == 8) {
      text += "0,eDlgType_Bogus,KEY_TEXT_BOGUS,Odd row,\r\n";
    } else {
      text += "0,eDlgType_Ok,KEY_TEXT_OK,line " + std::to_string(n) + ",more " + std::to_string(n) + "\r\n";
    }
  }
  return text;
}

class NetworkDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string t = Table(kNetDialogMessageCount);
    dlg_.NetDialogTable_LoadText(t.data(), static_cast<uint32_t>(t.size()));
    const std::string keys = "guide 0\r\n\r\nguide 2\r\nguide 3\r\nguide 4\r\n";
    dlg_.NetDialogKeys_LoadText(keys.data(), static_cast<uint32_t>(keys.size()));
  }
  // Ticks the dialog until its window is fully open.
  void OpenFully() {
    for (int i = 0; i < 20 && !dlg_.IsFullyOpen(); ++i) dlg_.Tick();
    ASSERT_TRUE(dlg_.IsFullyOpen());
  }
  CNetworkCommonDialog dlg_;
};

TEST(NetworkDialogNames, TypesKeysAndWindowKinds) {
  struct TypeCase {
    const char* name;
    int32_t type;
    int32_t kind;
  };
  const TypeCase types[] = {
      {"eDlgType_Ok", 0, scene::kDlgOk},
      {"eDlgType_Cancel", 1, scene::kDlgClosableMessage},
      {"eDlgType_YesNo", 2, scene::kDlgYesNo},
      {"eDlgType_OkCancel", 3, scene::kDlgAcceptCancel},
      {"eDlgType_NoMenu", 4, scene::kDlgMessageOnly},
      {"eDlgType_Manual", 5, scene::kDlgCustomChoices},
      {"eDlgType_ok", 3, scene::kDlgAcceptCancel},
      {"", 3, scene::kDlgAcceptCancel},
  };
  for (const TypeCase& c : types) {
    EXPECT_EQ(NetDialogTypeFromName(c.name), c.type) << c.name;
    EXPECT_EQ(NetDialogMessageKind(c.type), c.kind) << c.name;
  }
  EXPECT_EQ(NetDialogTypeFromName(nullptr), eDlgType_OkCancel);
  EXPECT_EQ(NetDialogMessageKind(6), -1);
  const std::pair<const char*, int32_t> keys[] = {
      {"KEY_TEXT_NONE", -1},        {"KEY_TEXT_MOVE_ON", 0},       {"KEY_TEXT_RANKING2", 7},
      {"KEY_TEXT_SEARCH_NO_HIT", 15}, {"KEY_TEXT_SEARCH_NO_HIT_NO_OK", 16}, {"KEY_TEXT_OTHER", -1},
  };
  for (const auto& [name, index] : keys) EXPECT_EQ(NetDialogKeyIndexFromName(name), index) << name;
}

TEST_F(NetworkDialogTest, TableOfAnotherSizeKeepsNothing) {
  for (int rows : {195, 197}) {
    const std::string t = Table(rows);
    dlg_.NetDialogTable_LoadText(t.data(), static_cast<uint32_t>(t.size()));
    EXPECT_EQ(dlg_.message_text(1, 3), "") << rows;
    dlg_.Open(1, 200, 0);
    ASSERT_NE(dlg_.window(), nullptr);
    EXPECT_EQ(dlg_.window()->MessageLineCount(), 0) << rows;
    dlg_.Close();
  }
}

TEST_F(NetworkDialogTest, KeyTableBlankAndMissingRowsAreEmpty) {
  EXPECT_EQ(dlg_.key_text(0), "guide 0");
  EXPECT_EQ(dlg_.key_text(1), "");
  EXPECT_EQ(dlg_.key_text(4), "guide 4");
  EXPECT_EQ(dlg_.key_text(5), "");
  EXPECT_EQ(dlg_.key_text(24), "");
  EXPECT_EQ(dlg_.key_text(25), "");
}

TEST_F(NetworkDialogTest, OpenLaysTheWindowOutFromItsRow) {
  dlg_.Open(6, 520, 0);
  scene::CSceneMessageDlg* w = dlg_.window();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->kind, scene::kDlgYesNo);
  EXPECT_EQ(w->MessageLineCount(), 1);
  EXPECT_EQ(w->choices.FindById(1), w->selected);  // the cursor on id 1
  EXPECT_EQ(w->priority, 520);
  EXPECT_EQ(w->pad_mask, 0xF);  // any of the first four controllers
  EXPECT_EQ(dlg_.key_index(), 2);
  char guide[256];
  w->BuildGuideText(guide);
  EXPECT_STREQ(guide, "guide 2");

  dlg_.Open(1, 200, 0);
  EXPECT_EQ(dlg_.window()->MessageLineCount(), 2);

  // A row whose first line is empty shows no lines at all.
  dlg_.Open(5, 200, 0);
  EXPECT_EQ(dlg_.window()->MessageLineCount(), 0);

  // A message without a menu takes no input, whoever drives the menus.
  dlg_.set_controller(2);
  dlg_.Open(7, 200, 0);
  EXPECT_EQ(dlg_.window()->pad_mask, 0);
  dlg_.Open(1, 200, 0);
  EXPECT_EQ(dlg_.window()->pad_mask, 1 << 2);

  // Unknown names: accept/cancel with no key guide.
  dlg_.Open(8, 200, 0);
  EXPECT_EQ(dlg_.window()->kind, scene::kDlgAcceptCancel);
  EXPECT_EQ(dlg_.key_index(), -1);
}

TEST_F(NetworkDialogTest, SerialsTellWhetherTheMessageIsStillShown) {
  EXPECT_FALSE(dlg_.IsCurrent(0));
  const uint16_t first = dlg_.Open(1, 200, 0);
  EXPECT_EQ(first, 1);
  EXPECT_TRUE(dlg_.IsCurrent(first));
  OpenFully();
  const int32_t ticked = dlg_.dialog().frame_counter;

  // The message already shown keeps its serial and its fade.
  EXPECT_EQ(dlg_.Open(1, 200, 0), first);
  EXPECT_TRUE(dlg_.IsFullyOpen());
  EXPECT_EQ(dlg_.dialog().frame_counter, ticked);

  const uint16_t second = dlg_.Open(2, 200, 0);
  EXPECT_EQ(second, 2);
  EXPECT_FALSE(dlg_.IsCurrent(first));
  EXPECT_FALSE(dlg_.IsFullyOpen());

  // After a close the same message opens again, with a new serial.
  dlg_.Close();
  EXPECT_FALSE(dlg_.IsActive());
  EXPECT_EQ(dlg_.window(), nullptr);
  EXPECT_EQ(dlg_.Open(2, 200, 0), 3);
  EXPECT_EQ(dlg_.OpenCustom(eDlgType_Ok, "custom", 4, 0, 0, 900), 4);
  EXPECT_EQ(dlg_.current_message(), kNetDialogCustomMessage);
  EXPECT_EQ(dlg_.window()->MessageLineCount(), 1);

  dlg_.Reset();
  EXPECT_EQ(dlg_.Open(1, 200, 0), 1);
}

TEST_F(NetworkDialogTest, SerialsSkipZeroWhenTheyWrap) {
  uint16_t last = 0;
  for (int i = 0; i < 65535; ++i) last = dlg_.Open(1 + (i & 1), 200, 0);
  EXPECT_EQ(last, 65535);
  EXPECT_EQ(dlg_.Open(3, 200, 0), 1);
  EXPECT_TRUE(dlg_.IsCurrent(1));
}

TEST_F(NetworkDialogTest, TickReportsTheAnswerAndCancel) {
  dlg_.Open(1, 200, 0);
  OpenFully();
  EXPECT_TRUE(dlg_.Tick());
  EXPECT_TRUE(dlg_.IsActive());
  // The program closes it: the window fades out, then the answer stands.
  dlg_.BeginClose();
  EXPECT_EQ(dlg_.dialog().close_requested, 1);
  int frames = 0;
  while (dlg_.Tick()) ++frames;
  EXPECT_EQ(frames, 7);
  EXPECT_FALSE(dlg_.IsActive());
  EXPECT_TRUE(dlg_.IsCancelled());  // no choice was decided
  EXPECT_FALSE(dlg_.Tick());
}

TEST_F(NetworkDialogTest, WaitKeepsTheDialogItsFramesThenItsClose) {
  dlg_.Open(7, 200, 0);
  int frames = 0;
  while (dlg_.StepWait(60)) {
    dlg_.Tick();
    ++frames;
    ASSERT_LT(frames, 200);
  }
  // 60 ticked frames, the close asked on the 61st, and its 8-frame fade.
  EXPECT_EQ(frames, 68);
  EXPECT_FALSE(dlg_.IsActive());
  EXPECT_EQ(dlg_.window(), nullptr);
  EXPECT_EQ(dlg_.current_message(), 0);
  // Nothing open: the wait is over at once.
  EXPECT_FALSE(dlg_.StepWait(60));
}

// The notice presentation: the same messages as lines at the screen's
// edge, no window, no answer. An Ok row holds 90 frames between its two
// 10-frame slides; a row that takes no input holds until it is closed.
TEST_F(NetworkDialogTest, NoticesHoldByTheirRowsTypeAndTakeNoAnswer) {
  dlg_.set_presentation(NetDialogPresentation::kNotice);
  dlg_.Open(1, 300, 0);
  EXPECT_EQ(dlg_.window(), nullptr);
  EXPECT_EQ(dlg_.dialog().kind, 1);
  EXPECT_EQ(dlg_.dialog().notice().lines(), (std::vector<std::string>{"line 1", "more 1"}));
  EXPECT_EQ(dlg_.dialog().notice().layer(), 300);
  EXPECT_FALSE(dlg_.IsFullyOpen());
  int frames = 0;
  while (dlg_.Tick()) {
    if (frames == 10) {
      EXPECT_TRUE(dlg_.IsFullyOpen());
    }
    ++frames;
    ASSERT_LT(frames, 500);
  }
  EXPECT_EQ(frames, 110);
  EXPECT_FALSE(dlg_.IsActive());
  EXPECT_FALSE(dlg_.IsCancelled());

  dlg_.Open(7, 300, 0);
  for (int i = 0; i < 400; ++i) ASSERT_TRUE(dlg_.Tick()) << i;
  EXPECT_TRUE(dlg_.IsFullyOpen());
  dlg_.BeginClose();
  frames = 0;
  while (dlg_.Tick()) ++frames;
  EXPECT_EQ(frames, 10) << "the slide-out's ten frames";
  // The presentation is the owner's choice for what opens next.
  dlg_.set_presentation(NetDialogPresentation::kWindow);
  dlg_.Open(6, 300, 0);
  EXPECT_NE(dlg_.window(), nullptr);
  EXPECT_EQ(dlg_.dialog().kind, 0);
}

TEST_F(NetworkDialogTest, ANoticesWaitKeepsItsFramesThenItsSlideOut) {
  dlg_.set_presentation(NetDialogPresentation::kNotice);
  dlg_.Open(7, 200, 0);
  int frames = 0;
  while (dlg_.StepWait(60)) {
    dlg_.Tick();
    ++frames;
    ASSERT_LT(frames, 200);
  }
  // 60 ticked frames, the slide-out asked on the 61st, and its 10 frames.
  EXPECT_EQ(frames, 70);
  EXPECT_FALSE(dlg_.IsActive());
  EXPECT_EQ(dlg_.current_message(), 0);
  EXPECT_EQ(dlg_.dialog().notice().state(), CScreenSideDialog::kIdle);
  // A caller's own line shows the same way.
  dlg_.OpenCustom(eDlgType_Ok, "Just this", -1, 0, 0, 200);
  EXPECT_EQ(dlg_.dialog().notice().lines(), (std::vector<std::string>{"Just this"}));
}

// A compatible dialog's notice with no lines shows nothing new: a notice
// already running goes on.
TEST(CompatibleDialog, ANoticeOfNoLinesLeavesTheRunningOneAlone) {
  CCompatibleDialog d;
  const std::string lines[1] = {"First"};
  d.OpenNotice(eDlgType_NoMenu, 0, 1, lines, 10);
  d.notice().Update();
  d.OpenNotice(eDlgType_Ok, 0, 0, nullptr, 10);
  EXPECT_EQ(d.notice().lines(), (std::vector<std::string>{"First"}));
  EXPECT_EQ(d.notice().percent(), 10);
  d.Reset();
  EXPECT_EQ(d.notice().state(), CScreenSideDialog::kIdle);
  EXPECT_TRUE(d.notice().lines().empty());
}

TEST_F(NetworkDialogTest, MissingFileLeavesEveryTextEmpty) {
  TempGameFolder folder;
  EXPECT_FALSE(dlg_.NetDialogTable_Load());
  EXPECT_FALSE(dlg_.NetDialogKeys_Load());
  EXPECT_EQ(dlg_.message_text(1, 3), "");
  EXPECT_EQ(dlg_.key_text(0), "");
  folder.Put(kNetDialogTablePath, Table(kNetDialogMessageCount));
  EXPECT_TRUE(dlg_.NetDialogTable_Load());
  EXPECT_EQ(dlg_.message_text(1, 3), "line 1");
}

// The demo data set's tables: every row names a known type and key guide,
// and the messages the online flows open say something.
TEST(NetworkDialogDemoData, EveryRowIsWellFormed) {
  core::SetDataRoot(GAME_DATA_ROOT);
  CNetworkCommonDialog dlg;
  ASSERT_TRUE(dlg.NetDialogTable_Load());
  ASSERT_TRUE(dlg.NetDialogKeys_Load());
  for (int32_t n = 0; n < kNetDialogMessageCount; ++n) {
    const std::string& type = dlg.message_text(n, 1);
    const std::string& key = dlg.message_text(n, 2);
    EXPECT_EQ(type.rfind("eDlgType_", 0), 0u) << n;
    EXPECT_FALSE(NetDialogTypeFromName(type.c_str()) == eDlgType_OkCancel && type != "eDlgType_OkCancel") << n;
    EXPECT_TRUE(key == "KEY_TEXT_NONE" || NetDialogKeyIndexFromName(key.c_str()) >= 0) << n << " " << key;
    const int32_t index = NetDialogKeyIndexFromName(key.c_str());
    if (index >= 0) {
      EXPECT_NE(dlg.key_text(index), "") << n;
    }
  }
  for (int32_t n : {1, 2, 3, 4, 7, 9, 10, 12, 88, 89, 95, 194, 195}) EXPECT_NE(dlg.message_text(n, 3), "") << n;
  // The waits the flows close themselves take no input.
  for (int32_t n : {7, 9, 88}) EXPECT_EQ(NetDialogTypeFromName(dlg.message_text(n, 1).c_str()), eDlgType_NoMenu) << n;
}

}  // namespace
