/*
 * Runs a small colour editor as a scene object registered under the customisation scene's number.
 * A nonzero SceneEntryCode makes Update call Begin, which keeps a copy of the colour row and
 * starts the shared ColorEdit loader; each frame then steps that editor, draws, and reads the
 * pads. Changes go straight into the live colour table and on to ColorEdit for the preview. Decide
 * stores the table and marks a save, cancel copies the kept row back, and both end in Leave, which
 * releases the editor and asks for the main menu.
 */
#include "app/customize_stand_in.h"

#include <cstdint>
#include <cstdio>
#include <string>

#include "audio/se_manager.h"
#include "core/mode_words.h"
#include "gfx/draw_list.h"
#include "input/pad_input.h"
#include "save/custom_color.h"
#include "save/player_result.h"
#include "save/sysdata_save_request.h"
#include "scene/glyph_draw.h"
#include "scene/glyph_measure.h"
#include "scene/scene_control.h"
#include "scene/scene_object.h"
#include "scene/sys_window.h"
#include "select/color_edit.h"
#include "select/select_helpers.h"

namespace app {
namespace {

constexpr uint32_t kBackColour = 0xFF181C28u;
constexpr uint32_t kBandColour = 0xFF303850u;
constexpr uint32_t kRowColour = 0xFF4A5878u;
constexpr uint32_t kNoSwatch = 0xFF505050u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kDim = 0xFF8890A8u;
constexpr int32_t kSeCursor = 150;
constexpr int32_t kSeDecide = 156;
constexpr int32_t kSeCancel = 143;
constexpr int32_t kDirUp = 8, kDirDown = 2, kDirLeft = 4, kDirRight = 6;
constexpr int32_t kChara = 0;
constexpr int32_t kSlot = 0;  // colour 42
constexpr int32_t kParts = 8;
constexpr int32_t kRowTop = 160;
constexpr int32_t kRowStep = 50;
// Where the preview stands: the character's feet (the pointers' points are
// given from (986, 584)).
constexpr int32_t kFeetX = 986;
constexpr int32_t kFeetY = 604;

void Se(int32_t n) { audio::SoundEffectManager().PlayNormal(n); }

void Text(int32_t x, int32_t y, const std::string& text, uint32_t colour) {
  scene::DrawGlyphTextAligned(x, y, text.c_str(), scene::GetGuideIconTexture(), colour, 10, false, 100, 100, 0);
}

void CentredLine(int32_t y, const std::string& text, uint32_t colour) {
  const int32_t w = static_cast<int32_t>(scene::MeasureGlyphText(text.c_str(), 100, 100, 0));
  Text(640 - w / 2, y, text, colour);
}

void Quad(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, int32_t priority) {
  gfx::DrawColorQuad(nullptr, x, y, w, h, colour, colour, colour, colour, priority, 1);
}

// The colour of palette entry `index` of the preview's built palette 0.
uint32_t EntryColour(int32_t index) {
  const selection::CColorEdit& edit = selection::ColorEdit();
  if (edit.LoadedChara() < 0 || edit.State() == selection::CColorEdit::kLoading) return kNoSwatch;
  // Entries are four bytes wide, so entry 3 starts at byte 12; bytes 0x10, 0x20, 0x30 there come
  // out as 0xFF102030, and the fourth byte is not used. The guard above keeps this pointer unread
  // while no character is loaded or a load runs.
  const uint8_t* e = edit.Slot(0).set.pointers[0] + static_cast<size_t>(index) * 4;
  return 0xFF000000u | uint32_t{e[0]} << 16 | uint32_t{e[1]} << 8 | uint32_t{e[2]};
}

class CustomizeStandIn : public scene::SceneObject {
 public:
  int32_t Update() override {
    // The one object serves every visit, so the code is cleared here to let Begin reset it once
    // per entry.
    if (core::SceneEntryCode != 0) {
      core::SceneEntryCode = 0;
      Begin();
    }
    ++frames_;
    selection::ColorEdit().Update();
    Draw();
    input::CPadSnapshot snap;
    // The press that chose the entry may still be held: nothing counts on
    // the screen's first frame.
    if (frames_ <= 1 || !snap.ReadAllPads()) return 1;
    const uint8_t dir = input::DirByte(snap.dir, 1);
    int32_t* row = save::CustomColor_Live().rows[kChara][kSlot];
    if (dir == kDirUp || dir == kDirDown) {
      // Adding kParts - 1 steps back without a negative operand: up from part 0 gives 7 % 8 = 7,
      // and down from part 7 gives 0.
      part_ = (part_ + (dir == kDirDown ? 1 : kParts - 1)) % kParts;
      Se(kSeCursor);
    } else if (dir == kDirLeft || dir == kDirRight) {
      const int32_t span = save::kCustomColorPartMax + 1;
      row[part_] = (row[part_] + (dir == kDirRight ? 1 : span - 1)) % span;
      selection::ColorEdit().SetPendingColor(row);
      Se(kSeCursor);
    } else if (snap.IsDecidePushed(1)) {
      Se(kSeDecide);
      save::SaveCustomColorTable(&PlayerResult_GetLocal());
      save::MarkSysDataSavePending();
      Leave();
    } else if (snap.IsCancelPushed(1)) {
      Se(kSeCancel);
      // The edits went into the live row itself, so leaving without this copy would keep them.
      for (int32_t p = 0; p < kParts; ++p) row[p] = kept_[p];
      Leave();
    }
    return 1;
  }

