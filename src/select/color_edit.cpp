/*
 * Loads one character, or the two bodies of a pair, for a colour preview and draws the figure, its
 * pointer lines and its swatches. The slots are shared between the game thread and a worker, and
 * the atomic state says whose turn it is: Update stores kLoading to hand them over, the worker
 * stores kLoaded when it has finished, and Update then applies waiting colours and moves on to
 * kReady and kIdle. A colour change without a new character takes the same round, with nothing for
 * the worker to load. StartLoadThread has to run first, and Release joins the worker before it
 * frees the slots.
 */
#include "select/color_edit.h"

#include <algorithm>
#include <array>
#include <memory>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>

#include "chardata/mrv6_file.h"
#include "gfx/bmp_cut_sheet.h"
#include "gfx/chara_set.h"
#include "gfx/draw_list.h"
#include "gfx/sprite_request.h"
#include "select/chara_data_cache.h"
#include "select/color_edit_info.h"
#include "select/fighter_files.h"
#include "select/fighter_load.h"
#include "select/select_helpers.h"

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
  // The old palettes go only after the files have been read, so a failed read leaves out as it
  // was.
  out->Release();
  for (int32_t part = 0; part < FighterPalette::kParts; ++part) {
    const std::vector<uint8_t>& bytes = files.parts[part];
    // A part without bytes is skipped rather than treated as a failure.
    if (!bytes.empty()) out->ParsePaletteData(bytes.data(), bytes.size(), part);
  }
  out->SetCurrent(0, 0);
  return true;
}

// The fighter's data set as its battle slot reads it, shared through the
// character data cache.
bool LoadFighterDataSet(int32_t chara, Mrv6Set* out, int32_t* user) {
  // The path is the cache key. The user number that comes back with it is what ClearSlot later
  // returns to the cache, so it must stay with the data.
  const std::string path = MakeCharaDataPath(chara, 0, 0);
  *user = CharaDataCache_Acquire(path, out);
  // A number of zero or more means the cache already held the set, and no file is read.
  if (*user >= 0) return true;
  std::unique_ptr<Mrv6Project> project(LoadMrv6ProjectIni(path.c_str()));
  if (project == nullptr || project->data_files.empty()) return false;
  Mrv6Set data;
  data.list = Mrv6DataList_New();
  data.list->load_mode = kMrv6ModePooled;
  bool ok = true;
  // Files load from the last to the first: with three of them f is 2, 1, 0. Testing ok before the
  // decrement ends the loop at the first failure.
  for (size_t f = project->data_files.size(); ok && f-- > 0;)
    ok = LoadMrv6DataFile(Mrv6_ResolvePath(project->path, project->data_files[f]).c_str(), data.list, kMrv6ModePooled);
  if (!ok || !gfx::Mrv6Set_Load(&data, project.get()) || data.list == nullptr || data.sheet == nullptr) {
    // Any failed step ends up here, so a half-built set reaches neither the cache nor the caller.
    if (data.list != nullptr) Mrv6_ForgetTable(data.list);
    gfx::Mrv6Set_Release(&data);
    return false;
  }
  *user = CharaDataCache_Add(path, &data);
  *out = data;
  return true;
}

// Frees what the worker loaded into a slot; the palette picture stays for
// the game thread to replace or release.
void ClearSlot(ColorEditSlot* slot) {
  // A negative chara marks the slot as empty; ApplyPalette, Update and DrawCharaPreview skip such
  // a slot.
  slot->chara = -1;
  slot->palette.Release();
  // The colours the set was given stay: a row handed over before a load is
  // the row the loaded character is built with.
  const int32_t base = slot->set.base, selected = slot->set.selected;
  int32_t parts[8];
  std::copy(slot->set.parts, slot->set.parts + 8, parts);
  PaletteSet16_Init(&slot->set);
  slot->set.base = base;
  slot->set.selected = selected;
  std::copy(parts, parts + 8, slot->set.parts);
  // The data may be shared with other users, so the slot gives back its cache number and then just
  // forgets its copy below.
  if (slot->cache_user >= 0) CharaDataCache_Release(slot->cache_user);
  slot->cache_user = -1;
  slot->data = Mrv6Set{};
  slot->anim = CMrv6AnimState{};
  slot->view = 0;
  // No longer matches the build count, so the next preview makes its palette texture anew.
  slot->texture_of = ~0u;
}

