/*
 * Runs the training pause menu from its ini text to its result code. Opening builds pages of rows
 * from that text and fills them from the stored settings; each frame then turns pad input into
 * value changes, pickers, confirmations or a pending action, and the closing fade writes the rows
 * back and sets the result. List rows hold an index while the settings hold values, so both
 * directions go through a value lookup. Slot switches, rates and the reactions' switches and
 * delays skip the rows and edit the settings record at once. The quick restart uses the same
 * states without building rows.
 */
#include "training/training_menu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "audio/se_manager.h"
#include "battle/battle_state.h"
#include "battle/battle_words.h"
#include "battle/data/chara_table.h"
#include "battle/records/input_log.h"
#include "battle/data/stage_list.h"
#include "battle/view.h"
#include "core/battle_setting.h"
#include "core/game_file.h"
#include "core/ini_file.h"
#include "core/system_text.h"
#include "input/pad_input.h"
#include "online/online_state.h"
#include "save/sys_save_data.h"
#include "scene/scene_dlg.h"
#include "training/battle_sub_screens.h"
#include "training/command_view.h"
#include "training/net_training_wait.h"
#include "training/training.h"
#include "training/training_frame_info.h"
#include "training/training_mode.h"
#include "tutorial/tutorial_manager.h"
#include "tutorial/tutorial_menu_lesson.h"

