/*
 * Keeps the player's numbered variables and data slots as small files in the storefront's cloud
 * storage. A caller reserves an id, fills one record with a Set...Request method and calls Poll,
 * which picks the first active record and lets Run do the whole job within that call. There are no
 * steps to wait for and no turn between ids. Run leaves the record active, so a further Poll does
 * the work again until ClearSlot, FreeRequestId or Init ends it. The mutex guards the id table,
 * the filling of records and the last write time.
 */
#include "online/cloud_service.h"

#include <algorithm>
#include <cstring>

#include "online/platform_services.h"
#include "storefront/storefront.h"

namespace online {

// Fixed prefixes of the player's value files, one pair per branch (a beta's
// values never mix with release ones): letters and digits, the same on
// every machine.
namespace {
constexpr const char* kVariablePrefix[2] = {"vrkVarRel0", "vrkVarBeta"};
constexpr const char* kDataPrefix[2] = {"vrkDataSlotRl", "vrkDataSlotBt"};
// A variable file is 8 bytes; one far longer is no variable of ours.
constexpr int32_t kMaxVariableFileBytes = 4096;
}  // namespace

// The number follows the prefix directly: variable 12 is vrkVarRel012 in a release and
// vrkVarBeta12 on a beta branch. Changing a prefix would leave saved values unreachable.
std::string CloudVariableFileName(int32_t id, bool beta) { return kVariablePrefix[beta ? 1 : 0] + std::to_string(id); }
std::string CloudDataFileName(int32_t slot, bool beta) { return kDataPrefix[beta ? 1 : 0] + std::to_string(slot); }

CloudStorageService::CloudStorageService(storefront::Client& client, const AppBranchInfo& branch)
    : client_(client), branch_(branch) {
  Init();
}

// Frees the ids and empties the records; the last write time is kept.
void CloudStorageService::Init() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (int32_t i = 0; i < kCloudRequestIds; ++i) {
    ids_[i] = -1;
    for (Record& r : records_[i]) r = Record{};
  }
}

// Only a look: the lock is released on return, so another thread may take the id first.
// AllocRequestId reserves one, and scans for itself because calling this under its lock would lock
// the mutex twice.
int32_t CloudStorageService::PeekRequestId() const {
  std::lock_guard<std::mutex> lock(mutex_);
  for (int32_t i = 0; i < kCloudRequestIds; ++i) {
    if (ids_[i] < 0) return i;
  }
  return -1;
}

int32_t CloudStorageService::AllocRequestId() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (int32_t i = 0; i < kCloudRequestIds; ++i) {
    if (ids_[i] < 0) {
      ids_[i] = i;
      for (Record& r : records_[i]) r = Record{};
      return i;
    }
  }
  return -1;
}

int32_t CloudStorageService::FreeRequestId(int32_t id) {
  if (id < 0 || id >= kCloudRequestIds) return -1;
  std::lock_guard<std::mutex> lock(mutex_);
  ids_[id] = -1;
  for (Record& r : records_[id]) r = Record{};
  return 0;
}

// The id stays reserved and the record keeps its contents; it just no longer runs when polled.
void CloudStorageService::ClearSlot(int32_t id) {
  if (id < 0 || id >= kCloudRequestIds) return;
  std::lock_guard<std::mutex> lock(mutex_);
  for (Record& r : records_[id]) r.active = false;
}

namespace {
bool BadCloudId(int32_t id) { return id < 0 || id >= kCloudRequestIds; }
}  // namespace

int32_t CloudStorageService::SetSetVariablesRequest(int32_t id, const std::vector<int32_t>& ids,
                                                    const std::vector<int64_t>& values) {
  // Run pairs ids and values by index, so there must be a value for each id. Values beyond the
  // last id are ignored.
  if (BadCloudId(id) || values.size() < ids.size()) return kNpBadRequestId;
  std::lock_guard<std::mutex> lock(mutex_);
  Record& r = records_[id][kSetVariables];
  r = Record{};
  r.active = true;
  r.ids = ids;
  r.values = values;
  return 0;
}

