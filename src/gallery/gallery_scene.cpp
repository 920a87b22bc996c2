/*
 * Runs the gallery screen as a state machine over one Work object that lives from Enter to
 * Release. Step reads the pads, advances the fade in the states that use it, runs the current
 * state's handler and then moves the cursor and scroll; Draw chooses what to show from the same
 * state. The category column leads to the thumbnail grid, where deciding opens a movie, the sound
 * player, the picture viewer or a purchase dialog, and closing these returns to the grid. Flags
 * and points are read from the save data as needed.
 */
#include "gallery/gallery_scene.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "audio/bgm_player.h"
#include "audio/se_manager.h"
#include "gfx/draw_list.h"
#include "input/pad_input.h"
#include "movie/movie_list.h"
#include "save/play_points.h"
#include "save/play_records.h"
#include "save/sysdata_settings.h"
#include "scene/color_fade.h"
#include "scene/glyph_draw.h"
#include "scene/glyph_measure.h"
#include "scene/glyph_text.h"
#include "scene/now_loading.h"
#include "scene/scene_control.h"
#include "scene/scene_dlg.h"
#include "scene/select_cursor.h"
#include "scene/sys_window.h"
#include "scene/update_scene.h"

namespace gallery {

namespace {

namespace sd = save::sysdata;

constexpr int32_t kSeCursor = 150, kSeDecide = 156, kSeCancel = 143;
constexpr int32_t kFadeFrames = 12;
// JumpToCursor runs five steps to outlast this; raise its count if this grows past five.
constexpr int32_t kMoverFrames = 4;
constexpr int32_t kGridX = 400, kGridY = 80;
// The band is measured from the scroll target: an entry whose y lies 128 to 260 below it needs no
// scrolling.
constexpr int32_t kBandTop = 128, kBandBottom = 260, kBandRight = 1280;
constexpr int32_t kThumbW = 128, kThumbH = 256;
constexpr int32_t kLabelX = 80, kLabelXCurrent = 90, kLabelTop = 96, kLabelStep = 40;
// The exit category is number 11, but its label is row 12 of the label texture, 384 pixels down.
constexpr int32_t kExitLabelRow = 12;
constexpr int32_t kPriorityBase = 22;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr float kMaxScale = 2.0f;
constexpr float kZoomStep = 0.02f;
constexpr int32_t kStickDeadZone = 40, kStickMax = 128, kPanPixels = 16;
constexpr int32_t kDlgChoiceNo = 1;
// Buttons by number.
constexpr int32_t kButtonTriangle = 1, kButtonR1 = 4, kButtonL1 = 5, kButtonR2 = 6, kButtonL2 = 7;
// The purchase achievements of the "sd", "web" and "dot" pictures.
constexpr int32_t kFirstBoughtAchievement = 19;

constexpr const char* kLineTexture = "./grpdat/Gallery/gallery_line00";
constexpr const char* kBgTexture = "./grpdat/Gallery/gallery_bg00";
constexpr const char* kListTexture = "./grpdat/Gallery/gallery_list00";

void Se(int32_t n) { audio::SoundEffectManager().PlayNormal(n); }

// A value carried to a target over a few frames.
struct Mover {
  int32_t x = 0, y = 0;
  int32_t from_x = 0, from_y = 0, to_x = 0, to_y = 0;
  int32_t step = 0, frames = 0;
  void Place(int32_t px, int32_t py) {
    x = from_x = to_x = px;
    y = from_y = to_y = py;
    step = frames = 0;
  }
  // Starts from where the value is now, so a new target in mid-move causes no jump.
  void Start(int32_t tx, int32_t ty, int32_t n) {
    from_x = x;
    from_y = y;
    to_x = tx;
    to_y = ty;
    step = 0;
    frames = n;
  }
  bool Moving() const { return step < frames; }
  void Step() {
    // Also keeps the divisions below from running with frames at 0, as Place leaves it.
    if (!Moving()) return;
    ++step;
    // Worked out from the start point each time, so rounding does not add up: 0 to 130 in four
    // frames passes 32, 65 and 97 and ends on 130.
    x = from_x + (to_x - from_x) * step / frames;
    y = from_y + (to_y - from_y) * step / frames;
  }
};

bool Pushed(const input::CPadSnapshot& s, int32_t button) {
  return button >= 0 && button < input::kPadButtons && (s.buttons[button] & input::kPadPushed) != 0;
}
bool Held(const input::CPadSnapshot& s, int32_t button) {
  return button >= 0 && button < input::kPadButtons && (s.buttons[button] & input::kPadHeld) != 0;
}

int32_t DeadZone(int32_t v) {
  // Values past the dead zone are not rescaled: 39 gives 0 and 40 gives 40, which pans 5 pixels a
  // frame.
  if (v > -kStickDeadZone && v < kStickDeadZone) return 0;
  return std::clamp(v, -kStickMax, kStickMax);
}

std::string Commas(uint32_t v) {
  char text[32];
  scene::FormatNumberWithCommas(v, text);
  return text;
}

}  // namespace

// Everything the screen holds between Enter and Release; the sound player is only borrowed, and
// the textures are freed by FreeTextures, not by a destructor.
struct CGalleryScene::Work {
  explicit Work(GallerySoundPlayer& player) : sound_player(player) {}
  GallerySoundPlayer& sound_player;
  int32_t state = kGalleryEntry;
  bool released = false;
  int32_t frames = 0;
  GalleryTexts texts;
  std::vector<GalleryItem> items;
  GalleryCategoryLists lists;
  std::array<gfx::DxTexHandle, kCategories> thumbs_open{};
  std::array<gfx::DxTexHandle, kCategories> thumbs_locked{};
  gfx::DxTexHandle line = nullptr, bg = nullptr, labels = nullptr;
  int32_t category = 0;
  // The entry the movers were last started for; -1 makes StepMovers start them again even when the
  // cursor number is unchanged.
  int32_t seen_entry = -1;
  Mover cursor, scroll;
  // The viewer.
  gfx::DxTexHandle picture = nullptr;
  // min_scale is the size at which the whole picture fits the screen, and the viewer does not zoom
  // out past it.
  float scale = 1.0f, min_scale = 1.0f;
  // The screen position of the picture's centre; 640, 360 is the middle of the screen.
  float cx = 640.0f, cy = 360.0f;
  int32_t page = 0, pages = 0;
  // The item index shown in the viewer, -1 outside it.
  int32_t current = -1;
  bool title_bar = true;
  // The purchase.
  int32_t buy_item = -1;
  scene::CSceneMessageDlg dlg;
  // True while the sound player is open and still has to be released.
  bool sound_open = false;

