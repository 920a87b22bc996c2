// Public header of src/options (namespace options): the option page base.
//
// Every option page is a framed window that zooms open over the screen with
// a vertical list of items: a label on the left, an optional choice centred
// on the right between arrows, and the cursor item's help line at the
// bottom. The base owns the items, the cursor, the zoom and the common input
// (cursor, value change, restore defaults, back, confirm, cancel) and
// drawing; each page fills its items from the option texts
// (options/option_texts.h) and binds them to its settings through the
// virtual operations.
//
// A page is created by its host, given its textures and priority, built
// (BuildItems), opened (ResetZoomKind), then updated and drawn every frame;
// when Update returns -1 the host starts the closing zoom (ResetZoom) and
// deletes the page once IsClosed. During either zoom no input is read.
// Game thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gfx/dx_texture.h"
#include "input/pad_input.h"
#include "scene/select_cursor.h"

namespace options {

inline constexpr uint32_t kOptionChangedColour = 0xFF64FFFFu;  // a value that is not the default
inline constexpr uint32_t kOptionDisabledColour = 0xFF606060u;
inline constexpr int32_t kSeCursor = 150;
inline constexpr int32_t kSeDecide = 156;
inline constexpr int32_t kSeCancel = 143;

// Page results of Update.
inline constexpr int32_t kPageStay = 0;
inline constexpr int32_t kPageClose = -1;
inline constexpr int32_t kPageLeaveOptions = -2;

struct OptionItem {
  int32_t x = 0, y = 0;
  std::string label;
  std::string second_label;
  std::string help;
  int32_t choice = 0;
  std::vector<std::string> choice_texts;
  std::vector<int32_t> choice_values;
  bool disabled = false;
};

class COptionCSComponent {
 public:
  COptionCSComponent();
  virtual ~COptionCSComponent();
  COptionCSComponent(const COptionCSComponent&) = delete;
  COptionCSComponent& operator=(const COptionCSComponent&) = delete;

  // ---- what each page provides ----
  // Every item on its default choice, then StoreSettings.
  virtual void SetDefaults() = 0;
  // The items' choices into the settings they edit, and back.
  virtual void StoreSettings() = 0;
  virtual void LoadSettings() = 0;
  // The items, titles, window height; then LoadSettings.
  virtual void BuildItems() = 0;
  // One frame: kPageStay, kPageClose or kPageLeaveOptions.
  virtual int32_t Update() = 0;
  virtual void Draw() = 0;
  // A page may take over up and down (true: handled; *moved 1 when the
  // cursor counts as moved) or buttons (true: handled; *out 1 closes with
  // the decide sound, 2 with the cancel sound).
  virtual bool HookDirection(int32_t direction, int32_t* moved);
  virtual bool HookButtons(const input::CPadSnapshot& snapshot, int32_t* out);
  virtual void OnCursorMoved(int32_t direction);
  // The value's colour: `colour` on the item's default choice, else
  // kOptionChangedColour.
  virtual uint32_t GetItemColor(int32_t item, int32_t choice, uint32_t colour) = 0;

  // ---- items ----
  void CreateItems(int32_t n);
  // Null texts leave the field empty. A label equal to T[2][0] gives the
  // page its confirm item.
  void SetItemText(int32_t i, const char* label, const char* help);
  void AddChoice(int32_t i, const char* text, int32_t value);
  void SetItemPosition(int32_t i, int32_t y);
  int32_t ItemCount() const { return static_cast<int32_t>(items_.size()); }
  // Null out of range.
  OptionItem* Item(int32_t i);
  const OptionItem* Item(int32_t i) const;
  int32_t Choice(int32_t i) const;
  // Clamped to the item's choices; nothing out of range.
  void SetChoice(int32_t i, int32_t choice);
  int32_t ChoiceCount(int32_t i) const;
  bool IsDisabled(int32_t i) const;
  void SetDisabled(int32_t i, bool disabled);
  // The item whose label is the text cell (-1 when none or the cell is absent).
  int32_t FindItemByLabel(int32_t row) const;
  int32_t Cursor() const { return cursor_; }
  void SetCursor(int32_t i);

