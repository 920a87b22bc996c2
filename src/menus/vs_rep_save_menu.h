// src/menus (namespace menus): the replay-save menu. After a versus match a
// player may keep the match as a replay: the menu saves at once on its
// first update (the recorded match in its file form, with its 632-byte
// header, into the first free slot of the replay store, see
// save/replay_store.h, and as a new file in ./Replay named by the
// pattern, replay/replay_file_save.h), then fades out over 8 frames and reports result 1.
// Asked to close while it idles (state 5), it fades out and reports 2.
//
// A save that is refused (the recording stopped for length, a store that
// does not read whole, every slot protected) is told in `message`, which
// names the store, and the menu ends as after a save: nothing already
// stored is written over. The upload of a ranked online match (states 4,
// 6 to 11) is not here: no online match reaches this menu yet. Game thread
// only.
#pragma once

#include <cstdint>
#include <string>

#include "scene/scene_dlg.h"

namespace menus {

enum VsRepSaveState : int32_t {
  kRepSaveIdle = 0,
  kRepSaveBuild = 2,
  kRepSaveSaving = 3,
  kRepSaveWaitDecide = 5,
  kRepSaveFadeDone = 14,
  kRepSaveFadeClosed = 15,
};

class CVsRepSaveMenu : public scene::CSceneDlgBase {
 public:
  CVsRepSaveMenu();
  ~CVsRepSaveMenu() override;

  void Update();
  void Draw();
  void Close();

  // Saves the recorded match into the replay store: true when it was
  // stored (`message` then says where), false when refused.
  bool BuildReplayHeader();

  bool IsIdleWaiting() const { return state == kRepSaveWaitDecide; }
  // The idle menu's close (state 5 becomes 15).
  void RequestClose() {
    if (state == kRepSaveWaitDecide) {
      state = kRepSaveFadeClosed;
      frame = 0;
    }
  }

  int32_t active = 0;
  int32_t busy = 0;
  int32_t pad_kind = 0;
  int32_t pad_mask = 0;
  int32_t priority = 752;
  int32_t fade = 0;
  int32_t shown = 0;
  int32_t alpha = 0;
  int32_t dialog_busy = 0;
  int32_t result = 0;  // 0 none yet, 1 ended after the save, 2 closed while idle
  int32_t state = kRepSaveIdle;
  int32_t frame = 0;
  int32_t saved_message = 1;
  // What the save did: stored, and the line that says so (or why not).
  bool stored = false;
  int32_t slot = -1;
  // The replay file written beside it in ./Replay (its game path).
  bool filed = false;
  std::string file_path;
  std::string message;
};

}  // namespace menus