// Where the preview stands: the battle's camera at the stage's middle would
// put the floor 80 pixels above the screen's foot; the sprite's feet go to
// y 604 at the x asked for.
constexpr float kPreviewFloorY = 604.0f;
constexpr float kUnits = 128.0f;
constexpr int32_t kFirstBucket = 256;

// Copies both palettes before changing them, so the set's own colours stay untouched. The caller
// must make sure pointers[0] is set.
gfx::CDxTex** MakePreviewPalette(const CsPaletteSet& set) {
  std::array<uint8_t, 1024> halves[2];
  const uint8_t* a = set.pointers[0];
  // Without a second palette the first one fills both halves of the picture.
  const uint8_t* b = set.pointers[8] != nullptr ? set.pointers[8] : set.pointers[0];
  std::copy(a, a + halves[0].size(), halves[0].begin());
  std::copy(b, b + halves[1].size(), halves[1].begin());
  // Entry 0 is the clear key; no other entry may be pure black.
  for (auto& pal : halves) {
    pal[0] = pal[1] = pal[2] = 0;
    // Starts at byte 4, the second entry of four bytes. A pure black entry becomes 1, 1, 1, which
    // looks the same but no longer equals the clear key; its fourth byte is kept.
    for (size_t e = 4; e < pal.size(); e += 4)
      if (pal[e] == 0 && pal[e + 1] == 0 && pal[e + 2] == 0) pal[e] = pal[e + 1] = pal[e + 2] = 1;
  }
  uint8_t* palettes[2] = {halves[0].data(), halves[1].data()};
  const std::vector<uint32_t> image = gfx::BuildPaletteImage(palettes, 2);
  return gfx::SheetMakeTexture(gfx::kFmtA8R8G8B8, 256, 64, reinterpret_cast<const uint8_t*>(image.data()));
}

}  // namespace

CColorEdit::CColorEdit() {
  for (ColorEditSlot& s : slots_) PaletteSet16_Init(&s.set);
}

CColorEdit::~CColorEdit() { Release(); }

void CColorEdit::StartLoadThread() {
  if (started_) return;
  // Assigning to a std::thread that is still joinable ends the program, so an earlier worker is
  // joined first.
  if (worker_.joinable()) worker_.join();
  state_.store(kIdle);
  requested_.store(-1);
  loading_ = -1;
  pending_ = false;
  // Set before the thread exists; otherwise WorkerLoop could see false on its first test and end
  // at once.
  running_.store(true);
  worker_ = std::thread([this] { WorkerLoop(); });
  started_ = true;
}

void CColorEdit::Release() {
  running_.store(false);
  // A load in progress runs to its end before join returns. Only then may the slots be cleared, as
  // the worker writes to them without a lock.
  if (worker_.joinable()) worker_.join();
  for (ColorEditSlot& s : slots_) {
    ClearSlot(&s);
    gfx::SheetReleaseTexture(s.palette_texture);
    s.palette_texture = nullptr;
  }
  two_members_ = false;
  slot_row_set_[0] = slot_row_set_[1] = false;
  loaded_chara_ = -1;
  started_ = false;
  state_.store(kNotStarted);
}

// Just stores the row; Update applies it. Several calls before the next Update leave the last row
// standing.
void CColorEdit::SetPendingColor(const int32_t row[8]) {
  for (int32_t p = 0; p < 8; ++p) pending_row_[p] = row[p];
  pending_ = true;
}

// A negative slot means both. Each successful build raises the slot's build count, which makes
// DrawCharaPreview replace its texture, and sets refresh_view_, which makes Update restart the
// views. The worker also calls this through LoadMember.
void CColorEdit::ApplyPalette(int32_t slot) {
  for (int32_t i = 0; i < 2; ++i) {
    if (slot >= 0 && slot != i) continue;
    ColorEditSlot& s = slots_[i];
    if (s.chara < 0 || s.set.source == nullptr) continue;
    if (PaletteSet_BuildFromColorTable(&s.set)) {
      ++s.built;
      refresh_view_ = true;
    }
  }
}

