// Public header of src/scene (namespace scene).
// What every scene is built with: the services and records of the run, in
// one record the shell makes once at start-up and hands to each scene
// object's constructor (and to the dispatcher).
//
// A scene takes what it uses from here at construction and keeps the
// references; nothing in it is looked up through a process-wide setter. The
// frame's menu input is the dispatcher's to store: it reads the pads once
// per frame for the scene that runs, and a scene reads `input` or the value
// handed to its step, never the pads. A test builds a context from its own
// session record and fakes of the provider interfaces. Game thread only.
//
// The run's two save flows belong to the save layer above this one: the
// context only carries them (the scene framework never calls them), so
// that the one instance of each reaches every screen that saves.
#pragma once

#include "audio/se_manager.h"
#include "scene/game_session.h"
#include "scene/scene_procedures.h"
#include "scene/scene_step.h"

namespace save {
class ReplayStoreFlow;
class SysDataSaveFlow;
namespace sysdata {
struct SysSaveData;
}  // namespace sysdata
}  // namespace save

namespace scene {

struct SceneContext {
  // The words the flow keeps between scenes.
  GameSession& session;
  // The save data and the online session, as the dispatcher and the scenes
  // reach them.
  SceneSaveProvider& save;
  // The system data's live record: the one the save flow reads into and
  // writes from, handed to every screen that reads or changes a saved word.
  save::sysdata::SysSaveData& sysdata;
  // The system data's save and load dialogs, and the replay store's: what
  // the start-up's check finds holds for every later save.
  save::SysDataSaveFlow& save_flow;
  save::ReplayStoreFlow& replay_store;
  SceneSessionProvider& online;
  // What only the dispatcher calls: the training's side timers, the test
  // menu's flow, the system screens.
  SceneSideTimerProvider& side_timers;
  SceneFlowProvider& flow;
  SceneSystemScreensProvider& system_screens;
  // The effects and voices.
  audio::CSoundEffect_Manager& sound;
  // The frame's menu input (the dispatcher stores it).
  MenuInput input{};
};

}  // namespace scene