  void Draw() override {
    const selection::CColorEdit& edit = selection::ColorEdit();
    Quad(0, 0, 1280, 720, kBackColour, 1);
    Quad(0, 110, 1280, 520, kBandColour, 2);
    CentredLine(40, "The customisation is not built yet: the custom colour editor", kWhite);
    const char* name = selection::CharaTable_GetName(kChara);
    CentredLine(76, std::string(name != nullptr ? name : "?") + "   COLOR 42", kDim);
    const int32_t* row = save::CustomColor_Live().rows[kChara][kSlot];
    for (int32_t p = 0; p < kParts; ++p) {
      const int32_t y = kRowTop + kRowStep * p;
      if (p == part_) Quad(380, y - 6, 300, 36, kRowColour, 3);
      char line[32];
      std::snprintf(line, sizeof line, p == 0 ? "BASE   %02d" : "PART %d %02d", p, row[p]);
      Text(400, y, line, p == part_ ? kWhite : kDim);
      const std::optional<uint32_t> swatch = selection::ColorEdit_GetEntryColor(edit, p, 0);
      selection::ColorEdit_DrawSwatchBar(580, y + 3, 80, swatch.value_or(kNoSwatch));
    }
    DrawPreview();
    // The pointer's y is the middle of the chosen row's bar: part 3 has y 310, its bar runs from
    // 304 to 340, and 160 + 150 + 12 is 322.
    edit.DrawPartPointers(part_, 0, kRowTop + kRowStep * part_ + 12, frames_);
    CentredLine(648, "%OK% Keep   %CANCEL% Back to the main menu", kWhite);
  }

 private:
  // The character in its edited colours, as flat shapes of the palette
  // entries its picture is drawn with (1 body, 2 trim, 3 skin, 4 dark),
  // until the customisation screens draw its sprite.
  void DrawPreview() const {
    if (selection::ColorEdit().LoadedChara() < 0) return;
    Quad(kFeetX - 22, kFeetY - 220, 44, 44, EntryColour(3), 20);
    Quad(kFeetX - 40, kFeetY - 172, 80, 100, EntryColour(1), 20);
    // The body ends at y 532 and the trim begins at 520, so the trim takes priority 21 to show
    // over the body's 20.
    Quad(kFeetX - 40, kFeetY - 84, 80, 14, EntryColour(2), 21);
    Quad(kFeetX - 36, kFeetY - 70, 30, 70, EntryColour(4), 20);
    Quad(kFeetX + 6, kFeetY - 70, 30, 70, EntryColour(4), 20);
  }

  void Begin() {
    // Update adds one before it checks, so the entry frame counts as 1 and its presses are
    // ignored.
    frames_ = 0;
    part_ = 0;
    std::fprintf(stderr, "scene %d: The customisation is not built yet; its custom colour editor stands in\n",
                 static_cast<int>(scene::scene_no::kCustomize));
    const int32_t* row = save::CustomColor_Live().rows[kChara][kSlot];
    // Copied before the first edit, since row points into the live table.
    for (int32_t p = 0; p < kParts; ++p) kept_[p] = row[p];
    selection::CColorEdit& edit = selection::ColorEdit();
    edit.StartLoadThread();
    edit.RequestCharacter(kChara);
    edit.SetPendingColor(row);
  }

  void Leave() {
    // Pairs with StartLoadThread in Begin, so the next visit starts the loader again.
    selection::ColorEdit().Release();
    scene::g_SceneControl.ChangeTo(scene::scene_no::kMainMenu);
  }

  int32_t frames_ = 0;
  int32_t part_ = 0;
  int32_t kept_[kParts] = {};
};

}  // namespace

void InstallCustomizeStandIn() {
  // The scene registration is given this object's address, so it is static to outlive the call.
  static CustomizeStandIn stand_in;
  if (scene::RegisteredScene(scene::scene_no::kCustomize) == nullptr)
    scene::RegisterScene(scene::scene_no::kCustomize, &stand_in);
}

}  // namespace app
