/*
 * Runs the ranking screen: eight pages of tables over an animated backdrop, with a fade from black
 * on entry. CScene_Ranking::Step is called once a frame; it builds a CRankingScene when the scene
 * is entered, turns pad input into request bits, and then calls Update before Draw. Update
 * consumes the bits, changes the page and advances the frame counters, and Draw derives its slides
 * and fades from those counters. The body owns the textures and is dropped on leaving, which frees
 * them.
 */
#include "ranking/ranking_scene.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "audio/bgm_player.h"
#include "battle/data/chara_table.h"
#include "core/mode_words.h"
#include "core/random.h"
#include "gfx/draw_list.h"
#include "save/save_data_files.h"
#include "scene/glyph_draw.h"
#include "scene/part_anime.h"
#include "scene/part_anime_manager.h"
#include "scene/scene_control.h"
#include "scene/sys_window.h"
#include "scene/update_scene.h"

namespace ranking {

namespace {

constexpr int32_t kBasePriority = 10;
constexpr int32_t kFaces = 64;
constexpr int32_t kEarliestLeave = 61;
constexpr float kFadeStep = 0.05f;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBackdrop = 0xFF006400u;

constexpr const char* kTitleTextures[kRankingPages] = {
    "./grpdat/Ranking/rank_t000", "./grpdat/Ranking/rank_t001", "./grpdat/Ranking/rank_t004",
    "./grpdat/Ranking/rank_t005", "./grpdat/Ranking/rank_t006", "./grpdat/Ranking/rank_t007",
    "./grpdat/Ranking/rank_t002", "./grpdat/Ranking/rank_t003",
};
constexpr const char* kBoardTexture = "./grpdat/Ranking/score_Board00";
constexpr const char* kDiagramBoardTexture = "./grpdat/Ranking/diagram_Board00";
constexpr const char* kFontTexture = "./grpdat/Ranking/name_font00";
constexpr const char* kBackgroundCut = "./grpdat/Ranking/rank_BG00.pat";

// Takes a pointer so that the handle can be cleared after the delete, which makes a second release
// do nothing.
void Delete(gfx::DxTexHandle* t) {
  if (*t != nullptr) gfx::DeleteDxTexture(*t);
  *t = nullptr;
}

// Puts a into the top byte and discards whatever rgb had there: 0.5 gives 127, or 0x7F. The value
// must lie in 0..1, since nothing here clamps it.
uint32_t WithAlpha(uint32_t rgb, float a) {
  return static_cast<uint32_t>(static_cast<int32_t>(a * 255.0f)) << 24 | (rgb & 0xFFFFFFu);
}

// The ranking font: the 48 x 40 glyph grid from code 32, ten to a row, and
// the 24 x 32 digit strip at y 440.
class CRankFontResource {
 public:
  ~CRankFontResource() { Release(); }
  void Load() {
    // Releasing first lets Load be called again without leaking the earlier texture.
    Release();
    texture_ = gfx::LoadTextureFromFile(kFontTexture);
    if (texture_ == nullptr) std::fprintf(stderr, "rankings: %s is missing; the rows show no texts\n", kFontTexture);
  }
  void Release() { Delete(&texture_); }
  int32_t priority = 100;
  uint32_t colour = kWhite;

