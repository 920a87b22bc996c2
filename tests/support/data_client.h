// A test's client of the service's kept records (boards, statistics,
// files): a signed-in ServiceClient and the records' stub on its channel.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/service_client.h"
#include "vrkgame_storage.grpc.pb.h"

namespace servertest {

// Unary calls go through Do, which puts the account's current session on the request and keeps the
// gRPC status; Write streams its request and does both by itself. Replies come back by value even
// when a call fails, so a test looks at status() for the call and at the reply's own fields for
// the outcome. Sign in before calls that need a session.
class DataClient {
 public:
  // Make() runs for each construction that passes no key; pass one to use the same key in several
  // clients.
  DataClient(int port, const std::string& certificate_pem, DeviceKey key = DeviceKey::Make())
      : channel_(TrustingChannel(port, certificate_pem)),
        account_(channel_, std::move(key)),
        stub_(pb::DataService::NewStub(channel_)) {}

  bool SignIn(const std::string& name) { return account_.SignIn(name, false); }
  uint64_t id() const { return account_.id(); }
  const std::string& persona() const { return account_.persona(); }
  ServiceClient& account() { return account_; }
  // Calls made straight on the stub bypass Do: the caller fills in the session, and status()
  // doesn't change.
  pb::DataService::Stub& stub() { return *stub_; }

  // Req and Reply are named by the caller, while Call is deduced as a pointer to the stub's member
  // function. The request is taken by value, so the session is set on a copy.
  template <typename Req, typename Reply, typename Call>
  Reply Do(Req req, Call call) {
    *req.mutable_session() = account_.session();
    Reply reply;
    // A gRPC client context serves one call only, so each call gets its own.
    auto ctx = ServiceClient::Context();
    status_ = ((*stub_).*call)(ctx.get(), req, &reply);
    return reply;
  }

  pb::FindBoardReply Find(const std::string& name, bool create = true, pb::BoardSort sort = pb::BOARD_DESCENDING) {
    pb::FindBoardRequest req;
    req.set_name(name);
    req.set_create(create);
    req.set_sort(sort);
    req.set_display(pb::BOARD_NUMERIC);
    return Do<pb::FindBoardRequest, pb::FindBoardReply>(req, &pb::DataService::Stub::FindBoard);
  }
  pb::UploadScoreReply Upload(uint64_t board, pb::UploadMethod method, int32_t score,
                              const std::vector<int32_t>& details = {}) {
    pb::UploadScoreRequest req;
    req.set_board_id(board);
    req.set_method(method);
    req.set_score(score);
    for (int32_t d : details) req.add_details(d);
    return Do<pb::UploadScoreRequest, pb::UploadScoreReply>(req, &pb::DataService::Stub::UploadScore);
  }
  pb::DownloadEntriesReply Download(uint64_t board, pb::DownloadKind kind, int32_t start, int32_t end) {
    pb::DownloadEntriesRequest req;
    req.set_board_id(board);
    req.set_kind(kind);
    req.set_start(start);
    req.set_end(end);
    return Do<pb::DownloadEntriesRequest, pb::DownloadEntriesReply>(req, &pb::DataService::Stub::DownloadEntries);
  }
  pb::DownloadEntriesReply DownloadUsers(uint64_t board, const std::vector<uint64_t>& ids) {
    pb::DownloadEntriesForUsersRequest req;
    req.set_board_id(board);
    for (uint64_t id : ids) req.add_account_ids(id);
    return Do<pb::DownloadEntriesForUsersRequest, pb::DownloadEntriesReply>(
        req, &pb::DataService::Stub::DownloadEntriesForUsers);
  }
  // Returns only the result field, so a failed call has to be told from status().
  pb::Result Attach(uint64_t board, uint64_t ugc) {
    pb::AttachBoardFileRequest req;
    req.set_board_id(board);
    req.set_ugc(ugc);
    return Do<pb::AttachBoardFileRequest, pb::AttachBoardFileReply>(req, &pb::DataService::Stub::AttachBoardFile)
        .result();
  }

  pb::GetStatsReply Stats() {
    return Do<pb::GetStatsRequest, pb::GetStatsReply>(pb::GetStatsRequest(), &pb::DataService::Stub::GetStats);
  }
  pb::StoreStatsReply Store(uint64_t base, const std::vector<std::pair<std::string, int32_t>>& stats,
                            const std::vector<std::string>& unlock = {}) {
    pb::StoreStatsRequest req;
    req.set_base_version(base);
    // One entry per pair in the given order; repeated names are sent as they are, not merged.
    for (const auto& [name, value] : stats) {
      auto* s = req.add_stats();
      s->set_name(name);
      s->set_int_value(value);
    }
    for (const auto& a : unlock) req.add_unlock(a);
    return Do<pb::StoreStatsRequest, pb::StoreStatsReply>(req, &pb::DataService::Stub::StoreStats);
  }

