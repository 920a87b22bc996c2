/*
 * Turns the battle's training read-outs into right-aligned text over the fight. Both draw calls
 * return early without a font, before the training mode is created or while its displays are
 * hidden, and they read the battle's words without changing them. The frame panels pass through a
 * set of rows first, so text and colour are chosen apart from the drawing; the damage table is
 * formatted in place. Both share the row heights, the priority and the white.
 */
#include "training/training_frame_info.h"

#include <cstdio>
#include <string>

#include "battle/battle_proc.h"
#include "battle/training_words.h"
#include "gfx/bmfont.h"
#include "training/training_mode.h"

using namespace battle;

namespace training {

namespace {

constexpr int32_t kReadoutRightX[2] = {433, 979};
constexpr int32_t kReadoutRowTop = 150;
constexpr int32_t kReadoutRowPitch = 24;
constexpr int32_t kReadoutPriority = 287;
constexpr uint32_t kReadoutWhite = 0xFFFFFFFFu;
constexpr uint32_t kReadoutGrey = 0xFF808080u;

std::string Frames(int32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%dF", v);
  return text;
}

// Zero is written by hand because the signed format would give "+0F".
std::string Advantage(int32_t v) {
  if (v == 0) return "0F";
  char text[16];
  std::snprintf(text, sizeof text, "%+dF", v);
  return text;
}

}  // namespace

// The settled figures win over the running ones, which show grey: total 32 gives a white "32F",
// total 0 with curFrames 12 a grey "12F". When both are zero the text stays empty and the draw
// skips that row.
FramePanelRows FramePanel_Rows(const TmFramePanel& p) {
  FramePanelRows rows;
  if (p.startup != 0) {
    rows.text[0] = Frames(p.startup);
  } else if (p.curStartup != 0) {
    rows.text[0] = Frames(p.curStartup);
    rows.grey[0] = true;
  }
  if (p.total != 0) {
    rows.text[1] = Frames(p.total);
  } else if (p.curFrames != 0) {
    rows.text[1] = Frames(p.curFrames);
    rows.grey[1] = true;
  }
  // The unknown mark is a value of its own because zero is a real advantage.
  if (p.advantage != TmFramePanel::kUnknownAdvantage) {
    rows.text[2] = Advantage(p.advantage);
  } else if (p.lastAdvValid != 0) {
    rows.text[2] = Advantage(p.lastAdv);
    rows.grey[2] = p.lastAdvRunning != 0;
  }
  // Bit 8 overrides the others. Otherwise the letters keep fixed places: guardKinds 3 gives "L H
  // -" and 5 gives "- H A".
  if ((p.guardKinds & 8) != 0) {
    rows.text[3] = "- - -";
  } else if (p.guardKinds != 0) {
    rows.text[3] = std::string((p.guardKinds & 2) != 0 ? "L" : "-") + " " + ((p.guardKinds & 1) != 0 ? "H" : "-") +
                   " " + ((p.guardKinds & 4) != 0 ? "A" : "-");
  }
  return rows;
}

void TrainingFrameInfo_DrawBoth(gfx::CBMFont* font) {
  const CBtlTrainingMode& mode = CBtlTrainingMode_Get();
  if (font == nullptr || mode.created == 0 || mode.hideDisplays != 0) return;
  const BtlTrainingReadouts& readouts = Btl_TrainingReadouts();
  for (int32_t s = 0; s < 2; ++s) {
    const TmFramePanel& p = readouts.panel[s];
    if (p.active == 0 || readouts.panel_shown[s] == 0) continue;
    const FramePanelRows rows = FramePanel_Rows(p);
    for (int32_t r = 0; r < 4; ++r) {
      if (rows.text[r].empty()) continue;
      font->DrawTextRight(nullptr, kReadoutRightX[s], kReadoutRowTop + kReadoutRowPitch * r, rows.text[r].c_str(),
                          rows.grey[r] ? kReadoutGrey : kReadoutWhite, kReadoutPriority);
    }
  }
}

void TrainingDamageInfo_Draw(gfx::CBMFont* font) {
  const CBtlTrainingMode& mode = CBtlTrainingMode_Get();
  if (font == nullptr || mode.created == 0 || mode.hideDisplays != 0) return;
  const CBtlTmDamageInfo* d = &Btl_TrainingReadouts().damage;
  if (d->active == 0) return;
  struct Row {
    int32_t damage, bracket, ratio, percent;
  };
  const Row rows[3] = {{d->hitDamage, d->hitBracket, d->hitRatio, d->hitPercent},
                       {d->comboDamage, d->comboBracket, d->comboRatio, d->comboPercent},
                       {d->bestDamage, d->bestBracket, d->bestRatio, d->bestPercent}};
  constexpr int32_t kDamageColumns[4] = {586, 656, 703, 760};
  for (int32_t r = 0; r < 3; ++r) {
    char text[4][32];
    std::snprintf(text[0], sizeof text[0], "%8d", rows[r].damage);
    std::snprintf(text[1], sizeof text[1], "(%5d)", rows[r].bracket);
    if (rows[r].ratio == 0) {
      std::snprintf(text[2], sizeof text[2], "    0");
    } else {
      // The ratio counts ten-thousandths and is cut, not rounded: 12345 prints as 1.23.
      std::snprintf(text[2], sizeof text[2], " %d.%02d", rows[r].ratio / 10000, rows[r].ratio % 10000 / 100);
    }
    std::snprintf(text[3], sizeof text[3], "%4d%%", rows[r].percent);
    for (int32_t c = 0; c < 4; ++c) {
      font->DrawTextRight(nullptr, kDamageColumns[c], kReadoutRowTop + kReadoutRowPitch * r, text[c], kReadoutWhite, kReadoutPriority);
    }
  }
}

}  // namespace training
