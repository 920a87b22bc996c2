/*
 * Carries out the title cloud requests on top of the cloud service and the leaderboards. Validate
 * claims a request by raising busy_, Execute does the work and ends in a result, and ReleaseResult
 * cancels and lowers busy_ again. Variables go through the cloud service alone. An upload writes
 * the player's storage first and then attaches the same bytes to the player's board entry; a
 * download reads the player's own data from storage and another player's from the board. Buffers
 * are resized only after StopWorker, since Execute works on them directly.
 */
#include "online/cloud_storage.h"

#include <algorithm>
#include <cstring>

#include "online/leaderboards.h"
#include "online/online_layer.h"
#include "storefront/storefront.h"

namespace online {


// A null user only raises no_target and leaves the old target_.user in place, so no_target has to
// be tested before the user is read.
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
  // Gives the id back on whichever return path Execute takes; a negative id was never allocated
  // and is left alone.
  ~CloudRow() {
    if (id >= 0) service.FreeRequestId(id);
  }
};

// The seconds count as UTC and are shifted to local time before the fields are read, so the order
// of the calls matters.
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

// Released here and not left to the base: once the base destructor runs, entries_ is gone and a
// virtual call no longer reaches this class's override.
CNpCppWebApiTitleCloudStorageGetMultiVariablesByUser::~CNpCppWebApiTitleCloudStorageGetMultiVariablesByUser() {
  ReleaseResult();
}

// The worker is stopped first because Execute writes into entries_, which assign may reallocate.
// The count is held to 0..256: 300 gives 256 entries, and -5 gives none, which Validate then
// refuses.
void CNpCppWebApiTitleCloudStorageGetMultiVariablesByUser::PrepareEntries(int32_t count) {
  StopWorker();
  entries_.assign(static_cast<size_t>(std::clamp(count, 0, 256)), CloudVariableEntry());
}

bool CNpCppWebApiTitleCloudStorageGetMultiVariablesByUser::SetVariableId(int32_t i, int32_t id) {
  if (i < 0 || static_cast<size_t>(i) >= entries_.size()) return false;
  entries_[static_cast<size_t>(i)].id = id;
  return true;
}

// Refuses a second start until ReleaseResult has lowered busy_. Each entry keeps its id but loses
// the found flag, value and date of an earlier run, so a variable missing this time cannot show
// its old value.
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
  // Sized in full before its pointer is handed over, as the service fills the records in place
  // during Poll. Record k answers entry k.
  std::vector<CloudVariableRecord> records(ids.size());
  row.service.SetGetVariablesRequest(row.id, ids, records.data());
  int32_t why = 0;
  if (row.service.Poll(row.id, &why) != 0) {
    // On failure the second output of Poll tells why: 1 is cloud off for the account, 2 for the
    // application, and other values become the general failure.
    SetResult(why == 1 ? kNpCloudOffForAccount : why == 2 ? kNpCloudOffForApp : kNpBoardFailed);
    return;
  }
  for (size_t k = 0; k < records.size(); ++k) {
    // A variable that was never stored is no error: its entry stays not found with value 0, and
    // the request still ends in kNpOk.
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

// Sizes ids_ and values_ alike, because the two are paired by index in SetVariable and in the
// service request.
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
  // One Poll without a wait loop is enough, since the cloud service finishes a request within it.
  const int32_t code = row.service.Poll(row.id, &why);
  if (code != 0) {
    MapResult(code, kNpBoardFailed);
    return;
  }
  SetResult(kNpOk);
}

CNpCppWebApiTitleCloudStorageDeleteMultiByUser::~CNpCppWebApiTitleCloudStorageDeleteMultiByUser() { ReleaseResult(); }