  // Code 'A' is 65, so i is 33, which is column 3 of row 3 and source corner (144, 120). Codes
  // below 32 have no cell and are skipped. A width other than 48 is drawn under filter 1, and the
  // previous filter is put back so that later draws are not affected.
  void Glyph(int32_t x, int32_t y, int32_t c, int32_t w = 48, int32_t h = 40) const {
    if (texture_ == nullptr || c < 32) return;
    const int32_t i = c - 32;
    const uint8_t old = w != 48 ? gfx::SetDrawFilter(1) : gfx::GetDrawFilter();
    gfx::DrawTexQuad(nullptr, texture_, x, y, w, h, 48 * (i % 10), 40 * (i / 10), 48, 40, colour, 0, priority, 1);
    if (w != 48) gfx::SetDrawFilter(old);
  }
  // The digit strip is addressed in cells of 24 pixels. Since sw is separate from w, a wider piece
  // of the strip can be squeezed into a narrow place, as Count does with 48 into 24.
  void Digit(int32_t x, int32_t y, int32_t cell, int32_t w = 24, int32_t sw = 24) const {
    if (texture_ == nullptr) return;
    gfx::DrawTexQuad(nullptr, texture_, x, y, w, 32, 24 * cell, 440, sw, 32, colour, 0, priority, 1);
  }
  // Spaces draw nothing but still take 22 pixels, which keeps a number padded in front aligned on
  // the right.
  void DigitText(int32_t x, int32_t y, const std::string& s) const {
    for (size_t k = 0; k < s.size(); ++k)
      if (s[k] >= '0' && s[k] <= '9') Digit(x + 22 * static_cast<int32_t>(k), y, s[k] - '0');
  }
  void Text(int32_t x, int32_t y, const char* s) const {
    // The cast keeps codes above 127 positive; as a signed char they would fall below 32 and
    // vanish.
    for (; *s != '\0'; ++s, x += 40) Glyph(x, y, static_cast<unsigned char>(*s));
  }
  // i counts from 0. The first three places have a suffix glyph of their own, 127 to 129, and the
  // others share 130. Index 9 needs two digits, set 26 apart, so its suffix moves from 54 to 64.
  // Any other index draws nothing.
  void Place(int32_t x, int32_t y, int32_t i) const {
    if (i >= 0 && i <= 8) {
      Glyph(x + 16, y, '1' + i);
      Glyph(x + 54, y, i <= 2 ? 127 + i : 130);
    } else if (i == 9) {
      Glyph(x, y, '1');
      Glyph(x + 26, y, '0');
      Glyph(x + 64, y, 130);
    }
  }
  void Score(int32_t x, int32_t y, uint64_t v) const { DigitText(x, y, RankText_Score(v)); }
  void Count(int32_t x, int32_t y, uint32_t v) const {
    DigitText(x, y, RankText_Count(v));
    // Eight places of 22 pixels make 176, so this cell follows right after the last digit.
    Digit(x + 176, y, 13, 24, 48);
  }
  void Percent(int32_t x, int32_t y, int32_t v) const {
    const std::string s = RankText_Percent(v);
    int32_t off = x;
    for (char c : s) {
      if (c == '.') {
        // The point is pulled 6 to the left and then advances 16, so it takes up 10 pixels in all
        // where a digit takes 22.
        off -= 6;
        Digit(off, y, 11);
        off += 16;
      } else {
        if (c >= '0' && c <= '9') Digit(off, y, c - '0');
        off += 22;
      }
    }
    Digit(off, y, 12);
  }
  // Glyph-grid text scaled, a point taking less room.
  void Small(int32_t x, int32_t y, const std::string& s, int32_t w, int32_t h, int32_t point_shift, int32_t point_adv,
             int32_t adv) const {
    int32_t off = x;
    // Only texts with a point start further left, which makes up for part of the room it takes.
    if (s.find('.') != std::string::npos) off -= point_shift;
    for (char c : s) {
      Glyph(off, y, static_cast<unsigned char>(c), w, h);
      off += c == '.' ? point_adv : adv;
    }
  }
  void Tenths(int32_t x, int32_t y, int32_t v) const { Small(x, y, RankText_Tenths(v), 24, 28, 4, 12, 14); }
  // Centres the text on x by taking off half its width. "5.5" has three characters 12 apart and
  // starts at x - 22 (18 plus 4); "10" has two characters 20 apart and starts at x - 20.
  void Rating(int32_t x, int32_t y, int32_t v) const {
    const std::string s = RankText_Rating(v);
    const bool three = s.size() == 3;
    const int32_t adv = three ? 12 : 20;
    int32_t off = x - static_cast<int32_t>(s.size()) * adv / 2 - (three ? 4 : 0);
    for (char c : s) {
      Glyph(off, y, static_cast<unsigned char>(c), 24, 28);
      off += adv;
    }
  }
  void SignedTenths(int32_t x, int32_t y, int32_t v) const { Small(x, y, RankText_SignedTenths(v), 16, 20, 2, 8, 10); }

