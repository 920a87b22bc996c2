// The select screen parts: time digits, arrow flashes and the part
// animations of the screen.
#include "select/select_screen_parts.h"

#include <cstdio>

#include "battle/data/chara_table.h"
#include "core/battle_setting.h"
#include "core/game_file.h"
#include "core/ini_file.h"
#include "scene/part_anime.h"
#include "scene/part_anime_manager.h"
#include "scene/scene_loader.h"
#include "select/chara_select.h"
#include "select/color_list_window.h"
#include "select/select_grid.h"
#include "select/select_resources.h"
#include "select/select_status.h"

namespace selection {

namespace {

constexpr float kTimeHidden = 99.0f;
constexpr int32_t kBlinkFirst = 1;
constexpr int32_t kBlinkLast = 8;
// t x 15 changes its whole part every 4 frames at 60 frames a second.
constexpr float kBlinkRate = 15.0f;
constexpr uint32_t kBlinkRgb = 0xFF8080u;

}  // namespace

// Splits the time left into two digits. A time of 99 or more hides the clock and a negative one
// shows the infinity sign, so the digits cover 0 up to just under 99.
CSelTimeDigits CSel_TimeDigits(float t) {
  CSelTimeDigits d;
  if (t >= kTimeHidden) return d;
  d.shown = true;
  if (t < 0.0f) {
    d.infinity = true;
    return d;
  }
  // Rounds up by taking the whole part plus one: 98.5 shows 99 and 0.2 shows 1. Only exactly zero
  // shows 0, so the clock does not read 0 while time remains.
  const int32_t n = t == 0.0f ? 0 : (static_cast<int32_t>(t) + 1) % 100;
  // At t = 7.9 the digits read 8 and 7.9 x 15 = 118.5 has the even whole part 118, so the blink
  // colour is on. Four frames later the part is odd and it is off.
  if (n >= kBlinkFirst && n <= kBlinkLast && static_cast<int32_t>(t * kBlinkRate) % 2 == 0) d.rgb = kBlinkRgb;
  d.tens = n / 10;
  d.ones = n % 10;
  return d;
}

// Gives 1 for the right arrow, -1 for the left and 0 for none. A negative previous colour means
// none has been followed yet, so the first one flashes nothing.
int32_t CSel_ArrowFlash(int32_t previous, int32_t color) {
  if (previous < 0 || color == previous) return 0;
  // Colours wrap, so the plain comparison fails at the ends: 0 to 41 is a step left and 41 to 0 a
  // step right. Between 0 and 1 the comparison below is still right.
  if (previous == 0 && color >= 2) return -1;
  if (previous >= 2 && color == 0) return 1;
  return color > previous ? 1 : -1;
}

}  // namespace selection

// ---- the part animations ----


