// Public header of src/save (namespace save).
// The system save image: every block of the live system-data record at a
// fixed place in 514,053 bytes, written whole and read back by the image's
// version (blocks a version did not have yet get their new-data values).
//
// Reading is all or nothing: the image is read into a record of its own and
// handed over only when it is whole and sound (its exact size, its header,
// a version this game knows, its save-buffer check), so a damaged file can
// never leave the live record half old and half new.
#pragma once

#include <cstddef>
#include <cstdint>

#include "save/sys_save_data.h"

namespace save {

namespace sysimage {
inline constexpr size_t kHeader = 0;
inline constexpr size_t kSettings = 61;
inline constexpr size_t kTotals = 200;
inline constexpr size_t kCustomize = 246;
inline constexpr size_t kCharaGallery = 17389;
inline constexpr size_t kCharaMatch = 27341;
inline constexpr size_t kActivity = 28377;
inline constexpr size_t kUnlockFlags = 79577;
inline constexpr size_t kNetwork = 79585;
inline constexpr size_t kReplayOptions = 89825;
inline constexpr size_t kVoiceFlags = 89830;
inline constexpr size_t kGalleryMore = 90150;
inline constexpr size_t kOptionA = 94246;
inline constexpr size_t kCharaTables = 94247;
inline constexpr size_t kOptionB = 96039;
inline constexpr size_t kOptionC = 96040;
inline constexpr size_t kExtraKeys = 96041;
inline constexpr size_t kMasterVolume = 96045;
inline constexpr size_t kTutorial = 96046;
inline constexpr size_t kPadEntry = 96070;
inline constexpr size_t kExtension = 96074;
// 1 once the repeat-clear ending has been seen. The byte was the first of
// the reserved area, which every writer fills with zeros, so an image from
// before it reads as "not seen" whatever its version.
inline constexpr size_t kRepeatClearEnding = 99398;
// A room watcher's hide choices (bit 0 the fighters' input display, bit 1
// the key guide line), in the reserved area's next byte for the same
// reason: an older image reads as both shown.
inline constexpr size_t kWatchHideChoices = 99399;
inline constexpr size_t kReserved = 99400;
inline constexpr size_t kSaveBuffer = 351969;
inline constexpr size_t kTrailer = 514021;
inline constexpr size_t kEnd = 514053;
}  // namespace sysimage

// Writes a record into a whole image (at least 514,053 bytes): header with
// the record's time and points, every block, zeros in the reserved area,
// the save buffer with its check field made anew, the trailer. False for a
// missing or short buffer.
bool SerializeSysDataRecord(const sysdata::SysSaveData& data, uint8_t* image, size_t size);

enum class SysDataRead {
  kOk = 0,
  kWrongSize,      // not exactly 514,053 bytes
  kBadHeader,      // magic, size field or tag
  kNewerVersion,   // version 30 or more: written by a newer game
  kBadCheck,       // the save buffer's check field does not match
};
// Reads an image into `out` (new-data values first, then every block the
// image's version has). `out` is only meant to be used on kOk.
SysDataRead DeserializeSysData(const uint8_t* image, size_t size, sysdata::SysSaveData* out);
// A short reason for a read result, for the message that names the file.
const char* SysDataReadText(SysDataRead result);

// The 4-byte check field over the first n - 4 bytes of a buffer of n:
// n's two low bytes, then the 16-bit sum of the bytes, low byte first.
void SaveBufferCheck_Compute(uint8_t* out4, const uint8_t* data, size_t n);
bool SaveBufferCheck_Verify(const uint8_t* data, const uint8_t* stored4, size_t n);

// The tutorial block's six values as read: all six 0 when any of the first
// three lies outside 0..2, or for an image older than version 27.
void ReadTutorialBlock(uint32_t version, const uint8_t* in, int32_t* out6);

}  // namespace save
