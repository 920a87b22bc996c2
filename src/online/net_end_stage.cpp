/*
 * Steps the end of a match from the END exchange through the uploads to the finished stage. Begin
 * sends the first request; the exchange completing, or the wait in Update running out, leads to
 * ToUploadsLocked, and the next Update starts the uploads and later ones poll them. The public
 * methods defined here take the mutex, and the Locked helpers expect it held. The mutex is not
 * recursive and stays held during calls to the link, so a link must not call back into the stage
 * from them.
 */
#include "online/net_end_stage.h"

#include "online/network_services.h"
#include "online/online_standing.h"

namespace online {

namespace {

// Statuses 0 and 1 are the cloud writes of request slots 0 and 1; 2 .. 8
// the board uploads of upload slots 0 .. 6.
constexpr int32_t kCloudCounters = 0;
constexpr int32_t kCloudRecord = 1;
constexpr int32_t kFirstBoard = 2;
constexpr int32_t kRankScore = 7;
constexpr int32_t kFurtherScore = 8;
// The further upload waits while more than this many board uploads run.
constexpr int32_t kMaxBoardsBeforeFurther = 5;
// END requests sent before the uploads go ahead unconfirmed.
constexpr int32_t kEndRequestsAtMost = 2;

// Board statuses sit two above their upload slots: status 7 is slot 5, status 8 is slot 6.
constexpr int32_t BoardSlot(int32_t status) { return status - kFirstBoard; }

}  // namespace

NetEndStage::NetEndStage(NetworkServices& services, OnlineStanding& standing, NetEndStageLink& link)
    : services_(services), standing_(standing), link_(link) {}

int32_t NetEndStage::stage() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return stage_;
}

// An index outside 0 to 8 reads as 0, the same value as kUploadNone.
int32_t NetEndStage::upload_status(int32_t i) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return i >= 0 && i < kEndUploadStatuses ? upload_status_[i] : 0;
}

// 0 means no failure so far; otherwise it is the failed status's index plus one, so status 3 reads
// as 4.
int32_t NetEndStage::upload_error_index() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return upload_error_[0];
}

int32_t NetEndStage::upload_error_result() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return upload_error_[1];
}

int32_t NetEndStage::requests_sent() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_sent_;
}

void NetEndStage::set_match_recorded(bool recorded) {
  std::lock_guard<std::mutex> lock(mutex_);
  match_recorded_ = recorded;
}

void NetEndStage::set_rank_upload(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  rank_upload_ = on ? 1 : 0;
}

void NetEndStage::set_battle_running(bool on) {
  std::lock_guard<std::mutex> lock(mutex_);
  battle_running_ = on ? 1 : 0;
}

bool NetEndStage::AcceptsEndRequest() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return battle_running_ == 0;
}

// The request count goes back to 0 only here. Begin adds to it, so without a Clear between matches
// the next one would have fewer requests left before its uploads go ahead.
void NetEndStage::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  stage_ = kEndIdle;
  battle_running_ = end_confirmed_ = end_requested_ = 0;
  for (int32_t& s : upload_status_) s = kUploadNone;
  upload_error_[0] = upload_error_[1] = 0;
  cloud_result_[0] = cloud_result_[1] = 0;
  rank_upload_ = extra_pending_ = 0;
  match_recorded_ = false;
  grade_ = timer_ = retries_ = requests_sent_ = 0;
}

// Does nothing once the stage has left idle, so repeated calls send one request. The exchange
// flags are left as they are, so an opponent's END request that came in before this call still
// counts. A negative grade is taken as 0, which makes the wait in Update run out on its next step.
void NetEndStage::Begin(int32_t grade) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (stage_ != kEndIdle) return;
  battle_running_ = 0;
  link_.SendEndRequest();
  ++requests_sent_;
  stage_ = kEndRequesting;
  grade_ = grade < 0 ? 0 : grade;
  timer_ = retries_ = 0;
}

// Past stage 0 this only ends the link and clears the flags; the stage goes on from where it was.
void NetEndStage::Finish() {
  std::lock_guard<std::mutex> lock(mutex_);
  link_.EndLinkQueues();
  battle_running_ = end_confirmed_ = end_requested_ = 0;
  if (stage_ == kEndIdle) StartUploadsLocked();
}

