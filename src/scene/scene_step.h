// Public header of src/scene (namespace scene).
// Scenes that take the frame's input as a value and hand their scene change
// back as one.
//
// A scene built on `InputScene` reads no pad and stores no scene number.
// Each frame the dispatcher reads the frame's menu input once, just before
// the scene runs, hands it to the scene's `Step`, and stores the change the
// step hands back; the new scene's procedure sees the entry code on the next
// dispatcher call, as after the change operations of scene_control.h. So a
// scene's frame can be run and checked from a value alone, and what it
// decides is visible in what it returns. Game thread only.
#pragma once

#include <cstdint>

#include "input/pad_input.h"
#include "scene/scene_control.h"
#include "scene/scene_object.h"

namespace scene {

// One pad as the menus read it outside a battle: the plain read, which is
// empty while an input lock holds (a pad at rest reads as a value made
// here). The buttons are those pushed this frame (a mouse click counts as
// decide or cancel, as on the pad's own read).
struct MenuPad {
  // The direction word's held byte and its byte of the direction entered
  // this frame (numeric-keypad digits: 6 right, 4 left).
  uint8_t direction = input::DirByte(input::kEmptyDirWord, 0);
  uint8_t entered = input::DirByte(input::kEmptyDirWord, 1);
  bool decide = false;
  bool cancel = false;
};

inline constexpr int32_t kMenuPads = 4;

// The frame's menu input: every pad, read once.
struct MenuInput {
  MenuPad pad[kMenuPads];
  // The pads read together at the input level (direction entered, decide,
  // cancel: a menu any pad drives), which is empty while an input lock
  // holds.
  MenuPad all;
  // The lowest pad whose decide was pushed this frame, read by itself at
  // the input level, and the lowest pad whose first button was pushed
  // (-1 for none).
  int32_t deciding_pad = -1;
  int32_t first_button_pad = -1;
};

// Reads the frame's menu input from the pads as they stand.
MenuInput ReadMenuInput();

// What a scene's frame asks of the dispatcher: stay, or enter a scene with
// an entry code on the next dispatcher call (a scene may name itself, which
// starts it again from its set-up).
class SceneChange {
 public:
  constexpr SceneChange() = default;
  static constexpr SceneChange Stay() { return SceneChange(); }
  static constexpr SceneChange Enter(int32_t scene, int32_t entry_code = 1) {
    SceneChange change;
    change.scene_ = scene;
    change.entry_code_ = entry_code;
    return change;
  }
  // The changes that set words of the scene they enter, as the change
  // operations of scene_control.h of the same name do; the words are set
  // when the change is stored.
  // The replay viewer, entered from the replay menu.
  static constexpr SceneChange EnterReplayViewerFromMenu() { return With(Enter(scene_no::kReplayViewer), kReplayViewer); }
  // The customisation on `page`.
  static constexpr SceneChange EnterCustomize(int32_t page) { return With(Enter(scene_no::kCustomize), kCustomize, page); }
  // The rankings from the main menu.
  static constexpr SceneChange EnterRankingFromMenu() { return With(Enter(scene_no::kRanking), kRankingFromMenu); }
  // The title with its return word (the title menu's words cleared).
  static constexpr SceneChange EnterTitle(int32_t title_return_word, int32_t entry_code = 1) {
    return With(Enter(scene_no::kTitle, entry_code), kTitle, title_return_word);
  }
  // The battle preparation with its two start words (the now-loading
  // word, the direct start).
  static constexpr SceneChange EnterVsScreen(int32_t now_loading, int32_t direct) {
    return With(Enter(scene_no::kVsScreen), kVsScreen, now_loading, direct);
  }
  // The ending (its kind word 19 when `kind_flag` is set, else kept).
  static constexpr SceneChange EnterEnding(int32_t kind_flag) {
    return kind_flag != 0 ? With(Enter(scene_no::kEnding), kEnding) : Enter(scene_no::kEnding);
  }
  // The game clear of `kind`, not skipped.
  static constexpr SceneChange EnterGameClear(int32_t kind) { return With(Enter(scene_no::kGameClear), kGameClear, kind); }
  // The title's demonstration through the battle preparation (both start
  // words cleared).
  static constexpr SceneChange EnterDemoVsScreen() { return With(Enter(scene_no::kDemoVsScreen), kVsScreen, 0, 0); }
  // The single-player menu with its entry (the code is the entry with bit
  // 0 set).
  static constexpr SceneChange EnterSingleMenu(int32_t entry) { return Enter(scene_no::kSingleMenu, entry | 1); }
  // The network menu with its entry kind (-1 keeps the one it has).
  static constexpr SceneChange EnterNetworkMenu(int32_t entry_kind = -1) {
    const SceneChange enter = Enter(scene_no::kNetworkMenu);
    return entry_kind == -1 ? enter : With(enter, kNetworkMenu, entry_kind);
  }
  // The story select with its three start words.
  static constexpr SceneChange EnterStorySelect(int32_t a, bool flag, int32_t value) {
    return With(Enter(scene_no::kStorySelect), kStorySelect, a, flag ? 1 : 0, value);
  }
  // The same change decided by a player starting a mode: the
  // demonstration's flag (the sound mutes under it unless the options let
  // the demonstration play sound) goes down when the change is stored, even
  // one that stays.
  constexpr SceneChange StartedByPlayer() const {
    SceneChange change = *this;
    change.ends_demonstration_ = true;
    return change;
  }
  constexpr bool EndsDemonstration() const { return ends_demonstration_; }
  // Scene numbers start at 1, so 0 is no change.
  constexpr bool Stays() const { return scene_ == 0; }
  constexpr int32_t Scene() const { return scene_; }
  constexpr int32_t EntryCode() const { return entry_code_; }
  constexpr bool FromReplayMenu() const { return words_ == kReplayViewer; }
  // The battle preparation's direct-start word once the change is stored
  // (`now`, the word as it stands, when the change leaves it alone).
  constexpr int32_t VsDirectStart(int32_t now) const { return words_ == kVsScreen ? args_[1] : now; }
  friend constexpr bool operator==(const SceneChange&, const SceneChange&) = default;