  // ---- the window ----
  void SetTitles(const char* title, const char* subtitle);
  const std::string& Title() const { return title_; }
  void SetTitleSource(int32_t y) { title_src_y_ = y; }
  void SetGeometry(int32_t height) { height_ = height; }
  int32_t Height() const { return height_; }
  void SetDrawPriority(int32_t priority) { priority_ = priority; }
  int32_t DrawPriority() const { return priority_; }
  void SetTextures(gfx::DxTexHandle window_parts, gfx::DxTexHandle glyph, gfx::DxTexHandle title_sheet);
  // Opening zoom: scale 0 to 1 over `frames`, applied cleared, the input mode.
  void ResetZoomKind(int32_t frames, int32_t input_mode);
  // Closing zoom: scale 1 to 0 over 4 frames, input mode 3.
  void ResetZoom();
  bool IsClosed() const { return closing_ && zoom_frame_ >= zoom_frames_; }
  bool IsZoomDone() const { return zoom_frame_ >= zoom_frames_; }
  bool IsClosing() const { return closing_; }
  // The zoom's frame over its length (1 with no zoom).
  float ZoomFraction() const {
    return zoom_frames_ > 0 ? static_cast<float>(zoom_frame_) / static_cast<float>(zoom_frames_) : 1.0f;
  }
  float Scale() const { return scale_; }
  bool IsApplied() const { return applied_; }
  bool HasConfirmItem() const { return has_confirm_; }
  // 0: only the active player's pad; anything else: every pad.
  void SetInputMode(int32_t mode) { input_mode_ = mode; }
  int32_t InputMode() const { return input_mode_; }
  void SetActivePlayer(int32_t player) { active_player_ = player; }
  // The input-lock level the page reads its pads at; -1 (the start): the
  // level on top of the stack, so a page is never locked out by itself.
  void SetInputLevel(int32_t level) { input_level_ = level; }
  int32_t ReadLevel() const { return input_level_ >= 0 ? input_level_ : input::CurrentInputLockLevel(); }
  // The language when the page opened (a change makes back leave the options).
  int32_t LanguageAtOpen() const { return language_at_open_; }

 protected:
  // The common frame; kPageStay, kPageClose or kPageLeaveOptions.
  int32_t UpdateCommon();
  // One step of the open or close zoom, for pages with an input of their own.
  void StepZoom();
  // The frame alpha of the zoom: 0..255 in, 255..0 while closing.
  int32_t ZoomAlpha() const;
  void DrawCommon();
  void DrawItemValue(int32_t y, int32_t item, int32_t priority, float scale, bool disabled);
  void DrawWindowFrame(int32_t width, int32_t hs, int32_t left, int32_t top, int32_t bottom);
  // The page's key-guide line (text row `row`), at the page priority + 1.
  void DrawGuide(int32_t row);
  // Builds items from a compact table: a label row with its choices
  // (cells 1.., as many as `choices`; 0 for none), a help line and y.
  void BuildItem(int32_t i, int32_t label_row, int32_t choices, int32_t help, int32_t y);
  static void PlaySe(int32_t n);
  static void MarkSaveDirty();
  gfx::DxTexHandle glyph_ = nullptr;

 private:
  std::vector<OptionItem> items_;
  std::string title_, subtitle_;
  int32_t title_src_y_ = 0;
  int32_t cursor_ = 0;
  float scale_ = 0.0f, start_scale_ = 0.0f, end_scale_ = 0.0f;
  int32_t zoom_frame_ = 0, zoom_frames_ = 0;
  bool closing_ = false;
  int32_t height_ = 0;
  int32_t widest_choice_ = 0;
  scene::CSelectCursor select_cursor_;
  gfx::DxTexHandle window_parts_ = nullptr;
  gfx::DxTexHandle title_sheet_ = nullptr;
  int32_t priority_ = 0;
  bool applied_ = false;
  bool has_confirm_ = false;
  int32_t input_mode_ = 3;
  int32_t active_player_ = 0;
  int32_t input_level_ = -1;
  int32_t language_at_open_ = 0;
  int32_t frame_counter_ = 0;
};

// The current language (0..8): the one the settings file keeps.
int32_t CurrentLanguage();

}  // namespace options