// Stages above 2 are left alone, so a late confirmation cannot send running uploads back to their
// start.
void NetEndStage::ToUploadsLocked() {
  if (stage_ > kEndReadyToUpload) return;
  link_.EndLinkQueues();
  stage_ = kEndReadyToUpload;
  timer_ = retries_ = 0;
}

void NetEndStage::ToUploads() {
  std::lock_guard<std::mutex> lock(mutex_);
  ToUploadsLocked();
}

// The two halves may come in either order; the uploads follow once both flags are set. Other
// values change neither flag.
void NetEndStage::OnEndExchange(int32_t confirmation) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (confirmation == 0) end_requested_ = 1;
  if (confirmation == 1) end_confirmed_ = 1;
  if (end_requested_ != 0 && end_confirmed_ != 0) ToUploadsLocked();
}

// Only the timer restarts; the requests already sent still count towards the limit.
void NetEndStage::OnEndRefused() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (end_confirmed_ == 0) timer_ = 0;
}

void NetEndStage::Skip() {
  std::lock_guard<std::mutex> lock(mutex_);
  stage_ = kEndFinished;
}

void NetEndStage::SkipToBoards() {
  std::lock_guard<std::mutex> lock(mutex_);
  stage_ = 7;
}

// Starts none of the five rank boards: stage 5 polls what is already running and lets a waiting
// further upload go.
void NetEndStage::BoardsOnly() {
  std::lock_guard<std::mutex> lock(mutex_);
  stage_ = rank_upload_ != 0 ? 5 : kEndFinished;
}

int32_t NetEndStage::CountRunningLocked() const {
  int32_t n = 0;
  for (int32_t i = kFirstBoard; i < kEndUploadStatuses; ++i) n += upload_status_[i] == kUploadRunning ? 1 : 0;
  return n;
}

int32_t NetEndStage::CountRunningUploads() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return CountRunningLocked();
}

// Takes the stage to uploading, or straight to finished without a match record. A start that fails
// marks its status failed and the other uploads still go ahead.
void NetEndStage::StartUploadsLocked() {
  if (!match_recorded_) {
    stage_ = kEndFinished;
    return;
  }
  // The record is used up here, so a second pass through this function ends at once and does not
  // upload the match twice.
  match_recorded_ = false;
  stage_ = kEndUploading;
  services_.CloudMatchCountB = NetworkServices::Saturating(services_.CloudMatchCountB);
  // A write that cannot start has no request to tell its code: -1.
  cloud_result_[kCloudCounters] = cloud_result_[kCloudRecord] = -1;
  upload_status_[kCloudCounters] = services_.CloudCounters_StartWrite() ? kUploadRunning : kUploadFailed;
  upload_status_[kCloudRecord] =
      services_.Board_StartUpload(kCloudRecord, standing_.own()) ? kUploadRunning : kUploadFailed;
  LeaderboardUploads& boards = standing_.uploads();
  if (rank_upload_ != 0) {
    const UploadSummary& s = standing_.upload_summary();
    const int32_t started[] = {boards.LeaderboardRecord_StartIndexScore(s), boards.LeaderboardRecord_StartBoard27(s),
                               boards.LeaderboardRecord_StartBoard30(s), boards.LeaderboardRecord_StartBoard150(s),
                               boards.LeaderboardRecord_StartBoard180(s)};
    // The order of the array fixes the statuses: its entries 0 to 4 land in statuses 2 to 6, which
    // are polled as upload slots 0 to 4.
    for (int32_t i = 0; i < 5; ++i) upload_status_[kFirstBoard + i] = started[i] != 0 ? kUploadRunning : kUploadFailed;
  }
  if (standing_.board_best().valid != 0) {
    // The match result may have started this upload already: it is taken
    // over rather than sent twice.
    const bool running = boards.IsPending(BoardSlot(kRankScore)) ||
                         boards.LeaderboardRecord_StartRankScore(true, &standing_.board_best()) != 0;
    upload_status_[kRankScore] = running ? kUploadRunning : kUploadFailed;
  }
  if (standing_.board_chara().valid != 0) extra_pending_ = 1;
  PendingCheckLocked();
}

