// The options block and the customisation fields of the system save data:
// their defaults, the key rows, the storefront language and the system
// voice pick.
#include "save/sysdata_settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "save/sys_save_data.h"

using namespace save::sysdata;

namespace {

// Get() hands out one record shared by the whole test program, so it is reset before and after
// each test. Tests that edit settings freely take a record of their own from NewRecord() and can
// then check that the shared one stayed as it was.
class SysDataSettingsTest : public ::testing::Test {
 protected:
  // The pending-save flag is cleared last, so a SavePending() of 1 later on comes from the calls
  // of the test itself.
  void SetUp() override {
    Reset();
    ClearSavePending();
  }
  void TearDown() override { Reset(); }
};

TEST_F(SysDataSettingsTest, NewDataHoldsTheDocumentedDefaults) {
  const uint8_t leading[19] = {1, 1, 0, 0, 1, 1, 3, 2, 2, 2, 2, 0, 0, 2, 25, 25, 25, 1, 0};
  EXPECT_EQ(0, std::memcmp(Get().settings, leading, sizeof leading));
  // Not an identity map: places 4 and 6 are swapped and place 8 holds 0xFF. Each of the four pads
  // starts with the same 12 bytes.
  const uint8_t pad_map[12] = {0, 1, 2, 3, 6, 5, 4, 7, 0xFF, 9, 10, 11};
  for (int32_t pad = 0; pad < 4; ++pad) EXPECT_EQ(0, std::memcmp(PadButtonMap(Get(), pad), pad_map, 12));
  // Battle keys at 67 (14 a player), menu slots at 95 (16 a player): the
  // layout stored files already have.
  EXPECT_EQ(Get().settings[67], 'W');
  // Player 1's battle row starts at 67 + 14 = 81, so this is byte 88, its eighth key; the next one
  // is unassigned.
  EXPECT_EQ(Get().settings[67 + 14 + 7], 0x61);
  EXPECT_EQ(Get().settings[67 + 14 + 8], 0);
  EXPECT_EQ(Get().settings[95 + 10], 0x0D);  // Return on the menu slot's start
  EXPECT_EQ(SettingWord(Get(), kSetSecondRowInUse), 0u);
  EXPECT_EQ(CardInfoKind(Get(), 0), 1);
  EXPECT_EQ(CardInfoKind(Get(), 1), 10);
  EXPECT_EQ(CardInfoKind(Get(), 2), 6);
  EXPECT_TRUE(IsVoiceOwned(Get(), 50));
  EXPECT_FALSE(IsVoiceOwned(Get(), 49));
  // The loop needs the list constants to be consecutive, rising from kListD to kListA. Each list
  // starts with one entry, 0, which counts towards its capacity.
  for (int32_t list = kListD; list <= kListA; ++list) {
    EXPECT_EQ(UnlockListCount(Get(), list), 1);
    EXPECT_EQ(UnlockListEntry(Get(), list, 0), 0);
  }
  EXPECT_EQ(Get().talk_a, 1u);
  EXPECT_EQ(Get().talk_b, 0u);
  EXPECT_EQ(Get().network.RoomValue(), -1);
}

TEST_F(SysDataSettingsTest, StorefrontLanguageNames) {
  struct Case {
    const char* name;
    int32_t want;
  };
  // Only the exact name "koreana" gives 4. The near miss "korean", the empty name and a null
  // pointer all fall back to 1.
  for (const Case& c : {Case{"japanese", 0}, Case{"english", 1}, Case{"tchinese", 2}, Case{"schinese", 3},
                        Case{"koreana", 4}, Case{"french", 5}, Case{"italian", 6}, Case{"german", 7},
                        Case{"spanish", 8}, Case{"korean", 1}, Case{"", 1}, Case{nullptr, 1}}) {
    EXPECT_EQ(StorefrontLanguageIndex(c.name), c.want) << (c.name ? c.name : "no client");
  }
  const std::unique_ptr<SysSaveData> data = NewRecord(9);
  EXPECT_EQ(Language(*data), 0);
  SetLanguage(*data, 7);
  EXPECT_EQ(Language(*data), 7);
  // An index past the table's last, 8, does not keep the earlier 7: the language reads 0 again.
  SetLanguage(*data, 9);
  EXPECT_EQ(Language(*data), 0);
}

TEST_F(SysDataSettingsTest, TheSecondKeyboardRowReadsEmptyUntilItIsInUse) {
  const std::unique_ptr<SysSaveData> data = NewRecord();
  SysSaveData& d = *data;
  uint8_t keys[16];
  GetKeyboardKeyConfig(d, keys, 1);
  for (uint8_t k : keys) EXPECT_EQ(k, 0);
  GetKeyboardKeyConfig(d, keys, 0);
  EXPECT_EQ(keys[0], 'W');
  EXPECT_EQ(keys[1], 'D');
  EXPECT_EQ(keys[2], 'S');
  EXPECT_EQ(keys[3], 'A');
  // Only this flag changes, yet row 1 then reads real keys. They were stored all along, and the
  // getter hid them while the flag was 0.
  d.settings[kSetSecondRowInUse] = 1;
  GetKeyboardKeyConfig(d, keys, 1);
  EXPECT_EQ(keys[0], 0x26);
  EXPECT_EQ(KeyboardKey(d, 1, 13), 0x6E);
  EXPECT_EQ(KeyboardKey(d, 2, 0), 0);
  // The menu setter leaves the slot's last two bytes alone.
  d.settings[95 + 15] = 0x77;
  const uint8_t codes[14] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
  // The setter takes 14 codes for a 16-byte slot, so it writes bytes 95 to 108. Byte 110, set to
  // 0x77 above, has to survive.
  SetMenuKeys(d, 0, codes);
  EXPECT_EQ(KeyboardKey(d, 0, 13), 14);
  EXPECT_EQ(KeyboardKey(d, 0, 15), 0x77);
  // Battle rows 14 and 15 live in the extra key block.
  const uint8_t battle[16] = {9, 9, 9, 9, 9, 9, 9, 9, 0, 0, 0, 0, 0, 0x41, 0x70, 0x71};
  // The first 14 codes fill bytes 81 to 94, right up to the menu slots at 95, so two more there
  // would overwrite a menu key. They are packed into one word instead, row 14 in the low byte:
  // 0x70 and 0x71 give 0x7170.
  SetBattleKeys(d, 1, battle);
  EXPECT_EQ(d.extra_keys[1], 0x7170);
  EXPECT_EQ(d.settings[67 + 14 + 13], 0x41);
  uint8_t back[16];
  GetBattleKeys(d, back, 1);
  EXPECT_EQ(0, std::memcmp(back, battle, 16));
  d.pad_entry[3] = 5;
  // Pad 3's map starts 3 * 12 = 36 bytes into the maps. The reset has to restore this byte and
  // also clear the pad's entry.
  d.settings[kSetPadMaps + 36] = 0x40;
  ResetPadButtonMap(d, 3);
  EXPECT_EQ(PadButtonMap(d, 3)[0], 0);
  EXPECT_EQ(d.pad_entry[3], 0);
  d.settings[6] = 9;
  ResetSetting(d, 6);
  EXPECT_EQ(SettingByte(d, 6), 3);
}

uint32_t g_random = 0;
// A counter in place of a random source makes each pick predictable: set to 5, it gives 5, then 6.
uint32_t NextRandom() { return g_random++; }

TEST_F(SysDataSettingsTest, TheRandomSystemVoiceComesFromThePool) {
  const std::unique_ptr<SysSaveData> data = NewRecord();
  SysSaveData& d = *data;
  // The picker returns an index into this table, not the value stored there, so character 50 is
  // reported as 10.
  std::vector<int32_t> table(64, -1);
  table[3] = 7;
  table[10] = 50;
  table[20] = 12;
  // Pool flag 0 means in the pool; new data has only entry 50 in it.
  std::memset(d.voice_flags, 1, 64);
  d.voice_flags[3] = 0;
  d.voice_flags[20] = 0;
  g_random = 5;
  EXPECT_EQ(PickRandomSystemVoice(d, table.data(), 64, NextRandom), 20);  // 5 mod 2 -> the second
  // The second draw is 6, and 6 mod 2 = 0 picks the first pool entry.
  EXPECT_EQ(PickRandomSystemVoice(d, table.data(), 64, NextRandom), 3);
  // Every pool flag set: the entry of character 50.
  std::memset(d.voice_flags, 1, 64);
  EXPECT_EQ(PickRandomSystemVoice(d, table.data(), 64, NextRandom), 10);
  // A voice chosen in the options is not replaced.
  d.settings[kSetSystemVoice] = 0;
  // Entry 3 is the whole pool now, so a draw could only give 3. The 10 below shows that no draw
  // took place.
  d.voice_flags[3] = 0;
  EXPECT_EQ(PickRandomSystemVoice(d, table.data(), 64, NextRandom), 10);
}

TEST_F(SysDataSettingsTest, UnlockListsStopAt256AndMarkTheSave) {
  const std::unique_ptr<SysSaveData> data = NewRecord();
  // The list already holds one entry, so the 255 appends of 1 to 255 fill it to exactly 256.
  for (int32_t i = 1; i < kUnlockListCapacity; ++i) ASSERT_TRUE(AppendUnlockList(*data, kListB, i));
  // The flag is global: appending to a private record raises it too.
  EXPECT_EQ(SavePending(), 1);
  EXPECT_EQ(UnlockListCount(*data, kListB), 256);
  EXPECT_EQ(UnlockListEntry(*data, kListB, 255), 255);
  EXPECT_FALSE(AppendUnlockList(*data, kListB, 999));
  EXPECT_EQ(UnlockListCount(*data, kListB), 256);
  EXPECT_EQ(UnlockListCount(*data, kListA), 1);  // its neighbour untouched
  EXPECT_FALSE(AppendUnlockList(*data, 4, 1));
  EXPECT_EQ(UnlockListCount(Get(), kListB), 1) << "only the handed record changes";
}

TEST_F(SysDataSettingsTest, GalleryFlagsAndCardTexts) {
  struct Case {
    int32_t item;
    bool stored;
  };
  // Items 0 to 5119 have a stored flag; 5120 and -1 lie just outside on either side.
  for (const Case& c : {Case{0, true}, Case{3071, true}, Case{3072, true}, Case{5119, true}, Case{5120, false},
                        Case{-1, false}}) {
    ClearSavePending();
    MarkGalleryItemUnlocked(c.item);
    EXPECT_EQ(GalleryFlag_Get(c.item), c.stored) << c.item;
    EXPECT_EQ(SavePending(), 1) << c.item;
    ClearSavePending();
    MarkGalleryItemUnlocked(c.item);
    // Marking a stored item again finds its flag set and asks for no save. An item without a flag
    // never reads as set, so each call asks for one again.
    EXPECT_EQ(SavePending(), c.stored ? 0 : 1) << c.item;  // no change, no save
  }
  const std::unique_ptr<SysSaveData> data = NewRecord();
  SetCardText(*data, 1, "a card text that is far longer than thirty-two bytes");
  // The text is cut to 32 characters and still ends in a terminator, or strlen would run on.
  EXPECT_EQ(std::strlen(CardText(*data, 1)), 32u);
  EXPECT_EQ(CardText(*data, 3), nullptr);
  AddTotalC(*data, kTotalCCap - 1);
  // The sum would be four above the cap; it stops at the cap instead.
  AddTotalC(*data, 5);
  EXPECT_EQ(data->total_c, kTotalCCap);
  EXPECT_EQ(Get().total_c, 0u);
}

}  // namespace
