/*
 * Runs the single-player menu from picking a character to handing over to the next scene, and
 * starts a chosen story episode. One heap object, held by g_menu, is built when the scene is
 * entered with a non-zero entry code; after that SingleMenuScene_Update steps it once a frame and
 * draws it until Update returns -1. Inside, a load/fade/run/finish state wraps a page value: the
 * page picks the step method that reads the pads, and on leaving it also picks the next scene.
 * What has to outlive the menu (cursor positions, colour, episode script, light select request) is
 * written to the session, and a later entry can restore from it. SingleBattleStartScene reads the
 * episode part of that session and passes its script to the talk scene.
 */
#include "menus/single_menu_scene.h"

#include <algorithm>
#include <cstdio>

#include "audio/bgm_player.h"
#include "audio/se_manager.h"
#include "battle/battle_setup.h"
#include "battle/battle_state.h"
#include "battle/data/chara_table.h"
#include "core/battle_setting.h"
#include "core/game_file.h"
#include "core/mode_words.h"
#include "gfx/cell_texture_cache.h"
#include "gfx/draw_list.h"
#include "input/pad_input.h"
#include "menus/main_menu.h"
#include "menus/main_menu_screen.h"
#include "menus/vs_record_text.h"
#include "options/option_pages.h"
#include "options/options_scene.h"
#include "platform/input_devices.h"
#include "save/player_result.h"
#include "save/sys_save_data.h"
#include "scene/color_fade.h"
#include "scene/glyph_draw.h"
#include "scene/glyph_measure.h"
#include "scene/now_loading.h"
#include "scene/scene_control.h"
#include "scene/scene_procedures.h"
#include "scene/select_cursor.h"
#include "scene/sys_window.h"
#include "screens/setting_screens.h"
#include "talk/talk.h"
#include "tutorial/lesson_results.h"
#include "tutorial/tutorial_manager.h"
#include "tutorial/tutorial_menu_lesson.h"

using namespace scene;

