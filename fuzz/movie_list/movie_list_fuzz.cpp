#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "movie/movie_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The reader takes zero-terminated text; bytes after a zero are cut off.
  std::string text(reinterpret_cast<const char*>(data), size);
  for (const movie::MovieEntry& e : movie::ParseMovieList(text.c_str())) {
    if (std::memchr(e.file, 0, sizeof(e.file)) == nullptr) __builtin_trap();
  }
  return 0;
}