  // Sends the file in pieces; declared_size differs from data's to make a
  // short or long write.
  pb::FileWriteReply Write(const std::string& name, const std::string& data, int64_t declared_size = -1,
                           size_t piece = 256 * 1024) {
    auto ctx = ServiceClient::Context();
    pb::FileWriteReply reply;
    auto writer = stub_->WriteFile(ctx.get(), &reply);
    // Session, name and size travel in the first piece only; later pieces carry just data.
    pb::FileWritePiece first;
    *first.mutable_session() = account_.session();
    first.set_name(name);
    // Any negative size means the real one, while 0 is declared as 0. With 10 bytes of data, a
    // declared 4 makes a long write and 20 a short one.
    first.set_size(declared_size < 0 ? data.size() : static_cast<uint64_t>(declared_size));
    size_t at = 0;
    bool open = true;
    // The body runs before the test so that an empty file still sends one piece, with its name and
    // size.
    do {
      pb::FileWritePiece p = at == 0 ? first : pb::FileWritePiece();
      // 600 KiB in pieces of 256 KiB goes out as 256, 256 and 88. The piece size must be above 0
      // for the position to advance.
      const size_t n = std::min(piece, data.size() - at);
      p.set_data(data.substr(at, n));
      at += n;
      // False means the stream is closed, so sending the rest is pointless; Finish then tells why.
      open = writer->Write(p);
    } while (open && at < data.size());
    writer->WritesDone();
    // The reply may be read only after Finish, which waits for the server's answer.
    status_ = writer->Finish();
    return reply;
  }
  pb::FileReadReply Read(const std::string& name, uint64_t offset, uint32_t length) {
    pb::FileReadRequest req;
    req.set_name(name);
    req.set_offset(offset);
    req.set_length(length);
    return Do<pb::FileReadRequest, pb::FileReadReply>(req, &pb::DataService::Stub::ReadFile);
  }
  // The whole file, read as the game reads it: piece after piece.
  std::string ReadAll(const std::string& name, pb::Result* result = nullptr) {
    std::string out;
    while (true) {
      // Asks for up to 1 MiB from the end of what is already held, so a shorter answer just moves
      // the next offset less.
      const auto r = Read(name, out.size(), 1 << 20);
      // Overwritten on each round, so the caller sees the result of the last read.
      if (result) *result = r.result();
      // Returns the bytes gathered so far; without the result pointer a partial file looks like a
      // whole one.
      if (r.result() != pb::RESULT_OK) return out;
      out += r.data();
      // The empty check ends the loop even if the reported size is never reached.
      if (r.data().empty() || out.size() >= r.info().size()) return out;
    }
  }
  pb::FileInfoReply FileStat(const std::string& name) {
    pb::FileRequest req;
    req.set_name(name);
    return Do<pb::FileRequest, pb::FileInfoReply>(req, &pb::DataService::Stub::FileStat);
  }
  pb::Result Delete(const std::string& name) {
    pb::FileRequest req;
    req.set_name(name);
    return Do<pb::FileRequest, pb::FileDeleteReply>(req, &pb::DataService::Stub::DeleteFile).result();
  }
  pb::ListFilesReply List() {
    return Do<pb::ListFilesRequest, pb::ListFilesReply>(pb::ListFilesRequest(), &pb::DataService::Stub::ListFiles);
  }
  pb::ShareFileReply Share(const std::string& name) {
    pb::FileRequest req;
    req.set_name(name);
    return Do<pb::FileRequest, pb::ShareFileReply>(req, &pb::DataService::Stub::ShareFile);
  }
  pb::ReadSharedReply ReadShared(uint64_t ugc, uint64_t offset, uint32_t length) {
    pb::ReadSharedRequest req;
    req.set_ugc(ugc);
    req.set_offset(offset);
    req.set_length(length);
    return Do<pb::ReadSharedRequest, pb::ReadSharedReply>(req, &pb::DataService::Stub::ReadShared);
  }
  const grpc::Status& status() const { return status_; }

 private:
  // Declared first because members are built in this order, and both the account and the stub are
  // made from the channel.
  std::shared_ptr<grpc::Channel> channel_;
  ServiceClient account_;
  std::unique_ptr<pb::DataService::Stub> stub_;
  // Holds the status of the latest Do or Write, and OK before the first; SignIn leaves it alone.
  grpc::Status status_;
};

}  // namespace servertest
