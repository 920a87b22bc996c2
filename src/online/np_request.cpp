/*
 * Runs each request's work on its own thread while the owner polls from the game thread. The two
 * sides meet in three atomics: the result, the cancel mark and the running mark. Stopping always
 * sets the cancel mark and then joins, so results and buffers are touched only after the worker
 * has gone. The slot table owns requests by raw pointer and passes start, poll and result calls on
 * to them.
 */
#include "online/np_request.h"

#include <chrono>

#include "online/online_layer.h"

namespace online {

CNpCppWebApiBase::CNpCppWebApiBase() = default;

// The derived part is already destroyed here, so derived destructors must have stopped the worker
// themselves; this stop comes too late to protect an Execute still running.
CNpCppWebApiBase::~CNpCppWebApiBase() {
  StopWorker();
  context_ = nullptr;
}

void CNpCppWebApiBase::RunRequestWorker(CNpCppWebApiBase* request) {
  request->Execute();
  // Cleared after Execute returns, so a poll that sees false also sees everything the worker
  // wrote.
  request->running_.store(false);
}

bool CNpCppWebApiBase::Start(OnlineLayer* context) {
  result_.store(kNpNone);
  // Start clears the budget, so set_poll_budget has to be called after it.
  poll_budget_ = 0;
  context_ = context;
  // The context is tested first, so a missing one refuses the request before Validate can set the
  // busy mark.
  if (context == nullptr || !Validate()) {
    result_.store(kNpRefused);
    return false;
  }
  if (!worker_.joinable()) {
    cancel_.store(false);
    // Set before the thread exists, so an immediate poll does not take the request for finished.
    running_.store(true);
    worker_closed_ = false;
    try {
      worker_ = std::thread(RunRequestWorker, this);
    } catch (const std::system_error&) {
      // No thread: the request reads as finished with nothing set.
      running_.store(false);
      worker_closed_ = true;
    }
  }
  return true;
}

bool CNpCppWebApiBase::IsRunning() const { return worker_.joinable() && !worker_closed_ && running_.load(); }

bool CNpCppWebApiBase::Poll() {
  if (!worker_.joinable()) return false;
  if (IsRunning()) {
    // With a budget of 3, two polls of a running request answer true and the third cancels it. A
    // budget of 0 is never counted down.
    if (poll_budget_ > 0 && --poll_budget_ == 0) {
      Cancel();
      return false;
    }
    return true;
  }
  // The worker has ended: its thread is reclaimed at once.
  StopWorker();
  return false;
}

void CNpCppWebApiBase::StopWorker() {
  if (!worker_.joinable()) return;
  // A thread cannot join itself, so a call from the worker returns without even setting the cancel
  // mark.
  if (worker_.get_id() == std::this_thread::get_id()) return;
  cancel_.store(true);
  worker_.join();
  worker_closed_ = true;
}

void CNpCppWebApiBase::OnCancel() { StopWorker(); }

void CNpCppWebApiBase::Cancel() {
  OnCancel();
  StopWorker();
  // Stored after the join, so a late result from the worker cannot replace it. A result that was
  // already finished is overwritten too.
  result_.store(kNpCancelled);
}

void CNpCppWebApiBase::Terminate() {
  Cancel();
  ReleaseResult();
  context_ = nullptr;
  result_.store(kNpNone);
}

bool CNpCppWebApiBase::MapResult(int64_t code, int32_t fallback) {
  int32_t mapped = 0;
  // Only the low 32 bits are compared, so a code matches whether or not it was sign-extended; -4
  // becomes 0xFFFFFFFC.
  switch (static_cast<uint32_t>(code)) {
    case 0x8222100Du: mapped = kNpServiceError88; break;
    case 0x8222109Du:
    case 0x8222A09Du:
    case 0x8222F09Du:
    case 0x8223009Du: mapped = kNpServiceError89; break;
    case 0x82221402u: mapped = kNpServiceError84; break;
    case 0x82221407u: mapped = kNpServiceError87; break;
    case 0x82221429u: mapped = kNpServiceError86; break;
    case 0x82221430u: mapped = kNpServiceError85; break;
    case 0x8222F404u: mapped = kNpMapped2; break;
    case 0x8222F407u: mapped = kNpMapped3; break;
    case 0x82230402u: mapped = kNpMapped1; break;
    case 0xFFFFFFFCu:  // -4: the connection is gone
      mapped = kNpConnectionLost;
      if (context_ != nullptr) context_->MarkConnectionLost();
      break;
    case 0xFFFFFFFDu:
    case 0xFFFFFFFEu: mapped = kNpCancelled; break;
    default:
      result_.store(fallback);
      return false;
  }
  result_.store(mapped);
  return true;
}

// The condition is tested before the cancel mark and the limits, so work that is done wins over
// both. With max_checks 3 it is tested four times with three sleeps between. Without a context the
// time-out is 0, which leaves a single test.
CNpCppWebApiBase::WaitEnd CNpCppWebApiBase::WaitFor(const std::function<bool()>& done, int32_t max_checks) {
  using Clock = std::chrono::steady_clock;
  const int32_t timeout_ms = context_ != nullptr ? context_->wait_timeout_ms() : 0;
  const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
  for (int32_t checks = 0;; ++checks) {
    if (done()) return WaitEnd::kDone;
    if (cancel_.load()) return WaitEnd::kCancelled;
    if ((max_checks > 0 && checks >= max_checks) || Clock::now() >= end) return WaitEnd::kTimedOut;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

bool CNpCppWebApiBase::WaitOrFail(const std::function<bool()>& done) {
  const WaitEnd end = WaitFor(done);
  // A cancelled wait stores nothing, because Cancel sets the result itself after the join.
  if (end == WaitEnd::kTimedOut) result_.store(kNpCallFailed);
  return end == WaitEnd::kDone;
}

bool CNpCppWebApiBase::Nap(int32_t ms) {
  for (int32_t left = ms; left > 0; left -= 10) {
    if (cancel_.load()) return false;
    // The last step is shortened: 25 ms is slept as 10, 10 and 5.
    std::this_thread::sleep_for(std::chrono::milliseconds(left < 10 ? left : 10));
  }
  return !cancel_.load();
}

// ---- The slot table ----

void CNpRequestSlotTable::Reset() {
  context_ = nullptr;
  tag = 0;
  for (Slot& s : slots_) s = Slot{};
}

void CNpRequestSlotTable::ReleaseSlot(int32_t i) {
  if (!InRange(i) || slots_[i].request == nullptr) return;
  // Terminate joins the worker while the derived object is still whole; only then may it be
  // deleted.
  slots_[i].request->Terminate();
  delete slots_[i].request;
  slots_[i] = Slot{};
}

void CNpRequestSlotTable::ClearSlot(int32_t i) {
  if (InRange(i)) slots_[i] = Slot{};
}

void CNpRequestSlotTable::ReleaseAll() {
  for (int32_t i = 0; i < kSlots; ++i) ReleaseSlot(i);
  // Later starts are refused until set_context gives the table a layer again.
  context_ = nullptr;
}

bool CNpRequestSlotTable::StartSlot(int32_t i) {
  return InRange(i) && slots_[i].request != nullptr && slots_[i].request->Start(context_);
}

// An empty slot answers false just like a finished one; SlotRequest tells them apart.
bool CNpRequestSlotTable::PollSlot(int32_t i) {
  return InRange(i) && slots_[i].request != nullptr && slots_[i].request->Poll();
}

int32_t CNpRequestSlotTable::SlotResult(int32_t i) const {
  return InRange(i) && slots_[i].request != nullptr ? slots_[i].request->result() : kNpNone;
}

CNpCppWebApiBase* CNpRequestSlotTable::SlotRequest(int32_t i) const {
  return InRange(i) ? slots_[i].request : nullptr;
}

int32_t CNpRequestSlotTable::SlotKind(int32_t i) const { return InRange(i) ? slots_[i].kind : 0; }

// The request must not be null. The table takes it over even on failure, so the caller must not
// use the pointer after kSlotBusy.
int32_t CNpRequestSlotTable::Put(int32_t i, int32_t kind, CNpCppWebApiBase* request) {
  if (!InRange(i) || slots_[i].request != nullptr) {
    delete request;
    return kSlotBusy;
  }
  request->tag = tag;
  slots_[i] = Slot{kind, request};
  return 0;
}

}  // namespace online
