// The room's member log: the 64 newest lines, the window that follows the
// newest line, the newest line's fade and the chat sounds of members'
// messages.
#include "netwidgets/net_member_log.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_sounds.h"

namespace netwidgets {
namespace {

// Load hands back null whatever name it gets, so the chat sound test can build a real loader
// without sound files. That test reads only the queued requests, not loaded sounds.
class NoChatSounds final : public ChatSoundFactory {
 public:
  std::unique_ptr<ChatSound> Load(const std::string&) override { return nullptr; }
};

NetLogTime At(uint16_t minute) {
  NetLogTime t;
  t.valid = true;
  t.hour = 12;
  t.minute = minute;
  return t;
}

TEST(NetMemberLog, The65thLineDropsTheOldest) {
  NetMemberLog log;
  for (int i = 0; i < 65; ++i) log.AddTextRow(At(static_cast<uint16_t>(i % 60)), ("line " + std::to_string(i)).c_str(), -1, -1);
  EXPECT_EQ(log.RowCount(), 64);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(log.Row(i).nameText, "line " + std::to_string(i + 1)) << i;
  // The window is eight rows high, so at the end of 64 rows its first row is 64 - 8 = 56.
  EXPECT_EQ(log.FirstVisible(), 56) << "the window kept following the end";
  log.Clear();
  EXPECT_EQ(log.RowCount(), 0);
  EXPECT_FALSE(log.Row(0).used);
}

TEST(NetMemberLog, TheWindowFollowsTheEndOnlyWhileItShowsIt) {
  // With ten lines the window at 2 shows rows 2 to 9, the end, so the eleventh line moves it to 3.
  // At 1 it shows rows 1 to 8 and misses row 9, so it stays where the reader left it.
  struct Case {
    int32_t scrollTo;  // after 10 lines
    int32_t firstAfter;
  } cases[] = {{2, 3}, {0, 0}, {1, 1}};
  for (const Case& c : cases) {
    NetMemberLog log;
    for (int i = 0; i < 10; ++i) log.AddTextRow(At(0), "x", -1, -1);
    ASSERT_EQ(log.FirstVisible(), 2);
    // Scroll takes a relative step and the window stands at 2 here, so a target of 0 needs a step
    // of -2.
    log.Scroll(c.scrollTo - 2);
    ASSERT_EQ(log.FirstVisible(), c.scrollTo);
    log.AddTextRow(At(1), "eleventh", -1, -1);
    EXPECT_EQ(log.FirstVisible(), c.firstAfter) << c.scrollTo;
  }
  // Scrolling stays within the rows; with fewer than 8 it does nothing.
  NetMemberLog log;
  for (int i = 0; i < 10; ++i) log.AddTextRow(At(0), "x", -1, -1);
  EXPECT_FALSE(log.Scroll(1));
  // A step past the top is cut to what is left: from 2 by -5 lands on 0 and still returns true,
  // because the window moved. The next -1 moves nothing and returns false.
  EXPECT_TRUE(log.Scroll(-5));
  EXPECT_EQ(log.FirstVisible(), 0);
  EXPECT_FALSE(log.Scroll(-1));
  NetMemberLog few;
  for (int i = 0; i < 5; ++i) few.AddTextRow(At(0), "x", -1, -1);
  EXPECT_FALSE(few.Scroll(1));
  EXPECT_FALSE(few.Scroll(-1));
}

TEST(NetMemberLog, TheNewestLineFadesFromCyanToWhiteIn34Frames) {
  NetMemberLog log;
  log.AddTextRow(At(0), "a", -1, -1);
  EXPECT_EQ(log.HighlightColour(), 0xFF00FFFFu);
  int frames = 0;
  while (log.HighlightColour() != 0xFFFFFFFFu && frames < 100) {
    log.Update();
    ++frames;
  }
  EXPECT_EQ(frames, kMemberLogHighlightFrames);
  log.AddTextRow(At(0), "b", -1, -1);
  EXPECT_EQ(log.HighlightColour(), 0xFF00FFFFu) << "each new line starts the fade again";
  log.Update();
  EXPECT_NE(log.HighlightColour(), 0xFF00FFFFu);
}

TEST(NetMemberLog, AMembersMessageQueuesItsChatSound) {
  NetMessageTable messages;
  const std::string csv = "%CATEGORY%A\r\nHi,7\r\nSilent\r\n";
  messages.LoadFromImage(csv.data(), csv.size());
  ChatSoundSets sets;
  NoChatSounds factory;
  CNetworkSeLoadThread loader(sets, factory);
  CChatSeQueue queue(loader);
  queue.ResetAll();
  NetNameItem member;
  member.userId = 42;
  // In the table, message 0 of category 0 has sound 7 and message 1 has none. Slot 9, the pair -1,
  // -1 and the absent category 1 must queue nothing or find no message, yet the row is added each
  // time.
  struct Case {
    int32_t slot, category, index;
    int32_t queuedSound;  // -1: nothing queued
  } cases[] = {{3, 0, 0, 7}, {4, 0, 1, -1}, {9, 0, 0, -1}, {5, -1, -1, -1}, {8, 0, 0, 7}, {6, 1, 0, -1}};
  NetMemberLog log;
  for (const Case& c : cases) {
    log.AddMemberRow(At(0), member, c.slot, 2, c.category, c.index, messages, &queue);
    const NetMemberLogRow& row = log.Row(log.RowCount() - 1);
    EXPECT_EQ(row.name.valid, 1);
    EXPECT_EQ(row.name.userId, 42u);
    // Slot 9 has no queue entry to read here, so for it only the added row is checked.
    if (c.slot <= 8) {
      const ChatSoundRequest& r = queue.Slot(c.slot).pending;
      // A zero flag means no request is pending; the sound number is then ignored and -1 compared
      // instead.
      EXPECT_EQ(r.flag != 0 ? r.soundId : -1, c.queuedSound) << c.slot;
      if (c.queuedSound != -1) {
        EXPECT_EQ(r.set, 2);
      }
    }
  }
  loader.Join();
}

}  // namespace
}  // namespace netwidgets
