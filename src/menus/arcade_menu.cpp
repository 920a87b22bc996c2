/*
 * Runs the single-play menu as one object that lives from the scene's entry call to its release.
 * AcMenuScene_Proc creates it, then steps and draws it each frame; the update moves a state
 * machine from loading through the fade-in to the rows, a picker, and a leave that writes the
 * choice into the battle settings and the side's records. A known kind already pending on entry
 * skips the menu and goes to that leave, for some kinds after a hint lesson. drawMode selects what
 * is drawn, while stateFrames and sinceMove, counted at the end of each update, time the
 * animations.
 */
#include "menus/arcade_menu.h"

#include <algorithm>
#include <cstdio>

#include "audio/bgm_player.h"
#include "audio/se_manager.h"
#include "battle/battle_mode.h"
#include "battle/battle_setup.h"
#include "battle/data/chara_table.h"
#include "battle/records/input_log.h"
#include "battle/side_timer.h"
#include "battle/data/stage_table.h"
#include "core/battle_setting.h"
#include "core/mode_words.h"
#include "core/settings.h"
#include "core/system_text.h"
#include "gfx/draw_list.h"
#include "gfx/dx_device.h"
#include "input/pad_input.h"
#include "scene/glyph_draw.h"
#include "scene/glyph_measure.h"
#include "scene/scene_control.h"
#include "scene/scene_dlg.h"
#include "scene/scene_procedures.h"
#include "scene/update_scene.h"
#include "scene/sys_window.h"
#include "save/player_result.h"
#include "talk/talk.h"
#include "tutorial/tutorial_manager.h"
#include "tutorial/tutorial_menu_lesson.h"
#include "battle/battle_state.h"