namespace menus {


namespace {

constexpr const char* kSmTextPath = "System/str_jp/SingleModeText.csv";
constexpr const char* kSmEpisodePath = "System/str_jp/SingleModeMemoryEpisode.csv";
constexpr const char* kSmUnlockPath = "System/str_jp/CharaUnlockCondition.csv";
constexpr const char* kSmLayoutPath = "System/str_jp/SingleMenuCSText.csv";
constexpr const char* kSmScreenCut = "./grpdat/singleplay/single00.pat";
constexpr const char* kSmBandTexture = "./grpdat/singleplay/single_list00";

constexpr int32_t kSmFadeFrames = 12;
constexpr int32_t kSmMenuMusic = 40;
// The lesson launcher's draw priority over the menu.
constexpr int32_t kSmLessonPriority = 999;
constexpr int32_t kSmSeCursor = 150, kSmSeOpen = 151, kSmSeColour = 152, kSmSeDecide = 156, kSmSeCancel = 143;
// The direction byte is laid out like a numeric keypad. Any other value, 0 included, matches none
// of these and moves nothing.
constexpr int32_t kSmDirUp = 8, kSmDirDown = 2, kSmDirLeft = 4, kSmDirRight = 6;
constexpr int32_t kSmGridColumns = 4;
constexpr int32_t kSmOptionArcade = options::kOptionPageArcade, kSmOptionSingle = options::kOptionPageSingle,
                  kSmOptionValue = 50;
// Entry code bits tested in SingleMenuScene_Update: 0x10 opens the menu on the mode rows, 0x100 on
// the episode list. Both make the menu restore itself from the session's memory; a non-zero code
// with neither bit starts fresh on the menu's default page.
constexpr int32_t kSmEntryFromGame = 0x10, kSmEntryFromEpisode = 0x100;
constexpr uint32_t kSmWhite = 0xFFFFFFFFu;
// Profile byte sets: whether score attack and survival were played, and
// the favourite colour.
constexpr int32_t kSmScorePlayedSet = 0, kSmSurvivalPlayedSet = 2;
// The character whose first clear record becomes the gate word in BuildEpisodeList, whichever
// character's episodes are listed.
constexpr int32_t kSmEpisodeGateChara = 6;

// Owns the one live menu. It is null between visits, so callers of SingleMenu_Current have to
// expect null.
CSingleMenu* g_menu = nullptr;

void SmSe(int32_t n) { audio::SoundEffectManager().PlayNormal(n); }

// The alpha is clamped because the transitions step it in plain integers and may pass either end.
// SmAlpha(300, 0xFFE800) gives 0xFFFFE800, and SmAlpha(-5, 0xFFE800) gives 0x00FFE800; without the
// clamp the shift would spill or wrap.
uint32_t SmAlpha(int32_t a, uint32_t rgb) {
  const uint32_t v = static_cast<uint32_t>(a < 0 ? 0 : a > 255 ? 255 : a);
  return v << 24 | (rgb & 0xFFFFFFu);
}

// The text is measured and drawn with the same 100, 100 scale; change one without the other and
// the line is no longer centred on x.
void SmCentred(int32_t x, int32_t y, const char* text, uint32_t colour, int32_t priority, bool outline) {
  const int32_t w = static_cast<int32_t>(MeasureGlyphText(text, 100, 100, 0));
  DrawGlyphTextAligned(x - w / 2, y, text, GetGuideIconTexture(), colour, priority, outline, 100, 100, 0);
}

// On failure the string is emptied, since LoadTables passes the same string for each table: left
// alone, it would still hold the previous file and be parsed as the wrong table.
bool SmReadTable(const char* path, std::string* text) {
  if (core::ReadGameFileText(path, text)) return true;
  std::fprintf(stderr, "single-player menu: %s cannot be read; its table is empty\n", path);
  text->clear();
  return false;
}

// 0xFF is folded into 0, so callers have just one "no direction" value to think of.
uint8_t SmDir(const input::CPadSnapshot& snap) {
  const uint8_t d = input::DirByte(snap.dir, 1);
  return d == 0xFF ? 0 : d;
}

// Tests the pushed bit alone; other bits set in the same button entry do not count.
bool SmPushed(const input::CPadSnapshot& snap, int32_t button) {
  return (snap.buttons[button] & input::kPadPushed) != 0;
}

// The menu belongs to the player who chose single play: side 0's pad. With
// no pad known (the choice came from the mouse) every pad answers, so the
// menu never waits for a pad nobody holds.
void SmReadPads(input::CPadSnapshot* snap) {
  const int32_t pad = input::GetPlayerPad(0);
  if (pad >= 0 && pad < input::kPadCount) {
    snap->ReadPad(pad, input::CurrentInputLockLevel());
  } else {
    snap->ReadAllPads();
  }
}

// The grid's key for the keyboard settings.
constexpr int32_t kSmKeyboardSettingsKey = 73;
// With no keyboard device the key reads as not pushed.
bool SmKeyPushed(int32_t code) {
  const vrk::KeyboardDevice* k = vrk::InputDeviceManager::Instance().GetKeyboard();
  return k != nullptr && k->IsPushed(code);
}

// The band of each mode slides in from the left: its rest x.
constexpr int32_t kSmBandStartX = -270, kSmBandRestX = 130, kSmBandTop = 136, kSmRowStep = 50;
// The band texture is a column of pictures of this size, one under the other; DrawModeRows picks
// one by multiplying its number by the height.
constexpr int32_t kSmBandW = 256, kSmBandH = 32;
// The mode rows' cursor parts: each stands 130 pixels left of its band and
// 16 lower (x -400 sliding in to 0, y 152 + 50 a row), behind the bands.
constexpr const char* kSmCursorCut = "./grpdat/System/cursor_ef00.pat";
constexpr int32_t kSmCursorFromBand = 130, kSmCursorTop = 152, kSmCursorPriority = 15;
constexpr const char* kSmCursorSet = "Lcursor480_ac";
constexpr const char* kSmCursorDim = "Lcursor480_ac_203";
// The decide flash: four cells of 20 frames over the chosen row.
constexpr int32_t kSmFlashCells = 4, kSmFlashFrames = 20, kSmFlashPriority = 16;

}  // namespace

// ---- the episode list ----

void CSingleEpisodeList::Reset() {
  // The items are not cleared here: BuildEpisodeList empties them before it fills the list, and
  // Update empties them once the list has faded out.
  state = 0;
  decided = 0;
  alpha = 0.0f;
  row = scroll = 0;
  rule_chara = title_chara = -1;
}

void CSingleEpisodeList::CursorUp() {
  // The cursor moves in state 2 alone, when the list is fully shown. The pair row and scroll means
  // place on screen and first item shown, so the item under the cursor is row + scroll.
  if (state != 2) return;
  EpisodeCursorUp(Count(), &row, &scroll);
  SmSe(kSmSeCursor);
}

void CSingleEpisodeList::CursorDown() {
  if (state != 2) return;
  EpisodeCursorDown(Count(), &row, &scroll);
  SmSe(kSmSeCursor);
}

// Starts the fade-out and keeps the answer. StepEpisodes reads it when state 4 is reached: 1
// starts the episode, 0 goes back to the option page.
void CSingleEpisodeList::Close(int32_t decided_flag) {
  decided = decided_flag;
  state = 3;
}

// State 1 fades in, 2 takes input, 3 fades out and 4 is finished; a fade takes about ten updates
// at 0.1 each. States 0, 2 and 4 do not advance by themselves: opening, closing and rebuilding the
// list move them on.
void CSingleEpisodeList::Update() {
  if (state == 1) {
    alpha += 0.1f;
    if (alpha > 1.0f) {
      alpha = 1.0f;
      state = 2;
    }
  } else if (state == 3) {
    alpha -= 0.1f;
    if (alpha < 0.0f) {
      alpha = 0.0f;
      // The items are gone from here on, so whatever the chosen episode needs must already be
      // copied out. StepEpisodes does that before it calls Close.
      items.clear();
      state = 4;
    }
  }
  cursor.Update();
}

// ---- the light select hand-over ----

SceneChange SingleMenu_StartLightSelect(scene::SingleMenuSession& session, const CSingleMenu* menu, int32_t chara,
                                        int32_t kind) {
  // The side follows the active player, but falls back to side 0 when that side has no pad. With
  // active player 1 and a pad lookup of -1, the request goes out with side 0 and controller 0.
  int32_t side = core::g_BtlSceneWords.active_player != 0 ? 1 : 0;
  const int32_t controller = input::GetPlayerPad(side);
  if (controller < 0) side = 0;
  SingleMenuLightSelectRequest& r = session.light_select;
  // The request is reset to its defaults first, so no field of an earlier hand-over is carried
  // along.
  r = SingleMenuLightSelectRequest{};
  r.pending = 1;
  r.side = side;
  r.chara = chara;
  // The live menu's colour is preferred and the remembered one serves when no menu is passed. The
  // menu is read here, so callers must delete it after this call, not before.
  r.colour = menu != nullptr ? menu->colour : session.memory.colour;
  r.controller = controller < 0 ? 0 : controller;
  r.kind = kind;
  return SceneChange::Enter(scene_no::kLightCharaSelect);
}

// ---- the menu object ----

CSingleMenu::CSingleMenu(scene::SingleMenuSession& session, save::sysdata::SysSaveData& sysdata,
                         tutorial::LessonStagePanel* stage_panel, tutorial::MessageTextOps& lesson_text,
                         SingleVoiceLoader voice_loader)
    : voice(voice_loader), session_(session), sysdata_(sysdata), stage_panel_(stage_panel), lesson_text_(lesson_text) {
  grid = ListSingleMenuCharas();
  // Slot 0 holds the character under the cursor, or -1 for an empty grid. Slot 1 holds the row
  // class MoveCursor works out, and slot 2 is non-zero while the mode layout is up, which DrawGrid
  // uses to move the portrait aside.
  cursor_block[0] = grid.empty() ? -1 : grid.front();
  cursor_block[1] = 0;
  StepMover5_Init(&band, 0, 134, 0, 134);
  row_x.fill(kSmBandStartX);
  row_alpha.fill(0);
}

CSingleMenu::~CSingleMenu() { Release(); }

// Pointers and the option flag are cleared as they are released, so a direct call followed by the
// destructor does not free them a second time.
void CSingleMenu::Release() {
  voice.Release();
  if (band_texture != nullptr) gfx::DeleteDxTexture(band_texture);
  band_texture = nullptr;
  if (pad_settings != nullptr) pad_settings->Release();
  pad_settings.reset();
  if (keyboard_settings != nullptr) keyboard_settings->Release();
  keyboard_settings.reset();
  // The option pages are reached through static calls and not owned by this object, so they are
  // released here only if this menu still has them open.
  if (option_open != 0) options::COptionCS::Release();
  option_open = 0;
  screen.Finalize();
  faces.Finalize();
  level_panel.Finalize();
  episode_list.cursor.Finalize();
  mode_cursors.Finalize();
  // The mode cursor parts were built on this pattern data, so they are finalized before it is
  // freed.
  cursor_data.FreePat();
  highlighted_row = -1;
}

// A table that cannot be read does not stop the menu: it is parsed from an empty string, and users
// of the texts check each row for null before showing it. The tables have to be loaded before
// RestoreFromMemory or BuildRecordLines, which read them.
void CSingleMenu::LoadTables() {
  std::string text;
  SmReadTable(kSmTextPath, &text);
  texts = ReadSingleMenuTexts(text);
  SmReadTable(kSmEpisodePath, &text);
  episodes = ReadEpisodeTable(text);
  SmReadTable(kSmUnlockPath, &text);
  unlock = ReadUnlockConditions(text);
  SmReadTable(kSmLayoutPath, &text);
  layout = ReadSingleModeLayout(text, kSmLayoutPath);
}

// Missing pictures are reported and left out rather than treated as fatal. The band texture and
// the cursor parts come before the screen's pattern file, because a failure of that file returns
// early and the mode rows can still be drawn without it.
void CSingleMenu::LoadPictures() {
  band_texture = gfx::LoadTextureFromFile(kSmBandTexture);
  if (band_texture == nullptr) std::fprintf(stderr, "single-player menu: %s is missing; the modes show no bands\n", kSmBandTexture);
  if (cursor_data.Load(kSmCursorCut)) {
    // The order of adding matters: indices 0 to kSingleModeRows - 1 are the rows' cursors, and the
    // flash comes straight after at index kSingleModeRows. StepModes and StepModeCursors find the
    // parts by these indices.
    for (int32_t m = 0; m < kSingleModeRows; ++m) {
      CPaniData_Anime* part = mode_cursors.Add(&cursor_data, "CursorAnimeL");
      MenuPart_SetupStill(part, kSmCursorDim);
      part->SetPrio(kSmCursorPriority);
      part->SetView(0);
    }
    CPaniData_Anime* flash = mode_cursors.Add(&cursor_data, "Cursor_Effect");
    AddAnimeFramesByFormat(flash, "Lcursor_ketteief_%03d", 0, kSmFlashCells, kSmFlashFrames);
    flash->AddEnd(false);
    flash->SetPrio(kSmFlashPriority);
    flash->SetView(0);
  } else {
    std::fprintf(stderr, "single-player menu: %s is missing; the modes show no cursor\n", kSmCursorCut);
  }
  if (!screen_data.Load(kSmScreenCut)) {
    std::fprintf(stderr, "single-player menu: %s is missing; the screen shows no pictures\n", kSmScreenCut);
    return;
  }
  // The priorities set the layers: background 10, info panel 12, portraits 13, icons 14, grid
  // cursor 16, mode band 20. The part names are keys that DrawGrid looks up, so a renamed part
  // must be renamed there too.
  CPaniData_Anime* bg = screen.Add(&screen_data, "Single_Bg");
  AddAnimeFramesByFormat(bg, "csel_bg%03d", 100, 12, 300);
  bg->AddJump(0);
  bg->SetPrio(10);
  CPaniData_Anime* info = screen.Add(&screen_data, "Single_Info");
  info->AddFrame("sp_info000", 1.0f);
  info->AddJump(0);
  info->SetPrio(12);
  CPaniData_Anime* band_part = screen.Add(&screen_data, "Mode_CursorBand");
  AddAnimeFramesByFormat(band_part, "mode_cursor%03d", 100, 2, 20);
  band_part->AddJump(0);
  band_part->SetPrio(20);
  // Part names carry the grid position and cells carry the character number. If position 3 holds
  // character 12, the icon part is CharaIcon_3 and its cell is sp_icon012. DrawGrid searches by
  // position, so the grid must not be reordered after this.
  for (size_t i = 0; i < grid.size(); ++i) {
    char name[32], cell[32];
    std::snprintf(name, sizeof name, "CharaIcon_%d", static_cast<int>(i));
    std::snprintf(cell, sizeof cell, "sp_icon%03d", static_cast<int>(grid[i]));
    CPaniData_Anime* icon = screen.Add(&screen_data, name);
    icon->AddFrame(cell, 1.0f);
    icon->AddJump(0);
    icon->SetPrio(14);
    std::snprintf(name, sizeof name, "Sinface_%d", static_cast<int>(i));
    std::snprintf(cell, sizeof cell, "face_sp%03d", static_cast<int>(grid[i]));
    CPaniData_Anime* face = faces.Add(&screen_data, name);
    face->AddFrame(cell, 1.0f);
    face->AddJump(0);
    face->SetPrio(13);
  }
  // The episode list's header: each cell one frame, then it stands.
  CPaniData_Anime* light = level_panel.Add(&screen_data, "Single_LevelLight");
  light->AddFrame("level_head000", 1.0f / 60.0f);
  light->AddEnd(true);
  light->SetPosition(640, 206);
  CPaniData_Anime* head = level_panel.Add(&screen_data, "Single_LevelHead");
  head->AddFrame("level_head001", 1.0f / 60.0f);
  head->AddEnd(true);
  head->SetPrio(50);
  head->SetPosition(640, 300);
  for (size_t i = 0; i < level_panel.Count(); ++i) level_panel.At(i)->ResetPlay();
  CPaniData_Anime* cursor = screen.Add(&screen_data, "Single_Cursor");
  AddAnimeFramesByFormat(cursor, "cursor_0_1p_%03d", 0, 2, 30);
  cursor->AddJump(0);
  cursor->SetPrio(16);
  // Runs after the last part is added to the screen set; a part added below this loop would be
  // neither reset nor centred. Icons, grid cursor and mode band get their real places in DrawGrid,
  // while the background and info panel stay at the centre.
  for (size_t i = 0; i < screen.Count(); ++i) {
    screen.At(i)->ResetPlay();
    screen.At(i)->SetPosition(640, 360);
  }
  for (size_t i = 0; i < faces.Count(); ++i) {
    faces.At(i)->ResetPlay();
    faces.At(i)->SetPosition(640, 360);
  }
  // Set last, so that the early return above leaves it unset and Update and Draw skip the picture
  // sets.
  pictures = true;
}

// The character under the cursor, -1 with an empty grid. It differs from menu_chara, which changes
// when a choice is confirmed or restored and is what the modes, records and episodes work with.
int32_t CSingleMenu::CursorChara() const { return cursor_block[0]; }

// Arcade's line is not shown for a secret still closed: it cannot be
// played.
const char* CSingleMenu::ModeText() const {
  if (mode_cursor == 0 && !SingleMenu_IsSecretOpen(CursorChara())) return nullptr;
  // The modes' lines start at row 1 of the text table: mode 0 reads row 1 and mode 4 reads row 5.
  return texts.Get(mode_cursor + 1);
}

// Locked colours are in the list too, so the player can step onto them; the lock is looked at when
// the colour is decided.
std::vector<int32_t> CSingleMenu::ColourList() const {
  std::vector<int32_t> list;
  for (int32_t c = 0; c < kColourCount; ++c) list.push_back(c);
  return list;
}

int32_t CSingleMenu::FavouriteColour(int32_t chara) const {
  // Random and "no character" have no entry to look up and get colour 0, as does a stored colour
  // beyond the known range.
  if (chara == kRandomChara || chara < 0) return 0;
  const int32_t c = ::PlayerResult_GetLocal().FavouriteColour(chara);
  return c < kColourCount ? c : 0;
}

// Directions are 0 up, 1 down, 2 left, anything else right. Up and down stop at the edge, left and
// right wrap through the whole grid. With ten characters in four columns, up from 8 lands on 4,
// down from 7 stays (11 is past the end), and left from 0 lands on 9.
void CSingleMenu::MoveCursor(int32_t direction) {
  const int32_t n = static_cast<int32_t>(grid.size());
  if (n == 0) return;
  // A cursor character that is not on the grid counts as position 0, so the next move starts from
  // there.
  int32_t at = 0;
  for (int32_t i = 0; i < n; ++i)
    if (grid[static_cast<size_t>(i)] == cursor_block[0]) at = i;
  int32_t next = at;
  switch (direction) {
    case 0: next = at - kSmGridColumns >= 0 ? at - kSmGridColumns : at; break;
    case 1: next = at + kSmGridColumns < n ? at + kSmGridColumns : at; break;
    case 2: next = (at + n - 1) % n; break;
    default: next = (at + 1) % n; break;
  }
  cursor_block[0] = grid[static_cast<size_t>(next)];
  cursor_block[1] = SingleMenuRowClass(next, n);
}

// Called when the closing fade has ended, just before Update returns -1, because the scene
// procedure then deletes the menu. It is const for the menu but writes through the session
// reference.
void CSingleMenu::StoreMemory() const {
  SingleMenuMemoryRecord& m = session_.memory;
  m.side = core::g_BtlSceneWords.active_player != 0 ? 1 : 0;
  m.mode_cursor = mode_cursor;
  m.character = menu_chara;
  m.colour = colour;
  m.screen_cursor = cursor_block;
  // Uses the side stored just above; on the way back the scene procedure gives this pad to the
  // same side again.
  m.controller = input::GetPlayerPad(m.side);
  m.episode_row = episode_list.row;
  m.episode_scroll = episode_list.scroll;
}

// Puts the menu straight into the finished mode layout: rows at rest, panel opaque, band on its
// target and no transition running. It is the end state that ChangeToModeLayout and StepTransition
// otherwise reach step by step, so a change to one needs the matching change here.
void CSingleMenu::RestoreFromMemory() {
  const SingleMenuMemoryRecord& m = session_.memory;
  // A remembered mode outside the known range falls back to the first one, since it is used as an
  // index.
  mode_cursor = m.mode_cursor >= 0 && m.mode_cursor < kSingleModeCount ? m.mode_cursor : 0;
  menu_chara = m.character;
  colour = m.colour;
  colour_chara = m.character;
  // A remembered character that is no longer on the grid leaves the
  // cursor where it is.
  for (int32_t c : grid)
    if (c == m.screen_cursor[0]) cursor_block = m.screen_cursor;
  // A confirmed character that is unset or no longer on the grid is replaced by the one under the
  // cursor. This comes after the cursor is restored and before the record lines are built for the
  // result.
  if (menu_chara < 0 || std::find(grid.begin(), grid.end(), menu_chara) == grid.end()) menu_chara = CursorChara();
  episode_list.row = m.episode_row;
  episode_list.scroll = m.episode_scroll;
  cursor_block[2] = 1;
  BuildRecordLines(menu_chara);
  for (int32_t r = 0; r < kSingleModeRows; ++r) {
    row_x[static_cast<size_t>(r)] = kSmBandRestX;
    // Rows without a line in the layout are set opaque as well; DrawModeRows and StepModeCursors
    // hide them by checking against tops_read.
    row_alpha[static_cast<size_t>(r)] = 255;
  }
  panel_alpha = 255;
  StepMover5_Init(&band, 0, 152, 0, 152);
  transition = kSingleIdle;
}

// Fills the five value lines that DrawRecords pairs with text rows 39 to 43. It must run again
// whenever menu_chara changes, since the lines are stored and not worked out while drawing.
void CSingleMenu::BuildRecordLines(int32_t chara) {
  const ::CPlayerResult& p = ::PlayerResult_GetLocal();
  const save::sysdata::CharaProgress* progress = save::sysdata::Chara(chara);
  // Row 36 is for a character with a non-zero first clear record, row 35 for one without it or
  // without a progress entry.
  const int32_t label = progress != nullptr && progress->clear_record[0] != 0 ? 36 : 35;
  const auto text = [&](int32_t row) { return std::string(texts.Get(row) != nullptr ? texts.Get(row) : ""); };
  record_lines[0] = text(label);
  // Characters outside 0 to 39, such as -1, are not looked up in the profile and count as zero.
  const uint64_t score = chara >= 0 && chara < 40 ? p.BestScore(chara) : 0;
  const bool score_played = chara >= 0 && chara < 40 && p.CharaByte(kSmScorePlayedSet, chara) != 0;
  // A best score of zero is ambiguous, so the played byte settles it: played shows the number 0,
  // not played shows dashes. The survival line below passes its own played byte on for the same
  // reason.
  record_lines[1] = text(37) + " " + (score != 0 || score_played ? FormatThousands(score) : std::string("----"));
  const int32_t time = chara >= 0 && chara < 40 ? static_cast<int32_t>(p.BestTime(chara)) : 0;
  record_lines[2] = text(37) + " " + FormatBestTime(time);
  const int32_t wins = chara >= 0 && chara < 40 ? static_cast<int32_t>(p.BestCount(chara)) : 0;
  const bool survival_played = chara >= 0 && chara < 40 && p.CharaByte(kSmSurvivalPlayedSet, chara) != 0;
  record_lines[3] = text(37) + " " + FormatMostWins(wins, survival_played, VsText("EN_WIN"), VsText("EN_WINS"));
  const tutorial::CTutorialManager& lessons = tutorial::TutorialManager();
  // Guards the lesson count array, which has kProgressCharaCount usable entries; other characters
  // pass a count of 0.
  const bool counted = chara >= 0 && chara < tutorial::kProgressCharaCount;
  record_lines[4] = FormatLessonCompletion(chara, tutorial::TutorialProgress_GetCleared(lessons, chara),
                                           counted ? lessons.charaLessonCount[chara] : 0);
}

// Starts the way from the grid to the modes. The page stays on the grid until StepTransition has
// faded the icons, and StepGrid ignores input meanwhile because the transition is not idle.
// menu_chara must be set beforehand, as the record lines are built for it.
void CSingleMenu::ChangeToModeLayout() {
  cursor_block[2] = 1;
  cursor_block[3] = 1;
  BuildRecordLines(menu_chara);
  StepMover5_SetTarget(&band, 0, 152);
  transition = kSingleToModes;
  transition_frames = 0;
}

// Starts the way back. The page is not touched here; back_to_grid in StepModes sets it at once, so
// the rows fade out while the grid page is already current.
void CSingleMenu::ChangeToCharaLayout() {
  transition = kSingleRowsOut;
  transition_frames = 0;
  cursor_block[2] = 0;
}

// Two chains run here, one step per frame. To the modes: 46 frames of waiting and icon fade, then
// 10 of rows sliding in, 56 in all. To the grid: 5 frames of rows fading out, then 10 of icons
// fading in. The frame counter restarts at each stage, so its limits are local to the stage.
void CSingleMenu::StepTransition() {
  switch (transition) {
    case kSingleToModes:
      ++transition_frames;
      if (transition_frames <= 36) break;
      // The icons fade out over ten frames, then the rows come.
      icon_alpha -= 0x19;
      if (transition_frames < 46) break;
      // Ten steps of 25 take off 250 of 255, so the last 5 are cleared outright.
      icon_alpha = 0;
      page = kSinglePageModes;
      for (int32_t r = 0; r < kSingleModeRows; ++r) {
        row_x[static_cast<size_t>(r)] = kSmBandStartX;
        // Rows the layout table has no line for stay at alpha 0 and never show.
        row_alpha[static_cast<size_t>(r)] = r < layout.tops_read ? 255 : 0;
      }
      transition = kSingleRowsIn;
      transition_frames = 0;
      break;
    case kSingleRowsIn:
      ++transition_frames;
      // Ten frames of 40 pixels make 400, exactly the way from -270 to the rest place at 130. The
      // step, the frame limit and the two positions must be changed together.
      for (int32_t& x : row_x) x += 40;
      // Nine steps of 25 reach 225, and the tenth frame sets 255 directly.
      panel_alpha = transition_frames >= 10 ? 255 : panel_alpha + 25;
      StepMover5_Step(&band);
      if (transition_frames >= 10) {
        transition = kSingleIdle;
        transition_frames = 0;
      }
      break;
    case kSingleRowsOut:
      ++transition_frames;
      // 51 is a fifth of 255, so an opaque row is gone in exactly five frames; rows already at 0
      // are held there.
      for (int32_t& a : row_alpha) a = a - 51 < 0 ? 0 : a - 51;
      panel_alpha = transition_frames >= 5 ? 0 : panel_alpha - 51;
      if (transition_frames >= 5) {
        // The rows go back to their starting place after they have become invisible, so the jump
        // is not seen.
        row_x.fill(kSmBandStartX);
        row_alpha.fill(0);
        transition = kSingleIconsIn;
        transition_frames = 0;
      }
      break;
    case kSingleIconsIn:
      ++transition_frames;
      icon_alpha += 0x19;
      if (transition_frames >= 10) {
        icon_alpha = 255;
        transition = kSingleIdle;
        transition_frames = 0;
      }
      break;
    default: break;
  }
}

// Begins leaving but keeps the page, because SingleMenuScene_Update chooses the next scene by the
// page that was current at the end.
void CSingleMenu::FinishPage() {
  voice.Cancel();
  ScreenFade_SetBlack();
  StartColorFade(kSmFadeFrames);
  state = kSingleStateFinish;
}

// Returns 0 while the menu goes on and -1 once the closing fade is over. Loading, the set-up after
// it and the opening fade each get their own state, so the pages read no input until the fade-in
// has finished.
int32_t CSingleMenu::Update() {
  int32_t result = 0;
  switch (state) {
    case kSingleStateLoad:
      voice.StartThread();
      LoadTables();
      LoadPictures();
      state = kSingleStateLoaded;
      break;
    case kSingleStateLoaded:
      loaded = true;
      ready = 1;
      // Music that is already the menu's keeps playing without a restart when the player comes
      // back.
      if (audio::GetPlayingBgmNo() != kSmMenuMusic) {
        audio::StopBgmIfPlaying();
        if (audio::LoadBgm(kSmMenuMusic)) audio::StartBgm();
      }
      ScreenFade_SetBlack();
      StartColorFadeFrom(kSmFadeFrames);
      if (page == kSinglePageGrid) voice.Request(CursorChara());
      // Restoring comes before the episode list is built, since the list is made for menu_chara.
      if (page == kSinglePageModes || page == kSinglePageEpisodes) RestoreFromMemory();
      if (page == kSinglePageEpisodes) {
        // The option page is opened under the episode list even though the player did not come
        // through it: the list is drawn over it, and cancelling the list returns to it.
        options::COptionCS::Init(kSmOptionArcade, kSmOptionValue, sysdata_);
        option_open = 1;
        BuildEpisodeList();
        episode_list.row = session_.memory.episode_row;
        episode_list.scroll = session_.memory.episode_scroll;
      }
      state = kSingleStateFadeIn;
      break;
    case kSingleStateFadeIn:
      if (UpdateColorFade() == 0) state = kSingleStateRun;
      break;
    case kSingleStateRun:
      switch (page) {
        case kSinglePageGrid: result = StepGrid(); break;
        case kSinglePageModes: result = StepModes(); break;
        case kSinglePageSettings: result = StepSettings(); break;
        case kSinglePageColour: result = StepColour(); break;
        case kSinglePageOption: result = StepOption(); break;
        case kSinglePageEpisodes: result = StepEpisodes(); break;
        case kSinglePageLessons: result = StepLessons(); break;
        default: break;
      }
      // A page's -1 means "leave". It is turned into a fade and a result of 0, so the scene
      // procedure keeps drawing until the screen has closed.
      if (result == -1) {
        FinishPage();
        result = 0;
      }
      break;
    case kSingleStateFinish:
      if (UpdateColorFade() == 0) {
        StoreMemory();
        result = -1;
      }
      break;
    default: break;
  }
  // Relies on the order of the state values: the two loading states are below the fade-in state.
  // Animations and transitions also run during both fades, so nothing stands still while the
  // screen opens or closes.
  if (state >= kSingleStateFadeIn) {
    StepTransition();
    if (decide_effect_frames > 0) --decide_effect_frames;
    StepModeCursors();
    // The name lookup is given no buffer to fill; its result alone decides whether the voice is
    // updated, so a cursor on something without a name does not drive it.
    if (::battle::BtlCharaTbl_CopyName(CursorChara(), nullptr)) voice.Update();
    ++frame_counter;
    if (pictures) {
      screen.Update();
      faces.Update();
      level_panel.Update();
    }
    mode_cursors.Update();
  }
  return result;
}

// A direction is handled first and ends the step, so a button pushed on the same frame as a move
// has no effect. The value -1 for the move means that no direction is held.
int32_t CSingleMenu::StepGrid() {
  input::CPadSnapshot snap;
  SmReadPads(&snap);
  if (transition != kSingleIdle) return 0;
  const uint8_t dir = SmDir(snap);
  int32_t move = -1;
  if (dir == kSmDirUp) move = 0;
  if (dir == kSmDirDown) move = 1;
  if (dir == kSmDirLeft) move = 2;
  if (dir == kSmDirRight) move = 3;
  if (move >= 0) {
    const int32_t before = CursorChara();
    MoveCursor(move);
    // Up or down at the edge leaves the cursor where it was, and then there is neither a sound nor
    // a new voice request.
    if (CursorChara() != before) {
      voice.Request(CursorChara());
      SmSe(kSmSeCursor);
    }
    return 0;
  }
  if (SmKeyPushed(kSmKeyboardSettingsKey)) {
    // The keyboard players' keys, over the grid.
    if (keyboard_settings == nullptr) {
      keyboard_settings = std::make_unique<screens::CKeyboardSetCS>(sysdata_);
      keyboard_settings->InitPageOptions();
      keyboard_settings->StartLoad();
      SmSe(kSmSeOpen);
    }
    page = kSinglePageSettings;
  } else if (SmPushed(snap, input::kPadFaceY)) {
    // The pad settings of the side's controller, over the grid.
    if (pad_settings == nullptr) {
      pad_settings = std::make_unique<screens::CPadSetCS>(sysdata_);
      const int32_t controller = input::GetPlayerPad(0);
      // Slot 0 gets the player's pad and slot 1 is marked empty with -1. With no pad known neither
      // slot is set before the screen loads.
      if (controller >= 0) {
        pad_settings->SetPlayerConfig(0, controller);
        pad_settings->SetPlayerConfig(1, -1);
      }
      pad_settings->StartLoad();
      SmSe(kSmSeOpen);
    }
    page = kSinglePageSettings;
    return 0;
  }
  if (SmPushed(snap, input::kPadStart) && CursorChara() >= 0) {
    // The colour page starts from the character's favourite. colour_opened keeps the value that a
    // cancel puts back.
    colour = FavouriteColour(CursorChara());
    colour_chara = CursorChara();
    colour_opened = colour;
    palette_row = 0;
    SmSe(kSmSeOpen);
    page = kSinglePageColour;
    return 0;
  }
  if (snap.IsDecidePushed(1) && ready == 1 && CursorChara() >= 0) {
    menu_chara = CursorChara();
    mode_kind = 0;
    // A colour picked on the colour page belongs to colour_chara. If that is still the character
    // being confirmed, the pick is kept; after moving to another character, that one's favourite
    // replaces it.
    if (colour_chara != menu_chara) colour = FavouriteColour(menu_chara);
    colour_chara = menu_chara;
    // The running voice is stopped before the decide voice is requested, and menu_chara is already
    // set, because the layout change below builds the record lines for it.
    voice.StopAll();
    voice.RequestDecide(menu_chara);
    ChangeToModeLayout();
    SmSe(kSmSeDecide);
    return 0;
  }
  if (snap.IsCancelPushed(1)) {
    SmSe(kSmSeCancel);
    // Leaves with the grid page still current, which the scene procedure turns into a return to
    // the main menu.
    return -1;
  }
  return 0;
}

int32_t CSingleMenu::StepModes() {
  input::CPadSnapshot snap;
  SmReadPads(&snap);
  if (transition != kSingleIdle) return 0;
  const uint8_t dir = SmDir(snap);
  if (dir == kSmDirUp || dir == kSmDirDown) {
    // Adding the count before subtracting one keeps the remainder from going negative, so up from
    // mode 0 lands on the last mode.
    mode_cursor = dir == kSmDirUp ? (mode_cursor + kSingleModeCount - 1) % kSingleModeCount
                                : (mode_cursor + 1) % kSingleModeCount;
    SmSe(kSmSeCursor);
    return 0;
  }
  const auto back_to_grid = [&]() {
    ChangeToCharaLayout();
    // The next character's episode list is to start at its top and not at the place left in this
    // one's.
    episode_list.row = episode_list.scroll = 0;
    page = kSinglePageGrid;
  };
  if (snap.IsDecidePushed(1)) {
    // Modes 0 to 4 flash; the entry after them just goes back to the grid. The flash lasts 4 cells
    // of 20 frames, 80 in all, counted down in Update.
    if (mode_cursor < 5) {
      decide_effect_frames = kSmFlashCells * kSmFlashFrames;
      // The chosen row flashes: its part's place, from the flash's start.
      if (mode_cursors.Count() > static_cast<size_t>(kSingleModeRows)) {
        CPaniData_Anime* flash = mode_cursors.At(static_cast<size_t>(kSingleModeRows));
        flash->ResetPlay();
        flash->SetPosition(row_x[static_cast<size_t>(mode_cursor)] - kSmCursorFromBand, kSmCursorTop + kSmRowStep * mode_cursor);
        flash->SetView(1);
      }
    }
    // A secret character still closed cannot go through arcade: refused,
    // and the list stays.
    if (mode_cursor == 0 && !SingleMenu_IsSecretOpen(menu_chara)) {
      SmSe(kSmSeCancel);
      return 0;
    }
    // Kept because the start comes later: once the option page is applied, the scene procedure
    // reads this value to tell the light select which mode was chosen.
    mode_kind = mode_cursor;
    switch (mode_cursor) {
      case 0:
        options::COptionCS::Init(kSmOptionArcade, kSmOptionValue, sysdata_);
        option_open = 1;
        page = kSinglePageOption;
        break;
      case 1: case 2: case 3:
        options::COptionCS::Init(kSmOptionSingle, kSmOptionValue, sysdata_);
        option_open = 1;
        page = kSinglePageOption;
        break;
      case 4:
        SetupLessons();
        page = kSinglePageLessons;
        break;
      default: back_to_grid(); break;
    }
    SmSe(kSmSeDecide);
    return 0;
  }
  if (snap.IsCancelPushed(1)) {
    back_to_grid();
    colour = FavouriteColour(menu_chara);
    // -1 matches no character, so the next confirm loads a favourite colour again. Without it a
    // colour picked earlier would stick to the character after the player had backed out.
    colour_chara = -1;
    SmSe(kSmSeCancel);
  }
  return 0;
}

// The launcher is a shared object that may hold values from an earlier run, so its fields are
// filled in again before Start.
void CSingleMenu::SetupLessons() {
  // The character's challenges over the menu, dimmed behind them.
  tutorial::CTutorialMenuLesson& l = tutorial::LessonLauncher();
  // The challenger is this fighter: its challenges are fought with it.
  tutorial::TutorialManager().chosenCharacter = menu_chara;
  l.lesson_set = menu_chara;
  l.priority = kSmLessonPriority;
  l.play_kind = 1;
  l.fade_kind = 2;
  l.start_at_once = 0;
  l.stage_panel = stage_panel_;
  l.Start();
}

int32_t CSingleMenu::StepLessons() {
  tutorial::CTutorialMenuLesson& l = tutorial::LessonLauncher();
  l.Update();
  switch (l.result) {
    case 0: return 0;
    // The page stays on the lessons, which is how the scene procedure knows to go to the light
    // select with kind 4. Result 2 instead returns to the mode rows without leaving the menu.
    case 1: l.Release(0); return -1;
    case 2:
      l.Release(1);
      page = kSinglePageModes;
      return 0;
    default: l.Release(0); return 0;
  }
}

// Reads all pads and not just side 0's, unlike the grid, the modes and the episode list.
int32_t CSingleMenu::StepColour() {
  input::CPadSnapshot snap;
  snap.ReadAllPads();
  const uint8_t dir = SmDir(snap);
  int32_t step = 0;
  // Up and down move ten colours and left and right move one. StepColourInList settles what
  // happens at the ends; the sound plays just when the colour really changed.
  if (dir == kSmDirDown) step = 10;
  if (dir == kSmDirUp) step = -10;
  if (dir == kSmDirRight) step = 1;
  if (dir == kSmDirLeft) step = -1;
  if (step != 0) {
    const int32_t next = StepColourInList(ColourList(), colour, step);
    if (next != colour) {
      colour = next;
      SmSe(kSmSeColour);
    }
    return 0;
  }
  if (snap.IsDecidePushed(1)) {
    const bool unlocked = ::PlayerResult_GetLocal().IsColorUnlocked(colour_chara, colour);
    // ColourAtDecide has the last word: it is told whether the colour is unlocked, and its answer
    // replaces the current choice.
    colour = ColourAtDecide(colour, colour_chara, unlocked);
    colour_opened = colour;
    SmSe(kSmSeOpen);
    page = kSinglePageGrid;
  } else if (snap.IsCancelPushed(1)) {
    // Puts back the colour that was current when the page opened. colour_chara is left set, so a
    // confirm on the same character keeps this colour.
    colour = colour_opened;
    SmSe(kSmSeCancel);
    page = kSinglePageGrid;
  }
  return 0;
}

// Updates the one open settings screen, keyboard first, and destroys it when it reports that it
// has finished. With neither open it falls back to the grid, so the menu cannot be stuck on this
// page.
int32_t CSingleMenu::StepSettings() {
  if (keyboard_settings != nullptr) {
    keyboard_settings->Update();
    if (keyboard_settings->IsFinished()) {
      keyboard_settings->Release();
      keyboard_settings.reset();
      page = kSinglePageGrid;
    }
    return 0;
  }
  if (pad_settings == nullptr) {
    page = kSinglePageGrid;
    return 0;
  }
  pad_settings->Update();
  if (pad_settings->IsFinished()) {
    pad_settings->Release();
    pad_settings.reset();
    page = kSinglePageGrid;
  }
  return 0;
}

// Gives null whenever the current option page is of another type or there is none, so callers must
// test it before use.
options::COptionHub* CSingleMenu::ProfileView() {
  return dynamic_cast<options::COptionHub*>(options::COptionCS::Page());
}

int32_t CSingleMenu::StepOption() {
  options::COptionCS::Update();
  // The settings are applied on each frame the page is open, not just when it is confirmed.
  options::COptionCS::ApplySettings(sysdata_);
  if (ProfileView() != nullptr && ProfileView()->ProfileViewRequested()) {
    BuildEpisodeList();
    // The option page is left open under the list; closing the list without a choice comes back
    // here.
    page = kSinglePageEpisodes;
    return 0;
  }
  if (!options::COptionCS::IsFinished()) return 0;
  // The answer is read before the release. Both outcomes then set the mode page: with -1 the scene
  // procedure starts mode_kind, with 0 the player is simply back on the rows.
  const bool start = options::COptionCS::IsApplied();
  options::COptionCS::Release();
  option_open = 0;
  page = kSinglePageModes;
  return start ? -1 : 0;
}

void CSingleMenu::BuildEpisodeList() {
  CSingleEpisodeList& l = episode_list;
  l.items.clear();
  l.Open();
  l.decided = 0;
  l.rule_chara = menu_chara;
  l.title_chara = CursorChara();
  // Records the page that asked for the list: the option page when it was opened from there, the
  // episode page itself when the menu was entered straight into it.
  session_.memory.episode_origin = page;
  EpisodeProgress progress;
  if (const save::sysdata::CharaProgress* c = save::sysdata::Chara(menu_chara)) progress.story_progress = c->best_progress;
  // Bounded by both the progress array and the flag table, so neither is read or written past its
  // end; levels without a flag entry keep their default.
  for (int32_t level = 0; level < static_cast<int32_t>(progress.episode_flags.size()) && level < save::sysdata::kFlagsPerTable; ++level)
    if (const uint8_t* f = save::sysdata::FlagTableEntry(menu_chara, level)) progress.episode_flags[static_cast<size_t>(level)] = *f;
  if (const save::sysdata::CharaProgress* gate = save::sysdata::Chara(kSmEpisodeGateChara)) progress.gate_clear_word = gate->clear_record[0];
  for (size_t e = 0; e < episodes.size(); ++e) {
    const EpisodeRecord& r = episodes[e];
    if (r.chara != menu_chara) continue;
    CSingleEpisodeList::Item item;
    // index counts within this list, while episode points into the full table. If table rows 4 and
    // 9 are this character's, items 0 and 1 carry episode 4 and 9.
    item.index = l.Count();
    item.text = r.title;
    // Episodes that are not open are still listed; they are drawn grey, and deciding on them
    // starts nothing.
    item.enabled = EpisodeEnabled(r.rule_kind, r.level, r.flag, progress);
    item.episode = static_cast<int32_t>(e);
    l.items.push_back(item);
  }
  // A "back" line closes the list, so there is at least one item even for a character without
  // episodes. StepEpisodes takes the last item to be this line.
  CSingleEpisodeList::Item back;
  back.index = l.Count();
  back.text = texts.Get(15) != nullptr ? texts.Get(15) : "";
  l.items.push_back(back);
  // A remembered position beyond this list, for example from a character with more episodes, goes
  // back to the top.
  if (l.row + l.scroll >= l.Count()) l.row = l.scroll = 0;
}

// Input counts while the list is fully shown. A choice just starts the fade-out, and the outcome
// is acted on when the list reaches state 4, some frames later.
int32_t CSingleMenu::StepEpisodes() {
  CSingleEpisodeList& l = episode_list;
  input::CPadSnapshot snap;
  SmReadPads(&snap);
  l.Update();
  if (l.state == 2) {
    const uint8_t dir = SmDir(snap);
    if (dir == kSmDirUp) {
      l.CursorUp();
    } else if (dir == kSmDirDown) {
      l.CursorDown();
    } else if (snap.IsDecidePushed(1)) {
      SmSe(kSmSeDecide);
      const int32_t at = l.row + l.scroll;
      // With three episodes the count is 4 and position 3 is the back line, which closes the list
      // without a choice.
      if (at >= l.Count() - 1) {
        l.Close(0);
      } else if (l.items[static_cast<size_t>(at)].enabled) {
        const EpisodeRecord& r = episodes[static_cast<size_t>(l.items[static_cast<size_t>(at)].episode)];
        const std::string path = EpisodeScriptPath(menu_chara, r.suffix);
        if (path.empty()) {
          std::fprintf(stderr, "single-player menu: %s: episode \"%s\" names no script of its character; it is not started\n",
                       kSmEpisodePath, r.title.c_str());
        } else {
          episode_started = 1;
          // The script, character and value go to the session because the menu is deleted before
          // SingleBattleStartScene reads them.
          session_.episode.script = path;
          session_.episode.chara = menu_chara;
          session_.episode.value = r.flag;
          l.Close(1);
        }
      }
    } else if (snap.IsCancelPushed(1)) {
      SmSe(kSmSeCancel);
      l.Close(0);
    }
  }
  if (l.state != 4) return 0;
  if (l.decided == 1) {
    episode_started = 0;
    options::COptionCS::Release();
    option_open = 0;
    SingleMenuMemory_SetMode(session_, 5);
    return -1;
  }
  // The request must be cleared here; StepOption would otherwise see it again on the next frame
  // and reopen the list at once.
  if (ProfileView() != nullptr) ProfileView()->ClearProfileViewRequest();
  page = kSinglePageOption;
  return 0;
}

// ---- drawing ----

void CSingleMenu::DrawGrid() {
  const int32_t n = static_cast<int32_t>(grid.size());
  for (int32_t i = 0; i < n; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "CharaIcon_%d", static_cast<int>(i));
    CPaniData_Anime* icon = screen.FindByName(name);
    if (icon == nullptr) continue;
    // Four icons to a row, 130 pixels apart, rows 110 apart. Position 5 is column 1 of row 1 and
    // lands on x 250, y 630.
    const int32_t x = 120 + 130 * (i % kSmGridColumns), y = 520 + 110 * (i / kSmGridColumns);
    icon->SetPosition(x, y);
    icon->colour = SmAlpha(icon_alpha, 0xFFFFFF);
    icon->SetView(icon_alpha > 0 ? 1 : 0);
    if (grid[static_cast<size_t>(i)] == CursorChara()) {
      if (CPaniData_Anime* cursor = screen.FindByName("Single_Cursor")) {
        cursor->SetPosition(x, y);
        cursor->SetView(icon_alpha > 0 && page != kSinglePageModes ? 1 : 0);
      }
    }
    char face[32];
    std::snprintf(face, sizeof face, "Sinface_%d", static_cast<int>(i));
    if (CPaniData_Anime* f = faces.FindByName(face)) {
      // The portrait stands in the middle on the grid and moves aside for
      // the modes.
      f->SetView(grid[static_cast<size_t>(i)] == CursorChara() ? 1 : 0);
      f->SetPosition(cursor_block[2] != 0 ? 500 : 640, cursor_block[2] != 0 ? 380 : 360);
    }
  }
  if (CPaniData_Anime* b = screen.FindByName("Mode_CursorBand"))
    b->SetView(page == kSinglePageModes && transition == kSingleIdle ? 1 : 0);
  // The mover's target y in the mode layout is 152, so taking 152 off leaves the band at 360 plus
  // 50 a mode once it has arrived: mode 2 stands at 460.
  if (CPaniData_Anime* b = screen.FindByName("Mode_CursorBand")) b->SetPosition(640 + band.x, 360 + band.y - 152 + kSmRowStep * mode_cursor);
  if (CPaniData_Anime* info = screen.FindByName("Single_Info")) {
    info->colour = SmAlpha(panel_alpha, 0xFFFFFF);
    info->SetView(panel_alpha > 0 ? 1 : 0);
  }
  screen.Render();
  faces.Render();
  // The parts above are placed and switched on before they are rendered. The name is drawn
  // separately, and on the grid and colour pages alone, so it does not hang over the modes.
  const std::string name = battle::BtlCharaTbl_GetLongName(CursorChara());
  if (!name.empty() && (page == kSinglePageGrid || page == kSinglePageColour) && transition == kSingleIdle)
    SmCentred(640, 610, name.c_str(), kSmWhite, 30, true);
}

