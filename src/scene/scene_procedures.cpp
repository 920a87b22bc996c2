#include "scene/scene_procedures.h"

#include "scene/scene_control.h"

SceneProcedures g_SceneProcedures;

void ClearSceneProcedures() { g_SceneProcedures = SceneProcedures{}; }

void IdleStartUpScene_Update() {
  if (SceneEntryCode != 0) {
    // Nothing to load yet: the loader counts as joined from the start, so a
    // shutdown here has nothing to wait for.
    g_SceneWords.startup_loader_joined = 1;
    SceneEntryCode = 0;
  }
}

void InstallBuiltInScenes() {
  if (!g_SceneProcedures.StartUpScene_Update) {
    g_SceneProcedures.StartUpScene_Update = IdleStartUpScene_Update;
  }
}