namespace menus {

namespace {

using core::g_BtlSetting;

// Null outside the scene's run. Begin, Update and Draw use it unchecked, so they may run only
// after AcMenuScene_Proc has created it.
std::unique_ptr<CScene_AcMenu> g_acmenu;

constexpr int32_t kAcScreenW = 1280;
constexpr int32_t kAcScreenH = 720;
// Full light of a row. It is reached in steps of 1, so a highlight takes 16 frames to come up or
// go out.
constexpr int32_t kAcHighlightMax = 16;
// The return-to-title question of the system texts.
constexpr uint32_t kAcReturnTitleText = 15;
// Above the backdrop at 500 and the fade at 522, so the question stays readable over both.
constexpr int32_t kAcDialogPriority = 1010;

// The battle preparation's talk-only and keep-loaded flags, which the scene
// words carry to scene 15: a battle the arcade menu starts is neither.
void AcClearPrepFlags() {
  scene::g_SceneWords.vs_start_words[0] = 0;
  scene::g_SceneWords.vs_start_words[1] = 0;
}

// Any nonzero active_player counts as side 1, so the result can index the two sides' records
// directly.
int32_t AcActiveSide() { return core::g_BtlSceneWords.active_player != 0 ? 1 : 0; }
battle::CBtlPcInfo& AcActiveInfo(battle::BtlCarriedRecords& carried) { return carried.BtlPcInfo[AcActiveSide()]; }

void AcSe(int32_t n) { audio::SoundEffectManager().PlayNormal(n); }

// The kinds whose lessons hold their hints: score attack -2, time attack
// -3, survival -4.
int32_t AcHintLessonSet(int32_t kind) {
  // Score attack shares the default, so a kind not listed here gets its lessons too.
  switch (kind) {
    case core::kSinglePlayTimeAttack: return -3;
    case core::kSinglePlaySurvival: return -4;
    default: return -2;
  }
}

// The pad of the active player this frame: a decide (any button but
// cancel), a cancel, and the direction entered.
struct AcPadRead {
  bool decide = false;
  bool cancel = false;
  int32_t horizontal = 0;
  int32_t vertical = 0;
};

AcPadRead AcReadActivePad() {
  AcPadRead r;
  input::CPadSnapshot snap;
  // A failed read returns the zeroed struct, which the steps take as a frame without input.
  if (!snap.ReadPlayerPad(AcActiveSide(), 0)) return r;
  AcMenu_ReadDirection(snap, &r.horizontal, &r.vertical);
  // Decide is tested first, so a frame with both pushes confirms and does not cancel.
  if (snap.IsAnyPushedButCancel() || snap.IsDecidePushed(1)) {
    r.decide = true;
  } else if (snap.IsCancelPushed(1)) {
    r.cancel = true;
  }
  return r;
}

// A picker or the rows: a cancel asks whether to go back to the title.
bool AcTakeCancel(CScene_AcMenu& m, const AcPadRead& pad) {
  // True tells the caller to drop the rest of this frame's input. The state is not touched, so
  // refusing the question brings the player back to the same picker with the same pick.
  if (!pad.cancel) return false;
  AcSe(kAcSeCancel);
  m.OpenReturnTitleDialog();
  return true;
}

// stateFrames goes to 0 here and is counted to 1 at the end of the same update; the route pickers
// build their route when they see that 1. From here on cursor no longer names a row but says
// whether the pick is made: 0 open, 1 taken.
void AcEnterPicker(CScene_AcMenu& m, int32_t state, int32_t draw_mode) {
  m.state = state;
  m.drawMode = draw_mode;
  m.stateFrames = 0;
  m.cursor = 0;
  m.picked = 0;
}

void AcStepRows(CScene_AcMenu& m) {
  const AcPadRead pad = AcReadActivePad();
  if (AcTakeCancel(m, pad)) return;
  if (pad.vertical != 0) {
    // Adding the row count first keeps the remainder from going negative: with 4 rows, up from row
    // 0 gives (0 - 1 + 4) % 4 = 3.
    m.cursor = (m.cursor + pad.vertical + kAcMenuRowCount) % kAcMenuRowCount;
    m.sinceMove = 0;
    AcSe(kAcSeMove);
    return;
  }
  if (!pad.decide) return;
  AcSe(kAcSeDecide);
  // The row's index is used as the action, so the order of the rows has to match the kAcAction
  // values tested below and in Leave.
  m.action = m.cursor;
  switch (m.cursor) {
    case kAcActionTimedTraining:
      AcEnterPicker(m, kAcMenuCharaPick, 7);
      // The picker opens on the player's own character.
      m.picked = AcMenu_StepCharaList(AcActiveInfo(m.carried).chara_no, 0);
      break;
    case kAcActionScoreRoute: AcEnterPicker(m, kAcMenuScoreRoutePick, 8); break;
    case kAcActionTimeRoute: AcEnterPicker(m, kAcMenuTimeRoutePick, 9); break;
    // A row without a picker leaves at once. drawMode is kept, so the rows stay on screen under
    // the fade.
    default: m.state = kAcMenuLeave; break;
  }
  // 9999 is far past kAcSlideFrames, so a strip opens at rest and not in the middle of a slide.
  m.sinceMove = 9999;
  m.slideDir = 0;
}

void AcStepCharaPick(CScene_AcMenu& m) {
  const AcPadRead pad = AcReadActivePad();
  if (AcTakeCancel(m, pad)) return;
  if (m.cursor != 0) return;
  // A move ends the frame's work, so a decide pushed together with a direction is not taken.
  if (pad.horizontal != 0) {
    m.picked = AcMenu_StepCharaList(m.picked, pad.horizontal);
    m.slideDir = pad.horizontal;
    m.sinceMove = 0;
    AcSe(kAcSeMove);
    return;
  }
  if (!pad.decide) return;
  AcSe(kAcSeDecide);
  m.cursor = 1;
  m.sinceMove = 9999;
  m.state = kAcMenuLeave;
}

void AcStepRoutePick(CScene_AcMenu& m, bool score_attack) {
  // The route is built on the picker's first counted frame, so that its
  // strip is there from the second.
  if (m.stateFrames == 1) {
    battle::CBtlPcInfo& info = AcActiveInfo(m.carried);
    if (score_attack) {
      info.BuildScoreAttackRoute();
    } else {
      info.BuildTimeAttackRoute();
    }
  }
  const AcPadRead pad = AcReadActivePad();
  if (AcTakeCancel(m, pad)) return;
  if (m.cursor != 0) return;
  if (pad.horizontal != 0) {
    // MoveRouteCursor leaves the pick alone when there is nothing to move to; comparing with the
    // old value keeps the slide and the sound from starting then.
    const int32_t before = m.picked;
    m.MoveRouteCursor(pad.horizontal);
    if (m.picked != before) {
      m.slideDir = pad.horizontal;
      m.sinceMove = 0;
      AcSe(kAcSeMove);
    }
    return;
  }
  if (!pad.decide) return;
  AcSe(kAcSeDecide);
  m.cursor = 1;
  m.sinceMove = 9999;
  m.state = kAcMenuLeave;
}

scene::SceneChange AcStepToTitle(CScene_AcMenu& m) {
  // The screen has to be black before the scene changes. A nonzero done then makes
  // AcMenuScene_Proc release the menu in the same frame.
  m.fade = std::min(kAcMenuFadeFull, m.fade + kAcMenuFadeStep);
  if (m.fade < kAcMenuFadeFull) return scene::SceneChange::Stay();
  m.done = 255;
  return scene::SceneChange::EnterTitle(1);
}

void AcStepDialog(CScene_AcMenu& m) {
  if (!m.dialog) return;
  scene::CSceneMessageDlg& d = *m.dialog;
  // A dialog that is idle with a result has finished and is not updated again. Otherwise it is
  // updated first and checked afterwards, so an answer counts on the frame it completes.
  const bool answered = d.IsIdle() && d.result != scene::kDlgResultNone;
  if (!answered) d.Update();
  if (!d.IsIdle() || d.result == scene::kDlgResultNone) return;
  // The dialog is stepped before the state switch in AcMenuScene_Update, so the fade to the title
  // starts in this same frame. Any other answer leaves the state as it was.
  if (d.result == scene::kDlgResultPositive) m.state = kAcMenuToTitle;
  // The lock taken in OpenReturnTitleDialog is given back while the dialog still exists; after the
  // reset there is no object left to release it through.
  d.ReleaseInputLock();
  m.dialog.reset();
}

void AcUpdateHighlights(CScene_AcMenu& m) {
  for (int32_t i = 0; i < kAcMenuRowCount; ++i) {
    // A nonzero action puts its row at full light at once and the others at none. Row 0 has action
    // 0, so choosing it stays on the gradual path below, where the cursor's row gains 1 a frame
    // and the others lose 1.
    if (m.action != 0) {
      m.rowLight[i] = i == m.action ? kAcHighlightMax : 0;
    } else {
      m.rowLight[i] = std::clamp(m.rowLight[i] + (i == m.cursor ? 1 : -1), 0, kAcHighlightMax);
    }
  }
}

// ---- drawing ----

constexpr uint32_t kAcRowColour = 0xFF203048u;
constexpr uint32_t kAcRowLitColour = 0xFF4070B0u;
constexpr uint32_t kAcPortraitColour = 0xFF304050u;
constexpr uint32_t kAcWhite = 0xFFFFFFFFu;

// Replaces the alpha byte of a 0xAARRGGBB colour: 0xFF203048 with alpha 128 becomes 0x80203048.
// The clamp keeps an alpha of 256 opaque, where the bare shift would wrap it to 0.
uint32_t AcWithAlpha(uint32_t colour, int32_t alpha) {
  const uint32_t a = static_cast<uint32_t>(std::clamp(alpha, 0, 255));
  return (colour & 0x00FFFFFFu) | a << 24;
}

void AcText(int32_t x, int32_t y, const char* text, uint32_t colour, int32_t priority, int32_t scale = 100) {
  scene::DrawGlyphTextAligned(x, y, text, scene::GetGuideIconTexture(), colour, priority, false, scale, scale, 0);
}

// The place of the rows' label strips, right of the player's plate.
constexpr int32_t kAcLabelX = 712;
constexpr int32_t kAcLabelY = 568;

// A portrait's name, small enough to stay within its 76-pixel column.
constexpr int32_t kAcPortraitTextScale = 55;

void AcQuad(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, int32_t priority) {
  gfx::DrawColorQuad(nullptr, x, y, w, h, colour, colour, colour, colour, priority, 1);
}

const char* const kAcRowNames[kAcMenuRowCount] = {"Arcade", "Score attack route", "Time attack route",
                                                "Timed training"};

// Places inside the option sheet (the demo data's tool draws them there).
constexpr int32_t kAcRowW = 720, kAcRowH = 80;
// The highlight band follows the row strips in the sheet: four strips of 80 pixels end at y 320.
constexpr int32_t kAcBandY = 320;
constexpr int32_t kAcFrameX = 736, kAcFrameW = 96, kAcFrameH = 416;
constexpr int32_t kAcArrowX = 848, kAcArrowW = 32, kAcArrowH = 64;
constexpr int32_t kAcMarkX = 880, kAcMarkSize = 48;
// The label sheet's strips: one per row, then the pickers'.
constexpr int32_t kAcLabelW = 512, kAcLabelH = 64;
constexpr int32_t kAcLabelScoreRoute = 4, kAcLabelTimeRoute = 5, kAcLabelOpponent = 6;
// The strips stand right of the player's plate, from y 548.
constexpr int32_t kAcLabelStripY = 548;
// The portrait sheet: 76 x 400 cells, 13 a row, by character number; cell
// 10 stands for a final opponent nobody knows yet.
constexpr int32_t kAcCellW = 76, kAcCellH = 400, kAcCellsPerRow = 13, kAcUnknownCell = 10;
// Frames a strip slides after a move.
constexpr int32_t kAcSlideFrames = 8;

// Null when the sheet could not be loaded. Callers have to test for it and then draw plain quads
// and text, or leave their part out.
gfx::DxTexHandle AcPicture(const CScene_AcMenu& m, int32_t n) { return m.pictures[n]; }

// Level 128 with alpha 255 gives 0xFF808080. The strips use the lower levels for the portraits
// that are not picked.
uint32_t AcGrey(int32_t level, int32_t alpha) {
  const uint32_t l = static_cast<uint32_t>(std::clamp(level, 0, 255));
  return static_cast<uint32_t>(std::clamp(alpha, 0, 255)) << 24 | l << 16 | l << 8 | l;
}

// The same w and h serve as source and target size, so a piece of a sheet is drawn unscaled.
void AcSheet(gfx::DxTexHandle sheet, int32_t x, int32_t y, int32_t w, int32_t h, int32_t sx, int32_t sy, uint32_t colour,
             int32_t priority) {
  gfx::DrawTexQuad(nullptr, sheet, x, y, w, h, sx, sy, w, h, colour, 0, priority, 1);
}

// A character's portrait, or its plain stand-in with the name.
void AcPortrait(const CScene_AcMenu& m, int32_t x, int32_t y, int32_t cell, uint32_t colour, int32_t priority) {
  gfx::DxTexHandle sheet = AcPicture(m, kAcPicturePortraits);
  // A negative cell has neither portrait nor name and gets the plain quad alone.
  if (sheet != nullptr && cell >= 0) {
    // Cell 27 lies in column 27 % 13 = 1 and row 27 / 13 = 2, so it is read from x 76, y 800.
    AcSheet(sheet, x, y, kAcCellW, kAcCellH, cell % kAcCellsPerRow * kAcCellW, cell / kAcCellsPerRow * kAcCellH, colour,
            priority);
    return;
  }
  const int32_t alpha = static_cast<int32_t>(colour >> 24);
  AcQuad(x, y, kAcCellW, kAcCellH, AcWithAlpha(kAcPortraitColour, alpha), priority);
  if (cell >= 0) {
    AcText(x + 4, y + 360, battle::BtlCharaTbl_GetLongName(cell).c_str(), AcWithAlpha(kAcWhite, alpha), priority + 2,
           kAcPortraitTextScale);
  }
}

// A help strip at its place under the menu; without the sheet, none.
void AcLabel(const CScene_AcMenu& m, int32_t strip, int32_t alpha) {
  gfx::DxTexHandle sheet = AcPicture(m, kAcPictureLabels);
  if (sheet == nullptr || alpha <= 0) return;
  AcSheet(sheet, kAcLabelX, kAcLabelStripY, kAcLabelW, kAcLabelH, 0, strip * kAcLabelH, AcGrey(255, alpha), 516);
}

// How far a strip still is from its place after a move: it starts one
// portrait back and slides home over eight frames.
int32_t AcSlideOffset(const CScene_AcMenu& m) {
  if (m.slideDir == 0 || m.sinceMove >= kAcSlideFrames) return 0;
  // The update has already counted sinceMove up when this is drawn, so a move to the right first
  // shows at 80 * 7 / 8 = 70 pixels, then 60, and reaches 0 on the eighth frame.
  return m.slideDir * 80 * (kAcSlideFrames - m.sinceMove) / kAcSlideFrames;
}

void AcDrawRows(const CScene_AcMenu& m) {
  gfx::DxTexHandle sheet = AcPicture(m, kAcPictureOptions);
  for (int32_t i = 0; i < kAcMenuRowCount; ++i) {
    // Each row slides in from the right and fades in, one after another.
    const int32_t t = std::clamp(m.stateFrames - 6 * i, 0, 16);
    // Row 1 at stateFrames 14 has t = 8, which gives x = 472 + 64 = 536 and alpha 127. A row
    // starts 6 frames after the one above it and needs 16, so row 3 is in place at 34.
    const int32_t x = 464 + 8 * i + 128 * (16 - t) / 16;
    const int32_t y = 96 + 88 * i;
    const int32_t alpha = 255 * t / 16;
    // Scaled by the row's own alpha, so the band does not outshine a row that is still fading in.
    const int32_t lit = alpha * m.rowLight[i] / kAcHighlightMax;
    if (sheet != nullptr) {
      AcSheet(sheet, x, y, kAcRowW, kAcRowH, 0, kAcRowH * i, AcGrey(255, alpha), 514);
      if (i == m.cursor) AcSheet(sheet, x, y, kAcRowW, kAcRowH, 0, kAcBandY, AcGrey(255, lit), 515);
    } else {
      AcQuad(x, y, kAcRowW, kAcRowH, AcWithAlpha(kAcRowColour, alpha), 514);
      if (i == m.cursor && m.action == 0) AcQuad(x, y, kAcRowW, kAcRowH, AcWithAlpha(kAcRowLitColour, lit), 515);
      AcText(x + 32, y + 24, kAcRowNames[i], AcWithAlpha(kAcWhite, alpha), 516);
    }
    // The row's help, as bright as the row is lit.
    AcLabel(m, i, 255 * m.rowLight[i] / kAcHighlightMax);
  }
}

void AcDrawCharaStrip(const CScene_AcMenu& m) {
  // The picked character in the middle, four selectable characters each
  // side, the strip rising to the right; the picked one at full light.
  int32_t chara[11];
  // Slot 5 is the pick and slots 1 to 9 make up the strip; 0 and 10 are filled for the portrait
  // that slides off an end.
  chara[5] = m.picked;
  int32_t c = m.picked;
  // Each step goes on from the character found last, so those that cannot be picked are skipped.
  // When only a few can be, the same ones repeat along the strip.
  for (int32_t i = 4; i >= 0; --i) chara[i] = c = AcMenu_StepCharaList(c, -1);
  c = m.picked;
  for (int32_t i = 6; i <= 10; ++i) chara[i] = c = AcMenu_StepCharaList(c, 1);
  const int32_t offset = AcSlideOffset(m);
  for (int32_t i = 0; i < 9; ++i) {
    const int32_t x = 466 + 80 * i + offset;
    // The strip rises 6 pixels for every 80 across. Applying that to the offset too makes the
    // portraits slide along the slope and not straight sideways.
    const int32_t y = 88 - 6 * i - offset * 6 / 80;
    AcPortrait(m, x, y, chara[i + 1], i == 4 ? AcGrey(255, 255) : AcGrey(128, 255), 514);
  }
  // The portrait the strip moved away from fades out at its end.
  if (offset != 0) {
    // After a move to the right the former leftmost portrait is one place before the strip, at -1,
    // which is chara[0]; after a move to the left it is the one at 9, chara[10].
    const int32_t gone = m.slideDir > 0 ? -1 : 9;
    const int32_t alpha = 255 * (kAcSlideFrames - m.sinceMove) / kAcSlideFrames;
    AcPortrait(m, 466 + 80 * gone + offset, 88 - 6 * gone - offset * 6 / 80, chara[gone + 1], AcGrey(128, alpha), 514);
  }
  if (AcPicture(m, kAcPictureLabels) != nullptr) {
    AcLabel(m, kAcLabelOpponent, 255);
  } else {
    // The hint stands where the rows' labels do, clear of the player's plate.
    AcText(kAcLabelX, kAcLabelY, "Timed training: pick the opponent", kAcWhite, 516);
  }
}

void AcDrawRouteStrip(const CScene_AcMenu& m) {
  // The route is built in the update that begins with stateFrames 1, and the count is 2 by the
  // time that frame is drawn. Before that the record may still hold an earlier route.
  if (m.stateFrames < 2) return;
  const battle::CBtlStageTable& route = AcActiveInfo(m.carried).stage_route;
  // An unloaded route counts as 1, so the loop draws nothing and the unknown cell stands alone.
  const int32_t n = route.loaded != 0 ? route.count : 1;
  gfx::DxTexHandle sheet = AcPicture(m, kAcPictureOptions);
  const int32_t offset = AcSlideOffset(m);
  for (int32_t i = 0; i + 1 < n; ++i) {
    // The last entry stays out of the rotation. With 8 entries and picked 5 the order is 5, 6, 0,
    // 1, 2, 3, 4. The loop's condition also keeps n - 1 above 0, so the remainder never divides by
    // zero.
    const int32_t entry = (m.picked + i) % (n - 1);
    const int32_t x = 386 + 80 * i + offset;
    const int32_t y = 92 - 6 * i;
    AcPortrait(m, x, y, route.entries[entry].enemy, i == 0 ? AcGrey(255, 255) : AcGrey(160, 255), 514);
    // The entry's step mark at its portrait's foot: lit for the first stage.
    if (sheet != nullptr) {
      AcSheet(sheet, 398 + 80 * i + offset, 428 - 6 * i, kAcMarkSize, kAcMarkSize, kAcMarkX, i == 0 ? kAcMarkSize : 0,
              AcGrey(255, 255), 516);
    } else {
      AcQuad(398 + 80 * i + offset, 428 - 6 * i, kAcMarkSize, kAcMarkSize, kAcRowLitColour, 515);
    }
  }
  // The final opponent stands apart at the end of the strip.
  const int32_t last = route.loaded != 0 && n > 0 ? route.entries[n - 1].enemy : kAcUnknownCell;
  // 306 + 80 * n is the strip's next place, 386 + 80 * (n - 1), but no offset is added: this
  // portrait holds still while the others slide.
  AcPortrait(m, 306 + 80 * n, 98 - 6 * n, last, AcGrey(255, 255), 514);
  if (sheet != nullptr) {
    // The frame round the stage picked first, with the arrows either side.
    AcSheet(sheet, 378, 84, kAcFrameW, kAcFrameH, kAcFrameX, 0, AcGrey(255, 255), 515);
    AcSheet(sheet, 338, 236, kAcArrowW, kAcArrowH, kAcArrowX, 0, AcGrey(255, 255), 515);
    // The right arrow is the left one mirrored: the source starts at the arrow's right edge and
    // has a negative width.
    gfx::DrawTexQuad(nullptr, sheet, 466, 236, kAcArrowW, kAcArrowH, kAcArrowX + kAcArrowW, 0, -kAcArrowW, kAcArrowH,
                     AcGrey(255, 255), 0, 515, 1);
  }
  if (AcPicture(m, kAcPictureLabels) != nullptr) {
    AcLabel(m, m.drawMode == 8 ? kAcLabelScoreRoute : kAcLabelTimeRoute, 255);
  } else {
    AcText(kAcLabelX, kAcLabelY,
           m.drawMode == 8 ? "Score attack: pick the first stage" : "Time attack: pick the first stage", kAcWhite, 516);
  }
}

}  // namespace

// ---- the scene object ----

CScene_AcMenu::CScene_AcMenu(AcMenuPlateHost& plate_host, talk::TalkSystem& talk_system,
                             battle::BtlCarriedRecords& carried_records)
    : plates(plate_host), talk(talk_system), carried(carried_records) {}
CScene_AcMenu::~CScene_AcMenu() {
  // A dialog that still exists here was not finished by AcStepDialog, so its input lock is still
  // held.
  if (dialog) dialog->ReleaseInputLock();
  AcMenu_ReleasePictures(*this);
  animations.Finalize();
}

void AcMenu_LoadPictures(CScene_AcMenu& m) {
  // Without a device nothing is drawn, so there is nothing to miss.
  if (gfx::GetD3DDevice() == nullptr) return;
  // Each sheet goes into the slot of the same number, so this order has to match the kAcPicture
  // indices used for drawing.
  static constexpr const char* kSheets[3] = {kAcOptionSheet, kAcLabelSheet, kAcPortraitSheet};
  for (int32_t n = 0; n < 3; ++n) {
    // A sheet already held is kept, so another call tries only the ones that failed and leaks
    // none.
    if (m.pictures[n] == nullptr) m.pictures[n] = gfx::LoadTextureFromFile(kSheets[n]);
    if (m.pictures[n] == nullptr) {
      std::fprintf(stderr, "arcade menu: %s.png is missing or damaged; its part of the menu is drawn plain\n", kSheets[n]);
    }
  }
  if (m.headerPicture == nullptr) m.headerPicture = gfx::LoadTextureFromFile(kAcHeaderPicture);
  if (m.headerPicture == nullptr) {
    std::fprintf(stderr, "arcade menu: %s.png is missing or damaged; the header is drawn plain\n", kAcHeaderPicture);
  }
}

void AcMenu_ReleasePictures(CScene_AcMenu& m) {
  // Each handle is cleared after its texture is deleted, so a second call deletes nothing twice.
  for (gfx::DxTexHandle& picture : m.pictures) {
    if (picture != nullptr) gfx::DeleteDxTexture(picture);
    picture = nullptr;
  }
  if (m.headerPicture != nullptr) gfx::DeleteDxTexture(m.headerPicture);
  m.headerPicture = nullptr;
}

// Returns true when there is nothing left to wait for. Without mode data that is the first call.
// With it, loadState 10 runs a hint lesson and goes to -1 when the lesson ends, and the next call
// returns true. At -1 every later call is true as well, so the fade-in can ask again after the
// load state has.
bool CScene_AcMenu::UpdateModeDataLoad() {
  bool ready = false;
  switch (loadState) {
    case 0:
      if (needsModeData != 0) {
        loadState = 10;
        loadStep = 0;
      } else {
        loadState = -1;
        ready = true;
      }
      break;
    case 10: {
      tutorial::CTutorialMenuLesson& launcher = tutorial::LessonLauncher();
      // loadStep is counted at the end of the call, so it is 1 on the first call after state 0
      // chose the lesson. The launcher is set up and started once there, then updated from that
      // same call on.
      if (loadStep == 1) {
        // The lesson is chosen by the pending kind, so that kind has to stay set until here; Leave
        // clears it.
        launcher.lesson_set = AcHintLessonSet(g_BtlSetting.GetPendingKind());
        launcher.priority = 999;
        launcher.play_kind = 2;
        launcher.fade_kind = 0;
        launcher.start_at_once = 1;
        // The hint starts at once: no menu to choose a stage on.
        launcher.stage_panel = nullptr;
        launcher.Start();
      }
      if (loadStep >= 1) {
        launcher.Update();
        if (launcher.result != 0) {
          launcher.Release(0);
          tutorial::TutorialManager().PickRandomHint();
          loadStep = 0;
          loadState = -1;
        }
      }
      break;
    }
    default:
      ready = true;
      break;
  }
  ++loadStep;
  return ready;
}

void CScene_AcMenu::OpenReturnTitleDialog() {
  // A second dialog would replace the first without AcStepDialog giving back its input lock.
  if (dialog) return;
  dialog = std::make_unique<scene::CSceneMessageDlg>();
  scene::CSceneMessageDlg& d = *dialog;
  d.Open(scene::kDlgAcceptCancel, 1);
  d.AcquireInputLock(1);
  d.SetPriority(kAcDialogPriority);
  const char* text = core::GetSystemText(kAcReturnTitleText);
  d.AddMessage(text != nullptr ? text : "", -1);
  d.SetInputSource(1, AcActiveSide());
  d.cursor.SetKind(0);
  d.BeginOpen();
}

void CScene_AcMenu::MoveRouteCursor(int32_t dir) {
  const battle::CBtlStageTable& route = AcActiveInfo(carried).stage_route;
  // Two entries are one first stage and the final opponent, which leaves nothing to choose
  // between.
  if (dir == 0 || route.loaded == 0 || route.count <= 2) return;
  picked += dir;
  // picked stays within 0 to count - 2, because the last entry is not offered as a first stage.
  // With 8 entries, right from 6 gives 0 and left from 0 gives 6.
  if (picked < 0) picked = route.count - 2;
  if (picked >= route.count - 1) picked = 0;
}

// Called each frame until the screen is black. The settings and records are written only after
// that test, in a single pass that ends by setting done.
scene::SceneChange CScene_AcMenu::Leave() {
  fade = std::min(kAcMenuFadeFull, fade + kAcMenuFadeStep);
  if (fade < kAcMenuFadeFull) return scene::SceneChange::Stay();
  AcClearPrepFlags();
  const int32_t side = AcActiveSide();
  battle::CBtlPcInfo& info = carried.BtlPcInfo[side];
  int32_t kind = core::kSinglePlayNone;
  // Every choice goes on to the battle preparation; a talk the normal play
  // starts asks for its words there.
  scene::SceneChange change = scene::SceneChange::Enter(scene::scene_no::kVsScreen);
  // Shared by normal play and both boss rushes. GoToBattlePreparation looks at the route, the
  // single-play kind and the arcade variants to choose a talk, so all of them have to be set
  // before it is called.
  auto normal_play = [this, &info, &change]() {
    info.ResetMatch(0);
    info.BuildModeRoute();
    // The route is made current before the talk looks it up.
    g_BtlSetting.SetSinglePlayKind(core::kSinglePlayNormal);
    change = GoToBattlePreparation(carried, talk);
  };
  switch (action) {
    case kAcActionNormal:
      kind = core::kSinglePlayNormal;
      normal_play();
      break;
    case kAcActionScoreRoute:
      info.RotateRoute(picked);
      kind = core::kSinglePlayScoreAttack;
      break;
    case kAcActionTimeRoute:
      info.RotateRoute(picked);
      kind = core::kSinglePlayTimeAttack;
      break;
    case kAcActionTimedTraining: {
      AcMenu_StartTrainingTimer(carried, side, picked);
      // The test for a negative pick comes before the cast to size_t, which would turn -1 into a
      // huge index. An opponent outside the table gets stage 0.
      const bool known = picked >= 0 && static_cast<size_t>(picked) < battle::BtlCharaTable().entries.size();
      info.training_stage = known ? battle::BtlCharaTable().entries[static_cast<size_t>(picked)].stage : 0;
      // A fresh session: the defaults and empty recording slots.
      plates.ResetTrainingSettings();
      for (int32_t slot = 0; slot < battle::kInputLogSlots; ++slot) battle::InputLog_ClearSlot(battle::kInputLogDummy, slot);
      kind = core::kSinglePlayTrainingAC;
      break;
    }
    // No row offers survival; it arrives as a pending kind in AcMenuScene_Begin. Only the route's
    // first entry is filled here, with a random opponent.
    case kAcActionSurvival: {
      battle::CBtlStageTable& route = info.stage_route;
      if (route.loaded != 0 && route.count >= 1) {
        battle::CBtlStageEntry& first = route.entries[0];
        first.Init();
        first.number = 0;
        first.bg = 0;
        first.enemy = battle::PickRandomCharaFromGrid(-1);
      }
      kind = core::kSinglePlaySurvival;
      break;
    }
    case kAcActionBossRush1:
      // The first variant is not switched on while the second one is set.
      if (g_BtlSetting.arcade_variant[1] == 0) g_BtlSetting.arcade_variant[0] = 1;
      g_BtlSetting.stored_cpu_level = 4;
      kind = core::kSinglePlayNormal;
      normal_play();
      break;
    case kAcActionBossRush2:
      g_BtlSetting.arcade_variant[1] = 1;
      g_BtlSetting.stored_cpu_level = 4;
      kind = core::kSinglePlayNormal;
      normal_play();
      AcClearPrepFlags();
      break;
    default:
      break;
  }
  g_BtlSetting.SetSinglePlayKind(kind);
  info.single_play_kind = kind;
  // The route's own kind word: the survival run counts its wins by it.
  info.route_mode = kind;
  // Left set, the kind would make the next AcMenuScene_Begin act on it again in place of showing
  // the menu.
  g_BtlSetting.SetPendingKind(core::kSinglePlayNone);
  done = 1;
  return change;
}

CScene_AcMenu* AcMenuScene_Get() { return g_acmenu.get(); }

void AcMenuScene_Begin() {
  CScene_AcMenu& m = *g_acmenu;
  m.entered = 1;
  const int32_t pending = g_BtlSetting.GetPendingKind();
  // A pending kind becomes the current one and is mapped to the action Leave will carry out.
  // Recognised kinds act at once and return below before any picture, music or plate is loaded.
  if (pending != core::kSinglePlayNone) {
    g_BtlSetting.SetSinglePlayKind(pending);
    m.actAtOnce = 1;
    switch (pending) {
      case core::kSinglePlayNormal: m.action = kAcActionNormal; break;
      case core::kSinglePlayTrainingAC: m.action = kAcActionTimedTraining; break;
      case core::kSinglePlayScoreAttack:
        m.action = kAcActionScoreRoute;
        // Makes the load state play the kind's hint lesson before the menu leaves.
        m.needsModeData = 1;
        m.drawMode = 8;
        // Built here because the picker that would otherwise build the route is not shown.
        AcActiveInfo(m.carried).BuildScoreAttackRoute();
        break;
      case core::kSinglePlayTimeAttack:
        m.action = kAcActionTimeRoute;
        m.needsModeData = 1;
        m.drawMode = 9;
        AcActiveInfo(m.carried).BuildTimeAttackRoute();
        break;
      case core::kSinglePlaySurvival:
        m.action = kAcActionSurvival;
        m.needsModeData = 1;
        break;
      case 6: m.action = kAcActionBossRush1; break;
      case 7: m.action = kAcActionBossRush2; break;
      default:
        // A kind that is not recognised falls back to the visible menu.
        m.action = kAcActionNormal;
        m.actAtOnce = 0;
        break;
    }
  }
  if (m.actAtOnce != 0) return;
  AcMenu_LoadPictures(m);
  // If the menu's own music is already playing it goes on without a restart.
  if (pending == core::kSinglePlayNone && audio::GetPlayingBgmNo() != kAcMenuMusic) {
    if (audio::LoadBgm(kAcMenuMusic)) audio::StartBgm();
  }
  // The plate shows the player's own character: its owner is the side's
  // battle record, which holds it.
  m.plates.Load(AcActiveSide());
}

scene::SceneChange AcMenuScene_Update() {
  CScene_AcMenu& m = *g_acmenu;
  scene::SceneChange change;
  m.animations.Update();
  AcStepDialog(m);
  switch (m.state) {
    case kAcMenuLoad:
      if (m.UpdateModeDataLoad()) {
        m.state = kAcMenuEntered;
        if (m.actAtOnce != 0) {
          m.state = kAcMenuLeave;
          // done is set before Leave, so AcMenuScene_Proc frees the menu after this one call.
          // Leave therefore has to get past its fade test here, which needs fade to be within one
          // step of full, as it is only while no fade-in has run.
          m.done = 1;
          change = m.Leave();
        }
      }
      break;
    case kAcMenuEntered:
      if (m.entered != 0) {
        m.state = kAcMenuFadeIn;
        m.entered = 0;
        battle::GameMode_UpdateCreditFlag();
      }
      break;
    case kAcMenuFadeIn:
      m.fade -= kAcMenuFadeStep;
      if (m.fade <= 0 && m.UpdateModeDataLoad()) {
        m.fade = 0;
        m.state = kAcMenuRows;
      }
      break;
    case kAcMenuRows:
      if (!m.dialog) AcStepRows(m);
      break;
    case kAcMenuToTitle: change = AcStepToTitle(m); break;
    case kAcMenuLeave: change = m.Leave(); break;
    case kAcMenuCharaPick:
      if (!m.dialog) AcStepCharaPick(m);
      break;
    case kAcMenuScoreRoutePick:
    case kAcMenuTimeRoutePick:
      if (!m.dialog) {
        AcStepRoutePick(m, m.state == kAcMenuScoreRoutePick);
      } else if (m.stateFrames == 1) {
        AcStepRoutePick(m, m.state == kAcMenuScoreRoutePick);
      }
      break;
    default: break;
  }
  // Counted after the state has stepped, so a counter set to 0 above is drawn as 1 in the same
  // frame.
  ++m.sinceMove;
  ++m.sceneFrames;
  ++m.stateFrames;
  AcUpdateHighlights(m);
  return change;
}

void AcMenuScene_Draw() {
  CScene_AcMenu& m = *g_acmenu;
  // A scene that acts at once shows nothing.
  if (m.actAtOnce != 0) return;
  m.animations.Render();
  if (m.dialog) m.dialog->Draw();
  // Falls from 1 to 0 over 30 frames and is squared for the position, so the header comes in fast
  // and slows down. At frame 15 it is 0.5, which gives x -128 and alpha 127.
  const float a = std::max(0.0f, 1.0f - static_cast<float>(m.sceneFrames) / 30.0f);
  const int32_t header_x = static_cast<int32_t>(-512.0f * a * a);
  const int32_t header_alpha = static_cast<int32_t>(255.0f - 255.0f * a);
  AcQuad(0, 0, kAcScreenW, kAcScreenH, 0xFF101820u, 500);
  if (m.headerPicture != nullptr) {
    AcSheet(m.headerPicture, header_x, 24, 512, 56, 0, 0, AcGrey(255, header_alpha), 512);
  } else {
    AcQuad(header_x, 24, 512, 56, AcWithAlpha(0xFF305080u, header_alpha), 512);
    AcText(header_x + 32, 40, "Single play", AcWithAlpha(kAcWhite, header_alpha), 513);
  }
  if (save::GetProfileSlot(AcActiveSide()).plate_hidden == 0) {
    m.plates.Draw(AcActiveSide(), kAcPlateX, kAcPlateY, header_alpha, kAcPlatePriority);
  }
  switch (m.drawMode) {
    case 4: AcDrawRows(m); break;
    case 7: AcDrawCharaStrip(m); break;
    case 8:
    case 9: AcDrawRouteStrip(m); break;
    default: break;
  }
  // Priority 522 puts the black over the rows and strips at 514 to 516 but under the dialog.
  if (m.fade != 0) AcQuad(0, 0, kAcScreenW, kAcScreenH, AcWithAlpha(0xFF000000u, m.fade * 255 / kAcMenuFadeFull), 522);
}

scene::SceneChange AcMenuScene_Proc(scene::SceneSessionProvider& online, AcMenuPlateHost& plates,
                                    talk::TalkSystem& talk, battle::BtlCarriedRecords& carried) {
  // A nonzero entry code marks the scene's first call. It is cleared once the menu is set up, so
  // later calls go on with the same object.
  if (core::SceneEntryCode != 0) {
    g_acmenu = std::make_unique<CScene_AcMenu>(plates, talk, carried);
    AcMenuScene_Begin();
    core::SceneEntryCode = 0;
  }
  if (!g_acmenu) return scene::SceneChange::Stay();
  scene::SceneChange change = AcMenuScene_Update();
  AcMenuScene_Draw();
  const bool broken = scene::SceneBrokenSessionCheck(online, 1);
  // Leaving the broken session has taken the game to the title already.
  if (broken) change = scene::SceneChange::Stay();
  // A finished menu and a broken session are torn down the same way. change is a local value, so
  // it outlives the menu that produced it.
  if (g_acmenu->done == 0 && !broken) return change;
  if (!audio::IsBgmLocked()) audio::StopAndFreeBgm();
  AcMenuScene_Release();
  return change;
}

// The plate goes first because its host is reached through the menu object. Without a menu the
// call does nothing.
void AcMenuScene_Release() {
  // Only a menu that showed loaded a plate.
  if (g_acmenu && g_acmenu->actAtOnce == 0) g_acmenu->plates.Release();
  g_acmenu.reset();
}


namespace {

// It reads its pads itself.
class AcMenuSceneObject : public scene::InputScene {
 public:
  AcMenuSceneObject(scene::SceneSessionProvider& online, AcMenuPlateHost& plates, talk::TalkSystem& talk,
                    battle::BtlCarriedRecords& carried)
      : online_(online), plates_(plates), talk_(talk), carried_(carried) {}
  scene::SceneChange Step(const scene::MenuInput& /*input*/) override {
    return AcMenuScene_Proc(online_, plates_, talk_, carried_);
  }