void CSingleMenu::StepModeCursors() {
  // Without the cursor file the set is empty, and the indexed access below, flash included, must
  // not run.
  if (mode_cursors.Count() <= static_cast<size_t>(kSingleModeRows)) return;
  // The parts show with their bands; the highlight is set anew each time
  // the rows come in.
  const bool rows_shown = mode_cursor >= 0 && mode_cursor < layout.tops_read && mode_cursor < kSingleModeRows &&
                          row_alpha[static_cast<size_t>(mode_cursor)] > 0;
  // -1: a fresh start (every part is put on its dim cell once); -2: every
  // part already stands dim, nothing is highlighted.
  if ((transition == kSingleToModes || !rows_shown) && highlighted_row != -2) highlighted_row = -1;
  // highlighted_row is last frame's row and wanted is this frame's. Moving from mode 1 to mode 2
  // gives part 2 the looping cells and part 1 the dimming ones, and leaves the others alone.
  const int32_t wanted = rows_shown ? mode_cursor : -2;
  for (int32_t m = 0; m < kSingleModeRows; ++m) {
    CPaniData_Anime* part = mode_cursors.At(static_cast<size_t>(m));
    const int32_t a = m < layout.tops_read ? row_alpha[static_cast<size_t>(m)] : 0;
    if (m == wanted && highlighted_row != m) {
      SetupLoopPart(part, kSmCursorSet);
    } else if (m == highlighted_row && m != wanted) {
      // Left, the row's cursor dims away and stays dim.
      part->ClearFrame();
      // Four cells from 200 end on 203, the same cell kSmCursorDim names, so a row that has dimmed
      // looks like one that was never chosen.
      AddAnimeFramesByFormat(part, "Lcursor480_ac_%03d", 200, 4, 4);
      part->AddEnd(true);
      part->ResetPlay();
    } else if (highlighted_row == -1 && m != wanted) {
      MenuPart_SetupStill(part, kSmCursorDim);
    }
    // Follows the row's current x, so the cursor slides in together with its band.
    part->SetPosition(row_x[static_cast<size_t>(m)] - kSmCursorFromBand, kSmCursorTop + kSmRowStep * m);
    part->colour = SmAlpha(a, 0xFFFFFF);
    part->SetView(a > 0 ? 1 : 0);
  }
  // Has to be remembered: otherwise the chosen row would count as new on each frame and its
  // animation would restart before it got going.
  highlighted_row = wanted;
  CPaniData_Anime* flash = mode_cursors.At(static_cast<size_t>(kSingleModeRows));
  if (decide_effect_frames <= 0 || !rows_shown) flash->SetView(0);
}

