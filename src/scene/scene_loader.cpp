#include "scene/scene_loader.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace scene {

namespace {

// Read and written on the game thread only.
CSceneResourceThread* g_current_loader = nullptr;
bool g_fail_creation = false;
uint32_t g_next_thread_id = 1;

// Every loader whose thread has started and not been joined. Shutdown joins
// them all: the loader started last is not the only one that may still be
// filling what the teardown releases.
std::mutex g_live_lock;
std::vector<CSceneResourceThread*> g_live;

void MarkLive(CSceneResourceThread* loader, bool live) {
  std::lock_guard<std::mutex> hold(g_live_lock);
  auto it = std::find(g_live.begin(), g_live.end(), loader);
  if (live && it == g_live.end()) g_live.push_back(loader);
  if (!live && it != g_live.end()) g_live.erase(it);
}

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
    MarkLive(this, true);
    if (vrk::LoadersFinishOnStart()) thread_.WaitUntilFinished();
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
  MarkLive(this, false);
  // Only our own: clearing another loader's place would hide it from the
  // shutdown join while it still runs.
  if (g_current_loader == this) g_current_loader = nullptr;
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

int32_t JoinLiveSceneLoaders() {
  int32_t joined = 0;
  for (;;) {
    CSceneResourceThread* loader = nullptr;
    {
      std::lock_guard<std::mutex> hold(g_live_lock);
      if (g_live.empty()) break;
      loader = g_live.back();
    }
    loader->Join();  // takes itself off the list
    ++joined;
  }
  return joined;
}

void SceneLoader_SetFailThreadCreation(bool fail) { g_fail_creation = fail; }

}  // namespace scene
