/*
 * Runs the network menus' message, match and information windows and their text lookup one call at
 * a time, checking states, timers and the text that reaches a fake font set. Cell tables are
 * loaded from strings in the test, a window copies its words out of them when opened, and drawing
 * it records each text with its place in fonts.draws. Updates and draws are counted apart: a
 * message window's state moves with Update, while its text slides with Draw. The cases that unload
 * the resources between opening and drawing show that a window needs no table once it is open.
 */
#include "netwidgets/net_windows.h"

#include <gtest/gtest.h>

#include <string>

#include "netwidgets/net_widget_set.h"
#include "support/fake_net_fonts.h"

namespace netwidgets {
namespace {

// Reports no track playing, so the widget set can be built without any sound.
struct Silent final : MenuMusic {
  bool IsLocked() override { return false; }
  int32_t PlayingTrack() override { return -1; }
  int32_t CurrentTrack() override { return -1; }
  void StopAndFree() override {}
  void Play(int32_t) override {}
  void Stop() override {}
  bool IsValidTrack(int32_t track) override { return InMenuTrackRange(track); }
};

// Members are built in the order declared, so the fonts come before the text made from them, and
// the music, host and pictures before the set. The windows take this text rather than the set's,
// which is why their draws land in fonts.
class NetWindows : public ::testing::Test {
 protected:
  // Each line ending in \r\n becomes one row of the numbered table, counted from 0.
  void LoadCells(int32_t table, const std::string& text) { set.textCells.LoadTableFromImage(table, text.data(), text.size()); }
  void LoadRows(NetworkCsvRowFile& file, const std::string& text) { file.LoadFromImage(text.data(), text.size()); }

