// Public header of src/online (namespace online): the player's cloud
// values.
//
// The values live as the player's remote files through the cloud service
// (cloud_service.h).
//
// The title cloud storage requests read, write and delete variables, and
// upload and download a slot's data; a slot's data is also attached to the
// player's entry on board 10000 + slot, where other players read it.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "online/cloud_service.h"
#include "online/np_request.h"
#include "online/user_cache.h"

namespace online {


// Shared by the title cloud requests: whose values are meant.
struct CloudTargetUser {
  bool no_target = true;
  CNpUserId user;
};

struct CloudVariableEntry {
  int32_t id = -1;
  bool found = false;
  int64_t value = 0;
  int16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  UserRecord first_user;
  UserRecord second_user;
};

class CNpCppWebApiTitleCloudStorageBase : public CNpCppWebApiBase {
 public:
  void SetTargetUser(const CNpUserId* user);
  const CloudTargetUser& target() const { return target_; }

 protected:
  CloudTargetUser target_;
};

class CNpCppWebApiTitleCloudStorageGetMultiVariablesByUser : public CNpCppWebApiTitleCloudStorageBase {
 public:
  CNpCppWebApiTitleCloudStorageGetMultiVariablesByUser() { PrepareEntries(3); }
  ~CNpCppWebApiTitleCloudStorageGetMultiVariablesByUser() override;
  void PrepareEntries(int32_t count);
  bool SetVariableId(int32_t i, int32_t id);
  const std::vector<CloudVariableEntry>& entries() const { return entries_; }

 protected:
  bool Validate() override;
  void ReleaseResult() override;
  void Execute() override;

 private:
  std::vector<CloudVariableEntry> entries_;
};

class CNpCppWebApiTitleCloudStorageSetMultiVariablesByUser : public CNpCppWebApiTitleCloudStorageBase {
 public:
  ~CNpCppWebApiTitleCloudStorageSetMultiVariablesByUser() override;
  void Resize(int32_t count);
  bool SetVariable(int32_t i, int32_t id, int64_t value);

 protected:
  bool Validate() override;
  void ReleaseResult() override;
  void Execute() override;

 private:
  std::vector<int32_t> ids_;
  std::vector<int64_t> values_;
};

// Deletes variables (or, with data true, the first slot's data).
class CNpCppWebApiTitleCloudStorageDeleteMultiByUser : public CNpCppWebApiTitleCloudStorageBase {
 public:
  explicit CNpCppWebApiTitleCloudStorageDeleteMultiByUser(bool data) : data_(data) {}
  ~CNpCppWebApiTitleCloudStorageDeleteMultiByUser() override;
  void SetIds(const std::vector<int32_t>& ids) { ids_ = ids; }

 protected:
  bool Validate() override;
  void ReleaseResult() override;
  void Execute() override;

 private:
  bool data_;
  std::vector<int32_t> ids_;
};

class CNpCppWebApiTitleCloudStorageSetDataInfoThenUploadData : public CNpCppWebApiTitleCloudStorageBase {
 public:
  static constexpr int32_t kInfoBytes = 512;
  ~CNpCppWebApiTitleCloudStorageSetDataInfoThenUploadData() override;
  // A data buffer of len bytes and a cleared information block.
  void CloudUpload_SetBuffer(int32_t len);
  void SetSlot(int32_t slot) { slot_ = slot; }
  bool SetData(const uint8_t* bytes, int32_t len);
  bool SetInfo(const uint8_t* bytes, int32_t len);

 protected:
  bool Validate() override;
  void ReleaseResult() override;
  void Execute() override;

 private:
  int32_t slot_ = -1;
  std::vector<uint8_t> data_;
  int32_t data_length_ = 0;
  std::vector<uint8_t> info_;
  int32_t info_length_ = 0;
};

struct CloudStatusEntry {
  int32_t slot = -1;
  bool downloaded = false;
  std::vector<uint8_t> data;  // its size is the capacity
  int32_t length = 0;
  std::vector<uint8_t> info;
  int16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

class CNpCppWebApiTitleCloudStorageGetMultiDataStatusesByUserThenDownloadData
    : public CNpCppWebApiTitleCloudStorageBase {
 public:
  CNpCppWebApiTitleCloudStorageGetMultiDataStatusesByUserThenDownloadData() { PrepareEntries(); }
  ~CNpCppWebApiTitleCloudStorageGetMultiDataStatusesByUserThenDownloadData() override;
  void PrepareEntries();
  void CloudRequest_SetBuffer(int32_t slot, int32_t len);
  const CloudStatusEntry& entry() const { return entry_; }
  bool shared_file_exists() const { return shared_exists_; }

 protected:
  bool Validate() override;
  void ReleaseResult() override;
  void OnCancel() override;
  void Execute() override;

 private:
  CloudStatusEntry entry_;
  std::vector<uint8_t> receive_;
  bool shared_exists_ = false;
  std::mutex cancel_mutex_;
  bool cancel_byte_ = false;
};

}  // namespace online