 private:
  gfx::DxTexHandle texture_ = nullptr;
};

// The backdrop: the field and the cinema bars running for ever, and one
// of five noise flickers now and then.
class CRankingSceneBG {
 public:
  ~CRankingSceneBG() { Release(); }

  // The order of the Add calls is a rule: bg is index 0, bar is index 1 and the noises follow from
  // 2. The view settings at the end and ShownNoise count on it, so a new animation belongs after
  // the noises or needs those indices changed.
  void Load() {
    Release();
    if (!data_.Load(kBackgroundCut)) {
      std::fprintf(stderr, "rankings: %s is missing; no backdrop\n", kBackgroundCut);
      return;
    }
    // 1.6666667 s a cell is 100 frames; 13.333334 s is 800; 0.05 s is 3.
    scene::CPaniData_Anime* bg = anims_.Add(&data_, "bg");
    for (const char* look : {"bg_a%03d", "bg_b%03d", "bg_c%03d", "bg_d%03d"}) scene::AddAnimeFramesByFormat(bg, look, 0, 6, 100);
    bg->AddJump(0);
    bg->SetPrio(10);
    scene::CPaniData_Anime* bar = anims_.Add(&data_, "bar");
    scene::AddAnimeFramesByFormat(bar, "cinesco_%02d", 0, 4, 800);
    bar->AddJump(0);
    bar->SetPrio(11);
    static constexpr const char* kNoise[5] = {"noise_a%02d", "noise_b%02d", "noise_c%02d", "noise_d%02d", "noise_e%02d"};
    for (int32_t n = 0; n < 5; ++n) {
      char name[16];
      std::snprintf(name, sizeof name, "noise_%d", n);
      scene::CPaniData_Anime* noise = anims_.Add(&data_, name);
      scene::AddAnimeFramesByFormat(noise, kNoise[n], 0, n == 4 ? 4 : 2, 3);
      // The noises get an end where bg and bar get a jump back to 0; Update starts one again with
      // ResetPlay.
      noise->AddEnd(false);
      noise->SetPrio(11);
      noise->SetView(0);
    }
    for (size_t i = 0; i < anims_.Count(); ++i) {
      anims_.At(i)->ResetPlay();
      // The middle of the 1280 x 720 screen.
      anims_.At(i)->SetPosition(640, 360);
    }
    anims_.At(0)->SetView(1);
    anims_.At(1)->SetView(1);
    for (size_t i = 2; i < anims_.Count(); ++i) anims_.At(i)->SetView(0);
    // Set last, so after a failed load Update and Draw do nothing.
    loaded_ = true;
  }

  // `seconds`: the scene's own clock, so a scripted run flickers alike
  // every time; two picks in one second pick the same flicker.
  void Update(int32_t seconds) {
    if (!loaded_) return;
    anims_.Update();
    // The countdown starts at -1, so the first update after a load picks a flicker at once. A
    // value of 30 is then held for 30 updates, and the 31st picks again.
    if (--noise_countdown_ >= 0) return;
    core::RandGenState gen;
    // A fresh generator seeded from the clock makes both draws depend on the second alone. Their
    // order matters: the first picks the flicker and the second sets the pause, so swapping them
    // changes every scripted run.
    core::RandGen_Seed(&gen, seconds);
    const int32_t n = core::RandGen_Draw(&gen, 5);
    char name[16];
    std::snprintf(name, sizeof name, "noise_%01d", n);
    // The dummy stands for a name that was not found and must not be changed here.
    if (scene::CPaniData_Anime* noise = scene::GetCAnime(&anims_, name); noise != scene::GetDummyAnime()) {
      noise->ResetPlay();
      noise->SetPrio(11);
      noise->SetView(1);
      noise->SetPosition(640, 360);
    }
    noise_countdown_ = core::RandGen_Draw(&gen, 60) + 30;
  }

  void Draw() {
    if (loaded_) anims_.Render();
  }

