/*
 * Gives the customisation scene placeholder menus through a factory function. Installing sets
 * MakeStandIn as that factory, which builds a NotBuiltMenu for the title kind and returns null for
 * other kinds. The menu's Update answers kMenuStay until decide or cancel comes, then the kind of
 * its parent menu, while Draw shows the message and the way back.
 */
#include "app/customize_menus_stand_in.h"

#include <cstdint>
#include <memory>
#include <string>

#include "customize/customize_menu.h"
#include "gfx/draw_list.h"
#include "scene/glyph_draw.h"
#include "scene/glyph_measure.h"
#include "scene/not_built.h"
#include "scene/sys_window.h"

namespace app {
namespace {

using customize::CCustomizeMenuBase;

constexpr uint32_t kPanelColour = 0xC0182038u;
constexpr uint32_t kDim = 0xFF8890A8u;

void Text(int32_t x, int32_t y, const std::string& text, uint32_t colour, int32_t priority) {
  scene::DrawGlyphTextAligned(x, y, text.c_str(), scene::GetGuideIconTexture(), colour, priority, false, 100, 100, 0);
}

// 640 is the middle of the 1280 wide screen: a line measured at 300 starts at x 490. The measuring
// arguments 100, 100, 0 must match those Text draws with, or the line sits off centre.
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
    // There is nothing to confirm here, so decide leaves just as cancel does, with the cancel
    // sound for both.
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

std::unique_ptr<CCustomizeMenuBase> MakeStandIn(int32_t kind) {
  if (kind == customize::kMenuTitle) return std::make_unique<NotBuiltMenu>(kind);
  return nullptr;
}

}  // namespace

void InstallCustomizeMenuStandIns() { customize::SetCustomizeMenuFactory(&MakeStandIn); }

}  // namespace app
