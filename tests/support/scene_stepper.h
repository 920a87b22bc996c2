// Runs a scene object's frames in a test the way the dispatcher runs them:
// the pads held for the frame, the frame's pad step, the menu input read
// once, one step, and the change the step hands back. A scene built with a
// context (scene_context_fixture.h) and stepped here is checked from what it
// returns; the stepper fails the test when a scene stores the scene number
// itself instead.
//
//   test_support::SceneContextFixture ctx;
//   MyScene scene(ctx.context);
//   test_support::SceneStepper run(scene);
//   run.Idle(30);                                   // the scene fades in
//   EXPECT_EQ(run.Tap(0, test_support::kDecide), scene::SceneChange::Enter(...));
//
// Scenes that take their input only from the value can be stepped with
// built values (`MenuDecide`, `MenuEnter`) and no pad at all. Game thread;
// the stepper clears the scripted pads it set when it goes.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <thread>

#include "input/pad_input.h"
#include "scene/scene_control.h"
#include "scene/scene_step.h"

namespace test_support {

// The buttons the menus decide and cancel with under the default button
// roles (the pads' decide and cancel masks).
inline constexpr uint32_t kDecide = 1u << input::kPadFaceA;
inline constexpr uint32_t kCancel = 1u << input::kPadFaceB;
inline constexpr uint32_t kStart = 1u << input::kPadStart;

// One pad as held for a frame: a numeric-keypad direction (5 neutral) and
// its buttons (bit n = pad button n). Pads not named rest.
struct PadHold {
  int32_t pad = 0;
  int32_t direction = 5;
  uint32_t buttons = 0;
};

// Menu input values built without a pad: `pad` pushes decide (or cancel),
// read as the dispatcher reads it (the pads together and the deciding pad
// too), or enters a direction this frame.
inline scene::MenuInput MenuDecide(int32_t pad = 0) {
  scene::MenuInput in;
  in.pad[pad].decide = true;
  in.all.decide = true;
  in.deciding_pad = pad;
  return in;
}
inline scene::MenuInput MenuCancel(int32_t pad = 0) {
  scene::MenuInput in;
  in.pad[pad].cancel = true;
  in.all.cancel = true;
  return in;
}
inline scene::MenuInput MenuEnter(int32_t pad, uint8_t direction) {
  scene::MenuInput in;
  in.pad[pad].direction = in.pad[pad].entered = direction;
  in.all.direction = in.all.entered = direction;
  return in;
}

class SceneStepper {
 public:
  // `pause` waits after each frame that stays, for scenes whose loaders
  // run on threads of their own.
  explicit SceneStepper(scene::InputScene& scene, std::chrono::microseconds pause = std::chrono::microseconds(0))
      : scene_(scene), pause_(pause) {}
  ~SceneStepper() { input::ClearScriptedPads(); }
  SceneStepper(const SceneStepper&) = delete;
  SceneStepper& operator=(const SceneStepper&) = delete;

  // One frame with `held` held (a button held on from the frame before
  // stays held, not pushed again).
  scene::SceneChange Frame(std::initializer_list<PadHold> held = {}) {
    for (int32_t pad = 0; pad < scene::kMenuPads; ++pad) input::SetScriptedPad(pad, 5, 0);
    for (const PadHold& h : held) input::SetScriptedPad(h.pad, h.direction, h.buttons);
    input::UpdatePadInputsStep(1);
    return StepWith(scene::ReadMenuInput());
  }
  // One frame from a built value; the pads are left as they are.
  scene::SceneChange Frame(const scene::MenuInput& input) { return StepWith(input); }

  // `frames` frames with every pad at rest; the first change handed back
  // ends them early (Stay when none came).
  scene::SceneChange Idle(int32_t frames) {
    for (int32_t i = 0; i < frames; ++i) {
      const scene::SceneChange change = Frame();
      if (!change.Stays()) return change;
    }
    return scene::SceneChange::Stay();
  }

  // Pushes `buttons` (and `direction`) on `pad` afresh every other frame
  // until the scene hands back a change or `max_frames` have run (Stay
  // then).
  scene::SceneChange Tap(int32_t pad, uint32_t buttons, int32_t max_frames = 600, int32_t direction = 5) {
    for (int32_t i = 0; i < max_frames; ++i) {
      const scene::SceneChange change = i % 2 == 1 ? Frame({PadHold{pad, direction, buttons}}) : Frame();
      if (!change.Stays()) return change;
    }
    return scene::SceneChange::Stay();
  }

  // Frames stepped so far.
  int32_t frames() const { return frames_; }

 private:
  scene::SceneChange StepWith(const scene::MenuInput& input) {
    const int32_t scene_no = scene::g_SceneControl.scene_no;
    const scene::SceneChange change = scene_.Step(input);
    ++frames_;
    if (scene::g_SceneControl.scene_no != scene_no) {
      ADD_FAILURE() << "frame " << frames_ << ": the scene stored scene number " << scene::g_SceneControl.scene_no
                    << " itself instead of handing its change back";
    }
    if (change.Stays() && pause_.count() > 0) std::this_thread::sleep_for(pause_);
    return change;
  }

  scene::InputScene& scene_;
  std::chrono::microseconds pause_;
  int32_t frames_ = 0;
};

}  // namespace test_support