 private:
  friend void ApplySceneChange(const SceneChange& change);
  // Which scene's words the change sets.
  enum Words : int32_t {
    kNoWords,
    kReplayViewer,
    kCustomize,
    kRankingFromMenu,
    kTitle,
    kStorySelect,
    kVsScreen,
    kNetworkMenu,
    kGameClear,
    kEnding,
  };
  static constexpr SceneChange With(SceneChange change, Words words, int32_t a = 0, int32_t b = 0, int32_t c = 0) {
    change.words_ = words;
    change.args_[0] = a;
    change.args_[1] = b;
    change.args_[2] = c;
    return change;
  }

  int32_t scene_ = 0;
  int32_t entry_code_ = 0;
  Words words_ = kNoWords;
  int32_t args_[3] = {0, 0, 0};
  bool ends_demonstration_ = false;
};

// Stores a change: the scene number, the entry code and the scene words it
// sets (nothing for Stay but the demonstration's flag when the change ends
// it). The dispatcher's (update_scene.cpp): the place a
// scene's change becomes the scene number.
void ApplySceneChange(const SceneChange& change);

class InputScene : public SceneObject {
 public:
  // One frame of the scene from the frame's menu input.
  virtual SceneChange Step(const MenuInput& input) = 0;
  // The dispatcher's call: the frame's menu input read, one step, its
  // change stored. Answers 1 (the game keeps running).
  int32_t Update() final;
};

// A frame of a scene that also asks to be torn down (the main menu, which
// the dispatcher releases then): its change and whether it leaves, which
// need not go together (a broken session's leave has stored its change).
struct SceneFrame {
  SceneChange change;
  bool leave = false;
};

class LeavingScene : public SceneObject {
 public:
  // One frame of the scene from the frame's menu input.
  virtual SceneFrame Step(const MenuInput& input) = 0;
  // The dispatcher's call: the frame's menu input read, one step, its
  // change stored. Answers -1 when the scene must be torn down, else 0.
  int32_t Update() final;
};

}  // namespace scene
