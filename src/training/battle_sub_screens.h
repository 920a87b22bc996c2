// src/training (namespace training): the setting screens a menu over a
// battle opens in its place: the sound page (its volumes heard at once) and
// the pad and keyboard setting screens. The pause menu and the training
// menu host one at a time and come back when it is done. Game thread only.
#pragma once

#include <cstdint>
#include <memory>

namespace options { class COptionCSComponent; }
namespace screens { class SettingScreenBase; }
namespace save::sysdata { struct SysSaveData; }

namespace training {

class BattleSubScreens {
 public:
  enum Kind : int32_t { kNone = -1, kSound = 0, kPad = 1, kKeyboard = 2 };
  // `sysdata`: the record the screens edit; it outlives them.
  explicit BattleSubScreens(save::sysdata::SysSaveData& sysdata);
  ~BattleSubScreens();
  // Opens a screen drawn at `priority` (nothing while one is open).
  void Open(Kind kind, int32_t priority);
  // One frame of the open screen; false once it is done (then closed).
  bool Step();
  void Draw();
  void Close();
  // Whether the open screen has loaded and takes input.
  bool Ready() const;
  Kind open() const { return kind_; }

 private:
  // The record the screens edit.
  save::sysdata::SysSaveData& sysdata_;
  Kind kind_ = kNone;
  std::unique_ptr<options::COptionCSComponent> sound_page_;
  std::unique_ptr<screens::SettingScreenBase> setting_screen_;
};

}  // namespace training
