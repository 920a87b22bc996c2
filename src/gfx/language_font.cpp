/*
 * Fills the font slots for a language and reads the CSV and text files that go with it. A row
 * number ties the font data together: kRows gives a font's file and flags, g_sizes the size read
 * for that row, and SetFontLanguage turns a language into four rows. LoadLanguageFont then loads
 * one row into one slot and scales it. Sizes have to be read before fonts, as ReloadLanguageFonts
 * does, because the scales are worked out during the font load. Word lists, messages and version
 * texts are separate state, filled by their own load calls.
 */
#include "gfx/language_font.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/csv_table.h"
#include "core/game_file.h"
#include "core/search_path_setup.h"
#include "gfx/font_ex_image.h"

using namespace core;

namespace gfx {

namespace {

// clang-format off
const LanguageFontRow kRows[kLanguageFontRows] = {
    {0, 0, "NewCezanne-B_18", 0, 0, 1, 0},
    {0, 0, "NewCezanne-B_22", 0, 0, 1, 0},
    {0, 0, "NewCezanne-B_30", 0, 0, 1, 0},
    {0, 0, "RodinCattleya-B_16", 0, 0, 1, 0},
    {1, 1, "NewCezanne-B_16", 0, 0, 1, 0},
    {0, 0, "", 0, 0, 0, 0}, {0, 0, "", 0, 0, 0, 0}, {0, 0, "", 0, 0, 0, 0},
    {2, 2, "NotoSansCJKtc-Bold_18", 18, 0, 0, 0},
    {2, 2, "NotoSansCJKtc-Bold_22", 22, 0, 0, 0},
    {2, 2, "NotoSansCJKtc-Bold_30", 30, 6, 0, 0},
    {2, 2, "NotoSansCJKtc-DemiLight_16", 16, 0, 0, 1},
    {3, 3, "NotoSansCJKsc-Bold_18", 18, 0, 0, 0},
    {3, 3, "NotoSansCJKsc-Bold_22", 22, 0, 0, 0},
    {3, 3, "NotoSansCJKsc-Bold_30", 30, 6, 0, 0},
    {3, 3, "NotoSansCJKsc-DemiLight_16", 16, 0, 0, 1},
    {4, 4, "NotoSansCJKkr-Bold_18", 18, 0, 0, 0},
    {4, 4, "NotoSansCJKkr-Bold_22", 22, 0, 0, 0},
    {4, 4, "NotoSansCJKkr-Bold_30", 30, 6, 0, 0},
    {4, 4, "NotoSansCJKkr-DemiLight_16", 16, 0, 0, 1},
    {5, 5, "TT_RodinCattleya-B_14", 14, 0, 0, 1},
    {5, 5, "TT_RodinCattleya-B_18", 18, 0, 0, 1},
    {5, 5, "TT_RodinCattleya-B_24", 24, 5, 0, 1},
    {5, 5, "TT_RodinCattleya-B_12", 12, 0, 0, 1},
    {6, 6, "TT_RodinCattleya-B_14", 14, 0, 0, 0},
    {6, 6, "TT_RodinCattleya-B_18", 18, 0, 0, 0},
    {6, 6, "TT_RodinCattleya-B_24", 24, 5, 0, 0},
    {6, 6, "TT_RodinCattleya-B_12", 12, 0, 0, 0},
    {7, 7, "TT_RodinCattleya-B_14", 14, 0, 0, 0},
    {7, 7, "TT_RodinCattleya-B_18", 18, 0, 0, 0},
    {7, 7, "TT_RodinCattleya-B_24", 24, 5, 0, 0},
    {7, 7, "TT_RodinCattleya-B_12", 12, 0, 0, 0},
    {8, 8, "TT_RodinCattleya-B_14", 14, 0, 0, 1},
    {8, 8, "TT_RodinCattleya-B_18", 18, 0, 0, 1},
    {8, 8, "TT_RodinCattleya-B_24", 24, 5, 0, 1},
    {8, 8, "TT_RodinCattleya-B_12", 12, 0, 0, 1},
};
// clang-format on

LanguageFontSize g_sizes[kLanguageFontRows];
bool g_sizes_initialised = false;

// Lets the size getter and the loader run before any reset: the first call sets each row to -1 by
// -1, which ApplyLanguageFontSize skips.
void EnsureSizes() {
  if (!g_sizes_initialised) LanguageFontSize_Reset();
}

// Points at the static list in GetKeyGuideReplaceWords, so it stays valid after
// ReplaceSystemWord_Release, when that list is merely empty.
CReplaceSystemWordData* g_key_guide_published = nullptr;

std::string g_messages_image;
// Tells a missing cell from an empty one: GetSystemMessage gives null for the first and an empty
// text for the second.
bool g_message_present[5] = {};
std::string g_messages[5];

std::string g_version_major, g_version_minor, g_app_version;

}  // namespace

const LanguageFontRow& GetLanguageFontRow(int32_t row) {
  if (row < 0 || row >= kLanguageFontRows) row = 5;  // an empty row
  return kRows[row];
}

int32_t LanguageKindToIndex(int32_t kind) { return kind >= 0 && kind <= 8 ? kind : -1; }

void LanguageFontSize_Reset() {
  for (LanguageFontSize& s : g_sizes) {
    std::snprintf(s.name, sizeof s.name, "%s", "font_name_undefined");
    s.width = -1;
    s.height = -1;
  }
  g_sizes_initialised = true;
}

// A bad row falls back to row 0, a real font's size, unlike GetLanguageFontRow, whose fallback
// names no file.
const LanguageFontSize& GetLanguageFontSize(int32_t row) {
  EnsureSizes();
  if (row < 0 || row >= kLanguageFontRows) row = 0;
  return g_sizes[row];
}

// File row n fills g_sizes[n - 1], so file row 13 sizes font row 12. An unreadable file changes
// nothing; a row lacking a cell ends the loop with the later sizes as they were, and the result is
// still true.
bool LanguageFontSize_Load() {
  EnsureSizes();
  std::string text;
  if (!ReadGameFileText("System/str_jp/LanguageFontSize.csv", &text)) return false;
  CCsvTable table(text.data(), static_cast<uint32_t>(text.size()));
  for (uint32_t row = 1; row <= kLanguageFontRows; ++row) {
    const char* name = table.GetCell(1, row);
    const char* width = table.GetCell(2, row);
    const char* height = table.GetCell(3, row);
    if (!name || !width || !height) break;
    LanguageFontSize& s = g_sizes[row - 1];
    std::snprintf(s.name, sizeof s.name, "%s", name);
    s.width = std::atoi(width);
    s.height = std::atoi(height);
  }
  return true;
}

// The scales are whole percentages of the font's own line height: a size of 24 by 27 on a
// line_height of 30 gives 80 and 90. A zero or negative size, such as the -1 of an unset row,
// leaves the scales alone, and a line_height of 0 must not reach the division.
void ApplyLanguageFontSize(const LanguageFontSize& size, int32_t slot) {
  CBMFont* f = GetBMFont(slot);
  if (!f || size.width <= 0 || size.height <= 0 || f->line_height <= 0) return;
  f->base_scale_x = size.width * 100 / f->line_height;
  f->base_scale_y = size.height * 100 / f->line_height;
}

std::string LanguageFontPath(int32_t row) {
  const LanguageFontRow& r = GetLanguageFontRow(row);
  char path[300];
  // No separator is added after the folder entry, so a non-empty entry has to end with its own
  // slash.
  std::snprintf(path, sizeof path, "./%sgrpdat/Font/%s.fnt", GetLanguagePathEntry(r.path).c_str(), r.file);
  return path;
}

// A failed load is only reported on stderr; if the slot holds a font object, it still gets the
// row's settings.
void LoadLanguageFont(int32_t row, int32_t slot) {
  if (slot < 0 || slot >= kBMFontSlots) return;
  UnloadBMFont(slot);
  const LanguageFontRow& r = GetLanguageFontRow(row);
  LoadBMFont(LanguageFontPath(row).c_str(), r.kind, slot, slot);
  CBMFont* f = GetBMFont(slot);
  if (!f) return;
  if (!f->IsLoaded()) std::fprintf(stderr, "fonts: cannot load \"%s\"\n", LanguageFontPath(row).c_str());
  if (r.line_height != 0) FitBMFontLineHeight(slot, r.line_height);
  f->ruby_offset = r.offset;
  f->option_a = r.flag_a;
  f->option_b = r.flag_b;
  // Applied last, so a positive size from the table decides both base scales, whatever the
  // line-height fit left in them.
  ApplyLanguageFontSize(GetLanguageFontSize(row), slot);
}

// Slots 4 to 7 stay loaded, which lets SetFontLanguage(0) skip the files.
void UnloadActiveFonts() {
  for (int32_t s = 0; s < 4; ++s) UnloadBMFont(s);
}

void UnloadAllFonts() { UnloadAllBMFonts(); }

// The active slots are emptied before the range check, so a language outside 0 to 8 leaves slots 0
// to 3 without fonts.
void SetFontLanguage(int32_t language) {
  UnloadActiveFonts();
  if (language < 0 || language > 8) return;
  if (language == 0) {
    // The kept set is read from file only when slots 4, 5 and 6 are all empty. Otherwise the four
    // fonts are just shared into slots 0 to 3.
    if (!GetBMFont(4) && !GetBMFont(5) && !GetBMFont(6))
      for (int32_t i = 0; i < 4; ++i) LoadLanguageFont(i, 4 + i);
    for (int32_t i = 0; i < 4; ++i) {
      ShareBMFont(i, 4 + i);
      ApplyLanguageFontSize(GetLanguageFontSize(i), i);
    }
    return;
  }
  const int32_t first = language * 4;
  for (int32_t i = 0; i < 4; ++i) {
    // Language 3 takes rows 12 to 15. Language 1 has a font of its own only in row 4, so its slots
    // use rows 4, 1, 2 and 3.
    const int32_t row = language == 1 ? (i == 0 ? 4 : i) : first + i;
    LoadLanguageFont(row, i);
    // Matters for language 1, where font row and size row differ: slot 2 loads font row 2 but
    // takes the size of row 6, if that one is positive.
    ApplyLanguageFontSize(GetLanguageFontSize(first + i), i);
  }
}

// Unloading all slots first forces the kept set to be read again with the new sizes. Language 0 is
// loaded even when another is wanted, so that slots 4 to 7 are filled.
void ReloadLanguageFonts(int32_t storefront_language) {
  UnloadAllFonts();
  LanguageFontSize_Load();
  SetFontLanguage(0);
  if (storefront_language != 0) SetFontLanguage(storefront_language);
}

void SetLanguageSearchPath(int32_t language) {
  if (language < 0 || language > 8) return;
  SetSearchPath(GetLanguageSearchPathIndex(), GetLanguagePathEntry(language).c_str());
}

namespace {
// The spacings follow the font actually in slot 0, not a stored language setting; -1 means no font
// or a kind outside 0 to 8.
int32_t Slot0Kind() {
  CBMFont* f = GetBMFont(0);
  const int32_t k = f ? f->kind_ : -1;
  return k >= 0 && k <= 8 ? k : -1;
}
// Kinds 0 and 1 share the first value, kinds 2 to 8 take the second, and without a usable font the
// spacing is 0.
int32_t Spacing(int32_t jp, int32_t other) {
  const int32_t k = Slot0Kind();
  if (k < 0) return 0;
  return k <= 1 ? jp : other;
}
}  // namespace

int32_t GetLanguageSpacingA() { return Spacing(4, 4); }
int32_t GetLanguageSpacingB() { return Spacing(3, 7); }
int32_t GetLanguageSpacingC() { return Spacing(3, 3); }
int32_t GetLanguageSpacingD() { return Slot0Kind() == 0 ? 2 : Spacing(6, 6); }
int32_t GetLanguageSpacingE() { return Spacing(2, 6); }
int32_t GetLanguageSpacingF() { return Spacing(2, 6); }
int32_t GetLanguageSpacingG() { return Spacing(3, 7); }

// ---- Word replacement ----

const char* CReplaceSystemWordData::Find(const char* key) {
  // A g_ReplaceSwitch of 1 turns replacement off for every list of this class.
  if (g_ReplaceSwitch == 1 || !key) return nullptr;
  // The first of several equal keys wins. The returned pointer belongs to the list and dies when
  // the list is loaded again or released.
  for (const auto& p : pairs_)
    if (p.first == key) return p.second.c_str();
  return nullptr;
}

// There is no header row: reading starts at row 0 and stops at the first row without both cells.
// Keys and values are copied, so the text may go away afterwards.
void CReplaceSystemWordData::LoadFromText(const char* text, size_t size) {
  pairs_.clear();
  CCsvTable table(text, static_cast<uint32_t>(size));
  for (uint32_t row = 0; row < table.GetRowCount(); ++row) {
    const char* key = table.GetCell(0, row);
    const char* value = table.GetCell(1, row);
    if (!key || !value) break;
    pairs_.emplace_back(key, value);
  }
}

bool CReplaceSystemWordData::Load(const char* path) {
  // Cleared before the read, so a missing file leaves an empty list and not the old words.
  pairs_.clear();
  std::string text;
  if (!ReadGameFileText(path, &text)) return false;
  LoadFromText(text.data(), text.size());
  return true;
}

CReplaceSystemWordData& GetKeyGuideReplaceWords() {
  static CReplaceSystemWordData list(128);
  return list;
}

CReplaceSystemWordData& GetGlobalReplaceWords() {
  static CReplaceSystemWordData list(2048);
  return list;
}

CReplaceSystemWordData* GetKeyGuideReplaceList() { return g_key_guide_published; }

bool LoadReplaceWordLists() {
  // Two separate statements, so the second list is loaded even if the first fails. The key-guide
  // list is published in either case.
  bool a = GetKeyGuideReplaceWords().Load("System/str_jp/key_guide_replace_word.csv");
  bool b = GetGlobalReplaceWords().Load("System/str_jp/global_replace_word.csv");
  g_key_guide_published = &GetKeyGuideReplaceWords();
  return a && b;
}

void ReplaceSystemWord_Release() {
  GetKeyGuideReplaceWords().Release();
  GetGlobalReplaceWords().Release();
}

// ---- System messages ----

bool LoadSystemMessages() {
  ReleaseSystemMessages();
  if (!ReadGameFileText("System/str_jp/SystemMessage.csv", &g_messages_image)) return false;
  CCsvTable table(g_messages_image.data(), static_cast<uint32_t>(g_messages_image.size()));
  for (uint32_t i = 0; i < 5; ++i) {
    const char* t = table.GetCell(1, i);
    g_message_present[i] = t != nullptr;
    g_messages[i] = t ? t : "";
  }
  return true;
}

void ReleaseSystemMessages() {
  g_messages_image.clear();
  for (int i = 0; i < 5; ++i) {
    g_message_present[i] = false;
    g_messages[i].clear();
  }
}

const char* GetSystemMessage(int32_t i) {
  if (i < 0 || i >= 5 || !g_message_present[i]) return nullptr;
  return g_messages[i].c_str();
}

// ---- Extended glyph images ----

int32_t LoadFontExList(FontExListEntry out[8]) {
  std::string text;
  if (!ReadGameFileText("grpdat/FontEx/FontExList.csv", &text)) return 0;
  CCsvTable table(text.data(), static_cast<uint32_t>(text.size()));
  int32_t n = 0;
  // Stops after 8 entries, the size of out, or at the first incomplete row; entries past the
  // returned count are not written.
  for (uint32_t row = 0; n < 8; ++row) {
    const char* size = table.GetCell(0, row);
    const char* name = table.GetCell(1, row);
    const char* pages = table.GetCell(2, row);
    if (!size || !name || !pages) break;
    out[n] = FontExListEntry{};
    out[n].cell_size = std::atoi(size);
    std::snprintf(out[n].name, sizeof out[n].name, "%s", name);
    out[n].page_count = std::atoi(pages);
    ++n;
  }
  return n;
}

bool LoadFontExImages() {
  FontExListEntry list[8];
  const int32_t n = LoadFontExList(list);
  FontExImageLoadRecord records[8];
  for (int32_t i = 0; i < n; ++i) {
    records[i].cell_size = list[i].cell_size;
    // Copies as many bytes as base_name holds, so base_name must not be larger than the 260 bytes
    // of name.
    std::memcpy(records[i].base_name, list[i].name, sizeof records[i].base_name);
    records[i].page_count = list[i].page_count;
  }
  bool ok = GetFontExImageSetInstance().Load(records, n);
  // Installed even when the load reported a failure; the result only tells the caller.
  InstallFontExImageSet();
  return ok;
}

// ---- Version texts ----

void InitVersionInfo(int32_t major, int32_t minor_a, int32_t minor_b) {
  // Each number becomes one character, so it has to be 0 to 9: 1, 0 and 5 give "1" and "05".
  g_version_major.assign(1, static_cast<char>('0' + major));
  g_version_minor.clear();
  g_version_minor.push_back(static_cast<char>('0' + minor_a));
  g_version_minor.push_back(static_cast<char>('0' + minor_b));
  g_app_version.clear();
  LoadAppVersionText();
}

// Takes the digits at the start of the file, so "12 beta" gives "12". They are appended, so
// g_app_version must be empty on entry, as InitVersionInfo makes it. More than two digits count as
// no version.
void LoadAppVersionText() {
  std::string text;
  if (ReadGameFileText("grpdat/Network/csv/ver_app_steam.txt", &text)) {
    size_t i = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) g_app_version.push_back(text[i++]);
  }
  if (g_app_version.empty() || g_app_version.size() > 2) g_app_version.clear();
}

bool IsAppVersionValid() {
  if (g_app_version.empty() || g_app_version.size() > 2) return false;
  for (char c : g_app_version)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// With "1", "05" and "12" this gives "1.05.12"; without an app version the text ends in the second
// dot.
std::string JoinThreePartName() { return g_version_major + "." + g_version_minor + "." + g_app_version; }

const std::string& GetAppVersion() { return g_app_version; }

}  // namespace gfx
