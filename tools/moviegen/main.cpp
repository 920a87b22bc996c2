// moviegen OUT_DIR: writes the opening movie and the movie list into OUT_DIR
// (the data root's Movie folder).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "demo_movie.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: moviegen OUT_DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  std::string error;
  if (!moviegen::WriteOpeningMovie((dir / "demo.wmv").string(), moviegen::DemoMovieSpec(), &error)) {
    std::fprintf(stderr, "moviegen: %s\n", error.c_str());
    return 1;
  }
  // The list names files relative to the program folder.
  const moviegen::ListEntry entries[] = {{"Movie/demo", -1}};
  const std::string text = moviegen::MovieListText(entries, 1);
  std::ofstream out(dir / "appmovie.txt", std::ios::binary);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!out) {
    std::fprintf(stderr, "moviegen: cannot write %s\n", (dir / "appmovie.txt").string().c_str());
    return 1;
  }
  return 0;
}