void CSingleMenu::DrawModeRows() {
  if (band_texture != nullptr) {
    for (int32_t m = 0; m < layout.tops_read && m < kSingleModeRows; ++m) {
      const int32_t a = row_alpha[static_cast<size_t>(m)];
      if (a <= 0) continue;
      // The layout table decides which picture a row shows, apart from the row's own number.
      // Picture 3 is read from y 96 of the texture.
      const int32_t picture = layout.top_pictures[static_cast<size_t>(m)];
      const int32_t y = kSmBandTop + kSmRowStep * m;
      gfx::DrawTexQuad(nullptr, band_texture, row_x[static_cast<size_t>(m)], y, kSmBandW, kSmBandH, 0,
                       kSmBandH * picture, kSmBandW, kSmBandH, SmAlpha(a, 0xFFFFFF), 0, 25, 1);
    }
  }
  // Outside the texture check, so the cursors show even when the bands' texture is missing.
  mode_cursors.Render();
}

void CSingleMenu::DrawRecords() {
  if (panel_alpha <= 0) return;
  for (int32_t i = 0; i < 5; ++i) {
    if (const char* label = texts.Get(39 + i))
      DrawGlyphTextAligned(962, 286 + 45 * i, label, GetGuideIconTexture(), SmAlpha(panel_alpha, 0xFFE800), 23, false, 78,
                           78, 0);
    DrawGlyphTextAligned(995, 309 + 45 * i, record_lines[static_cast<size_t>(i)].c_str(), GetGuideIconTexture(),
                         SmAlpha(panel_alpha, 0xFFFFFF), 23, false, 78, 78, 0);
  }
}

