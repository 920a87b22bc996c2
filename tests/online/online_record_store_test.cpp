// Where the own record is kept: the copy beside the save data (replaced
// whole, a refused copy never trusted) and the player's cloud data over an
// in-process hub, and which of the two a load takes.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "core/save_file.h"
#include "online/np_request.h"
#include "online/online_layer.h"
#include "online/np_request.h"
#include "online/online_record_store.h"
#include "storefront/peer_backends.h"
#include "storefront/storefront.h"
#include "support/temp_save_root.h"

namespace online {
namespace store_test {

class Unlocks : public StandingGameData {
 public:
  bool GetCustomColorEntry(int32_t, int32_t, int32_t[kColourWords]) override { return false; }
  bool IsCharaSelectable(int32_t) override { return true; }
  bool IsColourAvailable(int32_t, int32_t) override { return true; }
  void UnlockItemsByPoints(int32_t, int32_t points) override { total += points; }
  uint32_t LocalPanelFigure(int32_t) override { return 0; }
  int64_t total = 0;
};

std::unique_ptr<OnlinePlayerRecord> RecordWithRating(int32_t rating) {
  auto r = std::make_unique<OnlinePlayerRecord>();
  r->SetClass(8, 0, 0);
  r->RaiseGames(2);
  r->SetCharaRating(2, rating);
  r->SetRankingPoints(2, 700);
  return r;
}

TEST(OnlineRecordStore, TheLocalCopyIsReplacedWholeAndABadOneRefused) {
  TempSaveRoot root("standing_store");
  ASSERT_FALSE(root.root().empty());
  const std::string path = OnlineRecordPathIn(root.root());
  auto a = RecordWithRating(1666);
  ASSERT_TRUE(SaveOnlineRecordFile(path, *a, 100));
  EXPECT_EQ(std::filesystem::file_size(path), kStoredRecordBytes);
  // A write that dies before its rename leaves the old copy.
  auto b = RecordWithRating(1777);
  core::SetReplaceHostFileInterrupted(true);
  EXPECT_FALSE(SaveOnlineRecordFile(path, *b, 200));
  core::SetReplaceHostFileInterrupted(false);
  auto r = std::make_unique<OnlinePlayerRecord>();
  std::string why;
  ASSERT_EQ(LoadOnlineRecordFile(path, r.get(), &why), RecordLoad::kLoaded) << why;
  EXPECT_EQ(r->entries[2].w[kWRating], 1666);
  EXPECT_EQ(r->stored_time, 100u);
  // A cut copy is refused with its reason and changes nothing.
  std::filesystem::resize_file(path, 5000);
  auto c = std::make_unique<OnlinePlayerRecord>();
  EXPECT_EQ(LoadOnlineRecordFile(path, c.get(), &why), RecordLoad::kRefused);
  EXPECT_NE(why.find("online record"), std::string::npos) << why;
  EXPECT_EQ(c->entries[2].w[kWRating], 1500);
  EXPECT_EQ(LoadOnlineRecordFile(path + ".none", c.get(), &why), RecordLoad::kMissing);
}

TEST(OnlineRecordStore, ALoadTakesTheNewerGoodCopy) {
  TempSaveRoot root("standing_pick");
  const std::string path = OnlineRecordPathIn(root.root());
  Unlocks game;
  auto cloud = RecordWithRating(1600);
  const std::vector<uint8_t> cloud_bytes = cloud->Serialize(500);
  // No local copy: the cloud's.
  auto own = std::make_unique<OnlinePlayerRecord>();
  std::string why;
  EXPECT_EQ(LoadOwnRecord(cloud_bytes, path, &game, own.get(), &why), 1);
  EXPECT_EQ(own->entries[2].w[kWRating], 1600);
  EXPECT_EQ(game.total, 700);
  EXPECT_TRUE(why.empty()) << why;
  // A newer local copy (its upload failed last time) wins.
  ASSERT_TRUE(SaveOnlineRecordFile(path, *RecordWithRating(1650), 900));
  EXPECT_EQ(LoadOwnRecord(cloud_bytes, path, &game, own.get(), &why), 2);
  EXPECT_EQ(own->entries[2].w[kWRating], 1650);
  // An older one does not.
  ASSERT_TRUE(SaveOnlineRecordFile(path, *RecordWithRating(1650), 400));
  EXPECT_EQ(LoadOwnRecord(cloud_bytes, path, &game, own.get(), &why), 1);
  // Bad cloud bytes and no copy: the statistics start again, and say why.
  std::vector<uint8_t> bad = cloud_bytes;
  bad[3] = 9;
  std::filesystem::remove(path);
  EXPECT_EQ(LoadOwnRecord(bad, path, &game, own.get(), &why), 0);
  EXPECT_EQ(own->entries[2].w[kWRating], 1500);
  EXPECT_EQ(own->class_level, 0u);
  EXPECT_NE(why.find("cloud"), std::string::npos);
}

TEST(OnlineRecordStore, TheCloudCopyGoesUpAndComesBack) {
  storefront::LocalHub hub;
  storefront::Client client(hub.MakeBackend(0x0110000100000D01ull));
  ASSERT_TRUE(client.Init({}));
  OnlineLayer layer(client);
  layer.set_wait_timeout_ms(5000);
  const auto drive = [&](OnlineRecordTransfer& t) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (t.Poll() && std::chrono::steady_clock::now() < end) {
      client.RunCallbacks();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return t.result();
  };
  OnlineRecordTransfer t;
  // Nothing there yet: a download finds no bytes.
  ASSERT_TRUE(t.StartDownload(&layer));
  EXPECT_EQ(drive(t), kNpOk);
  EXPECT_TRUE(t.DownloadedBytes().empty());
  auto a = RecordWithRating(1720);
  ASSERT_TRUE(t.StartUpload(&layer, *a, 1234));
  ASSERT_EQ(drive(t), kNpOk);
  ASSERT_TRUE(t.StartDownload(&layer));
  ASSERT_EQ(drive(t), kNpOk);
  const std::vector<uint8_t> bytes = t.DownloadedBytes();
  ASSERT_EQ(bytes.size(), kStoredRecordBytes);
  auto b = std::make_unique<OnlinePlayerRecord>();
  ASSERT_TRUE(b->Deserialize(bytes.data(), bytes.size()));
  EXPECT_EQ(b->entries[2].w[kWRating], 1720);
  EXPECT_EQ(b->stored_time, 1234u);
  t.Terminate();
  // Without a layer nothing starts, and the code says so.
  OnlineRecordTransfer u;
  EXPECT_FALSE(u.StartUpload(nullptr, *a, 1));
  EXPECT_EQ(u.result(), kNpRefused);
}

}  // namespace store_test
}  // namespace online
