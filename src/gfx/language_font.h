// Public header of src/gfx (namespace gfx).
// The fonts and text resources of each language: the four active bitmap
// fonts (slots 0 to 3; slots 4 to 7 keep the Japanese set so returning to it
// costs nothing) with their sizes, the two word-replacement lists, the short
// system-message table, the list of extended glyph image sets and the
// version texts.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "gfx/bmfont.h"

namespace gfx {

struct LanguageFontRow {
  int32_t kind;
  int32_t path;
  const char* file;
  int32_t line_height;
  int32_t offset;
  uint8_t flag_a, flag_b;
};

constexpr int32_t kLanguageFontRows = 36;
const LanguageFontRow& GetLanguageFontRow(int32_t row);

struct LanguageFontSize {
  char name[32];
  int32_t width;
  int32_t height;
};

int32_t LanguageKindToIndex(int32_t kind);

// Size table ("System/str_jp/LanguageFontSize.csv": a header row, then rows
// 1 to 36 of number, name, width, height).
bool LanguageFontSize_Load();
void LanguageFontSize_Reset();
const LanguageFontSize& GetLanguageFontSize(int32_t row);
void ApplyLanguageFontSize(const LanguageFontSize& size, int32_t slot);

// The font file of a row: "./<language folder>grpdat/Font/<name>.fnt".
std::string LanguageFontPath(int32_t row);
void LoadLanguageFont(int32_t row, int32_t slot);
void SetFontLanguage(int32_t language);
void ReloadLanguageFonts(int32_t storefront_language);
void UnloadActiveFonts();
void UnloadAllFonts();
// Points the language folder's search path at a language's folder.
void SetLanguageSearchPath(int32_t language);

int32_t GetLanguageSpacingA();
int32_t GetLanguageSpacingB();
int32_t GetLanguageSpacingC();
int32_t GetLanguageSpacingD();
int32_t GetLanguageSpacingE();
int32_t GetLanguageSpacingF();
int32_t GetLanguageSpacingG();

// ---- Word replacement ----

class CReplaceSystemWordData : public CReplaceWordListBase {
 public:
  explicit CReplaceSystemWordData(size_t reserve = 0) { pairs_.reserve(reserve); }
  const char* Find(const char* key) override;
  bool Load(const char* path);
  // The same from a file image in memory.
  void LoadFromText(const char* text, size_t size);
  void Release() { pairs_.clear(); }
  size_t PairCount() const { return pairs_.size(); }

 private:
  std::vector<std::pair<std::string, std::string>> pairs_;
};

CReplaceSystemWordData& GetKeyGuideReplaceWords();
CReplaceSystemWordData& GetGlobalReplaceWords();
// The key-guide list's own published pointer (null until published).
CReplaceSystemWordData* GetKeyGuideReplaceList();
bool LoadReplaceWordLists();
void ReplaceSystemWord_Release();

// ---- System messages ----

bool LoadSystemMessages();
void ReleaseSystemMessages();
// Text 0..4, or null.
const char* GetSystemMessage(int32_t index);

// ---- Extended glyph image list ----

struct FontExListEntry {
  int32_t cell_size = 0;
  char name[260] = {};
  int32_t page_count = 0;
};
int32_t LoadFontExList(FontExListEntry out[8]);
bool LoadFontExImages();

// ---- Version texts ----

void InitVersionInfo(int32_t major, int32_t minor_a, int32_t minor_b);
void LoadAppVersionText();
bool IsAppVersionValid();
std::string JoinThreePartName();
const std::string& GetAppVersion();

}  // namespace gfx
