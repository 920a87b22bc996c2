#include "menus/vs_rep_save_menu.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "battle/base/replay_file.h"
#include "battle/replay_recorder.h"
#include "replay/replay_file_save.h"
#include "save/replay_store.h"
#include "save/replay_store_flow.h"

namespace menus {
namespace {
constexpr int32_t kRepSaveFadeFrames = 8;
constexpr int32_t kRepSaveAlphaStep = 31;
}  // namespace

CVsRepSaveMenu::CVsRepSaveMenu(save::ReplayStoreFlow& store) : store_(store) {}
CVsRepSaveMenu::~CVsRepSaveMenu() { Close(); }

void CVsRepSaveMenu::Close() {
  active = 0;
  busy = 0;
}

bool CVsRepSaveMenu::BuildReplayHeader() {
  message.clear();
  file_path.clear();
  slot = -1;
  stored = false;
  const battle::ReplayHeader& header = battle::Replay_GetHeader();
  const battle::ReplayInputData& replay = battle::ReplayRec_GetReplay();
  const bool stopped = battle::ReplayRec_StoppedForLength();
  // The file in ./Replay is kept beside the store: a store that refuses
  // (damaged, every slot protected) does not cost the player the file.
  std::string file_message;
  filed = replay::ReplayFile_SaveMatch(header, replay, stopped, replay::ReplayName_Now(), &file_path, &file_message);
  if (filed) {
    std::fprintf(stderr, "replay: the match is written as %s\n", file_path.c_str());
  } else {
    std::fprintf(stderr, "replay: the match's file is not written: %s\n", file_message.c_str());
  }
  const save::RepDataTime now = save::RepData_Now();
  const std::vector<uint8_t> bytes = battle::ReplayFile_Serialize(header, replay);
  const std::vector<uint8_t> slot_header = save::RepData_MakeHeader(header, static_cast<uint32_t>(bytes.size()), now, origin);
  // The store's flow takes it from here, with its messages over the menu;
  // a refusal shows its notice and ends the flow all the same.
  return store_.RepData_BeginReplaySlotSave(pad_kind, pad_mask, auto_mode, now, slot_header, bytes, stopped);
}

void CVsRepSaveMenu::TakeSaveResult() {
  slot = store_.SavedSlot();
  stored = store_.State() == save::kRepFlowIdle && slot >= 0;
  const std::string& why = store_.Message();
  if (stored) {
    std::fprintf(stderr, "replay: the match is saved in slot %d of %s\n", static_cast<int>(slot),
                 save::RepData_FileName().c_str());
    message = filed ? "The replay is saved." : "The replay is saved; its file could not be written.";
    return;
  }
  std::fprintf(stderr, "replay: the match is not saved: %s\n", why.empty() ? "the player gave up" : why.c_str());
  const std::string said = why.empty() ? "not saved" : why;
  message = filed ? "The replay is saved as a file only: " + said : "The replay is not saved: " + said;
}

void CVsRepSaveMenu::Update() {
  ++frame;
  alpha = shown != 0 ? std::min(255, alpha + kRepSaveAlphaStep) : std::max(0, alpha - kRepSaveAlphaStep);
  switch (state) {
    case kRepSaveBuild:
      active = 1;
      BuildReplayHeader();
      state = kRepSaveSaving;
      frame = 0;
      break;
    case kRepSaveSaving:
      // The store's flow runs to its end (its questions answered, its
      // messages closed); an offline match has nothing to upload.
      if (store_.UpdateReplayDataDialog() == save::kRepFlowRunning) break;
      TakeSaveResult();
      shown = 0;
      state = kRepSaveFadeDone;
      frame = 0;
      break;
    case kRepSaveFadeDone:
    case kRepSaveFadeClosed:
      fade = 255 - frame * 255 / kRepSaveFadeFrames;
      if (frame >= kRepSaveFadeFrames) {
        fade = 0;
        alpha = 0;
        result = state == kRepSaveFadeDone ? 1 : 2;
        Close();
        state = kRepSaveIdle;
      }
      break;
    default:
      break;
  }
}

void CVsRepSaveMenu::Draw() {
  if (state == kRepSaveSaving) store_.Draw();
}

}  // namespace menus
