// The setting window over the character select: a side asks for it with
// its pad's back button (the pad setting screen, on that side's pad) or its
// keyboard's menu key of entry 7 (the keyboard setting screen, with player
// 2's column while the second keyboard player is on). One window at a time;
// while it is open the sides' input is ignored. The select owns one. Game
// thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "select/chara_select.h"

namespace screens {
class SettingScreenBase;
}  // namespace screens

namespace selection {

class SelectSettingWindow {
 public:
  // The window's pages edit the keys or pad rows of `sysdata`.
  explicit SelectSettingWindow(save::sysdata::SysSaveData& sysdata);
  ~SelectSettingWindow();
  SelectSettingWindow(const SelectSettingWindow&) = delete;
  SelectSettingWindow& operator=(const SelectSettingWindow&) = delete;

  // Steps the open window (closing it once it is done), or opens the
  // window for the first side whose input asks: true when one opened.
  bool Step(const CharaSelectInput inputs[2]);
  // Marks the side's request in its input (kSelKeyConfig; the keyboard's
  // also in `extra`): the keyboard's key is the one stored in the record.
  void ReadRequest(int32_t side, CharaSelectInput* in) const;
  bool IsOpen() const { return window_ != nullptr; }
  void Draw();
  void Close();

 private:
  save::sysdata::SysSaveData& sysdata_;
  std::unique_ptr<screens::SettingScreenBase> window_;
};

}  // namespace selection
