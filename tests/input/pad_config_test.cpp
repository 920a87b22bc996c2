// Pad configurations and the pad settings file.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/game_file.h"
#include "core/save_file.h"
#include "support/input_fixture.h"

using namespace input;
using namespace core;

namespace {

// Checks how logical buttons are assigned to pad buttons and how those assignments are loaded,
// stored and queried. Each fixture test gets an empty save folder; LoadPadConfigs reads the
// settings file there into the shared pad configurations, and the tests compare the stored entries
// or ask for the buttons a snapshot gives. An entry of -1 means no pad button. Assignments also
// come from saved data through ApplySavedPadAssignments, which treats the function buttons
// differently from the file.
class PadConfigTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    root_ = std::filesystem::temp_directory_path() /
            ("padcfg_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // The folder's name can be the same in another run, and a settings file left there would be
    // loaded in place of the defaults.
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    SetSaveRoot(root_.string());
  }
  void TearDown() override {
    std::filesystem::remove_all(root_);
    InputTest::TearDown();
  }
  // Goes round the normal writer so that a file of any length or content can be put in place.
  // SetUp makes only the root, so the subfolder is created here, and opening the stream replaces
  // the file of the case before.
  void WriteRaw(const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(root_ / "winsave");
    std::ofstream out(root_ / "winsave" / "_save_padsetting.dat", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // Reads the entries as stored; GetButton, by contrast, hides values that name no pad button.
  static std::vector<int32_t> Entries(const CPadConfigSys& c) {
    std::vector<int32_t> v;
    for (int i = 0; i < kLogicalButtons; ++i) v.push_back(c.Assignment(i));
    return v;
  }
  static std::vector<int32_t> DefaultEntries() {
    // Entries 0 to 3 and 9 stand on the pad button of the same number, and the rest are
    // unassigned.
    std::vector<int32_t> v = {0, 1, 2, 3, -1, -1, -1, -1, -1, 9};
    v.resize(kLogicalButtons, -1);
    return v;
  }
  std::filesystem::path root_;
};

TEST_F(PadConfigTest, NoFileGivesDefaults) {
  LoadPadConfigs();
  for (int pad = 0; pad < 4; ++pad) EXPECT_EQ(Entries(GetPadConfig(pad)), DefaultEntries()) << pad;
  EXPECT_EQ(Entries(GetSystemPadConfig()), DefaultEntries());
}

TEST_F(PadConfigTest, FileRoundTripAndRowsGoToPads0And1) {
  int32_t rows[2][32];
  for (int r = 0; r < 2; ++r) {
    // The values stay within -1 to 31, the range the file test treats as ordinary, and the two
    // rows differ, so a swap of the players would show.
    for (int i = 0; i < 32; ++i) rows[r][i] = (i * 7 + r * 3) % 33 - 1;
  }
  rows[0][4] = 5;
  ASSERT_TRUE(SavePadSettingFile(rows));
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(ReadHostFile(ResolveSavePath(kPadSettingPath), &bytes));
  ASSERT_EQ(bytes.size(), kPadSettingFileSize);
  // Each entry takes four bytes, so entry 4 of the first row begins at byte 16.
  EXPECT_EQ(bytes[16], 5);  // player 1, entry 4, little-endian
  EXPECT_EQ(bytes[17], 0);
  int32_t back[2][32];
  ASSERT_TRUE(ParsePadSettingFile(bytes.data(), bytes.size(), back));
  for (int r = 0; r < 2; ++r) {
    for (int i = 0; i < 32; ++i) EXPECT_EQ(back[r][i], rows[r][i]);
  }
  LoadPadConfigs();
  for (int i = 0; i < 32; ++i) {
    // The file carries 32 entries for a player but only the first ten are taken over; from entry
    // 10 on the configuration stays unassigned whatever the file says.
    EXPECT_EQ(GetPadConfig(0).Assignment(i), i < 10 ? rows[0][i] : -1) << i;
    EXPECT_EQ(GetPadConfig(1).Assignment(i), i < 10 ? rows[1][i] : -1) << i;
  }
  // The file has rows for two players only, so pad 2 keeps the defaults.
  EXPECT_EQ(Entries(GetPadConfig(2)), DefaultEntries());
}

TEST_F(PadConfigTest, OddFilesKeepWhatTheyHold) {
  int32_t rows[2][32];
  for (auto& row : rows) {
    for (int i = 0; i < 32; ++i) row[i] = 31 - i;
  }
  const std::vector<uint8_t> good = WritePadSettingFile(rows);
  // Overwrites one little-endian int of a good file. Indexes 0 to 31 are player 1 and 32 to 63
  // player 2, so index 40 is player 2's entry 8 and must leave player 1 untouched.
  auto with_int = [&](size_t index, uint32_t v) {
    std::vector<uint8_t> b = good;
    for (int s = 0; s < 4; ++s) b[index * 4 + s] = static_cast<uint8_t>(v >> (8 * s));
    return b;
  };
  // Player 1's ten queried entries as stored: 31, 30, ... 22.
  std::vector<int32_t> stored = DefaultEntries();
  for (int i = 0; i < 10; ++i) stored[static_cast<size_t>(i)] = 31 - i;
  auto with_entry = [&](size_t entry, int32_t v) {
    std::vector<int32_t> e = stored;
    e[entry] = v;
    return e;
  };
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    std::vector<int32_t> player1;  // the queried entries of pad 0 after loading
  } cases[] = {
      // An empty file holds nothing: defaults.
      {"empty", {}, DefaultEntries()},
      // A shorter file reads its missing ints as 0 (pad button 0).
      {"short", std::vector<uint8_t>(good.begin(), good.begin() + 10),
       [] {
         std::vector<int32_t> e(kLogicalButtons, -1);
         e[0] = 31;
         e[1] = 30;
         e[2] = 29;  // the third int's first two bytes
         for (int i = 3; i < 10; ++i) e[static_cast<size_t>(i)] = 0;
         return e;
       }()},
      {"one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1), stored},
      {"one byte long", [&] { auto b = good; b.push_back(0); return b; }(), stored},
      // One odd value costs that entry only: the queries see no button.
      {"code 32", with_int(3, 32), with_entry(3, -1)},
      {"code -2 on player 2", with_int(40, 0xFFFFFFFEu), stored},
      {"huge code", with_int(5, 0x7FFFFFFFu), with_entry(5, -1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteRaw(c.bytes);
    LoadPadConfigs();
    std::vector<int32_t> seen;
    // Asks through GetButton because the stored value may be odd: an entry of 32 must come out as
    // -1 here.
    for (int i = 0; i < kLogicalButtons; ++i) seen.push_back(GetPadConfig(0).GetButton(i));
    EXPECT_EQ(seen, c.player1);
    EXPECT_EQ(Entries(GetPadConfig(2)), DefaultEntries());
  }
  // The odd values are kept as stored, so writing the rows back changes nothing.
  const std::vector<uint8_t> odd = with_int(3, 32);
  int32_t back[2][32];
  ASSERT_TRUE(ParsePadSettingFile(odd.data(), odd.size(), back));
  EXPECT_EQ(back[0][3], 32);
  EXPECT_EQ(WritePadSettingFile(back), odd);
  // Only the length of zero is refused outright; the short files above are still read.
  EXPECT_FALSE(ParsePadSettingFile(good.data(), 0, back));
}

TEST_F(PadConfigTest, EntryFourOnButtonFiveGivesAPlusB) {
  int32_t rows[2][32];
  for (auto& row : rows) {
    for (int i = 0; i < 32; ++i) row[i] = GetLogicalButton(i).default_button;
  }
  rows[0][4] = 5;
  ASSERT_TRUE(SavePadSettingFile(rows));
  LoadPadConfigs();
  CPadSnapshot snap;
  snap.Clear();
  snap.buttons[5] = kPadHeld | kPadPushed;
  // Entry 4 gives two bits at once, A (1) and B (2), from the single pad button 5.
  EXPECT_EQ(GetPadConfig(0).GetPushedButtons(snap, 0), 3);
  // Pad 1 has entry 4 at its default of -1, so the same button gives it nothing.
  EXPECT_EQ(GetPadConfig(1).GetPushedButtons(snap, 0), 0);
  // Through the pad: the keyboard's first combination key is pad button 4,
  // so use a snapshot of pad button 5 directly as the pad would give it.
  snap.buttons[0] = kPadHeld | kPadPushed;
  snap.buttons[1] = kPadHeld | kPadPushed;
  // Pad 2 has the defaults, so the 3 comes from buttons 0 and 1; button 5, still pushed, adds
  // nothing.
  EXPECT_EQ(GetPadConfig(2).GetPushedButtons(snap, 0), 3);
}

TEST_F(PadConfigTest, BitQueriesTable) {
  CPadConfigSys c;
  c.SetAssignment(0, 3);   // A on the decide button
  c.SetAssignment(1, 2);   // B on the cancel button
  c.SetAssignment(2, -1);
  c.SetAssignment(3, -1);
  c.SetAssignment(10, 6);  // FN1 never answers
  c.SetAssignment(5, 40);  // out of range: unassigned
  CPadSnapshot snap;
  snap.Clear();
  // Button 6 is pushed so that entry 10, assigned to it above, has the chance to answer and must
  // not.
  for (int b : {2, 3, 6, 9}) snap.buttons[b] = kPadHeld | kPadPushed;
  const struct {
    int ignore;
    int want;
  } pushed[] = {{0, 1 | 2}, {1, 2}, {2, 1}, {3, 0}};
  // Ignoring 1 leaves out A, the entry on button 3; ignoring 2 leaves out B, the entry on button
  // 2; 3 leaves out both.
  for (const auto& p : pushed) EXPECT_EQ(c.GetPushedButtons(snap, p.ignore), p.want) << p.ignore;
  // Restart (button 9) carries no bits and is skipped by the held query.
  EXPECT_EQ(c.GetHeldButtons(snap.buttons), 3);
  EXPECT_EQ(c.GetHeldButtonsAll(snap), 3);
  EXPECT_EQ(c.GetButton(9), 9);
  EXPECT_EQ(c.GetButton(10), -1);
  snap.buttons[2] = kPadHeld;  // held without pushed
  // B's button is still held but was not pushed in this frame, so only A's bit remains.
  EXPECT_EQ(c.GetPushedButtons(snap, 0), 1);
}

TEST_F(PadConfigTest, SavedAssignmentsKeepFunctionButtons) {
  int8_t saved[4][12];
  for (int c = 0; c < 4; ++c) {
    // Shifts the numbers by one for each pad, so a mixed-up row shows: pad 2 has entry 10 on
    // button 0 and entry 11 on button 1.
    for (int i = 0; i < 12; ++i) saved[c][i] = static_cast<int8_t>((i + c) % 12);
  }
  ApplySavedPadAssignments(saved);
  for (int c = 0; c < 4; ++c) {
    // Unlike the settings file, saved assignments also fill entries 10 and 11; entry 12 lies past
    // the twelve saved ones and stays unassigned.
    EXPECT_EQ(GetPadConfig(c).Assignment(10), (10 + c) % 12);
    EXPECT_EQ(GetPadConfig(c).Assignment(11), (11 + c) % 12);
    EXPECT_EQ(GetPadConfig(c).Assignment(12), -1);
  }
}

TEST(PadSettingWindow, DefaultsSwapTheFunctionButtons) {
  CPadSettingWindow w;
  int32_t out[32];
  w.GetAssignments(out);
  EXPECT_EQ(out[9], 9);
  // The window starts with entries 10 and 11 crossed over, while entry 9 keeps its own number.
  EXPECT_EQ(out[10], 11);
  EXPECT_EQ(out[11], 10);
  EXPECT_EQ(out[12], -1);
}

}  // namespace
