// src/menus (namespace menus): the system settings and information screen
// (scene 21), which the mode dispatch's "Option" entry opens.
//
// A plain screen in the system font: the clock, the play time and counts,
// and twenty operator settings edited in place in the live setting records
// (game settings, their extension, the sound settings). The rules and
// volumes that the options also keep (difficulty, rounds, round time,
// master, music, effect and voice volumes) are written through the options'
// block as well, so the two stay one and the live game follows at once.
// Only Default, Exit and the two display switches write files; cancel keeps
// the edits in memory. Exit also reads the battle rules and vectors again
// (a file that does not load leaves those in force). Left and right change the item under the cursor,
// up and down move with wrap-around. The cursor and the frame count are the
// dispatcher's two words of the scene, which it clears on entry. Game
// thread only.
#pragma once

#include <cstdint>
#include <string>

#include "scene/scene_object.h"

namespace save::sysdata {
struct SysSaveData;
}  // namespace save::sysdata

namespace menus {

inline constexpr int32_t kSystemSettingItems = 20;

// The label of an item, "" outside 0..19.
const char* SystemSettingLabel(int32_t item);
// The value an item shows ("" for the two actions); a bar item its percent.
// The options' copies of the rules and volumes are those of `data`.
std::string SystemSettingValueText(const save::sysdata::SysSaveData& data, int32_t item);
// What the edits would do to an item's value: a step of +1 (right) or -1
// (left), clamped (or toggled) as the item's kind says. Exposed for tests.
void SystemSetting_Change(save::sysdata::SysSaveData& data, int32_t item, int32_t step);
// Default: the rules and display values back to the game's defaults, the
// sound settings reset; the records are written.
void SystemSetting_Defaults(save::sysdata::SysSaveData& data);

// The scene object the shell builds and registers for scene 21.
// Its edits of the options' copies go into `sysdata`.
class CSystemSettingScene : public scene::SceneObject {
 public:
  explicit CSystemSettingScene(save::sysdata::SysSaveData& sysdata) : sysdata_(sysdata) {}
  // One frame of drawing and input; -1 when the screen is to be left.
  int32_t Update() override;

 private:
  save::sysdata::SysSaveData& sysdata_;
};


}  // namespace menus
