// The records the service keeps for its accounts: leaderboards with an
// attached shared file per entry, statistics and achievements, and cloud
// files with the files shared from them (vrkgame_storage.proto). Calls may
// come from any thread; each change is one transaction, so a reply of OK
// means kept and any other reply means nothing changed.
//
// Ranks: 1..N in the board's order; of equal scores the one reached first
// ranks first (and, reached in one instant, the older account).
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "service.h"
#include "vrkgame_storage.pb.h"

namespace vrkserver {

constexpr size_t kMaxBoardNameBytes = 128;
constexpr int64_t kMaxBoards = 10000;
constexpr int kMaxDetails = 64;
constexpr int kMaxUsersDownload = 100;
constexpr int32_t kMaxRangeEntries = 5000;
constexpr size_t kMaxStatNameBytes = 128;
constexpr int64_t kMaxStatsPerAccount = 1000;
constexpr size_t kMaxFileNameBytes = 260;
constexpr uint64_t kMaxFileBytes = uint64_t{100} << 20;
constexpr size_t kMaxFilePieceBytes = size_t{1} << 20;
constexpr uint32_t kMaxReadBytes = uint32_t{1} << 20;
// The attached-file handle meaning "none".
constexpr uint64_t kNoUgc = ~uint64_t{0};
// Friends an account may have asked for at once.
constexpr int64_t kMaxFriendAsks = 250;

struct RecordLimits {
  uint64_t quota_bytes = uint64_t{256} << 20;  // files and shared files of one account
  uint32_t quota_files = 1000;
};

class Records {
 public:
  Records(Service& service, RecordLimits limits = {});

  proto::FindBoardReply FindBoard(const proto::FindBoardRequest& req);
  proto::UploadScoreReply UploadScore(const proto::UploadScoreRequest& req);
  proto::DownloadEntriesReply DownloadEntries(const proto::DownloadEntriesRequest& req);
  proto::DownloadEntriesReply DownloadEntriesForUsers(const proto::DownloadEntriesForUsersRequest& req);
  proto::AttachBoardFileReply AttachBoardFile(const proto::AttachBoardFileRequest& req);

  proto::GetStatsReply GetStats(const proto::GetStatsRequest& req);
  proto::StoreStatsReply StoreStats(const proto::StoreStatsRequest& req);

  // A whole file: the first piece names it and its size; the file is
  // kept only when every piece came and the sizes agree.
  class FileWrite {
   public:
    explicit FileWrite(Records& records) : records_(records) {}
    // False when the write is refused already (its reply says why).
    bool Add(const proto::FileWritePiece& piece);
    // The stream ended: keep the file when it is whole.
    proto::FileWriteReply Finish();
    // The stream broke: nothing is kept.
    proto::FileWriteReply Abandon();

   private:
    Records& records_;
    bool started_ = false;
    proto::Result refused_ = proto::RESULT_OK;
    uint64_t account_ = 0;
    std::string name_;
    uint64_t size_ = 0;
    Bytes data_;
  };
  proto::FileReadReply ReadFile(const proto::FileReadRequest& req);
  proto::FileInfoReply FileStat(const proto::FileRequest& req);
  proto::FileDeleteReply DeleteFile(const proto::FileRequest& req);
  proto::ListFilesReply ListFiles(const proto::ListFilesRequest& req);
  proto::ShareFileReply ShareFile(const proto::FileRequest& req);
  proto::ReadSharedReply ReadShared(const proto::ReadSharedRequest& req);

  proto::SetFriendReply SetFriend(const proto::SetFriendRequest& req);
  proto::ListFriendsReply ListFriends(const proto::ListFriendsRequest& req);

  const RecordLimits& limits() const { return limits_; }

  struct BoardInfo {
    int64_t id = 0;
    std::string name;
    int sort = 0;
    int display = 0;
  };

 private:
  // A board never changes once made, nor goes: each process keeps the ones
  // it has read from the database (committed ones only).
  std::optional<BoardInfo> KnownBoard(Tx& tx, int64_t id);

  proto::Result KeepFile(uint64_t account, const std::string& name, const Bytes& data, int64_t* timestamp);

  Service& service_;
  RecordLimits limits_;
  std::mutex boards_mutex_;
  std::map<int64_t, BoardInfo> boards_;
};

// Board details travel as int32 words and are kept as their little-endian
// bytes, all of them.
Bytes PackDetails(const google::protobuf::RepeatedField<int32_t>& words);
void UnpackDetails(const Bytes& bytes, google::protobuf::RepeatedField<int32_t>* words);

// The account's friends (both asked for each other), by id.
std::vector<uint64_t> FriendsOf(Tx& tx, uint64_t account);

// A name the records accept: 1 to max bytes, no NUL.
bool ValidRecordName(const std::string& name, size_t max);

}  // namespace vrkserver
