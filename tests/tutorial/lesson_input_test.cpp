// A lesson's recorded input and talk texts as files and strings hold them:
// the input file's sets and its refusals, the cursor that reads a set, the
// recording of an attempt, and the talk format's items.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "battle/battle_state.h"
#include "battle/records/battle_random.h"
#include "core/battle_setting.h"
#include "tutorial/input_list.h"
#include "tutorial/lesson_set.h"
#include "tutorial/tutorial_manager.h"
#include "tutorial/tutorial_talk_parser.h"

using namespace battle;
using namespace tutorial;

namespace {

// A file image: version, slot count, then each slot's words.
std::vector<uint8_t> Image(uint32_t version, const std::vector<std::vector<uint16_t>>& slots) {
  // The layout is a four-byte version, a four-byte slot count, then for each slot a four-byte word
  // count followed by its two-byte words, with no padding between them. The cut lengths in the
  // refusal test depend on these sizes.
  std::vector<uint8_t> out;
  auto put = [&out](uint32_t v) {
    // The low byte goes first: shifts of 0, 8, 16 and 24 bits, so version 1 becomes 01 00 00 00.
    for (int32_t i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  put(version);
  put(static_cast<uint32_t>(slots.size()));
  for (const std::vector<uint16_t>& slot : slots) {
    put(static_cast<uint32_t>(slot.size()));
    for (uint16_t w : slot) {
      out.push_back(static_cast<uint8_t>(w));
      out.push_back(static_cast<uint8_t>(w >> 8));
    }
  }
  return out;
}

TEST(InputListFile, KeepsEightSetsAndRefusesOtherVersionsAndShortFiles) {
  // Two slots more than a list keeps, so the read has to accept the surplus instead of refusing
  // the file.
  std::vector<std::vector<uint16_t>> slots(10);
  // The first word carries the slot's index, so a set stored in the wrong place shows up: index 7
  // must read 0x0607.
  for (size_t i = 0; i < slots.size(); ++i) slots[i] = {static_cast<uint16_t>(0x0600 + i), 0x0500};
  // An empty slot still writes its count of 0, and the next slot's count follows directly.
  slots[2].clear();
  InputList list;
  const std::vector<uint8_t> ten = Image(1, slots);
  ASSERT_TRUE(InputList_ReadImage(ten.data(), ten.size(), &list));
  EXPECT_EQ(list.sets[7].length, 2) << "the eighth set is kept";
  EXPECT_EQ(list.sets[7].words[0], 0x0607);
  EXPECT_EQ(list.sets[2].length, 0) << "a set of no words is empty";
  EXPECT_EQ(list.current, 0);
  // Writing gives the same image back for what was kept.
  const std::vector<uint8_t> again = InputList_WriteImage(list);
  InputList copy;
  ASSERT_TRUE(InputList_ReadImage(again.data(), again.size(), &copy));
  EXPECT_EQ(copy.sets[5].words, list.sets[5].words);

  // One word is put in beforehand so that a refused read which cleared or half filled the list
  // would be noticed.
  InputList untouched;
  untouched.sets[0].Put(0, 0x0100);
  const std::vector<uint8_t> version2 = Image(2, slots);
  EXPECT_FALSE(InputList_ReadImage(version2.data(), version2.size(), &untouched));
  // Each cut ends inside a different field. 7 bytes stop within the slot count, 13 within slot 0's
  // first word, and 30 within slot 3's count, which begins at byte 28 after the empty slot 2.
  for (size_t cut : {size_t{30}, size_t{13}, size_t{7}}) {
    EXPECT_FALSE(InputList_ReadImage(ten.data(), cut, &untouched)) << cut;
  }
  EXPECT_EQ(untouched.sets[0].length, 1) << "a refused file leaves the list as it was";
  EXPECT_FALSE(InputList_LoadFile("./no/such/lessonmvp.dat", &untouched));
}

TEST(InputCursor, ReadsHoldsTheLastWordAndDrawsANonEmptySet) {
  InputList list;
  list.sets[1].Put(0, 0x0601);
  list.sets[1].Put(1, 0x0602);
  InputCursor cursor;
  cursor.Point(&list);
  EXPECT_EQ(cursor.Read(), 0) << "set 0 is empty";
  // Advancing in an empty set only marks the end, and the position stays at 0.
  cursor.Advance();
  EXPECT_EQ(cursor.Words().reading, 1);
  EXPECT_EQ(cursor.Words().position, 0);
  cursor.Words().set = 1;
  // With false the cursor keeps the set just chosen and starts at its first word; with true, as
  // below, it draws a set itself.
  cursor.Rewind(false);
  EXPECT_EQ(cursor.Read(), 0x0601);
  cursor.Advance();
  EXPECT_EQ(cursor.Read(), 0x0602);
  EXPECT_EQ(cursor.Words().reading, 0);
  cursor.Advance();
  EXPECT_EQ(cursor.Words().reading, 1) << "the set has ended";
  EXPECT_EQ(cursor.Read(), 0x0602) << "its last word held";
  // Sets 1 and 3 now hold 2 and 5 words, so the length check below can tell which one the cursor
  // took.
  for (int32_t i = 0; i < 5; ++i) list.sets[3].Put(i, 0x0200);
  std::set<int32_t> picked;
  // Seeding before each draw makes the picks repeatable. Over the twenty seeds both filled sets
  // must turn up and no empty one.
  for (int32_t seed = 0; seed < 20; ++seed) {
    MasterRandSeed(seed);
    cursor.Rewind(true);
    picked.insert(cursor.Words().set);
    EXPECT_EQ(cursor.Words().length, list.sets[cursor.Words().set].length);
  }
  EXPECT_EQ(picked, (std::set<int32_t>{1, 3}));
}

TEST(InputListAppend, StopsAtItsLimit) {
  InputList list;
  // Each word goes in at the current end; the last two of the twenty meet the limit and are
  // dropped.
  for (int32_t i = 0; i < 20; ++i) list.Append(list.sets[0].length, 0x0500, 18);
  EXPECT_EQ(list.sets[0].length, 18);
}

// A challenge with a last-attempt replay records its attempt: at most
// 18,000 frames are kept, while the frames go on counting.
TEST(LessonRecording, KeepsEighteenThousandFramesOfALongAttempt) {
  core::g_BtlSetting.game_mode = 5;
  CTutorialChara set;
  CTutorialInfo_Item lesson;
  lesson.lastattempt_replay = 1;
  set.Info().lessons.push_back(lesson);
  CTutorialManager& m = TutorialManager();
  m.Reset(&set, kLessonKindChallenge);
  BtlState().PlayerData[0].exist = 1;
  // 2,000 frames more than are kept, enough to raise the overflow mark.
  for (int32_t i = 0; i < 20000; ++i) m.RecordFrame();
  EXPECT_EQ(m.Round().recorded_frames, 20000);
  EXPECT_EQ(m.RecordingList().sets[0].length, 18000);
  EXPECT_EQ(m.Round().recording_overflow, 1);
  // An attempt that never got past its first step is not kept.
  m.RestartLesson(0);
  EXPECT_EQ(m.Round().last_attempt_available, 0);
  EXPECT_EQ(m.RecordingList().sets[0].length, 0);
  // The manager is shared and reads the set through the pointer it was given, so it must let go
  // before the local set is destroyed.
  m.Reset();
  BtlState().PlayerData[0].exist = 0;
  core::g_BtlSetting.game_mode = 0;
}

std::vector<CTutorialTalk_Item> Parse(const char* text) {
  CTutorialTalk talk;
  // A text that yields no items still parses successfully, so callers check for emptiness; a null
  // text is what fails.
  EXPECT_TRUE(TutorialTalk_Parse(text, &talk));
  return talk.items;
}

TEST(TutorialTalkParse, TagsAndTheirFields) {
  std::vector<CTutorialTalk_Item> items = Parse("\\\\@WAIT@<30>");
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].kind, kTalkItemWait);
  EXPECT_EQ(items[0].values[0], 30);
  EXPECT_TRUE(Parse("\\\\@WAIT@30").empty()) << "no angle bracket, no item";

  items = Parse("\\\\@BOXVIEW@<1,0,100,200>");
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].values[2], 100);
  EXPECT_EQ(items[0].values[3], 200);
  EXPECT_EQ(items[0].values[4], 0) << "a missing width is 0";
  EXPECT_EQ(items[0].values[5], 0);

  items = Parse("\\\\@VOICE_PLAY@<3,  hello  ,7>");
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].text, "hello");
  EXPECT_TRUE(Parse("\\\\@VOICE_PLAY@<3, hello>").empty()) << "without the second number";

  // The real line breaks vanish, while the backslash and n typed as two characters stay. The
  // closing \k ends the message and is not part of its text.
  items = Parse("\\\\@MESSAGE@\r\nOne\r\ntwo\nthree\\n\\k");
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].text, "Onetwothree\\n") << "line breaks dropped, message codes kept";
  items = Parse("\\\\@TALK@/no such key\\k");
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].kind, kTalkItemTalk);
  EXPECT_EQ(items[0].text, "*");

  EXPECT_TRUE(Parse("words \\ alone // and \\\\@NOTATAG@<1>").empty());
  EXPECT_TRUE(Parse("//\\\\@WAIT@<30>").empty()) << "two slashes turn the item off";
  EXPECT_EQ(Parse("// \\\\@WAIT@<30>").size(), 1u) << "a slash pair and a space leave it on";
  EXPECT_TRUE(Parse("").empty());
  CTutorialTalk none;
  EXPECT_FALSE(TutorialTalk_Parse(nullptr, &none));
  // An overlong message is cut, not overrun.
  const std::string longText = "\\\\@MESSAGE@" + std::string(5000, 'x') + "\\k";
  // The closing \k lies far beyond the cut, yet exactly one item comes out.
  items = Parse(longText.c_str());
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].text.size(), 1023u);
}

}  // namespace