void CSingleMenu::DrawColourSelect() {
  gfx::DrawColorQuad(nullptr, 860, 230, 360, 200, 0xC0101828u, 0xC0101828u, 0xC0101828u, 0xC0101828u, 40, 1);
  char line[64];
  // Colours count from 0 inside and from 1 for the player, so colour 0 reads "COLOR 01".
  std::snprintf(line, sizeof line, "COLOR %02d", static_cast<int>(colour + 1));
  DrawGlyphTextAligned(1040, 270, line, GetGuideIconTexture(), kSmWhite, 41, true, 100, 100, 0);
  // The forty-seven colours as a strip of marks, the current one raised.
  for (int32_t c = 0; c < kColourCount; ++c) {
    // Marks are 5 wide and 7 apart, so the last, number 46, ends at x 1203, inside the panel that
    // ends at 1220. More colours would need a smaller step.
    const int32_t x = 876 + 7 * c, y = c == colour ? 330 : 340;
    const uint32_t tint = c < kBasicColours ? 0xFFE8E8E8u : c < kFirstCustomColour ? 0xFF80C0FFu : 0xFFFFC060u;
    gfx::DrawColorQuad(nullptr, x, y, 5, c == colour ? 40 : 20, tint, tint, tint, tint, 41, 1);
  }
}