  void Release() {
    // The animations were added over data_, so they are finalized before the data is freed.
    anims_.Finalize();
    data_.FreePat();
    noise_countdown_ = -1;
    loaded_ = false;
  }

  // The flicker that shows now (-1 none), for tests.
  int32_t ShownNoise() const {
    // The noises start at index 2, so a visible animation at index 4 answers 2.
    for (size_t i = 2; i < anims_.Count(); ++i)
      if (anims_.At(i)->GetView() != 0) return static_cast<int32_t>(i) - 2;
    return -1;
  }
  int32_t NoiseCountdown() const { return noise_countdown_; }

 private:
  scene::CPaniData data_;
  scene::CPaniData_AnimeManager anims_;
  int32_t noise_countdown_ = -1;
  bool loaded_ = false;
};

// The two pictures of one character. chara is set only after the name was found and stays -1
// otherwise, and that is how Face tells a usable slot from an empty one. A picture that did not
// load leaves a null handle, which the drawing code tests for separately.
struct CRankCharaResource {
  int32_t chara = -1;
  gfx::DxTexHandle score_face = nullptr, diagram_face = nullptr;
  ~CRankCharaResource() { Release(); }
  bool Load(int32_t n) {
    Release();
    std::string name;
    if (!battle::BtlCharaTbl_CopyName(n, &name)) return false;
    score_face = gfx::LoadTextureFromFile(("./grpdat/Ranking/score_face/score_face_" + name).c_str());
    diagram_face = gfx::LoadTextureFromFile(("./grpdat/Ranking/diagram_face/diagram_" + name + "_00").c_str());
    chara = n;
    return true;
  }
  void Release() {
    Delete(&score_face);
    Delete(&diagram_face);
    chara = -1;
  }
};

}  // namespace

// The state of one visit to the screen. Init must run before the first Update, because it loads
// the pictures and raises the enter request that starts the opening page. Requests collect in a
// bit set and are cleared at the end of Update, so each one works for a single frame.
class CRankingScene {
 public:
  CRankingScene() {
    usage.Build();
    diagram.Build();
  }
  ~CRankingScene() { Release(); }

  void Init() {
    Release();
    // Sized once, while the vector is empty, so no element holding handles is copied; a copy would
    // delete the same textures a second time.
    faces.resize(kFaces);
    for (int32_t n = 0; n < kFaces; ++n) faces[static_cast<size_t>(n)].Load(n);
    font.Load();
    background.Load();
    for (int32_t p = 0; p < kRankingPages; ++p) titles[static_cast<size_t>(p)] = gfx::LoadTextureFromFile(kTitleTextures[p]);
    board = gfx::LoadTextureFromFile(kBoardTexture);
    diagram_board = gfx::LoadTextureFromFile(kDiagramBoardTexture);
    if (board == nullptr || titles[0] == nullptr)
      std::fprintf(stderr, "rankings: pictures of grpdat/Ranking are missing; the pages show without them\n");
    // Both score tables are read once per Init, while Update rebuilds the usage and diagram lists
    // on entering their pages.
    scores = save::GetSaveDataFiles().Scores();
    vs_wins = save::GetSaveDataFiles().VsWins();
    // This must come after Release, which clears the requests. The first Update then treats the
    // opening page as newly entered.
    requests |= kRequestEnter;
  }

  void Release() {
    faces.clear();
    font.Release();
    background.Release();
    for (gfx::DxTexHandle& t : titles) Delete(&t);
    Delete(&board);
    Delete(&diagram_board);
    // The fade goes back to full black here, so an Init that follows starts with the fade-in
    // again.
    fade = 1.0f;
    fading = true;
    requests = 0;
  }

