// Public header of src/screens (namespace screens).
// Keeping the players' controllers in order.
//
// The pad join check, one for the run that the shell builds and hands to
// the screens that set its mode, runs every frame from the frame's input
// step (Check) and the frame (Update): when a controller the current screen needs has
// gone away it shows a message dialog that input cannot close and that holds
// input-lock level 1 until the controller is back. Screens set its mode
// (0: at least one pad; 1: the pads of both player sides; any other: always
// missing) and the suppressed flag when they open.
//
// The controller select panel (the main menu's own) is the overlay in which every connected pad
// moves its icon to the left (player 1) or the right (player 2) or leaves it
// in the middle. The owner calls Reset (mode) and Open, then Update and Draw
// every frame until the result is 1 (decided) or 2 (cancelled), then
// ApplySides, which fills the player-to-pad table (input/pad_input.h) that
// every player reader uses.
#pragma once

#include <cstdint>
#include <memory>

#include "core/thread_wrapper.h"
#include "gfx/dx_texture.h"

namespace scene { class CSceneMessageDlg; }

namespace screens {

class CPadJoinCheck {
 public:
  CPadJoinCheck();
  virtual ~CPadJoinCheck();
  CPadJoinCheck(const CPadJoinCheck&) = delete;
  CPadJoinCheck& operator=(const CPadJoinCheck&) = delete;

  // Decides whether a needed controller is missing. The frame's input step
  // runs the pad hot-plug check just before.
  void Check();
  // Opens, updates, draws and closes the dialog.
  void Update();
  // Starts the dialog's closing fade.
  void CloseDialog();
  // Ends the dialog at once and stops reporting missing pads.
  void Suppress();
  // The suppressed flag to and from its saved slot.
  void SaveSuppressed() { saved_suppressed = suppressed; }
  void RestoreSuppressed() { suppressed = saved_suppressed; }
  const scene::CSceneMessageDlg* Dialog() const { return dialog.get(); }

  int32_t mode = 0;
  int32_t missing = 0;  // read by the battle
  int32_t suppressed = 1;
  int32_t missing_side = 0;
  int32_t missing_pad = 0;
  int32_t saved_suppressed = 1;
  std::unique_ptr<scene::CSceneMessageDlg> dialog;
};

// Texture names of the panel.
inline constexpr const char* kPadSelectPanelSheet = "grpdat/System/sys_controller00";
inline constexpr const char* kPadSelectPsSheet = "grpdat/System/sys_controller_ps4";
inline constexpr const char* kPadSelectSteamSheet = "grpdat/System/sys_controller_steam";

class CPadSelect {
 public:
  enum State : int32_t {
    kIdle = 0, kOpening = 2, kSelecting = 3, kDecided = 4, kClosingDecided = 5, kClosingCancelled = 6, kLoadFailed = 7,
  };
  enum Result : int32_t { kNone = 0, kResultDecided = 1, kResultCancelled = 2 };
  // Icon geometry on the 1280 x 720 screen.
  static constexpr int32_t kSideX[2] = {232, 1048};
  static constexpr int32_t kSideY = 186;
  static constexpr int32_t kMiddleX = 640;

  CPadSelect() = default;
  virtual ~CPadSelect();
  CPadSelect(const CPadSelect&) = delete;
  CPadSelect& operator=(const CPadSelect&) = delete;

  // Mode 1: one pad takes one side; 2: two pads take both sides; 3: one pad
  // takes one side and the first pad on the other side is decided with it;
  // 4: one pad takes side 0 only. Mode 0 closes the panel.
  void Reset(int32_t mode);
  // Starts loading the two sheets: state 2, or 7 (then cancelled) when the
  // loader cannot start. True on success.
  bool Open();
  void Update();
  void Draw();
  // Side pads from the pads' chosen sides.
  void ApplySides();
  // Joins the loader and frees both sheets.
  void Release();
  bool IsSideFree(int32_t side) const;
  bool IsComplete() const;

  // The player-to-pad table of the input layer.
  static int32_t SidePad(int32_t side);

  int32_t side_decided[2] = {0, 0};  // frames since the side was decided, 0 undecided
  int32_t pad_side[4] = {-1, -1, -1, -1};
  int32_t pad_present[4] = {0, 0, 0, 0};
  int32_t icon_pos[4][2] = {};
  int32_t icon_target[4][2] = {};
  int32_t loaded = 0;
  int32_t joined = 1;
  int32_t mode = 0;
  int32_t result = kNone;
  int32_t decided_side = 0;
  int32_t alpha = 0;
  int32_t priority = 100;
  int32_t present_count = 0;
  int32_t state = kIdle;
  int32_t counter = 0;
  gfx::DxTexHandle panel_sheet = nullptr;
  gfx::DxTexHandle controller_sheet = nullptr;

 private:
  static uint32_t LoaderMain(void* self);
  void SetState(int32_t s);
  void RefreshPresence();
  void MiddleTarget(int32_t pad, int32_t* x, int32_t* y) const;
  void ToMiddle(int32_t pad);
  void ToSide(int32_t pad, int32_t side);
  int32_t ChosenSideCount() const;
  // One pad's input while selecting; false when the state changed.
  bool SelectStep(int32_t pad);
  core::CThread loader_;
  // Written by the loader only before it ends.
  gfx::DxTexHandle loaded_panel_ = nullptr;
  gfx::DxTexHandle loaded_controller_ = nullptr;
  int32_t glyph_set_ = 0;
};

// The first usable pad on neither side that pushed start; -1 when none.
int32_t FindJoiningPad();

}  // namespace screens
