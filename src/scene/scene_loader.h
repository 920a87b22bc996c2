// Public header of src/scene (namespace scene).
// Base of every background loader a scene starts. A scene fills the derived
// loader's request fields, calls Start, polls GetState() (1 = done, -1 = the
// thread could not be created) or IsRunning() each frame while it shows a
// waiting picture, and joins before it uses the results. The process keeps
// the loader started last, and every loader still live, which shutdown joins.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/threading.h"

namespace scene {

class CSceneResourceThread {
 public:
  static constexpr int32_t kTag = 1111;

  CSceneResourceThread() = default;
  // Waits for a running thread: Run must end on its own.
  virtual ~CSceneResourceThread();
  CSceneResourceThread(const CSceneResourceThread&) = delete;
  CSceneResourceThread& operator=(const CSceneResourceThread&) = delete;

  // Joins any earlier thread of this object, then starts Run on a new one.
  // False with state -1 (and no current loader) when the thread could not be
  // created.
  bool Start();
  // Waits for the thread without a time-out and forgets it; clears the
  // process's current loader when it is this one. The state is kept.
  void Join();
  bool IsRunning() const;
  // Waits for the thread to end but keeps it held.
  void Wait();
  // Join, then state 0.
  void Reset();

  // 0 not finished, 1 finished (stored by Run), -1 not started.
  int32_t GetState() const { return state_.load(std::memory_order_acquire); }
  int32_t GetTag() const { return tag_; }
  uint32_t GetThreadId() const { return threadId_; }

 protected:
  // The loading work. It stores state 1 through SetDone once its results are
  // in place, whether or not the work succeeded.
  virtual int32_t Run() = 0;
  void SetDone() { state_.store(1, std::memory_order_release); }

 private:
  const int32_t tag_ = kTag;
  std::atomic<int32_t> state_{0};
  vrk::Thread thread_;
  uint32_t threadId_ = 0;
  CSceneResourceThread* self_ = nullptr;
};

// The loader started last, or null.
CSceneResourceThread* GetCurrentSceneLoader();
// Joins the loader started last, if any; always 1.
int32_t JoinCurrentSceneLoader();
// Joins every loader whose thread was started and not joined yet; the
// number joined.
int32_t JoinLiveSceneLoaders();

// Test seam: when set, thread creation fails as if the system refused it.
void SceneLoader_SetFailThreadCreation(bool fail);

}  // namespace scene
