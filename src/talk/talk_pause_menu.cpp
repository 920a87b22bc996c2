/*
 * Runs the talk's pause menu: its items and their choices, the confirmation dialog, the fade and
 * the drawing. Input calls move the cursor or settle a result, Update advances the fade and the
 * dialog, and Draw lays everything out from the same alpha, so the window unfolds from the
 * screen's middle as it fades in. The busy flag joins these parts: while it is set, the menu
 * ignores input, either because the dialog has it or because a chosen item has taken the screen.
 * The result is set at the decision, but finished is set only once the menu is gone.
 */
#include "talk/talk_pause_menu.h"

#include <algorithm>
#include <vector>

#include "audio/se_manager.h"
#include "core/csv_table.h"
#include "core/game_file.h"
#include "core/mode_words.h"
#include "gfx/bmfont.h"
#include "gfx/draw_list.h"
#include "input/pad_input.h"
#include "scene/glyph_draw.h"
#include "scene/select_cursor.h"
#include "scene/sys_window.h"

namespace talk {
namespace {

constexpr int32_t kDialogPriority = 795;
constexpr int32_t kItemTextHeight = 18;
// The yes/no dialog's declining answer, where its cursor starts.
constexpr int32_t kAnswerNo = 1;

// The clamp keeps the alpha within its byte; 127 gives 0x7FFFFFFF.
uint32_t WhiteWithAlpha(int32_t a) { return static_cast<uint32_t>(std::clamp(a, 0, 255)) << 24 | 0xFFFFFFu; }

}  // namespace

int32_t DrawTalkFontText(int32_t x, int32_t y, const std::string& text, int32_t height, uint32_t colour,
                         int32_t priority) {
  gfx::CBMFont* font = gfx::GetBMFont(-1);
  if (font == nullptr || !font->IsLoaded()) return scene::DrawGuideText(x, y, text.c_str(), colour, priority);
  const int32_t keep_x = font->draw_scale_x, keep_y = font->draw_scale_y;
  // The width is measured after the height is set, so it fits the text as drawn. Other users share
  // this font, so its scales are put back before returning.
  font->SetTextHeight(height);
  const int32_t width = static_cast<int32_t>(font->GetTextWidth(text.c_str()));
  // A negative priority measures without drawing; Draw uses this to centre a choice.
  if (priority >= 0) font->DrawText(nullptr, x, y, text.c_str(), colour, priority);
  font->draw_scale_x = keep_x;
  font->draw_scale_y = keep_y;
  return width;
}

void ReadTalkPauseHelpTexts(TalkPauseHelpTexts* out) {
  // Cleared before the read, so a missing file leaves no texts. The loader thread calls this, and
  // it therefore writes to the given record and not to a menu.
  out->texts.clear();
  std::vector<uint8_t> bytes;
  if (!core::ReadGameFileWhole(kTalkPauseHelpTextPath, &bytes)) return;
  core::CCsvTable table;
  table.Parse(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
  // The texts run up to the first row without one: a missing row, a blank
  // row or an empty first field.
  for (uint32_t row = 0; row < static_cast<uint32_t>(kTalkPauseHelpTexts); ++row) {
    const char* cell = table.GetCell(0, row);
    // Stopping at a gap instead of skipping it keeps each text's index equal to its row, which is
    // what an item's id looks up.
    if (cell == nullptr || *cell == '\0') break;
    out->texts.emplace_back(cell);
  }
}

CTalkModePauseMenu::CTalkModePauseMenu() { selectCursor.SetKind(3); }

CTalkModePauseMenu::~CTalkModePauseMenu() { ClearItems(); }

void CTalkModePauseMenu::PlaySe(int32_t number) {
  playedSounds.push_back(number);
  audio::SoundEffectManager().PlayNormal(number);
}

// The cursor is not moved, so it may point past the end afterwards; CurrentItem answers null for
// that.
void CTalkModePauseMenu::ClearItems() { items.clear(); }

// Returns the item's position in the list, which is what the cursor counts; the id is separate and
// selects the help text. Null strings are stored as empty ones.
int32_t CTalkModePauseMenu::AddItem(int32_t id, const char* label, bool needs_confirmation,
                                    const char* confirmation_text, const char* key_guide_text, bool fades_out) {
  auto item = std::make_unique<TalkPauseMenuItem>();
  item->id = id;
  item->label = label != nullptr ? label : "";
  item->needsConfirmation = needs_confirmation ? 1 : 0;
  item->confirmationText = confirmation_text != nullptr ? confirmation_text : "";
  item->keyGuideText = key_guide_text != nullptr ? key_guide_text : "";
  item->fadesOut = fades_out ? 1 : 0;
  items.push_back(std::move(item));
  return static_cast<int32_t>(items.size()) - 1;
}

void CTalkModePauseMenu::LoadHelpTexts() {
  TalkPauseHelpTexts texts;
  ReadTalkPauseHelpTexts(&texts);
  SetHelpTexts(std::move(texts));
}

// Items, cursor and help texts survive a reset. Clearing busy matters after an item that closed
// the menu at once, since Decide leaves it set.
void CTalkModePauseMenu::Reset() {
  result = kResultNone;
  visible = 0;
  busy = 0;
  finished = 0;
  alpha = 0.0f;
  state = kClosed;
  if (!dialog.IsIdle()) dialog.Close(true);
  selectCursor.SetKind(3);
}

const TalkPauseMenuItem* CTalkModePauseMenu::CurrentItem() const {
  if (cursor < 0 || cursor >= ItemCount()) return nullptr;
  return items[static_cast<size_t>(cursor)].get();
}

const std::string* CTalkModePauseMenu::HelpText(int32_t index) const {
  if (index < 0 || index >= static_cast<int32_t>(helpTexts_.size())) return nullptr;
  return &helpTexts_[static_cast<size_t>(index)];
}

const std::string* CTalkModePauseMenu::CurrentHelpText() const {
  const TalkPauseMenuItem* item = CurrentItem();
  return item != nullptr ? HelpText(item->id) : nullptr;
}

void CTalkModePauseMenu::Update() {
  switch (state) {
    case kOpening:
      alpha += 0.25f;
      // The comparison is strict: four steps bring alpha from 0 to exactly 1.0, and the fifth goes
      // over, is cut back and opens the menu. Closing takes five steps in the same way.
      if (alpha > 1.0f) {
        alpha = 1.0f;
        state = kOpen;
      }
      break;
    case kOpen:
      if (busy != 0) {
        dialog.Update();
        if (dialog.IsIdle()) {
          busy = 0;
          // Any other answer just clears busy, and the menu stays open on the same item.
          if (dialog.result == scene::kDlgResultPositive) {
            result = kResultChosen;
            state = kClosing;
          }
        }
      }
      break;
    case kClosing:
      alpha -= 0.25f;
      if (alpha < 0.0f) {
        alpha = 0.0f;
        visible = 0;
        finished = 1;
        state = kClosedAfterUse;
      }
      break;
    default:
      break;
  }
  selectCursor.Update();
}

void CTalkModePauseMenu::CursorUp() {
  if (busy != 0 || items.empty()) return;
  // Wraps from the first item to the last. With a single item the cursor stays put, yet the sound
  // still plays.
  cursor = cursor > 0 ? cursor - 1 : ItemCount() - 1;
  PlaySe(kTalkSeMove);
}

void CTalkModePauseMenu::CursorDown() {
  if (busy != 0 || items.empty()) return;
  cursor = cursor + 1 < ItemCount() ? cursor + 1 : 0;
  PlaySe(kTalkSeMove);
}

void CTalkModePauseMenu::NextChoice(bool clamp) {
  if (busy != 0) return;
  TalkPauseMenuItem* item = cursor >= 0 && cursor < ItemCount() ? items[static_cast<size_t>(cursor)].get() : nullptr;
  if (item == nullptr || item->choices.empty()) return;
  const int32_t last = static_cast<int32_t>(item->choices.size()) - 1;
  const int32_t before = item->currentChoice;
  // On the last of three choices, clamp keeps index 2 and stays silent, while wrapping goes to 0
  // and sounds. A lone choice never changes, so it is silent either way.
  item->currentChoice = before < last ? before + 1 : (clamp ? last : 0);
  if (item->currentChoice != before) PlaySe(kTalkSeMove);
}

void CTalkModePauseMenu::PrevChoice(bool clamp) {
  if (busy != 0) return;
  TalkPauseMenuItem* item = cursor >= 0 && cursor < ItemCount() ? items[static_cast<size_t>(cursor)].get() : nullptr;
  if (item == nullptr || item->choices.empty()) return;
  const int32_t last = static_cast<int32_t>(item->choices.size()) - 1;
  const int32_t before = item->currentChoice;
  item->currentChoice = before > 0 ? before - 1 : (clamp ? 0 : last);
  if (item->currentChoice != before) PlaySe(kTalkSeMove);
}

void CTalkModePauseMenu::Decide() {
  if (busy != 0 || state != kOpen) return;
  const TalkPauseMenuItem* item = CurrentItem();
  if (item == nullptr || item->disabled != 0) return;
  // Confirmation is tested before the fade flag, so a confirmed item always closes through the
  // fade, whatever its fadesOut says.
  if (item->needsConfirmation != 0) {
    dialog.Open(scene::kDlgYesNo, 0);
    dialog.AddMessage(item->confirmationText.c_str(), -1);
    dialog.SetPriority(kDialogPriority);
    // Only the pad of the player reading the talk answers.
    dialog.SetInputSource(0, input::GetPlayerPad(core::g_BtlSceneWords.active_player));
    dialog.SelectById(kAnswerNo);
    dialog.BeginOpen();
    // From here Update drives the dialog, and the menu's own input calls return early until it is
    // idle again.
    busy = 1;
  } else if (item->fadesOut != 0) {
    result = kResultChosen;
    state = kClosing;
  } else {
    // Gone at once: what the item opens takes the screen.
    result = kResultChosen;
    state = kClosedAfterUse;
    // Busy stays set with no dialog open, which keeps the menu deaf to input until Reset.
    busy = 1;
    finished = 1;
    visible = 0;
  }
  PlaySe(kTalkSeDecide);
}

void CTalkModePauseMenu::Cancel() {
  // While the dialog is up, a cancel belongs to it and must not close the menu underneath.
  if (busy != 0 || state != kOpen) return;
  result = kResultCancelled;
  state = kClosing;
  PlaySe(kTalkSeCancel);
}

void CTalkModePauseMenu::Draw(bool show_items) {
  const int32_t n = ItemCount();
  const float a = alpha;
  const int32_t A = static_cast<int32_t>(a * 255.0f);
  const uint32_t c = WhiteWithAlpha(A);
  // Each item takes 32 pixels and the frame 128 more: four items give 256.
  const int32_t window_h = 32 * n + 128;
  if (busy != 0 && !dialog.IsIdle()) dialog.Draw();
  // The title bar rides on the window's top edge as it opens.
  if (gfx::DxTexHandle sheet = scene::GetSysSheet(scene::kSysSheetWindowB)) {
    const int32_t y = 376 - static_cast<int32_t>(static_cast<float>(window_h) * a) / 2;
    gfx::DrawTexQuad(nullptr, sheet, 512, y, 256, 32, 0, 32, 256, 32, c, 0, 787, 1);
  }
  if (show_items) {
    for (int32_t i = 0; i < n; ++i) {
      const TalkPauseMenuItem& item = *items[static_cast<size_t>(i)];
      // Rows spread out from y 360 as alpha grows. Four items fully open give an offset of (128 -
      // 12) / 2 = 58, so the first row is at 302 and the last at 398.
      const int32_t y = static_cast<int32_t>(static_cast<float>(32 * i - (32 * n - 12) / 2) * a + 360.0f);
      DrawTalkFontText(200, y, item.label, kItemTextHeight, c, 787);
      if (!item.choices.empty()) {
        // Guards the lookup against a currentChoice outside the list.
        const int32_t choice = std::clamp(item.currentChoice, 0, static_cast<int32_t>(item.choices.size()) - 1);
        const std::string& text = item.choices[static_cast<size_t>(choice)];
        const int32_t w = DrawTalkFontText(0, 0, text, kItemTextHeight, 0, -1);
        DrawTalkFontText(680 - w / 2, y, text, kItemTextHeight, c, 787);
        const int32_t last = static_cast<int32_t>(item.choices.size()) - 1;
        // Right only at the first choice, left only at the last.
        const int32_t position = choice == 0 && last > 0 ? -1 : choice == last ? 1 : 0;
        scene::DrawListArrows(680 - w / 2, y - 4, w, position, c, 788);
      }
    }
  }
  scene::CSceneGuideWindow window;
  window.centre_x = 640;
  window.centre_y = 360;
  window.width = 1280;
  window.height = window_h;
  window.open = a;
  window.colour = c;
  window.priority = 785;
  const TalkPauseMenuItem* current = CurrentItem();
  // The title points into the item's own string, so the item must outlive the window's Draw call
  // just below.
  window.title = busy == 0 && show_items && current != nullptr && !current->keyGuideText.empty()
                     ? current->keyGuideText.c_str() : nullptr;
  window.Draw();
  selectCursor.visible = 1;
  selectCursor.priority = 786;
  selectCursor.x = 640;
  // The same formula as the item rows plus 8, so the cursor follows its row during the fade; a
  // change to one needs the other.
  selectCursor.y = static_cast<int32_t>(static_cast<float>(32 * cursor - (32 * n - 12) / 2) * a + 360.0f + 8.0f);
  // Runs from 127 to 255, so the cursor never fades out fully by itself.
  selectCursor.alpha = static_cast<int32_t>(a * 128.0f + 127.0f);
  selectCursor.SyncAnimations();
  selectCursor.Render();
  if (const std::string* help = CurrentHelpText()) {
    const int32_t y = 360 + static_cast<int32_t>(static_cast<float>(32 * n + 72) * a / 2.0f);
    scene::DrawGlyphTextAligned(190, y, help->c_str(), scene::GetGuideIconTexture(), c, 786, false, 100, 100, 0);
  }
  // Black at half the menu's alpha: 255 gives 128 when fully open. It covers the whole 1280 by 720
  // screen.
  const uint32_t dim = static_cast<uint32_t>(A * 128 / 255) << 24;
  gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, dim, dim, dim, dim, 785, 1);
}

}  // namespace talk
