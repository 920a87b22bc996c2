// src/menus (namespace menus): the end-of-match menu. When a versus match
// ends, every side that takes part chooses what comes next: fight once
// again (code 0), go back to the character select (1) or to the main menu
// (2). Offline both players answer on their own pads; a side the computer
// played takes no part. The menu ends with one result per side (the code
// + 1; 3 for leaving), and the owner of the menu (the scene after the
// battle) turns the largest into the next scene.
//
// Leaving is asked once more ("RET_MAINMENU" and a yes/no choice that only
// the leaving side answers); a no puts every side back to choosing.
// Input counts from the 31st frame of the selection, so a button still held
// from the battle decides nothing. While a replay plays back, any of the
// four pads answers.
//
// The online kinds (3, 4 and the room's 1 and 5) keep their items and
// codes here, but their network messages are not sent: no online match
// reaches this menu yet. Game thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "gfx/dx_texture.h"
#include "input/pad_input.h"
#include "scene/scene_dlg.h"
#include "scene/scene_menu.h"
#include "scene/select_cursor.h"

namespace menus {

// The menu's kinds (set by its owner).
enum VsEndMenuKind : int32_t {
  kVsEndKindDefault = 0,
  kVsEndKindNoChoice = 1,  // an automatic battle: decide or cancel leaves
  kVsEndKindOffline = 2,
  kVsEndKindMatchmaking = 3,
  kVsEndKindRoom = 4,
  kVsEndKindRoomNoChoice = 5,
};
// Result codes (item ids).
inline constexpr int32_t kVsEndOnceAgain = 0;
inline constexpr int32_t kVsEndCharaSelect = 1;
inline constexpr int32_t kVsEndLeave = 2;

struct VsEndMenuSide {
  int32_t owner = 0;
  int32_t side = 0;
  int32_t kind = 0;
  int32_t free_frames = 0;
  int32_t decided = 0;
  int32_t code = 0;
  int32_t state = 0;  // 0 idle, 2 opening, 3 selecting, 4 decided, 5/6 closing, 7, 8
  int32_t frame = 0;
  int32_t shown = 0;
  int32_t alpha = 0;
  int32_t fade = 0;
  int32_t cursor = 0;
  int32_t final_result = 0;  // -1 takes no part, 0 not yet, else code + 1
  int32_t net_timeout = 0;
};

// What the menu shows of a side: its record and whether it won.
struct VsEndMenuRecord {
  int32_t wins = 0;
  int32_t losses = 0;
  int32_t games = 0;
  int32_t streak = 0;  // the current winning streak, when this side holds it
};

class CVsEndMenu : public scene::CSceneDlgBase {
 public:
  CVsEndMenu();
  ~CVsEndMenu() override;
  CVsEndMenu(const CVsEndMenu&) = delete;
  CVsEndMenu& operator=(const CVsEndMenu&) = delete;

  // Both side records reset for the kind (side 1 takes no part below kind 2).
  void Init(int32_t kind);
  // Builds the items once, starts both sides opening, enables the input.
  void Open();
  void Update();
  void Draw();
  void Close();

  // Kinds 2 to 4: -1 while a side that takes part has not decided, else the
  // largest code (a leave decided here is answered at once). Other kinds:
  // side 0's code, or -1.
  int32_t GetDecision() const;
  bool IsFinished() const;
  // Kinds 2 to 4: 0 while a side that takes part has none, else the
  // largest final result; other kinds side 0's.
  int32_t GetFinalResult() const;
  // A side the computer plays (offline) takes no part.
  void SetNoPart(int32_t side);

  // The side marks and win/lose marks of "grpdat/Winner/result_mes00".
  void LoadResultPicture();
  void FreeResultPicture();

  bool IsActive() const { return active != 0; }
  const VsEndMenuSide& Side(int32_t side) const { return sides[side & 1]; }
  int32_t ItemCount() const { return items.Count(); }
  int32_t ItemId(int32_t index) const;
  bool ConfirmationOpen() const { return confirmation != nullptr; }
  const scene::CSceneMessageDlg* Confirmation() const { return confirmation.get(); }
  // Answers an open confirmation as its pads would (tests).
  void AnswerConfirmation(int32_t result);

  int32_t items_built = 0;
  int32_t active = 0;
  int32_t priority = 752;
  int32_t input_enabled = 0;
  int32_t dialog_busy = 0;
  uint8_t no_rematch = 0;
  int32_t auto_decide = 0;
  int32_t kind = kVsEndKindDefault;
  int32_t closing = 0;
  int32_t all_pads = 0;
  int32_t winner = -1;  // the side that won the match, -1 none
  VsEndMenuRecord records[2];
  int32_t wait_counter = 0;
  // Set when a side that answers on this machine decides (the owner closes
  // its replay-save menu then).
  int32_t local_decided = 0;

 private:
  void BuildItems();
  void UpdateSide(VsEndMenuSide& s);
  void Select(VsEndMenuSide& s);
  void Decide(VsEndMenuSide& s, int32_t code);
  bool ReadSidePads(const VsEndMenuSide& s, input::CPadSnapshot* snap) const;
  void LeaveStep();
  void CloseStep();
  bool TakesPart(const VsEndMenuSide& s) const { return s.final_result != -1; }
  int32_t IndexOfId(int32_t id) const;
  void DrawColumn(const VsEndMenuSide& s);
  void DrawNoChoice();

  scene::CSelectCursor cursors[2];
  VsEndMenuSide sides[2];
  scene::CSceneMenuList items;
  std::unique_ptr<scene::CSceneMessageDlg> confirmation;
  gfx::DxTexHandle marks_ = nullptr;
};

}  // namespace menus
