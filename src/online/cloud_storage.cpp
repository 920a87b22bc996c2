#include "online/cloud_storage.h"

#include <algorithm>
#include <cstring>

#include "online/leaderboards.h"
#include "online/online_layer.h"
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

std::string CloudVariableFileName(int32_t id, bool beta) { return kVariablePrefix[beta ? 1 : 0] + std::to_string(id); }
std::string CloudDataFileName(int32_t slot, bool beta) { return kDataPrefix[beta ? 1 : 0] + std::to_string(slot); }

CloudStorageService::CloudStorageService(storefront::Client& client, const AppBranchInfo& branch)
    : client_(client), branch_(branch) {
  Init();
}

void CloudStorageService::Init() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (int32_t i = 0; i < kCloudRequestIds; ++i) {
    ids_[i] = -1;
    for (Record& r : records_[i]) r = Record{};
  }
}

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
    if (kind == kGetVariables) *result = rs.IsCloudEnabledForAccount() ? 2 : 1;
    return -1;
  }
  switch (kind) {
    case kSetVariables: {
      bool ok = true;
      for (size_t i = 0; i < r.ids.size(); ++i) {
        if (r.ids[i] < 0) continue;
        uint8_t bytes[8];
        const uint64_t v = static_cast<uint64_t>(r.values[i]);
        for (int b = 0; b < 8; ++b) bytes[b] = static_cast<uint8_t>(v >> (8 * b));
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
        if (!rs.FileExists(name)) continue;
        const int32_t size = rs.GetFileSize(name);
        if (size <= 0 || size > kMaxVariableFileBytes) continue;
        std::vector<uint8_t> bytes(static_cast<size_t>(size));
        const int32_t n = rs.FileRead(name, bytes.data(), size);
        if (n <= 0) continue;
        uint64_t v = 0;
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
        if (id >= 0 && rs.FileExists(name)) ok = rs.FileDelete(name) && ok;
      }
      return ok ? 0 : -1;
    }
    case kSetData: {
      const std::string name = CloudDataFileName(r.slot, beta);
      if (r.size < 0 || (r.size > 0 && r.data_in == nullptr) || !rs.FileWrite(name, r.data_in, r.size)) return -1;
      const uint64_t when = static_cast<uint64_t>(rs.GetFileTimestamp(name));
      std::lock_guard<std::mutex> lock(mutex_);
      last_write_time_ = when;
      return 0;
    }
    case kGetData: {
      const std::string name = CloudDataFileName(r.slot, beta);
      if (!rs.FileExists(name)) {
        if (r.status != nullptr) r.status->data_size = 0;
        *result = 0;
        return 0;
      }
      const int32_t size = rs.GetFileSize(name);
      int32_t n = size;
      // Larger than the buffer: its length is told and nothing is read, so
      // the caller refuses it rather than keep a cut copy.
      if (size <= r.capacity) n = rs.FileRead(name, r.buffer, r.capacity);
      if (r.status != nullptr) {
        r.status->data_size = static_cast<uint32_t>(std::max(n, 0));
        r.status->last_modified = static_cast<uint64_t>(rs.GetFileTimestamp(name));
      }
      *result = n;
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
  if (result == nullptr) result = &ignored;
  *result = 0;
  for (int32_t k = 0; k < kKinds; ++k) {
    Record& r = records_[id][k];
    if (r.active) return Run(static_cast<Kind>(k), r, result);
  }
  return 0;
}

// ---- Request classes ----

void CNpCppWebApiTitleCloudStorageBase::SetTargetUser(const CNpUserId* user) {
  if (user == nullptr) {
    target_.no_target = true;
    return;
  }
  target_.no_target = false;
  target_.user = CNpUserId::FromU64WithPlatform(user->id, user->platform);
}

namespace {

// Takes a storage id for the request's run; -1 when none is free.
struct CloudRow {
  CloudStorageService& service;
  int32_t id;
  explicit CloudRow(CloudStorageService& s) : service(s), id(s.AllocRequestId()) {}
  ~CloudRow() {
    if (id >= 0) service.FreeRequestId(id);
  }
};

void FillLocalDate(int64_t seconds, int16_t* y, int16_t* mo, int16_t* d, int16_t* h, int16_t* mi, int16_t* s) {
  CRtcTick t;
  t.SetUtc(seconds);
  t.ToLocal();
  *y = t.year;
  *mo = t.month;
  *d = t.day;
  *h = t.hour;
  *mi = t.minute;
  *s = t.second;
}

}  // namespace

CNpCppWebApiTitleCloudStorageGetMultiVariablesByUser::~CNpCppWebApiTitleCloudStorageGetMultiVariablesByUser() {
  ReleaseResult();
}

void CNpCppWebApiTitleCloudStorageGetMultiVariablesByUser::PrepareEntries(int32_t count) {
  StopWorker();
  entries_.assign(static_cast<size_t>(std::clamp(count, 0, 256)), CloudVariableEntry());
}

bool CNpCppWebApiTitleCloudStorageGetMultiVariablesByUser::SetVariableId(int32_t i, int32_t id) {
  if (i < 0 || static_cast<size_t>(i) >= entries_.size()) return false;
  entries_[static_cast<size_t>(i)].id = id;
  return true;
}

bool CNpCppWebApiTitleCloudStorageGetMultiVariablesByUser::Validate() {
  if (busy_ || entries_.empty()) return false;
  busy_ = true;
  for (CloudVariableEntry& e : entries_) {
    const int32_t id = e.id;
    e = CloudVariableEntry();
    e.id = id;
  }
  return true;
}

void CNpCppWebApiTitleCloudStorageGetMultiVariablesByUser::ReleaseResult() {
  OnCancel();
  busy_ = false;
}

void CNpCppWebApiTitleCloudStorageGetMultiVariablesByUser::Execute() {
  CloudRow row(layer().cloud());
  if (row.id < 0) {
    SetResult(kNpBoardFailed);
    return;
  }
  std::vector<int32_t> ids;
  for (const CloudVariableEntry& e : entries_) ids.push_back(e.id);
  std::vector<CloudVariableRecord> records(ids.size());
  row.service.SetGetVariablesRequest(row.id, ids, records.data());
  int32_t why = 0;
  if (row.service.Poll(row.id, &why) != 0) {
    SetResult(why == 1 ? kNpCloudOffForAccount : why == 2 ? kNpCloudOffForApp : kNpBoardFailed);
    return;
  }
  for (size_t k = 0; k < records.size(); ++k) {
    if (!records[k].has_data) continue;
    CloudVariableEntry& e = entries_[k];
    e.found = true;
    e.value = records[k].value;
    // The storage keeps no time or users of a value: time 0, as local time.
    FillLocalDate(0, &e.year, &e.month, &e.day, &e.hour, &e.minute, &e.second);
  }
  SetResult(kNpOk);
}

CNpCppWebApiTitleCloudStorageSetMultiVariablesByUser::~CNpCppWebApiTitleCloudStorageSetMultiVariablesByUser() {
  ReleaseResult();
}

void CNpCppWebApiTitleCloudStorageSetMultiVariablesByUser::Resize(int32_t count) {
  StopWorker();
  count = std::clamp(count, 0, 256);
  ids_.assign(static_cast<size_t>(count), -1);
  values_.assign(static_cast<size_t>(count), 0);
}

bool CNpCppWebApiTitleCloudStorageSetMultiVariablesByUser::SetVariable(int32_t i, int32_t id, int64_t value) {
  if (i < 0 || static_cast<size_t>(i) >= ids_.size()) return false;
  ids_[static_cast<size_t>(i)] = id;
  values_[static_cast<size_t>(i)] = value;
  return true;
}

bool CNpCppWebApiTitleCloudStorageSetMultiVariablesByUser::Validate() {
  if (busy_ || ids_.empty()) return false;
  busy_ = true;
  return true;
}

void CNpCppWebApiTitleCloudStorageSetMultiVariablesByUser::ReleaseResult() {
  OnCancel();
  busy_ = false;
}

void CNpCppWebApiTitleCloudStorageSetMultiVariablesByUser::Execute() {
  CloudRow row(layer().cloud());
  if (row.id < 0) {
    SetResult(kNpBoardFailed);
    return;
  }
  row.service.SetSetVariablesRequest(row.id, ids_, values_);
  int32_t why = 0;
  const int32_t code = row.service.Poll(row.id, &why);
  if (code != 0) {
    MapResult(code, kNpBoardFailed);
    return;
  }
  SetResult(kNpOk);
}

CNpCppWebApiTitleCloudStorageDeleteMultiByUser::~CNpCppWebApiTitleCloudStorageDeleteMultiByUser() { ReleaseResult(); }

bool CNpCppWebApiTitleCloudStorageDeleteMultiByUser::Validate() {
  if (busy_ || ids_.empty()) return false;
  busy_ = true;
  return true;
}

void CNpCppWebApiTitleCloudStorageDeleteMultiByUser::ReleaseResult() {
  OnCancel();
  busy_ = false;
}

void CNpCppWebApiTitleCloudStorageDeleteMultiByUser::Execute() {
  CloudRow row(layer().cloud());
  if (row.id < 0) {
    SetResult(kNpBoardFailed);
    return;
  }
  std::vector<int32_t> used;
  for (int32_t id : ids_) {
    if (id >= 0) used.push_back(id);
  }
  if (data_) {
    if (used.empty()) {
      SetResult(kNpOk);
      return;
    }
    row.service.SetDeleteDataRequest(row.id, used[0]);
  } else {
    row.service.SetDeleteVariablesRequest(row.id, used);
  }
  int32_t why = 0;
  // A delete the storage refused is told, not passed off as done.
  SetResult(row.service.Poll(row.id, &why) == 0 ? kNpOk : kNpBoardFailed);
}

CNpCppWebApiTitleCloudStorageSetDataInfoThenUploadData::~CNpCppWebApiTitleCloudStorageSetDataInfoThenUploadData() {
  ReleaseResult();
}

void CNpCppWebApiTitleCloudStorageSetDataInfoThenUploadData::CloudUpload_SetBuffer(int32_t len) {
  StopWorker();
  data_.assign(static_cast<size_t>(std::clamp(len, 0, storefront::kMaxFileBytes)), 0);
  data_length_ = 0;
  info_.assign(kInfoBytes, 0);
  info_length_ = 0;
  slot_ = -1;
}

bool CNpCppWebApiTitleCloudStorageSetDataInfoThenUploadData::SetData(const uint8_t* bytes, int32_t len) {
  if (len < 0 || static_cast<size_t>(len) > data_.size()) return false;
  if (len > 0) std::memcpy(data_.data(), bytes, static_cast<size_t>(len));
  data_length_ = len;
  return true;
}

bool CNpCppWebApiTitleCloudStorageSetDataInfoThenUploadData::SetInfo(const uint8_t* bytes, int32_t len) {
  if (len < 0 || static_cast<size_t>(len) > info_.size()) return false;
  if (len > 0) std::memcpy(info_.data(), bytes, static_cast<size_t>(len));
  info_length_ = len;
  return true;
}

bool CNpCppWebApiTitleCloudStorageSetDataInfoThenUploadData::Validate() {
  if (busy_ || data_length_ == 0 || info_length_ == 0 || slot_ < 0 || slot_ >= kDataSlotBoards) return false;
  busy_ = true;
  return true;
}

void CNpCppWebApiTitleCloudStorageSetDataInfoThenUploadData::ReleaseResult() {
  OnCancel();
  busy_ = false;
}

void CNpCppWebApiTitleCloudStorageSetDataInfoThenUploadData::Execute() {
  OnlineLayer& l = layer();
  {
    CloudRow row(l.cloud());
    if (row.id < 0) {
      SetResult(kNpStorageFailed);
      return;
    }
    row.service.SetSetDataRequest(row.id, slot_, data_.data(), data_length_);
    int32_t why = 0;
    const int32_t code = row.service.Poll(row.id, &why);
    if (code != 0) {
      MapResult(code, kNpStorageFailed);
      return;
    }
  }
  const int32_t board = kDataSlotBoardBase + slot_;
  bool exists = false;
  if (l.boards().DataSlotFileExists(board, &exists) != 0) {
    SetResult(kNpStorageFailed);
    return;
  }
  LeaderboardService& boards = l.boards();
  const auto run = [&](auto&& set) {
    const int32_t id = boards.AllocRequestId();
    const int32_t code = id < 0 ? kNpBadRequestId : set(id);
    if (code != 0) {
      MapResult(code, kNpBoardFailed);
      boards.FreeRequestId(id);
      return false;
    }
    int32_t answer = 1, count = 0;
    const bool done = WaitOrFail([&] {
      answer = boards.Poll(id, &count);
      return answer != 1;
    });
    boards.FreeRequestId(id);
    if (done && answer != 0) SetResult(kNpBoardFailed);
    return done && answer == 0;
  };
  // The player's entry must be on the board before data can hang on it.
  if (!exists) {
    CRtcTick now;
    now.SetServerNow(l.client());
    if (!run([&](int32_t id) { return boards.SetRecordScoreRequest(id, board, now.GetTime(), nullptr); })) return;
  }
  CRtcTick now;
  now.SetServerNow(l.client());
  if (!run([&](int32_t id) {
        return boards.SetRecordGameDataRequest(id, board, now.GetTime(), data_.data(), data_length_);
      })) {
    return;
  }
  SetResult(kNpOk);
}

CNpCppWebApiTitleCloudStorageGetMultiDataStatusesByUserThenDownloadData::
    ~CNpCppWebApiTitleCloudStorageGetMultiDataStatusesByUserThenDownloadData() {
  ReleaseResult();
}

void CNpCppWebApiTitleCloudStorageGetMultiDataStatusesByUserThenDownloadData::PrepareEntries() {
  StopWorker();
  entry_ = CloudStatusEntry();
  entry_.info.assign(CNpCppWebApiTitleCloudStorageSetDataInfoThenUploadData::kInfoBytes, 0);
  receive_.clear();
}

void CNpCppWebApiTitleCloudStorageGetMultiDataStatusesByUserThenDownloadData::CloudRequest_SetBuffer(int32_t slot,
                                                                                                    int32_t len) {
  StopWorker();
  len = std::clamp(len, 0, storefront::kMaxFileBytes);
  entry_.slot = slot;
  entry_.data.assign(static_cast<size_t>(len), 0);
  entry_.length = 0;
  entry_.downloaded = false;
  receive_.assign(static_cast<size_t>(len), 0);
}

bool CNpCppWebApiTitleCloudStorageGetMultiDataStatusesByUserThenDownloadData::Validate() {
  if (busy_ || entry_.slot < 0 || entry_.slot >= kDataSlotBoards) return false;
  busy_ = true;
  std::lock_guard<std::mutex> lock(cancel_mutex_);
  cancel_byte_ = false;
  return true;
}

void CNpCppWebApiTitleCloudStorageGetMultiDataStatusesByUserThenDownloadData::OnCancel() {
  {
    std::lock_guard<std::mutex> lock(cancel_mutex_);
    cancel_byte_ = true;
  }
  CNpCppWebApiBase::OnCancel();
}

void CNpCppWebApiTitleCloudStorageGetMultiDataStatusesByUserThenDownloadData::ReleaseResult() {
  OnCancel();
  busy_ = false;
}

void CNpCppWebApiTitleCloudStorageGetMultiDataStatusesByUserThenDownloadData::Execute() {
  OnlineLayer& l = layer();
  const int32_t slot = entry_.slot;
  const int32_t board = kDataSlotBoardBase + slot;
  const int32_t capacity = static_cast<int32_t>(entry_.data.size());
  int32_t length = 0;
  uint64_t file_time = 0;
  const bool local = target_.no_target || target_.user.id == l.client().UserId();
  if (local) {
    CloudRow row(l.cloud());
    if (row.id < 0) {
      SetResult(kNpBoardFailed);
      return;
    }
    CloudDataStatus status;
    row.service.SetGetDataRequest(row.id, slot, &status, receive_.data(), capacity);
    int32_t read = 0;
    const int32_t code = row.service.Poll(row.id, &read);
    bool exists = false;
    if (code != 0 || l.boards().DataSlotFileExists(board, &exists) != 0) {
      MapResult(code != 0 ? code : -1, kNpBoardFailed);
      return;
    }
    shared_exists_ = exists;
    length = read;
    file_time = status.last_modified;
  } else {
    LeaderboardService& boards = l.boards();
    PlayerRankRow player;
    GameInfoBlock info;
    int32_t count = 0;
    const auto run = [&](auto&& set, bool* too_long) {
      const int32_t id = boards.AllocRequestId();
      const int32_t code = id < 0 ? kNpBadRequestId : set(id);
      if (code != 0) {
        MapResult(code, kNpBoardFailed);
        boards.FreeRequestId(id);
        return false;
      }
      int32_t answer = 1, n = 0;
      const bool done = WaitOrFail([&] {
        answer = boards.Poll(id, &n);
        return answer != 1;
      });
      if (too_long != nullptr) *too_long = boards.WasTooLong(id);
      boards.FreeRequestId(id);
      if (done && answer != 0) SetResult(kNpBoardFailed);
      return done && answer == 0;
    };
    if (!run([&](int32_t id) {
          return boards.SetUserRankingRequest(id, board, {target_.user.id}, &player, &info, 1, &count);
        },
             nullptr)) {
      return;
    }
    if (count > 0 && player.has_data == 1 && player.row.has_game_data == 1) {
      int32_t total = 0;
      bool too_long = false;
      const bool ok = run(
          [&](int32_t id) {
            return boards.SetGetGameDataRequest(id, board, player.row.ugc, &total, receive_.data(), capacity);
          },
          &too_long);
      if (too_long) {
        SetResult(kNpDataTooLong);
        return;
      }
      if (!ok) return;
      length = total;
    }
  }
  if (length > capacity) {
    SetResult(kNpDataTooLong);
    return;
  }
  entry_.downloaded = length != 0;
  entry_.length = length;
  if (length > 0) std::memcpy(entry_.data.data(), receive_.data(), static_cast<size_t>(length));
  FillLocalDate(static_cast<int64_t>(file_time), &entry_.year, &entry_.month, &entry_.day, &entry_.hour,
                &entry_.minute, &entry_.second);
  SetResult(kNpOk);
}

// The slot table's creators of the cloud requests.
int32_t CNpRequestSlotTable::NewGetMultiVariables() {
  if (slots_[0].request != nullptr) return kSlotBusy;
  return Put(0, kKindGetMultiVariables, new CNpCppWebApiTitleCloudStorageGetMultiVariablesByUser());
}

int32_t CNpRequestSlotTable::NewSetDataInfoThenUploadData(int32_t i) {
  if (!InRange(i) || slots_[i].request != nullptr) return kSlotBusy;
  return Put(i, kKindUploadData, new CNpCppWebApiTitleCloudStorageSetDataInfoThenUploadData());
}

int32_t CNpRequestSlotTable::NewSetMultiVariables() {
  if (slots_[0].request != nullptr) return kSlotBusy;
  return Put(0, kKindSetMultiVariables, new CNpCppWebApiTitleCloudStorageSetMultiVariablesByUser());
}

}  // namespace online
