/*
 * Converts the system-data record to and from one fixed-layout byte image. The small offset
 * helpers hide that characters 0 to 27 and 28 to 39 lie in different blocks, so the writer and the
 * reader both loop over plain character numbers. Writing starts from a zeroed image, fills the
 * blocks and makes the save buffer's check field from the bytes just placed there. Reading first
 * rejects an image by size, header, version and check, then sets new-data values and overlays the
 * blocks that the image's version has. The functions in image_impl do the work and the public ones
 * at the end forward to them.
 */
#include "save/sysdata_image.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/byte_order.h"
#include "save/sysdata_save_flow.h"
#include "save/sysdata_settings.h"

namespace save {

// The image's layout reads best with the offsets and the record's names
// unqualified; the directives stay inside this namespace so that they reach
// no other file of the library's unity build.
namespace image_impl {

using namespace sysimage;
using namespace sysdata;

namespace {

// Fifteen characters plus the terminating NUL fill the header's 16-byte field exactly, which is
// why Serialize can copy sizeof kMagic bytes.
constexpr char kMagic[] = "ZAVKT-SaveData ";
constexpr uint32_t kTag = 0x1234;
constexpr int32_t kOldCharas = kBaseCharaCount;  // the older blocks' rows
constexpr int32_t kExtCharas = kExtCharaCount;
constexpr size_t kSaveBufferCheckAt = kSaveBufferBytes - 4;
constexpr uint8_t kWatchHideBits = 3;

// Where each extension table starts inside the extension block.
constexpr size_t kExtTables = 0;          // 4 x 12 x 16
constexpr size_t kExtMatch = 768;         // 12 x 2 x u32
constexpr size_t kExtBest = 864;          // 12
constexpr size_t kExtPairsOldNew = 876;   // [a 0..27][b 28..39]
constexpr size_t kExtPairsNew = 1212;     // [a 28..39][b 0..39]
constexpr size_t kExtUse = 1692;          // 12 x u32
constexpr size_t kExtClear = 1740;        // 12 x u32
// The tables follow each other without a gap: 1788 + 12 x 128 = 3324, and kExtension + 3324 =
// 99398, where kRepeatClearEnding begins. Widening a table here would run into that byte.
constexpr size_t kExtFlagRows = 1788;     // 12 x 128

// Inside the character and gallery block and the match block.
constexpr size_t kUseCounts = 0;
constexpr size_t kClearCounts = 112;
constexpr size_t kGallerySeen = 224;
constexpr size_t kGalleryUnlocked = 3296;
// 6368 + 28 x 128 = 9952, which is exactly the distance from kCharaGallery to kCharaMatch.
constexpr size_t kFlagRows = 6368;
constexpr size_t kMatchValues = 0;
constexpr size_t kBestProgress = 224;
// One byte for each ordered pair of the older 28 characters: 252 + 28 x 28 = 1036, and kActivity
// starts right there.
constexpr size_t kPairs = 252;
constexpr size_t kGalleryMoreItems = kGalleryItems - kGalleryOldItems;

// Image versions at which blocks were added.
constexpr uint32_t kVersionReplayVoiceGallery = 20;
constexpr uint32_t kVersionOptionA = 21;
constexpr uint32_t kVersionCharaTables = 22;
constexpr uint32_t kVersionOptionB = 24;
// Also gates the two extra keys, which are read under the same condition as option C.
constexpr uint32_t kVersionOptionC = 25;
constexpr uint32_t kVersionVolume = 26;
constexpr uint32_t kVersionTutorial = 27;
constexpr uint32_t kVersionPadEntry = 28;
constexpr uint32_t kVersionExtension = 29;

// Maps a character number to its row in one of two arrays, so 27 is base[27] and 28 is ext[0]. The
// caller keeps c within 0 to kCharaCount - 1, as nothing is checked here.
const CharaProgress& Row(const SysSaveData& d, int32_t c) { return c < kOldCharas ? d.base[c] : d.ext[c - kOldCharas]; }
CharaProgress& Row(SysSaveData& d, int32_t c) { return c < kOldCharas ? d.base[c] : d.ext[c - kOldCharas]; }

// The image has a single byte for this value, so a plain cast would wrap: 300 is stored as 255
// instead of 44, and -1 as 0.
uint8_t ClampByte(int32_t v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

// The stored pair flag of [a][b] in the image, wherever its block is.
size_t PairOffset(int32_t a, int32_t b) {
  // The three cases cover the 40 x 40 grid without overlap: 784 old pairs, 336 old against new and
  // 480 with a new first character. For example (1, 2) is 27341 + 252 + 30 = 27623, (5, 30) is
  // 96074 + 876 + 62 = 97012, and (30, 5) is 96074 + 1212 + 85 = 97371.
  if (a < kOldCharas && b < kOldCharas) return kCharaMatch + kPairs + static_cast<size_t>(a * kOldCharas + b);
  if (a < kOldCharas) return kExtension + kExtPairsOldNew + static_cast<size_t>(a * kExtCharas + (b - kOldCharas));
  return kExtension + kExtPairsNew + static_cast<size_t>((a - kOldCharas) * kCharaCount + b);
}
uint8_t PairFlag(const SysSaveData& d, int32_t a, int32_t b) {
  // Unlike the other extension arrays, defeat_ext is indexed by the full character numbers,
  // without subtracting 28.
  return a < kOldCharas && b < kOldCharas ? d.defeat_base[a][b] : d.defeat_ext[a][b];
}
uint8_t& PairFlag(SysSaveData& d, int32_t a, int32_t b) {
  return a < kOldCharas && b < kOldCharas ? d.defeat_base[a][b] : d.defeat_ext[a][b];
}

// Per-character fields: where character c's entry lies in the image.
size_t UseAt(int32_t c) {
  return c < kOldCharas ? kCharaGallery + kUseCounts + 4u * c : kExtension + kExtUse + 4u * (c - kOldCharas);
}
size_t ClearAt(int32_t c) {
  return c < kOldCharas ? kCharaGallery + kClearCounts + 4u * c : kExtension + kExtClear + 4u * (c - kOldCharas);
}
size_t MatchAt(int32_t c) {
  return c < kOldCharas ? kCharaMatch + kMatchValues + 8u * c : kExtension + kExtMatch + 8u * (c - kOldCharas);
}
size_t BestAt(int32_t c) {
  return c < kOldCharas ? kCharaMatch + kBestProgress + c : kExtension + kExtBest + (c - kOldCharas);
}
size_t TableAt(int32_t t, int32_t c) {
  // The steps are one whole table: 448 is 28 characters x 16 bytes, 192 is 12 x 16. Table 1 of
  // character 30 is thus at 96074 + 192 + 32 = 96298.
  return c < kOldCharas ? kCharaTables + 448u * t + 16u * c : kExtension + kExtTables + 192u * t + 16u * (c - kOldCharas);
}
uint8_t* FlagRow(SysSaveData& d, int32_t c) { return c < kOldCharas ? d.flag_base[c] : d.flag_ext[c - kOldCharas]; }
const uint8_t* FlagRow(const SysSaveData& d, int32_t c) {
  return c < kOldCharas ? d.flag_base[c] : d.flag_ext[c - kOldCharas];
}
size_t FlagRowAt(int32_t c) {
  return c < kOldCharas ? kCharaGallery + kFlagRows + 128u * c : kExtension + kExtFlagRows + 128u * (c - kOldCharas);
}
// Characters 28 to 39 live in the extension block, which came last.
bool CharaInVersion(int32_t c, uint32_t version) { return c < kOldCharas || version >= kVersionExtension; }

// Stored high byte first, unlike the little-endian fields around it; Tutorial reads the same
// order, so the two must change together.
void WriteTutorial(const int32_t* values, uint8_t* out) {
  for (int32_t i = 0; i < kTutorialValues; ++i) core::PutBe32(out + 4 * i, static_cast<uint32_t>(values[i]));
}

}  // namespace

void CheckCompute(uint8_t* out4, const uint8_t* data, size_t n) {
  // Leaves the last four bytes out of the sum, because the check field itself usually sits there.
  // The test keeps n - 4 from wrapping round for a shorter buffer, which sums to 0.
  const size_t covered = n >= 4 ? n - 4 : 0;
  uint32_t sum = 0;
  for (size_t i = 0; i < covered; ++i) sum += data[i];
  // Only the low 16 bits of the length and of the sum are kept. Six bytes starting FF 02 cover two
  // of them, sum to 0x101 and give 06 00 01 01.
  out4[0] = static_cast<uint8_t>(n);
  out4[1] = static_cast<uint8_t>(n >> 8);
  out4[2] = static_cast<uint8_t>(sum);
  out4[3] = static_cast<uint8_t>(sum >> 8);
}

bool CheckVerify(const uint8_t* data, const uint8_t* stored4, size_t n) {
  // A buffer too short to hold a check field never passes, although CheckCompute would still
  // produce a value for it.
  if (n < 4) return false;
  uint8_t check[4];
  CheckCompute(check, data, n);
  return std::memcmp(check, stored4, 4) == 0;
}

void Tutorial(uint32_t version, const uint8_t* in, int32_t* out6) {
  std::fill(out6, out6 + kTutorialValues, 0);
  // The output is already zero here, so an older image gives six zeros and its input bytes are not
  // looked at.
  if (version < kVersionTutorial) return;
  for (int32_t i = 0; i < kTutorialValues; ++i) out6[i] = static_cast<int32_t>(core::GetBe32(in + 4 * i));
  // Only the first three values have a range, but one bad value drops all six. The values are
  // signed, so a stored FFFFFFFF arrives as -1 and fails the lower bound.
  for (int32_t i = 0; i < 3; ++i) {
    if (out6[i] < 0 || out6[i] > 2) {
      std::fill(out6, out6 + kTutorialValues, 0);
      return;
    }
  }
}

// Writes the first kEnd bytes and leaves anything beyond them alone; false means that nothing was
// written. The time, header points and save buffer are taken as they stand in the record, so the
// caller refreshes them first, as SysDataSaveFlow::SerializeSysData does.
bool Serialize(const SysSaveData& d, uint8_t* image, size_t size) {
  if (image == nullptr || size < kEnd) return false;
  // Gaps between fields, such as bytes 11 to 38 of the totals, and the reserved area are not
  // written later, so this is what makes them zero.
  std::memset(image, 0, kEnd);
  SysDataHeader h;
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  // The current version goes in whatever version the record was read from, so an older image is
  // stored in the full new layout at the next save.
  h.version = kSysDataVersion;
  h.tag = kTag;
  h.image_size = static_cast<uint32_t>(kEnd);
  std::memcpy(h.time, d.saved_time, sizeof h.time);
  h.points = d.header_points;
  h.boot_marker = d.boot_marker;
  WriteSysDataHeader(h, image + kHeader);
  std::memcpy(image + kSettings, d.settings, kSettingsBytes);

  uint8_t* t = image + kTotals;
  core::PutLe32(t + 0, d.total_score);
  core::PutLe32(t + 4, static_cast<uint32_t>(d.survival_wins));
  t[8] = d.win_counter;
  t[9] = d.finish_counter_a;
  t[10] = d.finish_counter_b;
  core::PutLe32(t + 39, d.total_c);

  std::memcpy(image + kCustomize, d.customize, kCustomizeBytes);
  for (int32_t c = 0; c < kCharaCount; ++c) {
    const CharaProgress& row = Row(d, c);
    core::PutLe32(image + UseAt(c), row.use_count);
    core::PutLe32(image + ClearAt(c), row.arcade_clear_count);
    core::PutLe32(image + MatchAt(c), static_cast<uint32_t>(row.clear_record[0]));
    core::PutLe32(image + MatchAt(c) + 4, static_cast<uint32_t>(row.clear_record[1]));
    image[BestAt(c)] = ClampByte(row.best_progress);
    std::memcpy(image + FlagRowAt(c), FlagRow(d, c), kFlagsPerTable);
    for (int32_t table = 0; table < kCharaByteTables; ++table) {
      std::memcpy(image + TableAt(table, c), d.chara_tables[table][c], kCharaByteTableWidth);
    }
    // Runs over the full 40 x 40 grid; PairOffset spreads the flags over the three places they are
    // stored in.
    for (int32_t b = 0; b < kCharaCount; ++b) image[PairOffset(c, b)] = PairFlag(d, c, b);
  }
  std::memcpy(image + kCharaGallery + kGallerySeen, d.gallery_seen, kGalleryOldItems);
  std::memcpy(image + kCharaGallery + kGalleryUnlocked, d.gallery_unlocked, kGalleryOldItems);
  // The gallery items past the old count live in a later block, seen flags first and unlocked
  // flags directly after them.
  std::memcpy(image + kGalleryMore, d.gallery_seen + kGalleryOldItems, kGalleryMoreItems);
  std::memcpy(image + kGalleryMore + kGalleryMoreItems, d.gallery_unlocked + kGalleryOldItems, kGalleryMoreItems);
  for (int32_t row = 0; row < kActivityRows; ++row) {
    for (int32_t i = 0; i < kActivityCount; ++i) {
      core::PutLe16(image + kActivity + 2u * (static_cast<size_t>(row) * kActivityCount + i), d.activity_history[row][i]);
    }
  }
  std::memcpy(image + kUnlockFlags, d.unlock_flags, kUnlockFlagCount);
  d.network.Serialize(image + kNetwork);
  core::PutLe32(image + kReplayOptions, d.replay_option_value);
  image[kReplayOptions + 4] = d.replay_option_byte;
  std::memcpy(image + kVoiceFlags, d.voice_flags, kVoiceFlagBytes);
  image[kOptionA] = d.option_a;
  image[kOptionB] = d.option_b;
  image[kOptionC] = d.option_c;
  core::PutLe16(image + kExtraKeys, d.extra_keys[0]);
  core::PutLe16(image + kExtraKeys + 2, d.extra_keys[1]);
  image[kMasterVolume] = d.master_volume;
  WriteTutorial(d.tutorial, image + kTutorial);
  std::memcpy(image + kPadEntry, d.pad_entry, sizeof d.pad_entry);
  // Reduced to 0 or 1 because the reader accepts exactly 1; another non-zero value would come back
  // as not seen.
  image[kRepeatClearEnding] = d.repeat_clear_ending != 0 ? 1 : 0;
  // Masked because a stray higher bit would make the reader discard both choices.
  image[kWatchHideChoices] = static_cast<uint8_t>(d.watch_hide_choices & kWatchHideBits);

  uint8_t* buffer = image + kSaveBuffer;
  // A record whose buffer has another size leaves this block zero, and the check below is then
  // made over those zeros. The old check bytes are not copied.
  if (d.save_buffer.size() == static_cast<size_t>(kSaveBufferBytes)) {
    std::memcpy(buffer, d.save_buffer.data(), kSaveBufferCheckAt);
  }
  // The result goes into the last four bytes of the very buffer being summed, which works because
  // the sum stops before them.
  CheckCompute(buffer + kSaveBufferCheckAt, buffer, kSaveBufferBytes);

  SysDataTrailer trailer;
  trailer.magic = SysDataTrailer::kMagic;
  trailer.talk_a = d.talk_a;
  trailer.talk_b = d.talk_b;
  WriteSysDataTrailer(trailer, image + kTrailer);
  return true;
}

// Returns before touching `out` in each rejected case, so the record changes only once the image
// has passed. `out` must point to a record.
SysDataRead Deserialize(const uint8_t* image, size_t size, SysSaveData* out) {
  if (image == nullptr || size != kEnd) return SysDataRead::kWrongSize;
  SysDataHeader h;
  // The result needs no test: the exact size was checked above, and this call fails only for a
  // null pointer or a short buffer.
  ReadSysDataHeader(image, size, &h);
  // The length is bounded because a damaged field may hold 16 bytes without a NUL.
  const std::string magic(h.magic, strnlen(h.magic, sizeof h.magic));
  if (h.image_size != kEnd || (magic != "ZAVKT-SaveData " && magic != "ZAVpw-SaveData ")) return SysDataRead::kBadHeader;
  // Older versions pass and are handled block by block below, whereas IsSysDataHeaderValid accepts
  // the current version alone.
  if (h.version > kSysDataVersion) return SysDataRead::kNewerVersion;
  // The save buffer carries the profile and the record copies: a file whose
  // check no longer matches has been damaged somewhere, and a damaged file
  // taken over would spread the damage into the next save.
  const uint8_t* buffer = image + kSaveBuffer;
  if (!CheckVerify(buffer, buffer + kSaveBufferCheckAt, kSaveBufferBytes)) return SysDataRead::kBadCheck;

  const uint32_t version = h.version;
  SysSaveData& d = *out;
  // Has to come before the block reads: fields that the image's version lacks are skipped below
  // and keep the values set here, while the rest are overwritten.
  InitNew(&d, 1);
  d.boot_marker = h.boot_marker;
  d.header_points = h.points;
  std::memcpy(d.saved_time, h.time, sizeof d.saved_time);
  std::memcpy(d.settings, image + kSettings, kSettingsBytes);

  const uint8_t* t = image + kTotals;
  d.total_score = core::GetLe32(t);
  d.survival_wins = static_cast<int32_t>(core::GetLe32(t + 4));
  d.win_counter = t[8];
  d.finish_counter_a = t[9];
  d.finish_counter_b = t[10];
  d.total_c = core::GetLe32(t + 39);

  std::memcpy(d.customize, image + kCustomize, kCustomizeBytes);
  BoundCustomize(&d);
  for (int32_t c = 0; c < kCharaCount; ++c) {
    // Before version 29 the extension block did not exist, so characters 28 to 39 keep their
    // new-data rows.
    if (!CharaInVersion(c, version)) continue;
    CharaProgress& row = Row(d, c);
    row.use_count = core::GetLe32(image + UseAt(c));
    row.arcade_clear_count = core::GetLe32(image + ClearAt(c));
    for (int32_t j = 0; j < 2; ++j) row.clear_record[j] = static_cast<int32_t>(core::GetLe32(image + MatchAt(c) + 4u * j));
    row.best_progress = image[BestAt(c)];
    std::memcpy(FlagRow(d, c), image + FlagRowAt(c), kFlagsPerTable);
    // The tables of characters 0 to 27 arrived in version 22. A version 21 image therefore loads
    // the counts and flags of these characters but leaves their tables at new-data values.
    if (c >= kOldCharas || version >= kVersionCharaTables) {
      for (int32_t table = 0; table < kCharaByteTables; ++table) {
        std::memcpy(d.chara_tables[table][c], image + TableAt(table, c), kCharaByteTableWidth);
      }
    }
    for (int32_t b = 0; b < kCharaCount; ++b) {
      // Both characters of a pair must exist in the image; for a version 28 image only pairs
      // within 0 to 27 are read.
      if (CharaInVersion(b, version)) PairFlag(d, c, b) = image[PairOffset(c, b)];
    }
  }
  RebuildWinMessageSeenBits(&d);
  std::memcpy(d.gallery_seen, image + kCharaGallery + kGallerySeen, kGalleryOldItems);
  std::memcpy(d.gallery_unlocked, image + kCharaGallery + kGalleryUnlocked, kGalleryOldItems);
  for (int32_t row = 0; row < kActivityRows; ++row) {
    for (int32_t i = 0; i < kActivityCount; ++i) {
      d.activity_history[row][i] = core::GetLe16(image + kActivity + 2u * (static_cast<size_t>(row) * kActivityCount + i));
    }
  }
  std::memcpy(d.unlock_flags, image + kUnlockFlags, kUnlockFlagCount);
  d.network.Deserialize(version, image + kNetwork);

  if (version >= kVersionReplayVoiceGallery) {
    d.replay_option_value = core::GetLe32(image + kReplayOptions);
    d.replay_option_byte = image[kReplayOptions + 4];
    std::memcpy(d.voice_flags, image + kVoiceFlags, kVoiceFlagBytes);
    std::memcpy(d.gallery_seen + kGalleryOldItems, image + kGalleryMore, kGalleryMoreItems);
    std::memcpy(d.gallery_unlocked + kGalleryOldItems, image + kGalleryMore + kGalleryMoreItems, kGalleryMoreItems);
  }
  // Each block has its own gate, so a version 24 image supplies options A and B but leaves option
  // C, the extra keys and the volume as new data.
  if (version >= kVersionOptionA) d.option_a = image[kOptionA];
  if (version >= kVersionOptionB) d.option_b = image[kOptionB];
  if (version >= kVersionOptionC) {
    d.option_c = image[kOptionC];
    d.extra_keys[0] = core::GetLe16(image + kExtraKeys);
    d.extra_keys[1] = core::GetLe16(image + kExtraKeys + 2);
  }
  if (version >= kVersionVolume) d.master_volume = image[kMasterVolume];
  // Called without a gate because it tests the version itself and yields zeros for an older image.
  Tutorial(version, image + kTutorial, d.tutorial);
  if (version >= kVersionPadEntry) std::memcpy(d.pad_entry, image + kPadEntry, sizeof d.pad_entry);
  // Only the value this game writes counts: any other byte there is not ours.
  d.repeat_clear_ending = image[kRepeatClearEnding] == 1 ? 1 : 0;
  // Bits this game never writes make the byte not ours: both shown.
  const uint8_t hide = image[kWatchHideChoices];
  // 2 and 3 are kept as they are, while 6 has bit 2 set and becomes 0 as a whole instead of being
  // cut down to 2.
  d.watch_hide_choices = (hide & ~kWatchHideBits) == 0 ? hide : uint8_t{0};

  // Copies the check field along with the contents, so d.save_buffer must already be
  // kSaveBufferBytes long at this point.
  std::memcpy(d.save_buffer.data(), buffer, kSaveBufferBytes);
  SysDataTrailer trailer;
  ReadSysDataTrailer(image + kTrailer, kEnd - kTrailer, &trailer);
  // An unsound trailer does not fail the read: the two talk settings then fall back to 1 and 0.
  SysDataTrailerTalkSettings(trailer, &d.talk_a, &d.talk_b);
  return SysDataRead::kOk;
}

}  // namespace image_impl

void SaveBufferCheck_Compute(uint8_t* out4, const uint8_t* data, size_t n) { image_impl::CheckCompute(out4, data, n); }
bool SaveBufferCheck_Verify(const uint8_t* data, const uint8_t* stored4, size_t n) {
  return image_impl::CheckVerify(data, stored4, n);
}
void ReadTutorialBlock(uint32_t version, const uint8_t* in, int32_t* out6) { image_impl::Tutorial(version, in, out6); }
bool SerializeSysDataRecord(const sysdata::SysSaveData& data, uint8_t* image, size_t size) {
  return image_impl::Serialize(data, image, size);
}
SysDataRead DeserializeSysData(const uint8_t* image, size_t size, sysdata::SysSaveData* out) {
  return image_impl::Deserialize(image, size, out);
}

const char* SysDataReadText(SysDataRead result) {
  switch (result) {
    case SysDataRead::kOk: return "read";
    case SysDataRead::kWrongSize: return "it is cut short or not a save image";
    case SysDataRead::kBadHeader: return "its header is damaged";
    case SysDataRead::kNewerVersion: return "it was written by a newer version of the game";
    case SysDataRead::kBadCheck: return "its check value does not match";
  }
  // Reached only for a value outside the enumeration. With no default label in the switch,
  // compilers can warn when a new result has no text.
  return "it cannot be read";
}

}  // namespace save