// Polls about once a millisecond and looks at running_ only between loads.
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
    int32_t members[2] = {loading_, -1};
    // The second slot is loaded only when the table reports a pair; for a single character it
    // stays cleared.
    const bool two = BtlCharaTbl_GetPairBodies(loading_, members);
    bool ok = LoadMember(0, members[0]);
    if (ok && two) ok = LoadMember(1, members[1]);
    if (ok) {
      two_members_ = two;
      loaded_chara_ = loading_;
    } else {
      // If either body fails, both slots are emptied, so half a pair is never shown.
      for (ColorEditSlot& s : slots_) ClearSlot(&s);
      two_members_ = false;
      loaded_chara_ = -1;
    }
  }
  loading_ = -1;
  // Must come last: from this store on, the game thread may use the slots again. It is also
  // reached when loading_ is negative, which ends a round that only changes colours.
  state_.store(kLoaded);
}

bool CColorEdit::LoadMember(int32_t slot, int32_t chara) {
  ColorEditSlot& s = slots_[slot];
  // A loader set on the object replaces the default one, here and for the data set below.
  ColorEditLoader load = loader_ != nullptr ? loader_ : &LoadFighterPalettes;
  if (chara < 0 || !load(chara, &s.palette)) return false;
  ColorEditDataLoader load_data = data_loader_ != nullptr ? data_loader_ : &LoadFighterDataSet;
  // A character whose data set does not load keeps its palettes: the
  // swatches and pointer lines still work, only the figure is missing.
  if (!load_data(chara, &s.data, &s.cache_user)) {
    s.data = Mrv6Set{};
    s.cache_user = -1;
  }
  // The character and the palette source have to be in place before ApplyPalette, which skips a
  // slot that lacks either.
  s.chara = chara;
  s.set.source = &s.palette;
  ApplyPalette(slot);
  return true;
}

// row[0] is the base row and goes to both selected and base; row[1] to row[7] fill the parts of
// the same number, and parts[0] is left alone.
void CColorEdit::CopyColorSetToBothPlayers(const int32_t row[8]) {
  for (ColorEditSlot& s : slots_) {
    s.set.selected = row[0];
    s.set.base = row[0];
    for (int32_t p = 1; p < 8; ++p) s.set.parts[p] = row[p];
  }
}

// Leaves pending_ set. HandOver decides whether the row is finished with or has to be applied
// again after a load.
void CColorEdit::ApplyPending() {
  if (!pending_) return;
  CopyColorSetToBothPlayers(pending_row_);
  ApplyPalette(-1);
}

// A slot number other than 1 means slot 0. The row is stored first, so that a busy editor can take
// it up in Update when the load ends; otherwise it is written at once and the mark removed. The
// palette itself is not rebuilt here.
void CColorEdit::SetSlotRow(int32_t slot, const int32_t row[8]) {
  const int32_t i = slot == 1 ? 1 : 0;
  std::copy(row, row + 8, slot_rows_[i]);
  slot_row_set_[i] = true;
  if (IsBusy()) return;
  ColorEditSlot& s = slots_[i];
  s.set.selected = row[0];
  s.set.base = row[0];
  for (int32_t p = 1; p < 8; ++p) s.set.parts[p] = row[p];
  slot_row_set_[i] = false;
}

void CColorEdit::SetView(int32_t slot, int32_t pattern) {
  ColorEditSlot& s = slots_[slot == 1 ? 1 : 0];
  if (s.data.list == nullptr) return;
  CMrv6AnimState probe;
  probe.patterns = s.data.list;
  // The probe looks for the pattern's first frame before the running animation is touched, so an
  // unknown pattern leaves the current view in place.
  if (probe.GetFrame(pattern, 0) == nullptr) return;
  s.anim = CMrv6AnimState{};
  s.anim.Init();
  s.anim.patterns = s.data.list;
  s.anim.pattern = pattern;
  s.anim.frame = 0;
  // Needs the list, pattern and frame set above, as it enters the frame they select.
  s.anim.EnterFrame();
  s.view = pattern;
  Mrv6AdvanceInfo info;
  s.anim.Advance(&info);
}

// Moves the animation on by one step; Update calls it for both slots when nothing else is waiting.
void CColorEdit::RefreshView(int32_t slot) {
  ColorEditSlot& s = slots_[slot == 1 ? 1 : 0];
  if (s.data.list == nullptr || s.anim.patterns == nullptr) return;
  Mrv6AdvanceInfo info;
  s.anim.Advance(&info);
}

