#include "scene/scene_loader.h"

namespace {

// Read and written on the game thread only.
CSceneResourceThread* g_current_loader = nullptr;
bool g_fail_creation = false;
uint32_t g_next_thread_id = 1;

}  // namespace

CSceneResourceThread::~CSceneResourceThread() {
  // A derived loader's members are already gone here; its own destructor must
  // join first when Run touches them. Joining again is harmless.
  Join();
}

bool CSceneResourceThread::Start() {
  state_.store(0, std::memory_order_release);
  Join();
  threadId_ = static_cast<uint32_t>(tag_);
  g_current_loader = this;
  self_ = this;
  bool started = false;
  if (!g_fail_creation) {
    CSceneResourceThread* self = self_;
    started = thread_.Start([self] { self->Run(); });
  }
  if (started) {
    threadId_ = g_next_thread_id++;
    return true;
  }
  Join();
  state_.store(-1, std::memory_order_release);
  return false;
}

void CSceneResourceThread::Join() {
  thread_.Join();
  threadId_ = 0;
  self_ = nullptr;
  g_current_loader = nullptr;
}

bool CSceneResourceThread::IsRunning() const { return thread_.Held() && !thread_.Finished(); }

void CSceneResourceThread::Wait() { thread_.WaitUntilFinished(); }

void CSceneResourceThread::Reset() {
  Join();
  state_.store(0, std::memory_order_release);
}

CSceneResourceThread* GetCurrentSceneLoader() { return g_current_loader; }

int32_t JoinCurrentSceneLoader() {
  if (g_current_loader != nullptr) g_current_loader->Join();
  return 1;
}

void SceneLoader_SetFailThreadCreation(bool fail) { g_fail_creation = fail; }
