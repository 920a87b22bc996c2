/*
 * Turns the menu's CSV table into entries and builds, moves and draws the labels, cursors, marker
 * and arrows that show them. The constructor resets the state and Load fills the table before
 * laying out the parts, since their positions and strip cells come from it. A cursor step is
 * framed by LeaveCursorRow and EnterCursorRow, which only start motions; StepParts then advances
 * them one frame per call, and the draw methods show the result. One cursor code, held by
 * reference, drives all of it: below 100 it is a top-level slot, from 100 up it is parent x 100
 * plus the sub-entry's index. The voices sit in file-level storage, apart from the screen object.
 */
#include "menus/main_menu_screen.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "audio/bgm_player.h"
#include "audio/se_manager.h"
#include "battle/battle_setup.h"
#include "battle/data/chara_table.h"
#include "core/csv_table.h"
#include "core/game_file.h"
#include "core/random.h"
#include "gfx/draw_list.h"
#include "save/sys_save_data.h"
#include "save/sysdata_settings.h"
#include "scene/glyph_draw.h"
#include "scene/select_cursor.h"
#include "scene/sys_window.h"

using namespace scene;

namespace menus {

namespace {

constexpr const char* kTablePath = "System/str_jp/MainMenuCSText.csv";
constexpr const char* kHelpPath = "System/str_jp/MainMenuCSHelpText.csv";
constexpr const char* kStripTexture = "./grpdat/MainMenuCS/mainmenu_list00";
constexpr const char* kArrowTexture = "./grpdat/MainMenuCS/submenu_arrow";
constexpr const char* kBackgroundCut = "./grpdat/MainMenuCS/mainmenu_bg00.pat";
constexpr const char* kCursorCut = "./grpdat/System/cursor_ef00.pat";
constexpr int32_t kMainMenuMusic = 40;
constexpr int32_t kCentreX = 640, kCentreY = 360;
// Label and cursor rows share this step, so slot t has its label at 96 + 40t and its cursor at 112
// + 40t. Changing one top without the other shifts every cursor against its label.
constexpr int32_t kRowStep = 40;
constexpr int32_t kLabelTop = 96;
constexpr int32_t kTopLabelX = 130, kSubLabelX = 426, kArrowX = 330;
constexpr int32_t kLeftCursorX = 0, kRightCursorX = 396, kCursorTop = 112;
constexpr int32_t kMarkerX = 406;
constexpr int32_t kLabelW = 256, kLabelH = 32, kArrowSize = 32;
constexpr int32_t kLabelPriority = 25;
constexpr int32_t kMotionFrames = 5;
// Five steps of 51 make 255, so a fade over kMotionFrames runs exactly from one end of the alpha
// range to the other. Change the two values together.
constexpr int32_t kAlphaStep = 51;
constexpr int32_t kMarkerFrames = 5;
constexpr int32_t kHelpX = 190, kHelpY = 580, kHelpPriority = 20;
constexpr int32_t kGuideY = 688, kGuidePriority = 28;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr int32_t kVoiceEntries = 64;
constexpr int32_t kVoiceVolumeType = 1;

// The entries' voices, by table row, and the row that spoke last.
std::array<std::unique_ptr<audio::CSoundEffect_Element>, kMainMenuRows> g_voices;
int32_t g_current_voice = -1;

uint32_t NextMasterRandom() { return static_cast<uint32_t>(core::RandGen_Step(core::GetMasterRandGen())); }

// Frame counts are taken at 60 to the second, so 200 frames become about 3.33 seconds.
float Seconds(int32_t frames) { return static_cast<float>(frames) / 60.0f; }

// Clamps alpha to 0..255 before shifting it into the top byte, so that an overshoot cannot spill
// out of that byte. The colour stays white: 51 gives 0x33FFFFFF.
uint32_t WithAlpha(int32_t alpha) {
  const int32_t a = alpha < 0 ? 0 : alpha > 255 ? 255 : alpha;
  return static_cast<uint32_t>(a) << 24 | 0xFFFFFFu;
}

// A missing cell gives 0 with *present false. A cell that exists but does not start with a number
// also gives 0, with *present true, so such a code cell reads as code 0, a top-level entry.
int32_t CellInt(const core::CCsvTable& t, uint32_t column, uint32_t row, bool* present) {
  const char* cell = t.GetCell(column, row);
  *present = cell != nullptr;
  return cell != nullptr ? std::atoi(cell) : 0;
}

}  // namespace

// ---- the menu parts shared with the single-player screens ----

void MenuPart_SetupStill(CPaniData_Anime* a, const char* cell) {
  // The old frames must go first, because the same animation is set up again each time its row
  // gains or loses the cursor.
  a->ClearFrame();
  a->AddFrame(cell, 1.0f);
  a->AddEnd(true);
  a->ResetPlay();
}

void SetupLoopPart(CPaniData_Anime* a, const char* set) {
  a->ClearFrame();
  char cell[64];
  for (int32_t i = 0; i < 4; ++i) {
    std::snprintf(cell, sizeof cell, "%s_%03d", set, i);
    a->AddFrame(cell, Seconds(200));
  }
  // The tag stands after the first four cells, so cells 000 to 003 play once and the jump repeats
  // only cells 100 to 103.
  a->AddTag("Loop");
  for (int32_t i = 0; i < 4; ++i) {
    std::snprintf(cell, sizeof cell, "%s_%03d", set, 100 + i);
    a->AddFrame(cell, Seconds(100));
  }
  a->AddTagJump("Loop");
  a->ResetPlay();
}

// ---- the table ----

void MainMenuTable::Clear() {
  entry_count = top_count = sub_total = 0;
  // Empty slots hold -1 because 0 is a valid mode id; the row lookups rely on this to tell an
  // unused slot from the first entry.
  top_ids.fill(-1);
  top_label_rows.fill(-1);
  for (auto& r : sub_ids) r.fill(-1);
  for (auto& r : sub_label_rows) r.fill(-1);
  sub_counts.fill(0);
  codes.fill(-1);
  voice_numbers.fill(-1);
  for (std::string& s : help_texts) s.clear();
}

// The entry_count test matters: the unshown last row keeps its code in the array and must not be
// found.
int32_t MainMenuTable::FindEntryByCode(int32_t code) const {
  for (int32_t row = 0; row < kMainMenuRows; ++row)
    if (row < entry_count && codes[static_cast<size_t>(row)] == code) return row;
  return -1;
}

int32_t MainMenuTable::SubCount(int32_t top) const {
  return top >= 0 && top < kMainMenuTopMax ? sub_counts[static_cast<size_t>(top)] : 0;
}

// Code 203 is split into parent 2 and index 3 and reads sub_ids[2][3]. Sub-menu codes begin at
// 100, so top-level slot 0 has none of its own. A slot beyond the counts, or a negative cursor,
// gives -1.
int32_t MainMenuTable::IdAtCursor(int32_t cursor) const {
  if (cursor >= 100) {
    const int32_t t = cursor / 100, k = cursor % 100;
    if (t >= top_count || k >= SubCount(t)) return -1;
    return sub_ids[static_cast<size_t>(t)][static_cast<size_t>(k)];
  }
  return cursor >= 0 && cursor < top_count ? top_ids[static_cast<size_t>(cursor)] : -1;
}

// Rows are numbered in reading order, sub-entries included, and a sub-entry belongs to the last
// top-level row above it, whatever its code says beyond being 100 or more. Codes 0, 1, 100, 101, 2
// get ids 0 to 4: top_ids starts as 0, 1, 4 and sub_ids[1] as 2, 3. Id 4 is then dropped as the
// last row, leaving entry_count 4 and top_count 2.
MainMenuTable ReadMainMenuTable(const std::string& text, const char* file) {
  MainMenuTable t;
  const core::CCsvTable csv(text.data(), static_cast<uint32_t>(text.size()));
  int32_t rows = 0;
  int32_t sub_index = 0;
  for (int32_t row = 1; row <= kMainMenuRows; ++row) {
    const uint32_t r = static_cast<uint32_t>(row);
    const char* help = csv.GetCell(0, r);
    // A missing help cell is the normal end of the table and is not reported, unlike the misfits
    // below.
    if (help == nullptr) break;
    bool has_code = false, has_label = false, has_voice = false;
    const int32_t code = CellInt(csv, 1, r, &has_code);
    const int32_t label = CellInt(csv, 2, r, &has_label);
    const int32_t voice = CellInt(csv, 3, r, &has_voice);
    // A misfit row would index past the slots or hang a sub-entry on no
    // parent: the menu keeps the rows before it.
    const char* misfit = nullptr;
    // The presence and sign tests come first because the later ones sort the row by its code. The
    // slot limits are tested before anything is stored, so a refused row leaves no trace in the
    // table. The unshown last row needs a top-level slot too, so at most 13 of the 14 can be
    // shown.
    if (!has_code || !has_label) {
      misfit = "lacks its code or label";
    } else if (code < 0) {
      misfit = "has a negative code";
    } else if (code < 100 && t.top_count >= kMainMenuTopMax) {
      misfit = "is one top-level entry too many";
    } else if (code >= 100 && t.top_count == 0) {
      misfit = "is a sub-entry before any top-level entry";
    } else if (code >= 100 && sub_index >= kMainMenuSubMax) {
      misfit = "is one sub-entry too many";
    }
    if (misfit != nullptr) {
      std::fprintf(stderr, "%s: row %d %s; the menu ends before it\n", file, row, misfit);
      break;
    }
    const size_t id = static_cast<size_t>(rows);
    if (code < 100) {
      const size_t top = static_cast<size_t>(t.top_count);
      t.top_ids[top] = rows;
      t.top_label_rows[top] = label;
      ++t.top_count;
      // Each top-level row restarts the sub-entry index, which keeps it equal to that parent's
      // sub_counts while its rows are read.
      sub_index = 0;
    } else {
      const size_t top = static_cast<size_t>(t.top_count - 1);
      t.sub_ids[top][static_cast<size_t>(sub_index)] = rows;
      t.sub_label_rows[top][static_cast<size_t>(sub_index)] = label;
      ++t.sub_counts[top];
      ++t.sub_total;
      ++sub_index;
    }
    t.codes[id] = code;
    t.voice_numbers[id] = has_voice ? voice : -1;
    t.help_texts[id] = help;
    ++rows;
  }
  t.entry_count = rows;
  // The table's last row is read but not shown; it is a top-level row
  // whenever the table is whole, so only a top-level last row is dropped.
  if (rows > 0 && t.codes[static_cast<size_t>(rows - 1)] < 100) {
    // This also happens when reading stopped early at a misfit: the last row kept is dropped if it
    // is top-level. As the last row it has no sub-entries, so sub_counts and sub_total need no
    // change.
    --t.entry_count;
    --t.top_count;
    // TopRow checks only the array bounds, not top_count, so the freed slot has to read as empty.
    t.top_ids[static_cast<size_t>(t.top_count)] = -1;
  } else if (rows > 0) {
    std::fprintf(stderr, "%s: its last row is a sub-entry; it stays on the menu\n", file);
  }
  return t;
}

// Adding the count before the second remainder is needed because C++ gives a negative remainder
// for a negative value. Stepping up from 0 with 8 entries gives (-1 + 8) % 8 = 7, and from 200
// with 3 sub-entries it gives 202. The count tests avoid a division by zero; a parent without
// sub-entries sends the cursor back to the parent's own code.
int32_t StepMainMenuCursor(const MainMenuTable& table, int32_t cursor, int32_t step) {
  if (cursor >= 100) {
    const int32_t parent = cursor / 100;
    const int32_t count = table.SubCount(parent);
    if (count <= 0) return parent;
    const int32_t k = ((cursor % 100 + step) % count + count) % count;
    return parent * 100 + k;
  }
  if (table.top_count <= 0) return 0;
  return ((cursor + step) % table.top_count + table.top_count) % table.top_count;
}

// Sub-entry k lies k rows below its parent, so code 203 gives y = 112 + 40 x (2 + 3) = 312. Code
// 200 gives 192, the same height as its parent, code 2.
void MainMenuMarkerTarget(int32_t cursor, int32_t* x, int32_t* y) {
  *x = kMarkerX;
  *y = kCursorTop + kRowStep * (cursor / 100 + cursor % 100);
}

std::string NavigatorCutPath(const std::string& folder) {
  std::string name = folder;
  if (!name.empty() && name[0] >= 'A' && name[0] <= 'Z') name[0] = static_cast<char>(name[0] - 'A' + 'a');
  return "./grpdat/MainMenuCS/menucha/menucha_" + name + ".pat";
}

uint8_t PickSystemVoiceEntry(save::sysdata::SysSaveData& sysdata) {
  int32_t charas[kVoiceEntries];
  // Slot i holds character number i, or -1 where the character table has no such character, so
  // that the pick can tell the gaps.
  for (int32_t i = 0; i < kVoiceEntries; ++i) charas[i] = battle::BtlCharaTbl_Exists(i) ? i : -1;
  return save::sysdata::PickRandomSystemVoice(sysdata, charas, kVoiceEntries, NextMasterRandom);
}

std::string PickMainMenuNavigator(save::sysdata::SysSaveData& sysdata) {
  const uint8_t entry = PickSystemVoiceEntry(sysdata);
  std::string folder;
  battle::BtlCharaTbl_CopyName(entry, &folder);
  return folder;
}

// The number is padded to two digits: 5 ends the path in "0705".
std::string MainMenuVoicePath(const std::string& folder, int32_t number) {
  char path[160];
  std::snprintf(path, sizeof path, "se/mainmenu_se/%s/sys_010_s_07%02d", folder.c_str(), number);
  return path;
}

// ---- the voices ----

void MainMenuVoices_Release() {
  // The speaking element is stopped while it still exists; the reset below destroys it. Clearing
  // the index as well keeps a later Play or Release from taking a stale row for the current one.
  if (g_current_voice >= 0 && g_voices[static_cast<size_t>(g_current_voice)]) {
    audio::CSoundEffect_Element& v = *g_voices[static_cast<size_t>(g_current_voice)];
    v.ApplyVolume();
    v.StopAndRewind();
  }
  g_current_voice = -1;
  for (auto& v : g_voices) v.reset();
}

void MainMenuVoices_Load(const MainMenuTable& table, const std::string& folder) {
  // Released even when the folder is empty, so that voices of an earlier table can never answer
  // for the new rows.
  MainMenuVoices_Release();
  if (folder.empty()) return;
  for (int32_t row = 0; row < kMainMenuRows; ++row) {
    const int32_t number = table.voice_numbers[static_cast<size_t>(row)];
    if (number < 0) continue;
    std::unique_ptr<audio::CSoundEffect_Element> v = audio::CSoundEffect_Element::Create(&audio::SoundEffectManager());
    if (!v) continue;
    v->volume_type = kVoiceVolumeType;
    // The element goes into its slot only once its file has loaded; otherwise it is destroyed here
    // and MainMenuVoices_Has reports the row as silent.
    if (v->LoadFile(MainMenuVoicePath(folder, number))) g_voices[static_cast<size_t>(row)] = std::move(v);
  }
}

bool MainMenuVoices_Has(int32_t row) {
  return row >= 0 && row < kMainMenuRows && g_voices[static_cast<size_t>(row)] != nullptr;
}

bool MainMenuVoices_Play(int32_t row) {
  // Tested before the old voice is stopped, so moving onto a row without a voice lets the previous
  // one finish.
  if (!MainMenuVoices_Has(row)) return false;
  if (g_current_voice >= 0 && g_voices[static_cast<size_t>(g_current_voice)]) {
    audio::CSoundEffect_Element& old = *g_voices[static_cast<size_t>(g_current_voice)];
    old.ApplyVolume();
    old.StopAndRewind();
  }
  audio::CSoundEffect_Element& v = *g_voices[static_cast<size_t>(row)];
  v.ApplyVolume();
  v.Play(nullptr);
  // The index stays on this row after the voice has run out; only another Play or a release
  // changes it. Playing the same row again stops it and starts it over.
  g_current_voice = row;
  return true;
}

int32_t MainMenuVoices_Current() { return g_current_voice; }

// ---- motions ----

void MainMenuLabelMover::Start(int32_t motion) {
  state = motion == 0 ? kEntering : kLeaving;
  steps = 0;
}

void MenuMoverPart_Step(MainMenuLabelMover* m) {
  if (m->state == MainMenuLabelMover::kIdle) return;
  const bool entering = m->state == MainMenuLabelMover::kEntering;
  // The sign of speed sets the direction. Labels use 2 and enter to the right; arrows use -2, so
  // they enter to the left and leave to the right.
  m->x += entering ? m->speed : -m->speed;
  // Top-level labels have fades at 0 and keep full alpha while they slide.
  if (m->fades != 0) {
    m->alpha += entering ? kAlphaStep : -kAlphaStep;
    if (m->alpha > 255) m->alpha = 255;
    if (m->alpha < 0) m->alpha = 0;
  }
  if (++m->steps >= kMotionFrames) m->state = MainMenuLabelMover::kIdle;
}

// Fade and move have their own counters and may run together. With both at 0 the step only hands
// position and alpha to the animation, which is how BuildParts puts a new part in place.
void MenuFadePart_Step(MainMenuCursorPart* p) {
  if (p->fade_frames > 0) {
    p->alpha += p->fade;
    if (p->alpha > 255) p->alpha = 255;
    if (p->alpha < 0) p->alpha = 0;
    --p->fade_frames;
  }
  if (p->move_frames > 0) {
    p->x += p->step_x;
    p->y += p->step_y;
    // The per-frame step is a whole number that drops the remainder, so the last frame sets the
    // target itself.
    if (--p->move_frames == 0) {
      p->x = p->target_x;
      p->y = p->target_y;
    }
  }
  if (p->anime != nullptr) {
    p->anime->SetPosition(p->x, p->y);
    p->anime->colour = WithAlpha(p->alpha);
  }
}

// ---- the screen ----

CMainMenuScreen::CMainMenuScreen(int32_t& cursor, save::sysdata::SysSaveData& sysdata)
    : cursor_(cursor), sysdata_(sysdata) {
  Init();
}

CMainMenuScreen::~CMainMenuScreen() { ReleaseResources(); }

// Runs from the constructor, so creating the screen already rewrites the session's cursor and ends
// a voice left over from the previous visit. Textures and parts are not touched here.
void CMainMenuScreen::Init() {
  loaded = false;
  frame_counter = 0;
  chosen_id = -1;
  pending_dir = 3;
  sub_open = 0;
  table.Clear();
  arrow_rows = {-1, -1};
  // A visit always opens on a top-level row.
  if (cursor_ >= 100) cursor_ /= 100;
  MainMenuVoices_Release();
}

// Gives -1 for a slot out of range as well as for an empty one, so callers need only one test
// before indexing the row arrays.
int32_t CMainMenuScreen::TopRow(int32_t top) const {
  return top >= 0 && top < kMainMenuTopMax ? table.top_ids[static_cast<size_t>(top)] : -1;
}

int32_t CMainMenuScreen::SubRow(int32_t top, int32_t k) const {
  if (top < 0 || top >= kMainMenuTopMax || k < 0 || k >= kMainMenuSubMax) return -1;
  return table.sub_ids[static_cast<size_t>(top)][static_cast<size_t>(k)];
}

// Unused arrows hold -1, so without the top >= 0 test a top of -1 would match one of them.
int32_t CMainMenuScreen::ArrowOf(int32_t top) const {
  for (int32_t a = 0; a < 2; ++a)
    if (arrow_rows[static_cast<size_t>(a)] == top && top >= 0) return a;
  return -1;
}

void CMainMenuScreen::Load() {
  strip = gfx::LoadTextureFromFile(kStripTexture);
  if (strip == nullptr) std::fprintf(stderr, "main menu: %s is missing; the entries show no labels\n", kStripTexture);
  arrow = gfx::LoadTextureFromFile(kArrowTexture);
  // The table has to be read before BuildParts, which lays out one label and cursor per row.
  ReadMenuTable();
  ReadHelpText();
  BuildParts();
  // The title's music carries on into the menu when it is the same piece.
  if (audio::GetPlayingBgmNo() != kMainMenuMusic) {
    audio::StopBgmIfPlaying();
    audio::LoadBgm(kMainMenuMusic);
  }
}

void CMainMenuScreen::ReadMenuTable() {
  std::string text;
  if (!core::ReadGameFileText(kTablePath, &text)) {
    std::fprintf(stderr, "main menu: %s cannot be read; the menu has no entries\n", kTablePath);
    table.Clear();
    return;
  }
  table = ReadMainMenuTable(text, kTablePath);
}

void CMainMenuScreen::ReadHelpText() {
  // Cleared first, so a failed read leaves no guide line and DrawTexts skips it.
  guide_line.clear();
  std::string text;
  if (!core::ReadGameFileText(kHelpPath, &text)) {
    std::fprintf(stderr, "main menu: %s cannot be read; no key guide\n", kHelpPath);
    return;
  }
  const core::CCsvTable csv(text.data(), static_cast<uint32_t>(text.size()));
  if (const char* cell = csv.GetCell(0, 0)) guide_line = cell;
}

void CMainMenuScreen::BuildParts() {
  const int32_t cursor = cursor_;
  // Backgrounds.
  if (bg_data.Load(kBackgroundCut)) {
    CPaniData_Anime* bg = backgrounds.Add(&bg_data, "Mainmenu_Bg");
    AddAnimeFramesByFormat(bg, "menu_bg%03d", 0, 12, 240);
    bg->AddJump(0);
    bg->SetPrio(5);
    CPaniData_Anime* ef = backgrounds.Add(&bg_data, "BG_Effect");
    ef->AddFrame("mainmenu_bgef000", 1.0f);
    ef->AddJump(0);
    ef->SetPrio(11);
    CPaniData_Anime* list = backgrounds.Add(&bg_data, "List_BG");
    list->AddFrame("mainmenu_listbg000", 1.0f);
    list->AddJump(0);
    list->SetPrio(12);
    CPaniData_Anime* sub = backdrop.Add(&bg_data, "List_BG_Sub");
    sub->SetPrio(10);
    // Each picture is laid out round the screen's centre.
    for (size_t i = 0; i < backgrounds.Count(); ++i) {
      // The position is set after the restart because ResetPlay moves the animation back to its
      // origin.
      backgrounds.At(i)->ResetPlay();
      backgrounds.At(i)->SetPosition(kCentreX, kCentreY);
    }
    sub->SetPosition(kCentreX, kCentreY);
    // Hidden, and without frames, until SetSubMenuBackdrop gives it some and turns the view on.
    sub->SetView(0);
  } else {
    std::fprintf(stderr, "main menu: %s is missing; no backgrounds\n", kBackgroundCut);
  }
  // Entry labels.
  for (int32_t t = 0; t < table.top_count; ++t) {
    const int32_t row = TopRow(t);
    if (row < 0) continue;
    MainMenuLabelMover& m = labels[static_cast<size_t>(row)];
    m = MainMenuLabelMover{};
    m.x = kTopLabelX;
    m.y = kLabelTop + kRowStep * t;
    // The strip has two columns of 256 x 32 cells, top-level labels on the left and sub-entries on
    // the right. The table's label number picks the row: 3 reads from y 96.
    m.src_x = 0;
    m.src_y = table.top_label_rows[static_cast<size_t>(t)] * kLabelH;
    label_used[static_cast<size_t>(row)] = true;
    for (int32_t k = 0; k < table.SubCount(t); ++k) {
      const int32_t sub_row = SubRow(t, k);
      if (sub_row < 0) continue;
      MainMenuLabelMover& s = labels[static_cast<size_t>(sub_row)];
      s = MainMenuLabelMover{};
      s.x = kSubLabelX;
      // The first sub-entry stands level with its parent and the others go down from there, so a
      // sub-menu under slot 2 starts at 96 + 80 = 176.
      s.y = kLabelTop + kRowStep * (t + k);
      s.src_x = kLabelW;
      s.src_y = table.sub_label_rows[static_cast<size_t>(t)][static_cast<size_t>(k)] * kLabelH;
      // Sub-entries start invisible and need fades set, or their slide would never bring them into
      // view.
      s.alpha = 0;
      s.fades = 1;
      label_used[static_cast<size_t>(sub_row)] = true;
    }
  }
  // Cursors.
  const bool cursors_ok = cursor_data.Load(kCursorCut);
  if (!cursors_ok) std::fprintf(stderr, "main menu: %s is missing; no cursors\n", kCursorCut);
  for (int32_t t = 0; t < table.top_count && cursors_ok; ++t) {
    const int32_t row = TopRow(t);
    if (row < 0) continue;
    MainMenuCursorPart& p = cursor_parts[static_cast<size_t>(row)];
    p.anime = cursors.Add(&cursor_data, "CursorAnimeL");
    p.anime->SetPrio(15);
    p.x = kLeftCursorX;
    p.y = kCursorTop + kRowStep * t;
    if (t == cursor) {
      SetupLoopPart(p.anime, "Lcursor384_ac");
    } else {
      MenuPart_SetupStill(p.anime, "Lcursor384_na_000");
    }
    // Setting up the frames restarts the animation, so its position has to be handed over
    // afterwards.
    MenuFadePart_Step(&p);
    for (int32_t k = 0; k < table.SubCount(t); ++k) {
      const int32_t sub_row = SubRow(t, k);
      if (sub_row < 0) continue;
      MainMenuCursorPart& s = cursor_parts[static_cast<size_t>(sub_row)];
      s.anime = cursors.Add(&cursor_data, "CursorAnimeR");
      s.anime->SetPrio(15);
      MenuPart_SetupStill(s.anime, "Rcursor288_na_000");
      s.x = kRightCursorX;
      s.y = kCursorTop + kRowStep * (t + k);
      s.alpha = 0;
      MenuFadePart_Step(&s);
    }
  }
  if (cursors_ok) {
    marker.anime = cursors.Add(&cursor_data, "MoveCursorAnimeR");
    marker.anime->SetPrio(16);
    SetupLoopPart(marker.anime, "Rcursor288_ac");
    MainMenuMarkerTarget(cursor, &marker.target_x, &marker.target_y);
    marker.x = marker.target_x;
    marker.y = marker.target_y;
    marker.alpha = 0;
    MenuFadePart_Step(&marker);
  }
  // Arrows: the first two top-level rows that own a sub-menu.
  int32_t n = 0;
  // There are only two arrow slots, so a third parent would get no arrow. Arrows start fully
  // visible; the one on the cursor's row is sent out at the end of this method.
  for (int32_t t = 0; t < table.top_count && n < 2; ++t) {
    if (table.SubCount(t) <= 0) continue;
    MainMenuLabelMover& a = arrows[static_cast<size_t>(n)];
    a = MainMenuLabelMover{};
    a.x = kArrowX;
    a.y = kLabelTop + kRowStep * t;
    a.speed = -2;
    a.fades = 1;
    arrow_rows[static_cast<size_t>(n)] = t;
    ++n;
  }
  // The navigator and its voices: the system voice's character.
  navigator_folder = PickMainMenuNavigator(sysdata_);
  MainMenuVoices_Load(table, navigator_folder);
  if (!navigator_folder.empty()) {
    const std::string path = NavigatorCutPath(navigator_folder);
    if (navi_data.Load(path.c_str())) {
      CPaniData_Anime* navi = navigator.Add(&navi_data, "NaviChar00");
      AddAnimeFramesByFormat(navi, "menucha%03d", 0, 6, 180);
      navi->AddJump(0);
      navi->SetPrio(6);
      navi->ResetPlay();
      navi->SetPosition(kCentreX, kCentreY);
    } else {
      std::fprintf(stderr, "main menu: %s is missing; no navigator\n", path.c_str());
    }
  }
  // The cursor's row starts entering; its arrow starts leaving.
  if (const int32_t row = TopRow(cursor); row >= 0) labels[static_cast<size_t>(row)].Start(0);
  if (const int32_t a = ArrowOf(cursor); a >= 0) arrows[static_cast<size_t>(a)].Start(1);
}

void CMainMenuScreen::ReleaseResources() {
  if (strip != nullptr) gfx::DeleteDxTexture(strip);
  if (arrow != nullptr) gfx::DeleteDxTexture(arrow);
  strip = arrow = nullptr;
  // The animations were built on the cut data, so the managers go before the data is freed.
  backgrounds.Finalize();
  backdrop.Finalize();
  cursors.Finalize();
  navigator.Finalize();
  bg_data.FreePat();
  cursor_data.FreePat();
  navi_data.FreePat();
  // These parts hold plain pointers to animations the managers have just let go, so they must not
  // survive them.
  for (MainMenuCursorPart& p : cursor_parts) p = MainMenuCursorPart{};
  marker = MainMenuCursorPart{};
}

// Returns null when the slot has no row, as with an empty table, so the caller has to test it.
const MainMenuLabelMover* CMainMenuScreen::LookedAtLabel() const {
  const int32_t top = cursor_ >= 100 ? cursor_ % 100 : cursor_;
  const int32_t row = TopRow(top);
  return row >= 0 ? &labels[static_cast<size_t>(row)] : nullptr;
}

void CMainMenuScreen::MoveCursorMarker() {
  // The marker belongs to sub-menus; on the top level each row shows its own left cursor.
  if (sub_open == 0) return;
  MainMenuMarkerTarget(cursor_, &marker.target_x, &marker.target_y);
  marker.move_frames = kMarkerFrames;
  // Whole-number division: a marker caught at y 160 on its way and sent to 232 moves 72 / 5 = 14 a
  // frame, covers 70, and is put on the target by the last step in MenuFadePart_Step.
  marker.step_x = (marker.target_x - marker.x) / kMarkerFrames;
  marker.step_y = (marker.target_y - marker.y) / kMarkerFrames;
}

// Replaces the frames and restarts the animation, which loses its position; the next StepParts
// sets it again. Returns null when the slot is empty or the cursor pictures did not load.
scene::CPaniData_Anime* CMainMenuScreen::LeftCursor(int32_t top, bool active) {
  const int32_t row = TopRow(top);
  if (row < 0) return nullptr;
  CPaniData_Anime* a = cursor_parts[static_cast<size_t>(row)].anime;
  if (a == nullptr) return nullptr;
  if (active) {
    SetupLoopPart(a, "Lcursor384_ac");
  } else {
    MenuPart_SetupStill(a, "Lcursor384_na_000");
  }
  return a;
}

// Expects a top-level cursor, which it turns into the parent's first sub-entry, 2 into 200. Only
// the cursors and the marker are started here. The labels and the backdrop need SetRowEntries(0)
// and SetSubMenuBackdrop(0), the former after this call, since it skips the sub-entries while
// sub_open is 0.
void CMainMenuScreen::OpenSubMenu() {
  const int32_t parent = cursor_;
  sub_open = 1;
  cursor_ = parent * 100;
  LeftCursor(parent, false);
  SetRowSubCursors(0);
  // The marker starts on the first sub-entry and shows.
  MainMenuMarkerTarget(cursor_, &marker.target_x, &marker.target_y);
  marker.x = marker.target_x;
  marker.y = marker.target_y;
  marker.fade = kAlphaStep;
  marker.fade_frames = kMotionFrames;
}

void CMainMenuScreen::CloseSubMenu() {
  const int32_t parent = cursor_ / 100;
  SetRowSubCursors(1);
  // Has to run while sub_open is still 1: SetRowEntries then moves the sub-entries alone. Cleared
  // earlier, the parent's label would slide out too, although the cursor is returning to it.
  SetRowEntries(1);
  SetSubMenuBackdrop(1);
  LeftCursor(parent, true);
  marker.fade = -kAlphaStep;
  marker.fade_frames = kMotionFrames;
  sub_open = 0;
  cursor_ = parent;
  MainMenuMarkerTarget(cursor_, &marker.target_x, &marker.target_y);
  // The marker fades out on the parent's line instead of where it last stood.
  marker.x = marker.target_x;
  marker.y = marker.target_y;
}

void CMainMenuScreen::SetRowEntries(int32_t motion) {
  const int32_t top = cursor_ >= 100 ? cursor_ / 100 : cursor_;
  const int32_t row = TopRow(top);
  // The parent's label stays out while its sub-menu is open.
  if (row >= 0 && sub_open == 0) labels[static_cast<size_t>(row)].Start(motion);
  // The sub-entries show with their row's sub-menu only.
  if (sub_open == 0 && motion == 0) return;
  for (int32_t k = 0; k < table.SubCount(top); ++k) {
    const int32_t sub_row = SubRow(top, k);
    if (sub_row >= 0) labels[static_cast<size_t>(sub_row)].Start(motion);
  }
}

void CMainMenuScreen::SetRowSubCursors(int32_t motion) {
  const int32_t top = cursor_ >= 100 ? cursor_ / 100 : cursor_;
  for (int32_t k = 0; k < table.SubCount(top); ++k) {
    const int32_t sub_row = SubRow(top, k);
    if (sub_row < 0) continue;
    MainMenuCursorPart& p = cursor_parts[static_cast<size_t>(sub_row)];
    // The cursors fade in place over five frames, without the slide the labels make.
    p.fade = motion == 0 ? kAlphaStep : -kAlphaStep;
    p.fade_frames = kMotionFrames;
  }
}

void CMainMenuScreen::SetSubMenuBackdrop(int32_t motion) {
  CPaniData_Anime* sub = backdrop.FindByName("List_BG_Sub");
  // The animation does not exist when the background file failed to load.
  if (sub == nullptr) return;
  sub->ClearFrame();
  if (motion == 0) {
    AddAnimeFramesByFormat(sub, "submenu_listbg%03d", 0, 3, 3);
    // Ending with true holds the last cell, so the backdrop stays while the sub-menu is open.
    sub->AddEnd(true);
  } else {
    AddAnimeFramesByFormat(sub, "submenu_listbg%03d", 100, 2, 3);
    sub->AddEnd(false);
  }
  // A restart puts the animation back on the data's origin.
  sub->ResetPlay();
  sub->SetPosition(kCentreX, kCentreY);
  sub->SetView(1);
}

// Must be called before the cursor code changes, as it reads the row being left, and
// EnterCursorRow after it. In a sub-menu there is nothing to leave, because the one marker travels
// between the entries.
void CMainMenuScreen::LeaveCursorRow() {
  const int32_t top = cursor_;
  if (sub_open != 0) return;
  LeftCursor(top, false);
  if (const int32_t a = ArrowOf(top); a >= 0) arrows[static_cast<size_t>(a)].Start(0);
  if (const int32_t row = TopRow(top); row >= 0) labels[static_cast<size_t>(row)].Start(1);
}

void CMainMenuScreen::EnterCursorRow() {
  if (sub_open != 0) {
    MoveCursorMarker();
    return;
  }
  const int32_t top = cursor_;
  LeftCursor(top, true);
  if (const int32_t a = ArrowOf(top); a >= 0) arrows[static_cast<size_t>(a)].Start(1);
  if (const int32_t row = TopRow(top); row >= 0) labels[static_cast<size_t>(row)].Start(0);
}

// Motions are counted in calls, so this has to run once per frame; a second call would double the
// speed of every slide and fade.
void CMainMenuScreen::StepParts() {
  for (size_t row = 0; row < labels.size(); ++row)
    if (label_used[row]) MenuMoverPart_Step(&labels[row]);
  for (MainMenuLabelMover& a : arrows) MenuMoverPart_Step(&a);
  for (MainMenuCursorPart& p : cursor_parts)
    if (p.anime != nullptr) MenuFadePart_Step(&p);
  if (marker.anime != nullptr) MenuFadePart_Step(&marker);
}

void CMainMenuScreen::UpdateAnimations() {
  backgrounds.Update();
  backdrop.Update();
  cursors.Update();
  navigator.Update();
}

void CMainMenuScreen::RenderParts() {
  backgrounds.Render();
  backdrop.Render();
  cursors.Render();
  navigator.Render();
}

void CMainMenuScreen::DrawEntries() {
  for (size_t row = 0; row < labels.size(); ++row) {
    if (!label_used[row]) continue;
    const MainMenuLabelMover& m = labels[row];
    // This also skips sub-entries that have not been opened, whose alpha is 0.
    if (m.alpha <= 0 || strip == nullptr) continue;
    gfx::DrawTexQuad(nullptr, strip, m.x, m.y, kLabelW, kLabelH, m.src_x, m.src_y, kLabelW, kLabelH,
                     WithAlpha(m.alpha), 0, m.priority, 1);
  }
  for (size_t a = 0; a < arrows.size(); ++a) {
    // The row test is needed because an unused arrow keeps its default alpha of 255 and would
    // otherwise be drawn at 0, 0.
    if (arrow_rows[a] < 0 || arrow == nullptr || arrows[a].alpha <= 0) continue;
    gfx::DrawTexQuad(nullptr, arrow, arrows[a].x, arrows[a].y, kArrowSize, kArrowSize, 0, 0, kArrowSize, kArrowSize,
                     WithAlpha(arrows[a].alpha), 0, kLabelPriority, 1);
  }
}

void CMainMenuScreen::DrawTexts(bool key_guide) {
  // In a sub-menu the help is the sub-entry's; else the top-level entry's.
  const int32_t id = table.IdAtCursor(cursor_);
  // The id is -1 when the table is empty, so it is tested before it indexes the help texts.
  if (id >= 0 && !table.help_texts[static_cast<size_t>(id)].empty()) {
    DrawGlyphTextAligned(kHelpX, kHelpY, table.help_texts[static_cast<size_t>(id)].c_str(), GetGuideIconTexture(),
                         kWhite, kHelpPriority, false, 100, 100, 0);
  }
  if (key_guide && !guide_line.empty()) DrawGuideLine(kCentreX, kGuideY, 2, guide_line.c_str(), kWhite, kGuidePriority, frame_counter);
}

}  // namespace menus
