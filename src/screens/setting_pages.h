// The pages the keyboard and pad setting screens host, and the interface the
// hosts drive them through: Reset when shown, Prepare once after
// construction, Update every frame (-1 when the player leaves), Draw. The
// host sets the page up (priority, centre, size, the zoom) before the first
// Update, starts the closing zoom with OptionPage_ResetZoom and waits until
// the page reports the zoom done.
//
// The options' own keyboard and controller pages are hosted through it.
#pragma once

#include <cstdint>
#include <memory>

#include "options/controller_page.h"
#include "options/key_pages.h"

namespace scene { class CPaniData_Anime; }

namespace screens {

class SettingPage {
 public:
  virtual ~SettingPage() = default;
  virtual void Reset() = 0;
  virtual void Prepare() {}
  virtual int32_t Update() = 0;
  virtual void Draw() = 0;
  // Pad pages: the assignments in and out, and which pad configuration a
  // player edits (-1: the player has not joined).
  virtual void CollectAssignments() {}
  virtual void ApplyPadAssignments() {}
  virtual void SetPlayerConfig(int32_t /*player*/, int32_t /*config*/) {}
  // Keyboard pages: the players of the two columns (-1: no column) and the
  // pads whose menu input drives each column.
  virtual void SetColumns(int32_t /*player0*/, int32_t /*player1*/, int32_t /*pad0*/, int32_t /*pad1*/) {}

  // 0..1: how far the page is zoomed in (out again while closing).
  float OpenFactor() const;
  bool ZoomDone() const { return zoom_step >= zoom_steps; }

  // Set by the host.
  int32_t glyph_set = 0;  // 1: PlayStation-style button glyphs
  int32_t mode = 0;
  int32_t priority = 0;
  int32_t centre_x = 640, centre_y = 360;
  int32_t width = 1280, height = 720;
  int32_t zoom_step = 0, zoom_steps = 4;
  float zoom_scale = 1.0f;
  int32_t closing = 0;
  int32_t input_level = 0;              // the lock level the page reads pads at
  scene::CPaniData_Anime* cursor = nullptr;    // the host's cursor animation, drawn at the cursor

 protected:
  // Dims the screen behind the page by its zoom and returns the zoom
  // factor; nothing while the page is shut (0).
  float DrawBackdrop() const;
  void StepZoom() {
    if (zoom_step < zoom_steps) ++zoom_step;
  }
};

// Starts the page's closing zoom from the given step.
void OptionPage_ResetZoom(SettingPage* page, int32_t step);

// Sound effects of the pages ("normal_se": 150 move, 156 decide, 143 cancel).
void PlayPageSound(int32_t element);

// The options' keyboard battle-key page and controller page, hosted through
// this interface: Reset builds a fresh page (textures, items, opening zoom),
// Update runs it and reports -1 when the player leaves it, the host's
// closing zoom runs the page's own.
class OptionKeyboardHost : public SettingPage {
 public:
  // The page edits the keys of `sysdata`.
  explicit OptionKeyboardHost(save::sysdata::SysSaveData& sysdata) : sysdata_(sysdata) {}
  void Reset() override;
  int32_t Update() override;
  void Draw() override;
  // The columns follow the second keyboard player switch of the options.
  void SetColumns(int32_t player0, int32_t player1, int32_t pad0, int32_t pad1) override;
  options::COptionKeyPage* page() const { return page_.get(); }

 private:
  save::sysdata::SysSaveData& sysdata_;
  std::unique_ptr<options::COptionKeyPage> page_;
  bool columns_ = false;
};

class OptionControllerHost : public SettingPage {
 public:
  // The page edits the pad rows of `sysdata`.
  explicit OptionControllerHost(save::sysdata::SysSaveData& sysdata) : sysdata_(sysdata) {}
  void Reset() override;
  int32_t Update() override;
  void Draw() override;
  void CollectAssignments() override;
  void ApplyPadAssignments() override;
  // The pad a player's panel starts joined with (-1: the player joins by
  // pushing start).
  void SetPlayerConfig(int32_t player, int32_t config) override;
  options::COptionController* page() const { return page_.get(); }

 private:
  save::sysdata::SysSaveData& sysdata_;
  std::unique_ptr<options::COptionController> page_;
  int32_t pads_[2] = {-1, -1};
};

}  // namespace screens