int32_t CloudStorageService::SetGetVariablesRequest(int32_t id, const std::vector<int32_t>& ids,
                                                    CloudVariableRecord* records) {
  if (BadCloudId(id)) return kNpBadRequestId;
  std::lock_guard<std::mutex> lock(mutex_);
  Record& r = records_[id][kGetVariables];
  r = Record{};
  r.active = true;
  r.ids = ids;
  // The array stays the caller's and needs one element per id. With a null array nothing is read
  // and Poll still answers 0.
  r.records = records;
  return 0;
}

int32_t CloudStorageService::SetDeleteVariablesRequest(int32_t id, const std::vector<int32_t>& ids) {
  if (BadCloudId(id)) return kNpBadRequestId;
  std::lock_guard<std::mutex> lock(mutex_);
  Record& r = records_[id][kDeleteVariables];
  r = Record{};
  r.active = true;
  r.ids = ids;
  return 0;
}

int32_t CloudStorageService::SetSetDataRequest(int32_t id, int32_t slot, const uint8_t* data, int32_t size) {
  if (BadCloudId(id)) return kNpBadRequestId;
  std::lock_guard<std::mutex> lock(mutex_);
  Record& r = records_[id][kSetData];
  r = Record{};
  r.active = true;
  r.slot = slot;
  // The data is not copied, so it must stay in place until Poll has written it.
  r.data_in = data;
  r.size = size;
  return 0;
}

int32_t CloudStorageService::SetGetDataRequest(int32_t id, int32_t slot, CloudDataStatus* status, uint8_t* buffer,
                                               int32_t capacity) {
  if (BadCloudId(id)) return kNpBadRequestId;
  std::lock_guard<std::mutex> lock(mutex_);
  Record& r = records_[id][kGetData];
  r = Record{};
  r.active = true;
  r.slot = slot;
  r.status = status;
  r.buffer = buffer;
  r.capacity = capacity;
  return 0;
}

int32_t CloudStorageService::SetDeleteDataRequest(int32_t id, int32_t slot) {
  if (BadCloudId(id)) return kNpBadRequestId;
  std::lock_guard<std::mutex> lock(mutex_);
  Record& r = records_[id][kDeleteData];
  r = Record{};
  r.active = true;
  r.slot = slot;
  return 0;
}

uint64_t CloudStorageService::last_data_write_time() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return last_write_time_;
}

bool CloudStorageService::Available() {
  storefront::RemoteStorage& rs = client_.remote_storage();
  return rs.IsCloudEnabledForApp() && rs.IsCloudEnabledForAccount();
}

