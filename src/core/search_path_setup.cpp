#include "core/search_path_setup.h"

#include <cstdio>
#include <vector>

#include "core/game_file.h"

namespace core {

namespace {

// The list files are a few short rows; anything this big is not one.
constexpr uint32_t kListFileLimit = 1024;
// A path entry holds 31 characters and its NUL.
constexpr size_t kPathEntryLimit = 31;

std::string g_languagePaths[kLanguageKindCount];
std::string g_regionPath;
int g_languageIndex = 1;

// Reads a small list file through the file layer; false when missing or too big.
bool ReadListFile(const char* path, std::string* text) {
  if (!ReadGameFileText(path, text)) return false;
  if (text->size() >= kListFileLimit) {
    std::fprintf(stderr, "%s: %zu bytes is too large for a path list; ignored\n", path, text->size());
    text->clear();
    return false;
  }
  return true;
}

// Column 1 of each row of a comma-separated text (CR LF or LF lines).
std::vector<std::string> SecondColumn(const std::string& text) {
  std::vector<std::string> cells;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    start = end + 1;
    size_t comma = line.find(',');
    std::string cell;
    if (comma != std::string::npos) {
      size_t next = line.find(',', comma + 1);
      cell = line.substr(comma + 1, next == std::string::npos ? std::string::npos : next - comma - 1);
      if (cell.size() >= 2 && cell.front() == '"' && cell.back() == '"') cell = cell.substr(1, cell.size() - 2);
    }
    if (cell.size() > kPathEntryLimit) {
      std::fprintf(stderr, "path list entry \"%s\" is longer than %zu characters; ignored\n", cell.c_str(),
                   kPathEntryLimit);
      cell.clear();
    }
    cells.push_back(cell);
  }
  return cells;
}

}  // namespace

int LanguageKindFromStorefrontName(const std::string& name) {
  static const char* const kNames[kLanguageKindCount] = {"japanese", "english", "tchinese", "schinese", "koreana",
                                                         "french",   "italian", "german",   "spanish"};
  for (int i = 0; i < kLanguageKindCount; ++i) {
    if (name == kNames[i]) return i;
  }
  return 1;
}

void SetUpStartSearchPaths(int languageKind) {
  for (std::string& p : g_languagePaths) p.clear();
  g_regionPath.clear();
  ClearSearchPaths();
  SetSearchPath(0, "___Pw/");
  g_languageIndex = 1;
  int next = 1;

  std::string text;
  if (ReadListFile("System/LanguageFirstPathList.csv", &text)) {
    std::vector<std::string> cells = SecondColumn(text);
    for (int i = 0; i < kLanguageKindCount && i < static_cast<int>(cells.size()); ++i) g_languagePaths[i] = cells[i];
    if (languageKind >= 0 && languageKind < kLanguageKindCount && !g_languagePaths[languageKind].empty())
      SetSearchPath(g_languageIndex, g_languagePaths[languageKind].c_str());
    next = 2;
  }
  // Without a language list the region folder takes the next free index
  // rather than replacing "___Pw/".
  if (ReadListFile("System/RegionPathList.csv", &text)) {
    std::vector<std::string> cells = SecondColumn(text);
    if (!cells.empty() && !cells[0].empty()) {
      g_regionPath = cells[0];
      SetSearchPath(next, g_regionPath.c_str());
    }
  }
}

const std::string& GetLanguagePathEntry(int kind) {
  static const std::string kEmpty;
  if (kind < 0 || kind >= kLanguageKindCount) return kEmpty;
  return g_languagePaths[kind];
}

const std::string& GetRegionPath() { return g_regionPath; }
int GetLanguageSearchPathIndex() { return g_languageIndex; }

}  // namespace core
