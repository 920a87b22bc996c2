// Public header of src/online (namespace online): the online requests.
//
// Every online operation that may take longer than a frame (lobbies, lobby
// data, boards, cloud files) is a request object. The owner, on the game
// thread, constructs it, fills its parameters, starts it with the online
// layer as its context, polls it once a frame until Poll() answers false,
// reads result() and the result fields, then terminates and deletes it.
// Execute runs on a worker thread of the request's own and waits for the
// storefront's call results, which arrive on the game thread inside the
// callback run; so the owner keeps running the callbacks while it polls.
//
// Cancel and Terminate stop the worker and wait for it: every wait inside
// Execute checks the cancel mark each 10 ms, so a cancel returns within one
// wait step (or one storefront call), and a request is never deleted, nor
// its buffers freed, while its worker runs. Every wait is bounded by the
// layer's wait time-out: a call that never answers ends the request with
// kNpCallFailed.
//
// CNpRequestSlotTable: up to eight requests owned by one manager, each
// slot with a kind chosen by the owner.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace online {

class OnlineLayer;

// Request results (result()).
enum NpResult : int32_t {
  kNpNone = -1,           // not finished, or the request sets nothing
  kNpOk = 0,
  kNpMapped1 = 1,         // service codes mapped to 1..3
  kNpMapped2 = 2,
  kNpMapped3 = 3,
  kNpCancelled = -2,
  kNpRankingCancelled = 4,  // a ranking request saw its own cancel
  kNpServiceError84 = -9984,
  kNpServiceError85 = -9985,
  kNpServiceError86 = -9986,
  kNpServiceError87 = -9987,
  kNpServiceError88 = -9988,
  kNpServiceError89 = -9989,
  kNpConnectionLost = -9990,
  kNpCloudOffForApp = -9981,
  kNpCloudOffForAccount = -9982,
  kNpDataTooLong = -9991,
  kNpMissingData = -9993,   // no ping location, lobby data missing or inconsistent
  kNpBoardFailed = -9994,
  kNpStorageFailed = -9997,
  kNpCallFailed = -9999,    // a storefront call failed, a parameter was unusable, or a wait timed out
  kNpRefused = -10000,      // Start refused (no context, Validate failed)
};


class CNpCppWebApiBase {
 public:
  CNpCppWebApiBase();
  virtual ~CNpCppWebApiBase();
  CNpCppWebApiBase(const CNpCppWebApiBase&) = delete;
  CNpCppWebApiBase& operator=(const CNpCppWebApiBase&) = delete;

  // Refused (result kNpRefused, no thread) without a context or when
  // Validate fails; a request that already has a worker starts no second.
  bool Start(OnlineLayer* context);
  // True while the worker runs; counts the poll budget down and cancels
  // the request when it is spent.
  bool Poll();
  bool IsRunning() const;
  // Stops the worker and waits for it; result kNpCancelled.
  void Cancel();
  // Cancel, ReleaseResult, then idle again (no context, result kNpNone).
  void Terminate();
  // Stores the result of a service error code; a code not in the table
  // stores fallback and answers false. -4 also marks the connection lost.
  bool MapResult(int64_t code, int32_t fallback);

  int32_t result() const { return result_.load(); }
  OnlineLayer* context() const { return context_; }
  int32_t tag = 0;
  // Polls after which a running request cancels itself; 0 none.
  void set_poll_budget(int32_t polls) { poll_budget_ = polls; }

 protected:
  // Parameters present and in range, request not busy; sets the busy mark.
  virtual bool Validate() = 0;
  // OnCancel, then frees what the request owns and clears the busy mark.
  virtual void ReleaseResult() = 0;
  virtual void OnCancel();
  // The work, on the worker thread; ends by setting the result.
  virtual void Execute() = 0;

  void SetResult(int32_t value) { result_.store(value); }
  bool Cancelled() const { return cancel_.load(); }
  OnlineLayer& layer() const { return *context_; }

  enum class WaitEnd { kDone, kCancelled, kTimedOut };
  // Checks done every 10 ms until it holds, the request is cancelled or the
  // layer's wait time-out passes (max_checks > 0 bounds it further).
  WaitEnd WaitFor(const std::function<bool()>& done, int32_t max_checks = 0);
  // WaitFor, and on a time-out the result kNpCallFailed; true when done.
  bool WaitOrFail(const std::function<bool()>& done);
  // Sleeps ms unless cancelled first; false when cancelled.
  bool Nap(int32_t ms);

  // Waits for the worker to end (a no-op on the worker itself). Derived
  // destructors call it (through ReleaseResult) before freeing anything
  // the worker may use.
  void StopWorker();

  // The busy mark Validate sets and ReleaseResult clears.
  bool busy_ = false;

 private:
  static void RunRequestWorker(CNpCppWebApiBase* request);

  OnlineLayer* context_ = nullptr;
  std::atomic<int32_t> result_{kNpNone};
  std::atomic<bool> cancel_{false};
  std::atomic<bool> running_{false};
  std::thread worker_;
  bool worker_closed_ = true;
  int32_t poll_budget_ = 0;
};

class CNpRequestSlotTable {
 public:
  static constexpr int32_t kSlots = 8;
  static constexpr int32_t kSlotBusy = -1000;
  // Kinds of the cloud requests this table creates.
  static constexpr int32_t kKindGetDataThenDownload = 3;
  static constexpr int32_t kKindGetMultiVariables = 4;
  static constexpr int32_t kKindUploadData = 5;
  static constexpr int32_t kKindSetMultiVariables = 6;

  CNpRequestSlotTable() = default;
  ~CNpRequestSlotTable() { ReleaseAll(); }
  CNpRequestSlotTable(const CNpRequestSlotTable&) = delete;
  CNpRequestSlotTable& operator=(const CNpRequestSlotTable&) = delete;

  void set_context(OnlineLayer* context) { context_ = context; }
  OnlineLayer* context() const { return context_; }
  int32_t tag = 0;

  // Forgets every slot without deleting (the table owns nothing after it).
  void Reset();
  void ReleaseSlot(int32_t i);
  void ClearSlot(int32_t i);
  void ReleaseAll();
  bool StartSlot(int32_t i);
  bool PollSlot(int32_t i);
  int32_t SlotResult(int32_t i) const;
  CNpCppWebApiBase* SlotRequest(int32_t i) const;
  int32_t SlotKind(int32_t i) const;
  // Puts a request the caller made into a free slot (the table owns it
  // from then on): 0, or kSlotBusy and the request deleted.
  int32_t Put(int32_t i, int32_t kind, CNpCppWebApiBase* request);

  int32_t NewGetMultiVariables();
  int32_t NewSetDataInfoThenUploadData(int32_t i);
  int32_t NewSetMultiVariables();

 private:
  static bool InRange(int32_t i) { return i >= 0 && i < kSlots; }
  struct Slot {
    int32_t kind = 0;
    CNpCppWebApiBase* request = nullptr;
  };
  OnlineLayer* context_ = nullptr;
  Slot slots_[kSlots];
};

}  // namespace online
