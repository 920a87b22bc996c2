/*
 * Carries gRPC calls to Records and its replies back, holding no state but the reference to it.
 * Calls with one request and one reply are passed straight through; WriteFile instead feeds a
 * stream of pieces into a FileWrite and answers once. Refusals travel as a result inside the
 * reply, so the gRPC status is OK even for a refused request.
 */
#include "data_transport.h"

#include "vrkgame_storage.grpc.pb.h"

namespace vrkserver {

namespace {

class DataTransport final : public proto::DataService::Service {
 public:
  explicit DataTransport(Records& records) : records_(records) {}

// Each use overrides the service method and calls the Records method of the same name, so the two
// names must match. A call that streams cannot use it.
#define VRK_UNARY(Name, Request, Reply)                                                         \
  grpc::Status Name(grpc::ServerContext*, const proto::Request* req, proto::Reply* reply) override { \
    *reply = records_.Name(*req);                                                               \
    return grpc::Status::OK;                                                                    \
  }
  VRK_UNARY(FindBoard, FindBoardRequest, FindBoardReply)
  VRK_UNARY(UploadScore, UploadScoreRequest, UploadScoreReply)
  VRK_UNARY(DownloadEntries, DownloadEntriesRequest, DownloadEntriesReply)
  VRK_UNARY(DownloadEntriesForUsers, DownloadEntriesForUsersRequest, DownloadEntriesReply)
  VRK_UNARY(AttachBoardFile, AttachBoardFileRequest, AttachBoardFileReply)
  VRK_UNARY(GetStats, GetStatsRequest, GetStatsReply)
  VRK_UNARY(StoreStats, StoreStatsRequest, StoreStatsReply)
  VRK_UNARY(ReadFile, FileReadRequest, FileReadReply)
  VRK_UNARY(FileStat, FileRequest, FileInfoReply)
  VRK_UNARY(DeleteFile, FileRequest, FileDeleteReply)
  VRK_UNARY(ListFiles, ListFilesRequest, ListFilesReply)
  VRK_UNARY(ShareFile, FileRequest, ShareFileReply)
  VRK_UNARY(ReadShared, ReadSharedRequest, ReadSharedReply)
  VRK_UNARY(SetFriend, SetFriendRequest, SetFriendReply)
  VRK_UNARY(ListFriends, ListFriendsRequest, ListFriendsReply)
#undef VRK_UNARY

  grpc::Status WriteFile(grpc::ServerContext* ctx, grpc::ServerReader<proto::FileWritePiece>* reader,
                         proto::FileWriteReply* reply) override {
    Records::FileWrite write(records_);
    proto::FileWritePiece piece;
    // Read returns false both when the client has finished and when the call broke, so the
    // cancelled check after the loop tells them apart: a broken call must not reach Finish.
    while (reader->Read(&piece)) {
      // A refused write is answered at once; the client's later pieces
      // go nowhere and its Finish reads the reason.
      if (!write.Add(piece)) break;
    }
    *reply = ctx->IsCancelled() ? write.Abandon() : write.Finish();
    return grpc::Status::OK;
  }

 private:
  // Not owned: the Records must outlive the service.
  Records& records_;
};

}  // namespace

std::unique_ptr<grpc::Service> MakeDataTransport(Records& records) { return std::make_unique<DataTransport>(records); }

}  // namespace vrkserver
