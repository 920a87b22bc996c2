// Public header of src/online (namespace online): the player's cloud
// values.
//
// CloudStorageService keeps numbered 64-bit variables and numbered data
// slots as files of the signed-in player's remote storage: a variable file
// holds the value's 8 bytes little-endian, a data file the slot's bytes as
// they are. Its requests (ids 0..15) run to their end within one poll,
// since the storefront's file calls answer at once; a write or delete the
// storage refused is reported as a failure.
//
// The title cloud storage requests read, write and delete variables, and
// upload and download a slot's data; a slot's data is also attached to the
// player's entry on board 10000 + slot, where other players read it.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "online/np_request.h"
#include "online/user_cache.h"

namespace storefront {
class Client;
}

namespace online {

struct AppBranchInfo;

inline constexpr int32_t kCloudRequestIds = 16;

std::string CloudVariableFileName(int32_t id, bool beta);
std::string CloudDataFileName(int32_t slot, bool beta);

// What the service fills of a variable record.
struct CloudVariableRecord {
  uint32_t has_data = 0;
  int64_t value = 0;
};
struct CloudDataStatus {
  uint64_t last_modified = 0;
  uint32_t data_size = 0;
};

class CloudStorageService {
 public:
  CloudStorageService(storefront::Client& client, const AppBranchInfo& branch);

  void Init();
  int32_t AllocRequestId();
  int32_t PeekRequestId() const;
  int32_t FreeRequestId(int32_t id);
  void ClearSlot(int32_t id);

  int32_t SetSetVariablesRequest(int32_t id, const std::vector<int32_t>& ids, const std::vector<int64_t>& values);
  int32_t SetGetVariablesRequest(int32_t id, const std::vector<int32_t>& ids, CloudVariableRecord* records);
  int32_t SetDeleteVariablesRequest(int32_t id, const std::vector<int32_t>& ids);
  int32_t SetSetDataRequest(int32_t id, int32_t slot, const uint8_t* data, int32_t size);
  int32_t SetGetDataRequest(int32_t id, int32_t slot, CloudDataStatus* status, uint8_t* buffer, int32_t capacity);
  int32_t SetDeleteDataRequest(int32_t id, int32_t slot);

  // 0 done, -1 failed; *result: for get variables 1 (cloud off for the
  // account) or 2 (for the application), for get data the bytes read, or
  // -1 when the file is larger than the buffer (nothing read).
  int32_t Poll(int32_t id, int32_t* result);
  uint64_t last_data_write_time() const;

 private:
  enum Kind : int32_t { kSetVariables = 0, kGetVariables, kDeleteVariables, kSetData, kGetData, kDeleteData, kKinds };
  struct Record {
    bool active = false;
    std::vector<int32_t> ids;
    std::vector<int64_t> values;
    CloudVariableRecord* records = nullptr;
    int32_t slot = 0;
    const uint8_t* data_in = nullptr;
    int32_t size = 0;
    CloudDataStatus* status = nullptr;
    uint8_t* buffer = nullptr;
    int32_t capacity = 0;
  };
  bool Available();
  int32_t Run(Kind kind, Record& r, int32_t* result);

  storefront::Client& client_;
  const AppBranchInfo& branch_;
  mutable std::mutex mutex_;
  int32_t ids_[kCloudRequestIds];
  Record records_[kCloudRequestIds][kKinds];
  uint64_t last_write_time_ = 0;
};

// ---- Request classes ----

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
