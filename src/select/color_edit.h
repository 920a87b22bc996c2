// The colour edit preview: while the player composes a custom colour, the
// colour menus show the character in the colour being edited and point from
// each menu row to where its part shows on the character. One object for
// the run; a worker thread of its own loads the edited character's palettes
// so the menus never wait on the files.
//
// The hand-over between the game thread and the worker is the state word
// alone: the game thread hands a request over only in states 1, 2 and 3
// (loaded, ready, idle) and the worker only works in state 0 (loading),
// after which it sets state 1. The word is atomic, so each side sees the
// other's slots complete when it sees the state change.
//
// What shows of the character: its data set (shared with the battle through
// the character data cache) and palettes are loaded, the palettes built from
// the edited row (the swatches read them), and its standing pattern is drawn
// through those palettes. A character of two members loads both, one a
// slot.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <thread>
#include <vector>

#include "chardata/chara_palette.h"
#include "chardata/mrv6_file.h"
#include "chardata/mrv6_playback.h"
#include "chardata/palette_set.h"

namespace gfx {
struct CDxTex;
}

namespace selection {

// One preview slot: a character's data set, its play head, its palettes,
// the set built from the row, and the palette picture drawn through.
struct ColorEditSlot {
  int32_t chara = -1;
  chardata::CCharaPalette palette;
  chardata::CsPaletteSet set;
  chardata::Mrv6Set data;
  int32_t cache_user = -1;
  chardata::CMrv6AnimState anim;
  int32_t view = 0;
  gfx::CDxTex** palette_texture = nullptr;
  uint32_t built = 0;        // counts the palette builds
  uint32_t texture_of = ~0u;  // the build the picture shows
};

// Loads a character's palettes on the worker; false when they do not load.
using ColorEditLoader = bool (*)(int32_t chara, chardata::CCharaPalette* out);
// Loads a character's data set on the worker (a cache identity into *user,
// -1 for none); false when it does not load. The preview draws nothing of a
// character without one.
using ColorEditDataLoader = bool (*)(int32_t chara, chardata::Mrv6Set* out, int32_t* user);

class CColorEdit {
 public:
  static constexpr int32_t kLoading = 0;
  static constexpr int32_t kLoaded = 1;
  static constexpr int32_t kReady = 2;
  static constexpr int32_t kIdle = 3;
  static constexpr int32_t kNotStarted = 4;

  CColorEdit();
  ~CColorEdit();
  CColorEdit(const CColorEdit&) = delete;
  CColorEdit& operator=(const CColorEdit&) = delete;

  // The palette loader (the fighter's palette files unless set) and the
  // data set loader (the fighter's data file unless set).
  void SetLoader(ColorEditLoader loader) { loader_ = loader; }
  void SetDataLoader(ColorEditDataLoader loader) { data_loader_ = loader; }
  // Once: the worker starts and the preview goes idle.
  void StartLoadThread();
  // Stops the worker and empties both slots.
  void Release();
  // One frame on the game thread: finishes a load, applies a pending
  // colour, hands the newest request to the worker.
  void Update();
  // What the colour menus ask for: a character to show, a row to apply.
  void RequestCharacter(int32_t chara) { requested_.store(chara); }
  void SetPendingColor(const int32_t row[8]);
  // Builds a slot's palettes (-1: both) from its set and the row in it.
  void ApplyPalette(int32_t slot);
  // The row into both slots' sets at once, palettes not rebuilt: only
  // while the preview is not busy (the worker owns the slots then).
  void CopyColorSetToBothPlayers(const int32_t row[8]);
  // A row for one slot's set alone (a two-member character's second member
  // wears its own): at once when the preview is not busy, else as the load
  // ends, before any pending colour.
  void SetSlotRow(int32_t slot, const int32_t row[8]);
  // Loading: states 0 (loading), 1 (loaded, not yet built) and 4 (not
  // started), or a character asked for and not yet handed to the worker;
  // a busy preview takes colours as pending ones.
  bool IsBusy() const {
    const int32_t s = state_.load();
    return s == kLoading || s == kLoaded || s == kNotStarted || requested_.load() >= 0;
  }
  // The slot's character standing on (x, 604) in its built palettes, with
  // `alpha`, in draw bucket `priority`; nothing without a loaded character,
  // without its data set, or while loading.
  void DrawCharaPreview(int32_t slot, int32_t x, int32_t alpha, int32_t priority);
  // The slot's play head on pattern `pattern` when the character has it;
  // RefreshView steps it one frame, or starts the pattern again after a
  // new colour (the figure takes each colour from the start of its stance,
  // however long its load took).
  void SetView(int32_t slot, int32_t pattern);
  void RefreshView(int32_t slot);
  bool TwoMembers() const { return two_members_.load(); }

  // Points of part `part`'s position of the loaded character (0 without).
  int32_t GetEntryCount(int32_t part, int32_t position) const;
  bool GetEntryPair(int32_t part, int32_t position, int32_t point, int32_t* x, int32_t* y) const;
  // The pointer lines from the menu row at `y` to each point of the
  // position, pulsing with `frame`.
  void DrawPartPointers(int32_t part, int32_t position, int32_t y, int32_t frame) const;

  int32_t State() const { return state_.load(); }
  int32_t LoadedChara() const { return loaded_chara_.load(); }
  const ColorEditSlot& Slot(int32_t i) const { return slots_[i == 1 ? 1 : 0]; }
  bool Started() const { return started_; }

 private:
  void WorkerLoop();
  void LoadRequested();
  bool LoadMember(int32_t slot, int32_t chara);
  void ApplyPending();
  void HandOver();

  std::atomic<int32_t> state_{kNotStarted};
  std::atomic<int32_t> requested_{-1};
  std::atomic<bool> running_{false};
  int32_t loading_ = -1;
  std::atomic<int32_t> loaded_chara_{-1};
  ColorEditSlot slots_[2];
  bool pending_ = false;
  int32_t pending_row_[8] = {};
  bool started_ = false;
  std::atomic<bool> two_members_{false};
  bool refresh_view_ = false;
  bool slot_row_set_[2] = {};
  int32_t slot_rows_[2][8] = {};
  ColorEditLoader loader_ = nullptr;
  ColorEditDataLoader data_loader_ = nullptr;
  std::thread worker_;
};

// The run's one preview.
CColorEdit& ColorEdit();

// The colour of swatch `swatch` of part `part` of the loaded character in
// the first slot's built palette 0, as 0xAARRGGBB; none without a
// character, such a swatch, or with a swatch index of 0 or below.
std::optional<uint32_t> ColorEdit_GetEntryColor(const CColorEdit& edit, int32_t part, int32_t swatch);

// One 8-pixel piece of a pointer line and its colour.
struct ColorEditSegment {
  float x0, y0, x1, y1;
  uint32_t colour;
};
// Cuts the line into 8-pixel pieces (the last shorter), each coloured by how
// far its count is from the pulse: white on it, fading to amber over four
// counts. Appends them and returns the counter after the last.
int32_t ColorEdit_PointerSegments(float x0, float y0, float x1, float y1, int32_t counter, int32_t pulse,
                                  std::vector<ColorEditSegment>* out);
uint32_t ColorEdit_SegmentColour(int32_t distance);
// Queues the pieces, each 2 pixels wide, at priority 42; returns the counter.
int32_t ColorEdit_DrawPointerLine(float x0, float y0, float x1, float y1, int32_t counter, int32_t pulse);
// A colour bar 18 pixels high at priority 42.
void ColorEdit_DrawSwatchBar(int32_t x, int32_t y, int32_t width, uint32_t colour);

}  // namespace selection