void CColorEdit::DrawCharaPreview(int32_t slot, int32_t x, int32_t alpha, int32_t priority) {
  if (IsBusy() || loaded_chara_.load() < 0) return;
  ColorEditSlot& s = slots_[slot == 1 ? 1 : 0];
  gfx::CBmpCutSheet* sheet = s.data.sheet;
  if (s.chara < 0 || s.data.list == nullptr || sheet == nullptr || !sheet->loaded || s.set.pointers[0] == nullptr) return;
  // The texture is made here, at drawing time, and only when the build count has moved since the
  // last one. The worker never touches it.
  if (s.palette_texture == nullptr || s.texture_of != s.built) {
    gfx::SheetReleaseTexture(s.palette_texture);
    s.palette_texture = MakePreviewPalette(s.set);
    s.texture_of = s.built;
  }
  // A sheet the battle has not drawn yet makes its pages from these colours
  // (its pages hold indices: the palette picture colours them).
  if (sheet->pages.empty() || sheet->palette_texture == nullptr) {
    std::copy(s.set.pointers[0], s.set.pointers[0] + sheet->palette_a.size(), sheet->palette_a.begin());
    sheet->palette_b = sheet->palette_a;
    uint8_t* palettes[2] = {sheet->palette_a.data(), sheet->palette_b.data()};
    if (!gfx::CBmpCutSheet::CreatePages(sheet, palettes, 2)) return;
  }
  gfx::CharaSpriteContext ctx;
  ctx.anim = &s.anim;
  ctx.patterns = s.data.list;
  ctx.sheet = sheet;
  ctx.parts = s.data.parts;
  // A cache key of its own: the battle's fighters key theirs by player.
  ctx.cacheKey = (0x7E00u + static_cast<uint32_t>(slot & 1)) << 16;
  ctx.paletteTexture = s.palette_texture != nullptr ? s.palette_texture : sheet->palette_texture;
  ctx.livePalette = s.set.pointers[0];
  // The battle's camera at (0, 0): screen x = 640 + world x; the floor 280
  // pixels below the view's middle.
  ctx.view.m[3][1] = -280.0f;
  // Scales a 1280 by 720 view to the clip range of -1 to 1, so 640 units from the middle reach the
  // side edge.
  ctx.proj.m[0][0] = 2.0f / 1280.0f;
  ctx.proj.m[1][1] = 2.0f / 720.0f;
  ctx.proj.m[2][2] = 1.0f / 8192.0f;
  ctx.proj.m[3][2] = 0.5f;
  ctx.altView = ctx.view;
  gfx::CharaSpriteRequest request;
  // Positions are in 1/128 pixel from the view's origin. An x of 320 gives (320 - 640) * 128 =
  // -40960.
  request.x = static_cast<int32_t>((static_cast<float>(x) - 640.0f) * kUnits);
  // The floor lies at 360 + 280 = 640, so feet at 604 need a lift of 36 pixels: -36 * 128 = -4608.
  request.y = static_cast<int32_t>((kPreviewFloorY - 640.0f) * kUnits);
  request.colour = static_cast<uint32_t>(std::clamp(alpha, 0, 255)) << 24 | 0x00FFFFFFu;
  request.blend = 1;
  request.list = gfx::GetDefaultDrawList();
  // The first bucket's number is taken off here, so callers pass the full priority: 300 becomes
  // 44.
  request.priority = priority - kFirstBucket;
  // The slot's own palettes: the sheet is shared with the battle.
  request.paletteSource = &s.palette;
  gfx::CharaSprite_BuildDrawMatrices(&request, ctx);
}

void CColorEdit::HandOver() {
  // Takes the request and leaves -1 in one step, so a request made after this point waits for the
  // next round instead of being lost.
  loading_ = requested_.exchange(-1);
  // A character's load starts its sets anew: its colour stays pending
  // until the load has ended.
  if (loading_ < 0) {
    pending_ = false;
    for (int32_t& v : pending_row_) v = 0;
  }
  // Stored last, because the worker may read loading_ and change the slots as soon as it sees this
  // state.
  state_.store(kLoading);
}

