#include "scene/scene_step.h"

#include "core/mode_words.h"
#include "input/pad_input.h"
#include "scene/scene_control.h"

namespace scene {

MenuInput ReadMenuInput() {
  MenuInput frame;
  for (int32_t pad = 0; pad < kMenuPads; ++pad) {
    input::CPadSnapshot s;
    s.ReadPadPlain(pad);
    MenuPad& p = frame.pad[pad];
    p.direction = input::DirByte(s.dir, 0);
    p.entered = input::DirByte(s.dir, 1);
    p.decide = s.IsDecidePushed(1);
    p.cancel = s.IsCancelPushed(1);
  }
  input::CPadSnapshot all;
  all.ReadAllPads();
  frame.all.direction = input::DirByte(all.dir, 0);
  frame.all.entered = input::DirByte(all.dir, 1);
  frame.all.decide = all.IsDecidePushed(1);
  frame.all.cancel = all.IsCancelPushed(1);
  for (int32_t pad = 0; pad < input::kPadCount && frame.deciding_pad < 0; ++pad)
    if (input::IsPadDecidePushed(pad)) frame.deciding_pad = pad;
  frame.first_button_pad = input::FindPadWithButton0Pushed();
  return frame;
}

// The input is read before the step and the change stored after it, where
// a scene reading the pads at its start and storing its change at its end
// did both: the frame runs the same.
int32_t InputScene::Update() {
  ApplySceneChange(Step(ReadMenuInput()));
  return 1;
}

int32_t LeavingScene::Update() {
  const SceneFrame frame = Step(ReadMenuInput());
  ApplySceneChange(frame.change);
  return frame.leave ? -1 : 0;
}

}  // namespace scene
