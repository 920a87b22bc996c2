// Board and cloud-file rules every backend with more than one player keeps
// alike: the in-process hub and the online service run the same table, so
// a test against the hub stands for the service.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "storefront/storefront.h"

namespace storefront::records_table {

// A call's result, delivered by the callback run.
using AwaitFn = std::function<CallbackData(Client&, CallHandle)>;

// The same count and seed give the same words, so a check can rebuild what was uploaded from the
// score alone, as Words(2, 501) does further down. The index is mixed into each word, so a shifted
// or cut copy does not compare equal.
inline std::vector<int32_t> Words(int32_t count, int32_t seed) {
  std::vector<int32_t> out(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) out[static_cast<size_t>(i)] = seed * 0x01000193 ^ (i * -0x3779B9);
  return out;
}

// Two signed-in players, a and b; `tag` keeps this run's boards and files
// apart from others on the same service.
inline void CheckBoardsAndFiles(Client& a, Client& b, const AwaitFn& await, const std::string& tag) {
  Leaderboards& la = a.leaderboards();
  Leaderboards& lb = b.leaderboards();
  const std::string name = "TABLE " + tag;
  // This needs a tag the service has not seen: a second run with the same tag would find the board
  // of the first and fail here.
  EXPECT_EQ(await(a, la.FindLeaderboard(name)).result, kResultFail) << "found before it was made";
  EXPECT_EQ(await(a, la.FindOrCreateLeaderboard(std::string(kMaxBoardNameBytes + 1, 'n'), BoardSort::kDescending,
                                                 BoardDisplay::kNumeric))
                .result,
            kResultInvalidParam);
  const CallbackData made = await(a, la.FindOrCreateLeaderboard(name, BoardSort::kDescending, BoardDisplay::kNumeric));
  ASSERT_EQ(made.result, kResultOk);
  const uint64_t board = made.board;
  // b only looks the name up and creates nothing, so the id it gets must come from what a's call
  // stored.
  const CallbackData found = await(b, lb.FindLeaderboard(name));
  ASSERT_EQ(found.result, kResultOk);
  EXPECT_EQ(found.board, board) << "one board for one name";

  // Uploads, each with its own details: what stays, and the ranks told.
  struct Upload {
    Client* who;
    UploadMethod method;
    int32_t score;
    // How many words to send, not the words themselves; the loop makes them with the score as
    // seed.
    int32_t details;
    // Compared with the callback's value: 1 when the upload replaced the entry, 0 when the earlier
    // one stayed.
    int32_t changed;
    int32_t rank_new;
    // 0 stands for a player who had no entry yet.
    int32_t rank_previous;
  };
  // The rows build on each other and can't be reordered. b ties at 500 and comes in at 2, then 501
  // lifts it from 2 to 1 and pushes a down to 2, which is why a's forced 100 reports 2 both before
  // and after.
  const Upload uploads[] = {
      {&a, UploadMethod::kKeepBest, 500, 48, 1, 1, 0},
      {&a, UploadMethod::kKeepBest, 400, 3, 0, 1, 1},   // lower: kept the better one
      {&b, UploadMethod::kKeepBest, 500, 64, 1, 2, 0},  // a tie ranks after who reached it first
      {&b, UploadMethod::kKeepBest, 501, 2, 1, 1, 2},
      {&a, UploadMethod::kForceUpdate, 100, 1, 1, 2, 2},  // forced: replaced though worse
  };
  for (size_t i = 0; i < std::size(uploads); ++i) {
    const Upload& u = uploads[i];
    const std::vector<int32_t> words = Words(u.details, u.score);
    const CallbackData up =
        await(*u.who, u.who->leaderboards().UploadLeaderboardScore(board, u.method, u.score, words.data(), u.details));
    // An upload that does not beat the kept score is still kResultOk; only the value tells that
    // nothing changed.
    ASSERT_EQ(up.result, kResultOk) << "upload " << i;
    EXPECT_EQ(up.value, u.changed) << "upload " << i;
    EXPECT_EQ(up.rank_new, u.rank_new) << "upload " << i;
    EXPECT_EQ(up.rank_previous, u.rank_previous) << "upload " << i;
  }
  // The vector really holds one word more than the limit. The upload is a forced 9, so if it were
  // taken, a's score of 100 checked below would be gone.
  const std::vector<int32_t> too_many = Words(kMaxBoardDetails + 1, 1);
  EXPECT_EQ(await(a, la.UploadLeaderboardScore(board, UploadMethod::kForceUpdate, 9, too_many.data(),
                                               kMaxBoardDetails + 1))
                .result,
            kResultInvalidParam);

  // b 501 with 2 words first, then a 100 with 1 word.
  const CallbackData all = await(a, la.DownloadLeaderboardEntries(board, BoardRequest::kGlobal, 1, 10));
  ASSERT_EQ(all.result, kResultOk);
  ASSERT_EQ(all.value, 2);
  EXPECT_EQ(la.GetLeaderboardEntryCount(board), 2);
  BoardEntry e;
  int32_t got[kMaxBoardDetails] = {};
  // Entries are read by an index from 0, while ranks count from 1.
  ASSERT_TRUE(la.GetDownloadedLeaderboardEntry(all.entries, 0, &e, got, kMaxBoardDetails));
  EXPECT_EQ(e.user, b.UserId());
  EXPECT_EQ(e.rank, 1);
  EXPECT_EQ(e.score, 501);
  ASSERT_EQ(e.details, 2);
  // These are the words sent with 501, not the 64 sent with 500: a better score replaces the
  // details together with the score.
  EXPECT_EQ(std::vector<int32_t>(got, got + 2), Words(2, 501));
  ASSERT_TRUE(la.GetDownloadedLeaderboardEntry(all.entries, 1, &e, got, kMaxBoardDetails));
  EXPECT_EQ(e.user, a.UserId());
  EXPECT_EQ(e.rank, 2);
  EXPECT_EQ(e.score, 100);
  EXPECT_FALSE(la.GetDownloadedLeaderboardEntry(all.entries, 2, &e, got, kMaxBoardDetails));

  // 48 words kept whole, read back past the 47th.
  const std::vector<int32_t> long_words = Words(48, 7);
  // The forced 700 keeps b at rank 1 and a at rank 2, which the window table below counts on.
  ASSERT_EQ(await(b, lb.UploadLeaderboardScore(board, UploadMethod::kForceUpdate, 700, long_words.data(), 48)).result,
            kResultOk);
  const uint64_t bid = b.UserId();
  const CallbackData mine = await(a, la.DownloadLeaderboardEntriesForUsers(board, &bid, 1));
  ASSERT_EQ(mine.value, 1);
  ASSERT_TRUE(la.GetDownloadedLeaderboardEntry(mine.entries, 0, &e, got, kMaxBoardDetails));
  ASSERT_EQ(e.details, 48);
  EXPECT_EQ(std::vector<int32_t>(got, got + 48), long_words);

  // Around the user: the top entry's window stays on the board.
  struct Around {
    Client* who;
    // Offsets from the player's own rank, both ends included: 0..0 is the player alone.
    int32_t start, end;
    int32_t count;
    int32_t first_rank;
  };
  // With b at rank 1 and a at rank 2, a's -1..0 covers ranks 1 and 2. a's 0..5 would be ranks 2 to
  // 7, but it starts at rank 1 and gives both entries, so a window past the end is moved back and
  // not just cut.
  const Around windows[] = {
      {&b, -1, 1, 2, 1},  // b is first: the window moves down
      {&a, -1, 0, 2, 1},
      {&a, 0, 0, 1, 2},
      {&a, 0, 5, 2, 1},  // wider than the board: all of it
  };
  for (const Around& w : windows) {
    const CallbackData got_window =
        await(*w.who, w.who->leaderboards().DownloadLeaderboardEntries(board, BoardRequest::kGlobalAroundUser, w.start,
                                                                       w.end));
    ASSERT_EQ(got_window.result, kResultOk);
    EXPECT_EQ(got_window.value, w.count) << w.start << ".." << w.end;
    if (w.count > 0 && w.who->leaderboards().GetDownloadedLeaderboardEntry(got_window.entries, 0, &e, nullptr, 0)) {
      EXPECT_EQ(e.rank, w.first_rank) << w.start << ".." << w.end;
    }
  }
  // One id more than the limit, all of them b's. The second call passes the same array one
  // shorter, so it tests the limit itself and the repeated ids together.
  std::vector<uint64_t> crowd(kMaxBoardUsers + 1, bid);
  EXPECT_EQ(await(a, la.DownloadLeaderboardEntriesForUsers(board, crowd.data(), kMaxBoardUsers + 1)).result,
            kResultInvalidParam);
  EXPECT_EQ(await(a, la.DownloadLeaderboardEntriesForUsers(board, crowd.data(), kMaxBoardUsers)).value, 1)
      << "one entry however often its user is named";

  // Files: a's record, shared and read by b in two parts at offsets.
  RemoteStorage& fa = a.remote_storage();
  RemoteStorage& fb = b.remote_storage();
  const std::string file = "table-" + tag + ".dat";
  std::string record(95510, '\0');
  // The pattern repeats after 2048 bytes and 40000 is no multiple of that, so a second part read
  // from the wrong place, such as offset 0, would not match the record.
  for (size_t i = 0; i < record.size(); ++i) record[i] = static_cast<char>((i * 131) >> 3);
  // Three writes to one name, of 16, 95510 and 2 bytes, make the file grow and then shrink; each
  // must replace the whole content.
  ASSERT_TRUE(fa.FileWrite(file, "0123456789abcdef", 16));
  ASSERT_TRUE(fa.FileWrite(file, record.data(), static_cast<int32_t>(record.size())));
  ASSERT_TRUE(fa.FileWrite(file, "xy", 2));
  char small[32] = {};
  EXPECT_EQ(fa.FileRead(file, small, sizeof small), 2) << "a shorter write leaves no stale tail";
  EXPECT_FALSE(fa.FileWrite(file, record.data(), kMaxFileBytes + 1)) << "a refused write says so";
  EXPECT_FALSE(fa.FileWrite(std::string(kMaxFileNameBytes + 1, 'f'), "x", 1));
  EXPECT_EQ(fa.GetFileSize(file), 2) << "and leaves the old file";
  // Puts the long record back, since the share and the reads in parts below need all 95510 bytes.
  ASSERT_TRUE(fa.FileWrite(file, record.data(), static_cast<int32_t>(record.size())));
  EXPECT_FALSE(fb.FileExists(file)) << "files are their owner's";
  const CallbackData shared = await(a, fa.FileShare(file));
  ASSERT_EQ(shared.result, kResultOk);
  EXPECT_EQ(await(a, fa.FileShare("missing-" + tag)).result, kResultFail);
  // a can attach the handle because the file is its own and it already has an entry on this board.
  ASSERT_EQ(await(a, la.AttachLeaderboardUGC(board, shared.ugc)).result, kResultOk);
  EXPECT_EQ(await(b, lb.AttachLeaderboardUGC(board, shared.ugc)).result, kResultInvalidParam)
      << "someone else's file is not b's to attach";
  EXPECT_EQ(fb.UGCRead(shared.ugc, small, 8, 0, false), -1) << "read before it was downloaded";
  const CallbackData download = await(b, fb.UGCDownload(shared.ugc));
  ASSERT_EQ(download.result, kResultOk);
  EXPECT_EQ(download.value, 95510);
  EXPECT_EQ(download.user_id, a.UserId());
  std::string parts(record.size(), '\0');
  EXPECT_EQ(fb.UGCRead(shared.ugc, parts.data(), 40000, 0, false), 40000);
  // From offset 40000 only 95510 - 40000 = 55510 bytes remain, so a request for 60000 returns
  // 55510. The last argument closes the download, which the read after it relies on.
  EXPECT_EQ(fb.UGCRead(shared.ugc, parts.data() + 40000, 60000, 40000, true), 55510);
  EXPECT_TRUE(parts == record);
  EXPECT_EQ(fb.UGCRead(shared.ugc, parts.data(), 8, 0, false), -1) << "closed by the last read";
  ASSERT_TRUE(fa.FileDelete(file));
  EXPECT_FALSE(fa.FileDelete(file));
}

// The friends download follows the players who asked for each other.
// a, b and c are signed in and friends of nobody yet.
inline void CheckFriendsBoard(Client& a, Client& b, Client& c, const AwaitFn& await, const std::string& tag) {
  // Ascending puts the lowest score first. The uploads below give a 10, b 20 and c 30, so the
  // expected lists run a, b, c.
  const CallbackData made =
      await(a, a.leaderboards().FindOrCreateLeaderboard("FRIENDS " + tag, BoardSort::kAscending, BoardDisplay::kNumeric));
  ASSERT_EQ(made.result, kResultOk);
  const uint64_t board = made.board;
  int32_t score = 10;
  for (Client* who : {&a, &b, &c}) {
    ASSERT_EQ(await(*who, who->leaderboards().UploadLeaderboardScore(board, UploadMethod::kKeepBest, score, nullptr, 0))
                  .result,
              kResultOk);
    score += 10;
  }
  // Returns the user ids in board order. The range 0..0 does not narrow a friends request: once a
  // and b are friends, both come back.
  auto friends_board = [&](Client& who) {
    const CallbackData d = await(who, who.leaderboards().DownloadLeaderboardEntries(board, BoardRequest::kFriends, 0, 0));
    std::vector<uint64_t> users;
    BoardEntry e;
    for (int32_t i = 0; i < d.value; ++i) {
      if (who.leaderboards().GetDownloadedLeaderboardEntry(d.entries, i, &e, nullptr, 0)) users.push_back(e.user);
    }
    return users;
  };
  // The player's own entry is part of the list even without friends.
  EXPECT_EQ(friends_board(a), std::vector<uint64_t>{a.UserId()});
  EXPECT_FALSE(a.friends().AddFriend(a.UserId())) << "nobody is their own friend";
  // True here means only that the request was made; the count stays 0 until the other side adds a
  // as well.
  ASSERT_TRUE(a.friends().AddFriend(b.UserId()));
  ASSERT_TRUE(a.friends().AddFriend(c.UserId()));
  EXPECT_EQ(a.friends().GetFriendCount(), 0) << "asked, not yet answered";
  EXPECT_EQ(friends_board(a), std::vector<uint64_t>{a.UserId()});
  // b's own AddFriend answers a's request and makes both friends at once, while a's request to c
  // stays open.
  ASSERT_TRUE(b.friends().AddFriend(a.UserId()));
  EXPECT_EQ(a.friends().GetFriendCount(), 1);
  EXPECT_EQ(a.friends().GetFriendByIndex(0), b.UserId());
  // An index past the last friend gives 0, not an error.
  EXPECT_EQ(a.friends().GetFriendByIndex(1), 0u);
  EXPECT_EQ(b.friends().GetFriendCount(), 1);
  EXPECT_EQ(c.friends().GetFriendCount(), 0);
  EXPECT_EQ(friends_board(a), (std::vector<uint64_t>{a.UserId(), b.UserId()}));
  // b sees a first as well: the board's order decides, not who asks.
  EXPECT_EQ(friends_board(b), (std::vector<uint64_t>{a.UserId(), b.UserId()}));
  EXPECT_EQ(friends_board(c), std::vector<uint64_t>{c.UserId()}) << "c never answered a";
  // One side's removal ends the friendship for both, so a's list and count shrink without a doing
  // anything.
  ASSERT_TRUE(b.friends().RemoveFriend(a.UserId()));
  EXPECT_EQ(friends_board(a), std::vector<uint64_t>{a.UserId()});
  EXPECT_EQ(a.friends().GetFriendCount(), 0);
}

}  // namespace storefront::records_table