  GalleryCategoryList& List() { return lists[static_cast<size_t>(category)]; }
  const GalleryItem* CursorItem() {
    const int32_t i = List().CursorItem();
    return i >= 0 && i < static_cast<int32_t>(items.size()) && items[static_cast<size_t>(i)].Exists()
               ? &items[static_cast<size_t>(i)]
               : nullptr;
  }
  const std::string& Text(int32_t i) const { return texts[static_cast<size_t>(i)]; }

  void Load();
  void FreeTextures();
  void StepMovers();
  void JumpToCursor();
  void UpdateCategories(const input::CPadSnapshot& s);
  void UpdateGrid(const input::CPadSnapshot& s);
  void DecideItem(const GalleryItem& it);
  void OpenPicture(const GalleryItem& it);
  void LoadPicture();
  void ReleasePicture();
  void UpdateViewer(const input::CPadSnapshot& s);
  void UpdatePurchase();
  void BoughtAchievement(const GalleryItem& it);
  void Draw();
  void DrawMenu();
  void DrawViewer();
};

void CGalleryScene::Work::Load() {
  GalleryTexts_Load(&texts);
  // The keys follow the lists as they are now (a language change reads
  // them again).
  GalleryLists_Load();
  line = gfx::LoadTextureFromFile(kLineTexture);
  bg = gfx::LoadTextureFromFile(kBgTexture);
  labels = gfx::LoadTextureFromFile(kListTexture);
  if (bg == nullptr || labels == nullptr)
    std::fprintf(stderr, "gallery: %s or %s is missing; the screen shows without them\n", kBgTexture, kListTexture);
  for (int32_t c = 0; c < kCategories; ++c) {
    char name[96];
    // Suffix 0 is the sheet for unlocked items, 1 the one for locked items; DrawMenu skips an item
    // whose sheet is null.
    std::snprintf(name, sizeof name, "./grpdat/Gallery/gal_thumb_%s_0", CategoryKey(c));
    thumbs_open[static_cast<size_t>(c)] = gfx::LoadTextureFromFile(name);
    std::snprintf(name, sizeof name, "./grpdat/Gallery/gal_thumb_%s_1", CategoryKey(c));
    thumbs_locked[static_cast<size_t>(c)] = gfx::LoadTextureFromFile(name);
  }
  GalleryItems_Load(&items);
  // Needs the key map filled above and the items just read; the flags it sets are then in place
  // before the menu is drawn.
  ApplyGalleryUnlockRules(items);
  BuildGalleryCategoryLists(items, &lists);
  category = 0;
  cursor.Place(0, 0);
  scroll.Place(0, 0);
  seen_entry = -1;
}

void CGalleryScene::Work::FreeTextures() {
  for (gfx::DxTexHandle* t : {&line, &bg, &labels}) {
    if (*t != nullptr) gfx::DeleteDxTexture(*t);
    *t = nullptr;
  }
  for (size_t c = 0; c < thumbs_open.size(); ++c) {
    if (thumbs_open[c] != nullptr) gfx::DeleteDxTexture(thumbs_open[c]);
    if (thumbs_locked[c] != nullptr) gfx::DeleteDxTexture(thumbs_locked[c]);
    thumbs_open[c] = thumbs_locked[c] = nullptr;
  }
  ReleasePicture();
}

// The cursor follows its entry; the grid scrolls only when the entry
// leaves the band, never past the category's first row or column.
void CGalleryScene::Work::StepMovers() {
  GalleryCategoryList& l = List();
  // Starts the movers once per change of entry; an empty category fails the range test and leaves
  // them alone.
  if (l.cursor != seen_entry && l.cursor >= 0 && l.cursor < l.Count()) {
    seen_entry = l.cursor;
    const GalleryCategoryEntry& e = l.entries[static_cast<size_t>(l.cursor)];
    cursor.Start(e.x, e.y, kMoverFrames);
    // Measured against where the scroll is heading, not where it is now, so a move made during a
    // scroll is judged by its end position.
    const int32_t dx = e.x - scroll.to_x, dy = e.y - scroll.to_y;
    if (dx < 0 || dx > kBandRight || dy < kBandTop || dy > kBandBottom) {
      int32_t sx = e.x == l.min_x ? 0 : e.x - std::clamp(dx, 0, kBandRight);
      // From scroll 0, an entry at y 520 is past 260, so the scroll goes to 260 and the entry
      // rests at the band's lower edge. The first row lies above the band at scroll 0 and is sent
      // straight to 0, as there is nothing above it to show.
      int32_t sy = e.y == l.min_y ? 0 : e.y - std::clamp(dy, kBandTop, kBandBottom);
      scroll.Start(std::max(sx, 0), std::max(sy, 0), kMoverFrames);
    }
  }
  cursor.Step();
  scroll.Step();
}

void CGalleryScene::Work::JumpToCursor() {
  // The first call starts the movers and takes one step, the fourth reaches the target, so the
  // category appears with its grid already in place.
  for (int32_t i = 0; i < 5; ++i) StepMovers();
}

void CGalleryScene::Work::UpdateCategories(const input::CPadSnapshot& s) {
  // Input waits for the fade, so a press cannot change the state while one is running.
  if (scene::IsColorFadeActive()) return;
  const int32_t dir = input::DirByte(s.dir, 1);
  if (dir == 8 || dir == 2) {
    // Going up adds 11 instead of taking 1 away, so the remainder is not negative: 0 becomes 11.
    category = (category + (dir == 8 ? kCategories - 1 : 1)) % kCategories;
    // Another category may have the same cursor number, and without this StepMovers would see no
    // change.
    seen_entry = -1;
    scroll.Place(0, 0);
    JumpToCursor();
    Se(kSeCursor);
    return;
  }
  if (s.IsDecidePushed(1) && category != kCategoryExit) {
    state = kGalleryGrid;
    Se(kSeDecide);
    return;
  }
  // Decide gets here only on the exit entry, which therefore leaves just as cancel does.
  if (s.IsCancelPushed(1) || s.IsDecidePushed(1)) {
    scene::ScreenFade_SetBlack();
    scene::StartColorFade(kFadeFrames);
    state = kGalleryLeaving;
    Se(kSeCancel);
  }
}

void CGalleryScene::Work::UpdateGrid(const input::CPadSnapshot& s) {
  if (scene::IsColorFadeActive()) return;
  GalleryCategoryList& l = List();
  const int32_t dir = input::DirByte(s.dir, 1);
  // A new move waits until the cursor has arrived, which paces key repeat; decide and cancel are
  // still taken while it travels.
  if (!cursor.Moving() && (dir == 2 || dir == 4 || dir == 6 || dir == 8)) {
    const int32_t to = GalleryGridMove(l, l.cursor, dir);
    if (to != l.cursor) {
      l.cursor = to;
      Se(kSeCursor);
    }
    return;
  }
  if (s.IsDecidePushed(1)) {
    if (const GalleryItem* it = CursorItem()) DecideItem(*it);
    Se(kSeDecide);
    return;
  }
  if (s.IsCancelPushed(1)) {
    state = kGalleryCategories;
    Se(kSeCancel);
  }
}

void CGalleryScene::Work::DecideItem(const GalleryItem& it) {
  if (IsGalleryItemUnlocked(it.flag_id)) {
    const bool sound = it.category >= kCategoryVoice && it.category <= kCategoryWinDemo;
    // Sound items are left out because ApplyGalleryUnlockRules has marked them seen already.
    if (!sound) sd::MarkGalleryItemSeen(it.flag_id);
    if (it.category == kCategoryMovie) {
      movie::CAppCliMovieManager* m = movie::CAppCliMovieManager::Get();
      if (m != nullptr && m->Select(it.number)) m->Start();
      // Entered even when there is no movie manager; Step then restarts the music and returns to
      // the grid in the next frame.
      state = kGalleryMovie;
    } else if (sound) {
      page = 0;
      pages = it.pages;
      title_bar = true;
      sound_player.Open(it.category == kCategoryMusic ? -1 : it.number, it.category != kCategoryWinDemo, it.flag_id);
      sound_open = true;
      // Fades the menu out; Step does not update the player until the fade has ended.
      scene::ScreenFade_SetBlack();
      scene::StartColorFade(kFadeFrames);
      state = kGallerySound;
    } else {
      OpenPicture(it);
    }
    return;
  }
  // From here the price is known to be 0 or more, so the cast to unsigned keeps its value.
  if (!it.Buyable()) return;
  dlg.Open(scene::kDlgYesNo, 0);
  dlg.AddMessage(it.name.c_str(), -1);
  dlg.AddMessage((Commas(static_cast<uint32_t>(it.unlock_param)) + Text(0)).c_str(), -1);
  dlg.SelectById(kDlgChoiceNo);
  for (int32_t pad = 0; pad < 4; ++pad) dlg.SetInputSource(0, pad);
  dlg.SetPriority(37);
  dlg.BeginOpen();
  buy_item = it.index;
  state = kGalleryPurchase;
}

// Only sets up the viewer: the loading state gives Draw a frame to show the loading sign before
// Step calls LoadPicture.
void CGalleryScene::Work::OpenPicture(const GalleryItem& it) {
  page = 0;
  pages = it.pages;
  current = it.index;
  BoughtAchievement(it);
  title_bar = true;
  state = kGalleryPictureLoading;
}

void CGalleryScene::Work::ReleasePicture() {
  if (picture != nullptr) gfx::DeleteDxTexture(picture);
  picture = nullptr;
}

void CGalleryScene::Work::LoadPicture() {
  ReleasePicture();
  if (current < 0) return;
  const GalleryItem& it = items[static_cast<size_t>(current)];
  char name[160];
  // Item 7 of "sd" on its first page reads "./grpdat/Gallery/sd/007_00".
  std::snprintf(name, sizeof name, "%s%02d", it.path_prefix.c_str(), page);
  picture = gfx::LoadTextureFromFile(name);
  // Position and zoom start afresh with each page.
  cx = 640.0f;
  cy = 360.0f;
  const int32_t w = gfx::GetDxTexWidth(picture), h = gfx::GetDxTexHeight(picture);
  if (picture == nullptr || w <= 0 || h <= 0) {
    // The viewer stays open with its frame and keys, empty.
    std::fprintf(stderr, "gallery: the picture %s cannot be loaded\n", name);
    if (picture != nullptr) gfx::DeleteDxTexture(picture);
    picture = nullptr;
    scale = min_scale = 1.0f;
    return;
  }
  // The smaller ratio keeps the whole picture visible: 2560 by 1440 gives 0.5, and 1024 by 1024
  // gives about 0.70 from its height.
  scale = min_scale = std::min(1280.0f / static_cast<float>(w), 720.0f / static_cast<float>(h));
}

void CGalleryScene::Work::UpdateViewer(const input::CPadSnapshot& s) {
  // Pan: the held direction stands for a full stick, else the first stick.
  static constexpr int32_t kDirStick[10][2] = {{0, 0},      {-120, 120}, {0, 120},  {120, 120}, {-120, 0},
                                               {0, 0},      {120, 0},    {-120, -120}, {0, -120}, {120, -120}};
  const int32_t held = input::DirByte(s.dir, 0);
  int32_t vx = s.analogue[0], vy = s.analogue[1];
  // A held left or right replaces the sideways stick value alone, so the stick can still move the
  // picture up and down. A held direction counts as 120 of 128, 15 pixels a frame.
  if (held >= 1 && held <= 9 && held != 5) {
    vx = kDirStick[held][0];
    if (held != 4 && held != 6) vy = kDirStick[held][1];
  }
  cx += static_cast<float>(DeadZone(vx)) / static_cast<float>(kStickMax) * static_cast<float>(kPanPixels);
  cy += static_cast<float>(DeadZone(vy)) / static_cast<float>(kStickMax) * static_cast<float>(kPanPixels);
  // Subtracted, so a negative value on this axis enlarges; full deflection changes the scale by
  // 0.02 a frame.
  scale -= static_cast<float>(DeadZone(s.analogue[3])) / static_cast<float>(kStickMax) * kZoomStep;
  if (Held(s, kButtonL2)) scale -= kZoomStep;
  if (Held(s, kButtonR2)) scale += kZoomStep;
  // A picture smaller than the screen may still be looked at twice its size.
  scale = std::clamp(scale, min_scale, std::max(kMaxScale, min_scale));
  // The centre may move by at most half the drawn size, so the middle of the screen stays on the
  // picture: drawn 1,280 wide, cx runs from 0 to 1,280.
  if (picture != nullptr) {
    const float hw = static_cast<float>(gfx::GetDxTexWidth(picture)) / 2.0f * scale;
    const float hh = static_cast<float>(gfx::GetDxTexHeight(picture)) / 2.0f * scale;
    cx = std::clamp(cx, 640.0f - hw, 640.0f + hw);
    cy = std::clamp(cy, 360.0f - hh, 360.0f + hh);
  }
  if (Pushed(s, kButtonTriangle)) {
    // Loading the page again is what resets its position and zoom.
    LoadPicture();
    Se(kSeCursor);
  }
  if (Pushed(s, kButtonR1) || Pushed(s, kButtonL1)) {
    // Stepping by 5,119 modulo 5,120 goes back by one without a negative index: from 10 it reaches
    // 9.
    const int32_t step = Pushed(s, kButtonR1) ? 1 : kMaxItems - 1;
    const GalleryItem& at = items[static_cast<size_t>(current)];
    // Goes once round the item slots and stops on returning to current, so with no other unlocked
    // item of the category the picture stays.
    for (int32_t i = (current + step) % kMaxItems; i != current; i = (i + step) % kMaxItems) {
      const GalleryItem& it = items[static_cast<size_t>(i)];
      if (!it.Exists() || it.category != at.category || !IsGalleryItemUnlocked(it.flag_id)) continue;
      GalleryCategoryList& l = List();
      // The grid cursor follows, so cancel returns to the picture last viewed.
      for (int32_t k = 0; k < l.Count(); ++k)
        if (l.entries[static_cast<size_t>(k)].item == i) l.cursor = k;
      OpenPicture(it);
      sd::MarkGalleryItemSeen(it.flag_id);
      Se(kSeDecide);
      return;
    }
  }
  if (s.IsDecidePushed(1) && pages > 1) {
    page = (page + 1) % pages;
    state = kGalleryPictureLoading;
    Se(kSeCursor);
    return;
  }
  if (s.TestStartButton(1)) title_bar = !title_bar;
  if (s.IsCancelPushed(1)) {
    ReleasePicture();
    title_bar = true;
    current = -1;
    state = kGalleryGrid;
    Se(kSeCancel);
  }
}

void CGalleryScene::Work::BoughtAchievement(const GalleryItem& it) {
  // Categories 5, 6 and 7 earn achievements 19, 20 and 21.
  if (it.category >= 5 && it.category <= 7 && it.unlock_kind == kUnlockBought)
    save::Achievement_Unlock(kFirstBoughtAchievement + it.category - 5);
}

void CGalleryScene::Work::UpdatePurchase() {
  dlg.Update();
  const int32_t result = dlg.result;
  // The dialog now shows the message that points are short; whatever its result, the grid comes
  // next.
  if (state == kGalleryPurchaseMessage) {
    if (result != scene::kDlgResultNone) state = kGalleryGrid;
    return;
  }
  if (result == scene::kDlgResultNegative) {
    state = kGalleryGrid;
  } else if (result == scene::kDlgResultPositive) {
    const GalleryItem& it = items[static_cast<size_t>(buy_item)];
    const uint32_t price = static_cast<uint32_t>(it.unlock_param);
    const uint32_t points = PlayPoints_Get();
    // The test comes before the subtraction because the points are unsigned and would wrap round
    // to a huge number.
    if (points < price) {
      dlg.Open(scene::kDlgOk, 0);
      dlg.AddMessage(Text(1).c_str(), -1);
      if (!Text(22).empty()) dlg.AddMessage(Text(22).c_str(), -1);
      for (int32_t pad = 0; pad < 4; ++pad) dlg.SetInputSource(0, pad);
      dlg.SetPriority(37);
      dlg.BeginOpen();
      state = kGalleryPurchaseMessage;
      return;
    }
    PlayPoints_Set(points - price);
    sd::MarkGalleryItemUnlocked(it.flag_id);
    BoughtAchievement(it);
    state = kGalleryGrid;
  }
}

void CGalleryScene::Work::DrawMenu() {
  const int32_t p = kPriorityBase;
  if (bg != nullptr) gfx::DrawTexQuad(nullptr, bg, 0, 0, 1280, 720, 0, 0, 1280, 720, kWhite, 0, 1, 1);
  if (line != nullptr) gfx::DrawTexQuad(nullptr, line, 0, 0, 1280, 720, 0, 0, 1280, 720, kWhite, 0, p + 4, 1);
  const std::string points = Commas(PlayPoints_Get());
  const int32_t pw = static_cast<int32_t>(scene::MeasureGlyphText(points.c_str(), 100, 100, 0));
  scene::DrawGlyphTextAligned(1184 - pw, 20, points.c_str(), scene::GetGuideIconTexture(), kWhite, p + 5, false, 100,
                              100, 0);
  // The category rows; the current one stands out.
  if (labels != nullptr) {
    for (int32_t i = 0; i < kCategories; ++i) {
      const int32_t row = i == kCategoryExit ? kExitLabelRow : i;
      gfx::DrawTexQuad(nullptr, labels, i == category ? kLabelXCurrent : kLabelX, kLabelTop + kLabelStep * i, 256, 32, 0,
                       32 * row, 256, 32, i == category ? kWhite : 0xFFA0A0A0u, 0, p + 10, 1);
    }
  }
  const int32_t bar_y = kLabelTop + kLabelStep * category;
  gfx::DrawColorQuad(nullptr, 60, bar_y + 2, 8, 28, 0xFFE8C060u, 0xFFE8C060u, 0xFFE8C060u, 0xFFE8C060u, p + 10, 1);
  // The thumbnails of the current category.
  const GalleryCategoryList& l = List();
  static constexpr int32_t kClip[4] = {0, 0, 1280, 720};
  for (int32_t k = 0; k < l.Count(); ++k) {
    const GalleryCategoryEntry& e = l.entries[static_cast<size_t>(k)];
    if (!e.valid) continue;
    const GalleryItem& it = items[static_cast<size_t>(e.item)];
    // Asked anew each frame, so an item just bought changes from the locked to the open sheet at
    // once.
    const bool open = IsGalleryItemUnlocked(it.flag_id);
    gfx::DxTexHandle sheet = open ? thumbs_open[static_cast<size_t>(category)] : thumbs_locked[static_cast<size_t>(category)];
    if (sheet == nullptr) continue;
    // A sheet 512 wide holds four 128-pixel thumbnails a row, others are taken to hold eight.
    // Thumbnail 5 is then column 1 of row 1 in the narrow sheet, source 128, 256.
    const int32_t per_row = gfx::GetDxTexWidth(sheet) == 512 ? 4 : 8;
    gfx::DrawTexQuadClipped(sheet, kGridX + e.x - scroll.x, kGridY + e.y - scroll.y, kThumbW, kThumbH,
                            kThumbW * (it.thumb % per_row), kThumbH * (it.thumb / per_row), kThumbW, kThumbH, kWhite, p + 2,
                            kClip);
  }
  // The frame sits at the cursor mover's position, so it glides between entries; both purchase
  // states keep drawing it.
  if (state == kGalleryGrid || state == kGalleryPurchase || state == kGalleryPurchaseMessage) {
    // The thumbnail cursor: a gold frame round the entry.
    const int32_t x = kGridX + cursor.x - scroll.x - 4, y = kGridY + cursor.y - scroll.y - 4;
    const uint32_t c = 0xFFFFD040u;
    gfx::DrawColorQuad(nullptr, x, y, kThumbW + 8, 4, c, c, c, c, p + 3, 1);
    gfx::DrawColorQuad(nullptr, x, y + kThumbH + 4, kThumbW + 8, 4, c, c, c, c, p + 3, 1);
    gfx::DrawColorQuad(nullptr, x, y, 4, kThumbH + 8, c, c, c, c, p + 3, 1);
    gfx::DrawColorQuad(nullptr, x + kThumbW + 4, y, 4, kThumbH + 8, c, c, c, c, p + 3, 1);
  }
  if (l.Count() > 0)
    scene::DrawScrollBar(1220, 70, scroll.y, 512, l.max_y - l.min_y + 200, 544, 255, frames, p + 5);
  // The two info lines.
  std::string first, second;
  const GalleryItem* it = CursorItem();
  if (state == kGalleryCategories || state == kGalleryFadeIn || state == kGalleryLeaving) {
    // Texts 23 to 34 describe the twelve categories, and 34 is the last of the 35 texts loaded.
    std::string d = Text(23 + category);
    char replaced[512];
    std::snprintf(replaced, sizeof replaced, "%s", d.c_str());
    d = replaced;
    const size_t br = d.find("\r\n");
    // Without a line break br is npos, which makes substr take the whole text and leaves the
    // second line empty.
    first = d.substr(0, br);
    if (br != std::string::npos) second = d.substr(br + 2);
  } else if (it == nullptr) {
    first = Text(34);
  } else {
    const bool open = IsGalleryItemUnlocked(it->flag_id);
    first = !open && it->hide_name ? Text(7) : it->name;
    if (open) {
      second = Text(9);
    } else if (!it->Buyable()) {
      second = Text(8);
    } else {
      second = Commas(static_cast<uint32_t>(it->unlock_param)) + Text(0);
    }
  }
  scene::DrawGlyphTextAligned(190, 630, first.c_str(), scene::GetGuideIconTexture(), kWhite, p + 5, false, 100, 100, -1);
  scene::DrawGlyphTextAligned(190, 660, second.c_str(), scene::GetGuideIconTexture(), kWhite, p + 5, false, 100, 100, -1);
  if (state == kGalleryPurchase || state == kGalleryPurchaseMessage) {
    dlg.Draw();
  } else {
    scene::DrawGuideLine(640, 688, 2, Text(2).c_str(), kWhite, p + 5, frames);
  }
}

void CGalleryScene::Work::DrawViewer() {
  const int32_t p = kPriorityBase;
  gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, 0xFF101010u, 0xFF101010u, 0xFF101010u, 0xFF101010u, 2, 1);
  // While a page loads, picture may still be the previous one, so it is drawn only in the viewer
  // state.
  if (state == kGalleryViewer && picture != nullptr) {
    const int32_t w = gfx::GetDxTexWidth(picture), h = gfx::GetDxTexHeight(picture);
    const int32_t dw = static_cast<int32_t>(static_cast<float>(w) * scale);
    const int32_t dh = static_cast<int32_t>(static_cast<float>(h) * scale);
    const uint8_t old = gfx::SetDrawFilter(2);
    gfx::DrawTexQuad(nullptr, picture, static_cast<int32_t>(cx) - dw / 2, static_cast<int32_t>(cy) - dh / 2, dw, dh, 0,
                     0, w, h, kWhite, 0, p, 1);
    gfx::SetDrawFilter(old);
  }
  if (!title_bar || current < 0) return;
  const GalleryItem& it = items[static_cast<size_t>(current)];
  const uint32_t band = 0xB0000000u;
  gfx::DrawColorQuad(nullptr, 0, 30, 1280, 48, band, band, band, band, p + 2, 1);
  char title[160];
  if (pages >= 2) {
    std::snprintf(title, sizeof title, "%s (%d/%d)", it.name.c_str(), page + 1, pages);
  } else {
    std::snprintf(title, sizeof title, "%s", it.name.c_str());
  }
  scene::DrawGlyphTextAligned(16, 44, title, scene::GetGuideIconTexture(), kWhite, p + 4, false, 100, 100, -1);
  scene::DrawGuideLine(640, 688, 2, Text(pages >= 2 ? 3 : 4).c_str(), kWhite, p + 2, frames);
}