void CSingleMenu::DrawEpisodeList() {
  const CSingleEpisodeList& l = episode_list;
  // In state 0 the list was never opened, and in state 4 its items are already cleared.
  if (l.state == 0 || l.state == 4) return;
  const int32_t a = static_cast<int32_t>(l.alpha * 255.0f);
  const std::string name = battle::BtlCharaTbl_GetLongName(l.title_chara);
  if (!name.empty()) {
    const std::string title = name + " " + (texts.Get(16) != nullptr ? texts.Get(16) : "");
    SmCentred(640, 204, title.c_str(), SmAlpha(a, 0xFFFFFF), 160, false);
  }
  // The header: its light slides up with the fade, its plate stands unseen.
  const float d = 0.2f * l.alpha + 0.8f;
  if (CPaniData_Anime* light = level_panel.FindByName("Single_LevelLight")) {
    // The factor runs from 0.8 to 1 with the fade, so the light rises from y 236 to 206, the place
    // LoadPictures gave it.
    light->SetPosition(640, static_cast<int32_t>(360.0f - 154.0f * d));
    light->colour = SmAlpha(a, 0xFFFFFF);
  }
  if (CPaniData_Anime* head = level_panel.FindByName("Single_LevelHead")) {
    head->SetPosition(640, static_cast<int32_t>(360.0f - 60.0f * d));
    head->colour = SmAlpha(0, 0xFFFFFF);
  }
  level_panel.Render();
  // Shows the window of items that starts at scroll and stops early when the list is shorter than
  // the window.
  for (int32_t r = 0; r < kEpisodeRowsShown && l.scroll + r < l.Count(); ++r) {
    const CSingleEpisodeList::Item& item = l.items[static_cast<size_t>(l.scroll + r)];
    SmCentred(640, 260 + 40 * r, item.text.c_str(), SmAlpha(a, item.enabled ? 0xFFFFFF : 0x808080), 161, false);
  }
  // Taken from the member and not from the const reference above, because its position and
  // animation are changed here.
  CSelectCursor& cursor = episode_list.cursor;
  cursor.visible = l.row < l.Count() ? 1 : 0;
  cursor.x = 640;
  cursor.y = 269 + 40 * l.row;
  cursor.priority = 160;
  cursor.alpha = a;
  cursor.SyncAnimations();
  cursor.Render();
  const char* t17 = texts.Get(17);
  const char* t18 = texts.Get(18);
  const char* t19 = texts.Get(19);
  char guide[256];
  // The icon tags contain percent signs, so they are passed as arguments; written into the format
  // string they would be read as conversions. Missing texts become empty strings, since null must
  // not reach %s.
  std::snprintf(guide, sizeof guide, "%s%s %s%s %s%s", "%DPAD_V%", t17 != nullptr ? t17 : "", "%OK%",
                t18 != nullptr ? t18 : "", "%CANCEL%", t19 != nullptr ? t19 : "");
  DrawGuideLine(640, 688, 2, guide, SmAlpha(a, 0xFFFFFF), 160, frame_counter);
  DrawCenteredWindowFrame(640, 360, 320, 220, SmAlpha(a, 0xFFFFFF), 160);
  // Darkens the whole screen behind the list, up to alpha 128, about half black, when fully shown.
  // Its priority of 159 puts it just below the window at 160.
  gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, SmAlpha(a * 128 / 255, 0), SmAlpha(a * 128 / 255, 0),
                     SmAlpha(a * 128 / 255, 0), SmAlpha(a * 128 / 255, 0), 159, 1);
  if (l.Count() > kEpisodeRowsShown)
    DrawScrollBar(946, 250, l.scroll, kEpisodeRowsShown, l.Count(), 240, a, frame_counter, 162);
}

