#include "menus/vs_rep_save_menu.h"

#include <algorithm>
#include <cstdio>

#include "battle/replay_file.h"
#include "battle/replay_recorder.h"
#include "replay/replay_file_save.h"
#include "save/replay_store.h"

namespace menus {
namespace {
constexpr int32_t kRepSaveFadeFrames = 8;
constexpr int32_t kRepSaveAlphaStep = 31;
}  // namespace

CVsRepSaveMenu::CVsRepSaveMenu() = default;
CVsRepSaveMenu::~CVsRepSaveMenu() { Close(); }

void CVsRepSaveMenu::Close() {
  active = 0;
  busy = 0;
}

bool CVsRepSaveMenu::BuildReplayHeader() {
  message.clear();
  file_path.clear();
  slot = -1;
  stored = save::RepData_SaveReplay(battle::Replay_GetHeader(), battle::ReplayRec_GetReplay(),
                                    battle::ReplayRec_StoppedForLength(), save::RepData_Now(), &message, &slot);
  if (stored) {
    std::fprintf(stderr, "replay: the match is saved in slot %d of %s\n", static_cast<int>(slot),
                 save::RepData_FileName().c_str());
  } else {
    std::fprintf(stderr, "replay: the match is not saved: %s\n", message.c_str());
  }
  // The file in ./Replay is kept beside the store: a store that refused
  // (damaged, every slot protected) does not cost the player the file.
  std::string file_message;
  filed = replay::ReplayFile_SaveMatch(battle::Replay_GetHeader(), battle::ReplayRec_GetReplay(),
                                       battle::ReplayRec_StoppedForLength(), replay::ReplayName_Now(), &file_path,
                                       &file_message);
  if (filed) {
    std::fprintf(stderr, "replay: the match is written as %s\n", file_path.c_str());
  } else {
    std::fprintf(stderr, "replay: the match's file is not written: %s\n", file_message.c_str());
  }
  if (stored) message = filed ? "The replay is saved." : "The replay is saved; its file could not be written.";
  else if (filed) message = "The replay is saved as a file only: " + message;
  return stored;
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
      // The store is written whole on the game thread: the save has ended
      // by the next frame, and an offline match has nothing to upload.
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

void CVsRepSaveMenu::Draw() {}

}  // namespace menus