  void Update() {
    ++bg_frames;
    // Sixty updates count as one second of the backdrop's clock, so the noise seed changes once
    // every 60 frames.
    background.Update(bg_frames / 60);
    const int32_t before = page;
    // Next wins when both bits are set. The pages form a ring: the last is followed by 0, and 0 is
    // preceded by the last.
    if ((requests & kRequestNext) != 0) {
      page = page == kRankingPages - 1 ? 0 : page + 1;
    } else if ((requests & kRequestPrevious) != 0) {
      page = page == 0 ? kRankingPages - 1 : page - 1;
    }
    // The page's counter restarts so that its title and rows animate again, and a page showing a
    // list rebuilds it first, so that Draw sees current records.
    if (page != before || (requests & kRequestEnter) != 0) {
      page_frames[static_cast<size_t>(page)] = 0;
      if (page == kPageCharaUsage) usage.Build();
      if (page == kPageDiagram) diagram.Build();
    }
    // Runs after the reset, so a newly entered page is first drawn with n = 1. The hidden pages
    // count on too, which does no harm because entering one sets it to 0.
    for (int32_t& f : page_frames) ++f;
    if (fading) {
      // At 0.05 a frame the black is gone after about 20 updates. The clamp matters because
      // WithAlpha cannot take a negative value.
      fade -= kFadeStep;
      if (fade <= 0.0f) {
        fade = 0.0f;
        fading = false;
      }
    }
    requests = 0;
  }

  void Draw() {
    background.Draw();
    const int32_t p = kBasePriority + 10;
    DrawPage(p);
    const uint32_t black = WithAlpha(0, fade);
    // Priority 110 lies above those the page uses, so the fade covers texts and tables alike.
    gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, black, black, black, black, kBasePriority + 100, 1);
  }

  static constexpr int32_t kRequestNext = 1, kRequestEnter = 4, kRequestPrevious = 8;
  int32_t page = 0;
  int32_t requests = 0;
  float fade = 1.0f;
  bool fading = true;
  CListCharaUsage usage;
  CListDiagramRank diagram;
  CRankingSceneBG background;

 private:
  // The title slides in over 13 frames; row i fades in from frame 4 i.
  void Title(int32_t n, int32_t p, bool right_piece) const {
    gfx::DxTexHandle t = titles[static_cast<size_t>(page)];
    // At n = 1 b is 0.08 and the shift is 58 pixels; at n = 13 the 104 is capped to 100 and the
    // shift is 0. The main piece comes in from the left and the right piece from the right, both
    // fading in by b.
    const float b = static_cast<float>(std::min(8 * n, 100)) / 100.0f;
    const int32_t s = static_cast<int32_t>((1.0f - b) * 64.0f);
    const uint32_t c = WithAlpha(0xFFFFFF, b);
    if (t != nullptr) {
      gfx::DrawTexQuad(nullptr, t, 96 - s, 24, 1024, 64, 0, 0, 1024, 64, c, 0, p, 1);
      if (right_piece) gfx::DrawTexQuad(nullptr, t, 848 + s, 24, 384, 64, 640, 64, 384, 64, c, 0, p, 1);
    }
    gfx::DrawColorQuad(nullptr, 0, 80, 1280, 4, kWhite, kWhite, kWhite, kWhite, p, 1);
  }
  // Row i stays hidden up to frame 4 i, then gains 4 percent a frame. Row 2 is at 0 for n = 8,
  // 0.04 for n = 9 and full from n = 33.
  static float RowAlpha(int32_t n, int32_t i) {
    if (4 * i >= n) return 0.0f;
    return static_cast<float>(std::min(4 * (n - 4 * i), 100)) / 100.0f;
  }
  const CRankCharaResource* Face(int32_t chara) const {
    if (chara < 0 || chara >= static_cast<int32_t>(faces.size())) return nullptr;
    const CRankCharaResource& f = faces[static_cast<size_t>(chara)];
    // A slot whose load failed holds -1 and gives null, so callers have to test the result.
    return f.chara == chara ? &f : nullptr;
  }
  // One row of the tables: the strip, the face, the place, the value drawn
  // by `value`, the name and the board.
  template <class Value>
  void TableRow(int32_t i, int32_t n, int32_t p, int32_t chara, const char* name, Value value) {
    const float a = RowAlpha(n, i);
    const uint32_t c = WithAlpha(0xFFFFFF, a);
    // The rows step down in a slant: row 0 is at (84, 100) and row 1 at (104, 158).
    const int32_t x = 84 + 20 * i, y = 100 + 58 * i;
    if (gfx::DxTexHandle t = titles[static_cast<size_t>(page)])
      gfx::DrawTexQuad(nullptr, t, x + 336, y, 640, 32, 0, 96, 640, 32, c, 0, p, 1);
    if (const CRankCharaResource* f = Face(chara); f != nullptr && f->score_face != nullptr)
      gfx::DrawTexQuad(nullptr, f->score_face, x + 2, y, 512, 48, 0, 0, 512, 48, c, 0, p, 1);
    // Priority and colour are set on the shared font before value runs, so the number the callback
    // draws fades with its row.
    font.priority = p + 1;
    font.colour = c;
    font.Place(x, y + 4, i);
    value(x, y);
    if (name != nullptr) {
      char bounded[9] = {};
      // The precision stops the read after eight characters, so a name that fills eight bytes
      // needs no terminator.
      std::snprintf(bounded, sizeof bounded, "%.8s", name);
      font.Text(x + 750, y + 4, bounded);
    }
    if (board != nullptr) gfx::DrawTexQuad(nullptr, board, x, y, 896, 48, 0, 0, 896, 48, c, 0, p, 1);
  }

