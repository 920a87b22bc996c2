#include "app/customize_menus_stand_in.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "customize/customize_menu.h"
#include "customize/palette_preview.h"
#include "gfx/draw_list.h"
#include "save/custom_color.h"
#include "save/player_result.h"
#include "save/sysdata_save_request.h"
#include "scene/glyph_draw.h"
#include "scene/glyph_measure.h"
#include "scene/not_built.h"
#include "scene/sys_window.h"
#include "select/color_edit.h"
#include "select/select_helpers.h"

namespace app {
namespace {

using customize::CCustomizeMenuBase;

constexpr uint32_t kPanelColour = 0xC0182038u;
constexpr uint32_t kRowColour = 0xFF4A5878u;
constexpr uint32_t kNoSwatch = 0xFF505050u;
constexpr uint32_t kDim = 0xFF8890A8u;
constexpr int32_t kDirUp = 8, kDirDown = 2, kDirLeft = 4, kDirRight = 6;
constexpr int32_t kChara = 0;
constexpr int32_t kColour = 42;  // the first custom colour
constexpr int32_t kSlot = kColour - customize::CPalettePreview::kFirstCustomColour;
constexpr int32_t kParts = 8;
constexpr int32_t kRowTop = 170;
constexpr int32_t kRowStep = 50;

void Text(int32_t x, int32_t y, const std::string& text, uint32_t colour, int32_t priority) {
  scene::DrawGlyphTextAligned(x, y, text.c_str(), scene::GetGuideIconTexture(), colour, priority, false, 100, 100, 0);
}

void CentredLine(int32_t y, const std::string& text, uint32_t colour, int32_t priority) {
  const int32_t w = static_cast<int32_t>(scene::MeasureGlyphText(text.c_str(), 100, 100, 0));
  Text(640 - w / 2, y, text, colour, priority);
}

void Quad(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, int32_t priority) {
  gfx::DrawColorQuad(nullptr, x, y, w, h, colour, colour, colour, colour, priority, 1);
}

const char* MenuName(int32_t kind) {
  switch (kind) {
    case customize::kMenuTitle: return "The title picker";
    case customize::kMenuMenuCharacter: return "The menu character picker";
    default: return "This customisation menu";
  }
}

// Where each plain menu goes back to: the menu that opens it.
int32_t Parent(int32_t kind) {
  if (kind == customize::kMenuTitle) return customize::kMenuCardInfo;
  return customize::kMenuTop;
}

class NotBuiltMenu : public CCustomizeMenuBase {
 public:
  explicit NotBuiltMenu(int32_t kind) : kind_(kind) {}
  int32_t Init() override {
    SetLoaded();
    return 0;
  }
  int32_t Update() override {
    if (!reported_) {
      scene::ReportNotBuiltOnce(MenuName(kind_));
      reported_ = true;
    }
    const customize::MenuInput in = customize::ReadMenuInput();
    if (!in.decide && !in.cancel) return customize::kMenuStay;
    customize::PlayMenuSe(customize::kSeCancel);
    return Parent(kind_);
  }
  int32_t Draw(uint32_t colour, int32_t) override {
    Quad(0, 260, 1280, 160, kPanelColour, 20);
    CentredLine(310, std::string(MenuName(kind_)) + " is not built yet", colour, 21);
    CentredLine(350, "%OK% %CANCEL% Back", kDim, 21);
    return 0;
  }

 private:
  int32_t kind_;
  bool reported_ = false;
};

class CustomColourEditStandIn : public CCustomizeMenuBase {
 public:
  ~CustomColourEditStandIn() override { customize::GlobalPalettePreview().Release(); }

  int32_t Init() override {
    const int32_t* row = save::CustomColor_Live().rows[kChara][kSlot];
    for (int32_t p = 0; p < kParts; ++p) kept_[p] = row[p];
    customize::CPalettePreview& preview = customize::GlobalPalettePreview();
    preview.Load(kChara);
    preview.SetColor(kColour, true);
    SetLoaded();
    return 0;
  }

