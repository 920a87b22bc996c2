// src/menus (namespace menus): the start-up scene (scene 2), the first
// scene of a run. It finishes the game's start behind the now-loading
// overlay: a loader thread reads what the rest of the start needs (the
// content catalogue's text, the boot logo list, the movie list, the colour
// edit information and the move list files) while the game thread keeps
// drawing; the catalogue is then built behind its dialog, the move lists
// are parsed, and the scene hands over to the boot sequence (scene 10), or
// to the language reload (scene 41) when the configured language is not
// the storefront client's.
//
// The shell has loaded the game's tables (characters, stages, the battle
// scripts) and the system save data before the first scene; this scene
// checks the replay store (save/replay_store_flow.h) and, when it cannot be
// read, asks the player what to do before the boot sequence.
//
// Threads: the loader runs one job at a time; the game thread only starts
// it, polls it and joins it, and touches nothing the job fills before the
// join.
#pragma once

#include <cstdint>
#include <memory>

#include "scene/scene_loader.h"
#include "scene/scene_object.h"
#include "scene/scene_step.h"

namespace save {
class ReplayStoreFlow;
}

namespace menus {

enum WakeupJob : int32_t {
  kWakeupJobInit = 0,          // the start's file reading
  kWakeupJobVoiceProfile = 1,  // the system voice of the active user
  kWakeupJobCommandLists = 2,  // the move lists' first step
};

class CWakeupResourceThread : public scene::CSceneResourceThread {
 public:
  ~CWakeupResourceThread() override { Join(); }
  int32_t job = kWakeupJobInit;
  // After the join: the move lists' second step when the job was 2.
  int32_t FinishJob();
  // The job's work on the calling thread (Run's body, without the done
  // mark).
  int32_t RunInline();

 protected:
  int32_t Run() override;
};

struct WakeupSceneState {
  int32_t state = 1;  // 1, 2, 6..13; 0 finished
  int32_t frame_counter = 0;
  int32_t first_load = 0;
  int32_t load_result = 0;  // 1 done, -1 the loader failed
  int32_t released = 0;
  // Whether the move lists' first step ran since their last second step:
  // the second step follows a first one only.
  int32_t command_files_read = 0;
  // The current job ran on the game thread: no loader thread could start.
  int32_t ran_inline = 0;
};
WakeupSceneState& GetWakeupSceneState();
CWakeupResourceThread& WakeupLoader();

// What the start asks of the screens above the menus once job 0 was
// joined (the colour edit information with the custom colours' defaults),
// handed to the scene at construction.
class WakeupSceneHost {
 public:
  virtual ~WakeupSceneHost() = default;
  virtual void FinishFirstLoad() = 0;
};

// What the loader's job 0 does (the start's file reading) and the game
// thread's follow-up once it is joined; both are plain functions so that a
// test can run them without the scene.
void WakeupScene_ReadStartFiles();
int32_t WakeupScene_FinishFirstLoad(WakeupSceneHost& host);

void WakeupScene_Reset();
void WakeupScene_Begin();
// The replay store's start-up check runs through `replay_store`.
void WakeupScene_Step(WakeupSceneHost& host, save::ReplayStoreFlow& replay_store);
void WakeupScene_Draw(const save::ReplayStoreFlow& replay_store);
bool WakeupScene_IsDone();
void WakeupScene_Release();
int32_t WakeupScene_IsReleased();
// One frame; once the start is done, hands back the boot sequence, or the
// language reload when the storefront's language is not the one set.
scene::SceneChange WakeupScene_Frame(WakeupSceneHost& host, save::ReplayStoreFlow& replay_store);

// The scene object the shell registers for scene 2, built with its host
// and the replay store it checks (both must outlive it).
std::unique_ptr<scene::InputScene> MakeWakeupScene(WakeupSceneHost& host, save::ReplayStoreFlow& replay_store);

}  // namespace menus
