// Cloud files per account and the files shared from them. A write keeps
// the whole file or nothing: it is gathered first and replaces the old one
// in one transaction, so a short or broken write leaves the old file as it
// was (never its stale tail). A shared file is a copy made when it is
// shared, readable by every signed-in player at any offset; it counts
// toward its owner's quota.
#include <sodium.h>

#include <algorithm>

#include "records.h"

namespace vrkserver {

namespace {

// Unkeyed hash of the content: the null key of length 0 means equal bytes give equal digests in
// whichever call they are hashed. KeepFile stores it beside the data, and ShareFile compares it to
// find out whether this content was shared before.
Bytes Digest(const Bytes& data) {
  Bytes out(crypto_generichash_BYTES, '\0');
  crypto_generichash(reinterpret_cast<unsigned char*>(out.data()), out.size(),
                     reinterpret_cast<const unsigned char*>(data.data()), data.size(), nullptr, 0);
  return out;
}

// What an account holds across files and shared_files together, the two figures both quotas are
// checked against.
struct Usage {
  int64_t bytes = 0;
  int64_t files = 0;
};

// Adds both tables up in one query, so a shared copy weighs as much as the file it came from. SUM
// over no rows is NULL, which COALESCE turns into 0 for a new account. Two files of 300 bytes in
// all and one shared copy of 100 give {400, 3}. A caller that decides on a quota must hold the
// account's lock first, or the figures may be old by the time it writes.
Usage UsageOf(Tx& tx, int64_t account) {
  auto rows = tx.Query(
      "SELECT CAST(COALESCE((SELECT SUM(size) FROM files WHERE account = ?), 0) AS BIGINT) + "
      "CAST(COALESCE((SELECT SUM(size) FROM shared_files WHERE account = ?), 0) AS BIGINT), "
      "(SELECT COUNT(*) FROM files WHERE account = ?) + (SELECT COUNT(*) FROM shared_files WHERE account = ?)",
      {SqlValue::Int(account), SqlValue::Int(account), SqlValue::Int(account), SqlValue::Int(account)});
  if (rows.empty()) return {};
  return {rows[0][0].AsInt(), rows[0][1].AsInt()};
}

void FillInfo(const std::string& name, int64_t size, int64_t timestamp, proto::FileInfo* info) {
  info->set_name(name);
  info->set_size(static_cast<uint64_t>(size));
  info->set_timestamp(timestamp);
}

// A handle nobody can guess from another's; never 0 or "none".
int64_t NewHandle() {
  uint64_t h = 0;
  // h starts at 0 so that the loop draws at least once. The check comes after the mask, so it
  // judges the value that is really returned.
  while (h == 0 || h == kNoUgc) {
    randombytes_buf(&h, sizeof h);
    // The top bit goes so that the handle fits the signed BIGINT column and stays positive:
    // 0xFFFFFFFFFFFFFFFF would become 0x7FFFFFFFFFFFFFFF. ReadShared casts the other way and finds
    // the same number.
    h &= 0x7FFFFFFFFFFFFFFFull;
  }
  return static_cast<int64_t>(h);
}

}  // namespace

// Takes the pieces of one write in order. The first must bring the session, the name and the full
// size; later ones bring data only. False means the write is refused and the reason waits in
// refused_ for Finish, so the caller can stop reading.
bool Records::FileWrite::Add(const proto::FileWritePiece& piece) {
  // A refusal is final: later pieces are not looked at and cannot change the reason.
  if (refused_ != proto::RESULT_OK) return false;
  if (!started_) {
    started_ = true;
    name_ = piece.name();
    size_ = piece.size();
    const bool valid = ValidRecordName(name_, kMaxFileNameBytes) && size_ <= kMaxFileBytes &&
                       piece.data().size() <= kMaxFilePieceBytes;
    // Admission happens once, on the first piece, and fills account_, under which Finish later
    // stores the file. The outcome of the size and name checks goes in as valid.
    refused_ = records_.service_.Admit(piece.session(), RequestKind::kRecords, valid, &account_);
    // A file larger than the whole quota can never be kept: say so before
    // its bytes come.
    if (refused_ == proto::RESULT_OK && size_ > records_.limits_.quota_bytes) refused_ = proto::RESULT_LIMIT_EXCEEDED;
    if (refused_ != proto::RESULT_OK) return false;
  } else if (piece.data().size() > kMaxFilePieceBytes || piece.has_session() || !piece.name().empty()) {
    refused_ = proto::RESULT_INVALID_PARAM;
    return false;
  }
  // Checked before the append, so data_ never outgrows the announced size, which the first piece
  // has already held to the file limit and the quota. With size_ 10 and 8 bytes held, a piece of 3
  // makes 11 and is refused; a piece of 2 fits.
  if (data_.size() + piece.data().size() > size_) {
    refused_ = proto::RESULT_INVALID_PARAM;
    return false;
  }
  data_ += piece.data();
  return true;
}

// Only a write that was admitted and is complete to the byte reaches storage. An empty file is
// complete too: one piece with size 0 and no data passes, as 0 equals 0. A stream that ended
// without a single piece is an invalid request.
proto::FileWriteReply Records::FileWrite::Finish() {
  proto::FileWriteReply reply;
  if (!started_) {
    reply.set_result(proto::RESULT_INVALID_PARAM);
  } else if (refused_ != proto::RESULT_OK) {
    reply.set_result(refused_);
  } else if (data_.size() != size_) {
    reply.set_result(proto::RESULT_INVALID_PARAM);  // short: the old file stays
  } else {
    int64_t timestamp = 0;
    reply.set_result(records_.KeepFile(account_, name_, data_, &timestamp));
    if (reply.result() == proto::RESULT_OK) reply.set_timestamp(timestamp);
  }
  // clear alone keeps the capacity, so shrink_to_fit asks for the memory back now and not only
  // when the object goes.
  data_.clear();
  data_.shrink_to_fit();
  return reply;
}

// For a call that broke off. Nothing was stored while the pieces were gathered, so dropping them
// is all the undoing there is.
proto::FileWriteReply Records::FileWrite::Abandon() {
  data_.clear();
  data_.shrink_to_fit();
  proto::FileWriteReply reply;
  reply.set_result(proto::RESULT_FAIL);
  return reply;
}

// Checks the quotas and replaces or adds the file under the account's lock. *timestamp, in
// seconds, is written only when the result is OK.
proto::Result Records::KeepFile(uint64_t account, const std::string& name, const Bytes& data, int64_t* timestamp) {
  proto::Result result = proto::RESULT_FAIL;
  const auto who = static_cast<int64_t>(account);
  const int64_t now_s = service_.Now() / 1000;
  // Hashed before the transaction, so the account's lock is not held for it.
  const Bytes digest = Digest(data);
  const bool ok = service_.storage().Transact([&](Tx& tx) {
    // Starts from failure on each run of the lambda, so an outcome left by an earlier run cannot
    // be reported.
    result = proto::RESULT_FAIL;
    // The lock comes before the reads: two writes for one account could otherwise both see room
    // for one and together pass the quota.
    tx.LockAccount(account);
    auto old = tx.Query("SELECT size FROM files WHERE account = ? AND name = ?",
                        {SqlValue::Int(who), SqlValue::Text(name)});
    const Usage used = UsageOf(tx, who);
    // A replaced file gives its old size back. With 900 bytes used, an old size of 300 and 500 new
    // bytes, the total is 900 - 300 + 500 = 1100, and the file count stays the same. Copies shared
    // earlier from this name are not given back.
    const int64_t bytes = used.bytes - (old.empty() ? 0 : old[0][0].AsInt()) + static_cast<int64_t>(data.size());
    const int64_t files = used.files + (old.empty() ? 1 : 0);
    if (bytes > static_cast<int64_t>(limits_.quota_bytes) || files > static_cast<int64_t>(limits_.quota_files)) {
      result = proto::RESULT_LIMIT_EXCEEDED;
      return false;
    }
    tx.Query("INSERT INTO files (account, name, data, size, timestamp, digest) VALUES (?, ?, ?, ?, ?, ?) "
             "ON CONFLICT (account, name) DO UPDATE SET data = excluded.data, size = excluded.size, "
             "timestamp = excluded.timestamp, digest = excluded.digest",
             {SqlValue::Int(who), SqlValue::Text(name), SqlValue::Blob(data),
              SqlValue::Int(static_cast<int64_t>(data.size())), SqlValue::Int(now_s), SqlValue::Blob(digest)});
    result = proto::RESULT_OK;
    return true;
  });
  // The lambda may have said OK and the transaction still failed; then nothing was kept and the
  // reply must not claim it. A limit refusal passes through unchanged.
  if (!ok && result == proto::RESULT_OK) result = proto::RESULT_FAIL;
  if (result == proto::RESULT_OK) *timestamp = now_s;
  return result;
}

// Returns the file's full size and time with the slice asked for, so a client can read in steps.
// Length 0 gives the info alone. An offset past the end is no error: it brings empty data with OK.
proto::FileReadReply Records::ReadFile(const proto::FileReadRequest& req) {
  using Reply = proto::FileReadReply;
  const bool valid = ValidRecordName(req.name(), kMaxFileNameBytes) && req.length() <= kMaxReadBytes &&
                     req.offset() <= kMaxFileBytes;
  return service_.Answer<Reply>(req.session(), RequestKind::kRecords, valid, [&](uint64_t account, Reply& reply) {
    std::vector<SqlRow> rows;
    const bool ok = service_.storage().ReadOne([&](Tx& tx) {
      // The slice is cut in the database, so a small read of a large file does not load all of it.
      // substr counts from 1, hence the + 1: offset 0 starts at byte 1, offset 10 at byte 11.
      rows = tx.Query("SELECT size, timestamp, substr(data, ?, ?) FROM files WHERE account = ? AND name = ?",
                      {SqlValue::Int(static_cast<int64_t>(req.offset()) + 1), SqlValue::Int(req.length()),
                       SqlValue::Int(static_cast<int64_t>(account)), SqlValue::Text(req.name())});
      return true;
    });
    if (!ok || rows.empty()) return proto::RESULT_FAIL;
    FillInfo(req.name(), rows[0][0].AsInt(), rows[0][1].AsInt(), reply.mutable_info());
    if (req.length() > 0) reply.set_data(rows[0][2].bytes);
    return proto::RESULT_OK;
  });
}

// A missing file is a good answer here, OK with exists false, where ReadFile fails for it.
// RESULT_FAIL from the handler means the storage could not be read.
proto::FileInfoReply Records::FileStat(const proto::FileRequest& req) {
  using Reply = proto::FileInfoReply;
  const bool valid = ValidRecordName(req.name(), kMaxFileNameBytes);
  return service_.Answer<Reply>(req.session(), RequestKind::kRecords, valid, [&](uint64_t account, Reply& reply) {
    std::vector<SqlRow> rows;
    const bool ok = service_.storage().ReadOne([&](Tx& tx) {
      rows = tx.Query("SELECT size, timestamp FROM files WHERE account = ? AND name = ?",
                      {SqlValue::Int(static_cast<int64_t>(account)), SqlValue::Text(req.name())});
      return true;
    });
    if (!ok) return proto::RESULT_FAIL;
    reply.set_exists(!rows.empty());
    if (!rows.empty()) FillInfo(req.name(), rows[0][0].AsInt(), rows[0][1].AsInt(), reply.mutable_info());
    return proto::RESULT_OK;
  });
}

proto::FileDeleteReply Records::DeleteFile(const proto::FileRequest& req) {
  using Reply = proto::FileDeleteReply;
  const bool valid = ValidRecordName(req.name(), kMaxFileNameBytes);
  return service_.Answer<Reply>(req.session(), RequestKind::kRecords, valid, [&](uint64_t account, Reply&) {
    bool existed = false;
    const bool ok = service_.storage().Transact([&](Tx& tx) {
      // RETURNING gives a row only if something was deleted, which tells a missing name from a
      // deleted one without a second query. Copies in shared_files are untouched: they stay
      // readable and still count toward the quota.
      existed = !tx.Query("DELETE FROM files WHERE account = ? AND name = ? RETURNING size",
                          {SqlValue::Int(static_cast<int64_t>(account)), SqlValue::Text(req.name())})
                     .empty();
      return true;
    });
    return ok && existed ? proto::RESULT_OK : proto::RESULT_FAIL;
  });
}

proto::ListFilesReply Records::ListFiles(const proto::ListFilesRequest& req) {
  using Reply = proto::ListFilesReply;
  return service_.Answer<Reply>(req.session(), RequestKind::kRecords, true, [&](uint64_t account, Reply& reply) {
    const auto who = static_cast<int64_t>(account);
    const bool ok = service_.storage().Transact([&](Tx& tx) {
      // The reply is filled inside the transaction, so it is emptied first; a second run of the
      // lambda would otherwise list the files twice.
      reply.Clear();
      for (const auto& r :
           tx.Query("SELECT name, size, timestamp FROM files WHERE account = ? ORDER BY name", {SqlValue::Int(who)})) {
        FillInfo(r[0].bytes, r[1].AsInt(), r[2].AsInt(), reply.add_files());
      }
      // Read in the same transaction as the list. Shared copies count here but are not listed, so
      // used_files can be larger than the number of names.
      const Usage used = UsageOf(tx, who);
      reply.set_used_bytes(static_cast<uint64_t>(used.bytes));
      reply.set_used_files(static_cast<uint32_t>(used.files));
      return true;
    });
    if (!ok) {
      reply.Clear();
      return proto::RESULT_FAIL;
    }
    reply.set_quota_bytes(limits_.quota_bytes);
    reply.set_quota_files(limits_.quota_files);
    return proto::RESULT_OK;
  });
}

// Sharing the same content under the same name again returns the first handle and costs no more
// quota. After the file has changed, its digest differs and a new copy with a new handle is made;
// the old handle keeps serving the old content.
proto::ShareFileReply Records::ShareFile(const proto::FileRequest& req) {
  using Reply = proto::ShareFileReply;
  const bool valid = ValidRecordName(req.name(), kMaxFileNameBytes);
  return service_.Answer<Reply>(req.session(), RequestKind::kRecords, valid, [&](uint64_t account, Reply& reply) {
    proto::Result result = proto::RESULT_FAIL;
    const auto who = static_cast<int64_t>(account);
    int64_t handle = 0;
    const bool ok = service_.storage().Transact([&](Tx& tx) {
      result = proto::RESULT_FAIL;
      tx.LockAccount(account);
      auto file = tx.Query("SELECT size, digest FROM files WHERE account = ? AND name = ?",
                           {SqlValue::Int(who), SqlValue::Text(req.name())});
      if (file.empty()) return false;  // a refused or missing file shares nothing
      auto same = tx.Query("SELECT handle FROM shared_files WHERE account = ? AND name = ? AND digest = ?",
                           {SqlValue::Int(who), SqlValue::Text(req.name()), SqlValue::Blob(file[0][1].bytes)});
      if (!same.empty()) {
        handle = same[0][0].AsInt();
        result = proto::RESULT_OK;
        return true;
      }
      const Usage used = UsageOf(tx, who);
      // The copy is charged in full on top of the original: with 600 bytes used by one file and a
      // quota of 1000, sharing it would make 1200 and is refused.
      if (used.bytes + file[0][0].AsInt() > static_cast<int64_t>(limits_.quota_bytes) ||
          used.files + 1 > static_cast<int64_t>(limits_.quota_files)) {
        result = proto::RESULT_LIMIT_EXCEEDED;
        return false;
      }
      handle = NewHandle();
      // INSERT from SELECT copies the row inside the database, so the file's bytes never pass
      // through this process.
      tx.Query("INSERT INTO shared_files (handle, account, name, data, size, digest) "
               "SELECT CAST(? AS BIGINT), account, name, data, size, digest FROM files WHERE account = ? AND name = ?",
               {SqlValue::Int(handle), SqlValue::Int(who), SqlValue::Text(req.name())});
      result = proto::RESULT_OK;
      return true;
    });
    if (!ok && result == proto::RESULT_OK) result = proto::RESULT_FAIL;
    if (result == proto::RESULT_OK) reply.set_ugc(static_cast<uint64_t>(handle));
    return result;
  });
}

proto::ReadSharedReply Records::ReadShared(const proto::ReadSharedRequest& req) {
  using Reply = proto::ReadSharedReply;
  const bool valid = req.length() <= kMaxReadBytes && req.offset() <= kMaxFileBytes && req.ugc() != kNoUgc;
  // The caller's account is left unnamed because it plays no part: being admitted is enough, and
  // the handle alone picks the copy.
  return service_.Answer<Reply>(req.session(), RequestKind::kRecords, valid, [&](uint64_t, Reply& reply) {
    std::vector<SqlRow> rows;
    const bool ok = service_.storage().ReadOne([&](Tx& tx) {
      rows = tx.Query("SELECT account, name, size, substr(data, ?, ?) FROM shared_files WHERE handle = ?",
                      {SqlValue::Int(static_cast<int64_t>(req.offset()) + 1), SqlValue::Int(req.length()),
                       SqlValue::Int(static_cast<int64_t>(req.ugc()))});
      return true;
    });
    if (!ok || rows.empty()) return proto::RESULT_FAIL;
    reply.set_owner_id(static_cast<uint64_t>(rows[0][0].AsInt()));
    reply.set_name(rows[0][1].bytes);
    reply.set_size(static_cast<uint64_t>(rows[0][2].AsInt()));
    if (req.length() > 0) reply.set_data(rows[0][3].bytes);
    return proto::RESULT_OK;
  });
}

}  // namespace vrkserver
