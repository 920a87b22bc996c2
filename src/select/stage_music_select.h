// Public header of src/select (namespace selection).
// The stage and music select the character select runs in its state 4,
// driven by the select's active side. The panel opens on the music entry
// the players of the mode group chose last (training, skill training, every
// other mode: one value each, the character's theme at first), and its
// decision gives the battle's stage and the scripts' selected music. The
// shell builds one and hands it to the select's scene object. Game thread
// only.
#pragma once

#include <cstdint>

#include "select/chara_select.h"

namespace battle {
struct BtlCarriedRecords;
}

namespace selection {

class StageMusicSelect : public StageSelectPanel {
 public:
  static constexpr int32_t kStageSelectPriority = 600;

  // The music chosen goes to the choices the battle carries (`carried`,
  // outliving the panel); the panel's ignore marks are those of `sysdata`.
  StageMusicSelect(battle::BtlCarriedRecords& carried, save::sysdata::SysSaveData& sysdata)
      : carried_(carried), sysdata_(sysdata) {}

  void Start(int32_t chara) override;
  int32_t Step(int32_t direction, bool decide, bool cancel, int32_t* stage) override;
  void Draw() override;

  // The music entry a mode group opens on (its number: -1 the theme, 0
  // random, -2 no music, else a track).
  int32_t RememberedMusicEntry(int32_t group) const;
  // 0 training (and the arcade-style training), 1 skill training, 2 the
  // other modes, by the battle settings' mode.
  static int32_t MusicGroup();
  void Reset();

 private:
  battle::BtlCarriedRecords& carried_;
  save::sysdata::SysSaveData& sysdata_;
  int32_t remembered_[3] = {-1, -1, -1};
};

}  // namespace selection