  void DrawPage(int32_t p) {
    const int32_t n = page_frames[static_cast<size_t>(page)];
    switch (page) {
      case kPageScore:
        Title(n, p, true);
        for (int32_t i = 0; i < save::kRankEntries; ++i) {
          const save::ScoreEntry& e = scores[static_cast<size_t>(i)];
          TableRow(i, n, p, e.chara, e.name, [&](int32_t x, int32_t y) {
            // A negative score becomes 0 before the cast; unsigned, it would show as a huge
            // number.
            font.Score(x + 400, y + 14, static_cast<uint64_t>(std::max<int64_t>(e.score, 0)));
          });
        }
        break;
      case kPageVsWin:
        Title(n, p, true);
        for (int32_t i = 0; i < save::kRankEntries; ++i) {
          const save::VsWinEntry& e = vs_wins[static_cast<size_t>(i)];
          TableRow(i, n, p, e.chara, e.name, [&](int32_t x, int32_t y) {
            font.Count(x + 480, y + 14, static_cast<uint32_t>(std::max(e.wins, 0)));
          });
        }
        break;
      case kPageCharaUsage: {
        Title(n, p, true);
        // At most ten rows, which is as far as Place can number them; a shorter list shows fewer.
        const int32_t rows = std::min<int32_t>(static_cast<int32_t>(usage.entries.size()), 10);
        for (int32_t i = 0; i < rows; ++i) {
          const CListCharaUsage::Entry& e = usage.entries[static_cast<size_t>(i)];
          TableRow(i, n, p, e.chara, nullptr, [&](int32_t x, int32_t y) { font.Percent(x + 650, y + 14, e.share); });
        }
        break;
      }
      case kPageDiagram: DrawDiagram(n, p); break;
      default:
        // The online rankings and the attack modes' own tables are not kept
        // on this machine: the page says so rather than show made-up rows.
        Title(n, p, false);
        scene::DrawGlyphTextAligned(120, 140, "No records on this machine yet.", scene::GetGuideIconTexture(),
                                    WithAlpha(0xFFFFFF, RowAlpha(n, 0)), p + 1, false, 100, 100, -1);
        break;
    }
  }