  FakeNetTextFonts fonts;
  NetworkText text{fonts};
  Silent music;
  PlainNetMenuResourceHost host;
  GfxPictureSource pictures;
  NetworkWidgetSet set{music, host, pictures};
};

TEST_F(NetWindows, ATimedMessageLeavesAfter180ShownUpdatesAndFiveToSlideOut) {
  CNetworkMessageWindow window(text, set.resources);
  window.Open(0, "Hello", nullptr, 300);
  int32_t updates = 0;
  while (window.state() == CNetworkMessageWindow::kIn) {
    window.Update();
    ++updates;
  }
  EXPECT_EQ(updates, 5);
  // 179 updates leave it shown, so the 180th is the exact edge.
  for (int i = 0; i < 179; ++i) EXPECT_TRUE(window.Update());
  EXPECT_EQ(window.state(), CNetworkMessageWindow::kShown);
  window.Update();  // the 180th shown update
  EXPECT_EQ(window.state(), CNetworkMessageWindow::kOut);
  for (int i = 0; i < 4; ++i) window.Update();
  EXPECT_EQ(window.state(), CNetworkMessageWindow::kOut);
  // The update that hides the window still returns true; the next one returns false.
  EXPECT_TRUE(window.Update());  // this one reaches the end
  EXPECT_EQ(window.state(), CNetworkMessageWindow::kHidden);
  EXPECT_FALSE(window.active());
  EXPECT_FALSE(window.Update());
}

TEST_F(NetWindows, ARequestedMessageWaitsForItsRequestEvenIfItCameEarly) {
  CNetworkMessageWindow window(text, set.resources);
  window.Open(1, "Hello", "more", 300);
  // The request is kept, not acted on at once: the entrance still takes its five updates, and the
  // first shown update then starts the way out.
  window.RequestClose();
  window.Update();
  EXPECT_EQ(window.state(), CNetworkMessageWindow::kIn);
  for (int i = 0; i < 4; ++i) window.Update();
  ASSERT_EQ(window.state(), CNetworkMessageWindow::kShown);
  window.Update();
  EXPECT_EQ(window.state(), CNetworkMessageWindow::kOut);
  // Without a request this kind has no time limit, unlike kind 0, which leaves after 180.
  CNetworkMessageWindow stays(text, set.resources);
  stays.Open(1, "Hello", nullptr, 300);
  for (int i = 0; i < 1000; ++i) stays.Update();
  EXPECT_EQ(stays.state(), CNetworkMessageWindow::kShown);
}

TEST_F(NetWindows, TheTextSlidesInOverEightDrawsAndLongTitlesMoveLeft) {
  CNetworkMessageWindow window(text, set.resources);
  window.Open(2, "Short", "second", 300);
  // Each draw moves the text 52.5 left from 1280, fractions dropped: 1280 - 52.5 = 1227 first,
  // 1280 - 420 = 860 at the eighth. The text itself sits 24 further right, so it rests at 884.
  const int32_t expected[8] = {1227, 1175, 1122, 1070, 1017, 965, 912, 860};
  for (int32_t i = 0; i < 8; ++i) {
    window.Draw();
    EXPECT_EQ(window.lastTextX(), expected[i] + 24) << i;
  }
  window.Draw();
  EXPECT_EQ(window.lastTextX(), 884);
  ASSERT_GE(fonts.draws.size(), 2u);
  EXPECT_EQ(fonts.draws.back().text, "second");
  EXPECT_EQ(fonts.draws.back().y, 552);
  // Restart slides the window, not the text.
  window.Restart();
  window.Draw();
  EXPECT_EQ(window.lastTextX(), 884);
  // Fifty characters make the title rest at 824, 60 left of the short one's 884.
  CNetworkMessageWindow wide(text, set.resources);
  wide.Open(2, std::string(50, 'x').c_str(), nullptr, 300);
  for (int i = 0; i < 8; ++i) wide.Draw();
  EXPECT_EQ(wide.lastTextX(), 800 + 24);
  // A plain title (no word key) is drawn as given; an empty one not at all.
  CNetworkMessageWindow empty(text, set.resources);
  empty.Open(2, nullptr, "second", 300);
  empty.Draw();
  EXPECT_EQ(empty.lastTextX(), -1);
}

TEST_F(NetWindows, AMatchWindowKeepsItsDurationAfterItsFourEntranceFrames) {
  CMatchWindow window(text, set.resources, set.textCells);
  window.Open("Found", nullptr, nullptr, 300);
  int32_t updates = 0;
  while (window.state() == 1) {
    window.Update();
    ++updates;
  }
  // 300 asked for plus 4 entrance frames; both are spent in state 1. State 2 then lasts three
  // updates before 0.
  EXPECT_EQ(updates, 304);
  window.Update();
  window.Update();
  EXPECT_EQ(window.state(), 2);
  window.Update();
  EXPECT_EQ(window.state(), 0);
  // Closing a window that is already gone must not start its way out again.
  window.Close();
  EXPECT_EQ(window.state(), 0);
  // A duration of -1 never runs out here, so Close is what moves it on, and to state 2 rather than
  // straight to 0.
  window.Open("Waiting", "a", "b", -1);
  for (int i = 0; i < 5000; ++i) window.Update();
  EXPECT_EQ(window.state(), 1);
  window.Close();
  EXPECT_EQ(window.state(), 2);
}

TEST_F(NetWindows, MatchWindowsKeepTheirOwnTextsOverAnUnload) {
  // The prompt takes row 0 as its title and row 5 as its second line; r1 to r4 must not show up.
  LoadCells(14, "Wait title\r\nr1\r\nr2\r\nr3\r\nr4\r\nsecond\r\n\r\n");
  CMatchWindow window(text, set.resources, set.textCells);
  window.OpenWaitPrompt();
  EXPECT_TRUE(window.showsTwoLines(true));  // a missing text is the empty one
  set.resources.Unload(0, false);
  window.Draw(false);
  ASSERT_GE(fonts.draws.size(), 2u);
  EXPECT_EQ(fonts.draws[0].text, "Wait title");
  EXPECT_EQ(fonts.draws[1].text, "second");
  struct Case {
    int32_t code;
    const char* text;
  };
  LoadCells(14, "t\r\none\r\ntwo\r\nthree\r\nfour\r\n");
  // Codes 19 and 20 pick rows 1 and 2, 22 and 24 share row 3, and 0 falls to row 4.
  for (const Case c : {Case{19, "one"}, Case{20, "two"}, Case{22, "three"}, Case{24, "three"}, Case{0, "four"}}) {
    window.OpenResultNotice(c.code);
    EXPECT_FALSE(window.showsTwoLines(false));
    // 304 is again 300 and the 4 entrance frames.
    EXPECT_EQ(window.timer(), 304);
    fonts.draws.clear();
    window.Draw(false);
    EXPECT_EQ(fonts.draws.at(0).text, c.text) << c.code;
  }
}

TEST_F(NetWindows, TextLookupSkipsCommentsAndHandsEmptyCellsToTheVariant) {
  // Row 0 has text in cell 0, row 1 a comment there, row 2 an empty cell before a comment, and row
  // 3 only empty cells. When cell 0 gives no text, variant n reads cell n + 1.
  LoadRows(set.csvTables.searchMenuInfo,
           "all,x\r\n// note,a,b\r\n,// c\r\n,,\r\n");
  CNetMenuTextSource source(set.textCells, set.csvTables);
  source.SetKind(4);
  EXPECT_STREQ(source.GetNetTextSkipComment(1, 1), "b");  // cell 0 a comment: cell 2
  EXPECT_STREQ(source.GetNetTextSkipComment(0, 0), "all");
  EXPECT_STREQ(source.GetNetTextSkipComment(0, 1), "all");
  EXPECT_EQ(source.GetNetTextSkipComment(2, 0), nullptr);  // the variant's cell a comment
  EXPECT_STREQ(source.GetNetTextSkipComment(3, 5), "");     // missing: the empty text
  EXPECT_TRUE(source.HasText(0));
  EXPECT_FALSE(source.HasText(1));
  EXPECT_STREQ(source.GetText(10, 0), "");  // key out of range
  // Null differs from the empty text an out-of-range key gave under kind 4, so a caller has to
  // handle both.
  source.SetKind(6);
  EXPECT_EQ(source.GetText(0, 0), nullptr);
  // Kind 0 swaps entries 5 and 6.
  LoadCells(1, "e0\r\ne1\r\ne2\r\ne3\r\ne4\r\ne5\r\ne6\r\ne7\r\n");
  source.SetKind(0);
  EXPECT_STREQ(source.GetText(5, 0), "e6");
  EXPECT_STREQ(source.GetText(6, 0), "e5");
  // The row has a single cell, and variant 3 still gets it.
  EXPECT_STREQ(source.GetText(7, 3), "e7");
}

TEST_F(NetWindows, AnInformationWindowDrawsItsOwnCopyUnlessHiddenOrNull) {
  LoadCells(1, "Info zero\r\n// hidden\r\n");
  CNetworkInfoWindow window(text, set.resources, set.textCells, set.csvTables);
  EXPECT_STREQ(window.Open(0, 0, 0), "Info zero");
  EXPECT_EQ(window.x, 80);
  EXPECT_TRUE(window.IsLoaded());
  set.resources.Unload(0, false);  // the table goes; the window's text stays
  window.Draw(100);
  ASSERT_EQ(fonts.draws.size(), 1u);
  EXPECT_EQ(fonts.draws[0].text, "Info zero");
  // 130 right of the window's own x of 80.
  EXPECT_EQ(fonts.draws[0].x, 210);
  window.SetHidden(true);
  window.Draw(100);
  EXPECT_EQ(fonts.draws.size(), 1u);
  // The unload above took the table away, so it is loaded again before the next Open.
  LoadCells(1, "Info zero\r\n// hidden\r\n");
  // Row 1 starts with //, which makes Open return null instead of a text.
  EXPECT_EQ(window.Open(0, 1, 0), nullptr);
  window.Draw(100);
  EXPECT_EQ(fonts.draws.size(), 1u);
  window.Close();
  EXPECT_FALSE(window.IsLoaded());
}

}  // namespace
}  // namespace netwidgets
