// Public header of src/netmenu (namespace netmenu): the menu of a ranked
// search's conditions, a start row and seven setting rows each with a
// left/right choice, remembered per mode (0 or 1) in the network save
// block's member slots.
//
// Rows 3 and 4 are the lowest and highest grade the search accepts; the
// range always holds the player's own grade (1 .. 9; 0 or none: no
// bound). The first opening of a mode shows the defaults and marks the
// slots; later openings restore the stored choices, a stored choice past
// its row's options clamped to the last. Decide on the start row (or the
// extra button anywhere) starts: the menu closes over its fade and
// finishes with result 1; cancel finishes at once with result 2; the
// owner's abort closes and finishes with 3. A finish writes the result
// record (exit code 2, 3 or 4, then the choices of rows 1 .. 6, 0, the
// choice of row 7, 0) and stores every row's choice. Texts from
// rank_match_setting_menu.csv (rows 0 .. 6 and 8; a missing cell is an
// empty text). The rows are drawn as the setting menus' full-width rows
// (net_menu_item_visual.h) in their window, dim until the menu is
// activated. Game thread only.
#pragma once

#include <cstdint>

#include "netmenu/net_menu_item_visual.h"
#include "netwidgets/list_cursor.h"
#include "scene/scene_step.h"
#include "save/save_data_network.h"

namespace netwidgets {
class CNetworkMenuResourceData;
class NetSheetPainter;
class NetworkMenuTextCells;
class NetworkText;
}  // namespace netwidgets

namespace netmenu {

inline constexpr int32_t kConditionRows = 8;
inline constexpr int32_t kConditionRecordWords = 10;

// The remembered slot of a row kind (-1 none): 1 -> 9, 2 -> 0, 3 -> 1,
// 4 -> 2, 5 -> 3, 6 -> 4, 7 -> 7 (and the unused kinds 10 -> 6, 11 -> 8).
int32_t ConditionSlotOfKind(int32_t kind);
// The options of a row and its default choice.
int32_t ConditionOptionCount(int32_t row);
int32_t ConditionDefault(int32_t row);

struct ConditionMenuLook {
  netwidgets::NetworkText* text = nullptr;
  const netwidgets::NetworkMenuTextCells* cells = nullptr;
  netwidgets::NetSheetPainter* sheets = nullptr;
  // The window parts the row cursors are made from.
  netwidgets::CNetworkMenuResourceData* resources = nullptr;
};

// The frame's input: the held direction, decide, cancel and the extra
// button as pushed.
struct ConditionMenuInput {
  uint8_t direction = 5;
  bool decide = false;
  bool cancel = false;
  bool extra = false;
  static ConditionMenuInput FromMenu(const scene::MenuInput& input);
};

class MatchConditionMenu {
 public:
  enum State : int32_t {
    kOff = 0,
    kOpening = 1,
    kShown = 2,
    kActivating = 3,
    kActive = 4,
    kClosingAfterStart = 5,
    kFinishedClosed = 6,
    kClosingAfterAbort = 7,
    kFinishedAborted = 8,
  };
  enum Exit : int32_t { kExitNone = 0, kExitStart = 1, kExitCancel = 2, kExitAbort = 3 };
  static constexpr int32_t kFadeFrames = 3;
  static constexpr int32_t kRepeatAfter = 20;
  static constexpr int32_t kRepeatEvery = 4;

  MatchConditionMenu(const ConditionMenuLook& look, save::CSaveDataNetwork& saved, netwidgets::MenuSounds& sounds)
      : look_(look),
        saved_(saved),
        sounds_(sounds),
        visual_(MenuPanelLook{look.text, look.sheets, look.cells, nullptr, look.resources}) {}

  // Opens in mode 0 or 1 with the player's grade (1 .. 9; anything else
  // 0; -1: none given).
  void Open(int32_t mode, int32_t own_grade);
  // Shown: the player may choose (state 2 -> 3 -> 4).
  void Activate();
  void Abort() { abort_request_ = true; }
  void Step(const ConditionMenuInput& input);
  void Draw() const;
  void Reset();

  int32_t state() const { return state_; }
  bool finished() const { return finished_; }
  int32_t result() const { return result_; }
  const int32_t* record() const { return record_; }
  int32_t row() const { return cursor_; }
  int32_t choice(int32_t row) const { return row >= 0 && row < kConditionRows ? choice_[row] : 0; }
  int32_t own_grade() const { return own_grade_; }
  const CMenuItemVisual& visual() const { return visual_; }

 private:
  save::CSaveDataNetwork::SlotTable& Slots();
  void ApplyGradeRange();
  void StartClose(int32_t exit);
  void Finish();
  bool RepeatStep(int32_t& count, bool held);

  ConditionMenuLook look_;
  save::CSaveDataNetwork& saved_;
  netwidgets::MenuSounds& sounds_;
  int32_t mode_ = -1;
  int32_t state_ = kOff;
  bool finished_ = false;
  int32_t result_ = 0;
  int32_t exit_ = kExitNone;
  bool abort_request_ = false;
  int32_t own_grade_ = -1;
  int32_t cursor_ = 0;
  int32_t choice_[kConditionRows] = {};
  int32_t record_[kConditionRecordWords] = {};
  int32_t fade_ = 0;  // frames of the fade, 0 .. 3
  int32_t row_repeat_ = 0;
  int32_t value_repeat_ = 0;
  // The rows' look: full width, a row cursor on each, dim until the menu
  // is activated. Drawing moves nothing the menu's state depends on.
  mutable CMenuItemVisual visual_;
};

}  // namespace netmenu