  // Draws a square table in which rows and columns follow the same sorted entries, so cell (r, r)
  // is a character against itself. Column m, after the last opponent, holds the sum and its
  // distance from an even result.
  void DrawDiagram(int32_t n, int32_t p) {
    Title(n, p, true);
    const int32_t m = static_cast<int32_t>(diagram.entries.size());
    // Leaves before the divisions below, where g divides by m.
    if (m == 0) return;
    // The last column takes three shares plus the rounding rest. With 20 entries f is 1030 / 23 =
    // 44, last_w is 1030 - 880 = 150 and the row step g is 27.
    const int32_t f = 1030 / (m + 3), last_w = 1030 - m * f, g = 550 / m;
    auto col_x = [&](int32_t j) { return 210 + j * f; };
    auto col_w = [&](int32_t j) { return j == m ? last_w : f; };
    if (diagram_board != nullptr)
      gfx::DrawTexQuad(nullptr, diagram_board, 40, 94, 1200, 32, 0, 0, 1120, 32, kWhite, 0, p - 1, 1);
    // Only even columns are shaded, giving stripes; the rows below use the same rule so that the
    // stripes line up with the heading.
    for (int32_t j = 0; j <= m; j += 2) {
      const uint32_t shade = 0x80000000u;
      gfx::DrawColorQuad(nullptr, col_x(j), 94, col_w(j), 32, shade, shade, shade, shade, p + 1, 1);
    }
    for (int32_t r = 0; r < m; ++r) {
      const CListDiagramRank::Entry& e = diagram.entries[static_cast<size_t>(r)];
      const int32_t y = 94 + g * (r + 1);
      const float a = RowAlpha(n, r);
      if (diagram_board != nullptr)
        gfx::DrawTexQuad(nullptr, diagram_board, 40, y, 1200, 32, 0, 0, 1120, 32, WithAlpha(0xDCDCDC, a), 0, p - 1, 1);
      font.priority = p + 2;
      for (int32_t j = 0; j <= m; ++j) {
        if (j % 2 == 0) {
          const uint32_t shade = WithAlpha(0, a * 128.0f / 255.0f);
          gfx::DrawColorQuad(nullptr, col_x(j), y, col_w(j), 32, shade, shade, shade, shade, p + 1, 1);
        }
        font.colour = WithAlpha(0xFFFFFF, a);
        if (j == m) {
          font.Tenths(col_x(j) + f - 42, y, e.sum);
          // An even result against each of the m - 1 opponents would add up to 50 (m - 1). With 20
          // entries that is 950, so a sum of 1045 shows as 104.5 with (+9.5) beside it.
          const int32_t d = e.sum - 50 * (m - 1);
          font.colour = WithAlpha(d < 0 ? 0xA0A0FF : 0xFFA0A0, a);
          font.SignedTenths(col_x(j) + f + 28, y + 6, d);
        } else if (j == r) {
          // The value -1 makes RankText_Rating give "--" on the diagonal.
          font.Rating(col_x(j) + f / 2, y, -1);
        } else {
          // Values are stored by character number, not by place, so column j is first translated
          // into the character listed there.
          const int32_t v = e.value[static_cast<size_t>(diagram.entries[static_cast<size_t>(j)].chara)];
          font.colour = WithAlpha(v > 50 ? 0xFFA0A0 : v == 50 ? 0xFFFFFF : 0xA0A0FF, a);
          font.Rating(col_x(j) + f / 2, y, v);
        }
      }
      if (const CRankCharaResource* face = Face(e.chara); face != nullptr && face->diagram_face != nullptr) {
        const uint32_t c = WithAlpha(0xFFFFFF, a);
        gfx::DrawTexQuad(nullptr, face->diagram_face, 40, y, 392, 32, 0, 0, 392, 32, c, 0, p, 1);
        // The heading shows the left part of the same picture, at most 64 wide and centred: with
        // 10 entries f is 79, so w is 64 and the offset 7. It is drawn within the row loop, so a
        // heading fades in together with its row.
        const int32_t w = std::min(f, 64);
        gfx::DrawTexQuad(nullptr, face->diagram_face, col_x(r) + (f - w) / 2, 94, w, 32, 0, 0, w, 32, c, 0, p + 2, 1);
      }
    }
  }

  CRankFontResource font;
  std::vector<CRankCharaResource> faces;
  std::array<gfx::DxTexHandle, kRankingPages> titles{};
  gfx::DxTexHandle board = nullptr, diagram_board = nullptr;
  // Frames counted per page since it was last entered; they drive the title's slide and the rows'
  // fades.
  std::array<int32_t, kRankingPages> page_frames{};
  save::ScoreTable scores{};
  save::VsWinTable vs_wins{};
  int32_t bg_frames = 0;
};

