#include "select/color_edit.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>

#include "gfx/draw_list.h"
#include "select/color_edit_info.h"
#include "select/fighter_files.h"
#include "select/fighter_load.h"

namespace selection {

using namespace chardata;

namespace {

constexpr int32_t kPointerPriority = 42;
constexpr uint32_t kPointerAmber = 0xFFFFE800u;
constexpr uint32_t kPointerWhite = 0xFFFFFFFFu;
constexpr float kSegmentLength = 8.0f;
constexpr float kPointerWidth = 2.0f;

// The fighter's own palette files, as its battle slot reads them.
bool LoadFighterPalettes(int32_t chara, CCharaPalette* out) {
  FighterPalette files;
  std::string why;
  if (!LoadFighterPaletteFiles(MakeCharaPaletteBase(chara, 0), &files, &why)) return false;
  out->Release();
  for (int32_t part = 0; part < FighterPalette::kParts; ++part) {
    const std::vector<uint8_t>& bytes = files.parts[part];
    if (!bytes.empty()) out->ParsePaletteData(bytes.data(), bytes.size(), part);
  }
  out->SetCurrent(0, 0);
  return true;
}

void ClearSlot(ColorEditSlot* slot) {
  slot->chara = -1;
  slot->palette.Release();
  PaletteSet16_Init(&slot->set);
}

}  // namespace

CColorEdit::CColorEdit() {
  for (ColorEditSlot& s : slots_) PaletteSet16_Init(&s.set);
}

CColorEdit::~CColorEdit() { Release(); }

void CColorEdit::StartLoadThread() {
  if (started_) return;
  if (worker_.joinable()) worker_.join();
  state_.store(kIdle);
  requested_.store(-1);
  loading_ = -1;
  pending_ = false;
  running_.store(true);
  worker_ = std::thread([this] { WorkerLoop(); });
  started_ = true;
}

void CColorEdit::Release() {
  running_.store(false);
  if (worker_.joinable()) worker_.join();
  for (ColorEditSlot& s : slots_) ClearSlot(&s);
  loaded_chara_ = -1;
  started_ = false;
  state_.store(kNotStarted);
}

void CColorEdit::SetPendingColor(const int32_t row[8]) {
  for (int32_t p = 0; p < 8; ++p) pending_row_[p] = row[p];
  pending_ = true;
}

void CColorEdit::ApplyPalette(int32_t slot) {
  for (int32_t i = 0; i < 2; ++i) {
    if (slot >= 0 && slot != i) continue;
    ColorEditSlot& s = slots_[i];
    if (s.chara < 0 || s.set.source == nullptr) continue;
    PaletteSet_BuildFromColorTable(&s.set);
  }
}

void CColorEdit::WorkerLoop() {
  while (running_.load()) {
    if (state_.load() == kLoading) LoadRequested();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// On the worker, in state 0: the game thread leaves the slots alone until
// the state turns to 1.
void CColorEdit::LoadRequested() {
  if (loading_ >= 0) {
    for (ColorEditSlot& s : slots_) ClearSlot(&s);
    ColorEditLoader load = loader_ != nullptr ? loader_ : &LoadFighterPalettes;
    ColorEditSlot& s = slots_[0];
    if (load(loading_, &s.palette)) {
      s.chara = loading_;
      s.set.source = &s.palette;
      ApplyPalette(0);
      loaded_chara_ = loading_;
    } else {
      ClearSlot(&s);
      loaded_chara_ = -1;
    }
  }
  loading_ = -1;
  state_.store(kLoaded);
}

void CColorEdit::CopyColorSetToBothPlayers(const int32_t row[8]) {
  for (ColorEditSlot& s : slots_) {
    s.set.selected = row[0];
    s.set.base = row[0];
    for (int32_t p = 1; p < 8; ++p) s.set.parts[p] = row[p];
  }
}

void CColorEdit::ApplyPending() {
  if (!pending_) return;
  CopyColorSetToBothPlayers(pending_row_);
  ApplyPalette(-1);
}

void CColorEdit::DrawCharacter(int32_t x, int32_t y, int32_t alpha, int32_t priority) const {
  if (loaded_chara_.load() < 0 || state_.load() == kLoading) return;
  const ColorEditSlot& s = slots_[0];
  if (s.set.pointers[0] == nullptr) return;
  const uint32_t a = static_cast<uint32_t>(std::clamp(alpha, 0, 255)) << 24;
  auto entry = [&](int32_t index) {
    const uint8_t* e = s.set.pointers[0] + static_cast<size_t>(index) * 4;
    return a | uint32_t{e[0]} << 16 | uint32_t{e[1]} << 8 | uint32_t{e[2]};
  };
  auto quad = [&](int32_t qx, int32_t qy, int32_t w, int32_t h, uint32_t c, int32_t p) {
    gfx::DrawColorQuad(nullptr, qx, qy, w, h, c, c, c, c, p, 1);
  };
  quad(x - 22, y - 220, 44, 44, entry(3), priority);
  quad(x - 40, y - 172, 80, 100, entry(1), priority);
  quad(x - 40, y - 84, 80, 14, entry(2), priority + 1);
  quad(x - 36, y - 70, 30, 70, entry(4), priority);
  quad(x + 6, y - 70, 30, 70, entry(4), priority);
}

void CColorEdit::HandOver() {
  loading_ = requested_.exchange(-1);
  // A character's load starts its sets anew: its colour stays pending
  // until the load has ended.
  if (loading_ < 0) {
    pending_ = false;
    for (int32_t& v : pending_row_) v = 0;
  }
  state_.store(kLoading);
}

void CColorEdit::Update() {
  const int32_t state = state_.load();
  if (state == kLoaded) {
    if (requested_.load() < 0) {
      const ColorEditPartLists& info = ColorEditInfo_PartLists();
      for (ColorEditSlot& s : slots_) {
        if (s.chara < 0) continue;
        for (int32_t page = 0; page < ColorEditPartLists::kPages; ++page)
          BuildCustomColorPartLists(s.chara, page, &s.set, info);
      }
      // A colour given while the character loaded: the load cleared the
      // sets, so it is applied now.
      if (pending_) CopyColorSetToBothPlayers(pending_row_);
      pending_ = false;
      ApplyPalette(-1);
      state_.store(kReady);
      return;
    }
    ApplyPending();
    HandOver();
  } else if (state == kReady || state == kIdle) {
    if (requested_.load() < 0 && !pending_) {
      if (state == kReady) state_.store(kIdle);
      return;
    }
    ApplyPending();
    HandOver();
  }
}

int32_t CColorEdit::GetEntryCount(int32_t part, int32_t position) const {
  if (loaded_chara_ < 0 || position < 0 || position >= ColorEditPartView::kPositions) return 0;
  const ColorEditPartView& v = ColorEditInfo_View(loaded_chara_, part);
  return position < v.position_count ? v.point_counts[position] : 0;
}

bool CColorEdit::GetEntryPair(int32_t part, int32_t position, int32_t point, int32_t* x, int32_t* y) const {
  if (point < 0 || point >= GetEntryCount(part, position)) return false;
  const ColorEditPartView& v = ColorEditInfo_View(loaded_chara_, part);
  *x = v.points[position][point][0];
  *y = v.points[position][point][1];
  return true;
}

void CColorEdit::DrawPartPointers(int32_t part, int32_t position, int32_t y, int32_t frame) const {
  const int32_t count = GetEntryCount(part, position);
  if (count <= 0) return;
  const int32_t pulse = 2 * frame % 180;
  const float row = static_cast<float>(y);
  const int32_t after_first = ColorEdit_DrawPointerLine(668.0f, row, 768.0f, row, 0, pulse);
  for (int32_t i = 0; i < count; ++i) {
    int32_t px = 0, py = 0;
    GetEntryPair(part, position, i, &px, &py);
    const float at_y = static_cast<float>(py + 584);
    const int32_t c = ColorEdit_DrawPointerLine(768.0f, row, 868.0f, at_y, after_first, pulse);
    ColorEdit_DrawPointerLine(868.0f, at_y, static_cast<float>(px + 986), at_y, c, pulse);
  }
}

CColorEdit& ColorEdit() {
  // Kept to the end of the run: its worker is stopped by Release, which the
  // screens that start it call when they close.
  static CColorEdit* edit = new CColorEdit();
  return *edit;
}

std::optional<uint32_t> ColorEdit_GetEntryColor(const CColorEdit& edit, int32_t part, int32_t swatch) {
  const int32_t chara = edit.LoadedChara();
  if (chara < 0 || edit.State() == CColorEdit::kLoading) return std::nullopt;
  const ColorEditPartView& v = ColorEditInfo_View(chara, part);
  if (swatch < 0 || swatch >= v.swatch_count) return std::nullopt;
  const int32_t index = v.swatches[swatch];
  if (index <= 0 || index > 255) return std::nullopt;
  const uint8_t* e = edit.Slot(0).set.pointers[0] + static_cast<size_t>(index) * 4;
  return uint32_t{e[3]} << 24 | uint32_t{e[0]} << 16 | uint32_t{e[1]} << 8 | uint32_t{e[2]};
}

uint32_t ColorEdit_SegmentColour(int32_t distance) {
  if (distance <= 0) return kPointerWhite;
  if (distance >= 5) return kPointerAmber;
  const float w = 1.0f - 0.2f * static_cast<float>(distance);
  auto mix = [w](uint32_t shift) {
    const float white = w * 255.0f;
    const float amber = (1.0f - w) * static_cast<float>((kPointerAmber >> shift) & 0xFFu);
    return static_cast<uint32_t>(std::floor(white)) + static_cast<uint32_t>(std::floor(amber));
  };
  return 0xFF000000u | std::min(mix(16), 255u) << 16 | std::min(mix(8), 255u) << 8 | std::min(mix(0), 255u);
}

int32_t ColorEdit_PointerSegments(float x0, float y0, float x1, float y1, int32_t counter, int32_t pulse,
                                  std::vector<ColorEditSegment>* out) {
  const float dx = x1 - x0, dy = y1 - y0;
  const float length = std::sqrt(dx * dx + dy * dy);
  if (length <= 0.0f) return counter;
  const float ux = dx / length, uy = dy / length;
  for (float at = 0.0f; at < length; at += kSegmentLength) {
    const float end = std::min(at + kSegmentLength, length);
    const int32_t d = std::abs(pulse - counter);
    out->push_back(ColorEditSegment{x0 + ux * at, y0 + uy * at, x0 + ux * end, y0 + uy * end, ColorEdit_SegmentColour(d)});
    ++counter;
  }
  return counter;
}

int32_t ColorEdit_DrawPointerLine(float x0, float y0, float x1, float y1, int32_t counter, int32_t pulse) {
  std::vector<ColorEditSegment> segments;
  counter = ColorEdit_PointerSegments(x0, y0, x1, y1, counter, pulse, &segments);
  for (const ColorEditSegment& s : segments) {
    const float dx = s.x1 - s.x0, dy = s.y1 - s.y0;
    const float length = std::sqrt(dx * dx + dy * dy);
    if (length <= 0.0f) continue;
    // Half the width to each side of the line.
    const float nx = -dy / length * kPointerWidth * 0.5f, ny = dx / length * kPointerWidth * 0.5f;
    gfx::PreparedQuad q{};
    const float xs[4] = {s.x0 + nx, s.x1 + nx, s.x0 - nx, s.x1 - nx};
    const float ys[4] = {s.y0 + ny, s.y1 + ny, s.y0 - ny, s.y1 - ny};
    for (int32_t i = 0; i < 4; ++i) {
      q.x[i] = xs[i];
      q.y[i] = ys[i];
      q.colour[i] = s.colour;
    }
    q.bucket = kPointerPriority;
    gfx::QueuePreparedQuad(nullptr, q);
  }
  return counter;
}

void ColorEdit_DrawSwatchBar(int32_t x, int32_t y, int32_t width, uint32_t colour) {
  gfx::DrawColorQuad(nullptr, x, y, width, 18, colour, colour, colour, colour, kPointerPriority, 1);
}

}  // namespace selection
