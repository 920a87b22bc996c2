/*
 * Packs the live save blocks into one fixed-size image and unpacks such an image again. Both
 * directions walk the same kRecords table, so a record's place is stated once. A record's loaded
 * flag decides which way it travels: once Load has handled it, it is written into the buffer and
 * no longer replaced from it. An image taken from a buffer stays in memory as what a later Load
 * falls back on when the record's file is missing.
 */
#include "save/save_buffer.h"

#include <algorithm>
#include <cstring>

#include "save/player_result.h"
#include "save/profile_upgrade.h"
#include "save/save_data_files.h"
#include "save/sysdata_image.h"
#include "save/progress_save_block.h"
#include "save/training_save_block.h"

namespace save {

namespace {

struct RecordPlace {
  RecordKind kind;
  size_t at;
};
constexpr RecordPlace kRecords[] = {
    {kRecordGameSetting, save_buffer::kGameSetting}, {kRecordGameSettingEx, save_buffer::kGameSettingEx},
    {kRecordScoreRank, save_buffer::kScoreRank},     {kRecordVsWinRank, save_buffer::kVsWinRank},
    {kRecordCharaResult, save_buffer::kCharaResult}, {kRecordSoundSetting, save_buffer::kSoundSetting},
    {kRecordPlayTime, save_buffer::kPlayTime},
};

}  // namespace

bool CSaveDataBuffer::Serialize(uint8_t* out, const uint8_t* carried, const SaveBlockHosts& hosts) {
  if (out == nullptr) return false;
  if (carried != nullptr) {
    // memmove keeps this right even when carried and out overlap or are the same buffer.
    std::memmove(out, carried, save_buffer::kBytes);
  } else {
    std::memset(out, 0, save_buffer::kBytes);
  }
  const CPlayerResult& local = PlayerResult_GetLocal();
  std::memcpy(out + save_buffer::kProfile, local.block.data(), local.block.size());
  CSaveDataFiles& files = GetSaveDataFiles();
  for (const RecordPlace& place : kRecords) {
    SaveRecord& r = files.Record(place.kind);
    // A record never read in this run holds only defaults: the copy the
    // buffer had stays.
    if (!r.loaded) continue;
    files.RefreshImage(place.kind);
    std::memcpy(out + place.at, r.Data(), r.Size());
  }
  if (hosts.training != nullptr) hosts.training->Write(out + save_buffer::kTraining);
  if (hosts.progress != nullptr) hosts.progress->Write(out + save_buffer::kSinglePlay);
  // Comes last, since a block written after it would leave the check field out of date.
  SaveBufferCheck_Compute(out + save_buffer::kCheck, out, save_buffer::kBytes);
  return true;
}

int32_t CSaveDataBuffer::Deserialize(const uint8_t* in, size_t size, const SaveBlockHosts& hosts) {
  if (in == nullptr || size < save_buffer::kBytes) return 0;
  CPlayerResult& local = PlayerResult_GetLocal();
  std::copy(in, in + local.block.size(), local.block.begin());
  PlayerResult_Upgrade(&local);
  CSaveDataFiles& files = GetSaveDataFiles();
  for (const RecordPlace& place : kRecords) {
    SaveRecord& live = files.Record(place.kind);
    if (live.loaded) continue;
    // Check can mend values in place, so it runs on a copy; the live record changes only when the
    // copy is usable, and its loaded flag stays false so that its file is still read later.
    SaveRecord scratch = live;
    std::memcpy(scratch.Data(), in + place.at, scratch.Size());
    const RecordCheck check = scratch.Check();
    if (check == RecordCheck::kSound || check == RecordCheck::kClamped)
      std::memcpy(live.Data(), scratch.Data(), live.Size());
  }
  if (hosts.training != nullptr) hosts.training->Read(in + save_buffer::kTraining);
  if (hosts.progress != nullptr) hosts.progress->Read(in + save_buffer::kSinglePlay);
  return SaveBufferCheck_Verify(in, in + save_buffer::kCheck, save_buffer::kBytes) ? 0 : -1;
}

}  // namespace save