namespace training {

namespace {

// The key names the ini section an entry is read from; the id is how the other code finds the row
// and its setting. Table order is page order, less the entries that are not offered or have no
// section.
struct PageEntry {
  const char* key;
  int32_t id;
};

// The pages' fixed entries, each led by its title. Page 1's fighters,
// gauges and input delay and page 4's dummy slots are added by code.
constexpr PageEntry kPage0[] = {
    {"TITLE01", 109},          {"RESTART", 1},          {"STATESAVE", 2},       {"STATELOAD", 3},
    {"QUICKRESTARTSET", 123},  {"COMMANDLIST", 4},      {"ID_BATTLESPEED", 76}, {"SOUNDSETTING", 5},
    {"CONTROLERSETTING", 6},   {"KEYBOARDSETTING", 7},  {"RANKMATCH_STANDBY_STOP", 90},
    {"ALLDEFAULT", 91},        {"VSMESSAGEDISP", 122},  {"TOMISSIONMODE", 9},   {"CHARACTERSELECT", 10},
    {"EXIT", 93},              {"CASUALMATCHEXIT", 94}, {"NETEXIT", 95},        {"PLAYERMATCHEXIT", 96}};
constexpr PageEntry kPage1[] = {{"TITLE07", 107}};
constexpr PageEntry kPage2[] = {{"TITLE02", 106},      {"LIFERECOVERY", 11},  {"LIFE1P", 12},
                                {"LIFE2P", 13},        {"EXMMODE", 14},       {"EXMSTARTVAL1P", 70},
                                {"EXMSTARTVAL2P", 71}, {"GRVMODE", 15},       {"GRVSTARTVAL1P", 68},
                                {"GRVSTARTVAL2P", 69}, {"TSSTARTVAL", 67},    {"FERVORMODE", 16}};
constexpr PageEntry kPage3[] = {{"TITLE03", 103},      {"ENEMYSTATUS", 20},      {"ENEMYDEFENSE", 21},
                                {"ENEMYDEFTYPE", 22},  {"THROWRECOVERY", 23},    {"CPULEVEL", 40},
                                {"COUNTERHIT", 18},    {"GUARDSHIELD", 28},      {"GUARDSHIELDHIT", 29},
                                {"ALLBOUNDRECOVERY", 24}, {"AIRRECOVERY", 25},   {"DOWNRECOVERY", 26},
                                {"QUICKRECOVERY", 27}};
constexpr PageEntry kPage4[] = {{"TITLE05", 104}, {"REPTYPE", 64}, {"DUMMYRECTYPE", 89}};
constexpr PageEntry kPage5[] = {{"TITLE08", 111},           {"BOUNDRECOVERYMV", 30},   {"BOUNDRECOVERYMV_1", 31},
                                {"BOUNDRECOVERYMV_2", 32},  {"BOUNDRECOVERYMV_3", 33}, {"BOUNDRECOVERYMV_4", 34},
                                {"GUARDRECOVERYMV", 35},    {"GUARDRECOVERYMV_1", 36}, {"GUARDRECOVERYMV_2", 37},
                                {"GUARDRECOVERYMV_3", 38},  {"GUARDRECOVERYMV_4", 39}};
constexpr PageEntry kPage6[] = {{"TITLE06", 108},      {"DAMAGEDISP", 72}, {"INPUTDISP", 73},
                                {"ATTACKSTATUSDISP", 74}, {"REPTIMEDISP", 63}, {"VIEWHUD", 77},
                                {"VIEWSCREEN", 8}};

// Pairs a table with its length, since the pages differ in size and share one array.
struct PageTable {
  const PageEntry* entries;
  size_t count;
};
// The index here is the page number used by pageItems, visibleRows and savedCursor, so moving a
// line moves the page for each of them.
constexpr PageTable kPages[kTmPages] = {
    {kPage0, std::size(kPage0)}, {kPage1, std::size(kPage1)}, {kPage2, std::size(kPage2)},
    {kPage3, std::size(kPage3)}, {kPage4, std::size(kPage4)}, {kPage5, std::size(kPage5)},
    {kPage6, std::size(kPage6)}};

// Sizes handed to MenuIniString, which caps them at kLongTextBytes, the size of its buffer. A
// larger size here needs that buffer to grow too.
constexpr uint32_t kItemTextBytes = 64, kInfoBytes = 128, kLongTextBytes = 256;
constexpr int32_t kMaxChoices = 32;
// Over the paused battle, as every launcher but the tutorial scene's.
constexpr int32_t kMissionLauncherPriority = 999;
// Bounds the count a section may ask for. It also keeps the numbered keys at two digits, the last
// being word99.
constexpr int32_t kMaxMenuValues = 100;
// Stands for "no gaugeval key in the section", so that zero and small negative numbers stay usable
// as real gauge values.
constexpr int32_t kNoGaugeValue = -123456;
// The cursor slide starts at 100 either way and loses 25 a frame, so the highlight settles after
// four frames.
constexpr int32_t kCursorSlide = 100, kCursorSlideStep = 25, kPageSlide = 1000;
// Restart kinds with special handling: 8 leaves the stored position alone, 10 restarts from the
// saved state.
constexpr int32_t kRestartKindKeep = 8, kRestartSavedState = 10;
// One entry for each delay from 0 to 20 frames, so an entry's index is the delay itself.
constexpr int32_t kDelayEntries = 21;
constexpr const char* kBgmListPath = "./grpdat/CSel/bgmselect.txt";

// System texts the confirmations ask with.
constexpr uint32_t kAskCharaSelect = 12, kAskExit = 15, kAskCasualExit = 18, kAskNetExit = 19,
                   kAskPlayerMatchExit = 20, kAskCharaChange = 21, kAskDeleteSlot = 50, kAskAllDefault = 55,
                   kAskDamageReset = 56;

// The menu's ini text, kept between openings so that BuildItems can parse it without reading the
// file. The flag tells whether it holds a read text; while it is false BuildItems reads the file
// for itself.
std::string g_menu_text;
bool g_menu_text_loaded = false;

void MenuSe(int32_t number) { audio::SoundEffectManager().PlayNormal(number); }

std::string MenuIniString(core::CIniFile& ini, const char* section, const char* key, uint32_t bytes) {
  char buffer[kLongTextBytes] = {};
  ini.GetString(section, key, buffer, std::min<uint32_t>(bytes, kLongTextBytes));
  return buffer;
}

// Builds an opaque colour, alpha in the top byte, then red, green and blue. A missing part counts
// as 255, so a section without colours is white; 255, 128 and 0 give 0xFFFF8000.
uint32_t MenuItemColour(core::CIniFile& ini, const char* section) {
  const int32_t r = std::clamp(ini.GetInt(section, "colR", 255), 0, 255);
  const int32_t g = std::clamp(ini.GetInt(section, "colG", 255), 0, 255);
  const int32_t b = std::clamp(ini.GetInt(section, "colB", 255), 0, 255);
  return 0xFF000000u | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
}

// Reads three keys made from the name, such as MenuBar_SelectColorR. Unlike MenuItemColour this
// keeps the low byte instead of clamping: 256 becomes 0 here and 255 there.
uint32_t MenuDataColour(core::CIniFile& ini, const char* name) {
  char key[64];
  std::snprintf(key, sizeof key, "%sR", name);
  const uint32_t r = static_cast<uint8_t>(ini.GetInt("DATA", key, 255));
  std::snprintf(key, sizeof key, "%sG", name);
  const uint32_t g = static_cast<uint32_t>(ini.GetInt("DATA", key, 255)) & 0xFFu;
  std::snprintf(key, sizeof key, "%sB", name);
  const uint32_t b = static_cast<uint32_t>(ini.GetInt("DATA", key, 255)) & 0xFFu;
  return 0xFF000000u | r << 16 | g << 8 | b;
}

bool MenuNetWaitActive() { return online::g_NetTrainingWait.on != 0; }

// Whether a page-table entry is offered at all.
bool MenuEntryShown(int32_t id, bool arcade) {
  // The rules run from general to special and a later one overrules an earlier one, so their order
  // matters. These ids start hidden; the network wait then swaps the exits, and the arcade style
  // has the last word on the ids it names.
  bool shown = id != 94 && id != 95 && id != 96 && id != 122 && id != 123 && id != 124;
  if (MenuNetWaitActive()) {
    if (id == kTmExit || id == kTmToMission || id == kTmPlayerMatchExit) shown = false;
    // A casual search is left by its own item, any other by the network one.
    const bool casual = WaitWords().match_kind == battle::kNetMatchCasual;
    if (id == kTmCasualExit) shown = casual;
    if (id == kTmNetExit) shown = !casual;
  }
  // Set outright in both directions, so this item is offered during the network wait and at no
  // other time, unlike the exits above that are only changed while waiting.
  if (id == kTmRankStandbyStop) shown = MenuNetWaitActive();
  if (arcade) {
    if (id == 122 || id == 123 || id == 124) shown = true;
    if (id == 5 || id == 6 || id == 7 || id == 10 || id == 75 || id == 93) shown = false;
  }
  return shown;
}


// The player's side in the battle the menu is shown over (0 before one is
// shown), and whether that battle is the arcade-style training with its
// player on the right, where the fighters' items swap.
int32_t ShownPlayerSide(const battle::BattleState* shown) {
  return shown != nullptr ? BtlSetting(*shown).GetMainSide() : 0;
}
bool ShownSidesSwapped(const battle::BattleState* shown) {
  return shown != nullptr && BtlSetting(*shown).IsTrainingAC() && ShownPlayerSide(shown) == 1;
}

}  // namespace

// ---- items ------------------------------------------------------------------

int32_t TrainingMenuRow::Value() const {
  // A number row keeps its value in selected itself, whereas a list row keeps an index. The index
  // is clamped, so one past the end reads as the last choice. Titles, actions and empty lists read
  // as 0.
  if (kind == kTmKindNumber) return selected;
  if (!IsList() || choices.empty()) return 0;
  return choices[static_cast<size_t>(std::clamp(selected, 0, static_cast<int32_t>(choices.size()) - 1))].value;
}

// Selects the first choice with this value. A value the list does not offer changes nothing, so
// the old selection stays; LoadItems adds a missing choice first where the real value has to be
// shown.
void TrainingMenuRow::SetValue(int32_t value) {
  if (kind == kTmKindNumber) {
    selected = value;
    return;
  }
  for (size_t i = 0; i < choices.size(); ++i) {
    if (choices[i].value == value) {
      selected = static_cast<int32_t>(i);
      return;
    }
  }
}

// Reads an entry's section into a row; false when the section is missing.
static bool ReadItem(TrainingMenuRow* row, const char* key, int32_t id, core::CIniFile& ini, bool arcade) {
  // A missing section makes no row at all, so the menu text decides which table entries appear.
  if (key == nullptr || !ini.HasSection(key)) return false;
  const int32_t type = ini.GetInt(key, "type", 0);
  row->colour = MenuItemColour(ini, key);
  if (ini.GetInt(key, arcade ? "without_ac" : "without_win", 0) != 0) {
    // Blanked: an empty row that does nothing.
    row->id = -1;
    row->kind = kTmKindAction;
    // True keeps the blank on its page, where it takes up a line and the cursor can rest on it.
    // Its id of -1 keeps it out of the settings, and UpdateInput passes no negative id on to
    // Decide.
    return true;
  }
  row->text = MenuIniString(ini, key, "word", kItemTextBytes);
  // The arcade style prefers its own help text and falls back to the common one when the section
  // has none.
  row->info = arcade && ini.FindKey(key, "info_ac") != nullptr ? MenuIniString(ini, key, "info_ac", kInfoBytes)
                                                                 : MenuIniString(ini, key, "info", kInfoBytes);
  row->id = id;
  switch (type) {
    case 1: {
      row->kind = kTmKindChoices;
      // Each choice of this type has a section of its own, for example EXMMODE00 to EXMMODE31.
      // Gaps and left-out choices are passed over, so a choice's index can differ from its section
      // number; use its value to identify it.
      for (int32_t i = 0; i < kMaxChoices; ++i) {
        char sub[96];
        std::snprintf(sub, sizeof sub, "%s%02d", key, i);
        if (!ini.HasSection(sub)) continue;
        if (ini.GetInt(sub, arcade ? "without_ac" : "without_win", 0) != 0) continue;
        TrainingMenuChoice c;
        c.text = MenuIniString(ini, sub, "word", kItemTextBytes);
        c.info = arcade && ini.FindKey(sub, "info_ac") != nullptr ? MenuIniString(ini, sub, "info_ac", kInfoBytes)
                                                                   : MenuIniString(ini, sub, "info", kInfoBytes);
        c.value = ini.GetInt(sub, "value", -1);
        c.gauge = c.value;
        row->choices.push_back(c);
      }
      break;
    }
    case 2: {
      row->kind = kTmKindValues;
      row->max = ini.GetInt(key, "max", 0);
      // Here the choices sit in the item's own section as numbered keys: word03, value03 and
      // gaugeval03 together make the fourth choice. Unlike the sectioned kind, a missing key does
      // not skip the choice, which then gets the value -1.
      const int32_t count = std::clamp(ini.GetInt(key, "count", 0), 0, kMaxMenuValues);
      for (int32_t i = 0; i < count; ++i) {
        char k[32];
        TrainingMenuChoice c;
        std::snprintf(k, sizeof k, "word%02d", i);
        c.text = MenuIniString(ini, key, k, kItemTextBytes);
        std::snprintf(k, sizeof k, "value%02d", i);
        c.value = ini.GetInt(key, k, -1);
        std::snprintf(k, sizeof k, "gaugeval%02d", i);
        c.gauge = ini.GetInt(key, k, kNoGaugeValue);
        // The gauge figure may differ from the stored value; without a key of its own the value
        // serves for both.
        if (c.gauge == kNoGaugeValue) c.gauge = c.value;
        row->choices.push_back(c);
      }
      break;
    }
    case 3:
      row->kind = kTmKindNumber;
      row->max = ini.GetInt(key, "max", 0);
      break;
    case -1:
      row->kind = kTmKindTitle;
      break;
    default:
      row->kind = kTmKindAction;
      break;
  }
  return true;
}

// A failed read also drops the text read before, so an old copy is not used by mistake. The menu
// can still open afterwards if BuildItems manages to read the file itself.
bool TrainingMenu_LoadText() {
  std::string text;
  if (!core::ReadGameFileText(kTrainingMenuTextPath, &text)) {
    std::fprintf(stderr, "training menu: %s cannot be read\n", kTrainingMenuTextPath);
    g_menu_text.clear();
    g_menu_text_loaded = false;
    return false;
  }
  g_menu_text = std::move(text);
  g_menu_text_loaded = true;
  return true;
}

// The menu still works after this: the next BuildItems finds the flag down and reads the file.
void TrainingMenu_FreeText() {
  g_menu_text.clear();
  g_menu_text_loaded = false;
}

// Lists the ids that a reset must leave alone. An id not listed here counts as having a default,
// and TrainingMenu_DefaultValue answers 0 for it unless it is given a case there, so a new action
// item belongs in this list.
bool TrainingMenu_HasDefault(int32_t id) {
  switch (id) {
    case 0: case 4: case 5: case 6: case 7: case 8: case 10: case 61: case 62: case 91: case 93: case 100:
      return false;
    default:
      return true;
  }
}

// The fighters, stage and music default to what is running now instead of to fixed numbers, so a
// reset does not itself ask for other fighters. The caller passes the current pair in chara.
int32_t TrainingMenu_DefaultValue(int32_t id, const int32_t chara[2]) {
  switch (id) {
    case 14: case 25: case 26: case 27: case 63: case 72: case 73: case 74: case 77: case 123:
      return 1;
    case 15: return 3;
    case 24: return -1;
    case 40: return Training_DefaultCpuLevel();
    case kTmChara1P: return chara[0];
    case kTmChara2P: return chara[1];
    case kTmStage: return battle::BtlBg_GetCurrentIndex();
    case kTmBgm: return battle::BattleBgmNumber_Get();
    default: return 0;
  }
}

// Wake and guard moves both give 0 to 4, so the index alone does not tell the groups apart:
// kTmWakeMove + 3 and kTmGuardMove + 3 both give 3. Callers compare the id with kTmGuardMove as
// well.
int32_t TrainingMenu_RecoverySlotIndex(int32_t id) {
  if (id >= kTmWakeMove && id < kTmWakeMove + 5) return id - kTmWakeMove;
  if (id >= kTmGuardMove && id < kTmGuardMove + 5) return id - kTmGuardMove;
  return -1;
}

// Gathers the four words of one reaction slot, which lie in different places: the wake words
// mostly in the settings block, the guard words in the outer record. The pointers lead into the
// live settings, so a write through them counts at once. They are set together or not at all, so
// callers may test a single one to learn whether the id is a reaction item.
RecoverySlotRef TrainingMenu_RecoverySlot(int32_t id) {
  RecoverySlotRef r;
  const int32_t n = TrainingMenu_RecoverySlotIndex(id);
  if (n < 0) return r;
  CBtlTrainingSetting& s = TrainingSetting();
  if (id < kTmGuardMove) {
    r.choice = &s.block.wakeReactionChoice[n];
    r.enable = &s.block.wakeReactionEnable[n];
    r.delay = &s.block.wakeReactionDelay[n];
    r.lock = &s.wakeReaction[n].lock;
  } else {
    r.choice = &s.guardReactionChoice[n];
    r.enable = &s.guardReactionEnable[n];
    r.delay = &s.guardReactionDelay[n];
    r.lock = &s.guardReaction[n].lock;
  }
  return r;
}

// Turns a pad snapshot into the menu's own input, so that UpdateWithPad can also be fed without a
// pad. An unusable direction becomes 0 for direction but 5, the neutral, for held, which the quick
// restart reads.
TrainingMenuPad TrainingMenu_ReadPad(int32_t player) {
  input::CPadSnapshot snap;
  snap.ReadPlayerPad(player, 0);
  TrainingMenuPad in;
  const uint8_t entered = input::DirByte(snap.dir, 1);
  in.direction = entered <= 9 ? entered : 0;
  const uint8_t now = input::DirByte(snap.dir, 0);
  in.held = now >= 1 && now <= 9 ? now : 5;
  auto pushed = [&snap](int32_t b) { return (snap.buttons[b] & input::kPadPushed) != 0; };
  auto held = [&snap](int32_t b) { return (snap.buttons[b] & input::kPadHeld) != 0; };
  in.decide = snap.IsDecidePushed(1);
  in.cancel = snap.IsCancelPushed(1);
  in.start = snap.TestStartButton(1);
  in.button0 = pushed(input::kPadFaceX);
  in.button1 = pushed(input::kPadFaceY);
  in.button9 = pushed(input::kPadBack);
  in.r1 = pushed(input::kPadRightShoulder);
  in.l1 = pushed(input::kPadLeftShoulder);
  in.r1Held = held(input::kPadRightShoulder);
  in.l1Held = held(input::kPadLeftShoulder);
  in.triggersHeld = held(input::kPadRightTrigger) || held(input::kPadLeftTrigger);
  // Covers the pad's buttons and leaves the directions out: a quick restart is chosen by a held
  // direction and asked for by a button.
  for (int32_t b = 0; b < input::kPadButtons; ++b) in.anyPushed = in.anyPushed || pushed(b);
  return in;
}

// Shares 320 pixels among the choices but gives none less than 8: 4 choices get 80 each, while 64
// would get 5 and are raised to 8. With no choices the whole width is used.
int32_t TrainingMenu_ChoiceSegmentWidth(int32_t count) { return std::max(8, count > 0 ? 320 / count : 320); }

// Multiplies before dividing so that small values keep their width: 1 of 3 gives 80. A value
// outside 0 to max, or a max of zero or less, draws the full 240.
int32_t TrainingMenu_GaugeWidth(int32_t value, int32_t max) {
  if (max <= 0 || value < 0 || value > max) return 240;
  return value * 240 / max;
}

// Centres the text on 904 but keeps its right edge at 1184 or less. A width of 600 would start at
// 604 and end at 1204, so it is moved to start at 584.
int32_t TrainingMenu_ValueTextX(int32_t width) {
  const int32_t centred = 904 - width / 2;
  return centred + width > 1184 ? 1184 - width : centred;
}

// ---- the menu -----------------------------------------------------------------

CTrainingMenuCS::CTrainingMenuCS(save::sysdata::SysSaveData& sysdata) : sysdata_(sysdata) { Reset(0); }

CTrainingMenuCS::~CTrainingMenuCS() { Release(); }

// Puts the per-opening words back to rest; pages, player and priority are left to Open and
// Release. A restartRequest of -1 means that no choice has been read yet, which ReadQuickRequest
// depends on.
void CTrainingMenuCS::Reset(uint32_t openFlagsSource) {
  result = kTmResultNone;
  state = kTmIdle;
  stateFrames = inputFrames = blinkFrames = idleFrames = 0;
  fade = 0;
  cursor = 0;
  pendingAction = 0;
  dimmed = 1;
  visible = 0;
  alpha = 0;
  dim = 0;
  inputEnabled = 1;
  arcadeStyle = 0;
  quickPoll = 1;
  restartRequest = -1;
  viewing = 0;
  openFlags = openFlagsSource;
  leaving = 0;
  std::fill(std::begin(savedRecovery), std::end(savedRecovery), 0);
  afterRecording = 0;
}

// Starts an opening. Reset has to come first, as it would wipe the arcade style and the state set
// below it. Without the menu text the state becomes kTmFailed, and the next Update reports the
// menu as closed instead of leaving the caller waiting.
void CTrainingMenuCS::Open(const battle::BattleView& view, int32_t menuPlayer, uint32_t flags, bool arcade) {
  Reset(flags);
  priority = 920;
  player = menuPlayer;
  arcadeStyle = arcade ? 1 : 0;
  for (auto& items : pageItems) items.clear();
  // As the battle holds them: the close compares the items with these, and a
  // difference restarts with new fighters.
  shownBattle = &view.Record();
  currentChara[0] = view.CharaNo(0);
  currentChara[1] = view.CharaNo(1);
  currentStage = battle::BtlBg_GetCurrentIndex();
  currentBgm = view.Music();
  state = kTmOpening;
  stateFrames = 0;
  inputEnabled = 1;
  // The pages are built while the menu fades in; the quick restart never
  // shows them.
  if (!IsQuick() && itemsBuilt == 0 && !BuildItems()) state = kTmFailed;
}

// Builds the rows in a fixed order: the tables' entries, page 1's additions, the reaction moves,
// the dummy slots and last the visible rows, which index into the finished pages. Nothing is built
// twice until Release clears itemsBuilt. Values are not filled in here; LoadItems does that when
// the fade-in ends.
bool CTrainingMenuCS::BuildItems() {
  if (itemsBuilt != 0) return true;
  core::CIniFile ini;
  bool ok = false;
  if (g_menu_text_loaded) {
    ok = ini.LoadText(g_menu_text, kTrainingMenuTextPath);
  } else {
    std::string text;
    if (core::ReadGameFileText(kTrainingMenuTextPath, &text)) ok = ini.LoadText(std::move(text), kTrainingMenuTextPath);
    if (!ok) std::fprintf(stderr, "training menu: %s cannot be read\n", kTrainingMenuTextPath);
  }
  if (!ok) return false;
  const bool arcade = arcadeStyle != 0;
  wordColour = MenuDataColour(ini, "MenuWord_DefaultColor");
  barDefaultColour = MenuDataColour(ini, "MenuBar_DefaultColor");
  barSelectColour = MenuDataColour(ini, "MenuBar_SelectColor");
  for (int32_t p = 0; p < kTmPages; ++p) {
    for (size_t e = 0; e < kPages[p].count; ++e) {
      const PageEntry& entry = kPages[p].entries[e];
      if (!MenuEntryShown(entry.id, arcade)) continue;
      TrainingMenuRow row;
      if (ReadItem(&row, entry.key, entry.id, ini, arcade)) pageItems[p].push_back(std::move(row));
    }
  }
  // Page 1: the fighters, the stage and the music to change to, the
  // gauges and the input delay.
  {
    std::vector<TrainingMenuRow>& page = pageItems[1];
    // Appends one row to page 1, or gives null when the entry is hidden or has no section. The
    // pointer leads into the page's vector and is good only until the next add, which may move the
    // rows.
    auto add = [&](const char* key, int32_t id) -> TrainingMenuRow* {
      if (!MenuEntryShown(id, arcade)) return nullptr;
      TrainingMenuRow row;
      if (!ReadItem(&row, key, id, ini, arcade)) return nullptr;
      page.push_back(std::move(row));
      return &page.back();
    };
    for (int32_t side = 0; side < 2; ++side) {
      // The arcade style names the rows for the player and the enemy instead of for the sides. The
      // ids stay the same, which is why LoadItems and StoreItems swap the fighters when that
      // player stands on the right.
      const char* key = side == 0 ? (arcade ? "CHANGECHARA_PC" : "CHANGECHARA_1P")
                                  : (arcade ? "CHANGECHARA_ENEMY" : "CHANGECHARA_2P");
      if (TrainingMenuRow* row = add(key, side == 0 ? kTmChara1P : kTmChara2P)) {
        row->kind = kTmKindChoices;
        row->choices.clear();
        const int32_t n = battle::BtlCharaTbl_GetDisplayOrderCount();
        for (int32_t i = 0; i < n; ++i) {
          const int32_t chara = battle::BtlCharaTbl_GetDisplayOrderAt(i);
          // Keeps the select screen's order but leaves out empty places and fighters that do not
          // exist, cannot be selected or are not released.
          if (chara < 0 || !battle::BtlCharaTbl_Exists(chara) || !battle::BtlCharaTbl_IsSelectable(chara) ||
              !battle::BtlCharaTbl_IsReleased(chara)) {
            continue;
          }
          row->choices.push_back(TrainingMenuChoice{battle::BtlCharaTbl_GetLongName(chara), "", chara, chara});
        }
      }
    }
    if (TrainingMenuRow* row = add("CHANGECHARA_BG", kTmStage)) {
      row->kind = kTmKindChoices;
      row->choices.clear();
      // The select's first entry is its random pick: the menu offers the
      // stages themselves.
      const int32_t n = battle::BtlBg_GetSelectCount();
      for (int32_t i = 1; i < n; ++i) {
        const int32_t stage = battle::BtlBg_GetSelectIndex(i);
        if (stage < 0 || stage > 99 || battle::BtlBg_GetData(stage) == nullptr || !battle::BtlBg_IsSelectable(stage)) {
          continue;
        }
        row->choices.push_back(TrainingMenuChoice{battle::BtlBg_GetName(stage), "", stage, stage});
      }
    }
    if (TrainingMenuRow* row = add("CHANGECHARA_BGM", kTmBgm)) {
      row->kind = kTmKindChoices;
      row->choices.clear();
      // The list's sections run from 00 to 99 and gaps are passed over. If the file cannot be read
      // the row stays without tracks here, and LoadItems then adds the running music as its single
      // choice.
      core::CIniFile list;
      if (list.Load(kBgmListPath)) {
        for (int32_t i = 0; i < 100; ++i) {
          char sec[8];
          std::snprintf(sec, sizeof sec, "%02d", i);
          if (!list.HasSection(sec)) continue;
          const int32_t num = list.GetInt(sec, "num", 1);
          row->choices.push_back(TrainingMenuChoice{MenuIniString(list, sec, "name", kLongTextBytes), "", num, num});
        }
      } else {
        std::fprintf(stderr, "training menu: %s cannot be read; the music stays as it is\n", kBgmListPath);
      }
    }
    add("CHANGECHARA", kTmCharaChange);
    // The menu text says how many gauge items there are. The limit of 20 matches the loops that
    // load, compare and store gaugeValue.
    const int32_t gauges = std::clamp(ini.GetInt("CHARA_GAUGE", "value", 0), 0, 20);
    for (int32_t i = 0; i < gauges; ++i) {
      char key[32];
      std::snprintf(key, sizeof key, "CHARA_GAUGE%02d_", i);
      add(key, kTmGauge + i);
    }
    add("INPUTDELAY", kTmInputDelay);
  }
  // The reaction moves: the dummy's command list.
  for (auto& page : pageItems) {
    for (TrainingMenuRow& row : page) {
      if (TrainingMenu_RecoverySlotIndex(row.id) < 0) continue;
      // A row read as a values row stays one and any other kind becomes a choices row; either way
      // the choices from the menu text give way to the commands.
      row.kind = row.kind == kTmKindValues ? kTmKindValues : kTmKindChoices;
      row.choices.clear();
      // Value 0 stands for no move: choosing it switches the slot off in UpdateInput, and
      // StoreItems then keeps no command for it.
      row.choices.push_back(TrainingMenuChoice{"-", "", 0, 0});
      for (const TrainingCommandEntry& e : CommandList().entries) {
        if (e.cmdnum <= 0) continue;
        const int32_t code = TrainingCommand_Code(e.cmdnum, e.stick, e.flags);
        row.choices.push_back(TrainingMenuChoice{e.text, "", code, code});
      }
    }
  }
  delayTitle = MenuIniString(ini, "WORD_CHANGEDELAYFRAME", "word", kLongTextBytes);
  // The dummy slots join the page of the recording's title.
  for (int32_t p = 0; p < kTmPages; ++p) {
    // The page is found by its title row, id 104, so the slots follow that title if it moves to
    // another page and are left out if the menu text has no such title.
    const bool holds = std::any_of(pageItems[p].begin(), pageItems[p].end(),
                                   [](const TrainingMenuRow& r) { return r.id == 104; });
    if (!holds) continue;
    for (int32_t k = 0; k < 10; ++k) {
      char key[32];
      std::snprintf(key, sizeof key, "DUMMYSLOT_%02d", k);
      const std::string word = MenuIniString(ini, key, "word", kLongTextBytes);
      if (word.empty()) continue;
      TrainingMenuRow row;
      // These rows are given no choices, so ChangeValue leaves them alone and their value reads 0.
      // A slot's real state is its slotEnable word and its recorded frames.
      row.kind = kTmKindChoices;
      row.id = kTmDummySlot + k;
      row.text = word;
      row.info = MenuIniString(ini, key, "info", kLongTextBytes);
      row.colour = MenuItemColour(ini, key);
      pageItems[p].push_back(std::move(row));
    }
  }
  // A slot with nothing recorded must not stay enabled. It is checked at each build because
  // recordings can change while the menu is closed.
  for (int32_t k = 0; k < 10; ++k) {
    if (SlotFrames(k) == 0) TrainingSetting().block.slotEnable[k] = 0;
  }
  noDummyText = MenuIniString(ini, "WORD_NODUMMY", "word", kLongTextBytes);
  rateTitle = MenuIniString(ini, "WORD_RANDOMRATE", "word", kLongTextBytes);
  // Titles stay in pageItems for PageTitle but get no visible row, so the cursor passes them by.
  // With a title at index 0, visible row 0 is page item 1. Adding or removing page rows after this
  // point would make the indices wrong.
  titleRows.clear();
  for (int32_t p = 0; p < kTmPages; ++p) {
    visibleRows[p].clear();
    for (size_t i = 0; i < pageItems[p].size(); ++i) {
      if (pageItems[p][i].kind == kTmKindTitle) {
        titleRows.push_back(p);
      } else {
        visibleRows[p].push_back(static_cast<int32_t>(i));
      }
    }
  }
  itemsBuilt = 1;
  return true;
}

void CTrainingMenuCS::Release() {
  // A menu dropped while the challenges load leaves nothing loading.
  if (missionLaunching) tutorial::LessonLauncher().Release(0);
  missionLaunching = false;
  for (auto& items : pageItems) items.clear();
  for (auto& rows : visibleRows) rows.clear();
  titleRows.clear();
  // The input lock is given back before the dialog goes, since a menu dropped with a question open
  // would otherwise leave it taken.
  if (confirmDialog) confirmDialog->ReleaseInputLock();
  confirmDialog.reset();
  moveList.reset();
  subScreens.reset();
  // The picker is reached through ValuePicker() and outlives the menu, so it is reset by hand.
  // Left open, it would take the input of the next menu.
  ValuePicker().Clear();
  ValuePicker().state = 0;
  ValuePicker().isOpen = 0;
  ValuePicker().alpha = 0;
  cursorSprite.Finalize();
  itemsBuilt = 0;
}

// An index outside the log's slots counts as empty, so callers may test any slot number without
// checking it first.
int32_t CTrainingMenuCS::SlotFrames(int32_t k) {
  if (k < 0 || k >= battle::kInputLogSlots) return 0;
  return battle::InputLog_SlotFrames(battle::kInputLogDummy, k);
}

// Searches the pages in order and gives the first match, or null when the item was hidden or
// missing from the text. The pointer leads into a page's vector and is lost when rows are added or
// released.
TrainingMenuRow* CTrainingMenuCS::FindItem(int32_t id) {
  for (auto& page : pageItems) {
    for (TrainingMenuRow& row : page) {
      if (row.id == id) return &row;
    }
  }
  return nullptr;
}
const TrainingMenuRow* CTrainingMenuCS::FindItem(int32_t id) const {
  // Dropping const is sound here because the search itself changes nothing, and the result is
  // handed back as const.
  return const_cast<CTrainingMenuCS*>(this)->FindItem(id);
}
// A missing row reads as 0, the same as a row whose value is 0. Where the difference matters, as
// when storing or looking for changes, test FindItem first.
int32_t CTrainingMenuCS::GetItemValue(int32_t id) const {
  const TrainingMenuRow* row = FindItem(id);
  return row != nullptr ? row->Value() : 0;
}
void CTrainingMenuCS::SetItemValue(int32_t id, int32_t value) {
  if (TrainingMenuRow* row = FindItem(id)) row->SetValue(value);
}

// Gives the index of the default choice, or -1 without a default or when the list lacks it. A
// reaction move's default is the move stored when the menu opened: savedRecovery keeps wake slots
// at 0 to 4 and guard slots at 5 to 9, so guard slot 2 reads entry 7.
int32_t CTrainingMenuCS::DefaultChoiceIndex(int32_t id) const {
  const TrainingMenuRow* row = FindItem(id);
  if (row == nullptr || !row->IsList() || !TrainingMenu_HasDefault(id)) return -1;
  const int32_t slot = TrainingMenu_RecoverySlotIndex(id);
  const int32_t def =
      slot >= 0 ? savedRecovery[id < kTmGuardMove ? slot : 5 + slot] : TrainingMenu_DefaultValue(id, currentChara);
  for (size_t i = 0; i < row->choices.size(); ++i) {
    if (row->choices[i].value == def) return static_cast<int32_t>(i);
  }
  return -1;
}

// Judges by the rows and not by the stored settings, so items grey out as soon as another is
// changed, before anything is saved. A row that is not offered counts as 0 in these rules.
bool CTrainingMenuCS::IsItemDisabled(int32_t id) const {
  const auto v = [this](int32_t item) { return GetItemValue(item); };
  const int32_t reptype = v(kTmRepType);
  const int32_t status = v(kTmEnemyStatus);
  // A non-zero item 42 blocks saving and loading the state and a restart from the saved state; it
  // also greys the playback type once that is not 0.
  const bool hold = v(42) != 0;
  if (id >= kTmDummySlot && id < kTmDummySlot + 10) {
    return TrainingSetting().block.slotEnable[id - kTmDummySlot] == 0;
  }
  if (TrainingMenu_RecoverySlotIndex(id) >= 0) {
    const RecoverySlotRef r = TrainingMenu_RecoverySlot(id);
    // Besides its own switch and lock, a reaction is greyed by playback types 3 and 7.
    return *r.enable == 0 || *r.lock != 0 || reptype == 3 || reptype == 7;
  }
  switch (id) {
    case kTmRestart: return v(kTmRestart) == kRestartSavedState && hold;
    case kTmStateSave: return hold;
    case kTmStateLoad: return hold || shownBattle == nullptr || !Training_HasStoredState(*shownBattle);
    case kTmFervorMode: return v(kTmGrvMode) <= 2 && v(kTmGrvMode) >= 0;
    case kTmEnemyStatus:
    case kTmAllBoundRecovery: return reptype == 1;
    case kTmEnemyDefense: return reptype == 1 || status == 3 || status == 4;
    case kTmEnemyDefType:
    case kTmGuardShieldHit: return reptype == 1 || status == 3 || status == 4 || v(kTmEnemyDefense) == 0;
    case kTmThrowRecovery: return reptype == 1 || status == 4;
    case kTmAirRecovery:
    case kTmDownRecovery:
    // The single recovery settings count only while the common one is negative; a common choice of
    // 0 or more replaces all three.
    case kTmQuickRecovery: return reptype == 1 || v(kTmAllBoundRecovery) >= 0;
    case kTmGuardShield: return reptype == 1 || status == 4 || v(kTmEnemyDefense) == 0;
    case kTmCpuLevel: return reptype == 1 || status != 3;
    case kTmRepType: return reptype != 0 && hold;
    case kTmGrvStart1P: return v(kTmGrvMode) == 2 || v(kTmGrvMode) == 4 || v(kTmGrvMode) == 7;
    case kTmGrvStart2P: return v(kTmGrvMode) == 1 || v(kTmGrvMode) == 3 || v(kTmGrvMode) == 6;
    case kTmExmStart1P:
    case kTmExmStart2P: return v(kTmExmMode) != 0;
    // Only a fighter with challenges has any to go to.
    case kTmToMission: return !tutorial::Tutorial_HasChallenges(currentChara[std::clamp(ShownPlayerSide(shownBattle), 0, 1)]);
    default: return false;
  }
}

// Whether an item uses its percentage depends on the choice now selected: kTmCounterHit has one at
// value 4 and at no other. Changing the choice therefore also changes what the decide button does
// in UpdateInput.
bool CTrainingMenuCS::HasRate(int32_t id) const {
  const int32_t value = GetItemValue(id);
  switch (id) {
    case kTmCounterHit: return value == 4;
    case kTmEnemyDefType:
    case kTmThrowRecovery:
    case kTmGuardShield: return value == 2;
    case kTmGuardShieldHit: return value > 0;
    default: return false;
  }
}

static int32_t* RateField(int32_t id) {
  TrainingSettingsBlock& b = TrainingSetting().block;
  switch (id) {
    case kTmCounterHit: return &b.counterHitRate;
    case kTmEnemyDefType: return &b.enemyDefTypeRate;
    case kTmThrowRecovery: return &b.throwRecoveryRate;
    case kTmGuardShield: return &b.guardShieldRate;
    case kTmGuardShieldHit: return &b.guardShieldHitRate;
    default: return nullptr;
  }
}

// Gives 0 while the selected choice uses no rate, even though the stored percentage is kept and
// comes back with the choice.
int32_t CTrainingMenuCS::GetRate(int32_t id) const {
  const int32_t* f = HasRate(id) ? RateField(id) : nullptr;
  return f != nullptr ? *f : 0;
}

void CTrainingMenuCS::SetRate(int32_t id, int32_t rate) {
  int32_t* f = HasRate(id) ? RateField(id) : nullptr;
  if (f == nullptr) return;
  // A save is asked for only on a real change, so closing a picker on the same rate costs nothing.
  if (*f != rate) save::sysdata::MarkSavePending();
  *f = rate;
}

// Starts the close and remembers why. The action is not carried out here: the fade-out turns
// pendingAction into the result when it ends, so do not change it in between.
void CTrainingMenuCS::Finish(int32_t action) {
  pendingAction = action;
  state = kTmCloseAsked;
  stateFrames = 0;
  visible = 0;
  dimmed = 0;
}

// Needs both a closing state and a leaving action. pendingAction alone is not enough, because it
// is already set while a confirmation is still waiting for its answer.
bool CTrainingMenuCS::IsLeaving() const {
  const bool closing = state == kTmCloseAsked || state == kTmFadingOut || state == kTmMission;
  const int32_t a = pendingAction;
  return closing && (a == 9 || a == 10 || (a >= 93 && a <= 96) || a == 100);
}

int32_t CTrainingMenuCS::RowCount(int32_t p) const {
  if (p < 0 || p >= kTmPages) return 0;
  return static_cast<int32_t>(visibleRows[p].size());
}

// The row number counts visible rows, without titles, and is translated to a place in pageItems
// here. Outside the page it gives null.
const TrainingMenuRow* CTrainingMenuCS::Row(int32_t p, int32_t row) const {
  if (row < 0 || row >= RowCount(p)) return nullptr;
  return &pageItems[p][static_cast<size_t>(visibleRows[p][static_cast<size_t>(row)])];
}

const TrainingMenuRow* CTrainingMenuCS::PageTitle(int32_t p) const {
  if (p < 0 || p >= kTmPages) return nullptr;
  for (const TrainingMenuRow& row : pageItems[p]) {
    if (row.kind == kTmKindTitle) return &row;
  }
  return nullptr;
}

// Null when the page is empty or the cursor is off its end. That happens with the quick restart,
// which has no rows, so callers have to test it.
TrainingMenuRow* CTrainingMenuCS::CurrentItem() {
  if (page < 0 || page >= kTmPages || cursor < 0 || cursor >= RowCount(page)) return nullptr;
  return &pageItems[page][static_cast<size_t>(visibleRows[page][static_cast<size_t>(cursor)])];
}
const TrainingMenuRow* CTrainingMenuCS::CurrentItem() const { return const_cast<CTrainingMenuCS*>(this)->CurrentItem(); }

// ---- the settings record ---------------------------------------------------------

namespace {

// The block word an item stands for (null: none, or kept elsewhere).
int32_t* MenuSettingField(int32_t id) {
  // One map serves both ways: LoadItems reads through these pointers and MenuStoreWord writes
  // through them. A new setting needs a case here and its id in kLoadedIds to travel in both
  // directions.
  TrainingSettingsBlock& b = TrainingSetting().block;
  switch (id) {
    case kTmRestart: return &b.restartPosition;
    case kTmLifeRecovery: return &b.lifeRecovery;
    case kTmLife1P: return &b.life1P;
    case kTmLife2P: return &b.life2P;
    case kTmExmMode: return &b.exmMode;
    case kTmGrvMode: return &b.guardGaugeMode;
    case kTmFervorMode: return &b.fervorMode;
    case 17: return &b.item17Value;
    case kTmCounterHit: return &b.counterHit;
    case 19: return &b.item19Value;
    case kTmEnemyStatus: return &b.dummyStatus;
    case kTmEnemyDefense: return &b.dummyDefense;
    case kTmEnemyDefType: return &b.dummyDefenseType;
    case kTmThrowRecovery: return &b.throwRecovery;
    case kTmAllBoundRecovery: return &b.allBoundRecovery;
    case kTmAirRecovery: return &b.airRecovery;
    case kTmDownRecovery: return &b.downRecovery;
    case kTmQuickRecovery: return &b.quickRecovery;
    case kTmGuardShield: return &b.guardShield;
    case kTmGuardShieldHit: return &b.guardShieldHit;
    case kTmCpuLevel: return &b.cpuLevel;
    case kTmDeleteSlot: return &b.recordSlot;
    case kTmRepTimeDisp: return &b.replayTimeDisp;
    case kTmRepType: return &b.replayType;
    case 65: return &b.item65Value;
    case kTmDummyRecType: return &b.dummyRecType;
    case kTmTsStartVal: return &b.tsStartValue;
    case kTmGrvStart1P: return &b.guardStartValue[0];
    case kTmGrvStart2P: return &b.guardStartValue[1];
    case kTmExmStart1P: return &b.exmStartValue[0];
    case kTmExmStart2P: return &b.exmStartValue[1];
    case kTmDamageDisp: return &b.damageDisp;
    case kTmInputDisp: return &b.inputDisp;
    case kTmAttackStatusDisp: return &b.attackStatusDisp;
    case kTmInputDelay: return &b.inputDelay;
    case kTmBattleSpeed: return &b.battleSpeed;
    case kTmViewHud: return &b.viewHud;
    case kTmVsMessageDisp: return &b.vsMessageDisp;
    case kTmQuickRestartSet: return &b.quickRestartSet;
    case kTmItem124: return &b.item124Value;
    default: return nullptr;
  }
}

// The items LoadItems reads from their block words.
constexpr int32_t kLoadedIds[] = {1,  11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27,
                                  28, 29, 40, 62, 63, 64, 65, 89, 72, 73, 74, 75, 76, 77, 122, 123, 124, 67,
                                  68, 69, 70, 71};

void MenuMarkChanged() { save::sysdata::MarkSavePending(); }

// Stores an item's value into its word; the changed flag on a difference.
void MenuStoreWord(const CTrainingMenuCS& m, int32_t id, bool flag) {
  // An item that is not on the menu keeps its stored word, so hiding an entry does not reset its
  // setting. With flag false the word is still written but no save is asked for.
  const TrainingMenuRow* row = m.FindItem(id);
  int32_t* field = MenuSettingField(id);
  if (row == nullptr || field == nullptr) return;
  const int32_t value = row->Value();
  if (*field != value && flag) MenuMarkChanged();
  *field = value;
}

}  // namespace

// Kept apart from StoreItems because Decide also calls it when the player hides the menu to view
// the battle; the display switches must count there before the menu is closed.
void TrainingSettings_StoreDisplayItems(const CTrainingMenuCS& m) {
  for (int32_t id : {kTmRepTimeDisp, kTmDamageDisp, kTmInputDisp, kTmAttackStatusDisp, kTmViewHud}) {
    MenuStoreWord(m, id, true);
  }
}

void CTrainingMenuCS::LoadItems() {
  scrollTop = pageSlot = page = pageShown = pageSlide = 0;
  CBtlTrainingSetting& s = TrainingSetting();
  // The network wait offers other rows than the plain menu, so a cursor remembered in one is not
  // used in the other: a change of context starts at the top of the first page.
  const int32_t context = MenuNetWaitActive() ? 1 : 0;
  if (s.menuContext != context) {
    s.menuPage = s.menuScroll = s.menuCursor = 0;
    s.menuContext = context;
  }
  page = pageSlot = pageShown = std::clamp(s.menuPage, 0, kTmPages - 1);
  scrollTop = std::max(0, s.menuScroll);
  // Only the lower end is checked here. The opening step compares the cursor with the page's row
  // count after this call and goes back to the first page if it does not fit.
  cursor = std::max(0, s.menuCursor);
  for (int32_t id : kLoadedIds) {
    if (const int32_t* field = MenuSettingField(id)) SetItemValue(id, *field);
  }
  for (int32_t n = 0; n < 5; ++n) {
    SetItemValue(kTmWakeMove + n, s.block.wakeReactionChoice[n]);
    SetItemValue(kTmGuardMove + n, s.guardReactionChoice[n]);
    // Kept as the defaults of the reaction moves, which DefaultChoiceIndex reads for a reset.
    savedRecovery[n] = s.block.wakeReactionChoice[n];
    savedRecovery[5 + n] = s.guardReactionChoice[n];
  }
  const bool swapped = ShownSidesSwapped(shownBattle);
  // What the battle runs with is shown as it is even when the lists do not
  // offer it (a stage outside the select, the stage's own music): closing
  // without a change must not read as a change.
  const auto show = [this](int32_t id, int32_t value, const std::string& text) {
    TrainingMenuRow* row = FindItem(id);
    if (row == nullptr || !row->IsList()) return;
    const bool offered = std::any_of(row->choices.begin(), row->choices.end(),
                                     [value](const TrainingMenuChoice& c) { return c.value == value; });
    if (!offered) row->choices.push_back(TrainingMenuChoice{text.empty() ? "-" : text, "", value, value});
    row->SetValue(value);
  };
  const auto chara_name = [](int32_t chara) { return chara >= 0 ? battle::BtlCharaTbl_GetLongName(chara) : ""; };
  // With the arcade player on the right the first row stands for side 1, so it shows
  // currentChara[1]. StoreItems and Decide must swap in the same way, or closing untouched would
  // look like a change.
  show(kTmChara1P, currentChara[swapped ? 1 : 0], chara_name(currentChara[swapped ? 1 : 0]));
  show(kTmChara2P, currentChara[swapped ? 0 : 1], chara_name(currentChara[swapped ? 0 : 1]));
  show(kTmStage, currentStage, currentStage > 0 ? battle::BtlBg_GetName(currentStage) : "");
  show(kTmBgm, currentBgm, "");
  for (int32_t i = 0; i < 20; ++i) {
    SetItemValue(kTmGauge + i, s.block.gaugeValue[i]);
    // The gauges as opened; Decide compares the rows with these to learn whether closing needs a
    // gauge restart.
    savedGauges[i] = s.block.gaugeValue[i];
  }
  if (MenuNetWaitActive()) {
    // This word holds the choice's index and not its value, matching what ChangeValue and
    // ResetPage write, so it goes straight into selected.
    if (TrainingMenuRow* row = FindItem(kTmRankStandbyStop)) row->selected = s.block.rankMatchStandbyStop;
  }
}

void CTrainingMenuCS::StoreItems() {
  CBtlTrainingSetting& s = TrainingSetting();
  TrainingSettingsBlock& b = s.block;
  s.menuPage = page;
  s.menuScroll = scrollTop;
  s.menuCursor = cursor;
  // Copied before the loop overwrites the words, so that the end of this method can tell whether a
  // starting life was changed.
  const int32_t life[2] = {b.life1P, b.life2P};
  // Skips the items that have their own rule further down, the display items, and the record slot,
  // which the dummy slots set.
  for (int32_t id : kLoadedIds) {
    if (id == kTmRestart || id == kTmDeleteSlot || id == kTmDummyRecType || id >= 122 ||
        id == kTmRepTimeDisp || id == kTmDamageDisp || id == kTmInputDisp || id == kTmAttackStatusDisp ||
        id == kTmViewHud) {
      continue;
    }
    MenuStoreWord(*this, id, true);
  }
  // The restart item: a position chosen (kind 8 keeps the one stored).
  if (const TrainingMenuRow* row = FindItem(kTmRestart)) {
    if (row->Value() >= 0 && row->Value() != kRestartKindKeep) {
      if (b.restartPosition != row->Value()) MenuMarkChanged();
      b.restartPosition = row->Value();
    }
  }
  if (FindItem(kTmDummyRecType) != nullptr) {
    MenuStoreWord(*this, kTmDummyRecType, false);
    b.recordInputSeen = 0;
  }
  TrainingSettings_StoreDisplayItems(*this);
  const bool swapped = ShownSidesSwapped(shownBattle);
  if (FindItem(kTmChara1P) != nullptr) (swapped ? b.changeChara2P : b.changeChara1P) = GetItemValue(kTmChara1P);
  if (FindItem(kTmChara2P) != nullptr) (swapped ? b.changeChara1P : b.changeChara2P) = GetItemValue(kTmChara2P);
  if (FindItem(kTmStage) != nullptr) b.changeStage = GetItemValue(kTmStage);
  // The music is taken over only when a change of fighters, stage or music is really being carried
  // out. Leaving in another way must not make the shown track the wanted one.
  if (FindItem(kTmBgm) != nullptr && pendingAction == kTmCharaChange) b.changeBgm = GetItemValue(kTmBgm);
  for (int32_t id : {kTmVsMessageDisp, kTmQuickRestartSet, kTmItem124}) MenuStoreWord(*this, id, false);
  // The reaction moves, kept by name so a list read again finds them.
  // The dummy as the battle held it when the menu opened: the battle waits
  // under the menu.
  const int32_t dummy_chara = std::max(0, currentChara[1 - ShownPlayerSide(shownBattle)]);
  // Runs through the wake and guard moves in one go, so the guard ids must follow directly on the
  // five wake ids; an id between them would have no slot to point to.
  for (int32_t id = kTmWakeMove; id < kTmGuardMove + 5; ++id) {
    const TrainingMenuRow* row = FindItem(id);
    const RecoverySlotRef r = TrainingMenu_RecoverySlot(id);
    // A locked slot keeps its stored move and name. The player releases the lock by moving left or
    // right on the row or by choosing in the list.
    if (row == nullptr || *r.lock != 0) continue;
    const int32_t n = TrainingMenu_RecoverySlotIndex(id);
    CBtlTrainingSetting::ReactionMove& move = id < kTmGuardMove ? s.wakeReaction[n] : s.guardReaction[n];
    if (*r.choice != row->Value()) MenuMarkChanged();
    *r.choice = row->Value();
    if (row->Value() == 0) {
      move.name = kNoReactionMoveName;
      move.command = -1;
    } else if (row->selected >= 0 && row->selected < static_cast<int32_t>(row->choices.size())) {
      const std::string& name = row->choices[static_cast<size_t>(row->selected)].text;
      move.chara = dummy_chara;
      // The command is kept as its place in the command list, looked up by text, next to the name
      // and the fighter it belongs to. The choice word above holds the command's code instead.
      move.command = TrainingCommandList_IndexOfText(name.c_str());
      move.name = name;
    }
  }
  // The gauges count only through a gauge restart or a character change.
  if (pendingAction == kTmGaugeRestart || pendingAction == kTmAllDefault || pendingAction == kTmCharaChange) {
    for (int32_t i = 0; i < 20; ++i) {
      if (FindItem(kTmGauge + i) == nullptr) continue;
      // Leaves the old gauge words in place on any other close, so a gauge row changed without its
      // restart does not reach the battle.
      const int32_t value = GetItemValue(kTmGauge + i);
      if (b.gaugeValue[i] != value) MenuMarkChanged();
      b.gaugeValue[i] = value;
    }
  }
  const TrainingMenuRow* refill = FindItem(kTmLifeRecovery);
  // Asks for a refill when the recovery item stands at 0 or a starting life differs from before.
  // If the recovery row is not offered, only a changed life does so.
  if ((refill != nullptr && refill->Value() == 0) || life[0] != b.life1P || life[1] != b.life2P) {
    b.lifeRefillRequest = 1;
  }
}

// Makes the chosen restart kind both the stored and the applied position. Negative requests mean
// nothing was chosen, and kind 8 keeps what is stored.
void CTrainingMenuCS::ApplyRestartChoice() {
  int32_t kind = restartRequest;
  if (kind < 0 || kind == kRestartKindKeep) return;
  TrainingSettingsBlock& b = TrainingSetting().block;
  // Kinds 6 and 7 share one direction: asking for 6 while the stored position is 5 or 7 gives 7,
  // and from any other position gives 6.
  if (kind == 6 && (b.restartPosition == 5 || b.restartPosition == 7)) kind = 7;
  b.restartPosition = kind;
  b.appliedPosition = kind;
}

void CTrainingMenuCS::ShowCurrent() {
  SetItemValue(kTmChara1P, currentChara[0]);
  SetItemValue(kTmChara2P, currentChara[1]);
  SetItemValue(kTmStage, currentStage);
}

// ---- the frame ---------------------------------------------------------------

void CTrainingMenuCS::Update() { UpdateWithPad(TrainingMenu_ReadPad(player)); }

// Takes one frame's step. The fades and slides move first, then the quick request is read, and
// only then does the state act, so a request read this frame is carried out in the same frame.
// stateFrames is already 1 in a state's first step, which the fade lengths below count on.
void CTrainingMenuCS::UpdateWithPad(const TrainingMenuPad& in) {
  cursorSprite.Update();
  ++stateFrames;
  ++blinkFrames;
  if (inputEnabled != 0) ++inputFrames;
  const bool quick = IsQuick();
  const int32_t d = quick ? 15 : 25;
  // Appears twice as fast as it goes: at 50 a frame the plain menu is fully there after 6 frames,
  // and at 25 it takes 11 to vanish. The quick one uses 30 and 15.
  alpha = visible != 0 ? std::min(255, alpha + 2 * d) : std::max(0, alpha - d);
  // A closing quick restart clears dimmed like any other close, but a screen already darker than
  // 200 is held dark until the restart takes over.
  const bool dark = dimmed != 0 || (quick && (state == kTmCloseAsked || state == kTmFadingOut) && dim > 200);
  dim = dark ? std::min(255, dim + 2 * d) : std::max(0, dim - d);
  const int32_t slide = kPageSlide / (quick ? 8 : 5);
  pageSlide = pageSlide > 0 ? std::max(0, pageSlide - slide) : std::min(0, pageSlide + slide);
  cursorSlide = cursorSlide > 0 ? std::max(0, cursorSlide - kCursorSlideStep)
                                : std::min(0, cursorSlide + kCursorSlideStep);
  if (quickPoll != 0) ReadQuickRequest(in);
  switch (state) {
    case kTmOpening: {
      // With 5 frames the fade runs 51, 102, 153, 204, 255. The quick restart takes 8.
      const int32_t n = quick ? 8 : 5;
      fade = std::min(255, stateFrames * 255 / n);
      if (stateFrames < n) break;
      fade = 255;
      state = kTmOpen;
      stateFrames = 0;
      if (!quick) {
        LoadItems();
        // The remembered place may lie beyond the page when fewer rows are offered than last time;
        // the menu then starts at the top of the first page.
        if (cursor >= RowCount(page)) cursor = pageSlot = page = pageShown = pageSlide = scrollTop = 0;
        visible = 1;
      }
      UpdateScroll();
      UpdateScroll();
      ChangeValue(0);
      quickPoll = 1;
      cursorSprite.SetKind(3);
      break;
    }
    case kTmOpen:
      UpdateInput(in);
      break;
    case kTmCloseAsked:
      state = kTmFadingOut;
      stateFrames = 0;
      break;
    case kTmMission: {
      // The playing side's fighter's challenges load with no list to choose
      // from; the mode flow then starts one.
      tutorial::CTutorialMenuLesson& launcher = tutorial::LessonLauncher();
      // Sets the launcher up once; the flag also tells Release that a load has to be dropped if
      // the menu goes away in the middle.
      if (!missionLaunching) {
        launcher.Reset();
        launcher.lesson_set = currentChara[std::clamp(ShownPlayerSide(shownBattle), 0, 1)];
        launcher.priority = kMissionLauncherPriority;
        launcher.play_kind = tutorial::kLessonKindChallenge;
        launcher.fade_kind = 0;
        launcher.start_at_once = 1;
        launcher.Start();
        missionLaunching = true;
      }
      launcher.Update();
      // The menu stays in this state until the launcher has a result, and fades out only after
      // that.
      if (launcher.result == 0) break;
      launcher.Release(0);
      missionLaunching = false;
      state = kTmFadingOut;
      stateFrames = 0;
      break;
    }
    case kTmFailed:
      // Ends without StoreItems: the rows were never filled from the settings, so there is nothing
      // to write back.
      result = kTmResultClosed;
      EndSteps();
      break;
    case kTmFadingOut: {
      const int32_t n = quick ? 1 : 10;
      // Over 10 frames the plain menu falls from 230 to 0; the quick one is gone in a single
      // frame.
      fade = std::max(0, 255 - stateFrames * 255 / n);
      if (stateFrames < n) break;
      const int32_t a = pendingAction;
      // These actions take the restart position from its row before leaving; the plain restart
      // leaves it to StoreItems.
      if (a == 9 || a == 10 || a == 93 || a == 100) {
        restartRequest = GetItemValue(kTmRestart);
        ApplyRestartChoice();
      }
      if (a >= kTmDummySlot && a < kTmDummySlot + 10) {
        // Choosing a dummy slot makes it the one to record into and enables it, so a fresh
        // recording is played without another visit to the menu.
        TrainingSetting().block.recordSlot = a - kTmDummySlot;
        TrainingSetting().block.slotEnable[a - kTmDummySlot] = 1;
        result = kTmResultDummySlot;
      } else if (a == kTmRestart) {
        // restartRequest is filled by the quick directions and stays negative when the player used
        // the menu's own restart item, which keeps the two results apart.
        result = restartRequest >= 0 ? kTmResultQuickRestart : kTmResultRestart;
      } else if (a == kTmStateSave) {
        result = kTmResultStateSave;
      } else if (a == kTmStateLoad) {
        restartRequest = kRestartSavedState;
        result = kTmResultRestart;
      } else if (a == kTmToMission) {
        result = kTmResultMission;
      } else if (a == kTmCharacterSelect) {
        result = kTmResultCharaSelect;
      } else if (a == kTmGaugeRestart) {
        result = kTmResultGaugeRestart;
      } else if (a == kTmExit) {
        result = kTmResultExit;
      } else if (a == kTmCharaChange) {
        result = kTmResultCharaChange;
      } else {
        result = kTmResultClosed;
      }
      // The quick restart built no rows, so its one choice is applied directly. The plain menu
      // writes its rows back here, which has to happen before EndSteps releases them.
      if (quick) {
        ApplyRestartChoice();
      } else {
        StoreItems();
      }
      fade = alpha = 0;
      EndSteps();
      break;
    }
    default:
      break;
  }
}

void CTrainingMenuCS::EndSteps() {
  Release();
  state = kTmIdle;
  stateFrames = 0;
}

// Turns a held direction into a restart kind. The quick restart reads it at once and only one
// time. In the arcade-style menu the request goes from -1 to -2 when no button is being pushed,
// and only a later push counts, so the press that opened the menu does not restart the battle.
void CTrainingMenuCS::ReadQuickRequest(const TrainingMenuPad& in) {
  if (IsQuick()) {
    if (restartRequest != -1) return;
    visible = 0;
    if ((openFlags & kTmOpenQuickZero) != 0) {
      restartRequest = 0;
      return;
    }
  } else {
    if (arcadeStyle == 0 || state < kTmOpening || state > kTmOpen) return;
    if (restartRequest == -1) {
      if (!in.anyPushed) restartRequest = -2;
      return;
    }
    if (restartRequest != -2 || !in.anyPushed) return;
  }
  const TrainingSettingsBlock& b = TrainingSetting().block;
  // Directions are numbered as on a number pad. Down gives kind 0, left 1, right 2, the lower
  // corners 3 and 4, up 5 and upper left 6, which ApplyRestartChoice may still turn into 7.
  switch (in.held) {
    case 1: restartRequest = 3; break;
    case 2: restartRequest = 0; break;
    case 3: restartRequest = 4; break;
    case 4: restartRequest = 1; break;
    case 6: restartRequest = 2; break;
    case 7: restartRequest = 6; break;
    case 8: restartRequest = 5; break;
    // The saved state is offered only while the second gauge word is 0; otherwise this corner
    // restarts from kind 0.
    case 9: restartRequest = b.gaugeValue[1] == 0 ? kRestartSavedState : 0; break;
    default:
      // Neutral repeats the stored position, except where that is the saved state and the second
      // gauge word rules it out; then it falls back to kind 0.
      restartRequest = b.gaugeValue[1] != 0 && b.restartPosition == kRestartSavedState ? 0 : kRestartKindKeep;
      break;
  }
}

void CTrainingMenuCS::ApplyPickerResult() {
  TrainingValuePicker& picker = ValuePicker();
  if (picker.resultReady == 0) return;
  // Taken off first, so that a result is used once even when the steps below leave early.
  picker.resultReady = 0;
  TrainingMenuRow* row = CurrentItem();
  if (row == nullptr) return;
  const RecoverySlotRef slot = TrainingMenu_RecoverySlot(row->id);
  if (slot.choice != nullptr) {
    // Mode 1 is the delay list, whose index is the number of frames. Any other mode chose a move,
    // so the result is an index into the row's choices.
    if (picker.mode == 1) {
      *slot.delay = picker.result;
    } else {
      row->selected = std::clamp(picker.result, 0, std::max(0, static_cast<int32_t>(row->choices.size()) - 1));
      // A cancelled list leaves the slot's switch and lock as they were. A confirmed one releases
      // the lock and enables the slot unless "-" was chosen.
      if (picker.cancelled == 0) {
        *slot.enable = row->Value() != 0 ? 1 : 0;
        *slot.lock = 0;
      }
    }
    return;
  }
  if (picker.mode == 1) {
    // The rate list goes in steps of ten, so entry 7 stores 70.
    if (HasRate(row->id)) SetRate(row->id, picker.result * 10);
    return;
  }
  if (row->IsList() && picker.result >= 0 && picker.result < static_cast<int32_t>(row->choices.size())) {
    row->selected = picker.result;
  }
}

void CTrainingMenuCS::UpdateInput(const TrainingMenuPad& pad) {
  ++idleFrames;
  // Quick directions are read only while the menu is still appearing; once it is fully shown, a
  // button belongs to the menu.
  if (visible == 0 || alpha >= 255) quickPoll = 0;
  TrainingValuePicker& picker = ValuePicker();
  picker.Update();
  ApplyPickerResult();
  TrainingMenuPad in = pad;
  if (restartRequest >= 0) {
    // In the full menu a quick request counts only if its setting allows it. Otherwise it is
    // dropped here and the menu goes on as usual.
    if (GetItemValue(kTmQuickRestartSet) == 1 || IsQuick()) {
      Decide(kTmRestart, true, false);
    } else {
      restartRequest = -1;
    }
    StepSubScreens(pad);
    return;
  }
  bool action = false;
  if (inputEnabled != 0) {
    // An open picker takes the input, and the menu's copy is then emptied so that the same press
    // does not also move the cursor underneath. The untouched pad still goes to the sub-screens.
    if (picker.isOpen != 0) {
      picker.inputDirection = in.direction;
      picker.inputDecide = in.decide ? 1 : 0;
      picker.inputCancel = in.cancel ? 1 : 0;
      picker.inputDefault = in.button0 ? 1 : 0;
      in = TrainingMenuPad{};
    }
    action = in.decide || in.button9 || in.start || in.cancel || in.button1 || in.button0;
    const bool shoulders = in.r1Held || in.l1Held || in.triggersHeld;
    // Pressing one shoulder button while the other is held jumps to the first page. This is tested
    // before the single presses, which would turn just one page.
    if ((in.r1 && in.l1Held) || (in.l1 && in.r1Held)) {
      page = pageSlot = pageShown = 0;
      cursor = savedCursor[0];
      scrollTop = previousScrollTop = 0;
      cursorSlide = -kCursorSlide;
      UpdateScroll();
      MenuSe(scene::kSeCursorMove);
      return;
    }
    int32_t page_step = in.l1 ? -1 : in.r1 ? 1 : 0;
    // Holding a shoulder button or trigger makes left and right turn pages instead of changing the
    // value.
    if (page_step == 0 && shoulders) page_step = in.direction == 4 ? -1 : in.direction == 6 ? 1 : 0;
    if (page_step != 0) {
      ChangePage(page_step);
      return;
    }
  } else if (visible == 0 && dimmed == 0 && state == kTmOpen && viewing != 0) {
    // Viewing the battle: decide or select come back, cancel or start close.
    if (alpha == 0) {
      // Reached only when the menu has faded out completely, so the press that hid it cannot bring
      // it back at once. These read pad directly, as input is switched off while viewing.
      if (pad.decide || pad.button9) {
        Decide(kTmViewScreen, true, false);
      } else if (pad.start && !pad.cancel) {
        Decide(kTmClose, true, false);
      } else if (pad.cancel) {
        Decide(kTmClose, false, true);
      }
    }
  }
  if (confirmDialog) {
    scene::CSceneMessageDlg& dlg = *confirmDialog;
    // An idle dialog with a result has been answered and is not stepped again. The answer is read
    // before the dialog is destroyed, and input is enabled before acting on it.
    if (!(dlg.IsIdle() && dlg.result != scene::kDlgResultNone)) dlg.Update();
    if (dlg.IsIdle() && dlg.result != scene::kDlgResultNone) {
      const bool yes = dlg.result == scene::kDlgResultPositive;
      dlg.ReleaseInputLock();
      confirmDialog.reset();
      inputEnabled = 1;
      ActOnConfirmation(yes);
    }
    StepSubScreens(pad);
    return;
  }
  // Carries out the change that Decide noted when the menu was closed with other fighters, stage
  // or music. It must stay below the dialog branch: an open question about the same change also
  // sets pendingAction, and would otherwise be answered before the player does.
  if (pendingAction == kTmCharaChange && state == kTmOpen) {
    Finish(kTmCharaChange);
    leaving = 1;
    return;
  }
  TrainingMenuRow* row = CurrentItem();
  const int32_t id = row != nullptr ? row->id : -1;
  if (action && inputEnabled != 0) {
    const RecoverySlotRef slot = TrainingMenu_RecoverySlot(id);
    const bool dummy_slot = id >= kTmDummySlot && id < kTmDummySlot + 10;
    const bool recorded = dummy_slot && SlotFrames(id - kTmDummySlot) > 0;
    bool done = false;
    // The special buttons come first and depend on the row. This one asks to delete a recorded
    // slot or opens the list of choices; on an empty slot it does nothing but still counts as
    // handled.
    if (in.button1) {
      if (recorded) {
        Decide(kTmDeleteSlot, false, false);
      } else if (!dummy_slot && row != nullptr) {
        OpenListPicker(id, slot.choice != nullptr ? 0 : -1);
      }
      done = true;
    } else if (slot.choice != nullptr && (in.button0 || in.decide)) {
      if (in.button0) {
        // A locked slot cannot be switched with this button; its lock has to be released first.
        if (*slot.lock == 0) {
          *slot.enable = *slot.enable != 0 ? 0 : 1;
          MenuSe(scene::kSeCursorMove);
        }
      } else {
        OpenDelayPicker(id);
      }
      done = true;
    } else if (recorded && in.button0) {
      int32_t& chosen = TrainingSetting().block.slotEnable[id - kTmDummySlot];
      chosen = chosen != 0 ? 0 : 1;
      MenuSe(scene::kSeCursorMove);
      done = true;
    } else if (in.decide && HasRate(id) && row != nullptr && row->IsList()) {
      OpenRatePicker(id);
      done = true;
    }
    if (!done) {
      // Cancel wins over start when both arrive together. Start closes without a sound, cancel
      // with its own.
      if (in.start && !in.cancel) {
        Decide(kTmClose, true, false);
      } else if (in.cancel) {
        Decide(kTmClose, false, true);
      } else if (in.button9) {
        Decide(kTmViewScreen, false, false);
      } else if (id >= 0) {
        Decide(id, false, false);
      }
    }
  } else if (inputEnabled != 0) {
    if (in.direction == 8 || in.direction == 2) {
      MoveCursor(in.direction == 8 ? -1 : 1);
      idleFrames = 0;
    } else if (in.direction == 4 || in.direction == 6) {
      const RecoverySlotRef slot = TrainingMenu_RecoverySlot(id);
      // On a locked slot the first left or right only releases the lock and leaves the move as it
      // is; the next one changes it.
      if (slot.lock != nullptr && *slot.lock != 0) {
        *slot.lock = 0;
        MenuSe(scene::kSeCursorMove);
      } else {
        ChangeValue(in.direction == 4 ? -1 : 1);
      }
      // The slot's switch follows the move each time: on with a command chosen, off with "-".
      if (slot.enable != nullptr && row != nullptr) *slot.enable = row->Value() != 0 ? 1 : 0;
    }
  }
  StepSubScreens(pad);
}

// Steps the move list and the setting screens with the frame's original input. When one of them
// ends, the menu is shown again and takes input back, undoing HideForSubScreen.
void CTrainingMenuCS::StepSubScreens(const TrainingMenuPad& pad) {
  if (moveList) {
    CCommandView::Pad p;
    p.direction = pad.direction;
    p.decide = pad.decide;
    p.cancel = pad.cancel;
    p.r1 = pad.r1;
    p.l1 = pad.l1;
    moveList->UpdateWithPad(p);
    if (moveList->IsClosed()) {
      moveList.reset();
      visible = 1;
      inputEnabled = 1;
    }
  }
  if (subScreens && !subScreens->Step()) {
    subScreens.reset();
    visible = 1;
    inputEnabled = 1;
  }
}

void CTrainingMenuCS::ChangeValue(int32_t step) {
  TrainingMenuRow* row = CurrentItem();
  if (row == nullptr) return;
  if (row->IsList()) {
    const int32_t n = static_cast<int32_t>(row->choices.size());
    if (n == 0) return;
    const int32_t before = row->selected;
    // Wraps at both ends. Adding n before the second remainder keeps a step back from 0 positive:
    // with 3 choices, -1 becomes 2.
    row->selected = ((row->selected + step) % n + n) % n;
    // Written at once and not on closing, as an index; StoreItems has no step for it.
    if (row->id == kTmRankStandbyStop) TrainingSetting().block.rankMatchStandbyStop = row->selected;
    if (row->selected != before) MenuSe(scene::kSeCursorMove);
  } else if (row->kind == kTmKindNumber) {
    int32_t v = row->selected + step;
    // Number rows wrap as well, over 0 to max inclusive: one step up from max gives 0.
    if (v > row->max) v = 0;
    if (v < 0) v = row->max;
    row->selected = v;
    if (step != 0) MenuSe(scene::kSeCursorMove);
  } else if (row->kind == kTmKindTitle) {
    ChangePage(step);
  }
}

void CTrainingMenuCS::MoveCursor(int32_t step) {
  MenuSe(scene::kSeCursorMove);
  SetCursor(cursor + step, cursor, step);
  if (page >= 0 && page < kTmPages) savedCursor[page] = cursor;
  UpdateScroll();
}

// Moves the cursor with wrapping and prepares what the sliding highlight starts from. A move to
// the same row changes nothing.
void CTrainingMenuCS::SetCursor(int32_t next, int32_t old, int32_t direction) {
  if (next == old) return;
  const int32_t n = RowCount(page);
  if (n <= 0) return;
  if (next < 0) next = n - 1;
  if (next >= n) next = 0;
  previousScrollTop = scrollTop;
  int32_t remembered = old;
  // On a long page a wrap would slide the highlight over the whole list, so the remembered row is
  // placed just beside the new one. With 15 rows, going up from 0 lands on 14 and pretends to come
  // from 15; this also makes UpdateScroll treat it as a move up.
  if (n >= 13) {
    if (direction < 0 && old < next) {
      previousScrollTop = n - 11;
      remembered = next + 1;
    } else if (direction > 0 && old > next) {
      previousScrollTop = next - 1;
      remembered = next - 1;
    }
  }
  cursor = next;
  previousCursor = remembered;
  cursorSlide = direction <= 0 ? -kCursorSlide : kCursorSlide;
}

// Turns to another page, round the ends, and returns to the row last used there. A step of 100
// goes to the first page whatever the current one is, and a step of 0 only refreshes the scroll.
void CTrainingMenuCS::ChangePage(int32_t step) {
  if (step == 0) {
    UpdateScroll();
    return;
  }
  const int32_t count = PageCount();
  if (count <= 0) return;
  const int32_t p = step == 100 ? 0 : ((pageSlot + step) % count + count) % count;
  pageSlot = page = pageShown = p;
  pageSlide = 0;
  cursor = savedCursor[p];
  scrollTop = previousScrollTop = 0;
  previousCursor = cursor;
  UpdateScroll();
  MenuSe(scene::kSeCursorMove);
  cursorSlide = step <= 0 ? -kCursorSlide : kCursorSlide;
}

// Keeps the cursor inside the shown window of a long page, with one row of margin at the top. A
// page that fits is never scrolled.
void CTrainingMenuCS::UpdateScroll() {
  const int32_t n = RowCount(page);
  if (cursor >= n) cursor = 0;
  if (n <= kTmVisibleRows) {
    scrollTop = 0;
    return;
  }
  const int32_t shown = cursor - scrollTop;
  // Nothing moves while the cursor is on the window's second to eleventh row. Going down from
  // there, cursor 11 with scrollTop 0 gives scrollTop 1, as far as the page's end allows; going
  // up, the cursor becomes the second row again.
  if (shown >= 1 && shown <= 10) return;
  if (previousCursor < cursor) {
    scrollTop = std::min(std::max(0, cursor - 10), n - kTmVisibleRows);
  } else {
    scrollTop = std::max(0, std::min(cursor - 1, n - kTmVisibleRows));
  }
}

void CTrainingMenuCS::HideForSubScreen() {
  visible = 0;
  inputEnabled = 0;
}

// Opens a question over the menu and stops the menu's own input until it is answered. The action
// waits in pendingAction, which ActOnConfirmation picks up; the dialog listens to the pad of the
// player who opened the menu.
void CTrainingMenuCS::Confirm(uint32_t text, int32_t pending) {
  confirmDialog = std::make_unique<scene::CSceneMessageDlg>();
  scene::CSceneMessageDlg& d = *confirmDialog;
  d.Open(scene::kDlgAcceptCancel, 1);
  d.SetPriority(priority + 1);
  const char* message = core::GetSystemText(text);
  d.AddMessage(message != nullptr ? message : "", -1);
  d.SetInputSource(0, input::GetPlayerPad(player));
  if (arcadeStyle != 0) d.SetOwnerFlagB();
  d.cursor.SetKind(0);
  d.BeginOpen();
  pendingAction = pending;
  inputEnabled = 0;
}

void CTrainingMenuCS::ActOnConfirmation(bool confirmed) {
  const int32_t pending = pendingAction;
  // Cleared before anything else, so that a refusal leaves no action behind. Finish sets it again
  // for the answers that close the menu.
  pendingAction = 0;
  if (!confirmed) return;
  switch (pending) {
    case kTmCharacterSelect:
    case kTmExit:
    case kTmCharaChange:
      Finish(pending);
      leaving = 1;
      break;
    case kTmDeleteSlot: {
      const TrainingMenuRow* row = CurrentItem();
      if (row != nullptr && row->id >= kTmDummySlot && row->id < kTmDummySlot + 10) {
        battle::InputLog_ClearSlot(battle::kInputLogDummy, row->id - kTmDummySlot);
      }
      for (int32_t k = 0; k < 10; ++k) {
        // The cleared slot must not stay enabled, as playback has nothing to play from it.
        if (SlotFrames(k) == 0) TrainingSetting().block.slotEnable[k] = 0;
      }
      break;
    }
    case kTmDamageDisp:
      battle::Btl_RequestTrainingDamageReset();
      break;
    case kTmAllDefault: {
      // Resets the pages' rows and then shows the running fighters and stage again, so that the
      // reset does not ask for a change of either.
      for (int32_t p = 0; p < kTmPages; ++p) ResetPage(p);
      ShowCurrent();
      // The delays and pending words are no part of the rows, so ResetPage does not reach them and
      // they are cleared in the record.
      CBtlTrainingSetting& s = TrainingSetting();
      for (int32_t n = 0; n < 5; ++n) {
        s.block.wakeReactionDelay[n] = 0;
        s.guardReactionDelay[n] = 0;
        s.block.wakeReactionPending[n] = 0;
      }
      // Closes as a gauge restart, which makes StoreItems take the reset gauges over too.
      Finish(kTmGaugeRestart);
      break;
    }
    default:
      break;
  }
}

void CTrainingMenuCS::ResetPage(int32_t p) {
  if (p < 0 || p >= kTmPages) return;
  for (TrainingMenuRow& row : pageItems[p]) {
    if (row.kind == kTmKindTitle || row.id < 0) continue;
    // A reaction goes back to the move it had when the menu opened, but its switch is turned off.
    if (TrainingMenu_RecoverySlotIndex(row.id) >= 0) {
      const int32_t def = DefaultChoiceIndex(row.id);
      if (def >= 0) row.selected = def;
      *TrainingMenu_RecoverySlot(row.id).enable = 0;
      continue;
    }
    if (row.id >= kTmDummySlot && row.id < kTmDummySlot + 10) {
      // Only the switch is reset; the recording in the slot is kept.
      TrainingSetting().block.slotEnable[row.id - kTmDummySlot] = 0;
      continue;
    }
    if (!TrainingMenu_HasDefault(row.id)) continue;
    row.SetValue(TrainingMenu_DefaultValue(row.id, currentChara));
    if (row.id == kTmRankStandbyStop) TrainingSetting().block.rankMatchStandbyStop = row.selected;
  }
}

// Carries out an item or a button's action. Closing is first turned into something stronger when
// the rows call for it: a change of fighters, stage or music goes before a gauge restart. Actions
// that need a question only open it here. Returning early skips the decide sound, which is how
// disabled items stay silent.
void CTrainingMenuCS::Decide(int32_t action, bool silent, bool fromCancel) {
  if (action >= 41 && action <= 61) action = kTmGaugeRestart;
  // The ten slots share one case below, which reads the real slot from the cursor's row.
  if (action >= kTmDummySlot && action < kTmDummySlot + 10) action = kTmDummySlot;
  bool gauge_close = false;
  if (action == kTmClose) {
    bool gauge_changed = false;
    for (int32_t i = 0; i < 20; ++i) {
      if (FindItem(kTmGauge + i) != nullptr && GetItemValue(kTmGauge + i) != savedGauges[i]) gauge_changed = true;
    }
    const bool swapped = ShownSidesSwapped(shownBattle);
    const auto differs = [this](int32_t id, int32_t now) { return FindItem(id) != nullptr && GetItemValue(id) != now; };
    const bool changed = differs(kTmChara1P, currentChara[swapped ? 1 : 0]) ||
                         differs(kTmChara2P, currentChara[swapped ? 0 : 1]) || differs(kTmStage, currentStage) ||
                         differs(kTmBgm, currentBgm);
    // Finish is not called here; UpdateInput sees the noted action on the next frame and closes
    // then.
    if (changed) {
      // The player changed the fighters, stage or music and closed: that
      // is the change asked for, carried out without a question.
      pendingAction = kTmCharaChange;
      MenuSe(scene::kSeDecide);
      return;
    }
    // A changed gauge counts only through a restart, so closing becomes one. The sound is turned
    // back on because this is more than a plain close.
    if (gauge_changed) {
      action = kTmGaugeRestart;
      silent = false;
      gauge_close = true;
    }
  }
  const TrainingMenuRow* row = CurrentItem();
  switch (action) {
    case kTmClose:
      Finish(kTmClose);
      if (!silent) MenuSe(fromCancel ? scene::kSeCancel : scene::kSeDecide);
      return;
    case kTmRestart:
    case kTmStateSave:
    case kTmGaugeRestart: {
      if (IsItemDisabled(action)) return;
      // With item 42 set, the saved state may not be used for a restart, so the position is put
      // back to 0 in the request, the row and the settings alike. StoreItems later reads the row,
      // so leaving that one out would bring the old position back.
      if ((gauge_close || (row != nullptr && row->id == 42)) && GetItemValue(42) != 0) {
        restartRequest = 0;
        SetItemValue(kTmRestart, 0);
        TrainingSetting().block.restartPosition = 0;
        TrainingSetting().block.appliedPosition = 0;
      }
      Finish(action);
      break;
    }
    case kTmStateLoad:
      if (IsItemDisabled(action)) return;
      Finish(kTmStateLoad);
      leaving = 1;
      break;
    case kTmCommandList: {
      // A second request while the list is open is ignored, so a running view is not replaced.
      if (moveList) return;
      moveList = std::make_unique<CCommandView>();
      moveList->priority = priority + 1;
      moveList->pad = input::GetPlayerPad(player);
      moveList->firstSide = player;
      CommandView_TakeCharaPair(currentChara, moveList->characters);
      moveList->noInfo = 0;
      moveList->Reset(false);
      HideForSubScreen();
      break;
    }
    case kTmSoundSetting:
    case kTmPadSetting:
    case kTmKeyboardSetting: {
      if (subScreens) return;
      subScreens = std::make_unique<BattleSubScreens>(sysdata_);
      subScreens->Open(action == kTmSoundSetting ? BattleSubScreens::kSound
                       : action == kTmPadSetting ? BattleSubScreens::kPad
                                                 : BattleSubScreens::kKeyboard,
                       priority + 1);
      HideForSubScreen();
      break;
    }
    case kTmViewScreen:
      // Works as a switch: the first call hides the menu and stores the display items so the view
      // shows them, the next one brings the menu back. viewing tells this hidden state from the
      // one under a sub-screen.
      if (visible != 0) {
        visible = 0;
        dimmed = 0;
        inputEnabled = 0;
        viewing = 1;
        TrainingSettings_StoreDisplayItems(*this);
        if (!silent) MenuSe(scene::kSeDecide);
      } else {
        visible = 1;
        dimmed = 1;
        inputEnabled = 1;
        viewing = 0;
      }
      return;
    case kTmToMission:
      if (IsItemDisabled(action)) return;
      Finish(kTmToMission);
      // Finish has just set the ordinary close; this replaces it so that the challenges load
      // before the fade-out, and therefore has to come after.
      state = kTmMission;
      break;
    case kTmCharacterSelect: Confirm(kAskCharaSelect, kTmCharacterSelect); break;
    case kTmDeleteSlot: Confirm(kAskDeleteSlot, kTmDeleteSlot); break;
    case kTmDamageDisp: Confirm(kAskDamageReset, kTmDamageDisp); break;
    case kTmDummySlot:
      if (row != nullptr) Finish(row->id);
      break;
    case kTmAllDefault: Confirm(kAskAllDefault, kTmAllDefault); break;
    case kTmExit: Confirm(kAskExit, kTmExit); break;
    // The network exits ask with their own text but end as the plain exit, so the caller handles
    // one result for all of them.
    case kTmCasualExit: Confirm(kAskCasualExit, kTmExit); break;
    case kTmNetExit: Confirm(kAskNetExit, kTmExit); break;
    case kTmPlayerMatchExit: Confirm(kAskPlayerMatchExit, kTmExit); break;
    case kTmChara1P:
    case kTmChara2P:
    case kTmStage:
    case kTmCharaChange:
    case kTmBgm:
      // The four choices and the change item ask the same question, and a yes takes over whatever
      // the four rows show together.
      Confirm(kAskCharaChange, kTmCharaChange);
      break;
    default:
      return;
  }
  if (!silent) MenuSe(scene::kSeDecide);
}

// ---- the pickers -----------------------------------------------------------------

void CTrainingMenuCS::OpenListPicker(int32_t id, int32_t defaultIndex) {
  const TrainingMenuRow* row = FindItem(id);
  if (row == nullptr || !row->IsList() || row->choices.size() < 2) return;
  std::vector<std::string> entries;
  for (const TrainingMenuChoice& c : row->choices) entries.push_back(c.text.empty() ? "*" : c.text);
  TrainingValuePicker& picker = ValuePicker();
  picker.SetTitle(row->text);
  picker.SetEntries(entries);
  picker.priority = priority + 1;
  picker.Open(row->selected, 0);
  picker.defaultIndex = defaultIndex;
  MenuSe(scene::kSeDecide);
}

void CTrainingMenuCS::OpenDelayPicker(int32_t id) {
  const TrainingMenuRow* row = FindItem(id);
  const RecoverySlotRef slot = TrainingMenu_RecoverySlot(id);
  if (row == nullptr || !row->IsList() || slot.delay == nullptr) return;
  std::vector<std::string> entries;
  for (int32_t f = 0; f < kDelayEntries; ++f) {
    char text[16];
    std::snprintf(text, sizeof text, "%2dF", f);
    entries.push_back(text);
  }
  TrainingValuePicker& picker = ValuePicker();
  picker.SetTitle(delayTitle);
  picker.SetEntries(entries);
  picker.priority = priority + 1;
  // Mode 1 tells ApplyPickerResult that the result is a delay and not a move. The stored delay is
  // clamped because it is used as an index here.
  picker.Open(std::clamp(*slot.delay, 0, kDelayEntries - 1), 1);
  picker.defaultIndex = 0;
  MenuSe(scene::kSeDecide);
}

// Offers 0% to 100% in steps of ten, 11 entries, and opens in mode 1 so that the result is stored
// as a rate.
void CTrainingMenuCS::OpenRatePicker(int32_t id) {
  std::vector<std::string> entries;
  for (int32_t r = 0; r <= 100; r += 10) {
    char text[16];
    std::snprintf(text, sizeof text, "%d%%", r);
    entries.push_back(text);
  }
  const int32_t def = id == kTmGuardShieldHit ? 10 : 5;
  const int32_t rate = GetRate(id);
  // Opens on the stored rate if it is one of the entries: 70 gives entry 7. A rate in between,
  // such as 35, opens on the default, 50%, or 100% for kTmGuardShieldHit.
  const int32_t current = rate % 10 == 0 && rate >= 0 && rate <= 100 ? rate / 10 : def;
  TrainingValuePicker& picker = ValuePicker();
  picker.SetTitle(rateTitle);
  picker.SetEntries(entries);
  picker.priority = priority + 1;
  picker.Open(current, 1);
  picker.defaultIndex = def;
  MenuSe(scene::kSeDecide);
}

}  // namespace training
