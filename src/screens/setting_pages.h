// The pages the keyboard and pad setting screens host, and the interface the
// hosts drive them through: Reset when shown, Prepare once after
// construction, Update every frame (-1 when the player leaves), Draw. The
// host sets the page up (priority, centre, size, the zoom) before the first
// Update, starts the closing zoom with OptionPage_ResetZoom and waits until
// the page reports the zoom done.
//
// KeyBindingPage and PadBindingPage are small working pages: the options
// screen's own keyboard and controller pages will be hosted through the same
// interface once they exist.
#pragma once

#include <cstdint>

namespace scene { class CPaniData_Anime; }

namespace screens {

class SettingPage {
 public:
  virtual ~SettingPage() = default;
  virtual void Reset() = 0;
  virtual void Prepare() {}
  virtual int32_t Update() = 0;
  virtual void Draw() = 0;
  // Pad pages: the assignments in and out, and which pad configuration a
  // player edits (-1: the player has not joined).
  virtual void CollectAssignments() {}
  virtual void ApplyPadAssignments() {}
  virtual void SetPlayerConfig(int32_t /*player*/, int32_t /*config*/) {}
  // Keyboard pages: the players of the two columns (-1: no column) and the
  // pads whose menu input drives each column.
  virtual void SetColumns(int32_t /*player0*/, int32_t /*player1*/, int32_t /*pad0*/, int32_t /*pad1*/) {}

  // 0..1: how far the page is zoomed in (out again while closing).
  float OpenFactor() const;
  bool ZoomDone() const { return zoom_step >= zoom_steps; }

  // Set by the host.
  int32_t glyph_set = 0;  // 1: PlayStation-style button glyphs
  int32_t mode = 0;
  int32_t priority = 0;
  int32_t centre_x = 640, centre_y = 360;
  int32_t width = 1280, height = 720;
  int32_t zoom_step = 0, zoom_steps = 4;
  float zoom_scale = 1.0f;
  int32_t closing = 0;
  int32_t input_level = 0;              // the lock level the page reads pads at
  scene::CPaniData_Anime* cursor = nullptr;    // the host's cursor animation, drawn at the cursor

 protected:
  // Dims the screen behind the page by its zoom and returns the zoom
  // factor; nothing while the page is shut (0).
  float DrawBackdrop() const;
  void StepZoom() {
    if (zoom_step < zoom_steps) ++zoom_step;
  }
};

// Starts the page's closing zoom from the given step.
void OptionPage_ResetZoom(SettingPage* page, int32_t step);

// Sound effects of the pages ("normal_se": 150 move, 156 decide, 143 cancel).
void PlayPageSound(int32_t element);

// Keyboard keys of both keyboard players: 16 rows of keys, then "Default"
// and "Exit". Decide on a key row waits for the next key pushed on the
// keyboard (Escape gives up); a key bound elsewhere is swapped, never
// duplicated. Cancel leaves.
class KeyBindingPage : public SettingPage {
 public:
  static constexpr int32_t kKeyRows = 16;
  static constexpr int32_t kDefaultRow = 16;
  static constexpr int32_t kExitRow = 17;
  static constexpr int32_t kRows = 18;

  void Reset() override;
  int32_t Update() override;
  void Draw() override;
  void SetColumns(int32_t player0, int32_t player1, int32_t pad0, int32_t pad1) override;

  int32_t row() const { return row_; }
  int32_t column() const { return column_; }
  bool capturing() const { return capturing_; }
  int32_t column_player(int32_t c) const { return column_player_[c & 1]; }

 private:
  void Bind(int32_t player, int32_t row, int32_t key);
  int32_t column_player_[2] = {0, -1};
  int32_t column_pad_[2] = {0, 1};
  int32_t row_ = 0;
  int32_t column_ = 0;
  bool capturing_ = false;
};

// Pad button assignments of two players side by side: 12 slots (the
// logical buttons), then "Default" and "Exit". A free pad joins a panel by
// pushing any button. On a slot, the pushed pad button is assigned (a button
// already on another slot swaps with it); holding left or right for 16
// frames clears the slot; start or "Exit" leaves the panel. The page closes
// when both panels are empty. Every change goes to the saved assignments at
// once.
class PadBindingPage : public SettingPage {
 public:
  static constexpr int32_t kSlots = 12;
  static constexpr int32_t kDefaultRow = 12;
  static constexpr int32_t kExitRow = 13;
  static constexpr int32_t kRows = 14;

  void Reset() override;
  int32_t Update() override;
  void Draw() override;
  void CollectAssignments() override;
  void ApplyPadAssignments() override;
  void SetPlayerConfig(int32_t player, int32_t config) override;

  int32_t config(int32_t player) const { return players_[player & 1].config; }
  int32_t cursor_row(int32_t player) const { return players_[player & 1].cursor; }
  int32_t value(int32_t player, int32_t slot) const { return players_[player & 1].values[slot]; }

 private:
  struct Player {
    int32_t assigned = -1;  // what the host set; Reset goes back to it
    int32_t config = -1;
    int32_t cursor = 0;
    int32_t values[kSlots];
    int32_t hold = 0;
  };
  // 1 moved, -1 leaves, else 0.
  int32_t StepPlayer(Player& p);
  void Collect(Player& p);
  void Store(const Player& p);
  Player players_[2];
};

}  // namespace screens
