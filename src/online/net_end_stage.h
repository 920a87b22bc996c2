// Public header of src/online (namespace online): the end of an online
// match and the uploads that follow it.
//
// When a match is over both machines confirm the end to each other (an END
// request each way, answered with a confirmation); then this machine writes
// the outcome: the two cloud match counters with the match-in-progress
// variable cleared, the player's record as its cloud data, and, after a
// rank match, the leaderboards. The stage always comes to its end (8): an
// opponent that never confirms is given two requests, grade x 2 frames
// apart, and a failed upload is not retried; the first failure's index
// (1 .. 2 cloud, 3 .. 9 boards) and result stay for the result screens.
// Without a match-start record nothing is uploaded: a match that was never
// recorded as begun must not be counted as played.
//
// The game thread steps it once a frame; the receive thread reports the
// opponent's END request and confirmation (OnEndExchange), under the
// stage's own lock, which the game thread's step holds too.
#pragma once

#include <cstdint>
#include <mutex>

namespace online {

class NetworkServices;
class OnlineStanding;

// What the end stage sends and clears on the packet layer.
class NetEndStageLink {
 public:
  virtual ~NetEndStageLink() = default;
  // One END request to the opponent.
  virtual void SendEndRequest() = 0;
  // The session's link ends: its queue emptied, the bulk transfer reset.
  virtual void EndLinkQueues() = 0;
};

inline constexpr int32_t kEndUploadStatuses = 9;
// Upload statuses.
enum : int32_t { kUploadNone = 0, kUploadRunning = 1, kUploadDone = 2, kUploadFailed = -1 };
// Stages.
enum : int32_t {
  kEndIdle = 0,
  kEndRequesting = 1,
  kEndReadyToUpload = 2,
  kEndUploading = 3,
  kEndFinished = 8,
};

class NetEndStage {
 public:
  NetEndStage(NetworkServices& services, OnlineStanding& standing, NetEndStageLink& link);
  NetEndStage(const NetEndStage&) = delete;
  NetEndStage& operator=(const NetEndStage&) = delete;

  // Only from stage 0: the first END request; the opponent's grade spaces
  // the requests (grade x 2 frames).
  void Begin(int32_t grade);
  // The link ends; from stage 0 the uploads start at once.
  void Finish();
  // To stage 2 (the uploads) unless they already run.
  void ToUploads();
  // The receive thread: 0 the opponent asked to end, 1 it confirmed ours.
  void OnEndExchange(int32_t confirmation);
  // The opponent's battle still runs: the wait for its confirmation
  // starts again.
  void OnEndRefused();
  // Whether an END request from the opponent is answered as accepted (not
  // while this machine's battle still runs).
  bool AcceptsEndRequest() const;
  void Update();
  // The per-match reset.
  void Clear();

  // A match-start record was written (the uploads need it).
  void set_match_recorded(bool recorded);
  void set_rank_upload(bool on);
  void set_battle_running(bool on);

  bool IsEndExchangeDone() const { return stage() > kEndReadyToUpload; }
  bool IsEndStageDone() const { return stage() > 7; }
  void Skip();
  void SkipToBoards();
  void BoardsOnly();
  int32_t CountRunningUploads() const;

  int32_t stage() const;
  int32_t upload_status(int32_t i) const;
  int32_t upload_error_index() const;
  int32_t upload_error_result() const;
  int32_t requests_sent() const;

 private:
  void ToUploadsLocked();
  void StartUploadsLocked();
  void PendingCheckLocked();
  // True while a board upload runs.
  bool PollBoardsLocked();
  void BoardErrorLocked();
  int32_t CountRunningLocked() const;

  NetworkServices& services_;
  OnlineStanding& standing_;
  NetEndStageLink& link_;
  mutable std::mutex mutex_;
  int32_t stage_ = kEndIdle;
  uint8_t battle_running_ = 0;
  uint8_t end_confirmed_ = 0;
  uint8_t end_requested_ = 0;
  int32_t upload_status_[kEndUploadStatuses] = {};
  int32_t upload_error_[2] = {0, 0};
  int32_t cloud_result_[2] = {0, 0};
  uint8_t rank_upload_ = 0;
  uint8_t extra_pending_ = 0;
  bool match_recorded_ = false;
  int32_t grade_ = 0;
  int32_t timer_ = 0;
  int32_t retries_ = 0;
  int32_t requests_sent_ = 0;
};

}  // namespace online
