/*
 * Runs the viewer as a small state machine, one Step a frame. A nonzero entry code builds a new
 * file browser and restarts the fade; after that each Step feeds the pads to the browser, turns
 * its result into a fade-out, moves the fade and draws. When the fade-out ends, Finish drops the
 * browser and names the next scene. An empty browser_ means the scene is not active.
 */
#include <cstdio>
#include <memory>
#include <string>

#include "battle/base/replay_file.h"
#include "core/mode_words.h"
#include "gfx/draw_list.h"
#include "input/pad_input.h"
#include "replay/replay_file_browser.h"
#include "replay/replay_viewer.h"
#include "scene/glyph_draw.h"
#include "scene/scene_control.h"
#include "scene/scene_step.h"
#include "scene/sys_window.h"
#include "replay/replay_menu.h"
#include "save/replay_players.h"

namespace replay {

namespace {

// The fade takes 16 frames each way.
constexpr float kFadeStep = 1.0f / 16.0f;

// The usual path is kStart, kIn, kShown, kOut, kDone. A quick choice can start kOut before kShown;
// alpha_ then rises from where it stands, so from 0.5 it needs 8 frames, not 16.
enum class ViewerFade { kStart, kIn, kOut, kShown, kDone };

// Its pads are read each by itself at the input level (ReplayViewer_ReadPads),
// not as the frame's plain menu input, which the step leaves aside.
class ReplayViewerScene : public scene::InputScene {
 public:
  ReplayViewerScene(ReplayMenuHost& host, scene::ReplaySession& session) : host_(host), session_(session) {}

  scene::SceneChange Step(const scene::MenuInput& /*input*/) override {
    // Clearing the code makes this set-up run once per entry. The scene object is reused, so the
    // last visit's fade and path must be reset too.
    if (core::SceneEntryCode != 0) {
      core::SceneEntryCode = 0;
      browser_ = std::make_unique<ReplayFileBrowser>(host_);
      browser_->Begin();
      fade_ = ViewerFade::kStart;
      alpha_ = 1.0f;
      chosen_.clear();
    }
    if (!browser_) return scene::SceneChange::Stay();
    int32_t direction = 0;
    int32_t button = 0;
    ReplayViewer_ReadPads(&direction, &button);
    browser_->SetInput(direction, button);
    if (browser_->State() == ReplayFileBrowser::kBrowsing && fade_ != ViewerFade::kOut) browser_->Update();
    // The result is taken once: after kOut begins, the browser's state is no longer looked at and
    // chosen_ stays fixed for Finish.
    if (fade_ != ViewerFade::kOut && fade_ != ViewerFade::kDone) {
      if (browser_->State() == ReplayFileBrowser::kChosen) {
        chosen_ = browser_->ChosenPath();
        fade_ = ViewerFade::kOut;
      } else if (browser_->State() == ReplayFileBrowser::kCancelled) {
        chosen_.clear();
        fade_ = ViewerFade::kOut;
      }
    }
    StepFade();
    Draw();
    // Draw comes before Finish because Finish destroys the browser; the last frame is drawn under
    // full black.
    return fade_ == ViewerFade::kDone ? Finish() : scene::SceneChange::Stay();
  }

  void Draw() override {
    if (!browser_) return;
    browser_->Draw();
    // The fade level becomes the colour's top byte: 1.0 gives 0xFF000000, 0.5 gives 0x7F000000.
    const uint32_t black = static_cast<uint32_t>(alpha_ * 255.0f) << 24;
    gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, black, black, black, black, 300, 1);
    gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, 0xFF000050u, 0xFF000050u, 0xFF000050u, 0xFF000050u, 1, 1);
  }

  void Release() override {
    if (browser_) browser_->End();
    browser_.reset();
  }

 private:
  // kStart holds one frame at full black before the fade moves. 1/16 is exact in a float, so 16
  // steps from 1.0 land on exactly 0.
  void StepFade() {
    switch (fade_) {
      case ViewerFade::kStart:
        alpha_ = 1.0f;
        fade_ = ViewerFade::kIn;
        break;
      case ViewerFade::kIn:
        alpha_ -= kFadeStep;
        if (alpha_ <= 0.0f) {
          alpha_ = 0.0f;
          fade_ = ViewerFade::kShown;
        }
        break;
      case ViewerFade::kOut:
        alpha_ += kFadeStep;
        if (alpha_ >= 1.0f) {
          alpha_ = 1.0f;
          fade_ = ViewerFade::kDone;
        }
        break;
      case ViewerFade::kShown:
      case ViewerFade::kDone: break;
    }
  }

  // A chosen file plays; no choice, or a file that does not load (named on
  // stderr), goes back to the replay menu the viewer was opened from.
  scene::SceneChange Finish() {
    browser_->End();
    const std::string path = chosen_;
    browser_.reset();
    if (!path.empty()) {
      battle::ReplayHeader header;
      battle::ReplayInputData replay;
      std::string why;
      // The set-up runs only on a file that loaded; whichever step fails, its reason is expected
      // in `why`.
      if (battle::ReplayFile_Load(path, &header, &replay, &why) && host_.SetUpPlayback(header, replay, &why)) {
        // A file carries no player cards.
        save::ReplayPlayers_StartFromFile(header);
        return scene::SceneChange::Enter(scene::scene_no::kVsScreen);
      }
      std::fprintf(stderr, "replay viewer: %s is not played: %s\n", path.c_str(), why.c_str());
      session_.pending_notice = "This replay file cannot be played: " + why + ".";
    }
    return scene::SceneChange::Enter(scene::scene_no::kReplayMenu);
  }

  ReplayMenuHost& host_;
  // Held by reference like host_, so it must live as long as the scene.
  scene::ReplaySession& session_;
  std::unique_ptr<ReplayFileBrowser> browser_;
  ViewerFade fade_ = ViewerFade::kStart;
  float alpha_ = 1.0f;
  std::string chosen_;
};

}  // namespace

// Direction and button are settled separately and may come from different pads: decide on pad 0
// and 8 on pad 1 give direction 8 and button 1. On one pad, cancel wins over decide.
void ReplayViewer_ReadPads(int32_t* direction, int32_t* button) {
  *direction = 0;
  *button = 0;
  bool decided = false;
  for (int32_t pad = 0; pad < 4; ++pad) {
    input::CPadSnapshot snap;
    if (!snap.ReadPad(pad, 0)) continue;
    const uint8_t dir = input::DirByte(snap.dir, 1);
    if (*direction == 0 && (dir == 2 || dir == 8 || dir == 4 || dir == 6)) *direction = dir;
    // The lower pad decides which of cancel and decide counts.
    if (*button == 0 && !decided) {
      if (snap.IsCancelPushed(1)) {
        *button = 2;
      } else if (snap.IsDecidePushed(1)) {
        *button = 1;
        decided = true;
      }
    }
  }
}

std::unique_ptr<scene::InputScene> MakeReplayViewerScene(ReplayMenuHost& host, scene::ReplaySession& session) {
  return std::make_unique<ReplayViewerScene>(host, session);
}

}  // namespace replay
