/*
 * Rebuilds a profile block stored in the older 28-slot layout as the 40-slot one.
 * PlayerResult_Upgrade reads the version in the block and either starts a new profile, converts
 * it, or leaves it alone. The conversion works from a private copy, clears the profile's block and
 * refills it by byte offset, passing each character index through PlayerResult_NewSlot. The check
 * value is stamped last, once the block's contents are final.
 */
#include "save/profile_upgrade.h"

#include <cstring>
#include <vector>

#include "core/byte_order.h"

namespace {

namespace nb = profile_block;
namespace ob = profile_old;

// Both offsets count bytes from the start of their block. Nothing is range-checked here, so the
// offsets and length must fit both blocks.
void Copy(CPlayerResult& p, size_t to, const uint8_t* old, size_t from, size_t n) {
  std::memcpy(p.block.data() + to, old + from, n);
}

}  // namespace

// Only the totals slot moves. A number outside 0 to 27 comes back unchanged, so callers keep the
// range.
int32_t PlayerResult_NewSlot(int32_t old_slot) {
  return old_slot == ob::kTotalSlot ? CPlayerResult::kTotalRow : old_slot;
}

void PlayerResult_ConvertOldBlock(CPlayerResult* profile, const uint8_t* old) {
  if (profile == nullptr || old == nullptr) return;
  // A copy first: the old block may be the profile's own.
  const std::vector<uint8_t> src(old, old + nb::kBytes);
  const uint8_t* o = src.data();
  CPlayerResult& p = *profile;
  p.active = 0;
  p.fresh = 1;
  p.begin_count = 0;
  p.rating_change = 0;
  p.reserved = 0;
  p.InitNew();
  // What InitNew stamped (time, check) goes; the converted block carries
  // the old counters.
  p.block.fill(0);
  // The fill left version 0, which PlayerResult_Upgrade would take for an empty profile and start
  // anew, losing the converted data.
  core::PutLe32(p.block.data() + nb::kVersion, nb::kFormatVersion);
  p.block[nb::kCharaRecord] = p.side != 0 ? 1 : 0;

  Copy(p, nb::kTitle, o, nb::kTitle, 64);
  Copy(p, nb::kComment, o, nb::kComment, 128);
  const uint32_t plate_base = core::GetLe32(o + nb::kCounters + 4 * kCounterPlateBase);
  // With any other plate base the guild text is not carried over and stays zero from the fill.
  if (plate_base == 2) Copy(p, nb::kGuild, o, nb::kGuild, 64);
  Copy(p, nb::kCounters, o, nb::kCounters, 256);
  // The texts were copied whole: one that filled its field stays ended.
  p.SetTitle(p.Title());
  p.SetComment(p.Comment());
  p.SetGuild(p.Guild());

  // The matrix is indexed by slot both ways, so rows and columns are both renumbered. Old row 27,
  // column 3 has its wins at 616 + 27 * 128 + 64 + 2 * 3 = 4142, and they land in row 39, column
  // 3. Rows and columns 27 to 38 stay zero.
  for (int32_t i = 0; i < ob::kSlots; ++i) {
    const size_t m = static_cast<size_t>(PlayerResult_NewSlot(i));
    const size_t orow = ob::kMatrix + static_cast<size_t>(i) * ob::kRowBytes;
    const size_t nrow = nb::kMatrix + m * nb::kRowBytes;
    Copy(p, nrow, o, orow, 6);
    for (int32_t j = 0; j < ob::kSlots; ++j) {
      const size_t n = static_cast<size_t>(PlayerResult_NewSlot(j));
      Copy(p, nrow + nb::kRowBattles + 2 * n, o, orow + ob::kRowBattles + 2 * static_cast<size_t>(j), 2);
      Copy(p, nrow + nb::kRowWins + 2 * n, o, orow + ob::kRowWins + 2 * static_cast<size_t>(j), 2);
    }
  }
  Copy(p, nb::kCarried, o, ob::kCarried, 16);

  p.block[nb::kCharaRecord] = o[ob::kCharaRecord];
  Copy(p, nb::kCharaRecord + nb::kCrTimeOfDay, o, ob::kCharaRecord + ob::kCrTimeOfDay, 16);
  for (int32_t i = 0; i < ob::kSlots; ++i) {
    const size_t m = static_cast<size_t>(PlayerResult_NewSlot(i));
    const size_t u = static_cast<size_t>(i);
    Copy(p, nb::kCharaRecord + nb::kCrBytesA + m, o, ob::kCharaRecord + ob::kCrBytesA + u, 1);
    Copy(p, nb::kCharaRecord + nb::kCrRatings + 8 * m, o, ob::kCharaRecord + ob::kCrRatings + 8 * u, 4);
    Copy(p, nb::kCharaRecord + nb::kCrBytesB + m, o, ob::kCharaRecord + ob::kCrBytesB + u, 1);
    Copy(p, nb::kValueRecord + nb::kVrPairs + 8 * m, o, ob::kValueRecord + ob::kVrPairs + 8 * u, 8);
    Copy(p, nb::kValueRecord + nb::kVrValuesA + 4 * m, o, ob::kValueRecord + ob::kVrValuesA + 4 * u, 4);
    // The unlock bits are colours 10 to 41: all 32 bits of the mask.
    const uint32_t mask = core::GetLe32(o + ob::kValueRecord + ob::kVrColorMasks + 4 * u);
    // Bit 0 stands for colour 10 and bit 31 for colour 41, so a mask of 5 unlocks colours 10 and
    // 12.
    for (int32_t colour = 10; colour <= 41; ++colour)
      if ((mask >> (colour - 10) & 1u) != 0) p.SetColorUnlocked(static_cast<int32_t>(m), colour);
    Copy(p, nb::kValueRecord + nb::kVrValuesB + 4 * m, o, ob::kValueRecord + ob::kVrValuesB + 4 * u, 4);
    Copy(p, nb::kBestScore + 8 * m, o, ob::kBestScore + 8 * u, 8);
    Copy(p, nb::kBestTime + 4 * m, o, ob::kBestTime + 4 * u, 4);
    Copy(p, nb::kBestCount + 4 * m, o, ob::kBestCount + 4 * u, 4);
    Copy(p, nb::kCharaBytes1 + m, o, ob::kCharaBytes1 + u, 1);
    Copy(p, nb::kCharaBytes2 + m, o, ob::kCharaBytes2 + u, 1);
    Copy(p, nb::kCharaBytes3 + m, o, ob::kCharaBytes3 + u, 1);
  }
  Copy(p, nb::kValueRecord + nb::kVrWords, o, ob::kValueRecord + ob::kVrWords, 256);
  Copy(p, nb::kColorTable, o, ob::kColorTable, nb::kColorTableBytes);
  p.StampCheckValue();
}

void PlayerResult_Upgrade(CPlayerResult* profile) {
  const uint32_t version = profile->Version();
  if (version == 0) {
    profile->InitNew();
  } else if (version == 1 || version == 2) {
    // Source and destination are the same block here; the conversion's copy is what keeps the old
    // data readable after the fill.
    PlayerResult_ConvertOldBlock(profile, profile->block.data());
  }
}

void PlayerResult_UpgradeGlobal() { PlayerResult_Upgrade(&PlayerResult_GetLocal()); }
