#include "screens/setting_pages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "audio/se_manager.h"
#include "gfx/draw_list.h"
#include "input/keyboard_bindings.h"
#include "input/pad_config.h"
#include "input/pad_input.h"
#include "platform/input_devices.h"
#include "scene/glyph_draw.h"
#include "scene/part_anime.h"
#include "scene/select_cursor.h"
#include "scene/sys_window.h"
#include "scene/system_strings.h"
#include "screens/binding_store.h"

using namespace scene;

namespace screens {

using namespace audio;
using namespace input;

namespace {

constexpr int32_t kPageSeMove = 150, kPageSeDecide = 156, kPageSeCancel = 143;
constexpr int32_t kVkEscape = 0x1B;
constexpr int32_t kRowHeight = 28;
// Frames left or right must be held to clear a slot.
constexpr int32_t kClearHold = 15;

const char* const kPadRowNames[PadBindingPage::kSlots] = {
    "A", "B", "C", "D", "A+B", "A+D", "B+C", "A+B+C", "A+B+C+D", "Restart", "Fn 1", "Fn 2",
};

const char* const kKeyRowNames[KeyBindingPage::kKeyRows] = {
    "Up", "Right", "Down", "Left", "A", "B", "C", "D", "A+B", "A+D", "B+C", "A+B+C", "A+B+C+D", "Fn 1", "Fn 2", "Fn 3",
};

// A readable name of a virtual-key code.
void KeyName(int32_t code, char* out, size_t size) {
  if (code == 0) {
    std::snprintf(out, size, "-");
  } else if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')) {
    std::snprintf(out, size, "%c", static_cast<char>(code));
  } else if (code >= 0x25 && code <= 0x28) {
    static const char* const kArrows[4] = {"Left", "Up", "Right", "Down"};
    std::snprintf(out, size, "%s", kArrows[code - 0x25]);
  } else if (code >= 0x70 && code <= 0x7B) {
    std::snprintf(out, size, "F%d", code - 0x6F);
  } else if (code == 0x20) {
    std::snprintf(out, size, "Space");
  } else if (code == 0x0D) {
    std::snprintf(out, size, "Enter");
  } else {
    std::snprintf(out, size, "Key %02X", static_cast<unsigned>(code & 0xFF));
  }
}

void Text(int32_t x, int32_t y, const char* text, uint32_t colour, int32_t priority) {
  DrawGlyphTextAligned(x, y, text, nullptr, colour, priority, false, 100, 100, -1);
}

void Quad(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, int32_t priority) {
  gfx::DrawColorQuad(nullptr, x, y, w, h, colour, colour, colour, colour, priority, 1);
}

// The system window when its sheet is loaded, else a plain panel of the
// same inner size.
void Window(int32_t cx, int32_t cy, int32_t w, int32_t h, float open, int32_t priority) {
  const uint32_t alpha = static_cast<uint32_t>(open * 255.0f) & 0xFFu;
  if (GetSysSheet(kSysSheetWindowB) != nullptr) {
    DrawCenteredWindowFrame(cx, cy, w, h, alpha << 24 | 0xFFFFFFu, priority);
  } else {
    const uint32_t c = (alpha * 230 / 255) << 24 | 0x202840u;
    gfx::DrawColorQuad(nullptr, cx - w / 2, cy - h / 2, w, h, c, c, c, c, priority, 1);
  }
}

// The key-guide line at the bottom: move, decide, back.
void GuideLine(int32_t priority, float open) {
  const char* t[3];
  const uint32_t ids[3] = {9, 2, 3};
  for (int i = 0; i < 3; ++i) {
    t[i] = SystemStringTable_Get(ids[i]);
    if (t[i] == nullptr) t[i] = "";
  }
  char line[256];
  std::snprintf(line, sizeof line, "%%DPAD_V%%%s %%OK%%%s %%CANCEL%%%s", t[0], t[1], t[2]);
  const uint32_t alpha = static_cast<uint32_t>(open * 255.0f) & 0xFFu;
  // Right-aligned at the bottom, where the dialogs put theirs.
  const int32_t width = DrawGuideText(0, 0, line, 0, -1);
  DrawGuideText(1232 - width, 688, line, alpha << 24 | 0xFFFFFFu, priority);
}

uint32_t WithAlpha(uint32_t rgb, float a) {
  const uint32_t alpha = static_cast<uint32_t>(a * 255.0f) & 0xFFu;
  return alpha << 24 | (rgb & 0xFFFFFFu);
}

// Every pad merged (repeated directions), at the page's lock level.
CPadSnapshot ReadMenuPads(int32_t level) {
  CPadSnapshot s;
  s.Clear();
  if (IsInputLevelActive(level)) s.CaptureMask(&MainPadInput(), 0xF, 1);
  return s;
}

uint8_t Entered(const CPadSnapshot& s) { return DirByte(s.dir, 1); }

}  // namespace