int32_t CloudStorageService::Run(Kind kind, Record& r, int32_t* result) {
  storefront::RemoteStorage& rs = client_.remote_storage();
  const bool beta = branch_.beta.load() == 1;
  if (!Available()) {
    // Tells the caller which switch is off: 2 when the account allows the cloud but the app does
    // not, 1 when the account has it off, also if both are off.
    if (kind == kGetVariables) *result = rs.IsCloudEnabledForAccount() ? 2 : 1;
    return -1;
  }
  switch (kind) {
    case kSetVariables: {
      bool ok = true;
      for (size_t i = 0; i < r.ids.size(); ++i) {
        // A negative id is skipped without shifting the pairs after it.
        if (r.ids[i] < 0) continue;
        uint8_t bytes[8];
        const uint64_t v = static_cast<uint64_t>(r.values[i]);
        // Lowest byte first, on any machine: 258 is stored as 02 01 and six zero bytes. The read
        // below relies on this order.
        for (int b = 0; b < 8; ++b) bytes[b] = static_cast<uint8_t>(v >> (8 * b));
        // The write stands before the && so that one failed file does not keep the later ones from
        // being written.
        ok = rs.FileWrite(CloudVariableFileName(r.ids[i], beta), bytes, 8) && ok;
      }
      return ok ? 0 : -1;
    }
    case kGetVariables: {
      for (size_t i = 0; i < r.ids.size(); ++i) {
        CloudVariableRecord* rec = r.records != nullptr ? &r.records[i] : nullptr;
        if (rec == nullptr || r.ids[i] < 0) continue;
        const std::string name = CloudVariableFileName(r.ids[i], beta);
        // A value is read whole or not at all: no byte of an earlier value
        // stays behind in a short file's place.
        rec->value = 0;
        // For a missing or unreadable file the value is 0 and has_data is not touched, so the
        // caller clears has_data beforehand to tell a stored 0 from no value.
        if (!rs.FileExists(name)) continue;
        const int32_t size = rs.GetFileSize(name);
        // The limit is checked before the buffer is sized from the file's length.
        if (size <= 0 || size > kMaxVariableFileBytes) continue;
        std::vector<uint8_t> bytes(static_cast<size_t>(size));
        const int32_t n = rs.FileRead(name, bytes.data(), size);
        if (n <= 0) continue;
        uint64_t v = 0;
        // A file shorter than 8 bytes fills the low bytes and leaves the high ones zero; in a
        // longer one the first 8 count.
        for (int32_t b = 0; b < std::min(n, 8); ++b) v |= uint64_t{bytes[static_cast<size_t>(b)]} << (8 * b);
        rec->value = static_cast<int64_t>(v);
        rec->has_data = 1;
      }
      return 0;
    }
    case kDeleteVariables: {
      bool ok = true;
      for (int32_t id : r.ids) {
        const std::string name = CloudVariableFileName(id, beta);
        // A variable without a file counts as deleted, so repeating a delete succeeds.
        if (id >= 0 && rs.FileExists(name)) ok = rs.FileDelete(name) && ok;
      }
      return ok ? 0 : -1;
    }
    case kSetData: {
      const std::string name = CloudDataFileName(r.slot, beta);
      if (r.size < 0 || (r.size > 0 && r.data_in == nullptr) || !rs.FileWrite(name, r.data_in, r.size)) return -1;
      // The storage is asked before the lock is taken, so last_data_write_time never waits on a
      // storage call.
      const uint64_t when = static_cast<uint64_t>(rs.GetFileTimestamp(name));
      std::lock_guard<std::mutex> lock(mutex_);
      last_write_time_ = when;
      return 0;
    }
    case kGetData: {
      const std::string name = CloudDataFileName(r.slot, beta);
      // An empty slot is an answer, not a failure: length 0 and return 0.
      if (!rs.FileExists(name)) {
        if (r.status != nullptr) r.status->data_size = 0;
        *result = 0;
        return 0;
      }
      const int32_t size = rs.GetFileSize(name);
      // With a file of 5000 bytes and room for 4096, n stays 5000 and the call answers 0. The
      // caller must compare the length with its buffer before using the data.
      int32_t n = size;
      // Larger than the buffer: its length is told and nothing is read, so
      // the caller refuses it rather than keep a cut copy.
      if (size <= r.capacity) n = rs.FileRead(name, r.buffer, r.capacity);
      if (r.status != nullptr) {
        r.status->data_size = static_cast<uint32_t>(std::max(n, 0));
        r.status->last_modified = static_cast<uint64_t>(rs.GetFileTimestamp(name));
      }
      *result = n;
      // A file with content that yields no bytes is a failure, while an empty file is read
      // successfully with length 0.
      return size > 0 && n <= 0 ? -1 : 0;
    }
    case kDeleteData: {
      const std::string name = CloudDataFileName(r.slot, beta);
      return !rs.FileExists(name) || rs.FileDelete(name) ? 0 : -1;
    }
    default:
      return 0;
  }
}

int32_t CloudStorageService::Poll(int32_t id, int32_t* result) {
  if (BadCloudId(id)) return kNpBadRequestId;
  int32_t ignored = 0;
  // Run writes through result without checking it, so a null pointer is turned to a local here.
  if (result == nullptr) result = &ignored;
  *result = 0;
  // The first active kind in enum order is the one carried out; an id with two requests would
  // reach the second only after the first is no longer active.
  for (int32_t k = 0; k < kKinds; ++k) {
    Record& r = records_[id][k];
    if (r.active) return Run(static_cast<Kind>(k), r, result);
  }
  return 0;
}

}  // namespace online
