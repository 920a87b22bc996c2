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
  return frame;
}

void ApplySceneChange(const SceneChange& change) {
  if (change.Stays()) return;
  g_SceneControl.scene_no = change.Scene();
  core::SceneEntryCode = change.EntryCode();
  if (change.FromReplayMenu()) g_SceneWords.replay_viewer_from_menu = 1;
}

// The input is read before the step and the change stored after it, where
// a scene reading the pads at its start and storing its change at its end
// did both: the frame runs the same.
int32_t InputScene::Update() {
  ApplySceneChange(Step(ReadMenuInput()));
  return 1;
}

}  // namespace scene