float SettingPage::OpenFactor() const {
  const float t = zoom_steps > 0 ? static_cast<float>(zoom_step) / static_cast<float>(zoom_steps) : 1.0f;
  return closing ? 1.0f - t : t;
}

float SettingPage::DrawBackdrop() const {
  const float f = OpenFactor() * zoom_scale;
  if (f > 0.0f) Quad(0, 0, 1280, 720, WithAlpha(0, 0.5f * f), priority - 1);
  return f;
}

void OptionPage_ResetZoom(SettingPage* page, int32_t step) {
  if (page == nullptr) return;
  page->closing = 1;
  page->zoom_step = step;
}

void PlayPageSound(int32_t element) { SoundEffectManager().PlayNormal(element); }

// ---- keyboard page ----

void KeyBindingPage::Reset() {
  row_ = 0;
  column_ = 0;
  capturing_ = false;
}

void KeyBindingPage::SetColumns(int32_t player0, int32_t player1, int32_t pad0, int32_t pad1) {
  column_player_[0] = player0;
  column_player_[1] = player1;
  column_pad_[0] = pad0;
  column_pad_[1] = pad1;
  if (column_player_[column_] < 0) column_ = 0;
}

void KeyBindingPage::Bind(int32_t player, int32_t row, int32_t key) {
  int32_t* keys = KeyboardBindings(player);
  if (keys == nullptr) return;
  const int32_t old = keys[row];
  if (key == 0) {  // unbinding moves nothing
    keys[row] = 0;
    return;
  }
  // The key leaves the place it had, in either column, for the old key.
  for (int32_t c = 0; c < 2; ++c) {
    int32_t* other = column_player_[c] >= 0 ? KeyboardBindings(column_player_[c]) : nullptr;
    if (other == nullptr) continue;
    for (int32_t r = 0; r < kKeyRows; ++r) {
      if (other[r] == key && !(other == keys && r == row)) other[r] = old;
    }
  }
  keys[row] = key;
}

int32_t KeyBindingPage::Update() {
  StepZoom();
  if (closing) return 0;
  if (capturing_) {
    const vrk::KeyboardDevice* kb = vrk::InputDeviceManager::Instance().GetKeyboard();
    if (kb == nullptr) return 0;
    for (int32_t code = 1; code < 256; ++code) {
      if (!kb->IsPushed(code)) continue;
      capturing_ = false;
      if (code == kVkEscape) {
        PlayPageSound(kPageSeCancel);
      } else {
        Bind(column_player_[column_], row_, code);
        PlayPageSound(kPageSeDecide);
      }
      break;
    }
    return 0;
  }
  const CPadSnapshot s = ReadMenuPads(input_level);
  const uint8_t dir = Entered(s);
  if (dir == 8 || dir == 2) {
    row_ = (row_ + (dir == 8 ? kRows - 1 : 1)) % kRows;
    PlayPageSound(kPageSeMove);
  } else if ((dir == 4 || dir == 6) && column_player_[1 - column_] >= 0) {
    column_ = 1 - column_;
    PlayPageSound(kPageSeMove);
  }
  if (s.IsDecidePushed(1)) {
    PlayPageSound(kPageSeDecide);
    if (row_ == kExitRow) return -1;
    if (row_ == kDefaultRow) {
      // One key at a time, so a default key the other player holds is
      // swapped rather than bound twice.
      const int32_t* defaults = DefaultKeyboardKeyConfig(column_player_[column_]);
      for (int32_t r = 0; r < kKeyRows; ++r) Bind(column_player_[column_], r, defaults[r]);
    } else {
      // The key is taken from the next frame on, so the push that opened
      // the wait is not bound itself.
      capturing_ = true;
    }
  } else if (s.IsCancelPushed(1)) {
    PlayPageSound(kPageSeCancel);
    return -1;
  }
  return 0;
}