// Starts the further upload when there is room. Statuses 2 to 7 are counted, so it waits only
// while all six run; with five running it starts. The pending flag drops even if the start fails,
// so there is one attempt.
void NetEndStage::PendingCheckLocked() {
  if (extra_pending_ == 0 || upload_status_[kFurtherScore] == kUploadRunning) return;
  int32_t running = 0;
  for (int32_t i = kFirstBoard; i < kFurtherScore; ++i) running += upload_status_[i] == kUploadRunning ? 1 : 0;
  if (running > kMaxBoardsBeforeFurther) return;
  LeaderboardUploads& boards = standing_.uploads();
  const bool started = boards.IsPending(BoardSlot(kFurtherScore)) ||
                       boards.LeaderboardRecord_StartRankScore(false, &standing_.board_chara()) != 0;
  upload_status_[kFurtherScore] = started ? kUploadRunning : kUploadFailed;
  extra_pending_ = 0;
}

bool NetEndStage::PollBoardsLocked() {
  LeaderboardUploads& boards = standing_.uploads();
  bool running = false;
  for (int32_t i = kFirstBoard; i < kEndUploadStatuses; ++i) {
    if (upload_status_[i] != kUploadRunning) continue;
    const int32_t slot = BoardSlot(i);
    if (boards.LeaderboardRequest_Poll(slot) != 0) {
      running = true;
      continue;
    }
    upload_status_[i] = boards.LeaderboardRequest_GetResult(slot) < 0 ? kUploadFailed : kUploadDone;
    // The result stays readable for the error report; the request goes.
    boards.LeaderboardRequest_Terminate(slot);
  }
  // Runs after the polling so that a slot freed in this step can let the further upload start at
  // once.
  PendingCheckLocked();
  // The further upload may have just started, after the loop looked at its status; without this
  // test the stage could finish while it runs.
  return running || upload_status_[kFurtherScore] == kUploadRunning;
}

void NetEndStage::BoardErrorLocked() {
  if (upload_error_[0] != 0) return;
  for (int32_t i = kFirstBoard; i < kEndUploadStatuses; ++i) {
    if (upload_status_[i] == kUploadFailed) {
      upload_error_[0] = i + 1;
      upload_error_[1] = standing_.uploads().LeaderboardRequest_GetResult(BoardSlot(i));
      return;
    }
  }
}

void NetEndStage::Update() {
  std::lock_guard<std::mutex> lock(mutex_);
  switch (stage_) {
    case kEndRequesting:
      // With grade 30 the second request goes out on the 60th step and the uploads are released 60
      // steps later, if nothing is confirmed.
      if (++timer_ < grade_ * 2) return;
      if (requests_sent_ >= kEndRequestsAtMost) {
        ToUploadsLocked();
        return;
      }
      ++retries_;
      timer_ = 0;
      link_.SendEndRequest();
      ++requests_sent_;
      return;
    case kEndReadyToUpload:
      StartUploadsLocked();
      return;
    case kEndUploading: {
      for (int32_t i = kCloudCounters; i <= kCloudRecord; ++i) {
        if (upload_status_[i] != kUploadRunning) continue;
        // Leaves the whole step: the second cloud write and the boards are not polled until this
        // one has ended.
        if (services_.PollNetRequestSlot(i)) return;
        cloud_result_[i] = services_.RequestSlotResult(i);
        services_.EndRequestSlot(i);
        upload_status_[i] = cloud_result_[i] < 0 ? kUploadFailed : kUploadDone;
      }
      if (PollBoardsLocked()) return;
      // The cloud's failure is reported before any board's.
      for (int32_t i : {kCloudCounters, kCloudRecord}) {
        if (upload_error_[0] == 0 && upload_status_[i] == kUploadFailed) {
          upload_error_[0] = i + 1;
          upload_error_[1] = cloud_result_[i];
        }
      }
      BoardErrorLocked();
      stage_ = kEndFinished;
      return;
    }
    case 4:
      stage_ = rank_upload_ != 0 ? 5 : kEndFinished;
      return;
    case 5:
      if (PollBoardsLocked()) return;
      BoardErrorLocked();
      stage_ = kEndFinished;
      return;
    case 6:
      stage_ = 7;
      return;
    case 7:
      stage_ = kEndFinished;
      return;
    default:
      return;
  }
}

}  // namespace online
