// Public header of src/options (namespace options): the options scene (22)
// and the option pages other screens open over themselves.
//
// The scene shows a list of ten entries over the menu backdrop; decide on
// an entry opens its page (options/option_pages.h) zoomed over the list,
// cancel or the last entry fades out to the main menu (or, after a
// language change, to the language reload). What the pages change is in
// the save data's options block at once; ApplySettings copies it into the
// live game every frame the scene runs: the battle rules the next battle
// starts with and the sound volumes. The dispatcher writes the record files
// when the scene is left, and the main menu saves what is pending when
// autosave is on (nothing reaches the disk before that or the system
// page's own save).
//
// Direct mode: another screen opens one page without the list (Init), then
// calls Update, ApplySettings and Draw every frame until IsFinished, reads
// IsApplied (the page was left through its confirm item) and calls
// Release. The main menu opens the versus rule pages (kinds 10, 11, 12)
// this way before a versus mode. Game thread only.
#pragma once

#include <cstdint>

#include "scene/scene_step.h"

namespace save {
class SysDataSaveFlow;
namespace sysdata {
struct SysSaveData;
}  // namespace sysdata
}  // namespace save

namespace options {

class COptionCSComponent;

struct COptionCS {
  // The scene, on the settings of `sysdata`; its system page saves through
  // `save_flow`.
  static void Enter(save::SysDataSaveFlow& save_flow, save::sysdata::SysSaveData& sysdata);
  // One frame with its scene change stored (a page opened from another
  // screen runs so): -1 on the frame the scene hands over to another
  // scene, else 0.
  static int32_t Update();
  // One frame; hands back the scene the options leave to (the main menu,
  // or the language reload after the language changed), else Stay.
  static scene::SceneChange Step();
  static void Draw();
  static void Release();
  // Direct mode: the page edits the settings of `sysdata`.
  static void Init(int32_t kind, int32_t priority, save::sysdata::SysSaveData& sysdata);
  static bool IsFinished();
  static bool IsApplied();
  static int32_t GetOpenPage();
  // The scene state (0 load, 1 loaded, 2 fade-in, 3 list, 4 page, 6 leaving,
  // 7 direct page closed); -1 when nothing is open.
  static int32_t State();
  static int32_t ListCursor();
  static COptionCSComponent* Page();
  // The window request the display page made this frame (full-screen mode,
  // resolution, vertical sync, antialiasing), handed over once: the frame
  // loop gives it to the window, which applies it between frames. False
  // when there is none.
  static bool TakeDisplayRequest(int32_t request[4]);

  // The options block of `sysdata` into the live game: the battle rules (CPU level,
  // rounds to win and round time of single play and versus), the sound
  // percentages (master, music, effects, voices) with the volumes they
  // give, the key guide, the button pictures and the second keyboard
  // player; and the saved setting records. Values the game never writes are
  // taken as the defaults. Cheap when nothing changed.
  static void ApplySettings(const save::sysdata::SysSaveData& sysdata);
};

// The scene object the shell builds and registers for scene 22.
// Its list and pages read their pads themselves: the step leaves the
// frame's menu input aside.
// The title sheet a list entry's page is given (scene/sys_window.h's
// sheets): the display page its own, the replay page the second, every
// other page the first.
int32_t OptionTitleSheetFor(int32_t kind);

class COptionsScene : public scene::InputScene {
 public:
  COptionsScene(save::SysDataSaveFlow& save_flow, save::sysdata::SysSaveData& sysdata)
      : save_flow_(save_flow), sysdata_(sysdata) {}
  void Enter() override { COptionCS::Enter(save_flow_, sysdata_); }
  // What a page changed takes hold the frame it changes, so a volume is
  // heard on the music already playing.
  scene::SceneChange Step(const scene::MenuInput& /*input*/) override {
    const scene::SceneChange change = COptionCS::Step();
    COptionCS::ApplySettings(sysdata_);
    return change;
  }
  void Draw() override { COptionCS::Draw(); }
  void Release() override { COptionCS::Release(); }

 private:
  save::SysDataSaveFlow& save_flow_;
  save::sysdata::SysSaveData& sysdata_;
};

}  // namespace options