void KeyBindingPage::Draw() {
  const float f = DrawBackdrop();
  if (f <= 0.0f) return;
  const int32_t h = static_cast<int32_t>(static_cast<float>(height) * f);
  // Raised a little so the window's lower edge stays clear of the guide line.
  const int32_t cy = centre_y - 16;
  Window(centre_x, cy, 860, std::min(h, kRows * kRowHeight), f, priority);
  if (!ZoomDone() || closing) return;
  GuideLine(priority, f);
  const int32_t top = cy - kRows * kRowHeight / 2;
  const uint32_t white = 0xFFFFFFFFu, yellow = 0xFFFFE800u;
  for (int32_t r = 0; r < kRows; ++r) {
    const int32_t y = top + r * kRowHeight;
    const char* label = r < kKeyRows ? kKeyRowNames[r] : r == kDefaultRow ? "Default" : "Exit";
    Text(centre_x - 400, y, label, r == row_ ? yellow : white, priority + 1);
    if (r >= kKeyRows) continue;
    for (int32_t c = 0; c < 2; ++c) {
      const int32_t* keys = column_player_[c] >= 0 ? KeyboardBindings(column_player_[c]) : nullptr;
      if (keys == nullptr) continue;
      char name[32];
      if (capturing_ && r == row_ && c == column_) {
        std::snprintf(name, sizeof name, "...");
      } else {
        KeyName(keys[r], name, sizeof name);
      }
      Text(centre_x - 100 + 300 * c, y, name, (r == row_ && c == column_) ? yellow : white, priority + 1);
    }
  }
  const int32_t ry = top + row_ * kRowHeight;
  const int32_t rx = row_ < kKeyRows ? centre_x - 100 + 300 * column_ : centre_x - 400;
  Quad(rx - 12, ry - 2, 240, kRowHeight - 4, 0x60FFFFFFu, priority);
  if (cursor != nullptr) {
    cursor->SetPosition(rx - 24, ry + kRowHeight / 2);
    cursor->Render();
  }
}

// ---- pad page ----

void PadBindingPage::Reset() {
  for (Player& p : players_) {
    p.config = p.assigned;
    p.cursor = 0;
    p.hold = 0;
    for (int32_t& v : p.values) v = -1;
  }
}

void PadBindingPage::SetPlayerConfig(int32_t player, int32_t config) {
  if (player != 0 && player != 1) return;
  Player& p = players_[player];
  p.assigned = p.config = (config >= 0 && config < kPadCount) ? config : -1;
}

void PadBindingPage::Collect(Player& p) {
  if (p.config < 0) return;
  const CPadConfigSys& c = GetPadConfig(p.config);
  for (int32_t j = 0; j < kSlots; ++j) {
    const int32_t b = c.Assignment(j);
    p.values[j] = (b >= 0 && b < kPadButtons) ? b : -1;
  }
}

void PadBindingPage::Store(const Player& p) {
  if (p.config < 0) return;
  for (int32_t j = 0; j < kSlots; ++j) GetSavedPadAssignments().rows[p.config][j] = static_cast<int8_t>(p.values[j]);
}

void PadBindingPage::CollectAssignments() {
  for (Player& p : players_) Collect(p);
}

void PadBindingPage::ApplyPadAssignments() {
  for (const Player& p : players_) Store(p);
}

int32_t PadBindingPage::StepPlayer(Player& p) {
  CPadSnapshot s;
  s.ReadPad(p.config, input_level);
  const uint8_t dir = Entered(s);
  if (dir == 8 || dir == 2) {
    p.cursor = (p.cursor + (dir == 8 ? kRows - 1 : 1)) % kRows;
    p.hold = 0;
    PlayPageSound(kPageSeMove);
    return 1;
  }
  if (s.TestStartButton(1)) {
    PlayPageSound(kPageSeCancel);
    return -1;
  }
  if (p.cursor == kExitRow || p.cursor == kDefaultRow) {
    if (!s.IsDecidePushed(1)) return 0;
    PlayPageSound(kPageSeDecide);
    if (p.cursor == kExitRow) return -1;
    const int8_t* row = DefaultSavedPadRow();
    for (int32_t j = 0; j < kSlots; ++j) p.values[j] = row[j];
    return 0;
  }
  // A slot: the first pushed button (start excepted) is the new one; a held
  // left or right clears it.
  int32_t k = -1;
  for (int32_t b = 0; b < 12 && k < 0; ++b) {
    if (b != kPadStart && (s.buttons[b] & kPadPushed)) k = b;
  }
  if (k < 0) {
    const uint8_t held = s.Direction();
    if (held == 6) p.hold = p.hold < 0 ? 1 : p.hold + 1;
    else if (held == 4) p.hold = p.hold > 0 ? -1 : p.hold - 1;
    else p.hold = 0;
    if (p.hold > kClearHold || p.hold < -kClearHold) {
      p.hold = 0;
      k = -2;
    }
  }
  if (k == -1) return 0;
  int32_t& slot = p.values[p.cursor];
  if (k == -2 && slot == -1) return 0;
  const int32_t now = k == -2 ? -1 : k;
  for (int32_t j = 0; j < kSlots; ++j) {
    if (j != p.cursor && k >= 0 && p.values[j] == k) p.values[j] = slot;
  }
  slot = now;
  PlayPageSound(kPageSeDecide);
  return 0;
}

