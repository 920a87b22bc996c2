#include "customize/palette_preview.h"

#include <algorithm>

#include "save/custom_color.h"
#include "select/color_edit.h"
#include "select/select_helpers.h"

namespace customize {

namespace {

// The fighter stands over the menus' screen parts and panels (11 to 20)
// with every plane of its sprite; two members stand side by side a little
// higher in the order.
constexpr int32_t kDrawX = 986, kSpritePriority = 40;
constexpr int32_t kFirstMemberX = 1050, kSecondMemberX = 922, kPairPriority = 50;
constexpr int32_t kPreviewAlphaStep = 32;

bool IsCustomColorChara(int32_t chara) { return chara >= 0 && chara < save::kCustomColorCharas; }

}  // namespace

void CPalettePreview::SetCharacter(int32_t chara) {
  chara_ = chara;
  if (chara < 0) return;
  selection::ColorEdit().RequestCharacter(chara);
  alpha_ = 0;
}

void CPalettePreview::SetColor(int32_t colour, bool apply) {
  if (colour >= kFirstCustomColour) {
    const int32_t slot = colour - kFirstCustomColour;
    // The table holds 64 characters of eight custom colours; a colour
    // with no row there keeps the values shown.
    if (!IsCustomColorChara(chara_) || slot >= save::kCustomColorSlots) return;
    const int32_t* row = save::CustomColor_Live().rows[chara_][slot];
    std::copy(row, row + 8, slots_);
  } else {
    std::fill(slots_, slots_ + 8, colour);
  }
  selection::CColorEdit& edit = selection::ColorEdit();
  if (edit.IsBusy()) {
    edit.SetPendingColor(slots_);
    return;
  }
  edit.CopyColorSetToBothPlayers(slots_);
  if (apply) edit.ApplyPalette(-1);
}

void CPalettePreview::Update() {
  selection::CColorEdit& edit = selection::ColorEdit();
  edit.Update();
  if (!edit.IsBusy() && chara_ >= 0) alpha_ = std::min(alpha_ + kPreviewAlphaStep, 255);
}

void CPalettePreview::Draw() const {
  selection::CColorEdit& edit = selection::ColorEdit();
  if (chara_ < 0 || edit.IsBusy()) return;
  if (edit.TwoMembers()) {
    edit.DrawCharaPreview(0, kFirstMemberX, alpha_, kPairPriority);
    edit.DrawCharaPreview(1, kSecondMemberX, alpha_, kPairPriority);
  } else {
    edit.DrawCharaPreview(0, kDrawX, alpha_, kSpritePriority);
  }
}

void CPalettePreview::Load(int32_t chara) {
  selection::CColorEdit& edit = selection::ColorEdit();
  edit.StartLoadThread();
  // The preview's colour to both sets; then the character's first custom
  // colour to the first member's, its second to a second member's: what
  // the editor shows on its grid.
  edit.SetSlotRow(0, slots_);
  edit.SetSlotRow(1, slots_);
  if (IsCustomColorChara(chara)) {
    edit.SetSlotRow(0, save::CustomColor_Live().rows[chara][0]);
    int32_t members[2] = {chara, -1};
    if (selection::BtlCharaTbl_GetPairBodies(chara, members))
      edit.SetSlotRow(1, save::CustomColor_Live().rows[chara][1]);
  }
  chara_ = IsCustomColorChara(chara) ? chara : -1;
  if (chara_ >= 0) {
    edit.RequestCharacter(chara_);
    alpha_ = 0;
  }
}

void CPalettePreview::Release() { selection::ColorEdit().Release(); }

void CPalettePreview::Reset() {
  Release();
  chara_ = 0;
  std::fill(slots_, slots_ + 8, 0);
  alpha_ = 0;
}

CPalettePreview& GlobalPalettePreview() {
  static CPalettePreview preview;
  return preview;
}

}  // namespace customize
