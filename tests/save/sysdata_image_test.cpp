// The system save image: every block where it belongs, the version gates of
// older images, the blocks that put themselves right, and what the reader
// refuses.
#include "save/sysdata_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/byte_order.h"
#include "save/save_data_network.h"
#include "save/sys_save_data.h"
#include "save/sysdata_save_flow.h"
#include "save/sysdata_settings.h"
#include "sysdata_sample.h"

using namespace save;
using namespace save::sysdata;
using namespace save::sysimage;

namespace {

// A failed write is recorded with EXPECT, so the test goes on with the buffer as it stands.
// Comparing two of these images is how the tests below compare whole records.
std::vector<uint8_t> Image(const SysSaveData& d) {
  std::vector<uint8_t> image(kSysDataImageBytes);
  EXPECT_TRUE(SerializeSysDataRecord(d, image.data(), image.size()));
  return image;
}

// An image changed after it was written: its save-buffer check made again,
// as a writer of that version would have left it.
void Reseal(std::vector<uint8_t>* image) {
  // The check is stored in the last four bytes of the buffer it belongs to, and the length handed
  // over counts those four bytes too. Without this step a changed byte in the save buffer would be
  // answered with kBadCheck before the block under test is looked at.
  uint8_t* buffer = image->data() + kSaveBuffer;
  SaveBufferCheck_Compute(buffer + kSaveBufferBytes - 4, buffer, kSaveBufferBytes);
}

// InitNew is not called on the record here, so the new-data values expected for blocks an old
// image lacks have to come from DeserializeSysData itself. The record is handed back after a
// refusal too; a caller that expects one should ignore it.
std::unique_ptr<SysSaveData> Read(const std::vector<uint8_t>& image, SysDataRead want = SysDataRead::kOk) {
  auto d = std::make_unique<SysSaveData>();
  EXPECT_EQ(DeserializeSysData(image.data(), image.size(), d.get()), want);
  return d;
}

TEST(SysDataImage, AWholeRecordWritesReadsAndWritesBackTheSameBytes) {
  auto d = std::make_unique<SysSaveData>();
  FillSampleRecord(d.get(), 7);
  const std::vector<uint8_t> image = Image(*d);
  EXPECT_EQ(image.size(), 514053u);
  // The string ends at the first zero byte, so this also proves that the 15 characters are
  // followed by a zero. Together they fill the 16 bytes before the version field.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.data())), "ZAVKT-SaveData ");
  EXPECT_EQ(core::GetLe32(image.data() + 16), 29u);
  EXPECT_EQ(core::GetLe32(image.data() + 24), 0x1234u);
  EXPECT_EQ(core::GetLe32(image.data() + 28), 514053u);
  // Block tags are stored big-endian, while the header numbers above are little-endian. A reader
  // or writer changed to use one order throughout would break here.
  EXPECT_EQ(core::GetBe32(image.data() + kTrailer), 0xFDB97531u);
  EXPECT_EQ(core::GetBe32(image.data() + kNetwork), 0xE03D21EAu);
  // Looks at one byte in 4,099 to keep the scan short, and stops at the first that is not zero.
  for (size_t i = kReserved; i < kSaveBuffer; i += 4099) ASSERT_EQ(image[i], 0) << i;
  const auto back = Read(image);
  // Equal bytes alone would miss a field that neither the writer nor the reader handles, so single
  // fields are compared with the source record afterwards.
  EXPECT_EQ(Image(*back), image);
  EXPECT_EQ(back->base[5].use_count, d->base[5].use_count);
  EXPECT_EQ(back->ext[3].arcade_clear_count, d->ext[3].arcade_clear_count);
  EXPECT_EQ(back->activity_history[99][255], d->activity_history[99][255]);
  EXPECT_EQ(back->network.RoomValue(), d->network.RoomValue());
  EXPECT_EQ(back->talk_b, 1u);
  EXPECT_EQ(back->repeat_clear_ending, 1);
}

// The repeat-clear ending's byte: written where the reserved zeros began,
// so every image written before it (of any version) reads as "not seen";
// a byte this game never writes there is not taken as seen either.
TEST(SysDataImage, TheRepeatClearEndingKeepsItsByteAndOlderImagesReadNotSeen) {
  auto d = std::make_unique<SysSaveData>();
  FillSampleRecord(d.get(), 4);
  d->repeat_clear_ending = 1;
  const std::vector<uint8_t> seen = Image(*d);
  EXPECT_EQ(seen[kRepeatClearEnding], 1);
  d->repeat_clear_ending = 0;
  EXPECT_EQ(Image(*d)[kRepeatClearEnding], 0);
  struct Case {
    uint32_t version;
    uint8_t byte;
    uint8_t want;
  };
  // Version 20 with byte 1 reads 1, so this byte has no version gate: only its value decides. 0x5A
  // reads 0 because the reader takes 1 alone as seen, not every nonzero value.
  const Case cases[] = {{29, 1, 1}, {29, 0, 0}, {20, 1, 1}, {20, 0, 0}, {29, 0x5A, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "version " << c.version << ", byte " << int{c.byte});
    std::vector<uint8_t> image = seen;
    // The version can be changed without Reseal, since the header is outside the bytes the
    // save-buffer check covers.
    core::PutLe32(image.data() + 16, c.version);
    image[kRepeatClearEnding] = c.byte;
    const auto back = Read(image);
    EXPECT_EQ(back->repeat_clear_ending, c.want);
    // The blocks around the byte are untouched by it.
    EXPECT_EQ(back->pad_entry[2], c.version >= 28 ? 9 : 0);
    // The same image hands over ext at version 29 and gives 0 at version 20, although its bytes
    // are there both times. The block before it, pad_entry, already comes with version 28.
    EXPECT_EQ(back->ext[4].use_count, c.version >= 29 ? d->ext[4].use_count : 0u);
  }
}

// A room watcher's hide choices take the reserved area's next byte: each of
// the four round-trips, an image written before them (the byte zero, as
// every writer left it, in an old version or the current one) reads as
// both shown, and a byte with bits this game never writes is not taken.
TEST(SysDataImage, TheWatchersHideChoicesRoundTripAndOlderImagesShowBoth) {
  auto d = std::make_unique<SysSaveData>();
  FillSampleRecord(d.get(), 4);
  // The neighbouring byte is set to a value other than its default, so that a write or read one
  // byte off shows up in the checks below.
  d->repeat_clear_ending = 1;
  for (uint8_t choices = 0; choices < 4; ++choices) {
    SCOPED_TRACE(int{choices});
    d->watch_hide_choices = choices;
    const std::vector<uint8_t> image = Image(*d);
    EXPECT_EQ(image[kWatchHideChoices], choices);
    const auto back = Read(image);
    EXPECT_EQ(back->watch_hide_choices, choices);
    EXPECT_EQ(back->repeat_clear_ending, 1) << "the byte before is its own";
    EXPECT_EQ(Image(*back), image);
  }
  d->watch_hide_choices = 3;
  const std::vector<uint8_t> written = Image(*d);
  struct Case {
    uint32_t version;
    uint8_t byte;
    uint8_t want;
  };
  // 0x5A has 2 in its low two bits, yet 0 is wanted: a byte with higher bits set is dropped whole,
  // not masked down to the two known bits. The value 4 alone could not show this, as masking would
  // give 0 as well.
  const Case cases[] = {{29, 0, 0}, {20, 0, 0}, {27, 0, 0}, {20, 2, 2}, {29, 0x5A, 0}, {29, 4, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "version " << c.version << ", byte " << int{c.byte});
    std::vector<uint8_t> image = written;
    core::PutLe32(image.data() + 16, c.version);
    image[kWatchHideChoices] = c.byte;
    const auto back = Read(image);
    EXPECT_EQ(back->watch_hide_choices, c.want);
    EXPECT_EQ(back->repeat_clear_ending, 1);
  }
}

TEST(SysDataImage, PerCharacterEntriesLieInTheirBlocks) {
  auto d = std::make_unique<SysSaveData>();
  InitNew(d.get(), 1);
  // Four different bytes make a wrong byte order or an offset that is slightly off visible.
  d->base[2].use_count = 0x01020304;
  d->ext[0].use_count = 0x0A0B0C0D;  // character 28
  // A pair with a character from 28 up goes to the extension, and defeat_base holds only the 28 by
  // 28 older pairs. Both orders are set because each lies in a different table.
  d->defeat_ext[30][2] = 1;
  d->defeat_ext[2][30] = 1;
  d->defeat_base[27][27] = 1;
  d->gallery_unlocked[3071] = 1;
  d->gallery_unlocked[3072] = 1;
  d->chara_tables[2][29][15] = 1;
  const std::vector<uint8_t> image = Image(*d);
  EXPECT_EQ(core::GetLe32(image.data() + kCharaGallery + 8), 0x01020304u);
  // The tables of the extension lie back to back: 876 + 28 * 12 = 1212, where the 40-wide rows
  // begin, and 1212 + 12 * 40 = 1692, where character 28's entry begins. Changing the size of one
  // moves those after it.
  EXPECT_EQ(core::GetLe32(image.data() + kExtension + 1692), 0x0A0B0C0Du);
  EXPECT_EQ(image[kExtension + 1212 + 2 * 40 + 2], 1);     // [30][2]: the 40-wide rows
  EXPECT_EQ(image[kExtension + 876 + 2 * 12 + 2], 1);      // [2][30]: the 12-wide rows
  EXPECT_EQ(image[kCharaMatch + 252 + 27 * 28 + 27], 1);
  EXPECT_EQ(image[kCharaGallery + 3296 + 3071], 1);        // the older block
  EXPECT_EQ(image[kGalleryMore + 2048 + 0], 1);            // item 3,072
  // Each table takes 12 characters of 16 bytes, so 192. Character 29 is row 1 of the extension: 2
  // * 192 + 16 + 15 = 415.
  EXPECT_EQ(image[kExtension + 2 * 192 + 16 + 15], 1);
}

// Which blocks an image of each version hands over; the rest take their
// new-data values.
TEST(SysDataImage, OlderVersionsGetTheDefaultsOfWhatTheyLacked) {
  auto full = std::make_unique<SysSaveData>();
  FillSampleRecord(full.get(), 3);
  // This stays a full version 29 image, and the loop changes only its version number. The later
  // blocks still hold the sample's bytes, so a default in the result means the reader passed them
  // over because of the version.
  const std::vector<uint8_t> written = Image(*full);
  auto fresh = std::make_unique<SysSaveData>();
  InitNew(fresh.get(), 1);
  struct Case {
    uint32_t version;
    bool voice_and_gallery, option_a, tables, option_b, option_c, volume, tutorial, pad_entry, extension;
  };
  // The rows fix the first version of most gates exactly. For option_b and option_c they only show
  // a start between 23 and 25, and for volume and tutorial 26 or 27.
  const Case cases[] = {
      {0, false, false, false, false, false, false, false, false, false},
      {19, false, false, false, false, false, false, false, false, false},
      {20, true, false, false, false, false, false, false, false, false},
      {21, true, true, false, false, false, false, false, false, false},
      {22, true, true, true, false, false, false, false, false, false},
      {25, true, true, true, true, true, false, false, false, false},
      {27, true, true, true, true, true, true, true, false, false},
      {28, true, true, true, true, true, true, true, true, false},
      {29, true, true, true, true, true, true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    std::vector<uint8_t> image = written;
    core::PutLe32(image.data() + 16, c.version);
    const auto d = Read(image);
    const SysSaveData& want_voice = c.voice_and_gallery ? *full : *fresh;
    EXPECT_EQ(0, std::memcmp(d->voice_flags, want_voice.voice_flags, sizeof d->voice_flags));
    // Item 4000 is past the 3,072 items of the older block, so it follows the version 20 gate,
    // while item 100 below does not.
    EXPECT_EQ(d->gallery_seen[4000], want_voice.gallery_seen[4000]);
    EXPECT_EQ(d->gallery_seen[100], full->gallery_seen[100]);  // the older gallery block is always there
    EXPECT_EQ(d->replay_option_value, want_voice.replay_option_value);
    EXPECT_EQ(d->option_a, (c.option_a ? *full : *fresh).option_a);
    EXPECT_EQ(d->chara_tables[1][5][3], (c.tables ? *full : *fresh).chara_tables[1][5][3]);
    EXPECT_EQ(d->option_b, (c.option_b ? *full : *fresh).option_b);
    EXPECT_EQ(d->option_c, (c.option_c ? *full : *fresh).option_c);
    EXPECT_EQ(d->extra_keys[1], (c.option_c ? *full : *fresh).extra_keys[1]);
    EXPECT_EQ(d->master_volume, (c.volume ? *full : *fresh).master_volume);
    EXPECT_EQ(d->tutorial[4], (c.tutorial ? *full : *fresh).tutorial[4]);
    EXPECT_EQ(d->pad_entry[2], (c.pad_entry ? *full : *fresh).pad_entry[2]);
    EXPECT_EQ(d->ext[4].use_count, (c.extension ? *full : *fresh).ext[4].use_count);
    EXPECT_EQ(d->defeat_ext[3][33], (c.extension ? *full : *fresh).defeat_ext[3][33]);
    // Character 35 is stored in the extension, so its table entry needs version 29, although the
    // tables of the older characters come with version 22.
    EXPECT_EQ(d->chara_tables[0][35][1], (c.extension ? *full : *fresh).chara_tables[0][35][1]);
    // Every version keeps the older blocks, and writes back as version 29.
    EXPECT_EQ(d->base[9].use_count, full->base[9].use_count);
    EXPECT_EQ(0, std::memcmp(d->settings, full->settings, kSettingsBytes));
    EXPECT_EQ(core::GetLe32(Image(*d).data() + 16), 29u);
  }
  // The fresh values the table compares with are the documented ones.
  EXPECT_EQ(fresh->option_c, 1);
  EXPECT_EQ(fresh->master_volume, 100);
  EXPECT_EQ(fresh->voice_flags[0], 1);
  EXPECT_EQ(fresh->voice_flags[50], 0);
  EXPECT_EQ(fresh->voice_flags[154], 1);
}

TEST(SysDataImage, ImagesThatAreNotWholeOrNotOursAreRefused) {
  auto d = std::make_unique<SysSaveData>();
  FillSampleRecord(d.get(), 11);
  const std::vector<uint8_t> good = Image(*d);
  struct Case {
    const char* name;
    size_t offset;
    uint8_t value;
    size_t size;
    SysDataRead want;
  };
  // Each row changes one byte and sets the length. Clearing the low byte of the size field turns
  // 514053 into 514048. The last row writes the 'Z' that is already there, so the length is its
  // only fault.
  const Case cases[] = {
      {"version 30", 16, 30, good.size(), SysDataRead::kNewerVersion},
      {"other magic", 0, 'X', good.size(), SysDataRead::kBadHeader},
      {"size field", 28, 0, good.size(), SysDataRead::kBadHeader},
      {"a save-buffer byte", kSaveBuffer + 5000, 0x77, good.size(), SysDataRead::kBadCheck},
      {"the check field", kSaveBuffer + kSaveBufferBytes - 1, 0x77, good.size(), SysDataRead::kBadCheck},
      {"one byte short", 0, 'Z', good.size() - 1, SysDataRead::kWrongSize},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> image = good;
    image[c.offset] = c.value;
    image.resize(c.size);
    Read(image, c.want);
  }
  // The older magic is still read.
  std::vector<uint8_t> other = good;
  // Sixteen bytes are copied, the 15 characters and the literal's closing zero, which fills the
  // field up to the version.
  std::memcpy(other.data(), "ZAVpw-SaveData ", 16);
  Read(other);
}

TEST(SysDataImage, BlocksWithValuesOutOfRangeResetThemselves) {
  auto d = std::make_unique<SysSaveData>();
  FillSampleRecord(d.get(), 5);
  std::vector<uint8_t> image = Image(*d);
  // Tutorial value 3: all six values 0; the rest of the image stays.
  core::PutBe32(image.data() + kTutorial + 8, 3);
  // Trailer A = 2: A 1, B 0.
  core::PutBe32(image.data() + kTrailer + 8, 2);
  // No Reseal is needed for these two changes, as both blocks are outside the save buffer. The
  // customize bytes changed further down are inside it.
  auto back = Read(image);
  for (int32_t v : back->tutorial) EXPECT_EQ(v, 0);
  EXPECT_EQ(back->talk_a, 1u);
  EXPECT_EQ(back->talk_b, 0u);
  EXPECT_EQ(back->base[9].use_count, d->base[9].use_count);
  // Unlock-list counts past 256 and unended card texts come back bounded.
  image = Image(*d);
  // The count of 5000 comes back as 256, which is a full list, so the append at the end has to be
  // turned down.
  core::PutLe32(image.data() + kCustomize + 17127, 5000);
  std::memset(image.data() + kCustomize + 17025, 'x', 99);
  Reseal(&image);
  back = Read(image);
  EXPECT_EQ(UnlockListCount(*back, kListD), 256);
  EXPECT_EQ(std::strlen(CardText(*back, 0)), 32u);
  EXPECT_FALSE(AppendUnlockList(*back, kListD, 9));
}

TEST(SysDataImage, TheSaveBufferCheckOfZerosAndAByte) {
  std::vector<uint8_t> buffer(kSaveBufferBytes, 0);
  uint8_t check[4];
  SaveBufferCheck_Compute(check, buffer.data(), buffer.size());
  EXPECT_EQ(check[0], 0x04);
  EXPECT_EQ(check[1], 0x79);
  EXPECT_EQ(check[2], 0);
  EXPECT_EQ(check[3], 0);
  // 0xFF + 0x02 = 0x101, so the two last check bytes are both 1. Losing the carry out of the low
  // byte would leave one of them 0.
  buffer[10] = 0xFF;
  buffer[11] = 0x02;
  SaveBufferCheck_Compute(check, buffer.data(), buffer.size());
  EXPECT_EQ(check[2], 0x01);
  EXPECT_EQ(check[3], 0x01);
  // Verify takes the buffer first and the check second, the other way round from Compute.
  EXPECT_TRUE(SaveBufferCheck_Verify(buffer.data(), check, buffer.size()));
  // This is the last byte before the four of the check field, so it proves that the check covers
  // the data right up to its end.
  buffer[kSaveBufferBytes - 5] = 1;
  EXPECT_FALSE(SaveBufferCheck_Verify(buffer.data(), check, buffer.size()));
}

// ---- the network part ----

TEST(SaveDataNetwork, OlderLayoutsReadTheirPicksAndFlagsWhereTheyWere) {
  CSaveDataNetwork net;
  for (int32_t side = 0; side < 2; ++side) {
    // Values run from 1 to 41 and from 101 to 141: none repeats and none is 0, so a pick read from
    // the wrong place differs from the one wanted, and 0 can only mean not read.
    for (int32_t c = 0; c < 41; ++c) net.LastPick_Set(side, c, 100 * side + c + 1);
  }
  net.SetMatchSelection(7);
  net.SetCharaSelectValue(44);
  net.MarkCharaSelectSeen();
  std::vector<uint8_t> block(CSaveDataNetwork::kBytes);
  EXPECT_EQ(net.Serialize(block.data()), 10240u);
  // The version-29 layout written as the older ones lay it out: the
  // reserved area grows and the picks shrink to 32 a side (or go).
  auto older = [&](size_t reserved, int32_t pairs) {
    // The first 1,199 bytes are the same in every layout. After them, reserved area and picks
    // together take 5,261 bytes: 4605 + 82 * 8, 4749 + 64 * 8 or 5261 + 0. That keeps the block at
    // 10,240 bytes and its tail at 9549.
    std::vector<uint8_t> out(block.begin(), block.begin() + 1199);
    out.resize(1199 + reserved, 0);
    out.insert(out.end(), block.begin() + 5804, block.begin() + 8893);  // texts, F7, 64-bit
    for (int32_t i = 0; i < pairs; ++i) {
      // Pair 32 becomes side 1, character 0, read from 8893 + 8 * 41 = 9221. The source holds 41
      // picks a side, so characters 32 to 40 are skipped.
      const int32_t side = i / 32, c = i % 32;
      const size_t at = 8893 + 8u * (side * 41 + c);
      out.insert(out.end(), block.begin() + static_cast<long>(at), block.begin() + static_cast<long>(at) + 8);
    }
    out.insert(out.end(), block.begin() + 9549, block.end());
    EXPECT_EQ(out.size(), 10240u);
    return out;
  };
  struct Case {
    uint32_t version;
    size_t reserved;
    int32_t pairs;
    bool f10;
  };
  // Versions 20 and 10 get identical bytes, so the match selection of 0 for version 10 comes from
  // the version alone.
  for (const Case& c : {Case{29, 4605, 82, true}, Case{20, 4749, 64, true}, Case{10, 4749, 64, false},
                        Case{5, 5261, 0, false}}) {
    SCOPED_TRACE(c.version);
    // The helper counts 32 picks a side, which does not fit the 82 pairs of version 29, so that
    // block is used as written.
    const std::vector<uint8_t> bytes = c.version == 29 ? block : older(c.reserved, c.pairs);
    CSaveDataNetwork back;
    EXPECT_EQ(back.Deserialize(c.version, bytes.data()), 10240u);
    EXPECT_EQ(back.LastPick(0, 31), c.pairs > 0 ? 32 : 0);
    EXPECT_EQ(back.LastPick(1, 0), c.pairs > 0 ? 101 : 0);
    EXPECT_EQ(back.LastPick(1, 35), c.pairs == 82 ? 136 : 0);  // characters 32 to 40 only since 29
    EXPECT_EQ(back.MatchSelection(), c.f10 ? 7 : 0);
    EXPECT_EQ(back.CharaSelectValue(), 44);
    EXPECT_TRUE(back.IsCharaSelectSeen());
  }
}

TEST(SaveDataNetwork, ABlockWithAValueOutOfRangeResetsWhole) {
  // The three values differ from what a reset leaves (-1, -1 and an empty text), and they lie in
  // different parts of the block, so losing all three shows that it resets as a whole.
  CSaveDataNetwork net;
  net.SetRoomValue(12);
  net.SetSideValue(1, 3);
  net.SetRoomText(0, 0, "room", 4);
  using Block = std::vector<uint8_t>;
  struct Case {
    const char* name;
    // Plain function pointers, so the lambdas in the table must not capture anything.
    void (*before)(CSaveDataNetwork*);
    void (*after)(Block*);
    bool kept;
  };
  auto none = [](CSaveDataNetwork*) {};
  auto as_is = [](Block*) {};
  // The menu music rows mark the lower limit: -2 is kept and -3 is not. The setters let such
  // values through, and it is the reading that checks them. F5 may hold 2 without a reset, unlike
  // F1.
  const Case cases[] = {
      {"as written", none, as_is, true},
      {"magic byte order", none, [](Block* b) { core::PutBe32(b->data(), 0xEA213DE0); }, false},
      {"zero word", none, [](Block* b) { (*b)[7] = 1; }, false},
      {"music -3", [](CSaveDataNetwork* n) { n->SetMenuMusic(0, -3); }, as_is, false},
      {"music -2", [](CSaveDataNetwork* n) { n->SetMenuMusic(0, -2); }, as_is, true},
      {"negative slot value", [](CSaveDataNetwork* n) { CSaveDataNetwork::SetSlotValue(&n->SearchTable(), 4, -1); },
       as_is, false},
      {"slot flag 2", none, [](Block* b) { (*b)[10080 + 128 + 3] = 2; }, false},
      {"F1 is 2", none, [](Block* b) { (*b)[1013] = 2; }, false},
      {"F5 is 2", none, [](Block* b) { (*b)[1197] = 2; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CSaveDataNetwork n = net;
    c.before(&n);
    Block written(CSaveDataNetwork::kBytes);
    n.Serialize(written.data());
    c.after(&written);
    CSaveDataNetwork back;
    back.Deserialize(29, written.data());
    EXPECT_EQ(back.RoomValue(), c.kept ? 12 : -1);
    EXPECT_EQ(back.SideValue(1), c.kept ? 3 : -1);
    EXPECT_EQ(std::string(back.RoomText(0, 0)), c.kept ? "room" : "");
  }
}

TEST(SaveDataNetwork, InvertedFlagsAndPackedPicks) {
  CSaveDataNetwork net;
  net.SetBattleNoticeA(true);
  // The flag is stored inverted: on is 0 and off is 1, so a zeroed byte reads as on.
  EXPECT_EQ(net.RawFlag(5), 0);
  EXPECT_TRUE(net.BattleNoticeA());
  net.SetBattleNoticeA(false);
  EXPECT_EQ(net.RawFlag(5), 1);
  // Character 40 is the last of the 41. The low value 0x1F must not run over into the high part,
  // which has to come back as 9.
  net.LastPick_SetPacked(1, 40, 0x1F, 9);
  EXPECT_EQ(net.LastPick_GetHighBits(1, 40), 9);
  net.LastPick_SetPacked(2, 0, 1, 1);  // no side 2
  EXPECT_EQ(net.LastPick_GetHighBits(2, 0), 0);
  // A text is cut to 127 characters and a closing zero. The source string is gone after this
  // statement, so the text has to be copied.
  net.SetRoomText(3, 2, std::string(300, 'a').c_str(), 300);
  EXPECT_EQ(std::strlen(net.RoomText(3, 2)), 127u);
  // A room out of range gives a null pointer, not an empty text, so callers have to check before
  // using it as a string.
  EXPECT_EQ(net.RoomText(9, 0), nullptr);
}

}  // namespace
