// Public header of src/content (namespace content).
// The content catalogue: what the game's data set offers beyond the
// battle's own tables. For now its music list: the title of each music
// number, read from "./System/MusicList.ini" (section [data], keys "000",
// "001", ... by music number), which the first round call of a match shows
// under the call and the music menus list.
//
// A missing file leaves the list empty: every title is then absent, and
// nothing else changes. Game thread only.
#pragma once

#include <cstdint>

namespace content {

inline constexpr const char* kMusicListPath = "./System/MusicList.ini";

// Reads the music list (emptied first); false, the list empty, when the
// file cannot be read.
bool ContentCatalogue_LoadMusicList(const char* path = kMusicListPath);
void ContentCatalogue_Release();
// The title of music `number`; null when the number is negative, not in the
// list, or its title is empty.
const char* ContentCatalogue_GetMusicTitle(int32_t number);

}  // namespace content