namespace selection {

namespace {

using scene::CPaniData;
using scene::CPaniData_Anime;
using scene::CPaniData_AnimeManager;

constexpr float kTwelfth = 1.0f / 12.0f;
constexpr int32_t kScreenMiddleY = 360;
constexpr int32_t kCursorListSides = 2;
// The third cursor list, for an icon both sides stand on. It follows the two side lists at 0 and
// 1.
constexpr int32_t kBothList = 2;
// Colour window states the scene asks for.
constexpr int32_t kWindowClosed = 0;
constexpr int32_t kWindowOpening = 1;
constexpr int32_t kWindowOpened = 2;
constexpr int32_t kWindowShown = 3;
// The arrows flash beside side 2's window; side 1's stand this far left.
constexpr int32_t kArrowRightX = 612;
constexpr int32_t kArrowLeftX = 314;
// Side 1's right arrow stands at 612 - 926 = -314 and its left at 314 - 926 = -612, the mirror
// image of side 2's pair.
constexpr int32_t kArrowSideOneShift = 926;
constexpr int32_t kArrowY = 178;

// The Format helpers cut a name at 95 characters, so a longer stem would no longer match its cell
// or part.
std::string Format(const char* pattern, int32_t a) {
  char text[96];
  std::snprintf(text, sizeof text, pattern, a);
  return text;
}
std::string Format(const char* pattern, int32_t a, int32_t b) {
  char text[96];
  std::snprintf(text, sizeof text, pattern, a, b);
  return text;
}
std::string Format(const char* pattern, const char* a, int32_t b) {
  char text[96];
  std::snprintf(text, sizeof text, pattern, a, b);
  return text;
}

// The manager keeps the part; the pointer returned is for setting it up and for the icon lists.
// The wait is in seconds.
CPaniData_Anime* NewPart(CPaniData_AnimeManager& m, CPaniData* data, const std::string& name, float wait, int32_t prio) {
  CPaniData_Anime* a = m.Add(data, name.c_str());
  a->SetStartWait(wait);
  a->SetPrio(prio);
  return a;
}

// Opening frames "<stem>000".."<stem>(n-1)", then a loop on "<stem>n".
void OpeningThenLoop(CPaniData_Anime* a, const std::string& stem, int32_t opening, float seconds) {
  for (int32_t i = 0; i < opening; ++i) a->AddFrame(Format("%s%03d", stem.c_str(), i).c_str(), seconds);
  a->AddTag("Loop");
  a->AddFrame(Format("%s%03d", stem.c_str(), opening).c_str(), seconds);
  a->AddTagJump("Loop");
}

// A still first cell, then a loop over "<stem>100" onward.
void StillThenCycle(CPaniData_Anime* a, const std::string& first, const std::string& stem, int32_t count, float seconds) {
  a->AddFrame(first.c_str(), seconds);
  a->AddTag("Loop");
  for (int32_t i = 0; i < count; ++i) a->AddFrame(Format("%s%03d", stem.c_str(), 100 + i).c_str(), seconds);
  a->AddTagJump("Loop");
}

// Two cells back and forth, and a "flash" label that plays the third once.
void CursorFrames(CPaniData_Anime* a, const std::string& stem, const char* digits) {
  a->AddFrame(Format(digits, stem.c_str(), 0).c_str(), 0.5f);
  a->AddFrame(Format(digits, stem.c_str(), 1).c_str(), 0.5f);
  // This jump keeps normal play on the first two cells, so the third is reached only through the
  // "flash" label. The jump after it returns to the pair.
  a->AddJump(0);
  a->AddTag("flash");
  a->AddFrame(Format(digits, stem.c_str(), 2).c_str(), 4.0f / 15.0f);
  a->AddJump(0);
  a->SetView(0);
}

// Plays a part from its start and shows it, at the place it had before the reset. Null is
// accepted, so callers can pass a lookup's result straight in.
void Restart(CPaniData_Anime* a) {
  if (a == nullptr) return;
  const int32_t x = a->position_x, y = a->position_y;
  a->ResetPlay();
  a->SetPosition(x, y);
  a->SetView(1);
}

void Hide(CPaniData_Anime* a) {
  if (a != nullptr) a->SetView(0);
}

}  // namespace

// Reads the icon sections in number order, with the random cell's entry last. The order matters:
// the lists and character cuts built later are indexed by position here, and CSel_PAni::IconOf
// looks for the random entry at the back.
std::vector<CSelIconEntry> CSel_ReadIconEntries(const char* text) {
  std::vector<CSelIconEntry> out;
  core::CIniFile ini;
  if (text == nullptr || !ini.LoadText(text, kCSelAnimPath)) return out;
  auto read = [&ini](int32_t number, CSelIconEntry* e) {
    char section[8];
    std::snprintf(section, sizeof section, "%03d", number);
    if (!ini.HasSection(section)) return false;
    e->number = number;
    e->patterns = ini.GetInt(section, "icon_animation_allpattern", 5);
    char value[64] = {};
    if (ini.GetString(section, "icon", value, sizeof value) != 0) e->icon = value;
    // Emptied between the two reads, so the hidden icon cannot pick up the first icon's text.
    value[0] = '\0';
    if (ini.GetString(section, "hiddun_icon", value, sizeof value) != 0) e->hiddenIcon = value;
    e->x = ini.GetInt(section, "position_x", 0);
    e->y = ini.GetInt(section, "position_y", 0);
    e->delay = ini.GetInt(section, "delay", 0);
    static const char* const kCursorKeys[3] = {"on_1p", "on_2p", "on_1p_2p"};
    for (int32_t k = 0; k < 3; ++k) {
      char name[32] = {};
      if (ini.GetString(section, kCursorKeys[k], name, sizeof name) != 0) e->cursor[k] = name;
    }
    e->random = number == kCSelRandomSection;
    return true;
  };
  // Numbers stop short of the random section: reaching it by counting would
  // read it twice.
  for (int32_t n = 0; n < kCSelRandomSection && static_cast<int32_t>(out.size()) < kCSelMaxIcons; ++n) {
    CSelIconEntry e;
    if (read(n, &e)) {
      out.push_back(e);
      continue;
    }
    // The first missing number ends the list when there is a random section: with 000 to 002
    // present, 003 is missing, the random entry becomes the fourth and nothing after the gap is
    // read. Without that section the gap is skipped and counting goes on.
    if (read(kCSelRandomSection, &e)) {
      out.push_back(e);
      break;
    }
  }
  return out;
}

// Loads the cut files and the icon text, then builds the parts. It may run on the loader thread. A
// missing file is reported and the build goes on without its pictures.
CSel_PAni::CSel_PAni() : main_(std::make_unique<CPaniData>()), random_(std::make_unique<CPaniData>()) {
  if (!main_->Load(kCSelMainCut))
    std::fprintf(stderr, "character select: %s is missing; the screen shows no pictures\n", kCSelMainCut);
  loaded = main_->cut_data != nullptr;
  if (!random_->Load(kCSelRandomCut))
    std::fprintf(stderr, "character select: %s is missing; the random cell shows no face\n", kCSelRandomCut);
  std::string text;
  if (!core::ReadGameFileText(kCSelAnimPath, &text))
    std::fprintf(stderr, "character select: %s is missing; the grid shows no icons\n", kCSelAnimPath);
  // Character cut files by icon entry, for the valid, alive characters the
  // table names.
  const std::vector<CSelIconEntry> entries = CSel_ReadIconEntries(text.c_str());
  for (const CSelIconEntry& e : entries) {
    std::string name;
    if (e.random || !battle::BtlCharaTbl_CopyName(e.number, &name)) {
      // A null keeps charas_ in step with the icon entries, since BuildIconParts picks a
      // character's cut by the same index.
      charas_.push_back(nullptr);
      continue;
    }
    auto data = std::make_unique<CPaniData>();
    const std::string path = Format(kCSelCharaCut, e.number);
    if (!data->Load(path.c_str())) {
      std::fprintf(stderr, "character select: %s is missing; %s shows no face\n", path.c_str(), name.c_str());
      data.reset();
    }
    charas_.push_back(std::move(data));
  }
  Build(text.c_str());
}

// Builds from data already made and takes ownership of `main` and `random`. A null is replaced
// with empty data, so Build has something to point its parts at.
CSel_PAni::CSel_PAni(CPaniData* main, std::vector<std::unique_ptr<CPaniData>> charas, CPaniData* random,
                     const char* animText)
    : main_(main), charas_(std::move(charas)), random_(random) {
  if (!main_) main_ = std::make_unique<CPaniData>();
  if (!random_) random_ = std::make_unique<CPaniData>();
  loaded = main_->cut_data != nullptr;
  Build(animText);
}

CSel_PAni::~CSel_PAni() {
  // The parts point into the cut data: they go first.
  parts_.reset();
}

// Creates the screen's parts in one go, so the per-frame code only finds, shows, hides and
// restarts them. Parts that wait for an event are hidden here. The cut data has to be in place
// already, as each part is given a pointer to it.
void CSel_PAni::Build(const char* animText) {
  parts_ = std::make_unique<CPaniData_AnimeManager>();
  CPaniData_AnimeManager& m = *parts_;
  CPaniData* d = main_.get();
  for (int32_t s = 0; s < 2; ++s) {
    OpeningThenLoop(NewPart(m, d, Format("csel_nameline%d", s), 1.5f, 100), Format("csel_nameline_%dp", s + 1), 5,
                    kTwelfth);
    OpeningThenLoop(NewPart(m, d, Format("mission_nameline%d", s), 1.5f, 100), Format("misson_nameline_%dp", s + 1), 5,
                    kTwelfth);
  }
  OpeningThenLoop(NewPart(m, d, "csel_moji", 1.0f, 4), "csel_moji", 10, kTwelfth);
  OpeningThenLoop(NewPart(m, d, "csel_bgef", 0.0f, 3), "csel_bgef", 15, 0.15f);
  StillThenCycle(NewPart(m, d, "cse_f_dust", 0.0f, 100), "cse_f_dust000", "cse_f_dust", 10, 1.5f);
  StillThenCycle(NewPart(m, d, "csel_dust", 0.0f, 2), "csel_dust000", "csel_dust", 10, 2.0f);
  OpeningThenLoop(NewPart(m, d, "csel_building", 0.0f, 1), "csel_building", 10, 7.0f / 30.0f);
  StillThenCycle(NewPart(m, d, "csel_bg000", 0.0f, 0), "csel_bg000", "csel_bg", 12, 2.0f);
  CPaniData_Anime* intro = NewPart(m, d, "csel_intro_000", 0.0f, 600);
  for (int32_t i = 0; i < 34; ++i) intro->AddFrame(Format("csel_intro_%03d", i).c_str(), 0.05f);
  intro->AddEnd(false);
  for (int32_t s = 1; s <= 2; ++s) {
    const std::string base = Format("%dp_color_win", s);
    // Three cells of three frames: the window is open in nine updates.
    CPaniData_Anime* open = NewPart(m, d, base + "_open", 0.0f, 451);
    for (int32_t i = 0; i < 3; ++i) open->AddFrame(Format("%s%03d", base.c_str(), i).c_str(), 0.05f);
    open->AddEnd(true);
    open->SetView(0);
    CPaniData_Anime* close = NewPart(m, d, base + "_close", 0.0f, 451);
    for (int32_t i = 20; i < 22; ++i) close->AddFrame(Format("%s%03d", base.c_str(), i).c_str(), 0.05f);
    close->AddEnd(false);
    close->SetView(0);
    CPaniData_Anime* loop = NewPart(m, d, base + "_loop", 0.0f, 451);
    for (int32_t i = 10; i < 14; ++i) loop->AddFrame(Format("%s%03d", base.c_str(), i).c_str(), kTwelfth);
    loop->AddJump(0);
    loop->SetView(0);
    for (const char* dir : {"r", "l"}) {
      CPaniData_Anime* a = NewPart(m, d, Format("%dp_arrow_flash_", s) + dir, 0.0f, 452);
      // Both sides use the same arrow cells; only the part's name carries the side, so the two can
      // play independently.
      for (int32_t i = 0; i < 3; ++i) a->AddFrame((std::string("arrow_flash_") + dir + Format("%03d", i)).c_str(), kTwelfth);
      a->AddEnd(false);
      a->SetView(0);
    }
  }
  OpeningThenLoop(NewPart(m, d, "time_parts", 1.5f, 449), "time_parts", 4, kTwelfth);
  // Each place of the clock has ten parts, one a digit, named after their own cell. UpdateTime
  // shows one from each set.
  for (const char* stem : {"TM_01_%d", "TM_10_%d"}) {
    for (int32_t n = 0; n < 10; ++n) {
      const std::string name = Format(stem, n);
      CPaniData_Anime* digit = NewPart(m, d, name, 0.0f, 450);
      digit->AddFrame(name.c_str(), 1.0f);
      digit->AddEnd(true);
      digit->SetView(0);
    }
  }
  CPaniData_Anime* infinity = NewPart(m, d, "TimeNum_Infinity", 0.0f, 450);
  infinity->AddFrame("TM_99", 999.0f);
  infinity->AddEnd(true);
  infinity->SetView(0);
  // Read before BuildIconParts, which sizes its lists by this vector.
  icons_ = CSel_ReadIconEntries(animText);
  BuildIconParts();
  for (int32_t list = 1; list <= 3; ++list) {
    const std::string name = Format("icon_?_%dp", list);
    CursorFrames(NewPart(m, d, name, 0.0f, 60 + list), name, "%s%02d");
  }
  for (int32_t s = 1; s <= 2; ++s) {
    const std::string name = Format("%dp_face_ran", s);
    CPaniData_Anime* face = NewPart(m, random_.get(), name, 1.5f, 10);
    face->AddFrame(name.c_str(), 0.5f);
    face->AddEnd(true);
    face->SetView(0);
  }
  // Parts without a place of their own stand at the screen's left middle;
  // the icons' parts at their icon.
  for (size_t i = 0; i < m.Count(); ++i) {
    CPaniData_Anime* a = m.At(i);
    // A y of 0 stands for not placed. Icons and cursors got their places in BuildIconParts and
    // normally keep them.
    if (a->position_y == 0) a->SetPosition(a->position_x, kScreenMiddleY);
  }
}

void CSel_PAni::BuildIconParts() {
  CPaniData_AnimeManager& m = *parts_;
  CPaniData* d = main_.get();
  const int32_t n = static_cast<int32_t>(icons_.size());
  // The three lists have one entry an icon, at the same index, so an index from IconOf is valid in
  // each of them.
  for (auto& list : lists_) list.assign(static_cast<size_t>(n), CursorEntry{});
  for (int32_t i = 0; i < n; ++i) {
    const CSelIconEntry& e = icons_[static_cast<size_t>(i)];
    const int32_t x = e.x, y = e.y + kScreenMiddleY;
    // Icons come in by their delay: the earlier ones draw over the later.
    int32_t place = 1;
    // Place is one more than the number of icons with a shorter delay: delays of 0, 5, 5 and 10
    // give places 1, 2, 2 and 4, so priorities 521, 522, 522 and 524.
    for (const CSelIconEntry& o : icons_)
      if (o.delay < e.delay) ++place;
    // The delay is counted in frames and the wait in seconds: 30 frames become 0.5.
    CPaniData_Anime* thumb = NewPart(m, d, Format("faceThumb%03d", e.number), static_cast<float>(e.delay) / 60.0f, 520 + place);
    const bool released = e.random || battle::BtlCharaTbl_IsReleased(e.number);
    for (int32_t f = 0; f < e.patterns; ++f) {
      // A character not yet released uses its hidden icon, whose cell names end in "h". The choice
      // is made once, when the parts are built.
      if (released) thumb->AddFrame(Format("%s_%03d", e.icon.c_str(), f).c_str(), kTwelfth);
      else thumb->AddFrame(Format("%s_%03dh", e.hiddenIcon.c_str(), f).c_str(), kTwelfth);
    }
    thumb->AddEnd(true);
    thumb->SetPosition(x, y);
    for (int32_t list = 0; list < 3; ++list) {
      CursorEntry& entry = lists_[list][static_cast<size_t>(i)];
      const std::string stem = e.cursor[list];
      entry.cursor = NewPart(m, d, Format("cursor_0_%dp_", list + 1) + stem, 0.0f, 560 + list + 1);
      CursorFrames(entry.cursor, stem, "%s%03d");
      entry.cursor->SetPosition(x, y);
      // The shared cursor has no name plate or face of its own, so those pointers keep their
      // defaults.
      if (list == kBothList) continue;
      const std::string plate = Format("name_chr%03d%dp", e.number, list + 1);
      entry.name = NewPart(m, d, plate, 1.5f, 451);
      for (int32_t f = 0; f < 4; ++f) entry.name->AddFrame(Format("%s%03d", plate.c_str(), f).c_str(), kTwelfth);
      entry.name->AddEnd(true);
      entry.name->SetView(0);
      entry.name->SetPosition(x, y);
      // The list of cuts may be shorter than the icons when it was passed in. An icon without a
      // cut gets a cursor and a plate but no face.
      CPaniData* chara = static_cast<size_t>(i) < charas_.size() ? charas_[static_cast<size_t>(i)].get() : nullptr;
      if (chara == nullptr) continue;
      entry.face = NewPart(m, chara, Format("face_%dp_%03d", list + 1, e.number), 1.5f, 10);
      for (int32_t f = 0; f < 5; ++f) entry.face->AddFrame(Format("face_%dp%03d", list + 1, f).c_str(), kTwelfth);
      entry.face->AddEnd(true);
      entry.face->SetView(0);
    }
  }
}

CPaniData_Anime* CSel_PAni::Part(const char* name) const { return parts_->FindByName(name); }

// Takes a character number or 99 for the random cell, not a grid index, and gives the position in
// icons_, or -1. The random entry is left out of the number search, so only 99 can reach it.
int32_t CSel_PAni::IconOf(int32_t cell) const {
  if (cell < 0) return -1;
  if (cell == kRandomCell) return !icons_.empty() && icons_.back().random ? static_cast<int32_t>(icons_.size()) - 1 : -1;
  for (size_t i = 0; i < icons_.size(); ++i)
    if (!icons_[i].random && icons_[i].number == cell) return static_cast<int32_t>(i);
  return -1;
}

void CSel_PAni::BindThumbnails() {
  for (const CSelIconEntry& e : icons_) Hide(Part(Format("faceThumb%03d", e.number).c_str()));
  for (const char* name : {"csel_nameline0", "csel_nameline1", "csel_moji", "csel_bgef", "csel_dust", "csel_building",
                           "csel_bg000", "time_parts", "1p_info_board", "2p_info_board", "csel_intro_000"})
    Restart(Part(name));
}

void CSel_PAni::ShowFace(int32_t s, int32_t chara) {
  // One face a side: the one asked for, every other of the side put away.
  for (const CursorEntry& e : lists_[s]) Hide(e.face);
  Hide(Part(Format("%dp_face_ran", s + 1).c_str()));
  if (chara == kRandomCell) {
    Restart(Part(Format("%dp_face_ran", s + 1).c_str()));
    return;
  }
  if (chara < 0) return;
  Restart(Part(Format("face_%dp_%03d", s + 1, chara).c_str()));
}

void CSel_PAni::SetTimePriority(int32_t p) {
  // A negative priority brings in the default of 500. The frame goes one below the digits, the
  // same distance as the 449 and 450 they are built with.
  if (p < 0) p = 500;
  if (CPaniData_Anime* a = Part("time_parts")) a->SetPrio(p - 1);
  for (int32_t n = 0; n < 10; ++n) {
    if (CPaniData_Anime* a = Part(Format("TM_01_%d", n).c_str())) a->SetPrio(p);
    if (CPaniData_Anime* a = Part(Format("TM_10_%d", n).c_str())) a->SetPrio(p);
  }
  if (CPaniData_Anime* a = Part("TimeNum_Infinity")) a->SetPrio(p);
}

void CSel_PAni::ResetColorSelect(int32_t s) {
  for (const char* stem : {"color_select%d", "RB_select%d"}) {
    CPaniData_Anime* a = Part(Format(stem, s).c_str());
    // Restart also makes the part visible, so Hide has to come second to leave it rewound but
    // unseen.
    Restart(a);
    Hide(a);
  }
}

// Steps each window from closed through opening to shown, and back to closed. Others write only
// windowTarget; this method plays the matching part and then copies the target into windowCurrent.
void CSel_PAni::UpdateColorWindows() {
  for (int32_t s = 0; s < 2; ++s) {
    CSelSideView& v = side[s];
    const std::string base = Format("%dp_color_win", s + 1);
    CPaniData_Anime* open = Part((base + "_open").c_str());
    CPaniData_Anime* close = Part((base + "_close").c_str());
    CPaniData_Anime* loop = Part((base + "_loop").c_str());
    if (v.windowTarget != v.windowCurrent) {
      // All three parts are put away first, so one at most is visible whichever state is being
      // left.
      Hide(open);
      Hide(close);
      Hide(loop);
      if (v.windowTarget == kWindowOpening) Restart(open);
      // Opened has no part of its own and goes straight on to the shown loop.
      if (v.windowTarget == kWindowOpened) v.windowTarget = kWindowShown;
      if (v.windowTarget == kWindowShown) Restart(loop);
      if (v.windowTarget == kWindowClosed) Restart(close);
      v.windowCurrent = v.windowTarget;
    }
    if (v.windowCurrent == kWindowOpening) {
      v.colorChanged = false;
      // The new target takes effect on the next update. A missing opening part counts as finished,
      // otherwise the window would stay in the opening state.
      if (open == nullptr || open->stopped != 0) v.windowTarget = kWindowShown;
    }
  }
}

void CSel_PAni::UpdateTime() {
  // Clears the clock completely each frame and then shows what the time needs, so no digit remains
  // from the frame before.
  for (const char* stem : {"TM_01_%d", "TM_10_%d"})
    for (int32_t n = 0; n < 10; ++n) Hide(Part(Format(stem, n).c_str()));
  Hide(Part("TimeNum_Infinity"));
  const CSelTimeDigits d = CSel_TimeDigits(time);
  if (!d.shown) return;
  if (d.infinity) {
    if (CPaniData_Anime* a = Part("TimeNum_Infinity")) a->SetView(1);
    return;
  }
  // The top byte is full alpha over the digit's own colour: the blink colour becomes 0xFFFF8080.
  const uint32_t colour = 0xFF000000u | d.rgb;
  if (CPaniData_Anime* a = Part(Format("TM_01_%d", d.ones).c_str())) {
    a->SetView(1);
    a->colour = colour;
  }
  if (CPaniData_Anime* a = Part(Format("TM_10_%d", d.tens).c_str())) {
    a->SetView(1);
    a->colour = colour;
  }
}

// Shows, moves or hides one list's cursor and its name plate. `cell` and `previous` are character
// numbers or 99, with -1 for none. The old icon is cleared before the new one is looked up,
// because a cell without an icon returns early and would otherwise leave the old cursor standing.
void CSel_PAni::ShowCursor(int32_t list, int32_t cell, int32_t previous, bool hide, bool restart, bool flash) {
  if (list < 0 || list > kBothList) return;
  std::vector<CursorEntry>& entries = lists_[list];
  const int32_t icon = IconOf(cell);
  if (cell != previous) {
    // The cursor leaves its last icon: put away there, back in its place.
    const int32_t before = IconOf(previous);
    if (before >= 0 && before != icon) {
      CursorEntry& e = entries[static_cast<size_t>(before)];
      Hide(e.cursor);
      Hide(e.name);
      const CSelIconEntry& pi = icons_[static_cast<size_t>(before)];
      if (e.cursor != nullptr) e.cursor->SetPosition(pi.x, pi.y + kScreenMiddleY);
    }
  }
  if (icon < 0) return;
  CursorEntry& e = entries[static_cast<size_t>(icon)];
  const CSelIconEntry& entry = icons_[static_cast<size_t>(icon)];
  // A side's cursor on the random cell starts over at each call while it is visible. The shared
  // cursor restarts only when it arrives.
  if (cell == kRandomCell && list < kBothList) {
    restart = !hide;
    if (previous == -1) restart = false;
  }
  if (hide) {
    Hide(e.cursor);
    Hide(e.name);
    return;
  }
  if (cell != previous || restart) {
    Restart(e.cursor);
    Restart(e.name);
  }
  // The flash comes after the restart, which would otherwise put the cursor back to its first
  // cell.
  if (flash && e.cursor != nullptr) e.cursor->SetFrameByTag("flash");
  if (e.cursor != nullptr) {
    e.cursor->SetView(1);
    e.cursor->SetPosition(entry.x, entry.y + kScreenMiddleY);
  }
  if (e.name != nullptr) {
    e.name->SetView(1);
    e.name->SetPosition(entry.x, entry.y + kScreenMiddleY);
  }
}

void CSel_PAni::UpdateCursors() {
  int32_t cells[2] = {-1, -1};
  for (int32_t s = 0; s < kCursorListSides; ++s) {
    const CSelSideView& v = side[s];
    const int32_t cell = v.onRandom ? kRandomCell : v.chara;
    cells[s] = cell;
    const bool hide = !v.shown || cell < 0;
    ShowCursor(s, cell, previousCell_[s], hide, false, v.status == 1);
    // A hidden cursor is remembered as -1, so when it comes back on the same icon it counts as an
    // arrival and plays from the start.
    previousCell_[s] = hide ? -1 : cell;
  }
  // The third cursor marks the icon both sides stand on.
  int32_t both = -1;
  if (side[0].shown && side[1].shown && cells[0] == cells[1] && cells[0] >= 0) {
    both = cells[0];
    // Two sides on the random cell share the cursor only while both have a character set.
    if (both == kRandomCell && (side[0].chara < 0 || side[1].chara < 0)) both = -1;
  }
  ShowCursor(kBothList, both, previousCell_[kBothList], both < 0, false, side[0].status == 1 || side[1].status == 1);
  previousCell_[kBothList] = both;
}

void CSel_PAni::UpdateArrows() {
  for (int32_t s = 0; s < 2; ++s) {
    const CSelSideView& v = side[s];
    // The colour is followed while the window is shut too: opening it must
    // not flash an arrow for a step taken before.
    const int32_t was = previousColor_[s];
    previousColor_[s] = v.color;
    if (v.windowCurrent != kWindowShown) continue;
    // Reached only with the window fully shown. The old colour was saved above before being
    // overwritten, so the comparison covers exactly one update.
    const int32_t arrow = CSel_ArrowFlash(was, v.color);
    if (arrow == 0) continue;
    CPaniData_Anime* a = Part(Format(arrow > 0 ? "%dp_arrow_flash_r" : "%dp_arrow_flash_l", s + 1).c_str());
    if (a == nullptr) continue;
    Restart(a);
    const int32_t x = (arrow > 0 ? kArrowRightX : kArrowLeftX) - (s == 0 ? kArrowSideOneShift : 0);
    a->SetPosition(x, kArrowY);
  }
}

void CSel_PAni::UpdateNameLines() {
  // Outside these two modes both mission lines stay hidden. Within them the active side's line is
  // shown, and the ordinary name line of the other side (s ^ 1 turns 0 into 1 and 1 into 0) is put
  // away.
  const bool mission = gameMode == 4 || gameMode == 5;
  for (int32_t s = 0; s < 2; ++s) {
    CPaniData_Anime* line = Part(Format("mission_nameline%d", s).c_str());
    if (!mission) {
      Hide(line);
      continue;
    }
    if (s == activeSide) {
      if (line != nullptr) line->SetView(1);
      Hide(Part(Format("csel_nameline%d", s ^ 1).c_str()));
    } else {
      Hide(line);
    }
  }
}

void CSel_PAni::Update() {
  // Playback advances first, so a part started further down is drawn from its first cell this
  // frame, and the window step sees whether the opening has just stopped. The arrows come after
  // the windows because they read windowCurrent.
  parts_->Update();
  UpdateColorWindows();
  for (int32_t s = 0; s < 2; ++s) {
    if (!side[s].changed) continue;
    // CharaSelect_StepScreenParts only ever sets this flag; it is cleared here, so a face restarts
    // once for a change and not each frame.
    side[s].changed = false;
    ShowFace(s, side[s].shown ? (side[s].onRandom ? kRandomCell : side[s].chara) : -1);
  }
  UpdateCursors();
  UpdateArrows();
  UpdateNameLines();
  UpdateTime();
  elapsed_ += 1.0f / 60.0f;
  ++frames_;
}

void CSel_PAni::Draw() {
  for (size_t i = 0; i < parts_->Count(); ++i) {
    CPaniData_Anime* a = parts_->At(i);
    if (a->position_y == 0) a->SetPosition(a->position_x, kScreenMiddleY);
  }
  parts_->Render();
}

// ---- the visit's parts ----

namespace {

std::unique_ptr<CSel_PAni> g_parts;
bool g_parts_ready = false;
// What was last handed to the parts, for each side. A difference from these marks the side as
// changed.
int32_t g_shown_chara[2] = {-1, -1};
bool g_shown_side[2] = {false, false};
bool g_shown_random[2] = {false, false};

class CSelResourceThread : public scene::CSceneResourceThread {
 public:
  // Joined here, while `built` still exists: members are destroyed after this body, and Run may
  // still be writing to it.
  ~CSelResourceThread() override { Join(); }
  std::unique_ptr<CSel_PAni> built;

