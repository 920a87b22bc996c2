/*
 * Decides whether the player still has to choose an opponent level, and draws that choice with its
 * yes/no window. The decision reads three counters of the player's record and remembers a player
 * with history in the entry's flag. The drawing changes nothing in the menu it is given:
 * positions, sizes and alphas follow the menu's open factor t, growing from the screen's middle
 * line at y 360 as t goes from 0 to 1. Text colour and size are set on the shared text engine,
 * whose state is saved first and put back at the end.
 */
#include "netmenu/net_first_entry.h"

#include "gfx/draw_list.h"
#include "netmenu/net_draw_bits.h"
#include "netmenu/net_menu_online.h"
#include "netwidgets/net_choice_windows.h"
#include "netwidgets/net_text.h"
#include "netwidgets/net_text_cells.h"
#include "online/net_select_entry.h"
#include "online/online_player_record.h"

namespace netmenu {

namespace {

// root_menu.csv: the title, the three levels, yes and no, the question,
// the back line and the four lines that tell the rows.
constexpr int32_t kChoiceTitleRow = 14;
// First of three rows, 15 to 17, indexed by the menu row or by the confirmation's kind.
constexpr int32_t kChoiceLevelRow = 15;
// Yes is row 18 and no is row 19, read as this row plus the choice's index.
constexpr int32_t kChoiceYesRow = 18;
constexpr int32_t kChoiceQuestionRow = 20;
constexpr int32_t kChoiceBackRow = 21;
// First of four rows, 22 to 25, one for each menu row including the back line.
constexpr int32_t kChoiceInfoRow = 22;
constexpr int32_t kChoiceKeyGuideRow = 2;

constexpr uint32_t kChoiceBand = 0xE0102038u;
constexpr uint32_t kChoiceEdge = 0xFF5A8AC8u;
constexpr uint32_t kChoiceCursor = 0x90FFD040u;
constexpr uint32_t kConfirmPanel = 0xF0182C48u;

// Scales the colour's top byte by t, held to 0 to 1, and keeps the other three. An alpha of 0xE0
// (224) at t 0.5 becomes 112.
uint32_t ChoiceAlpha(uint32_t colour, float t) {
  const float f = t < 0.0f ? 0.0f : t > 1.0f ? 1.0f : t;
  const uint32_t a = static_cast<uint32_t>(static_cast<float>(colour >> 24) * f);
  return (colour & 0x00FFFFFFu) | (a << 24);
}

// A line of the screen's middle that opens out to its place.
int32_t ChoiceOpened(int32_t v, float t) { return static_cast<int32_t>(static_cast<float>(v) * t + (1.0f - t) * 360.0f); }

// What the drawing reads its texts with.
struct ChoiceLook {
  netwidgets::NetworkText* text;
  const netwidgets::NetworkMenuTextCells* cells;
};

// Gives an empty string for missing cells or a missing row, so the text calls are never handed
// null.
const char* ChoiceCell(const ChoiceLook& look, int32_t table, int32_t row) {
  const char* text = look.cells != nullptr ? look.cells->TableCell(table, row) : nullptr;
  return text != nullptr ? text : "";
}

// A centred frame of the given size, opened to the factor t about its
// middle line.
void ChoiceFrame(int32_t cx, int32_t cy, int32_t w, int32_t h, float t, uint32_t fill, int32_t layer) {
  // Only the height opens: 400 at t 0.5 is drawn 200 high, still centred on cy, at full width.
  const int32_t shown = static_cast<int32_t>(static_cast<float>(h) * t);
  if (shown <= 0) return;
  FlatQuad(cx - w / 2, cy - shown / 2, w, shown, ChoiceAlpha(fill, t), layer);
  FlatQuad(cx - w / 2, cy - shown / 2, w, 2, ChoiceAlpha(kChoiceEdge, t), layer);
  FlatQuad(cx - w / 2, cy + shown / 2 - 2, w, 2, ChoiceAlpha(kChoiceEdge, t), layer);
}

void DrawConfirmation(const netwidgets::NetYesNoWindow& w, const ChoiceLook& look) {
  const float t = w.openFactor;
  const int32_t layer = w.layer;
  FlatQuad(0, 0, 1280, 720, ChoiceAlpha(0xFF000000u, t * 0.5f), layer - 1);
  ChoiceFrame(w.frameX, w.frameY, w.frameW, w.frameH, t, kConfirmPanel, w.frameLayer);
  netwidgets::NetworkText* text = look.text;
  // Without a text engine the window is just the dimmed screen and its frame; the cursor is left
  // out too.
  if (text == nullptr) return;
  text->State().textColour = ChoiceAlpha(0xFFFFFFFFu, t);
  text->DrawNetTextCentered(w.headerX, ChoiceOpened(w.headerY, t) + 6, ChoiceCell(look, netwidgets::kRootMenuTable, kChoiceLevelRow + w.kind),
                            layer + 1);
  text->DrawCenteredTextLines(w.captionX, ChoiceOpened(w.captionY, t), ChoiceCell(look, netwidgets::kRootMenuTable, kChoiceQuestionRow),
                              layer + 1);
  // This must land on the same line as the answers below. With textY 400, choice 1 and t 0.5 it
  // gives 440 * 0.5 + 180 = 400, and the second answer gives 380 + 20 = 400.
  const int32_t cursor_y = static_cast<int32_t>(static_cast<float>(w.textY + 40 * w.choice) * t + (1.0f - t) * 360.0f);
  FlatQuad(w.textX - 120, cursor_y - 4, 240, 36, ChoiceAlpha(kChoiceCursor, t), layer + 1);
  for (int32_t i = 0; i < 2; ++i) {
    const int32_t y = ChoiceOpened(w.textY, t) + static_cast<int32_t>(40.0f * t) * i;
    text->DrawNetTextCentered(w.textX, y, ChoiceCell(look, netwidgets::kRootMenuTable, kChoiceYesRow + i), layer + 2);
  }
}

}  // namespace

bool HasOnlineHistory(const online::OnlinePlayerRecord& record) {
  const int32_t ranked = record.entries[online::kEntryAll].w[online::kWMatches + online::kEntryAll];
  const int32_t casual = record.casual[online::kEntryAll];
  const int32_t player_match = record.player_match[online::kEntryAll][0];
  // Counters only grow; a frozen one (-1) stands for the largest count.
  return ranked != 0 || casual != 0 || player_match != 0;
}

bool RecordOnlineHistory::HasOnlineHistory() { return netmenu::HasOnlineHistory(record_.OwnRecord()); }

// When this returns true the flag is left unset, so the question stays due until the caller sets
// choice_made. Once it is set, the history is not read again.
bool NeedsFirstEntryChoice(FirstEntryLevel& entry, OnlineHistorySource* history) {
  if (entry.choice_made) return false;
  if (history == nullptr || history->HasOnlineHistory()) {
    entry.choice_made = true;
    return false;
  }
  return true;
}

void DrawFirstEntryChoice(const netwidgets::NetChoiceMenu4& m, netwidgets::NetworkText* text,
                          const netwidgets::NetworkMenuTextCells* cells) {
  if (netwidgets::NetChoiceMenu4_IsClosed(m)) return;
  const ChoiceLook look{text, cells};
  const float t = m.openFactor;
  const int32_t layer = m.layer;
  FlatQuad(0, 0, 1280, 720, ChoiceAlpha(0xFF000000u, t * 0.5f), layer - 1);
  ChoiceFrame(m.frameX, m.frameY, m.frameW, m.frameH, t, kChoiceBand, m.frameLayer);
  netwidgets::NetworkTextState saved;
  if (text != nullptr) {
    // The colour and size set below would otherwise carry over into whatever the caller draws
    // next; there is no return between here and the restoring line.
    saved = text->State();
    text->SetTextDrawSize(26);
    text->State().textColour = ChoiceAlpha(0xFFFFFFFFu, t);
    text->DrawNetTextCentered(m.frameX, ChoiceOpened(m.frameY - m.frameH / 2 + 21, t) - 12,
                              ChoiceCell(look, netwidgets::kRootMenuTable, kChoiceTitleRow), layer + 1);
  }
  if (m.row >= 0) {
    // The extra 15 is the middle of the row's band, which starts 18 above it. Fully open with rowY
    // 300, row 2 has its middle at 395 and its band from 377 to 413, around text drawn at 386.
    const int32_t y = static_cast<int32_t>(static_cast<float>(m.rowY + 40 * m.row + 15) * t + (1.0f - t) * 360.0f);
    FlatQuad(m.rowX - 160, y - 18, 500, 36, ChoiceAlpha(kChoiceCursor, t), layer + 1);
  }
  if (text != nullptr) {
    int32_t y = ChoiceOpened(m.rowY, t);
    for (int32_t row = 0; row < 4; ++row) {
      if (row < 3) {
        text->DrawNetworkText(m.rowX - 100, y + 6, ChoiceCell(look, netwidgets::kRootMenuTable, kChoiceLevelRow + row), layer + 2);
      } else {
        text->DrawNetTextCentered(m.frameW / 2, y + 5, ChoiceCell(look, netwidgets::kRootMenuTable, kChoiceBackRow), layer + 2);
      }
      // The row spacing opens with t as well: 40 apart when fully open, 20 at t 0.5.
      y = static_cast<int32_t>(static_cast<float>(y) + 40.0f * t);
    }
    text->SetTextDrawSize(22);
    // A row outside 0 to 3, such as the negative one that hides the cursor, shows the first line
    // and keeps the table index in range.
    const int32_t info = m.row >= 0 && m.row <= 3 ? m.row : 0;
    text->DrawNetworkText(190, static_cast<int32_t>(t * 460.0f + (1.0f - t) * 360.0f),
                          ChoiceCell(look, netwidgets::kRootMenuTable, kChoiceInfoRow + info), layer + 1);
    text->DrawNetTextCentered(640, 676, ChoiceCell(look, netwidgets::kKeyTable, kChoiceKeyGuideRow), layer);
  }
  // Drawn after the menu but before the state is put back, because the confirmation sets the text
  // colour itself.
  if (m.state == netwidgets::NetChoiceMenu4::kConfirming) DrawConfirmation(m.confirmation, look);
  if (text != nullptr) text->State() = saved;
}

}  // namespace netmenu
