#include "core/thread_wrapper.h"

#include <atomic>

namespace core {

namespace {
std::atomic<uint32_t> g_next_thread_id{1};
}

CThread::~CThread() { Close(); }

bool CThread::Start(Routine routine, void* argument) {
  if (thread_.Held()) return false;
  if (routine != nullptr) routine_ = routine;
  if (argument != nullptr) argument_ = argument;
  if (routine_ == nullptr) return false;
  const Routine run = routine_;
  void* arg = argument_;
  // The thread gets copies only: after Close it may outlive this record.
  if (!thread_.Start([run, arg] { run(arg); })) return false;
  thread_id_ = g_next_thread_id.fetch_add(1);
  if (vrk::LoadersFinishOnStart()) thread_.WaitUntilFinished();
  return true;
}

void CThread::SetRoutine(Routine routine) {
  if (!thread_.Held()) routine_ = routine;
}

int CThread::Poll() const {
  if (!thread_.Held()) return -1;
  return thread_.Finished() ? 0 : 1;
}

void CThread::Wait() {
  if (!thread_.Held()) return;
  // Not a join: the record keeps its thread, so Poll says 0 until Close.
  thread_.WaitUntilFinished();
}

void CThread::Close() {
  thread_.Detach();
  argument_ = nullptr;
  thread_id_ = 0;
}

}  // namespace core