void CSingleMenu::DrawKeyGuide() {
  // These pages do not get the menu's guide; the episode list, for one, draws its own at the same
  // place.
  if (page == kSinglePageEpisodes || page == kSinglePageLessons || page == kSinglePageOption) return;
  const auto t = [&](int32_t row) { return texts.Get(row) != nullptr ? texts.Get(row) : ""; };
  char guide[512];
  if (page == kSinglePageGrid) {
    std::snprintf(guide, sizeof guide, "%s%s %s%s %s%s %s%s %s%s", "%DPAD_ON%", t(17), "%OK%", t(18), "%CANCEL%", t(19),
                  "%TRIANGLE%", t(20), "%START%", t(21));
  } else {
    std::snprintf(guide, sizeof guide, "%s%s %s%s %s%s", page == kSinglePageModes ? "%DPAD_V%" : "%DPAD_ON%", t(17),
                  "%OK%", t(18), "%CANCEL%", t(19));
  }
  DrawGuideLine(640, 688, 2, guide, kSmWhite, 900, frame_counter);
}

// While loading, a black screen with the loading picture is drawn and nothing else, since the
// pictures and tables may not be there yet. After that the base layout comes first, then the
// overlay of the current page, then the key guide and the colour fade.
void CSingleMenu::Draw() {
  if (state <= kSingleStateLoaded) {
    gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, 0xFF000000u, 0xFF000000u, 0xFF000000u, 0xFF000000u, 1, 1);
    GetNowLoading().Update();
    GetNowLoading().Draw();
    return;
  }
  if (pictures) DrawGrid();
  DrawModeRows();
  DrawRecords();
  if (page == kSinglePageModes && transition == kSingleIdle) {
    const char* text = ModeText();
    if (text != nullptr) DrawGlyphTextAligned(620, 190, text, GetGuideIconTexture(), kSmWhite, 30, false, 100, 100, 0);
  }
  if (page == kSinglePageSettings && keyboard_settings != nullptr) {
    keyboard_settings->Draw();
  } else if (page == kSinglePageSettings && pad_settings != nullptr) {
    pad_settings->Draw();
  }
  if (page == kSinglePageColour) DrawColourSelect();
  if (page == kSinglePageOption || page == kSinglePageEpisodes) options::COptionCS::Draw();
  if (page == kSinglePageEpisodes) DrawEpisodeList();
  if (page == kSinglePageLessons) tutorial::LessonLauncher().DrawFade(lesson_text_);
  DrawKeyGuide();
  DrawColorFade();
}

// ---- the scene procedures ----

CSingleMenu* SingleMenu_Current() { return g_menu; }

// Deleting a null pointer does nothing, so this may be called with no menu open. Any pointer taken
// from SingleMenu_Current is invalid afterwards.
void SingleMenu_Shutdown() {
  delete g_menu;
  g_menu = nullptr;
}