CScene_Ranking::CScene_Ranking(scene::SceneSessionProvider& online) : online_(online) {}
CScene_Ranking::~CScene_Ranking() = default;

void CScene_Ranking::Reset() {
  body_.reset();
  frames_ = exit_request_ = direction_ = end_ = 0;
}

scene::SceneChange CScene_Ranking::Step(const scene::MenuInput& frame) {
  // A non-zero entry code asks for a fresh start. It is cleared once the set-up is done, otherwise
  // the scene would be rebuilt on every step. The old body goes first, so its textures are freed
  // before the new ones load.
  if (core::SceneEntryCode != 0) {
    body_.reset();
    audio::StopBgmIfPlaying();
    body_ = std::make_unique<CRankingScene>();
    body_->Init();
    frames_ = exit_request_ = direction_ = end_ = 0;
    core::SceneEntryCode = 0;
  }
  bool decide = false, cancel = false;
  for (int32_t pad = 0; pad < 2; ++pad) {
    const scene::MenuPad& p = frame.pad[pad];
    // Both pads write the same direction, so when they disagree in one frame the second pad wins.
    if (p.entered == 6) direction_ = 1;
    if (p.entered == 4) direction_ = -1;
    decide = decide || p.decide;
    cancel = cancel || p.cancel;
  }
  // Cancel starts the scene again from its set-up.
  scene::SceneChange change;
  // Decide is tested first and beats a cancel in the same frame. The request stays set across
  // frames, so a decide that comes too early is not lost.
  if (decide) {
    exit_request_ = 1;
  } else if (cancel) {
    change = scene::SceneChange::Enter(scene::scene_no::kRanking);
  }
  if (body_ != nullptr) {
    if (direction_ == 1) body_->requests |= CRankingScene::kRequestNext;
    if (direction_ == -1) body_->requests |= CRankingScene::kRequestPrevious;
    body_->Update();
    // An early decide waits for the scene's 62nd frame.
    if (exit_request_ != 0 && frames_ >= kEarliestLeave) end_ = 1;
    ++frames_;
    // Cleared after use, so one press turns one page.
    direction_ = 0;
    body_->Draw();
    // Issued last, but with priority 0 it lies beneath everything the body drew.
    gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, kBackdrop, kBackdrop, kBackdrop, kBackdrop, 0, 1);
  }
  // Leaving a broken session has taken the game to the title already.
  const bool broken = scene::SceneBrokenSessionCheck(online_, 1);
  // A restart asked for by cancel is dropped here, so that it does not override the move the
  // session check has made.
  if (broken) change = scene::SceneChange::Stay();
  // The usual way out while the screen goes on; anything past this line ends the visit.
  if (end_ == 0 && change.Stays() && !broken) return change;
  // Only a finished decide gets the boot sequence. A cancel has already filled in change and keeps
  // its own target.
  if (!broken && change.Stays()) change = scene::SceneChange::Enter(scene::scene_no::kBootSequence);
  // Frees the textures. Until the entry code is set again, further steps find no body and draw
  // nothing.
  body_.reset();
  end_ = 0;
  return change;
}

// These readers also work without a body: the numbers then give -1, the lists null, and the fade
// 1.0, meaning full black.
int32_t CScene_Ranking::CurrentPage() const { return body_ != nullptr ? body_->page : -1; }
float CScene_Ranking::FadeAlpha() const { return body_ != nullptr ? body_->fade : 1.0f; }
const CListCharaUsage* CScene_Ranking::Usage() const { return body_ != nullptr ? &body_->usage : nullptr; }
const CListDiagramRank* CScene_Ranking::Diagram() const { return body_ != nullptr ? &body_->diagram : nullptr; }
int32_t CScene_Ranking::ShownNoise() const { return body_ != nullptr ? body_->background.ShownNoise() : -1; }
int32_t CScene_Ranking::NoiseCountdown() const { return body_ != nullptr ? body_->background.NoiseCountdown() : -1; }


}  // namespace ranking
