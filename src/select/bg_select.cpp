// The stage and music select: its lists, its per-frame steps and its plain
// look.
#include "select/bg_select.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "audio/se_manager.h"
#include "battle/battle_choices.h"
#include "battle/data/stage_list.h"
#include "core/csv_table.h"
#include "core/game_file.h"
#include "core/ini_file.h"
#include "core/random.h"
#include "gfx/draw_list.h"
#include "gfx/dx_texture.h"
#include "gfx/sys_font.h"
#include "input/pad_input.h"
#include "save/sys_save_data.h"
#include "save/sysdata_save_request.h"
#include "scene/part_anime.h"
#include "scene/part_anime_manager.h"
#include "scene/system_strings.h"
#include "select/select_keyboard.h"

namespace selection {

// Runs a panel on which players pick a stage and a track, and keeps the marks that leave entries
// out. The music table is loaded first, because Setup copies it into the panel, lists the stages
// and restores the last track. LoadResources then reads the pictures, Open starts the fade-in, and
// Update is called once a frame until result leaves kRunning, with Draw showing the current state.
// Input comes from the pads, the keyboard, the external fields or a network host. The marks are
// edited directly in the system data passed to Setup, and the last decided track outlives the
// panel in file-level variables.
struct BgSelectPictures {
  BgSelectPictures() = default;
  BgSelectPictures(const BgSelectPictures&) = delete;
  BgSelectPictures& operator=(const BgSelectPictures&) = delete;
  ~BgSelectPictures() {
    // The animations point into the cut data: they go first.
    anims.Finalize();
    for (gfx::DxTexHandle t : thumbs) gfx::DeleteDxTexture(t);
    for (gfx::DxTexHandle t : marks) gfx::DeleteDxTexture(t);
  }
  // The random entry's sheet, thumbnails 0-23, thumbnails from 24.
  gfx::DxTexHandle thumbs[3] = {nullptr, nullptr, nullptr};
  // Stage and music.
  gfx::DxTexHandle marks[2] = {nullptr, nullptr};
  // Declared before anims, so that the animations, which point into it, are also destroyed first
  // when the members go.
  scene::CPaniData data;
  scene::CPaniData_AnimeManager anims;
  // While this is false Draw puts a plain quad in place of the backdrop; the thumbnails do not
  // depend on it.
  bool cut_loaded = false;
};

namespace {

constexpr const char* kBgmListPath = "grpdat/CSel/bgmselect.txt";
constexpr const char* kHelpTextPath = "System/str_jp/BgSelectHelpText.csv";
constexpr int32_t kSeMove = 150;
constexpr int32_t kSeDecide = 151;
constexpr int32_t kSeCancel = 143;
constexpr int32_t kDecideWaitFrames = 30;
// Mark tables are indexed by the stage or music number itself, not by list position, so only
// numbers 0 to 127 can carry a mark.
constexpr int32_t kMarkSlots = 128;
constexpr int32_t kDefaultIgnoredStage = 90;
// The random draws: generator 8 online, 10 (the master) offline.
constexpr int32_t kOnlineBgmGenerator = 8;
// Only a label that Generator turns into the master generator; it is not passed to GetRandGen.
constexpr int32_t kOfflineBgmGenerator = 10;

// The shared table. The panel works on its own copy, so a reload shows up there only after the
// next BuildBgmList.
std::vector<BgSelectBgmItem> g_bgm_table;
// Holds the track a decision resolved to, not the entry chosen: a random pick that gave track 17
// is remembered as 17, and the next Setup looks for 17. The initial -1 opens the first panel on
// the theme entry.
int32_t g_last_decided_bgm = -1;
bool g_last_decided_theme = false;

// The marks live in the system data's voice and selection flag block: its
// 64 voice pool flags, then a byte a stage number, then a byte a music
// number; a byte that is not 0 marks. So they are saved with the system
// data and come back at the next start.
constexpr size_t kStageMarkOffset = 64;
// The stage marks take bytes 64 to 191 and the music marks 192 to 319. The two tables must stay
// adjacent, since CheckSelectionChanged compares them as one run of 256 bytes.
constexpr size_t kMusicMarkOffset = kStageMarkOffset + kMarkSlots;
static_assert(kMusicMarkOffset + kMarkSlots <= save::sysdata::kVoiceFlagBytes, "the marks fit their block");
uint8_t* StageMarks(save::sysdata::SysSaveData& d) { return d.voice_flags + kStageMarkOffset; }
uint8_t* MusicMarks(save::sysdata::SysSaveData& d) { return d.voice_flags + kMusicMarkOffset; }
const uint8_t* StageMarks(const save::sysdata::SysSaveData& d) { return d.voice_flags + kStageMarkOffset; }
const uint8_t* MusicMarks(const save::sysdata::SysSaveData& d) { return d.voice_flags + kMusicMarkOffset; }
// SaveSettingsCopy copies sizeof saved_settings bytes out of the block, so a different size would
// read past it or leave part of it uncopied.
static_assert(sizeof(CBgSelect::saved_settings) == save::sysdata::kVoiceFlagBytes, "the copy is the whole block");

void PanelSe(int32_t se) { audio::SoundEffectManager().PlayNormal(se); }

// The online music set's stand-ins for the two tracks past the numbered
// flags.
constexpr int32_t kOnlineFlagMusic90 = 62;
constexpr int32_t kOnlineFlagMusic91 = 63;
// The steering side sends its panel on every frame while the peer's queue
// is at most this full (and always on a decision).
constexpr int32_t kPanelSendQueuePercent = 25;

// A system text by its key name; the key itself when the table lacks it.
std::string SystemTextByKey(const char* key) {
  // Searches the ids in order and stops at the first matching key. The name is wrapped in a
  // std::string so that the text is compared and not the pointer. An entry with an empty text also
  // falls back to the key, so a list row is not left blank.
  for (uint32_t id = 0; id < scene::kSystemStringCount; ++id) {
    const char* name = scene::SystemStringKeyName(id);
    if (name == nullptr || std::string(name) != key) continue;
    const char* text = scene::SystemStringTable_Get(id);
    return text != nullptr && text[0] != '\0' ? text : key;
  }
  return key;
}

// Clears the table first, so loading twice does not double the entries. The three entries must
// stay in front: the random pick and the mark handling skip the first kFixedBgmEntries positions,
// and DecideBgm treats the numbers -1 (theme) and 0 (random) specially.
void AddFixedEntries() {
  g_bgm_table.clear();
  g_bgm_table.reserve(100);
  g_bgm_table.push_back({-1, SystemTextByKey("EN_AUTO"), "", 0});
  g_bgm_table.push_back({0, SystemTextByKey("EN_RANDOM"), "", 0});
  g_bgm_table.push_back({-2, SystemTextByKey("EN_MUTE"), "", 0});
}

// Sections are named "00" to "99" and are taken in that order, whatever their order in the text;
// gaps are skipped. The section name sets only the place in the list, while the track number comes
// from its num key.
void AddListSections(core::CIniFile& ini) {
  for (int32_t n = 0; n < 100; ++n) {
    char section[4];
    std::snprintf(section, sizeof section, "%02d", n);
    if (!ini.HasSection(section)) continue;
    BgSelectBgmItem item;
    char text[256] = {};
    if (ini.GetString(section, "name", text, sizeof text) != 0) item.name = text;
    char short_name[256] = {};
    if (ini.GetString(section, "name_short", short_name, sizeof short_name) != 0) item.name_short = short_name;
    // A section without num gets track 1, the same number PickRandomBgm falls back to.
    item.number = ini.GetInt(section, "num", 1);
    item.content = ini.GetInt(section, "DLC", 0);
    g_bgm_table.push_back(item);
  }
}

core::RandGenState* Generator(int32_t k) {
  return k == kOfflineBgmGenerator ? core::GetMasterRandGen() : core::GetRandGen(k);
}

// Brings an index into 0 to count - 1 from either side. The C++ remainder keeps the sign of the
// value, so with 22 entries -1 stays -1 and needs the added 22 to become 21, the last entry. A
// count of 0 gives 0, which is no valid index, so callers check for an empty list before indexing.
int32_t Wrap(int32_t value, int32_t count) {
  if (count <= 0) return 0;
  value %= count;
  return value < 0 ? value + count : value;
}

// ---- the plain look ----

const gfx::SysGrpFontEntry& PanelFont() { return gfx::GetSysGrpFont().Entry(0); }

// Draws nothing while the font entry is not valid; PanelTextWidth then returns 0, so the centring
// sums still work.
void PanelText(int32_t x, int32_t y, const std::string& text, uint32_t colour, int32_t priority) {
  const gfx::SysGrpFontEntry& f = PanelFont();
  if (f.valid == 0) return;
  f.DrawString(nullptr, x, y, text.c_str(), -1, -1, colour, priority);
}

int32_t PanelTextWidth(const std::string& text) {
  const gfx::SysGrpFontEntry& f = PanelFont();
  return f.valid == 0 ? 0 : f.GetStringWidth(text.c_str());
}

void PanelQuad(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, int32_t priority) {
  gfx::DrawColorQuad(nullptr, x, y, w, h, colour, colour, colour, colour, priority, 1);
}

// Alpha must be within 0 to 255: 128 with 0x101828 gives 0x80101828, but 256 would be shifted out
// of the word and give a fully transparent colour.
uint32_t WithAlpha(uint32_t rgb, int32_t alpha) { return static_cast<uint32_t>(alpha) << 24 | (rgb & 0xFFFFFFu); }

uint32_t MusicColour(int32_t number, bool ignored) {
  uint32_t rgb = number == 0 ? 0xFFB4B4u : number == -1 ? 0xFFFFB4u : number == -2 ? 0xB4FFB4u : 0xFFFFFFu;
  // Halves the three channels in one shift. The mask clears the bit that each channel's lowest bit
  // drops into the top of the one below it: 0xFFB4B4 becomes 0x7F5A5A.
  if (ignored) rgb = (rgb >> 1) & 0x7F7F7Fu;
  return rgb;
}

}  // namespace

// The single panel, built on the first call and kept until the program ends, so its fields carry
// over from one use to the next unless Setup or Release resets them.
CBgSelect& BgSelect() {
  static CBgSelect panel;
  return panel;
}

// ---- the music table ----

void BgSelect_LoadBgmTableFromText(const char* text) {
  // The fixed entries go in before the text is looked at, so null or unreadable text still leaves
  // a usable list of three.
  AddFixedEntries();
  if (text == nullptr) return;
  core::CIniFile ini;
  if (ini.LoadFromMemory(text)) AddListSections(ini);
}

void BgSelect_LoadBgmTable() {
  AddFixedEntries();
  core::CIniFile ini;
  if (!ini.Load(kBgmListPath)) {
    std::fprintf(stderr, "stage select: [%s] cannot be read; only the theme, random and no-music entries\n",
                 kBgmListPath);
    return;
  }
  AddListSections(ini);
}

// Leaves a panel that is already set up alone, as it holds its own copy.
void BgSelect_FreeBgmTable() { g_bgm_table.clear(); }
const std::vector<BgSelectBgmItem>& BgSelect_BgmTable() { return g_bgm_table; }

int32_t BgSelect_LastDecidedBgm() { return g_last_decided_bgm; }
void BgSelect_SetLastDecidedBgm(int32_t number) { g_last_decided_bgm = number; }
bool BgSelect_LastDecidedTheme() { return g_last_decided_theme; }

// ---- the ignore marks ----

bool BgSelect_IsStageIgnored(const save::sysdata::SysSaveData& data, int32_t number) {
  // The range check comes before the table is read, so a number outside 0 to 127 counts as not
  // ignored. For music this covers the theme and no-music entries, whose numbers -1 and -2 would
  // otherwise index in front of the table.
  return number >= 0 && number < kMarkSlots && StageMarks(data)[number] != 0;
}
bool BgSelect_IsBgmIgnored(const save::sysdata::SysSaveData& data, int32_t number) {
  return number >= 0 && number < kMarkSlots && MusicMarks(data)[number] != 0;
}

namespace {

// Marks entry `number` of a table unless `limit` entries of 1..127 are
// marked already; a marked entry is unmarked.
bool ToggleMark(uint8_t* marks, int32_t number, int32_t limit) {
  // Number 0 is the random entry in both lists and cannot be marked.
  if (number < 1 || number >= kMarkSlots) return false;
  // Unmarking is handled before the limit is counted, so a full table can still be reduced.
  if (marks[number] != 0) {
    marks[number] = 0;
    return true;
  }
  int32_t marked = 0;
  // Counts the whole table, so a mark left for a number that the current list does not offer uses
  // up part of the limit too.
  for (int32_t n = 1; n < kMarkSlots; ++n) marked += marks[n] != 0 ? 1 : 0;
  if (marked >= limit) return false;
  marks[number] = 1;
  return true;
}

}  // namespace

bool BgSelect_ToggleStageMark(save::sysdata::SysSaveData& data, const CBgSelect& panel, int32_t number) {
  // The list holds the random entry and size - 1 stages, and one stage must stay unmarked. With 22
  // entries there are 21 stages and at most 20 marks. The size is made signed before the
  // subtraction, so a short list gives a limit of zero or below, which refuses a mark, instead of
  // a huge unsigned number.
  return ToggleMark(StageMarks(data), number, static_cast<int32_t>(panel.stages.size()) - 2);
}

bool BgSelect_ToggleBgmMark(save::sysdata::SysSaveData& data, const CBgSelect& panel, int32_t number) {
  // Three fixed entries and one track that has to stay open make the 4: a list of 30 has 27 tracks
  // and takes at most 26 marks. This keeps the offline random pick from running out of tracks.
  return ToggleMark(MusicMarks(data), number, static_cast<int32_t>(panel.music.size()) - 4);
}

// Clears only the two mark tables; the 64 voice pool flags in front of them keep their values.
// Stage 90 ends up as the one marked entry.
void BgSelect_ResetMarks(save::sysdata::SysSaveData& data) {
  std::memset(StageMarks(data), 0, kMarkSlots);
  std::memset(MusicMarks(data), 0, kMarkSlots);
  StageMarks(data)[kDefaultIgnoredStage] = 1;
}

// Takes the state that CheckSelectionChanged later compares with, so it has to run after Setup has
// set sysdata and before any mark is changed.
void CBgSelect::SaveSettingsCopy() {
  std::memcpy(saved_settings, sysdata->voice_flags, sizeof saved_settings);
}

bool CBgSelect::CheckSelectionChanged() const {
  const uint8_t* now = sysdata->voice_flags;
  // Skips the first 64 bytes, so a change to the voice pool flags alone asks for no save. The copy
  // is not refreshed here: until SaveSettingsCopy runs again, a further call reports the same
  // change.
  if (std::memcmp(now + kStageMarkOffset, saved_settings + kStageMarkOffset, 2 * kMarkSlots) == 0) return false;
  save::MarkSysDataSavePending();
  return true;
}

// ---- the panel ----

void CBgSelect::Setup(save::sysdata::SysSaveData& marks, bool free, bool only_music) {
  // Only the address is kept, so the system data must stay alive as long as the panel is used. It
  // is set first because the SelectBgm call at the end may draw a random track, which reads the
  // marks.
  sysdata = &marks;
  music_only = only_music;
  free_mode = free;
  result = kRunning;
  alpha = 0;
  external_input = false;
  input_allowed = true;
  // Update counts down only values above 0 and forces a decision at exactly 0, so -1 means no time
  // limit.
  timer = free ? -1 : kTimerFrames;
  owner_player = 0;
  stage_cursor = previous_stage_cursor = 0;
  decided_stage = 0;
  stage_flash = 0;
  stage_slide = music_slide = 0.0f;
  state = kClosed;
  state_counter = 0;
  update_counter = 0;
  scroll_counter = 0;
  external_direction = 0;
  keyboard_direction[0] = keyboard_direction[1] = 0;
  external_decide = external_cancel = false;
  theme_flag = random_flag = false;
  stages.clear();
  // The random entry is at index 0, where a lookup for an unknown stage ends up. Its thumbnail
  // number -1 is not used, as DrawThumbnail goes by stage number 0.
  stages.push_back({0, battle::BtlBg_GetName(0), -1});
  // The stages in the order the stage list offers them, each once.
  std::vector<bool> taken(battle::kBtlBgSlots, false);
  for (int32_t i = 1; i < battle::BtlBg_GetSelectCount(); ++i) {
    const int32_t n = battle::BtlBg_GetSelectIndex(i);
    // The range tests stand in front of the taken lookup because n indexes that vector. Number 0
    // is refused too, since the random entry is already in the list.
    if (n <= 0 || n >= battle::kBtlBgSlots || taken[static_cast<size_t>(n)] || !battle::BtlBg_IsValid(n) ||
        !battle::BtlBg_IsSelectable(n))
      continue;
    taken[static_cast<size_t>(n)] = true;
    stages.push_back({n, battle::BtlBg_GetName(n), battle::BtlBg_GetSelTex(n)});
  }
  FreeBgmList();
  BuildBgmList();
  // Needs the list built just above. With apply set it runs DecideBgm at once, which reads context
  // and theme_chara, so decided_music has a value before the player touches anything.
  SelectBgm(g_last_decided_bgm, true);
}

namespace {

// The order matches BgSelectPictures::thumbs, and DrawThumbnail picks a sheet by this index.
constexpr const char* kThumbSheets[3] = {"grpdat/CSel/stage_thumb10", "grpdat/CSel/stage_thumb00",
                                         "grpdat/CSel/stage_thumb01"};
constexpr const char* kMarkTextures[2] = {"grpdat/CSel/stage_ignore00", "grpdat/CSel/stage_ignore01"};
constexpr const char* kPanelCut = "./grpdat/CSel/stage_select00.pat";
constexpr int32_t kThumbW = 128, kThumbH = 336;
constexpr int32_t kThumbColumns = 8;
constexpr int32_t kThumbsPerSheet = 24;

// A failed load is reported and returned as null; the drawing code tests the handles and leaves
// out the picture or uses plain boxes.
gfx::DxTexHandle LoadPanelTexture(const char* name) {
  gfx::DxTexHandle t = gfx::LoadTextureFromFile(name);
  if (t == nullptr) std::fprintf(stderr, "stage select: [%s] cannot be read; its pictures are plain\n", name);
  return t;
}

// Builds one animation from numbered cells: the pattern must hold a single integer format, so
// "stsel_bg1%02d" with a count of 4 gives stsel_bg100 to stsel_bg103. A looping one jumps back to
// frame 0, the others end after their last frame.
scene::CPaniData_Anime* PanelAnime(BgSelectPictures& p, const char* name, const char* pattern, int32_t count, float seconds,
                                   bool loop) {
  scene::CPaniData_Anime* a = p.anims.Add(&p.data, name);
  for (int32_t i = 0; i < count; ++i) {
    char cell[32];
    std::snprintf(cell, sizeof cell, pattern, i);
    a->AddFrame(cell, seconds);
  }
  if (loop) a->AddJump(0);
  else a->AddEnd(false);
  a->SetPosition(640, 360);
  return a;
}

// Does nothing without pictures, as in the music-only panel. ResetPlay starts the flash again even
// if the last one is still running, and SetView(1) undoes the hiding done at load.
void RestartPanelAnime(BgSelectPictures* p, const char* name) {
  if (p == nullptr) return;
  scene::CPaniData_Anime* a = p->anims.FindByName(name);
  if (a == nullptr) return;
  a->ResetPlay();
  a->SetPosition(640, 360);
  a->SetView(1);
}

}  // namespace

void CBgSelect::LoadResources() {
  // Makes repeated calls cheap. Only Release clears the flag, so a panel loaded as music-only gets
  // its stage pictures only after a Release.
  if (loaded) return;
  pictures.reset();
  if (!music_only) {
    auto p = std::make_shared<BgSelectPictures>();
    for (int32_t i = 0; i < 3; ++i) p->thumbs[i] = LoadPanelTexture(kThumbSheets[i]);
    for (int32_t i = 0; i < 2; ++i) p->marks[i] = LoadPanelTexture(kMarkTextures[i]);
    p->cut_loaded = p->data.Load(kPanelCut);
    if (!p->cut_loaded) std::fprintf(stderr, "stage select: [%s] cannot be read; the panel is plain\n", kPanelCut);
    // The backdrop, then the two glowing bands; the arrows flash once a
    // move.
    PanelAnime(*p, "stsel_bg00", "stsel_bg0%02d", 1, 8.333f, true)->SetPrio(priority);
    PanelAnime(*p, "stsel_bg01", "stsel_bg1%02d", 4, 0.25f, true)->SetPrio(priority + 2);
    PanelAnime(*p, "stsel_bg02", "stsel_bg2%02d", 4, 0.25f, true)->SetPrio(priority + 3);
    for (const char* name : {"cursor_mvL", "cursor_mvR"}) {
      scene::CPaniData_Anime* a =
          PanelAnime(*p, name, name[10] == 'L' ? "stsel_cursor0%02d" : "stsel_cursor1%02d", 3, 5.0f / 60.0f, false);
      a->SetPrio(priority + 2);
      a->SetView(0);
    }
    // The last letter, at index 13, selects the cells: U takes bgmsel_cursor000 to 002 and D takes
    // 100 to 102. Three frames of 5/60 second make a flash of a quarter second, hidden until
    // RestartPanelAnime shows it.
    for (const char* name : {"bgm_cursor_mvU", "bgm_cursor_mvD"}) {
      scene::CPaniData_Anime* a =
          PanelAnime(*p, name, name[13] == 'U' ? "bgmsel_cursor0%02d" : "bgmsel_cursor1%02d", 3, 5.0f / 60.0f, false);
      a->SetPrio(priority + 3);
      a->SetView(0);
    }
    pictures = std::move(p);
  }
  help_texts.clear();
  std::string text;
  if (core::ReadGameFileText(kHelpTextPath, &text)) {
    core::CCsvTable table(text.data(), static_cast<uint32_t>(text.size()));
    for (uint32_t column = 0; column < 5; ++column) {
      const char* cell = table.GetCell(column, 0);
      // A missing cell is stored as an empty text, so the later ones keep their index; Draw picks
      // its line by index.
      help_texts.push_back(cell != nullptr ? cell : "");
    }
  } else {
    std::fprintf(stderr, "stage select: [%s] cannot be read; no help line\n", kHelpTextPath);
  }
  // Set even when some file could not be read, so a failed load is not tried again on each call.
  loaded = true;
}

// Only starts the fade-in; lists, cursors and timer stay as Setup left them.
void CBgSelect::Open() {
  result = kRunning;
  state = kFadeIn;
  state_counter = 0;
}

// Also drops the stage and music lists, so Setup must run before the panel is opened again. The
// shared music table and the last decided track are kept.
void CBgSelect::Release() {
  pictures.reset();
  stages.clear();
  FreeBgmList();
  help_texts.clear();
  alpha = 0;
  state = kClosed;
  state_counter = 0;
  update_counter = 0;
  music_only = false;
  loaded = false;
}

void CBgSelect::BuildBgmList() { music = g_bgm_table; }
void CBgSelect::FreeBgmList() { music.clear(); }

// Places the cursor without a slide or flash and sets decided_stage at once. A number the list
// lacks falls back to index 0, the random entry.
void CBgSelect::SelectStage(int32_t number) {
  int32_t at = 0;
  for (size_t i = 0; i < stages.size(); ++i) {
    if (stages[i].number == number) {
      at = static_cast<int32_t>(i);
      break;
    }
  }
  stage_cursor = previous_stage_cursor = at;
  decided_stage = stages.empty() ? 0 : stages[static_cast<size_t>(at)].number;
}

// Returns the list size, one past the last index, when the number is not found, and then leaves
// the cursor where it was. SelectBgm tests for that and goes to the first entry instead.
int32_t CBgSelect::SelectBgmEntryById(int32_t number) {
  for (size_t i = 0; i < music.size(); ++i) {
    if (music[i].number == number) {
      music_cursor = static_cast<int32_t>(i);
      return music_cursor;
    }
  }
  return static_cast<int32_t>(music.size());
}

void CBgSelect::SelectBgm(int32_t number, bool apply) {
  if (SelectBgmEntryById(number) >= static_cast<int32_t>(music.size())) music_cursor = 0;
  if (apply && !music.empty()) DecideBgm();
}

void CBgSelect::DecideBgm() {
  if (music.empty()) return;
  const int32_t number = music[static_cast<size_t>(Wrap(music_cursor, static_cast<int32_t>(music.size())))].number;
  if (number == -1) {
    theme_flag = true;
    random_flag = false;
    // An online match keeps the marker -1 here, and 0 for random below, instead of a track; only
    // offline is the entry turned into a track number on the spot.
    decided_music = context.online_match ? -1 : battle::GetCharaThemeBgm(theme_chara);
  } else if (number == 0) {
    theme_flag = false;
    random_flag = true;
    // Two different context flags are at work: online_match leaves the choice open, while
    // online_lists without it still draws a track, from the session's music flags and with the
    // online generator.
    decided_music = context.online_match
                        ? 0
                        : PickRandomBgm(*sysdata, context.online_lists ? kOnlineBgmGenerator : kOfflineBgmGenerator);
  } else {
    theme_flag = random_flag = false;
    decided_music = number;
  }
  g_last_decided_bgm = decided_music;
  g_last_decided_theme = theme_flag;
}

int32_t CBgSelect::PickRandomBgm(const save::sysdata::SysSaveData& marks, int32_t generator) const {
  std::vector<int32_t> pool;
  if (context.online_lists) {
    // The session's set: either of the last two flags ends it.
    for (int32_t flag = 0; flag <= kOnlineFlagMusic91; ++flag) {
      // The flag index is the track number, apart from the last two. With flags 3, 7 and 62 set,
      // the pool is 3, 7 and 90.
      if (!context.online_music_flags[flag]) continue;
      if (flag == kOnlineFlagMusic90 || flag == kOnlineFlagMusic91) {
        pool.push_back(flag == kOnlineFlagMusic90 ? 90 : 91);
        break;
      }
      pool.push_back(flag);
    }
  } else {
    for (size_t i = kFixedBgmEntries; i < music.size(); ++i) {
      if (!BgSelect_IsBgmIgnored(marks, music[i].number)) pool.push_back(music[i].number);
    }
  }
  // Returns before a generator is stepped, so an empty pool does not advance the random sequence.
  if (pool.empty()) return 1;
  core::RandGenState* gen = Generator(generator);
  if (gen == nullptr) return pool.front();
  const int32_t v = core::RandGen_Step(gen);
  // The cast to an unsigned type comes before the remainder, so a negative draw still gives an
  // index inside the pool.
  return pool[static_cast<size_t>(v) % pool.size()];
}

// Toggles nothing while the stage cursor is moving, and sounds only if a mark really changed. The
// return value tells whether a mark button was pressed, not whether it had an effect; Update uses
// it to drop a decide or cancel from the same frame.
bool CBgSelect::ApplyMarkPresses(bool stage_mark, bool music_mark, bool stage_moving) {
  if (!stage_moving) {
    if (stage_mark && !stages.empty()) {
      const int32_t number = stages[static_cast<size_t>(Wrap(stage_cursor, static_cast<int32_t>(stages.size())))].number;
      if (number != 0 && BgSelect_ToggleStageMark(*sysdata, *this, number)) PanelSe(kSeMove);
    }
    if (music_mark && music_cursor >= kFixedBgmEntries && music_cursor < static_cast<int32_t>(music.size())) {
      if (BgSelect_ToggleBgmMark(*sysdata, *this, music[static_cast<size_t>(music_cursor)].number)) PanelSe(kSeMove);
    }
  }
  return stage_mark || music_mark;
}

// The kind goes out high byte first, then a fixed 1 that the decoder checks, the stage number, the
// music list index and the decision. Stage and index get one byte each, so values above 255 would
// be cut.
void BgSelect_EncodePanelMessage(const BgSelectPanelMessage& message, uint8_t out[kBgSelectMessageBytes]) {
  out[0] = static_cast<uint8_t>(kBgSelectMessageKind >> 8);
  out[1] = static_cast<uint8_t>(kBgSelectMessageKind & 0xFF);
  out[2] = 1;
  out[3] = static_cast<uint8_t>(message.stage);
  out[4] = static_cast<uint8_t>(message.music_index);
  out[5] = message.decided ? 1 : 0;
}

bool BgSelect_DecodePanelMessage(const uint8_t* bytes, size_t size, BgSelectPanelMessage* out) {
  // Longer input is accepted and its tail ignored. On any failure the output is left untouched.
  if (bytes == nullptr || out == nullptr || size < static_cast<size_t>(kBgSelectMessageBytes)) return false;
  if ((bytes[0] << 8 | bytes[1]) != kBgSelectMessageKind || bytes[2] != 1) return false;
  out->stage = bytes[3];
  out->music_index = bytes[4];
  out->decided = bytes[5] != 0;
  return true;
}

void CBgSelect::FollowHost(const BgSelectPanelMessage& message) {
  // An index the guest's list does not have (a peer with another list, or
  // bad data) leaves its music cursor where it is.
  if (message.music_index >= 0 && message.music_index < static_cast<int32_t>(music.size())) {
    music_cursor = message.music_index;
  }
  const int32_t count = static_cast<int32_t>(stages.size());
  if (count > 0 && stages[static_cast<size_t>(stage_cursor)].number != message.stage) {
    previous_stage_cursor = stage_cursor;
    stage_flash = 255;
    int32_t at = stage_cursor;
    int32_t ahead = 0;
    // Searches forward round the list from the cursor. The number of steps also gives the slide
    // its direction, the shorter way: with 22 stages, 3 steps ahead slides as a move right, while
    // 19 steps ahead is more than 11 and slides as a move left. If the stage is not found, the
    // cursor stays.
    for (int32_t step = 1; step < count; ++step) {
      const int32_t i = Wrap(stage_cursor + step, count);
      if (stages[static_cast<size_t>(i)].number == message.stage) {
        at = i;
        ahead = step;
        break;
      }
    }
    stage_cursor = at;
    stage_slide = ahead <= count / 2 ? 1.0f : -1.0f;
  }
  // Comes after the cursors have been updated, because DecideBgm takes the track from
  // music_cursor.
  if (message.decided) {
    state = kClosingDecided;
    state_counter = 0;
    PanelSe(kSeDecide);
    DecideBgm();
  }
}

void CBgSelect::Update() {
  // Counted before the switch, so a state entered with counter 0 sees 1 on its first frame.
  ++state_counter;
  // A flash of 255 is gone after 17 frames, and a slide of 1.0 after four: 0.75, 0.5, 0.25, 0. The
  // last step is set to 0 outright, so it does not overshoot into the other direction.
  stage_flash = stage_flash > 15 ? stage_flash - 15 : 0;
  for (float* slide : {&stage_slide, &music_slide}) {
    if (*slide > 0.0f) *slide = *slide > 0.25f ? *slide - 0.25f : 0.0f;
    if (*slide < 0.0f) *slide = *slide < -0.25f ? *slide + 0.25f : 0.0f;
  }
  if (timer > 0) --timer;
  if (pictures != nullptr) pictures->anims.Update();
  switch (state) {
    case kFadeIn:
      alpha = state_counter * 255 / kFadeFrames;
      if (state_counter >= kFadeFrames) {
        alpha = 255;
        state = kActive;
        state_counter = 0;
      }
      break;
    case kActive: {
      alpha = 255;
      // A guest takes its moves and its decision from the host alone: the break skips the local
      // input, the marks, the time-out and the sending below.
      if (context.peer != nullptr && context.peer->FollowsHost()) {
        BgSelectPanelMessage message;
        if (context.peer->TakeHostMessage(&message)) FollowHost(message);
        break;
      }
      // Read anew each active frame. While input is locked no direction or button is taken, but
      // the time-out further down still decides.
      input_allowed = input::CurrentInputLockLevel() <= 0;
      int32_t direction = 0;
      bool decide = false;
      bool cancel = false;
      if (input_allowed) {
        if (external_input) {
          direction = external_direction;
          decide = external_decide;
          cancel = external_cancel && free_mode;
        } else {
          for (int32_t player = 0; player < 2; ++player) {
            input::CPadSnapshot snap;
            if (!snap.ReadPlayerPad(player, 0)) continue;
            const uint8_t d = input::DirByte(snap.dir, 1);
            // Directions use number-pad digits: 4 left, 6 right, 8 up, 2 down. The first direction
            // found wins, so player 0 goes before player 1 and a pad before its keyboard.
            if (d >= 1 && d <= 9 && direction == 0) direction = d;
            decide = decide || snap.IsDecidePushed(1);
            cancel = cancel || (free_mode && snap.IsCancelPushed(1));
            SelectKeys keys;
            if (!SelectKeyboard_Read(input::GetPlayerPad(player), &keys)) continue;
            const uint8_t last = keyboard_direction[player];
            keyboard_direction[player] = keys.direction;
            // A key direction counts only when it differs from the one read last for this player,
            // so a held key moves one entry and must be released or changed before it moves again.
            if (keys.direction != 0 && keys.direction != last && direction == 0) direction = keys.direction;
            decide = decide || keys.decide;
            cancel = cancel || (free_mode && keys.cancel);
          }
        }
      }
      int32_t stage_step = 0;
      int32_t music_step = 0;
      // With no stage list to steer, left and right step through the music; otherwise they step
      // the stages, and up and down the music.
      if (music_only) {
        music_step = direction == 4 ? -1 : direction == 6 ? 1 : 0;
      } else {
        stage_step = direction == 4 ? -1 : direction == 6 ? 1 : 0;
        music_step = direction == 8 ? -1 : direction == 2 ? 1 : 0;
      }
      // The owner's marks, from its pad and its keyboard keys (which the
      // pads leave out on the character select).
      if (input_allowed) {
        input::CPadSnapshot snap;
        bool stage_mark = false;
        bool music_mark = false;
        if (snap.ReadPlayerPad(owner_player, 0)) {
          stage_mark = (snap.buttons[input::kPadFaceX] & input::kPadPushed) != 0;
          music_mark = (snap.buttons[input::kPadFaceY] & input::kPadPushed) != 0;
          SelectKeys keys;
          if (SelectKeyboard_Read(input::GetPlayerPad(owner_player), &keys)) {
            stage_mark = stage_mark || keys.mark_x;
            music_mark = music_mark || keys.mark_y;
          }
        }
        if (ApplyMarkPresses(stage_mark, music_mark, stage_step != 0)) decide = cancel = false;
      }
      ++scroll_counter;
      // Placed after the mark handling, which may clear decide, so a mark press on the last frame
      // cannot hold up the time-out.
      if (timer == 0) decide = true;
      // The moves are applied before the decision, so a direction and a decide in the same frame
      // choose the entry just moved to.
      if (stage_step != 0 && !stages.empty()) {
        previous_stage_cursor = stage_cursor;
        stage_flash = 255;
        stage_cursor = Wrap(stage_cursor + stage_step, static_cast<int32_t>(stages.size()));
        stage_slide = static_cast<float>(stage_step);
        PanelSe(kSeMove);
        RestartPanelAnime(pictures.get(), stage_step < 0 ? "cursor_mvL" : "cursor_mvR");
      }
      if (music_step != 0 && !music.empty()) {
        music_cursor = Wrap(music_cursor + music_step, static_cast<int32_t>(music.size()));
        music_slide = static_cast<float>(music_step);
        scroll_counter = 0;
        PanelSe(kSeMove);
        RestartPanelAnime(pictures.get(), music_step < 0 ? "bgm_cursor_mvU" : "bgm_cursor_mvD");
      }
      // Decide wins over cancel in the same frame. The music is settled here, while the stage is
      // read from the cursor when the fade ends; the closing states take no input, so the cursor
      // rests in between.
      if (decide) {
        state = kClosingDecided;
        state_counter = 0;
        PanelSe(kSeDecide);
        DecideBgm();
      } else if (cancel) {
        state = kClosingCancelled;
        state_counter = 0;
        PanelSe(kSeCancel);
      }
      if (context.peer != nullptr && (decide || context.peer->SendQueuePercent() <= kPanelSendQueuePercent)) {
        BgSelectPanelMessage message;
        // The stage travels as its number but the music as a list index, so both sides need the
        // same music order to end on the same track.
        message.stage = stages.empty() ? 0 : stages[static_cast<size_t>(stage_cursor)].number;
        message.music_index = music_cursor;
        message.decided = decide;
        uint8_t bytes[kBgSelectMessageBytes];
        BgSelect_EncodePanelMessage(message, bytes);
        context.peer->SendPanelMessage(bytes, sizeof bytes);
      }
      break;
    }
    case kDecideWait:
      if (state_counter >= kDecideWaitFrames) {
        state = kClosingDecided;
        state_counter = 0;
      }
      break;
    case kClosingDecided:
    case kClosingCancelled:
      alpha = 255 - state_counter * 255 / kFadeFrames;
      if (state_counter >= kFadeFrames) {
        // The result changes only once the panel has faded out, so code waiting on it sees
        // kRunning during the whole fade.
        result = kCancelled;
        if (state == kClosingDecided) {
          decided_stage = stages.empty() ? 0 : stages[static_cast<size_t>(stage_cursor)].number;
          result = kDecided;
        }
        alpha = 0;
        state = kClosed;
        state_counter = 0;
      }
      break;
    case kCancelledAtOnce: result = kCancelled; break;
    default: break;
  }
  // Runs after the switch, so the animations get this frame's alpha and fade together with the
  // quads and texts.
  if (pictures != nullptr) {
    for (size_t i = 0; i < pictures->anims.Count(); ++i) pictures->anims.At(i)->colour = WithAlpha(0xFFFFFFu, alpha);
  }
  ++update_counter;
}

namespace {

// A thumbnail's sheet and cell: the random entry's own sheet, else by its
// number 24 to a sheet, 8 x 3 cells of 128 x 336.
void DrawThumbnail(const BgSelectPictures& p, const BgSelectStageItem& stage, int32_t x, int32_t y, int32_t w, int32_t h,
                   uint32_t colour, int32_t priority) {
  int32_t sheet = 0, sx = 0, sy = 0;
  if (stage.number != 0) {
    // For example, thumbnail 29 is on sheet 2 in cell 5, at 640, 0; thumbnail 19 is on sheet 1 in
    // cell 19, column 3 of row 2, at 384, 672. A stage without a thumbnail number shows the first
    // cell of sheet 1.
    const int32_t t = stage.thumb < 0 ? 0 : stage.thumb;
    sheet = t < kThumbsPerSheet ? 1 : 2;
    const int32_t cell = t % kThumbsPerSheet;
    sx = (cell % kThumbColumns) * kThumbW;
    sy = (cell / kThumbColumns) * kThumbH;
  }
  if (p.thumbs[sheet] == nullptr) return;
  gfx::DrawTexQuad(nullptr, p.thumbs[sheet], x, y, w, h, sx, sy, kThumbW, kThumbH, colour, 0, priority, 1);
}

// The halving of MusicColour with the alpha byte kept, so a dimmed picture still fades with the
// panel.
uint32_t HalfBright(uint32_t argb) { return (argb & 0xFF000000u) | ((argb >> 1) & 0x7F7F7Fu); }

}  // namespace

void CBgSelect::DrawStagePictures() const {
  // Needs pictures and at least one stage; Draw checks both before the call.
  const BgSelectPictures& p = *pictures;
  const int32_t count = static_cast<int32_t>(stages.size());
  // The strip at 80 %: nine places, the outer two drawn only while it
  // slides; each thumbnail moves toward its neighbour's place by the slide.
  // The places part wider round the sixth, which lies under the chosen
  // stage's big thumbnail: the cursor's own entry stands there.
  static constexpr int32_t kStripX[9] = {-166, -56, 54, 164, 274, 394, 518, 628, 738};
  constexpr int32_t kCursorPlace = 5;
  constexpr int32_t kStripW = kThumbW * 4 / 5, kStripH = kThumbH * 4 / 5;
  const bool sliding = stage_slide != 0.0f;
  for (int32_t place = 0; place < 9; ++place) {
    if ((place == 0 || place == 8) && !sliding) continue;
    // Runs from -5 to 3 entries from the cursor. A list shorter than the strip repeats its entries
    // through Wrap.
    const int32_t k = place - kCursorPlace;
    float x = static_cast<float>(kStripX[place]);
    // Right after a step to the right the slide is 1.0, so the new cursor entry is drawn at 518,
    // where it stood before. It then moves through 487, 456 and 425 to its own place at 394.
    const int32_t toward = stage_slide < 0.0f ? place - 1 : place + 1;
    if (sliding && toward >= 0 && toward < 9) {
      const float span = static_cast<float>(kStripX[toward]) - x;
      x += span * (stage_slide < 0.0f ? -stage_slide : stage_slide);
    }
    const BgSelectStageItem& item = stages[static_cast<size_t>(Wrap(stage_cursor + k, count))];
    uint32_t colour = WithAlpha(0xA0A0A0u, alpha);
    if (item.number != 0 && BgSelect_IsStageIgnored(*sysdata, item.number)) colour = HalfBright(colour);
    DrawThumbnail(p, item, static_cast<int32_t>(x), 236, kStripW, kStripH, colour, priority + 1);
  }
  // The chosen stage at full size; an ignored one under its mark and at
  // half brightness.
  const BgSelectStageItem& stage = stages[static_cast<size_t>(stage_cursor)];
  uint32_t colour = WithAlpha(0xFFFFFFu, alpha);
  if (stage.number != 0 && BgSelect_IsStageIgnored(*sysdata, stage.number)) {
    // The mark is centred on the big thumbnail at 414, 444 and drawn one priority above it.
    if (p.marks[0] != nullptr)
      gfx::DrawTexQuad(nullptr, p.marks[0], 382 + (kThumbW - 64) / 2, 204 + kThumbH - 96, 64, 64, 0, 0, 64, 64,
                       WithAlpha(0xFFFFFFu, alpha), 0, priority + 3, 1);
    colour = HalfBright(colour);
  }
  DrawThumbnail(p, stage, 382, 204, kThumbW, kThumbH, colour, priority + 2);
}

void CBgSelect::Draw() const {
  if (alpha <= 0) return;
  const int32_t text_priority = priority + 3;
  const bool cut = pictures != nullptr && pictures->cut_loaded;
  if (cut) pictures->anims.Render();
  else PanelQuad(160, 150, 960, 460, WithAlpha(0x101828u, alpha), priority);
  if (!music_only && !stages.empty()) {
    const BgSelectStageItem& stage = stages[static_cast<size_t>(stage_cursor)];
    // The random entry's sheet decides for the whole strip: without it the stage is shown as a
    // plain box with its name.
    if (pictures != nullptr && pictures->thumbs[0] != nullptr) {
      DrawStagePictures();
    } else {
      const bool ignored = stage.number != 0 && BgSelect_IsStageIgnored(*sysdata, stage.number);
      const uint32_t box = stage_flash > 0 ? 0x505870u : 0x303848u;
      PanelQuad(200, 204, 400, 336, WithAlpha(ignored ? (box >> 1) & 0x7F7F7Fu : box, alpha), priority + 1);
      const std::string name = stage.number == 0 ? "?" : stage.name;
      PanelText(400 - PanelTextWidth(name) / 2, 364, name, WithAlpha(0xFFFFFFu, alpha), text_priority);
    }
    if (timer >= 0) {
      char line[16];
      // Counts in started seconds: 60 frames left show 02, 59 show 01, and 00 appears only when
      // the time is up.
      std::snprintf(line, sizeof line, "TIME %02d", timer > 0 ? timer / 60 + 1 : 0);
      PanelText(240 - PanelTextWidth(line) / 2, 184, line, WithAlpha(0xFFFFFFu, alpha), text_priority);
    }
    PanelText(620 - PanelTextWidth(stage.name), 560, stage.name, WithAlpha(0xFFFFFFu, alpha), text_priority);
  }
  if (!music.empty()) {
    const int32_t count = static_cast<int32_t>(music.size());
    // Seven rows, from y 160 to 520 with the cursor at 340, or a single row in the music-only
    // panel. A list of fewer than seven entries shows some of them more than once.
    const int32_t rows = music_only ? 0 : 3;
    const int32_t left = music_only ? 680 : 772;
    for (int32_t k = -rows; k <= rows; ++k) {
      const BgSelectBgmItem& item = music[static_cast<size_t>(Wrap(music_cursor + k, count))];
      const bool ignored = BgSelect_IsBgmIgnored(*sysdata, item.number);
      const uint32_t colour = MusicColour(item.number, ignored);
      const int32_t y = 340 + k * 60;
      if (k == 0) PanelQuad(left - 20, y - 14, 460, 44, WithAlpha(0x404860u, alpha), priority + 1);
      const int32_t row_alpha = k == 0 ? alpha : alpha / 2;
      PanelText(left, y, item.name, WithAlpha(colour, row_alpha), text_priority);
      if (ignored && pictures != nullptr && pictures->marks[1] != nullptr)
        gfx::DrawTexQuad(nullptr, pictures->marks[1], left - 36, y - 8, 32, 32, 0, 0, 32, 32, WithAlpha(0xFFFFFFu, row_alpha),
                         0, text_priority, 1);
    }
  }
  if (!music_only && input_allowed && !external_input && help_texts.size() >= 2) {
    const std::string& help = help_texts[free_mode ? 1 : 0];
    PanelText(640 - PanelTextWidth(help) / 2, 690, help, WithAlpha(0xFFFFFFu, alpha), text_priority);
  }
}

}  // namespace selection
