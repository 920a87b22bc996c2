/*
 * Moves the online record between memory, a local file and the title cloud, and picks which copy a
 * run starts from. Both stores carry the bytes made by Serialize and are read back through
 * Deserialize, which decides whether a copy is usable. A transfer object owns one request at a
 * time: start it, poll until it stops, then take the bytes. LoadOwnRecord takes those bytes with
 * the local path and settles the record, its selections and the unlocks that depend on it.
 */
#include "online/online_record_store.h"

#include <memory>

#include "core/save_file.h"
#include "online/cloud_storage.h"
#include "online/net_profile_messages.h"
#include "online/standing_bytes.h"

namespace online {

// An empty folder gives the bare file name, which is a relative path; "save" and "save/" both give
// "save/online_record.dat".
std::string OnlineRecordPathIn(const std::string& host_folder) {
  if (host_folder.empty()) return kOnlineRecordFileName;
  const char last = host_folder.back();
  return host_folder + (last == '/' ? "" : "/") + kOnlineRecordFileName;
}

bool SaveOnlineRecordFile(const std::string& host_path, const OnlinePlayerRecord& record, uint32_t server_time) {
  const std::vector<uint8_t> bytes = record.Serialize(server_time);
  // A buffer of another size is refused before the replacement, so the previous file stays in
  // place.
  if (bytes.size() != kStoredRecordBytes) return false;
  return core::ReplaceHostFile(host_path, bytes.data(), bytes.size());
}

RecordLoad LoadOnlineRecordFile(const std::string& host_path, OnlinePlayerRecord* record, std::string* why) {
  std::vector<uint8_t> bytes;
  std::string reason;
  // The bound is the reader's buffer size, not the 95,510 bytes of the current layout, so
  // Deserialize judges the length.
  if (!core::ReadHostFileBounded(host_path, kStoredRecordBuffer, &bytes, &reason)) {
    if (why != nullptr) *why = host_path + ": " + reason;
    // The kind of failure is told by the reason's exact text, and LoadOwnRecord searches for the
    // same word after a colon; change these together.
    return reason == "missing" ? RecordLoad::kMissing : RecordLoad::kRefused;
  }
  if (!record->Deserialize(bytes.data(), bytes.size())) {
    if (why != nullptr) *why = host_path + ": not an online record this game can read";
    return RecordLoad::kRefused;
  }
  return RecordLoad::kLoaded;
}

OnlineRecordTransfer::OnlineRecordTransfer() = default;
OnlineRecordTransfer::~OnlineRecordTransfer() { Terminate(); }

bool OnlineRecordTransfer::StartUpload(OnlineLayer* layer, const OnlinePlayerRecord& record, uint32_t server_time) {
  // Ends an earlier request first, since request_ holds just one.
  Terminate();
  const std::vector<uint8_t> bytes = record.Serialize(server_time);
  auto up = std::make_unique<CNpCppWebApiTitleCloudStorageSetDataInfoThenUploadData>();
  up->CloudUpload_SetBuffer(static_cast<int32_t>(bytes.size()));
  up->SetSlot(kOnlineRecordCloudSlot);
  up->SetData(bytes.data(), static_cast<int32_t>(bytes.size()));
  // The data's information block: its format version and time of writing.
  uint8_t info[8];
  BeWriter w(info, sizeof info);
  w.U32(kStoredRecordVersion);
  w.U32(server_time);
  up->SetInfo(info, sizeof info);
  download_ = false;
  const bool started = up->Start(layer);
  // Read before the move empties the pointer; result() falls back on this copy once the request
  // has been dropped.
  start_result_ = up->result();
  request_ = std::move(up);
  return started;
}

bool OnlineRecordTransfer::StartDownload(OnlineLayer* layer) {
  Terminate();
  auto down = std::make_unique<CNpCppWebApiTitleCloudStorageGetMultiDataStatusesByUserThenDownloadData>();
  down->CloudRequest_SetBuffer(kOnlineRecordCloudSlot, static_cast<int32_t>(kStoredRecordBuffer));
  download_ = true;
  const bool started = down->Start(layer);
  start_result_ = down->result();
  request_ = std::move(down);
  return started;
}

bool OnlineRecordTransfer::StartDownloadOf(OnlineLayer* layer, uint64_t user) {
  Terminate();
  auto down = std::make_unique<CNpCppWebApiTitleCloudStorageGetMultiDataStatusesByUserThenDownloadData>();
  down->CloudRequest_SetBuffer(kOnlineRecordCloudSlot, static_cast<int32_t>(kStoredRecordBuffer));
  const CNpUserId target = CNpUserId::FromU64(user);
  down->SetTargetUser(&target);
  download_ = true;
  const bool started = down->Start(layer);
  start_result_ = down->result();
  request_ = std::move(down);
  return started;
}

bool OnlineRecordTransfer::Poll() { return request_ != nullptr && request_->Poll(); }

int32_t OnlineRecordTransfer::result() const { return request_ != nullptr ? request_->result() : start_result_; }

std::vector<uint8_t> OnlineRecordTransfer::DownloadedBytes() const {
  // The download_ test comes first because it is what makes the cast below valid: an upload in
  // request_ is another class.
  if (!download_ || request_ == nullptr || request_->IsRunning() || request_->result() != kNpOk) return {};
  const auto* down =
      static_cast<const CNpCppWebApiTitleCloudStorageGetMultiDataStatusesByUserThenDownloadData*>(request_.get());
  const CloudStatusEntry& e = down->entry();
  if (!e.downloaded || e.length <= 0) return {};
  // Copies the reported length, not the whole of data, which therefore must hold at least that
  // many bytes.
  return std::vector<uint8_t>(e.data.begin(), e.data.begin() + e.length);
}

void OnlineRecordTransfer::Terminate() {
  if (request_ != nullptr) request_->Terminate();
  request_.reset();
}

int32_t LoadOwnRecord(const std::vector<uint8_t>& cloud_bytes, const std::string& local_path,
                      StandingGameData* game, OnlinePlayerRecord* own, std::string* why) {
  std::string reasons;
  // Each candidate starts as a copy of own, so a field the reader does not set keeps its present
  // value, and a refused candidate leaves own alone. They sit on the heap because the log's slots
  // alone take 51,200 bytes.
  auto cloud = std::make_unique<OnlinePlayerRecord>(*own);
  const bool cloud_ok = !cloud_bytes.empty() && cloud->Deserialize(cloud_bytes.data(), cloud_bytes.size());
  if (!cloud_bytes.empty() && !cloud_ok) reasons = "the cloud's online record is not one this game can read";
  auto local = std::make_unique<OnlinePlayerRecord>(*own);
  std::string local_why;
  const bool local_ok = !local_path.empty() && LoadOnlineRecordFile(local_path, local.get(), &local_why) ==
                                                  RecordLoad::kLoaded;
  // A missing local file is an ordinary case and adds no reason, unlike a refused one.
  if (!local_ok && !local_path.empty() && local_why.find(": missing") == std::string::npos) {
    reasons += (reasons.empty() ? "" : "; ") + local_why;
  }
  int32_t from = 0;
  // A tie goes to the cloud: with both stamped 1000 the result is 1, and with the local copy at
  // 1001 it is 2.
  if (cloud_ok && (!local_ok || cloud->stored_time >= local->stored_time)) {
    *own = *cloud;
    from = 1;
  } else if (local_ok) {
    *own = *local;
    from = 2;
  } else {
    own->ResetStats();
  }
  // Written on success too: a refused cloud copy is still told when the local one was used, and
  // the text is empty when nothing was refused.
  if (why != nullptr) *why = reasons;
  // Runs for all three outcomes, after the copy above, which would otherwise overwrite the checked
  // choices.
  ValidateLocalSelection(game, &own->select);
  ValidateOwnColourChoices(own, game);
  if (game != nullptr) {
    for (int32_t c = 0; c < kNetCharas; ++c) game->UnlockItemsByPoints(c, own->Points(c));
  }
  return from;
}

}  // namespace online