 private:
  // References only: the session provider, plate host, talk system and records all have to outlive
  // the scene object.
  scene::SceneSessionProvider& online_;
  AcMenuPlateHost& plates_;
  talk::TalkSystem& talk_;
  battle::BtlCarriedRecords& carried_;
};

}  // namespace

std::unique_ptr<scene::SceneObject> MakeAcMenuScene(scene::SceneSessionProvider& online, AcMenuPlateHost& plates,
                                                    talk::TalkSystem& talk, battle::BtlCarriedRecords& carried) {
  return std::make_unique<AcMenuSceneObject>(online, plates, talk, carried);
}

scene::SceneChange GoToBattlePreparation(const battle::BtlCarriedRecords& carried, talk::TalkSystem& talk) {
  const scene::SceneChange change = scene::SceneChange::Enter(scene::scene_no::kVsScreen);
  AcClearPrepFlags();
  const battle::CBtlPcInfo& info = carried.BtlPcInfo[AcActiveSide()];
  // The opening talk belongs to the start of a route and is held once; a run under way, or one
  // whose talk is marked done, goes straight to the preparation.
  if (info.route_index != 0 || info.opening_talk_done != 0) return change;
  const int32_t scene_class = talk::GetSceneStateClass();
  if (g_BtlSetting.GetGameMode() == 0 && g_BtlSetting.GetSinglePlayKind() == core::kSinglePlayNormal &&
      (g_BtlSetting.arcade_variant[0] != 0 || g_BtlSetting.arcade_variant[1] != 0)) {
    // With a variant on, no mode talk is tried when this one does not start; the change stays the
    // battle preparation.
    if (talk.StartPreBattleTalk(scene_class) != 0) return talk.RequestTalkScene();
  } else if (talk.StartModeTalk(scene_class) != 0) {
    return talk.RequestTalkSceneDefault();
  }
  return change;
}

int32_t AcMenu_TrainingSeconds(int32_t option) {
  // Option 1 is 240 seconds and 7 is 1200. Option 0 is replaced by 4 and means 600, so the table's
  // leading 0 is never returned.
  static constexpr int32_t kSeconds[8] = {0, 240, 360, 480, 600, 720, 900, 1200};
  if (option == 0) option = 4;
  // A damaged settings file must not read past the table.
  if (option < 0 || option > 7) option = 4;
  return kSeconds[option];
}

void AcMenu_StartTrainingTimer(battle::BtlCarriedRecords& carried, int32_t side, int32_t opponent) {
  if (side < 0 || side > 1) return;
  battle::CBtlPcInfo& info = carried.BtlPcInfo[side];
  battle::SideTimer& t = info.timer;
  battle::SideTimer_Start(&t, AcMenu_TrainingSeconds(core::GetSystemSettings().Battle.SideTimer));
  t.words[0] = t.words[1] = info.chara_no;
  t.words[2] = t.words[3] = info.colour;
  t.words[4] = opponent;
}

// Walks the display order, not the character numbers, and wraps at both ends: from position 0 of
// 20, a step back gives (0 - 1 + 20) % 20 = 19. Only the sign of dir counts, and a character
// without a place in the order starts from position 0.
int32_t AcMenu_StepCharaList(int32_t current, int32_t dir) {
  const int32_t count = battle::BtlCharaTbl_GetDisplayOrderCount();
  if (count <= 0) return current;
  int32_t pos = battle::BtlCharaTbl_GetDisplayOrderPos(current);
  if (pos < 0 || pos >= count) pos = 0;
  const int32_t step = dir < 0 ? -1 : 1;
  // A step of 0 asks whether `current` itself may be picked, else the next.
  if (dir == 0) {
    if (battle::BtlCharaTbl_IsUsable(current) && battle::BtlCharaTbl_IsReleased(current)) return current;
  }
  // One try more than there are places goes the whole way round, so a character that is the only
  // one to qualify finds itself again. When none does, current comes back unchanged.
  for (int32_t i = 0; i <= count; ++i) {
    pos = (pos + step + count) % count;
    const int32_t chara = battle::BtlCharaTbl_GetDisplayOrderAt(pos);
    if (battle::BtlCharaTbl_Exists(chara) && battle::BtlCharaTbl_IsSelectable(chara) &&
        battle::BtlCharaTbl_IsReleased(chara) && battle::BtlCharaTbl_IsUsable(chara)) {
      return chara;
    }
  }
  return current;
}

void AcMenu_ReadDirection(const input::CPadSnapshot& snapshot, int32_t* horizontal, int32_t* vertical) {
  int32_t h = 0;
  int32_t v = 0;
  // The values follow a number pad: 2 down, 8 up, 4 left, 6 right. Anything else, diagonals
  // included, gives no direction, so at most one axis is set. Down is +1 because the rows are
  // numbered from the top.
  switch (input::DirByte(snapshot.dir, 1)) {
    case 2: v = 1; break;
    case 8: v = -1; break;
    case 4: h = -1; break;
    case 6: h = 1; break;
    default: break;
  }
  if (horizontal != nullptr) *horizontal = h;
  if (vertical != nullptr) *vertical = v;
}

}  // namespace menus
