// Public header of src/core (namespace core).
// CThread: the small thread record that loaders, screens and network workers
// embed to run one piece of work and poll, frame by frame, whether it ended.
// One owner thread calls its operations; the routine must not touch it.
#pragma once

#include <cstdint>

#include "platform/threading.h"

namespace core {

class CThread {
 public:
  using Routine = uint32_t (*)(void* argument);

  CThread() = default;
  ~CThread();  // lets a still-running thread go on alone, as Close does
  CThread(const CThread&) = delete;
  CThread& operator=(const CThread&) = delete;

  // False when a thread is held or there is no routine. A non-null routine or
  // argument replaces the stored one.
  bool Start(Routine routine, void* argument);
  // Stores the routine only while no thread is held.
  void SetRoutine(Routine routine);
  // -1 no thread held; 0 the thread has ended; 1 still running.
  int Poll() const;
  // Waits for the thread to end when one is held.
  void Wait();
  // Drops the thread (a running one keeps running) and clears the argument
  // and the thread id; the routine stays for a later Start.
  void Close();

  uint32_t ThreadId() const { return thread_id_; }

 private:
  vrk::Thread thread_;
  uint32_t thread_id_ = 0;
  Routine routine_ = nullptr;
  void* argument_ = nullptr;
};

}  // namespace core