void CGalleryScene::Work::Draw() {
  switch (state) {
    case kGalleryEntry:
    case kGalleryLoading:
      gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 1, 1);
      return;
    case kGalleryMovie: movie::DrawMovieFrame(); return;
    case kGalleryPictureLoading:
      scene::GetNowLoading().Update();
      scene::GetNowLoading().Draw();
      DrawViewer();
      return;
    case kGalleryViewer: DrawViewer(); return;
    case kGallerySound:
      // Until the player has something to show, the menu is drawn instead, with the fade over it.
      if (sound_open && sound_player.Showing()) {
        sound_player.Draw();
        scene::DrawColorFade();
        return;
      }
      break;
    default: break;
  }
  DrawMenu();
  scene::DrawColorFade();
}

CGalleryScene::CGalleryScene(scene::SceneSessionProvider& online, GallerySoundPlayer& sound_player)
    : online_(online), sound_player_(sound_player) {}
CGalleryScene::~CGalleryScene() = default;

void CGalleryScene::Enter() {
  // Entering twice gives back the first run's textures before a new Work replaces it. Nothing is
  // loaded until the first Step.
  Release();
  w_ = std::make_unique<Work>(sound_player_);
}

scene::SceneChange CGalleryScene::Step(const scene::MenuInput& /*input*/) {
  if (w_ == nullptr) return scene::SceneChange::Stay();
  Work& w = *w_;
  ++w.frames;
  input::CPadSnapshot s;
  s.ReadAllPads();
  if (w.state == kGalleryCategories || w.state == kGalleryGrid || w.state == kGalleryFadeIn ||
      w.state == kGalleryLeaving || w.state == kGallerySound)
    scene::UpdateColorFade();
  scene::SceneChange change;
  switch (w.state) {
    case kGalleryEntry:
      w.Load();
      w.state = kGalleryLoading;
      break;
    case kGalleryLoading:
      scene::ScreenFade_SetBlack();
      scene::StartColorFadeFrom(kFadeFrames);
      w.JumpToCursor();
      w.state = kGalleryFadeIn;
      break;
    case kGalleryFadeIn:
      if (!scene::IsColorFadeActive()) w.state = kGalleryCategories;
      break;
    case kGalleryCategories: w.UpdateCategories(s); break;
    case kGalleryGrid: w.UpdateGrid(s); break;
    case kGalleryMovie: {
      movie::CAppCliMovieManager* m = movie::CAppCliMovieManager::Get();
      if (m != nullptr) m->UpdateFrame();
      if (m == nullptr || !m->started() || movie::CAppCliMovieManager::IsFinished() || s.IsCancelPushed(1)) {
        movie::ReleaseMovieTexture();
        audio::StartBgm();
        w.state = kGalleryGrid;
      }
      break;
    }
    case kGalleryPictureLoading:
      w.LoadPicture();
      w.state = kGalleryViewer;
      break;
    case kGalleryViewer: w.UpdateViewer(s); break;
    case kGallerySound: {
      if (scene::IsColorFadeActive()) break;
      const GallerySoundStep step = w.sound_open ? w.sound_player.Update() : GallerySoundStep::kClosed;
      if (step == GallerySoundStep::kPlaysWinDemo) {
        // sound_open stays set, so a later Release still closes the player.
        change = scene::SceneChange::Enter(scene::scene_no::kArcadeTalk);
      } else if (step == GallerySoundStep::kClosed) {
        if (w.sound_open) w.sound_player.Release();
        w.sound_open = false;
        w.ReleasePicture();
        w.title_bar = true;
        w.state = kGalleryGrid;
        // Entries that wait on a key unlocked in the meantime are unlocked here.
        RefreshGallerySoundMarks();
        scene::ScreenFade_SetBlack();
        scene::StartColorFadeFrom(kFadeFrames);
      }
      break;
    }
    case kGalleryLeaving:
      if (!scene::IsColorFadeActive()) change = scene::SceneChange::Enter(scene::scene_no::kMainMenu);
      break;
    case kGalleryPurchase:
    case kGalleryPurchaseMessage: w.UpdatePurchase(); break;
    default: break;
  }
  // The switch has already set the new state, so the frame that runs Load skips this and
  // JumpToCursor makes the first move in the next.
  if (w.state != kGalleryEntry && w.state != kGalleryLoading) w.StepMovers();
  // Checked last: Release destroys the Work that w refers to, so nothing may use w after it, and
  // the change chosen above is dropped.
  if (scene::SceneBrokenSessionCheck(online_, 1)) {
    // The online flow has chosen the next scene: nothing of this one is
    // drawn or released again.
    Release();
    return scene::SceneChange::Stay();
  }
  return change;
}