// Only an empty list is refused here; a list holding nothing but negative ids passes and is sorted
// out in Execute.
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
  // Negative ids are places without a variable or slot and are dropped: 5, -1, 7 becomes 5, 7.
  // With data_ set, only slot 5 of these would be deleted.
  std::vector<int32_t> used;
  for (int32_t id : ids_) {
    if (id >= 0) used.push_back(id);
  }
  if (data_) {
    // With no slot left there is nothing to delete, which counts as done; it also keeps used[0]
    // below from reading an empty vector.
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

// Clears the slot and both lengths as well, so it has to be called before SetSlot, SetData and
// SetInfo; Validate refuses the upload until all three have been given again.
void CNpCppWebApiTitleCloudStorageSetDataInfoThenUploadData::CloudUpload_SetBuffer(int32_t len) {
  StopWorker();
  data_.assign(static_cast<size_t>(std::clamp(len, 0, storefront::kMaxFileBytes)), 0);
  data_length_ = 0;
  info_.assign(kInfoBytes, 0);
  info_length_ = 0;
  slot_ = -1;
}

// The buffer's size is the limit, and data_length_ is what gets sent: 60 bytes in a buffer of 100
// upload as 60. A refused call keeps the earlier bytes and length. With length 0 the pointer is
// not read.
bool CNpCppWebApiTitleCloudStorageSetDataInfoThenUploadData::SetData(const uint8_t* bytes, int32_t len) {
  if (len < 0 || static_cast<size_t>(len) > data_.size()) return false;
  if (len > 0) std::memcpy(data_.data(), bytes, static_cast<size_t>(len));
  data_length_ = len;
  return true;
}

// Follows the same rule as SetData, with kInfoBytes as the limit once CloudUpload_SetBuffer has
// made the block.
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

// Stores the data in the player's own files, then makes sure the player has an entry on the slot's
// board, then attaches the data to it. A failing step ends the request, but what earlier steps
// wrote stays written.
void CNpCppWebApiTitleCloudStorageSetDataInfoThenUploadData::Execute() {
  OnlineLayer& l = layer();
  {
    // The enclosing block returns the cloud id before the board steps below, which may have to
    // wait.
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
  // Each slot has a board of its own: with the base of 10000 named in the header, slot 3 uses
  // board 10003.
  const int32_t board = kDataSlotBoardBase + slot_;
  bool exists = false;
  if (l.boards().DataSlotFileExists(board, &exists) != 0) {
    SetResult(kNpStorageFailed);
    return;
  }
  LeaderboardService& boards = l.boards();
  // Runs one board request from id to answer. The callable set fills in the request and returns 0
  // when it was accepted; run is true only when the wait finished and the answer was 0, and
  // otherwise the caller just returns.
  const auto run = [&](auto&& set) {
    const int32_t id = boards.AllocRequestId();
    const int32_t code = id < 0 ? kNpBadRequestId : set(id);
    if (code != 0) {
      MapResult(code, kNpBoardFailed);
      boards.FreeRequestId(id);
      return false;
    }
    // An answer of 1 means still under way, so starting with it keeps an unfinished wait from
    // looking like success.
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
  // Read again instead of reusing the time above, since recording the score may have taken a
  // while.
  CRtcTick now;
  now.SetServerNow(l.client());
  if (!run([&](int32_t id) {
        return boards.SetRecordGameDataRequest(id, board, now.GetTime(), data_.data(), data_length_);
      })) {
    return;
  }
  SetResult(kNpOk);
}

// Released while cancel_mutex_ still exists, because this class's OnCancel locks it.
CNpCppWebApiTitleCloudStorageGetMultiDataStatusesByUserThenDownloadData::
    ~CNpCppWebApiTitleCloudStorageGetMultiDataStatusesByUserThenDownloadData() {
  ReleaseResult();
}

// Leaves the slot at -1 and no room for data, so CloudRequest_SetBuffer must follow before
// Validate accepts the request.
void CNpCppWebApiTitleCloudStorageGetMultiDataStatusesByUserThenDownloadData::PrepareEntries() {
  StopWorker();
  entry_ = CloudStatusEntry();
  entry_.info.assign(CNpCppWebApiTitleCloudStorageSetDataInfoThenUploadData::kInfoBytes, 0);
  receive_.clear();
}

// Gives entry_.data and receive_ the same size, so that a length within the capacity fits both
// when Execute copies from one to the other.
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
    // Held only for the flag: the inner block drops the mutex before the base's cancel runs, so
    // that call does not run under it.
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
  // No target, or the signed-in player as target, means the player's own files; anyone else's data
  // can only be reached through the board.
  const bool local = target_.no_target || target_.user.id == l.client().UserId();
  if (local) {
    CloudRow row(l.cloud());
    if (row.id < 0) {
      SetResult(kNpBoardFailed);
      return;
    }
    CloudDataStatus status;
    // The bytes land in receive_ and reach entry_.data only at the end, so a run that returns
    // early leaves the entry's data untouched.
    row.service.SetGetDataRequest(row.id, slot, &status, receive_.data(), capacity);
    int32_t read = 0;
    const int32_t code = row.service.Poll(row.id, &read);
    bool exists = false;
    if (code != 0 || l.boards().DataSlotFileExists(board, &exists) != 0) {
      // When the read worked but the file check failed, code is 0; -1 takes its place so that
      // success is not passed on as the reason.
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
    // Works like the upload's run, with one addition: the caller may ask whether the data was too
    // long, which has to be read before the id is freed.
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
    // The ranking comes first because its row tells whether the player has data and supplies the
    // ugc that the data request needs.
    if (!run([&](int32_t id) {
          return boards.SetUserRankingRequest(id, board, {target_.user.id}, &player, &info, 1, &count);
        },
             nullptr)) {
      return;
    }
    // A player without an entry or without attached data is no failure: length stays 0, and the
    // request ends in kNpOk with downloaded false.
    if (count > 0 && player.has_data == 1 && player.row.has_game_data == 1) {
      int32_t total = 0;
      bool too_long = false;
      const bool ok = run(
          [&](int32_t id) {
            return boards.SetGetGameDataRequest(id, board, player.row.ugc, &total, receive_.data(), capacity);
          },
          &too_long);
      // Tested before ok, so that data too large for the buffer gets its own result and not just
      // the general failure.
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
  // Only the storage path sets file_time; for another player's data the date is that of time 0.
  FillLocalDate(static_cast<int64_t>(file_time), &entry_.year, &entry_.month, &entry_.day, &entry_.hour,
                &entry_.minute, &entry_.second);
  SetResult(kNpOk);
}

// The slot table's creators of the cloud requests.
int32_t CNpRequestSlotTable::NewGetMultiVariables() {
  // A filled slot is not replaced; the caller has to release it first, as
  // Board_StartVariablesRequest does.
  if (slots_[0].request != nullptr) return kSlotBusy;
  return Put(0, kKindGetMultiVariables, new CNpCppWebApiTitleCloudStorageGetMultiVariablesByUser());
}

int32_t CNpRequestSlotTable::NewSetDataInfoThenUploadData(int32_t i) {
  // The range is checked before the slot is indexed, and an index outside it gets the same busy
  // answer as a filled slot.
  if (!InRange(i) || slots_[i].request != nullptr) return kSlotBusy;
  return Put(i, kKindUploadData, new CNpCppWebApiTitleCloudStorageSetDataInfoThenUploadData());
}

int32_t CNpRequestSlotTable::NewSetMultiVariables() {
  if (slots_[0].request != nullptr) return kSlotBusy;
  return Put(0, kKindSetMultiVariables, new CNpCppWebApiTitleCloudStorageSetMultiVariablesByUser());
}

}  // namespace online
