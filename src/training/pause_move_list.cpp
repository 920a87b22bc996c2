/*
 * Turns the game's move records into one flat table of rows and steps a cursor over it. Open
 * rebuilds the table and resets the view, then Update takes one frame's input at a time until a
 * button closes the list.
 */
#include "training/pause_move_list.h"

#include <algorithm>

#include "menus/command_list.h"
#include "scene/scene_dlg.h"
#include "training/pause_menu.h"

namespace training {

void PauseMoveList::Add(int32_t list) {
  const menus::CmdListRecord* record = menus::GetCommandList(list);
  if (record == nullptr) return;
  for (const auto& word : record->rows) {
    Row row;
    row.text = word->GetText() != nullptr ? word->GetText() : "";
    row.command = word->GetCommand() != nullptr ? word->GetCommand() : "";
    row.info = word->GetInfo() != nullptr ? word->GetInfo() : "";
    // The top byte is forced to 0xFF whatever the record holds there: 0x0012AB34 becomes
    // 0xFF12AB34.
    row.colour = 0xFF000000u | (word->GetColor() & 0xFFFFFFu);
    rows_.push_back(std::move(row));
  }
}

void PauseMoveList::Open(int32_t chara) {
  rows_.clear();
  cursor_ = scroll_ = 0;
  if (chara >= 0 && chara < menus::kCommandListBasic) Add(chara);
  Add(menus::kCommandListBasic);
  open_ = true;
}

bool PauseMoveList::Update(const PauseMenuInput& in) {
  if (!open_) return false;
  if (in.cancel || in.decide || in.pause) {
    open_ = false;
    scene::PlayCancelSe();
    return false;
  }
  const int32_t n = static_cast<int32_t>(rows_.size());
  if (n == 0 || (in.direction != 8 && in.direction != 2)) return true;
  // Adding n keeps the remainder from going negative: with 20 rows, up from row 0 gives 19, and
  // scroll then becomes 8.
  cursor_ = in.direction == 8 ? (cursor_ + n - 1) % n : (cursor_ + 1) % n;
  if (cursor_ < scroll_) scroll_ = cursor_;
  if (cursor_ >= scroll_ + kShownRows) scroll_ = cursor_ - kShownRows + 1;
  scene::PlayCursorMoveSe();
  return true;
}

}  // namespace training