// A non-zero entry code builds the menu; on other frames it is stepped and drawn, and the scene
// stays. When Update returns -1, the page it ended on selects the next scene and the menu is
// deleted. The session, save data and the other references are kept by the menu, so they must
// outlive it.
SceneChange SingleMenuScene_Update(scene::SingleMenuSession& session, SceneSessionProvider& online,
                                   save::sysdata::SysSaveData& sysdata, tutorial::LessonStagePanel& stage_panel, tutorial::MessageTextOps& lesson_text,
                                   SingleVoiceLoader voice_loader, battle::BtlCarriedRecords& carried) {
  if (core::SceneEntryCode != 0) {
    const int32_t code = core::SceneEntryCode;
    // A menu still standing from an earlier visit is dropped before the new one is built.
    delete g_menu;
    g_menu = new CSingleMenu(session, sysdata, &stage_panel, lesson_text, voice_loader);
    // The fighters' cells of the last battle are not the grid's: the cache
    // starts empty for the menu's own pictures.
    gfx::ClearMrv6TextureCache();
    SingleMenuMemoryRecord& memory = session.memory;
    const int32_t s = memory.side;
    if ((code & (kSmEntryFromGame | kSmEntryFromEpisode)) != 0) {
      // The page is set before the first Update, whose set-up after loading uses it to decide
      // whether to restore from memory. If both bits are set, the episode list wins.
      g_menu->page = (code & kSmEntryFromEpisode) != 0 ? kSinglePageEpisodes : kSinglePageModes;
      input::SetPlayerPad(s != 0 ? 1 : 0, memory.controller);
      core::g_BtlSceneWords.active_player = s != 0 ? 1 : 0;
    }
    // The remembered place in the episode list is kept just for a direct return to it; other
    // entries start that list at the top.
    if ((code & kSmEntryFromEpisode) == 0) {
      memory.episode_row = 0;
      memory.episode_scroll = 0;
    }
    // Clearing the code marks the entry as handled; left set, the menu would be built anew on each
    // frame.
    core::SceneEntryCode = 0;
  }
  CSingleMenu* m = g_menu;
  if (m == nullptr) return SceneChange::Stay();
  const int32_t r = m->Update();
  // Checked after the step but before its result is used: a broken session deletes the menu and
  // overrides whatever scene the player was about to enter.
  if (online.IsNetworkSessionBroken()) {
    SingleMenu_Shutdown();
    return online.LeaveBrokenNetworkSession();
  }
  if (r != -1) {
    m->Draw();
    return SceneChange::Stay();
  }
  // Copied now, because the menu is deleted in the branches below and must not be read after that.
  const int32_t chara = m->menu_chara;
  SceneChange change;
  switch (m->page) {
    case kSinglePageGrid:
      session.lessons_flag = 0;
      SingleMenu_Shutdown();
      change = SceneChange::Enter(scene_no::kMainMenu);
      break;
    case kSinglePageModes: {
      const int32_t kind = m->mode_kind;
      if (kind >= 0 && kind <= 3) {
        change = SingleMenu_StartLightSelect(session, m, chara, kind);
        // Comes after the hand-over, which still reads the menu's colour.
        SingleMenu_Shutdown();
      }
      audio::StopBgmIfPlaying();
      break;
    }
    case kSinglePageEpisodes: {
      // The episode is a piece of the chosen character's story, played
      // again: a story game, so its talk has the story's pause menu (leave
      // the story, no skip) and the story's message layout.
      const int32_t side = core::g_BtlSceneWords.active_player != 0 ? 1 : 0;
      const int32_t episode_chara = m->CursorChara();
      // The set-up keeps the scene; a story a player starts ends the
      // demonstration with the change to the battle start.
      const SceneChange set_up = SetupGameModeChange(side, 0, -1, core::kSinglePlayCsStory, 0, -1, 0);
      // The fighter is the one under the cursor. It is written after the mode set-up, and the
      // route is then loaded into the same side's record.
      carried.BtlPcInfo[side].chara_no = episode_chara;
      SingleMenu_LoadEpisodeRoute(carried.BtlPcInfo[side]);
      change = SceneChange::Enter(scene_no::kSingleBattleStart);
      if (set_up.EndsDemonstration()) change = change.StartedByPlayer();
      SingleMenu_Shutdown();
      audio::StopBgmIfPlaying();
      break;
    }
    case kSinglePageLessons:
      // Tells the session that play was entered through the lessons; leaving from the grid to the
      // main menu sets it back to 0.
      session.lessons_flag = 1;
      audio::StopBgmIfPlaying();
      change = SingleMenu_StartLightSelect(session, m, chara, 4);
      SingleMenu_Shutdown();
      break;
    default: break;
  }
  return change;
}

// ---- scene 48 ----

namespace {

constexpr int32_t kSmFailedEpisodeFrames = 180;
constexpr uint32_t kSmFailedEpisodeColour = 0xFF006400u;
constexpr int32_t kSmTalkSceneMode = 26;

}  // namespace

// Tries once, on the entry frame, to start the episode's script and go on to the talk scene. If
// that fails, the later frames find the entry code cleared and just show the waiting screen until
// the count runs out.
SceneChange SingleBattleStartScene::Step(const MenuInput& /*input*/) {
  if (core::SceneEntryCode != 0) {
    core::SceneEntryCode = 0;
    // The count starts over on each entry, so a second failure gets its full waiting time too.
    failed_frames_ = 0;
    const std::string& path = session_.episode.script;
    // The episode is its talk script: the talk scene plays it, with the
    // battles its script asks for. The story kind runs from here (the talk
    // picks its message layout and pause menu by it as it starts).
    core::g_BtlSetting.SetSinglePlayKind(core::kSinglePlayCsStory);
    // The tests run from left to right: an empty path is not looked up, and a script that does not
    // exist is not started.
    if (!path.empty() && talk::TalkScriptExists(path) &&
        talk_.StartTalkFromFile(talk::GetSceneStateClass(), path) != 0) {
      talk_.SetTalkKind(talk::kTalkKindEpisode);
      // The episode's own value decides the script's branches that ask for
      // it (a choice the story made the first time through).
      talk_.SetEpisodeValue(session_.episode.value);
      // The talk is started already: the talk scene runs it without an
      // entry of its own.
      return SceneChange::Enter(kSmTalkSceneMode, 0);
    }
    std::fprintf(stderr, "single-player menu: the episode's script %s could not be set up; back to the episode list\n",
                 path.empty() ? "(none)" : path.c_str());
  }
  // A script that could not be set up shows a dark green screen for three
  // seconds and goes back to the episode list.
  gfx::DrawColorQuad(nullptr, 0, 0, 1280, 720, kSmFailedEpisodeColour, kSmFailedEpisodeColour, kSmFailedEpisodeColour,
                     kSmFailedEpisodeColour, 0, 1);
  // The count is tested before it is raised: values 0 to 180 stay, and the frame that finds 181
  // leaves. The entry bit makes the menu restore itself and reopen the episode list.
  if (failed_frames_ > kSmFailedEpisodeFrames) return SceneChange::EnterSingleMenu(kSmEntryFromEpisode);
  ++failed_frames_;
  return SceneChange::Stay();
}

namespace {

// It reads its pads itself.
class SingleMenuSceneObject : public InputScene {
 public:
  SingleMenuSceneObject(scene::SingleMenuSession& session, SceneSessionProvider& online,
                        save::sysdata::SysSaveData& sysdata, tutorial::LessonStagePanel& stage_panel,
                        tutorial::MessageTextOps& lesson_text, SingleVoiceLoader voice_loader,
                        battle::BtlCarriedRecords& carried)
      : session_(session), online_(online), sysdata_(sysdata), stage_panel_(stage_panel), lesson_text_(lesson_text),
        voice_loader_(voice_loader), carried_(carried) {}
  // All state lives in the menu object and the session, so this wrapper just passes its references
  // on each frame.
  SceneChange Step(const MenuInput& /*input*/) override {
    return SingleMenuScene_Update(session_, online_, sysdata_, stage_panel_, lesson_text_, voice_loader_, carried_);
  }

 private:
  // Held by reference and not owned: what the scene was made with has to live longer than the
  // scene object.
  scene::SingleMenuSession& session_;
  SceneSessionProvider& online_;
  save::sysdata::SysSaveData& sysdata_;
  tutorial::LessonStagePanel& stage_panel_;
  tutorial::MessageTextOps& lesson_text_;
  const SingleVoiceLoader voice_loader_;
  battle::BtlCarriedRecords& carried_;
};

}  // namespace

// No menu is built here; that waits for the first step that finds a non-zero entry code.
std::unique_ptr<SceneObject> MakeSingleMenuScene(scene::SingleMenuSession& session, SceneSessionProvider& online,
                                                 save::sysdata::SysSaveData& sysdata,
                                                 tutorial::LessonStagePanel& stage_panel,
                                                 tutorial::MessageTextOps& lesson_text, SingleVoiceLoader voice_loader,
                                                 battle::BtlCarriedRecords& carried) {
  return std::make_unique<SingleMenuSceneObject>(session, online, sysdata, stage_panel, lesson_text, voice_loader,
                                                 carried);
}

}  // namespace menus
