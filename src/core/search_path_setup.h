// Public header of src/core (namespace core).
// The start-up search paths: "___Pw/" first, then the folder of the current
// language from System/LanguageFirstPathList.csv, then the region folder from
// System/RegionPathList.csv. The language path table stays for the font and
// language code that switches languages later.
#pragma once

#include <string>

namespace core {

inline constexpr int kLanguageKindCount = 9;

// The language kind of a storefront UI language name: "japanese" 0,
// "english" 1, "tchinese" 2, "schinese" 3, "koreana" 4, "french" 5,
// "italian" 6, "german" 7, "spanish" 8; 1 for anything else.
int LanguageKindFromStorefrontName(const std::string& name);

// Sets search path 0 to "___Pw/", fills the language path table and sets the
// language and region search paths as far as their list files exist.
// `languageKind` picks the language entry (0..8; anything else sets none).
void SetUpStartSearchPaths(int languageKind);

// Column 1 of row `kind` of the language list ("" when missing).
const std::string& GetLanguagePathEntry(int kind);
const std::string& GetRegionPath();
// The search-path index of the language folder (1 after start-up).
int GetLanguageSearchPathIndex();

}  // namespace core