// Called on the game thread to move the exchange along. While the state is kLoading neither branch
// runs, so the slots are left to the worker.
void CColorEdit::Update() {
  const int32_t state = state_.load();
  if (state == kLoaded) {
    // A newer request that came in during the load skips the finishing work and goes straight to
    // another hand-over.
    if (requested_.load() < 0) {
      const ColorEditPartLists& info = ColorEditInfo_PartLists();
      for (ColorEditSlot& s : slots_) {
        if (s.chara < 0) continue;
        for (int32_t page = 0; page < ColorEditPartLists::kPages; ++page)
          BuildCustomColorPartLists(s.chara, page, &s.set, info);
      }
      // Rows given for one slot, then a colour given while the character
      // loaded: applied now that the sets have their sources.
      for (int32_t i = 0; i < 2; ++i)
        if (slot_row_set_[i]) {
          slot_row_set_[i] = false;
          ColorEditSlot& s = slots_[i];
          s.set.selected = s.set.base = slot_rows_[i][0];
          for (int32_t p = 1; p < 8; ++p) s.set.parts[p] = slot_rows_[i][p];
        }
      // Comes after the rows for single slots, so a pending colour for both players overrides
      // them.
      if (pending_) CopyColorSetToBothPlayers(pending_row_);
      pending_ = false;
      ApplyPalette(-1);
      SetView(0, 0);
      SetView(1, 0);
      // ApplyPalette has just asked for a restart, but SetView has already started both views, so
      // the request is dropped.
      refresh_view_ = false;
      state_.store(kReady);
      return;
    }
    ApplyPending();
    HandOver();
  } else if (state == kReady || state == kIdle) {
    // With no request and no colour waiting, the views either restart on their current pattern
    // after a palette build or advance one step.
    if (requested_.load() < 0 && !pending_) {
      if (refresh_view_) {
        refresh_view_ = false;
        SetView(0, slots_[0].view);
        SetView(1, slots_[1].view);
      } else {
        RefreshView(0);
        RefreshView(1);
      }
      // kReady lasts until this next idle Update, which gives other code a moment to notice that a
      // load has ended.
      if (state == kReady) state_.store(kIdle);
      return;
    }
    ApplyPending();
    HandOver();
  }
}

// Returns 0 when no character is loaded or the position is out of range, so loops over the points
// simply do nothing.
int32_t CColorEdit::GetEntryCount(int32_t part, int32_t position) const {
  if (loaded_chara_ < 0 || position < 0 || position >= ColorEditPartView::kPositions) return 0;
  const ColorEditPartView& v = ColorEditInfo_View(loaded_chara_, part);
  return position < v.position_count ? v.point_counts[position] : 0;
}

// Checks the point against GetEntryCount and leaves x and y unwritten when it returns false.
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
  // Runs 0, 2, 4 up to 178 and starts over every 90 frames.
  const int32_t pulse = 2 * frame % 180;
  const float row = static_cast<float>(y);
  // The shared first stretch is 100 pixels long and takes 13 pieces, so each branch starts
  // counting at 13 and the bright spot enters them all at the same moment.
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
  // The worker may be rewriting the set while the state is kLoading, so no colour is read then.
  if (chara < 0 || edit.State() == CColorEdit::kLoading) return std::nullopt;
  const ColorEditPartView& v = ColorEditInfo_View(chara, part);
  if (swatch < 0 || swatch >= v.swatch_count) return std::nullopt;
  const int32_t index = v.swatches[swatch];
  // Entry 0 is the clear key and has no colour to show; a palette ends at entry 255.
  if (index <= 0 || index > 255) return std::nullopt;
  const uint8_t* e = edit.Slot(0).set.pointers[0] + static_cast<size_t>(index) * 4;
  // The entry's bytes are red, green, blue, alpha and are packed as alpha, red, green, blue.
  return uint32_t{e[3]} << 24 | uint32_t{e[0]} << 16 | uint32_t{e[1]} << 8 | uint32_t{e[2]};
}

// White at the pulse, amber from five pieces away, and a blend between: a distance of 2 is six
// tenths white and four tenths amber.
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

// Cuts the line into pieces of 8 pixels and returns the running count, so that a following line
// can carry it on. A length of 100 gives 12 full pieces and one of 4.
int32_t ColorEdit_PointerSegments(float x0, float y0, float x1, float y1, int32_t counter, int32_t pulse,
                                  std::vector<ColorEditSegment>* out) {
  const float dx = x1 - x0, dy = y1 - y0;
  const float length = std::sqrt(dx * dx + dy * dy);
  // Also keeps the division below from dividing by zero; the count passes through unchanged.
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
    // Corners run start, end on one side of the line, then start, end on the other. A level piece
    // drawn rightwards at y 50 gets corners at y 51 and y 49.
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

// Shares the pointer lines' priority and has a fixed height of 18 pixels.
void ColorEdit_DrawSwatchBar(int32_t x, int32_t y, int32_t width, uint32_t colour) {
  gfx::DrawColorQuad(nullptr, x, y, width, 18, colour, colour, colour, colour, kPointerPriority, 1);
}

}  // namespace selection
