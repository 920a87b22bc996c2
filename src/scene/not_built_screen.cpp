/*
 * Shows a placeholder screen and waits for cancel. Update does all the work each frame: it starts
 * a new visit when the entry code is set, draws, then reads the pads and changes to the main menu
 * on a fresh cancel.
 */
#include "scene/not_built_screen.h"

#include <cstdio>
#include <utility>

#include "audio/se_manager.h"
#include "core/mode_words.h"
#include "gfx/draw_list.h"
#include "input/pad_input.h"
#include "scene/glyph_draw.h"
#include "scene/glyph_measure.h"
#include "scene/scene_control.h"
#include "scene/scene_step.h"
#include "scene/sys_window.h"

namespace scene {

namespace {

constexpr uint32_t kBackColour = 0xFF181C28u;
constexpr uint32_t kBandColour = 0xFF303850u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr int32_t kCancelSe = 143;

void CentredText(int32_t y, const char* text, int32_t priority) {
  // Measured with the same font slot and scales as drawn, or the line would sit off centre. A
  // width of 300 starts at x 490 on the 1280-wide screen.
  const int32_t w = static_cast<int32_t>(MeasureGlyphText(text, 100, 100, 0));
  DrawGlyphTextAligned(640 - w / 2, y, text, GetGuideIconTexture(), kWhite, priority, false, 100, 100, 0);
}

}  // namespace

CNotBuiltScreen::CNotBuiltScreen(int32_t number, std::string name, int32_t idle_result, std::string hint)
    : number_(number), name_(std::move(name)), idle_result_(idle_result), hint_(std::move(hint)) {}

void CNotBuiltScreen::Begin() {
  // Makes the first-frame rule of Update hold again on each visit.
  frames_ = 0;
  std::fprintf(stderr, "scene %d: %s is not built yet; cancel goes back to the main menu\n", static_cast<int>(number_),
               name_.c_str());
}

int32_t CNotBuiltScreen::Update() {
  if (core::SceneEntryCode != 0) {
    // Cleared so that the visit begins once, not on every frame.
    core::SceneEntryCode = 0;
    Begin();
  }
  ++frames_;
  DrawScreen();
  input::CPadSnapshot snap;
  // The press that chose the mode may still be held: only a fresh cancel
  // counts, and not on the screen's first frame.
  if (frames_ > 1 && snap.ReadAllPads() && snap.IsCancelPushed(1)) {
    audio::SoundEffectManager().PlayNormal(kCancelSe);
    ApplySceneChange(SceneChange::Enter(scene_no::kMainMenu));
  }
  return idle_result_;
}

void CNotBuiltScreen::DrawScreen() const {
  gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, kBackColour, kBackColour, kBackColour, kBackColour, 1, 1);
  // The band starts at y 300; the taller one reaches 460 to hold the hint line at 410.
  const int32_t band = hint_.empty() ? 120 : 160;
  gfx::DrawColorQuad(nullptr, 0, 300, 1280, band, kBandColour, kBandColour, kBandColour, kBandColour, 2, 1);
  const std::string line = name_ + " is not built yet";
  CentredText(330, line.c_str(), 10);
  CentredText(370, "%CANCEL% Back to the main menu", 10);
  if (!hint_.empty()) CentredText(410, hint_.c_str(), 10);
}

}  // namespace scene