  void UpdateExtra() override { customize::GlobalPalettePreview().Update(); }

  int32_t Update() override {
    ++frames_;
    const customize::MenuInput in = customize::ReadMenuInput();
    int32_t* row = save::CustomColor_Live().rows[kChara][kSlot];
    // The pointer lines pulse from the last step, however long the editor
    // took to load.
    if (in.dir != 0) frames_ = 0;
    if (in.dir == kDirUp || in.dir == kDirDown) {
      part_ = (part_ + (in.dir == kDirDown ? 1 : kParts - 1)) % kParts;
      customize::PlayMenuSe(customize::kSeMove);
    } else if (in.dir == kDirLeft || in.dir == kDirRight) {
      const int32_t span = save::kCustomColorPartMax + 1;
      row[part_] = (row[part_] + (in.dir == kDirRight ? 1 : span - 1)) % span;
      customize::GlobalPalettePreview().SetColor(kColour, true);
      customize::PlayMenuSe(customize::kSeMove);
    } else if (in.decide) {
      customize::PlayMenuSe(customize::kSeDecide);
      save::SaveCustomColorTable(&PlayerResult_GetLocal());
      save::MarkSysDataSavePending();
      return customize::kMenuTop;
    } else if (in.cancel) {
      customize::PlayMenuSe(customize::kSeCancel);
      for (int32_t p = 0; p < kParts; ++p) row[p] = kept_[p];
      return customize::kMenuTop;
    }
    return customize::kMenuStay;
  }

  int32_t Draw(uint32_t colour, int32_t) override {
    const selection::CColorEdit& edit = selection::ColorEdit();
    // Over the scene's backdrop (priority 10).
    customize::DrawCustomizeWindowFrame(customize::CustomizeNaviTexture(), colour, 0, 134, 1280, 626, 12);
    CentredLine(40, "The custom colour editor is not built yet: its stand-in", colour, 20);
    const char* name = selection::CharaTable_GetName(kChara);
    CentredLine(76, std::string(name != nullptr ? name : "?") + "   COLOR 42", kDim, 20);
    const int32_t* row = save::CustomColor_Live().rows[kChara][kSlot];
    for (int32_t p = 0; p < kParts; ++p) {
      const int32_t y = kRowTop + kRowStep * p;
      if (p == part_) Quad(380, y - 6, 300, 36, kRowColour, 13);
      char line[32];
      std::snprintf(line, sizeof line, p == 0 ? "BASE   %02d" : "PART %d %02d", p, row[p]);
      Text(400, y, line, p == part_ ? colour : kDim, 20);
      const std::optional<uint32_t> swatch = selection::ColorEdit_GetEntryColor(edit, p, 0);
      selection::ColorEdit_DrawSwatchBar(580, y + 3, 80, swatch.value_or(kNoSwatch));
    }
    customize::GlobalPalettePreview().Draw();
    edit.DrawPartPointers(part_, 0, kRowTop + kRowStep * part_ + 12, frames_);
    customize::DrawCustomizeGuideLine("%OK% Keep   %CANCEL% Back", colour, 17, frames_);
    return 0;
  }

 private:
  int32_t frames_ = 0;
  int32_t part_ = 0;
  int32_t kept_[kParts] = {};
};

std::unique_ptr<CCustomizeMenuBase> MakeStandIn(int32_t kind) {
  if (kind == customize::kMenuColorCSel) return std::make_unique<CustomColourEditStandIn>();
  if (kind >= customize::kMenuTop && kind <= customize::kMenuMenuCharacter) return std::make_unique<NotBuiltMenu>(kind);
  return nullptr;
}

}  // namespace

void InstallCustomizeMenuStandIns() { customize::SetCustomizeMenuFactory(&MakeStandIn); }

}  // namespace app