int32_t PadBindingPage::Update() {
  StepZoom();
  if (closing) return 0;
  int32_t left_pad = -1;
  for (int32_t i = 0; i < 2; ++i) {
    Player& p = players_[i];
    if (p.config < 0) {
      // A free pad joins with any button.
      for (int32_t pad = 0; pad < kPadCount; ++pad) {
        if (pad == left_pad || pad == players_[1 - i].config) continue;
        CPadSnapshot s;
        s.ReadPad(pad, input_level);
        if (!s.TestButtons(0xFFFu, 1)) continue;
        p.config = pad;
        p.cursor = 0;
        p.hold = 0;
        Collect(p);
        PlayPageSound(kPageSeDecide);
        break;
      }
      continue;
    }
    // A panel whose pad is gone (or was never there) cannot be left by
    // hand: it empties itself so the page can still close.
    if (!MainPadInput().IsPadAvailable(p.config) || StepPlayer(p) == -1) {
      left_pad = p.config;
      p.config = -1;
    }
  }
  for (const Player& p : players_) Store(p);
  if (players_[0].config < 0 && players_[1].config < 0) return -1;
  return 0;
}

void PadBindingPage::Draw() {
  const float f = DrawBackdrop();
  if (f <= 0.0f) return;
  const int32_t h = static_cast<int32_t>(static_cast<float>(height) * f);
  for (int32_t i = 0; i < 2; ++i) {
    Window(centre_x + (i == 0 ? -300 : 300), centre_y, 180, std::min(h, kRows * kRowHeight + 40), f, priority);
  }
  if (!ZoomDone() || closing) return;
  GuideLine(priority, f);
  const uint32_t white = 0xFFFFFFFFu, yellow = 0xFFFFE800u, grey = 0xFF808080u;
  const int32_t top = centre_y - kRows * kRowHeight / 2;
  for (int32_t i = 0; i < 2; ++i) {
    const Player& p = players_[i];
    const int32_t px = centre_x + (i == 0 ? -300 : 300);
    char header[64];
    if (p.config < 0) {
      std::snprintf(header, sizeof header, "%dP: push a button", i + 1);
      Text(px - 120, centre_y, header, white, priority + 1);
      continue;
    }
    std::snprintf(header, sizeof header, "%dP  pad %d", i + 1, p.config + 1);
    Text(px - 120, top - 40, header, yellow, priority + 1);
    for (int32_t r = 0; r < kRows; ++r) {
      const int32_t y = top + r * kRowHeight;
      const char* label = r < kSlots ? kPadRowNames[r] : r == kDefaultRow ? "Default" : "Exit";
      Text(px - 200, y, label, r == p.cursor ? yellow : white, priority + 1);
      if (r >= kSlots) continue;
      char value[32];
      if (p.values[r] < 0) {
        std::snprintf(value, sizeof value, "-");
      } else {
        std::snprintf(value, sizeof value, "Button %d", p.values[r]);
      }
      Text(px + 60, y, value, p.values[r] < 0 ? grey : white, priority + 1);
    }
    const int32_t cy = top + p.cursor * kRowHeight;
    Quad(px - 210, cy - 2, 420, kRowHeight - 4, 0x60FFFFFFu, priority);
    if (SettingPage::cursor != nullptr && i == 0) {
      SettingPage::cursor->SetPosition(px - 220, cy + kRowHeight / 2);
      SettingPage::cursor->Render();
    }
  }
}

}  // namespace screens
