/*
 * Keeps several talk-layout INI files loaded in slots, one of them current, and turns its numbers
 * into screen positions and line heights. The layout getters read the current file through one
 * shared store, so a file must be loaded, and selected if another was loaded later, before they
 * give useful values. Two tables sit beside the store: font drawing numbers, which fall back to
 * built-in defaults, and talk texts, which are read whole and then installed. Failed lookups yield
 * 0 or null rather than an error.
 */
#include "talk/message_config.h"

#include <cstdlib>
#include <utility>
#include <vector>

#include "core/csv_table.h"
#include "core/game_file.h"
#include "scene/csv_file.h"

namespace talk {
namespace {

// Indexed by section number; the range checks below use a literal 5, so a new section must change
// them too.
constexpr const char* kSectionNames[] = {"CHARACTER", "NAME", "MESSAGE", "WINDEMO", "BACKLOG"};

// The position in this list is the key number. Names repeat because several sections use the same
// key: NORMAL_FONT_H stands at 5, 10 and 25. A lookup needs the matching section as well.
constexpr const char* kKeyNames[kTalkConfigKeyCount] = {
    "TALK_CHARA_IN_DEF_OFFSET_POS_X", "TALK_CHARA_OUT_DEF_OFFSET_POS_X", "TALK_CHARA_BACK_OFFSET_POS_X",
    "TALK_CHARA_FRONT_OFFSET_POS_X", "DEF_YURE_SIZE_H",
    "NORMAL_FONT_H", "SUB_FONT_H", "EMPHASIS_FONT_H", "TALK_CHARA_NAME_LR_SPACE_W",
    "TALK_CHARA_NAME_DEF_POS_Y_BASE",
    "NORMAL_FONT_H", "RUBY_FONT_H", "EMPHASIS_FONT_H", "EMPHASIS_DEF_ADD_Y", "CORRECT_ADD_LINE_H",
    "FONT_DRAW_OFFSET_X", "TALK_MESSAGE_DEF_POS_X", "TALK_MESSAGE_DEF_POS_Y",
    "DEF_WINDEMO_NORMAL_FONT_H", "DEF_WINDEMO_RUBY_FONT_H", "DEF_WINDEMO_DRAW_FONT_X", "DEF_WINDEMO_DRAW_FONT_Y",
    "DEF_WINDEMO_CG_FONT_H", "DEF_WINDEMO_DRAW_FONT_Y_ALIGN_TYPE",
    "BACK_LOG_DRAW_OFFSET_Y", "NORMAL_FONT_H", "RUBY_FONT_H", "EMPHASIS_FONT_H", "EMPHASIS_DEF_ADD_Y",
    "CORRECT_ADD_LINE_H", "FONT_DRAW_OFFSET_X", "TALK_MESSAGE_DEF_POS_X", "TALK_MESSAGE_DEF_POS_Y",
};

int32_t Chara(int32_t key) { return GetTalkConfigInt(kCfgCharacter, key); }

constexpr int32_t kFontDrawInfoDefaults[kTalkFontDrawInfoCount] = {24, 11, 5, -4, 100, 100, 100, 100,
                                                                   4,  24, 22, 11, 0,  0,   0,   0};
// Starts with the same values as the defaults, so reads before any load or reset already work;
// keep the two lists equal.
int32_t g_font_draw_info[kTalkFontDrawInfoCount] = {24, 11, 5, -4, 100, 100, 100, 100, 4, 24, 22, 11, 0, 0, 0, 0};

TalkTextTable g_texts;

}  // namespace

const char* TalkConfigSectionName(int32_t section) {
  return section >= 0 && section < 5 ? kSectionNames[section] : "";
}

const char* TalkConfigKeyName(int32_t key) { return key >= 0 && key < kTalkConfigKeyCount ? kKeyNames[key] : ""; }

CTalkMessageConfig::~CTalkMessageConfig() { UnloadAll(); }

// Compares names only, so it can return a slot whose file was unloaded, since unloading keeps the
// name.
int32_t CTalkMessageConfig::FindSlot(const std::string& file_name) const {
  for (int32_t i = 0; i < kSlots; ++i)
    if (file_names_[static_cast<size_t>(i)] == file_name) return i;
  return -1;
}

// Leaves the output untouched when nothing is current, and cuts longer names to 255 characters.
// The name is still given after the file is unloaded.
bool CTalkMessageConfig::GetCurrentFileName(std::string* out) const {
  if (current_ == -1) return false;
  *out = file_names_[static_cast<size_t>(current_)].substr(0, 255);
  return true;
}

void CTalkMessageConfig::Unload(const std::string& file_name) {
  const int32_t slot = FindSlot(file_name);
  if (slot == -1) return;
  files_[static_cast<size_t>(slot)].Unload();
  used_[static_cast<size_t>(slot)] = false;
}

// Goes further than unloading: with the names cleared and no current slot, an earlier file can't
// be selected again until it is loaded.
void CTalkMessageConfig::Forget() {
  UnloadAll();
  for (std::string& name : file_names_) name.clear();
  current_ = -1;
}

void CTalkMessageConfig::UnloadAll() {
  for (int32_t i = 0; i < kSlots; ++i) {
    // Slots never used have the empty name, which every such slot shares:
    // unload the slot itself rather than the first of that name.
    files_[static_cast<size_t>(i)].Unload();
    used_[static_cast<size_t>(i)] = false;
  }
}

bool CTalkMessageConfig::Load(const std::string& file_name) {
  // Unloading first frees the file's own slot, so a reload works even when all slots are taken. If
  // the load then fails, the earlier contents are already gone.
  Unload(file_name);
  int32_t slot = -1;
  for (int32_t i = 0; i < kSlots && slot == -1; ++i)
    if (!used_[static_cast<size_t>(i)]) slot = i;
  if (slot == -1) return false;
  core::CIniFile& ini = files_[static_cast<size_t>(slot)];
  if (!ini.Load(file_name.c_str())) return false;
  // Recorded only after a successful load, so a failure leaves the current slot number as it was.
  file_names_[static_cast<size_t>(slot)] = file_name;
  used_[static_cast<size_t>(slot)] = true;
  current_ = slot;
  return true;
}

int32_t CTalkMessageConfig::Select(const std::string& file_name) {
  const int32_t slot = FindSlot(file_name);
  // An unknown name keeps the previous selection; the caller learns of it only from the -1 result.
  if (slot != -1) current_ = slot;
  return slot;
}

int32_t CTalkMessageConfig::GetInt(int32_t section, int32_t key, bool* present) {
  // Cleared before any early return, so the flag separates a missing key from a stored 0.
  if (present != nullptr) *present = false;
  if (current_ < 0 || current_ >= kSlots || section < 0 || section >= 5 || key < 0 || key >= kTalkConfigKeyCount)
    return 0;
  core::CIniFile& ini = files_[static_cast<size_t>(current_)];
  // The current slot may have been unloaded since it was selected, so its number alone doesn't
  // prove there is data.
  if (!used_[static_cast<size_t>(current_)] || ini.write_mode()) return 0;
  const char* value = ini.FindKey(kSectionNames[section], kKeyNames[key]);
  if (value == nullptr) return 0;
  if (present != nullptr) *present = true;
  return static_cast<int32_t>(std::atoi(value));
}

CTalkMessageConfig& TalkMessageConfig() {
  static CTalkMessageConfig store;
  return store;
}

bool TalkMessageConfig_Load(const std::string& file_name) { return TalkMessageConfig().Load(file_name); }
int32_t SelectMessageConfig(const std::string& file_name) { return TalkMessageConfig().Select(file_name); }
int32_t SelectArcadeMessageConfig() { return SelectMessageConfig(kArcadeMessageConfigPath); }
void UnloadAllMessageConfigs() { TalkMessageConfig().UnloadAll(); }

void ForgetAllMessageConfigs() {
  CTalkMessageConfig& store = TalkMessageConfig();
  store.UnloadAll();
  store.Forget();
}

void LoadStartUpMessageConfigs() {
  TalkMessageConfig_Load(kArcadeMessageConfigPath);
  TalkMessageConfig_Load(kStoryMessageConfigPath);
  // Each successful load makes its file current, so the arcade file has to be selected again after
  // the story file.
  SelectArcadeMessageConfig();
}

int32_t GetTalkConfigInt(int32_t section, int32_t key) { return TalkMessageConfig().GetInt(section, key); }

int32_t GetTalkCharaLeftInX() { return Chara(kKeyCharaInOffsetX); }
// Right-hand positions count back from a width of 1280: an offset of 200 gives 200 on the left and
// 1080 here.
int32_t GetTalkCharaRightInX() { return 1280 - Chara(kKeyCharaInOffsetX); }
int32_t GetTalkCharaLeftFrontX() { return Chara(kKeyCharaInOffsetX) + Chara(kKeyCharaFrontOffsetX); }
int32_t GetTalkCharaRightFrontX() { return 1280 - Chara(kKeyCharaInOffsetX) - Chara(kKeyCharaFrontOffsetX); }
// A positive back offset moves towards the near screen edge, while the front offset moves inwards.
// With 200 in, 50 front and 60 back, the left side has 250 in front and 140 behind.
int32_t GetTalkCharaLeftBackX() { return Chara(kKeyCharaInOffsetX) - Chara(kKeyCharaBackOffsetX); }
int32_t GetTalkCharaRightBackX() { return 1280 - Chara(kKeyCharaInOffsetX) + Chara(kKeyCharaBackOffsetX); }
int32_t GetTalkCharaLeftOutX() { return -Chara(kKeyCharaOutOffsetX); }
int32_t GetTalkCharaRightOutX() { return 1280 + Chara(kKeyCharaOutOffsetX); }
int32_t GetTalkCharaLeftBackOutX() { return -Chara(kKeyCharaBackOffsetX) - Chara(kKeyCharaOutOffsetX); }
int32_t GetTalkCharaRightBackOutX() { return 1280 + Chara(kKeyCharaOutOffsetX) - Chara(kKeyCharaBackOffsetX); }
int32_t GetTalkCharaCenterX() { return 640; }
int32_t GetTalkCharaCenterLeftX() { return 640 - Chara(kKeyCharaBackOffsetX); }
int32_t GetTalkCharaCenterRightX() { return 640 + Chara(kKeyCharaBackOffsetX); }
int32_t GetTalkCharaStandY() { return 720 + Chara(kKeyShakeMarginH); }
int32_t GetTalkNameLeftX() { return GetTalkConfigInt(kCfgName, kKeyNameSpaceW); }
int32_t GetTalkNameRightX() { return 1280 - GetTalkConfigInt(kCfgName, kKeyNameSpaceW); }
// Entry 13 defaults to 0, so the configured base stands alone until a font table supplies another
// value.
int32_t GetTalkNamePlateBaseY() { return TalkFontDrawInfo(13) + GetTalkConfigInt(kCfgName, kKeyNameBaseY); }
int32_t GetTalkMessageLineHeight() {
  return GetTalkConfigInt(kCfgMessage, kKeyMsgNormalFontH) + GetTalkConfigInt(kCfgMessage, kKeyMsgRubyFontH) +
         GetTalkConfigInt(kCfgMessage, kKeyMsgCorrectLineH);
}

int32_t TalkFontDrawInfo(int32_t index) {
  return index >= 0 && index < kTalkFontDrawInfoCount ? g_font_draw_info[index] : 0;
}

void ResetTalkFontDrawInfo() {
  for (int32_t i = 0; i < kTalkFontDrawInfoCount; ++i) g_font_draw_info[i] = kFontDrawInfoDefaults[i];
}

bool LoadTalkFontDrawInfo(int32_t language) {
  // Resetting first means a missing file or section leaves the defaults, not the previous
  // language's numbers.
  ResetTalkFontDrawInfo();
  scene::CCsvFile csv;
  if (!csv.Load("BattleRes/talk/script/talk_font_draw_info.csv")) return false;
  // The file's sections are numbered as the language files' are: Japanese
  // (and anything unknown) first, then English, and the others from 4 on.
  static constexpr int32_t kSectionOfLanguage[] = {1, 2, 4, 5, 6, 7, 8, 9, 10};
  // Language 2 reads section 4, while -1 or 9 falls back to section 1.
  const int32_t kind = language >= 0 && language <= 8 ? kSectionOfLanguage[language] : 1;
  if (!csv.FindLanguageSection(kind)) return false;
  // A row without its value reads 0, which matches the defaults' form.
  const uint32_t first = csv.GetCursor() + 1;
  for (int32_t i = 0; i < kTalkFontDrawInfoCount; ++i) {
    const char* cell = csv.GetCell(first + static_cast<uint32_t>(i), 1);
    g_font_draw_info[i] = cell != nullptr ? static_cast<int32_t>(std::atoi(cell)) : 0;
  }
  return true;
}

void ReadTalkTextTable(TalkTextTable* out) {
  std::vector<uint8_t> bytes;
  // Both lists get their full size before the file is read, so a failed read still gives a valid
  // table with each text absent.
  out->texts.assign(kTalkTextCount, std::string());
  out->present.assign(kTalkTextCount, false);
  if (!core::ReadGameFileWhole(kTalkTextTablePath, &bytes)) return;
  core::CCsvTable table(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
  for (uint32_t i = 0; i < static_cast<uint32_t>(kTalkTextCount); ++i) {
    if (const char* cell = table.GetCell(0, i)) {
      // Copied into a string because the file bytes last only for this call.
      out->texts[i] = cell;
      out->present[i] = true;
    }
  }
}

// The two lists must have equal length, as lookups check only the size of the texts.
void InstallTalkTextTable(TalkTextTable&& table) { g_texts = std::move(table); }

void LoadTalkTextTable() {
  ReleaseTalkTextTable();
  TalkTextTable table;
  ReadTalkTextTable(&table);
  InstallTalkTextTable(std::move(table));
}

void ReleaseTalkTextTable() {
  g_texts.texts.clear();
  g_texts.present.clear();
}

// The returned pointer belongs to the installed table, so don't keep it across a release or
// another install. Null means absent, which differs from a present but empty text.
const char* GetTalkText(int32_t index) {
  if (index < 0 || index >= kTalkTextCount || static_cast<size_t>(index) >= g_texts.texts.size()) return nullptr;
  return g_texts.present[static_cast<size_t>(index)] ? g_texts.texts[static_cast<size_t>(index)].c_str() : nullptr;
}

}  // namespace talk