 protected:
  int32_t Run() override {
    built = std::make_unique<CSel_PAni>();
    // Marked done only after the parts are complete, since the game thread takes them over once it
    // sees that state.
    SetDone();
    return 1;
  }
};
std::unique_ptr<CSelResourceThread> g_parts_loader;

void AdoptBuiltParts() {
  g_parts_loader->Join();
  g_parts = std::move(g_parts_loader->built);
  g_parts_loader.reset();
  g_parts_ready = true;
  // Back to nothing shown, so the first step marks a change for a side that has something to show.
  for (int32_t s = 0; s < 2; ++s) {
    g_shown_chara[s] = -1;
    g_shown_side[s] = false;
    g_shown_random[s] = false;
  }
}

}  // namespace

// Null until the parts have been adopted, so callers never see a half-built screen.
CSel_PAni* CharaSelect_ScreenParts() { return g_parts_ready ? g_parts.get() : nullptr; }

void CharaSelect_StartScreenParts() {
  // Ends an earlier load and drops its parts first, so only one set exists at a time.
  CharaSelect_FreeScreenParts();
  // A scripted run builds at once: its frames must not depend on how soon
  // a thread ends. So does a game whose thread cannot start.
  if (CharaSelect_SynchronousLoads()) {
    g_parts = std::make_unique<CSel_PAni>();
    g_parts_ready = true;
    return;
  }
  g_parts_loader = std::make_unique<CSelResourceThread>();
  if (!g_parts_loader->Start()) {
    std::fprintf(stderr, "character select: no loader thread could start; the screen loads on the game thread\n");
    g_parts_loader.reset();
    g_parts = std::make_unique<CSel_PAni>();
    g_parts_ready = true;
  }
}

// This is also the step that takes the parts over from the loader, so it has to be polled after a
// start: until it returns true, CharaSelect_ScreenParts stays null. It does not wait for a load
// still in progress.
bool CharaSelect_ScreenPartsReady() {
  if (g_parts_ready) return true;
  if (g_parts_loader == nullptr) return true;  // nothing asked: nothing to wait for
  if (g_parts_loader->GetState() != 1) return false;
  AdoptBuiltParts();
  return true;
}

void CharaSelect_FreeScreenParts() {
  // Waits for a load in progress to end. Its parts are then freed together with the loader.
  if (g_parts_loader != nullptr) g_parts_loader->Join();
  g_parts_loader.reset();
  g_parts.reset();
  g_parts_ready = false;
}

// Copies the players, colour windows and clock into the parts' view and runs one update. With
// input off, both sides read as absent, which clears their faces and cursors.
void CharaSelect_StepScreenParts(bool inputEnabled, int32_t activeSide, float shownTime,
                                 const ColorListWindows& windows) {
  CSel_PAni* parts = CharaSelect_ScreenParts();
  if (parts == nullptr) return;
  for (int32_t i = 0; i < 2; ++i) {
    const CharaSelectPlayer& p = g_CharaSelectPlayer[i];
    CSelSideView& v = parts->side[i];
    const bool present = p.controller != kControllerAbsent && inputEnabled;
    const int32_t chara = present ? p.chara : -1;
    const bool random = present && p.cursor >= 0 && SelectGrid_CellValue(p.cursor) == kRandomCell;
    // The peer's side holds no pad here, and shows as it follows the peer.
    v.shown = present && (p.controller >= 0 || p.locked != 0 || p.followsRemote != 0);
    v.chara = chara;
    v.onRandom = random;
    const CharaSelStatus* st = CharaSelect_GetStatus(i);
    // StepOne moves decidedFrames on with each step, so the value 2 asks for the flash once and
    // not for as long as the side stays decided.
    v.status = st != nullptr && st->decidedFrames == 2 ? 1 : 0;
    if (chara != g_shown_chara[i] || v.shown != g_shown_side[i] || random != g_shown_random[i]) v.changed = true;
    g_shown_chara[i] = chara;
    g_shown_side[i] = v.shown;
    g_shown_random[i] = random;
    v.color = p.color;
    const int32_t fade = windows.window[i].fadeState;
    const bool open = fade == kColorWindowOpening || fade == kColorWindowShown;
    // The target is set only when the window has to leave its current state. Writing it each frame
    // would undo the move from opening to shown that UpdateColorWindows makes by itself.
    if (open && v.windowCurrent == kWindowClosed) v.windowTarget = kWindowOpening;
    if (!open && v.windowCurrent != kWindowClosed) v.windowTarget = kWindowClosed;
    v.colorCount = windows.window[i].count;
  }
  parts->time = shownTime;
  parts->gameMode = core::g_BtlSetting.GetGameMode();
  parts->activeSide = activeSide;
  parts->Update();
}

}  // namespace selection
