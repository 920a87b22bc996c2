/*
 * Keeps one process-wide list of music titles, filled by a load, emptied by a release and read by
 * number.
 */
#include "content/content_catalogue.h"

#include <cstdio>

#include "core/string_list.h"

namespace content {

namespace {

core::CExStringList& MusicTitles() {
  static core::CExStringList titles;
  return titles;
}

}  // namespace

bool ContentCatalogue_LoadMusicList(const char* path) {
  if (MusicTitles().Load(path)) return true;
  // Titles of an earlier list must not outlive a failed load.
  MusicTitles().Clear();
  std::fprintf(stderr, "content: [%s] cannot be read; no music titles\n", path);
  return false;
}

void ContentCatalogue_Release() { MusicTitles().Clear(); }

const char* ContentCatalogue_GetMusicTitle(int32_t number) {
  if (number < 0 || number >= MusicTitles().GetCount()) return nullptr;
  const char* title = MusicTitles().Get(number);
  // An empty entry is reported like a missing number, so callers test for null alone.
  return title[0] != '\0' ? title : nullptr;
}

}  // namespace content
