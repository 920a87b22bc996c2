// The offline backend's boards and files: the one local player's, kept in
// the save folder's database with the achievements, across runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "storefront/storefront.h"

namespace {

namespace fs = std::filesystem;
using namespace storefront;

// Runs the offline backend against a fresh save folder and reads back what it kept. SetUp prepares
// the folder and the one config that each client starts from, and Await turns a call handle into
// its result by running the callbacks once. The first test sends four scores through one board and
// downloads the entry after each. The second fills files, a board and an achievement, shuts that
// client down, and looks for all of it through a second client on the same folder.
class OfflineRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name together keep test processes running side by side out of
    // each other's database.
    dir_ = fs::temp_directory_path() / ("storefront_records_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by a run that died before TearDown, under a process id since reused, would
    // bring old records into this test.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    config_.save_dir = dir_.string();
    config_.achievement_names = {"ACH_A"};
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The result of a call, which only the callback run delivers.
  static CallbackData Await(Client& client, CallHandle call) {
    CallbackData out;
    // No delivered result carries -1 here, so an unchanged id means the callback has not run. Both
    // checks below depend on that.
    out.id = -1;
    client.OnCallResult(call, [&](const CallbackData& d) { out = d; });
    EXPECT_EQ(out.id, -1) << "delivered outside the callback run";
    client.RunCallbacks();
    EXPECT_NE(out.id, -1);
    return out;
  }

  fs::path dir_;
  Config config_;
};

TEST_F(OfflineRecords, BoardsRankKeepBestAndKeepEveryDetailWord) {
  Client client(MakeOfflineBackend());
  ASSERT_TRUE(client.Init(config_));
  Leaderboards& boards = client.leaderboards();
  // Looking a board up does not create it, so this has to come before the creating call to fail.
  EXPECT_EQ(Await(client, boards.FindLeaderboard("LOCAL")).result, kResultFail);
  const CallbackData found =
      Await(client, boards.FindOrCreateLeaderboard("LOCAL", BoardSort::kAscending, BoardDisplay::kTimeMilliseconds));
  ASSERT_EQ(found.result, kResultOk);
  const uint64_t board = found.board;
  EXPECT_EQ(boards.GetLeaderboardName(board), "LOCAL");
  std::vector<int32_t> details(48);
  // Distinct negative words, from -1 and -8 down to -330 at i = 47, so a lost sign, a swapped word
  // or a short copy shows in the comparison.
  for (int i = 0; i < 48; ++i) details[i] = -7 * i - 1;
  struct Case {
    UploadMethod method;
    int32_t score;
    int32_t changed;
    int32_t kept;
  } cases[] = {
      {UploadMethod::kKeepBest, 9000, 1, 9000},
      {UploadMethod::kKeepBest, 9500, 0, 9000},  // ascending: higher is worse
      {UploadMethod::kKeepBest, 8000, 1, 8000},
      {UploadMethod::kForceUpdate, 12000, 1, 12000},
  };
  // The rows run in order on one board, each starting from what the row before left. 9500 succeeds
  // as a call but reports value 0 and leaves 9000, while the forced 12000 replaces the better
  // 8000.
  for (const auto& c : cases) {
    const CallbackData up = Await(client, boards.UploadLeaderboardScore(board, c.method, c.score, details.data(), 48));
    ASSERT_EQ(up.result, kResultOk) << c.score;
    EXPECT_EQ(up.value, c.changed) << c.score;
    EXPECT_EQ(up.rank_new, 1);
    const CallbackData down = Await(client, boards.DownloadLeaderboardEntries(board, BoardRequest::kGlobal, 1, 10));
    // The value of a download is its number of entries. Four uploads by one user still make one
    // entry.
    ASSERT_EQ(down.value, 1);
    BoardEntry e;
    int32_t got[kMaxBoardDetails] = {};
    ASSERT_TRUE(boards.GetDownloadedLeaderboardEntry(down.entries, 0, &e, got, kMaxBoardDetails));
    EXPECT_EQ(e.score, c.kept);
    ASSERT_EQ(e.details, 48);
    EXPECT_EQ(std::vector<int32_t>(got, got + 48), details);
    EXPECT_EQ(e.ugc, kNoUgcHandle);
  }
  // The vector holds 48 words, so a count of 65 has to be refused before the words are read.
  EXPECT_EQ(Await(client, boards.UploadLeaderboardScore(board, UploadMethod::kKeepBest, 1, details.data(), 65)).result,
            kResultInvalidParam);
  // The range is relative to the user and reaches past both ends of a board of one, which leaves
  // that one entry.
  EXPECT_EQ(Await(client, boards.DownloadLeaderboardEntries(board, BoardRequest::kGlobalAroundUser, -2, 2)).value, 1);
  EXPECT_EQ(Await(client, boards.DownloadLeaderboardEntries(board, BoardRequest::kFriends, 0, 0)).value, 1);
  // The board ends at rank 1, so a range starting at 2 is empty.
  EXPECT_EQ(Await(client, boards.DownloadLeaderboardEntries(board, BoardRequest::kGlobal, 2, 10)).value, 0);
}

TEST_F(OfflineRecords, FilesAndBoardsOutliveTheRunWithTheAchievements) {
  std::string record(95510, '\0');
  // Mixing in the higher bits keeps the bytes from repeating every 256: byte 0 is 0, but byte 256
  // is 256 ^ 2 = 258, cut to 2. A block read from the wrong offset therefore does not match.
  for (size_t i = 0; i < record.size(); ++i) record[i] = static_cast<char>(i ^ (i >> 7));
  // Declared outside the block because the second client uses both handles as they are, without
  // finding the board or sharing the file again.
  uint64_t board = 0, ugc = 0;
  {
    Client client(MakeOfflineBackend());
    ASSERT_TRUE(client.Init(config_));
    ASSERT_TRUE(client.IsPersistent());
    RemoteStorage& files = client.remote_storage();
    ASSERT_TRUE(files.FileWrite("record.dat", record.data(), static_cast<int32_t>(record.size())));
    ASSERT_TRUE(files.FileWrite("short.dat", "0123456789", 10));
    ASSERT_TRUE(files.FileWrite("short.dat", "ab", 2));  // replaced whole: no stale tail
    EXPECT_FALSE(files.FileWrite("big.dat", record.data(), kMaxFileBytes + 1));
    EXPECT_FALSE(files.FileExists("big.dat"));
    const CallbackData shared = Await(client, files.FileShare("record.dat"));
    ASSERT_EQ(shared.result, kResultOk);
    ugc = shared.ugc;
    board = Await(client,
                  client.leaderboards().FindOrCreateLeaderboard("KEPT", BoardSort::kDescending, BoardDisplay::kNumeric))
                .board;
    ASSERT_EQ(
        Await(client, client.leaderboards().UploadLeaderboardScore(board, UploadMethod::kKeepBest, 42, nullptr, 0))
            .result,
        kResultOk);
    ASSERT_EQ(Await(client, client.leaderboards().AttachLeaderboardUGC(board, ugc)).result, kResultOk);
    // A handle one bit off names no shared file. The refusal must also leave the good attachment
    // in place, which the entry read after the restart shows.
    EXPECT_EQ(Await(client, client.leaderboards().AttachLeaderboardUGC(board, ugc ^ 1)).result, kResultInvalidParam);
    ASSERT_TRUE(client.SetAchievement("ACH_A"));
    ASSERT_TRUE(client.StoreStats());
    client.RunCallbacks();
    client.Shutdown();
  }
  Client client(MakeOfflineBackend());
  ASSERT_TRUE(client.Init(config_));
  RemoteStorage& files = client.remote_storage();
  // record.dat and short.dat; the refused big.dat left no entry.
  EXPECT_EQ(files.GetFileCount(), 2);
  std::string back(record.size(), '\0');
  EXPECT_EQ(files.FileRead("record.dat", back.data(), static_cast<int32_t>(back.size())), 95510);
  EXPECT_TRUE(back == record);
  char small[16] = {};
  EXPECT_EQ(files.FileRead("short.dat", small, sizeof small), 2);
  EXPECT_EQ(std::string(small, 2), "ab");
  EXPECT_EQ(files.GetFileSize("short.dat"), 2);
  bool achieved = false;
  ASSERT_TRUE(client.GetAchievement("ACH_A", &achieved));
  EXPECT_TRUE(achieved);
  const CallbackData down =
      Await(client, client.leaderboards().DownloadLeaderboardEntries(board, BoardRequest::kGlobal, 1, 1));
  BoardEntry e;
  ASSERT_TRUE(client.leaderboards().GetDownloadedLeaderboardEntry(down.entries, 0, &e, nullptr, 0));
  EXPECT_EQ(e.score, 42);
  EXPECT_EQ(e.ugc, ugc);
  EXPECT_EQ(e.user, client.UserId());
  // The shared copy reads in parts at offsets.
  const CallbackData got = Await(client, files.UGCDownload(ugc));
  ASSERT_EQ(got.result, kResultOk);
  EXPECT_EQ(got.value, 95510);
  std::string parts(record.size(), '\0');
  EXPECT_EQ(files.UGCRead(ugc, parts.data(), 50000, 0, false), 50000);
  // Asks for 50000 bytes with 95510 - 50000 = 45510 left, so the read returns the shorter count.
  EXPECT_EQ(files.UGCRead(ugc, parts.data() + 50000, 50000, 50000, true), 45510);
  EXPECT_TRUE(parts == record);
  EXPECT_TRUE(files.FileDelete("short.dat"));
  EXPECT_FALSE(files.FileDelete("short.dat"));
  EXPECT_EQ(files.GetFileCount(), 1);
}

}  // namespace
