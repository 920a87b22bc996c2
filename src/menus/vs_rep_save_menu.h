// src/menus (namespace menus): the replay-save menu. After a versus match a
// player may keep the match as a replay: on its first update the menu
// writes the match as a new file in ./Replay named by the pattern
// (replay/replay_file_save.h) and starts the replay store's save (the
// recorded match in its file form, with its 632-byte header, see
// save/replay_store_flow.h); it runs that flow, whose messages it draws,
// to its end, then fades out over 8 frames and reports result 1. Asked to
// close while it idles (state 5), it fades out and reports 2.
//
// A save that is refused (the recording stopped for length, a store that
// does not read whole or is a newer game's, every slot protected) is told
// by the flow's notice and in `message`, which names the store, and the
// menu ends as after a save: nothing already stored is written over. The
// upload of a ranked online match (states 4, 6 to 11) is not here: no
// online match reaches this menu. Game thread only.
#pragma once

#include <cstdint>
#include <string>

#include "save/replay_store.h"
#include "scene/scene_dlg.h"

namespace save {
class ReplayStoreFlow;
}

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
  // The store's save runs through `store`, which outlives the menu.
  explicit CVsRepSaveMenu(save::ReplayStoreFlow& store);
  ~CVsRepSaveMenu() override;

  void Update();
  void Draw();
  void Close();

  // Writes the match's file and starts the store's save: true when the
  // save started, false when it was refused at once (its notice follows).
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
  // The pads that answer the store's questions: bit n, pad n of `pad_kind`.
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
  // A save nobody answers (the computer's own match): the store's flow
  // takes the safe answer to each question and closes its messages itself.
  bool auto_mode = false;
  // The online match the replay is of, as its battle kept it from the
  // hand-over (offline unless an online battle sets it).
  save::RepDataMatchOrigin origin;
  // What the save did: stored, and the line that says so (or why not).
  bool stored = false;
  int32_t slot = -1;
  // The replay file written beside it in ./Replay (its game path).
  bool filed = false;
  std::string file_path;
  std::string message;

 private:
  // What the store's flow did, once it has ended.
  void TakeSaveResult();

  save::ReplayStoreFlow& store_;
};

}  // namespace menus
