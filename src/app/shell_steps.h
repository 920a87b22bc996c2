// Public header of src/app (namespace scene).
// The shell's own start-up, frame, window and shutdown steps: the ones that
// take several subsystems' calls in a fixed order. The one-call steps are
// written out where they run (game_main.cpp, frame_loop.cpp,
// window_proc.cpp), so each start-up and frame step list reads in one place.
//
// Each step records itself in the step trace (core/step_trace.h) under the
// name tests check the order by.
#pragma once

#include <cstdint>

namespace scene {
struct KeyGuideInputs;
struct SceneContext;
class SceneDispatcher;
}

namespace screens {
class CPadJoinCheck;
}

namespace app {

// ---- Start-up, in the order the shell runs them ----
void LoadSettingsFile();           // with the storefront's account and clock
bool InitializeInputDevices();     // the pads' bindings, then the device manager
void WarmTextHelpers();            // the text helpers' shared buffers
void CreateScreenTargetSet();      // four 1280 x 720 targets and the copy
void LoadPadButtonAssignment();
void LoadColorEditDefaults();      // before any profile is made: a new one holds them
void StartSoundDevice();           // sound device and BGM volume
void InitDrawingFontsAndScenes();  // the non-test block: scenes, dialogs, part animations
void CreatePerFrameDrawList();     // shaders, lists, fonts; the device goes to the game thread
void LoadGameDataTables();         // the second-stage tables (start-up scene's loader)

// ---- The frame and the window ----
// The screens' context of the run: its session record, the providers above
// the scene framework and the run's save flows, made once; the screens that
// save are handed the flows from it.
scene::SceneContext& ScreensContext();
// The run's scene dispatcher, built with the screens' context.
scene::SceneDispatcher& ScreensDispatcher();
// The run's pad join check: the frame checks and steps it, the main menu
// sets its mode.
screens::CPadJoinCheck& ShellPadJoinCheck();
// The frame's key-guide inputs, which the frame loop hands to the guide.
scene::KeyGuideInputs CurrentKeyGuideInputs();
// The keyboard's battle and menu keys from the save data's options into the
// input layer (UpdatePads does it first thing every frame).
void LoadKeyboardKeysFromSave();
void UpdatePads(int update_input);
void SaveWindowPosition();         // PosX, PosY of the settings, unless exclusive

// ---- Shutdown ----
void ReleaseGameSystems();         // the teardown list of the game systems
void ReleaseDirect3D();

}  // namespace app
