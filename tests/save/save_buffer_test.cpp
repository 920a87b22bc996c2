// The save buffer: the check field, the local profile and the record images
// carried through a whole system save image and taken back.
#include "save/save_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "support/temp_game_folder.h"
#include "core/byte_order.h"
#include "save/play_points.h"
#include "save/player_result.h"
#include "save/save_data_files.h"
#include "save/sysdata_image.h"

namespace {

using namespace save;

TEST(SaveBuffer, TheCheckFieldOfZeros) {
  std::vector<uint8_t> buffer(save_buffer::kBytes, 0);
  SaveBufferCheck_Compute(buffer.data() + save_buffer::kCheck, buffer.data(), buffer.size());
  EXPECT_EQ(buffer[save_buffer::kCheck], 0x04);
  EXPECT_EQ(buffer[save_buffer::kCheck + 1], 0x79);
  EXPECT_EQ(buffer[save_buffer::kCheck + 2], 0);
  EXPECT_EQ(buffer[save_buffer::kCheck + 3], 0);
}

class SaveBufferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::make_unique<TempGameFolder>();
    GetSaveDataFiles().Reset();
    PlayerResult_GetLocal().Reset(0, 1);
  }
  void TearDown() override {
    GetSaveDataFiles().Reset();
    PlayerResult_GetLocal().Reset(0, 1);
    folder_.reset();
  }
  std::unique_ptr<TempGameFolder> folder_;
};

// What the buffer carries comes back: the profile's points and texts, a
// record read in this run, the blocks of owners not built yet.
TEST_F(SaveBufferTest, TheProfileAndTheRecordsRoundTrip) {
  ::testing::internal::CaptureStderr();
  GetSaveDataFiles().LoadAll();
  ::testing::internal::GetCapturedStderr();
  GetSaveDataFiles().Record(kRecordScoreRank).SetWord(16, 4242);
  PlayPoints_Set(31337);
  PlayerResult_GetLocal().SetTitle("Carried");
  std::vector<uint8_t> buffer(save_buffer::kBytes, 0);
  buffer[save_buffer::kSinglePlay + 9] = 0x5A;  // an owner not built yet
  ASSERT_TRUE(CSaveDataBuffer::Serialize(buffer.data(), buffer.data(), SaveBlockHosts{}));
  EXPECT_EQ(buffer[save_buffer::kSinglePlay + 9], 0x5A);
  EXPECT_EQ(CSaveDataBuffer::Deserialize(buffer.data(), buffer.size(), SaveBlockHosts{}), 0);

  GetSaveDataFiles().Reset();
  PlayerResult_GetLocal().Reset(0, 1);
  EXPECT_EQ(PlayPoints_Get(), 0u);
  EXPECT_EQ(CSaveDataBuffer::Deserialize(buffer.data(), buffer.size(), SaveBlockHosts{}), 0);
  EXPECT_EQ(PlayPoints_Get(), 31337u);
  EXPECT_EQ(PlayerResult_GetLocal().Title(), "Carried");
  // Not read from its file yet: the buffer's copy stands until the file is.
  EXPECT_EQ(GetSaveDataFiles().Record(kRecordScoreRank).Word(16), 4242u);

  // A changed byte: taken over all the same, and told.
  buffer[100] ^= 1;
  EXPECT_EQ(CSaveDataBuffer::Deserialize(buffer.data(), buffer.size(), SaveBlockHosts{}), -1);
  // Short input: nothing at all.
  PlayerResult_GetLocal().Reset(0, 1);
  EXPECT_EQ(CSaveDataBuffer::Deserialize(buffer.data(), buffer.size() - 1, SaveBlockHosts{}), 0);
  EXPECT_EQ(PlayPoints_Get(), 0u);
}

// Format 0 makes a new profile whatever the block holds; format 2 is
// converted; an image that is not a record of ours replaces nothing.
TEST_F(SaveBufferTest, OldAndEmptyProfilesAndForeignRecords) {
  std::vector<uint8_t> buffer(save_buffer::kBytes, 0);
  std::memset(buffer.data() + 104, 'x', 40);  // a title, in a format-0 block
  std::memset(buffer.data() + save_buffer::kCharaResult, 0x77, 512);
  CSaveDataBuffer::Deserialize(buffer.data(), buffer.size(), SaveBlockHosts{});
  const CPlayerResult& local = PlayerResult_GetLocal();
  EXPECT_EQ(local.Version(), 3u);
  EXPECT_EQ(local.Title(), "");
  EXPECT_EQ(local.IsValid(), 1);
  EXPECT_EQ(GetSaveDataFiles().Record(kRecordCharaResult).Word(4), kRecordMarker);

  core::PutLe32(buffer.data() + 4, 2);
  core::PutLe32(buffer.data() + 360 + 4 * kCounterPlayPoints, 777);
  core::PutLe16(buffer.data() + 616 + 128 * 27 + 8 + 2 * 27, 12);  // old totals
  CSaveDataBuffer::Deserialize(buffer.data(), buffer.size(), SaveBlockHosts{});
  EXPECT_EQ(local.Version(), 3u);
  EXPECT_EQ(PlayPoints_Get(), 777u);
  EXPECT_EQ(local.Battles(39, 39), 12);
  EXPECT_EQ(local.Title(), std::string(40, 'x'));
}

// The whole system save image carries the profile: written, read back into
// a record of its own and taken over.
TEST_F(SaveBufferTest, TheSystemImageCarriesTheProfile) {
  PlayPoints_Set(2500);
  std::vector<uint8_t> buffer(save_buffer::kBytes, 0);
  CSaveDataBuffer::Serialize(buffer.data(), nullptr, SaveBlockHosts{});
  auto record = std::make_unique<sysdata::SysSaveData>();
  record->save_buffer = buffer;
  std::vector<uint8_t> image(sysimage::kEnd, 0);
  ASSERT_TRUE(SerializeSysDataRecord(*record, image.data(), image.size()));
  auto read = std::make_unique<sysdata::SysSaveData>();
  ASSERT_EQ(DeserializeSysData(image.data(), image.size(), read.get()), SysDataRead::kOk);
  PlayerResult_GetLocal().Reset(0, 1);
  EXPECT_EQ(CSaveDataBuffer::Deserialize(read->save_buffer.data(), read->save_buffer.size(), SaveBlockHosts{}), 0);
  EXPECT_EQ(PlayPoints_Get(), 2500u);
}

}  // namespace
