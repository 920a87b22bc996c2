/*
 * Holds the current scene number, the entry code and the words passed to the next scene, and
 * changes them together. A change operation only stores values: nothing is started here, and the
 * target scene acts on them when it next runs. Some operations leave a target's word as it was, so
 * an earlier value can carry over.
 */
#include "scene/scene_control.h"

namespace scene {

using namespace core;

SceneControl g_SceneControl;
int32_t PrevSceneNo = scene_no::kNone;
SceneWords g_SceneWords;

void TickSceneClock() {
  if (g_SceneWords.clock_sub_running != 0) ++g_SceneWords.clock_sub;
  ++g_SceneWords.clock_frames;
  // Derived from the whole frame count instead of summed up, so no rounding error builds up; 90
  // frames give 1.5.
  g_SceneWords.clock_seconds = static_cast<float>(g_SceneWords.clock_frames) / 60.0f;
}
int32_t AutoCvcFlag = 0;
int32_t AutoCvcCountdown = 0;
int32_t NetSessionCheckSwitch = 0;

// Leaves SceneEntryCode and g_SceneWords untouched; ResetSceneGlobals covers those too.
void SceneControl::Reset() {
  attract_flag = 0;
  spare_word = 0;
  startup_option = 0;
  title_return = 0;
  scene_no = 1;
}

void SceneControl::ChangeTo(int32_t scene) {
  scene_no = scene;
  SceneEntryCode = 1;
}

void SceneControl::ChangeToBootSequence(bool from_menu) {
  scene_no = scene_no::kBootSequence;
  SceneEntryCode = from_menu ? 129 : 1;
  g_SceneWords.boot_return_from_menu = 1;
}

void SceneControl::ChangeToEnding(uint8_t kind_flag) {
  scene_no = scene_no::kEnding;
  SceneEntryCode = 1;
  // Kind flag 0 keeps the ending kind stored earlier.
  if (kind_flag != 0) g_SceneWords.ending_kind = 19;
}

void SceneControl::ChangeToArcadeTalk() {
  scene_no = scene_no::kArcadeTalk;
  SceneEntryCode = 1;
  if (g_SceneWords.online_battle_flag != 0) g_SceneWords.talk_resume = 1;
}

void SceneControl::ChangeToRanking(int32_t arg) {
  if (arg == 1) {
    scene_no = scene_no::kRanking;
    SceneEntryCode = 1;
    g_SceneWords.ranking_from_menu = 1;
    return;
  }
  // The code 10000 is nonzero, so the title still sees a fresh entry, yet can tell it from the
  // usual 1.
  ChangeToTitle(1, 10000);
}

void SceneControl::ChangeToGameClear(int32_t kind) {
  scene_no = scene_no::kGameClear;
  SceneEntryCode = 1;
  g_SceneWords.game_clear_skip = 0;
  g_SceneWords.game_clear_kind = kind;
}

void SceneControl::ChangeToReplayViewer() {
  scene_no = scene_no::kReplayViewer;
  SceneEntryCode = 1;
  g_SceneWords.replay_viewer_from_menu = 1;
}

void SceneControl::ChangeToStorySelect(int32_t a, bool flag, int32_t value) {
  scene_no = scene_no::kStorySelect;
  SceneEntryCode = 1;
  g_SceneWords.story_select_start[0] = a;
  g_SceneWords.story_select_start[1] = flag ? 1 : 0;
  g_SceneWords.story_select_start[2] = value;
}

void SceneControl::ChangeToTestMenu(int32_t arg) {
  scene_no = scene_no::kTestMenu;
  // The low bit keeps the code nonzero: argument 0 gives 1 and argument 4 gives 5.
  SceneEntryCode = arg | 1;
}

void SceneControl::ChangeToDemoVsScreen() {
  scene_no = scene_no::kDemoVsScreen;
  SceneEntryCode = 1;
  g_SceneWords.vs_start_words[0] = 0;
  g_SceneWords.vs_start_words[1] = 0;
}

void SceneControl::ChangeToExit() {
  scene_no = scene_no::kExit;
  SceneEntryCode = kEntryExit;
}

void SceneControl::ChangeToLanguageReload(int32_t arg) {
  scene_no = scene_no::kLanguageReload;
  // 65537 is kEntryBootAfterwards plus 1: the bit scene 41 reads, together with the ordinary entry
  // code.
  SceneEntryCode = arg == 1 ? 65537 : 1;
}

void SceneControl::ChangeToCustomize(int32_t page) {
  scene_no = scene_no::kCustomize;
  SceneEntryCode = 1;
  g_SceneWords.customize_page = page;
}

void SceneControl::ChangeToSingleMenu(int32_t arg) {
  scene_no = scene_no::kSingleMenu;
  SceneEntryCode = arg | 1;
}

void SceneControl::ChangeToNetworkMenu(int32_t entry_kind) {
  scene_no = scene_no::kNetworkMenu;
  SceneEntryCode = 1;
  if (entry_kind != -1) g_SceneWords.net_menu_entry_kind = entry_kind;
}

// Both menu words are cleared so that the title does not start from a previous visit's values.
void SceneControl::ChangeToTitle(int32_t title_return_word, int32_t code) {
  scene_no = scene_no::kTitle;
  SceneEntryCode = code;
  title_return = title_return_word;
  g_SceneWords.title_menu_words[0] = 0;
  g_SceneWords.title_menu_words[1] = 0;
}

// SceneEntryCode and the loose words live outside the two records, so they are reset one by one.
void ResetSceneGlobals() {
  g_SceneControl = SceneControl{};
  SceneEntryCode = 0;
  PrevSceneNo = scene_no::kNone;
  g_SceneWords = SceneWords{};
  AutoCvcFlag = 0;
  AutoCvcCountdown = 0;
  NetSessionCheckSwitch = 0;
}

}  // namespace scene