void CGalleryScene::Draw() {
  if (w_ != nullptr) w_->Draw();
}

void CGalleryScene::Release() {
  // The player, movie and dialog are closed while Work still holds the state that tells which are
  // open; a second call finds no Work and returns.
  if (w_ == nullptr) return;
  if (w_->sound_open) sound_player_.Release();
  if (w_->state == kGalleryMovie) movie::ReleaseMovieTexture();
  w_->dlg.Close(true);
  w_->FreeTextures();
  w_.reset();
}

bool CGalleryScene::Alive() const { return w_ != nullptr; }
int32_t CGalleryScene::State() const { return w_ != nullptr ? w_->state : -1; }
int32_t CGalleryScene::Category() const { return w_ != nullptr ? w_->category : -1; }
// List, Item and Texts read Work without a test, so call them only while Alive is true; Item also
// needs an index within the item slots.
const GalleryCategoryList& CGalleryScene::List(int32_t category) const {
  return w_->lists[static_cast<size_t>(std::clamp(category, 0, kCategories - 1))];
}
const GalleryItem& CGalleryScene::Item(int32_t index) const { return w_->items[static_cast<size_t>(index)]; }
const GalleryTexts& CGalleryScene::Texts() const { return w_->texts; }
int32_t CGalleryScene::ViewerPage() const { return w_ != nullptr ? w_->page : -1; }
bool CGalleryScene::ViewerHasPicture() const { return w_ != nullptr && w_->picture != nullptr; }
float CGalleryScene::ViewerScale() const { return w_ != nullptr ? w_->scale : 0.0f; }


}  // namespace gallery
