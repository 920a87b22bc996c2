// Public header of src/online (namespace online): the cloud service.
//
// CloudStorageService keeps numbered 64-bit variables and numbered data
// slots as files of the signed-in player's remote storage: a variable file
// holds the value's 8 bytes little-endian, a data file the slot's bytes as
// they are. Its requests (ids 0..15) run to their end within one poll,
// since the storefront's file calls answer at once; a write or delete the
// storage refused is reported as a failure.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "online/board_service.h"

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

}  // namespace online
